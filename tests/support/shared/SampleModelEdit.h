// The sample device model as the real classes read it, and with a change:
// the driver data file that tools/mkmodel wrote, read, changed in its
// printer and written back, for tests that need a printer of the family
// that differs in one point.
#pragma once

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "driver/GSettingValue.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GPeripheral.h"
#include "model/MPersistentObject.h"
#include "pdl/GPrintSide.h"
#include "rw/RWBinaryStream.h"
#include "rw/RWPersistence.h"

namespace qvtest {

// The model file's bytes read with the real classes (null when they do not
// read), and its printer (76 of the device model 353), which holds the
// configuration and the default state.
inline std::unique_ptr<MPersistentObject> ReadSampleModel(const std::string& model) {
  // Registered on every call: a test that let the module or a print-side
  // scope go since the last call has taken the classes out of the factory.
  GPrintSide::RegisterClasses();
  std::stringbuf in(model, std::ios_base::in | std::ios_base::binary);
  RWBinaryInStream reader(&in);
  MPersistentObject* root = nullptr;
  MPersistentObject::ReadPersistentObject(reader, root);
  return std::unique_ptr<MPersistentObject>(root);
}
inline GPeripheral* SamplePrinter(MPersistentObject* model) {
  return dynamic_cast<GPeripheral*>(GSettingValue::Find(GSettingValue::Find(model, 353), 76));
}

// Rewrites the model file's bytes with edit applied to its printer; false
// when the file cannot be read or written, or edit answers false.
inline bool EditSampleModel(std::string* model, const std::function<bool(GPeripheral*)>& edit) {
  std::unique_ptr<MPersistentObject> root = ReadSampleModel(*model);
  if (root == nullptr) return false;
  GPeripheral* printer = SamplePrinter(root.get());
  if (printer == nullptr || !edit(printer)) return false;
  std::stringbuf out(std::ios_base::out | std::ios_base::binary);
  RWBinaryOutStream writer(&out);
  RWWriteObjectPointer(writer, root.get());
  writer.Flush();
  if (!writer.Good()) return false;
  *model = out.str();
  return true;
}

// Rewrites the model file's bytes with the DEVMODE codec preference
// (DevmodeCodecMode in the driver preferences of the printer's
// configuration group) set to mode: 1 writes the document settings of the
// DEVMODE's private area with the compact settings codec, any other value
// through the framing.
inline bool SelectCodecMode(std::string* model, int mode) {
  return EditSampleModel(model, [mode](GPeripheral* printer) {
    MPersistentObject* preferences =
        GSettingValue::Find(GSettingValue::Find(printer->GetConfiguration(), GFeatureIds::kDriverConfiguration),
                            GFeatureIds::kDriverPreferences);
    return GSettingValue::Set(preferences, GFeatureIds::kDevmodeCodecMode, static_cast<int16_t>(mode));
  });
}

}  // namespace qvtest
