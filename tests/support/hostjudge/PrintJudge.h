// The print judge: one case (a document and job options) printed through
// `qvhost print` in PCL 5e, PCL XL and PostScript, each job rendered at 100
// dpi by its interpreter (gpcl6; Ghostscript given the PostScript a printer
// runs, the PJL wrapper and the tagged binary protocol undone), and each
// language's sides read against the sheet model: the interpreter says
// nothing, the sides are the model's (their paper, the pages on each with
// their turn, place and scale read from the page marks, the watermark, the
// first glyph of each text and each cell of each picture), and the job asks
// for the model's copies and duplex. The three languages are then compared
// side by side: ink within 2 pixels on at least 97 % of every side, and
// every glyph of a large text within a point of the other languages'.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/shared/GrayRaster.h"
#include "support/hostjudge/JudgeDocument.h"
#include "support/hostjudge/JudgeOptions.h"
#include "support/hostjudge/PageMark.h"
#include "support/hostjudge/SheetModel.h"

namespace qvtest {

struct JudgeCase {
  std::string name;
  JudgeDocument document;
  JudgeOptions options;
  // Not 0: the sides are rendered again at this resolution, where nothing
  // may ink a pixel wholly outside the clip it is drawn under.
  int clipDpi = 0;
};

struct JudgeFinding {
  std::string language;  // the language it was seen in
  std::string what;
  int side = 0;          // the side it concerns, from 1; 0 for the job as a whole
};

// One language's printed job as the judge read it.
struct PrintedJob {
  std::string language;
  std::string hostError;     // the command failed: its status and message
  std::string interpreter;   // what the interpreter said
  std::vector<std::string> notes;  // what the command said of a --set field it took otherwise
  std::vector<GrayRaster> sides;
  std::vector<GrayRaster> fineSides;  // at the case's clipDpi
  std::vector<std::vector<ReadMark>> marks;
  std::string summary;       // the sides as read, as SheetModel::Summary writes the model
};

struct JudgeVerdict {
  std::string model;
  std::vector<PrintedJob> jobs;
  std::vector<JudgeFinding> findings;

  std::set<std::string> FailingLanguages() const {
    std::set<std::string> languages;
    for (const JudgeFinding& f : findings) languages.insert(f.language);
    return languages;
  }
  // The findings, one a line, with the model and what each language printed.
  std::string Report() const;
};

class PrintJudge {
 public:
  static const std::vector<std::string>& Languages();

  // host: qvhost; state: a state directory with the sample printer
  // installed; work: a scratch directory of the judge's own.
  PrintJudge(std::string host, std::string state, std::string work);

  // Judges the case; `slot` names the copies of the state the case uses,
  // one slot for each case running at the same time.
  JudgeVerdict Judge(const JudgeCase& c, int slot) const;

  static constexpr int kDpi = 100;

 private:
  PrintedJob Print(const JudgeCase& c, const std::string& language, const std::string& directory,
                   const std::string& state, const std::string& devmode) const;
  std::string StateFor(int slot, const std::string& language) const;

  std::string host_, state_, work_;
};

}  // namespace qvtest
