// The rule base and the conventions every rule shares: keys in the UI state,
// reasons, the conflict prompts with their undo, the paper measure, and the
// registration order that Revalidate keeps.
#include <gtest/gtest.h>

#include <memory>

#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GPeripheral.h"
#include "support/shared/RuleTestSupport.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GRuleCatalogue.h"
#include "w32test/Testing.h"

namespace uisession {
namespace {

// These two ids are the availability and reason keys of the duplex rule, taken from GRuleKeys; the
// tests below use them as a general key pair that lives in the UI state.
constexpr int32_t kUIRuleAvailability = GRuleKeys::kDuplex.availability;
constexpr int32_t kUIRuleReason = GRuleKeys::kDuplex.reason;
constexpr int kSizeConflict = 5102;    // "...paper size cannot be used with ... duplexing"
constexpr int kTrayRefused = 5106;     // "The selected tray cannot be used with the current paper size."
constexpr int kSizeReason = 5111;
constexpr int kTypeReason = 5112;

// Loads the UI string with this id and converts it from UTF-16 to UTF-8, so it can be compared
// with the text the message box hook recorded.
std::string RuleText(int id) {
  RWWString text;
  LoadUIString(id, &text);
  return w32test::Utf16ToUtf8(text.Data(), text.Length());
}

// ---- Registration and run order ----

std::vector<std::string>* g_created = nullptr;
// The template argument picks the name, so three distinct classes can go into one registration
// table. Each one logs its calls into g_created, which must point at a live vector before the
// session creates the rules.
template <int N>
class NamedRule : public TestRule {
 public:
  explicit NamedRule(GUISession* session) : TestRule(session, g_created, Name(), {}) {}
  static std::string Name() {
    // N indexes this array directly, so only 0, 1 and 2 are valid.
    static const std::string names[] = {"first", "second", "third"};
    return names[N];
  }
};

TEST_F(RuleSessionTest, RulesRunInTheOrderOfTheirTableRows) {
  // Points the rules' log at the fixture's calls_ so that creation order and call order can be
  // checked.
  g_created = &calls_;
  // Second comes before First in the table, so the expected log shows that rules are registered in
  // row order, not by name. The row with a null factory is skipped.
  const GRuleRegistration table[] = {
      {"Second", &CreateRule<NamedRule<1>>},
      {"NotBuiltYet", nullptr},
      {"First", &CreateRule<NamedRule<0>>},
      {"Third", &CreateRule<NamedRule<2>>}};
  // Four rows, one of them without a factory, give a count of 3.
  EXPECT_EQ(RegisterRules(session_.get(), table, 4), 3) << "a row without a class registers nothing";
  EXPECT_EQ(RegisterRules(nullptr, table, 4), 0);
  // A forced revalidation first calls Init on every rule in registration order, then OnChange in
  // the same order.
  session_->Revalidate(1);
  EXPECT_EQ(calls_, (std::vector<std::string>{"second.Init", "first.Init", "third.Init", "second.OnChange",
                                              "first.OnChange", "third.OnChange"}));
  // Reset so that rules in later tests cannot push into this fixture's vector after it is gone.
  g_created = nullptr;
}

TEST_F(RuleSessionTest, TheSheetTableKeepsTheCallingOrderAndRegistersOnlyExistingRules) {
  size_t count = 0;
  // Returns the static table and writes its row count through the pointer.
  const GRuleRegistration* table = SheetRuleTable(&count);
  const std::vector<std::string> order = {
      "GPaperSizeRule",        "GOutputBinRule",     "GPaperSourceRule",       "GDuplexRule",
      "GBookletRule",          "GStapleRule",        "GZepRule",               "GJobRetentionRule",
      "GCustomPaperSizeRule",  "GScalingRule",       "GPrintDocumentOnRule",   "GAutoConfigurationRule",
      "GTrueTypeAsBitmapsRule", "GSparetoneRule",    "GPJLRequiredRule",       "GPJLJobCommandsRule",
      "GWatermarkEditRule",    "GFormToTrayRule",    "GTypesInSourceListRule"};
  // The count must match exactly, so adding, removing or moving a row in the catalogue means
  // updating this list as well.
  ASSERT_EQ(count, order.size());
  size_t withClass = 0;
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(table[i].name, order[i]) << i;
    // Rows may have a null factory; RegisterSheetRules must register exactly the rows that have
    // one.
    if (table[i].create != nullptr) ++withClass;
  }
  EXPECT_EQ(RegisterSheetRules(session_.get()), static_cast<int>(withClass));
}

// ---- Keys ----

TEST_F(RuleSessionTest, EachForcedRevalidationRecomputesTheKeysAndTheStrongestLevelWins) {
  // Captured by reference, so each revalidation publishes whatever level is current at that
  // moment.
  int paperLevel = 1;
  // Two rules raise the same key; the later one with a weaker level.
  AddRule("size", [&](TestRule& rule, const std::list<int32_t>&, int) {
    rule.Publish(kUIRuleAvailability, static_cast<int16_t>(paperLevel), kUIRuleReason, kSizeReason);
  }, [](TestRule& rule) { rule.ResetKeys(kUIRuleAvailability, kUIRuleReason); });
  // Raising to 0 never lowers a key, because raising keeps the higher of the stored and the new
  // level.
  AddRule("type", [&](TestRule& rule, const std::list<int32_t>&, int) { rule.RaiseValue(&kUIRuleAvailability, 0); });
  GFeatureAccessor reader(session_.get());

  session_->Revalidate(1);
  // Trace: size publishes 1, then type raises 0, and the maximum, 1, stays.
  EXPECT_EQ(reader.ReadValue(&kUIRuleAvailability), 1);
  EXPECT_EQ(reader.ReadValue(&kUIRuleReason), kSizeReason);
  paperLevel = 2;
  session_->Revalidate(1);
  EXPECT_EQ(reader.ReadValue(&kUIRuleAvailability), 2);
  paperLevel = 0;
  session_->Revalidate(1);
  EXPECT_EQ(reader.ReadValue(&kUIRuleAvailability), 0) << "Init started the key from 0";
}

TEST_F(RuleSessionTest, OnlyUISessionKeysAreWrittenIntoTheUIState) {
  // A free-standing rule with no call log, the name "r" and no reactions.
  TestRule rule(session_.get(), nullptr, "r", {});
  // An id that the fixture's settings do not contain.
  const int32_t missing = 9999;
  // A setting of the sheet and a feature the settings lack: a copy in the
  // UI state would be found by every depth-first look-up of that id.
  rule.RaiseValue(&kDuplex, 2);
  rule.RaiseValue(&missing, 2);
  rule.ClearValue(&missing);
  rule.SetReason(missing, 5116);
  rule.Publish(kCopies, 1, missing, 5116);
  // Raising a settings id is ignored, so duplex keeps its value of 0.
  EXPECT_EQ(ValueOf(kDuplex), 0);
  // Copies keeps its starting value of 1, and the reason under the missing id is not created.
  EXPECT_EQ(ValueOf(kCopies), 1);
  // ValueOf returns -9999 when the id is not found anywhere.
  EXPECT_EQ(ValueOf(missing), -9999);
  EXPECT_EQ(session_->FindUIStateAttribute(missing), nullptr);
  EXPECT_EQ(session_->FindUIStateAttribute(kDuplex), nullptr);
  // None of the calls above logged a change.
  EXPECT_TRUE(session_->GetChangedIds().empty());
  // Null id pointers are accepted and do nothing.
  rule.RaiseValue(nullptr, 2);
  rule.ClearValue(nullptr);
  // The keys themselves are written.
  rule.Publish(kUIRuleAvailability, 1, kUIRuleReason, kTypeReason);
  EXPECT_EQ(ValueOf(kUIRuleAvailability), 1);
  EXPECT_EQ(ValueOf(kUIRuleReason), kTypeReason);
}

TEST_F(RuleSessionTest, ASessionWithoutSettingsOrARuleWithoutSessionDoesNothing) {
  // A GUIData with only its size filled in has no settings, so the session builds no UI state
  // (checked below).
  GUIData empty;
  empty.size = sizeof(GUIData);
  GUISession bare(&empty);
  // The same calls run on a session without settings and on no session at all. Reads and writes
  // return 0 and key writes do nothing.
  for (GUISession* session : {&bare, static_cast<GUISession*>(nullptr)}) {
    TestRule rule(session, nullptr, "r", {});
    rule.Publish(kUIRuleAvailability, 2, kUIRuleReason, kSizeReason);
    rule.ResetKeys(kUIRuleAvailability, kUIRuleReason);
    EXPECT_EQ(rule.ReadInt(kCopies), 0);
    EXPECT_EQ(rule.WriteInt(kCopies, 2), 0);
    EXPECT_EQ(rule.IsFeatureLocked(&kCopies), 0);
    EXPECT_EQ(rule.HasChanged(kCopies), 0);
    double shortSide = 0;
    // The long-side pointer may be null.
    EXPECT_EQ(rule.MeasurePaper(1, &shortSide, nullptr), 0);
    // Only the session without settings shows the refusal; the null session shows nothing, which
    // is why one box is counted in total.
    rule.Refuse(kTrayRefused);
  }
  EXPECT_EQ(bare.GetUIState(), nullptr);
  EXPECT_EQ(w32test::MessageBoxes().size(), 1u) << "the session without settings still tells the user";
}

TEST_F(RuleSessionTest, MissingFeaturesReadAsZeroAndEmptyAndAreNotWritten) {
  TestRule rule(session_.get(), nullptr, "r", {});
  // A missing feature reads as 0 and as empty text, and writing it returns 0 without creating it.
  EXPECT_EQ(rule.ReadInt(9999), 0);
  EXPECT_EQ(rule.ReadText(9999).Length(), 0u);
  EXPECT_EQ(rule.WriteInt(9999, 3), 0);
  EXPECT_EQ(rule.WriteText(9999, RWCString("x")), 0);
  EXPECT_EQ(ValueOf(9999), -9999);
  EXPECT_EQ(rule.ReadText(kJobName), RWCString("Caf\xE9 menu"));
  // HasChanged looks at the current update cycle: false before the write, true after it, and false
  // again once a new BeginUpdate clears the log.
  session_->BeginUpdate(nullptr);
  EXPECT_EQ(rule.HasChanged(kCopies), 0);
  // WriteInt returns 1 when the value was written.
  EXPECT_EQ(rule.WriteInt(kCopies, 3), 1);
  EXPECT_EQ(rule.HasChanged(kCopies), 1);
  session_->EndUpdate();
  session_->BeginUpdate(nullptr);
  EXPECT_EQ(rule.HasChanged(kCopies), 0) << "a new update cycle";
  session_->EndUpdate();
}

TEST_F(RuleSessionTest, WatchedStepsAndPaperClasses) {
  const std::list<int32_t> changed = {kPaperSize, kUIRuleAvailability};
  // Changed returns 1 only when the id is in the list.
  EXPECT_EQ(GUIRule::Changed(changed, kPaperSize), 1);
  EXPECT_EQ(GUIRule::Changed(changed, kDuplex), 0);
  // Watched returns 1 when any of the listed ids is in the list, or whenever force is nonzero.
  EXPECT_EQ(GUIRule::Watched(changed, 0, {kDuplex, kPaperSize}), 1);
  EXPECT_EQ(GUIRule::Watched(changed, 0, {kDuplex, kCopies}), 0);
  EXPECT_EQ(GUIRule::Watched({}, 1, {kDuplex}), 1) << "a forced call runs every step";
  // Sweeps every id from -1 to 0x40FF and checks that exactly the ids in the expression count as
  // envelopes.
  for (int id = -1; id < 0x4100; ++id) {
    const bool envelope = (id >= 8 && id <= 16) || id == 50 || id == 52 || id == 59 || id == 60 || id == 73;
    ASSERT_EQ(GUIRule::PaperSizeIsEnvelope(id), envelope ? 1 : 0) << id;
  }
}

// ---- Prompts ----

TEST_F(RuleSessionTest, OkLetsTheRuleResolveTheConflict) {
  // Passed to BeginUpdate as the update context of the cycle.
  HWND page = w32test::CreateTestWindow(u"#32770", u"Finishing");
  // Duplex cannot go with paper 22: ask, then turn duplex off.
  AddRule("duplex", [&](TestRule& rule, const std::list<int32_t>& changed, int force) {
    // Leaves unless duplex or paper size changed, or the run is forced.
    if (GUIRule::Watched(changed, force, {kDuplex, kPaperSize}) == 0) return;
    // The && chain means the prompt appears only when the conflict really exists. Ask returns
    // nonzero for OK.
    if (rule.ReadInt(kDuplex) != 0 && rule.ReadInt(kPaperSize) == 22 && rule.Ask(kSizeConflict) != 0) {
      rule.WriteInt(kDuplex, 0);
    }
  });
  Set(kDuplex, 1);
  session_->BeginUpdate(page);
  // Set inside the cycle, so the change is logged and reaches the rules as a changed id.
  Set(kPaperSize, 22);
  // The queued answer is used by the next message box the code shows.
  w32test::QueueMessageBoxAnswer(IDOK);
  // Not forced, so the rules react only to the logged change.
  session_->Revalidate(0);
  session_->EndUpdate();
  ASSERT_EQ(w32test::MessageBoxes().size(), 1u);
  const auto& box = w32test::MessageBoxes()[0];
  EXPECT_EQ(box.text, RuleText(kSizeConflict));
  EXPECT_EQ(box.caption, "Incompatible Options");
  // Ask uses OK/Cancel with the information icon and the caption "Incompatible Options".
  EXPECT_EQ(box.type, static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION));
  // OK keeps the user's paper size, and the rule's write to duplex stands.
  EXPECT_EQ(ValueOf(kPaperSize), 22);
  EXPECT_EQ(ValueOf(kDuplex), 0);
}

TEST_F(RuleSessionTest, CancelTakesBackTheWholeUpdateCycle) {
  // An earlier rule corrects the copies before the prompt; Cancel takes
  // back the user's change and the correction, and what the rule writes
  // after the prompt stays.
  AddRule("copies", [&](TestRule& rule, const std::list<int32_t>& changed, int) {
    // Runs before the duplex rule, so its write is in the log by the time the prompt comes.
    if (GUIRule::Changed(changed, kPaperSize) != 0) rule.WriteInt(kCopies, 5);
  });
  AddRule("duplex", [&](TestRule& rule, const std::list<int32_t>&, int) {
    // Ask returns 0 for Cancel; the rule then publishes the key after the undo has run.
    if (rule.ReadInt(kDuplex) != 0 && rule.ReadInt(kPaperSize) == 22 && rule.Ask(kSizeConflict) == 0) {
      rule.Publish(kUIRuleAvailability, 1, kUIRuleReason, kSizeReason);
    }
  });
  Set(kDuplex, 1);
  session_->BeginUpdate(nullptr);
  Set(kPaperSize, 22);
  // A second change by the user in the same cycle; Cancel reverts it too.
  Set(kOrientation, 90);
  w32test::QueueMessageBoxAnswer(IDCANCEL);
  session_->Revalidate(0);
  // Cancel reverted the whole cycle: paper size 22→1, orientation 90→0 and copies 5→1.
  EXPECT_EQ(ValueOf(kPaperSize), 1);
  EXPECT_EQ(ValueOf(kOrientation), 0);
  EXPECT_EQ(ValueOf(kCopies), 1);
  EXPECT_EQ(ValueOf(kDuplex), 1) << "set before the cycle";
  // The key published after the prompt survives the undo.
  EXPECT_EQ(ValueOf(kUIRuleAvailability), 1);
  session_->EndUpdate();
  EXPECT_EQ(w32test::MessageBoxes().size(), 1u);
}

TEST_F(RuleSessionTest, ARefusedChoiceIsAnnouncedThenTakenBack) {
  AddRule("tray", [&](TestRule& rule, const std::list<int32_t>& changed, int) {
    // Changed looks at the ids passed to this call; HasChanged looks at the session's log for the
    // cycle.
    if (GUIRule::Changed(changed, kOrientation) != 0 && rule.HasChanged(kOrientation) != 0) rule.Refuse(kTrayRefused);
  });
  session_->BeginUpdate(nullptr);
  Set(kOrientation, 90);
  session_->Revalidate(0);
  // Refuse shows an OK box with the string and then undoes the cycle, so orientation goes back to
  // 0.
  session_->EndUpdate();
  ASSERT_EQ(w32test::MessageBoxes().size(), 1u);
  EXPECT_EQ(w32test::MessageBoxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
  EXPECT_EQ(w32test::MessageBoxes()[0].text, "The selected tray cannot be used with the current paper size.");
  EXPECT_EQ(ValueOf(kOrientation), 0);
}

TEST_F(RuleSessionTest, AQuestionIsAskedOnceInARevalidation) {
  // Settings that were already in conflict: Cancel cannot remove the
  // conflict, and the rule's key write wakes another round, which used to
  // ask again in each of the 101 rounds.
  Set(kDuplex, 1);
  // Both values are set before any cycle, so Cancel cannot undo them and the conflict stays.
  Set(kPaperSize, 22);
  int asked = 0;
  AddRule("duplex", [&](TestRule& rule, const std::list<int32_t>&, int force) {
    // Only forced calls act.
    if (force == 0) return;
    if (rule.ReadInt(kDuplex) != 0 && rule.ReadInt(kPaperSize) == 22) {
      // Counts every round in which the rule met the conflict, whether or not a prompt appeared.
      ++asked;
      if (rule.Ask(kSizeConflict) == 0) rule.Publish(kUIRuleAvailability, 1, kUIRuleReason, kSizeReason);
    }
  }, [](TestRule& rule) { rule.ResetKeys(kUIRuleAvailability, kUIRuleReason); });
  // Three answers are queued but only one box appears, so later Ask calls in the same Revalidate
  // show no prompt.
  for (int i = 0; i < 3; ++i) w32test::QueueMessageBoxAnswer(IDCANCEL);
  session_->BeginUpdate(nullptr);
  Set(kCopies, 2);
  session_->Revalidate(1);
  session_->EndUpdate();
  EXPECT_GT(asked, 1) << "the rule met the conflict in more than one round";
  EXPECT_EQ(w32test::MessageBoxes().size(), 1u);
  // Cancel reverted the copies change from 2 to 1, while duplex, set before the cycle, stays.
  EXPECT_EQ(ValueOf(kCopies), 1);
  EXPECT_EQ(ValueOf(kDuplex), 1);
  // The next revalidation asks afresh.
  session_->Revalidate(1);
  EXPECT_EQ(w32test::MessageBoxes().size(), 2u);
}

TEST_F(RuleSessionTest, CancelOutsideAnUpdateCycleLeavesEarlierCyclesAlone) {
  // A finished cycle changed the copies; its log stays until the next
  // cycle begins. A forced revalidation (a page coming to the front) asks,
  // and Cancel has nothing of the user's to take back.
  session_->BeginUpdate(nullptr);
  Set(kCopies, 4);
  // The cycle has ended, but its log entry for copies remains until the next outermost
  // BeginUpdate.
  session_->EndUpdate();
  Set(kDuplex, 1);
  AddRule("duplex", [&](TestRule& rule, const std::list<int32_t>&, int force) {
    if (force != 0 && rule.ReadInt(kDuplex) != 0 && rule.Ask(kSizeConflict) == 0) {
      rule.Publish(kUIRuleAvailability, 1, kUIRuleReason, kSizeReason);
    }
  });
  w32test::QueueMessageBoxAnswer(IDCANCEL);
  // No cycle is open, so Cancel has no user change to revert: copies stays 4 and the published key
  // stands.
  session_->Revalidate(1);
  EXPECT_EQ(w32test::MessageBoxes().size(), 1u);
  EXPECT_EQ(ValueOf(kCopies), 4);
  EXPECT_EQ(ValueOf(kDuplex), 1);
  EXPECT_EQ(ValueOf(kUIRuleAvailability), 1);
}

TEST_F(RuleSessionTest, AMessageTheStringTableLacksIsNotShown) {
  TestRule rule(session_.get(), nullptr, "r", {});
  session_->BeginUpdate(nullptr);
  Set(kCopies, 3);
  // 4999 has no string, so Ask shows no box, returns 1 and undoes nothing.
  EXPECT_EQ(rule.Ask(4999), 1) << "goes on as acknowledged";
  EXPECT_EQ(ValueOf(kCopies), 3);
  EXPECT_TRUE(w32test::MessageBoxes().empty());
  session_->EndUpdate();
}

// ---- Paper measure ----

TEST_F(RuleSessionTest, PaperIsMeasuredAtTheSettingsResolution) {
  // A model with Letter at 600 dpi and the settings at 600 x 300.
  const int32_t printerId = 76;
  auto printer = std::make_unique<ModelPrinter>(printerId);
  auto* configuration = new GConfiguration(printerId);
  auto* pool = new GMediaPool(&GFeatureIds::kPrinterMediaPool);
  // 5100 x 6600 dots at the settings' 600 dpi gives 8.5 x 11 inches (5100/600 and 6600/600), as
  // checked below.
  pool->AddChild(Medium(1, 5100, 6600, "Letter"));
  configuration->AddChild(pool);
  printer->SetConfiguration(configuration);
  // The old session goes first, and a new one is built once data_ points at the new printer.
  session_.reset();
  data_.printer = printer.get();
  session_ = std::make_unique<GUISession>(&data_);
  TestRule rule(session_.get(), nullptr, "r", {});

  double shortSide = -1;
  double longSide = -1;
  // With no resolution in the settings the call fails and sets the short side to 0.
  EXPECT_EQ(rule.MeasurePaper(1, &shortSide, &longSide), 0) << "no resolution in the settings";
  EXPECT_EQ(shortSide, 0);
  settings_->AddChild(Group(249, {Value(323, 600), Value(324, 600)}));
  ASSERT_EQ(rule.MeasurePaper(1, &shortSide, &longSide), 1);
  EXPECT_DOUBLE_EQ(shortSide, 8.5);
  EXPECT_DOUBLE_EQ(longSide, 11.0);
  // Medium 22 is not in the pool, so measuring fails.
  EXPECT_EQ(rule.MeasurePaper(22, &shortSide, &longSide), 0) << "no such medium";
  // A zero resolution value also makes the call return 0.
  Set(324, 0);
  EXPECT_EQ(rule.MeasurePaper(1, &shortSide, &longSide), 0) << "a damaged resolution";
  // The session is reset here because the printer it reads through data_ is a local that dies at
  // the end of the test, while session_ lives on in the fixture.
  session_.reset();
}

}  // namespace
}  // namespace uisession
