// The receiver base and the command base as the model sees them: every
// receiver operation of the base does nothing and answers 0, and a command
// shares its settings.
#include <gtest/gtest.h>

#include <memory>

#include "model/GCommand.h"
#include "model/GConfiguration.h"
#include "model/GEnumAttribute.h"
#include "model/GFeatureIds.h"
#include "model/GPeripheral.h"
#include "model/GRangeAttribute.h"
#include "model/GState.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "support/shared/RecordingPeripheral.h"

namespace {

using GFeatureIds::kPeripheralState;
// Feature id handed by address to the attributes and commands below; its value, 1, is what the
// last test expects first among the recorded feature ids.
const int32_t kPlainCopies = 1;

// The base's receiver operations, nothing overridden.
class PlainPeripheral : public GPeripheral {
 public:
  using GPeripheral::GPeripheral;
  // The caller owns the returned object; a fresh PlainPeripheral gets the default constructor, so
  // it has none of this one's states.
  PlainPeripheral* CreateSameKind() const override { return new PlainPeripheral; }
  // Copy construction runs GPeripheral's copy constructor, so a clone shares the states and takes
  // the copy rules checked further down.
  PlainPeripheral* Clone() const override { return new PlainPeripheral(*this); }
  // Answers 0 without touching the target, so a test that wants the base's own ApplyTo must call
  // GPeripheral::ApplyTo by its qualified name.
  int16_t ApplyTo(GPeripheral*) override { return 0; }
};

// Concrete command with nothing of its own, so only the GCommand base is exercised.
class PlainCommand : public GCommand {
 public:
  using GCommand::GCommand;
  // Built with null settings, so the new command holds no state.
  PlainCommand* CreateSameKind() const override { return new PlainCommand(nullptr); }
  PlainCommand* Clone() const override { return new PlainCommand(*this); }
  int16_t Dispatch(GPeripheral*) override { return 0; }
};

// Every attribute kind applied to a base peripheral answers 0 and keeps its value, and the base
// setters accept null without failing.
TEST(GPeripheralTest, TheBaseReceiverOperationsDoNothingAndAnswerZero) {
  PlainPeripheral peripheral(&kPeripheralState);
  // The class id must be 760, and DerivesFrom must accept it and each of the ancestor ids 753 and
  // 751.
  EXPECT_EQ(peripheral.ClassId(), 760);
  EXPECT_TRUE(peripheral.DerivesFrom(760));
  EXPECT_TRUE(peripheral.DerivesFrom(753));
  EXPECT_TRUE(peripheral.DerivesFrom(751));
  GValueAttribute value(2, &kPlainCopies);
  GStringAttribute text("x", &kPlainCopies);
  GEnumAttribute enumeration(&kPlainCopies);
  // GetValue reads back 3, the fourth argument, so the range's value comes from that position.
  GRangeAttribute range(0, 9, 1, 3, &kPlainCopies);
  EXPECT_EQ(value.ApplyTo(&peripheral), 0);
  EXPECT_EQ(text.ApplyTo(&peripheral), 0);
  EXPECT_EQ(enumeration.ApplyTo(&peripheral), 0);
  EXPECT_EQ(range.ApplyTo(&peripheral), 0);
  // Each setter is handed null and answers 0, so the base never uses its argument.
  EXPECT_EQ(peripheral.SetBrush(nullptr), 0);
  EXPECT_EQ(peripheral.ClipToRectangle(nullptr), 0);
  EXPECT_EQ(peripheral.SetSRGBExtension(nullptr), 0);
  EXPECT_EQ(peripheral.SetTray(nullptr), 0);
  EXPECT_EQ(peripheral.SetTransform(nullptr), 0);
  EXPECT_EQ(value.GetValue(), 2);
  EXPECT_EQ(range.GetValue(), 3);
}

// The command that is built with the settings leaves HolderCount at 0, each copy raises it by one,
// and destroying that copy lowers it again.
TEST(GPeripheralTest, ACommandSharesItsSettings) {
  auto* settings = new GState(&kPeripheralState);
  PlainCommand command(settings, &kPlainCopies);
  EXPECT_EQ(command.GetSettings(), settings);
  EXPECT_EQ(settings->HolderCount(), 0);
  {
    PlainCommand copy(command);
    EXPECT_EQ(copy.GetSettings(), settings);
    EXPECT_EQ(settings->HolderCount(), 1);
    // A copy shares the same settings pointer, so it matches the command it came from.
    EXPECT_TRUE(copy.Matches(&command));
  }
  EXPECT_EQ(settings->HolderCount(), 0);
  // Setting the settings already held is safe.
  command.SetSettings(settings);
  EXPECT_EQ(command.GetSettings(), settings);
  // Only checks that pinning resources on a command with settings runs to completion.
  command.PinResources();
  PlainCommand bare(&kPlainCopies);
  EXPECT_EQ(bare.GetSettings(), nullptr);
  // A command without settings does not match one that has them.
  EXPECT_FALSE(bare.Matches(&command));
  EXPECT_TRUE(bare.DerivesFrom(601));
  // Clearing with null leaves the command with no settings.
  command.SetSettings(nullptr);
  EXPECT_EQ(command.GetSettings(), nullptr);
}

// ---- The peripheral's data model ----

using GFeatureIds::kProductModelNumber;
using GFeatureIds::kResolution;

// The state-feature constructor makes separate current and default states plus a configuration,
// and stamps both states with feature id 243 and the configuration with 198.
TEST(GPeripheralTest, AFreshPeripheralHasItsOwnStatesAndConfiguration) {
  PlainPeripheral peripheral(&kPeripheralState);
  EXPECT_TRUE(peripheral.Name().IsEmpty());
  EXPECT_EQ(peripheral.GetMode(), 0);
  // With no add-on arguments given, the list id, kind and mode start at 64, 6 and 2.
  EXPECT_EQ(peripheral.GetAddOnListId(), 64);
  EXPECT_EQ(peripheral.GetAddOnKind(), 6);
  EXPECT_EQ(peripheral.GetAddOnMode(), 2);
  EXPECT_TRUE(peripheral.IsActive());
  EXPECT_EQ(peripheral.ObserverCount(), 0u);
  ASSERT_NE(peripheral.GetCurrentState(), nullptr);
  ASSERT_NE(peripheral.GetDefaultState(), nullptr);
  ASSERT_NE(peripheral.GetConfiguration(), nullptr);
  EXPECT_NE(peripheral.GetCurrentState(), peripheral.GetDefaultState());
  EXPECT_EQ(peripheral.GetCurrentState()->FeatureId(), 243);
  EXPECT_EQ(peripheral.GetDefaultState()->FeatureId(), 243);
  EXPECT_EQ(peripheral.GetConfiguration()->FeatureId(), 198);
  EXPECT_EQ(peripheral.GetConfiguration()->ClassId(), GConfigurationClassId);
}

// The full constructor adopts the given default state as it is and builds the current state as a
// separate object that matches it.
TEST(GPeripheralTest, TheFullConstructorBuildsTheCurrentStateFromTheDefaultState) {
  // Created under kResolution, yet the constructor later stamps it with 243; the child attribute
  // shows the current state copies its contents.
  auto* defaults = new GState(&kResolution);
  defaults->AddChild(new GValueAttribute(600, &kResolution));
  // The last three arguments come back as the add-on list id, kind and mode (0, 4, 1).
  PlainPeripheral peripheral("Engine", defaults, nullptr, &kPeripheralState, 0, 4, 1);
  EXPECT_EQ(peripheral.GetDefaultState(), defaults);
  EXPECT_EQ(defaults->FeatureId(), 243);  // stamped
  GState* current = peripheral.GetCurrentState();
  ASSERT_NE(current, nullptr);
  EXPECT_NE(current, defaults);
  EXPECT_TRUE(current->Matches(defaults));
  ASSERT_NE(peripheral.GetConfiguration(), nullptr);  // a null configuration is replaced
  EXPECT_EQ(peripheral.Name(), RWCString("Engine"));
  EXPECT_EQ(peripheral.GetAddOnListId(), 0);
  EXPECT_EQ(peripheral.GetAddOnKind(), 4);
  EXPECT_EQ(peripheral.GetAddOnMode(), 1);
}

// A copy takes the same state and configuration pointers, the name and the active flag, but its
// mode resets to 0 and it starts with no observers.
TEST(GPeripheralTest, ACopySharesTheStatesButIsIdleAndObservedByNobody) {
  PlainPeripheral original(&kPeripheralState);
  PlainPeripheral observer;
  original.AddObserver(&observer);
  original.SetName("Engine");
  // The original's mode moves away from 0 here, while the copy's stays 0, which is what makes
  // Matches fail until the original returns to idle.
  original.EnterPage();
  original.Deactivate();
  PlainPeripheral copy(original);
  EXPECT_EQ(copy.GetCurrentState(), original.GetCurrentState());
  EXPECT_EQ(copy.GetDefaultState(), original.GetDefaultState());
  EXPECT_EQ(copy.GetConfiguration(), original.GetConfiguration());
  // Sharing raises the state's holder count from 0 to 1, the same count a copied command adds to
  // its settings.
  EXPECT_EQ(copy.GetCurrentState()->HolderCount(), 1);
  EXPECT_EQ(copy.Name(), RWCString("Engine"));
  EXPECT_FALSE(copy.IsActive());
  EXPECT_EQ(copy.GetMode(), 0);
  // The observer holds the original, not the copy: a link to it from the
  // copy would outlive the observer's bookkeeping.
  EXPECT_EQ(copy.ObserverCount(), 0u);
  // Mode differs; idle again, the two match.
  EXPECT_FALSE(copy.Matches(&original));
  original.EnterIdle();
  EXPECT_TRUE(copy.Matches(&original));
}

// Matches compares the current states' children and the names; adding an observer changes nothing.
TEST(GPeripheralTest, MatchesComparesTheSettingsNotWhoObserves) {
  PlainPeripheral a(&kPeripheralState);
  PlainPeripheral b(&kPeripheralState);
  EXPECT_TRUE(a.Matches(&b));
  PlainPeripheral observer;
  a.AddObserver(&observer);
  EXPECT_TRUE(a.Matches(&b));
  // A child on only one side breaks the match, and the same child on the other side restores it.
  b.GetCurrentState()->AddChild(new GStringAttribute("Model 7", &kProductModelNumber));
  EXPECT_FALSE(a.Matches(&b));
  a.GetCurrentState()->AddChild(new GStringAttribute("Model 7", &kProductModelNumber));
  EXPECT_TRUE(a.Matches(&b));
  b.SetName("other");
  EXPECT_FALSE(a.Matches(&b));
}

// DeepCopy builds new default state, current state and configuration objects whose contents still
// match the original.
TEST(GPeripheralTest, DeepCopyCopiesTheStatesInsteadOfSharingThem) {
  PlainPeripheral original(&kPeripheralState);
  original.GetDefaultState()->AddChild(new GValueAttribute(600, &kResolution));
  // The copy comes back as an MPersistentObject that the caller owns; the cast proves it is still
  // a PlainPeripheral.
  std::unique_ptr<MPersistentObject> copy(original.DeepCopy());
  auto* peripheral = dynamic_cast<PlainPeripheral*>(copy.get());
  ASSERT_NE(peripheral, nullptr);
  EXPECT_NE(peripheral->GetDefaultState(), original.GetDefaultState());
  EXPECT_NE(peripheral->GetCurrentState(), original.GetCurrentState());
  EXPECT_NE(peripheral->GetConfiguration(), original.GetConfiguration());
  EXPECT_TRUE(peripheral->Matches(&original));
}

// AddObserver accepts duplicates and keeps insertion order, and RemoveObserver drops only the
// earliest entry, so [a, b, a] becomes [b, a].
TEST(GPeripheralTest, RemoveObserverTakesOutOnlyTheFirstEntry) {
  PlainPeripheral peripheral;
  PlainPeripheral a;
  PlainPeripheral b;
  peripheral.AddObserver(&a);
  peripheral.AddObserver(&b);
  peripheral.AddObserver(&a);
  peripheral.RemoveObserver(&a);
  ASSERT_EQ(peripheral.ObserverCount(), 2u);
  EXPECT_EQ(peripheral.ObserverAt(0), &b);
  EXPECT_EQ(peripheral.ObserverAt(1), &a);
  peripheral.RemoveObserver(&peripheral);  // absent: nothing
  EXPECT_EQ(peripheral.ObserverCount(), 2u);
}

// The base ApplyTo sends each child of the current state to the target in insertion order, changed
// or not, and answers the failing result.
TEST(GPeripheralTest, ApplyToSendsEveryAttributeOfTheCurrentStateAndAnswersTheLastFailure) {
  PlainPeripheral peripheral(&kPeripheralState);
  GState* state = peripheral.GetCurrentState();
  state->AddChild(new GValueAttribute(2, &kPlainCopies));
  state->AddChild(new GStringAttribute("x", &kProductModelNumber));
  state->AddChild(new GValueAttribute(600, &kResolution));
  state->MarkAllUnchanged();  // applied regardless of the changed flags
  qvtest::RecordingPeripheral target;
  // Only the string attribute fails, with 7; the resolution attribute applied after it answers 0,
  // yet the 7 is still what comes back.
  target.SetResult("SetString", 7);
  // Qualified so that PlainPeripheral's override, which always answers 0, is bypassed.
  EXPECT_EQ(peripheral.GPeripheral::ApplyTo(&target), 7);
  EXPECT_EQ(target.FeatureIds(), (std::vector<int32_t>{kPlainCopies, kProductModelNumber, kResolution}));
  // After applying, the peripheral's changed field is 0.
  EXPECT_EQ(peripheral.changed, 0);
}

}  // namespace
