/*
 * Lists the print path's persistent classes, each entry pairing a creator function with its class
 * id and its name. The table is registered with the RW factory, or unregistered from it, as a
 * whole. PrintPathClasses hands the same table and its entry count to callers that register the
 * classes themselves. Register and Unregister walk the table in the same order and touch only the
 * classes listed here.
 */
#include "printpath/PrintPathClasses.h"

#include "printpath/filters/GAAFilter1.h"
#include "printpath/filters/GBookletFilter.h"
#include "printpath/filters/GEmulateMarginsFilter.h"
#include "printpath/filters/GFitToSizeFilter.h"
#include "printpath/filters/GNupFilter.h"
#include "printpath/filters/GReducingFilter.h"
#include "printpath/filters/GScalePageFilter.h"
#include "printpath/filters/GSymetricalDuplexFilter.h"
#include "printpath/filters/GTintwrightFilter.h"
#include "printpath/filters/GBackCoverFilter.h"
#include "printpath/GCommandCompositeOnDisk.h"
#include "printpath/filters/GCopyPageFilter.h"
#include "printpath/GDocumentBreak.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GJobAbort.h"
#include "printpath/filters/GLetterheadFilter.h"
#include "printpath/filters/GManualDuplexFilter.h"
#include "printpath/GNoCommand.h"
#include "printpath/GPageCommand.h"
#include "printpath/GPeripheralComposite.h"
#include "printpath/GPeripheralProxy.h"
#include "printpath/GPrinter.h"
#include "printpath/filters/GReverseFilter.h"
#include "printpath/filters/GWatermarkFilter.h"
#include "rw/RWFactory.h"
#include "rw/RWStringID.h"

namespace {

// New classes are appended here.
const ModelClassEntry kPrintPathClasses[] = {
    {&GPeripheralCompositeCreate, GPeripheralCompositeClassId, "GPeripheralComposite"},
    {&GPrinterCreate, GPrinterClassId, "GPrinter"},
    {&GDocumentStartCreate, GDocumentStartClassId, "GDocumentStart"},
    {&GDocumentEndCreate, GDocumentEndClassId, "GDocumentEnd"},
    {&GPageStartCreate, GPageStartClassId, "GPageStart"},
    {&GPageEndCreate, GPageEndClassId, "GPageEnd"},
    {&GJobAbortCreate, GJobAbortClassId, "GJobAbort"},
    {&GNoCommandCreate, GNoCommandClassId, "GNoCommand"},
    {&GNullCommandCreate, GNullCommandClassId, "GNullCommand"},
    {&GDocumentBreakCreate, GDocumentBreakClassId, "GDocumentBreak"},
    {&GCommandCompositeOnDiskCreate, GCommandCompositeOnDiskClassId, "GCommandCompositeOnDisk"},
    {&GPeripheralProxyCreate, GPeripheralProxyClassId, "GPeripheralProxy"},
    {&GCopyPageFilterCreate, GCopyPageFilterClassId, "GCopyPageFilter"},
    {&GManualDuplexFilterCreate, GManualDuplexFilterClassId, "GManualDuplexFilter"},
    {&GReverseFilterCreate, GReverseFilterClassId, "GReverseFilter"},
    {&GLetterheadFilterCreate, GLetterheadFilterClassId, "GLetterheadFilter"},
    {&GBackCoverFilterCreate, GBackCoverFilterClassId, "GBackCoverFilter"},
    {&GAAFilter1Create, GAAFilter1ClassId, "GAAFilter1"},
    {&GAAFilter2Create, GAAFilter2ClassId, "GAAFilter2"},
    {&GWatermarkFilterCreate, GWatermarkFilterClassId, "GWatermarkFilter"},
    {&GNupFilterCreate, GNupFilterClassId, "GNupFilter"},
    {&GScalePageFilterCreate, GScalePageFilterClassId, "GScalePageFilter"},
    {&GBookletFilterCreate, GBookletFilterClassId, "GBookletFilter"},
    {&GFitToSizeFilterCreate, GFitToSizeFilterClassId, "GFitToSizeFilter"},
    {&GSymetricalDuplexFilterCreate, GSymetricalDuplexFilterClassId, "GSymetricalDuplexFilter"},
    {&GEmulateMarginsFilterCreate, GEmulateMarginsFilterClassId, "GEmulateMarginsFilter"},
    {&GTintwrightFilterCreate, GTintwrightFilterClassId, "GTintwrightFilter"},
    {&GReducingFilterCreate, GReducingFilterClassId, "GReducingFilter"},
};

}  // namespace

// Returns the static table itself, which lives as long as the program; count may be null when only
// the pointer is needed.
const ModelClassEntry* PrintPathClasses(unsigned* count) {
  // The count is computed at compile time from the array, so it is 28 now and follows along when a
  // row is appended.
  if (count != nullptr) *count = sizeof(kPrintPathClasses) / sizeof(kPrintPathClasses[0]);
  return kPrintPathClasses;
}

// Unregister reverses this, entry by entry.
void RegisterPrintPathClasses() {
  // Nothing here checks whether a class is already registered, so calling this twice depends on
  // how the factory treats repeated ids.
  for (const ModelClassEntry& entry : kPrintPathClasses)
    RWFactoryAddClass(entry.create, entry.id, RWStringID(entry.name));
}

void UnregisterPrintPathClasses() {
  for (const ModelClassEntry& entry : kPrintPathClasses) {
    // Registration entered each class under both its numeric id and a string id made from its
    // name, so both are removed.
    RWFactoryRemoveClassId(entry.id);
    RWFactoryRemoveStringId(RWStringID(entry.name));
  }
}
