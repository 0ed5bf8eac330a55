/*
 * Implements the handlers whose option is a number. Import finds the attribute, reads the option
 * through ReadNumber, and lets the subclass's Accept map or refuse the number. An accepted value
 * is stored and a copy is recorded. Export maps the stored value back through Exported and writes
 * it with ExportNumber. Each handler's GNumberFeature supplies the path, the group, the id and the
 * text buffer size in bytes.
 */
#include "config/GConfigNumberHandlers.h"

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GValueAttribute.h"

using GFeatureIds::kDocumentSettings;
using GFeatureIds::kInstallableOptions;

// The last field is the text buffer size in bytes. For example, 510 bytes give 255 characters.
const GNumberFeature GCopiesHandler::kFeature = {u"printing/Copies", kDocumentSettings, GFeatureIds::kCopies, 510};
const GNumberFeature GMemoryHandler::kFeature = {u"physical/Memory", kInstallableOptions, GFeatureIds::kMemory, 128};
const GNumberFeature GDriverWorkSpaceSettingHandler::kFeature = {u"physical/DriverWorkSpaceSetting",
                                                                 kInstallableOptions, 202, 510};
const GNumberFeature GScaleChoiceHandler::kFeature = {u"printing/ScaleChoice", kDocumentSettings, GFeatureIds::kScaleChoice, 256};
const GNumberFeature GDryTimeHandler::kFeature = {u"printing/DryTime", kDocumentSettings, GFeatureIds::kDryTime, 510};

// Built without a library, Import and Export answer 0 through ReadOption and ExportNumber.
GNumberFeatureHandler::GNumberFeatureHandler(const GNumberFeature& feature) : feature_(&feature) {}

GNumberFeatureHandler::GNumberFeatureHandler(GDMCLibrary* library, const GNumberFeature& feature)
    : GConfigFeatureHandler(library), feature_(&feature) {}

GValueAttribute* GNumberFeatureHandler::ImportedAttribute(GAttributeComposite* settings) {
  return FindValue(settings, feature_->group, feature_->id);
}

int GNumberFeatureHandler::Import(GAttributeComposite* settings, GAttributeComposite* changes) {
  GValueAttribute* attribute = ImportedAttribute(settings);
  if (attribute == nullptr) return 0;
  int32_t number = 0;
  if (ReadNumber(feature_->path, feature_->bufferBytes, &number) == 0) return 0;
  int16_t value = 0;
  // A refused number leaves the attribute unchanged and records nothing.
  if (!Accept(number, &value)) return 0;
  attribute->SetValue(value);
  RecordChange(changes, attribute, value, GChangeRule::kCopy);
  return 1;
}

GValueAttribute* GNumberFeatureHandler::ExportedAttribute(GAttributeComposite* settings) {
  return ImportedAttribute(settings);
}

int GNumberFeatureHandler::Export(GAttributeComposite* settings) {
  GValueAttribute* attribute = ExportedAttribute(settings);
  if (attribute == nullptr) return 0;
  return ExportNumber(feature_->path, Exported(attribute->GetValue()));
}

bool GCountFeatureHandler::Accept(int32_t number, int16_t* value) const {
  // Only the low 16 bits count. 65536 is refused, 65537 imports as 1, and -1 is stored as 0xFFFF,
  // which Exported writes back as 65535.
  const uint16_t low = static_cast<uint16_t>(static_cast<uint32_t>(number) & 0xFFFF);
  if (low == 0) return false;
  *value = static_cast<int16_t>(low);
  return true;
}

int32_t GCountFeatureHandler::Exported(int16_t value) const { return static_cast<uint16_t>(value); }

int GCopiesHandler::Import(GAttributeComposite* settings, GAttributeComposite* changes) {
  // Checked first, so a missing attribute also skips the lock check. The lock check then runs even
  // when the import failed, and it never changes the result.
  if (ImportedAttribute(settings) == nullptr) return 0;
  const int result = GCountFeatureHandler::Import(settings, changes);
  GDMCTextBuffer buffer(kTextBytes);
  CheckLock(settings, feature_->path, GFeatureIds::kCopies, buffer);
  return result;
}

GValueAttribute* GDriverWorkSpaceSettingHandler::ExportedAttribute(GAttributeComposite* settings) {
  if (FindGroup(settings, feature_->group) == nullptr) return nullptr;
  // The group only has to exist. The attribute is then searched in the whole settings, not inside
  // that group.
  return dynamic_cast<GValueAttribute*>(settings->FindById(feature_->id));
}

bool GScaleChoiceHandler::Accept(int32_t number, int16_t* value) const {
  // The low 16 bits are read as signed. For example, 65561 gives 25 and is accepted, while 65535
  // gives -1 and is refused.
  const int16_t scale = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(number) & 0xFFFF));
  if (scale < 25 || scale > 400) return false;
  *value = scale;
  return true;
}

int32_t GScaleChoiceHandler::Exported(int16_t value) const { return value; }

namespace {
// Dry-time adjustments and the values they are stored as; 4 stands for no
// adjustment.
struct DryTimeStep {
  int32_t number;
  int16_t value;
};
// Values are unique here, so each step maps both ways. 0 has no step.
const DryTimeStep kDryTimeSteps[] = {{-15, 1}, {-10, 2}, {-5, 3}, {5, 5},   {10, 6},
                                     {15, 7},  {20, 8},  {25, 9}, {30, 10}};
}  // namespace

// The number must equal a step exactly. For example, 7 is refused, and 0 (no adjustment) is
// refused too.
bool GDryTimeHandler::Accept(int32_t number, int16_t* value) const {
  for (const DryTimeStep& step : kDryTimeSteps) {
    if (step.number == number) {
      *value = step.value;
      return true;
    }
  }
  return false;
}

int32_t GDryTimeHandler::Exported(int16_t value) const {
  for (const DryTimeStep& step : kDryTimeSteps) {
    // A value with no step, such as 4, exports as 0.
    if (step.value == value) return step.number;
  }
  return 0;
}
