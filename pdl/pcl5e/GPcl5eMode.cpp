// GPcl5eMode: the switching between PCL and GL/2, the GL/2 set-up of a
// page, the palette selected, the cursor and the
// colour and rendering set-up.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "driver/GDriverInstance.h"
#include "graphics/GDitherMatrix.h"
#include "graphics/GTransformAttribute.h"
#include "model/GAttributeComposite.h"
#include "model/GCapabilities.h"
#include "model/GColorSettingGetters.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GOutputChannel.h"
#include "model/GPassThroughCommand.h"
#include "model/GRangeAttribute.h"
#include "model/GSelectionString.h"
#include "model/GState.h"
#include "model/GStringAttribute.h"
#include "model/GTintwrightAttribute.h"
#include "model/GValueAttribute.h"
#include "model/MAssociationList.h"
#include "model/MStoredMembers.h"
#include "pdl/GPageSetUp.h"
#include "pdl/pcl5e/GPcl5eClipCell.h"
#include "pdl/pcl5e/GPcl5eContext.h"
#include "pdl/pcl5e/GPcl5eMode.h"
#include "pdl/pcl5e/GPcl5eOutput.h"
#include "pdl/pcl5e/GPcl5eSentState.h"
#include "printpath/GJobContext.h"
#include "rw/RWBinaryFile.h"
#include "rw/RWVirtualStream.h"

namespace {

using namespace GFeatureIds;

}  // namespace

void GPcl5eMode::EnterPclMode(uint32_t pending, bool reset) {
  if (reset) sent_.gl2SetUp = 0;
  if (sent_.inGl2 != 0) {
    context_.output.Emit("#1B%%0A");
    sent_.inGl2 = 0;
    sent_.forceX = sent_.forceY = 1;
  }
  const uint32_t send = pending & sent_.pendingPcl;
  if ((send & GPcl5eSentState::kPclRasterOperation) != 0 &&
      (context_.capabilities & GPcl5eCapability::kCapRasterOperations) != 0)
    context_.output.Emit("#1B*l%fA%A0O", sent_.rasterOperation);
  if ((send & GPcl5eSentState::kPclSourceTransparency) != 0)
    context_.output.Emit("#1B*v%f1B-%A0N", 0, sent_.sourceTransparency);
  if ((send & GPcl5eSentState::kPclPatternTransparency) != 0)
    context_.output.Emit("#1B*v%f1C-%A0O", 0, 0, sent_.patternTransparency);
  sent_.pendingPcl &= ~send;
}

void GPcl5eMode::EnterGl2Mode(uint32_t pending) {
  if ((pending & GPcl5eSentState::kGl2SourceTransparency) != 0)
    SetSourceTransparency(sent_.sourceTransparency);
  if (sent_.inGl2 == 0) {
    // The set-up leaves the palette as it is: a pen's or a fill's colour
    // may have chosen it already, and goes into it once GL/2 is set up.
    if (sent_.gl2SetUp == 0) sent_.ForgetPath();
    context_.output.Emit("#1B%%B");
    sent_.inGl2 = 1;
    if (sent_.gl2SetUp == 0) {
      if (sent_.scaling == 0) {
        context_.output.Emit("SC0,%f1016A/1 10000/+%F6,0,-%f1016B/1 10000/+%F6,2", context_.xResolution,
                             context_.yResolution);
        sent_.rotation = 0;
        context_.output.Emit("RO%fA%A0", 0);
        context_.output.Emit("IR0,100,0,100");
      }
      const int width = context_.DitherWidth();
      const int x0 = context_.page.Media().GetImageableOrigin()->x;
      const int c = width - (((x0 - 4) % width) + width) % width;
      if ((context_.capabilities & GPcl5eCapability::kCapPixelPlacement) != 0)
        context_.output.Emit("WUAC%fC%A0,%fD%A0SP1PP1PW0TD1IW", 0, 0, c, 4);
      else
        context_.output.Emit("WUAC%fC%A0,%fD%A0SP1PW0TD1IW", 0, 0, c, 4);
      // Each page starts with flat caps, mitred joins and the miter limit
      // 10, as a page of the other languages does: the line attributes of
      // the page before do not carry over, and a sharp corner is mitred
      // as far as theirs (the printer's own limit is 5).
      context_.output.Emit("LA1,1,2,1,3,10");
      sent_.cap = 1;
      sent_.join = 1;
      sent_.miterLimit = 10;
      sent_.roundCurves = false;
      sent_.pen = 1;
      // "PW0" is no width the pens write: the next pen sends its own.
      sent_.penWidth = -1;
      sent_.fillType = 0;
      sent_.fillGl2 = 0;
      sent_.penPalette = 10;
      sent_.gl2SetUp = 1;
    }
  }
  const uint32_t send = pending & sent_.pendingGl2;
  if ((send & GPcl5eSentState::kGl2MergeControl) != 0 &&
      (context_.capabilities & GPcl5eCapability::kCapRasterOperations) != 0)
    context_.output.Emit("MC1,%fA%A0", sent_.rasterOperation);
  if ((send & GPcl5eSentState::kGl2Transparency) != 0)
    context_.output.Emit("TR%fB%A0", 0, sent_.patternTransparency);
  if ((send & GPcl5eSentState::kGl2InputWindow) != 0) clip_.SendClipWindow();
  sent_.pendingGl2 &= ~send;
}

void GPcl5eMode::SetMode(int gl2) {
  if (gl2 != 0 && sent_.inGl2 == 0) EnterGl2Mode(0);
  if (gl2 == 0 && sent_.inGl2 != 0) EnterPclMode(0, false);
}

void GPcl5eMode::SelectPalette(int id) {
  if ((context_.colourMode != 0 && context_.colourMode != 1) || id == sent_.palette) return;
  const int wasGl2 = sent_.inGl2;
  if (wasGl2 != 0) EnterPclMode(0, false);
  sent_.palette = id;
  context_.output.Emit("#1B&p%fE%A0S", 0, 0, 0, 0, id);
  // The GL/2 pen widths are the palette's own: the next line sends its width.
  sent_.penWidth = -1;
  if (wasGl2 != 0) EnterGl2Mode(0);
  if (id != 2) sent_.pen = 10;
}

void GPcl5eMode::MoveCursor(int16_t x, int16_t y, bool forceX, bool forceY) {
  EnterPclMode(0, false);
  if (forceX || sent_.forceX != 0) {
    sent_.forceX = 0;
    sent_.cursorX = static_cast<int16_t>(~x);
  }
  if (forceY || sent_.forceY != 0) {
    sent_.forceY = 0;
    sent_.cursorY = static_cast<int16_t>(~y);
  }
  const bool changeX = x != sent_.cursorX;
  const bool changeY = y != sent_.cursorY;
  if (changeX && changeY)
    context_.output.Emit("#1B*p%fA%A0x%fB%A0Y", x, y);
  else if (changeX)
    context_.output.Emit("#1B*p%fA%A0X", x);
  else if (changeY)
    context_.output.Emit("#1B*p%fA%A0Y", 0, y);
  sent_.cursorX = x;
  sent_.cursorY = y;
}

namespace {

// The colour-treatment settings of a job in the colour modes: the
// attribute (the first of its three forms the job holds, or the side's
// settings in its place; null for none) and its form, with the printer's
// codes mapped from its settings per object type (0 text, 1 vector
// graphics, 2 raster images): the colour map or neutral grays, the
// halftone and (form 2) the colour space; the edge control and (form 1)
// the colour space of all objects.
struct ColourTreatment {
  MPersistentObject* attribute = nullptr;
  int variant = 0;
  int32_t first[3] = {};
  int32_t second[3] = {};
  int32_t colour[4] = {};  // variant 2: per type; variant 1: [3], all objects
  int32_t all = 0;
};

// The settings' code of an object type (3 all objects) in the attribute's
// form; -1 when the attribute is of another form or has no such code.
int16_t TreatmentCode(const MPersistentObject* attribute, int variant, int type, int which) {
  unsigned char out = 0;
  int found = 0;
  if (variant == 0) {
    const auto* form = dynamic_cast<const GTintwrightAttribute*>(attribute);
    // The enhanced forms derive from the plain one: only the plain one
    // answers in variant 0.
    if (form != nullptr && form->ClassId() == GTintwrightAttributeClassId) found = form->GetSetting(type, which, &out);
  } else if (variant == 1) {
    if (const auto* form = dynamic_cast<const GTintwrightEnhancedAttribute*>(attribute))
      found = form->GetEnhancedSetting(type, which, &out);
  } else if (const auto* form = dynamic_cast<const GTintwrightEnhancedAttributeVer2*>(attribute)) {
    found = form->GetCode(type, which, &out);
  }
  return found != 0 ? static_cast<int16_t>(out) : static_cast<int16_t>(-1);
}

// The job's colour treatment, its codes mapped through the configuration.
ColourTreatment ReadColourTreatment(GPcl5eContext& context, GPcl5eBase& base) {
  ColourTreatment t;
  const GJobSetUp::Option& treatment = context.job.colourTreatment;
  if (treatment.set) {
    // The side's settings take the form's place but keep its index.
    t.attribute = context.job.colourTreatmentForm.Pointee();
    t.variant = context.job.colourTreatmentFormIndex;
    const int v = treatment.value;
    const int16_t sides = base.SidesPrinted();
    if ((sides <= 0 && v == 10) || (sides > 0 && v == 9))
      t.attribute = context.job.sideColourSettings.Pointee();
  }
  if (t.attribute == nullptr) return t;
  const GCountedPtr configuration(base.Configuration());
  auto mapped = [&](int32_t list, int type, int which) -> int32_t {
    const int16_t value = TreatmentCode(t.attribute, t.variant, type, which);
    return value < 0 ? 0 : MapFeatureValue(&list, configuration, value);
  };
  for (int type = 0; type < 3; ++type) {
    t.first[type] = mapped(t.variant == 0 ? kColorMapCodes : kNeutralGraysCodes, type, 0);
    t.second[type] = mapped(kHalftoneCodes, type, 1);
    if (t.variant == 2) t.colour[type] = mapped(kSRGBCodes, type, 3);
  }
  if (t.variant != 0) t.all = mapped(kEdgeControlCodes, 3, 2);
  if (t.variant == 1) t.colour[3] = mapped(kSRGBCodes, 3, 3);
  return t;
}

// The palettes 1 to 9 configured, with the treatment's render settings
// (the plain form) or colour adjustments (the enhanced forms).
void WriteColourPalettes(GPcl5eOutput& output, const ColourTreatment& t) {
  static const char* const kDirect = "#1B&p%fA%A0i6c%fA%A0S#1B*v6W%fB%I1#03#08#08#08#08";
  static const char* const kIndexed[3] = {"#1B&p%fA%A0i6c%fA%A0S#1B*v6W%fB%I1#01#01#08#08#08",
                                          "#1B&p%fA%A0i6c%fA%A0S#1B*v6W%fB%I1#01#04#08#08#08",
                                          "#1B&p%fA%A0i6c%fA%A0S#1B*v6W%fB%I1#01#08#08#08#08"};
  static const char* const kRendering = "#1B*o3W#06#04%fC%I1#1B*t%fD%A0J";
  for (int id = 1; id <= 9; ++id) {
    output.Emit(id <= 3 ? kDirect : kIndexed[(id - 4) % 3], id, 2);
    if (t.attribute == nullptr || t.variant != 0) continue;
    // Palettes 1 to 3 render text, vector graphics and raster images;
    // 4 to 6 raster images; 7 to 9 vector graphics.
    const int type = id <= 3 ? id - 1 : id <= 6 ? 2 : 1;
    output.Emit(kRendering, 0, 0, t.first[type], t.second[type]);
  }
  if (t.attribute == nullptr || t.variant == 0) return;
  static const char* const kAdjustment = "#1B*o4W#09%fC%I1%fD%I1%fE%I1";
  for (int type = 0; type < 3; ++type) {
    output.Emit(kAdjustment, 0, 0, 4, type, t.first[type]);
    if (t.variant == 2) output.Emit(kAdjustment, 0, 0, 1, type, t.colour[type]);
    output.Emit(kAdjustment, 0, 0, 0, type, t.second[type]);
  }
  output.Emit(kAdjustment, 0, 0, 2, 3, t.all != 0 ? 1 : 0);
  output.Emit(kAdjustment, 0, 0, 3, 3, t.all);
  if (t.variant == 1) output.Emit(kAdjustment, 0, 0, 1, 3, t.colour[3]);
}

}  // namespace

void GPcl5eMode::ColourSetup() {
  // The print side says how colour is treated (the printer configuration's
  // colour device value); without one the stored mode stands.
  if (GDriverInstance* instance = base_.DriverInstance())
    context_.colourTreatmentMode = instance->GetColorCapability();
  const GJobSetUp::Option& asGray = context_.job.printColorAsGray;
  if (asGray.set) {
    switch (asGray.value) {
      case 0: context_.colourMode = 1; break;
      case 1:
        if (context_.colourTreatmentMode == 1) {
          context_.colourMode = 0;
          context_.output.Emit("#1B&b1M");
        } else {
          context_.colourMode = context_.colourTreatmentMode == 0 ? 0 : 2;
        }
        break;
      case 3: context_.colourMode = 2; break;
      default: break;
    }
  }
  if (context_.colourMode != 0 && context_.colourMode != 1) return;

  const ColourTreatment treatment = ReadColourTreatment(context_, base_);
  // Without a colour-treatment attribute every object prints alike.
  sent_.solidPrint = treatment.attribute == nullptr || (treatment.first[0] == treatment.first[1] &&
                                                                 treatment.second[0] == treatment.second[1])
                                 ? 1
                                 : 0;
  EnterPclMode(0, false);
  WriteColourPalettes(context_.output, treatment);
  sent_.palette = 10;
  SelectPalette(1);
  sent_.ForgetImagePalettes();
}

void GPcl5eMode::SetSourceTransparency(int32_t value) {
  const bool changed = value != sent_.sourceTransparency;
  bool write = false;
  if ((sent_.pendingPcl & GPcl5eSentState::kPclSourceTransparency) != 0 && !changed) {
    sent_.pendingPcl &= ~GPcl5eSentState::kPclSourceTransparency;
    write = true;
  } else if ((sent_.pendingPcl & GPcl5eSentState::kPclSourceTransparency) == 0 && changed) {
    sent_.pendingPcl |= GPcl5eSentState::kPclSourceTransparency;
    write = true;
  }
  if (!write) return;
  const int wasGl2 = sent_.inGl2;
  if (wasGl2 != 0) EnterPclMode(0, false);
  context_.output.Emit(value == 1 ? "#1B*v0N" : "#1B*v1N");
  if (wasGl2 != 0) EnterGl2Mode(0);
}

void GPcl5eMode::SetPrintDirection(int rotation) {
  context_.output.Emit("#1B&a%fA%A0P#1B&l0E", rotation);
  sent_.printDirection = rotation;
}

void GPcl5eMode::StartPrintDirection() {
  context_.output.Emit("#1B&a0P");
  sent_.printDirection = 0;
}

void GPcl5eMode::SetOrientation(int code, bool always) {
  if (!always && code == sent_.orientation) return;
  context_.output.Emit("#1B&l%fA%A0O", code);
  sent_.orientation = code;
}

bool GPcl5eMode::SelectPaper(int16_t paper, bool always, const std::function<void()>& write) {
  if (!always && paper == sent_.paper) return false;
  write();
  sent_.paper = paper;
  return true;
}

void GPcl5eMode::ForceCursor() { sent_.forceX = sent_.forceY = 1; }

bool GPcl5eMode::StoresAsThe(const GPcl5eMode& other) const {
  const GPcl5eSentState::Values& theirs = other.sent_;
  return sent_.patterns.id == theirs.patterns.id && sent_.cursorX == theirs.cursorX &&
         sent_.cursorY == theirs.cursorY && sent_.forceX == theirs.forceX && sent_.forceY == theirs.forceY;
}

// ---- The generator's own steps on the record ----

static_assert(GPcl5eMode::kPclSourceTransparency == GPcl5eSentState::kPclSourceTransparency &&
              GPcl5eMode::kPclRasterOperation == GPcl5eSentState::kPclRasterOperation &&
              GPcl5eMode::kGl2SourceTransparency == GPcl5eSentState::kGl2SourceTransparency &&
              GPcl5eMode::kGl2MergeControl == GPcl5eSentState::kGl2MergeControl &&
              GPcl5eMode::kGl2InputWindow == GPcl5eSentState::kGl2InputWindow);

GPcl5eMode::GPcl5eMode(GPcl5eContext& context, GPcl5eBase& base, GPcl5eSentState& sent, GPcl5eClipCell& clip)
    : context_(context), base_(base), record_(sent), sent_(sent.values_), clip_(clip) {}

void GPcl5eMode::TakeSentFrom(const GPcl5eMode& other) { record_.TakeSentFrom(other.record_); }
void GPcl5eMode::RestorePatternId(int16_t id) { record_.RestorePatternId(id); }
void GPcl5eMode::TakeCursor(int16_t x, int16_t y) { record_.TakeCursor(x, y); }
void GPcl5eMode::RenewPatternTable() { record_.RenewPatternTable(); }
void GPcl5eMode::SetTakesRasterOperations(bool takes) { record_.SetTakesRasterOperations(takes); }
int16_t GPcl5eMode::PatternId() const { return sent_.patterns.id; }
