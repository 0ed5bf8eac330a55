// One language's printed sides read against the sheet model: the number of
// sides, each side's paper, the pages its marks show with their turn, place
// and scale, whether each page carries the watermark, what each page shows
// (the first glyph of each text, each cell of each picture, looked for where
// the page's mark says the page landed), and what the job asks of the
// printer for each side (copies, duplex) against what the model asks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/shared/JobRequests.h"
#include "support/hostjudge/PrintJudge.h"
#include "support/hostjudge/QuarterMap.h"

namespace qvtest {

class SideReading {
 public:
  // With `readSides` false only the number of sides and what the job
  // asks are checked (an interpreter that cannot show the job's paper).
  static void Check(const ModelJob& model, const JudgeCase& c, const PrintedJob& job, const JobRequests& requests,
                    int dpi, std::vector<JudgeFinding>& findings, bool readSides = true);

  // What a page shows where `map` (page points to side points) puts it:
  // each checked text's first glyph and each checked picture's cells, and
  // the watermark (of that gray) at its centre when `watermark` says
  // whether to expect one; a fault for each that differs, after `where`.
  static void CheckShows(const JudgePage& page, const QuarterMap& map, double width, double height,
                         std::optional<bool> watermark, const GrayRaster& side, int dpi, const std::string& where,
                         std::vector<std::string>& faults, const std::optional<JudgeBox>& prints = std::nullopt,
                         int watermarkGray = 160);

  // The model's sides as the interpreters render them: each as many
  // times as the job's stream asks copies of it.
  static ModelJob AsRendered(const ModelJob& model, const JobRequests& requests);

  // The sides as read, one word a side ("1+2@90", "0" for a blank side).
  static std::string Summary(const std::vector<std::vector<ReadMark>>& marks);

  // The side a finding's text names ("side 3: ..."), 0 for none.
  static int SideOf(const std::string& what);

  // A page's map as its mark was read (page points to side points), at
  // the scale given.
  static QuarterMap MapOf(const ReadMark& mark, double scale);
};

}  // namespace qvtest
