#include "support/settingsjudge/SettingsGenerator.h"

#include <set>

#include "host/Text.h"
#include "support/shared/JudgeRandom.h"
#include "support/settingsjudge/SettingsControls.h"
#include "support/settingsjudge/SettingsDamage.h"
#include "support/settingsjudge/SettingsLibraryFeatures.h"

namespace qvtest {

namespace {

std::string Number(JudgeRandom& r, const std::vector<int>& usual, const std::vector<int>& unusual, int usualPercent) {
  return std::to_string(r.Percent(usualPercent) ? r.Pick(usual) : r.Pick(unusual));
}

// "#N" names the N-th of what the module offers, counted modulo its count
// (support/settingsjudge/SettingsSequence.h): N is drawn from a range that every list
// length up to 16 divides, and far longer than any list, so that every
// entry of a list is chosen, each about as often as the others.
constexpr uint32_t kPlaces = 720720;
std::string Place(JudgeRandom& r) { return "#" + std::to_string(r.Below(kPlaces)); }

// One public field of an application's DEVMODE, in or out of its range.
std::vector<std::string> AppAssignment(JudgeRandom& r) {
  switch (r.Below(15)) {
    case 0: return {"orientation=" + Number(r, {1, 2}, {0, 3, -1}, 85)};
    case 1: return {"papersize=" + (r.Percent(70) ? Place(r) : Number(r, {1, 5, 9}, {0, -1, 4, 11, 256, 500, 9999}, 0))};
    case 2: return {"copies=" + Number(r, {1, 2, 3, 25, 999}, {0, -1, 1000, 32767}, 75)};
    case 3: return {"source=" + (r.Percent(60) ? Place(r) : Number(r, {}, {0, -3, 1, 2, 3, 4, 5, 7, 8, 11, 13, 14, 15, 19, 256, 16679, 16680, 16684, 16688, 16689, 16690, 16692}, 0))};
    case 4:
      if (r.Percent(70)) return {"res=" + Place(r)};
      return {"quality=" + Number(r, {}, {-4, -3, -2, -1, 0, 300, 600, 1200, 7}, 0),
              "yres=" + Number(r, {}, {300, 600, 1200, 0, -600}, 0)};
    case 5: return {"duplex=" + Number(r, {1, 2, 3}, {0, 4, -1}, 80)};
    case 6: return {"collate=" + Number(r, {0, 1}, {2, -1}, 85)};
    case 7: return {"color=" + Number(r, {1, 2}, {0, 3}, 80)};
    case 8: return {"scale=" + Number(r, {100, 50, 200}, {0, -5}, 80)};
    case 9: return {"ttoption=" + Number(r, {1, 2, 3, 4}, {0, 7}, 70)};
    case 10: return {"icmmethod=" + Number(r, {1, 2, 3, 4, 256}, {0, -1, 5}, 70)};
    case 11: return {"icmintent=" + Number(r, {1, 2, 3, 4, 256}, {0, -1, 5}, 70)};
    case 12:
      {
        std::vector<std::string> words = {"formname=" + (r.Percent(60) ? Place(r) : r.Pick(std::vector<std::string>{
                                                                                   "Letter", "A4", "Legal", "Ledger", "No Such Form", ""}))};
        // Now and then the form name alone, as NT applications choose papers.
        if (r.Percent(40)) words.push_back("form=alone");
        return words;
      }
    case 13:
      return {"papersize=256", "paperwidth=" + Number(r, {762, 1500, 2159}, {0, -5, 9000, 10}, 70),
              "paperlength=" + Number(r, {1270, 2500, 3556}, {0, -5, 9000, 10}, 70)};
    default: return {(r.Percent(50) ? "mediatype=" : "dithertype=") + Number(r, {0, 1, 256}, {-1, 5}, 70)};
  }
}

SettingsStep AppStep(JudgeRandom& r) {
  SettingsStep step{"app", {}};
  if (const uint32_t via = r.Below(100); via < 15) {
    step.words.push_back("via=convert");
  } else if (via < 20) {
    step.words.push_back("via=convert-short");
  } else if (via < 25) {
    step.words.push_back("via=update");
  }
  const int count = r.Between(1, 3);
  std::set<std::string> fields;
  for (int i = 0; i < count; ++i) {
    for (const std::string& w : AppAssignment(r)) {
      // One value a field.
      std::string key = w.substr(0, w.find('='));
      if (key == "quality" || key == "yres") key = "res";  // one resolution a step
      if (fields.insert(key).second) step.words.push_back(w);
    }
  }
  if (r.Percent(12)) {
    // Every combination of the bits the driver handles, now and then with
    // bits it does not.
    uint32_t fields = static_cast<uint32_t>(r.Next()) & 0x0180FF1Fu;
    if (r.Percent(20)) fields |= 1u << r.Below(32);
    step.words.push_back("fields=" + Hex(fields, 8));
  }
  if (r.Percent(10)) {
    step.words.push_back("size=" + std::to_string(r.Pick(std::vector<int>{68, 76, 102, 148, 156, 188})));
    step.words.push_back("extra=" + std::to_string(r.Percent(50) ? 0 : 952));
    step.words.push_back("version=" + Hex(static_cast<uint32_t>(r.Pick(std::vector<int>{0x0300, 0x030A, 0x0320, 0x0400})), 8));
  } else if (r.Percent(5)) {
    step.words.push_back("version=" + Hex(static_cast<uint32_t>(r.Pick(std::vector<int>{0x0300, 0x0320, 0x0400, 0x0500})), 8));
  }
  return step;
}

SettingsStep SheetStep(JudgeRandom& r, bool device) {
  std::vector<const SettingsControl*> controls;
  for (const SettingsControl& c : SettingsControls())
    if (c.device == device) controls.push_back(&c);
  const SettingsControl& c = *r.Pick(controls);
  std::string value = "-";
  using Kind = SheetControl::Kind;
  switch (c.control.kind) {
    case Kind::kCheck: value = r.Percent(50) ? "on" : "off"; break;
    case Kind::kRadio: value = "on"; break;
    case Kind::kCombo:
    case Kind::kList: value = Place(r); break;
    case Kind::kEdit: value = r.Pick(c.texts); break;
    default: break;
  }
  return {device ? "device" : "doc", {c.name, value, r.Percent(80) ? "ok" : "cancel"}};
}

std::vector<LibraryFeature> Library(JudgeRandom& r) {
  std::vector<LibraryFeature> library;
  std::set<int32_t> ids;
  const std::vector<LibraryFeatureKind>& kinds = LibraryFeatureKinds();
  const int count = r.Between(1, 4);
  for (int i = 0; i < count * 3 && static_cast<int>(library.size()) < count; ++i) {
    const LibraryFeatureKind& k = kinds[r.Below(static_cast<uint32_t>(kinds.size()))];
    if (k.sub || !ids.insert(k.id).second) continue;
    const LibraryOption& o = k.options[r.Below(static_cast<uint32_t>(k.options.size()))];
    // Now and then a text the handler does not list: a known one in other
    // letter case, or another.
    if (k.meets != LibraryFeatureKind::Meets::kNowhere && r.Percent(15)) {
      std::string text = o.text;
      for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c >= 'a' && c <= 'z' ? c - 32 : c);
      library.push_back({k.path, r.Percent(50) ? text : "Unlisted", false});
      continue;
    }
    library.push_back({k.path, o.text, k.lockable && r.Percent(40)});
    // The sub-features of a parent that asks for them.
    if ((o.value == 1) == k.subsBesideOne) continue;
    for (const LibraryFeatureKind& sub : kinds) {
      if (!sub.sub || sub.path.compare(0, k.path.size() + 1, k.path + "/") != 0 || !r.Percent(70)) continue;
      if (!ids.insert(sub.id).second) continue;
      library.push_back({sub.path, sub.options[r.Below(static_cast<uint32_t>(sub.options.size()))].text, false});
    }
  }
  return library;
}

// Printers' names as administrators give them: other scripts, signs
// beyond the basic plane, and names longer than dmDeviceName's 31
// characters (one exactly that long, one a character longer). The spooler
// takes no comma, backslash or exclamation mark in a printer's name.
const std::vector<std::string>& PrinterNames() {
  static const std::vector<std::string> names = {
      "Принтер у входа",
      "前台打印机",
      "Impresora de recepción",
      "Εκτυπωτής γραφείου",
      "Drucker 🖨 Empfang",
      "Imprimante de l’accueil — deuxième étage nord",
      "Drucker im Büro der Geschäftsführung (3. OG)",
      "Laser printer on floor two A-31",
      "Laser printer on floor two A--32",
  };
  return names;
}

// The second printer's installed options, other than the first's: one to
// three controls of its Configure page.
std::vector<std::string> OtherConfiguration(JudgeRandom& r) {
  static const std::vector<std::string> checks = {"configure.duplex-unit", "configure.plurex", "configure.envelope-feeder",
                                                  "configure.hard-disk"};
  static const std::vector<std::string> lists = {"configure.input-accessory", "configure.output-accessory"};
  std::vector<std::string> words;
  std::set<std::string> set;
  const int count = r.Between(1, 3);
  for (int i = 0; i < count; ++i) {
    const bool list = r.Percent(40);
    const std::string control = list ? r.Pick(lists) : r.Pick(checks);
    if (!set.insert(control).second) continue;
    words.push_back(control + "=" + (list ? Place(r) : r.Percent(70) ? "off" : "on"));
  }
  return words;
}

SettingsStep UpgradeStep(JudgeRandom& r) {
  SettingsStep step{"upgrade", {}};
  if (const uint32_t from = r.Below(3); from != 0) step.words.push_back(from == 1 ? "from=framing" : "from=lzw");
  if (r.Percent(70)) step.words.push_back("groups=portable");
  return step;
}

}  // namespace

SettingsSequence GenerateSettingsSequence(uint64_t seed) {
  JudgeRandom r(seed);
  SettingsSequence s;
  s.codec = r.Percent(50) ? 1 : 0;
  if (r.Percent(30)) s.library = Library(r);
  if (r.Percent(20)) s.printer = r.Pick(PrinterNames());
  const int steps = r.Between(2, 7);
  for (int i = 0; i < steps; ++i) {
    const uint32_t roll = r.Below(100);
    if (roll >= 100 - 6) {
      // The application's DEVMODE handed to a second printer of the
      // driver, which the sequence then has.
      if (s.other.empty()) {
        s.other = r.Percent(30) ? r.Pick(PrinterNames()) : "Back Office";
        if (s.other == s.printer) s.other = "Back Office";
        s.otherConfig = OtherConfiguration(r);
      }
      s.steps.push_back({"hand", {}});
    } else if (roll >= 100 - 10) {
      s.steps.push_back(UpgradeStep(r));
    } else if (roll >= 100 - 12) {
      // The library changed after the set-up: one feature, as at the set-up.
      const std::vector<LibraryFeature> changed = Library(r);
      if (changed.empty()) continue;
      const LibraryFeature& f = changed.front();
      s.steps.push_back({"relibrary", f.locked ? std::vector<std::string>{f.path + "=" + f.option, "locked"}
                                               : std::vector<std::string>{f.path + "=" + f.option}});
    } else if (roll < 27) {
      s.steps.push_back(AppStep(r));
    } else if (roll < 48) {
      s.steps.push_back(SheetStep(r, false));
    } else if (roll < 59) {
      s.steps.push_back(SheetStep(r, true));
    } else if (roll < 65) {
      s.steps.push_back({"store", {r.Pick(SettingsDamageKinds()), std::to_string(r.Below(100000))}});
    } else if (roll < 70) {
      const int value = r.Pick(std::vector<int>{0, 1, 2, 3, -1, 100, 300, 600, 32767, r.Between(-5, 500)});
      s.steps.push_back({"private", {"#" + std::to_string(r.Below(200)) + "=" + std::to_string(value)}});
    } else if (roll < 77) {
      s.steps.push_back({"print", {}});
    } else if (roll < 83) {
      s.steps.push_back({"look", {}});
    } else if (roll < 86) {
      s.steps.push_back({"new", {}});
    } else {
      s.steps.push_back({"reload", {}});
    }
  }
  return s;
}

}  // namespace qvtest
