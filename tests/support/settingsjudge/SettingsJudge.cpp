#include "support/settingsjudge/SettingsJudge.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "host/Text.h"
#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "resources/ControlIds.h"
#include "resources/DialogIds.h"
#include "support/shared/ModuleExportTypes.h"
#include "support/settingsjudge/SettingsControls.h"
#include "support/settingsjudge/SettingsDamage.h"
#include "support/settingsjudge/SettingsKnownFaults.h"
#include "support/settingsjudge/SettingsLibraryFeatures.h"
#include "support/shared/StoredPrinterObject.h"
#include "win32/DevMode.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

namespace qvtest {

using namespace exports;
using Action = w32test::DialogAction;

namespace {

// The public fields an application's step names.
struct AppField {
  const char* name;
  size_t offset;
  uint32_t bit;
  int width;  // 2, 4 or 64 (a name)
};
constexpr AppField kAppFields[] = {
    {"orientation", 76, DM_ORIENTATION, 2},  {"papersize", 78, DM_PAPERSIZE, 2},   {"paperlength", 80, DM_PAPERLENGTH, 2},
    {"paperwidth", 82, DM_PAPERWIDTH, 2},    {"scale", 84, DM_SCALE, 2},           {"copies", 86, DM_COPIES, 2},
    {"source", 88, DM_DEFAULTSOURCE, 2},     {"quality", 90, DM_PRINTQUALITY, 2},  {"color", 92, DM_COLOR, 2},
    {"duplex", 94, DM_DUPLEX, 2},            {"yres", 96, DM_YRESOLUTION, 2},      {"ttoption", 98, DM_TTOPTION, 2},
    {"collate", 100, DM_COLLATE, 2},         {"formname", 102, DM_FORMNAME, 64},   {"icmmethod", 188, DM_ICMMETHOD, 4},
    {"icmintent", 192, DM_ICMINTENT, 4},     {"mediatype", 196, 0x2000000, 4},     {"dithertype", 200, 0x4000000, 4},
};
const AppField* FindAppField(const std::string& name) {
  for (const AppField& f : kAppFields)
    if (name == f.name) return &f;
  return nullptr;
}

// "#N": the N-th of a list of that many, wrapping; -1 when the word is not
// of that form or the list is empty.
int Place(const std::string& word, size_t count) {
  if (word.size() < 2 || word[0] != '#' || count == 0) return -1;
  return static_cast<int>(std::strtoul(word.c_str() + 1, nullptr, 10) % count);
}

std::u16string Trimmed(std::u16string text) {
  while (!text.empty() && text.front() == u' ') text.erase(text.begin());
  while (!text.empty() && text.back() == u' ') text.pop_back();
  return text;
}

bool Contains(const std::vector<std::u16string>& items, const std::u16string& text) {
  return std::find(items.begin(), items.end(), text) != items.end();
}

std::string List(const std::vector<std::u16string>& items) {
  std::string text;
  for (const std::u16string& item : items) text += (text.empty() ? "\"" : ", \"") + ToUtf8(item) + "\"";
  return text;
}

// What one control's change made of it: what it showed before and after
// the change, and on the sheet opened again.
struct Trip {
  bool enabled = false;
  std::u16string before, after, reopened, chosen;
  std::vector<std::u16string> items, reopenedItems;
};

// The user's change of the control to the value the step names.
std::vector<Action> ChangeTo(const SettingsControl& sc, const std::string& value, Trip* trip) {
  const SheetControl& c = sc.control;
  using Kind = SheetControl::Kind;
  switch (c.kind) {
    case Kind::kCheck:
      return {Action::SetCheck(c.id, value != "off")};
    case Kind::kRadio:
      return {Action::SetCheck(c.id, true)};
    case Kind::kCombo:
    case Kind::kList:
      return {Action::Inspect([c, value, trip](HWND window) {
        HWND control = GetDlgItem(window, c.id);
        const bool combo = c.kind == Kind::kCombo;
        const LRESULT count = SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        const int index = Place(value, count > 0 ? static_cast<size_t>(count) : 0);
        if (index < 0) return;
        SendMessageW(control, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(c.id, combo ? CBN_SELCHANGE : LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(control));
        const w32test::ControlState state = w32test::ControlStateOf(control);
        if (static_cast<size_t>(index) < state.items.size()) trip->chosen = state.items[static_cast<size_t>(index)];
      })};
    case Kind::kEdit:
      if (sc.typedName) return {Action::Focus(c.id), Action::Type(c.id, FromUtf8(value))};
      return {Action::Type(c.id, FromUtf8(value)), LeaveEdit(c.id)};
    default:
      return ChangeActions(c);
  }
}

// What the sheet shows: a page's controls read while it is open.

std::u16string Shown(HWND page, int id) { return ShownState(GetDlgItem(page, id)); }
std::vector<std::u16string> Items(HWND page, int id) { return w32test::ControlStateOf(GetDlgItem(page, id)).items; }
bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

// The dmFields bits of a choice's field.
uint32_t FieldBit(const std::string& field) {
  if (field == "dmPrintQuality") return DM_PRINTQUALITY | DM_YRESOLUTION;
  for (const AppField& f : kAppFields)
    if (PublicFieldName(f.offset) == field) return f.bit;
  return 0;
}

// The choice replaces an earlier one of the same field: the last one
// stands.
void Ask(std::vector<PublicChoice>* asked, const PublicChoice& choice) {
  asked->erase(std::remove_if(asked->begin(), asked->end(), [&](const PublicChoice& c) { return c.field == choice.field; }),
               asked->end());
  asked->push_back(choice);
}


// The paper source a job names for a tray the Paper page shows (the
// family's paper-source codes, the same in the three languages); -1 for a
// name the table does not hold, 7 for the automatic choice (which PCL 5e
// names 7, PCL XL by its default source 0 and PostScript not at all).
int SourceCode(const std::u16string& shown) {
  const std::string name = ToUtf8(Trimmed(shown));
  static const std::map<std::string, int> kCodes = {
      {"Tray 1", 4}, {"Tray 2", 1}, {"Tray 3", 5}, {"Tray 4", 8}, {"Envelope Feeder", 6}};
  const auto it = kCodes.find(name);
  if (it != kCodes.end()) return it->second;
  return name.compare(0, 4, "Auto") == 0 ? 7 : -1;
}

// The PJL OUTBIN texts that name an output bin the Destination page
// shows; empty for a name the table does not hold.
std::set<std::string> BinTexts(const std::u16string& shown) {
  const std::string name = ToUtf8(Trimmed(shown));
  if (name == "Top Bin (Face-Down)") return {"UPPER"};
  if (name == "Left Bin (Face-Up)") return {"LOWER", "OPTIONALOUTBIN1"};
  if (name == "Stapler Bin") return {"OPTIONALOUTBIN2", "OPTIONALOUTBIN7"};
  if (name == "Stacker Bin") return {"OPTIONALOUTBIN2"};
  if (name.compare(0, 8, "Mailbox ") == 0 && name.size() == 9 && name[8] >= '1' && name[8] <= '9')
    return {"OPTIONALOUTBIN" + std::to_string(name[8] - '0' + 1)};
  return {};
}

// The names the languages give the spooler's papers (PJL PAPER, the PCL 5e
// size code's paper, PCL XL's media size).
std::set<std::string> PaperNames(int paper) {
  switch (paper) {
    // The spooler's paper numbers.
    case 1: return {"LETTER"};
    case 5: return {"LEGAL"};
    case 9: return {"A4"};
    case 7: return {"EXECUTIVE"};
    case 11: return {"A5"};
    case 8: return {"A3"};
    case 3: case 4: return {"LEDGER", "TABLOID", "11X17"};
    case 20: return {"COM10"};
    case 27: return {"DL"};
    case 28: return {"C5"};
    case 37: return {"MONARCH"};
    case 13: return {"JISB5", "B5"};
    default: return {};
  }
}

std::string Listed(const std::set<std::string>& texts) {
  std::string all;
  for (const std::string& t : texts) all += (all.empty() ? "" : " or ") + t;
  return all;
}

}  // namespace

SettingsBytes& SettingsJudge::Current() {
  if (current_.empty()) world_.DocumentProperties(&current_, nullptr, DM_COPY);
  return current_;
}

void SettingsJudge::Add(SettingsFinding finding) {
  finding.step = step_;
  finding.after = after_;
  finding.codec = world_.codec();
  for (const SettingsFinding& f : findings_)
    if (f.kind == finding.kind && f.subject == finding.subject && f.after == finding.after) return;
  if (ExplainingFault(finding) == nullptr) stop_ = true;
  findings_.push_back(std::move(finding));
}

SettingsVerdict SettingsJudge::Judge(const SettingsSequence& sequence) {
  SettingsVerdict verdict;
  current_.clear();
  checked_.clear();
  findings_.clear();
  after_.clear();
  failure_.clear();
  stop_ = false;
  step_ = -1;
  SettingsSequence resolved = sequence;
  if (!world_.Start(sequence.codec, sequence.library, &verdict.error, FromUtf8(sequence.printer)) ||
      (!sequence.other.empty() && !world_.AddPrinter(FromUtf8(sequence.other), &verdict.error))) {
    world_.Stop();
    verdict.resolved = resolved.Text();
    return verdict;
  }
  if (!sequence.library.empty()) after_.insert("library");
  CheckHandedOut();
  if (!stop_ && !sequence.other.empty()) ConfigureOther(resolved.otherConfig);
  library_ = sequence.library;
  if (!stop_ && !sequence.library.empty()) CheckLibrary(library_);
  for (size_t i = 0; i < resolved.steps.size() && !stop_ && failure_.empty(); ++i) {
    step_ = static_cast<int>(i);
    Step(resolved.steps[i]);
    CheckHandedOut();
    verdict.stepsRun = static_cast<int>(i) + 1;
  }
  world_.Stop();
  verdict.findings = findings_;
  verdict.error = failure_;
  verdict.resolved = resolved.Text();
  return verdict;
}

void SettingsJudge::Step(SettingsStep& step) {
  // What the capabilities offer changes with the printer's state: a
  // DEVMODE checked before is checked again.
  if (step.verb == "device" || step.verb == "store" || step.verb == "reload") checked_.clear();
  if (step.verb == "new") {
    New();
  } else if (step.verb == "app") {
    App(step);
  } else if (step.verb == "private") {
    Private(step);
  } else if (step.verb == "doc" || step.verb == "device") {
    Sheet(step, step.verb == "device");
  } else if (step.verb == "store") {
    Store(step);
  } else if (step.verb == "print") {
    Print();
  } else if (step.verb == "look") {
    Look();
  } else if (step.verb == "reload") {
    std::string why;
    if (!world_.Reload(&why)) failure_ = why;
  } else if (step.verb == "hand") {
    Hand();
  } else if (step.verb == "upgrade") {
    Upgrade(step);
  } else if (step.verb == "relibrary") {
    Relibrary(step);
  }
}

void SettingsJudge::Relibrary(SettingsStep& step) {
  const size_t eq = step.words.empty() ? std::string::npos : step.words[0].find('=');
  if (eq == std::string::npos) return;
  const LibraryFeature changed{step.words[0].substr(0, eq), step.words[0].substr(eq + 1),
                               step.words.size() > 1 && step.words[1] == "locked"};
  // The administrator changes the library's tree (installs the library
  // first where the printer had none), and the printer is set up again.
  std::vector<LibraryFeature> library = library_;
  library.erase(std::remove_if(library.begin(), library.end(), [&](const LibraryFeature& f) { return f.path == changed.path; }),
                library.end());
  library.push_back(changed);
  if (!world_.ChangeLibrary(changed, library_.empty())) {
    failure_ = "cannot change the library";
    return;
  }
  library_ = library;
  after_.insert("library");
  after_.insert("relibrary");
  checked_.clear();
  if (!world_.SetUpAgain()) {
    Add({"refused", "DrvPrinterEvent", 0, "the printer's set-up after the library changed fails"});
    return;
  }
  CheckHandedOut();
  // Every feature of the library as it is now holds where the module keeps
  // it and where the user meets it, and is written back.
  if (!stop_) CheckLibrary(library_);
}

void SettingsJudge::Upgrade(SettingsStep& step) {
  const std::string from = step.Get("from");
  const bool portable = step.Get("groups") == "portable";
  // What the driver makes of the application's DEVMODE and of the
  // printer's before the upgrade, and what it offers.
  const SettingsBytes raw = Current();
  SettingsBytes appBefore, printerBefore, given = raw;
  if (world_.DocumentProperties(&appBefore, &given, DM_IN_BUFFER | DM_COPY) != 1 ||
      world_.DocumentProperties(&printerBefore, nullptr, DM_COPY) != 1)
    return;  // refused: a finding of other steps
  SettingsBytes forOffers = printerBefore;
  const SettingsOffers before = OffersFor(world_, &forOffers);
  CheckHandedOut();
  if (stop_) return;
  // The state the earlier driver left: the printer's DEVMODE with its
  // settings in the earlier layout, the stored groups in the portable form
  // (the application keeps the DEVMODE it has, in the earlier layout too
  // when the printer's is).
  SettingsBytes app = raw;
  if (from == "framing" || from == "lzw") {
    const SettingsBytes earlier = world_.InEarlierForm(world_.PrinterDevMode(), from == "lzw");
    if (!earlier.empty()) world_.StorePrinterDevMode(earlier);
    const SettingsBytes earlierApp = world_.InEarlierForm(raw, from == "lzw");
    if (!earlierApp.empty()) app = earlierApp;
    world_.TakeHandedOut();
  }
  if (portable) world_.StoreGroupsInPortableForm();
  after_.insert("upgrade");
  const BOOL answer = world_.UpgradePrinter();
  std::string why;
  if (!world_.Reload(&why)) {
    failure_ = why;
    return;
  }
  checked_.clear();
  // The printer keeps the DEVMODE it had, so the upgrade succeeds, and
  // nothing the earlier driver kept is lost: the printer's DEVMODE, the
  // application's taken now and the capabilities are what they were.
  if (answer != TRUE)
    Add({"upgrade", "DrvUpgradePrinter", 0, "DrvUpgradePrinter answers FALSE over the printer's own DEVMODE"});
  SettingsBytes printerAfter, appAfter, appGiven = app;
  if (world_.DocumentProperties(&printerAfter, nullptr, DM_COPY) != 1) {
    Add({"refused", "DrvDocumentProperties", 0, "DrvDocumentProperties gives no printer's DEVMODE after the upgrade"});
    return;
  }
  if (printerAfter != printerBefore)
    Add({"upgrade", "printer " + PublicFieldName(FirstDifferenceAt(printerBefore, printerAfter)), 0,
         "the printer's DEVMODE after the upgrade" + std::string(from.empty() ? "" : " from the " + from + " layout") +
             (portable ? " and the portable groups" : "") + " differs at " + FirstDifference(printerBefore, printerAfter)});
  if (world_.DocumentProperties(&appAfter, &appGiven, DM_IN_BUFFER | DM_COPY) != 1) {
    Add({"refused", "DrvDocumentProperties", 0, "DrvDocumentProperties refuses the application's DEVMODE after the upgrade"});
    return;
  }
  if (appAfter != appBefore)
    Add({"upgrade", "application " + PublicFieldName(FirstDifferenceAt(appBefore, appAfter)), 0,
         "the application's DEVMODE" + std::string(from.empty() ? "" : " in the " + from + " layout") +
             " taken after the upgrade differs from what it was before at " + FirstDifference(appBefore, appAfter)});
  SettingsBytes forOffersAfter = printerAfter;
  const SettingsOffers offers = OffersFor(world_, &forOffersAfter);
  if (offers.bins != before.bins || offers.papers != before.papers || offers.duplex != before.duplex ||
      offers.collate != before.collate || offers.resolutions != before.resolutions)
    Add({"upgrade", "capabilities", 0,
         "after the upgrade the capabilities offer " + OfferedText(offers, "dmDefaultSource") + ", " +
             OfferedText(offers, "dmDuplex") + ", " + OfferedText(offers, "dmCollate") + "; before " +
             OfferedText(before, "dmDefaultSource") + ", " + OfferedText(before, "dmDuplex") + ", " +
             OfferedText(before, "dmCollate")});
  // The application goes on with the DEVMODE it kept.
  current_ = app;
}

void SettingsJudge::ConfigureOther(std::vector<std::string>& config) {
  // The second printer's installed options, set on its Configure page as
  // an administrator sets them, one control a sheet ended with OK.
  world_.Use(1);
  for (std::string& word : config) {
    const size_t eq = word.find('=');
    const SettingsControl* sc = FindSettingsControl(word.substr(0, eq));
    if (eq == std::string::npos || sc == nullptr || !sc->device) {
      failure_ = "no such control of the device sheet: " + word;
      break;
    }
    const std::string value = word.substr(eq + 1);
    const SheetControl& c = sc->control;
    Trip trip;
    trip.enabled = true;
    std::vector<Action> act = ChangeTo(*sc, value, &trip);
    act.insert(act.end(), c.then.begin(), c.then.end());
    world_.DeviceSheet({{static_cast<UINT>(c.page), ScriptOnControl(c, act, c.closeWith, true)}}, true);
    if (!trip.chosen.empty()) word += "(" + ToUtf8(trip.chosen) + ")";
    CheckHandedOut();
    if (stop_) break;
  }
  world_.Use(0);
}

void SettingsJudge::Hand() {
  if (world_.PrinterCount() < 2) return;
  const SettingsBytes raw = Current();
  after_.insert("handed");
  world_.Use(1);
  // The second printer takes what it can do of the application's DEVMODE
  // and DevQueryPrintEx refuses, with the choice's reason, what it drops
  // (TakenNow); its sheets show and its job prints what it takes.
  static const char* const kLanguages[] = {"pcl5e", "pclxl", "postscript"};
  Print({kLanguages[static_cast<size_t>(std::max(step_, 0)) % 3]});
  if (!stop_) {
    SettingsBytes viaDocument, viaConversion, given = raw;
    if (world_.DocumentProperties(&viaDocument, &given, DM_IN_BUFFER | DM_COPY) != 1) {
      Add({"refused", "DrvDocumentProperties", 0, "the second printer's DrvDocumentProperties refuses the application's DEVMODE"});
    } else if (!world_.Convert(raw, &viaConversion)) {
      Add({"refused", "DrvConvertDevMode", 0, "the second printer's DrvConvertDevMode refuses the application's DEVMODE"});
    } else if (viaDocument != viaConversion) {
      Add({"paths-disagree", PublicFieldName(FirstDifferenceAt(viaDocument, viaConversion)), 0,
           "the application's DEVMODE handed to the second printer: DrvDocumentProperties and DrvConvertDevMode differ at " +
               FirstDifference(viaDocument, viaConversion)});
    } else {
      // What the second printer offers of the application's choices is
      // kept (unless its sheets take it back as the DEVMODE did).
      SettingsBytes asked = raw;
      const SettingsOffers offers = OffersFor(world_, &asked);
      const std::vector<std::u16string> paperNames = world_.Names(DC_PAPERNAMES, 64, &asked);
      const std::vector<std::u16string> binNames = world_.Names(DC_BINNAMES, 24, &asked);
      world_.TakeHandedOut();
      const std::vector<PublicChoice> taken = ChoicesOf(viaDocument);
      for (const PublicChoice& c : ChoicesOf(raw)) {
        if (!IsOffered(offers, c)) continue;
        const auto kept = std::find_if(taken.begin(), taken.end(), [&](const PublicChoice& t) { return t.field == c.field; });
        if (kept == taken.end() && c.field == "dmCollate" && c.value == DMCOLLATE_FALSE) continue;
        if (kept != taken.end() && kept->value == c.value && kept->second == c.second) continue;
        std::u16string name;
        const std::vector<int>& list = c.field == "dmPaperSize" ? offers.papers : offers.bins;
        const std::vector<std::u16string>& names = c.field == "dmPaperSize" ? paperNames : binNames;
        const auto at = std::find(list.begin(), list.end(), c.value);
        if (at != list.end() && static_cast<size_t>(at - list.begin()) < names.size())
          name = names[static_cast<size_t>(at - list.begin())];
        if (SheetsTakeBack(viaDocument, c, name)) continue;
        Add({"handed-dropped", c.field, c.value,
             "the application's DEVMODE asks for " + ChoiceText(c) + ", which the second printer offers (" +
                 OfferedText(offers, c.field) + "), and its DrvDocumentProperties hands out " +
                 (kept == taken.end() ? std::string("no such choice") : std::to_string(kept->value))});
        break;
      }
    }
  }
  CheckHandedOut();
  world_.Use(0);
}

void SettingsJudge::CheckHandedOut() {
  std::vector<HandedOut> handedOut = world_.TakeHandedOut();
  const int active = world_.active();
  for (const HandedOut& h : handedOut) {
    if (!checked_.insert(h.bytes).second) continue;
    std::vector<SettingsFinding> found;
    CheckValid(h, &found);
    const bool valid = std::none_of(found.begin(), found.end(), [](const SettingsFinding& f) { return f.kind == "invalid"; });
    // Checked by the printer it was handed out for.
    world_.Use(world_.IndexOf(h.printer));
    CheckFixedPoint(world_, h, &found);
    if (valid) CheckOffersAgree(world_, h, &found);
    world_.Use(active);
    world_.TakeHandedOut();  // the checks' own conversions
    for (SettingsFinding& f : found) Add(std::move(f));
    if (stop_) return;
  }
}

// ---- Steps ----

void SettingsJudge::New() {
  current_.clear();
  Current();
}

void SettingsJudge::App(SettingsStep& step) {
  SettingsBytes in = Current();
  const SettingsOffers offers = OffersFor(world_, &in);
  const bool basePrints = world_.Query(in, nullptr);
  std::vector<std::u16string> paperNames = world_.Names(DC_PAPERNAMES, 64, &in);
  const std::vector<std::u16string> binNames = world_.Names(DC_BINNAMES, 24, &in);
  world_.TakeHandedOut();
  std::vector<PublicChoice> asked;  // the choices of the capabilities' fields the step makes
  bool onlyChoices = true;
  for (std::string& word : step.words) {
    const size_t eq = word.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = word.substr(0, eq);
    std::string value = word.substr(eq + 1);
    if (key == "via" || key == "size" || key == "extra" || key == "version" || key == "fields" || key == "form") {
      if (key != "via") onlyChoices = false;
      continue;
    }
    if (key == "res") {
      const int place = Place(value, offers.resolutions.size());
      const std::pair<int, int> r = place >= 0 ? offers.resolutions[static_cast<size_t>(place)] : std::make_pair(600, 600);
      PutWord(in, 90, static_cast<uint16_t>(r.first));
      PutWord(in, 96, static_cast<uint16_t>(r.second));
      PutDword(in, 72, Dword(in, 72) | DM_PRINTQUALITY | DM_YRESOLUTION);
      Ask(&asked, {"dmPrintQuality", r.first, r.second});
      word = "res=" + std::to_string(r.first) + "x" + std::to_string(r.second);
      continue;
    }
    const AppField* field = FindAppField(key);
    if (field == nullptr) continue;
    if (field->width == 64) {
      const int place = Place(value, paperNames.size());
      const std::u16string name = place >= 0 ? paperNames[static_cast<size_t>(place)] : FromUtf8(value);
      for (size_t c = 0; c < 32; ++c) PutWord(in, field->offset + 2 * c, c < name.size() && c < 31 ? name[c] : 0);
      word = key + "=" + ToUtf8(name);
      onlyChoices = false;
    } else {
      int number = 0;
      const std::vector<int>* list = key == "source" ? &offers.bins : key == "papersize" ? &offers.papers : nullptr;
      const int place = list != nullptr ? Place(value, list->size()) : -1;
      if (place >= 0) {
        number = (*list)[static_cast<size_t>(place)];
        word = key + "=" + std::to_string(number);
      } else {
        number = static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
      }
      if (field->width == 4) PutDword(in, field->offset, static_cast<uint32_t>(number));
      else PutWord(in, field->offset, static_cast<uint16_t>(number));
      if (key == "orientation" || key == "papersize" || key == "copies" || key == "source" || key == "duplex" ||
          key == "collate") {
        Ask(&asked, {PublicFieldName(field->offset), number});
      } else {
        onlyChoices = false;
        // A quality or resolution of its own: the pair asked is no more.
        if (key == "quality" || key == "yres")
          asked.erase(std::remove_if(asked.begin(), asked.end(), [](const PublicChoice& c) { return c.field == "dmPrintQuality"; }),
                      asked.end());
      }
    }
    PutDword(in, 72, Dword(in, 72) | field->bit);
  }
  // An earlier DEVMODE: another version, a shorter public part, another
  // private part, or dmFields as the application has them.
  if (const std::string version = step.Get("version"); !version.empty())
    PutWord(in, 64, static_cast<uint16_t>(std::strtoul(version.c_str(), nullptr, 0)));
  if (const std::string fields = step.Get("fields"); !fields.empty())
    PutDword(in, 72, static_cast<uint32_t>(std::strtoul(fields.c_str(), nullptr, 0)));
  // A paper chosen by its form name alone, as NT applications choose
  // papers: no paper number, no size.
  const bool formAlone = step.Get("form") == "alone";
  if (formAlone) {
    PutDword(in, 72, (Dword(in, 72) & ~static_cast<uint32_t>(DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH)) | DM_FORMNAME);
    PutWord(in, 78, 0);
  }
  const std::string size = step.Get("size"), extra = step.Get("extra");
  if (!size.empty() || !extra.empty()) {
    const size_t publicSize = size.empty() ? 220 : std::min<size_t>(220, std::strtoul(size.c_str(), nullptr, 10));
    const size_t extraSize = extra.empty() ? 952 : std::min<size_t>(952, std::strtoul(extra.c_str(), nullptr, 10));
    SettingsBytes earlier(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(std::max<size_t>(publicSize, 76)));
    earlier.resize(publicSize < 76 ? 76 : publicSize);
    earlier.insert(earlier.end(), in.begin() + 220, in.begin() + 220 + static_cast<std::ptrdiff_t>(extraSize));
    PutWord(earlier, 68, static_cast<uint16_t>(publicSize));
    PutWord(earlier, 70, static_cast<uint16_t>(extraSize));
    in = earlier;
  }
  const std::string via = step.Get("via");
  const bool convert = via == "convert" || via == "convert-short";
  if (via == "convert-short") ShortConversion(in);
  SettingsBytes out;
  SettingsBytes given = in;
  const DWORD mode = DM_IN_BUFFER | DM_COPY | (via == "update" ? DM_UPDATE : 0);
  const bool taken = convert ? world_.Convert(in, &out) : world_.DocumentProperties(&out, &given, mode) == 1;
  if (!taken) {
    if (!convert) Add({"refused", "DrvDocumentProperties", 0, "DrvDocumentProperties refuses the application's DEVMODE"});
    return;
  }
  current_ = out;
  // dmFormName is a field from the 0x0400 layout on: an earlier DEVMODE
  // names no form, nor one whose dmSize ends before the field does.
  if (formAlone && Word(in, 64) >= 0x0400 && Word(in, 68) >= 102 + 64) CheckFormAlone(in, out, paperNames);
  CheckCustomSize(in, out, offers, paperNames);
  // What was offered is kept.
  const uint32_t fields = in.size() >= 76 ? Dword(in, 72) : 0;
  const bool whole = in.size() >= 220 && Word(in, 68) >= 220;
  for (const PublicChoice& c : asked) {
    if (!whole || !IsOffered(offers, c)) continue;
    const PublicChoice* kept = nullptr;
    const std::vector<PublicChoice> outChoices = ChoicesOf(out);
    for (const PublicChoice& o : outChoices)
      if (o.field == c.field) kept = &o;
    // A choice the application's dmFields leaves out is not asked for.
    if ((fields & FieldBit(c.field)) != FieldBit(c.field)) continue;
    // Without collation (DC_COLLATE 0) the module may drop DM_COLLATE: no
    // collation is what is left, and what collate=0 asks for.
    if (kept == nullptr && c.field == "dmCollate" && c.value == 0 && !offers.collate) continue;
    if (kept == nullptr || kept->value != c.value || kept->second != c.second) {
      // A choice the DEVMODE's other choices rule out is taken back as the
      // sheets take it back (a tray that does not take the paper).
      std::u16string name;
      const std::vector<int>* list = c.field == "dmPaperSize" ? &offers.papers : &offers.bins;
      const std::vector<std::u16string>& names = c.field == "dmPaperSize" ? paperNames : binNames;
      const auto at = std::find(list->begin(), list->end(), c.value);
      if (at != list->end() && static_cast<size_t>(at - list->begin()) < names.size())
        name = names[static_cast<size_t>(at - list->begin())];
      if (SheetsTakeBack(out, c, name)) continue;
      const std::string became = kept == nullptr ? "no such choice" : std::to_string(kept->value);
      Add({"offered-replaced", c.field, c.value,
           c.field + " " + std::to_string(c.value) + " is offered (" + OfferedText(offers, c.field) +
               "), and the DEVMODE handed out holds " + became});
      return;
    }
  }
  // The application's own DEVMODE, handed to a job as it is: refused for
  // a choice not offered, and, of offered choices only, printed.
  if (whole && Word(in, 70) == 952 && Word(in, 64) == 0x0401) {
    std::vector<PublicChoice> stands;
    for (const PublicChoice& c : asked)
      if ((fields & FieldBit(c.field)) == FieldBit(c.field)) stands.push_back(c);
    std::vector<SettingsFinding> found;
    CheckRefusedAsNotOffered(world_, in, offers, stands, basePrints && onlyChoices, &found);
    for (SettingsFinding& f : found) Add(std::move(f));
  }
  if (onlyChoices && whole && !asked.empty()) {
    bool allOffered = true;
    for (const PublicChoice& c : ChoicesOf(in)) allOffered = allOffered && IsOffered(offers, c);
    std::u16string reason;
    if (allOffered && !world_.Query(in, &reason)) {
      const std::string field = ReasonField(reason);
      int value = 0;
      for (const PublicChoice& c : asked)
        if (c.field == field) value = c.value;
      Add({"offered-refused", field, value,
           "the application's DEVMODE of offered choices is refused by DevQueryPrintEx: \"" + ToUtf8(reason) + "\""});
    }
  }
}

void SettingsJudge::ShortConversion(const SettingsBytes& in) {
  // Output buffers too short for the driver's DEVMODE: refused, the size
  // needed told, nothing written past what was given (for a DEVMODE the
  // driver converts at all).
  SettingsBytes whole;
  if (!world_.Convert(in, &whole)) {
    world_.TakeHandedOut();
    return;
  }
  for (const LONG given : {LONG{0}, LONG{220}, LONG{1171}}) {
    const SettingsWorld::ShortConversion c = world_.ConvertShort(in, given);
    if (c.answer || c.needed != static_cast<LONG>(SettingsWorld::kDevModeSize) || c.overrun)
      Add({"short-buffer", "DrvConvertDevMode", static_cast<int>(given),
           "DrvConvertDevMode into " + std::to_string(given) + " bytes answers " + (c.answer ? "TRUE" : "FALSE") +
               ", says " + std::to_string(c.needed) + " bytes are needed (error " + std::to_string(c.error) + ")" +
               (c.overrun ? " and writes past the buffer" : "")});
  }
  world_.TakeHandedOut();
}

void SettingsJudge::CheckFormAlone(const SettingsBytes& in, const SettingsBytes& out,
                                   const std::vector<std::u16string>& paperNames) {
  std::u16string form;
  for (size_t c = 0; c < 32 && Word(in, 102 + 2 * c) != 0; ++c) form.push_back(static_cast<char16_t>(Word(in, 102 + 2 * c)));
  SettingsBytes asked = in;
  const std::vector<int> papers = world_.Words(DC_PAPERS, &asked);
  std::u16string reason;
  const bool prints = world_.Query(in, &reason);
  world_.TakeHandedOut();
  size_t at = paperNames.size();
  for (size_t i = 0; i < paperNames.size(); ++i)
    if (Trimmed(paperNames[i]) == form) at = i;
  // The custom size has no size without its fields: not judged by name.
  if (at < papers.size() && papers[at] == DMPAPER_USER) return;
  if (at < paperNames.size() && at < papers.size()) {
    // A form the printer offers prints on that paper.
    if ((Dword(out, 72) & DM_PAPERSIZE) && Short(out, 78) != papers[at])
      Add({"form-name", ToUtf8(form), papers[at],
           "the application asks for the form \"" + ToUtf8(form) + "\" (paper " + std::to_string(papers[at]) +
               ") by name alone, and the DEVMODE handed out holds paper " + std::to_string(Short(out, 78))});
    if (!prints && ReasonField(reason) == "dmPaperSize")
      Add({"form-name", ToUtf8(form), papers[at],
           "the application asks for the offered form \"" + ToUtf8(form) + "\" by name alone, and DevQueryPrintEx refuses it: \"" +
               ToUtf8(reason) + "\""});
  } else if (!form.empty() && prints) {
    // One it does not offer is refused as its number is.
    Add({"form-name", ToUtf8(form), 0,
         "the application asks for the form \"" + ToUtf8(form) + "\", which DC_PAPERNAMES does not offer, by name alone, and "
         "DevQueryPrintEx lets it print"});
  }
}

void SettingsJudge::CheckCustomSize(const SettingsBytes& in, const SettingsBytes& out, const SettingsOffers& offers,
                                    const std::vector<std::u16string>& paperNames) {
  const uint32_t fields = Dword(in, 72);
  if (in.size() < 220 || Word(in, 68) < 220 || !(fields & DM_PAPERSIZE) || Short(in, 78) != DMPAPER_USER ||
      (fields & (DM_PAPERWIDTH | DM_PAPERLENGTH)) != (DM_PAPERWIDTH | DM_PAPERLENGTH))
    return;
  // A form name beside the size that names no paper the printer offers is
  // refused on its own, with the paper's message: the size is not judged.
  if (fields & DM_FORMNAME) {
    std::u16string form;
    for (size_t c = 0; c < 32 && Word(in, 102 + 2 * c) != 0; ++c) form.push_back(static_cast<char16_t>(Word(in, 102 + 2 * c)));
    if (!form.empty() && std::none_of(paperNames.begin(), paperNames.end(),
                                      [&](const std::u16string& n) { return Trimmed(n) == form; }))
      return;
  }
  if (std::find(offers.papers.begin(), offers.papers.end(), DMPAPER_USER) == offers.papers.end()) return;
  SettingsBytes asked = in;
  const uint32_t least = static_cast<uint32_t>(world_.Capability(DC_MINEXTENT, &asked));
  const uint32_t most = static_cast<uint32_t>(world_.Capability(DC_MAXEXTENT, &asked));
  std::u16string reason;
  const bool prints = world_.Query(in, &reason);
  world_.TakeHandedOut();
  const int width = Short(in, 82), length = Short(in, 80);
  const bool within = width >= static_cast<int>(least & 0xFFFF) && width <= static_cast<int>(most & 0xFFFF) &&
                      length >= static_cast<int>(least >> 16) && length <= static_cast<int>(most >> 16);
  const std::string size = std::to_string(width) + " x " + std::to_string(length);
  const std::string extents = " (DC_MINEXTENT " + std::to_string(least & 0xFFFF) + " x " + std::to_string(least >> 16) +
                              ", DC_MAXEXTENT " + std::to_string(most & 0xFFFF) + " x " + std::to_string(most >> 16) + ")";
  const bool kept = (Dword(out, 72) & DM_PAPERSIZE) && Short(out, 78) == DMPAPER_USER && std::abs(Short(out, 82) - width) <= 1 &&
                    std::abs(Short(out, 80) - length) <= 1;
  if (!within && kept)
    Add({"custom-size", "outside the extents", width, "a custom size of " + size + " outside the extents" + extents + " is kept"});
  if (!within && prints)
    Add({"custom-size", "outside the extents", width,
         "a custom size of " + size + " outside the extents" + extents + ", and DevQueryPrintEx lets it print"});
  if (within && !prints && ReasonField(reason) == "dmPaperSize")
    Add({"custom-size", "within the extents", width,
         "a custom size of " + size + " within the extents" + extents + ", and DevQueryPrintEx refuses it: \"" + ToUtf8(reason) + "\""});
}

void SettingsJudge::Private(SettingsStep& step) {
  if (step.words.empty()) return;
  std::string& word = step.words.front();
  const size_t eq = word.find('=');
  if (eq == std::string::npos) return;
  int32_t id = 0;
  if (word[0] == '#') {
    const std::vector<int32_t> ids = world_.PrivateSettingIds(Current());
    const int place = Place(word.substr(0, eq), ids.size());
    if (place < 0) return;
    id = ids[static_cast<size_t>(place)];
  } else {
    id = static_cast<int32_t>(std::strtol(word.c_str(), nullptr, 10));
  }
  const int16_t value = static_cast<int16_t>(std::strtol(word.c_str() + eq + 1, nullptr, 10));
  word = std::to_string(id) + "=" + std::to_string(value);
  SettingsBytes in = world_.WithPrivateSetting(Current(), id, value);
  if (in.empty()) return;
  after_.insert("private");
  SettingsBytes out;
  if (world_.DocumentProperties(&out, &in, DM_IN_BUFFER | DM_COPY) != 1) {
    Add({"refused", "DrvDocumentProperties", id, "DrvDocumentProperties refuses the driver's own DEVMODE"});
    return;
  }
  current_ = out;
}

void SettingsJudge::Sheet(SettingsStep& step, bool device) {
  if (step.words.size() < 3) return;
  const SettingsControl* sc = FindSettingsControl(step.words[0]);
  if (sc == nullptr || sc->device != device) {
    failure_ = "no such control: " + step.words[0];
    return;
  }
  const std::string& value = step.words[1];
  const bool ok = step.words[2] == "ok";
  const SheetControl& c = sc->control;
  Trip trip;
  std::vector<Action> act = {Action::Inspect([&](HWND window) {
    trip.enabled = IsUsable(window, c.id);
    trip.before = ShownValue(window, c);
  })};
  for (Action a : ChangeTo(*sc, value, &trip)) {
    if (a.kind == Action::kInspect) a.inspect = [&trip, f = a.inspect](HWND window) {
      if (trip.enabled) f(window);
    };
    act.push_back(a);
  }
  act.insert(act.end(), c.then.begin(), c.then.end());
  act.push_back(Action::Inspect([&](HWND window) {
    trip.after = ShownValue(window, c);
    trip.items = w32test::ControlStateOf(GetDlgItem(window, c.id)).items;
  }));
  const size_t messages = world_.MessageCount();
  std::map<UINT, std::vector<Action>> change{{static_cast<UINT>(c.page), ScriptOnControl(c, act, c.closeWith, true)}};
  if (device) {
    world_.DeviceSheet(change, ok);
    if (ok && trip.enabled && sc->name.compare(0, 6, "forms.") == 0) after_.insert("forms");
  } else {
    SettingsBytes in = Current(), out;
    if (world_.DocumentSheet(&in, change, ok, &out) == 1) current_ = out;
  }
  const bool told = world_.MessageCount() != messages;
  if (!trip.chosen.empty()) step.words[1] = value + "(" + ToUtf8(trip.chosen) + ")";
  // The application goes on before the judge's own checks take any
  // DEVMODE through the module.
  if (device && ok) {
    after_.insert("device");
    CarryOn();
  }
  CheckHandedOut();
  if (stop_ || !trip.enabled) return;

  // The sheet opened again, by the module as it is: a module that is let go
  // and loaded again is a step of its own.
  std::vector<Action> read = {Action::Inspect([&](HWND window) {
    trip.reopened = ShownValue(window, c);
    trip.reopenedItems = w32test::ControlStateOf(GetDlgItem(window, c.id)).items;
  })};
  std::map<UINT, std::vector<Action>> reopen;
  if (sc->listedOn != 0) {
    reopen[static_cast<UINT>(c.page)] = {Action::Inspect([&](HWND page) { trip.reopenedItems = Items(page, sc->listedOn); })};
  } else {
    reopen[static_cast<UINT>(c.page)] = ScriptOnControl(c, read, IDCANCEL, false);
  }
  if (device) {
    world_.DeviceSheet(reopen, false);
  } else {
    SettingsBytes in = Current(), out;
    world_.DocumentSheet(&in, reopen, false, &out);
  }
  world_.TakeHandedOut();
  const std::string typed = c.kind == SheetControl::Kind::kEdit ? value : std::string();
  SettingsFinding f{"sheet-lost", sc->name, 0, "", typed};
  if (ok) {
    if (sc->typedName || sc->listedOn != 0) {
      if (!Contains(trip.reopenedItems, Trimmed(FromUtf8(value))) && !told) {
        f.detail = "the sheet opened again does not list \"" + value + "\": " + List(trip.reopenedItems);
        Add(f);
      }
    } else if (ToUtf8(trip.reopened) != ToUtf8(trip.after) && !told) {
      f.detail = "set to \"" + ToUtf8(trip.after) + "\" (was \"" + ToUtf8(trip.before) + "\"), OK, opened again it shows \"" +
                 ToUtf8(trip.reopened) + "\"";
      Add(f);
    }
  } else if (c.then.empty() && sc->listedOn == 0 && c.kind != SheetControl::Kind::kClick &&
             ToUtf8(trip.reopened) != ToUtf8(trip.before)) {
    f.kind = "cancel-kept";
    f.detail = "set to \"" + ToUtf8(trip.after) + "\" and cancelled, opened again it shows \"" + ToUtf8(trip.reopened) +
               "\", not \"" + ToUtf8(trip.before) + "\"";
    Add(f);
  }
}

void SettingsJudge::CarryOn() {
  const SettingsBytes app = Current();
  SettingsBytes viaDocument, viaConversion, given = app;
  if (world_.DocumentProperties(&viaDocument, &given, DM_IN_BUFFER | DM_COPY) != 1) {
    Add({"refused", "DrvDocumentProperties", 0, "DrvDocumentProperties refuses the application's DEVMODE"});
    return;
  }
  if (!world_.Convert(app, &viaConversion)) {
    Add({"refused", "DrvConvertDevMode", 0, "DrvConvertDevMode refuses the application's DEVMODE"});
    return;
  }
  // Both exports take the DEVMODE against the printer as it is now.
  if (viaDocument != viaConversion)
    Add({"paths-disagree", PublicFieldName(FirstDifferenceAt(viaDocument, viaConversion)), 0,
         "the application's DEVMODE taken after the device sheet: DrvDocumentProperties and DrvConvertDevMode differ at " +
             FirstDifference(viaDocument, viaConversion)});
  CheckHandedOut();
  if (stop_) return;
  // One language a step, in turn, keeps the step's cost near a look's.
  static const char* const kLanguages[] = {"pcl5e", "pclxl", "postscript"};
  Print({kLanguages[static_cast<size_t>(std::max(step_, 0)) % 3]});
}

void SettingsJudge::Store(SettingsStep& step) {
  const std::string kind = step.words.empty() ? "" : step.words[0];
  const uint32_t number = step.words.size() > 1 ? static_cast<uint32_t>(std::strtoul(step.words[1].c_str(), nullptr, 10)) : 0;
  std::string what;
  SettingsBytes damaged = DamageDevMode(world_.PrinterDevMode(), kind, number, &what);
  if (damaged.empty()) return;
  if (!world_.StorePrinterDevMode(damaged)) return;
  after_.insert("damaged");
  // A new document starts from what the module makes of it, and the
  // driver's defaults are asked for.
  current_.clear();
  Current();
  SettingsBytes defaults;
  world_.DriverDefaults(&defaults);
}

SettingsBytes SettingsJudge::TakenNow(const SettingsBytes& dm) {
  SettingsBytes now, given = dm;
  if (world_.DocumentProperties(&now, &given, DM_IN_BUFFER | DM_COPY) != 1) return dm;  // refused: a finding of its own
  CheckHandedOut();
  const std::vector<PublicChoice> asked = ChoicesOf(dm), taken = ChoicesOf(now);
  std::vector<PublicChoice> changed;
  for (const PublicChoice& c : asked) {
    const auto kept = std::find_if(taken.begin(), taken.end(), [&](const PublicChoice& t) { return t.field == c.field; });
    // A DEVMODE without the collation field asks for none (the driver
    // leaves it out on a printer that does not collate): no collation
    // asked is no collation kept.
    if (kept == taken.end() && c.field == "dmCollate" && c.value == DMCOLLATE_FALSE) continue;
    if (kept == taken.end() || kept->value != c.value || kept->second != c.second) changed.push_back(c);
  }
  if (changed.empty()) return now;
  std::u16string reason;
  const bool prints = world_.Query(dm, &reason);
  const std::string field = prints ? std::string() : ReasonField(reason);
  const bool named = std::any_of(changed.begin(), changed.end(), [&](const PublicChoice& c) { return c.field == field; });
  if (prints || (!named && field != "DEVMODE")) {
    const PublicChoice& c = changed.front();
    Add({"taken-silently", c.field, c.value,
         "the application's DEVMODE asks for " + ChoiceText(c) + ", which the driver no longer takes; DevQueryPrintEx " +
             (prints ? std::string("lets it print") : "refuses it for another reason: \"" + ToUtf8(reason) + "\"")});
  }
  return now;
}

void SettingsJudge::Print(std::vector<std::string> languages) {
  if (languages.empty()) languages = {"pcl5e", "pclxl", "postscript"};
  // The job, given the application's DEVMODE, prints what the driver
  // takes of it now, as the sheets opened on it show.
  const SettingsBytes raw = Current();
  const SettingsBytes dm = TakenNow(raw);
  const SettingsSheetLook look = LookAtSheets(raw);
  if (!look.seen || !look.deviceSeen) {
    Add({"disagree", "sheets", 0, "the sheets did not open"});
    return;
  }
  world_.TakeHandedOut();
  for (const std::string& language : languages) {
    const PrintedJob job = world_.Print(raw, language);
    // For a person looking into a finding: each job, as PREFIX.STEP.LANGUAGE.
    if (const char* prefix = std::getenv("QV_SETTINGS_JOBS"); prefix != nullptr && *prefix != '\0') {
      if (FILE* f = std::fopen((std::string(prefix) + "." + std::to_string(step_ + 1) + "." + language).c_str(), "wb")) {
        std::fwrite(job.bytes.data(), 1, job.bytes.size(), f);
        std::fclose(f);
      }
    }
    if (job.status != 0) {
      Add({"job", language, job.status, std::string("the job does not print: ") + job.message});
      return;
    }
    const SettingsJob read = SettingsJob::Read(language, job.bytes);
    if (!read.problem.empty()) {
      Add({"job", language, 0, "the job cannot be read: " + read.problem});
      return;
    }
    CheckJob(language, read, dm, look);
  }
}


void SettingsJudge::CheckJob(const std::string& language, const SettingsJob& job, const SettingsBytes& dm,
                             const SettingsSheetLook& look) {
  auto found = [&](const std::string& what, int value, const std::string& detail) {
    Add({"job", language + " " + what, value, detail});
  };
  const SettingsJobSide& first = job.sides.front();
  const uint32_t fields = Dword(dm, 72);
  SettingsBytes forDm = dm;
  const SettingsOffers offers = OffersFor(world_, &forDm);
  const bool staples = world_.Capability(DC_STAPLE, &forDm) == 1;
  world_.TakeHandedOut();

  // What turns the sheet: a booklet or several pages a sheet.
  const bool booklet = !look.booklet.empty() && Trimmed(look.booklet) != u"Off";
  const bool severalUp = !look.pagesPerSheet.empty() && ToUtf8(look.pagesPerSheet) != "1";
  const bool sheetIsPage = !booklet && !severalUp;

  // Copies, and who collates them: with collation, the printer (the PJL
  // quantity), each page once a side.
  const int copies = (fields & DM_COPIES) ? Short(dm, 86) : 1;
  const std::string qty = job.Pjl("QTY").empty() ? job.Pjl("COPIES") : job.Pjl("QTY");
  const int pjlCopies = qty.empty() ? 1 : std::atoi(qty.c_str());
  const int asked = std::max(pjlCopies, first.copies);
  if (asked != copies)
    found("copies", asked, "the DEVMODE asks for " + std::to_string(copies) + " copies, the job for " + std::to_string(asked));
  const bool collated = (fields & DM_COLLATE) && Short(dm, 100) == DMCOLLATE_TRUE && offers.collate && copies > 1;
  if (collated && first.copies != 1)
    found("collation", first.copies,
          "the DEVMODE asks for " + std::to_string(copies) + " collated copies, and the job prints each page " +
              std::to_string(first.copies) + " times over");

  // Duplex and binding, in the settings' terms: 0 none, 1 short edge, 2
  // long edge (landscape turns the edge).
  const bool landscape = (fields & DM_ORIENTATION) && Short(dm, 76) == DMORIENT_LANDSCAPE;
  int duplex = 0;
  if ((fields & DM_DUPLEX) && Short(dm, 94) == DMDUP_VERTICAL) duplex = landscape ? 1 : 2;
  if ((fields & DM_DUPLEX) && Short(dm, 94) == DMDUP_HORIZONTAL) duplex = landscape ? 2 : 1;
  // A booklet the sheets do not show, in the settings the job's print path
  // works with, named in the finding for a person (and the known faults).
  auto bookletHeld = [&]() -> std::string {
    SettingsBytes held = dm;
    std::unique_ptr<MPersistentObject> settings = world_.JobSettings(&held);
    const int32_t value = settings != nullptr ? GSettingQuery::NumberOr(settings.get(), GFeatureIds::kBookletPrintingChoice, 0) : 0;
    return value != 0 ? " (the settings hold booklet " + std::to_string(value) + ")" : "";
  };
  if (sheetIsPage && first.duplex != duplex)
    found("duplex", first.duplex,
          "the DEVMODE asks for duplex " + std::to_string(duplex) + ", the job's first side for " + std::to_string(first.duplex) +
              bookletHeld());
  if (!sheetIsPage && booklet && first.duplex == 0)
    found("booklet", 0, "the Finishing page's booklet is \"" + ToUtf8(look.booklet) + "\", and the job prints one-sided");
  // A booklet prints on the sheet its label names ("Legal (Left Binding)"),
  // a portrait document's pages side by side on landscape sides.
  if (booklet) {
    const std::string label = ToUtf8(Trimmed(look.booklet));
    const std::string sheet = label.substr(0, label.find(" ("));
    static const std::map<std::string, int> kSheets = {{"Letter", 1}, {"Legal", 5}, {"A4", 9}, {"A3", 8}, {"11x17", 3}};
    const auto at = kSheets.find(sheet);
    const std::set<std::string> names = at != kSheets.end() ? PaperNames(at->second) : std::set<std::string>();
    const std::string pjlPaper = job.Pjl("PAPER");
    if (!names.empty() && ((!pjlPaper.empty() && names.count(pjlPaper) == 0) ||
                           (!first.paper.empty() && names.count(first.paper) == 0)))
      found("booklet paper", 0,
            "the Finishing page's booklet is \"" + label + "\", and the job prints on " +
                (pjlPaper.empty() ? first.paper : pjlPaper) + bookletHeld());
    if (!landscape && !look.rotated && first.orientation >= 0 && language != "postscript" && first.orientation != 1 &&
        first.orientation != 3)
      found("booklet", first.orientation,
            "the Finishing page's booklet is \"" + label + "\", and the portrait document's first side is not landscape" +
                bookletHeld());
  }
  // A one-page document is one side; printed two-sided (in reverse order,
  // say), its sheet's blank back side may go with it.
  if (!booklet && job.sides.size() > (first.duplex != 0 ? 2u : 1u))
    found("booklet", static_cast<int>(job.sides.size()),
          "the Finishing page's booklet is \"" + ToUtf8(look.booklet) + "\", and a one-page document prints " +
              std::to_string(job.sides.size()) + " sides");

  // Orientation: portrait 0, landscape 1, landscape turned over 3 (as the
  // Basics page's "Rotate 180" turns it).
  if (sheetIsPage && first.orientation >= 0 && language != "postscript") {
    const int orientation = landscape ? (look.rotated ? 3 : 1) : (look.rotated ? 2 : 0);
    if (first.orientation != orientation)
      found("orientation", first.orientation,
            "the DEVMODE is " + std::string(landscape ? "landscape" : "portrait") + (look.rotated ? " turned over" : "") +
                ", the job's orientation is " + std::to_string(first.orientation) + ", not " + std::to_string(orientation) +
                bookletHeld());
  }

  // The paper: by name (PJL, PCL 5e, PCL XL) or by size (PostScript,
  // against DC_PAPERSIZE), unless the Effects page prints the document on
  // another paper or a booklet takes one of its own.
  const int paper = (fields & DM_PAPERSIZE) ? Short(dm, 78) : 0;
  if (paper > 0 && !look.fit && !booklet) {
    const std::set<std::string> names = PaperNames(paper);
    const std::string pjlPaper = job.Pjl("PAPER");
    if (!names.empty() && !pjlPaper.empty() && names.count(pjlPaper) == 0)
      found("paper", paper, "the DEVMODE's paper is " + std::to_string(paper) + " (" + Listed(names) + "), the job's PJL says PAPER=" + pjlPaper +
                                bookletHeld());
    if (!names.empty() && !first.paper.empty() && first.paper != "CUSTOM" && names.count(first.paper) == 0)
      found("paper", paper, "the DEVMODE's paper is " + std::to_string(paper) + " (" + Listed(names) + "), the job's page is " + first.paper +
                                bookletHeld());
    if (first.widthPoints > 0 && paper != DMPAPER_USER) {
      const auto at = std::find(offers.papers.begin(), offers.papers.end(), paper);
      SettingsBytes sizes = dm;
      std::vector<uint8_t> output(offers.papers.size() * 8 + 8, 0);
      const LONG count = world_.Capability(DC_PAPERSIZE, &sizes, &output);
      world_.TakeHandedOut();
      if (at != offers.papers.end() && count == static_cast<LONG>(offers.papers.size())) {
        const size_t i = static_cast<size_t>(at - offers.papers.begin());
        auto dword = [&](size_t o) { return static_cast<int>(output[o] | output[o + 1] << 8 | output[o + 2] << 16 | output[o + 3] << 24); };
        // DC_PAPERSIZE in tenths of a millimetre, the job in points.
        const int w = static_cast<int>(dword(i * 8) * 72.0 / 254.0 + 0.5), h = static_cast<int>(dword(i * 8 + 4) * 72.0 / 254.0 + 0.5);
        const bool same = (std::abs(first.widthPoints - w) <= 2 && std::abs(first.heightPoints - h) <= 2) ||
                          (std::abs(first.widthPoints - h) <= 2 && std::abs(first.heightPoints - w) <= 2);
        if (!same)
          found("paper size", paper,
                "DC_PAPERSIZE gives paper " + std::to_string(paper) + " " + std::to_string(w) + " x " + std::to_string(h) +
                    " points, the job's page is " + std::to_string(first.widthPoints) + " x " + std::to_string(first.heightPoints) +
                    bookletHeld());
      }
    }
  }

  // The tray the Paper page shows.
  const int source = SourceCode(look.source);
  const bool automaticSource = source == 7 && (first.source == 7 || first.source == 0);
  if (source > 0 && first.source >= 0 && first.source != source && !automaticSource)
    found("tray", first.source,
          "the Paper page's source is \"" + ToUtf8(look.source) + "\" (code " + std::to_string(source) +
              "), the job's is " + std::to_string(first.source));
  if (source > 0 && source != 7 && first.source < 0)
    found("tray", 0, "the Paper page's source is \"" + ToUtf8(look.source) + "\", the job names no paper source");

  // The output bin the Destination page shows.
  const std::set<std::string> bins = BinTexts(look.bin);
  const std::string outbin = job.Pjl("OUTBIN");
  if (!bins.empty() && bins.count(outbin) == 0)
    found("output bin", 0, "the Destination page's bin is \"" + ToUtf8(look.bin) + "\" (" + Listed(bins) + "), the job says OUTBIN=" + outbin);

  // The media type the Paper page shows (its name as the printer's, told
  // apart by letters alone); the automatic choice names none.
  auto letters = [](const std::string& text) {
    std::string kept;
    for (char c : text)
      if (c != ' ' && c != '-') kept.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return kept;
  };
  const std::string type = letters(ToUtf8(look.mediaType));
  const bool automatic = type.empty() || type.compare(0, 4, "AUTO") == 0 || type == "UNSPECIFIED";
  const std::string jobType = letters(first.mediaType);
  if (automatic ? !jobType.empty() : jobType != type)
    found("media type", 0, "the Paper page's type is \"" + ToUtf8(look.mediaType) + "\", the job's is \"" + first.mediaType + "\"");

  // The resolution the DEVMODE asks for: the PJL's and the stream's.
  if ((fields & DM_PRINTQUALITY) && Short(dm, 90) > 0) {
    const int resolution = Short(dm, 90);
    const std::string pjlResolution = job.Pjl("RESOLUTION");
    if (pjlResolution != std::to_string(resolution))
      found("resolution", resolution, "the DEVMODE asks for " + std::to_string(resolution) + " dpi, the job's PJL says RESOLUTION=" + pjlResolution);
    if (job.resolution != 0 && job.resolution != resolution)
      found("resolution", job.resolution,
            "the DEVMODE asks for " + std::to_string(resolution) + " dpi, the job draws at " + std::to_string(job.resolution));
  }

  // Stapling, as the Finishing page shows it (and only with a stapler).
  const bool stapled = job.Pjl("FINISH") == "STAPLE" || job.Pjl("PROCESSINGTYPE") == "\"STAPLING\"";
  if (stapled && !staples) found("staple", 1, "DC_STAPLE is 0 (no stapler installed), and the job asks to staple");
  else if (stapled != look.staple)
    found("staple", stapled ? 1 : 0,
          std::string("the Finishing page's stapling is ") + (look.staple ? "on" : "off") + ", the job " +
              (stapled ? "asks to staple" : "asks for no stapling"));

  // The watermark, on the side that holds the document's page.
  const std::string mark = ToUtf8(Trimmed(look.watermark));
  if (const std::string detail = WatermarkDisagreement(mark, job.sides, language == "postscript"); !detail.empty())
    found(detail.find("shows \"") != std::string::npos ? "watermark text" : "watermark",
          std::any_of(job.sides.begin(), job.sides.end(), [](const SettingsJobSide& side) { return side.text; }) ? 1 : 0, detail);
}

bool SettingsJudge::SheetsTakeBack(const SettingsBytes& out, const PublicChoice& choice, const std::u16string& name) {
  using namespace ControlIds;
  const bool source = choice.field == "dmDefaultSource";
  const bool paper = choice.field == "dmPaperSize";
  const bool duplex = choice.field == "dmDuplex" && choice.value != DMDUP_SIMPLEX;
  if (!source && !paper && !duplex) return false;
  if (!duplex && name.empty()) return false;
  const int list = paper ? kPaperSizeList : kPaperSourceList;
  bool takenBack = false;
  std::vector<Action> act;
  if (duplex) {
    act = {Action::Inspect([&](HWND page) { takenBack = !IsUsable(page, kDuplexCheck); }),
           Action::SetCheck(kDuplexCheck, true),
           Action::Inspect([&](HWND page) { takenBack = takenBack || !Checked(page, kDuplexCheck); })};
  } else {
    const std::u16string wanted = Trimmed(name);
    // The paper the DEVMODE holds, which the page must show for its rules
    // to judge the choice against it.
    std::u16string paperName;
    SettingsBytes asked = out;
    const std::vector<int> papers = world_.Words(DC_PAPERS, &asked);
    const std::vector<std::u16string> paperNames = world_.Names(DC_PAPERNAMES, 64, &asked);
    const auto paperAt = std::find(papers.begin(), papers.end(), Short(out, 78));
    if (paperAt != papers.end() && static_cast<size_t>(paperAt - papers.begin()) < paperNames.size())
      paperName = Trimmed(paperNames[static_cast<size_t>(paperAt - papers.begin())]);
    act = {Action::Inspect([&, wanted, paperName](HWND page) {
      // A source on a paper the page cannot show (an application's custom
      // size, which the page's list does not hold) leaves the page no paper
      // to judge it by: the rules' own answer stands.
      if (source && Trimmed(Shown(page, kPaperSizeList)) != paperName) {
        takenBack = true;
        return;
      }
      std::vector<std::u16string> items = Items(page, list);
      for (std::u16string& item : items) item = Trimmed(item);
      const auto at = std::find(items.begin(), items.end(), wanted);
      takenBack = !IsUsable(page, list) || at == items.end();
      if (takenBack) return;
      HWND control = GetDlgItem(page, list);
      SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(at - items.begin()), 0);
      SendMessageW(page, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
      takenBack = Trimmed(Shown(page, list)) != wanted;
    })};
  }
  const size_t messages = world_.MessageCount();
  std::map<UINT, std::vector<Action>> pages{{duplex ? DialogIds::kFinishingPage : DialogIds::kPaperPage, act}};
  SettingsBytes in = out, ignored;
  world_.DocumentSheet(&in, pages, false, &ignored);
  world_.TakeHandedOut();
  return takenBack || world_.MessageCount() != messages;
}

SettingsSheetLook SettingsJudge::LookAtSheets(const SettingsBytes& raw) {
  using namespace ControlIds;
  SettingsSheetLook look;
  std::map<UINT, std::vector<Action>> pages;
  pages[DialogIds::kPaperPage] = {Action::Inspect([&](HWND page) {
    look.paper = Shown(page, kPaperSizeList);
    look.papers = Items(page, kPaperSizeList);
    look.source = Shown(page, kPaperSourceList);
    look.sources = Items(page, kPaperSourceList);
    look.mediaType = Shown(page, kMediaTypeList);
    look.mediaTypes = Items(page, kMediaTypeList);
    look.seen = true;
  })};
  pages[DialogIds::kBasicsPage] = {Action::Inspect([&](HWND page) {
    look.copies = Shown(page, kCopiesEdit);
    look.landscape = Checked(page, kLandscapeCheck);
    look.rotated = Checked(page, kRotate180Check);
  })};
  pages[DialogIds::kFinishingPage] = {Action::Inspect([&](HWND page) {
    look.duplex = Checked(page, kDuplexCheck);
    look.duplexEnabled = IsUsable(page, kDuplexCheck);
    look.stapleEnabled = IsUsable(page, kStapleCheck);
    look.staple = Checked(page, kStapleCheck);
    look.booklet = Shown(page, kBookletChoiceList);
    look.bookletItems = Items(page, kBookletChoiceList);
    look.pagesPerSheet = Shown(page, kPagesPerSheetEdit);
  })};
  pages[DialogIds::kDestinationPage] = {Action::Inspect([&](HWND page) {
    look.bin = Shown(page, kOutputBinList);
    look.bins = Items(page, kOutputBinList);
  })};
  pages[DialogIds::kEffectsPage] = {Action::Inspect([&](HWND page) {
    look.watermark = Shown(page, kWatermarksList);
    look.fit = Checked(page, kPrintDocumentOnCheck);
    look.fitPaper = Shown(page, kPrintDocumentOnList);
  })};
  SettingsBytes in = raw, out;
  world_.DocumentSheet(&in, pages, false, &out);
  world_.DeviceSheet({{DialogIds::kConfigurePage, {Action::Inspect([&](HWND page) {
                         look.plurex = Checked(page, kPlurexCheck);
                         look.duplexUnit = Checked(page, kDuplexUnitCheck);
                         look.outputAccessory = Shown(page, kOutputAccessoryList);
                         look.inputAccessory = Shown(page, kInputAccessoryList);
                         look.deviceSeen = true;
                       })}}},
                     false);
  world_.TakeHandedOut();
  return look;
}

void SettingsJudge::Look() {
  using namespace ControlIds;
  // The sheets, opened on the application's DEVMODE, and the capabilities
  // show what the driver takes of it now.
  SettingsBytes raw = Current();
  SettingsBytes dm = TakenNow(raw);
  const SettingsSheetLook look = LookAtSheets(raw);
  if (!look.seen || !look.deviceSeen) {
    Add({"disagree", "sheets", 0, "the sheets did not open"});
    return;
  }
  const SettingsOffers offers = OffersFor(world_, &dm);
  const std::vector<int> bins = world_.Words(DC_BINS, &dm);
  const std::vector<std::u16string> binNames = world_.Names(DC_BINNAMES, 24, &dm);
  const std::vector<std::u16string> paperNames = world_.Names(DC_PAPERNAMES, 64, &dm);
  const bool staple = world_.Capability(DC_STAPLE, &dm) == 1;
  world_.TakeHandedOut();
  const uint32_t fields = Dword(dm, 72);
  // The finding's value is the DEVMODE's paper, which some of the sheets'
  // rules follow.
  auto disagree = [&](const std::string& subject, const std::string& detail) {
    Add({"disagree", subject, (fields & DM_PAPERSIZE) ? Short(dm, 78) : 0, detail});
  };
  // The paper and the source the DEVMODE holds are the ones the page shows.
  const auto paper = std::find(offers.papers.begin(), offers.papers.end(), Short(dm, 78));
  if ((fields & DM_PAPERSIZE) && Short(dm, 78) != DMPAPER_USER && paper != offers.papers.end() &&
      static_cast<size_t>(paper - offers.papers.begin()) < paperNames.size()) {
    const std::u16string name = paperNames[static_cast<size_t>(paper - offers.papers.begin())];
    if (Trimmed(look.paper) != Trimmed(name))
      disagree("paper", "the DEVMODE's paper is \"" + ToUtf8(name) + "\", the Paper page shows \"" + ToUtf8(look.paper) + "\"");
  }
  for (size_t i = 0; i < bins.size() && i < binNames.size(); ++i) {
    const std::u16string name = Trimmed(binNames[i]);
    // The form source stands for the trays the forms choose: the page
    // shows the automatic selection for it.
    if (bins[i] == DMBIN_FORMSOURCE) continue;
    // The output bins (16680 to 16689) are chosen on the Destination page,
    // never as a source.
    if (bins[i] >= 16680 && bins[i] < 16690) {
      disagree("output bins", "DC_BINS offers the output bin \"" + ToUtf8(name) + "\" as a source");
      continue;
    }
    if (bins[i] == Short(dm, 88) && (fields & DM_DEFAULTSOURCE) && Trimmed(look.source) != name)
      disagree("source", "the DEVMODE's source is \"" + ToUtf8(name) + "\", the Paper page shows \"" + ToUtf8(look.source) + "\"");
    if (bins[i] < 16690 && !Contains(look.sources, name))
      disagree("sources", "DC_BINNAMES offers \"" + ToUtf8(name) + "\", the Paper page's sources are " + List(look.sources));
  }
  if ((fields & DM_COPIES) && ToUtf8(look.copies) != std::to_string(Short(dm, 86)))
    disagree("copies", "the DEVMODE asks for " + std::to_string(Short(dm, 86)) + " copies, the Basics page shows \"" +
                           ToUtf8(look.copies) + "\"");
  if ((fields & DM_ORIENTATION) && look.landscape != (Short(dm, 76) == 2))
    disagree("orientation", std::string("the DEVMODE is ") + (Short(dm, 76) == 2 ? "landscape" : "portrait") +
                                ", the Basics page shows the other");
  if ((fields & DM_DUPLEX) && look.duplex != (Short(dm, 94) != 1))
    disagree("duplex", "the DEVMODE's dmDuplex is " + std::to_string(Short(dm, 94)) + ", the Finishing page shows " +
                           (look.duplex ? "two-sided" : "one-sided"));
  // The page offers no more than the capabilities (a document's paper or
  // type may take more away).
  if (look.duplexEnabled && !offers.duplex) disagree("duplex", "DC_DUPLEX is 0, the Finishing page offers two-sided printing");
  if (look.stapleEnabled && !staple) disagree("staple", "DC_STAPLE is 0, the Finishing page offers stapling");
  if (look.plurex != offers.collate)
    disagree("collate", std::string("DC_COLLATE is ") + (offers.collate ? "1" : "0") + ", the Configure page's Plurex unit is " +
                            (look.plurex ? "on" : "off"));
  if (look.duplexUnit && !offers.duplex) disagree("duplex", "the Configure page's duplex unit is on, DC_DUPLEX is 0");
  // The output bin, the media type and the booklet the pages show are
  // among what they offer; without an output accessory only the
  // printer's own bins are offered; a booklet is printed on both sides.
  if (!Contains(look.bins, look.bin))
    disagree("output bin", "the Destination page shows \"" + ToUtf8(look.bin) + "\", its bins are " + List(look.bins));
  if (Trimmed(look.outputAccessory) == u"(None)") {
    for (const std::u16string& bin : look.bins) {
      const std::set<std::string> texts = BinTexts(bin);
      if (!texts.empty() && texts.count("UPPER") == 0 && texts.count("LOWER") == 0)
        disagree("output bins", "the Configure page's output accessory is (None), the Destination page offers \"" +
                                    ToUtf8(bin) + "\"");
    }
  }
  if (!Contains(look.mediaTypes, look.mediaType))
    disagree("media type", "the Paper page shows \"" + ToUtf8(look.mediaType) + "\", its types are " + List(look.mediaTypes));
  CheckCapabilities(dm);
  if (!look.booklet.empty() && Trimmed(look.booklet) != u"Off" && !look.duplex)
    disagree("booklet", "the Finishing page's booklet is \"" + ToUtf8(look.booklet) + "\" and two-sided printing is off");
}

void SettingsJudge::CheckCapabilities(const SettingsBytes& taken) {
  SettingsBytes dm = taken;
  auto capability = [&](const char* name, const std::string& detail) { Add({"capability", name, 0, detail}); };
  // DC_FIELDS: the fields the DEVMODE names.
  const LONG fields = world_.Capability(DC_FIELDS, &dm);
  if (static_cast<uint32_t>(fields) != Dword(taken, 72))
    capability("DC_FIELDS", "DC_FIELDS is " + Hex(static_cast<uint32_t>(fields), 8) + ", the DEVMODE's dmFields " + Hex(Dword(taken, 72), 8));
  // DC_PAPERSIZE: one size for each paper of DC_PAPERS, none empty.
  const std::vector<int> papers = world_.Words(DC_PAPERS, &dm);
  std::vector<uint8_t> sizes(papers.size() * 8 + 8, 0);
  const LONG sizeCount = world_.Capability(DC_PAPERSIZE, &dm, &sizes);
  if (sizeCount != static_cast<LONG>(papers.size())) {
    capability("DC_PAPERSIZE", "DC_PAPERSIZE gives " + std::to_string(sizeCount) + " sizes, DC_PAPERS " + std::to_string(papers.size()) + " papers");
  } else {
    for (size_t i = 0; i < papers.size(); ++i)
      if (Dword(sizes, i * 8) == 0 || Dword(sizes, i * 8 + 4) == 0)
        capability("DC_PAPERSIZE", "DC_PAPERSIZE gives paper " + std::to_string(papers[i]) + " no size");
  }
  // DC_MINEXTENT and DC_MAXEXTENT: the custom sizes, length over width in
  // tenths of a millimetre, the least within the greatest.
  const uint32_t least = static_cast<uint32_t>(world_.Capability(DC_MINEXTENT, &dm));
  const uint32_t most = static_cast<uint32_t>(world_.Capability(DC_MAXEXTENT, &dm));
  if ((least & 0xFFFF) == 0 || (least >> 16) == 0 || (least & 0xFFFF) > (most & 0xFFFF) || (least >> 16) > (most >> 16))
    capability("DC_MINEXTENT", "DC_MINEXTENT " + std::to_string(least & 0xFFFF) + " x " + std::to_string(least >> 16) +
                                   " is not within DC_MAXEXTENT " + std::to_string(most & 0xFFFF) + " x " + std::to_string(most >> 16));
  // DC_MEDIAREADY: the papers of DC_PAPERNAMES when forms are assigned to
  // trays, else none.
  const std::vector<std::u16string> names = world_.Names(DC_PAPERNAMES, 64, &dm);
  const std::vector<std::u16string> ready = world_.Names(DC_MEDIAREADY, 64, &dm);
  if (!ready.empty() && ready != names)
    capability("DC_MEDIAREADY", "DC_MEDIAREADY names " + List(ready) + ", DC_PAPERNAMES " + List(names));
  // DC_NUP: 2, 4, 6, 9 and 16 pages a sheet.
  std::vector<uint8_t> nup(5 * 4, 0);
  const LONG nupCount = world_.Capability(DC_NUP, &dm, &nup);
  if (nupCount != 5 || Dword(nup, 0) != 2 || Dword(nup, 4) != 4 || Dword(nup, 8) != 6 || Dword(nup, 12) != 9 || Dword(nup, 16) != 16)
    capability("DC_NUP", "DC_NUP answers " + std::to_string(nupCount) + ", not 2, 4, 6, 9 and 16 pages a sheet");
  // DC_TRUETYPE 0; DC_COLORDEVICE 0 or 1; DC_PRINTERMEM not below 0.
  if (const LONG truetype = world_.Capability(DC_TRUETYPE, &dm); truetype != 0)
    capability("DC_TRUETYPE", "DC_TRUETYPE is " + std::to_string(truetype));
  if (const LONG color = world_.Capability(DC_COLORDEVICE, &dm); color != 0 && color != 1)
    capability("DC_COLORDEVICE", "DC_COLORDEVICE is " + std::to_string(color));
  if (const LONG memory = world_.Capability(DC_PRINTERMEM, &dm); memory < 0)
    capability("DC_PRINTERMEM", "DC_PRINTERMEM is " + std::to_string(memory));
  world_.TakeHandedOut();
}

// ---- The configuration library ----

// Whether the library's features in `library` ask for the sub-feature
// (its parent's option is the parent's value 1, or another where the
// parent's subs go beside one), or it is no sub-feature.
static bool LibraryAsks(const std::vector<LibraryFeature>& library, const LibraryFeatureKind& kind) {
  if (!kind.sub) return true;
  const std::string parent = kind.path.substr(0, kind.path.rfind('/'));
  for (const LibraryFeature& p : library) {
    const LibraryFeatureKind* pk = FindLibraryFeature(p.path);
    const LibraryOption* po = pk != nullptr ? FindLibraryOption(*pk, p.option) : nullptr;
    if (p.path == parent && po != nullptr && (po->value == 1) != pk->subsBesideOne) return true;
  }
  return false;
}

// The value of the library's option for a feature (fallback when the
// library does not offer it or the handler does not list its text).
static int LibraryValue(const std::vector<LibraryFeature>& library, const std::string& path, int fallback) {
  for (const LibraryFeature& f : library) {
    if (f.path != path) continue;
    const LibraryFeatureKind* kind = FindLibraryFeature(f.path);
    const LibraryOption* option = kind != nullptr ? FindLibraryOption(*kind, f.option) : nullptr;
    if (option != nullptr) return option->value;
  }
  return fallback;
}

void SettingsJudge::CheckLibraryWhereMet(const std::vector<LibraryFeature>& library) {
  using Meets = LibraryFeatureKind::Meets;
  bool any = false;
  for (const LibraryFeature& f : library) {
    const LibraryFeatureKind* kind = FindLibraryFeature(f.path);
    any = any || (kind != nullptr && kind->meets != Meets::kNowhere);
  }
  if (!any) return;
  SettingsBytes printer = world_.PrinterDevMode();
  const SettingsSheetLook look = LookAtSheets(printer);
  const bool staples = world_.Capability(DC_STAPLE, nullptr) == 1;
  world_.TakeHandedOut();
  if (!look.seen || !look.deviceSeen) {
    Add({"config-unseen", "sheets", 0, "the sheets did not open"});
    return;
  }
  const bool booklet = !look.booklet.empty() && Trimmed(look.booklet) != u"Off";
  // What the sheets' rules take back of the library's features as of any
  // user's choices, by the rules' own reasons: a booklet needs two-sided
  // printing (the duplex unit, and two-sided printing chosen: the library
  // sets none with its booklet); several pages a sheet, a booklet, a scale
  // and printing on another paper rule each other out.
  const bool noDuplex = LibraryValue(library, "physical/DuplexUnit", 1) == 0 || !look.duplex;
  const bool severalUp = LibraryValue(library, "printing/NUpChoice", 1) != 1;
  const bool bookletAsked = LibraryValue(library, "printing/BookletPrintingChoice", 0) != 0;
  const bool fitAsked = LibraryValue(library, "printing/FitToOtherSizeChoice", 0) != 0;
  const bool scaled = LibraryValue(library, "printing/ScaleChoice", 100) != 100;
  // One job, printed when a feature is read in it (one language a
  // sequence, in turn).
  static const char* const kLanguages[] = {"pcl5e", "pclxl", "postscript"};
  const char* language = kLanguages[library.size() % 3];
  std::unique_ptr<SettingsJob> job;
  for (const LibraryFeature& f : library) {
    const LibraryFeatureKind* kind = FindLibraryFeature(f.path);
    if (kind == nullptr || kind->meets == Meets::kNowhere || !LibraryAsks(library, *kind)) continue;
    const LibraryOption* option = AsTaken(*kind, FindLibraryOption(*kind, f.option));
    // An option text the handler does not list (in other letter case too).
    std::string expected = option != nullptr ? option->shown : kind->unknownShown;
    const std::string said = f.path + "=" + f.option;
    std::u16string shown;
    switch (kind->meets) {
      case Meets::kOutputAccessory: shown = look.outputAccessory; break;
      case Meets::kInputAccessory: shown = look.inputAccessory; break;
      case Meets::kOutputBin: shown = look.bin; break;
      case Meets::kPagesPerSheet: shown = booklet ? u"" : look.pagesPerSheet; break;
      case Meets::kControl: {
        if (f.path == "printing/BookletPrintingChoice" && (noDuplex || fitAsked || scaled)) continue;
        if (f.path.compare(0, 30, "printing/FitToOtherSizeChoice") == 0 && (severalUp || bookletAsked || scaled)) continue;
        shown = LibraryControlShows(kind->control, printer);
        // The More dialog shows the application's collation ignored only
        // while the printer collates (the collation unit installed).
        if (f.path == "printing/IgnoreCollationChoice" && LibraryControlShows("configure.plurex", printer) == u"0")
          expected = "0";
        break;
      }
      case Meets::kJobPjl: {
        if (job == nullptr) {
          const PrintedJob printed = world_.Print(printer, language);
          job = std::make_unique<SettingsJob>(SettingsJob::Read(language, printed.bytes));
          world_.TakeHandedOut();
        }
        shown = FromUtf8(job->Pjl(kind->control));
        break;
      }
      case Meets::kNowhere: break;
    }
    // Told apart by letters alone, as the printer's names are ("Card
    // Stock" is the type "Cardstock").
    auto letters = [](const std::string& t) {
      std::string kept;
      for (char c : t)
        if (c != ' ' && c != '-') kept.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
      return kept;
    };
    const std::string text = letters(ToUtf8(Trimmed(shown))), want = letters(expected);
    const bool same = kind->shownEnds ? text.size() >= want.size() &&
                                            text.compare(text.size() - want.size(), want.size(), want) == 0 &&
                                            (want != "OFF" || text == "OFF")
                                      : text == want;
    if (!expected.empty() && !shown.empty() && !same)
      Add({"config-unseen", f.path, kind->id,
           said + (kind->meets == Meets::kJobPjl ? ": the job's PJL says " + kind->control + "=" : ": the sheet shows ") + "\"" +
               ToUtf8(shown) + "\", not \"" + expected + "\""});
    // A printer without the stapling accessory offers no stapling.
    if (kind->meets == Meets::kOutputAccessory && expected == "(None)" && staples)
      Add({"config-unseen", f.path + " staple", kind->id,
           said + ": the Configure page shows no output accessory, and DC_STAPLE is 1"});
  }
  if (stop_) return;
  // A job printed with the printer's DEVMODE prints what the sheets show.
  Print({language});
}

const LibraryOption* SettingsJudge::AsTaken(const LibraryFeatureKind& kind, const LibraryOption* option) const {
  // The printer's own second bin ("Left") is not offered beside an output
  // accessory's bins: the top bin takes its place.
  if (option != nullptr && kind.path == "printing/OutputBin" && option->value == 2 && outputAccessory_)
    return FindLibraryOption(kind, "Top");
  // Held jobs need the printer's hard disk: without one the sheets' rules
  // take quick copies and stored jobs back, and every other mode too on a
  // printer that keeps held jobs on its disk alone, as the sample printer
  // does.
  if (option != nullptr && kind.path == "printing/JobRetentionModeChoice" && option->value != 0 && !hardDisk_)
    return FindLibraryOption(kind, "OFF");
  // A booklet is printed one page a sheet: the library's pages per sheet
  // is not taken beside it.
  if (option != nullptr && kind.path == "printing/NUpChoice" && bookletAsked_) return FindLibraryOption(kind, "OneUp");
  // While forms are assigned to trays, the job's paper is one a tray holds
  // ("Print Document On" turned off when its paper is not), and a media
  // type no tray holds with that paper gives way to the automatic one.
  if (option != nullptr && forms_.assigned) {
    const bool media = kind.path == "printing/MediaType" || kind.path == "printing/UseDiffFirstPageChoice/MediaTypeRest";
    const bool paper = kind.path == "printing/PaperSize" || kind.path == "printing/FitToOtherSizeChoice";
    if ((media || paper) && !forms_.known) return nullptr;  // a paper the judge cannot name
    // A media type beside a paper that gave way: whether the type is
    // held with the paper before or after is not one the judge tells.
    if (media && !forms_.paperTaken.empty()) return nullptr;
    // The "Print Document On" list offers the papers assigned alone.
    if (kind.path == "printing/FitToOtherSizeChoice/TargetSizeChoice" &&
        std::find(forms_.papers.begin(), forms_.papers.end(), option->shown) == forms_.papers.end())
      return nullptr;
    if (media) {
      auto letters = [](const std::string& t) {
        std::string kept;
        for (char c : t)
          if (c != ' ' && c != '-') kept.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        return kept;
      };
      const bool held = std::any_of(forms_.typesWithPaper.begin(), forms_.typesWithPaper.end(),
                                    [&](const std::string& t) { return letters(t) == letters(option->name); });
      static const LibraryOption kAutomatic{"", 0, "", "Auto Select"};
      return held ? option : &kAutomatic;
    }
    if (kind.path == "printing/FitToOtherSizeChoice" && forms_.fitTakenBack) return FindLibraryOption(kind, "PrintActualSize");
    if (kind.path == "printing/PaperSize" && !forms_.paperTaken.empty()) {
      for (const LibraryOption& o : kind.options)
        if (o.shown == forms_.paperTaken) return &o;
      return nullptr;  // trays holding several papers: which comes first is the database's
    }
  }
  return option;
}

std::u16string SettingsJudge::LibraryControlShows(const std::string& name, const SettingsBytes& printer) {
  const SettingsControl* sc = FindSettingsControl(name);
  if (sc == nullptr) return u"";
  const SheetControl& c = sc->control;
  std::u16string shown;
  std::vector<Action> read = {Action::Inspect([&](HWND window) { shown = ShownValue(window, c); })};
  std::map<UINT, std::vector<Action>> pages{{static_cast<UINT>(c.page), ScriptOnControl(c, read, IDCANCEL, false)}};
  if (sc->device) {
    world_.DeviceSheet(pages, false);
  } else {
    SettingsBytes in = printer, out;
    world_.DocumentSheet(&in, pages, false, &out);
  }
  world_.TakeHandedOut();
  return shown;
}

// The library's option of a feature as the handler takes it, null when
// the library does not name the feature or names a text it does not list.
static const LibraryOption* LibraryOptionOf(const std::vector<LibraryFeature>& library, const std::string& path) {
  const LibraryOption* option = nullptr;
  for (const LibraryFeature& f : library) {
    if (f.path != path) continue;
    const LibraryFeatureKind* kind = FindLibraryFeature(f.path);
    if (const LibraryOption* o = kind != nullptr ? FindLibraryOption(*kind, f.option) : nullptr) option = o;
  }
  return option;
}

SettingsJudge::FormsRule SettingsJudge::ReadFormsRule(const std::vector<LibraryFeature>& library,
                                                     MPersistentObject* settings) {
  FormsRule rule;
  auto asks = [&](const char* path) {
    return std::any_of(library.begin(), library.end(), [&](const LibraryFeature& f) { return f.path == path; });
  };
  if (after_.count("forms") == 0 ||
      !(asks("printing/MediaType") || asks("printing/UseDiffFirstPageChoice/MediaTypeRest") ||
        asks("printing/FitToOtherSizeChoice") || asks("printing/PaperSize")))
    return rule;
  // The assignments as the NT Forms page shows them, tray by tray.
  std::vector<std::pair<std::string, std::string>> trays;
  const SettingsBytes printer = world_.PrinterDevMode();
  for (int tray = 0; tray < 5; ++tray) {
    const std::string n = std::to_string(tray);
    std::string paper = ToUtf8(Trimmed(LibraryControlShows("forms.paper-" + n, printer)));
    std::string type = ToUtf8(Trimmed(LibraryControlShows("forms.type-" + n, printer)));
    trays.emplace_back(paper, type);
  }
  // The papers by their names, as the Paper page and the library name them.
  const LibraryFeatureKind* sizes = FindLibraryFeature("printing/PaperSize");
  auto paperName = [&](int32_t id) -> std::string {
    for (const LibraryOption& o : sizes->options)
      if (o.value == id) return o.shown;
    return "";
  };
  // A tray holds an assignment when its paper or its type is not
  // "Unspecified".
  const std::string unspecified = "Unspecified";
  std::vector<std::string> assignedPapers;
  for (const auto& [paper, type] : trays) {
    rule.assigned = rule.assigned || paper != unspecified || type != unspecified;
    if (paper != unspecified && std::find(assignedPapers.begin(), assignedPapers.end(), paper) == assignedPapers.end())
      assignedPapers.push_back(paper);
  }
  if (!rule.assigned) return rule;
  // The job's paper: the one printed on when "Print Document On" is on,
  // else the paper size; the library's where it names them.
  const LibraryOption* fitOption = LibraryOptionOf(library, "printing/FitToOtherSizeChoice");
  const int32_t fit = fitOption != nullptr ? fitOption->value : GSettingQuery::NumberOr(settings, GFeatureIds::kFitToOtherSizeChoice, 0);
  const LibraryOption* sizeOption = LibraryOptionOf(library, "printing/PaperSize");
  const LibraryOption* targetOption =
      fit != 0 && fitOption != nullptr ? LibraryOptionOf(library, "printing/FitToOtherSizeChoice/TargetSizeChoice") : nullptr;
  const int32_t size = sizeOption != nullptr ? sizeOption->value : GSettingQuery::NumberOr(settings, GFeatureIds::kPaperSize, 0);
  const int32_t target =
      targetOption != nullptr ? targetOption->value : GSettingQuery::NumberOr(settings, GFeatureIds::kTargetSizeChoice, 0);
  rule.paper = paperName(fit != 0 ? target : size);
  rule.known = !rule.paper.empty();
  // A paper no tray holds gives way to the first assigned one (known to
  // the judge only when every assigned tray holds the same paper), and
  // "Print Document On" is turned off.
  // With "Print Document On" the document's own paper must be one a tray
  // holds too, and gives way the same.
  const auto held = [&](const std::string& paper) {
    return std::find(assignedPapers.begin(), assignedPapers.end(), paper) != assignedPapers.end();
  };
  const std::string first = assignedPapers.size() == 1 ? assignedPapers.front() : "?";  // "?": not one the judge can tell
  if (rule.known && !held(rule.paper)) {
    rule.fitTakenBack = fit != 0;
    rule.paperTaken = first;
  } else if (rule.known && fit != 0 && !held(paperName(size))) {
    rule.paperTaken = first;
  }
  rule.papers = assignedPapers;
  for (const auto& [paper, type] : trays)
    if (paper == rule.paper) rule.typesWithPaper.insert(type);
  return rule;
}

void SettingsJudge::CheckLibrary(const std::vector<LibraryFeature>& library) {
  std::unique_ptr<MPersistentObject> settings = world_.JobSettings(nullptr);
  std::unique_ptr<MPersistentObject> preferences = StoredObject(world_.Name().c_str(), u"366");
  if (settings == nullptr) {
    Add({"config-ignored", "settings", 0, "the printer's settings cannot be made"});
    return;
  }
  // The output bins the printer offers: its own two while the installed
  // options name no output accessory, the accessory's in place of its
  // second when they do. The library's "NotInstalled" names none; any
  // other text of it is kept as it is, a text no accessory has too (the
  // Configure page then shows none chosen, and the second bin is still not
  // offered).
  outputAccessory_ = true;
  if (std::any_of(library.begin(), library.end(), [](const LibraryFeature& f) { return f.path == "printing/OutputBin"; })) {
    const std::u16string accessory = Trimmed(LibraryControlShows("configure.output-accessory", world_.PrinterDevMode()));
    outputAccessory_ = !accessory.empty() && accessory != u"(None)";
    for (const LibraryFeature& f : library)
      if (f.path == "physical/AccessoryOutputBins") outputAccessory_ = outputAccessory_ || f.option != "NotInstalled";
  }
  // The hard disk as the Configure page's More dialog shows it.
  hardDisk_ = true;
  if (std::any_of(library.begin(), library.end(),
                  [](const LibraryFeature& f) { return f.path == "printing/JobRetentionModeChoice"; }))
    hardDisk_ = LibraryControlShows("configure.hard-disk", world_.PrinterDevMode()) != u"0";
  // A booklet is printed one page a sheet: the library's pages per sheet
  // is not taken beside it.
  const LibraryOption* booklet = LibraryOptionOf(library, "printing/BookletPrintingChoice");
  bookletAsked_ = (booklet != nullptr && booklet->value != 0) ||
                  GSettingQuery::NumberOr(settings.get(), GFeatureIds::kBookletPrintingChoice, 0) != 0;
  forms_ = ReadFormsRule(library, settings.get());
  // The features that count: those of the table, a sub-feature only when
  // its parent asks for it.
  std::vector<std::pair<const LibraryFeatureKind*, const LibraryOption*>> offered;
  for (const LibraryFeature& f : library) {
    const LibraryFeatureKind* kind = FindLibraryFeature(f.path);
    const LibraryOption* option = kind != nullptr ? AsTaken(*kind, FindLibraryOption(*kind, f.option)) : nullptr;
    if (option == nullptr) continue;
    if (kind->sub) {
      const std::string parent = kind->path.substr(0, kind->path.rfind('/'));
      bool asked = false;
      for (const LibraryFeature& p : library) {
        const LibraryFeatureKind* pk = FindLibraryFeature(p.path);
        const LibraryOption* po = pk != nullptr ? FindLibraryOption(*pk, p.option) : nullptr;
        asked = asked || (p.path == parent && po != nullptr && (po->value == 1) != pk->subsBesideOne);
      }
      if (!asked) continue;
    }
    if (GSettingQuery::Find(settings.get(), kind->id) == nullptr) continue;  // a setting this printer lacks
    // A booklet needs two-sided printing, which the library sets none of
    // with it: without, the sheets' rule takes the booklet back, and it is
    // neither held nor written back.
    const bool bookletTakenBack = kind->id == GFeatureIds::kBookletPrintingChoice &&
                                  GSettingQuery::NumberOr(settings.get(), kind->id, -9999) == 0 &&
                                  GSettingQuery::NumberOr(settings.get(), GFeatureIds::kDuplex, 0) == 0;
    if (!bookletTakenBack && !(kind->text && option->name.empty())) offered.emplace_back(kind, option);
    const std::string said = f.path + "=" + f.option;
    if (kind->text) {
      RWCString text;
      GSettingQuery::TextAt(settings.get(), kind->id, &text);
      if (std::string(text.Data(), text.Length()) != option->name)
        Add({"config-ignored", f.path, kind->id,
             said + ": setting " + std::to_string(kind->id) + " is \"" + std::string(text.Data(), text.Length()) + "\", not \"" +
                 option->name + "\""});
    } else {
      const int32_t value = GSettingQuery::NumberOr(settings.get(), kind->id, -9999);
      if (value != option->value && !bookletTakenBack)
        Add({"config-ignored", f.path, kind->id,
             said + ": setting " + std::to_string(kind->id) + " is " + std::to_string(value) + ", not " +
                 std::to_string(option->value)});
    }
    if (f.locked && kind->lockable) {
      bool locked = false;
      GSettingQuery::ForEachChild(GSettingQuery::Find(preferences.get(), GFeatureIds::kLockedFeatures),
                                  [&](MPersistentObject* marker) {
                                    int32_t id = 0;
                                    locked = locked || (GSettingQuery::Number(marker, &id) && id == kind->id);
                                  });
      if (!locked) Add({"lock-dropped", f.path, kind->id, said + " locked: the locked features do not hold " + std::to_string(kind->id)});
    }
  }
  if (stop_) return;
  CheckLibraryWhereMet(library);
  if (stop_ || offered.empty()) return;
  // The device sheet's OK from the printers folder writes the settings back
  // into the library's factory contexts.
  world_.OfferFactoryContexts(library);
  world_.DeviceSheet({}, true);
  const std::vector<std::string> exported = world_.LibraryExports();
  for (const auto& [kind, option] : offered) {
    const std::string path = kind->exportPath.empty() ? kind->path : kind->exportPath;
    bool found = false;
    for (const std::string& e : exported) {
      const size_t eq = e.find('=');
      if (eq == std::string::npos || e.substr(0, eq) != path) continue;
      const LibraryOption* back = FindLibraryOption(*kind, e.substr(eq + 1));
      found = found || (back != nullptr && (kind->text ? back->name == option->name : back->value == option->value));
    }
    if (!found) {
      std::string all;
      for (const std::string& e : exported) all += (all.empty() ? "" : ", ") + e;
      Add({"config-not-exported", kind->path, kind->id,
           kind->path + "=" + option->text + " is not written back (written: " + (all.empty() ? "nothing" : all) + ")"});
    }
  }
  CheckHandedOut();
}

}  // namespace qvtest
