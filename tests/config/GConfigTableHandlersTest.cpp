/*
 * Table-driven checks of the GConfigTableHandlers subclasses. Cases lists each handler with its
 * import path and export path; they sometimes differ, as with BinderChoice or the lower-case
 * duplex path. Each case also gives the attribute's group and id, the option texts in table order
 * with their values, the text buffer size, the change rule and whether exports are strict. The
 * generic tests walk every case through import, refusal, export, a missing attribute and a null
 * library, each time on a fresh tree. The later tests cover handlers with extra behaviour.
 * StraightPaperPath depends on manual duplex, Tray1 sets a companion, the margin handlers set the
 * current feature, and ScaleFromLargePaper accepts only one text.
 */
#include "config/GConfigTableHandlers.h"

#include <gtest/gtest.h>

#include <functional>

#include "config/GDMCLibrary.h"
#include "support/shared/ConfigTestSupport.h"

namespace {

using qvtest::FakeDMC;
using qvtest::MakeGroup;
using qvtest::ValueIn;
using qvtest::ValuesOf;

using Maker = std::function<GConfigFeatureHandler*(GDMCLibrary*)>;
template <class H>
Maker Make() {
  // A factory lets each case build a fresh handler, including one with a null library.
  return [](GDMCLibrary* library) { return new H(library); };
}

// kNone records no change, kCopy records a copy of the settings' attribute, and kNew records a new
// attribute with the same id and value.
enum Rule { kNone, kCopy, kNew };

// Each handler as the feature tree and the settings know it: options as
// "text=value" in order.
struct HandlerCase {
  const char* name;
  Maker make;
  std::u16string path;
  std::u16string exportPath;
  int32_t group;
  int32_t id;
  std::vector<std::pair<std::u16string, int16_t>> options;
  // The byte size of the option text buffer; the library is expected to see half as many 16-bit
  // units.
  size_t bytes;
  Rule rule;
  // Strict handlers answer 0 when the library refuses their export.
  bool strict;
};

const std::vector<HandlerCase>& Cases() {
  // Some values appear in more than one row. ZepChoice's -1 has "NotSupported" and "MinValue", and
  // its 4 has "ON" and "MaxValue", so export must pick the first text. CollationUnit and
  // DeviceIsPlurex share 365/310.
  static const std::vector<HandlerCase> cases = {
      {"SymmetricalMargins", Make<GSymmetricalMarginsHandler>(), u"printing/QVSymmetricalMargins",
       u"printing/QVSymmetricalMargins", 362, 713, {{u"FALSE", 0}, {u"TRUE", 1}}, 510, kCopy, false},
      {"EmulateSTMargins", Make<GEmulateSTMarginsHandler>(), u"printing/QVEmulateSTMargins",
       u"printing/QVEmulateSTMargins", 362, 711, {{u"FALSE", 0}, {u"TRUE", 1}}, 510, kCopy, false},
      {"StraightPaperPath", Make<GStraightPaperPathHandler>(), u"printing/StraightPaperPath",
       u"printing/StraightPaperPath", 362, 905, {{u"OFF", 0}, {u"ON", 1}}, 510, kCopy, true},
      {"ManualDuplex", Make<GManualDuplexHandler>(), u"physical/ManualDuplex", u"physical/ManualDuplex", 365, 245,
       {{u"Disabled", 0}, {u"Enabled", 3}}, 510, kCopy, false},
      {"Tray1", Make<GTray1Handler>(), u"physical/Tray1", u"physical/Tray1", 365, 974,
       {{u"NotInstalled", 0}, {u"Installed", 1}}, 510, kNone, false},
      {"PageOrder", Make<GPageOrderHandler>(), u"printing/PageOrder", u"printing/PageOrder", 362, 710,
       {{u"FrontToBack", 0}, {u"BackToFront", 1}}, 510, kNew, true},
      {"IgnoreCollationChoice", Make<GIgnoreCollationChoiceHandler>(), u"printing/IgnoreCollationChoice",
       u"printing/IgnoreCollationChoice", 364, 451, {{u"OFF", 0}, {u"ON", 1}}, 128, kNone, false},
      {"BinderChoice", Make<GBinderChoiceHandler>(), u"printing/BinderChoice", u"printing/BindChoice", 362, 612,
       {{u"DontBindThisJob", 0}, {u"BindThisJob", 1}, {u"BindStacker", 3}}, 510, kCopy, false},
      {"PatternScalingChoice", Make<GPatternScalingChoiceHandler>(), u"printing/PatternScalingChoice",
       u"printing/PatternScalingChoice", 362, 277, {{u"NeverScalePatterns", 0}, {u"AlwaysScalePatterns", 1}}, 256,
       kNone, false},
      {"ZepChoice", Make<GZepChoiceHandler>(), u"printing/ZepChoice", u"printing/ZepChoice", 362, 250,
       {{u"NotSupported", -1}, {u"OFF", 0}, {u"Light", 1}, {u"Medium", 2}, {u"Dark", 3}, {u"ON", 4},
        {u"MinValue", -1}, {u"MaxValue", 4}},
       256, kNone, false},
      {"KivChoice", Make<GKivChoiceHandler>(), u"printing/KivChoice", u"printing/KivChoice", 362, 251,
       {{u"NotSupported", -1}, {u"ON", 1}, {u"OFF", 0}, {u"PageProtOff", 2}, {u"PageProtLetter", 3},
        {u"PageProtLegal", 4}, {u"PageProtA4", 5}, {u"MinValue", -1}, {u"MaxValue", 5}},
       256, kNone, false},
      {"RasterizationChoice", Make<GRasterizationChoiceHandler>(), u"printing/RasterizationChoice",
       u"printing/RasterizationChoice", 362, 255,
       {{u"RasterizationAuto", 0}, {u"RasterizationVector", 1}, {u"RasterizationGRaster", 2},
        {u"RasterizationRaster", 3}},
       256, kNone, false},
      {"JobRetentionModeChoice", Make<GJobRetentionModeChoiceHandler>(), u"printing/JobRetentionModeChoice",
       u"printing/JobRetentionModeChoice", 362, 287,
       {{u"NotSupported", -1}, {u"OFF", 0}, {u"QuickCopy", 1}, {u"ProofNHold", 2}, {u"StoreJob", 3},
        {u"PrivatePrint", 4}},
       510, kCopy, false},
      {"EdgeToEdge", Make<GEdgeToEdgeHandler>(), u"printing/EdgeToEdge", u"printing/EdgeToEdge", 362, 442,
       {{u"NotSupported", -1}, {u"Supported", 2}, {u"OFF", 0}, {u"ON", 1}}, 510, kCopy, false},
      {"MonoChromeChoice", Make<GMonoChromeChoiceHandler>(), u"physical/MonoChromeChoice",
       u"physical/MonoChromeChoice", 365, 518, {{u"OFF", 0}, {u"ON", 1}}, 64, kNone, false},
      {"CollationUnit", Make<GCollationUnitHandler>(), u"physical/CollationUnit", u"physical/CollationUnitSetting",
       365, 310, {{u"FALSE", 0}, {u"TRUE", 1}}, 256, kNone, false},
      {"DeviceIsPlurex", Make<GDeviceIsPlurexHandler>(), u"physical/DeviceIsPlurex", u"physical/DeviceIsPlurex", 365,
       310, {{u"Installed", 1}, {u"NotInstalled", 0}}, 64, kNone, false},
      {"ScannerChoice", Make<GScannerChoiceHandler>(), u"physical/ScannerChoice", u"physical/ScannerChoice", 365, 918,
       {{u"NotInstalled", 0}, {u"Installed", 1}}, 256, kNone, false},
      {"BinderUnit", Make<GBinderUnitHandler>(), u"physical/BinderUnit", u"physical/binderunit", 365, 613,
       {{u"NotInstalled", 0}, {u"Installed", 1}}, 510, kCopy, false},
      {"DuplexUnit", Make<GDuplexUnitHandler>(), u"physical/DuplexUnit", u"physical/duplexunit", 365, 308,
       {{u"NotInstalled", 0}, {u"Installed", 1}}, 510, kCopy, false},
      {"BookletTargetSize", Make<GBookletTargetSizeHandler>(), u"printing/BookletTargetSize",
       u"printing/BookletTargetSize", 362, 280,
       {{u"LETTER", 1}, {u"11X17", 21}, {u"LEGAL", 6}, {u"A4", 23}, {u"A3", 22}, {u"B4_JIS", 39}, {u"B5_JIS", 40}},
       510, kCopy, false},
      {"TTAsBitmapSetting", Make<GTTAsBitmapSettingHandler>(), u"printing/TTAsBitmapSetting",
       u"printing/TTAsBitmapSetting", 364, 293, {{u"TTModeOutline", 0}, {u"TTModeBitmap", 1}}, 510, kNew, false},
      {"ScalePageChoice", Make<GScalePageChoiceHandler>(), u"printing/ScalePageChoice", u"printing/ScalePageChoice",
       362, 271, {{u"FitWithoutScaling", 0}, {u"ScaleToFit", 1}}, 256, kCopy, false},
      {"TextAsBlack", Make<GTextAsBlackHandler>(), u"printing/TextAsBlack", u"printing/TextAsBlack", 362, 585,
       {{u"FALSE", 0}, {u"TRUE", 1}}, 510, kNew, false},
      {"Orientation", Make<GOrientationHandler>(), u"printing/Orientation", u"printing/Orientation", 362, 265,
       {{u"Portrait", 0}, {u"Landscape", 90}, {u"RotatedLandscape", 270}, {u"RotatedPortrait", 180}}, 510, kCopy,
       false},
      {"Sparetone", Make<GSparetoneHandler>(), u"printing/Sparetone", u"printing/Sparetone", 362, 252,
       {{u"FALSE", 0}, {u"TRUE", 1}}, 510, kCopy, false},
      {"EnvFeeder", Make<GEnvFeederHandler>(), u"physical/EnvFeeder", u"physical/EnvFeeder", 365, 275,
       {{u"NotInstalled", 0}, {u"Installed", 1}}, 256, kNone, false},
      {"JobRetention", Make<GJobRetentionHandler>(), u"physical/JobRetention", u"physical/JobRetention", 365, 520,
       {{u"Disabled", 0}, {u"Enabled", 1}}, 64, kNone, false},
      {"JobRetentionAvailable", Make<GJobRetentionAvailableHandler>(), u"physical/JobRetentionAvailable",
       u"physical/JobRetentionAvailable", 365, 441, {{u"FALSE", 0}, {u"TRUE", 1}}, 64, kNone, false},
      {"PrinterHardDisk", Make<GPrinterHardDiskHandler>(), u"physical/PrinterHardDisk", u"physical/PrinterHardDisk",
       365, 239, {{u"NotInstalled", 0}, {u"Installed", 1}}, 510, kCopy, false},
  };
  // Built once on first use and reused by every test.
  return cases;
}

constexpr int16_t kUntouched = 12345;  // a value no table has

class TableHandlersTest : public qvtest::ConfigLibraryTest {
 protected:
  void SetUp() override {
    ConfigLibraryTest::SetUp();
    InstallLibrary();
    library = std::make_unique<GDMCLibrary>();
    const int32_t changesId = 1101;
    changes = std::make_unique<GAttributeComposite>(&changesId);
  }
  // Groups 362, 364, 365 and 366 with the attribute at kUntouched; manual
  // duplex on, so the straight paper path imports.
  std::unique_ptr<GAttributeComposite> Settings(int32_t group, int32_t id) {
    auto root = std::make_unique<GAttributeComposite>();
    for (int32_t g : {362, 364, 365}) root->AddChild(MakeGroup(g));
    dynamic_cast<GAttributeComposite*>(root->FindById(group))->AddChild(new GValueAttribute(kUntouched, &id));
    const int32_t manualDuplex = 245;
    // ManualDuplex's own attribute is 245, so the companion 245=3 is added only for other cases;
    // this avoids a second 245 in 365.
    if (id != manualDuplex) {
      dynamic_cast<GAttributeComposite*>(root->FindById(365))->AddChild(new GValueAttribute(3, &manualDuplex));
    }
    return root;
  }
  std::unique_ptr<GDMCLibrary> library;
  std::unique_ptr<GAttributeComposite> changes;
};

TEST_F(TableHandlersTest, EveryOptionImportsItsValueAndRecordsByTheRule) {
  for (const HandlerCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    for (const auto& [text, value] : c.options) {
      // Each option starts from a fresh tree holding kUntouched, so a handler that skips the write
      // fails here.
      auto root = Settings(c.group, c.id);
      changes->RemoveAllChildren();
      FakeDMC().buffers.clear();
      qvtest::SetDMCFeature(c.path, text);
      std::unique_ptr<GConfigFeatureHandler> handler(c.make(library.get()));
      // The first row with the text wins.
      int16_t expected = value;
      for (const auto& option : c.options) {
        if (option.first == text) {
          expected = option.second;
          break;
        }
      }
      // Every listed text must import with 1. StraightPaperPath passes only because Settings put
      // manual duplex at 3.
      EXPECT_EQ(handler->Import(root.get(), changes.get()), 1);
      EXPECT_EQ(ValueIn(root.get(), c.group, c.id)->GetValue(), expected);
      if (c.rule == kNone) {
        EXPECT_EQ(changes->GetEntryCount(), 0);
      } else {
        // Both recording rules give one entry holding the id and the imported value. kCopy
        // additionally must not hand over the settings' own attribute.
        EXPECT_EQ(ValuesOf(changes.get()), (std::vector<std::pair<int32_t, int16_t>>{{c.id, expected}}));
        if (c.rule == kCopy) {
          EXPECT_NE(changes->ChildAt(0), ValueIn(root.get(), c.group, c.id));
        }
      }
      ASSERT_FALSE(FakeDMC().buffers.empty());
      // The text buffer is the first one handed to the library, so 510 bytes give 255 units and 64
      // give 32.
      EXPECT_EQ(FakeDMC().buffers[0].capacityUnits, c.bytes / 2);
      EXPECT_TRUE(FakeDMC().buffers[0].blankFilled);
    }
  }
}

TEST_F(TableHandlersTest, UnknownOptionsAndMissingAttributesChangeNothing) {
  for (const HandlerCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    auto root = Settings(c.group, c.id);
    changes->RemoveAllChildren();
    std::unique_ptr<GConfigFeatureHandler> handler(c.make(library.get()));
    // The path is unknown to the library.
    EXPECT_EQ(handler->Import(root.get(), changes.get()), 0);
    // A text in another case is another text.
    qvtest::SetDMCFeature(c.path, c.options[0].first + u"x");
    EXPECT_EQ(handler->Import(root.get(), changes.get()), 0);
    // A failed import leaves kUntouched in place and records no change.
    EXPECT_EQ(ValueIn(root.get(), c.group, c.id)->GetValue(), kUntouched);
    EXPECT_EQ(changes->GetEntryCount(), 0);
    // Without the attribute.
    GAttributeComposite empty;
    // Without the attribute, import and export both give 0.
    EXPECT_EQ(handler->Import(&empty, changes.get()), 0);
    EXPECT_EQ(handler->Export(&empty), 0);
    // A value without a row is not exported.
    FakeDMC().exports.clear();
    // kUntouched has no row, so export gives 0 and writes nothing.
    EXPECT_EQ(handler->Export(root.get()), 0);
    EXPECT_TRUE(FakeDMC().exports.empty());
  }
}

TEST_F(TableHandlersTest, EveryValueExportsItsFirstText) {
  for (const HandlerCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    for (const auto& option : c.options) {
      auto root = Settings(c.group, c.id);
      ValueIn(root.get(), c.group, c.id)->SetValue(option.second);
      std::u16string first;
      // The first row holding the value gives the expected text. ZepChoice 4 exports "ON", and
      // KivChoice -1 exports "NotSupported".
      for (const auto& o : c.options) {
        if (o.second == option.second) {
          first = o.first;
          break;
        }
      }
      FakeDMC().exports.clear();
      std::unique_ptr<GConfigFeatureHandler> handler(c.make(library.get()));
      EXPECT_EQ(handler->Export(root.get()), 1);
      // The export path is used, which may differ from the import path. DuplexUnit with value 1
      // writes "physical/duplexunit=Installed".
      EXPECT_EQ(Exports(), (std::vector<std::u16string>{c.exportPath + u"=" + first}));

      // A refused value: strict exports answer 0, the others 1.
      FakeDMC().exports.clear();
      FakeDMC().refusedExports = {c.exportPath + u"=" + first};
      // Both strict cases in the table have one row per value, so no other row can be tried and a
      // refusal gives 0.
      EXPECT_EQ(handler->Export(root.get()), c.strict ? 0 : 1);
      FakeDMC().refusedExports.clear();
    }
  }
}

TEST_F(TableHandlersTest, StraightPaperPathImportsOnlyWithManualDuplexOn) {
  qvtest::SetDMCFeature(u"printing/StraightPaperPath", u"ON");
  for (int16_t manual : {0, 3}) {
    auto root = std::make_unique<GAttributeComposite>();
    root->AddChild(MakeGroup(362, {{905, 0}}));
    root->AddChild(MakeGroup(365, {{245, manual}}));
    GStraightPaperPathHandler handler(library.get());
    // With manual duplex at 0 the option is ignored and 905 stays 0; with 3 the option imports.
    EXPECT_EQ(handler.Import(root.get(), changes.get()), manual != 0 ? 1 : 0);
    EXPECT_EQ(ValueIn(root.get(), 362, 905)->GetValue(), manual != 0 ? 1 : 0);
  }
  auto root = std::make_unique<GAttributeComposite>();
  root->AddChild(MakeGroup(362, {{905, 0}}));
  GStraightPaperPathHandler handler(library.get());
  // Without group 365, manual duplex cannot be found, so the import gives 0.
  EXPECT_EQ(handler.Import(root.get(), changes.get()), 0);
}

TEST_F(TableHandlersTest, Tray1InstalledSetsItsCompanionSetting) {
  struct Case {
    std::u16string option;
    int16_t before;
    int result;
    int16_t companion;
  } cases[] = {
      {u"Installed", 0, 1, 8},
      {u"NotInstalled", 1, 1, 5},
      {u"Unknown", 1, 0, 8},  // installed before: the companion follows anyway
      {u"Unknown", 0, 0, 5},
  };
  // The companion 274 becomes 8 when the tray ends up installed and 5 otherwise. An unknown option
  // gives 0, but the companion still follows the tray's earlier value, for example 1 gives 8.
  for (const Case& c : cases) {
    auto root = std::make_unique<GAttributeComposite>();
    root->AddChild(MakeGroup(365, {{974, c.before}, {274, 5}}));
    qvtest::SetDMCFeature(u"physical/Tray1", c.option);
    GTray1Handler handler(library.get());
    EXPECT_EQ(handler.Import(root.get(), changes.get()), c.result);
    EXPECT_EQ(ValueIn(root.get(), 365, 274)->GetValue(), c.companion);
  }
  // Tray1 uses kNone, so no case records a change.
  EXPECT_EQ(changes->GetEntryCount(), 0);

  // Without 274 only the tray changes.
  auto root = std::make_unique<GAttributeComposite>();
  root->AddChild(MakeGroup(365, {{974, 0}}));
  qvtest::SetDMCFeature(u"physical/Tray1", u"Installed");
  GTray1Handler handler(library.get());
  // A tree without 274 still lets the tray import and reach 1.
  EXPECT_EQ(handler.Import(root.get(), changes.get()), 1);
  EXPECT_EQ(ValueIn(root.get(), 365, 974)->GetValue(), 1);
}

TEST_F(TableHandlersTest, MarginHandlersSetTheCurrentFeatureEvenWithoutTheirAttribute) {
  qvtest::SetDMCFeature(u"printing/QVSymmetricalMargins", u"TRUE");
  qvtest::SetDMCFeature(u"printing/QVEmulateSTMargins", u"TRUE");
  GAttributeComposite empty;
  GSymmetricalMarginsHandler symmetrical(library.get());
  // The handler sets the library's current feature to its path before it looks for the attribute,
  // so the current feature is set even though the import gives 0.
  EXPECT_EQ(symmetrical.Import(&empty, changes.get()), 0);
  EXPECT_EQ(FakeDMC().current, u"printing/QVSymmetricalMargins");
  GEmulateSTMarginsHandler emulate(library.get());
  EXPECT_EQ(emulate.Import(&empty, changes.get()), 0);
  EXPECT_EQ(FakeDMC().current, u"printing/QVEmulateSTMargins");
}

TEST_F(TableHandlersTest, ScaleFromLargePaperTakesOnlyUpperCaseTrue) {
  struct Case {
    std::u16string option;
    int16_t value;
  } cases[] = {{u"TRUE", 1}, {u"true", 0}, {u"FALSE", 0}, {u"", 0}, {u"Installed", 0}};
  for (const Case& c : cases) {
    auto root = std::make_unique<GAttributeComposite>();
    root->AddChild(MakeGroup(365, {{915, 7}}));
    qvtest::SetDMCFeature(u"physical/ScaleFromLargePaper", c.option);
    FakeDMC().buffers.clear();
    GScaleFromLargePaperHandler handler(library.get());
    // Import returns 1 for every text. Only the exact "TRUE" stores 1; anything else, including an
    // empty text, stores 0. The text buffer has 128 units.
    EXPECT_EQ(handler.Import(root.get(), changes.get()), 1);
    EXPECT_EQ(ValueIn(root.get(), 365, 915)->GetValue(), c.value);
    EXPECT_EQ(FakeDMC().buffers.at(0).capacityUnits, 128u);
  }
  EXPECT_EQ(changes->GetEntryCount(), 0);

  for (int16_t value : {1, 0, 2}) {
    auto root = std::make_unique<GAttributeComposite>();
    root->AddChild(MakeGroup(365, {{915, value}}));
    FakeDMC().exports.clear();
    FakeDMC().refusedExports = {u"physical/ScaleFromLargePaper=TRUE", u"physical/ScaleFromLargePaper=FALSE"};
    GScaleFromLargePaperHandler handler(library.get());
    // Both texts are refused, yet export still returns 1, so this handler is not strict. Value 1
    // writes "TRUE", while 0 and 2 write "FALSE".
    EXPECT_EQ(handler.Export(root.get()), 1);
    EXPECT_EQ(Exports(), (std::vector<std::u16string>{value == 1 ? u"physical/ScaleFromLargePaper=TRUE"
                                                                  : u"physical/ScaleFromLargePaper=FALSE"}));
  }
  GScaleFromLargePaperHandler handler(library.get());
  GAttributeComposite empty;
  // Without 915, import and export give 0.
  EXPECT_EQ(handler.Import(&empty, changes.get()), 0);
  EXPECT_EQ(handler.Export(&empty), 0);
}

TEST_F(TableHandlersTest, HandlersWithoutLibraryAnswerZero) {
  for (const HandlerCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    auto root = Settings(c.group, c.id);
    ValueIn(root.get(), c.group, c.id)->SetValue(c.options[0].second);
    std::unique_ptr<GConfigFeatureHandler> handler(c.make(nullptr));
    // A null library gives 0 for both directions, even with a value that has a row.
    EXPECT_EQ(handler->Import(root.get(), changes.get()), 0);
    EXPECT_EQ(handler->Export(root.get()), 0);
  }
}

}  // namespace
