/*
 * Draws, writes, reads and shrinks the options of a judged print. Generate builds a JudgeOptions
 * from a JudgeRandom, Args turns it into the print command's words, and FromArgs reads such words
 * back into the same fields, so a case can be saved as a command line and replayed. Features names
 * each option that differs from its default, and Without clears one of them, so the shrinker can
 * drop features one at a time. devmodeCarries decides whether copies, collate and duplex travel as
 * "--devmode" fields (DevmodeSets) or as "--set" words. Unmodelled "--set" words are kept in extra
 * and carried through every step.
 */
#include "support/JudgeOptions.h"

#include <cstdlib>
#include <map>

namespace qvtest {

namespace {

// Folds only the ASCII capitals; every other byte, UTF-8 included, is left as it is.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

// Succeeds only when strtol consumes the whole text, so "12" gives 12, while "12x" or an empty
// text fails and leaves *value untouched.
bool Whole(const std::string& text, int* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == nullptr || *end != '\0') return false;
  *value = static_cast<int>(v);
  return true;
}

// A public field's value by number or by the name devmode --set takes.
int FieldValue(const std::string& field, const std::string& value) {
  int v = 0;
  if (Whole(value, &v)) return v;
  const std::string l = Lower(value);
  static const std::map<std::string, int> names = {{"portrait", 1}, {"landscape", 2}, {"simplex", 1},
                                                    {"vertical", 2}, {"horizontal", 3}, {"true", 1},
                                                    {"false", 0}};
  const auto found = names.find(l);
  (void)field;
  return found != names.end() ? found->second : -1;
}

// Lower-cases the name and drops a leading "dm", so "dmPaperSize" becomes "papersize"; names
// without "dm" pass through lower-cased.
std::string Field(std::string name) {
  name = Lower(name);
  if (name.rfind("dm", 0) == 0) name = name.substr(2);
  return name;
}

}  // namespace

// Each group of options is drawn only when its guard allows it, and later groups check what
// earlier ones chose, so the rules below hold for every generated case.
JudgeOptions JudgeOptions::Generate(JudgeRandom& r) {
  JudgeOptions o;
  // N-up is drawn only when Percent(45) comes out false; otherwise nup stays 1 with order 0 and no
  // borders.
  if (!r.Percent(45)) {
    static const std::vector<int> counts = {2, 4, 6, 9, 16};
    o.nup = r.Pick(counts);
    o.nupOrder = r.Between(0, 3);
    o.nupBorders = r.Percent(30) ? 1 : 0;
  }
  if (r.Percent(12)) {
    o.booklet = r.Between(1, 2);
    o.bookletOrder = r.Percent(50) ? 1 : 0;
    // A booklet keeps at most 4 pages a sheet: a drawn 9 or 16 falls back to 4.
    if (o.nup >= 9) o.nup = 4;
  }
  o.reverse = r.Percent(20);
  if (r.Percent(25)) {
    o.copies = r.Between(2, 3);
    o.collate = r.Percent(50);
    o.driverCopies = r.Percent(60);
  }
  // Generated duplex is only 2 or 3, never 1 (simplex).
  if (r.Percent(25)) o.duplex = r.Percent(65) ? 2 : 3;
  // The printer's manual duplex takes the job over on the straight paper
  // path; without it the duplex unit turns the sheets.
  if (o.duplex != 0 && o.booklet == 0 && r.Percent(25)) {
    // Manual duplex comes only with duplex and without a booklet, and the straight paper path only
    // with manual duplex.
    o.manualDuplex = true;
    o.straightPath = r.Percent(65);
  }
  if (r.Percent(15)) o.watermark = r.Between(1, 2);
  // Scale, and below it fit-to-paper, are drawn only when there is no booklet.
  if (o.booklet == 0 && r.Percent(12)) {
    static const std::vector<int> scales = {40, 50, 75, 90, 110, 150};
    o.scale = r.Pick(scales);
  }
  if (o.booklet == 0 && r.Percent(10)) {
    static const std::vector<int> papers = {1, 6, 23};
    o.fitPaper = r.Pick(papers);
    o.fitScale = r.Percent(50) ? 1 : 0;
  }
  // One draw chooses the group and a second chooses which flag, so a case gets at most one of
  // emulated and symmetrical margins.
  if (r.Percent(8)) (r.Percent(70) ? o.emulateMargins : o.symmetricMargins) = true;
  if (r.Percent(10)) o.backCover = 1;
  // Letterhead is drawn only for one page a sheet, with no booklet and no manual duplex.
  if (o.nup == 1 && o.booklet == 0 && !o.manualDuplex && r.Percent(8)) o.letterhead = r.Between(1, 3);
  if (r.Percent(8)) o.firstPage = true;
  if (r.Percent(25)) {
    static const std::vector<int> papers = {0, 1, 5, 9};
    o.devmodePaper = r.Pick(papers);
    o.devmodeLandscape = r.Percent(30);
    // The DEVMODE carries copies and duplex only when there is something to carry: more than one
    // copy, or duplex.
    o.devmodeCarries = (o.copies > 1 || o.duplex != 0) && r.Percent(50);
  }
  return o;
}

// Paper and orientation always go into the DEVMODE when set; copies, collate and duplex go in only
// when devmodeCarries is set. With paper 9, two collated copies and devmodeCarries, this gives
// "dmPaperSize=9", "dmCopies=2", "dmCollate=1".
std::vector<std::string> JudgeOptions::DevmodeSets() const {
  std::vector<std::string> sets;
  if (devmodePaper != 0) sets.push_back("dmPaperSize=" + std::to_string(devmodePaper));
  if (devmodeLandscape) sets.push_back("dmOrientation=landscape");
  if (devmodeCarries) {
    // The comma operator pushes both words under the one if.
    if (copies > 1) sets.push_back("dmCopies=" + std::to_string(copies)), sets.push_back(std::string("dmCollate=") + (collate ? "1" : "0"));
    if (duplex != 0) sets.push_back("dmDuplex=" + std::to_string(duplex));
  }
  return sets;
}

// The words follow the order of the fields. Copies, collate and duplex go out as "--set" only when
// the DEVMODE does not carry them, so each of them is written once. nup 4 with order 1 and no
// borders gives "--nup" "4,1,0".
std::vector<std::string> JudgeOptions::Args() const {
  std::vector<std::string> a;
  auto set = [&](const std::string& what) { a.push_back("--set"), a.push_back(what); };
  for (const std::string& field : DevmodeSets()) a.push_back("--devmode"), a.push_back(field);
  if (nup != 1 || nupOrder != 0 || nupBorders != 0)
    a.push_back("--nup"), a.push_back(std::to_string(nup) + "," + std::to_string(nupOrder) + "," + std::to_string(nupBorders));
  if (booklet != 0) {
    set("279=" + std::to_string(booklet));
    if (bookletOrder != 0) set("288=" + std::to_string(bookletOrder));
  }
  if (reverse) a.push_back("--reverse");
  // Mirrors DevmodeSets: with devmodeCarries the same fields went out as "--devmode" words above.
  if (!devmodeCarries) {
    if (copies > 1) set("dmCopies=" + std::to_string(copies)), set(std::string("dmCollate=") + (collate ? "1" : "0"));
    if (duplex != 0) set("dmDuplex=" + std::to_string(duplex));
  }
  if (driverCopies) a.push_back("--driver-copies");
  if (manualDuplex) a.push_back("--manual-duplex");
  if (straightPath) set("905=1");
  if (watermark != 0) a.push_back("--watermark"), a.push_back(watermark == 2 ? "QV,first" : "QV");
  if (scale != 100) set("269=" + std::to_string(scale));
  // Fit is written as three words (270 switch, 272 paper, 271 scale), which FromArgs maps back to
  // fitPaper and fitScale.
  if (fitPaper != 0) set("270=1"), set("272=" + std::to_string(fitPaper)), set("271=" + std::to_string(fitScale));
  if (emulateMargins) set("711=1");
  if (symmetricMargins) set("713=1");
  if (backCover != 0) set("920=" + std::to_string(backCover));
  // letterhead 1 is the media type; 2 is the alternative mode 1212 plus both letterhead types; 3
  // is the types alone. FromArgs reads these three forms back apart.
  if (letterhead == 1) a.push_back("--media-type"), a.push_back("Letterhead");
  if (letterhead == 2) set("1212=1");
  if (letterhead >= 2) set("261=Letterhead"), set("262=Letterhead");
  // The first-page trays 258=6 and 263=1 are the values FromArgs takes in silently; other values
  // of those ids stay in extra.
  if (firstPage) set("264=1"), set("258=6"), set("263=1");
  for (const std::string& e : extra) set(e);
  return a;
}

// Reads the words Args writes. An unknown or unjudged word writes a message to *error but reading
// goes on, so *error holds the last such message.
JudgeOptions JudgeOptions::FromArgs(const std::vector<std::string>& args, std::string* error) {
  JudgeOptions o;
  bool altLetterhead = false, letterheadTypes = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    // An option that ends the list sees an empty next; its ++i then steps past the end and the
    // loop stops.
    const std::string next = i + 1 < args.size() ? args[i + 1] : std::string();
    if (word == "--reverse") o.reverse = true;
    else if (word == "--driver-copies") o.driverCopies = true;
    else if (word == "--manual-duplex") o.manualDuplex = true;
    else if (word == "--nup") {
      ++i;
      // The parts default to 1,0,0, and at most three are read. A part that is not a number keeps
      // its default but still takes its slot: "4,,1" gives nup 4, order 0 and borders 1.
      int values[3] = {1, 0, 0}, n = 0;
      size_t from = 0;
      while (n < 3 && from <= next.size()) {
        const size_t comma = next.find(',', from);
        Whole(next.substr(from, comma == std::string::npos ? std::string::npos : comma - from), &values[n++]);
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
      o.nup = values[0], o.nupOrder = values[1], o.nupBorders = values[2];
    } else if (word == "--watermark") {
      ++i;
      // Any value containing ",first" means the first page only (2); every other value means every
      // page (1).
      o.watermark = next.find(",first") != std::string::npos ? 2 : 1;
    } else if (word == "--media-type") {
      ++i;
      if (next == "Letterhead") o.letterhead = 1;
      else if (error) *error = "--media-type " + next + " is not judged";
    } else if (word == "--set" || word == "--devmode") {
      ++i;
      const bool devmode = word == "--devmode";
      const size_t eq = next.find('=');
      // Split at the first '='. A word without '=' is all key with an empty value.
      const std::string key = next.substr(0, eq), value = eq == std::string::npos ? "" : next.substr(eq + 1);
      int id = 0, v = 0;
      const bool numeric = Whole(key, &id);
      const bool number = Whole(value, &v);
      // A key that is not a number is a DEVMODE field name. copies, collate and duplex land in the
      // same fields whether they come by "--set" or "--devmode", but only the "--devmode" form
      // marks them as carried. orientation and papersize are read only under "--devmode"; under
      // "--set" they go to extra.
      if (!numeric) {
        const std::string f = Field(key);
        const int fv = FieldValue(f, value);
        if (f == "copies") o.copies = fv;
        else if (f == "collate") o.collate = fv == 1;
        else if (f == "duplex") o.duplex = fv;
        else if (f == "orientation" && devmode) o.devmodeLandscape = fv == 2;
        else if (f == "papersize" && devmode) o.devmodePaper = fv;
        else if (devmode) {
          if (error) *error = "--devmode " + next + " is not judged";
        } else o.extra.push_back(next);
        if (devmode && (f == "copies" || f == "collate" || f == "duplex")) o.devmodeCarries = true;
        continue;
      }
      switch (id) {
        case 269: o.scale = v; break;
        // 270=1 changes nothing, because the fit is on whenever 272 gives a paper. 270=0 clears
        // fitPaper, but a later 272 sets it again, so the order of the words decides.
        case 270: if (v == 0) o.fitPaper = 0; break;
        case 271: o.fitScale = v; break;
        case 272: o.fitPaper = v; break;
        case 279: o.booklet = v; break;
        case 288: o.bookletOrder = v; break;
        case 711: o.emulateMargins = v == 1; break;
        case 713: o.symmetricMargins = v == 1; break;
        case 920: o.backCover = v; break;
        case 905: o.straightPath = v != 0; break;
        // 1212 is only noted here; whether it means letterhead mode 2 is decided after all words,
        // once the letterhead types are known.
        case 1212: altLetterhead = v == 1; break;
        case 261: case 262: letterheadTypes = value == "Letterhead"; if (!letterheadTypes) o.extra.push_back(next); break;
        case 264: o.firstPage = v == 1; break;
        // Only the tray values written for firstPage are absorbed; any other value of 258 or 263
        // is kept verbatim in extra.
        case 258: case 263: if (!(v == 6 && id == 258) && !(v == 1 && id == 263)) o.extra.push_back(next); break;
        default: o.extra.push_back(next); break;
      }
      (void)number;
    } else if (error) {
      *error = "\"" + word + "\" is no option the judge reads";
    }
  }
  // Letterhead types without "--media-type" become mode 2 when 1212=1 came with them, else mode 3.
  // A 1212=1 that did not end up in mode 2 goes back into extra, so Args writes it again.
  if (letterheadTypes && o.letterhead == 0) o.letterhead = altLetterhead ? 2 : 3;
  else if (altLetterhead) o.extra.push_back("1212=1");
  return o;
}

// One word per non-default option, in the order of Without's cases. Each extra word is named by
// its index at the time of the call: extra0, extra1 and so on.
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
  if (scale != 100) f.push_back("scale");
  if (fitPaper != 0) f.push_back("fit");
  if (emulateMargins) f.push_back("margins");
  if (symmetricMargins) f.push_back("symmetric");
  if (backCover != 0) f.push_back("back-cover");
  if (letterhead != 0) f.push_back("letterhead");
  if (firstPage) f.push_back("first-page");
  if (devmodePaper != 0) f.push_back("devmode-paper");
  if (devmodeLandscape) f.push_back("devmode-landscape");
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
  else if (feature == "watermark") o.watermark = 0;
  else if (feature == "scale") o.scale = 100;
  else if (feature == "fit") o.fitPaper = 0, o.fitScale = 0;
  else if (feature == "margins") o.emulateMargins = false;
  else if (feature == "symmetric") o.symmetricMargins = false;
  else if (feature == "back-cover") o.backCover = 0;
  else if (feature == "letterhead") o.letterhead = 0;
  else if (feature == "first-page") o.firstPage = false;
  else if (feature == "devmode-paper") o.devmodePaper = 0;
  else if (feature == "devmode-landscape") o.devmodeLandscape = false;
  else if (feature == "devmode-carries") o.devmodeCarries = false;
  else if (feature.rfind("extra", 0) == 0) {
    // The index is read after "extra", and "extra" alone reads as 0; an index out of range removes
    // nothing. Removing one extra shifts the ones after it, so Features must be asked again after
    // each removal.
    const size_t index = static_cast<size_t>(std::atoi(feature.c_str() + 5));
    if (index < o.extra.size()) o.extra.erase(o.extra.begin() + static_cast<long>(index));
  }
  // Keeps Generate's rule that devmodeCarries needs more than one copy or duplex: with at most one
  // copy the flag survives only while duplex is set.
  if (o.copies <= 1) o.devmodeCarries = o.devmodeCarries && o.duplex != 0;
  if (o.duplex == 0 && o.copies <= 1) o.devmodeCarries = false;
  return o;
}

// Papers 5 and 9 are Legal and A4; 0 (the printer's paper), 1 and any other id read as Letter.
std::string JudgeOptions::JobPaper() const {
  switch (devmodePaper) {
    case 5: return "Legal";
    case 9: return "A4";
    default: return "Letter";
  }
}

}  // namespace qvtest
