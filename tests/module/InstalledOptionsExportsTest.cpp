// What the administrator installs on the device sheet, every DEVMODE of a
// running application follows at once: the application keeps the DEVMODE
// its document sheet wrote and hands it back (DrvDocumentProperties with
// DM_IN_BUFFER | DM_COPY, DrvConvertDevMode, DevQueryPrintEx, the
// capabilities) after the device sheet took a unit away, without the
// module being loaded again. A choice that needs the unit goes, in the
// DEVMODE, on the sheets and in the job, and the application's calls all
// answer the same.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver/DriverClasses.h"
#include "graphics/GraphicsClasses.h"
#include "host/PrintCommand.h"
#include "model/GFeatureIds.h"
#include "model/GPersistInStream.h"
#include "model/GValueAttribute.h"
#include "model/ModelClasses.h"
#include "pdl/GeneratorClasses.h"
#include "printpath/PrintPathClasses.h"
#include "resources/ControlIds.h"
#include "resources/DialogIds.h"
#include "rw/RWLibraryClasses.h"
#include "support/shared/FakeConfigLibrary.h"
#include "support/shared/LoadedModule.h"
#include "support/shared/ModuleExportTypes.h"
#include "support/shared/ModuleSheetFixture.h"
#include "support/shared/SheetControlScript.h"
#include "w32test/Testing.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

#ifdef QV_SAMPLE_MODEL_FILE

namespace {
namespace installed_options {

using namespace ControlIds;
using namespace qvtest::exports;
using Action = w32test::DialogAction;

constexpr int kFinishing = DialogIds::kFinishingPage;
constexpr int kDestination = DialogIds::kDestinationPage;
constexpr int kConfigure = DialogIds::kConfigurePage;
constexpr int kPaper = DialogIds::kPaperPage;
constexpr int kForms = DialogIds::kFormsPage;
constexpr int kEffects = DialogIds::kEffectsPage;
constexpr size_t kFieldsOffset = 72, kPaperSizeField = 78, kFormNameOffset = 102;
constexpr int16_t kLedger = 4;  // the spooler's paper number of Ledger

// Chooses the item of a combo box with that text, as the user picks it.
Action ChooseItem(int id, const char16_t* text) {
  return Action::Inspect([id, text](HWND window) {
    HWND control = GetDlgItem(window, id);
    const std::vector<std::u16string> items = w32test::ControlStateOf(control).items;
    const auto found = std::find(items.begin(), items.end(), std::u16string(text));
    ASSERT_NE(found, items.end()) << qvtest::Narrow(text) << " is offered";
    SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(found - items.begin()), 0);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
  });
}

// A value of the driver's own settings in a DEVMODE's private area (the
// sample's framing form, packed): -1 when the settings do not hold it.
int PrivateValue(const Bytes& dm, int32_t id) {
  static const bool registered = [] {
    RWRegisterLibraryClasses();
    RegisterModelClasses();
    RegisterGraphicsClasses();
    RegisterPrintPathClasses();
    RegisterGeneratorClasses();
    RegisterDriverClasses();
    return true;
  }();
  (void)registered;
  constexpr size_t kSettingsOffset = 270;
  std::vector<uint8_t> plain(1 << 16);
  uLongf length = plain.size();
  if (dm.size() < kSettingsOffset + Word(dm, 266) ||
      uncompress(plain.data(), &length, dm.data() + kSettingsOffset, Word(dm, 266)) != Z_OK)
    return -1;
  GPersistInStream in(plain.data(), length, 1);
  MPersistentObject* root = nullptr;
  if (in.GetStream() != nullptr && in.GetStream()->Good()) MPersistentObject::ReadPersistentObject(*in.GetStream(), root);
  std::unique_ptr<MPersistentObject> owned(root);
  auto* value = dynamic_cast<GValueAttribute*>(root != nullptr ? root->FindById(id) : nullptr);
  return value != nullptr ? value->GetValue() : -1;
}

class InstalledOptionsTest : public qvtest::ModuleSheetFixture {
 protected:
  // The printer as the spooler sets it up.
  void SetUp() override {
    ModuleSheetFixture::SetUp();
    if (HasFatalFailure()) return;
    std::u16string name(kPrinter);
    ASSERT_EQ(loaded_.Symbol<PrinterEventProc>("DrvPrinterEvent")(name.data(), 3, 0, 0), TRUE);
  }

  // A one-page PCL 5e job of the DEVMODE, printed by the host's print path
  // for this printer (its stored installable options): the job's bytes.
  std::string Job(const Bytes& dm) {
    const std::string base = ::testing::TempDir() + "qv_installed_options_" + std::to_string(getpid());
    const std::string page = base + "_page.txt", out = base + "_job.pcl";
    std::ofstream(page) << "page\nrectangle 72 72 144 72\n";
    qvhost::PrintRequest request;
    request.printerName = kPrinter;
    request.driverName = kSampleDriverName;
    request.printer = printer_;
    request.devMode = dm;
    request.modelFile = QV_SAMPLE_MODEL_FILE;
    request.pageFile = page;
    request.language = "pcl5e";
    request.document = "Minutes";
    request.out = out;
    const qvhost::PrintStatus status = qvhost::Print(request);
    EXPECT_EQ(status.status, 0) << status.message;
    std::string job = qvtest::ReadHostFile(out.c_str());
    std::remove(page.c_str());
    std::remove(out.c_str());
    // The job-accounting time stamp is the clock's: two jobs compare
    // without it.
    static const std::string kStamp = "JobAcct4=";
    const size_t at = job.find(kStamp);
    if (at != std::string::npos) job.replace(at + kStamp.size(), std::min<size_t>(14, job.size() - at - kStamp.size()), "<time>");
    return job;
  }

  // DrvDocumentProperties(DM_IN_BUFFER | DM_COPY) of the application's DEVMODE.
  Bytes Properties(Bytes in) {
    in.resize(std::max(in.size(), kDevModeSize), 0);
    Bytes out(kDevModeSize, 0);
    std::u16string name(kPrinter);
    EXPECT_EQ(loaded_.Symbol<DocumentPropertiesProc>("DrvDocumentProperties")(
                  nullptr, printer_, name.data(), AsDevMode(out), AsDevMode(in), DM_IN_BUFFER | DM_COPY),
              1);
    return out;
  }
  // DrvConvertDevMode(CDM_CONVERT) of the DEVMODE into the driver's defaults.
  Bytes Convert(const Bytes& in) {
    return ConvertIntoDefaults(loaded_.Symbol<ConvertDevModeProc>("DrvConvertDevMode"), kPrinter, in);
  }
  LONG Capability(WORD index, Bytes* dm = nullptr) {
    std::u16string name(kPrinter);
    return loaded_.Symbol<DeviceCapabilitiesProc>("DrvDeviceCapabilities")(
        printer_, name.data(), index, nullptr, dm != nullptr ? AsDevMode(*dm) : nullptr);
  }
  bool Query(const Bytes& dm, std::u16string* reason) {
    return QueryPrint(loaded_.Symbol<DevQueryPrintExProc>("DevQueryPrintEx"), printer_, dm, reason);
  }

  // The document sheet as an application opens it (DrvDocumentProperties
  // with DM_PROMPT), the user's actions on one page, OK: the DEVMODE.
  Bytes DocumentSheet(int page, std::vector<Action> actions, Bytes* in = nullptr) {
    const qvtest::PageScripts scripts = {{static_cast<uintptr_t>(page), std::move(actions)}};
    w32test::SetProcessImagePath(u"C:\\Program Files\\Writer\\WRITER.EXE");
    w32test::SetSheetAction(qvtest::PlayPageScripts(scripts));
    w32test::QueueSheetResult(CPSUI_OK);
    Bytes out(kDevModeSize, 0);
    std::u16string name(kPrinter);
    const DWORD mode = DM_PROMPT | DM_COPY | (in != nullptr ? DM_IN_BUFFER : 0);
    EXPECT_EQ(loaded_.Symbol<DocumentPropertiesProc>("DrvDocumentProperties")(
                  nullptr, printer_, name.data(), AsDevMode(out), in != nullptr ? AsDevMode(*in) : nullptr, mode),
              1);
    w32test::SetSheetAction({});
    return out;
  }
  // The device sheet with the administrator's actions on one page
  // (the Configure page unless said), OK.
  // The printers folder opens it (PrinterProperties), while the
  // application keeps its own handle and DEVMODE.
  void Configure(std::vector<Action> actions, int page = kConfigure) {
    const qvtest::PageScripts scripts = {{static_cast<uintptr_t>(page), std::move(actions)}};
    w32test::SetProcessImagePath(u"C:\\WINNT\\EXPLORER.EXE");
    w32test::SetSheetAction(qvtest::PlayPageScripts(scripts));
    w32test::QueueSheetResult(CPSUI_OK);
    EXPECT_EQ(loaded_.Symbol<PrinterPropertiesProc>("PrinterProperties")(nullptr, printer_), TRUE);
    w32test::SetSheetAction({});
  }
  // What a control of the document sheet shows, opened over the DEVMODE.
  std::u16string Shows(Bytes dm, int page, int id) {
    std::u16string shown = u"(not shown)";
    bool enabled = false;
    const qvtest::PageScripts scripts = {{static_cast<uintptr_t>(page), {Action::Inspect([&](HWND window) {
                                                                            HWND control = GetDlgItem(window, id);
                                                                            shown = qvtest::ShownState(control);
                                                                            enabled = qvtest::IsUsable(window, id);
                                                                          })}}};
    RunSheet(scripts, &dm);
    return shown + (enabled ? u"" : u" (greyed)");
  }
};

// A unit the device sheet takes away, and the document sheet's choice that
// needs it.
struct UnitCase {
  const char* name;
  int page;                        // where the user makes the choice
  std::vector<Action> choose;      // the choice
  std::vector<Action> takeAway;    // the administrator's change on the Configure page
  WORD capability;                 // the capability that says the unit is gone (0 for none)
  int showsPage;                   // where the document sheet shows the choice afterwards
  int showsId;
  std::u16string shownAfter;       // what it shows then
  int32_t setting;                 // the driver's setting of the choice
  int settingBefore, settingAfter; // its value in the sheet's DEVMODE, and once the unit is gone
  const char* jobLacks;            // what the job then does not ask for (null: nothing to read)
};

void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }

class UnitTakenAwayTest : public InstalledOptionsTest, public ::testing::WithParamInterface<UnitCase> {};

// The application's DEVMODE of before the change, handed back unchanged:
// DrvDocumentProperties gives at once what DrvConvertDevMode gives (the
// choice gone), the same on a second call, DevQueryPrintEx prints it and
// the capabilities no longer offer the unit.
TEST_P(UnitTakenAwayTest, TheApplicationsUnchangedDevModeFollowsAtOnce) {
  const UnitCase& c = GetParam();
  const Bytes chosen = DocumentSheet(c.page, c.choose);
  ASSERT_EQ(PrivateValue(chosen, c.setting), c.settingBefore) << "the sheet took the choice";

  Configure(c.takeAway);
  const Bytes taken = Properties(chosen);
  const Bytes converted = Convert(chosen);
  if (c.capability != 0) {
    EXPECT_EQ(Capability(c.capability), 0) << "the unit is no longer offered";
  }
  EXPECT_EQ(taken, converted) << "DrvDocumentProperties answers as DrvConvertDevMode does";
  EXPECT_EQ(Properties(chosen), taken) << "the same DEVMODE again gives the same";
  EXPECT_EQ(Properties(taken), taken) << "what it gave converts to itself";
  std::u16string reason;
  EXPECT_TRUE(Query(taken, &reason)) << qvtest::Narrow(reason);
  EXPECT_EQ(Short(taken, kDuplexOffset), DMDUP_SIMPLEX);
  EXPECT_EQ(PrivateValue(taken, c.setting), c.settingAfter) << "the choice went with the unit";
  EXPECT_EQ(qvtest::Narrow(Shows(taken, c.showsPage, c.showsId)), qvtest::Narrow(c.shownAfter));
  if (c.jobLacks != nullptr) {
    const std::string job = Job(chosen);
    EXPECT_EQ(job.find(c.jobLacks), std::string::npos) << "the job of the application's DEVMODE asks for " << c.jobLacks;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Units, UnitTakenAwayTest,
    ::testing::Values(
        UnitCase{"TwoSidedWithoutDuplexUnit", kFinishing, {Action::SetCheck(kDuplexCheck, true)},
                 {Action::SetCheck(kDuplexUnitCheck, false)}, DC_DUPLEX, kFinishing, kDuplexCheck, u"0 (greyed)",
                 GFeatureIds::kDuplex, 2, 0, "DUPLEX=ON"},
        UnitCase{"StapledWithoutOutputAccessory", kFinishing, {Action::SetCheck(kStapleCheck, true)},
                 {ChooseItem(kOutputAccessoryList, u"(None)")}, DC_STAPLE, kFinishing, kStapleCheck, u"0 (greyed)",
                 GFeatureIds::kStaplerChoice, 1, 0, "FINISH=STAPLE"},
        UnitCase{"MailboxWithoutOutputAccessory", kDestination, {ChooseItem(kOutputBinList, u"Mailbox 3")},
                 {ChooseItem(kOutputAccessoryList, u"(None)")}, 0, kDestination, kOutputBinList,
                 u"Top Bin (Face-Down)", GFeatureIds::kOutputBin, 18, 1, "OPTIONALOUTBIN"},
        UnitCase{"BookletWithoutDuplexUnit", kFinishing,
                 {Action::SetCheck(kDuplexCheck, true), ChooseItem(kBookletChoiceList, u"Letter (Left Binding)")},
                 {Action::SetCheck(kDuplexUnitCheck, false)}, DC_DUPLEX, kFinishing, kBookletChoiceList,
                 u"Off (greyed)", GFeatureIds::kBookletPrintingChoice, 1, 0, "DUPLEX=ON"}),
    [](const ::testing::TestParamInfo<UnitCase>& info) { return std::string(info.param.name); });


// ---- A DEVMODE handed to another printer of the driver ----

// A print dialog hands the DEVMODE of one printer to the next when the user
// switches printer: the second printer of the driver has no mailbox
// accessory and no duplex unit. Neither the mailbox nor two-sided printing
// of the first printer's DEVMODE is kept, anywhere the application or the
// job meets it.
class SecondPrinterTest : public InstalledOptionsTest {};

TEST_F(SecondPrinterTest, TheFirstPrintersChoicesGoWithTheUnitsTheSecondLacks) {
  const Bytes chosen = DocumentSheet(kDestination, {ChooseItem(kOutputBinList, u"Mailbox 3")});
  ASSERT_EQ(PrivateValue(chosen, GFeatureIds::kOutputBin), 18);
  Bytes twoSided = chosen;
  PutWord(twoSided, kDuplexOffset, DMDUP_VERTICAL);
  twoSided = Properties(twoSided);
  ASSERT_EQ(Short(twoSided, kDuplexOffset), DMDUP_VERTICAL);

  // The second printer: this one with the units taken away, as its own
  // device sheet has them. The DEVMODE is the first printer's, unchanged.
  Configure({ChooseItem(kOutputAccessoryList, u"(None)"), Action::SetCheck(kDuplexUnitCheck, false)});
  const Bytes taken = Properties(twoSided);
  EXPECT_EQ(taken, Convert(twoSided));
  EXPECT_EQ(PrivateValue(taken, GFeatureIds::kOutputBin), 1) << "Mailbox 3 of an accessory the printer lacks";
  EXPECT_EQ(Short(taken, kDuplexOffset), DMDUP_SIMPLEX);
  EXPECT_EQ(qvtest::Narrow(Shows(taken, kDestination, kOutputBinList)), "Top Bin (Face-Down)");
  const std::string job = Job(twoSided);
  EXPECT_EQ(job.find("OPTIONALOUTBIN"), std::string::npos) << "the job asks for a bin of the missing accessory";
  EXPECT_EQ(job.find("DUPLEX=ON"), std::string::npos);
}

// ---- A paper chosen by its form's name ----

// NT applications choose a paper by the form's name alone: DM_FORMNAME with
// DM_PAPERSIZE clear. A form the printer offers prints on that paper; one
// it does not offer is refused as its paper number is, with the same word.
TEST_F(InstalledOptionsTest, APaperChosenByItsFormsNameAlone) {
  const Bytes own = Properties(DocumentSheet(kFinishing, {}));
  auto byName = [&](const std::u16string& name) {
    Bytes dm = own;
    PutDword(dm, kFieldsOffset, (Dword(dm, kFieldsOffset) | DM_FORMNAME) & ~static_cast<uint32_t>(DM_PAPERSIZE));
    PutWord(dm, kPaperSizeField, 0);
    for (size_t c = 0; c < 32; ++c) PutWord(dm, kFormNameOffset + 2 * c, c < name.size() ? name[c] : 0);
    return dm;
  };
  auto byNumber = [&](int16_t paper) {
    Bytes dm = own;
    PutDword(dm, kFieldsOffset, (Dword(dm, kFieldsOffset) | DM_PAPERSIZE) & ~static_cast<uint32_t>(DM_FORMNAME));
    PutWord(dm, kPaperSizeField, static_cast<uint16_t>(paper));
    return dm;
  };

  // A4 by name: taken, printed on A4 (PCL 5e's page size 26).
  const Bytes a4 = byName(u"A4");
  std::u16string reason;
  EXPECT_TRUE(Query(a4, &reason)) << qvtest::Narrow(reason);
  const Bytes taken = Properties(a4);
  EXPECT_EQ(Short(taken, kPaperSizeField), DMPAPER_A4);
  EXPECT_EQ(taken, Convert(a4));
  EXPECT_NE(Job(a4).find("\x1b&l26A"), std::string::npos) << "the job is not on A4";

  // Ledger, which the printer does not offer: refused by name as by number.
  std::u16string byNumberReason, byNameReason;
  ASSERT_FALSE(Query(byNumber(kLedger), &byNumberReason));
  EXPECT_FALSE(Query(byName(u"Ledger"), &byNameReason));
  EXPECT_EQ(qvtest::Narrow(byNameReason), qvtest::Narrow(byNumberReason));
  EXPECT_EQ(qvtest::Narrow(byNameReason), "Paper size not supported on the device");
  // What the driver makes of it is a paper it offers.
  EXPECT_TRUE(Query(Properties(byName(u"Ledger")), &reason)) << qvtest::Narrow(reason);

  // The custom size by the name DC_PAPERNAMES gives it, with its width and
  // length: printed as the custom size's number is.
  Bytes custom = byName(u"Custom Size");
  PutWord(custom, 82, 1500);  // dmPaperWidth
  PutWord(custom, 80, 2500);  // dmPaperLength
  PutDword(custom, kFieldsOffset, Dword(custom, kFieldsOffset) | DM_PAPERWIDTH | DM_PAPERLENGTH);
  EXPECT_TRUE(Query(custom, &reason)) << qvtest::Narrow(reason);
  const Bytes takenCustom = Properties(custom);
  EXPECT_EQ(Short(takenCustom, kPaperSizeField), DMPAPER_USER);
  EXPECT_EQ(Short(takenCustom, 82), 1500);
  EXPECT_EQ(Short(takenCustom, 80), 2500);
  EXPECT_EQ(takenCustom, Convert(custom));
}

// An application built for an earlier size of the same layout hands a
// shorter public part that still holds dmFormName (and no private area):
// its form name alone chooses the paper as a full record's does, and a
// form not offered is refused as its number is.
TEST_F(InstalledOptionsTest, AFormNamedAloneInAShorterDevModeOfTheLayout) {
  const Bytes own = Properties(DocumentSheet(kFinishing, {}));
  auto shorter = [&](const std::u16string& name, size_t size) {
    Bytes dm(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(size));
    PutWord(dm, 68, static_cast<uint16_t>(size));  // dmSize
    PutWord(dm, 70, 0);                              // dmDriverExtra
    PutDword(dm, kFieldsOffset, (Dword(dm, kFieldsOffset) | DM_FORMNAME) & ~static_cast<uint32_t>(DM_PAPERSIZE));
    PutWord(dm, kPaperSizeField, 0);
    for (size_t c = 0; c < 32; ++c) PutWord(dm, kFormNameOffset + 2 * c, c < name.size() ? name[c] : 0);
    return dm;
  };
  // 166 ends right behind dmFormName.
  for (const size_t size : {size_t{166}, size_t{188}}) {
    SCOPED_TRACE(size);
    std::u16string reason;
    EXPECT_FALSE(Query(shorter(u"Ledger", size), &reason)) << "a form not offered prints";
    EXPECT_EQ(qvtest::Narrow(reason), "Paper size not supported on the device");

    const Bytes a4 = shorter(u"A4", size);
    EXPECT_TRUE(Query(a4, &reason)) << qvtest::Narrow(reason);
    const Bytes taken = Properties(a4);
    EXPECT_EQ(Short(taken, kPaperSizeField), DMPAPER_A4);
    EXPECT_NE(Job(a4).find("\x1b&l26A"), std::string::npos) << "the job is not on A4";
  }
}

// ---- A paper type the forms take away ----

// The Paper page's Transparency, then forms assigned to the trays on the
// device sheet: the Paper page shows no type any more ("Auto Select"), and
// no choice is held back for the type it no longer shows, nor does the job
// ask for it. The application asks for two-sided printing: it keeps it, as
// the Finishing page offers it, and the job prints it.
TEST_F(InstalledOptionsTest, ATypeTheFormsTookAwayHoldsNoChoiceBack) {
  const Bytes transparency = DocumentSheet(kPaper, {ChooseItem(kMediaTypeList, u"Transparency")});
  Configure({ChooseItem(kFormsTrayList, u"Tray 1"), ChooseItem(kFormsPaperSizeList, u"Letter")}, kForms);
  Bytes application = transparency;
  PutWord(application, kDuplexOffset, DMDUP_VERTICAL);

  const Bytes taken = Properties(application);
  EXPECT_EQ(Short(taken, kDuplexOffset), DMDUP_VERTICAL) << "two-sided printing was dropped";
  EXPECT_EQ(taken, Convert(application));
  EXPECT_EQ(qvtest::Narrow(Shows(taken, kPaper, kMediaTypeList)), "Auto Select");
  EXPECT_EQ(qvtest::Narrow(Shows(taken, kFinishing, kDuplexCheck)), "1");
  std::u16string reason;
  EXPECT_TRUE(Query(taken, &reason)) << qvtest::Narrow(reason);
  const std::string job = Job(application);
  EXPECT_NE(job.find("DUPLEX=ON"), std::string::npos) << "the job is one-sided";
  // The job prints the type the Paper page shows: none.
  EXPECT_EQ(job.find("Transparency"), std::string::npos) << "the job asks for the type the forms took away";
  EXPECT_EQ(Job(taken), job);
}

// "Print Document On" Letter, then the forms assigned to the trays leave
// Letter no tray: the DEVMODE the application gets back asks for A4, the
// paper a tray holds, and so does the job of the application's own
// DEVMODE, which the print side takes without a sheet.
TEST_F(InstalledOptionsTest, APrintedPaperTheFormsLeaveNoTrayForGivesWayInTheJobToo) {
  const Bytes fit = DocumentSheet(
      kEffects, {Action::SetCheck(kPrintDocumentOnCheck, true), ChooseItem(kPrintDocumentOnList, u"Letter")});
  Configure({ChooseItem(kFormsTrayList, u"Tray 2"), ChooseItem(kFormsPaperSizeList, u"A4")}, kForms);
  const Bytes taken = Properties(fit);
  EXPECT_EQ(Short(taken, kPaperSizeField), DMPAPER_A4);
  EXPECT_EQ(taken, Convert(fit));
  std::u16string reason;
  EXPECT_TRUE(Query(taken, &reason)) << qvtest::Narrow(reason);
  for (const Bytes* dm : {&fit, &taken}) {
    const std::string job = Job(*dm);
    EXPECT_NE(job.find("PAPER=A4"), std::string::npos) << "the job is not on A4";
    EXPECT_NE(job.find("\x1b&l26A"), std::string::npos) << "the job's page is not A4";
  }
}

// ---- Finishing the paper or the other choices rule out ----

// Stapling on the Finishing page, then the forms assigned to the trays on
// the device sheet leave a paper alone: one the stapler (the 20-sheet one,
// Letter and A4) does not staple turns stapling off and the stapler's bin
// back to the top bin, on the pages and in the job of the application's
// own DEVMODE; one it staples keeps both.
struct FormsUnderStapling {
  const char16_t* paper;
  bool staples;
};

void PrintTo(const FormsUnderStapling& c, std::ostream* os) { *os << qvtest::Narrow(c.paper); }

class FormsUnderStaplingTest : public InstalledOptionsTest, public ::testing::WithParamInterface<FormsUnderStapling> {};

TEST_P(FormsUnderStaplingTest, StaplingGoesWhereTheStaplerCannotStapleThePaper) {
  const Bytes stapled = DocumentSheet(kFinishing, {Action::SetCheck(kStapleCheck, true)});
  ASSERT_EQ(PrivateValue(stapled, GFeatureIds::kStaplerChoice), 1);
  ASSERT_EQ(PrivateValue(stapled, GFeatureIds::kOutputBin), 3) << "stapled jobs go to the stapler's bin";
  Configure({ChooseItem(kFormsTrayList, u"Tray 2"), ChooseItem(kFormsPaperSizeList, GetParam().paper)}, kForms);

  const bool staples = GetParam().staples;
  const Bytes taken = Properties(stapled);
  EXPECT_EQ(taken, Convert(stapled));
  EXPECT_EQ(PrivateValue(taken, GFeatureIds::kStaplerChoice), staples ? 1 : 0);
  EXPECT_EQ(PrivateValue(taken, GFeatureIds::kOutputBin), staples ? 3 : 1);
  EXPECT_EQ(qvtest::Narrow(Shows(taken, kFinishing, kStapleCheck)).substr(0, 1), staples ? "1" : "0");
  if (!staples) EXPECT_EQ(qvtest::Narrow(Shows(taken, kDestination, kOutputBinList)), "Top Bin (Face-Down)");
  std::u16string reason;
  EXPECT_TRUE(Query(taken, &reason)) << qvtest::Narrow(reason);
  for (const Bytes* dm : {&stapled, &taken}) {
    const std::string job = Job(*dm);
    EXPECT_EQ(job.find("FINISH=STAPLE") != std::string::npos, staples);
    EXPECT_EQ(job.find("OPTIONALOUTBIN") != std::string::npos, staples) << "the stapler's bin";
  }
}

INSTANTIATE_TEST_SUITE_P(Papers, FormsUnderStaplingTest,
                         ::testing::Values(FormsUnderStapling{u"Legal", false}, FormsUnderStapling{u"A4", true}),
                         [](const ::testing::TestParamInfo<FormsUnderStapling>& info) {
                           return qvtest::Narrow(info.param.paper);
                         });

// A booklet needs two-sided printing: the Finishing page turns it off while
// two-sided printing is off. The application's print dialog sets one side
// over the sheet's booklet, and a configuration library names a booklet
// with no two-sided printing: the DEVMODE, the page and the job all print
// one page a side, one-sided and upright.
TEST_F(InstalledOptionsTest, ABookletWithoutTwoSidedPrintingIsNotPrinted) {
  Bytes oneSided = DocumentSheet(
      kFinishing, {Action::SetCheck(kDuplexCheck, true), ChooseItem(kBookletChoiceList, u"Letter (Left Binding)")});
  ASSERT_EQ(PrivateValue(oneSided, GFeatureIds::kBookletPrintingChoice), 1);
  PutWord(oneSided, kDuplexOffset, DMDUP_SIMPLEX);

  qvtest::InstallFakeConfigLibrary(kDirectory);
  // A library lists features in both contexts: the job defaults are read
  // after the installed options.
  qvtest::SetDMCFeature(u"physical/DuplexUnit", u"Installed");
  qvtest::SetDMCFeature(u"printing/BookletPrintingChoice", u"RightEdge");
  std::u16string name(kPrinter);
  ASSERT_EQ(loaded_.Symbol<PrinterEventProc>("DrvPrinterEvent")(name.data(), 3, 0, 0), TRUE);
  // The printer's DEVMODE the spooler keeps, which applications start from.
  const std::vector<BYTE> stored = w32test::PrinterDevMode(kPrinter);
  Bytes library(stored.begin(), stored.end());

  for (const Bytes* dm : {&oneSided, &library}) {
    SCOPED_TRACE(dm == &library ? "the library's" : "the application's");
    const Bytes taken = Properties(*dm);
    EXPECT_EQ(Short(taken, kDuplexOffset), DMDUP_SIMPLEX);
    EXPECT_EQ(PrivateValue(taken, GFeatureIds::kBookletPrintingChoice), 0);
    EXPECT_EQ(qvtest::Narrow(Shows(taken, kFinishing, kBookletChoiceList)), "Off (greyed)");
    for (const Bytes* printed : {dm, &taken}) {
      const std::string job = Job(*printed);
      EXPECT_EQ(job.find("DUPLEX=ON"), std::string::npos) << "the job is two-sided";
      EXPECT_EQ(job.find("\x1b&l1O"), std::string::npos) << "the job's page is turned";
      EXPECT_NE(job.find("\x1b&l2A"), std::string::npos) << "the job is not on Letter";
    }
  }
}

// ---- The configuration library's output accessory ----

// An administrator's configuration library names the output accessory at
// the printer's set-up: one that cannot staple takes the stapler away, as
// the device sheet does when it is chosen there; a stapling one keeps it.
// The application's stapled DEVMODE of before staples only with a stapler.
struct LibraryAccessory {
  const char16_t* option;
  int staples;
};

void PrintTo(const LibraryAccessory& c, std::ostream* os) { *os << qvtest::Narrow(c.option); }

class LibraryAccessoryTest : public InstalledOptionsTest, public ::testing::WithParamInterface<LibraryAccessory> {};

TEST_P(LibraryAccessoryTest, TheStaplerIsInstalledWithAStaplingAccessoryOnly) {
  const Bytes stapled = DocumentSheet(kFinishing, {Action::SetCheck(kStapleCheck, true)});
  ASSERT_EQ(PrivateValue(stapled, GFeatureIds::kStaplerChoice), 1);

  qvtest::InstallFakeConfigLibrary(kDirectory);
  qvtest::SetDMCFeature(u"physical/AccessoryOutputBins", GetParam().option);
  std::u16string name(kPrinter);
  ASSERT_EQ(loaded_.Symbol<PrinterEventProc>("DrvPrinterEvent")(name.data(), 3, 0, 0), TRUE);

  EXPECT_EQ(Capability(DC_STAPLE), GetParam().staples);
  EXPECT_EQ(PrivateValue(Properties(stapled), GFeatureIds::kStaplerChoice), GetParam().staples);
  EXPECT_EQ(qvtest::Narrow(Shows(stapled, kFinishing, kStapleCheck)),
            GetParam().staples != 0 ? "1" : "0 (greyed)");
  EXPECT_EQ(Job(stapled).find("FINISH=STAPLE") != std::string::npos, GetParam().staples != 0);
}

INSTANTIATE_TEST_SUITE_P(Accessories, LibraryAccessoryTest,
                         ::testing::Values(LibraryAccessory{u"NotInstalled", 0}, LibraryAccessory{u"K5204", 0},
                                           LibraryAccessory{u"K5203", 1}),
                         [](const ::testing::TestParamInfo<LibraryAccessory>& info) {
                           return qvtest::Narrow(info.param.option);
                         });

// ---- The configuration library's left bin ----

// The library chooses the printer's own second bin ("Left") beside an
// output accessory text. The Destination page lists that bin only while
// the installed options name no output accessory: beside the sample's
// mailbox, beside a text no accessory of the model has (the Configure page
// then chooses none) and beside a model name in other letter case, the top
// bin takes its place there, in the printer's DEVMODE and in the job.
struct LibraryLeftBin {
  const char* name;
  const char16_t* accessory;
  int bin;              // the printer's DEVMODE's output bin
  const char* shown;    // the Destination page's bin
  const char* outbin;   // the job's OUTBIN line
};

void PrintTo(const LibraryLeftBin& c, std::ostream* os) { *os << c.name; }

class LibraryLeftBinTest : public InstalledOptionsTest, public ::testing::WithParamInterface<LibraryLeftBin> {};

TEST_P(LibraryLeftBinTest, TheSheetAndTheJobGiveOneBin) {
  const LibraryLeftBin& c = GetParam();
  qvtest::InstallFakeConfigLibrary(kDirectory);
  qvtest::SetDMCFeature(u"physical/AccessoryOutputBins", c.accessory);
  qvtest::SetDMCFeature(u"printing/OutputBin", u"Left");
  std::u16string name(kPrinter);
  ASSERT_EQ(loaded_.Symbol<PrinterEventProc>("DrvPrinterEvent")(name.data(), 3, 0, 0), TRUE);

  const Bytes printer = w32test::PrinterDevMode(kPrinter);
  const Bytes taken = Properties(printer);
  EXPECT_EQ(PrivateValue(taken, GFeatureIds::kOutputBin), c.bin);
  EXPECT_EQ(taken, Convert(printer));
  EXPECT_EQ(qvtest::Narrow(Shows(printer, kDestination, kOutputBinList)), c.shown);
  const std::string job = Job(printer);
  EXPECT_NE(job.find(std::string("@PJL SET ") + c.outbin + "\r\n"), std::string::npos) << job.substr(0, 600);
}

INSTANTIATE_TEST_SUITE_P(
    Accessories, LibraryLeftBinTest,
    ::testing::Values(LibraryLeftBin{"WithoutAccessory", u"NotInstalled", 2, "Left Bin (Face-Up)", "OUTBIN=LOWER"},
                      LibraryLeftBin{"BesideTheMailbox", u"K5203", 1, "Top Bin (Face-Down)", "OUTBIN=UPPER"},
                      LibraryLeftBin{"BesideAnUnknownAccessory", u"Unlisted", 1, "Top Bin (Face-Down)", "OUTBIN=UPPER"},
                      LibraryLeftBin{"BesideAModelNameInOtherLetters", u"k5203", 1, "Top Bin (Face-Down)",
                                     "OUTBIN=UPPER"}),
    [](const ::testing::TestParamInfo<LibraryLeftBin>& info) { return std::string(info.param.name); });

// ---- The configuration library's job retention ----

// The library sets the printer up with a hard disk or without and a job
// retention mode. Held jobs need the disk: without it the sheets take
// quick copies and stored jobs back, and on the sample printer, which
// keeps held jobs on its disk alone, every mode. The printer's DEVMODE
// holds, and its job asks for, the retention the sheets keep.
struct LibraryRetention {
  const char* name;
  const char16_t* disk;
  const char16_t* mode;
  int kept;          // the retention mode the printer's DEVMODE holds
  const char* hold;  // the job's HOLD line
};

void PrintTo(const LibraryRetention& c, std::ostream* os) { *os << c.name; }

class LibraryRetentionTest : public InstalledOptionsTest, public ::testing::WithParamInterface<LibraryRetention> {
 protected:
  void SetUpByLibrary(const char16_t* disk, const char16_t* mode) {
    qvtest::InstallFakeConfigLibrary(kDirectory);
    qvtest::SetDMCFeature(u"physical/PrinterHardDisk", disk);
    qvtest::SetDMCFeature(u"printing/JobRetentionModeChoice", mode);
    std::u16string name(kPrinter);
    ASSERT_EQ(loaded_.Symbol<PrinterEventProc>("DrvPrinterEvent")(name.data(), 3, 0, 0), TRUE);
  }
};

TEST_P(LibraryRetentionTest, TheJobHoldsWhatTheDiskAllows) {
  const LibraryRetention& c = GetParam();
  SetUpByLibrary(c.disk, c.mode);
  const Bytes printer = w32test::PrinterDevMode(kPrinter);
  EXPECT_EQ(PrivateValue(printer, GFeatureIds::kJobRetentionModeChoice), c.kept);
  EXPECT_EQ(PrivateValue(Properties(printer), GFeatureIds::kJobRetentionModeChoice), c.kept);
  const std::string job = Job(printer);
  EXPECT_NE(job.find(std::string("@PJL SET ") + c.hold + "\r\n"), std::string::npos) << job.substr(0, 600);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, LibraryRetentionTest,
    ::testing::Values(LibraryRetention{"QuickCopyWithoutDisk", u"NotInstalled", u"QuickCopy", 0, "HOLD=OFF"},
                      LibraryRetention{"StoredJobWithoutDisk", u"NotInstalled", u"StoreJob", 0, "HOLD=OFF"},
                      LibraryRetention{"ProofAndHoldWithoutDisk", u"NotInstalled", u"ProofNHold", 0, "HOLD=OFF"},
                      LibraryRetention{"QuickCopyOnTheDisk", u"Installed", u"QuickCopy", 1, "HOLD=ON"},
                      LibraryRetention{"ProofAndHoldOnTheDisk", u"Installed", u"ProofNHold", 2, "HOLD=PROOF"}),
    [](const ::testing::TestParamInfo<LibraryRetention>& info) { return std::string(info.param.name); });

// The application kept the printer's DEVMODE while the disk was there;
// the library then sets the printer up without it. The application's
// quick copy of before is not held either.
TEST_F(LibraryRetentionTest, AQuickCopyOfBeforeTheDiskWentIsNotHeld) {
  SetUpByLibrary(u"Installed", u"QuickCopy");
  const Bytes application = w32test::PrinterDevMode(kPrinter);
  ASSERT_NE(Job(application).find("@PJL SET HOLD=ON\r\n"), std::string::npos);

  SetUpByLibrary(u"NotInstalled", u"OFF");
  EXPECT_EQ(PrivateValue(Properties(application), GFeatureIds::kJobRetentionModeChoice), 0);
  EXPECT_EQ(Properties(application), Convert(application));
  const std::string job = Job(application);
  EXPECT_NE(job.find("@PJL SET HOLD=OFF\r\n"), std::string::npos) << job.substr(0, 600);
}

}  // namespace installed_options
}  // namespace

#endif  // QV_SAMPLE_MODEL_FILE
