/*
 * Tests the config feature handlers for print quality, resolution, print-colour-as-grey and its
 * options, and QVTintwright colour control, using the HandlerTest fixture and a fake DMC. Import
 * reads feature texts set with SetDMCFeature, writes values into the attribute groups of a tree
 * built by Root, and records changed values in the change list. Export turns tree values back into
 * "path=option" texts, which Exports captures. ClearRun between cases starts fresh changes and
 * exports, while features set on FakeDMC stay until cleared. The print-quality tests also add
 * preset groups to the instance's configuration, which Import copies from and Export compares
 * against.
 */
#include "config/GQualityHandlers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "config/GDMCHandlerFactory.h"
#include "model/GTintwrightAttribute.h"
#include "support/shared/HandlerTestSupport.h"

namespace {

using qvtest::FakeDMC;
using qvtest::MakeGroup;
using qvtest::SetDMCFeature;
using qvtest::ValueIn;
using qvtest::ValuesOf;
using qvtest::Values;
using QualityHandlersTexts = std::vector<std::u16string>;

class QualityHandlersTest : public qvtest::HandlerTest {};

// ---- Print quality with its own attribute ----

TEST_F(QualityHandlersTest, PrintQualityAttributeImportsAndExportsItsOptions) {
  // Each text maps to the value of 901 in group 362 and is exported back unchanged. "Custom" maps
  // to 99, and negative values are allowed.
  const std::pair<std::u16string, int16_t> options[] = {
      {u"Fast", -2}, {u"FastNormal", -1}, {u"Normal", 0}, {u"Best", 1}, {u"Custom", 99}};
  for (const auto& [text, value] : options) {
    // Each pass starts fresh, so Changes holds only this pass's import.
    ClearRun();
    SetDMCFeature(u"printing/PrintQuality", text);
    auto root = Root({{901, 50}});
    GPrintQualityHandler handler(library.get(), &instance);
    EXPECT_EQ(handler.Import(root.get(), changes.get()), 1);
    EXPECT_EQ(Value(root.get(), 362, 901), value);
    EXPECT_EQ(Changes(), (Values{{901, value}}));
    // The change list receives its own attribute object, not the tree's one.
    EXPECT_NE(changes->ChildAt(0), ValueIn(root.get(), 362, 901));
    EXPECT_EQ(handler.Export(root.get()), 1);
    EXPECT_EQ(Exports(), (QualityHandlersTexts{u"printing/PrintQuality=" + text}));
  }
  ClearRun();
  // Texts match by case, so "best" is unknown. Import returns 0, 901 keeps 50, and exporting 50
  // writes nothing.
  SetDMCFeature(u"printing/PrintQuality", u"best");
  auto root = Root({{901, 50}});
  EXPECT_EQ(GPrintQualityHandler(library.get(), &instance).Import(root.get(), changes.get()), 0);
  EXPECT_EQ(Value(root.get(), 362, 901), 50);
  EXPECT_EQ(GPrintQualityHandler(library.get(), &instance).Export(root.get()), 0);
  // A composite with no groups at all gives 0 both ways.
  auto bare = std::make_unique<GAttributeComposite>();
  EXPECT_EQ(GPrintQualityHandler(library.get(), &instance).Import(bare.get(), changes.get()), 0);
  EXPECT_EQ(GPrintQualityHandler(library.get(), &instance).Export(bare.get()), 0);
}

// ---- Print quality through the presets ----

class PresetTest : public QualityHandlersTest {
 protected:
  // Preset 326 ("Best") and 327 ("Normal") in the printer configuration.
  void AddPreset(int32_t id, int16_t base, bool condition) {
    // Each member is base plus its own offset, so every copied value shows which preset member it
    // came from. For base 10: 218=10, 221=11, 443=12 and so on up to 912=25. 220 is fixed at 1,
    // and 593 carries the condition flag.
    Values members = {{218, base},      {221, int16_t(base + 1)}, {443, int16_t(base + 2)},
                      {219, int16_t(base + 3)}, {242, int16_t(base + 4)}, {220, 1},
                      {589, int16_t(base + 6)}, {586, int16_t(base + 7)}, {587, int16_t(base + 8)},
                      {588, int16_t(base + 9)}, {402, int16_t(base + 10)}, {409, int16_t(base + 11)},
                      {705, int16_t(base + 12)}, {404, int16_t(base + 13)}, {913, int16_t(base + 14)},
                      {912, int16_t(base + 15)}, {593, int16_t(condition ? 1 : 0)}};
    GAttributeComposite* preset = MakeGroup(id, members);
    // Nested group 222 holds the resolution values. 224 is 600 for base 10 and 300 otherwise, so
    // preset 327 (base 40) differs from 326 in y resolution.
    preset->AddChild(MakeGroup(222, {{223, 600}, {224, int16_t(base == 10 ? 600 : 300)}, {225, 1}}));
    Configuration()->AddChild(preset);
  }
  // Settings that carry every setting the presets feed.
  static std::unique_ptr<GAttributeComposite> PresetRoot() {
    // 585 appears in both lists. The preset copies 589 into the second group's 585, while
    // TextAsBlack sets the first group's 585.
    auto root = Root({{250, 0}, {277, 0}, {442, 0}, {251, 0}, {245, 0}, {405, 0}, {703, 0}, {911, 0}, {585, 0}},
                     {{255, 0}, {293, 0}, {585, 0}, {582, 0}, {583, 0}, {584, 0}, {900, 0}, {910, 0}});
    root->AddChild(MakeGroup(1, {}));
    GAttributeComposite* job = Group(root.get(), 362);
    // Group 249 with 323, 324 and 325 receives the values from the preset's group 222.
    job->AddChild(MakeGroup(249, {{323, 0}, {324, 0}, {325, 0}}));
    return root;
  }
  static int16_t Resolution(GAttributeComposite* root, int32_t id) {
    // Reads a member of 249 inside 362. The group and the member must both be present.
    return dynamic_cast<GValueAttribute*>(Group(root, 362)->FindById(249)->FindById(id))->GetValue();
  }
};

TEST_F(PresetTest, BestCopiesPreset326AndTheTreesOwnFeaturesWin) {
  AddPreset(326, 10, false);
  AddPreset(327, 40, true);
  SetDMCFeature(u"printing/PrintQuality", u"Best");
  SetDMCFeature(u"printing/TTAsBitmapSetting", u"TTModeOutline");
  auto root = PresetRoot();
  GPrintQualityHandler handler(library.get(), &instance);
  EXPECT_EQ(handler.Import(root.get(), changes.get()), 1);
  EXPECT_EQ(Value(root.get(), 362, 250), 10);  // ZepChoice from 218
  // Traced for base 10: 277←221 (11), 442←443 (12), 251←219 (13), 255←242 (14) and 585←589 (16).
  EXPECT_EQ(Value(root.get(), 362, 277), 11);
  EXPECT_EQ(Value(root.get(), 362, 442), 12);
  EXPECT_EQ(Value(root.get(), 362, 251), 13);
  EXPECT_EQ(Value(root.get(), 364, 255), 14);
  EXPECT_EQ(Value(root.get(), 364, 585), 16);
  EXPECT_EQ(Value(root.get(), 364, 582), 0);  // 593 is off in this preset
  EXPECT_EQ(Value(root.get(), 364, 583), 0);
  EXPECT_EQ(Value(root.get(), 364, 584), 0);
  // The later rows: 245←402 (20), 405←409 (21), 703←705 (22), 900←404 (23), 910←913 (24) and
  // 911←912 (25).
  EXPECT_EQ(Value(root.get(), 362, 245), 20);
  EXPECT_EQ(Value(root.get(), 362, 405), 21);
  EXPECT_EQ(Value(root.get(), 362, 703), 22);
  EXPECT_EQ(Value(root.get(), 364, 900), 23);
  EXPECT_EQ(Value(root.get(), 364, 910), 24);
  EXPECT_EQ(Value(root.get(), 362, 911), 25);
  // From group 222 of preset 326: 600, 600 and 1.
  EXPECT_EQ(Resolution(root.get(), 323), 600);
  EXPECT_EQ(Resolution(root.get(), 324), 600);
  EXPECT_EQ(Resolution(root.get(), 325), 1);
  // The preset set TTAsBitmapSetting to 1; the tree's own option follows.
  EXPECT_EQ(Value(root.get(), 364, 293), 0);
  // The change list keeps both writes of 293 in order: 1 from the preset's 220, then 0 from
  // TTModeOutline at the end.
  EXPECT_EQ(Changes(), (Values{{250, 10}, {277, 11}, {442, 12}, {251, 13}, {255, 14}, {293, 1}, {585, 16},
                               {245, 20}, {405, 21}, {703, 22}, {900, 23}, {323, 600}, {324, 600}, {325, 1},
                               {910, 24}, {911, 25}, {293, 0}}));
}

TEST_F(PresetTest, NormalCopiesPreset327WithItsConditionalRows) {
  AddPreset(326, 10, false);
  AddPreset(327, 40, true);
  SetDMCFeature(u"printing/PrintQuality", u"Normal");
  auto root = PresetRoot();
  EXPECT_EQ(GPrintQualityHandler(library.get(), &instance).Import(root.get(), changes.get()), 1);
  // Preset 327 has base 40, so 250 becomes 40.
  EXPECT_EQ(Value(root.get(), 362, 250), 40);
  // With 593 on, 586 to 588 (47, 48, 49) are copied into 582 to 584.
  EXPECT_EQ(Value(root.get(), 364, 582), 47);
  EXPECT_EQ(Value(root.get(), 364, 583), 48);
  EXPECT_EQ(Value(root.get(), 364, 584), 49);
  // 224 is 300 for any base other than 10.
  EXPECT_EQ(Resolution(root.get(), 324), 300);
}

TEST_F(PresetTest, OtherTextsMissingPresetsAndNoChangeList) {
  AddPreset(326, 10, false);
  // Only preset 326 exists here. Fast and Custom are no presets and return 0. Normal counts (1),
  // but preset 327 is absent, so nothing is copied. Best without a change list returns 1 yet
  // copies nothing, so 250 stays 0.
  struct Case {
    const char* what;
    std::u16string text;
    bool withChanges;
    int result;
    int16_t zep;
  } cases[] = {
      {"fast is no preset", u"Fast", true, 0, 0},
      {"custom is no preset", u"Custom", true, 0, 0},
      {"no preset 327", u"Normal", true, 1, 0},
      {"no change list", u"Best", false, 1, 0},
      {"best", u"Best", true, 1, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearRun();
    SetDMCFeature(u"printing/PrintQuality", c.text);
    auto root = PresetRoot();
    EXPECT_EQ(GPrintQualityHandler(library.get(), &instance).Import(root.get(), c.withChanges ? changes.get() : nullptr),
              c.result);
    EXPECT_EQ(Value(root.get(), 362, 250), c.zep);
  }
  // The path unknown: 0; the text-as-black feature alone still counts.
  FakeDMC().features.clear();
  // With no features at all Import returns 0. TextAsBlack alone set to TRUE counts as an import
  // and writes 1 to 585 in group 362.
  auto root = PresetRoot();
  EXPECT_EQ(GPrintQualityHandler(library.get(), &instance).Import(root.get(), changes.get()), 0);
  SetDMCFeature(u"printing/TextAsBlack", u"TRUE");
  EXPECT_EQ(GPrintQualityHandler(library.get(), &instance).Import(root.get(), changes.get()), 1);
  EXPECT_EQ(Value(root.get(), 362, 585), 1);
}

TEST_F(PresetTest, ExportNamesThePresetTheSettingsMatch) {
  AddPreset(326, 10, false);
  AddPreset(327, 40, true);
  // Each case imports a preset or none, may alter one value, then checks what Export writes.
  struct Case {
    const char* what;
    std::u16string imported;  // the preset copied first, empty: none
    std::function<void(GAttributeComposite*)> change;
    QualityHandlersTexts exports;
  } cases[] = {
      {"best", u"Best", nullptr, {u"printing/PrintQuality=Best"}},
      {"normal", u"Normal", nullptr, {u"printing/PrintQuality=Normal"}},
      {"best, a conditional row off in the preset differs", u"Best",
       [](GAttributeComposite* r) { ValueIn(r, 364, 582)->SetValue(5); }, {u"printing/PrintQuality=Best"}},
      {"normal, a conditional row differs", u"Normal",
       [](GAttributeComposite* r) { ValueIn(r, 364, 582)->SetValue(5); }, {}},
      {"normal, the y resolution differs", u"Normal",
       [](GAttributeComposite* r) {
         dynamic_cast<GValueAttribute*>(Group(r, 362)->FindById(249)->FindById(324))->SetValue(600);
       },
       {}},
      {"neither", u"", nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto root = PresetRoot();
    if (!c.imported.empty()) {
      SetDMCFeature(u"printing/PrintQuality", c.imported);
      ASSERT_EQ(GPrintQualityHandler(library.get(), &instance).Import(root.get(), changes.get()), 1);
    }
    // Preset 326 has 593 off, so a different 582 is ignored and Best is still written. Preset 327
    // has 593 on, so the same change, or a 324 of 600 instead of 300, matches no preset and
    // nothing is written. The all-zero tree of "neither" matches no preset either.
    if (c.change) c.change(root.get());
    // Cleared after the import, so Exports holds only what Export writes.
    ClearRun();
    EXPECT_EQ(GPrintQualityHandler(library.get(), &instance).Export(root.get()), c.exports.empty() ? 0 : 1);
    EXPECT_EQ(Exports(), c.exports);
  }
}

TEST_F(PresetTest, WithoutPresetsExportWritesBest) {
  auto root = PresetRoot();
  // With no presets configured, Export writes Best, also when the instance passed is null.
  EXPECT_EQ(GPrintQualityHandler(library.get(), &instance).Export(root.get()), 1);
  EXPECT_EQ(GPrintQualityHandler(library.get(), nullptr).Export(root.get()), 1);
  EXPECT_EQ(Exports(), (QualityHandlersTexts{u"printing/PrintQuality=Best", u"printing/PrintQuality=Best"}));
}

// ---- Resolution ----

TEST_F(QualityHandlersTest, ResolutionSetsDotsPerInchAndBitsPerPixel) {
  // Each text sets 323 and 324 to the same dpi and 325 to the bits value. All CRISPA variants
  // import as 1200 and 1.
  struct Case {
    std::u16string text;
    int16_t dpi, bits;
  } cases[] = {{u"600dpi", 600, 1},          {u"300dpi", 300, 1},          {u"RAPIDOT_1200", 1200, 2},
               {u"CRISPA_1200", 1200, 1},     {u"CRISPA_1200_141", 1200, 1}, {u"CRISPA_1200_180", 1200, 1},
               {u"CRISPA_1200_212", 1200, 1}};
  for (const Case& c : cases) {
    ClearRun();
    SetDMCFeature(u"printing/Resolution", c.text);
    auto root = Root({});
    Group(root.get(), 362)->AddChild(MakeGroup(249, {{323, 0}, {324, 0}, {325, 0}}));
    GResolutionHandler handler(library.get());
    EXPECT_EQ(handler.Import(root.get(), changes.get()), 1);
    EXPECT_EQ(ValueIn(root.get(), 249, 323)->GetValue(), c.dpi);
    EXPECT_EQ(ValueIn(root.get(), 249, 324)->GetValue(), c.dpi);
    EXPECT_EQ(ValueIn(root.get(), 249, 325)->GetValue(), c.bits);
    // The resolution import writes the tree but adds nothing to the change list.
    EXPECT_EQ(changes->GetEntryCount(), 0);
    // The answer is read into a buffer of 128 units.
    EXPECT_EQ(FakeDMC().buffers.at(0).capacityUnits, 128u);
  }
  // A member missing, or an unknown option: nothing changes.
  for (int32_t missing : {323, 324, 325}) {
    Values members = {{323, 0}, {324, 0}, {325, 0}};
    std::erase_if(members, [&](const auto& m) { return m.first == missing; });
    auto root = Root({});
    Group(root.get(), 362)->AddChild(MakeGroup(249, members));
    EXPECT_EQ(GResolutionHandler(library.get()).Import(root.get(), changes.get()), 0) << missing;
  }
  // "1200dpi" is not in the table, so Import returns 0 and all three 7s stay.
  SetDMCFeature(u"printing/Resolution", u"1200dpi");
  auto root = Root({});
  Group(root.get(), 362)->AddChild(MakeGroup(249, {{323, 7}, {324, 7}, {325, 7}}));
  EXPECT_EQ(GResolutionHandler(library.get()).Import(root.get(), changes.get()), 0);
  EXPECT_EQ(ValueIn(root.get(), 249, 323)->GetValue(), 7);
}

TEST_F(QualityHandlersTest, ResolutionExportsTheOptionOfItsDotsPerInch) {
  // Bits decide the text only at 1200: 2 gives RAPIDOT_1200, 1 gives CRISPA_1200 and 8 gives
  // nothing. 300 with bits 2 still gives 300dpi, and dpi 2 gives nothing. Of the CRISPA texts,
  // only the plain CRISPA_1200 is written.
  struct Case {
    int16_t dpi, bits;
    QualityHandlersTexts exports;
  } cases[] = {{600, 1, {u"printing/Resolution=600dpi"}},
               {300, 2, {u"printing/Resolution=300dpi"}},
               {1200, 2, {u"printing/Resolution=RAPIDOT_1200"}},
               {1200, 1, {u"printing/Resolution=CRISPA_1200"}},
               {1200, 8, {}},
               {2, 1, {}}};
  for (const Case& c : cases) {
    ClearRun();
    auto root = Root({});
    Group(root.get(), 362)->AddChild(MakeGroup(249, {{323, c.dpi}, {324, c.dpi}, {325, c.bits}}));
    // The result is 1 exactly when a text was written.
    EXPECT_EQ(GResolutionHandler(library.get()).Export(root.get()), c.exports.empty() ? 0 : 1);
    EXPECT_EQ(Exports(), c.exports);
  }
}

// ---- Print colour as grey ----

TEST_F(QualityHandlersTest, PrintColorAsGrayOnImportsItsOption) {
  // TRUE and Enable set 296 to 1 and then read the options feature, where BlackOnly gives 410=1.
  // Disable and FALSE set 296 to 0 and leave 410 at 50. The unknown "On" returns 0 and changes
  // nothing.
  struct Case {
    std::u16string text;
    int16_t gray;
    int result;
    int16_t option;
  } cases[] = {{u"TRUE", 1, 1, 1},    {u"Enable", 1, 1, 1}, {u"Disable", 0, 1, 50},
               {u"FALSE", 0, 1, 50},  {u"On", 50, 0, 50}};
  // Set once before the loop, this feature stays through every ClearRun.
  SetDMCFeature(u"printing/PrintColorAsGray[TRUE]/PrintColorAsGrayOptions", u"BlackOnly");
  for (const Case& c : cases) {
    ClearRun();
    SetDMCFeature(u"printing/PrintColorAsGray", c.text);
    auto root = Root({{410, 50}}, {{296, 50}});
    EXPECT_EQ(GPrintColorAsGrayHandler(library.get()).Import(root.get(), changes.get()), c.result);
    EXPECT_EQ(Value(root.get(), 364, 296), c.gray);
    EXPECT_EQ(Value(root.get(), 362, 410), c.option);
    // Expected changes: 296 when the import counts, and 410 only when the option was read.
    Values expected;
    if (c.result) expected.emplace_back(296, c.gray);
    if (c.option != 50) expected.emplace_back(410, c.option);
    EXPECT_EQ(Changes(), expected);
  }
  // Already on from before: the option is read though the text is unknown.
  ClearRun();
  SetDMCFeature(u"printing/PrintColorAsGray", u"On");
  // Because 296 is already 1, Import reads the option and returns 1, though "On" is unknown.
  auto root = Root({{410, 50}}, {{296, 1}});
  EXPECT_EQ(GPrintColorAsGrayHandler(library.get()).Import(root.get(), changes.get()), 1);
  EXPECT_EQ(Value(root.get(), 362, 410), 1);
  // Without the attribute nothing is asked.
  ClearRun();
  // Without a 296 attribute, Import returns 0 before any DMC call.
  auto bare = Root({{410, 50}});
  EXPECT_EQ(GPrintColorAsGrayHandler(library.get()).Import(bare.get(), changes.get()), 0);
  EXPECT_TRUE(FakeDMC().calls.empty());
}

TEST_F(QualityHandlersTest, PrintColorAsGrayLockAcceptsAnyNonZeroAnswer) {
  // A lock attribute of "TRUE" with a lock answer of 1 or 3 locks 296, even though the unknown
  // text makes Import return 0.
  for (int answer : {1, 3}) {
    FakeDMC().lockAnswer = answer;
    SetDMCFeature(u"printing/PrintColorAsGray", u"Unknown", {{u"lock", u"TRUE"}});
    auto root = Root({}, {{296, 0}});
    EXPECT_EQ(GPrintColorAsGrayHandler(library.get()).Import(root.get(), changes.get()), 0);
    EXPECT_EQ(Locked(root.get()), std::vector<int16_t>{296});
  }
  // lockAnswer is still 3 here, so the lock attribute "yes" is what keeps 296 unlocked.
  SetDMCFeature(u"printing/PrintColorAsGray", u"TRUE", {{u"lock", u"yes"}});
  auto root = Root({}, {{296, 0}});
  GPrintColorAsGrayHandler(library.get()).Import(root.get(), changes.get());
  EXPECT_TRUE(Locked(root.get()).empty());
}

TEST_F(QualityHandlersTest, PrintColorAsGrayExportTriesItsTextsInOrder) {
  // A refused text makes the fake reject that export, and the handler tries the next one: Enable
  // then TRUE for 1, Disable then FALSE for 0. The options text HighQuality (410 is 0) follows in
  // every case. This holds when both grey texts are refused and when gray is 5 and no grey text is
  // tried, and the result stays 1.
  struct Case {
    int16_t gray;
    QualityHandlersTexts refused;
    QualityHandlersTexts exports;
    int result;
  } cases[] = {
      {1, {}, {u"printing/PrintColorAsGray=Enable", u"printing/PrintColorAsGray[TRUE]/PrintColorAsGrayOptions=HighQuality"}, 1},
      {0, {}, {u"printing/PrintColorAsGray=Disable", u"printing/PrintColorAsGray[TRUE]/PrintColorAsGrayOptions=HighQuality"}, 1},
      {1, {u"printing/PrintColorAsGray=Enable"},
       {u"printing/PrintColorAsGray=Enable", u"printing/PrintColorAsGray=TRUE",
        u"printing/PrintColorAsGray[TRUE]/PrintColorAsGrayOptions=HighQuality"},
       1},
      {0, {u"printing/PrintColorAsGray=Disable", u"printing/PrintColorAsGray=FALSE"},
       {u"printing/PrintColorAsGray=Disable", u"printing/PrintColorAsGray=FALSE",
        u"printing/PrintColorAsGray[TRUE]/PrintColorAsGrayOptions=HighQuality"},
       1},
      {5, {}, {u"printing/PrintColorAsGray[TRUE]/PrintColorAsGrayOptions=HighQuality"}, 1},
  };
  for (const Case& c : cases) {
    ClearRun();
    FakeDMC().refusedExports = c.refused;
    auto root = Root({{410, 0}}, {{296, c.gray}});
    EXPECT_EQ(GPrintColorAsGrayHandler(library.get()).Export(root.get()), c.result);
    EXPECT_EQ(Exports(), c.exports);
  }
  FakeDMC().refusedExports.clear();
  ClearRun();
  // With no 410 and gray 7, nothing is written and Export returns 0.
  auto root = Root({}, {{296, 7}});
  EXPECT_EQ(GPrintColorAsGrayHandler(library.get()).Export(root.get()), 0);
  EXPECT_TRUE(Exports().empty());
}

TEST_F(QualityHandlersTest, PrintColorAsGrayOptionsAlone) {
  // The options handler alone maps BlackOnly to 1 and HighQuality to 0, and exports the same text
  // back.
  for (const auto& [text, value] : {std::pair<std::u16string, int16_t>{u"BlackOnly", 1}, {u"HighQuality", 0}}) {
    ClearRun();
    SetDMCFeature(u"printing/PrintColorAsGray[TRUE]/PrintColorAsGrayOptions", text);
    auto root = Root({{410, 50}});
    GPrintColorAsGrayOptionsHandler handler(library.get());
    EXPECT_EQ(handler.Import(root.get(), changes.get()), 1);
    EXPECT_EQ(Changes(), (Values{{410, value}}));
    EXPECT_EQ(handler.Export(root.get()), 1);
    EXPECT_EQ(Exports(), (QualityHandlersTexts{u"printing/PrintColorAsGray[TRUE]/PrintColorAsGrayOptions=" + text}));
  }
}

// ---- Colour control ----

const std::u16string kTw = u"printing/QVTintwright/QVTintwright_";

// Every sub-feature's import and export as the colour table gives them.
TEST_F(QualityHandlersTest, ColourSubFeatureTablesMapOptionsAndCodes) {
  // Row i must describe kSubFeatures[i], so the table order matters. For example, Text_Halftone
  // imports "Smooth" as 42 and any other text as 41, and exports 41 as "Detail" and any other code
  // as "Smooth".
  struct Case {
    std::u16string name;
    std::vector<std::pair<std::u16string, int>> imports;  // "" stands for any other text
    std::vector<std::pair<int, std::u16string>> exports;  // -1 stands for any other code
  } cases[] = {
      {u"Text_Halftone", {{u"Smooth", 42}, {u"", 41}}, {{41, u"Detail"}, {-1, u"Smooth"}}},
      {u"Text_NeutralGrays", {{u"4-Color", 71}, {u"", 70}}, {{70, u"BlackOnly"}, {-1, u"4-Color"}}},
      {u"Graphics_Halftone", {{u"Smooth", 52}, {u"", 51}}, {{51, u"Detail"}, {-1, u"Smooth"}}},
      {u"Graphics_NeutralGrays", {{u"4-Color", 81}, {u"", 80}}, {{80, u"BlackOnly"}, {-1, u"4-Color"}}},
      {u"Photo_Halftone", {{u"Smooth", 62}, {u"", 61}}, {{61, u"Detail"}, {-1, u"Smooth"}}},
      {u"Photo_NeutralGrays", {{u"BlackOnly", 90}, {u"", 91}}, {{91, u"4-Color"}, {-1, u"BlackOnly"}}},
      {u"ColorOptions_RGBColor", {{u"Device", 99}, {u"", 98}}, {{98, u"Default-sRGB"}, {-1, u"Device"}}},
      {u"Text_SRGBColor", {{u"Default-sRGB", 100}, {u"Device", 102}, {u"", 101}},
       {{100, u"Default-sRGB"}, {101, u"Vivid"}, {-1, u"Device"}}},
      {u"Graphics_SRGBColor", {{u"Default-sRGB", 103}, {u"Device", 105}, {u"", 104}},
       {{103, u"Default-sRGB"}, {104, u"Vivid"}, {-1, u"Device"}}},
      {u"Photo_SRGBColor", {{u"Default-sRGB", 106}, {u"Device", 108}, {u"", 107}},
       {{106, u"Default-sRGB"}, {107, u"Vivid"}, {-1, u"Device"}}},
      {u"ColorOptions_EdgeControl", {{u"Maximum", 96}, {u"Off", 93}, {u"Light", 94}, {u"", 95}},
       {{96, u"Maximum"}, {93, u"Off"}, {94, u"Light"}, {-1, u"Normal"}}},
  };
  // The eleven rows must cover every sub-feature.
  ASSERT_EQ(std::size(cases), GTintwrightHandler::kSubFeatureCount);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& feature = GTintwrightHandler::kSubFeatures[i];
    const Case& c = cases[i];
    EXPECT_EQ(std::u16string(feature.path), kTw + c.name);
    for (const auto& [text, code] : c.imports) {
      if (!text.empty()) {
        EXPECT_EQ(GTintwrightHandler::ImportCode(feature, text.c_str()), code);
      } else {
        // The fallback probes include "" and the lowercase "smooth", so only exact texts select a
        // code.
        for (const WCHAR* other : {u"Vivid", u"Normal", u"", u"smooth", u"Detail"}) {
          EXPECT_EQ(GTintwrightHandler::ImportCode(feature, other), code) << i;
        }
      }
    }
    for (const auto& [code, text] : c.exports) {
      if (code >= 0) {
        EXPECT_EQ(std::u16string(GTintwrightHandler::ExportText(feature, static_cast<uint8_t>(code))), text);
      } else {
        // The fallback is probed at both ends of the uint8_t range and at codes near the tables'
        // own.
        for (int other : {0, 1, 95, 97, 109, 255}) {
          EXPECT_EQ(std::u16string(GTintwrightHandler::ExportText(feature, static_cast<uint8_t>(other))), text) << i;
        }
      }
    }
  }
}

class TintwrightTest : public QualityHandlersTest {
 protected:
  // Group 364 with 304 and, when asked, a colour-control attribute.
  std::unique_ptr<GAttributeComposite> TintRoot(int version, int16_t value = 0) {
    // Version 0 adds no colour object, 1 adds the first class and 2 adds the Ver2 class, each with
    // id 295 next to 304 in group 364.
    auto root = Root({}, {{304, value}});
    const int32_t id = 295;
    if (version == 1) Group(root.get(), 364)->AddChild(new GTintwrightEnhancedAttribute(&id));
    if (version == 2) Group(root.get(), 364)->AddChild(new GTintwrightEnhancedAttributeVer2(&id));
    return root;
  }
  static GTintwrightEnhancedAttribute* First(GAttributeComposite* root) {
    return dynamic_cast<GTintwrightEnhancedAttribute*>(Group(root, 364)->FindByClass(797));
  }
  static GTintwrightEnhancedAttributeVer2* Second(GAttributeComposite* root) {
    return dynamic_cast<GTintwrightEnhancedAttributeVer2*>(Group(root, 364)->FindByClass(1201));
  }
  // Looks for the first class, then Ver2. Returns -1 when neither is present or the getter rejects
  // the (type, selector) pair.
  static int Code(GAttributeComposite* root, int type, int selector) {
    unsigned char code = 0;
    if (auto* first = First(root)) return first->GetEnhancedSetting(type, selector, &code) ? code : -1;
    if (auto* second = Second(root)) return second->GetCode(type, selector, &code) ? code : -1;
    return -1;
  }
  // Every colour sub-feature of the tree with a non-default option.
  void SetAllColours() {
    // Sets all eleven sub-features. Photo_SRGBColor's "Vivid" is not a listed import text and
    // reaches 107 through the fallback.
    SetDMCFeature(kTw + u"Text_Halftone", u"Smooth");
    SetDMCFeature(kTw + u"Text_NeutralGrays", u"4-Color");
    SetDMCFeature(kTw + u"Graphics_Halftone", u"Smooth");
    SetDMCFeature(kTw + u"Graphics_NeutralGrays", u"4-Color");
    SetDMCFeature(kTw + u"Photo_Halftone", u"Smooth");
    SetDMCFeature(kTw + u"Photo_NeutralGrays", u"BlackOnly");
    SetDMCFeature(kTw + u"ColorOptions_RGBColor", u"Device");
    SetDMCFeature(kTw + u"Text_SRGBColor", u"Device");
    SetDMCFeature(kTw + u"Graphics_SRGBColor", u"Default-sRGB");
    SetDMCFeature(kTw + u"Photo_SRGBColor", u"Vivid");
    SetDMCFeature(kTw + u"ColorOptions_EdgeControl", u"Maximum");
  }
};

TEST_F(TintwrightTest, AutomaticChangesNothing) {
  // Automatic imports nothing even with every colour feature set: the result is 0, 304 keeps 2,
  // code (0,1) keeps its initial 41, and no change is recorded.
  SetDMCFeature(u"printing/QVTintwright", u"Automatic");
  SetAllColours();
  auto root = TintRoot(1, 2);
  EXPECT_EQ(GTintwrightHandler(library.get()).Import(root.get(), changes.get()), 0);
  EXPECT_EQ(Value(root.get(), 364, 304), 2);
  EXPECT_EQ(Code(root.get(), 0, 1), 41);
  EXPECT_EQ(changes->GetEntryCount(), 0);
  // A tree without group 364 members gives 0 both ways.
  auto bare = Root({});
  EXPECT_EQ(GTintwrightHandler(library.get()).Import(bare.get(), changes.get()), 0);
  EXPECT_EQ(GTintwrightHandler(library.get()).Export(bare.get()), 0);
}

TEST_F(TintwrightTest, ManualImportsTheFirstVersionsCodes) {
  SetDMCFeature(u"printing/QVTintwright", u"Manual");
  SetAllColours();
  auto root = TintRoot(1);
  EXPECT_EQ(GTintwrightHandler(library.get()).Import(root.get(), changes.get()), 1);
  EXPECT_EQ(Value(root.get(), 364, 304), 6);
  // The codes show the layout. Type 0, 1, 2 and 3 are Text, Graphics, Photo and ColorOptions.
  // Selector 1 is halftone, 0 neutral greys, 3 RGB colour and 2 edge control.
  const std::vector<std::tuple<int, int, int>> expected = {{0, 1, 42}, {0, 0, 71}, {1, 1, 52}, {1, 0, 81},
                                                           {2, 1, 62}, {2, 0, 90}, {3, 3, 99}, {3, 2, 96}};
  for (const auto& [type, selector, code] : expected) EXPECT_EQ(Code(root.get(), type, selector), code);
  // Two entries: the 304 value, then a separate copy of the colour object carrying the new codes.
  ASSERT_EQ(changes->GetEntryCount(), 2);
  EXPECT_EQ(ValuesOf(changes.get()), (Values{{304, 6}}));
  auto* copy = dynamic_cast<GTintwrightEnhancedAttribute*>(changes->ChildAt(1));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, First(root.get()));
  unsigned char code = 0;
  ASSERT_EQ(copy->GetEnhancedSetting(3, 2, &code), 1);
  EXPECT_EQ(code, 96);
  // 256-byte buffers for the feature and each sub-feature.
  for (const auto& b : FakeDMC().buffers) {
    if (b.entry == "DMCGet") {
      EXPECT_EQ(b.capacityUnits, 128u);
    }
  }
}

TEST_F(TintwrightTest, ManualImportsTheSecondVersionsCodes) {
  SetDMCFeature(u"printing/QVTintwright", u"Manual");
  SetAllColours();
  auto root = TintRoot(2);
  EXPECT_EQ(GTintwrightHandler(library.get()).Import(root.get(), changes.get()), 1);
  // Version 2 stores the three sRGB features at selector 3 of types 0 to 2 (Device 102,
  // Default-sRGB 103, Vivid 107). ColorOptions_RGBColor gets no code here.
  const std::vector<std::tuple<int, int, int>> expected = {{0, 1, 42}, {0, 0, 71}, {1, 1, 52},  {1, 0, 81},
                                                           {2, 1, 62}, {2, 0, 90}, {0, 3, 102}, {1, 3, 103},
                                                           {2, 3, 107}, {3, 2, 96}};
  for (const auto& [type, selector, code] : expected) EXPECT_EQ(Code(root.get(), type, selector), code);
  // Exporting writes the ten sub-features back.
  ClearRun();
  // The ten texts leave out ColorOptions_RGBColor.
  EXPECT_EQ(GTintwrightHandler(library.get()).Export(root.get()), 1);
  EXPECT_EQ(Exports(), (QualityHandlersTexts{u"printing/QVTintwright=Manual", kTw + u"Text_Halftone=Smooth",
                              kTw + u"Text_NeutralGrays=4-Color", kTw + u"Graphics_Halftone=Smooth",
                              kTw + u"Graphics_NeutralGrays=4-Color", kTw + u"Photo_Halftone=Smooth",
                              kTw + u"Photo_NeutralGrays=BlackOnly", kTw + u"Text_SRGBColor=Device",
                              kTw + u"Graphics_SRGBColor=Default-sRGB", kTw + u"Photo_SRGBColor=Vivid",
                              kTw + u"ColorOptions_EdgeControl=Maximum"}));
}

TEST_F(TintwrightTest, AMissingCountingPathKeepsEveryCode) {
  // These seven paths count. If any one is absent, Import still returns 1 and sets 304 to 6, but
  // writes no code and adds no object copy, so there is one change entry.
  const std::u16string counting[] = {u"Text_Halftone",        u"Text_NeutralGrays", u"Graphics_Halftone",
                                     u"Graphics_NeutralGrays", u"Photo_Halftone",    u"Photo_NeutralGrays",
                                     u"ColorOptions_EdgeControl"};
  for (int version : {1, 2}) {
    for (const std::u16string& missing : counting) {
      FakeDMC().features.clear();
      ClearRun();
      SetDMCFeature(u"printing/QVTintwright", u"Manual");
      SetAllColours();
      std::erase_if(FakeDMC().features, [&](const auto& f) { return f.path == kTw + missing; });
      auto root = TintRoot(version);
      EXPECT_EQ(GTintwrightHandler(library.get()).Import(root.get(), changes.get()), 1);
      EXPECT_EQ(Value(root.get(), 364, 304), 6);
      EXPECT_EQ(Code(root.get(), 0, 0), 70) << version;  // the defaults stay
      EXPECT_EQ(Code(root.get(), 3, 2), 95) << version;
      EXPECT_EQ(changes->GetEntryCount(), 1);
    }
  }
  // The colour paths do not count: the rest is written, those codes stay.
  for (int version : {1, 2}) {
    FakeDMC().features.clear();
    ClearRun();
    SetDMCFeature(u"printing/QVTintwright", u"Manual");
    SetAllColours();
    // With the RGB colour paths absent, the other codes are written and the copy is added (two
    // entries). The RGB codes keep the object's initial values: 98 at (3,3) for the first version
    // and 106 at (2,3) for the second.
    std::erase_if(FakeDMC().features, [](const auto& f) { return f.path.find(u"RGBColor") != std::u16string::npos; });
    auto root = TintRoot(version);
    EXPECT_EQ(GTintwrightHandler(library.get()).Import(root.get(), changes.get()), 1);
    EXPECT_EQ(Code(root.get(), 0, 0), 71);
    EXPECT_EQ(Code(root.get(), version == 1 ? 3 : 2, 3), version == 1 ? 98 : 106);
    EXPECT_EQ(changes->GetEntryCount(), 2);
  }
}

TEST_F(TintwrightTest, WithoutAColourObjectManualStillSetsTheMode) {
  SetDMCFeature(u"printing/QVTintwright", u"Manual");
  SetAllColours();
  // With no colour object, Manual still writes 6 to 304 and exports the mode text alone.
  auto root = TintRoot(0);
  EXPECT_EQ(GTintwrightHandler(library.get()).Import(root.get(), changes.get()), 1);
  EXPECT_EQ(Value(root.get(), 364, 304), 6);
  EXPECT_EQ(Changes(), (Values{{304, 6}}));
  ClearRun();
  EXPECT_EQ(GTintwrightHandler(library.get()).Export(root.get()), 1);
  EXPECT_EQ(Exports(), (QualityHandlersTexts{u"printing/QVTintwright=Manual"}));
}

TEST_F(TintwrightTest, ExportWritesAutomaticOrTheFirstVersionsOptions) {
  // Every 304 value tried other than 6, including -1, exports Automatic alone.
  for (int16_t value : {0, 1, 5, 7, -1}) {
    ClearRun();
    auto root = TintRoot(1, value);
    EXPECT_EQ(GTintwrightHandler(library.get()).Export(root.get()), 1);
    EXPECT_EQ(Exports(), (QualityHandlersTexts{u"printing/QVTintwright=Automatic"}));
  }
  ClearRun();
  auto root = TintRoot(1, 6);  // the default codes
  // The initial codes go through ExportText: 41 gives Detail, 70 BlackOnly, 91 4-Color, 98
  // Default-sRGB, and 95 falls back to Normal. There are eight texts and no sRGB rows.
  EXPECT_EQ(GTintwrightHandler(library.get()).Export(root.get()), 1);
  EXPECT_EQ(Exports(), (QualityHandlersTexts{u"printing/QVTintwright=Manual", kTw + u"Text_Halftone=Detail",
                              kTw + u"Text_NeutralGrays=BlackOnly", kTw + u"Graphics_Halftone=Detail",
                              kTw + u"Graphics_NeutralGrays=BlackOnly", kTw + u"Photo_Halftone=Detail",
                              kTw + u"Photo_NeutralGrays=4-Color", kTw + u"ColorOptions_RGBColor=Default-sRGB",
                              kTw + u"ColorOptions_EdgeControl=Normal"}));
}

TEST_F(TintwrightTest, UnterminatedAnswersAreCutAtTheBuffer) {
  SetDMCFeature(u"printing/QVTintwright", u"Manual");
  SetAllColours();
  // The fake fills each answer buffer without a terminator.
  FakeDMC().noTerminators = true;
  auto root = TintRoot(1);
  // "Manual" followed by filler is another text: nothing happens, and
  // nothing is read past the buffers.
  EXPECT_EQ(GTintwrightHandler(library.get()).Import(root.get(), changes.get()), 0);
  EXPECT_EQ(Value(root.get(), 364, 304), 0);
  // Reset, so later cases using the same fake read terminated answers.
  FakeDMC().noTerminators = false;
}

// ---- The client's table ----

TEST_F(QualityHandlersTest, TheClientTableCreatesTheseHandlers) {
  // CreateConfigFeatureHandler picks the handler type from the feature name.
  // PrintColorAsGrayOptions has no entry and gives null.
  std::unique_ptr<GConfigFeatureHandler> h(CreateConfigFeatureHandler(u"PrintQuality", library.get(), &instance));
  EXPECT_NE(dynamic_cast<GPrintQualityHandler*>(h.get()), nullptr);
  h.reset(CreateConfigFeatureHandler(u"Resolution", library.get(), &instance));
  EXPECT_NE(dynamic_cast<GResolutionHandler*>(h.get()), nullptr);
  h.reset(CreateConfigFeatureHandler(u"PrintColorAsGray", library.get(), &instance));
  EXPECT_NE(dynamic_cast<GPrintColorAsGrayHandler*>(h.get()), nullptr);
  h.reset(CreateConfigFeatureHandler(u"QVTintwright", library.get(), &instance));
  EXPECT_NE(dynamic_cast<GTintwrightHandler*>(h.get()), nullptr);
  h.reset(CreateConfigFeatureHandler(u"PrintColorAsGrayOptions", library.get(), &instance));
  EXPECT_EQ(h, nullptr);

  // The print-quality handler reads the presets through the instance.
  auto* preset = MakeGroup(326, {{218, 3}});
  // A preset in the instance's configuration that holds only 218 is enough for Best to copy 3 into
  // 250.
  Configuration()->AddChild(preset);
  SetDMCFeature(u"printing/PrintQuality", u"Best");
  auto root = Root({{250, 0}});
  h.reset(CreateConfigFeatureHandler(u"PrintQuality", library.get(), &instance));
  EXPECT_EQ(h->Import(root.get(), changes.get()), 1);
  EXPECT_EQ(Value(root.get(), 362, 250), 3);
}

}  // namespace
