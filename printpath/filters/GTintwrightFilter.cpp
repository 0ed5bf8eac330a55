/*
 * Carries the document's colour-control codes, chosen per object type, into the print stream.
 * DocumentStart records the driver instance and calls ReadSettings, which fills the code arrays
 * for the mode. Filter then either gives each drawing command a halftone and a colour-map
 * attribute (mode 1), or adds one enhanced attribute to each page start (modes 3 and 4).
 * configured_ stops a second read within a document and is cleared at document end, break and
 * abort. haveCodes_ decides whether the filter stays active.
 */
#include "printpath/filters/GTintwrightFilter.h"

#include "driver/GDriverInstance.h"
#include "graphics/GGraphic.h"
#include "graphics/GPathGraphic.h"
#include "graphics/GRasterGraphic.h"
#include "graphics/GTextStringGraphic.h"
#include "model/GColorAttributes.h"
#include "model/GColorSettingGetters.h"
#include "model/GFeatureIds.h"
#include "model/GState.h"
#include "model/GTintwrightAttribute.h"
#include "model/MStoredMembers.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GPageCommand.h"

namespace {

// Drawing classes known by id only: no class of this module carries them.
constexpr RWClassID kForeignGraphicClassId = 702;
constexpr RWClassID kForeignTextClassId = 801;
// The shape graphics.
constexpr RWClassID kFirstShapeClassId = 651;
constexpr RWClassID kLastShapeClassId = 663;
constexpr RWClassID kDocumentBreakClassId = 718;
constexpr RWClassID kJobAbortClassId = 713;
// The halftone and colour-map attributes the filter adds carry no feature id.
constexpr int32_t kNoTintwrightCodeFeature = 0;

// The object type of a drawing command, -1 for any other command.
int TintwrightObjectTypeOf(RWClassID classId) {
  // The shape ids count inclusively at both ends of their range.
  if (classId == GPathGraphicClassId || classId == GGraphicCompositeClassId || classId == kForeignGraphicClassId ||
      (classId >= kFirstShapeClassId && classId <= kLastShapeClassId))
    return GTintwrightFilter::kGraphics;
  if (classId == GRasterGraphicClassId) return GTintwrightFilter::kImages;
  if (classId == kForeignTextClassId || classId == GTextStringGraphicClassId) return GTintwrightFilter::kText;
  return -1;
}

// Keeps only the low byte: an unread code of -1 becomes 255, and 300 would become 44.
unsigned char CodeByte(int32_t code) { return static_cast<unsigned char>(code); }

}  // namespace

GTintwrightFilter::GTintwrightFilter(int32_t mode) : mode_(mode) {}

// The instance, configuration flags and codes take their initial values, so the copy reads its own
// codes at its next document start.
GTintwrightFilter::GTintwrightFilter(const GTintwrightFilter& other) : GPeripheral(other), mode_(other.mode_) {}

GTintwrightFilter& GTintwrightFilter::operator=(const GTintwrightFilter& other) {
  if (this != &other) {
    GPeripheral::operator=(other);
    mode_ = other.mode_;
    // Clearing the instance and flags makes the next DocumentStart read the settings afresh; the
    // code arrays keep this object's values.
    instance_ = nullptr;
    configured_ = 0;
    haveCodes_ = false;
  }
  return *this;
}

GTintwrightFilter::~GTintwrightFilter() = default;

QV_PERSISTENT_KIND_DEFINE(GTintwrightFilter, GPeripheral, GTintwrightFilterClassId)

template <typename Archive>
void GTintwrightFilter::Members(Archive& archive) {
  archive.Version(ClassVersion());
  // Only the mode is stored; the codes and instance belong to a single document.
  archive(rwm::As<int16_t>(mode_));
}

RW_STORED_MEMBERS_DEFINE(GTintwrightFilter, GPeripheral)

RWCollectable* GTintwrightFilterCreate() { return new GTintwrightFilter; }

int16_t GTintwrightFilter::ResetConfigured() {
  // Returns 0 so the document operations that forward here report no error.
  configured_ = 0;
  return 0;
}

int16_t GTintwrightFilter::ReadSettings(GAttributeComposite* settings) {
  if (instance_ == nullptr || settings == nullptr || configured_ == 1) return 0;
  // Set before the colour-device check, so a printer with another capability value is not queried
  // again in the same document, and haveCodes_ stays false.
  configured_ = 1;
  haveCodes_ = false;
  const int colorDevice = instance_->GetColorCapability();
  if (colorDevice != 0 && colorDevice != 1) return 0;
  const int types[3] = {kText, kGraphics, kImages};
  switch (mode_) {
    case kPerGraphic:
      for (int t : types) {
        // The second argument picks the setting: 1 for the halftone, 0 for the colour map,
        // matching the arrays they fill.
        halftone_[t] = GetTintwrightSetting(t, 1, settings);
        colorMap_[t] = GetTintwrightSetting(t, 0, settings);
      }
      break;
    case kEnhanced:
      for (int t : types) {
        second_[t] = GetTintwrightEnhancedSetting(t, 1, settings);
        first_[t] = GetTintwrightEnhancedSetting(t, 0, settings);
      }
      // The edge and second-single codes use index 3, past the three object types.
      edge_ = GetTintwrightEnhancedSetting(3, 2, settings);
      secondSingle_ = GetTintwrightEnhancedSetting(3, 3, settings);
      break;
    case kEnhancedSecondForm:
      for (int t : types) {
        second_[t] = GetTintwrightCode(t, 1, settings);
        first_[t] = GetTintwrightCode(t, 0, settings);
      }
      edge_ = GetTintwrightCode(3, 2, settings);
      for (int t : types) third_[t] = GetTintwrightCode(t, 3, settings);
      break;
    default:
      // An unknown mode, kInactive included, leaves haveCodes_ false, so DocumentStart deactivates
      // the filter.
      return 0;
  }
  haveCodes_ = true;
  return 0;
}

int16_t GTintwrightFilter::DocumentStart(GDocumentStart* command) {
  // Cleared first, because ReadSettings returns at once while configured_ is 1.
  configured_ = 0;
  haveCodes_ = false;
  instance_ = command->GetDriverInstance();
  ReadSettings(command->GetSettings());
  // Without codes for this document (no instance or settings, or a printer
  // whose colour-device value is neither 0 nor 1) nothing is added: the
  // codes would be values that nothing set.
  if (mode_ == kInactive || !haveCodes_) Deactivate();
  return 0;
}

int16_t GTintwrightFilter::DocumentEnd(GDocumentEnd*) { return ResetConfigured(); }
int16_t GTintwrightFilter::DocumentBreak(GCommand*) { return ResetConfigured(); }
int16_t GTintwrightFilter::JobAbort(GJobAbort*) { return ResetConfigured(); }

GCountedPtr GTintwrightFilter::Filter(GCommand* command) {
  GCountedPtr held(command);
  if (command == nullptr) return held;
  const RWClassID classId = command->ClassId();
  switch (classId) {
    case GDocumentStartClassId:
    case GDocumentEndClassId:
      // Dispatched to this stage's own document operations; a failing one
      // puts an error in the command's place.
      return GPeripheral::Filter(command);
    case kDocumentBreakClassId:
    case kJobAbortClassId:
      // Handled here rather than through GPeripheral::Filter, and only clears configured_, so the
      // next document start reads the codes again.
      ResetConfigured();
      return held;
    case GPageStartClassId:
      return StartPage(command);
    default:
      break;
  }
  const int objectType = TintwrightObjectTypeOf(classId);
  // Only mode 1 marks drawings; in modes 3 and 4, and for any other command, the command passes
  // unchanged.
  if (mode_ == kPerGraphic && objectType >= 0) return MarkGraphic(command, objectType);
  return held;
}

GCountedPtr GTintwrightFilter::StartPage(GCommand* command) {
  GCountedPtr held(command);
  // Mode 1 and the inactive mode leave page starts alone.
  if (mode_ != kEnhanced && mode_ != kEnhancedSecondForm) return held;
  // The settings are taken off the command, extended, then set back; a page start without settings
  // gets no attribute.
  GState* settings = command->DetachSettings();
  if (settings == nullptr) return held;
  const int32_t id = GFeatureIds::kTintwrightColorSettings;
  GAttribute* attribute = nullptr;
  // Mode 3 takes first and second per type (text, graphics, images), then edge and second single;
  // mode 4 takes first, second and third per type, then edge. Each code is narrowed to a byte.
  if (mode_ == kEnhanced)
    attribute = new GTintwrightEnhancedAttribute(&id, CodeByte(first_[0]), CodeByte(second_[0]), CodeByte(first_[1]),
                                                 CodeByte(second_[1]), CodeByte(first_[2]), CodeByte(second_[2]),
                                                 CodeByte(edge_), CodeByte(secondSingle_));
  else
    attribute = new GTintwrightEnhancedAttributeVer2(
        &id, CodeByte(first_[0]), CodeByte(second_[0]), CodeByte(third_[0]), CodeByte(first_[1]), CodeByte(second_[1]),
        CodeByte(third_[1]), CodeByte(first_[2]), CodeByte(second_[2]), CodeByte(third_[2]), CodeByte(edge_));
  // An attribute of the same class and id that the page brought is replaced.
  settings->AddChild(attribute);
  command->SetSettings(settings);
  return held;
}

// objectType is always 0 to 2 here, since Filter calls this only with a non-negative result of
// TintwrightObjectTypeOf.
GCountedPtr GTintwrightFilter::MarkGraphic(GCommand* command, int objectType) {
  GCountedPtr held(command);
  GState* settings = command->DetachSettings();
  if (settings == nullptr) return held;
  // What the command brought along wins over the document's choice.
  if (settings->FindByClass(GHalftoneClassId) == nullptr)
    settings->AddChild(new GHalftone(halftone_[objectType], &kNoTintwrightCodeFeature));
  if (settings->FindByClass(GColorMapClassId) == nullptr)
    settings->AddChild(new GColorMap(colorMap_[objectType], &kNoTintwrightCodeFeature));
  command->SetSettings(settings);
  return held;
}
