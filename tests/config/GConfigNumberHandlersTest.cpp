/*
 * Checks the handlers that import numbers: copies, memory, work space, scale and dry time. Each
 * import reads the option text from the fake library, narrows it through DMCWideToChar into a
 * 64-unit blank-filled buffer, parses and range-checks it, then stores a 16-bit value and records
 * it as a change. Export writes the value back as decimal text, and a refusal by the library gives
 * 0. CheckImports drives any handler through its static kFeature, which gives its path, group, id
 * and buffer size. It checks the stored value, the change entry and the buffers handed to the
 * library.
 */
#include "config/GConfigNumberHandlers.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "config/GDMCLibrary.h"
#include "support/shared/ConfigTestSupport.h"

namespace {

using qvtest::FakeDMC;
using qvtest::MakeGroup;
using qvtest::ValueIn;
using qvtest::ValuesOf;
using Values = std::vector<std::pair<int32_t, int16_t>>;

class NumberHandlersTest : public qvtest::ConfigLibraryTest {
 protected:
  void SetUp() override {
    ConfigLibraryTest::SetUp();
    InstallLibrary();
    library = std::make_unique<GDMCLibrary>();
    const int32_t changesId = 1101;
    changes = std::make_unique<GAttributeComposite>(&changesId);
    root = std::make_unique<GAttributeComposite>();
    // 362 holds 269, 1133 and 291; 364 starts empty; 365 holds 925 and 202.
    root->AddChild(MakeGroup(362, {{269, 100}, {1133, 4}, {291, 1}}));
    root->AddChild(MakeGroup(364, {}));
    root->AddChild(MakeGroup(365, {{925, 16}, {202, 100}}));
  }
  std::unique_ptr<GDMCLibrary> library;
  std::unique_ptr<GAttributeComposite> changes;
  std::unique_ptr<GAttributeComposite> root;
};

struct ImportCase {
  std::u16string text;
  int result;
  // Used only when result is nonzero; otherwise the attribute must keep its earlier value.
  int16_t value;  // afterwards
};

template <class H>
void CheckImports(NumberHandlersTest* test, GDMCLibrary* library, GAttributeComposite* root,
                  GAttributeComposite* changes, const std::vector<ImportCase>& cases) {
  const GNumberFeature& f = H::kFeature;
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    // Changes and buffers are cleared per case, so the counts and indexes below refer to this
    // import only.
    changes->RemoveAllChildren();
    FakeDMC().buffers.clear();
    qvtest::SetDMCFeature(f.path, c.text);
    const int16_t before = ValueIn(root, f.group, f.id)->GetValue();
    H handler(library);
    EXPECT_EQ(handler.Import(root, changes), c.result);
    EXPECT_EQ(ValueIn(root, f.group, f.id)->GetValue(), c.result != 0 ? c.value : before);
    if (c.result != 0) {
      // An accepted number always becomes exactly one change entry, carrying the feature id and
      // the new value.
      EXPECT_EQ(ValuesOf(changes), (std::vector<std::pair<int32_t, int16_t>>{{f.id, c.value}}));
    } else {
      EXPECT_EQ(changes->GetEntryCount(), 0);
    }
    // The text buffer and the 64-byte narrow buffer of the conversion; the
    // copies then ask for the feature's lock in a text buffer of their own.
    const size_t lockBuffers = std::is_same_v<H, GCopiesHandler> ? 1 : 0;
    ASSERT_EQ(FakeDMC().buffers.size(), 2u + lockBuffers);
    // The text buffer's capacity is half of the feature's bufferBytes, because it is counted in
    // 16-bit units.
    EXPECT_EQ(FakeDMC().buffers[0].capacityUnits, f.bufferBytes / 2u);
    EXPECT_EQ(FakeDMC().buffers[1].entry, "DMCWideToChar");
    EXPECT_EQ(FakeDMC().buffers[1].capacityUnits, 64u);
    EXPECT_TRUE(FakeDMC().buffers[1].blankFilled);
    if (lockBuffers != 0) {
      EXPECT_EQ(FakeDMC().buffers[2].entry, "DMCGetNamedFeatureAttribute");
      EXPECT_TRUE(FakeDMC().buffers[2].blankFilled);
    }
  }
  (void)test;
}

// A number is accepted when its low 16 bits are not all zero. 65536 is refused; 65537 stores 1;
// 40000 stores -25536 as int16_t; -1 is accepted; "abc" parses to 0 and is refused.
TEST_F(NumberHandlersTest, CopiesAcceptNumbersWhoseLowSixteenBitsAreSet) {
  CheckImports<GCopiesHandler>(this, library.get(), root.get(), changes.get(),
                               {{u"5", 1, 5}, {u"  12", 1, 12}, {u"0", 0, 0}, {u"65536", 0, 0}, {u"65537", 1, 1},
                                {u"40000", 1, static_cast<int16_t>(40000)}, {u"abc", 0, 0}, {u"-1", 1, -1}});
}

TEST_F(NumberHandlersTest, MemoryAndWorkSpaceAcceptTheSameWay) {
  // 131072 is twice 65536, so its low 16 bits are zero and it is refused like 0.
  CheckImports<GMemoryHandler>(this, library.get(), root.get(), changes.get(),
                               {{u"64", 1, 64}, {u"0", 0, 0}, {u"131072", 0, 0}});
  // An empty text parses to 0 and is refused.
  CheckImports<GDriverWorkSpaceSettingHandler>(this, library.get(), root.get(), changes.get(),
                                               {{u"250", 1, 250}, {u"", 0, 0}});
}

TEST_F(NumberHandlersTest, ScaleAcceptsTwentyFiveToFourHundred) {
  // The range 25 to 400 is inclusive. "150%" is accepted because parsing stops at the '%'.
  CheckImports<GScaleChoiceHandler>(this, library.get(), root.get(), changes.get(),
                                    {{u"24", 0, 0}, {u"25", 1, 25}, {u"400", 1, 400}, {u"401", 0, 0},
                                     {u"-50", 0, 0}, {u"150%", 1, 150}});
}

TEST_F(NumberHandlersTest, DryTimeMapsStepsAndRefusesEverythingElse) {
  // The steps -15, -10 and -5 map to 1, 2 and 3, and 5 through 30 map to 5 through 10. 0 maps to
  // nothing on import, and off-step or out-of-range numbers such as 7 and 35 are refused.
  CheckImports<GDryTimeHandler>(this, library.get(), root.get(), changes.get(),
                                {{u"-15", 1, 1}, {u"-10", 1, 2}, {u"-5", 1, 3}, {u"5", 1, 5}, {u"10", 1, 6},
                                 {u"15", 1, 7}, {u"20", 1, 8}, {u"25", 1, 9}, {u"30", 1, 10}, {u"0", 0, 0},
                                 {u"7", 0, 0}, {u"35", 0, 0}});
}

TEST_F(NumberHandlersTest, ExportsWriteDecimalTextsAndAnswerTheLibrary) {
  struct Case {
    std::function<GConfigFeatureHandler*()> make;
    int32_t group;
    int32_t id;
    int16_t value;
    std::u16string exported;
  } cases[] = {
      {[&] { return new GCopiesHandler(library.get()); }, 362, 291, 3, u"printing/Copies=3"},
      {[&] { return new GCopiesHandler(library.get()); }, 362, 291, -25536, u"printing/Copies=40000"},
      {[&] { return new GMemoryHandler(library.get()); }, 365, 925, 128, u"physical/Memory=128"},
      {[&] { return new GDriverWorkSpaceSettingHandler(library.get()); }, 365, 202, 300,
       u"physical/DriverWorkSpaceSetting=300"},
      {[&] { return new GScaleChoiceHandler(library.get()); }, 362, 269, 75, u"printing/ScaleChoice=75"},
      {[&] { return new GDryTimeHandler(library.get()); }, 362, 1133, 2, u"printing/DryTime=-10"},
      {[&] { return new GDryTimeHandler(library.get()); }, 362, 1133, 10, u"printing/DryTime=30"},
      {[&] { return new GDryTimeHandler(library.get()); }, 362, 1133, 4, u"printing/DryTime=0"},
      {[&] { return new GDryTimeHandler(library.get()); }, 362, 1133, 99, u"printing/DryTime=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.exported.begin(), c.exported.end()));
    ValueIn(root.get(), c.group, c.id)->SetValue(c.value);
    std::unique_ptr<GConfigFeatureHandler> handler(c.make());
    FakeDMC().exports.clear();
    EXPECT_EQ(handler->Export(root.get()), 1);
    EXPECT_EQ(Exports(), (std::vector<std::u16string>{c.exported}));
    // Every number handler here answers the library, so a refused text gives 0.
    FakeDMC().refusedExports = {c.exported};
    EXPECT_EQ(handler->Export(root.get()), 0);
    FakeDMC().refusedExports.clear();
  }
}

TEST_F(NumberHandlersTest, WorkSpaceExportNeedsTheOptionsGroupAndTakesTheFirstAttributeAnywhere) {
  auto settings = std::make_unique<GAttributeComposite>();
  settings->AddChild(MakeGroup(362, {{202, 77}}));
  GDriverWorkSpaceSettingHandler handler(library.get());
  // Export needs group 365 to exist. Once it does, the 202 found first in the tree is written,
  // here 77 from 362, not 300.
  EXPECT_EQ(handler.Export(settings.get()), 0);
  settings->AddChild(MakeGroup(365, {{202, 300}}));
  EXPECT_EQ(handler.Export(settings.get()), 1);
  EXPECT_EQ(Exports(), (std::vector<std::u16string>{u"physical/DriverWorkSpaceSetting=77"}));
}

// The copies are where the settings keep them: the job group, else the
// options group; a lock on the feature puts them on the locked-features
// list whether the number was taken or not.
TEST_F(NumberHandlersTest, CopiesAreFoundWhereTheSettingsKeepThem) {
  struct Case {
    const char* what;
    bool inJob, inOptions;
    int32_t imported;  // the group that takes the number (0: none)
  } cases[] = {{"job group", true, false, 362},
               {"options group", false, true, 364},
               {"both: the job group", true, true, 362},
               {"neither", false, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto settings = std::make_unique<GAttributeComposite>();
    // Both groups always exist; only the presence of 291 in each varies by case.
    settings->AddChild(MakeGroup(362, c.inJob ? Values{{291, 1}} : Values{}));
    settings->AddChild(MakeGroup(364, c.inOptions ? Values{{291, 1}} : Values{}));
    GAttributeComposite* preferences = MakeGroup(366);
    preferences->AddChild(MakeGroup(1102));
    settings->AddChild(preferences);
    qvtest::SetDMCFeature(u"printing/Copies", u"4", {{u"lock", u"TRUE"}});
    GCopiesHandler handler(library.get());
    // When both groups hold 291, the job group 362 takes the number and 364 keeps 1.
    EXPECT_EQ(handler.Import(settings.get(), changes.get()), c.imported != 0 ? 1 : 0);
    for (int32_t group : {362, 364}) {
      GValueAttribute* copies = ValueIn(settings.get(), group, 291);
      if (copies != nullptr) { EXPECT_EQ(copies->GetValue(), group == c.imported ? 4 : 1) << group; }
    }
    // FindById reaches 1102 inside 366, so the lookup descends through the groups. When neither
    // group holds 291, the list stays empty.
    const Values locked = ValuesOf(dynamic_cast<GAttributeComposite*>(settings->FindById(1102)));
    EXPECT_EQ(locked, (c.imported != 0 ? Values{{0, 291}} : Values{}));
    FakeDMC().exports.clear();
    // Export takes the copies from the same group as import, so it writes 4.
    EXPECT_EQ(handler.Export(settings.get()), c.imported != 0 ? 1 : 0);
    EXPECT_EQ(Exports(),
              (c.imported != 0 ? std::vector<std::u16string>{u"printing/Copies=4"} : std::vector<std::u16string>{}));
  }
}

TEST_F(NumberHandlersTest, UnknownPathOrMissingAttributeGivesZero) {
  GCopiesHandler copies(library.get());
  // The feature was never set, so the library does not know the path.
  EXPECT_EQ(copies.Import(root.get(), changes.get()), 0);
  GAttributeComposite empty;
  qvtest::SetDMCFeature(u"printing/Copies", u"4");
  // With no attribute anywhere, import and export both give 0 and record nothing.
  EXPECT_EQ(copies.Import(&empty, changes.get()), 0);
  EXPECT_EQ(copies.Export(&empty), 0);
  EXPECT_EQ(changes->GetEntryCount(), 0);
}

}  // namespace
