// The sent record's verbs the drawers call: what they wrote themselves,
// put into the record that the state part alone writes.
#include <utility>

#include "graphics/GPaletteTable.h"
#include "pdl/pcl5e/GPcl5eDrawingState.h"

void GPcl5eDrawingState::PutPen(int16_t x, int16_t y) {
  sent_.path.penX = x;
  sent_.path.penY = y;
}

void GPcl5eDrawingState::PutPolygonFlags(uint8_t flags) { sent_.path.polygonFlags = flags; }

void GPcl5eDrawingState::PutPenAndBrush(int32_t flags) { sent_.drawing.flags = flags; }

void GPcl5eDrawingState::PutPolygonCache(GCountedPtr polygon) { sent_.path.polygonCache = std::move(polygon); }

void GPcl5eDrawingState::PutTransform(const GPcl5eSentState::Transform& transform) {
  sent_.transform = transform;
  sent_.scaling = 1;
}

void GPcl5eDrawingState::PutTileHalftoned(bool halftoned) { sent_.patterns.halftonedTile = halftoned; }

void GPcl5eDrawingState::PutTileHalftonedWithWhite(bool white) { sent_.patterns.halftonedWithWhite = white; }

void GPcl5eDrawingState::PutTileStencil(bool stencil) { sent_.patterns.stencilTile = stencil; }

void GPcl5eDrawingState::PutPatternPalette(int palette) { sent_.patternPalette = palette; }

void GPcl5eDrawingState::PutImagePalette(int id, std::unique_ptr<GPaletteTable> colours) {
  if (id < GPcl5eSentState::kFirstImagePalette || id > GPcl5eSentState::kLastImagePalette) return;
  sent_.imagePalettes[static_cast<size_t>(id - GPcl5eSentState::kFirstImagePalette)] = std::move(colours);
}

void GPcl5eDrawingState::PutRotation(int rotation) { sent_.rotation = rotation; }

void GPcl5eDrawingState::PutPrinterFont(const RWCString& selection, float height, int16_t symbolSet) {
  sent_.fontSelection = selection;
  sent_.fontId = 0;
  sent_.fontHeight = height;
  sent_.symbolSet = symbolSet;
}

void GPcl5eDrawingState::PutSoftFont(int32_t id, float height, int16_t symbolSet) {
  sent_.fontSelection = "No Font";
  sent_.fontId = id;
  sent_.fontHeight = height;
  sent_.symbolSet = symbolSet;
}

void GPcl5eDrawingState::PutVerticalFont(int16_t vertical) { sent_.verticalFont = vertical; }

void GPcl5eDrawingState::PutPrimaryFont(int16_t id) { sent_.primaryFontId = id; }

void GPcl5eDrawingState::PutTextPath(int8_t path) { sent_.textPath = path; }

void GPcl5eDrawingState::PutTextAngle(float angle) { sent_.textAngle = angle; }

void GPcl5eDrawingState::PutItalicSimulated(int32_t simulated) { sent_.italicSimulated = simulated; }

void GPcl5eDrawingState::PutBoldSimulated(int32_t simulated) { sent_.boldSimulated = simulated; }

void GPcl5eDrawingState::ForgetFont() { sent_.ForgetFont(); }

void GPcl5eDrawingState::SoftFontDeleted(int32_t id) {
  if (id == sent_.fontId) {
    sent_.fontSelection = "No Font";
    sent_.fontId = 0;
  }
  sent_.primaryFontId = -1;
}
