// How a peripheral takes commands: Send merges a command's settings into
// the section of their id and applies what changed, Filter dispatches and
// turns a failure into an error command, composites are walked member by
// member, modes follow the boundary commands, the observers are told of
// changes, and an owned output channel is aborted and let go.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/GCommandComposite.h"
#include "model/GConfiguration.h"
#include "model/GDownloadHeaderCommand.h"
#include "model/GErrorCommand.h"
#include "model/GFeatureIds.h"
#include "model/GGraphicBundle.h"
#include "model/GOutputChannel.h"
#include "model/GPassThroughCommand.h"
#include "model/GPeripheral.h"
#include "model/GState.h"
#include "model/GValueAttribute.h"
#include "support/shared/RecordingPeripheral.h"

namespace {

using qvtest::RecordingPeripheral;
using Ops = std::vector<std::string>;

// The feature ids of the test values; FeatureIds() lists them in the order the peripheral applied
// them.
const int32_t kCopies = 5;
const int32_t kDuplex = 6;

// A command whose dispatch reaches the peripheral's DocumentBreak, the one
// command hook that takes any command.
class BreakCommand : public GCommand {
 public:
  // Both arguments are forwarded to GCommand; the defaults give a command with no settings and no
  // id.
  explicit BreakCommand(GState* settings = nullptr, const int32_t* id = nullptr) : GCommand(settings, id) {}
  // The new command of the same kind carries neither settings nor an id, unlike Clone.
  BreakCommand* CreateSameKind() const override { return new BreakCommand; }
  BreakCommand* Clone() const override { return new BreakCommand(*this); }
  int16_t Dispatch(GPeripheral* peripheral) override { return peripheral->DocumentBreak(this); }
};

// Stands for the graphics layer's transform attribute (class 103).
class TestTransform : public GAttribute {
 public:
  TestTransform() = default;
  TestTransform* CreateSameKind() const override { return new TestTransform; }
  TestTransform* Clone() const override { return new TestTransform(*this); }
  RWClassID ClassId() const override { return 103; }
  // Applying it calls SetTransform, which the recording peripheral logs as "SetTransform".
  int16_t ApplyTo(GPeripheral* receiver) override { return receiver->SetTransform(nullptr); }
};

// A channel that records what it is asked and can be told to fail.
class FakeChannel : public GOutputChannel {
 public:
  // Counts living FakeChannels: the constructor adds one and the destructor takes it away, so
  // tests can prove a channel was deleted when the count returns to 0.
  static inline int live = 0;
  FakeChannel() : GOutputChannel(RWWString(u"PORT:")) { ++live; }
  ~FakeChannel() override { --live; }
  int16_t Write(const uint8_t* bytes, uint32_t count, uint32_t* written) override {
    // Bytes are taken only in the document state. The state table shows an open channel reaching
    // kInDocument on a write and keeping the bytes, so the base moves it there before calling
    // Write.
    if (GetState() != kInDocument) return kNotAllowed;
    data.append(reinterpret_cast<const char*>(bytes), count);
    AddBytesWritten(count);
    if (written != nullptr) *written = count;
    // The bytes are counted before writeStatus is returned, so a failing status still reports them
    // as written.
    return writeStatus;
  }
  int IsReady() override { return 1; }
  std::string data;
  int16_t writeStatus = 0;
};

// Builds a state with the given section id and, when attribute is not null, that one member.
GState* SettingsWith(int32_t sectionId, GAttribute* attribute) {
  auto* settings = new GState(&sectionId);
  if (attribute != nullptr) settings->AddChild(attribute);
  return settings;
}

// An inactive peripheral hands back the same command. It dispatches nothing, merges no settings
// and leaves the modified flag set, and sending null returns an empty handle.
TEST(GPeripheralSendTest, AnInactivePeripheralReturnsTheCommandUntouched) {
  RecordingPeripheral peripheral;
  peripheral.Deactivate();
  GCountedPtr command(new BreakCommand(SettingsWith(GFeatureIds::kPageState, new GValueAttribute(2, &kCopies))));
  CommandOf(command)->SetModified(1);
  GCountedPtr result = peripheral.Send(CommandOf(command));
  EXPECT_EQ(result.Pointee(), command.Pointee());
  EXPECT_EQ(CommandOf(command)->IsModified(), 1) << "the modified flag is left alone";
  EXPECT_TRUE(peripheral.Calls().empty());
  EXPECT_EQ(peripheral.GetCurrentState()->FindById(GFeatureIds::kPageState), nullptr) << "no settings merged";
  EXPECT_TRUE(peripheral.Send(nullptr).IsEmpty());
}

// Even an active peripheral neither applies an error command's settings nor dispatches it; the
// same command comes back.
TEST(GPeripheralSendTest, AnErrorCommandPassesUntouchedEvenThroughAnActivePeripheral) {
  RecordingPeripheral peripheral;
  GCountedPtr error(new GErrorCommand(7, nullptr));
  CommandOf(error)->SetSettings(SettingsWith(GFeatureIds::kJobSettings, new GValueAttribute(1, &kCopies)));
  GCountedPtr result = peripheral.Send(CommandOf(error));
  EXPECT_EQ(result.Pointee(), error.Pointee());
  EXPECT_TRUE(peripheral.Calls().empty()) << "neither dispatched nor applied";
}

// The three known section ids merge their members into a section of the current state that
// GetStateSection serves. Any other id, such as 77, makes the settings object itself a member of
// the current state, and GetStateSection(77) then answers with the current state. In both cases
// the value is applied before the command is dispatched.
TEST(GPeripheralSendTest, SettingsMergeIntoTheSectionOfTheirIdAndTheChangesReachThePeripheral) {
  const struct {
    int32_t id;
    bool section;  // merges into a section of that id, else into the current state itself
  } cases[] = {{GFeatureIds::kGraphicsState, true}, {GFeatureIds::kJobSettings, true}, {GFeatureIds::kPageState, true}, {77, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    RecordingPeripheral peripheral;
    auto* value = new GValueAttribute(2, &kCopies);
    GState* settings = SettingsWith(c.id, value);
    GCountedPtr command(new BreakCommand(settings));
    GCountedPtr result = peripheral.Send(CommandOf(command));
    EXPECT_EQ(result.Pointee(), command.Pointee());
    EXPECT_EQ(peripheral.Operations(), (Ops{"SetValue", "DocumentBreak"})) << "settings apply before dispatch";
    GState* current = peripheral.GetCurrentState();
    auto* section = dynamic_cast<GState*>(current->FindById(c.id));
    ASSERT_NE(section, nullptr);
    if (c.section) {
      EXPECT_NE(section, settings) << "the section takes the members, not the settings object";
      EXPECT_EQ(section, peripheral.GetStateSection(c.id));
      EXPECT_EQ(section->FindById(kCopies), value);
    } else {
      EXPECT_EQ(section, settings) << "the settings become one member of the current state";
      EXPECT_EQ(peripheral.GetStateSection(c.id), current);
    }
  }
}

TEST(GPeripheralSendTest, ANewCurrentStateGetsItsSectionsAnew) {
  RecordingPeripheral peripheral;
  GState* before = peripheral.GetStateSection(GFeatureIds::kGraphicsState);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->FeatureId(), GFeatureIds::kGraphicsState);
  EXPECT_EQ(peripheral.GetStateSection(GFeatureIds::kGraphicsState), before) << "cached";
  auto* state = new GState;
  peripheral.SetCurrentState(state);
  // The old state (and the section cached from it) is gone, so the section
  // must be one of the new state's own: comparing with the old address would
  // prove nothing once the allocator reuses it.
  GState* after = peripheral.GetStateSection(GFeatureIds::kGraphicsState);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->FeatureId(), GFeatureIds::kGraphicsState);
  EXPECT_GE(state->IndexOfChild(after), 0);

  // A section taken out of the state behind the peripheral's back is not
  // served from the cache any more.
  delete state->RemoveChild(after);
  GState* again = peripheral.GetStateSection(GFeatureIds::kGraphicsState);
  // The section is created again inside the current state rather than served from the stale cache.
  EXPECT_GE(state->IndexOfChild(again), 0);
}

// The first send applies the copies value. Clearing its changed flag makes it old news, so
// normally it would not be applied again.
TEST(GPeripheralSendTest, AChangedTransformGoesFirstAndSendsTheWholeGraphicsSectionAgain) {
  RecordingPeripheral peripheral;
  auto* pen = new GValueAttribute(3, &kCopies);
  GCountedPtr first(new BreakCommand(SettingsWith(GFeatureIds::kGraphicsState, pen)));
  peripheral.Send(CommandOf(first));
  pen->changed = 0;  // as if it had gone out long ago
  peripheral.Clear();

  auto* settings = new GState(&GFeatureIds::kGraphicsState);
  settings->AddChild(new GValueAttribute(1, &kDuplex));
  settings->AddChild(new TestTransform);
  GCountedPtr second(new BreakCommand(settings));
  peripheral.Send(CommandOf(second));
  // The transform is applied before everything else, and its change resends the whole graphics
  // section in section order: the old copies value first, then the new duplex value.
  EXPECT_EQ(peripheral.Operations(), (Ops{"SetTransform", "SetValue", "SetValue", "DocumentBreak"}));
  EXPECT_EQ(peripheral.FeatureIds(), (std::vector<int32_t>{kCopies, kDuplex}));
}

TEST(GPeripheralSendTest, ATransformInsideAGraphicBundleStillGoesFirst) {
  // A graphic's bundle is a state of its own kind: the graphics section
  // keeps it as one member, and its transform must still lead.
  RecordingPeripheral peripheral;
  auto* bundle = new GGraphicBundle;
  bundle->AddChild(new GValueAttribute(1, &kDuplex));
  bundle->AddChild(new GValueAttribute(2, &kCopies));
  bundle->AddChild(new TestTransform);
  GCountedPtr command(new BreakCommand(bundle));
  peripheral.Send(CommandOf(command));
  EXPECT_EQ(peripheral.Operations(), (Ops{"SetTransform", "SetValue", "SetValue", "DocumentBreak"}));
  // The bundle's values still follow the bundle's own order, duplex before copies, while the
  // transform leads.
  EXPECT_EQ(peripheral.FeatureIds(), (std::vector<int32_t>{kDuplex, kCopies}));
}

TEST(GPeripheralSendTest, AFailingSettingIsAnsweredInTheCommandsPlaceAfterTheCommandDidItsWork) {
  // A stage whose output channel refused the bytes of a setting says so
  // once, from the setting's operation: that status must not be lost.
  const struct {
    const char* what;
    const char* failing;  // the operation that fails with 23
    int16_t breakStatus;  // what the dispatch answers
    int16_t expected;     // the error that comes back, 0 none
    Ops operations;
  } cases[] = {
      {"a value fails", "SetValue", 0, 23, {"SetValue", "SetValue", "DocumentBreak"}},
      {"a leading transform fails", "SetTransform", 0, 23, {"SetTransform", "SetValue", "SetValue", "DocumentBreak"}},
      {"the dispatch fails too: its own status", "SetValue", 42, 42, {"SetValue", "SetValue", "DocumentBreak"}},
      {"nothing fails", "", 0, 0, {"SetValue", "SetValue", "DocumentBreak"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingPeripheral peripheral;
    peripheral.SetResult(c.failing, 23);
    peripheral.SetResult("DocumentBreak", c.breakStatus);
    auto* settings = new GState(&GFeatureIds::kGraphicsState);
    settings->AddChild(new GValueAttribute(1, &kDuplex));
    settings->AddChild(new GValueAttribute(2, &kCopies));
    if (std::string(c.failing) == "SetTransform") settings->AddChild(new TestTransform);
    GCommand* command = new BreakCommand(settings);
    // The command is handed over raw: out holds either the command itself or an error that points
    // back to it.
    GCountedPtr out = peripheral.Send(command);
    EXPECT_EQ(peripheral.Operations(), c.operations) << "every setting applies and the command does its work";
    auto* error = dynamic_cast<GErrorCommand*>(CommandOf(out));
    // The cases show the rule: a setting's failure status 23 comes back as an error command only
    // after every setting and the dispatch have run, and a failing dispatch's own status replaces
    // it.
    if (c.expected == 0) {
      EXPECT_EQ(error, nullptr);
      EXPECT_EQ(CommandOf(out), command);
      continue;
    }
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetStatus(), c.expected);
    EXPECT_EQ(error->GetFailedCommand(), command);
  }
}

TEST(GPeripheralSendTest, AFailedDispatchBecomesAnErrorThatLaterStagesPassOn) {
  RecordingPeripheral first;
  RecordingPeripheral second;
  first.SetResult("DocumentBreak", 42);
  GCommand* command = new BreakCommand;  // handed over: the chain's handles keep it
  // The second stage receives the first stage's error command and returns it as it is.
  GCountedPtr out = second.Send(CommandOf(first.Send(command)));
  auto* error = dynamic_cast<GErrorCommand*>(out.Pointee());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetStatus(), 42);
  EXPECT_EQ(error->GetFailedCommand(), command);
  EXPECT_EQ(first.Operations(), (Ops{"DocumentBreak"}));
  EXPECT_TRUE(second.Operations().empty()) << "the error is neither filtered nor dispatched";
}

// The cases show the moves: a page start enters the page even outside a document, and a page end
// drops back to the document. A second document start keeps the document, a document end returns
// to mode 0, and a job abort from inside a page also returns to 0. Every base hook returns 0.
TEST(GPeripheralSendTest, BoundaryCommandsMoveTheModeAndTheBaseRefusesNothing) {
  RecordingPeripheral p;
  EXPECT_EQ(p.GetMode(), 0);
  EXPECT_EQ(p.PageStart(nullptr), 0);
  EXPECT_TRUE(p.IsInPage()) << "a page start outside a document still enters the page";
  EXPECT_EQ(p.PageEnd(nullptr), 0);
  EXPECT_TRUE(p.IsInDocument());
  EXPECT_EQ(p.DocumentStart(nullptr), 0);
  EXPECT_TRUE(p.IsInDocument());
  EXPECT_EQ(p.DocumentEnd(nullptr), 0);
  EXPECT_EQ(p.GetMode(), 0);
  p.EnterPage();
  EXPECT_EQ(p.JobAbort(nullptr), 0);
  EXPECT_EQ(p.GetMode(), 0);
  EXPECT_EQ(p.SupportsScaling(), 1);
  EXPECT_EQ(p.GetEffectFlags(), 0);
}

TEST(GPeripheralSendTest, CommandsDispatchToTheirOneOperationAndRefuseANullPeripheral) {
  static const uint8_t kBytes[] = {1, 2, 3};
  struct Case {
    std::shared_ptr<GCommand> command;
    std::string operation;
  };
  // Each command dispatches to exactly one operation and returns that operation's status
  // unchanged. Dispatching to null returns kNoReceiver.
  const Case cases[] = {
      {std::make_shared<GPassThroughCommand>(kBytes, 3, 767, nullptr), "PassThrough"},
      {std::make_shared<GDownloadHeaderCommand>(19, nullptr), "DownloadHeader"},
      {std::make_shared<GErrorCommand>(3, nullptr), "Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.operation);
    RecordingPeripheral p;
    EXPECT_EQ(c.command->Dispatch(&p), 0);
    EXPECT_EQ(p.Operations(), Ops{c.operation});
    p.SetResult(c.operation, 9);
    EXPECT_EQ(c.command->Dispatch(&p), 9) << "the operation's status comes back unchanged";
    EXPECT_EQ(c.command->Dispatch(nullptr), GCommand::kNoReceiver) << "no peripheral: refused, no crash";
    EXPECT_EQ(c.command->ReservedQuery(), 1);
  }
  // An empty composite dispatches to nothing and returns 0, even with no peripheral.
  GCommandComposite composite;
  RecordingPeripheral p;
  EXPECT_EQ(composite.Dispatch(&p), 0);
  EXPECT_EQ(composite.Dispatch(nullptr), 0);
  EXPECT_TRUE(p.Calls().empty());
}

// Replaces every command with the feature id kDuplex by a new command.
class ReplacingPeripheral : public RecordingPeripheral {
 public:
  GCountedPtr Filter(GCommand* command) override {
    GCountedPtr held(command);
    // A kDuplex command comes back as a new BreakCommand with id kCopies and never reaches the
    // base Filter; every other command goes through it.
    if (command->FeatureId() == kDuplex) return GCountedPtr(new BreakCommand(nullptr, &kCopies));
    return RecordingPeripheral::Filter(command);
  }
};

TEST(GPeripheralSendTest, ACompositeIsWalkedMemberByMemberAndReplacedMembersTakeTheirPlaces) {
  ReplacingPeripheral p;
  GCountedPtr holder(new GCommandComposite);
  auto* composite = static_cast<GCommandComposite*>(holder.Pointee());
  auto* kept = new BreakCommand;
  auto* replaced = new BreakCommand(nullptr, &kDuplex);
  composite->AddChild(kept);
  composite->AddChild(replaced);
  // kept is dispatched and logs the only DocumentBreak. The replacement sits at index 1, the
  // composite itself comes back and its modified flag is set.
  GCountedPtr result = p.Send(composite);
  EXPECT_EQ(result.Pointee(), composite);
  EXPECT_EQ(composite->MemberAt(0), kept);
  ASSERT_NE(composite->MemberAt(1), nullptr);
  EXPECT_EQ(composite->MemberAt(1)->FeatureId(), kCopies) << "the replacement sits in the member's place";
  EXPECT_EQ(composite->IsModified(), 1);
  EXPECT_EQ(p.Operations(), (Ops{"DocumentBreak"}));

  // Sending it again clears the flag first; nothing is replaced this time.
  p.Send(composite);
  EXPECT_EQ(composite->IsModified(), 0);
}

TEST(GPeripheralSendTest, AnErrorInsideACompositeTakesTheMembersPlaceAndEndsTheWalk) {
  RecordingPeripheral p;
  // The failing member's status 5 turns into an error command that takes member 0's place. The
  // walk stops, so the download header command is never dispatched.
  p.SetResult("DocumentBreak", 5);
  GCountedPtr holder(new GCommandComposite);
  auto* composite = static_cast<GCommandComposite*>(holder.Pointee());
  auto* failing = new BreakCommand;
  composite->AddChild(failing);
  composite->AddChild(new GDownloadHeaderCommand(1, nullptr));
  GCountedPtr result = p.Send(composite);
  EXPECT_EQ(result.Pointee(), composite) << "the composite comes back, carrying the error";
  auto* error = dynamic_cast<GErrorCommand*>(composite->MemberAt(0));
  ASSERT_NE(error, nullptr) << "the error travels on in the failed member's place";
  EXPECT_EQ(error->GetStatus(), 5);
  EXPECT_EQ(error->GetFailedCommand(), failing);
  EXPECT_EQ(composite->IsModified(), 1);
  EXPECT_EQ(composite->FindByClass(GErrorCommandClassId), error) << "the job's sender finds it by class";
  EXPECT_EQ(p.Operations(), (Ops{"DocumentBreak"})) << "the walk stopped at the failure";

  // A later stage gets the error member unchanged and sends nothing after it.
  RecordingPeripheral next;
  // The later stage finds an error member, sends nothing and leaves that member in place.
  next.Send(composite);
  EXPECT_TRUE(next.Operations().empty());
  EXPECT_EQ(composite->MemberAt(0), error);

  // A peripheral that becomes inactive stops the walk before the next member.
  RecordingPeripheral quitting;
  quitting.SetResult("DocumentBreak", 0);
  GCountedPtr second(new GCommandComposite);
  auto* list = static_cast<GCommandComposite*>(second.Pointee());
  list->AddChild(new GDownloadHeaderCommand(1, nullptr));
  list->AddChild(new GDownloadHeaderCommand(2, nullptr));
  quitting.SetResult("DownloadHeader", 0);
  // This peripheral deactivates itself inside the first DownloadHeader, so the walk stops before
  // the second one and only one operation is logged.
  struct Deactivating : RecordingPeripheral {
    int16_t DownloadHeader(GDownloadHeaderCommand* c) override {
      Deactivate();
      return RecordingPeripheral::DownloadHeader(c);
    }
  } stopping;
  stopping.Send(list);
  EXPECT_EQ(stopping.Operations(), (Ops{"DownloadHeader"}));
}

// The same observer may be listed twice. RemoveObserver takes out only the first entry, leaving b
// then a. A configuration change tells each listed observer once, in list order, and removing an
// absent observer changes nothing.
TEST(GPeripheralSendTest, ObserversAreToldInOrderAndOnlyWhileTheyAreListed) {
  RecordingPeripheral source;
  RecordingPeripheral a;
  RecordingPeripheral b;
  source.AddObserver(&a);
  source.AddObserver(&b);
  source.AddObserver(&a);
  source.RemoveObserver(&a);  // only the first entry goes
  ASSERT_EQ(source.ObserverCount(), 2u);
  EXPECT_EQ(source.ObserverAt(0), &b);
  EXPECT_EQ(source.ObserverAt(1), &a);
  source.SetConfiguration(new GConfiguration(GFeatureIds::kPeripheralConfiguration));
  EXPECT_EQ(b.Changes(), (std::vector<GPeripheral*>{&source}));
  EXPECT_EQ(a.Changes(), (std::vector<GPeripheral*>{&source}));
  source.RemoveObserver(&b);
  source.RemoveObserver(&b);  // absent: nothing
  EXPECT_EQ(source.ObserverCount(), 1u);
}

// An observer that, when told, removes and destroys another observer.
class DroppingObserver : public RecordingPeripheral {
 public:
  std::unique_ptr<RecordingPeripheral> victim;
  // Takes the victim off the source's list and destroys it while the source is still notifying
  // observers.
  void OnPeripheralChanged(GPeripheral* source) override {
    if (victim) {
      source->RemoveObserver(victim.get());
      victim.reset();
    }
    RecordingPeripheral::OnPeripheralChanged(source);
  }
};

TEST(GPeripheralSendTest, AnObserverRemovedDuringANotificationIsNotToldAfterwards) {
  RecordingPeripheral source;
  DroppingObserver dropper;
  dropper.victim = std::make_unique<RecordingPeripheral>();
  source.AddObserver(&dropper);
  source.AddObserver(dropper.victim.get());
  source.RebuildCurrentState();  // would tell the destroyed observer without the check
  EXPECT_EQ(source.ObserverCount(), 1u);
  // The dropper was told once, and the destroyed victim was not told at all.
  EXPECT_EQ(dropper.Changes().size(), 1u);
}

// With owned set to 0, JobAbort leaves the channel in its document. The channel is detached before
// the block ends because the unique_ptr, declared after p, destroys the channel before p goes
// away.
TEST(GPeripheralSendTest, JobAbortAbortsOnlyAnOwnedChannel) {
  {
    RecordingPeripheral p;
    auto channel = std::make_unique<FakeChannel>();
    ASSERT_EQ(channel->Open(RWWString(u"doc")), 0);
    ASSERT_EQ(channel->BeginDocument(), 0);
    p.SetOutputChannel(channel.get(), 0);
    EXPECT_EQ(p.JobAbort(nullptr), 0);
    EXPECT_EQ(channel->GetState(), GOutputChannel::kInDocument) << "a borrowed channel is left alone";
    p.SetOutputChannel(nullptr, 0);
  }
  {
    RecordingPeripheral p;
    auto* channel = new FakeChannel;
    ASSERT_EQ(channel->Open(RWWString(u"doc")), 0);
    // With owned set to 1, JobAbort aborts the channel to kFinished but keeps pointing to it.
    // Deleting it happens when p is destroyed, which brings live back to 0.
    p.SetOutputChannel(channel, 1);
    EXPECT_EQ(p.JobAbort(nullptr), 0);
    EXPECT_EQ(channel->GetState(), GOutputChannel::kFinished);
    EXPECT_EQ(p.GetOutputChannel(), channel) << "the base aborts; deleting is the owner's next step";
  }
  EXPECT_EQ(FakeChannel::live, 0) << "the peripheral deletes the channel it owns";
}

// Before the rebuild the peripheral has defaults, an observer, a cached page section, an inactive
// state and an owned channel.
TEST(GPeripheralSendTest, RebuildingMakesAFreshCopyOfTheDefaultsAndLetsGoOfTheChannel) {
  RecordingPeripheral observer;
  auto* defaults = new GState;
  defaults->AddChild(new GValueAttribute(4, &kCopies));
  RecordingPeripheral p;
  p.SetDefaultState(defaults);
  p.AddObserver(&observer);
  p.GetStateSection(GFeatureIds::kPageState);
  p.Deactivate();
  p.SetOutputChannel(new FakeChannel, 1);
  ASSERT_EQ(FakeChannel::live, 1);
  // Rebuilding reactivates the peripheral and builds a new state that equals the defaults but is a
  // separate object with id kPeripheralState. It drops the cached page section, deletes the owned
  // channel and tells the observer once.
  p.RebuildCurrentState();
  EXPECT_TRUE(p.IsActive());
  GState* current = p.GetCurrentState();
  EXPECT_NE(current, defaults);
  EXPECT_FALSE(current->DiffersFrom(defaults));
  EXPECT_EQ(current->FeatureId(), GFeatureIds::kPeripheralState);
  EXPECT_EQ(current->FindById(GFeatureIds::kPageState), nullptr);
  EXPECT_EQ(p.GetOutputChannel(), nullptr);
  EXPECT_EQ(FakeChannel::live, 0);
  EXPECT_EQ(observer.Changes().size(), 1u);

  // A borrowed channel is forgotten, not deleted.
  FakeChannel borrowed;
  p.SetOutputChannel(&borrowed, 0);
  p.RebuildCurrentState();
  EXPECT_EQ(p.GetOutputChannel(), nullptr);
  // The borrowed channel is forgotten but stays alive, so live stays at 1 until it goes out of
  // scope.
  EXPECT_EQ(FakeChannel::live, 1);
}

TEST(GPeripheralSendTest, ResetsHandTheOldStateOverAndACopyIsIdleWithoutAChannel) {
  RecordingPeripheral p;
  GState* section = p.GetStateSection(GFeatureIds::kJobSettings);
  // The caller takes the old state, which still holds the cached job section, and the peripheral
  // then builds a new section for the new state.
  std::unique_ptr<GState> old(p.ResetCurrentState());
  EXPECT_GE(old->IndexOfChild(section), 0);
  EXPECT_NE(p.GetCurrentState(), old.get());
  EXPECT_NE(p.GetStateSection(GFeatureIds::kJobSettings), section);
  // ResetConfiguration and ResetDefaultState hand over non-null objects that the caller deletes.
  std::unique_ptr<GConfiguration> config(p.ResetConfiguration());
  EXPECT_NE(config.get(), nullptr);
  std::unique_ptr<GState> defaults(p.ResetDefaultState());
  EXPECT_NE(defaults.get(), nullptr);

  p.EnterPage();
  p.SetOutputChannel(new FakeChannel, 1);
  // A copy starts in mode 0 with no output channel but points to the same current state. The owned
  // channel stays with p, which deletes it.
  RecordingPeripheral copy(p);
  EXPECT_EQ(copy.GetMode(), 0);
  EXPECT_EQ(copy.GetOutputChannel(), nullptr);
  EXPECT_EQ(copy.GetCurrentState(), p.GetCurrentState()) << "states are shared";
}

// ---- The output channel's state machine ----

enum class Op { kOpen, kBegin, kEnd, kClose, kAbort, kWrite };

// Each row gives a starting state, one request, the expected status (0 accepted, 1 refused) and
// the state it ends in. An abort from any state, kFinished included, succeeds and ends in
// kFinished.
TEST(GOutputChannelTest, EveryRequestFollowsTheStateTable) {
  using S = GOutputChannel::State;
  const struct {
    S from;
    Op op;
    int16_t status;
    S to;
  } cases[] = {
      {S::kClosed, Op::kOpen, 0, S::kOpen},          {S::kOpen, Op::kOpen, 1, S::kOpen},
      {S::kInDocument, Op::kOpen, 1, S::kInDocument}, {S::kFinished, Op::kOpen, 1, S::kFinished},
      {S::kClosed, Op::kBegin, 1, S::kClosed},        {S::kOpen, Op::kBegin, 0, S::kInDocument},
      {S::kInDocument, Op::kBegin, 0, S::kInDocument}, {S::kFinished, Op::kBegin, 1, S::kFinished},
      {S::kClosed, Op::kEnd, 1, S::kClosed},          {S::kOpen, Op::kEnd, 0, S::kOpen},
      {S::kInDocument, Op::kEnd, 0, S::kOpen},        {S::kFinished, Op::kEnd, 1, S::kFinished},
      {S::kClosed, Op::kClose, 1, S::kClosed},        {S::kOpen, Op::kClose, 0, S::kClosed},
      {S::kInDocument, Op::kClose, 0, S::kClosed},    {S::kFinished, Op::kClose, 1, S::kFinished},
      {S::kClosed, Op::kAbort, 0, S::kFinished},      {S::kOpen, Op::kAbort, 0, S::kFinished},
      {S::kInDocument, Op::kAbort, 0, S::kFinished},  {S::kFinished, Op::kAbort, 0, S::kFinished},
      {S::kClosed, Op::kWrite, 1, S::kClosed},        {S::kOpen, Op::kWrite, 0, S::kInDocument},
      {S::kInDocument, Op::kWrite, 0, S::kInDocument}, {S::kFinished, Op::kWrite, 1, S::kFinished},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " op " << static_cast<int>(c.op));
    FakeChannel channel;
    // Starting states are reached by open, then begin document, then abort; kFinished is reached
    // from the open state.
    if (c.from != S::kClosed) {
      EXPECT_EQ(channel.Open(RWWString(u"doc")), 0);
    }
    if (c.from == S::kInDocument) {
      EXPECT_EQ(channel.BeginDocument(), 0);
    }
    if (c.from == S::kFinished) {
      EXPECT_EQ(channel.Abort(), 0);
    }
    ASSERT_EQ(channel.GetState(), c.from);
    int16_t status = -1;
    uint32_t written = 0;
    switch (c.op) {
      case Op::kOpen: status = channel.Open(RWWString(u"doc")); break;
      case Op::kBegin: status = channel.BeginDocument(); break;
      case Op::kEnd: status = channel.EndDocument(); break;
      case Op::kClose: status = channel.Close(); break;
      case Op::kAbort: status = channel.Abort(); break;
      case Op::kWrite: status = channel.WriteString(RWCString("%-12345X"), &written); break;
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(channel.GetState(), c.to);
    // IsClosed is true both when closed and when finished.
    EXPECT_EQ(channel.IsClosed(), c.to == S::kClosed || c.to == S::kFinished);
    if (c.op == Op::kWrite) {
      // A refused write passes nothing to Write, so the data stays empty.
      EXPECT_EQ(channel.data, c.status == 0 ? "%-12345X" : "") << "nothing written when refused";
    }
  }
}

// The channel's failing status 23 passes out of WriteString unchanged, yet all 3 bytes count as
// written. The name is the one FakeChannel gives its base.
TEST(GOutputChannelTest, AConcreteChannelsStatusPassesThroughWriteString) {
  FakeChannel channel;
  EXPECT_EQ(channel.Open(RWWString(u"doc")), 0);
  channel.writeStatus = 23;
  uint32_t written = 0;
  EXPECT_EQ(channel.WriteString(RWCString("abc"), &written), 23);
  EXPECT_EQ(written, 3u);
  EXPECT_EQ(channel.GetBytesWritten(), 3u);
  EXPECT_EQ(channel.GetName(), RWWString(u"PORT:"));
}

}  // namespace
