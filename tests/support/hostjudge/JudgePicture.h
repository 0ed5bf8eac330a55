// The pictures of the print judge's documents: a grid of 4 x 4 cells,
// dark or light, whose pattern changes under every turn and mirror and
// whose dark share (6 of 16) tells it from its inversion, written as a PNG
// in each form the host reads (8-bit RGB, gray, palette, 1-bit, with
// transparency, 16-bit, and blue on orange, whose red and blue swapped
// print dark on dark) with zlib, from the format's definition. A side's
// reader compares each cell of a placed picture with the pattern.
#pragma once

#include <string>
#include <vector>

namespace qvtest {

class JudgePicture {
 public:
  // The forms, by the name the generator gives the file.
  static const std::vector<std::string>& Forms();

  // Whether the cell of the grid (row and column 0-3 from the top left)
  // prints dark.
  static bool Dark(int row, int column);

  // Where a cell of the grid begins across a picture of that many pixels,
  // as a share of its width or height: a pixel belongs to the cell its
  // own index falls in, so cells of a size the grid does not divide
  // begin and end on whole pixels (cell 4 is the far edge).
  static double CellEdge(int cell, int pixels);

  // The pixel size a picture's file name carries ("p-gray8-16x9.png"),
  // or false for a file of another name.
  static bool SizeOf(const std::string& file, int& width, int& height);

  // The PNG bytes of a picture of the form, width x height pixels.
  static std::string Png(const std::string& form, int width, int height);
};

}  // namespace qvtest
