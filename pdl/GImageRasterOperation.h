// How an image or a shape prints under a ternary raster operation, for a
// printer language that cannot combine it with the page itself
// (PostScript, PCL 5e on a printer without raster operations): the
// operation is worked out for each of a two-colour image's colours, a
// shape's pen and brush or a deeper image's pixels against the brush, and
// each then either leaves the page as it is, paints one colour or paints
// the brush. Where the result does not depend on the page it is exact;
// where it does, it is the colour the code gives on white paper, and the
// page is left as it is where that colour is white. The languages that
// combine (PCL XL) use the same test of which operations change an image.
//
// The operation follows the ternary codes: bit (4 P + 2 S + D) of the code
// is the result for brush bit P, image bit S and page bit D, channel by
// channel, 1 being white. The source copy (kSourceCopy) and the codes a
// page or a shape leaves in force (kSourceOrPattern, the brush or the
// image; kPatternCopy, the brush) print an image's own pixels
// (GRasterOperationCodes.h). Under a transparent code (0xA000 to 0xAFFF) the
// image's white pixels and the brush's white leave the page as it is.
#pragma once

#include <cstdint>

#include "graphics/GGrayConversion.h"
#include "graphics/GRasterOperationCodes.h"

class GBitmap;
class GPaletteTable;

class GImageRasterOperation {
 public:
  enum class Brush { kNone, kColour, kPattern };
  // What the pixels of one colour of the image do.
  struct Paint {
    enum class Kind { kLeave, kColour, kBrush };
    Kind kind = Kind::kLeave;
    uint8_t rgb[3] = {0, 0, 0};  // with kColour

    bool operator==(const Paint& other) const {
      return kind == other.kind &&
             (kind != Kind::kColour || (rgb[0] == other.rgb[0] && rgb[1] == other.rgb[1] && rgb[2] == other.rgb[2]));
    }
  };

  // The extended code of the operation in force (its low byte the
  // ternary code), and the brush: none counts as black, as the printers
  // that combine draw an image with a black brush when none is set.
  GImageRasterOperation(uint16_t extendedCode, Brush brush, const uint8_t brushRgb[3]);

  // The ternary operation on one channel of page, image and brush.
  static uint8_t Ternary(uint8_t code, uint8_t page, uint8_t image, uint8_t brush);
  // Whether a code prints an image's own pixels.
  static bool IsCopy(uint8_t code) {
    using namespace GRasterOperationCodes;
    return code == kSourceCopy || code == kSourceOrPattern || code == kPatternCopy;
  }
  // Whether the operation in force changes what a two-colour image
  // prints: any code but a copy, and a copy under transparency.
  static bool ChangesImage(uint8_t code, bool transparent) { return !IsCopy(code) || transparent; }
  // Whether the operation leaves the page as it is whatever it draws.
  static bool LeavesPage(uint8_t code) { return code == GRasterOperationCodes::kLeaveThePage; }

  bool ChangesImage() const { return ChangesImage(code_, transparent_); }
  bool LeavesPage() const { return LeavesPage(code_); }
  // What the image's pixels of the colour print.
  Paint PaintOf(const uint8_t rgb[3]) const;
  // What a shape's fill or edge in the brush prints, for a language that
  // cannot combine a shape with the page: a shape's source is its black
  // mask, so the operation is worked out on the brush with a black source
  // (kBrush: the brush as it is). Where the result depends on the page
  // the chosen approximation holds, as for an image's colours: the colour
  // it gives on white paper, the page left as it is where that is white.
  // A pattern's pixels change only as a whole: where its black and its
  // white give one paint, that paint; else the pattern as it is.
  Paint PaintOfShape() const;
  // Whether a deeper image (more than two colours) prints other pixels
  // than its own under the operation: any code but a copy and the code
  // that leaves the page.
  bool ChangesDeepImage() const { return !IsCopy(code_) && !LeavesPage(code_); }
  // A deeper image as a language that cannot combine it with the page
  // prints it: each pixel the colour the operation gives it with the
  // brush (a pattern counts as black) where the page does not matter,
  // else the colour it gives on white paper (a pixel that would leave the
  // page there is white: the writers print it or leave it out). In a job in
  // grays (gray not null) the pixels and the brush are its grays first, as
  // the printers that combine take them. A 24-bit picture of the source's
  // size with the same bounds; false when the image cannot be read.
  bool MapDeepImage(const GBitmap& given, GGrayFunction gray, bool grayJob, GBitmap& out) const;
  // Whether a shape prints its brush as it is under the code: the codes
  // that give the brush with a black source (the pattern copy, the source
  // or the pattern).
  static bool ShapePrintsBrush(uint8_t code) {
    using namespace GRasterOperationCodes;
    return code == kPatternCopy || code == kSourceOrPattern;
  }
  // The colour of a two-colour image's value (0 or 1): its palette's
  // entry (true), or black for 0 and white for 1 where it has none.
  static bool ColourOf(const GPaletteTable* palette, uint32_t value, uint8_t rgb[3]);

 private:
  // The result for a solid brush of the colour: the colour the pixels give
  // where it does not depend on the page (as for the masks); otherwise
  // what they give on white paper, where white leaves the page as it is.
  Paint PaintWithBrush(const uint8_t rgb[3], const uint8_t brush[3]) const;

  uint8_t code_;
  bool transparent_;
  Brush brush_;
  uint8_t brushRgb_[3];
};
