// GWatermarkDescription: what the watermark filter hands the print-side
// instance to make the watermark's face and drawing command: the message
// text and a font description in the Windows font-description coding
// (negative height in device pixels, weight 400 or 700, italic, underline
// and strikeout flags), the size in points, the angle and the colour.
#pragma once

#include <cstdint>

#include "rw/RWWString.h"

// A colour of the watermark: red, green, blue and a fourth byte (255).
struct GWatermarkColour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t fourth = 255;
};

struct GWatermarkDescription {
  RWWString text;
  int32_t textLength = 0;
  RWWString faceName;
  // Font height in device pixels, negative (a character height); set when
  // a face is made from the page medium's resolution and the size.
  int32_t height = 0;
  // WMFontWidth, passed on as the record holds it.
  int32_t width = 0;
  int32_t characterSet = 1;
  int32_t outputPrecision = 4;
  int32_t clipPrecision = 0;
  int32_t quality = 0;
  int32_t pitchAndFamily = 0;
  int32_t weight = 400;
  int32_t italic = 0;
  int32_t underline = 0;
  int32_t strikeout = 0;
  // Points.
  int16_t size = 0;
  GWatermarkColour colour;
  int32_t shade = 0;
  // The record's members 396 and 397, passed on as they are.
  int32_t value396 = 0;
  int32_t value397 = 0;
  int32_t escapement = 0;
  // Degrees, counter-clockwise.
  int32_t angle = 0;
};
