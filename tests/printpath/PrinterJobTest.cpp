// A job through the printer and through peripheral composites: which child
// sees which command and in what order, the output channel of the job, the
// state the printer shares with its children, the active list of a
// composite, and children that change the composite while it works.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "model/GCommandComposite.h"
#include "model/GConfiguration.h"
#include "model/GErrorCommand.h"
#include "model/GFeatureIds.h"
#include "model/GOutputChannel.h"
#include "model/GPassThroughCommand.h"
#include "model/GState.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GJobAbort.h"
#include "printpath/GNoCommand.h"
#include "printpath/GOutputChannelSource.h"
#include "printpath/GPageCommand.h"
#include "printpath/GPeripheralComposite.h"
#include "printpath/GPrinter.h"
#include "support/shared/RecordingPeripheral.h"
#include "support/shared/ScopedUpwardServices.h"

namespace {

using qvtest::RecordingPeripheral;
using Log = std::vector<std::string>;

// Value of the attribute with id 2 that JobSettings puts in every settings state. The attribute
// takes its address, so it is kept at namespace scope.
const int32_t kCopies = 5;
// Feature id passed by address to the printer, to the composites and to most test stages.
const int32_t kJobStage = 700;

// Every command a stage handles, as "stage:operation", across stages.
Log g_log;

// Every handler calls the RecordingPeripheral handler first and then Note, which logs
// "name:operation" to g_log and returns the base status unchanged.
class LoggingPeripheral : public RecordingPeripheral {
 public:
  LoggingPeripheral(const char* name, const int32_t* id) : RecordingPeripheral(id) { SetName(name); }
  LoggingPeripheral(const LoggingPeripheral& other) = default;
  // The defaulted copy constructor copies the whole stage, leaveAtStart included.
  LoggingPeripheral* Clone() const override { return new LoggingPeripheral(*this); }

  int16_t DocumentStart(GDocumentStart* c) override { return Note("DocumentStart", RecordingPeripheral::DocumentStart(c)); }
  int16_t DocumentEnd(GDocumentEnd* c) override { return Note("DocumentEnd", RecordingPeripheral::DocumentEnd(c)); }
  int16_t PageStart(GPageStart* c) override { return Note("PageStart", RecordingPeripheral::PageStart(c)); }
  int16_t PageEnd(GPageEnd* c) override { return Note("PageEnd", RecordingPeripheral::PageEnd(c)); }
  int16_t JobAbort(GJobAbort* c) override { return Note("JobAbort", RecordingPeripheral::JobAbort(c)); }
  int16_t PassThrough(GPassThroughCommand* c) override { return Note("PassThrough", RecordingPeripheral::PassThrough(c)); }
  int16_t Error(GErrorCommand* c) override { return Note("Error", RecordingPeripheral::Error(c)); }

  // A stage that leaves the job at its document start.
  bool leaveAtStart = false;

 private:
  // The entry is logged even when the base handler fails. With leaveAtStart set, the stage
  // deactivates itself at the document start, which keeps it out of the job's active list.
  int16_t Note(const char* operation, int16_t status) {
    g_log.push_back(std::string(Name().Data()) + ":" + operation);
    if (leaveAtStart && std::string(operation) == "DocumentStart") Deactivate();
    return status;
  }
};

// A generator for the printer: it answers the generators' kind and, applied
// to a peripheral, asks it to take a copy of itself.
class TestGenerator : public LoggingPeripheral {
 public:
  // Built with the generator feature id, so a printer treats it as its generator child.
  explicit TestGenerator(const char* name) : LoggingPeripheral(name, &GFeatureIds::kGeneratorPeripheral) {}
  TestGenerator(const TestGenerator& other) = default;
  TestGenerator* Clone() const override { return new TestGenerator(*this); }
  // Answers true for GGeneratorKindId in addition to whatever the base answers.
  int DerivesFrom(RWClassID classId) const override {
    return classId == GGeneratorKindId || LoggingPeripheral::DerivesFrom(classId);
  }
  // Hands this generator to the target's UsePcl5eGenerator; a later test shows the printer puts a
  // copy in place, not this object.
  int16_t ApplyTo(GPeripheral* target) override { return target->UsePcl5eGenerator(this); }
};

// live counts the instances that exist, so tests can see whether the printer deleted a channel it
// owned. ready is what IsReady reports (SetUp resets it to 1), and lastDocument keeps the name
// from the last Open.
class TestChannel : public GOutputChannel {
 public:
  static inline int live = 0;
  static inline int ready = 1;
  static inline RWWString lastDocument;
  TestChannel() : GOutputChannel(RWWString(u"LPT1:")) { ++live; }
  ~TestChannel() override { --live; }
  // The name is recorded first, and then the base Open still makes its state change.
  int16_t Open(const RWWString& documentName) override {
    lastDocument = documentName;
    return GOutputChannel::Open(documentName);
  }
  // Every write is accepted with the full count reported, and no bytes go anywhere.
  int16_t Write(const uint8_t*, uint32_t count, uint32_t* written) override {
    if (written != nullptr) *written = count;
    return 0;
  }
  int IsReady() override { return ready; }
};

RWWString g_requestedPort;
// Installed as the outputChannel service: it records the port it was asked for and returns a new
// channel each time.
GOutputChannel* OpenTestChannel(GDriverInstance*, const RWWString& port, int) {
  g_requestedPort = port;
  return new TestChannel;
}
// A service that never supplies a channel, used to make a document start fail.
GOutputChannel* NoChannel(GDriverInstance*, const RWWString&, int) { return nullptr; }

// Builds a new state with the given id that holds one attribute with id 2 and value kCopies; the
// command that receives it takes it.
GState* JobSettings(int32_t id) {
  auto* settings = new GState(&id);
  settings->AddChild(new GValueAttribute(2, &kCopies));
  return settings;
}

// A document start named "Quarterly" for port LPT1:, carrying no channel of its own, so the
// printer asks the outputChannel service for one.
GDocumentStart* NewStart() {
  return new GDocumentStart(RWWString(u"Quarterly"), RWCString("q"), RWWString(u"LPT1:"), nullptr, JobSettings(246));
}

class PrinterJobTest : public ::testing::Test {
 protected:
  qvtest::ScopedUpwardServices services_;

  // Every test gets a printer with two children, the PJL stage first and the generator second, and
  // a fresh log.
  void SetUp() override {
    g_log.clear();
    TestChannel::ready = 1;
    // services_ puts the upward services back at the end of the test; while the test runs, the
    // printer's channels come from OpenTestChannel.
    services_.Change([](GUpwardServices& s) { s.outputChannel = &OpenTestChannel; });
    pjl = new LoggingPeripheral("pjl", &GFeatureIds::kPjlPeripheral);
    generator = new TestGenerator("gen");
    printer.AddChild(pjl);
    printer.AddChild(generator);
  }
  void TearDown() override {
    g_log.clear();
  }

  // As a member, the printer and its children are destroyed after each test; the last argument is
  // its feature id.
  GPrinter printer{RWCString("Printer"), nullptr, nullptr, &kJobStage};
  LoggingPeripheral* pjl = nullptr;
  TestGenerator* generator = nullptr;
};

TEST_F(PrinterJobTest, AJobReachesThePjlPeripheralAtItsBoundariesAndTheGeneratorThroughout) {
  static const uint8_t kBytes[] = {0x1B, 'E'};
  // The printer gets the channel from the service, which records the port; the channel's Open
  // records the document name. The command that comes out carries that channel.
  GCountedPtr out = printer.Send(NewStart());
  EXPECT_EQ(CommandOf(out)->ClassId(), GDocumentStartClassId);
  // Mode is 1 while a document is open and 0 after its end or abort, as the checks here and below
  // show.
  EXPECT_EQ(printer.GetMode(), 1);
  ASSERT_NE(printer.GetOutputChannel(), nullptr);
  EXPECT_TRUE(printer.OwnsOutputChannel());
  EXPECT_EQ(g_requestedPort, RWWString(u"LPT1:"));
  EXPECT_EQ(TestChannel::lastDocument, RWWString(u"Quarterly"));
  EXPECT_EQ(static_cast<GDocumentStart*>(CommandOf(out))->GetOutputChannel(), printer.GetOutputChannel())
      << "later stages use the same channel";

  printer.Send(new GPageStart(JobSettings(256)));
  printer.Send(new GPassThroughCommand(kBytes, 2, 788, nullptr));
  printer.Send(new GPageEnd(JobSettings(256)));
  EXPECT_EQ(printer.GetMode(), 1) << "page boundaries leave the printer's mode alone";
  out = printer.Send(new GDocumentEnd);
  EXPECT_EQ(CommandOf(out)->ClassId(), GDocumentEndClassId);
  EXPECT_EQ(printer.GetMode(), 0);
  EXPECT_EQ(printer.GetOutputChannel(), nullptr);
  EXPECT_EQ(TestChannel::live, 0) << "the owned channel is closed and deleted";

  // The PJL stage sees only document boundaries and page ends, never a page start or data. It sees
  // the start before the generator does, and every end after the generator.
  const Log expected = {"pjl:DocumentStart", "gen:DocumentStart", "gen:PageStart", "gen:PassThrough",
                        "gen:PageEnd",       "pjl:PageEnd",       "gen:DocumentEnd", "pjl:DocumentEnd"};
  EXPECT_EQ(g_log, expected);
}

TEST_F(PrinterJobTest, AJobAbortGoesToTheGeneratorThenThePjlPeripheralAndAbortsTheChannel) {
  printer.Send(NewStart());
  ASSERT_EQ(TestChannel::live, 1);
  GOutputChannel* channel = printer.GetOutputChannel();
  ASSERT_NE(channel, nullptr);
  // The log is cleared after the start, so only the abort's walk is compared.
  g_log.clear();
  GCountedPtr out = printer.Send(new GJobAbort);
  EXPECT_EQ(CommandOf(out)->ClassId(), GJobAbortClassId);
  // The abort takes the same order as an end: the generator first, then the PJL stage.
  EXPECT_EQ((Log{"gen:JobAbort", "pjl:JobAbort"}), g_log);
  EXPECT_EQ(printer.GetMode(), 0);
  // The owned channel is deleted on an abort just as on an end.
  EXPECT_EQ(TestChannel::live, 0);
}

TEST_F(PrinterJobTest, WithoutAChannelTheDocumentStartBecomesError601ForBothChildren) {
  // Two ways to be without a channel: the service gives none, or it gives one whose IsReady is 0.
  // Both must produce error 601.
  for (auto source : {&NoChannel, &OpenTestChannel}) {
    SCOPED_TRACE(source == &NoChannel ? "no channel" : "channel not ready");
    g_log.clear();
    services_.Change([&](GUpwardServices& s) { s.outputChannel = source; });
    // ready only matters in the second case, because NoChannel builds no channel at all.
    TestChannel::ready = 0;
    GCountedPtr out = printer.Send(NewStart());
    auto* error = dynamic_cast<GErrorCommand*>(CommandOf(out));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetStatus(), 601);
    EXPECT_TRUE(g_log.empty()) << "the children got the error, not the document start";
    EXPECT_EQ(printer.GetMode(), 0);
    // In the not-ready case the printer must delete the channel it was handed, so live falls back
    // to 0.
    EXPECT_EQ(TestChannel::live, 0) << "a channel that is not ready is not kept";
  }
}

// The service is switched to NoChannel: if the printer asked it, the start would turn into error
// 601 instead of passing.
TEST_F(PrinterJobTest, AChannelTheStartAlreadyCarriesIsUsedButNotOwned) {
  TestChannel channel;
  GDocumentStart* start = NewStart();
  start->SetOutputChannel(&channel);
  services_.Change([](GUpwardServices& s) { s.outputChannel = &NoChannel; });
  GCountedPtr out = printer.Send(start);
  EXPECT_EQ(CommandOf(out)->ClassId(), GDocumentStartClassId);
  EXPECT_EQ(printer.GetOutputChannel(), &channel);
  EXPECT_FALSE(printer.OwnsOutputChannel());
  // The printer does not open a channel that it was given.
  EXPECT_EQ(channel.GetState(), GOutputChannel::kClosed) << "opened by whoever gave it";
  printer.Send(new GDocumentEnd);
  // The channel on the stack outlives the document, so live counts only that one channel.
  EXPECT_EQ(TestChannel::live, 1) << "neither closed nor deleted by the printer";
}

// The start that opened the printer's channel, sent again inside its
// document (a filter that let a part of the job through twice), goes on in
// that channel; once the channel is deleted no start carries it, so that a
// start sent after the end is given a fresh one.
TEST_F(PrinterJobTest, AStartSentAgainKeepsItsChannelAndNoStartCarriesADeletedOne) {
  // Held by a counted pointer so the start survives each Send and can be sent again.
  GCountedPtr start(NewStart());
  auto* command = static_cast<GDocumentStart*>(start.Pointee());
  printer.Send(command);
  GOutputChannel* channel = printer.GetOutputChannel();
  ASSERT_NE(channel, nullptr);
  ASSERT_EQ(command->GetOutputChannel(), channel);
  // Sent again inside its document, the start opens no second channel: live stays at 1.
  printer.Send(command);
  EXPECT_EQ(printer.GetOutputChannel(), channel) << "the same channel, still open";
  EXPECT_TRUE(printer.OwnsOutputChannel());
  EXPECT_EQ(TestChannel::live, 1);
  EXPECT_EQ(channel->GetState(), GOutputChannel::kOpen);
  printer.Send(new GDocumentEnd);
  EXPECT_EQ(TestChannel::live, 0);
  // Once the channel is deleted, the start's pointer is cleared, so sending this start again
  // cannot reach a deleted channel.
  EXPECT_EQ(command->GetOutputChannel(), nullptr) << "the start lets go of the deleted channel";

  // The same start after the end, and after an abort: a new channel each.
  for (bool abort : {false, true}) {
    SCOPED_TRACE(abort ? "aborted" : "ended");
    GCountedPtr out = printer.Send(command);
    EXPECT_EQ(CommandOf(out)->ClassId(), GDocumentStartClassId);
    ASSERT_NE(printer.GetOutputChannel(), nullptr);
    EXPECT_EQ(command->GetOutputChannel(), printer.GetOutputChannel());
    EXPECT_EQ(TestChannel::live, 1);
    // Both ending commands delete the channel and clear the start's pointer to it.
    printer.Send(abort ? static_cast<GCommand*>(new GJobAbort) : new GDocumentEnd);
    EXPECT_EQ(command->GetOutputChannel(), nullptr);
    EXPECT_EQ(TestChannel::live, 0);
  }
}

// A page end with no open channel becomes error 1; with a document open, the same command passes.
TEST_F(PrinterJobTest, APageEndOnAChannelThatIsNotOpenBecomesError1) {
  // No document: no channel at all.
  GCountedPtr out = printer.Send(new GPageEnd(JobSettings(256)));
  auto* error = dynamic_cast<GErrorCommand*>(CommandOf(out));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetStatus(), 1);
  // An open channel accepts the page end.
  printer.Send(NewStart());
  out = printer.Send(new GPageEnd(JobSettings(256)));
  EXPECT_EQ(CommandOf(out)->ClassId(), GPageEndClassId);
  printer.Send(new GDocumentEnd);
}

TEST_F(PrinterJobTest, ASettingTheGeneratorCannotApplyIsAnsweredByTheCommandThatCarriedIt) {
  // The printer applies the changed settings to its children itself, both
  // on the way to a page boundary and before it hands a drawing to the
  // generator: a child's failure there must come back as the command's.
  printer.Send(NewStart());
  // From here on the generator's SetValue returns 31, until the lambda below sets it back to 0.
  generator->SetResult("SetValue", 31);
  // However the test ends, an assertion's early return included, the
  // generator takes settings again and the job ends, its channel with it.
  struct AtExit {
    std::function<void()> run;
    // The lambda runs from the destructor, so the reset and the document end happen even when an
    // ASSERT returns from the test early.
    ~AtExit() { run(); }
  } endOfJob{[this] {
    generator->SetResult("SetValue", 0);
    printer.Send(new GDocumentEnd);
  }};
  static const uint8_t kBytes[] = {0x1B, 'E'};
  // Both commands are held from the start: neither is lost when the first
  // case stops the test before the second is sent.
  const GCountedPtr pageStart(new GPageStart(JobSettings(256)));
  auto* passThrough = new GPassThroughCommand(kBytes, 2, 788, nullptr);
  const GCountedPtr passThroughHeld(passThrough);
  // The pass-through carries its own settings, which gives the printer something to apply to its
  // children before it hands over the data.
  passThrough->SetSettings(JobSettings(GFeatureIds::kGraphicsState));
  struct Case {
    const char* what;
    GCommand* command;
  };
  // The page start carries settings with id 256, which are applied on the way to the page
  // boundary.
  for (const Case& c : {Case{"a page start", CommandOf(pageStart)}, Case{"pass-through data", passThrough}}) {
    SCOPED_TRACE(c.what);
    g_log.clear();
    GCountedPtr out = printer.Send(c.command);
    auto* error = dynamic_cast<GErrorCommand*>(CommandOf(out));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->GetStatus(), 31);
    // The error names the command that carried the settings, not the setting itself.
    EXPECT_EQ(error->GetFailedCommand(), c.command);
    ASSERT_FALSE(g_log.empty());
    // rfind with position 0 checks whether the last log entry begins with "gen:".
    EXPECT_EQ(g_log.back().rfind("gen:", 0), 0u) << "the generator still did the command's work";
  }
}

TEST_F(PrinterJobTest, ThePrinterAndItsChildrenShareOneStateAndTheGeneratorNamesItsLanguage) {
  // One current state object serves the printer and both children, and the printer stores the
  // generator's name in it as the language name.
  EXPECT_EQ(pjl->GetCurrentState(), printer.GetCurrentState());
  EXPECT_EQ(generator->GetCurrentState(), printer.GetCurrentState());
  EXPECT_EQ(generator->GetDefaultState(), printer.GetDefaultState());
  auto* name = dynamic_cast<GStringAttribute*>(printer.GetCurrentState()->FindById(GFeatureIds::kPdlLanguageName));
  ASSERT_NE(name, nullptr) << "the PJL peripheral finds the language name in the shared state";
  EXPECT_EQ(name->GetString(), RWCString("gen"));

  // Settings merged at the printer are seen by both children.
  printer.Send(new GPageStart(JobSettings(256)));
  // Id 256 comes from the page start's settings, merged once into the shared state.
  for (GPeripheral* child : {static_cast<GPeripheral*>(pjl), static_cast<GPeripheral*>(generator)})
    EXPECT_NE(child->GetCurrentState()->FindById(256), nullptr);
}

// The new generator has a different feature id, yet afterward exactly one child has the generator
// id, so the old child is gone and the copy carries that id.
TEST_F(PrinterJobTest, UsingAnotherGeneratorLeavesOneGeneratorChildWithItsOwnName) {
  TestGenerator other("PCL5E");
  const int32_t elsewhere = 42;
  other.SetFeatureId(elsewhere);
  EXPECT_EQ(printer.UsePcl5eGenerator(&other), 0);
  int generators = 0;
  for (size_t i = 0; i < printer.ChildCount(); ++i)
    if (printer.ChildAt(i)->FeatureId() == GFeatureIds::kGeneratorPeripheral) ++generators;
  EXPECT_EQ(generators, 1);
  GPeripheral* now = printer.GetGeneratorChild();
  ASSERT_NE(now, nullptr);
  // A clone is inserted, not the object passed in, so other can be destroyed at the end of the
  // test without harm to the printer.
  EXPECT_NE(now, &other) << "a copy takes the place";
  EXPECT_EQ(now->Name(), RWCString("PCL5E"));
  auto* name = dynamic_cast<GStringAttribute*>(now->GetCurrentState()->FindById(GFeatureIds::kPdlLanguageName));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->GetString(), RWCString("PCL5E"));
  // The PJL child is not touched by the swap.
  EXPECT_EQ(printer.GetPjlChild(), pjl);

  // The same through the generator's own ApplyTo, as settings bring it.
  TestGenerator third("PS");
  // ApplyTo goes through the printer's UsePcl5eGenerator and replaces the previous generator,
  // leaving the child count at two.
  EXPECT_EQ(third.ApplyTo(&printer), 0);
  ASSERT_NE(printer.GetGeneratorChild(), nullptr);
  EXPECT_EQ(printer.GetGeneratorChild()->Name(), RWCString("PS"));
  EXPECT_EQ(printer.ChildCount(), 2u);
}

TEST_F(PrinterJobTest, APrinterWithoutChildrenSkipsTheStepsThatNameThem) {
  // A printer with no children passes each of the four commands on as the same class.
  GPrinter bare(&kJobStage);
  for (GCommand* command : std::initializer_list<GCommand*>{NewStart(), new GPageStart(JobSettings(256)),
                                                           new GPageEnd(JobSettings(256)), new GDocumentEnd}) {
    GCountedPtr out = bare.Send(command);
    ASSERT_NE(CommandOf(out), nullptr);
    EXPECT_EQ(CommandOf(out)->ClassId(), command->ClassId());
  }
  // The childless printer's job leaves no channel behind.
  EXPECT_EQ(TestChannel::live, 0);
  printer.Send(NewStart());
  // Removing the generator inside a document leaves only the PJL stage: the page start still
  // passes, and the abort still deletes the channel.
  delete printer.RemoveChild(generator);
  GCountedPtr out = printer.Send(new GPageStart(JobSettings(256)));
  EXPECT_EQ(CommandOf(out)->ClassId(), GPageStartClassId);
  printer.Send(new GJobAbort);
  EXPECT_EQ(TestChannel::live, 0);
}

TEST_F(PrinterJobTest, ASecondJobAfterARebuildGetsAFreshChannelAndEveryStage) {
  // Deactivated at the first document start, the PJL stage misses that job's end and is still
  // inactive after it.
  pjl->leaveAtStart = true;  // takes part in the first job only up to its start
  printer.Send(NewStart());
  printer.Send(new GDocumentEnd);
  EXPECT_FALSE(pjl->IsActive());
  // The rebuild makes the stage active again and keeps it on the printer's shared state.
  printer.RebuildCurrentState();
  EXPECT_TRUE(pjl->IsActive());
  EXPECT_EQ(pjl->GetCurrentState(), printer.GetCurrentState()) << "still one shared state";
  pjl->leaveAtStart = false;
  g_log.clear();
  printer.Send(NewStart());
  EXPECT_EQ(TestChannel::live, 1);
  printer.Send(new GDocumentEnd);
  EXPECT_EQ(TestChannel::live, 0);
  // A full second job in which the PJL stage is back in its place: before the generator at the
  // start, after it at the end.
  const Log expected = {"pjl:DocumentStart", "gen:DocumentStart", "gen:DocumentEnd", "pjl:DocumentEnd"};
  EXPECT_EQ(g_log, expected);
}

// ---- Peripheral composites ----

class CompositeJobTest : public ::testing::Test {
 protected:
  // g_log is global, so it is cleared both before and after each test.
  void SetUp() override { g_log.clear(); }
  void TearDown() override { g_log.clear(); }
};

TEST_F(CompositeJobTest, OnlyTheChildrenThatTookTheDocumentStartSeeTheJob) {
  GPeripheralComposite composite(&kJobStage);
  auto* a = new LoggingPeripheral("a", &kJobStage);
  auto* b = new LoggingPeripheral("b", &kJobStage);
  auto* c = new LoggingPeripheral("c", &kJobStage);
  // b logs its document start and then deactivates, so the active list holds a and c, in child
  // order.
  b->leaveAtStart = true;
  composite.AddChild(a);
  composite.AddChild(b);
  composite.AddChild(c);
  composite.Send(NewStart());
  ASSERT_EQ(composite.ActiveCount(), 2u);
  EXPECT_EQ(composite.ActiveAt(0), a);
  EXPECT_EQ(composite.ActiveAt(1), c);
  composite.Send(new GPageStart);
  composite.Send(new GDocumentEnd);
  EXPECT_EQ(composite.ActiveCount(), 0u) << "emptied at the document end";
  const Log expected = {"a:DocumentStart", "b:DocumentStart", "c:DocumentStart", "a:PageStart",
                        "c:PageStart",     "a:DocumentEnd",   "c:DocumentEnd"};
  EXPECT_EQ(g_log, expected);

  // All children leave: commands pass unchanged and no effects are reported.
  a->RebuildCurrentState();
  // Now a and c leave at the start as well, with b still set, so the next start leaves the active
  // list empty.
  a->leaveAtStart = true;
  c->leaveAtStart = true;
  composite.Send(NewStart());
  EXPECT_EQ(composite.ActiveCount(), 0u);
  EXPECT_EQ(composite.GetEffectFlags(), 0);
  GPageStart* page = new GPageStart;
  GCountedPtr out = composite.Send(page);
  EXPECT_EQ(out.Pointee(), page);
  // A rebuild brings every child back.
  composite.RebuildCurrentState();
  for (size_t i = 0; i < composite.ChildCount(); ++i) EXPECT_TRUE(composite.ChildAt(i)->IsActive()) << i;
}

// A stage that swallows or fails every page start.
class SwallowingPeripheral : public LoggingPeripheral {
 public:
  // Page starts never reach the base Filter, so they are never logged. Every other command goes
  // through the base.
  SwallowingPeripheral(const char* name, GCommand* (*answer)(GCommand*))
      : LoggingPeripheral(name, &kJobStage), answer_(answer) {}
  GCountedPtr Filter(GCommand* command) override {
    if (command->ClassId() == GPageStartClassId) {
      // held keeps the command alive while answer_ builds a reply that may refer to it, and
      // releases it when Filter returns.
      GCountedPtr held(command);
      return GCountedPtr(answer_(command));
    }
    return LoggingPeripheral::Filter(command);
  }

 private:
  GCommand* (*answer_)(GCommand*);
};

// Each answer is tried with a fresh composite, so the first child's reply decides alone whether
// the second child is reached.
TEST_F(CompositeJobTest, ANoOpOrErrorAnswerEndsTheWalkAtTheChildThatGaveIt) {
  struct Case {
    const char* name;
    GCommand* (*answer)(GCommand*);
    RWClassID expected;
  } cases[] = {
      {"no-op", [](GCommand*) -> GCommand* { return new GNoCommand; }, GNoCommandClassId},
      {"error", [](GCommand* c) -> GCommand* { return new GErrorCommand(7, c); }, GErrorCommandClassId},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    g_log.clear();
    GPeripheralComposite composite(&kJobStage);
    composite.AddChild(new SwallowingPeripheral("first", test.answer));
    composite.AddChild(new LoggingPeripheral("second", &kJobStage));
    composite.Send(NewStart());
    GCountedPtr out = composite.Send(new GPageStart);
    EXPECT_EQ(CommandOf(out)->ClassId(), test.expected);
    EXPECT_EQ((Log{"first:DocumentStart", "second:DocumentStart"}), g_log) << "second never saw the page";
    composite.Send(new GDocumentEnd);
  }
}

// Document boundaries nested in a command composite are still found: the start fills the active
// list and the end empties it.
TEST_F(CompositeJobTest, ADocumentStartInsideACommandCompositeStillStartsTheJob) {
  GPeripheralComposite composite(&kJobStage);
  composite.AddChild(new LoggingPeripheral("a", &kJobStage));
  auto* batch = new GCommandComposite;
  batch->AddChild(NewStart());
  batch->AddChild(new GPageStart);
  composite.Send(batch);
  EXPECT_EQ(composite.ActiveCount(), 1u);
  EXPECT_EQ((Log{"a:DocumentStart", "a:PageStart"}), g_log);
  auto* end = new GCommandComposite;
  end->AddChild(new GPageEnd);
  end->AddChild(new GDocumentEnd);
  composite.Send(end);
  EXPECT_EQ(composite.ActiveCount(), 0u);
}

// A stage that takes another child out of the composite when it sees a page.
class RemovingPeripheral : public LoggingPeripheral {
 public:
  // On its first page start the stage removes the victim from the owner and deletes it, then
  // clears victim_, so later page starts remove nothing.
  RemovingPeripheral(GPeripheralComposite* owner, GPeripheral* victim)
      : LoggingPeripheral("remover", &kJobStage), owner_(owner), victim_(victim) {}
  int16_t PageStart(GPageStart* command) override {
    if (victim_ != nullptr) delete owner_->RemoveChild(victim_);
    victim_ = nullptr;
    return LoggingPeripheral::PageStart(command);
  }

 private:
  GPeripheralComposite* owner_;
  GPeripheral* victim_;
};

// The remover comes first, so the victim is taken out while the composite is still walking the
// page start; the next page end reaches last but not the victim.
TEST_F(CompositeJobTest, AChildRemovedDuringAWalkIsNotReachedAfterward) {
  GPeripheralComposite composite(&kJobStage);
  auto* victim = new LoggingPeripheral("victim", &kJobStage);
  composite.AddChild(new RemovingPeripheral(&composite, victim));
  composite.AddChild(victim);
  composite.AddChild(new LoggingPeripheral("last", &kJobStage));
  composite.Send(NewStart());
  g_log.clear();
  composite.Send(new GPageStart);  // the victim goes while the walk is under way
  composite.Send(new GPageEnd);
  EXPECT_EQ(composite.ChildCount(), 2u);
  // An active count of 2 shows that the removed child also left the active list.
  EXPECT_EQ(composite.ActiveCount(), 2u);
  for (const std::string& entry : g_log) EXPECT_NE(entry, "victim:PageEnd");
  EXPECT_NE(std::find(g_log.begin(), g_log.end(), "last:PageEnd"), g_log.end());
}

TEST_F(CompositeJobTest, TheConfigurationIsTheOwnOneFollowedByTheChildrens) {
  auto* given = new GConfiguration(198);
  using GFeatureIds::kProductModelNumber;
  given->AddChild(new GStringAttribute("Model 7", &kProductModelNumber));
  // The third argument is the given configuration; the composite's derived configuration holds it
  // first, then one entry for each child.
  GPeripheralComposite composite("Stage", nullptr, given, &kJobStage, 0, 6, 2);
  auto* child = new LoggingPeripheral("child", &kJobStage);
  composite.AddChild(child);
  GConfiguration* derived = composite.GetConfiguration();
  ASSERT_EQ(derived->GetEntryCount(), 2);
  EXPECT_EQ(derived->Children().Data()[0].Pointee(), given) << "what was given is kept";
  EXPECT_EQ(derived->Children().Data()[1].Pointee(), child->GetConfiguration());
  EXPECT_NE(composite.FindById(kJobStage), nullptr);
  // Removing the child drops its entry, leaving only the given configuration.
  delete composite.RemoveChild(child);
  EXPECT_EQ(composite.GetConfiguration()->GetEntryCount(), 1);
  // ResetConfiguration hands the old configuration to the caller, who must delete it; the
  // unique_ptr does that here.
  std::unique_ptr<GConfiguration> old(composite.ResetConfiguration());
  // A copy: the derived configuration still held the old one.
  ASSERT_NE(old, nullptr);
  EXPECT_NE(old->FindById(kProductModelNumber), nullptr);
  EXPECT_EQ(composite.GetConfiguration()->GetEntryCount(), 1);
}

// Reports no scaling support and the page-reordering effect. SupportsScaling looks at every child,
// but effect flags count only active children.
class NoScaling : public LoggingPeripheral {
 public:
  NoScaling() : LoggingPeripheral("fixed", &kJobStage) {}
  int SupportsScaling() override { return 0; }
  int GetEffectFlags() override { return kEffectReordersPages; }
};

TEST_F(CompositeJobTest, ScalingNeedsEveryChildAndEffectsComeFromTheActiveOnes) {
  GPeripheralComposite composite(&kJobStage);
  composite.AddChild(new LoggingPeripheral("a", &kJobStage));
  EXPECT_EQ(composite.SupportsScaling(), 1);
  auto* fixed = new NoScaling;
  composite.AddChild(fixed);
  EXPECT_EQ(composite.SupportsScaling(), 0);
  EXPECT_EQ(composite.GetEffectFlags(), 0) << "no job, no active child";
  composite.Send(NewStart());
  EXPECT_EQ(composite.GetEffectFlags(), kEffectReordersPages);
  composite.Send(new GJobAbort);
  EXPECT_EQ(composite.ActiveCount(), 0u);
}

// A stage with a fixed scale that counts how often it is asked.
class ScalingStage : public LoggingPeripheral {
 public:
  // Returns a fixed scale, and records how often it was asked and the last page number it was
  // given.
  ScalingStage(const char* name, GRealPair scale) : LoggingPeripheral(name, &kJobStage), scale_(scale) {}
  GRealPair GetScale(GState*, GState*, int32_t page, int32_t* code) override {
    ++asked;
    lastPage = page;
    // Every call sets the shared code to 3.
    if (code != nullptr) *code = 3;
    return scale_;
  }
  int asked = 0;
  int32_t lastPage = 0;

 private:
  GRealPair scale_;
};

// The scale is multiplied component by component over the active children: half times same gives
// 0.5*0.5 = 0.25 and 2.0*0.5 = 1.0. With no active child the result is 1,1 and no child is asked.
TEST_F(CompositeJobTest, TheScaleIsTheProductOfTheActiveChildrenAndStopsAtZero) {
  GPeripheralComposite composite(&kJobStage);
  auto* half = new ScalingStage("half", GRealPair(0.5f, 2.0f));
  auto* zero = new ScalingStage("zero", GRealPair(0.0f, 0.0f));
  auto* late = new ScalingStage("late", GRealPair(3.0f, 3.0f));
  composite.AddChild(half);
  composite.AddChild(new ScalingStage("same", GRealPair(0.5f, 0.5f)));
  int32_t code = 0;
  EXPECT_EQ(composite.GetScale(nullptr, nullptr, 1, &code), GRealPair(1.0f, 1.0f)) << "no active child";
  EXPECT_EQ(half->asked, 0);
  composite.Send(NewStart());
  EXPECT_EQ(composite.GetScale(nullptr, nullptr, 4, &code), GRealPair(0.25f, 1.0f));
  EXPECT_EQ(half->lastPage, 4) << "the arguments are passed on";
  EXPECT_EQ(code, 3) << "the code is shared between the children";
  composite.Send(new GJobAbort);

  // Order is now half, same, zero, late. After zero both components are 0, so late is never asked.
  composite.AddChild(zero);
  composite.AddChild(late);
  composite.Send(NewStart());
  EXPECT_EQ(composite.GetScale(nullptr, nullptr, 1, &code), GRealPair(0.0f, 0.0f));
  EXPECT_EQ(late->asked, 0) << "the walk ends once both components are zero";
  composite.Send(new GJobAbort);
}

// The printer answers with its generator child's scale, which here is the 0.5,0.5 of the
// composite's one active stage.
TEST_F(CompositeJobTest, ThePrinterAsksItsGeneratorForTheScale) {
  GPrinter printer(&GFeatureIds::kDeviceEntry);
  auto* generator = new GPeripheralComposite(&GFeatureIds::kGeneratorPeripheral);
  generator->AddChild(new ScalingStage("fit", GRealPair(0.5f, 0.5f)));
  printer.AddChild(generator);
  // The start goes straight to the generator composite, so its stage becomes active without the
  // printer opening a channel.
  generator->Send(NewStart());
  int32_t code = 0;
  EXPECT_EQ(printer.GetScale(nullptr, nullptr, 1, &code), GRealPair(0.5f, 0.5f));
}

}  // namespace
