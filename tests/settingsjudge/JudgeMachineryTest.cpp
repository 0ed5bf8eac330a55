// The settings judge's own parts, without the module: the text form of a
// sequence, the generator, the damage, the checks of a DEVMODE's bytes, the
// known faults' table and the shrinker.
#include <gtest/gtest.h>

#include <algorithm>
#include <zlib.h>

#include <set>
#include <string>
#include <vector>

#include "support/shared/ModuleExportTypes.h"
#include "support/settingsjudge/SettingsChecks.h"
#include "support/settingsjudge/SettingsControls.h"
#include "support/settingsjudge/SettingsDamage.h"
#include "support/settingsjudge/SettingsGenerator.h"
#include "support/settingsjudge/SettingsJobReading.h"
#include "support/settingsjudge/SettingsKnownFaults.h"
#include "support/settingsjudge/SettingsLibraryFeatures.h"
#include "support/settingsjudge/SettingsSequence.h"
#include "support/settingsjudge/SettingsShrinker.h"

namespace {
namespace judge_machinery {

using namespace qvtest;
using namespace qvtest::exports;

// ---- The text form ----

TEST(SettingsSequenceText, ReadsAndWritesEveryKindOfStep) {
  // Each text must come back from Parse and Text unchanged, so every string here is already in the
  // form Text writes: words with a space or a semicolon are quoted, a quote or backslash inside
  // quotes is escaped with a backslash, and other words are left bare whatever their script.
  const char* texts[] = {
      "codec 1; library printing/Copies=3 locked; library physical/DuplexUnit=Installed; new; app via=convert "
      "copies=2 source=#4 fields=0x00000100 size=156 extra=0 version=0x00000320; private 324=0; doc basics.copies 3 ok; "
      "device configure.plurex off cancel; store junk-name 7; print; look; reload",
      "doc finishing.quick-set-name \"Карта 1\" ok; doc watermark.new 名片 ok; app \"formname=No Such Form\"",
      "doc paper.custom-name \"say \\\"hi\\\"; and \\\\ bye\" ok",
      "codec 1; printer \"Принтер у входа\"; other \"Back Office\" configure.plurex=off configure.input-accessory=#2; "
      "library printing/Copies=3; app duplex=2; hand; upgrade from=lzw groups=portable; "
      "relibrary printing/MediaType=LABELS locked",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    SettingsSequence s;
    std::string why;
    // ASSERT stops the test at the first text that fails to parse, and why carries the parser's
    // reason.
    ASSERT_TRUE(SettingsSequence::Parse(text, &s, &why)) << why;
    EXPECT_EQ(s.Text(), text);
  }
  SettingsSequence s;
  std::string why;
  // Checks the parsed fields themselves, not only the round trip: the library entry's option is
  // the part after '=', the trailing word locked sets its flag, and a quoted word arrives as one
  // word with its quotes removed.
  ASSERT_TRUE(SettingsSequence::Parse("codec 1; library printing/Copies=3 locked; doc finishing.quick-set-name \"Карта 1\" ok", &s, &why));
  EXPECT_EQ(s.codec, 1);
  ASSERT_EQ(s.library.size(), 1u);
  EXPECT_TRUE(s.library[0].locked);
  EXPECT_EQ(s.library[0].option, "3");
  ASSERT_EQ(s.steps.size(), 1u);
  EXPECT_EQ(s.steps[0].words, (std::vector<std::string>{"finishing.quick-set-name", "Карта 1", "ok"}));
  // Each of these must be refused: codec 2, a library entry with no '=', a flag other than locked,
  // an unknown verb, and printer or other with no name. s and why are reused, and their contents
  // after a refusal are not checked.
  for (const char* bad : {"codec 2", "library printing/Copies", "library a=b unlocked", "fly away", "printer", "other"})
    EXPECT_FALSE(SettingsSequence::Parse(bad, &s, &why)) << bad;
}

// ---- The generator ----

TEST(SettingsGenerator, MakesTheSameSequencesFromASeedAndReadsThemBack) {
  // verbs gathers the verb of every step drawn over the 300 seeds; texts holds each distinct
  // sequence text, to show that seeds differ.
  std::set<std::string> verbs, texts;
  int unlisted = 0, named = 0, others = 0;
  // Each seed is generated twice to show the generator depends on the seed alone, then read back
  // through Parse to show its text round-trips.
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    const SettingsSequence s = GenerateSettingsSequence(seed);
    const std::string text = s.Text();
    EXPECT_EQ(GenerateSettingsSequence(seed).Text(), text);
    SettingsSequence back;
    std::string why;
    ASSERT_TRUE(SettingsSequence::Parse(text, &back, &why)) << why << ": " << text;
    EXPECT_EQ(back.Text(), text);
    texts.insert(text);
    named += s.printer.empty() ? 0 : 1;
    others += s.other.empty() ? 0 : 1;
    // A DEVMODE is handed only to a second printer the sequence has; its
    // Configure page is set through controls of the device sheet.
    const bool handed = std::any_of(s.steps.begin(), s.steps.end(), [](const SettingsStep& step) { return step.verb == "hand"; });
    // A hand step appears exactly when the sequence has a second printer, in both directions.
    EXPECT_EQ(handed, !s.other.empty()) << text;
    // Each otherConfig word is "control=value"; the part before '=' must name a known control of
    // the device sheet.
    for (const std::string& w : s.otherConfig) {
      const SettingsControl* c = FindSettingsControl(w.substr(0, w.find('=')));
      ASSERT_NE(c, nullptr) << w;
      EXPECT_TRUE(c->device) << w;
    }
    for (const SettingsStep& step : s.steps) {
      verbs.insert(step.verb);
      // doc steps must name document-sheet controls and device steps device-sheet controls;
      // words.at(0) throws on a step with no words, which gtest reports as a failure.
      if (step.verb == "doc" || step.verb == "device") {
        const SettingsControl* c = FindSettingsControl(step.words.at(0));
        ASSERT_NE(c, nullptr) << step.words[0];
        EXPECT_EQ(c->device, step.verb == "device");
      }
    }
    for (const LibraryFeature& f : s.library) {
      const LibraryFeatureKind* kind = FindLibraryFeature(f.path);
      ASSERT_NE(kind, nullptr) << f.path;
      // Texts the handler does not list only where the judge reads the
      // feature on the sheets.
      if (FindLibraryOption(*kind, f.option) == nullptr) {
        EXPECT_NE(kind->meets, LibraryFeatureKind::Meets::kNowhere) << f.path << "=" << f.option;
        ++unlisted;
      }
    }
  }
  // These are lower bounds, so the generator's spread is checked without pinning exact counts; 295
  // of 300 leaves room for a few seeds to draw the same sequence.
  EXPECT_GT(unlisted, 0) << "texts the handlers do not list are drawn";
  EXPECT_GT(texts.size(), 295u) << "seeds make different sequences";
  EXPECT_GT(named, 30) << "printers of other names are drawn";
  EXPECT_GT(others, 30) << "second printers are drawn";
  // The set must equal this exactly: a verb the generator never draws in 300 seeds, or one not
  // listed here, fails the test.
  EXPECT_EQ(verbs, (std::set<std::string>{"new", "app", "private", "doc", "device", "store", "print", "look", "reload",
                                          "hand", "upgrade", "relibrary"}));
}

// ---- The damage ----

// A DEVMODE of the driver's layout, its settings a small zlib stream.
SettingsBytes DriverLayout() {
  // Starts all zero, so every byte not written below is 0, which also ends the name strings.
  SettingsBytes dm(SettingsWorld::kDevModeSize, 0);
  const std::u16string name = SettingsWorld::kPrinter;
  // dmDeviceName is UTF-16 from offset 0; the zero fill after kPrinter's letters ends it.
  for (size_t c = 0; c < name.size(); ++c) PutWord(dm, 2 * c, name[c]);
  // Header words: spec version, driver version, dmSize 220 and dmDriverExtra 952, so the private
  // part starts at offset 220.
  PutWord(dm, 64, 0x0401);
  PutWord(dm, 66, 24);
  PutWord(dm, 68, 220);
  PutWord(dm, 70, 952);
  // dmFields marks only these five fields; the checks below show that a field's bytes are judged
  // as a value only when its bit is here.
  PutDword(dm, 72, DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DUPLEX | DM_COLLATE);
  PutWord(dm, 76, 1);
  PutWord(dm, 78, 1);
  // Offset 86 is dmCopies (the check cases below change it as copies), set to 1.
  PutWord(dm, 86, 1);
  PutWord(dm, 94, 1);
  // dmFormName at 102 gets the six letters of Letter; the terminator comes from the zero fill.
  const char16_t letter[] = u"Letter";
  for (size_t c = 0; c < 6; ++c) PutWord(dm, 102 + 2 * c, letter[c]);
  PutWord(dm, 220, 1172);
  PutWord(dm, 222, 46);
  const char tag[] = "Quarrin 4700";
  // The tag's bytes are copied without a terminator; the zero after them comes from the fill.
  for (size_t c = 0; c < sizeof tag - 1; ++c) dm[224 + c] = static_cast<uint8_t>(tag[c]);
  // The word at 264 is what the checks read as the private version: the case that writes 49 there
  // is reported as another private version.
  PutWord(dm, 262, 4);
  PutWord(dm, 264, 50);
  PutWord(dm, 268, 902);
  // 300 equal bytes compress to a stream far shorter than its room, so the bytes after it stay
  // zero; the stale-bytes case disturbs one of them at 1000.
  const std::string plain(300, 's');
  // compress takes the room available in length and writes back the stream's real length; 270 +
  // 902 reaches offset 1172, which is 220 + 952, the end of the area dmSize and dmDriverExtra
  // describe.
  uLongf length = 902;
  EXPECT_EQ(compress(dm.data() + 270, &length, reinterpret_cast<const Bytef*>(plain.data()), plain.size()), Z_OK);
  // The stream's real length goes at 266, so a reader knows where the settings end and the unused
  // bytes begin.
  PutWord(dm, 266, static_cast<uint16_t>(length));
  return dm;
}

// For every damage kind and three numbers, the damage must produce bytes, change them, describe
// itself, and give the same bytes and the same description when repeated with the same input.
TEST(SettingsDamage, EachKindChangesTheDevModeTheSameWayForTheSameNumber) {
  const SettingsBytes dm = DriverLayout();
  for (const std::string& kind : SettingsDamageKinds()) {
    for (uint32_t number : {1u, 2u, 77u}) {
      SCOPED_TRACE(kind + " " + std::to_string(number));
      std::string what, again;
      const SettingsBytes damaged = DamageDevMode(dm, kind, number, &what);
      ASSERT_FALSE(damaged.empty());
      EXPECT_NE(damaged, dm);
      EXPECT_NE(what, "");
      EXPECT_EQ(DamageDevMode(dm, kind, number, &again), damaged);
      EXPECT_EQ(again, what);
    }
  }
  std::string what;
  // An empty result means the damage could not be applied: an unknown kind, or field damage on 100
  // bytes, too few for a DEVMODE of this layout.
  EXPECT_TRUE(DamageDevMode(dm, "no such kind", 1, &what).empty());
  EXPECT_TRUE(DamageDevMode(SettingsBytes(100, 0), "field", 1, &what).empty());
}

// ---- The checks of a DEVMODE's bytes ----

TEST(SettingsChecks, ValidityTellsEachKindOfFault) {
  // Each case changes a fresh driver layout and names the kind and subject of the first finding
  // expected; an empty kind means no finding at all.
  struct Case {
    const char* what;
    void (*change)(SettingsBytes&);
    const char* kind;
    const char* subject;
  } cases[] = {
      {"the driver's own", [](SettingsBytes&) {}, "", ""},
      {"copies 0", [](SettingsBytes& b) { PutWord(b, 86, 0); }, "invalid", "dmCopies"},
      {"copies 0 without its bit", [](SettingsBytes& b) { PutWord(b, 86, 0); PutDword(b, 72, Dword(b, 72) & ~DM_COPIES); }, "", ""},
      {"ICM intent -1", [](SettingsBytes& b) { PutDword(b, 192, 0xFFFFFFFFu); PutDword(b, 72, Dword(b, 72) | DM_ICMINTENT); },
       "invalid", "dmICMIntent"},
      {"ICM intent 2 without its bit", [](SettingsBytes& b) { PutDword(b, 192, 2); }, "ignored-bytes", "dmICMIntent"},
      {"letters after the form name", [](SettingsBytes& b) { PutWord(b, 102 + 2 * 10, u'x'); }, "ignored-bytes", "dmFormName"},
      {"a byte past the settings", [](SettingsBytes& b) { b[1000] = 7; }, "stale-bytes", "settings area"},
      {"an undefined dmFields bit", [](SettingsBytes& b) { PutDword(b, 72, Dword(b, 72) | 0x40000000u); }, "invalid", "dmFields"},
      {"settings that do not unpack", [](SettingsBytes& b) { b[272] ^= 0xFF; b[273] ^= 0xFF; }, "invalid", "settings"},
      {"another private version", [](SettingsBytes& b) { PutWord(b, 264, 49); }, "invalid", "private version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh layout per case keeps one case's change out of the next.
    HandedOut h{"test", DriverLayout()};
    c.change(h.bytes);
    std::vector<SettingsFinding> findings;
    CheckValid(h, &findings);
    if (*c.kind == '\0') {
      // gtest evaluates the streamed message only when the expectation fails, so front() is
      // reached only when findings is not empty.
      EXPECT_TRUE(findings.empty()) << findings.front().Text();
      continue;
    }
    ASSERT_FALSE(findings.empty());
    // Only the first finding is compared; a change may also cause later findings.
    EXPECT_EQ(findings.front().kind, c.kind) << findings.front().Text();
    EXPECT_EQ(findings.front().subject, c.subject) << findings.front().Text();
  }
  // A DEVMODE names the printer it was handed out for, as much of the
  // name as dmDeviceName's 31 characters hold.
  std::vector<SettingsFinding> findings;
  // The bytes carry kPrinter's name, so handing them out for Back Office must give a dmDeviceName
  // finding.
  CheckValid({"test", DriverLayout(), u"Back Office"}, &findings);
  ASSERT_FALSE(findings.empty()) << "a DEVMODE of another printer's name";
  EXPECT_EQ(findings.front().subject, "dmDeviceName");
  // The name is longer than 31 UTF-16 units, so only its first 31 and a terminator fit in the
  // field's 32 units.
  const std::u16string longName = u"Imprimante de l’accueil — deuxième étage nord";
  HandedOut named{"test", DriverLayout(), longName};
  // Writes those 31 units and the terminator in unit 31, as a name cut exactly to the field must
  // be accepted.
  for (size_t c = 0; c < 32; ++c) PutWord(named.bytes, 2 * c, c < 31 ? longName[c] : 0);
  findings.clear();
  CheckValid(named, &findings);
  EXPECT_TRUE(findings.empty()) << findings.front().Text();
  // A terminator at unit 30 leaves 30 letters, one fewer than the field holds, which is a finding;
  // findings is still empty here because the expectation above held.
  PutWord(named.bytes, 2 * 30, 0);
  CheckValid(named, &findings);
  ASSERT_FALSE(findings.empty()) << "a name cut shorter than dmDeviceName holds";
  EXPECT_EQ(findings.front().subject, "dmDeviceName");
}

TEST(SettingsChecks, OffersAndReasonsNameTheirFields) {
  // What the printer offers; a choice is judged against these lists and limits.
  SettingsOffers offers;
  offers.bins = {6, 1, 3, 7};
  offers.papers = {1, 5, 9, 256};
  offers.resolutions = {{600, 600}, {300, 300}};
  offers.duplex = true;
  offers.collate = false;
  offers.landscape = true;
  offers.copies = 999;
  struct Case {
    PublicChoice choice;
    bool offered;
  } cases[] = {{{"dmDefaultSource", 7}, true},  {{"dmDefaultSource", 13}, false}, {{"dmPaperSize", 9}, true},
               {{"dmPaperSize", 8}, false},     {{"dmPrintQuality", 300, 300}, true}, {{"dmPrintQuality", 600, 300}, false},
               {{"dmDuplex", 3}, true},         {{"dmCollate", 1}, false},      {{"dmCollate", 0}, true},
               {{"dmCopies", 999}, true},       {{"dmCopies", 1000}, false},    {{"dmOrientation", 2}, true},
               {{"dmScale", 5}, true}};
  // Bins and papers must be in their lists, a resolution must match a listed pair in both numbers,
  // collate 1 is refused when collate is not offered while 0 passes, copies may reach 999 but not
  // 1000, and dmScale, which the offers have no member for, is reported offered.
  for (const Case& c : cases) EXPECT_EQ(IsOffered(offers, c.choice), c.offered) << c.choice.field << " " << c.choice.value;
  // The text names the capability and lists the bins in the order given, not sorted.
  EXPECT_EQ(OfferedText(offers, "dmDefaultSource"), "DC_BINS: 6 1 3 7");
  // Each driver message is mapped to the DEVMODE field it concerns; a message about the whole
  // structure maps to DEVMODE.
  EXPECT_EQ(ReasonField(u"Mismatch: User selected a tray that has not been installed."), "dmDefaultSource");
  EXPECT_EQ(ReasonField(u"Mismatch: User selected collation when Printer Based Collation not enabled."), "dmCollate");
  EXPECT_EQ(ReasonField(u"Mismatch: User selected duplexing when duplex unit not installed."), "dmDuplex");
  EXPECT_EQ(ReasonField(u"Paper size not supported on the device"), "dmPaperSize");
  EXPECT_EQ(ReasonField(u"Invalid resolution"), "dmPrintQuality");
  EXPECT_EQ(ReasonField(u"Invalid DEVMODE structure"), "DEVMODE");
}

// ---- The known faults ----

TEST(SettingsKnownFaults, EachExplainsWhatShowsItAndNotItsNeighbours) {
  // Builds a finding from its kind, subject and value, with every other member left at its
  // default.
  auto finding = [](const char* kind, const char* subject, int value = 0) {
    SettingsFinding f;
    f.kind = kind;
    f.subject = subject;
    f.value = value;
    return f;
  };
  struct Case {
    SettingsFinding finding;
    const char* fault;  // "" for none
  } cases[] = {
      {finding("offered-replaced", "dmCollate", 1), ""},
      {finding("offered-replaced", "dmDefaultSource", 16682), ""},
      {finding("offered-replaced", "dmDefaultSource", 3), ""},
      {finding("unoffered-kept", "dmDefaultSource", 13), ""},
      {finding("config-ignored", "printing/TTAsBitmapSetting"), ""},
      {finding("config-ignored", "printing/Copies"), ""},
      {finding("stale-bytes", "settings area"), ""},
      {finding("invalid", "dmICMIntent", -1), ""},
      {finding("sheet-lost", "basics.copies"), ""},
      {finding("lock-dropped", "printing/Copies"), ""},
      {finding("offered-refused", "dmDefaultSource", 7), ""},
  };
  // The name of the fault that explains a finding, "" for none.
  const auto explainedBy = [](const SettingsFinding& f) {
    // ExplainingFault gives null when no known fault explains the finding, which becomes "".
    const SettingsKnownFault* fault = ExplainingFault(f);
    return fault != nullptr ? fault->name : std::string();
  };
  // Every row expects "": none of these findings is explained by a known fault.
  for (Case& c : cases) EXPECT_EQ(explainedBy(c.finding), c.fault) << c.finding.Text();
  // The one explained case here: a PCL 5e media type where the job's type is empty while the Paper
  // page shows one.
  SettingsFinding untyped = finding("job", "pcl5e media type");
  untyped.detail = "the Paper page's type is \"Letterhead\", the job's is \"\"";
  EXPECT_EQ(explainedBy(untyped), "pcl5e-media-type-lost-on-a-turned-page");
  // The same detail under PCL XL is not explained, so the fault depends on the subject's language.
  untyped.subject = "pclxl media type";
  EXPECT_EQ(explainedBy(untyped), "") << "PCL XL keeps a turned page's media type";
  untyped.subject = "pcl5e media type";
  // A job type that is present but different is not explained either, so the fault rests on the
  // job's type being empty.
  untyped.detail = "the Paper page's type is \"Letterhead\", the job's is \"Plain\"";
  EXPECT_EQ(explainedBy(untyped), "") << "another media type than the sheet's is a finding";
  SettingsFinding damaged = finding("invalid", "dmICMIntent", -1);
  // Once after holds damaged, the finding is not explained by any fault.
  damaged.after.insert("damaged");
  EXPECT_EQ(explainedBy(damaged), "") << "damaged stored settings explain nothing";
  SettingsFinding typed = finding("sheet-lost", "watermark.new");
  typed.typed = "Секретно";
  EXPECT_EQ(explainedBy(typed), "") << "a name lost is a finding, in any script";
  SettingsFinding compact = finding("sheet-lost", "basics.copies");
  // codec 1 does not make a lost setting explained, as codec 0 did not in the table above.
  compact.codec = 1;
  EXPECT_EQ(explainedBy(compact), "") << "a setting lost is a finding, in either codec";
  SettingsFinding forms = finding("not-fixed", "DrvConvertDevMode");
  forms.after.insert("forms");
  // The detail names the byte and field that changed when the DEVMODE was converted a second time.
  forms.detail = "converted again, byte 74 (dmFields) 1 became 0";
  EXPECT_EQ(explainedBy(forms), "") << "a DEVMODE that does not convert to itself is a finding, with forms assigned too";
  SettingsFinding saved = finding("sheet-lost", "paper.custom-width");
  saved.after.insert("forms");
  // A custom size lost is not explained with forms assigned, nor with a typed value, nor with the
  // typed value equal to another paper's length.
  EXPECT_EQ(explainedBy(saved), "") << "a custom paper lost with forms assigned is a finding (it is refused with a word)";
  saved.typed = "100";
  saved.detail = "set to \"100\" (was \"279\"), OK, opened again it shows \"279\"";
  EXPECT_EQ(explainedBy(saved), "") << "a custom size kept as typed and then lost is a finding";
  saved.detail = "set to \"216\" (was \"279\"), OK, opened again it shows \"279\"";
  EXPECT_EQ(explainedBy(saved), "") << "a custom size lost with \"Print Document On\" set is a finding";
  // What the exports, the sheets and the jobs disagree on is a finding:
  // the faults that showed it are mended.
  SettingsFinding paths = finding("paths-disagree", "dmDuplex");
  // after names what was done before the finding; a device-sheet change does not explain exports
  // that disagree.
  paths.after.insert("device");
  EXPECT_EQ(explainedBy(paths), "") << "the exports disagreeing after a device-sheet change is a finding";
  SettingsFinding bin = finding("job", "pclxl output bin");
  // The detail pairs the page's bin with the OUTBIN the job's PJL names; neither another optional
  // bin nor the lower bin is explained, with or without a library.
  bin.detail = "the Destination page's bin is \"Top Bin (Face-Down)\" (UPPER), the job says OUTBIN=OPTIONALOUTBIN4";
  EXPECT_EQ(explainedBy(bin), "") << "a bin printed that the page does not show is a finding";
  bin.detail = "the Destination page's bin is \"Top Bin (Face-Down)\" (UPPER), the job says OUTBIN=LOWER";
  EXPECT_EQ(explainedBy(bin), "") << "the printer's own second bin printed where the page shows the top bin is a finding";
  bin.after.insert("library");
  EXPECT_EQ(explainedBy(bin), "") << "so it is after a library";
  SettingsFinding left = finding("config-unseen", "printing/OutputBin");
  // A library output bin the sheet does not show is not explained, whichever bin was set.
  left.detail = "printing/OutputBin=Left: the sheet shows \"Top Bin (Face-Down)\", not \"Left Bin (Face-Up)\"";
  EXPECT_EQ(explainedBy(left), "") << "the library's left bin not shown is a finding";
  left.detail = "printing/OutputBin=Top: the sheet shows \"Left Bin (Face-Up)\", not \"Top Bin (Face-Down)\"";
  EXPECT_EQ(explainedBy(left), "") << "another bin not shown is a finding";
  SettingsFinding type = finding("job", "pcl5e media type");
  type.detail = "the Paper page's type is \"Auto Select\", the job's is \"Transparency\"";
  EXPECT_EQ(explainedBy(type), "") << "a type printed that the page does not show, with no forms, is a finding";
  type.after.insert("forms");
  EXPECT_EQ(explainedBy(type), "") << "a type printed that the page does not show under forms is a finding";
  // A form named alone, with value 9 as its paper, and not taken is not explained.
  EXPECT_EQ(explainedBy(finding("form-name", "A4", 9)), "") << "a paper named by its form alone and not taken is a finding";
  SettingsFinding sides = finding("job", "pcl5e duplex");
  // The DEVMODE asks for one side and the job for two; a booklet noted in the settings does not
  // explain it.
  sides.detail = "the DEVMODE asks for duplex 0, the job's first side for 1";
  EXPECT_EQ(explainedBy(sides), "") << "a job two-sided that the DEVMODE and the sheets say one-sided is a finding";
  sides.detail += " (the settings hold booklet 2)";
  EXPECT_EQ(explainedBy(sides), "") << "so it is with a booklet in the settings";
  SettingsFinding staple = finding("job", "pclxl staple");
  staple.detail = "the Finishing page's stapling is off, the job asks to staple";
  staple.after.insert("forms");
  EXPECT_EQ(explainedBy(staple), "") << "stapling printed that the page shows off is a finding, under forms too";
  SettingsFinding notOffered = finding("form-name", "Ledger");
  // A form that DC_PAPERNAMES does not offer, asked for by name and let through by
  // DevQueryPrintEx, is not explained.
  notOffered.detail = "the application asks for the form \"Ledger\", which DC_PAPERNAMES does not offer, by name alone, and "
                      "DevQueryPrintEx lets it print";
  EXPECT_EQ(explainedBy(notOffered), "") << "a form not offered let through is a finding";
  SettingsFinding hold = finding("config-unseen", "printing/JobRetentionModeChoice");
  // A retention mode set in the library against the HOLD the job's PJL carries is not explained,
  // whether dropped or added.
  hold.detail = "printing/JobRetentionModeChoice=ProofNHold: the job's PJL says HOLD=\"OFF\", not \"PROOF\"";
  EXPECT_EQ(explainedBy(hold), "") << "a retention the job drops is a finding";
  hold.detail = "printing/JobRetentionModeChoice=QuickCopy: the job's PJL says HOLD=\"ON\", not \"OFF\"";
  EXPECT_EQ(explainedBy(hold), "") << "a quick copy held without the hard disk is a finding";
  SettingsFinding stored = finding("not-fixed", "DrvConvertDevMode");
  // The printer's own DEVMODE changing when converted again is not explained in codec 1, with or
  // without a library.
  stored.detail = "printer after set-up: converted again, byte 266 (private area) 116 became 84";
  stored.codec = 1;
  EXPECT_EQ(explainedBy(stored), "") << "the printer's DEVMODE no fixed point, without a library, is a finding";
  stored.after.insert("library");
  EXPECT_EQ(explainedBy(stored), "") << "so it is after a library set the printer up";
  SettingsFinding unmarked = finding("job", "pcl5e watermark");
  // A watermark the Effects page shows and no side draws is not explained, even after the driver's
  // own settings changed.
  unmarked.detail = "the Effects page's watermark is \"Draft\", and none of the job's 2 sides draws text";
  EXPECT_EQ(explainedBy(unmarked), "") << "a watermark shown and not printed is a finding";
  unmarked.after.insert("private");
  EXPECT_EQ(explainedBy(unmarked), "") << "so it is after the driver's own settings changed";
}

// ---- What a job carries, read from its bytes ----

TEST(SettingsJobReading, ReadsThePageSetUpOfEachLanguage) {
  // The universal exit language sequence that brackets each PJL job; the job text below is
  // bracketed by it at both ends.
  const std::string uel = "\x1b%-12345X";
  // The PJL sets copies, duplex with short-edge binding and an OUTBIN written with spaces around
  // '=', which the reader must trim.
  const std::string pjl = uel + "@PJL JOB NAME=\"x\"\r\n@PJL SET QTY=3\r\n@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=SHORTEDGE\r\n"
                          "@PJL SET OUTBIN = OPTIONALOUTBIN4\r\n@PJL SET RESOLUTION=600\r\n";
  // PCL 5e: landscape, Legal from tray code 5, a media type by name, long
  // edge on the page, one copy of the page; the second side draws a
  // character.
  const std::string pcl5e = pjl + "@PJL ENTER LANGUAGE=PCL\r\n\x1b" "E\x1b&u600D\x1b&l1O\x1b&l5H\x1b&n5WdBond\x1b&l3A\x1b&l1S"
                            "\x1b%0BPU0,0PD10,10;\x1b%0A\x1b&l1X\x0c" "A\x1b&l2X\x0c" + uel;
  // Read sets problem to "" when the bytes are understood.
  SettingsJob job = SettingsJob::Read("pcl5e", pcl5e);
  ASSERT_EQ(job.problem, "");
  EXPECT_EQ(job.Pjl("QTY"), "3");
  EXPECT_EQ(job.Pjl("OUTBIN"), "OPTIONALOUTBIN4");
  EXPECT_EQ(job.resolution, 600);
  // Two sides come from the two form feeds; the copies command after the first feed applies to the
  // second side only.
  ASSERT_EQ(job.sides.size(), 2u);
  EXPECT_EQ(job.sides[0].orientation, 1);
  EXPECT_EQ(job.sides[0].source, 5);
  EXPECT_EQ(job.sides[0].mediaType, "Bond");
  EXPECT_EQ(job.sides[0].paper, "LEGAL");
  // The page's own long-edge command gives 2 and overrides the PJL's short-edge binding, unlike
  // PCL XL below.
  EXPECT_EQ(job.sides[0].duplex, 2);
  EXPECT_EQ(job.sides[0].copies, 1);
  // Drawing between the GL/2 enter and exit commands is lines, not characters.
  EXPECT_FALSE(job.sides[0].text) << "GL/2 lines are no text";
  EXPECT_TRUE(job.sides[1].text);
  EXPECT_EQ(job.sides[1].copies, 2);

  // PCL XL: the session's resolution, a page of A4 by name, tray 8, a type,
  // duplex from the PJL, and a custom size in millimetres on the second.
  std::string xl = pjl + "@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL;2;0\n";
  // bytes appends raw bytes to xl; text appends a string attribute's header and then its letters.
  auto bytes = [&](std::initializer_list<int> b) {
    for (int v : b) xl.push_back(static_cast<char>(v));
  };
  auto text = [&](const std::string& t) {
    bytes({0xC8, 0xC1, static_cast<int>(t.size()), 0});
    xl += t;
  };
  bytes({0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 0x89, 0x41});   // UnitsPerMeasure 600 600, BeginSession
  bytes({0xC0, 0x01, 0xF8, 0x28, 0xC0, 0x08, 0xF8, 0x26});   // Orientation 1, MediaSource 8
  text("Labels");
  bytes({0xF8, 0x27});
  text("A4");
  bytes({0xF8, 0x25, 0x43});                                 // MediaSize, BeginPage
  bytes({0xC1, 0x02, 0x00, 0xF8, 0x31, 0x44});               // PageCopies 2, EndPage
  // CustomMediaSize 150.0 x 100.0 (real32) in millimetres (1).
  bytes({0xD5, 0x00, 0x00, 0x16, 0x43, 0x00, 0x00, 0xC8, 0x42, 0xF8, 0x2F, 0xC0, 0x01, 0xF8, 0x30, 0x43});
  bytes({0xC0, 0x00, 0xF8, 0x98, 0xA8, 0x44});               // a Text operator, EndPage
  xl += uel;
  // The same job is reused for the next language.
  job = SettingsJob::Read("pclxl", xl);
  ASSERT_EQ(job.problem, "");
  EXPECT_EQ(job.resolution, 600);
  ASSERT_EQ(job.sides.size(), 2u);
  EXPECT_EQ(job.sides[0].orientation, 1);
  EXPECT_EQ(job.sides[0].source, 8);
  EXPECT_EQ(job.sides[0].mediaType, "Labels");
  EXPECT_EQ(job.sides[0].paper, "A4");
  // PCL XL sets no duplex on the page, so the PJL's short-edge binding gives 1.
  EXPECT_EQ(job.sides[0].duplex, 1) << "the PJL's binding stands";
  EXPECT_EQ(job.sides[0].copies, 2);
  EXPECT_FALSE(job.sides[0].text);
  // 150 mm is 150 × 72 / 25.4 ≈ 425.2 points and 100 mm ≈ 283.5 points, read as whole points 425
  // and 283.
  EXPECT_EQ(job.sides[1].widthPoints, 425);
  EXPECT_EQ(job.sides[1].heightPoints, 283);
  EXPECT_TRUE(job.sides[1].text);

  // PostScript: the page device's size, position, type and duplex, and the
  // strings a page shows.
  const std::string ps = pjl + "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n%!PS-Adobe-3.0\n<< /HWResolution [300 300] /PageSize [595 842] "
                         "/MediaType (Bond) /MediaPosition 4 /Duplex true /Tumble false >> setpagedevice\n"
                         "%%Page: 1 1\n0 0 moveto /F000000 DF <4472616674> [1 2 3 4 5 6 7 8 9 10] 0 XYS\nshowpage\n"
                         "%%Page: 2 2\nshowpage\n%%EOF\n" + uel;
  // Sides are counted by the %%Page comments; resolution comes from HWResolution's first number,
  // the source from MediaPosition.
  job = SettingsJob::Read("postscript", ps);
  ASSERT_EQ(job.problem, "");
  EXPECT_EQ(job.resolution, 300);
  ASSERT_EQ(job.sides.size(), 2u);
  EXPECT_EQ(job.sides[0].widthPoints, 595);
  EXPECT_EQ(job.sides[0].heightPoints, 842);
  EXPECT_EQ(job.sides[0].mediaType, "Bond");
  EXPECT_EQ(job.sides[0].source, 4);
  // Duplex true with Tumble false gives 2, the same code PCL 5e's long-edge command gives.
  EXPECT_EQ(job.sides[0].duplex, 2) << "the page device's Tumble false is the long edge";
  EXPECT_TRUE(job.sides[0].text);
  // The hex string drawn with XYS on the first page is read back as its letters into shown.
  EXPECT_EQ(job.sides[0].shown, "Draft");
  EXPECT_FALSE(job.sides[1].text);

  // Bytes without the expected header are refused with a problem instead of empty sides.
  EXPECT_NE(SettingsJob::Read("pcl5e", "no header").problem, "");
}

// ---- The shrinker ----

// The watermark is read on the side that holds the document's page: a
// blank side the print path adds may come first (the back of a sheet
// printed two-sided back to front, a booklet's padding), and carries none.
TEST(SettingsJobReading, WatermarkIsReadOnTheSideOfThePage) {
  // A default side draws no text and shows nothing, as a blank side does.
  SettingsJobSide blank, page, other;
  page.text = true;
  page.shown = "Draft";
  other.text = true;
  other.shown = "Secret";
  using Sides = std::vector<SettingsJobSide>;
  // The last argument turns on comparing the shown letters; with it false, only whether some side
  // draws text is judged.
  EXPECT_EQ(WatermarkDisagreement("Draft", Sides{blank, page}, false), "") << "the page after a blank back side";
  EXPECT_EQ(WatermarkDisagreement("Draft", Sides{page, blank}, true), "") << "the page before a booklet's padding";
  EXPECT_EQ(WatermarkDisagreement("(none)", Sides{blank, blank}, false), "");
  // What it still catches: a watermark shown and printed on no side, one
  // printed that the page does not show (on any side), other letters.
  EXPECT_NE(WatermarkDisagreement("Draft", Sides{blank, blank}, false), "");
  // One blank side alone still fails a shown watermark.
  EXPECT_NE(WatermarkDisagreement("Draft", Sides{blank}, false), "");
  EXPECT_NE(WatermarkDisagreement("(none)", Sides{blank, page}, false), "");
  // An empty watermark name is not taken as (none): a page drawing text against it is a
  // disagreement.
  EXPECT_NE(WatermarkDisagreement("", Sides{page}, false), "");
  EXPECT_NE(WatermarkDisagreement("Draft", Sides{blank, other}, true), "");
  // With letters not compared, Secret drawn where Draft is shown passes, as only PostScript jobs
  // carry the letters.
  EXPECT_EQ(WatermarkDisagreement("Draft", Sides{blank, other}, false), "") << "letters read in PostScript only";
}

TEST(SettingsShrinker, KeepsOnlyWhatTheFindingNeeds) {
  SettingsSequence s;
  std::string why;
  ASSERT_TRUE(SettingsSequence::Parse(
      "codec 1; library printing/Copies=3 locked; new; app copies=2 source=13 duplex=2; look; print; reload", &s, &why));
  // Counts the judge's calls, to check the shrinker keeps within its budget.
  int judged = 0;
  // A judge that finds a kept tray wherever an application asks for 13,
  // at that step, and nothing else.
  const auto judge = [&](const SettingsSequence& t) {
    // The stub stops at the first step with the word source=13, reports it there and sets stepsRun
    // to that step's number, so steps after it are not run.
    ++judged;
    SettingsVerdict v;
    v.stepsRun = static_cast<int>(t.steps.size());
    for (size_t i = 0; i < t.steps.size(); ++i) {
      for (const std::string& w : t.steps[i].words) {
        if (w != "source=13") continue;
        v.findings.push_back({"unoffered-kept", "dmDefaultSource", 13});
        v.stepsRun = static_cast<int>(i) + 1;
        return v;
      }
    }
    return v;
  };
  const SettingsVerdict verdict = judge(s);
  // Every finding counts towards the signature the shrunk sequence must keep.
  const auto counts = [](const SettingsFinding&) { return true; };
  const SettingsShrinker::Signature signature = SettingsShrinker::SignatureOf(verdict.findings, counts);
  // The shrinker may judge at most 100 sequences while it removes parts that the finding survives
  // without.
  const SettingsSequence shrunk = SettingsShrinker::Shrink(s, verdict, signature, counts, judge, 100);
  // Everything but the one word is dropped: the codec, the library entry, new, the other words of
  // the app step and every later step.
  EXPECT_EQ(shrunk.Text(), "app source=13");
  EXPECT_LE(judged, 100);
  // A row is the name, the sequence text and the list of fault names, ending in a comma so it
  // pastes into a table.
  EXPECT_EQ(SettingsShrinker::AsRow("tray", shrunk, "trays-not-installed-kept"),
            "{\"tray\", \"app source=13\", {\"trays-not-installed-kept\"}},");
}

}  // namespace judge_machinery
}  // namespace
