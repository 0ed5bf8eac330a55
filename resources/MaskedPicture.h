// A bitmap drawn in code together with its mask: the picture starts in a
// colour of its own for the outside and the mask white; every pixel painted
// becomes part of the shape (black in the mask). Retouching changes the
// colour of a pixel already in the shape and leaves the outline alone.
#pragma once

#include <cstddef>
#include <vector>

#include "win32/DialogResource.h"
#include "win32/Types.h"

class MaskedPicture {
 public:
  MaskedPicture(int width, int height, COLORREF outside);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Paints the pixel into the shape; pixels off the picture are ignored.
  void Paint(int x, int y, COLORREF colour);
  // Paints the rectangle from (x1, y1) to (x2, y2), both inclusive.
  void PaintRect(int x1, int y1, int x2, int y2, COLORREF colour);
  // Recolours the pixel when it is part of the shape already.
  void Retouch(int x, int y, COLORREF colour);
  bool InShape(int x, int y) const;

  // The picture's and the mask's entries; they point into this object.
  IMAGE_RESOURCE_BITMAP PictureEntry(UINT id) const;
  IMAGE_RESOURCE_BITMAP MaskEntry(UINT id) const;

 private:
  bool OnPicture(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  size_t Index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }

  int width_;
  int height_;
  std::vector<COLORREF> picture_;
  std::vector<COLORREF> mask_;
};

// The colour halfway between this one and white.
COLORREF LighterColour(COLORREF colour);
// Whether (x, y) lies in the rectangle from (left, top) to (right, bottom),
// both inclusive, whose corners are rounded with that radius.
bool InRoundedRect(int x, int y, int left, int top, int right, int bottom, double radius);
