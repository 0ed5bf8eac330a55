// The drawing state's questions and verbs the drawers call: the pen and
// brush set, what else is in force, and the image palettes loaded.
#include <utility>

#include "graphics/GColor.h"
#include "graphics/GPaletteTable.h"
#include "pdl/pcl5e/GPcl5eContext.h"
#include "pdl/pcl5e/GPcl5eDrawingState.h"
#include "pdl/pcl5e/GPcl5eOutput.h"
#include "pdl/pcl5e/GPcl5eSentState.h"

// ---- What is in force ----

bool GPcl5eDrawingState::Edges() const { return (sent_.drawing.flags & 1) != 0; }
// Bit 0 of the drawing flags is the pen and bit 1 the brush, so PenAndBrush returns 3 for a figure
// that is both edged and filled, 1 for edged only and 2 for filled only.
bool GPcl5eDrawingState::Fills() const { return (sent_.drawing.flags & 2) != 0; }
int32_t GPcl5eDrawingState::PenAndBrush() const { return sent_.drawing.flags; }
int32_t GPcl5eDrawingState::FillRule() const { return sent_.drawing.fillRule; }

// Pen 1 takes the pen's paint kind from the record, and any other pen number takes the brush's, so
// callers pass 1 for edges and 2 for fills.
void GPcl5eDrawingState::SelectPaintOf(int32_t pen, int32_t inGl2) {
  SelectPaint(pen == 1 ? sent_.drawing.penKind : sent_.drawing.brushKind, pen, inGl2);
}

void GPcl5eDrawingState::SelectPaintOfWithTransparency(int32_t pen, int32_t inGl2) {
  SelectPaintWithTransparency(pen == 1 ? sent_.drawing.penKind : sent_.drawing.brushKind, pen, inGl2);
}

// Transparency is 0 (opaque) only when the flags are exactly 1, the pen alone, and the pass cell
// says the pen's kind paints opaque for pen 1; otherwise the record's pattern transparency goes
// out before the pen's paint is selected in GL/2.
void GPcl5eDrawingState::SelectPenForOpenFigure() {
  ops_.SetPatternTransparency(sent_.drawing.flags == 1 && passes_.PaintsOpaque(sent_.drawing.penKind, 1)
                             ? 0
                             : sent_.patternTransparency);
  SelectPaint(sent_.drawing.penKind, 1, 1);
}

bool GPcl5eDrawingState::ImagePaletteHolds(int id, const GPaletteTable& colours) const {
  // The record's palettes are indexed from the first image palette, so id 3 is slot 0; an empty
  // slot never counts as holding the colours.
  const std::unique_ptr<GPaletteTable>& held = sent_.imagePalettes[id - GPcl5eSentState::kFirstImagePalette];
  return held != nullptr && held->Matches(&colours) != 0;
}

int32_t GPcl5eDrawingState::InGl2() const { return sent_.inGl2; }

int GPcl5eDrawingState::Orientation() const { return sent_.orientation; }
bool GPcl5eDrawingState::ForegroundBlack() const { return sent_.foregroundBlack != 0; }
int GPcl5eDrawingState::PrintDirection() const { return sent_.printDirection; }

// ---- What the drawers wrote ----

void GPcl5eDrawingState::DrawWith(int32_t flags, const std::function<void()>& draw) {
  // The flags in force before the call are put back once draw returns, so a temporary pen-only or
  // brush-only set does not outlive the drawing.
  const int32_t was = sent_.drawing.flags;
  sent_.drawing.flags = flags;
  draw();
  sent_.drawing.flags = was;
}

void GPcl5eDrawingState::LoadImagePalette(int id, std::unique_ptr<GPaletteTable> colours) {
  // Nothing is sent for an id outside 3 to 9, for a null table, or for a palette that already
  // holds matching colours.
  if (id < GPcl5eSentState::kFirstImagePalette || id > GPcl5eSentState::kLastImagePalette || colours == nullptr ||
      ImagePaletteHolds(id, *colours))
    return;
  mode_.SelectPalette(id);
  mode_.EnterPclMode(0, false);
  for (uint32_t i = 0; i < colours->GetCount(); ++i) {
    GRGBColor rgb;
    GColor* entry = colours->GetEntry(i);
    // An entry without an RGB colour is skipped, so no instruction is written for that index.
    if (entry == nullptr || entry->GetRGBColor(&rgb) == nullptr) continue;
    uint8_t colour[3] = {rgb.GetRed(), rgb.GetGreen(), rgb.GetBlue()};
    // In colour mode 0 each entry goes out as a gray: the pattern cell's gray of the colour in all
    // three components.
    if (context_.colourMode == 0) colour[0] = colour[1] = colour[2] = patterns_.GrayOf(colour);
    context_.output.Emit("#1B*v%fA%A0a%fB%A0b%fC%A0c%fD%A0I", colour[0], colour[1], colour[2], static_cast<int32_t>(i));
  }
  // The table is stored only after every entry is written, so the next load of equal colours into
  // this id is skipped by ImagePaletteHolds.
  sent_.imagePalettes[static_cast<size_t>(id - GPcl5eSentState::kFirstImagePalette)] = std::move(colours);
}
