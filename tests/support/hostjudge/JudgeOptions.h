// The job options of a judged print: what a user picks among `qvhost
// print`'s options and document settings (pages a sheet with their order
// and borders, booklet, reverse order, copies collated, uncollated or made
// by the driver, duplex, manual duplex and the straight paper path,
// watermark with its text and style, scale, fit to another paper, margin
// emulation, symmetrical margins, back cover with its tray and media type,
// media types of the first and the other pages, letterhead's alternative
// mode, a different first page, trays, output bin, the Basics page's half
// turn, and a DEVMODE written by `qvhost devmode` with its paper, custom
// size, orientation and resolution), made from a seed in legal
// combinations, read from and written as the command's arguments, and
// taken apart feature by feature for the shrinker. "--devmode
// FIELD=VALUE" is the judge's own word for a field of the DEVMODE written
// before the print and handed to it with --in.
//
// The public fields (paper, resolution, copies, duplex, orientation) are
// drawn from what the printer offers (JudgeOffers, the driver's own
// answer), in every combination: what the driver's settings rules make of
// them (duplex taken off a custom size its duplex unit does not take) is
// asked of the driver (DriverDuplex) and modelled. The document settings
// are drawn in every combination the print path takes from an
// application's DEVMODE, the property sheet's rules aside: they would
// switch a booklet off with several pages a sheet, a scale or another
// paper, which an application's settings still carry.
#pragma once

#include <string>
#include <vector>

#include "support/shared/JudgeRandom.h"

namespace qvtest {

// What the printer offers for a job's public fields, as its driver answers
// (qvhost caps): the papers by DEVMODE paper number and their size, the
// resolutions, the most copies, and the custom sizes' limits.
struct JudgeOffers {
  struct Paper {
    int number = 0;        // dmPaperSize
    std::string name;
    double width = 0, height = 0;  // points, portrait
  };
  std::vector<Paper> papers;
  std::vector<int> resolutions;
  int mostCopies = 1;
  // Custom sizes, tenths of a millimetre.
  int customMinWidth = 0, customMinLength = 0, customMaxWidth = 0, customMaxLength = 0;

  // The sample printer's offer, as its driver answers today (a test keeps
  // it true to `qvhost caps`).
  static const JudgeOffers& Sample();
  // Read from `qvhost caps` output; empty where it says nothing.
  static JudgeOffers FromCaps(const std::string& caps);
  const Paper* PaperNumbered(int number) const;
};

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
  std::string watermarkText = "QV";  // the printer's watermark of that name, else that text
  int watermarkStyle = -1;           // -1 the watermark's own; 0 regular, 1 bold, 2 italic, 3 bold italic
  int scale = 100;       // 269
  int fitPaper = 0;      // 272 with 270 = 1: the target's paper id
  int fitScale = 0;      // 271
  bool emulateMargins = false;    // 711
  bool symmetricMargins = false;  // 713
  int backCover = 0;     // 920: 1 the first page's tray and media type, 2 its own (921, 973)
  int backCoverTray = 0;
  std::string backCoverType;
  std::string mediaType;  // --media-type: every page's
  std::string firstType, restType;  // 261 and 262 ("" unset)
  bool altLetterhead = false;       // 1212: letterhead and preprinted pages through the duplex path
  bool firstPage = false;  // 264: the first sheet from `tray`, the rest from `restTray`
  int tray = 0, restTray = 0;  // 258, 263 (0 unset)
  int outputBin = 0;       // 248 (0 unset)
  int orientation = -1;    // 265 set by --set (the Basics page's half turn: 180, 270)
  // The DEVMODE's paper (its dmPaperSize; 0 the printer's, 256 a custom
  // size of paperWidth x paperLength tenths of a millimetre), orientation
  // and resolution (dmPrintQuality, 0 the printer's), and whether copies
  // and duplex go into it.
  int devmodePaper = 0;
  int paperWidth = 0, paperLength = 0;
  bool devmodeLandscape = false;
  int resolution = 0;
  bool devmodeCarries = false;
  std::vector<std::string> extra;  // --set words the judge does not model

  // A legal combination from the seed, its public fields from the offer.
  static JudgeOptions Generate(JudgeRandom& random, const JudgeOffers& offers = JudgeOffers::Sample());

  // The print command's arguments (without --page, --out, --language):
  // with "--devmode FIELD=VALUE" for the DEVMODE's fields.
  std::vector<std::string> Args() const;
  // The arguments `qvhost print` itself takes: the DEVMODE's fields
  // become "--in FILE", a DEVMODE that `qvhost devmode` writes with
  // DevmodeSets (nothing when the job uses none).
  std::vector<std::string> PrintArgs(const std::string& devmodeFile) const;
  static JudgeOptions FromArgs(const std::vector<std::string>& args, std::string* error);

  // The features picked, one word each, and the options without one of
  // them.
  std::vector<std::string> Features() const;
  JudgeOptions Without(const std::string& feature) const;

  // The duplex the driver takes for the job (the DEVMODE's dmDuplex:
  // 1 simplex, 2, 3), asked of its settings rules as the judge asks what
  // it makes of the job's DEVMODE: `qvhost devmode` with the job's fields
  // and its duplex, the dmDuplex it shows read back, once for each such
  // DEVMODE in a process. The duplex rule takes two-sided printing off for
  // a paper the duplex unit does not take (a custom size under 5 x 7.5
  // in), and the job prints one-sided. The job's own duplex without one,
  // or where the driver cannot be asked.
  int DriverDuplex() const;
  // What `qvhost print` and `qvhost devmode` say when the driver takes the
  // job's duplex otherwise ("--set dmDuplex=2: the driver takes dmDuplex
  // 1"); empty when it takes it as set.
  std::string DriverDuplexNote() const;

  bool UsesDevmode() const {
    return devmodePaper != 0 || devmodeLandscape || devmodeCarries || resolution != 0;
  }
  std::vector<std::string> DevmodeSets() const;

  // The job's paper as the DEVMODE makes it (the printer's name and its
  // portrait size in points; "Custom" for a custom size), its orientation
  // in degrees (0, 90, 180, 270) and its resolution.
  std::string JobPaper() const;
  double JobPaperWidth() const;
  double JobPaperHeight() const;
  int JobOrientation() const;
  bool JobLandscape() const { return JobOrientation() % 180 != 0; }
  int JobResolution() const { return resolution != 0 ? resolution : 600; }
  // The media type of the first sheet's pages and of the others'.
  std::string FirstType() const { return mediaType.empty() ? firstType : mediaType; }
  std::string RestType() const { return mediaType.empty() ? restType : mediaType; }
};

}  // namespace qvtest
