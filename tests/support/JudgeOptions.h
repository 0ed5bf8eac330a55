// The job options of a judged print: what a user picks among `qvhost
// print`'s options and document settings (pages a sheet with their order
// and borders, booklet, reverse order, copies collated, uncollated or made
// by the driver, duplex, manual duplex, watermark, scale, fit to another
// paper, margin emulation, symmetrical margins, back cover, letterhead and
// its alternative mode, a different first page, and a DEVMODE written by
// `qvhost devmode`), made from a seed in legal combinations, read from
// and written as the command's arguments, and taken apart feature by
// feature for the shrinker. "--devmode FIELD=VALUE" is the judge's own
// word for a field of the DEVMODE written before the print and handed to
// it with --in.
#pragma once

#include <string>
#include <vector>

#include "support/JudgeRandom.h"

namespace qvtest {

struct JudgeOptions {
  int nup = 1, nupOrder = 0, nupBorders = 0;
  int booklet = 0;       // 279: 1 left edge, 2 right edge
  int bookletOrder = 0;  // 288: 1 innermost sheet first
  bool reverse = false;
  int copies = 1;
  bool collate = false;
  bool driverCopies = false;
  int duplex = 0;        // the DEVMODE's: 0 unset, 1 simplex, 2 long edge (vertical), 3 short edge
  bool manualDuplex = false;
  bool straightPath = false;  // 905
  int watermark = 0;     // 1 every page, 2 the first only
  int scale = 100;       // 269
  int fitPaper = 0;      // 272 with 270 = 1: the target's paper id
  int fitScale = 0;      // 271
  bool emulateMargins = false;    // 711
  bool symmetricMargins = false;  // 713
  int backCover = 0;     // 920
  int letterhead = 0;    // 1 --media-type Letterhead; 2 the alternative mode (1212) on letterhead
  bool firstPage = false;  // 264 with trays 258 and 263
  // The DEVMODE's paper (its dmPaperSize: 1 Letter, 5 Legal, 9 A4; 0 the
  // printer's) and orientation, and whether copies and duplex go into it.
  int devmodePaper = 0;
  bool devmodeLandscape = false;
  bool devmodeCarries = false;
  std::vector<std::string> extra;  // --set words the judge does not model

  // A legal combination from the seed; `maxPages` bounds what the
  // document will have.
  static JudgeOptions Generate(JudgeRandom& random);

  // The print command's arguments (without --page, --out, --language):
  // with "--devmode FIELD=VALUE" for the DEVMODE's fields.
  std::vector<std::string> Args() const;
  static JudgeOptions FromArgs(const std::vector<std::string>& args, std::string* error);

  // The features picked, one word each, and the options without one of
  // them.
  std::vector<std::string> Features() const;
  JudgeOptions Without(const std::string& feature) const;

  bool UsesDevmode() const { return devmodePaper != 0 || devmodeLandscape || devmodeCarries; }
  std::vector<std::string> DevmodeSets() const;

  // The job's paper ("Letter", "Legal", "A4") and orientation, as the
  // DEVMODE makes them.
  std::string JobPaper() const;
  bool JobLandscape() const { return devmodeLandscape; }
};

}  // namespace qvtest
