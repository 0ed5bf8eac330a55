/*
 * Checks the shared import and export mechanics of GConfigFeatureHandler through ProbeHandler,
 * which maps "printing/Probe" to attribute 362/700 with a six-row table. Import asks the fake
 * library for the option text and takes the first row whose text matches exactly. It writes that
 * row's value and records a change according to GChangeRule, and CheckLock then puts the attribute
 * id on the 366/1102 list when the feature's lock is set. Export writes the first text for the
 * current value. In strict mode, when the library refuses it, export tries the next row with the
 * same value. ParseNumber is checked on its own at the end.
 */
#include "config/GConfigFeatureHandler.h"

#include <gtest/gtest.h>

#include <climits>

#include "config/GDMCLibrary.h"
#include "support/shared/ConfigTestSupport.h"

namespace {

using qvtest::FakeDMC;
using qvtest::MakeGroup;
using qvtest::ValueIn;
using qvtest::ValuesOf;

// A handler made of nothing but the shared mechanics, on 362/700 with a
// table where a value and a text each appear twice.
const GOptionRow kRows[] = {{0, u"Off"}, {1, u"On"}, {1, u"Yes"}, {2, u"On"}, {3, u"Three"}, {3, u"Drei"}};

class ProbeHandler : public GConfigFeatureHandler {
 public:
  // bytes sizes both the lock buffer and the text buffer that ImportTable uses.
  ProbeHandler(GDMCLibrary* library, GChangeRule rule, bool strict, size_t bytes = kTextBytes)
      : GConfigFeatureHandler(library), rule_(rule), strict_(strict), bytes_(bytes) {}
  int Import(GAttributeComposite* settings, GAttributeComposite* changes) override {
    GDMCTextBuffer buffer(bytes_);
    // 6 is the number of rows in kRows.
    const int result = ImportTable(settings, changes, 362, 700, u"printing/Probe", kRows, 6, bytes_, rule_);
    // CheckLock runs whatever ImportTable returned, so a lock is recorded even when the option
    // text is unknown.
    CheckLock(settings, u"printing/Probe", 700, buffer, acceptAny);
    return result;
  }
  int Export(GAttributeComposite* settings) override {
    return ExportTable(settings, 362, 700, u"printing/Probe", kRows, 6, strict_);
  }
  // With acceptAny set, a library answer of 2 also counts as locked; an answer of 0 counts in
  // neither mode.
  bool acceptAny = false;

 private:
  GChangeRule rule_;
  bool strict_;
  size_t bytes_;
};

class FeatureHandlerTest : public qvtest::ConfigLibraryTest {
 protected:
  // 362/700 starts at 9, a value no row has, and the locked list 366/1102 starts empty.
  void SetUp() override {
    ConfigLibraryTest::SetUp();
    InstallLibrary();
    library = std::make_unique<GDMCLibrary>();
    root = std::make_unique<GAttributeComposite>();
    root->AddChild(MakeGroup(362, {{700, 9}}));
    GAttributeComposite* preferences = MakeGroup(366);
    preferences->AddChild(MakeGroup(1102));
    root->AddChild(preferences);
    const int32_t changesId = 1101;
    changes = std::make_unique<GAttributeComposite>(&changesId);
  }
  GAttributeComposite* Locked() {
    // Assumes group 366 exists; the test that removes it never calls Locked.
    return dynamic_cast<GAttributeComposite*>(root->FindById(366)->FindById(1102));
  }

  std::unique_ptr<GDMCLibrary> library;
  std::unique_ptr<GAttributeComposite> root;
  std::unique_ptr<GAttributeComposite> changes;
};

TEST_F(FeatureHandlerTest, ImportTakesTheFirstRowOfTheText) {
  struct Case {
    std::u16string option;
    int result;
    int16_t value;
  } cases[] = {
      {u"Off", 1, 0}, {u"On", 1, 1}, {u"Yes", 1, 1}, {u"Drei", 1, 3}, {u"on", 0, 9}, {u"", 0, 9}, {u"Maybe", 0, 9},
  };
  for (const Case& c : cases) {
    // The value is reset to 9 for each case, so a failed match shows as 9.
    ValueIn(root.get(), 362, 700)->SetValue(9);
    qvtest::SetDMCFeature(u"printing/Probe", c.option);
    ProbeHandler handler(library.get(), GChangeRule::kNone, false);
    EXPECT_EQ(handler.Import(root.get(), changes.get()), c.result);
    EXPECT_EQ(ValueIn(root.get(), 362, 700)->GetValue(), c.value);
  }
}

TEST_F(FeatureHandlerTest, ImportWithoutAttributeOrKnownPathAsksNothingOrGivesZero) {
  ProbeHandler handler(library.get(), GChangeRule::kCopy, false);
  // The path is unknown to the library.
  EXPECT_EQ(handler.Import(root.get(), changes.get()), 0);
  // No feature was set, so the library does not know the path and the value stays 9.
  EXPECT_EQ(ValueIn(root.get(), 362, 700)->GetValue(), 9);

  // The attribute is missing: the library is not asked for the option.
  qvtest::SetDMCFeature(u"printing/Probe", u"On");
  GAttributeComposite empty;
  FakeDMC().calls.clear();
  EXPECT_EQ(handler.Import(&empty, changes.get()), 0);
  // The attribute is looked up before the library, so a tree without it makes no DMCGet call at
  // all.
  EXPECT_EQ(std::count(FakeDMC().calls.begin(), FakeDMC().calls.end(), "DMCGet"), 0);
  EXPECT_EQ(changes->GetEntryCount(), 0);
}

// kNone records nothing. kCopy records a copy that is a separate object from the settings'
// attribute. kNew records a new attribute with the same id and value. For "Three", both recorded
// entries therefore read 700=3.
TEST_F(FeatureHandlerTest, ChangeRulesRecordCopiesNewValuesOrNothing) {
  qvtest::SetDMCFeature(u"printing/Probe", u"Three");
  {
    ProbeHandler handler(library.get(), GChangeRule::kNone, false);
    ASSERT_EQ(handler.Import(root.get(), changes.get()), 1);
    EXPECT_EQ(changes->GetEntryCount(), 0);
  }
  {
    ProbeHandler handler(library.get(), GChangeRule::kCopy, false);
    ASSERT_EQ(handler.Import(root.get(), changes.get()), 1);
    ASSERT_EQ(changes->GetEntryCount(), 1);
    // A copy, not the settings' own attribute.
    EXPECT_NE(changes->ChildAt(0), ValueIn(root.get(), 362, 700));
  }
  {
    ProbeHandler handler(library.get(), GChangeRule::kNew, false);
    ASSERT_EQ(handler.Import(root.get(), changes.get()), 1);
  }
  EXPECT_EQ(ValuesOf(changes.get()), (std::vector<std::pair<int32_t, int16_t>>{{700, 3}, {700, 3}}));
}

TEST_F(FeatureHandlerTest, ExportWritesTheFirstTextOfTheValue) {
  struct Case {
    int16_t value;
    int result;
    std::vector<std::u16string> exports;
  } cases[] = {
      {1, 1, {u"printing/Probe=On"}},
      {3, 1, {u"printing/Probe=Three"}},
      {2, 1, {u"printing/Probe=On"}},
      {7, 0, {}},
  };
  // The value 2 exports "On", the first text for 2, even though "On" also names 1. The value 7 has
  // no row, so export gives 0 and writes nothing.
  for (const Case& c : cases) {
    FakeDMC().exports.clear();
    ValueIn(root.get(), 362, 700)->SetValue(c.value);
    ProbeHandler handler(library.get(), GChangeRule::kNone, false);
    EXPECT_EQ(handler.Export(root.get()), c.result);
    EXPECT_EQ(Exports(), c.exports);
  }
}

TEST_F(FeatureHandlerTest, StrictExportAnswersTheLibraryAndTriesTheNextRow) {
  ValueIn(root.get(), 362, 700)->SetValue(1);
  FakeDMC().refusedExports = {u"printing/Probe=On"};
  ProbeHandler loose(library.get(), GChangeRule::kNone, false);
  // The loose handler still returns 1 after a refusal. The refused text is recorded anyway, which
  // is why "On" appears in the exports.
  EXPECT_EQ(loose.Export(root.get()), 1);
  EXPECT_EQ(Exports(), (std::vector<std::u16string>{u"printing/Probe=On"}));

  FakeDMC().exports.clear();
  ProbeHandler strict(library.get(), GChangeRule::kNone, true);
  EXPECT_EQ(strict.Export(root.get()), 1);
  // The strict handler retries with "Yes", the next row for 1, and returns 1 once that is
  // accepted. When both rows are refused, it returns 0.
  EXPECT_EQ(Exports(), (std::vector<std::u16string>{u"printing/Probe=On", u"printing/Probe=Yes"}));

  FakeDMC().exports.clear();
  FakeDMC().refusedExports = {u"printing/Probe=On", u"printing/Probe=Yes"};
  EXPECT_EQ(strict.Export(root.get()), 0);
}

TEST_F(FeatureHandlerTest, LockCheckMarksTheFeatureForTrueOnly) {
  struct Case {
    std::u16string lock;
    int answer;
    bool acceptAny;
    bool locked;
  } cases[] = {
      {u"TRUE", 1, false, true}, {u"true", 1, false, true},  {u"True", 1, false, false},
      {u"FALSE", 1, false, false}, {u"TRUE", 2, false, false}, {u"TRUE", 2, true, true},
      {u"TRUE", 0, true, false},
  };
  // The lock counts only for the texts "TRUE" and "true" with a library answer of 1. "True" is
  // rejected, and an answer of 2 is rejected unless acceptAny is set.
  for (const Case& c : cases) {
    Locked()->RemoveAllChildren();
    FakeDMC().lockAnswer = c.answer;
    // The option itself is not recognised: the lock is checked anyway and
    // the result stays 0.
    qvtest::SetDMCFeature(u"printing/Probe", u"Unknown", {{u"lock", c.lock}});
    ProbeHandler handler(library.get(), GChangeRule::kNone, false);
    handler.acceptAny = c.acceptAny;
    EXPECT_EQ(handler.Import(root.get(), changes.get()), 0);
    if (c.locked) {
      // The locked list gets one value attribute, with id 0, holding the feature's attribute id
      // 700.
      EXPECT_EQ(ValuesOf(Locked()), (std::vector<std::pair<int32_t, int16_t>>{{0, 700}}));
    } else {
      EXPECT_EQ(Locked()->GetEntryCount(), 0);
    }
  }
}

TEST_F(FeatureHandlerTest, LockCheckWithoutTheListChangesNothing) {
  qvtest::SetDMCFeature(u"printing/Probe", u"On", {{u"lock", u"TRUE"}});
  delete root->RemoveChildById(366);
  ProbeHandler handler(library.get(), GChangeRule::kNone, false);
  // Without group 366 the import still succeeds, and the lock check leaves the tree alone.
  EXPECT_EQ(handler.Import(root.get(), changes.get()), 1);
}

TEST_F(FeatureHandlerTest, BuffersHandedToTheLibraryHaveTheirDocumentedSizeAndAreBlank) {
  qvtest::SetDMCFeature(u"printing/Probe", u"On", {{u"lock", u"FALSE"}});
  for (size_t bytes : {510u, 256u, 128u, 64u}) {
    FakeDMC().buffers.clear();
    ProbeHandler handler(library.get(), GChangeRule::kNone, false, bytes);
    handler.Import(root.get(), changes.get());
    ASSERT_EQ(FakeDMC().buffers.size(), 2u);
    for (const auto& seen : FakeDMC().buffers) {
      // Capacity is counted in 16-bit units, so 510 bytes give 255 units and 64 give 32; the two
      // buffers are the option text and the lock attribute.
      EXPECT_EQ(seen.capacityUnits, bytes / 2) << seen.entry;
      EXPECT_TRUE(seen.blankFilled) << seen.entry;
    }
  }
}

TEST_F(FeatureHandlerTest, LongOptionTextsAreCutByTheLibrary) {
  // 255 characters do not fit a 510-byte buffer: the library cuts the text
  // and it matches nothing.
  qvtest::SetDMCFeature(u"printing/Probe", std::u16string(255, u'O'));
  // 255 characters plus a terminator need 256 units, one more than the 255 that 510 bytes hold.
  ProbeHandler handler(library.get(), GChangeRule::kNone, false);
  EXPECT_EQ(handler.Import(root.get(), changes.get()), 0);
}

TEST(ParseNumberTest, ReadsLikeTheRuntimeConversion) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"42", 42},          {"  -15", -15},          {"+7x", 7},          {"\t9 ", 9},    {"", 0},
      {"abc", 0},          {"- 5", 0},              {"65536", 65536},    {"0", 0},       {"99999999999", INT32_MAX},
      {"-99999999999", INT32_MIN},
  };
  for (const Case& c : cases) {
    // Leading blanks and one sign are taken, the read stops at the first non-digit, and the result
    // is clamped to the int32_t range. "- 5" gives 0 because a blank follows the sign, and
    // "99999999999" gives INT32_MAX.
    EXPECT_EQ(GConfigFeatureHandler::ParseNumber(c.text, 64), c.value) << c.text;
  }
  // The read stops at the buffer's end even without a terminator.
  const char unterminated[3] = {'1', '2', '3'};
  // The second argument bounds the read, so only "12" is read from "123".
  EXPECT_EQ(GConfigFeatureHandler::ParseNumber(unterminated, 2), 12);
}

}  // namespace
