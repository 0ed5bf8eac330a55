// The transform cell: the page transform and its GL/2 scaling.
#include "pdl/pcl5e/GPcl5eTransformCell.h"

#include <cstdio>
#include <string>

#include "model/GMedia.h"
#include "pdl/pcl5e/GPcl5eContext.h"
#include "pdl/pcl5e/GPcl5eFontCell.h"
#include "pdl/pcl5e/GPcl5eMode.h"
#include "pdl/pcl5e/GPcl5eOutput.h"
#include "pdl/pcl5e/GPcl5eSentState.h"

namespace {

// The value with at most `decimals` decimals, trailing zeros dropped.
std::string Pcl5eDecimal(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string number(text);
  if (number.find('.') != std::string::npos) {
    while (number.back() == '0') number.pop_back();
    if (number.back() == '.') number.pop_back();
  }
  if (number == "-0") number = "0";
  return number;
}

}  // namespace

GPcl5eTransformCell::GPcl5eTransformCell(GPcl5eContext& context, GPcl5eSentValues& sent, GPcl5eMode& mode,
                                         GPcl5eFontCell& font)
    : context_(context), sent_(sent), mode_(mode), font_(font) {}

void GPcl5eTransformCell::Place(float scaleX, float scaleY, int16_t offsetX, int16_t offsetY, int rotation) {
  const GMedia& media = context_.page.Media();
  GPcl5ePageTransform& placed = sent_.transform;
  placed.scaleX = scaleX != 0.0f ? scaleX : 1.0f;
  placed.scaleY = scaleY != 0.0f ? scaleY : 1.0f;
  // Text positions: the transform's offset from the imageable origin.
  placed.textOffsetX = static_cast<int16_t>(offsetX - media.GetImageableOrigin()->x);
  placed.textOffsetY = static_cast<int16_t>(offsetY - media.GetImageableOrigin()->y);
  placed.offsetX = offsetX;
  placed.offsetY = offsetY;
  placed.rotation = rotation;
  sent_.scaling = 1;
  mode_.EnterPclMode(0, false);
  mode_.SetPrintDirection(rotation);
  mode_.EnterGl2Mode(0);
  const double xr = context_.xResolution != 0 ? context_.xResolution : 600;
  const double yr = context_.yResolution != 0 ? context_.yResolution : 600;
  // Plotter units (1016 to the inch) a drawing unit makes on the sheet.
  const double a = placed.scaleX / xr * 1016.0;
  const double b = placed.scaleY / yr * 1016.0;
  const int mx = media.GetImageableOrigin()->x, my = media.GetImageableOrigin()->y;
  const int ex = media.GetImageableExtent()->x, ey = media.GetImageableExtent()->y;
  const int ox = offsetX, oy = offsetY;
  double e = 0, f = 0;
  switch (rotation) {
    case 90: e = (oy - my - ey) / placed.scaleY; f = (mx - ox) / placed.scaleX; break;
    case 180:
      e = (ox - mx - ex) / placed.scaleX;
      f = (oy - ey - my) / placed.scaleY;
      break;
    case 270:
      e = (my - oy) / placed.scaleY;
      f = (ox - mx - ex) / placed.scaleX;
      break;
    default: e = (mx - ox) / placed.scaleX; f = (my - oy) / placed.scaleY; break;
  }
  // The factors with seven decimals and the drawing units at the picture
  // frame's corner with four: the corner lies far off the page's origin
  // on a page printed small (tens of thousands of units on a 16-up cell),
  // and a factor cut to four decimals (a thousandth of a small factor)
  // moved the page's shapes by pixels and left its text in place.
  const std::string scaling = "SC" + Pcl5eDecimal(e, 4) + "," + Pcl5eDecimal(a, 7) + "," + Pcl5eDecimal(f, 4) + ",-" +
                              Pcl5eDecimal(b, 7) + ",2";
  context_.output.EmitRaw(scaling.data(), static_cast<int32_t>(scaling.size()));
  font_.SetRotation(rotation);
  context_.output.Emit("IR0,100,0,100");
}

const GPcl5ePageTransform& GPcl5eTransformCell::Page() const { return sent_.transform; }
bool GPcl5eTransformCell::Scaled() const { return sent_.scaling != 0; }
