// GWatermarkText: the text graphic that draws a watermark, for a front end
// of the print-side instance that has made a face for it: the message
// centred on the page, its baseline through the page's centre at the
// watermark's angle (degrees, counter-clockwise), in the watermark's
// colour. The face's own angle turns the glyphs; this places them.
#pragma once

#include <cstdint>

#include "printpath/GWatermarkDescription.h"
#include "rw/RWWString.h"

class GFontFaceHandle;
class GMedia;
class GTextStringGraphic;

// The graphic takes the face over. Null (the face deleted) for an empty
// text or a page without a size.
GTextStringGraphic* CreateWatermarkText(GFontFaceHandle* face, const RWWString& text, const GMedia& medium,
                                        int32_t angleDegrees, const GWatermarkColour& colour);
