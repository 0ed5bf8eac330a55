// The driver's own settings that no public field names, written into an
// application's DEVMODE as they are (as an application that edits the
// private area writes them): what the module hands back, and what a job
// prints with it, holds them within the printer's range. The settings
// judge's private steps go through the driver's own writer, which already
// mends what its checks refuse.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "resources/ControlIds.h"
#include "resources/DialogIds.h"
#include "support/settingsjudge/SettingsWorld.h"
#include "support/shared/ModuleExportTypes.h"
#include "support/shared/PclInterpreter.h"
#include "support/shared/SheetControlScript.h"
#include "w32test/Testing.h"
#include "win32/DevMode.h"

namespace {
namespace private_settings {

using namespace qvtest;
using namespace qvtest::exports;

struct Case {
  int32_t id;
  int16_t value;
  int32_t kept;  // what the job's settings hold
};

// The page's scale, "% of Normal Size", 25 to 400 on the sample printer
// (100 by default). A scale of 0 printed every page as a point; one of 1000
// put most of it off the paper.
const Case kCases[] = {
    {GFeatureIds::kScaleChoice, 0, 100},   {GFeatureIds::kScaleChoice, -5, 100}, {GFeatureIds::kScaleChoice, 24, 100},
    {GFeatureIds::kScaleChoice, 401, 100}, {GFeatureIds::kScaleChoice, 1000, 100}, {GFeatureIds::kScaleChoice, 25, 25},
    {GFeatureIds::kScaleChoice, 400, 400}, {GFeatureIds::kScaleChoice, 50, 50},
    // Settings of a few values, out of them: the driver's default (no
    // stapling, none of its kinds, the watermark on every page, one page a
    // sheet); within them: kept. A stapler choice of -1 stapled while the
    // Finishing page showed no stapling; a first-page choice of 32767 showed
    // the watermark and printed none.
    {GFeatureIds::kStaplerChoice, -1, 0}, {GFeatureIds::kStaplerChoice, 2, 0}, {GFeatureIds::kStaplerChoice, 1, 1},
    {GFeatureIds::kStapling, 6, 7}, {GFeatureIds::kStapling, 3, 3},
    {GFeatureIds::kWMFirstPageOnly, 32767, 0}, {GFeatureIds::kWMFirstPageOnly, -1, 0},
    {GFeatureIds::kWMFirstPageOnly, 2, 2}, {GFeatureIds::kNUpChoice, 3, 1}, {GFeatureIds::kNUpChoice, 0, 1},
    {GFeatureIds::kNUpChoice, 4, 4}, {GFeatureIds::kNUpPageOrderChoice, 4, 0},
    {GFeatureIds::kBookletPrintingChoice, 3, 0},
    // The watermark's source: the document's own (0) is the one the driver
    // draws and the Effects page shows.
    {GFeatureIds::kWatermarkSource, 3, 0}, {GFeatureIds::kWatermarkSource, -1, 0},
    {GFeatureIds::kWatermarkSource, 0, 0},
};

// The sample printer set up, and its DEVMODE as an application gets it.
class PrivateSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(world.Start(0, {}, &why)) << why;
    ASSERT_EQ(world.DocumentProperties(&printer, nullptr, DM_COPY), 1);
  }
  SettingsWorld world;
  SettingsBytes printer;
};

TEST_F(PrivateSettings, ASettingOutOfThePrintersRangeIsReplacedByEveryPath) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.id) + "=" + std::to_string(c.value));
    SettingsBytes in = world.WithPrivateSetting(printer, c.id, c.value, true);
    ASSERT_FALSE(in.empty());
    // A job given the application's DEVMODE as it is, and one given what
    // DrvDocumentProperties or DrvConvertDevMode made of it.
    SettingsBytes viaDocument, viaConversion;
    SettingsBytes given = in;
    ASSERT_EQ(world.DocumentProperties(&viaDocument, &given, DM_IN_BUFFER | DM_COPY), 1);
    ASSERT_TRUE(world.Convert(in, &viaConversion));
    for (const SettingsBytes* out : {&in, &viaDocument, &viaConversion}) {
      std::unique_ptr<MPersistentObject> job = world.JobSettings(out);
      ASSERT_NE(job, nullptr);
      EXPECT_EQ(GSettingQuery::NumberOr(job.get(), c.id, -1), c.kept);
    }
  }
}

// A paper the printer does not have (no spooler paper stands for it) gives
// way to the printer's default paper by every path, and the DEVMODE handed
// out names it. It was kept, with dmPaperSize left out: the Effects page
// turned "Print Document On" on for it each time it opened, over the
// user's choice, and the job made its own of it.
TEST_F(PrivateSettings, APaperThePrinterDoesNotHaveGivesWayToTheDefault) {
  std::unique_ptr<MPersistentObject> printed = world.JobSettings(&printer);
  ASSERT_NE(printed, nullptr);
  const int32_t defaultPaper = GSettingQuery::NumberOr(printed.get(), GFeatureIds::kPaperSize, -1);
  for (const int16_t paper : {int16_t{300}, int16_t{999}}) {
    SCOPED_TRACE(paper);
    // Without dmPaperSize, which would name a paper of its own.
    SettingsBytes in = world.WithPrivateSetting(printer, GFeatureIds::kPaperSize, paper, true);
    ASSERT_FALSE(in.empty());
    PutDword(in, 72, Dword(in, 72) & ~static_cast<uint32_t>(DM_PAPERSIZE));
    SettingsBytes viaDocument, viaConversion;
    SettingsBytes given = in;
    ASSERT_EQ(world.DocumentProperties(&viaDocument, &given, DM_IN_BUFFER | DM_COPY), 1);
    ASSERT_TRUE(world.Convert(in, &viaConversion));
    for (const SettingsBytes* out : {&viaDocument, &viaConversion}) {
      EXPECT_NE(Dword(*out, 72) & DM_PAPERSIZE, 0u);
      EXPECT_EQ(Short(*out, 78), Short(printer, 78));
    }
    for (const SettingsBytes* out : {&in, &viaDocument, &viaConversion}) {
      std::unique_ptr<MPersistentObject> job = world.JobSettings(out);
      ASSERT_NE(job, nullptr);
      EXPECT_EQ(GSettingQuery::NumberOr(job.get(), GFeatureIds::kPaperSize, -1), defaultPaper);
    }
  }
}

// A resolution of the settings that no quality mode names is named by its
// dots: the DEVMODE handed out names the resolution, which validation then
// checks. An X resolution of 0, and a quality member of 0 or -1 (which the
// sample printer, without quality modes, never names), left the resolution
// out of dmFields; the X of 0 was kept and the job refused it.
TEST_F(PrivateSettings, TheDevModeNamesTheResolutionItsSettingsHold) {
  const std::pair<int32_t, int16_t> cases[] = {
      {GFeatureIds::kXResolution, 0}, {GFeatureIds::kPrintQualityMode, 0}, {GFeatureIds::kPrintQualityMode, -1}};
  for (const auto& [id, value] : cases) {
    SCOPED_TRACE(std::to_string(id) + "=" + std::to_string(value));
    SettingsBytes in = world.WithPrivateSetting(printer, id, value);
    ASSERT_FALSE(in.empty());
    SettingsBytes out;
    ASSERT_EQ(world.DocumentProperties(&out, &in, DM_IN_BUFFER | DM_COPY), 1);
    EXPECT_EQ(Dword(out, 72) & (DM_PRINTQUALITY | DM_YRESOLUTION), DM_PRINTQUALITY | DM_YRESOLUTION);
    EXPECT_EQ(Short(out, 90), 600);
    EXPECT_EQ(Short(out, 96), 600);
    std::unique_ptr<MPersistentObject> job = world.JobSettings(&out);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(GSettingQuery::NumberOr(job.get(), GFeatureIds::kXResolution, -1), 600);
    EXPECT_EQ(GSettingQuery::NumberOr(job.get(), GFeatureIds::kYResolution, -1), 600);
  }
}

// The pixels of the first page of the PCL 5e job printed with the DEVMODE
// that are not white, as the PCL interpreter renders it; -1 when there is
// no page.
long MarkedPixels(SettingsWorld& world, const SettingsBytes& dm, const std::string& interpreter) {
  const PrintedJob job = world.Print(dm, "pcl5e");
  EXPECT_EQ(job.status, 0) << job.message;
  const RenderedJob rendered = RenderPcl(interpreter, job.bytes, "private_watermark", 50);
  EXPECT_EQ(rendered.status, 0) << rendered.errors;
  if (rendered.pages.empty()) return -1;
  const GrayPage& page = rendered.pages.front();
  long marked = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) marked += page.At(x, y) < 250 ? 1 : 0;
  return marked;
}

// The library's "Draft" watermark, with its source written as another
// than the document's own: the Effects page shows "Draft", and the job
// prints it as it prints the document's own; it printed none.
TEST(PrivateWatermarkSource, AnotherSourcePrintsTheWatermarkTheEffectsPageShows) {
  const std::string interpreter = PclInterpreter();
  ASSERT_FALSE(interpreter.empty()) << kNoInterpreter;
  SettingsWorld world;
  std::string why;
  ASSERT_TRUE(world.Start(0, {{"printing/Watermarks", "Draft"}}, &why)) << why;
  SettingsBytes printer;
  ASSERT_EQ(world.DocumentProperties(&printer, nullptr, DM_COPY), 1);

  const long own = MarkedPixels(world, printer, interpreter);
  const long none =
      MarkedPixels(world, world.WithPrivateSetting(printer, GFeatureIds::kWMFirstPageOnly, 2, true), interpreter);
  ASSERT_GT(own, none) << "the document's own watermark is printed";
  const SettingsBytes other = world.WithPrivateSetting(printer, GFeatureIds::kWatermarkSource, 3, true);
  ASSERT_FALSE(other.empty());
  EXPECT_EQ(MarkedPixels(world, other, interpreter), own);
  SettingsBytes taken;
  SettingsBytes given = other;
  ASSERT_EQ(world.DocumentProperties(&taken, &given, DM_IN_BUFFER | DM_COPY), 1);
  EXPECT_EQ(MarkedPixels(world, taken, interpreter), own);
}

}  // namespace private_settings
}  // namespace

// ---- Finishing choices that other choices rule out ----

// An application's DEVMODE whose private area asks for a booklet or for
// stapling that another of its choices rules out, as the Finishing page's
// rules have it: what DrvDocumentProperties and DrvConvertDevMode hand back,
// what DevQueryPrintEx and the job take, and what the document sheet shows
// are one thing. The sample printer has the duplex unit and the five-bin
// mailbox with stapler (Letter and A4 stapled), on Letter.
namespace {
namespace finishing_reasons {

using namespace qvtest;
using namespace qvtest::exports;
using Action = w32test::DialogAction;

constexpr size_t kFieldsOffset = 72, kPaperSizeField = 78, kPaperLengthField = 80, kPaperWidthField = 82,
                 kDuplexField = 94;

// One change an application's private area (or its public paper) makes.
struct Edit {
  int32_t id;                // a driver setting, or 0 for the public paper
  int16_t value;             // its value (the spooler's paper number for the paper)
  const char* text;          // a text setting's value, else null
  int16_t width = 0;         // the paper's width and length in tenths of a
  int16_t length = 0;        // millimetre, for the custom size
};

struct Row {
  const char* name;
  std::vector<Edit> edits;
  bool booklet;  // the booklet the DEVMODE asks for is printed
  bool staple;   // the stapling it asks for is printed
  bool stapleGreyed = false;  // the Finishing page greys the Staple check box
};

// What the document sheet shows of the finishing choices.
struct Look {
  std::u16string booklet;
  bool duplex = false;
  bool staple = false;
  bool stapleUsable = false;
};

class FinishingReasons : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(world.Start(0, {}, &why)) << why;
    ASSERT_EQ(world.DocumentProperties(&printer, nullptr, DM_COPY), 1);
  }

  // The printer's DEVMODE with the edits written into it at once, as an
  // application that edits the private area writes them.
  SettingsBytes Edited(SettingsBytes dm, const std::vector<Edit>& edits) {
    for (const Edit& e : edits) {
      if (e.id != 0) continue;
      PutDword(dm, kFieldsOffset, Dword(dm, kFieldsOffset) | DM_PAPERSIZE);
      PutWord(dm, kPaperSizeField, static_cast<uint16_t>(e.value));
      if (e.value == DMPAPER_USER) {
        PutDword(dm, kFieldsOffset, Dword(dm, kFieldsOffset) | DM_PAPERWIDTH | DM_PAPERLENGTH);
        PutWord(dm, kPaperLengthField, static_cast<uint16_t>(e.length));
        PutWord(dm, kPaperWidthField, static_cast<uint16_t>(e.width));
      }
    }
    return world.WithPrivateEdit(dm, true, [&](MPersistentObject* settings) {
      for (const Edit& e : edits) {
        if (e.id == 0) continue;
        MPersistentObject* setting = GSettingQuery::Find(settings, e.id);
        auto* value = dynamic_cast<GValueAttribute*>(setting);
        auto* text = dynamic_cast<GStringAttribute*>(setting);
        if (e.text != nullptr && text != nullptr) {
          text->SetString(e.text);
        } else if (e.text == nullptr && value != nullptr) {
          value->SetValue(e.value);
        } else {
          ADD_FAILURE() << "the settings hold no " << e.id;
          return false;
        }
      }
      return true;
    });
  }

  Look LookAt(const SettingsBytes& dm) {
    using namespace ControlIds;
    Look look;
    std::map<UINT, std::vector<Action>> pages;
    pages[DialogIds::kFinishingPage] = {Action::Inspect([&](HWND page) {
      look.booklet = ShownState(GetDlgItem(page, kBookletChoiceList));
      look.duplex = IsDlgButtonChecked(page, kDuplexCheck) == BST_CHECKED;
      look.staple = IsDlgButtonChecked(page, kStapleCheck) == BST_CHECKED;
      look.stapleUsable = IsUsable(page, kStapleCheck);
    })};
    SettingsBytes in = dm, out;
    world.DocumentSheet(&in, pages, false, &out);
    return look;
  }

  int32_t JobValue(const SettingsBytes& dm, int32_t id) {
    std::unique_ptr<MPersistentObject> job = world.JobSettings(&dm);
    return job != nullptr ? GSettingQuery::NumberOr(job.get(), id, -1) : -2;
  }

  void Check(const SettingsBytes& in, const Row& row, const char* askedDuplex) {
    SettingsBytes viaDocument, viaConversion;
    SettingsBytes given = in;
    ASSERT_EQ(world.DocumentProperties(&viaDocument, &given, DM_IN_BUFFER | DM_COPY), 1);
    ASSERT_TRUE(world.Convert(in, &viaConversion));
    EXPECT_EQ(viaDocument, viaConversion) << "DrvDocumentProperties and DrvConvertDevMode agree";
    std::u16string reason;
    EXPECT_TRUE(world.Query(in, &reason)) << Narrow(reason);

    // The DEVMODE handed back, and the settings the job's print path takes
    // of it and of the application's own.
    for (const SettingsBytes* dm : {&in, static_cast<const SettingsBytes*>(&viaDocument)}) {
      SCOPED_TRACE(dm == &in ? "the application's DEVMODE" : "the DEVMODE handed back");
      EXPECT_EQ(JobValue(*dm, GFeatureIds::kBookletPrintingChoice) != 0, row.booklet);
      EXPECT_EQ(JobValue(*dm, GFeatureIds::kStaplerChoice), row.staple ? 1 : 0);
      // Two-sided printing a booklet asked for stays, along the long edge.
      if (askedDuplex != nullptr) EXPECT_EQ(JobValue(*dm, GFeatureIds::kDuplex), row.booklet ? 1 : 2) << askedDuplex;
      const PrintedJob job = world.Print(*dm, "pcl5e");
      ASSERT_EQ(job.status, 0) << job.message;
      EXPECT_EQ(job.bytes.find("\x1b&l1O") != std::string::npos, row.booklet) << "a booklet turns the sheet";
      EXPECT_EQ(job.bytes.find("FINISH=STAPLE") != std::string::npos, row.staple);
      EXPECT_EQ(job.bytes.find("OPTIONALOUTBIN") != std::string::npos, row.staple) << "the stapler's bin";
    }
    if (askedDuplex != nullptr) EXPECT_EQ(Short(viaDocument, kDuplexField), row.booklet ? DMDUP_HORIZONTAL : DMDUP_VERTICAL);

    // The document sheet opened on what was handed back shows the same.
    const Look look = LookAt(viaDocument);
    EXPECT_EQ(Narrow(look.booklet) != "Off", row.booklet) << Narrow(look.booklet);
    EXPECT_EQ(look.staple, row.staple);
    if (askedDuplex != nullptr) EXPECT_TRUE(look.duplex) << "two-sided printing is shown off";
    // A paper type the stapler refuses greys the Staple check box.
    EXPECT_EQ(!look.stapleUsable, row.stapleGreyed);
  }

  SettingsWorld world;
  SettingsBytes printer;
};

// A booklet on Letter, two-sided along the short edge (as a booklet is
// bound), and each reason the Finishing page's booklet rule gives, first
// alone: the booklet goes, and two-sided printing stays along the long
// edge, as on the page.
TEST_F(FinishingReasons, EachReasonOfTheBookletRuleTakesTheBookletBack) {
  using namespace GFeatureIds;
  const Row rows[] = {
      // A booklet kept greys stapling on this stapler.
      {"nothing rules it out", {}, true, false, true},
      {"% of Normal Size 50", {{kScaleChoice, 50, nullptr}}, false, false},
      {"stapled", {{kStaplerChoice, 1, nullptr}, {kOutputBin, 3, nullptr}}, false, true},
      {"4 pages per sheet", {{kNUpChoice, 4, nullptr}}, false, false},
      // The sample printer sends TrueType as bitmaps within any layout.
      {"TrueType as bitmaps", {{kTTAsBitmapSetting, 1, nullptr}}, true, false, true},
      {"printed on Letter", {{kFitToOtherSizeChoice, 1, nullptr}, {kTargetSizeChoice, 1, nullptr}}, false, false},
      {"on a custom size of 8 x 10 in", {{0, DMPAPER_USER, nullptr, 2032, 2540}}, false, false},
      // Stapling on a paper type the stapler refuses: the booklet rule
      // weighs stapling first, so both go.
      {"stapled on card stock",
       {{kStaplerChoice, 1, nullptr}, {kOutputBin, 3, nullptr}, {kMediaType, 0, "Card Stock"}},
       false, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<Edit> edits = {{kDuplex, 1, nullptr}, {kBookletPrintingChoice, 1, nullptr}};
    edits.insert(edits.end(), row.edits.begin(), row.edits.end());
    SettingsBytes in = printer;
    PutWord(in, kDuplexField, DMDUP_HORIZONTAL);
    in = Edited(in, edits);
    ASSERT_FALSE(in.empty());
    Check(in, row, "short edge");
  }
}

// Stapling on Letter into the stapler's bin, and the paper types the
// staple rule refuses, of the first page or of the other pages where they
// differ: stapling goes and the job leaves by the top bin. Greyed, the
// Staple check box shows why.
TEST_F(FinishingReasons, EachPaperTypeTheStaplerRefusesTakesStaplingBack) {
  using namespace GFeatureIds;
  const Row rows[] = {
      {"plain paper", {}, false, true},
      {"card stock", {{kMediaType, 0, "Card Stock"}}, false, false, true},
      {"labels", {{kMediaType, 0, "Labels"}}, false, false, true},
      {"transparencies", {{kMediaType, 0, "Transparency"}}, false, false, true},
      {"labels after a different first page",
       {{kUseDiffFirstPageChoice, 1, nullptr}, {kMediaTypeRest, 0, "Labels"}}, false, false, true},
      // Without a different first page the other pages take the first
      // page's type, whatever the other pages' type holds.
      {"labels after the first page, not different", {{kMediaTypeRest, 0, "Labels"}}, false, true},
      // The bin follows stapling, as on the Destination page: stapled into
      // the top bin goes by the stapler's bin, and the stapler's bin
      // unstapled gives way to the top bin.
      {"stapled into the top bin", {{kOutputBin, 1, nullptr}}, false, true},
      {"the stapler's bin unstapled", {{kStaplerChoice, 0, nullptr}}, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<Edit> edits = {{kStaplerChoice, 1, nullptr}, {kOutputBin, 3, nullptr}};
    edits.insert(edits.end(), row.edits.begin(), row.edits.end());
    const SettingsBytes in = Edited(printer, edits);
    ASSERT_FALSE(in.empty());
    Check(in, row, nullptr);
  }
}


// Two-sided printing, and a booklet with it, on the paper types the duplex
// unit refuses: the duplex rule takes two-sided printing back (its prompt
// answered OK), and the booklet goes with it, in the job of the
// application's own DEVMODE too, which the print side takes without the
// sheets' rules. Card stock is printed on both sides.
TEST_F(FinishingReasons, APaperTypeTheDuplexUnitRefusesPrintsOneSided) {
  using namespace GFeatureIds;
  const struct {
    const char* type;
    bool twoSided;
  } rows[] = {{"Transparency", false}, {"Labels", false}, {"Card Stock", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    SettingsBytes in = printer;
    PutWord(in, kDuplexField, DMDUP_VERTICAL);
    in = Edited(in, {{kDuplex, 2, nullptr}, {kBookletPrintingChoice, 1, nullptr}, {kMediaType, 0, row.type}});
    ASSERT_FALSE(in.empty());
    SettingsBytes viaDocument, viaConversion, given = in;
    ASSERT_EQ(world.DocumentProperties(&viaDocument, &given, DM_IN_BUFFER | DM_COPY), 1);
    ASSERT_TRUE(world.Convert(in, &viaConversion));
    EXPECT_EQ(viaDocument, viaConversion);
    EXPECT_EQ(Short(viaDocument, kDuplexField), row.twoSided ? DMDUP_VERTICAL : DMDUP_SIMPLEX);
    for (const SettingsBytes* dm : {static_cast<const SettingsBytes*>(&in), static_cast<const SettingsBytes*>(&viaDocument)}) {
      SCOPED_TRACE(dm == &in ? "the application's DEVMODE" : "the DEVMODE handed back");
      EXPECT_EQ(JobValue(*dm, kDuplex), row.twoSided ? 2 : 0);
      EXPECT_EQ(JobValue(*dm, kBookletPrintingChoice) != 0, row.twoSided);
      const PrintedJob job = world.Print(*dm, "pcl5e");
      ASSERT_EQ(job.status, 0) << job.message;
      EXPECT_EQ(job.bytes.find("DUPLEX=ON") != std::string::npos, row.twoSided);
      EXPECT_EQ(job.bytes.find("\x1b&l1O") != std::string::npos, row.twoSided) << "a booklet turns the sheet";
    }
    const Look look = LookAt(viaDocument);
    EXPECT_EQ(look.duplex, row.twoSided);
    EXPECT_EQ(Narrow(look.booklet) != "Off", row.twoSided) << Narrow(look.booklet);
  }
}

// A mailbox bin of the output accessory on a paper type no finishing takes
// gives way to the top bin, as the Destination page shows it; on plain
// paper it is kept.
TEST_F(FinishingReasons, AnAccessoryBinRefusesThePaperTypesNoFinishingTakes) {
  using namespace GFeatureIds;
  constexpr int16_t kMailbox3 = 18;
  for (const char* type : {"", "Card Stock", "Labels", "Transparency"}) {
    SCOPED_TRACE(type);
    const bool kept = *type == 0;
    const SettingsBytes in = Edited(printer, {{kOutputBin, kMailbox3, nullptr}, {kMediaType, 0, type}});
    ASSERT_FALSE(in.empty());
    SettingsBytes viaDocument, viaConversion, given = in;
    ASSERT_EQ(world.DocumentProperties(&viaDocument, &given, DM_IN_BUFFER | DM_COPY), 1);
    ASSERT_TRUE(world.Convert(in, &viaConversion));
    EXPECT_EQ(viaDocument, viaConversion);
    for (const SettingsBytes* dm : {static_cast<const SettingsBytes*>(&in), static_cast<const SettingsBytes*>(&viaDocument)}) {
      SCOPED_TRACE(dm == &in ? "the application's DEVMODE" : "the DEVMODE handed back");
      EXPECT_EQ(JobValue(*dm, kOutputBin), kept ? kMailbox3 : 1);
      const PrintedJob job = world.Print(*dm, "pcl5e");
      ASSERT_EQ(job.status, 0) << job.message;
      EXPECT_EQ(job.bytes.find("OPTIONALOUTBIN") != std::string::npos, kept);
    }
    std::u16string bin;
    SettingsBytes shown = viaDocument, out;
    world.DocumentSheet(&shown,
                        {{DialogIds::kDestinationPage, {Action::Inspect([&](HWND page) {
                            bin = ShownState(GetDlgItem(page, ControlIds::kOutputBinList));
                          })}}},
                        false, &out);
    EXPECT_EQ(Narrow(bin) == "Top Bin (Face-Down)", !kept) << Narrow(bin);
  }
}
}  // namespace finishing_reasons
}  // namespace
