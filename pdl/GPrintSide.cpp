/*
 * Registers the print side's persistent classes lowest layer first and unregisters them in the
 * reverse order. It adds the font-pool reset to an upward-services record and creates or destroys
 * the process-wide TrueType font pool. Scope chains these steps: register when needed, add the
 * services, install the record, start the fonts. Its destructor undoes them in the reverse order
 * and restores the record that was installed before.
 */
#include "pdl/GPrintSide.h"

#include <cstring>

#include "driver/DriverClasses.h"
#include "graphics/GTTFontPool.h"
#include "graphics/GraphicsClasses.h"
#include "model/ModelClasses.h"
#include "pdl/GPJL.h"
#include "pdl/GeneratorClasses.h"
#include "printpath/PrintPathClasses.h"
#include "rw/RWFactory.h"
#include "rw/RWLibraryClasses.h"

namespace GPrintSide {

namespace {

// The driver server closed its last print-side instance.
void ResetFontPool() {
  // GetInstance yields null once StopFonts has destroyed the pool, so a late reset from the driver
  // server does nothing.
  if (GTTFontPool* pool = GTTFontPool::GetInstance()) pool->Reset();
}

}  // namespace

void RegisterClasses() {
  RWRegisterLibraryClasses();
  RegisterModelClasses();
  RegisterDriverClasses();
  RegisterGraphicsClasses();
  RegisterPrintPathClasses();
  RegisterGeneratorClasses();
}

void UnregisterClasses() {
  UnregisterGeneratorClasses();
  UnregisterPrintPathClasses();
  UnregisterGraphicsClasses();
  UnregisterDriverClasses();
  UnregisterModelClasses();
  RWUnregisterLibraryClasses();
}

void AddServices(GUpwardServices* services) {
  // A null record is left alone.
  if (services != nullptr) services->fontPoolReset = &ResetFontPool;
}

void StartFonts() { GTTFontPool::RegisterInstance(new GTTFontPool); }

void StopFonts() { GTTFontPool::DestroyInstance(); }

Scope::Scope(GUpwardServices services) {
  // The generators' classes are the last registered: with them present the
  // program has registered the print side's classes itself.
  registered_ = std::strcmp(RWFactoryStringIdOf(GPJLClassId).Data(), "NoID") == 0;
  // registered_ is true only when the generators' string id is still "NoID". In that case this
  // scope registered the classes itself, so only then does the destructor unregister them.
  if (registered_) RegisterClasses();
  AddServices(&services);
  // The record installed before is kept so that the destructor can put it back.
  previous_ = InstallUpwardServices(services);
  // Started last: the pool takes its lock from the factory in the record installed just above.
  StartFonts();
}

Scope::~Scope() {
  StopFonts();
  InstallUpwardServices(previous_);
  if (registered_) UnregisterClasses();
}

}  // namespace GPrintSide
