#include "printpath/GWatermarkText.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/GBrush.h"
#include "graphics/GClip.h"
#include "graphics/GColor.h"
#include "graphics/GFontFaceHandle.h"
#include "graphics/GPaint.h"
#include "graphics/GShortPoint.h"
#include "graphics/GTTFontReader.h"
#include "graphics/GTextString.h"
#include "graphics/GTextStringGraphic.h"
#include "model/GGraphicBundle.h"
#include "model/GMedia.h"

namespace {

// The advance of each character along the baseline in device pixels: the
// font's own advances when the face has TrueType data, else six tenths of
// the height.
std::vector<double> WatermarkAdvances(GFontFaceHandle& face, const RWWString& text) {
  const double height = std::abs(static_cast<double>(face.GetHeight()));
  std::vector<double> advances(text.Length(), height * 0.6);
  uint32_t source = 0;
  GTTFontReader* reader = face.GetTrueTypeReader(&source);
  if (reader == nullptr) return advances;
  uint8_t head[2] = {0, 0};
  if (reader->ReadTablePart(source, GTTFontReader::kTags[GTTFontReader::kHead], 18, head, 2) != 2) return advances;
  const unsigned unitsPerEm = static_cast<unsigned>(head[0] << 8 | head[1]);
  if (unitsPerEm == 0) return advances;
  for (size_t i = 0; i < text.Length(); ++i) {
    const uint16_t glyph = reader->GetGlyphIndex(source, 0, static_cast<uint16_t>(text.Data()[i]), textenc::kUnicode);
    uint16_t advance = 0;
    int16_t bearing = 0;
    if (reader->GetHorizontalMetrics(source, glyph, &advance, &bearing) != 0)
      advances[i] = advance * height / unitsPerEm;
  }
  return advances;
}

int16_t WatermarkCoordinate(double value) {
  return static_cast<int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
}

}  // namespace

GTextStringGraphic* CreateWatermarkText(GFontFaceHandle* face, const RWWString& text, const GMedia& medium,
                                        int32_t angleDegrees, const GWatermarkColour& colour) {
  const GShortPoint size = *medium.GetSize();
  const size_t count = std::min<size_t>(text.Length(), 0xFFFF);
  if (face == nullptr || count == 0 || size.x <= 0 || size.y <= 0) {
    delete face;
    return nullptr;
  }
  const std::vector<double> advances = WatermarkAdvances(*face, text);
  double length = 0;
  for (size_t i = 0; i < count; ++i) length += advances[i];
  // Drawing coordinates start at the imageable origin; y grows downwards,
  // so the baseline runs along (cos a, -sin a) and "below" it is
  // (sin a, cos a). The baseline sits a third of the height below the
  // centre, so that the capitals straddle it.
  const double radians = angleDegrees * 3.14159265358979323846 / 180.0;
  const double along[2] = {std::cos(radians), -std::sin(radians)};
  const double below[2] = {std::sin(radians), std::cos(radians)};
  const GShortPoint* origin = medium.GetImageableOrigin();
  const double drop = std::abs(static_cast<double>(face->GetHeight())) / 3.0;
  double x = size.x / 2.0 - (origin != nullptr ? origin->x : 0) - along[0] * length / 2 + below[0] * drop;
  double y = size.y / 2.0 - (origin != nullptr ? origin->y : 0) - along[1] * length / 2 + below[1] * drop;
  std::vector<::GShortPoint> positions(count);
  auto* codes = new uint16_t[count];
  for (size_t i = 0; i < count; ++i) {
    codes[i] = static_cast<uint16_t>(text.Data()[i]);
    positions[i] = ::GShortPoint(WatermarkCoordinate(x), WatermarkCoordinate(y));
    x += along[0] * advances[i];
    y += along[1] * advances[i];
  }
  // The watermark lies over the whole page: no clip the page's own
  // graphics left in force may cut it.
  auto* bundle = new GGraphicBundle;
  bundle->SetClip(new GClipToPage(nullptr));
  bundle->SetBrush(
      new GBrush(new GColorPaint(new GRGBColor(colour.red, colour.green, colour.blue, colour.fourth)), nullptr));
  return new GTextStringGraphic(face, codes, 1, textenc::kUnicode, positions.data(), 0, static_cast<uint16_t>(count),
                                bundle);
}
