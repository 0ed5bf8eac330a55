/*
 * Describes what the sample printer offers, draws random but legal job options from a JudgeRandom,
 * and turns options into command words and back. Generate fills a JudgeOptions and Args and
 * PrintArgs write it out. FromArgs reads those words back. Features and Without let a shrinker
 * drop one feature at a time. DriverDuplex asks the real driver through the process-wide
 * DriverAnswers cache. That cache installs the sample printer once into a temporary directory,
 * runs `qvhost devmode` under a mutex, and keeps each answer by field and sets.
 */
#include "support/hostjudge/JudgeOptions.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>

namespace qvtest {

namespace {

// Lowercases ASCII letters only, without consulting the locale; every byte outside A to Z passes
// through unchanged.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

bool Whole(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // strtol stops at the first non-digit, so requiring the end at the terminator rejects partial
  // numbers such as "3,4" or "12 ".
  if (end == nullptr || *end != '\0') return false;
  *value = static_cast<int>(v);
  return true;
}

// A public field's value by number or by the name devmode --set takes.
int FieldValue(const std::string& value) {
  int v = 0;
  if (Whole(value, &v)) return v;
  // Names are looked up after Lower, so "Landscape" and "TRUE" match. Any other word yields -1,
  // for example "landscape" gives 2, which FromArgs compares against 2 for devmodeLandscape.
  static const std::map<std::string, int> names = {{"portrait", 1}, {"landscape", 2}, {"simplex", 1},
                                                    {"vertical", 2}, {"horizontal", 3}, {"true", 1},
                                                    {"false", 0}};
  const auto found = names.find(Lower(value));
  return found != names.end() ? found->second : -1;
}

// Normalises a DEVMODE field name for comparison, for example "dmPaperSize" and "DMPAPERSIZE" both
// become "papersize"; the prefix is stripped only at the start, after lowercasing.
std::string Field(std::string name) {
  name = Lower(name);
  if (name.rfind("dm", 0) == 0) name = name.substr(2);
  return name;
}

// The media types the settings name (the stored names).
const std::vector<std::string> kMediaTypes = {"Plain",     "Preprinted", "Letterhead", "Transparency",
                                              "Prepunched", "Labels",    "Bond",       "Recycled",
                                              "Color",      "Card Stock", "Rough"};
// The printer's trays (source codes) and output bins (OutputBin codes).
// Not Tray 4 (13), whose PCL XL media source (an external tray, 8) the
// PCL interpreter refuses.
const std::vector<int> kTrays = {6, 1, 3, 19, 5};
// Drawn uniformly by Generate and written as setting 248.
const std::vector<int> kBins = {1, 2, 3, 4, 16, 17, 18, 19, 20};
// The watermarks: the printer's own and texts of the job's.
const std::vector<std::string> kPoolWatermarks = {"Confidential", "SAMPLE", "Draft"};
// Texts picked for 65% of generated watermarks, the rest coming from kPoolWatermarks.
const std::vector<std::string> kOwnWatermarks = {"QV", "Entwurf", "Copy 2", "Kopie"};
// Rendering choices the sheets do not depend on: TrueType as bitmaps, the
// PostScript TrueType download and second font choices, colour printed as
// gray, the page sent as a raster, toner saving.
const std::vector<std::vector<std::string>> kRendering = {
    {"293=1"}, {"570=0", "570=1", "570=2"}, {"571=0", "571=1", "571=2"}, {"296=0", "296=1"}, {"255=3"}, {"252=1"}};

// The driver asked what it makes of a DEVMODE: `qvhost devmode` with the
// fields set, on the sample printer installed once for the process in a
// directory of its own (each command locks its state), each answer kept.
class DriverAnswers {
 public:
  // Function-local static, so it is built on first use and its destructor runs at exit, removing
  // the temporary directory.
  static DriverAnswers& Get() {
    static DriverAnswers answers;
    return answers;
  }

  // The value `qvhost devmode` shows for the field after the sets ("" when
  // the driver cannot be asked).
  std::string Field(const std::vector<std::string>& sets, const std::string& field) {
    // The lock covers the whole call, including running qvhost, so concurrent callers wait and
    // only one command uses the state directory at a time.
    const std::lock_guard<std::mutex> hold(lock_);
    // The key is the field followed by each set in order, e.g. "dmDuplex dmPaperSize=256
    // dmPaperWidth=1000 …"; the same sets in another order are asked again.
    std::string key = field;
    for (const std::string& set : sets) key += " " + set;
    const auto known = answers_.find(key);
    if (known != answers_.end()) return known->second;
    std::string answer;
    // When installing failed, "" is cached for the key, and Ready never retries because tried_
    // stays true.
    if (!Ready()) return answers_[key] = answer;
    std::vector<std::string> words = {"--state", (directory_ / "state").string(), "devmode"};
    for (const std::string& set : sets) words.push_back("--set"), words.push_back(set);
    std::string shown;
    if (Run(words, &shown)) {
      std::istringstream in(shown);
      // Each output line is read as a name and a value separated by whitespace; the first line
      // whose name equals the field wins. A failed run or an absent field leaves "" cached.
      for (std::string line; std::getline(in, line);) {
        std::istringstream parts(line);
        std::string name, held;
        if ((parts >> name >> held) && name == field) {
          answer = held;
          break;
        }
      }
    }
    answers_[key] = answer;
    return answer;
  }

 private:
  DriverAnswers() = default;
  // The error_code overload keeps removal failures from throwing during static destruction.
  ~DriverAnswers() {
    std::error_code ec;
    if (!directory_.empty()) std::filesystem::remove_all(directory_, ec);
  }

  // On the first call it makes a unique directory and installs the printer there. mkdtemp rewrites
  // the X's in place, which is why it takes the string's mutable buffer. If mkdtemp fails,
  // directory_ stays empty and installed_ stays false for the rest of the process.
  bool Ready() {
    if (!tried_) {
      tried_ = true;
      std::string pattern = (std::filesystem::temp_directory_path() / "qv-judge-driver-XXXXXX").string();
      if (mkdtemp(pattern.data()) != nullptr) {
        directory_ = pattern;
        installed_ = Run({"--state", (directory_ / "state").string(), "install"}, nullptr);
      }
    }
    return installed_;
  }

  // Runs qvhost with the words; its output in `out`. True when it exits 0.
  bool Run(const std::vector<std::string>& words, std::string* out) const {
    const std::filesystem::path said = directory_ / "said";
    // Unsetting QVHOST_STATE keeps an inherited state variable from competing with the explicit
    // --state word.
    std::string command = "cd '" + directory_.string() + "' && env -u QVHOST_STATE '" + QVHOST_FILE + "'";
    for (const std::string& word : words) {
      std::string quoted = "'";
      // Each single quote becomes '\'' (close, escaped quote, reopen), so a word like it's reaches
      // qvhost as one argument.
      for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
      command += " " + quoted + "'";
    }
    // Both stdout and stderr go to the same file, overwritten on each run, so `out` carries error
    // text too.
    command += " >'" + said.string() + "' 2>&1";
    // std::system returns a wait status; a command killed by a signal fails the WIFEXITED test and
    // counts as failure.
    const int raw = std::system(command.c_str());
    if (out != nullptr) {
      std::ifstream in(said, std::ios::binary);
      *out = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
  }

  std::mutex lock_;
  std::filesystem::path directory_;
  bool tried_ = false;
  bool installed_ = false;
  std::map<std::string, std::string> answers_;
};

}  // namespace

// ---- What the printer offers ----

const JudgeOffers& JudgeOffers::Sample() {
  // The lambda runs once, on first call, under the language's thread-safe static initialisation.
  static const JudgeOffers offers = [] {
    JudgeOffers o;
    // A4 is given as 4960 x 7016 dots at 600 dpi and converted to points: 4960 * 72 / 600 = 595.2
    // and 7016 * 72 / 600 = 841.92.
    o.papers = {{1, "Letter", 612, 792}, {5, "Legal", 612, 1008}, {9, "A4", 4960 * 72.0 / 600, 7016 * 72.0 / 600},
                {256, "Custom Size", 612, 792}};
    o.resolutions = {600, 300};
    o.mostCopies = 999;
    // Tenths of a millimetre: 762 is 3 in, 2159 is 8.5 in, 1270 is 5 in and 3556 is 14 in.
    o.customMinWidth = 762, o.customMinLength = 1270, o.customMaxWidth = 2159, o.customMaxLength = 3556;
    return o;
  }();
  return offers;
}

JudgeOffers JudgeOffers::FromCaps(const std::string& caps) {
  JudgeOffers o;
  std::istringstream in(caps);
  // Paper lines are accepted only after a line reading exactly "Papers", and the flag stays set
  // for the rest of the text.
  bool papers = false;
  // Matches e.g. "   9  A4  2100x2970 (0.1 mm)": number 9, name "A4" (spaces inside allowed,
  // trailing ones trimmed), 2100 * 72 / 254 = 595.28 points wide.
  const std::regex paper(R"(^\s+(\d+)\s+(.*\S)\s+(\d+)x(\d+) \(0\.1 mm\)$)");
  // The first number and the signed value after the capability name are skipped; only the MIN or
  // MAX word and the W x H pair are used.
  const std::regex extent(R"(^\s+(\d+)\s+DC_(MIN|MAX)EXTENT\s+-?\d+\s+(\d+) x (\d+) \(0\.1 mm\)$)");
  const std::regex resolutions(R"(^\s+\d+\s+DC_ENUMRESOLUTIONS\s+\d+\s+(.*)$)");
  const std::regex copies(R"(^\s+\d+\s+DC_COPIES\s+(\d+))");
  // The branches are tried in order and the first match takes the line.
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (line == "Papers") {
      papers = true;
    } else if (papers && std::regex_match(line, m, paper)) {
      // The size's tenths of a millimetre as points.
      o.papers.push_back({std::atoi(m[1].str().c_str()), m[2].str(), std::atoi(m[3].str().c_str()) * 72 / 254.0,
                          std::atoi(m[4].str().c_str()) * 72 / 254.0});
    } else if (std::regex_match(line, m, extent)) {
      const int w = std::atoi(m[3].str().c_str()), h = std::atoi(m[4].str().c_str());
      if (m[2] == "MIN") o.customMinWidth = w, o.customMinLength = h;
      else o.customMaxWidth = w, o.customMaxLength = h;
    } else if (std::regex_match(line, m, resolutions)) {
      const std::string list = m[1];
      const std::regex each(R"((\d+)x(\d+))");
      // Only square resolutions are kept: "600x600 300x300 600x1200" yields 600 and 300.
      for (std::sregex_iterator it(list.begin(), list.end(), each), end; it != end; ++it)
        if ((*it)[1] == (*it)[2]) o.resolutions.push_back(std::atoi((*it)[1].str().c_str()));
    } else if (std::regex_search(line, m, copies)) {
      o.mostCopies = std::atoi(m[1].str().c_str());
    }
  }
  return o;
}

// Linear search returning the first paper with that number, or null when none has it.
const JudgeOffers::Paper* JudgeOffers::PaperNumbered(int number) const {
  for (const Paper& p : papers)
    if (p.number == number) return &p;
  return nullptr;
}

// ---- The options ----

JudgeOptions JudgeOptions::Generate(JudgeRandom& r, const JudgeOffers& offers) {
  JudgeOptions o;
  // Skipping on 45% means about 55% of jobs get pages-per-sheet settings.
  if (!r.Percent(45)) {
    static const std::vector<int> counts = {2, 4, 6, 9, 16};
    o.nup = r.Pick(counts);
    o.nupOrder = r.Between(0, 3);
    o.nupBorders = r.Percent(30) ? 1 : 0;
  }
  if (r.Percent(14)) {
    o.booklet = r.Between(1, 2);
    o.bookletOrder = r.Percent(50) ? 1 : 0;
  }
  o.reverse = r.Percent(20);
  if (r.Percent(25)) {
    // std::max keeps the upper bound at least 4, so the range never inverts: mostCopies 1 gives
    // Between(4, 4), and 999 gives 4 to 7.
    o.copies = r.Percent(65) ? r.Between(2, 3) : r.Between(4, std::min(7, std::max(4, offers.mostCopies)));
    o.collate = r.Percent(50);
    o.driverCopies = r.Percent(60);
  }
  // Generated duplex is only 2 or 3; 1 (simplex) arrives only through FromArgs.
  if (r.Percent(30)) o.duplex = r.Percent(65) ? 2 : 3;
  // The printer's manual duplex takes the job over on the straight paper
  // path (or for labels); without it the duplex unit turns the sheets.
  if (r.Percent(20)) {
    o.manualDuplex = true;
    // The straight paper path is only ever drawn together with manual duplex.
    o.straightPath = r.Percent(65);
  }
  if (r.Percent(15)) {
    o.watermark = r.Between(1, 2);
    o.watermarkText = r.Percent(35) ? r.Pick(kPoolWatermarks) : r.Pick(kOwnWatermarks);
    // Otherwise the style stays -1, the watermark's own.
    if (r.Percent(40)) o.watermarkStyle = r.Between(0, 3);
  }
  if (r.Percent(12)) {
    // As the control offers: 25 to 400 %.
    static const std::vector<int> scales = {25, 40, 50, 75, 90, 110, 150, 200, 250, 300, 400};
    o.scale = r.Pick(scales);
  }
  if (r.Percent(10)) {
    static const std::vector<int> papers = {1, 6, 23};
    o.fitPaper = r.Pick(papers);
    o.fitScale = r.Percent(50) ? 1 : 0;
  }
  // At most one of the two margin flags is set here.
  if (r.Percent(8)) (r.Percent(70) ? o.emulateMargins : o.symmetricMargins) = true;
  if (r.Percent(10)) {
    o.backCover = r.Percent(60) ? 1 : 2;
    // Only a back cover of 2 gets its own tray and media type; 1 leaves them 0 and empty.
    if (o.backCover == 2) o.backCoverTray = r.Pick(kTrays), o.backCoverType = r.Pick(kMediaTypes);
  }
  if (r.Percent(14)) {
    if (r.Percent(50)) {
      // Either one media type for every page or a first and a rest type, never both from here;
      // Letterhead comes up at least half the time.
      o.mediaType = r.Percent(50) ? "Letterhead" : r.Pick(kMediaTypes);
    } else {
      o.firstType = r.Percent(50) ? "Letterhead" : r.Pick(kMediaTypes);
      if (r.Percent(70)) o.restType = r.Percent(60) ? o.firstType : r.Pick(kMediaTypes);
    }
    o.altLetterhead = r.Percent(40);
  }
  // Either a distinct first page with both trays, or only a tray for every sheet.
  if (r.Percent(8)) {
    o.firstPage = true;
    o.tray = r.Pick(kTrays);
    o.restTray = r.Pick(kTrays);
  } else if (r.Percent(8)) {
    o.tray = r.Pick(kTrays);
  }
  if (r.Percent(10)) o.outputBin = r.Pick(kBins);
  // The Basics page's half turn: 180 on a portrait job, 270 on a
  // landscape one, each about as often as a landscape job unturned.
  const bool halfTurn = r.Percent(20);
  const bool turnLandscape = r.Percent(50);
  if (halfTurn) o.orientation = 180;
  if (r.Percent(30)) {
    const JudgeOffers::Paper& paper = r.Pick(offers.papers);
    // Even with a paper picked, 20% of these jobs name no DEVMODE paper.
    o.devmodePaper = r.Percent(20) ? 0 : paper.number;
    if (o.devmodePaper == 256) {
      // A custom size within the printer's limits, now and then at them.
      const auto within = [&](int low, int high) {
        // A draw of 0 gives the low limit and 1 the high one, so a custom size often sits exactly
        // at a limit.
        const int at = r.Below(10);
        return at == 0 ? low : at == 1 ? high : r.Between(low, high);
      };
      // Every size, with duplex and booklets too: the driver's duplex rule
      // takes two-sided printing off a size its duplex unit does not take
      // (under 5 x 7.5 in), which the model asks of it (DriverDuplex); a
      // booklet prints on its own paper (Letter) two-sided all the same.
      o.paperWidth = within(offers.customMinWidth, offers.customMaxWidth);
      // The length starts at the width, keeping the custom size portrait: width 2000 allows a
      // length from max(1270, 2000) = 2000 to 3556.
      o.paperLength = within(std::max(offers.customMinLength, o.paperWidth), offers.customMaxLength);
    }
    o.devmodeLandscape = r.Percent(30);
    if (r.Percent(25)) {
      const int resolution = r.Pick(offers.resolutions);
      // 600 is the printer's own (JobResolution returns 600 for 0), so picking it writes no field.
      if (resolution != 600) o.resolution = resolution;
    }
    // Copies and duplex go into the DEVMODE only when there is something to carry.
    o.devmodeCarries = (o.copies > 1 || o.duplex != 0) && r.Percent(50);
  }
  if (halfTurn) o.devmodeLandscape = turnLandscape;
  // A half turn on a landscape job is 270 rather than 180.
  if (o.orientation == 180 && o.devmodeLandscape) o.orientation = 270;
  if (r.Percent(15)) {
    // Picks a group, then one setting in it; two picks may repeat or fall in the same group, e.g.
    // 570=0 and 570=1.
    for (int n = r.Between(1, 2); n > 0; --n) o.extra.push_back(r.Pick(r.Pick(kRendering)));
  }
  return o;
}

// Builds the field words in a fixed order, so DriverAnswers' keys are the same for equal options.
std::vector<std::string> JudgeOptions::DevmodeSets() const {
  std::vector<std::string> sets;
  if (devmodePaper != 0) sets.push_back("dmPaperSize=" + std::to_string(devmodePaper));
  if (devmodePaper == 256)
    sets.push_back("dmPaperWidth=" + std::to_string(paperWidth)), sets.push_back("dmPaperLength=" + std::to_string(paperLength));
  if (devmodeLandscape) sets.push_back("dmOrientation=landscape");
  // Both resolution fields get the same value, so the DEVMODE always asks for a square resolution.
  if (resolution != 0)
    sets.push_back("dmPrintQuality=" + std::to_string(resolution)), sets.push_back("dmYResolution=" + std::to_string(resolution));
  if (devmodeCarries) {
    if (copies > 1) sets.push_back("dmCopies=" + std::to_string(copies)), sets.push_back(std::string("dmCollate=") + (collate ? "1" : "0"));
    if (duplex != 0) sets.push_back("dmDuplex=" + std::to_string(duplex));
  }
  return sets;
}

// No duplex means 0 without asking the driver.
int JudgeOptions::DriverDuplex() const {
  if (duplex == 0) return 0;
  // The job's DEVMODE as the driver merges it: its fields, and the duplex
  // (set on it by the print command when the DEVMODE does not carry it).
  std::vector<std::string> sets;
  // dmDuplex is filtered out and appended once at the end, so the key is the same whether or not
  // the DEVMODE carries the duplex.
  for (const std::string& set : DevmodeSets())
    if (set.rfind("dmDuplex=", 0) != 0) sets.push_back(set);
  sets.push_back("dmDuplex=" + std::to_string(duplex));
  const std::string taken = DriverAnswers::Get().Field(sets, "dmDuplex");
  int value = 0;
  // An empty or non-numeric answer falls back to the job's own duplex, so a driver that cannot be
  // asked produces no note.
  return Whole(taken, &value) ? value : duplex;
}

std::string JudgeOptions::DriverDuplexNote() const {
  const int taken = DriverDuplex();
  // For example, duplex 2 on a custom size 1000 wide that the driver answers 1 to gives "--set
  // dmDuplex=2: the driver takes dmDuplex 1".
  if (taken == duplex) return {};
  return "--set dmDuplex=" + std::to_string(duplex) + ": the driver takes dmDuplex " + std::to_string(taken);
}

std::vector<std::string> JudgeOptions::PrintArgs(const std::string& devmodeFile) const {
  std::vector<std::string> words;
  if (UsesDevmode()) words.push_back("--in"), words.push_back(devmodeFile);
  const std::vector<std::string> args = Args();
  // Each "--devmode" and the word after it are dropped, since those fields reach qvhost through
  // the --in file instead.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--devmode") {
      ++i;
      continue;
    }
    words.push_back(args[i]);
  }
  return words;
}

// Writes the words FromArgs reads back, DEVMODE fields first.
std::vector<std::string> JudgeOptions::Args() const {
  std::vector<std::string> a;
  auto set = [&](const std::string& what) { a.push_back("--set"), a.push_back(what); };
  for (const std::string& field : DevmodeSets()) a.push_back("--devmode"), a.push_back(field);
  // Written as "count,order,borders", e.g. "4,2,1", and omitted when all three are at 1, 0, 0.
  if (nup != 1 || nupOrder != 0 || nupBorders != 0)
    a.push_back("--nup"), a.push_back(std::to_string(nup) + "," + std::to_string(nupOrder) + "," + std::to_string(nupBorders));
  if (booklet != 0) {
    set("279=" + std::to_string(booklet));
    if (bookletOrder != 0) set("288=" + std::to_string(bookletOrder));
  }
  if (reverse) a.push_back("--reverse");
  // Copies and duplex go as --set only when the DEVMODE does not carry them, so each appears once.
  if (!devmodeCarries) {
    if (copies > 1) set("dmCopies=" + std::to_string(copies)), set(std::string("dmCollate=") + (collate ? "1" : "0"));
    if (duplex != 0) set("dmDuplex=" + std::to_string(duplex));
  }
  if (driverCopies) a.push_back("--driver-copies");
  if (manualDuplex) a.push_back("--manual-duplex");
  if (straightPath) set("905=1");
  if (watermark != 0) {
    // E.g. "Draft,first,bold"; a watermark of 1 adds no ",first", and a style of -1 adds no style.
    std::string word = watermarkText + (watermark == 2 ? ",first" : "");
    static const char* const styles[] = {"regular", "bold", "italic", "bold-italic"};
    if (watermarkStyle >= 0 && watermarkStyle <= 3) word += std::string(",") + styles[watermarkStyle];
    a.push_back("--watermark"), a.push_back(word);
  }
  if (scale != 100) set("269=" + std::to_string(scale));
  // A fit always writes all three settings; FromArgs uses 270 only to clear the fit when it is 0.
  if (fitPaper != 0) set("270=1"), set("272=" + std::to_string(fitPaper)), set("271=" + std::to_string(fitScale));
  if (emulateMargins) set("711=1");
  if (symmetricMargins) set("713=1");
  if (backCover != 0) set("920=" + std::to_string(backCover));
  if (backCover == 2) set("921=" + std::to_string(backCoverTray)), set("973=" + backCoverType);
  if (!mediaType.empty()) a.push_back("--media-type"), a.push_back(mediaType);
  if (altLetterhead) set("1212=1");
  if (!firstType.empty()) set("261=" + firstType);
  if (!restType.empty()) set("262=" + restType);
  if (firstPage) set("264=1");
  if (tray != 0) set("258=" + std::to_string(tray));
  if (restTray != 0) set("263=" + std::to_string(restTray));
  if (outputBin != 0) set("248=" + std::to_string(outputBin));
  // -1 means unset, so no 265 setting is written.
  if (orientation >= 0) set("265=" + std::to_string(orientation));
  for (const std::string& e : extra) set(e);
  return a;
}

// Reading continues past unknown words; `error` keeps only the last message, and may be null.
JudgeOptions JudgeOptions::FromArgs(const std::vector<std::string>& args, std::string* error) {
  JudgeOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // When the option is the last word, its value is "", and the ++i that follows ends the loop.
    const std::string next = i + 1 < args.size() ? args[i + 1] : std::string();
    if (word == "--reverse") o.reverse = true;
    else if (word == "--driver-copies") o.driverCopies = true;
    else if (word == "--manual-duplex") o.manualDuplex = true;
    else if (word == "--nup") {
      ++i;
      int values[3] = {1, 0, 0}, n = 0;
      size_t from = 0;
      // Up to three comma-separated parts; an unparsable or empty part keeps its default, so
      // "9,,1" gives 9, 0, 1 and "4" gives 4, 0, 0.
      while (n < 3 && from <= next.size()) {
        const size_t comma = next.find(',', from);
        Whole(next.substr(from, comma == std::string::npos ? std::string::npos : comma - from), &values[n++]);
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
      o.nup = values[0], o.nupOrder = values[1], o.nupBorders = values[2];
    } else if (word == "--watermark") {
      ++i;
      std::vector<std::string> parts;
      for (size_t from = 0;;) {
        const size_t comma = next.find(',', from);
        parts.push_back(next.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
      // A watermark read here is 1 unless a "first" part makes it 2.
      o.watermark = 1;
      o.watermarkText = parts[0];
      static const std::map<std::string, int> styles = {{"regular", 0}, {"bold", 1}, {"italic", 2}, {"bold-italic", 3}};
      for (size_t p = 1; p < parts.size(); ++p) {
        if (parts[p] == "first") o.watermark = 2;
        else if (styles.count(parts[p]) != 0) o.watermarkStyle = styles.at(parts[p]);
        else if (error) *error = "--watermark " + next + " is not judged";
      }
    } else if (word == "--media-type") {
      ++i;
      o.mediaType = next;
    } else if (word == "--set" || word == "--devmode") {
      ++i;
      const bool devmode = word == "--devmode";
      const size_t eq = next.find('=');
      // A word with no '=' is all key and has an empty value.
      const std::string key = next.substr(0, eq), value = eq == std::string::npos ? "" : next.substr(eq + 1);
      int id = 0, v = 0;
      const bool numeric = Whole(key, &id);
      // v stays 0 for a textual value; the media-type cases use `value` itself.
      Whole(value, &v);
      // Named fields, for example dmCopies=3 or dmOrientation=landscape, are handled here;
      // FieldValue gives -1 for an unknown name.
      if (!numeric) {
        const std::string f = Field(key);
        const int fv = FieldValue(value);
        if (f == "copies") o.copies = fv;
        else if (f == "collate") o.collate = fv == 1;
        else if (f == "duplex") o.duplex = fv;
        else if (f == "orientation" && devmode) o.devmodeLandscape = fv == 2;
        else if (f == "papersize" && devmode) o.devmodePaper = fv;
        else if (f == "paperwidth" && devmode) o.paperWidth = fv;
        else if (f == "paperlength" && devmode) o.paperLength = fv;
        else if ((f == "printquality" || f == "yresolution") && devmode) o.resolution = fv;
        else if (devmode) {
          if (error) *error = "--devmode " + next + " is not judged";
        } else o.extra.push_back(next);
        // Only copies, collate or duplex given with --devmode mark them as carried by the DEVMODE;
        // --set leaves the flag alone.
        if (devmode && (f == "copies" || f == "collate" || f == "duplex")) o.devmodeCarries = true;
        continue;
      }
      switch (id) {
        case 269: o.scale = v; break;
        // 270=1 is ignored because 272 already gives the target paper; only 270=0 clears the fit.
        case 270: if (v == 0) o.fitPaper = 0; break;
        case 271: o.fitScale = v; break;
        case 272: o.fitPaper = v; break;
        case 279: o.booklet = v; break;
        case 288: o.bookletOrder = v; break;
        case 711: o.emulateMargins = v == 1; break;
        case 713: o.symmetricMargins = v == 1; break;
        case 920: o.backCover = v; break;
        case 921: o.backCoverTray = v; break;
        case 973: o.backCoverType = value; break;
        case 905: o.straightPath = v != 0; break;
        case 1212: o.altLetterhead = v == 1; break;
        case 261: o.firstType = value; break;
        case 262: o.restType = value; break;
        case 264: o.firstPage = v == 1; break;
        case 258: o.tray = v; break;
        case 263: o.restTray = v; break;
        case 248: o.outputBin = v; break;
        case 265: o.orientation = v; break;
        // Unknown numeric settings are kept verbatim, and Args writes them back with --set.
        default: o.extra.push_back(next); break;
      }
    } else if (error) {
      *error = "\"" + word + "\" is no option the judge reads";
    }
  }
  return o;
}

// Lists one word per feature that differs from its default; extra settings are named by index,
// "extra0", "extra1".
std::vector<std::string> JudgeOptions::Features() const {
  std::vector<std::string> f;
  if (nup != 1 || nupOrder != 0 || nupBorders != 0) f.push_back("nup");
  if (booklet != 0) f.push_back("booklet");
  if (reverse) f.push_back("reverse");
  if (copies > 1) f.push_back("copies");
  if (driverCopies) f.push_back("driver-copies");
  if (duplex != 0) f.push_back("duplex");
  if (manualDuplex) f.push_back("manual-duplex");
  if (straightPath) f.push_back("straight-path");
  if (watermark != 0) f.push_back("watermark");
  // The style counts as a feature of its own, so the shrinker can drop it while keeping the
  // watermark.
  if (watermarkStyle >= 0) f.push_back("watermark-style");
  if (scale != 100) f.push_back("scale");
  if (fitPaper != 0) f.push_back("fit");
  if (emulateMargins) f.push_back("margins");
  if (symmetricMargins) f.push_back("symmetric");
  if (backCover != 0) f.push_back("back-cover");
  if (!mediaType.empty()) f.push_back("media-type");
  if (!firstType.empty()) f.push_back("first-type");
  if (!restType.empty()) f.push_back("rest-type");
  if (altLetterhead) f.push_back("alt-letterhead");
  if (firstPage) f.push_back("first-page");
  if (tray != 0 || restTray != 0) f.push_back("trays");
  if (outputBin != 0) f.push_back("output-bin");
  if (orientation >= 0) f.push_back("orientation");
  if (devmodePaper != 0) f.push_back("devmode-paper");
  if (devmodeLandscape) f.push_back("devmode-landscape");
  if (resolution != 0) f.push_back("resolution");
  if (devmodeCarries) f.push_back("devmode-carries");
  for (size_t i = 0; i < extra.size(); ++i) f.push_back("extra" + std::to_string(i));
  return f;
}

JudgeOptions JudgeOptions::Without(const std::string& feature) const {
  JudgeOptions o = *this;
  if (feature == "nup") o.nup = 1, o.nupOrder = 0, o.nupBorders = 0;
  else if (feature == "booklet") o.booklet = 0, o.bookletOrder = 0;
  else if (feature == "reverse") o.reverse = false;
  else if (feature == "copies") o.copies = 1, o.collate = false;
  else if (feature == "driver-copies") o.driverCopies = false;
  else if (feature == "duplex") o.duplex = 0;
  else if (feature == "manual-duplex") o.manualDuplex = false;
  else if (feature == "straight-path") o.straightPath = false;
  else if (feature == "watermark") o.watermark = 0, o.watermarkText = "QV", o.watermarkStyle = -1;
  else if (feature == "watermark-style") o.watermarkStyle = -1;
  else if (feature == "scale") o.scale = 100;
  else if (feature == "fit") o.fitPaper = 0, o.fitScale = 0;
  else if (feature == "margins") o.emulateMargins = false;
  else if (feature == "symmetric") o.symmetricMargins = false;
  else if (feature == "back-cover") o.backCover = 0, o.backCoverTray = 0, o.backCoverType.clear();
  else if (feature == "media-type") o.mediaType.clear();
  else if (feature == "first-type") o.firstType.clear();
  else if (feature == "rest-type") o.restType.clear();
  else if (feature == "alt-letterhead") o.altLetterhead = false;
  else if (feature == "first-page") o.firstPage = false;
  else if (feature == "trays") o.tray = 0, o.restTray = 0;
  else if (feature == "output-bin") o.outputBin = 0;
  else if (feature == "orientation") o.orientation = -1;
  else if (feature == "devmode-paper") o.devmodePaper = 0, o.paperWidth = 0, o.paperLength = 0;
  else if (feature == "devmode-landscape") o.devmodeLandscape = false;
  else if (feature == "resolution") o.resolution = 0;
  else if (feature == "devmode-carries") o.devmodeCarries = false;
  else if (feature.rfind("extra", 0) == 0) {
    // "extra1" gives index 1; a non-numeric suffix gives 0 through atoi, and an index past the end
    // removes nothing.
    const size_t index = static_cast<size_t>(std::atoi(feature.c_str() + 5));
    if (index < o.extra.size()) o.extra.erase(o.extra.begin() + static_cast<long>(index));
  }
  // Once copies are gone, the DEVMODE carries something only if duplex remains; with neither
  // copies nor duplex, the next line clears the flag as well.
  if (o.copies <= 1) o.devmodeCarries = o.devmodeCarries && o.duplex != 0;
  if (o.duplex == 0 && o.copies <= 1) o.devmodeCarries = false;
  return o;
}

// Papers 1, 0 and any other number are taken as Letter.
std::string JudgeOptions::JobPaper() const {
  switch (devmodePaper) {
    case 5: return "Legal";
    case 9: return "A4";
    case 256: return "Custom";
    default: return "Letter";
  }
}

double JudgeOptions::JobPaperWidth() const {
  // Tenths of a millimetre to points: 2159 * 72 / 254 = 612.
  if (devmodePaper == 256) return paperWidth * 72 / 254.0;
  return devmodePaper == 9 ? 4960 * 72.0 / 600 : 612;
}

double JudgeOptions::JobPaperHeight() const {
  if (devmodePaper == 256) return paperLength * 72 / 254.0;
  return devmodePaper == 9 ? 7016 * 72.0 / 600 : devmodePaper == 5 ? 1008 : 792;
}

int JudgeOptions::JobOrientation() const {
  // Normalises into 0 to 359: 450 gives 90 and -90 gives 270.
  if (orientation >= 0) return ((orientation % 360) + 360) % 360;
  // Without a half turn, a landscape DEVMODE turns the job by 90.
  return devmodeLandscape ? 90 : 0;
}

}  // namespace qvtest
