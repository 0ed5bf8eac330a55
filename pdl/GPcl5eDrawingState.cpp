// The PCL 5e generator's graphics state: pens, brushes, line ends and
// joins, dashes, fill rules, clips and raster operations become GL/2
// instructions and PCL escapes, and colours become GL/2 pen colours,
// shading levels or downloaded halftone patterns made from the job's
// dither matrix. What the printer holds is remembered, so that unchanged
// settings are not sent again.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/GBrush.h"
#include "graphics/GCap.h"
#include "graphics/GClip.h"
#include "graphics/GColor.h"
#include "graphics/GDitherMatrix.h"
#include "graphics/GFillMode.h"
#include "graphics/GPaint.h"
#include "graphics/GPatternPaint.h"
#include "graphics/GPen.h"
#include "graphics/GRect.h"
#include "graphics/GShortPoint.h"
#include "model/GMedia.h"
#include "pdl/GDashPattern.h"
#include "pdl/GPcl5e.h"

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

// The region a clip of rectangles leaves visible within the universe (the
// rectangles' inside, or with `outside` what of the universe they leave),
// as disjoint rectangles: the rectangles' top and bottom edges cut the
// plane into bands; in each band the spans the rectangles cover are merged
// (and with `outside` their gaps taken instead), and a span continues the
// piece of equal extent that ends on the band's top.
std::vector<GRect> Pcl5eVisibleClipPieces(const std::vector<GRect>& given, bool outside, const GRect& universe) {
  std::vector<GRect> rects;
  for (const GRect& r : given) {
    GRect n(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
            std::max(r.top, r.bottom));
    if (outside) n = n.Intersect(universe);
    if (n.left < n.right && n.top < n.bottom) rects.push_back(n);
  }
  std::vector<int16_t> ys;
  if (outside) {
    if (universe.left >= universe.right || universe.top >= universe.bottom) return {};
    ys = {universe.top, universe.bottom};
  }
  for (const GRect& r : rects) {
    ys.push_back(r.top);
    ys.push_back(r.bottom);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::vector<GRect> pieces;
  std::vector<size_t> open, nextOpen;  // pieces ending on the band's top
  std::vector<std::pair<int16_t, int16_t>> covered, spans;
  for (size_t j = 0; j + 1 < ys.size(); ++j) {
    const int16_t top = ys[j], bottom = ys[j + 1];
    covered.clear();
    for (const GRect& r : rects)
      if (r.top <= top && bottom <= r.bottom) covered.emplace_back(r.left, r.right);
    std::sort(covered.begin(), covered.end());
    spans.clear();
    for (const auto& c : covered) {
      if (!spans.empty() && c.first <= spans.back().second)
        spans.back().second = std::max(spans.back().second, c.second);
      else
        spans.push_back(c);
    }
    if (outside) {
      std::vector<std::pair<int16_t, int16_t>> gaps;
      int16_t from = universe.left;
      for (const auto& s : spans) {
        if (from < s.first) gaps.emplace_back(from, s.first);
        from = std::max(from, s.second);
      }
      if (from < universe.right) gaps.emplace_back(from, universe.right);
      spans = std::move(gaps);
    }
    nextOpen.clear();
    for (const auto& s : spans) {
      const auto above = std::find_if(open.begin(), open.end(), [&](size_t k) {
        return pieces[k].left == s.first && pieces[k].right == s.second && pieces[k].bottom == top;
      });
      if (above != open.end()) {
        pieces[*above].bottom = bottom;
        nextOpen.push_back(*above);
      } else {
        nextOpen.push_back(pieces.size());
        pieces.emplace_back(s.first, top, s.second, bottom);
      }
    }
    open.swap(nextOpen);
  }
  return pieces;
}

}  // namespace

// ---- Attribute operations ----

int16_t GPcl5e::SetBrush(GBrush* brush) {
  if (brush != nullptr) {
    if (GPaint* paint = brush->GetPaint()) output_.Relatch(paint->ApplyAsBrush(this));
  }
  sentState_.drawing.flags |= 2;
  return output_.TakeStatus();
}

int16_t GPcl5e::SetNoBrush(GNoBrush*) {
  sentState_.drawing.flags &= ~2;
  return output_.TakeStatus();
}

int16_t GPcl5e::SetNoPen(GNoPen*) {
  sentState_.drawing.flags &= ~1;
  return output_.TakeStatus();
}

void GPcl5e::ApplyPenPaintAndWidth(GPen* pen) {
  sentState_.drawing.flags |= 1;
  if (GPaint* paint = pen->GetPaint()) output_.Relatch(paint->ApplyAsPen(this));
  sentState_.drawing.penWidth = static_cast<int>(pen->GetWidth() * sentState_.transform.scaleX);
  SetPenWidth(sentState_.drawing.penWidth);
}

int16_t GPcl5e::SetPen(GPen* pen) {
  if (pen == nullptr) return output_.TakeStatus();
  if (sentState_.lineType != 0) {
    SetMode(1);
    output_.Emit("LT");
    sentState_.lineType = 0;
  }
  ApplyPenPaintAndWidth(pen);
  return output_.TakeStatus();
}

int16_t GPcl5e::SetDashedPen(GDashedPen* pen) {
  if (pen == nullptr) return output_.TakeStatus();
  const GDashPattern pattern(pen);
  if (pattern.Solid()) return SetPen(pen);
  ApplyPenPaintAndWidth(pen);
  SetMode(1);
  // A line type has no phase: the pattern is sent as it runs from the
  // pen's phase on, so that the dashes fall where the other languages put
  // them.
  output_.Emit("UL1");
  int64_t sum = 0;
  for (int32_t length : pattern.LengthsFromPhase()) {
    output_.Emit(",%fA%A0", length);
    sum += length;
  }
  const auto total = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
  // The pattern length in millimetres (25.4 to the inch), rounded to four
  // decimals: two cut short would let the dashes drift along a long line.
  const int32_t resolution = (xResolution_ + yResolution_) / 2;
  output_.Emit("LT1,%fA25.4*B/0.00005+%F4,1", total, resolution > 0 ? resolution : 600);
  sentState_.lineType = 1;
  return output_.TakeStatus();
}

int16_t GPcl5e::SetLineCap(GCap* cap) {
  if (cap == nullptr) return output_.TakeStatus();
  SetMode(1);
  int value = 0;
  switch (cap->GetCap()) {
    case 0: value = 4; break;
    case 1: value = 2; break;
    case 2: value = 1; break;
    default: break;
  }
  if (value != 0) output_.Emit("LA1,%fA%A0", value);
  return output_.TakeStatus();
}

int16_t GPcl5e::SetLineJoin(GJoint* joint) {
  if (joint == nullptr) return output_.TakeStatus();
  SetMode(1);
  int value = 0;
  switch (joint->GetJoin()) {
    case 0: value = 1; break;
    case 1: value = 4; break;
    case 2: value = 5; break;
    case 3: value = 6; break;
    default: break;
  }
  if (value != 0) output_.Emit("LA2,%fA%A0", value);
  return output_.TakeStatus();
}

int16_t GPcl5e::SetMiterJoin(GMiterJoint* joint) {
  if (joint == nullptr) return output_.TakeStatus();
  SetMode(1);
  const float limit = joint->GetMiterLimit();
  const int16_t truncated = static_cast<int16_t>(std::isfinite(limit) && std::fabs(limit) < 32767.0f ? limit : 0);
  output_.Emit("LA2,1,3,%fA%A0", static_cast<int32_t>(truncated + 0.5));
  return output_.TakeStatus();
}

int16_t GPcl5e::SetFillMode(GFillMode* fillMode) {
  if (fillMode != nullptr && (fillMode->GetMode() == 0 || fillMode->GetMode() == 1)) sentState_.drawing.fillRule = fillMode->GetMode();
  return output_.TakeStatus();
}

int16_t GPcl5e::ClipToPage(GClipToPage*) {
  sentState_.clip.kind = 0;
  sentState_.clip.rects.clear();
  sentState_.clip.outside = 0;
  sentState_.pendingGl2 |= kGl2InputWindow;
  return output_.TakeStatus();
}

int16_t GPcl5e::ClipToRectangles(GClipToRectangle* clip) {
  sentState_.clip.rects.clear();
  sentState_.clip.outside = clip != nullptr && clip->GetClipRegion() == kClipOutside ? 1 : 0;
  if (clip != nullptr && clip->GetCount() < 2) {
    GRect rect;
    if (clip->GetCount() == 1) clip->GetRectangle(0, rect);
    sentState_.clip.kind = 1;
    sentState_.clip.left = rect.left;
    sentState_.clip.top = rect.top;
    sentState_.clip.right = rect.right;
    sentState_.clip.bottom = rect.bottom;
  } else {
    sentState_.clip.kind = 2;
    if (clip != nullptr) sentState_.clip.rects.assign(clip->Rectangles().Data(), clip->Rectangles().Data() + clip->Rectangles().Count());
  }
  sentState_.pendingGl2 |= kGl2InputWindow;
  return output_.TakeStatus();
}

int16_t GPcl5e::ClipToRectangle(GClipToSingleRectangle* clip) {
  const GRect rect = clip != nullptr ? clip->GetRectangle() : GRect();
  sentState_.clip.rects.clear();
  sentState_.clip.outside = clip != nullptr && clip->GetClipRegion() == kClipOutside ? 1 : 0;
  sentState_.clip.kind = 1;
  sentState_.clip.left = rect.left;
  sentState_.clip.top = rect.top;
  sentState_.clip.right = rect.right;
  sentState_.clip.bottom = rect.bottom;
  sentState_.pendingGl2 |= kGl2InputWindow;
  return output_.TakeStatus();
}

bool GPcl5e::ClipPieces(std::vector<GRect>& pieces) const {
  pieces.clear();
  std::vector<GRect> rects;
  if (sentState_.clip.kind == 2 && !sentState_.clip.rects.empty())
    rects = sentState_.clip.rects;
  else if (sentState_.clip.kind == 1 && sentState_.clip.outside != 0)
    rects.emplace_back(sentState_.clip.left, sentState_.clip.top, sentState_.clip.right, sentState_.clip.bottom);
  else
    return false;
  // An outside clip leaves what of the imageable area (in the page's
  // units, the page's transform undone) its rectangles do not cover.
  const GShortPoint extent = *PageMedia().GetImageableExtent();
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  FromTextPoint(0, 0, x0, y0);
  FromTextPoint(extent.x, extent.y, x1, y1);
  const auto clamp16 = [](double v) { return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)); };
  const GRect universe(clamp16(std::floor(std::min(x0, x1))), clamp16(std::floor(std::min(y0, y1))),
                       clamp16(std::ceil(std::max(x0, x1))), clamp16(std::ceil(std::max(y0, y1))));
  pieces = Pcl5eVisibleClipPieces(rects, sentState_.clip.outside != 0, universe);
  return true;
}

int16_t GPcl5e::SetRasterOperation(GRasterOperation* operation) {
  if (operation == nullptr) return output_.TakeStatus();
  uint16_t code = operation->GetCode();
  int32_t transparency = sentState_.patternTransparency;
  sentState_.extendedOperation = operation->GetKind() == 1 ? code : -1;
  if (operation->GetKind() == 1) {
    transparency = code >= 0xA000 && code <= 0xAFFF ? 1 : 0;
    // Opaque or not, the ternary code is the low byte.
    code = static_cast<uint16_t>(code & 0xFF);
  }
  if (sentState_.sourceTransparency != 0) {
    sentState_.sourceTransparency = 0;
    sentState_.pendingPcl ^= kPclSourceTransparency;
  }
  if (transparency != sentState_.patternTransparency) {
    sentState_.pendingPcl ^= kPclPatternTransparency;
    sentState_.pendingGl2 ^= kGl2Transparency;
    sentState_.patternTransparency = transparency;
  }
  sentState_.PutRasterOperation(code);
  return output_.TakeStatus();
}

bool GPcl5e::LeavesThePage(bool printerCombines) const {
  return sentState_.rasterOperation == kLeaveThePage && (!printerCombines || (capabilities_ & kCapRasterOperations) == 0);
}

// ---- Paint operations ----

int GPcl5e::ChoosePalette(uint8_t red, uint8_t green, uint8_t blue) const {
  const uint8_t rgb[3] = {red, green, blue};
  if (sentState_.solidPrint != 0) return 1;
  if ((Pcl5eIsBlack(rgb) || Pcl5eIsWhite(rgb)) && sentState_.palette == 1) return 1;
  return 2;
}

int16_t GPcl5e::SetPenColor(GColorPaint* paint) {
  sentState_.drawing.penKind = 0;
  uint8_t rgb[3];
  Pcl5eRgbOf(paint, rgb);
  if (colourMode_ == 2) {
    if (Pcl5eIsBlack(rgb) || Pcl5eIsWhite(rgb)) {
      SetMode(1);
      output_.Emit("SV1,%fA%A0", Pcl5eIsBlack(rgb) ? 100 : 0);
    } else {
      const int id = DefineGrayPattern(rgb[0], rgb[1], rgb[2]);
      SetMode(1);
      output_.Emit("SV22,%fA%A0", id);
    }
    return output_.TakeStatus();
  }
  const int palette = ChoosePalette(rgb[0], rgb[1], rgb[2]);
  SelectPalette(palette);
  SelectPen(1);
  if (colourMode_ == 0) rgb[0] = rgb[1] = rgb[2] = GrayOf(rgb);
  if (palette != sentState_.penPalette || rgb[0] != sentState_.penColour[0] || rgb[1] != sentState_.penColour[1] ||
      rgb[2] != sentState_.penColour[2]) {
    SetMode(1);
    output_.Emit("PC%fD%A0,%fA%A0,%fB%A0,%fC%A0", rgb[0], rgb[1], rgb[2], 1);
    for (int i = 0; i < 3; ++i) sentState_.penColour[i] = rgb[i];
    sentState_.penPalette = palette;
  }
  return output_.TakeStatus();
}

int16_t GPcl5e::SetBrushColor(GColorPaint* paint) {
  sentState_.drawing.brushKind = 0;
  Pcl5eRgbOf(paint, sentState_.drawing.brushColor);
  sentState_.drawing.hasBrushColor = paint != nullptr && paint->GetColor() != nullptr;
  if (sentState_.drawing.hasBrushColor == 0) sentState_.drawing.brushColor[0] = sentState_.drawing.brushColor[1] = sentState_.drawing.brushColor[2] = 255;
  sentState_.fillPcl = sentState_.fillGl2 = 0;
  return output_.TakeStatus();
}

int16_t GPcl5e::SetPenPattern(GPaint* paint) {
  const auto* tile = dynamic_cast<const GPatternSource*>(paint);
  sentState_.drawing.penKind = tile != nullptr && tile->HasPatternBackground() == 0 ? 2 : 1;
  const int id = DefineRasterPattern(paint);
  sentState_.patterns.penOpaque = sentState_.patterns.halftonedTile;
  if (id == 0) {
    // A paint without a tile edges in black.
    sentState_.drawing.penKind = 0;
    SetMode(1);
    output_.Emit("SV1,%fA%A0", 100);
    return output_.TakeStatus();
  }
  SetMode(1);
  output_.Emit("SV22,%fA%A0", id);
  sentState_.patterns.id = sentState_.patterns.penId = static_cast<int16_t>(id);
  sentState_.fillPcl = sentState_.fillGl2 = 0;
  return output_.TakeStatus();
}

int16_t GPcl5e::SetBrushPattern(GPaint* paint) {
  const auto* tile = dynamic_cast<const GPatternSource*>(paint);
  sentState_.drawing.brushKind = tile != nullptr && tile->HasPatternBackground() == 0 ? 2 : 1;
  const int id = DefineRasterPattern(paint);
  sentState_.patterns.brushOpaque = sentState_.patterns.halftonedTile;
  if (id == 0) {
    // A paint without a tile fills in black.
    sentState_.drawing.brushKind = 0;
    sentState_.drawing.brushColor[0] = sentState_.drawing.brushColor[1] = sentState_.drawing.brushColor[2] = 0;
    sentState_.drawing.hasBrushColor = 1;
  } else {
    sentState_.patterns.id = sentState_.patterns.brushId = static_cast<int16_t>(id);
  }
  sentState_.fillPcl = sentState_.fillGl2 = 0;
  return output_.TakeStatus();
}

int GPcl5e::DefineRasterPattern(GPaint* paint) {
  GPenPalette& palette = sentState_.patterns.palette.Made();
  const int index = palette.Allocate();
  const int id = index + 1;
  const int wasGl2 = sentState_.inGl2;
  int32_t paletteId = 2;
  if (DefinePattern(paint, id, &paletteId) == 0) {
    if (wasGl2 != 0) EnterGl2Mode(0);
    return 0;
  }
  GPenPalette::Entry entry;
  entry.kind = GPenPalette::kRasterPattern;
  entry.palette = static_cast<uint8_t>(paletteId);
  // The tile's colours as they went into its palette: the printer reads
  // them there when it paints, after other tiles may have used it.
  if ((colourMode_ == 0 || colourMode_ == 1) && paletteId >= kFirstImagePalette && paletteId <= kLastImagePalette) {
    if (const GPaletteTable* sent = sentState_.imagePalettes[paletteId - kFirstImagePalette].get())
      entry.colours = std::make_shared<const GPaletteTable>(*sent);
  }
  palette.SetEntry(index, entry);
  if (wasGl2 != 0) EnterGl2Mode(0);
  return id;
}

// ---- Own operations ----

void GPcl5e::SelectPen(int pen) {
  if (pen == sentState_.pen) return;
  SetMode(1);
  output_.Emit("SP%fE%A0", 0, 0, 0, 0, pen);
  sentState_.pen = pen;
}

void GPcl5e::SetFillType(int type) {
  if (type == sentState_.fillType) return;
  SetMode(1);
  output_.Emit("FT%fE%A0", 0, 0, 0, 0, type);
  sentState_.fillType = type;
}

void GPcl5e::SetFillTypeOf(int type, int option) {
  // The option (the shading level or the pattern) is part of its fill type's
  // instruction: both go whatever type the printer holds, so that the
  // option never follows another instruction.
  SetMode(1);
  output_.Emit("FT%fE%A0,%fA%A0CF2", option, 0, 0, 0, type);
  sentState_.fillType = type;
}

void GPcl5e::SetPenWidth(int width) {
  if (width == sentState_.penWidth) return;
  SetMode(1);
  output_.Emit("PW%fA24/1 1000/+%F3", (width == 0 ? 1 : width) + 1);
  sentState_.penWidth = width;
}

void GPcl5e::SetRotation(int rotation) {
  if (rotation == sentState_.rotation) return;
  SetMode(1);
  output_.Emit("RO%fA%A0", rotation);
  sentState_.rotation = rotation;
}

void GPcl5e::SetPatternTransparency(int32_t value) {
  const bool changed = value != sentState_.patternTransparency;
  const bool gl2 = sentState_.inGl2 != 0;
  uint32_t& pending = gl2 ? sentState_.pendingGl2 : sentState_.pendingPcl;
  const uint32_t bit = gl2 ? static_cast<uint32_t>(kGl2Transparency) : static_cast<uint32_t>(kPclPatternTransparency);
  bool write = false;
  if ((pending & bit) != 0 && !changed) {
    pending &= ~bit;
    write = true;
  } else if ((pending & bit) == 0 && changed) {
    pending |= bit;
    write = true;
  }
  if (!write) return;
  if (gl2)
    output_.Emit(value == 1 ? "TR1" : "TR0");
  else
    output_.Emit(value == 1 ? "#1B*v0O" : "#1B*v1O");
}

void GPcl5e::SetSourceTransparency(int32_t value) {
  const bool changed = value != sentState_.sourceTransparency;
  bool write = false;
  if ((sentState_.pendingPcl & kPclSourceTransparency) != 0 && !changed) {
    sentState_.pendingPcl &= ~kPclSourceTransparency;
    write = true;
  } else if ((sentState_.pendingPcl & kPclSourceTransparency) == 0 && changed) {
    sentState_.pendingPcl |= kPclSourceTransparency;
    write = true;
  }
  if (!write) return;
  const int wasGl2 = sentState_.inGl2;
  if (wasGl2 != 0) EnterPclMode(0, false);
  output_.Emit(value == 1 ? "#1B*v0N" : "#1B*v1N");
  if (wasGl2 != 0) EnterGl2Mode(0);
}

void GPcl5e::SelectPaintWithTransparency(int32_t kind, int32_t pen, int32_t inGl2) {
  SelectPaint(kind, pen, inGl2);
  SetPatternTransparency(PaintsOpaque(kind, pen) ? 0 : sentState_.patternTransparency);
}

bool GPcl5e::PaintsOpaque(int32_t kind, int32_t pen) const {
  // A colour, and a pattern without a background, print opaque; a pattern
  // with one as the raster operation says, unless its tile was halftoned
  // from grays (its paper dots are no white of its own).
  if (kind == 0 || kind == 2) return true;
  return kind == 1 && (pen == 1 ? sentState_.patterns.penOpaque : sentState_.patterns.brushOpaque);
}

void GPcl5e::SelectMonochromeColour(const uint8_t rgb[3], int32_t inGl2) {
  if (Pcl5eIsBlack(rgb) || Pcl5eIsWhite(rgb)) {
    const int level = Pcl5eIsBlack(rgb) ? 100 : 0;
    if (inGl2 != 0) {
      if (sentState_.fillGl2 == 0) {
        SetFillTypeOf(10, level);
        sentState_.fillGl2 = 1;
      }
    } else if (sentState_.fillPcl == 0) {
      output_.Emit(level == 0 ? "#1B*v1T" : "#1B*v0T");
      sentState_.fillPcl = 1;
    }
    return;
  }
  const int id = DefineGrayPattern(rgb[0], rgb[1], rgb[2]);
  if (inGl2 != 0) {
    SetFillTypeOf(22, id);
  } else {
    SetMode(0);
    output_.Emit("#1B*c%fA%A0G#1B*v4T", id);
  }
  // A gray pattern is selected for this colour only.
  sentState_.fillGl2 = sentState_.fillPcl = 0;
}

void GPcl5e::SelectPaint(int32_t kind, int32_t pen, int32_t inGl2) {
  if (pen == 1 && kind == 0 && sentState_.forceBlack == 0) {
    // The edge keeps the pen's own colour, set when the pen was into the
    // palette then chosen: that palette (a pattern fill may have chosen
    // another since) and the pen that carries the colour are selected
    // again, with the pen's width, which each palette holds for itself.
    if (colourMode_ != 2 && inGl2 != 0) {
      if (sentState_.penPalette != 10) SelectPalette(sentState_.penPalette);
      SelectPen(1);
      SetPenWidth(sentState_.drawing.penWidth);
    }
    return;
  }
  if (kind == 0 || sentState_.forceBlack != 0) {
    uint8_t rgb[3] = {0, 0, 0};
    if (sentState_.forceBlack == 0) {
      for (int i = 0; i < 3; ++i) rgb[i] = sentState_.drawing.brushColor[i];
    }
    if (colourMode_ == 2) {
      SelectMonochromeColour(rgb, inGl2);
      return;
    }
    const int palette = colourMode_ == 0 ? 1 : ChoosePalette(rgb[0], rgb[1], rgb[2]);
    if (colourMode_ == 0) rgb[0] = rgb[1] = rgb[2] = GrayOf(rgb);
    uint8_t* last = pen == 1 ? sentState_.penColour : sentState_.fillColour;
    int& lastPalette = pen == 1 ? sentState_.penPalette : sentState_.fillPalette;
    const int32_t selected = inGl2 != 0 ? sentState_.fillGl2 : sentState_.fillPcl;
    if (palette != lastPalette || rgb[0] != last[0] || rgb[1] != last[1] || rgb[2] != last[2] || selected == 0) {
      SelectPalette(palette);
      if (inGl2 != 0) {
        SetMode(1);
        SetFillType(1);
        SelectPen(pen);
        output_.Emit("PC%fD%A0,%fA%A0,%fB%A0,%fC%A0", rgb[0], rgb[1], rgb[2], pen);
        if (pen == 1) {
          sentState_.penWidth = -1;
          SetPenWidth(sentState_.drawing.penWidth);
        }
        sentState_.fillGl2 = 1;
      } else {
        SetMode(0);
        output_.Emit("#1B*v0T#1B*v%fA%A0a%fB%A0b%fC%A0c%fD%A0I#1B*v%fD%A0S", rgb[0], rgb[1], rgb[2], pen);
        sentState_.fillPcl = 1;
      }
      for (int i = 0; i < 3; ++i) last[i] = rgb[i];
      lastPalette = palette;
    }
    return;
  }
  if (kind == 1 || kind == 2) {
    // A pen's pattern was selected for its lines when the pen was set
    // (SV22): only its colours are brought into its palette.
    const int id = pen == 1 ? sentState_.patterns.penId : sentState_.patterns.brushId;
    SelectPatternPalette(id);
    if (pen == 1) {
      SetPenWidth(sentState_.drawing.penWidth);
      return;
    }
    if (inGl2 != 0) {
      if (sentState_.fillGl2 == 0) {
        SetFillTypeOf(22, id);
        sentState_.fillGl2 = 1;
      }
    } else if (sentState_.fillPcl == 0) {
      SetMode(0);
      output_.Emit("#1B*c%fA%A0G#1B*v4T", id);
      sentState_.fillPcl = 1;
    }
  }
}

void GPcl5e::WriteMonochromePatternHeader(int id, int width, int height) {
  // Pattern id, byte count, then format 20 (one bit a pixel at a stated
  // resolution): height, width and the resolution twice, each 16 bits
  // most significant byte first.
  output_.Emit("#1b*c%fA%A0G#1b*c%fB7+8/iC*12+%A0W#14#00#01#00%fC%I2%fB%I2%fD%I2%fD%I2", id, width, height,
       xResolution_ != 0 ? xResolution_ : 600);
}

int GPcl5e::DefineGrayPattern(uint8_t red, uint8_t green, uint8_t blue) {
  GPenPalette& palette = sentState_.patterns.palette.Made();
  const uint8_t rgb[3] = {red, green, blue};
  const uint8_t gray = GrayOf(rgb);
  const int found = palette.FindGray(gray);
  if (found >= 0) return found + 1;
  const int index = palette.Allocate();
  const int id = index + 1;
  const int wasGl2 = sentState_.inGl2;
  if (wasGl2 != 0) EnterPclMode(0, false);
  auto* matrix = dynamic_cast<GDitherMatrix*>(ditherMatrix_.Pointee());
  const int width = matrix != nullptr ? matrix->GetWidth() : 0;
  const int height = matrix != nullptr ? matrix->GetHeight() : 0;
  WriteMonochromePatternHeader(id, width, height);
  uint8_t low = 0;
  uint8_t high = 255;
  for (int row = 0; row < height; ++row) {
    uint8_t byte = 0;
    int bits = 0;
    for (int column = 0; column < width; ++column) {
      const uint8_t t = matrix->GetThreshold(static_cast<uint8_t>(row), static_cast<uint8_t>(column));
      byte = static_cast<uint8_t>(byte << 1 | (t > gray ? 1 : 0));
      if (t <= gray && t > low) low = t;
      if (t > gray && t < high) high = t;
      if (++bits == 8) {
        output_.EmitRaw(&byte, 1);
        byte = 0;
        bits = 0;
      }
    }
    if (bits != 0) {
      byte = static_cast<uint8_t>(byte << (8 - bits));
      output_.EmitRaw(&byte, 1);
    }
  }
  GPenPalette::Entry entry;
  entry.kind = GPenPalette::kGrayPattern;
  entry.low = low;
  entry.high = high;
  entry.palette = 2;
  palette.SetEntry(index, entry);
  if (wasGl2 != 0) EnterGl2Mode(0);
  return id;
}
