// Font file import and the font DIMM dialogs: what is read of PFM and PCM
// files (built here from the file layout, damaged ones included), the
// installer turning picked files into a DIMM's descriptor (read back by
// the catalogue reader), the font converter module, and the three dialogs
// driven through scripted user actions, with pictures of them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/GUIServices.h"
#include "driver/MassStorageFonts.h"
#include "driver/osfactry.h"
#include "host/PngFile.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "pdl/pcl5e/GPcl5e.h"
#include "pdl/pclxl/cheetah.h"
#include "printpath/GPrinter.h"
#include "resources/DialogTemplates.h"
#include "resources/StringTable.h"
#include "support/shared/AttributeBuilders.h"
#include "support/shared/FakeFontTool.h"
#include "support/shared/FontDescriptorTestSupport.h"
#include "support/shared/PageFixture.h"
#include "ui/framework/GModalDialog.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/FontImportFormat.h"
#include "ui/pages/GAddFontDimmWrapper.h"
#include "ui/pages/GFontCatalogReader.h"
#include "ui/pages/GFontDeviceEntry.h"
#include "ui/pages/GFontDimm.h"
#include "ui/pages/GFontDimmInstaller.h"
#include "ui/pages/GFontDimmListAccessor.h"
#include "ui/pages/GFontDimmOptionAccessor.h"
#include "ui/pages/GFontDimmsDialogWrapper.h"
#include "ui/pages/GFontEntryFixedPart.h"
#include "w32test/Testing.h"

namespace font_dimm_import_test {

using qvfont::Get16;
using qvfont::Get32;
using qvfont::Put16;
using qvfont::Put32;
using w32test::DialogAction;

// Picked font files are written to and imported from this directory.
constexpr char16_t kFontsDirectory[] = u"C:\\Fonts\\Dimm";
// SetUp installs and loads this page resource module.
constexpr char16_t kResources[] = u"QVDIMMUI.DLL";
constexpr char kEsc = '\x1b';

// ---- PFM and PCM images built from the layout ----

struct PfmSpec {
  std::string face = "Courier Nova";
  std::string device = "PCL / HP LaserJet";
  // The default selection is an escape-form string: two escape sequences that each begin with
  // kEsc.
  std::string escape = std::string(1, kEsc) + "(19U" + kEsc + "(s0p10h12v0s0b3T";
  std::string second;  // after "~XL~" when not empty
  int16_t weight = 400;
  uint8_t italic = 0;
  uint8_t charSet = 0;
  // Bit 0 is clear here, so Pfm writes no width table unless a test sets the bit.
  uint8_t pitchAndFamily = 0x30;  // modern, fixed pitch
  uint8_t typeHigh = 0;
  int16_t pixelHeight = 50;
  uint8_t firstChar = 32;
  uint8_t lastChar = 126;
};

// Header (117 bytes), widths of a variable-pitch font, the extension table
// (30 bytes), the driver info (12 bytes), then the device name, the face and
// the escape.
inline std::string Pfm(const PfmSpec& p) {
  // A width table is written only when bit 0 of pitchAndFamily is set and the device is not
  // "PostScript".
  const bool widths = (p.pitchAndFamily & 1) != 0 && p.device != "PostScript";
  // With widths, the extension starts after the 117-byte header and 2 * (last - first + 1) + 2
  // bytes of widths. For first 30 and last 200 that is 121 + 400 - 60 = 461.
  const size_t extension = widths ? 121 + 2 * p.lastChar - 2 * p.firstChar : 117;
  // The buffer holds the fixed parts. The strings are appended after it, and each offset is
  // written just before its string is appended, while the size still equals that string's start.
  std::string b(extension + 30 + 12, '\0');
  Put16(b, 0, 0x100);
  b[67] = static_cast<char>(p.typeHigh);
  b[80] = static_cast<char>(p.italic);
  Put16(b, 83, p.weight);
  b[85] = static_cast<char>(p.charSet);
  Put16(b, 88, p.pixelHeight);
  b[90] = static_cast<char>(p.pitchAndFamily);
  b[95] = static_cast<char>(p.firstChar);
  b[96] = static_cast<char>(p.lastChar);
  const size_t driverInfo = extension + 30;
  // The extension's field at 22 points to the driver info.
  Put32(b, extension + 22, static_cast<int32_t>(driverInfo));
  Put32(b, 101, static_cast<int32_t>(b.size()));
  b += p.device + '\0';
  Put32(b, 105, static_cast<int32_t>(b.size()));
  b += p.face + '\0';
  // The driver info's field at 8 points to the escape.
  Put32(b, driverInfo + 8, static_cast<int32_t>(b.size()));
  b += p.escape + '\0';
  // A second escape follows a "~XL~" marker and its own zero byte.
  if (!p.second.empty()) b += "~XL~" + p.second + '\0';
  // The total size goes in last, so it counts every appended string.
  Put32(b, 2, static_cast<int32_t>(b.size()));
  return b;
}

// A cartridge: the 16-byte header, the title, then the images.
inline std::string Pcm(const std::string& title, const std::vector<std::string>& images) {
  // Offset 8 holds the title's start, 16, right after the header. Offset 12 holds the start of the
  // images and offset 4 the file's size.
  std::string b(16, '\0');
  Put32(b, 8, 16);
  b += title + '\0';
  Put32(b, 12, static_cast<int32_t>(b.size()));
  for (const std::string& image : images) b += image;
  Put32(b, 4, static_cast<int32_t>(b.size()));
  return b;
}

std::string Narrow(const RWWString& text) { return std::string(text.ToMultibyte().Data()); }
// Each char16_t is narrowed to one char, which holds for the ASCII paths used here.
std::string Narrow16(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// ---- Reading PFM and PCM files ----

TEST(FontImportFormat, SymbolSetCodesComeFromTheEscapeAndTheCharacterSet) {
  using namespace fontimport;
  const std::string esc(1, kEsc);
  struct Case {
    std::string escape;
    int charSet;
    std::vector<int16_t> codes;
  } cases[] = {
      {esc + "(19U" + esc + "(s3T", 0, {210}},        // the same code twice: once
      {esc + "(9R" + esc + "(s3T", 238, {209, 208}},  // Latin 2 escape, Eastern European set
      {esc + "(8U" + esc + "(s3T", 161, {211}},       // a designation the table lacks
      {esc + "(579L", 0, {6, 210}},                   // a four-digit number
      {"!19U!Univers!", 2, {210, 5}},                 // '!' form: the designation after the first '!'
      {"!X!Univers!", 222, {201, 207}},               // '!' form without a known designation
  };
  // Each escape must yield a selection. The codes then merge the escape's code and the character
  // set's code for that form, so a code found twice appears once and an unknown designation leaves
  // only the character set's code.
  for (const Case& c : cases) {
    std::string selection;
    int form = -1;
    ASSERT_TRUE(SelectionOfEscape(c.escape, &selection, &form)) << c.escape;
    EXPECT_EQ(SymbolSetCodes(SymbolSetCodeOfEscape(c.escape, form), SymbolSetCodeOfCharSet(c.charSet), form), c.codes)
        << c.escape;
  }
}

TEST(FontImportFormat, TheSelectionStringOfEachEscapeForm) {
  using namespace fontimport;
  const std::string esc(1, kEsc);
  std::string selection;
  int form = -1;
  ASSERT_TRUE(SelectionOfEscape(esc + "(19U" + esc + "(s3T", &selection, &form));
  EXPECT_EQ(form, kEscapeForm);
  // The escape form keeps the whole escape as its selection.
  EXPECT_EQ(selection, esc + "(19U" + esc + "(s3T");
  // Up to the first '!', then up to the next one, go; the rest is cut at the
  // third.
  ASSERT_TRUE(SelectionOfEscape("!19U!Courier Nova!rest", &selection, &form));
  EXPECT_EQ(form, kBangForm);
  EXPECT_EQ(selection, "Courier Nova");
  EXPECT_FALSE(SelectionOfEscape(esc + "(", &selection, &form));      // too short
  // An escape that selects no font is refused as well.
  EXPECT_FALSE(SelectionOfEscape(esc + "&l1O", &selection, &form));  // no font selection
}

// Damage to the header or the face gives kInvalid. Damage to the device name, the driver info or
// the escape gives kUnsupported.
TEST(FontImportFormat, APfmIsReadOnlyWhereTheFileHoldsIt) {
  using namespace fontimport;
  const std::string good = Pfm(PfmSpec());
  PfmFace face;
  ASSERT_EQ(ReadPfm(reinterpret_cast<const uint8_t*>(good.data()), good.size(), &face), PfmRead::kOk);
  EXPECT_EQ(face.face, "Courier Nova");
  ASSERT_EQ(face.escapes.size(), 1u);

  // Each damage in turn, with the verdict it must get.
  struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
    PfmRead verdict;
  } damages[] = {
      {"cut before the face offset", [](std::string& b) { b.resize(100); }, PfmRead::kInvalid},
      {"face offset past the end", [](std::string& b) { Put32(b, 105, static_cast<int32_t>(b.size())); },
       PfmRead::kInvalid},
      {"face without its zero", [](std::string& b) { b.resize(b.find("Courier Nova") + 5); }, PfmRead::kInvalid},
      {"device offset past the end", [](std::string& b) { Put32(b, 101, 0x7FFFFFF0); }, PfmRead::kUnsupported},
      {"driver info past the end", [](std::string& b) { Put32(b, 117 + 22, static_cast<int32_t>(b.size() - 4)); },
       PfmRead::kUnsupported},
      {"escape offset past the end",
       [](std::string& b) { Put32(b, Get32(b, 117 + 22) + 8, static_cast<int32_t>(b.size())); },
       PfmRead::kUnsupported},
      {"escape without its zero", [](std::string& b) { b.pop_back(); }, PfmRead::kUnsupported},
  };
  // Each damage is applied to a fresh copy, so each verdict comes from one fault alone.
  for (const Damage& d : damages) {
    std::string bytes = good;
    d.apply(bytes);
    EXPECT_EQ(ReadPfm(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &face), d.verdict) << d.what;
  }
}

TEST(FontImportFormat, AVariablePitchFontsExtensionFollowsItsWidthsAndASecondEscapeFollowsXl) {
  using namespace fontimport;
  PfmSpec spec;
  // With bit 0 set and characters 30 to 200, the extension moves to 461, and the reader must
  // follow the driver-info offset found there.
  spec.pitchAndFamily = 0x21;
  spec.firstChar = 30;
  spec.lastChar = 200;
  spec.second = "!19U!Univers!";
  const std::string bytes = Pfm(spec);
  PfmFace face;
  ASSERT_EQ(ReadPfm(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &face), PfmRead::kOk);
  // The escape before "~XL~" and the one after it are both kept, in that order.
  EXPECT_EQ(face.escapes, (std::vector<std::string>{spec.escape, spec.second}));
  EXPECT_EQ(face.pitchAndFamily, 0x21);
}

TEST(FontImportFormat, ACartridgeWalkEndsAtTheFirstImageThatDoesNotFit) {
  using namespace fontimport;
  PfmSpec a, b;
  a.face = "Alpha";
  b.face = "Beta";
  std::string cartridge = Pcm("Office Cartridge", {Pfm(a), Pfm(b), Pfm(a)});
  // The third image claims more bytes than the file holds.
  const size_t third = cartridge.size() - Pfm(a).size();
  // The third image's size field now claims 40 bytes more than remain, so the walk keeps only the
  // first two images.
  Put16(cartridge, third + 2, static_cast<int16_t>(Pfm(a).size() + 40));
  std::string title;
  std::vector<PcmImage> images;
  ASSERT_TRUE(ReadPcm(reinterpret_cast<const uint8_t*>(cartridge.data()), cartridge.size(), &title, &images));
  EXPECT_EQ(title, "Office Cartridge");
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[1].size, Pfm(b).size());

  // A title without its zero inside the file is no cartridge.
  std::string cut = Pcm("Office Cartridge", {});
  cut.pop_back();
  // The total size is fixed up after the cut, so only the missing zero after the title makes the
  // file fail.
  Put32(cut, 4, static_cast<int32_t>(cut.size()));
  EXPECT_FALSE(ReadPcm(reinterpret_cast<const uint8_t*>(cut.data()), cut.size(), &title, &images));
  // An image of size 0 ends the walk rather than looping.
  std::string zero = Pcm("Z", {std::string(200, '\0')});
  EXPECT_TRUE(ReadPcm(reinterpret_cast<const uint8_t*>(zero.data()), zero.size(), &title, &images));
  EXPECT_TRUE(images.empty());
}

// ---- The installer and the dialogs on a driver object ----

class DimmImportTest : public qvfont::FontDeviceTest {
 protected:
  // The order matters: the resource library is loaded after its module is installed, a PCL 5e
  // printer is the default, and the temporary directory exists before any cartridge is unpacked.
  void SetUp() override {
    FontDeviceTest::SetUp();
    pagetest::InstallPageResources(kResources);
    ASSERT_EQ(LoadUIResourceLibrary(RWWString(kResources)), 1);
    UsePrinterLanguage(false);
    qvfont::InstallFakeFontTool(qvfont::kDriverDirectory);
    // Cartridge images are taken apart in the temporary directory.
    GOSFactory* factory = GOSFactory::GetInstance();
    ASSERT_NE(factory, nullptr);
    ASSERT_TRUE(w32test::MakeDirectories(factory->GetTempDirectory(Printer()).Data()));

    // The session is built last because it takes the address of data_, which has to be filled
    // first.
    settings_.reset(qvtest::Group(360, {}));
    data_.size = sizeof(GUIData);
    data_.host = Printer();
    data_.settings = settings_.get();
    data_.accessFlags = GUIAccess::kChangesAllowed;
    session_ = std::make_unique<GUISession>(&data_);
  }
  // The session goes before the settings it was given. Resource libraries are freed until none is
  // left, since more than one load may be in effect.
  void TearDown() override {
    session_.reset();
    settings_.reset();
    while (GetUIResourceInstance() != nullptr) FreeUIResourceLibrary();
    FontDeviceTest::TearDown();
  }

  // The printer of the device model with a PCL 5e generator (which accepts
  // escape-form selections) or a PCL XL one (the '!' form).
  void UsePrinterLanguage(bool pclXl) {
    // A new device model replaces the old one, so a test can call this again to switch to PCL XL.
    const int32_t printerId = 76;
    auto* printer = new GPrinter(RWCString("Quarrin 4700 Series"), qvdrv::State(243, {}),
                                 qvdrv::MakeConfiguration(false), &printerId);
    if (pclXl) {
      GCheetah generator;
      printer->UsePclXlGenerator(&generator);
    } else {
      GPcl5e generator;
      printer->UsePcl5eGenerator(&generator);
    }
    auto* root = new MPersistentComposite(353);
    root->AddChild(printer);
    driver_->SetDeviceModel(root);
  }

  std::u16string Source(const std::u16string& name) { return std::u16string(kFontsDirectory) + u"\\" + name; }
  void PutSource(const std::u16string& name, const std::string& bytes) {
    ASSERT_TRUE(w32test::PutFile(Source(name).c_str(), bytes));
  }

  // Imports the named files of the fonts directory as the Add dialog does.
  int Import(GFontDimmInstaller& installer, const std::vector<std::u16string>& names, const char16_t* type) {
    installer.ClearSelection();
    for (const std::u16string& name : names) installer.AddSelectedFile(RWWString(name.c_str()));
    return installer.RunImport(RWWString(kFontsDirectory), RWWString(type));
  }

  struct ReadFont {
    std::string name;
    std::string selection;
    std::vector<int16_t> codes;
    bool disabled;
    uint8_t flags;
  };
  // Every font of a device's descriptor as the catalogue reader reads it.
  std::vector<ReadFont> FontsOf(int device) {
    // The reader hands each font to the callback, and the callback appends it to the vector passed
    // through the void pointer.
    std::vector<ReadFont> fonts;
    GFontCatalogReader reader(device, Printer());
    reader.ForEachFont(
        [](const RWCString& name, const RWCString& selection, const GFontEntryFixedPart& fixed, void* data) {
          std::vector<int16_t> codes;
          for (int i = 0; i < fixed.CodeCount(); ++i) codes.push_back(fixed.Code(i));
          static_cast<std::vector<ReadFont>*>(data)->push_back(
              ReadFont{name.Data(), selection.Data(), codes, fixed.IsDisabled(), fixed.Flags()});
          return 1;
        },
        &fonts);
    return fonts;
  }
  std::vector<std::string> FontNamesOf(int device) {
    std::vector<std::string> names;
    for (const ReadFont& f : FontsOf(device)) names.push_back(f.name);
    return names;
  }
  RWWString PathOf(int device) {
    RWWString path;
    // The path is empty for a device that has no descriptor file.
    GetFontDeviceFilePath(&path, Printer(), device);
    return path;
  }
  std::string DimmNameOf(int device) {
    GFontDimm dimm(device, Printer());
    // The header is read before the name is asked for.
    dimm.ReadHeader(nullptr);
    return Narrow(dimm.GetDimmName());
  }
  // The font tool's notice is counted by its caption among the message boxes recorded so far.
  int FontToolNotices() {
    int n = 0;
    for (const w32test::MessageBoxRecord& box : w32test::MessageBoxes())
      n += box.caption == "Driver Upgrade Required" ? 1 : 0;
    return n;
  }

  std::unique_ptr<GAttributeComposite> settings_;
  GUIData data_;
  std::unique_ptr<GUISession> session_;
};

TEST_F(DimmImportTest, PfmFilesBecomeTheFontsOfANewDimmDescriptor) {
  PfmSpec plain;
  PfmSpec bold;
  bold.face = "Garamond Text";
  bold.weight = 700;
  bold.italic = 1;
  bold.typeHigh = 0x80;
  bold.charSet = 238;
  bold.escape = std::string(1, kEsc) + "(9R" + kEsc + "(s1p12v1s3b4101T";
  PutSource(u"courier.pfm", Pfm(plain));
  PutSource(u"garamond.pfm", Pfm(bold));
  PutSource(u"other.pfm", Pfm(plain));  // not picked

  GFontDimmInstaller installer(session_.get());
  // DIMM devices start at 6: 6 is free before the import and 7 after it.
  EXPECT_EQ(installer.GetFreeDevice(), 6);
  installer.SetDimmName(RWWString(u"Office Fonts"));
  // "Courier.PFM" matches courier.pfm although the case differs, and other.pfm is not imported
  // because it was not picked.
  ASSERT_EQ(Import(installer, {u"Courier.PFM", u"garamond.pfm"}, u"*.pfm"), 1);
  EXPECT_TRUE(installer.GetInvalidFiles().empty());
  EXPECT_TRUE(installer.GetUnsupportedFiles().empty());
  EXPECT_TRUE(installer.GetUninstalledFonts().empty());

  EXPECT_EQ(GetFontDeviceState(Printer(), 6), 1);
  EXPECT_EQ(installer.GetFreeDevice(), 7);
  EXPECT_EQ(DimmNameOf(6), "Office Fonts");
  // The file has a name drawn from the device's template.
  const std::string path = Narrow(PathOf(6));
  EXPECT_NE(path.find("qvdim"), std::string::npos) << path;
  const std::vector<ReadFont> fonts = FontsOf(6);
  ASSERT_EQ(fonts.size(), 2u);
  // The fonts are stored newest first, so the second pick comes first. Weight 700 with italic 1
  // gives the " -Bd -It" suffixes.
  EXPECT_EQ(fonts[0].name, "Garamond Text -Bd -It");
  // Character set 238 with this escape gives the same codes as the matching row of the symbol-set
  // table above.
  EXPECT_EQ(fonts[0].codes, (std::vector<int16_t>{209, 208}));
  EXPECT_EQ(fonts[0].flags, 0x30 | 0x04);
  EXPECT_EQ(fonts[0].selection, bold.escape);
  EXPECT_EQ(fonts[1].name, "Courier Nova");
  EXPECT_EQ(fonts[1].codes, (std::vector<int16_t>{210}));
  // The font tool was asked for each PFM.
  EXPECT_EQ(qvfont::FontTool().paths.size(), 2u);
}

// PCL XL refuses the escape because it has no '!'. The '!' form after "~XL~" is taken instead, and
// its selection is the face between the second and third '!'.
TEST_F(DimmImportTest, TheBangFormIsTakenByAPclXlPrinter) {
  UsePrinterLanguage(true);
  PfmSpec spec;
  spec.face = "Univers";
  spec.escape = std::string(1, kEsc) + "(8U";  // refused by PCL XL: no '!'
  spec.second = "!19U!Univers Medium!";
  spec.charSet = 2;
  PutSource(u"univers.pfm", Pfm(spec));
  GFontDimmInstaller installer(session_.get());
  ASSERT_EQ(Import(installer, {u"univers.pfm"}, u"*.pfm"), 1);
  const std::vector<ReadFont> fonts = FontsOf(6);
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0].selection, "Univers Medium");
  // Character set 2 with designation 19U gives the same pair as the '!' form row of the table
  // above.
  EXPECT_EQ(fonts[0].codes, (std::vector<int16_t>{210, 5}));
}

// Each failure lands in one list. A file cut to 90 bytes and a file of kMaxFileSize bytes are
// invalid. A face whose escape selects nothing is unsupported and is listed as face, two spaces
// and the path in parentheses. A face the font tool does not install is listed as uninstalled.
TEST_F(DimmImportTest, FailedFilesAreSortedIntoTheThreeErrorLists) {
  PfmSpec refused;
  refused.face = "Refused Face";
  refused.escape = "no selection here";
  PfmSpec notInstalled;
  notInstalled.face = "Ghost Face";
  PutSource(u"refused.pfm", Pfm(refused));
  PutSource(u"damaged.pfm", Pfm(PfmSpec()).substr(0, 90));
  // A file of exactly kMaxFileSize bytes is already too large, while one of kMaxFileSize - 1 bytes
  // is copied later on.
  PutSource(u"huge.pfm", std::string(fontimport::kMaxFileSize, 'x'));
  PutSource(u"ghost.pfm", Pfm(notInstalled));
  qvfont::FontTool().install = false;

  GFontDimmInstaller installer(session_.get());
  // The import still returns 1 because one font reached the DIMM.
  ASSERT_EQ(Import(installer, {u"refused.pfm", u"damaged.pfm", u"huge.pfm", u"ghost.pfm"}, u"*.pfm"), 1);
  std::vector<std::string> invalid, unsupported, uninstalled;
  for (const RWWString& t : installer.GetInvalidFiles()) invalid.push_back(Narrow(t));
  for (const RWWString& t : installer.GetUnsupportedFiles()) unsupported.push_back(Narrow(t));
  for (const RWWString& t : installer.GetUninstalledFonts()) uninstalled.push_back(Narrow(t));
  const std::string dir = Narrow16(kFontsDirectory);
  EXPECT_EQ(invalid, (std::vector<std::string>{dir + "\\damaged.pfm", dir + "\\huge.pfm"}));
  EXPECT_EQ(unsupported, (std::vector<std::string>{"Refused Face  (" + dir + "\\refused.pfm)"}));
  EXPECT_EQ(uninstalled, (std::vector<std::string>{"Ghost Face"}));
  // The font that was not installed on the screen is on the DIMM all the same.
  EXPECT_EQ(FontNamesOf(6), (std::vector<std::string>{"Ghost Face"}));
}

TEST_F(DimmImportTest, AFailingFontToolIsReportedWithTheFile) {
  qvfont::FontTool().result = 5;
  qvfont::FontTool().detail = 77;
  PutSource(u"courier.pfm", Pfm(PfmSpec()));
  GFontDimmInstaller installer(session_.get());
  ASSERT_EQ(Import(installer, {u"courier.pfm"}, u"*.pfm"), 1);
  ASSERT_EQ(installer.GetUninstalledFonts().size(), 1u);
  // A failing tool is reported as the face, then its result and detail in parentheses, then the
  // path.
  EXPECT_EQ(Narrow(installer.GetUninstalledFonts()[0]),
            "Courier Nova ( 5 , 77 ) " + Narrow16(kFontsDirectory) + "\\courier.pfm");
}

// With QVBFTM32.DLL removed, each round still imports but lists the face as uninstalled.
TEST_F(DimmImportTest, AMissingFontToolIsReportedAtMostOncePerProcess) {
  w32test::RemoveModule((std::u16string(qvfont::kDriverDirectory) + u"\\QVBFTM32.DLL").c_str());
  PutSource(u"courier.pfm", Pfm(PfmSpec()));
  for (int round = 0; round < 2; ++round) {
    GFontDimmInstaller installer(session_.get());
    ASSERT_EQ(Import(installer, {u"courier.pfm"}, u"*.pfm"), 1);
    // Without the tool the face is not on the screen.
    EXPECT_EQ(installer.GetUninstalledFonts().size(), 1u);
  }
  // Another test of this process may have shown it already.
  EXPECT_LE(FontToolNotices(), 1);
}

// Gamma's refused escape ends the cartridge, so the second Alpha after it is not imported. Gamma
// goes to the unsupported list, and the DIMM takes the cartridge's title as its name.
TEST_F(DimmImportTest, ACartridgeGivesItsFontsUpToTheFirstBadImageAndItsTitle) {
  PfmSpec a, b, c;
  a.face = "Alpha";
  b.face = "Beta";
  c.face = "Gamma";
  c.escape = "refused";
  PutSource(u"office.pcm", Pcm("Office Cartridge", {Pfm(a), Pfm(b), Pfm(c), Pfm(a)}));
  GFontDimmInstaller installer(session_.get());
  ASSERT_EQ(Import(installer, {u"office.pcm"}, u"*.pcm"), 1);
  EXPECT_EQ(FontNamesOf(6), (std::vector<std::string>{"Beta", "Alpha"}));
  EXPECT_EQ(DimmNameOf(6), "Office Cartridge");
  EXPECT_EQ(Narrow(installer.GetDimmName()), "Office Cartridge");
  EXPECT_EQ(installer.GetUnsupportedFiles().size(), 1u);
}

TEST_F(DimmImportTest, ADescriptorIsCopiedWhenItIsSmallEnoughAndEndsInItsTrailer) {
  const std::string descriptor = qvfont::Descriptor({{"Mono", std::string(1, kEsc) + "(s3T"}});
  std::string fits = descriptor;
  // Padding is put in three bytes before the end so the trailer stays last. It adds kMaxFileSize -
  // 1 - descriptor.size() bytes, which makes the file exactly kMaxFileSize - 1 bytes long.
  fits.insert(fits.size() - 3, std::string(fontimport::kMaxFileSize - 1 - descriptor.size(), ' '));
  ASSERT_EQ(fits.size(), fontimport::kMaxFileSize - 1);
  std::string tooLarge = fits;
  tooLarge.insert(tooLarge.size() - 3, " ");
  PutSource(u"fits.qvd", fits);
  PutSource(u"large.qvd", tooLarge);
  PutSource(u"notrailer.qvd", descriptor.substr(0, descriptor.size() - 1));

  GFontDimmInstaller installer(session_.get());
  // Neither file imports, so the call returns 0 and device 6 stays at state 0. The next Import
  // clears this selection.
  EXPECT_EQ(Import(installer, {u"large.qvd", u"notrailer.qvd"}, u"*.qvd"), 0);
  EXPECT_EQ(installer.GetInvalidFiles().size(), 2u);
  EXPECT_EQ(GetFontDeviceState(Printer(), 6), 0);
  ASSERT_EQ(Import(installer, {u"fits.qvd"}, u"*.qvd"), 1);
  EXPECT_EQ(GetFontDeviceState(Printer(), 6), 1);
  // A descriptor that fits is copied byte for byte.
  EXPECT_EQ(File(PathOf(6)), fits);
  EXPECT_EQ(FontNamesOf(6), (std::vector<std::string>{"Mono"}));
}

TEST_F(DimmImportTest, TwoDimmsSameNamedDescriptorsKeepAFileEach) {
  const std::string first = qvfont::Descriptor({{"First", "a"}}, 1, "First DIMM");
  const std::string second = qvfont::Descriptor({{"Second", "b"}}, 1, "Second DIMM");
  ASSERT_TRUE(w32test::PutFile(u"C:\\Vendor\\One\\fonts.qvd", first));
  ASSERT_TRUE(w32test::PutFile(u"C:\\Vendor\\Two\\fonts.qvd", second));
  GFontDimmInstaller installer(session_.get());
  // One selection serves both runs. The same file name from two directories ends up on two devices
  // with separate paths, and each keeps its own content.
  installer.AddSelectedFile(RWWString(u"fonts.qvd"));
  ASSERT_EQ(installer.RunImport(RWWString(u"C:\\Vendor\\One"), RWWString(u"*.qvd")), 1);
  ASSERT_EQ(installer.RunImport(RWWString(u"C:\\Vendor\\Two"), RWWString(u"*.qvd")), 1);
  EXPECT_NE(Narrow(PathOf(6)), Narrow(PathOf(7)));
  EXPECT_EQ(File(PathOf(6)), first);
  EXPECT_EQ(File(PathOf(7)), second);
}

// Device 6 has a descriptor and state 0. Device 7 has one and state 2, set by the user. Device 8
// is enabled but has no descriptor.
TEST_F(DimmImportTest, SwitchingFontDimmsOnEnablesTheDimmsWithADescriptorNotRemoved) {
  settings_->AddChild(qvtest::Value(GFeatureIds::kFontDimmsInstalled, 0));
  InstallDescriptor(6, u"a.qvd", qvfont::Descriptor({{"A", "a"}}));
  InstallDescriptor(7, u"b.qvd", qvfont::Descriptor({{"B", "b"}}));
  SetFontDeviceState(Printer(), 7, 2);  // removed by the user
  SetFontDeviceState(Printer(), 8, 1);  // enabled, without a descriptor
  SetMassStorageFontsPresent(0, Printer());
  GFontDimmOptionAccessor option(session_.get());
  // Turning the option on sets mass-storage fonts present, enables 6, leaves 7 at 2 and resets 8
  // to 0.
  option.SetValue(1);
  EXPECT_EQ(option.GetValue(), 1);
  EXPECT_EQ(IsMassStorageFontsPresent(Printer()), 1);
  EXPECT_EQ(GetFontDeviceState(Printer(), 6), 1);
  EXPECT_EQ(GetFontDeviceState(Printer(), 7), 2);
  EXPECT_EQ(GetFontDeviceState(Printer(), 8), 0);
  // Switching off leaves the devices as they are.
  option.SetValue(0);
  EXPECT_EQ(option.GetValue(), 0);
  EXPECT_EQ(GetFontDeviceState(Printer(), 6), 1);
}

TEST_F(DimmImportTest, WithNoFreeDimmDeviceNothingIsImported) {
  for (int device = 6; device <= 9; ++device) {
    // The file names are built from the device digit, dimm6.qvd through dimm9.qvd.
    InstallDescriptor(device, u"dimm" + std::u16string(1, static_cast<char16_t>(u'0' + device)) + u".qvd",
                      qvfont::Descriptor({}, 1, "D" + std::to_string(device)));
    SetFontDeviceState(Printer(), device, 1);
  }
  PutSource(u"courier.pfm", Pfm(PfmSpec()));
  GFontDimmInstaller installer(session_.get());
  EXPECT_EQ(installer.GetFreeDevice(), kNoFontDevice);
  // With devices 6 to 9 all in use, the import stops before the font tool is asked about any file.
  EXPECT_EQ(Import(installer, {u"courier.pfm"}, u"*.pfm"), 0);
  EXPECT_TRUE(qvfont::FontTool().paths.empty());
}

// Applying unchanged DIMMs leaves the descriptor's bytes as they were, which the before and after
// reads compare.
TEST_F(DimmImportTest, ApplyingUnchangedDimmsLeavesTheirDescriptorsAlone) {
  InstallDescriptor(6, u"dimm6.qvd", qvfont::Descriptor({{"Mono", "a"}, {"Sans", "b"}}, 4, "Office"));
  SetFontDeviceState(Printer(), 6, 1);
  const std::optional<std::string> before = File(PathOf(6));
  GFontDimmListAccessor dimms(session_.get());
  dimms.LoadDimms();
  ASSERT_EQ(dimms.GetDimmCount(), 1);
  // Switching a font to the state it has is no change either.
  dimms.GetDimm(0)->SetFontEnabled(RWWString(u"Mono"), 1);
  dimms.ApplyDimms();
  EXPECT_EQ(File(PathOf(6)), before);

  GFontDimm dimm(6, Printer());
  // SetFontEnabled returns 1 for a font it finds. Only a real change of state marks the DIMM
  // modified.
  EXPECT_EQ(dimm.SetFontEnabled(RWCString("Sans"), 1), 1);
  EXPECT_FALSE(dimm.IsModified());
  EXPECT_EQ(dimm.SetFontEnabled(RWCString("Sans"), 0), 1);
  EXPECT_TRUE(dimm.IsModified());
}

// ---- The dialogs ----

// Writes the picture for a person to look at; each run writes it again.
void KeepPicture(HWND dialog, const std::string& name) {
  // Each picture is written under the test temp directory, and the writer's reason is streamed
  // when it fails.
  const w32test::Picture picture = w32test::DrawDialog(dialog);
  std::string why;
  EXPECT_TRUE(WritePng(::testing::TempDir() + name, picture, &why)) << why;
}

TEST_F(DimmImportTest, AUserImportsFontFilesOntoADimmAndSeesThemListed) {
  PfmSpec bold;
  bold.face = "Garamond Text";
  bold.weight = 700;
  PutSource(u"courier.pfm", Pfm(PfmSpec()));
  PutSource(u"garamond.pfm", Pfm(bold));
  // The queued answer gives the dialog's outcome, the directory, the picked names and filter 1.
  w32test::QueueOpenFileAnswer({true, kFontsDirectory, {u"courier.pfm", u"garamond.pfm"}, 1});
  std::vector<std::u16string> fontsShown;
  // Configure Font DIMMs: Add; then select the new DIMM and look.
  w32test::QueueDialogScript({DialogAction::Click(7110), DialogAction::SetSelected(7105, 0, true),
                              DialogAction::Inspect([&](HWND d) { KeepPicture(d, "qv_font_dimms.png"); }),
                              DialogAction::Close(IDOK)});
  // Add Font DIMM: a name, Browse, OK.
  w32test::QueueDialogScript({DialogAction::Type(7204, u"Front Desk Fonts"), DialogAction::Click(7201),
                              DialogAction::Inspect([&](HWND d) { KeepPicture(d, "qv_add_font_dimm.png"); }),
                              DialogAction::Close(IDOK)});
  // Scripts are used in the order the dialogs open. The Configure dialog's Add click opens the Add
  // dialog, whose Browse takes the queued file answer, and the rest of the Configure script runs
  // after Add closes.
  EXPECT_EQ(GFontDimmsDialogWrapper::RunDialog(session_.get(), nullptr), GModalDialog::kOk);

  const std::vector<w32test::DialogRun> runs = w32test::DialogRuns();
  ASSERT_EQ(runs.size(), 2u);  // no error dialog
  // Runs are recorded in the order the dialogs opened, so runs[1] is the Add dialog.
  const w32test::DialogRun& add = runs[1];
  EXPECT_EQ(add.templateId, 7200u);
  EXPECT_EQ(add.controls.at(7205).text, kFontsDirectory);
  const std::vector<w32test::OpenFileCall> calls = w32test::OpenFileCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].title, u"Font DIMM Files");
  ASSERT_EQ(calls[0].filters.size(), 4u);
  // The first of the four filters combines all three extensions.
  EXPECT_EQ(calls[0].filters[0].second, u"*.pfm;*.pcm;*.qvd");
  EXPECT_EQ(calls[0].filters[2].first, u"PCM Files (*.pcm)");
  EXPECT_FALSE(calls[0].ownerEnabled);  // the Add dialog waits for the pick

  const w32test::DialogRun& configure = runs[0];
  EXPECT_EQ(configure.templateId, 7100u);
  EXPECT_EQ(configure.controls.at(7105).items, (std::vector<std::u16string>{u"Front Desk Fonts"}));
  // The new DIMM's fonts are listed newest first, each with its state in parentheses.
  EXPECT_EQ(configure.controls.at(7109).items,
            (std::vector<std::u16string>{u"Garamond Text -Bd (Enabled)", u"Courier Nova (Enabled)"}));
  EXPECT_EQ(configure.controls.at(7109).horizontalExtent, 300);
  EXPECT_TRUE(configure.controls.at(7107).enabled);  // Remove, with a DIMM selected
  EXPECT_EQ(DimmNameOf(6), "Front Desk Fonts");
  EXPECT_EQ(GetFontDeviceState(Printer(), 6), 1);
  // The DIMM files were hidden from the file dialog and shown again.
  EXPECT_EQ(GetFileAttributesW(PathOf(6).Data()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

// Filter 1 with a cartridge picked imports at once and closes Add with IDOK, although the script
// has no Close. The upper-case file name still matches.
TEST_F(DimmImportTest, PickingACartridgeThroughTheFirstFilterImportsAtOnce) {
  PfmSpec a;
  a.face = "Alpha";
  PutSource(u"office.pcm", Pcm("Office Cartridge", {Pfm(a)}));
  w32test::QueueOpenFileAnswer({true, kFontsDirectory, {u"OFFICE.PCM"}, 1});
  w32test::QueueDialogScript({DialogAction::Click(7110), DialogAction::SetSelected(7105, 0, true)});
  // No OK: the pick presses it.
  w32test::QueueDialogScript({DialogAction::Click(7201)});
  GFontDimmsDialogWrapper::RunDialog(session_.get(), nullptr);
  const std::vector<w32test::DialogRun> runs = w32test::DialogRuns();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1].result, IDOK);
  EXPECT_EQ(runs[0].controls.at(7105).items, (std::vector<std::u16string>{u"Office Cartridge"}));
  EXPECT_EQ(runs[0].controls.at(7109).items, (std::vector<std::u16string>{u"Alpha (Enabled)"}));
}

// Filter 2 is used here. The third script belongs to the error dialog 7300, which opens because
// both files fail.
TEST_F(DimmImportTest, ProblemsOfAnAddAreListedInTheErrorDialog) {
  PutSource(u"damaged.pfm", "short");
  PfmSpec refused;
  refused.face = "Refused";
  refused.escape = "none";
  PutSource(u"refused.pfm", Pfm(refused));
  w32test::QueueOpenFileAnswer({true, kFontsDirectory, {u"damaged.pfm", u"refused.pfm"}, 2});
  w32test::QueueDialogScript({DialogAction::Click(7110)});
  w32test::QueueDialogScript({DialogAction::Click(7201), DialogAction::Close(IDOK)});
  w32test::QueueDialogScript(
      {DialogAction::Inspect([&](HWND d) { KeepPicture(d, "qv_font_errors.png"); }), DialogAction::Close(IDOK)});
  GFontDimmsDialogWrapper::RunDialog(session_.get(), nullptr);
  const std::vector<w32test::DialogRun> runs = w32test::DialogRuns();
  ASSERT_EQ(runs.size(), 3u);
  const w32test::DialogRun& errors = runs[2];
  EXPECT_EQ(errors.templateId, 7300u);
  const std::string dir = Narrow16(kFontsDirectory);
  ASSERT_EQ(errors.controls.at(7303).items.size(), 1u);
  EXPECT_EQ(Narrow16(errors.controls.at(7303).items[0]), dir + "\\damaged.pfm");
  ASSERT_EQ(errors.controls.at(7306).items.size(), 1u);
  EXPECT_EQ(Narrow16(errors.controls.at(7306).items[0]), "Refused  (" + dir + "\\refused.pfm)");
  // The uninstalled list is empty, so it is disabled.
  EXPECT_FALSE(errors.controls.at(7309).enabled);  // nothing in it
  // No font reached the DIMM, so device 6 stays at state 0.
  EXPECT_EQ(GetFontDeviceState(Printer(), 6), 0);   // nothing imported
}

class DimmListDialogTest : public DimmImportTest {
 protected:
  // Two enabled DIMMs share the font Sans: Office on device 6 with Mono and Sans, and Legal on
  // device 7 with Sans and Serif.
  void SetUp() override {
    DimmImportTest::SetUp();
    InstallDescriptor(6, u"office.qvd", qvfont::Descriptor({{"Mono", "a"}, {"Sans", "b"}}, 1, "Office"));
    InstallDescriptor(7, u"legal.qvd", qvfont::Descriptor({{"Sans", "c"}, {"Serif", "d"}}, 1, "Legal"));
    SetFontDeviceState(Printer(), 6, 1);
    SetFontDeviceState(Printer(), 7, 1);
  }
};

TEST_F(DimmListDialogTest, DisablingAFontSharedByTwoSelectedDimmsDisablesItOnTheLastSelected) {
  w32test::QueueDialogScript({DialogAction::SetSelected(7105, 0, true), DialogAction::SetSelected(7105, 1, true),
                              DialogAction::SetSelected(7109, 3, true),  // Sans of the first DIMM's lines
                              DialogAction::Inspect([](HWND d) {
                                char16_t text[64] = {};
                                GetDlgItemTextW(d, 7106, text, 64);
                                EXPECT_EQ(std::u16string(text), u"&Disable Font");
                              }),
                              DialogAction::Click(7106), DialogAction::Close(IDOK)});
  GFontDimmsDialogWrapper::RunDialog(session_.get(), nullptr);
  const std::vector<w32test::DialogRun> runs = w32test::DialogRuns();
  ASSERT_EQ(runs.size(), 1u);
  // The last selected DIMM (Legal) lists its fonts first.
  EXPECT_EQ(runs[0].controls.at(7109).items,
            (std::vector<std::u16string>{u"Sans (Disabled)", u"Serif (Enabled)", u"Mono (Enabled)", u"Sans (Enabled)"}));
  std::vector<bool> legal, office;
  for (const ReadFont& f : FontsOf(7)) legal.push_back(f.disabled);
  for (const ReadFont& f : FontsOf(6)) office.push_back(f.disabled);
  EXPECT_EQ(legal, (std::vector<bool>{true, false}));
  EXPECT_EQ(office, (std::vector<bool>{false, false}));
}

TEST_F(DimmListDialogTest, RemovingADimmIsTakenBackByCancelAndMadeFinalByOk) {
  const RWWString office = PathOf(6);
  w32test::QueueDialogScript({DialogAction::SetSelected(7105, 0, true), DialogAction::Click(7107),
                              DialogAction::Close(IDCANCEL)});
  GFontDimmsDialogWrapper::RunDialog(session_.get(), nullptr);
  // While that dialog ran its list held only Legal, yet Cancel leaves device 6 enabled and its
  // file in place.
  EXPECT_EQ(w32test::DialogRuns()[0].controls.at(7105).items, (std::vector<std::u16string>{u"Legal"}));
  EXPECT_EQ(GetFontDeviceState(Printer(), 6), 1);
  EXPECT_TRUE(File(office).has_value());

  w32test::QueueDialogScript({DialogAction::SetSelected(7105, 0, true), DialogAction::Click(7107),
                              DialogAction::Close(IDOK)});
  GFontDimmsDialogWrapper::RunDialog(session_.get(), nullptr);
  // After OK the device is marked removed, its file is deleted and its path is cleared, while
  // Legal keeps its fonts.
  EXPECT_EQ(GetFontDeviceState(Printer(), 6), 2);
  EXPECT_FALSE(File(office).has_value());
  EXPECT_TRUE(PathOf(6).IsEmpty());
  EXPECT_EQ(FontNamesOf(7), (std::vector<std::string>{"Sans", "Serif"}));
}

TEST_F(DimmListDialogTest, ARemovedDimmWhoseFileIsProtectedIsKept) {
  // The model protects descriptors whose path holds "office".
  Printer()->GetPrinterConfiguration()->AddChild(qvtest::Text(GFeatureIds::kProtectedFontFilePart, "office"));
  const RWWString office = PathOf(6);
  const RWWString legal = PathOf(7);
  w32test::QueueDialogScript({DialogAction::SetSelected(7105, 0, true), DialogAction::SetSelected(7105, 1, true),
                              DialogAction::Click(7107), DialogAction::Close(IDOK)});
  GFontDimmsDialogWrapper::RunDialog(session_.get(), nullptr);
  // Office's file is protected, so it keeps state 1 and its file. Legal is removed at the same
  // time.
  EXPECT_EQ(GetFontDeviceState(Printer(), 6), 1);
  EXPECT_TRUE(File(office).has_value());
  EXPECT_EQ(GetFontDeviceState(Printer(), 7), 2);
  EXPECT_FALSE(File(legal).has_value());
  // The driver core is told to read the devices' fonts anew.
  std::unique_ptr<MPersistentObject> added(Printer()->LoadStoredObject(RWWString(u"AddedFonts")));
  EXPECT_NE(added, nullptr);
}

// Devices 6 and 7 are in use, so the added DIMM goes to device 8. Cancel on the Configure dialog
// sets that device to 2 and leaves the earlier DIMMs alone.
TEST_F(DimmListDialogTest, ADimmAddedAndCancelledIsDisabledAgain) {
  PutSource(u"courier.pfm", Pfm(PfmSpec()));
  w32test::QueueOpenFileAnswer({true, kFontsDirectory, {u"courier.pfm"}, 2});
  w32test::QueueDialogScript({DialogAction::Click(7110), DialogAction::Close(IDCANCEL)});
  w32test::QueueDialogScript({DialogAction::Click(7201), DialogAction::Close(IDOK)});
  GFontDimmsDialogWrapper::RunDialog(session_.get(), nullptr);
  EXPECT_EQ(w32test::DialogRuns()[0].controls.at(7105).items.size(), 3u);
  EXPECT_EQ(GetFontDeviceState(Printer(), 8), 2);
  EXPECT_EQ(GetFontDeviceState(Printer(), 6), 1);
}

TEST_F(DimmListDialogTest, TwoDimmsOfOneNameLeaveOneListed) {
  InstallDescriptor(8, u"copy.qvd", qvfont::Descriptor({{"Mono", "a"}}, 1, "Office"));
  SetFontDeviceState(Printer(), 8, 1);
  const RWWString copy = PathOf(8);
  w32test::QueueDialogScript({DialogAction::Close(IDOK)});
  GFontDimmsDialogWrapper::RunDialog(session_.get(), nullptr);
  // The second DIMM named Office is dropped from the list, and its file and path are deleted.
  EXPECT_EQ(w32test::DialogRuns()[0].controls.at(7105).items, (std::vector<std::u16string>{u"Office", u"Legal"}));
  EXPECT_FALSE(File(copy).has_value());
  EXPECT_TRUE(PathOf(8).IsEmpty());
}

TEST_F(DimmListDialogTest, WithFourDimmsAddIsDisabledAndTheAddDialogTakesNoName) {
  InstallDescriptor(8, u"three.qvd", qvfont::Descriptor({}, 1, "Three"));
  InstallDescriptor(9, u"four.qvd", qvfont::Descriptor({}, 1, "Four"));
  SetFontDeviceState(Printer(), 8, 1);
  SetFontDeviceState(Printer(), 9, 1);
  w32test::QueueDialogScript({DialogAction::Close(IDOK)});
  GFontDimmsDialogWrapper::RunDialog(session_.get(), nullptr);
  // With devices 6 to 9 in use, the Add button is disabled.
  EXPECT_FALSE(w32test::DialogRuns()[0].controls.at(7110).enabled);

  // Reached all the same, the Add dialog offers nothing to type or confirm.
  GModalDialog add(GAddFontDimmWrapper::kDialog, session_.get(), 0, 616);
  // The rows tie the name box, the directory, Browse and OK to the wrapper. OK is paired with -1,
  // and the table ends with an all-zero row.
  static const GControlRow kRows[] = {{7204, 626}, {7205, 624}, {7201, 625}, {1, -1}, {0, 0}};
  add.AddWrapper(new GAddFontDimmWrapper(new GFontDimmInstaller(session_.get()), kRows));
  w32test::QueueDialogScript({DialogAction::Close(IDCANCEL)});
  add.DoModal(nullptr, 0);
  const w32test::DialogRun run = w32test::DialogRuns().back();
  // The installer has no free device, so both the name box and OK are disabled.
  EXPECT_FALSE(run.controls.at(7204).enabled);
  EXPECT_FALSE(run.controls.at(1).enabled);
}

}  // namespace font_dimm_import_test
