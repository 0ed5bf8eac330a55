// What a user who prints a document with job options expects on paper,
// worked out apart from the page filters from what each filter is there to
// do: the sides in the order they print, on each side which pages, turned
// how far and at what scale, where each page's mark lands, which sides are
// blank (padding, backs of lone fronts, covers), which pages carry the
// watermark, each side's paper, the duplex asked for each sheet and how
// often the printer is asked to make each side. Pages are laid out on the
// sample printer's media (tools/mkmodel.cpp) at the job's resolution (600
// or 300 dpi; a custom size without margins), as the layouts define them
// (the n-up grid and placement, booklet imposition, fit to another paper,
// margin emulation), and the stages are joined the way a
// person reads them: a page shrunk into a cell looks as it would alone,
// only smaller.
//
// Where a page lands to the pixel depends on the layouts' integer and
// single-precision rules, which the model follows as they are written: the
// n-up grid and cells and a page's place in its cell, fit to another
// paper, margin emulation; and the decisions no person could guess: which
// jobs manual duplex takes over and which sides its first pass sends (from
// the first page's media type, tray and the output bin). Tests pin that
// arithmetic by values worked out apart from the model, for every grid
// (SheetModelArithmetic in tests/host/PrintJudgeTest.cpp).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/hostjudge/JudgeDocument.h"
#include "support/hostjudge/JudgeOptions.h"
#include "support/hostjudge/QuarterMap.h"

namespace qvtest {

struct ModelPage {
  int number = 0;
  QuarterMap map;  // page points to points of the upright side
  bool watermark = false;
  double width = 0, height = 0;  // the page's own size in points, in its orientation
  bool markSeen = true;          // its mark lies inside the side's printable area
  bool markCut = false;          // its mark is cut by the printable area's edge, or
                                 // too small to read for sure: it may be read or
                                 // not, and is not judged
  // The part of a page scaled past its size that its own paper's printable
  // area holds, in page points: n-up cuts the page there in its cell.
  std::optional<JudgeBox> prints;
};

struct ModelSide {
  double width = 0, height = 0;  // the upright side in points
  std::vector<ModelPage> pages;  // none: a blank side
  bool front = true;             // it starts a sheet
  int duplex = 0;                // asked for the sheet: 0 none, 1 short edge, 2 long edge (settings' terms)
  int copies = 1;                // copies of it the printer is asked for
  std::string what;              // "", "blank", "back cover"
};

struct ModelJob {
  std::vector<ModelSide> sides;
  bool watermarked = false;  // the job has a watermark (on every page or on the first)
  int watermarkGray = 160;   // the watermark's gray: the job's own text's, or the printer's watermark's
};

class SheetModel {
 public:
  static ModelJob Expect(const JudgeDocument& document, const JudgeOptions& options);

  // One line a side: "1 2+3 -4 0 ..." where a page turned is written with
  // its turn ("4@90"), a blank side as 0; for messages.
  static std::string Summary(const ModelJob& job);
  // One side of it.
  static std::string Word(const ModelSide& side);

  // Whether the job's watermark, on a page of w x h points (in its
  // orientation), may cover any of `box` (page points). The watermark is
  // drawn last, over the page's content: a mark it reaches may be hidden.
  // Its band repeats the host's drawing (host/PrintCommand.cpp,
  // printpath/GWatermarkText.cpp): the printer's watermarks upright in
  // bold Arial at their sizes (Confidential 90, SAMPLE 140, Draft 220
  // points), a text of the job's in bold 72-point Arial at 45 degrees;
  // the text centred along its baseline on the page, the baseline a third
  // of the size below the centre. The band is held a little wide: the
  // caps and ascenders to 0.8 of the size above the baseline, descenders
  // to 0.25 below, the length a tenth over the regular face's advance.
  static bool WatermarkReaches(const JudgeOptions& options, double w, double h, const JudgeBox& box);
};

}  // namespace qvtest
