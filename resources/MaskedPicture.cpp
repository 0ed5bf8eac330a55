/*
 * Keeps a picture and its mask as two row-major arrays of width × height COLORREFs, with pixel (x,
 * y) at y × width + x. Paint writes to both arrays and turns the mask pixel black. Retouch writes
 * only to the picture, and only where the mask is already black, so a pixel has to be painted
 * before it can be retouched. The entries hand out pointers into the two arrays. Two free helpers
 * lighten a colour and test a pixel against a rounded rectangle.
 */
#include "resources/MaskedPicture.h"

// The area is multiplied in size_t, not int.
MaskedPicture::MaskedPicture(int width, int height, COLORREF outside)
    : width_(width),
      height_(height),
      picture_(static_cast<size_t>(width) * height, outside),
      mask_(static_cast<size_t>(width) * height, RGB(255, 255, 255)) {}

void MaskedPicture::Paint(int x, int y, COLORREF colour) {
  if (!OnPicture(x, y)) return;
  picture_[Index(x, y)] = colour;
  mask_[Index(x, y)] = RGB(0, 0, 0);
}

void MaskedPicture::PaintRect(int x1, int y1, int x2, int y2, COLORREF colour) {
  // An empty range (x1 > x2 or y1 > y2) paints nothing, and Paint skips any part that falls off
  // the picture.
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) Paint(x, y, colour);
}

void MaskedPicture::Retouch(int x, int y, COLORREF colour) {
  // InShape checks the bounds before indexing, so an off-picture pixel is ignored.
  if (InShape(x, y)) picture_[Index(x, y)] = colour;
}

bool MaskedPicture::InShape(int x, int y) const { return OnPicture(x, y) && mask_[Index(x, y)] == RGB(0, 0, 0); }

IMAGE_RESOURCE_BITMAP MaskedPicture::PictureEntry(UINT id) const {
  return IMAGE_RESOURCE_BITMAP{id, width_, height_, picture_.data()};
}

IMAGE_RESOURCE_BITMAP MaskedPicture::MaskEntry(UINT id) const {
  return IMAGE_RESOURCE_BITMAP{id, width_, height_, mask_.data()};
}

COLORREF LighterColour(COLORREF colour) {
  // Each channel moves half its distance to 255, rounding down: 100 becomes 100 + 155 / 2 = 177, 0
  // becomes 127, and 255 stays 255.
  auto up = [](int c) { return c + (255 - c) / 2; };
  return RGB(up(GetRValue(colour)), up(GetGValue(colour)), up(GetBValue(colour)));
}

bool InRoundedRect(int x, int y, int left, int top, int right, int bottom, double radius) {
  if (x < left || x > right || y < top || y > bottom) return false;
  // The centre of the corner's circle nearest the pixel, if it is in a corner.
  double centreX = -1;
  double centreY = -1;
  // Each centre sits half a pixel inside the corner band. With left = top = 0 and radius 4, pixel
  // (0, 0) has centre (3.5, 3.5) and distance² 24.5 > 16, so it is cut; pixel (1, 2) gives 6.25 +
  // 2.25 = 8.5 and is kept.
  if (x < left + radius) centreX = left + radius - 0.5;
  if (x > right - radius) centreX = right - radius + 0.5;
  if (y < top + radius) centreY = top + radius - 0.5;
  if (y > bottom - radius) centreY = bottom - radius + 0.5;
  // A pixel that lies in only one band is on an edge, not in a corner. It keeps -1 on the other
  // axis and counts as inside.
  if (centreX < 0 || centreY < 0) return true;
  const double dx = x - centreX;
  const double dy = y - centreY;
  return dx * dx + dy * dy <= radius * radius;
}
