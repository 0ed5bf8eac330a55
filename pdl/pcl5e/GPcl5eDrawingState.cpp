// The PCL 5e generator's drawing state: the paints of the pen and the
// brush become GL/2 pen colours, palette entries, shading levels or
// patterns (gray patterns made from the job's dither matrix, tiles
// through the pattern cell), selected in PCL or GL/2, and the printer is
// readied for an image's rows; its cells write the rest of the state.
// What the printer holds is remembered, so that unchanged settings are
// not sent again.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "graphics/GBrush.h"
#include "graphics/GCap.h"
#include "graphics/GClip.h"
#include "graphics/GColor.h"
#include "graphics/GDitherMatrix.h"
#include "graphics/GFillMode.h"
#include "graphics/GPaint.h"
#include "graphics/GPaletteTable.h"
#include "graphics/GPathGraphic.h"
#include "graphics/GPatternPaint.h"
#include "graphics/GPen.h"
#include "graphics/GRasterOperationCodes.h"
#include "graphics/GRect.h"
#include "graphics/GShapeGraphic.h"
#include "graphics/GShortPoint.h"
#include "model/GMedia.h"
#include "pdl/GDashPattern.h"
#include "pdl/pcl5e/GPcl5eContext.h"
#include "pdl/pcl5e/GPcl5eDrawingState.h"
#include "pdl/pcl5e/GPcl5eMode.h"
#include "pdl/pcl5e/GPcl5eOutput.h"
#include "pdl/pcl5e/GPcl5eGeometry.h"
#include "pdl/pcl5e/GPcl5eSentState.h"
#include "printpath/GJobContext.h"

namespace {

void Pcl5eRgbOf(const GColorPaint* paint, uint8_t rgb[3]) {
  rgb[0] = rgb[1] = rgb[2] = 0;
  GColor* color = paint != nullptr ? paint->GetColor() : nullptr;
  if (color == nullptr) return;
  GRGBColor converted;
  if (GRGBColor* value = color->GetRGBColor(&converted)) {
    rgb[0] = value->GetRed();
    rgb[1] = value->GetGreen();
    rgb[2] = value->GetBlue();
  }
}

bool Pcl5eIsBlack(const uint8_t rgb[3]) { return rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0; }
bool Pcl5eIsWhite(const uint8_t rgb[3]) { return rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255; }

}  // namespace

static_assert(GPcl5eDrawingState::kFirstImagePalette == GPcl5eSentState::kFirstImagePalette &&
              GPcl5eDrawingState::kLastImagePalette == GPcl5eSentState::kLastImagePalette);

GPcl5eDrawingState::GPcl5eDrawingState(GPcl5eContext& context, GPcl5eBase& base, GPcl5eSentState& sent,
                                       GPcl5ePatternTiles& tiles)
    : context_(context), base_(base), sent_(sent.values_), clip_(context, sent.values_), mode_(context, base, sent, clip_), font_(context, sent.values_, mode_),
      transform_(context, sent.values_, mode_, font_), line_(context, base, sent.values_, mode_),
      pen_(context, sent.values_),
      patterns_(context, base, sent.values_, mode_, tiles),
      ops_(context, sent.values_, mode_, patterns_),
      fill_(context, sent.values_, mode_),
      passes_(context, sent.values_, fill_, line_, ops_, patterns_) {}

// ---- Attribute operations ----

void GPcl5eDrawingState::SetBrush(GBrush* brush) {
  if (brush != nullptr) {
    if (GPaint* paint = brush->GetPaint()) context_.output.Relatch(paint->ApplyAsBrush(&base_.Painter()));
  }
  sent_.drawing.flags |= 2;
}

void GPcl5eDrawingState::SetNoBrush(GNoBrush*) {
  sent_.drawing.flags &= ~2;
}

void GPcl5eDrawingState::SetFillMode(GFillMode* fillMode) {
  if (fillMode != nullptr && (fillMode->GetMode() == 0 || fillMode->GetMode() == 1))
    sent_.drawing.fillRule = fillMode->GetMode();
}


// ---- Paint operations ----

int GPcl5eDrawingState::ChoosePalette(uint8_t red, uint8_t green, uint8_t blue) const {
  const uint8_t rgb[3] = {red, green, blue};
  if (sent_.solidPrint != 0) return 1;
  if ((Pcl5eIsBlack(rgb) || Pcl5eIsWhite(rgb)) && sent_.palette == 1) return 1;
  return 2;
}

void GPcl5eDrawingState::SetPenColor(GColorPaint* paint) {
  sent_.drawing.penKind = 0;
  sent_.patterns.penSecondId = 0;
  patterns_.HoldTile(1, nullptr);
  uint8_t rgb[3];
  Pcl5eRgbOf(paint, rgb);
  for (int i = 0; i < 3; ++i) sent_.drawing.penRgb[i] = rgb[i];
  SelectPenColour(rgb);
}

void GPcl5eDrawingState::SelectPenColour(const uint8_t given[3]) {
  uint8_t rgb[3] = {given[0], given[1], given[2]};
  if (context_.colourMode == 2) {
    // The monochrome mode draws lines in black through a screen: a shading
    // for black and white, a gray's dither pattern for any other gray.
    if (Pcl5eIsBlack(rgb) || Pcl5eIsWhite(rgb))
      fill_.SetPenScreen(1, Pcl5eIsBlack(rgb) ? 100 : 0);
    else
      fill_.SetPenScreen(22, patterns_.DefineGrayPattern(rgb[0], rgb[1], rgb[2]));
    return;
  }
  const int palette = ChoosePalette(rgb[0], rgb[1], rgb[2]);
  mode_.SelectPalette(palette);
  fill_.SelectPen(1);
  // The colour modes draw lines solid in the pen's colour: a pattern a pen
  // of a tile left in force is taken off.
  sent_.drawing.penScreenType = sent_.drawing.penScreenOption = 0;
  fill_.SelectScreen(0, 0);
  if (context_.colourMode == 0) rgb[0] = rgb[1] = rgb[2] = patterns_.GrayOf(rgb);
  if (palette != sent_.penPalette || rgb[0] != sent_.penColour[0] ||
      rgb[1] != sent_.penColour[1] || rgb[2] != sent_.penColour[2]) {
    mode_.SetMode(1);
    context_.output.Emit("PC%fD%A0,%fA%A0,%fB%A0,%fC%A0", rgb[0], rgb[1], rgb[2], 1);
    for (int i = 0; i < 3; ++i) sent_.penColour[i] = rgb[i];
    sent_.penPalette = palette;
  }
}

void GPcl5eDrawingState::SetBrushColor(GColorPaint* paint) {
  sent_.drawing.brushKind = 0;
  sent_.patterns.brushSecondId = 0;
  patterns_.HoldTile(2, nullptr);
  Pcl5eRgbOf(paint, sent_.drawing.brushColor);
  sent_.drawing.hasBrushColor = paint != nullptr && paint->GetColor() != nullptr;
  if (sent_.drawing.hasBrushColor == 0)
    sent_.drawing.brushColor[0] = sent_.drawing.brushColor[1] = sent_.drawing.brushColor[2] =
        255;
  sent_.fillPcl = sent_.fillGl2 = 0;
}

void GPcl5eDrawingState::SetPenPattern(GPaint* paint) {
  const auto* tile = dynamic_cast<const GPatternSource*>(paint);
  sent_.drawing.penKind = tile != nullptr && tile->HasPatternBackground() == 0 ? 2 : 1;
  sent_.patterns.penSecondId = 0;
  patterns_.HoldTile(1, nullptr);
  // In the colour modes a tile of two colours besides white has no
  // pattern the printer draws at the job's resolution (format 1 goes at
  // 300 dpi, format 20 holds one colour on white): it goes as the stencil
  // of each colour, and the pen edges each figure once with each.
  if (patterns_.StencilInks(paint) == 2) {
    const int first = patterns_.DefineRasterPattern(paint, 0);
    const int second = first != 0 ? patterns_.DefineRasterPattern(paint, 1) : 0;
    if (second != 0) {
      sent_.patterns.penOpaque = false;
      fill_.SetPenScreen(22, first);
      sent_.patterns.penId = static_cast<int16_t>(first);
      sent_.patterns.id = sent_.patterns.penSecondId = static_cast<int16_t>(second);
      sent_.fillPcl = sent_.fillGl2 = 0;
      return;
    }
  }
  const int id = patterns_.DefineRasterPattern(paint);
  sent_.patterns.penOpaque = sent_.patterns.halftonedTile;
  if (id != 0 && sent_.patterns.halftonedWithWhite) patterns_.HoldTile(1, paint);
  if (id == 0) {
    // A paint without a tile edges in black.
    sent_.drawing.penKind = 0;
    fill_.SetPenScreen(1, 100);
    return;
  }
  fill_.SetPenScreen(22, id);
  sent_.patterns.id = sent_.patterns.penId = static_cast<int16_t>(id);
  sent_.fillPcl = sent_.fillGl2 = 0;
}

void GPcl5eDrawingState::SetBrushPattern(GPaint* paint) {
  const auto* tile = dynamic_cast<const GPatternSource*>(paint);
  sent_.drawing.brushKind = tile != nullptr && tile->HasPatternBackground() == 0 ? 2 : 1;
  sent_.patterns.brushSecondId = 0;
  patterns_.HoldTile(2, nullptr);
  // As a pen's (SetPenPattern): in the colour modes a tile of two colours
  // besides white goes as the stencil of each colour at the job's
  // resolution, and each fill is drawn once with each.
  if (patterns_.StencilInks(paint) == 2) {
    const int first = patterns_.DefineRasterPattern(paint, 0);
    const int second = first != 0 ? patterns_.DefineRasterPattern(paint, 1) : 0;
    if (second != 0) {
      sent_.patterns.brushOpaque = false;
      sent_.patterns.brushId = static_cast<int16_t>(first);
      sent_.patterns.id = sent_.patterns.brushSecondId = static_cast<int16_t>(second);
      sent_.fillPcl = sent_.fillGl2 = 0;
      return;
    }
  }
  const int id = patterns_.DefineRasterPattern(paint);
  sent_.patterns.brushOpaque = sent_.patterns.halftonedTile;
  if (id != 0 && sent_.patterns.halftonedWithWhite) patterns_.HoldTile(2, paint);
  if (id == 0) {
    // A paint without a tile fills in black.
    sent_.drawing.brushKind = 0;
    sent_.drawing.brushColor[0] = sent_.drawing.brushColor[1] = sent_.drawing.brushColor[2] = 0;
    sent_.drawing.hasBrushColor = 1;
  } else {
    sent_.patterns.id = sent_.patterns.brushId = static_cast<int16_t>(id);
  }
  sent_.fillPcl = sent_.fillGl2 = 0;
}

// ---- Own operations ----

void GPcl5eDrawingState::SelectPaintWithTransparency(int32_t kind, int32_t pen, int32_t inGl2) {
  SelectPaint(kind, pen, inGl2);
  ops_.SetPatternTransparency(pen == 2 ? passes_.BrushTransparency() : passes_.PaintsOpaque(kind, pen) ? 0 : sent_.patternTransparency);
}

void GPcl5eDrawingState::SelectMonochromeColour(const uint8_t rgb[3], int32_t inGl2) {
  if (Pcl5eIsBlack(rgb) || Pcl5eIsWhite(rgb)) {
    const int level = Pcl5eIsBlack(rgb) ? 100 : 0;
    if (inGl2 != 0) {
      if (sent_.fillGl2 == 0) {
        fill_.SetFillTypeOf(10, level);
        sent_.fillGl2 = 1;
      }
    } else if (sent_.fillPcl == 0) {
      context_.output.Emit(level == 0 ? "#1B*v1T" : "#1B*v0T");
      sent_.fillPcl = 1;
    }
    return;
  }
  const int id = patterns_.DefineGrayPattern(rgb[0], rgb[1], rgb[2]);
  if (inGl2 != 0) {
    fill_.SetFillTypeOf(22, id);
  } else {
    mode_.SetMode(0);
    context_.output.Emit("#1B*c%fA%A0G#1B*v4T", id);
  }
  // A gray pattern is selected for this colour only.
  sent_.fillGl2 = sent_.fillPcl = 0;
}

void GPcl5eDrawingState::SelectColour(const uint8_t given[3], int32_t pen, int32_t inGl2) {
  if (context_.colourMode == 2) {
    SelectMonochromeColour(given, inGl2);
    return;
  }
  uint8_t rgb[3] = {given[0], given[1], given[2]};
  const int palette = context_.colourMode == 0 ? 1 : ChoosePalette(rgb[0], rgb[1], rgb[2]);
  if (context_.colourMode == 0) rgb[0] = rgb[1] = rgb[2] = patterns_.GrayOf(rgb);
  uint8_t* last = pen == 1 ? sent_.penColour : sent_.fillColour;
  int& lastPalette = pen == 1 ? sent_.penPalette : sent_.fillPalette;
  const int32_t selected = inGl2 != 0 ? sent_.fillGl2 : sent_.fillPcl;
  if (palette != lastPalette || rgb[0] != last[0] || rgb[1] != last[1] || rgb[2] != last[2] || selected == 0) {
    mode_.SelectPalette(palette);
    if (inGl2 != 0) {
      mode_.SetMode(1);
      fill_.SetFillType(1);
      fill_.SelectPen(pen);
      context_.output.Emit("PC%fD%A0,%fA%A0,%fB%A0,%fC%A0", rgb[0], rgb[1], rgb[2], pen);
      if (pen == 1) {
        line_.SendWidth(true);
      }
      sent_.fillGl2 = 1;
    } else {
      mode_.SetMode(0);
      context_.output.Emit("#1B*v0T#1B*v%fA%A0a%fB%A0b%fC%A0c%fD%A0I#1B*v%fD%A0S", rgb[0], rgb[1], rgb[2], pen);
      sent_.fillPcl = 1;
      // The foreground is the entry's colour from now on, whatever palette
      // is selected later, until another is selected.
      sent_.foregroundBlack = Pcl5eIsBlack(rgb) ? 1 : 0;
    }
    for (int i = 0; i < 3; ++i) last[i] = rgb[i];
    lastPalette = palette;
  } else if (inGl2 != 0) {
    // The pen still holds the colour in its palette, but another palette
    // (a pattern pen's colours, between the fills of a figure drawn under
    // each piece of a clip) or pen may have been selected since: GL/2
    // fills with the selected pen of the selected palette.
    mode_.SelectPalette(palette);
    fill_.SelectPen(pen);
  }
}

void GPcl5eDrawingState::SelectPaint(int32_t kind, int32_t pen, int32_t inGl2) {
  // A line goes with its pen's screen (another pen's may have come in
  // between), or solid in the colour the raster operation gives it.
  const bool forced = ops_.Forced(pen);
  if (pen == 1 && inGl2 != 0 && kind >= 0 && kind <= 2) {
    if (!forced)
      fill_.SelectScreen(sent_.drawing.penScreenType, sent_.drawing.penScreenOption);
    else if (context_.colourMode != 2 || Pcl5eIsBlack(ops_.ForcedColour(1)))
      fill_.SelectScreen(0, 0);
    else if (Pcl5eIsWhite(ops_.ForcedColour(1)))
      fill_.SelectScreen(1, 0);
    else
      // The monochrome mode draws lines through a screen: the given
      // colour's gray pattern, not the solid black the fill type beside
      // it leaves lines in.
      fill_.SelectScreen(22, patterns_.DefineGrayPattern(ops_.ForcedColour(1)[0], ops_.ForcedColour(1)[1], ops_.ForcedColour(1)[2]));
  }
  if (pen == 1 && kind == 0 && !forced) {
    // The edge keeps the pen's own colour, set when the pen was into the
    // palette then chosen: that palette (a pattern fill may have chosen
    // another since) and the pen that carries the colour are selected
    // again, with the pen's width, which each palette holds for itself.
    if (context_.colourMode != 2 && inGl2 != 0) {
      if (sent_.penPalette != 10) mode_.SelectPalette(sent_.penPalette);
      fill_.SelectPen(1);
      line_.SendWidth();
    }
    return;
  }
  if (kind == 0 || forced) {
    uint8_t rgb[3];
    for (int i = 0; i < 3; ++i) rgb[i] = forced ? ops_.ForcedColour(pen)[i] : sent_.drawing.brushColor[i];
    SelectColour(rgb, pen, inGl2);
    return;
  }
  if (kind == 1 || kind == 2) {
    // A pen's pattern was selected for its lines when the pen was set
    // (SV22): only its colours are brought into its palette.
    const int id = pen == 1 ? sent_.patterns.penId : passes_.BrushPatternId();
    patterns_.SelectPatternPalette(id);
    // A stencil's 1 bits print the GL/2 pen's colour or the PCL
    // foreground: entry 1 of its palette, selected as either.
    const bool stencil = patterns_.StencilPattern(id);
    if (stencil && inGl2 != 0) fill_.SelectPen(1);
    if (pen == 1) {
      line_.SendWidth();
      return;
    }
    if (inGl2 != 0) {
      if (sent_.fillGl2 == 0) {
        fill_.SetFillTypeOf(22, id);
        sent_.fillGl2 = 1;
      }
    } else if (sent_.fillPcl == 0) {
      mode_.SetMode(0);
      if (stencil) {
        // The foreground is the colour of entry 1 until another is
        // selected.
        context_.output.Emit("#1B*v1S");
        sent_.foregroundBlack = patterns_.StencilInkIsBlack(id) ? 1 : 0;
      }
      context_.output.Emit("#1B*c%fA%A0G#1B*v4T", id);
      sent_.fillPcl = 1;
    }
  }
}

void GPcl5eDrawingState::PrepareImage(ImageInk ink, const uint8_t rgb[3], int palette, uint16_t operation) {
  // Raster prints through the current pattern, and its white is left out
  // under source transparency: an image is opaque and prints in its own
  // colours, whatever fill came before it. A stencil is transparent and
  // prints its paint: the pattern the pixels ink with, opaque so that a
  // white paint covers the page.
  if (ink == ImageInk::kOwnColours) {
    mode_.SetSourceTransparency(0);
    context_.output.Emit("#1B*v0T");
    sent_.fillPcl = 0;
  } else {
    mode_.SetSourceTransparency(1);
    // The stencil's paint is selected afresh, whatever fill came before.
    sent_.fillPcl = 0;
    if (ink == ImageInk::kPatternStencil) {
      SelectPaint(sent_.drawing.brushKind, 2, 0);
      ops_.SetPatternTransparency(passes_.BrushTransparency());
      // The rows index the stencil's palette, not the pattern's.
      if (palette != 0) mode_.SelectPalette(palette);
    } else if (ink == ImageInk::kColourStencil) {
      context_.output.Emit("#1B*v0T");
      ops_.SetPatternTransparency(0);
    } else {
      SelectMonochromeColour(rgb, 0);
      ops_.SetPatternTransparency(0);
    }
    mode_.EnterPclMode(0, false);
    sent_.fillPcl = 0;
  }
  // A printer that takes raster operations combines the image with the
  // pattern under the one last sent (the pattern copy of an n-up cell's
  // frame would paint a black box): the image goes with its own operation,
  // and the next graphic that sends the operation sends the stored one
  // again.
  ops_.SendImageOperation(operation);
  if (sent_.rasterPresentation != 0) {
    context_.output.Emit("#1B*r0F");
    sent_.rasterPresentation = 0;
  }
}

void GPcl5eDrawingState::FinishImage(bool stencil) {
  sent_.forceX = sent_.forceY = 1;
  if (!stencil) return;
  mode_.SetSourceTransparency(sent_.sourceTransparency);
  ops_.SetPatternTransparency(sent_.patternTransparency);
}

void GPcl5eDrawingState::EndShapePaints() {
  // The pen's own colour again where the pen drew in another.
  if (ops_.EndShapePaints() && sent_.drawing.penKind == 0) SelectPenColour(sent_.drawing.penRgb);
}
