/*
 * Reads from the session's settings everything the page preview draws, and narrows raw feature
 * values to the few cases the drawing handles. When there is a session, construction creates
 * paper-size, duplex, orientation and watermark accessors, and the destructor deletes them.
 * Getters that use an accessor fall back to a neutral value when it is null. HasChanged polls a
 * fixed list of features plus three of the accessors, so the wrapper repaints only when something
 * moved. Paper extents come from the model view's media at the resolution chosen once in the
 * constructor.
 */
#include "ui/pages/GPreviewModel.h"

#include <algorithm>
#include <cmath>

#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GPaperIds.h"
#include "resources/StringIds.h"
#include "rw/RWCString.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GDuplexAccessor.h"
#include "ui/pages/GOrientationAccessor.h"
#include "ui/pages/GPaperSizeAccessor.h"
#include "ui/pages/GWatermarkAccessor.h"

namespace {

using namespace GFeatureIds;

// Used when the chosen paper has no medium at the preview resolution, and as the reference paper
// for the two-page spread.
constexpr int16_t kPreviewLetter = GPaperIds::kLetter;

}  // namespace

GPreviewModel::GPreviewModel(GUISession* session)
    : GFeatureAccessor(session), papers_(session != nullptr ? new GPaperSizeAccessor(session) : nullptr) {
  if (session != nullptr) {
    duplex_ = new GDuplexAccessor(session);
    orientations_ = new GOrientationAccessor(session);
    watermark_ = new GWatermarkAccessor(session);
    // Only a state of its own is loaded from the job: a shared one may hold
    // a watermark a dialog is editing, which reloading would throw away.
    if (watermark_->IsStateShared() == 0) watermark_->SelectCurrent();
    // A uniform resolution is used when it is positive and not 0x7FFF. Otherwise the X resolution
    // is used when positive. Otherwise resolution_ keeps its default of 600.
    const int16_t uniform = session->GetUniformResolution();
    if (uniform > 0 && uniform != 0x7FFF) {
      resolution_ = uniform;
    } else if (ReadValue(&kXResolution) > 0) {
      resolution_ = ReadValue(&kXResolution);
    }
  }
}

GPreviewModel::~GPreviewModel() {
  delete watermark_;
  delete orientations_;
  delete duplex_;
  delete papers_;
}

// Asks the settings view whether one feature changed, passing the id by address, so it only has to
// live for the call. Without a session the answer is 0.
int GPreviewModel::Changed(int32_t id) const {
  return session_ != nullptr && session_->GetSettingsView().HasChanged(&id) != 0 ? 1 : 0;
}

// Returns 1 on the first watched feature or accessor that reports a change. A feature left out of
// this list does not make Refresh repaint when it is the only one that changed.
int GPreviewModel::HasChanged() {
  static const int32_t kWatched[] = {kPaperSize,        kOrientation,          kWMFirstPageOnly,   kNUpChoice,
                                     kNUpPageOrderChoice, kPrintColorAsGray,   kSparetone,         kStaplerChoice,
                                     kBinderChoice,     kScaleChoice,          kBookletPrintingChoice, kBookletTargetSize,
                                     kNUpBordersChoice, kFitToOtherSizeChoice, kTargetSizeChoice,  kResolution,
                                     kXResolution,      kYResolution,          kPsMirror,          kOutputBin,
                                     kPsNegative,       kScalePageChoice,      kMeasurementSystem, kDuplexUnit,
                                     kManualDuplex};
  for (int32_t id : kWatched) {
    if (Changed(id) != 0) return 1;
  }
  if (duplex_ != nullptr && duplex_->HasChanged() != 0) return 1;
  if (orientations_ != nullptr && orientations_->HasChanged() != 0) return 1;
  if (watermark_ != nullptr && watermark_->HasChanged() != 0) return 1;
  return 0;
}

// Yields 1 only when the accessory output bins hold exactly this one name and booklet printing is
// on. Without a session the string stays empty, so the answer is 0.
int GPreviewModel::IsStaplerOnAccessory() {
  RWCString accessory;
  if (session_ != nullptr) session_->GetSettingsView().GetNarrowString(&kAccessoryOutputBins, &accessory);
  return accessory == RWCString("VXN-62") && GetBooklet() != 0 ? 1 : 0;
}

int16_t GPreviewModel::GetOrientation() const { return ReadValue(&kOrientation); }

// Only the counts the preview can lay out pass through; any other value, such as 3 or 0, reads as
// 1.
int16_t GPreviewModel::GetNUp() const {
  const int16_t n = ReadValue(&kNUpChoice);
  return n == 2 || n == 4 || n == 6 || n == 9 || n == 16 ? n : 1;
}

int GPreviewModel::GetNUpBorders() const { return ReadValue(&kNUpBordersChoice) != 0 ? 1 : 0; }

int16_t GPreviewModel::GetPageOrder() const { return ReadValue(&kNUpPageOrderChoice); }

int16_t GPreviewModel::GetBooklet() const { return ReadValue(&kBookletPrintingChoice); }

// Only the values 1 and 3 count as grey; every other value shows colour.
int GPreviewModel::IsGrayscale() const {
  const int16_t v = ReadValue(&kPrintColorAsGray);
  return v == 1 || v == 3 ? 1 : 0;
}

int GPreviewModel::IsSparetone() const { return ReadValue(&kSparetone) == 1 ? 1 : 0; }

int GPreviewModel::IsNegative() const { return ReadValue(&kPsNegative) == 1 ? 1 : 0; }

int GPreviewModel::IsMirror() const { return ReadValue(&kPsMirror) == 1 ? 1 : 0; }

int GPreviewModel::IsStapled() const { return ReadValue(&kStaplerChoice) == 1 ? 1 : 0; }

int GPreviewModel::IsBinding() const { return ReadValue(&kBinderChoice) == 1 ? 1 : 0; }

// The envelope test is a fixed list of paper ids: the range 8 to 16 and five single ids.
int GPreviewModel::IsEnvelope() const {
  const int16_t p = GetPaper();
  return (p >= 8 && p <= 16) || p == 50 || p == 52 || p == 59 || p == 60 || p == 73 ? 1 : 0;
}

int16_t GPreviewModel::GetScale() const {
  const int16_t scale = ReadValue(&kScaleChoice);
  // A zero or negative scale reads as 100 percent.
  return scale > 0 ? scale : 100;
}

int GPreviewModel::IsFitToOtherSize() const { return ReadValue(&kFitToOtherSizeChoice) == 1 ? 1 : 0; }

int GPreviewModel::IsScalePage() const { return ReadValue(&kScalePageChoice) == 1 ? 1 : 0; }

int16_t GPreviewModel::GetTargetPaper() const { return ReadValue(&kTargetSizeChoice); }

// Gives 0 whenever booklet printing is off. The wrapper's bookletPaper_ > 0 test therefore also
// implies a booklet.
int16_t GPreviewModel::GetBookletTargetPaper() const { return GetBooklet() != 0 ? ReadValue(&kBookletTargetSize) : 0; }

int16_t GPreviewModel::GetPaper() const { return ReadValue(&kPaperSize); }

int16_t GPreviewModel::GetDuplexMode() const {
  // Without a duplex accessor, or with neither a duplex unit nor manual duplex, the mode is 0
  // whatever the accessor holds.
  if (duplex_ == nullptr || (ReadValue(&kDuplexUnit) == 0 && ReadValue(&kManualDuplex) == 0)) return 0;
  return duplex_->GetValue();
}

int GPreviewModel::IsWatermarkFirstPageOnly() const { return ReadValue(&kWMFirstPageOnly) != 0 ? 1 : 0; }

// A missing accessor means no watermark. A selected name means there is one.
int GPreviewModel::HasNoWatermark() {
  if (watermark_ == nullptr) return 1;
  RWWString selected;
  watermark_->GetSelectedName(&selected);
  if (!selected.IsEmpty()) return 0;
  const int16_t state = watermark_->GetState();
  // Apart from the typed-new and stored-changed states, an unnamed watermark counts as none.
  if (state != GWatermarkAccessor::kNewTyped && state != GWatermarkAccessor::kStoredChanged) return 1;
  // A watermark being typed shows before it has a name.
  RWWString text;
  watermark_->GetText(&text);
  RWWString none;
  LoadUIString(GWatermarkAccessor::kNoneText, &none);
  // Typed text that is empty, or equal to the localised "none" text, still counts as no watermark.
  return text.IsEmpty() || text == none ? 1 : 0;
}

RWWString GPreviewModel::GetWatermarkText() {
  RWWString text;
  if (watermark_ != nullptr) watermark_->GetText(&text);
  return text;
}

RWWString GPreviewModel::GetWatermarkFont() {
  RWWString face;
  if (watermark_ != nullptr) watermark_->GetFont(&face);
  return face;
}

// Both give 0 without a watermark accessor.
int16_t GPreviewModel::GetWatermarkCharSet() { return watermark_ != nullptr ? watermark_->GetCharSet() : 0; }

int16_t GPreviewModel::GetWatermarkSize() { return watermark_ != nullptr ? watermark_->GetSize() : 0; }

int GPreviewModel::GetWatermarkStyle() {
  // Maps the style's string id to the bit form used by DrawWatermark: bit 1 bold, bit 2 italic. An
  // unknown id, or no accessor, gives 0 (regular).
  switch (watermark_ != nullptr ? watermark_->GetStyleTextId() : 0) {
    case StringIds::kBoldStyle: return 1;  // "Bold"
    case StringIds::kItalicStyle: return 2;  // "Italic"
    case StringIds::kBoldItalicStyle: return 3;  // "Bold Italic"
    default: return 0;
  }
}

int GPreviewModel::GetWatermarkShade() {
  const int id = watermark_ != nullptr ? watermark_->GetShadeTextId() : 0;
  // Unknown or missing shade ids fall back to the accessor's default shade.
  return GWatermarkAccessor::ShadeOfText(id, GWatermarkAccessor::kDefaultShade);
}

COLORREF GPreviewModel::GetWatermarkColor() {
  // COLORREF stores 0x00BBGGRR, so red is 0x0000FF and blue is 0xFF0000.
  static const std::pair<int, COLORREF> kColours[] = {{StringIds::kRedColour, 0x0000FF},
                                                      {StringIds::kYellowColour, 0x00FFFF},
                                                      {StringIds::kGreenColour, 0x00FF00},
                                                      {StringIds::kCyanColour, 0xFFFF00},
                                                      {StringIds::kBlueColour, 0xFF0000},
                                                      {StringIds::kMagentaColour, 0xFF00FF}};
  const int id = watermark_ != nullptr ? watermark_->GetColorTextId() : 0;
  for (const auto& [text, colour] : kColours) {
    if (text == id) return colour;
  }
  return RGB(255, 255, 255);
}

int GPreviewModel::GetWatermarkAngle() {
  if (watermark_ == nullptr) return 0;
  // An escapement of 1 follows the paper's diagonal; any other value uses the custom angle.
  if (watermark_->GetEscapement() != 1) return watermark_->GetCustomAngle();
  int32_t width = 0;
  int32_t height = 0;
  GetPaperExtent(width, height);
  // A missing medium leaves width 0. This return also keeps the division below away from zero.
  if (width <= 0) return 0;
  // The angle is truncated to whole degrees. For example, a 5100 x 6600 extent gives atan(1.294),
  // about 52.3, so the result is 52.
  return static_cast<int>(std::atan(static_cast<double>(height) / width) * 180.0 / M_PI);
}

// The value is clamped to 0..255 first. For a tinted colour, 255 becomes 232 so the lightest shade
// still differs from white. For example, shade 224 with red gives RGB(255, 224, 224).
COLORREF GPreviewModel::ShadeColor(int shade, COLORREF colour) {
  const int s = std::clamp(shade, 0, 255);
  const int c = s == 255 ? 232 : s;
  // The mask drops the top byte, so only the RGB part selects the tint. White, black and any other
  // colour fall to the grey of the shade.
  switch (colour & 0xFFFFFF) {
    case 0x0000FF: return RGB(255, c, c);
    case 0x00FF00: return RGB(c, 255, c);
    case 0x00FFFF: return RGB(255, 255, c);
    case 0xFF0000: return RGB(c, c, 255);
    case 0xFF00FF: return RGB(255, c, 255);
    case 0xFFFF00: return RGB(c, 255, 255);
    default: return RGB(s, s, s);
  }
}

void GPreviewModel::GetPaperExtentFor(int16_t paper, int32_t& width, int32_t& height) const {
  // Zeroing first makes every early return report 0 x 0.
  width = 0;
  height = 0;
  if (session_ == nullptr) return;
  // The media are the printer's, in the model.
  GSettingsView view = session_->GetModelView();
  const int16_t orientation = GetOrientation();
  // Looks the medium up by paper, orientation and preview resolution. Failing that it tries
  // Letter, and failing that it leaves the zeros.
  GMedia* media = view.FindMediaForResolution(paper, orientation, resolution_);
  if (media == nullptr) media = view.FindMediaForResolution(kPreviewLetter, orientation, resolution_);
  if (media == nullptr) return;
  width = media->GetSize()->x;
  height = media->GetSize()->y;
}

void GPreviewModel::GetPaperExtent(int32_t& width, int32_t& height) const {
  GetPaperExtentFor(GetPaper(), width, height);
}

void GPreviewModel::GetSpreadExtent(int32_t& width, int32_t& height) const {
  GetPaperExtentFor(kPreviewLetter, width, height);
  // Using min and max makes the result ignore orientation. For example, a 5100 x 6600 Letter gives
  // a spread of 10200 x 6600.
  const int32_t small = std::min(width, height);
  const int32_t large = std::max(width, height);
  width = small * 2;
  height = large;
}

void GPreviewModel::ToggleOrientation() {
  // 0 or 180 switches to 90, and any other value (including 270) switches to 0.
  const int16_t orientation = GetOrientation();
  if (session_ == nullptr) return;
  session_->GetSettingsView().SetInt(&kOrientation, orientation == 0 || orientation == 180 ? 90 : 0);
  // The binding edge stays where it was on the paper.
  if (orientations_ != nullptr) orientations_->SwapDuplexEdge();
}

void GPreviewModel::ToggleMeasurementSystem() {
  if (papers_ != nullptr) papers_->ToggleMeasurementSystem();
}

int GPreviewModel::CanToggleMeasurementSystem() const {
  return papers_ != nullptr ? papers_->CanToggleMeasurementSystem() : 0;
}

RWWString GPreviewModel::GetSizeText() {
  RWWString text;
  // The size text is empty when there is no paper accessor or the accessor writes nothing.
  if (papers_ != nullptr) papers_->GetSizeText(&text, 1);
  return text;
}
