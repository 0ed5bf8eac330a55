// GCheetahSentState: the printer state a PCL XL job last wrote, as the
// generator knows it: the drawing state of the page (colour space, pen and
// brush sources, pen width, dashes, caps, joins, fill mode, clip mode and
// clip), what is in force for the drawing operations (the kinds of the pen
// and brush sources, the transparency modes and the raster operation) and
// the font selected with its character attributes. A setting goes out when
// it differs from what is here, and what goes out is written here. The
// record hangs on the generator's GSentMemory, whose Forget resets it where
// the printer forgets (Forget below says what each point takes). The
// drawing state (GCheetahDrawingState) is its only reader and writer: the
// fields are private to it, and the other parts ask it and call its verbs.
#pragma once

#include <cstdint>

#include "graphics/GRasterOperationCodes.h"
#include "pdl/GSentMemory.h"
#include "rw/RWCString.h"

class GCheetahSentState final : public GSentMemory::LanguageState {
 public:
  // Source kinds of the pen and the brush. A pattern with a background
  // whose colours hold no white (kSourcePatternNoWhite) has nothing for a
  // transparent operation to leave out.
  enum SourceKind : int32_t {
    kSourceSolid = 0,
    kSourcePatternWithBackground = 1,
    kSourcePatternNoBackground = 2,
    kSourceNone = 3,
    kSourcePatternNoWhite = 4,
  };
  // A source that paints through transparent pixels like a solid one (its
  // every pixel, white too, under transparent modes): a colour, a pattern
  // without a background, a pattern with no white.
  static bool PaintsEveryPixel(int32_t kind) {
    return kind == kSourceSolid || kind == kSourcePatternNoBackground || kind == kSourcePatternNoWhite;
  }

  // A pen or brush source as sent: a gray level, a colour, the null source,
  // or unknown (a pattern, or nothing known).
  struct Source {
    enum Kind : uint8_t { kUnknown, kGray, kRGB, kNull };
    Kind kind = kUnknown;
    uint8_t level[3] = {0, 0, 0};  // the gray level first, or red, green, blue
    static Source Gray(uint8_t level) { return {kGray, {level, 0, 0}}; }
    static Source Rgb(uint8_t red, uint8_t green, uint8_t blue) { return {kRGB, {red, green, blue}}; }
    static Source Null() { return {kNull, {0, 0, 0}}; }
    bool operator==(const Source& other) const = default;
  };

  // What the printer holds of the page's drawing state: a setting equal to
  // it is not sent again, since every graphic brings its pen, brush and
  // clip whether they changed or not. The pen and brush are unknown again
  // when another colour space goes out, the pen width and the clip after a
  // page transform (the printer may take them in the units then in force),
  // and whatever an operation leaves that this record does not follow (a
  // palette, a pattern source, dashes, a clip path) is unknown.
  struct Drawing {
    int16_t colorSpace = -1;  // gray or RGB without a palette; -1 unknown
    Source pen;
    Source brush;
    int32_t penWidth = -1;
    bool solidLine = false;  // SetLineDash SolidLine in force
    int16_t lineCap = -1;
    int16_t lineJoin = -1;
    int32_t miterLength = -1;
    int16_t fillMode = -1;
    int16_t clipMode = -1;
    // The clip: unknown, the page, or one rectangle with its region byte.
    enum class Clip : uint8_t { kUnknown, kPage, kRectangle };
    Clip clip = Clip::kUnknown;
    int16_t clipBox[4] = {0, 0, 0, 0};
    uint8_t clipRegion = 0;
  };

  // The values that select a font and its character attributes.
  struct FontSelection {
    RWCString name;
    float size = 0.0f;
    uint16_t symbolSet = 0;
    float bold = 0.0f;
    float shearX = 0.0f;
    float shearY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float angle = 0.0f;
    uint8_t subMode = 0;
    uint8_t writingMode = 0;
  };

  // Every point: the drawing state and the font selected are unknown. A
  // page or a job starts with the pen and brush solid black, both
  // transparency modes opaque and the printer's own raster operation, so
  // every point but a pass-through also takes those back to the printer's
  // defaults (raw data leaves them unknown, and the generator keeps what it
  // set last).
  void Forget(GSentMemory::Point point) override;

 private:
  friend class GCheetahDrawingState;

  // A colour space with a palette went out: the space and the sources are
  // unknown.
  void ForgetColorSpace();
  // No font selected: the next text selects its own.
  void ForgetFont() { font = FontSelection(); }

  Drawing drawing;

  // ---- In force for the drawing operations ----
  // The kinds of the pen's and the brush's source.
  int32_t penSource = kSourceSolid;
  int32_t brushSource = kSourceSolid;
  // Both transparency modes transparent (1) or opaque (0).
  int32_t transparency = 0;
  // The raster operation in force on the page: the last one sent, or the
  // printer's own at a page's start.
  // The printer's own at a page's start: source or pattern.
  uint8_t rasterOperation = GRasterOperationCodes::kSourceOrPattern;
  // Whether the operation in force came as an extended code (kind 1), as
  // a drawing asks for it; a plain ternary code (kind 0) is what a page
  // filter's frame sets, which an image does not take.
  bool extendedOperation = false;

  // ---- Font ----
  FontSelection font;
};
