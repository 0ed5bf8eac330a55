// The three languages' sides of one job compared with each other: ink
// within 2 pixels (at 100 dpi) of the other language's ink on at least 97 %
// of every side, and of a large text (24 points or more as printed) its
// own ink within a pixel on 97 % of it and every glyph starting within a
// point of where the other languages start it (the glyphs wholly within a
// smaller text's band, which ends where that text's advance ends, left
// out); a large text that differs
// so is looked at again at 300 dpi, where fitting its outlines to the
// pixel grid moves no edge by a hundredth of an inch. A side whose ink
// differs is looked at again with its pictures read from sides rendered
// at 600 dpi and averaged down: a picture's cells by their mean gray, not
// by the dots one language's dither of a light cell leaves at 100 dpi;
// the bands of texts printed too small for their strokes to fill a pixel
// are read from those sides too, ink where the printer inks its dots.
// A language is named when it differs from both others, or from one while
// the third clearly sides with that one; where the third lies between two
// that differ, neither is named.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/shared/GrayRaster.h"
#include "support/hostjudge/PrintJudge.h"

namespace qvtest {

class LanguageComparison {
 public:
  // A language's sides rendered again at kTextDpi (job i of the jobs
  // compared), or null when they cannot be.
  using FinerSides = std::function<const std::vector<GrayRaster>*(size_t job)>;

  // Where large texts differ at the sides' resolution and `finer` is
  // given, they are judged again on the finer sides. Where a side's ink
  // differs and `averaged` gives each language's sides rendered at
  // kPictureDpi and averaged down to `dpi`, the side is judged again with
  // the pixels of its pictures taken from those.
  static void Compare(const ModelJob& model, const JudgeCase& c, const std::vector<PrintedJob>& jobs, int dpi,
                      std::vector<JudgeFinding>& findings, const FinerSides& finer = {},
                      const FinerSides& averaged = {});

  // The band a text's glyphs are read in, in page points: from a tenth of
  // its size before its origin to a fifth of it past its advance (at most
  // to the page's right edge), from its size above the baseline to 0.3 of
  // it below.
  static JudgeBox TextBandOf(const JudgeItem& item, double pageWidth);

  // The share of a's dark pixels that have a dark pixel of b (dark within
  // kGrayLevels) within `reach` pixels (1 when a has none).
  static double InkAgreement(const GrayRaster& a, const GrayRaster& b, int reach);

  static constexpr double kInkShare = 0.97;
  static constexpr int kInkReach = 2;
  static constexpr int kGrayLevels = 16;
  // A large text's own ink is held closer: within a pixel. A text is large
  // from 24 points as printed; the glyphs of a smaller one that reach into
  // its band are not judged with it.
  static constexpr int kGlyphReach = 1;
  static constexpr double kLargeText = 24;
  // The resolution of the second look at large texts.
  static constexpr int kTextDpi = 300;
  // The resolution pictures are rendered at for a second look, averaged
  // down to the sides' (the printers' finest: every language's dither or
  // flat gray comes out as the same mean gray).
  static constexpr int kPictureDpi = 600;
  // A text is tiny under this many pixels to the em as printed at the
  // sides' resolution (3.6 points at 100 dpi): its strokes are under half
  // a pixel wide, and a side that differs reads its band from the sides
  // rendered at kPictureDpi.
  static constexpr double kTinyText = 5;
  // The widest strip along a sheet's edge that the printer cannot print,
  // in points (a quarter inch): sides are compared inside it.
  static constexpr double kUnprintable = 18;
};

}  // namespace qvtest
