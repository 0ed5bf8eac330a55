// The job and page commands: their kinds, the settings they accept, the
// output channel a document command carries, their equality, their stored
// forms (every registered print-path class has a store-size sample), and
// a job flowing through a small chain of peripherals.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/GErrorCommand.h"
#include "model/GOutputChannel.h"
#include "model/GPassThroughCommand.h"
#include "model/GState.h"
#include "model/GValueAttribute.h"
#include "model/GDownloadHeaderCommand.h"
#include "printpath/filters/GAAFilter1.h"
#include "printpath/filters/GBackCoverFilter.h"
#include "printpath/GCommandCompositeOnDisk.h"
#include "printpath/filters/GCopyPageFilter.h"
#include "printpath/filters/GLetterheadFilter.h"
#include "printpath/filters/GManualDuplexFilter.h"
#include "printpath/filters/GReverseFilter.h"
#include "printpath/filters/GWatermarkFilter.h"
#include "printpath/filters/GBookletFilter.h"
#include "printpath/filters/GEmulateMarginsFilter.h"
#include "printpath/filters/GFitToSizeFilter.h"
#include "printpath/filters/GNupFilter.h"
#include "printpath/filters/GReducingFilter.h"
#include "printpath/filters/GScalePageFilter.h"
#include "printpath/filters/GSymetricalDuplexFilter.h"
#include "printpath/filters/GTintwrightFilter.h"
#include "printpath/GDocumentBreak.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GJobAbort.h"
#include "printpath/GNoCommand.h"
#include "printpath/GPageCommand.h"
#include "printpath/GPeripheralComposite.h"
#include "printpath/GPeripheralProxy.h"
#include "printpath/GPrinter.h"
#include "printpath/PrintPathClasses.h"
#include "support/shared/ModelRoundTrip.h"
#include "support/shared/RecordingPeripheral.h"
#include "support/shared/DriverServerTestSupport.h"
#include "w32test/Testing.h"

namespace {

using qvtest::RecordingPeripheral;
using Ops = std::vector<std::string>;

// Serves as the id of the copies value inside Settings and as the id pointer handed to several
// constructors in Samples.
const int32_t kJobCommandsCopies = 5;

// Returns a new state with the given id holding the value 2. Page and document commands replace
// that id with their own, 256 and 246, as the next tests show.
GState* Settings(int32_t id) {
  auto* settings = new GState(&id);
  settings->AddChild(new GValueAttribute(2, &kJobCommandsCopies));
  return settings;
}

// Counts how many channels are alive, so a test can tell whether destroying a command also
// destroyed its channel. Write always reports 0 and IsReady always reports 1.
class CountedChannel : public GOutputChannel {
 public:
  static inline int live = 0;
  CountedChannel() : GOutputChannel(RWWString(u"LPT1:")) { ++live; }
  ~CountedChannel() override { --live; }
  int16_t Write(const uint8_t*, uint32_t, uint32_t*) override { return 0; }
  int IsReady() override { return 1; }
};

class JobCommandsTest : public ::testing::Test {
 protected:
  // Each test starts from a reset w32test state.
  void SetUp() override { w32test::Reset(); }
};

TEST_F(JobCommandsTest, EachCommandAnswersTheKindTestForItsOwnLine) {
  // These are the class ids every command is probed against. Ids 601 and 751 hold for all of the
  // cases, 704 for the document pair and 708 for the page pair.
  const std::set<RWClassID> all = {601, 704, 705, 706, 708, 709, 710, 712, 713, 714, 715, 718, 751};
  struct Case {
    std::shared_ptr<GCommand> command;
    std::set<RWClassID> kinds;
  };
  const Case cases[] = {
      {std::make_shared<GDocumentStart>(), {705, 704, 601, 751}},
      {std::make_shared<GDocumentEnd>(), {706, 704, 601, 751}},
      {std::make_shared<GPageStart>(), {709, 708, 601, 751}},
      {std::make_shared<GPageEnd>(), {710, 708, 601, 751}},
      {std::make_shared<GJobAbort>(), {713, 601, 751}},
      {std::make_shared<GErrorCommand>(1, nullptr), {714, 601, 751}},
      {std::make_shared<GNoCommand>(), {715, 601, 751}},
      {std::make_shared<GNullCommand>(), {712, 601, 751}},
      {std::make_shared<GDocumentBreak>(), {718, 601, 751}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command->ClassId());
    // The check runs both ways: every id in a case's set must be a base, and every id outside it
    // must not be.
    for (RWClassID id : all) EXPECT_EQ(c.command->DerivesFrom(id) != 0, c.kinds.count(id) == 1) << id;
  }
}

TEST_F(JobCommandsTest, DocumentAndPageCommandsTakeOnlyStatesAndStampThem) {
  GPageStart page(Settings(3));
  EXPECT_EQ(page.GetSettings()->FeatureId(), 256);
  GState* held = page.GetSettings();
  page.SetSettings(new GValueAttribute(1, &kJobCommandsCopies));  // not a state: destroyed, the old settings stay
  EXPECT_EQ(page.GetSettings(), held);
  // A state of any id is accepted and restamped to 256.
  page.SetSettings(Settings(17));
  EXPECT_EQ(page.GetSettings()->FeatureId(), 256);
  EXPECT_EQ(GPageEnd().GetSettings()->FeatureId(), 256) << "fresh settings without any given";

  GDocumentStart start(RWWString(u"Report"), RWCString("report"), RWWString(u"LPT1:"), nullptr, Settings(9));
  EXPECT_EQ(start.GetSettings()->FeatureId(), 246);
  start.SetSettings(new GPageStart);  // a command is no settings
  EXPECT_EQ(start.GetSettings()->FeatureId(), 246);
  EXPECT_EQ(GDocumentEnd().GetSettings()->FeatureId(), 246);

  GNoCommand none;
  none.SetSettings(Settings(256));  // destroyed
  // Handing settings in through a counted pointer is refused in the same way as SetSettings.
  none.AssignSettings(GCountedPtr(Settings(256)));
  EXPECT_EQ(none.GetSettings(), nullptr) << "a no-op command never carries settings";
  GJobAbort abort;
  abort.SetSettings(Settings(4));
  EXPECT_EQ(abort.GetSettings()->FeatureId(), 4) << "other commands keep any state as it is";
}

TEST_F(JobCommandsTest, TheCarriedChannelSurvivesCopiesAndIsNeverDeletedByACommand) {
  CountedChannel::live = 0;
  auto first = std::make_unique<CountedChannel>();
  auto second = std::make_unique<CountedChannel>();
  {
    GDocumentStart start;
    start.SetOutputChannel(first.get());
    // The clone refers to the same channel object, not to a copy of it.
    std::unique_ptr<GDocumentStart> copy(start.Clone());
    EXPECT_EQ(copy->GetOutputChannel(), first.get());
    // Another channel in its place: the first one belongs to whoever
    // opened it and stays.
    start.SetOutputChannel(second.get());
    // Both channels are still alive after the replacement, so setting a new channel did not delete
    // the old one.
    EXPECT_EQ(CountedChannel::live, 2);
    EXPECT_EQ(copy->GetOutputChannel(), first.get());
  }
  EXPECT_EQ(CountedChannel::live, 2) << "destroying the commands deleted no channel";
}

TEST_F(JobCommandsTest, EqualityFollowsEachCommandsOwnRule) {
  // Two distinct, aligned static buffers give two different instance pointers for the comparisons
  // below.
  alignas(16) static char a[64];
  alignas(16) static char b[64];
  auto* one = reinterpret_cast<GDriverInstance*>(a);
  auto* two = reinterpret_cast<GDriverInstance*>(b);
  // Every start shares this one settings state, so only the instance or the document name differs
  // between the compared commands.
  GCountedPtr settings(Settings(246));
  auto start = [&](GDriverInstance* instance, const char16_t* document) {
    return std::make_unique<GDocumentStart>(RWWString(document), RWCString(), RWWString(u"LPT1:"), instance,
                                            static_cast<GState*>(settings.Pointee()));
  };
  EXPECT_TRUE(start(one, u"A")->Matches(start(one, u"A").get()));
  EXPECT_FALSE(start(one, u"A")->Matches(start(two, u"A").get())) << "different instances";
  EXPECT_FALSE(start(one, u"A")->Matches(start(one, u"B").get())) << "different documents";
  EXPECT_FALSE(GDocumentEnd().Matches(start(nullptr, u"").get())) << "different classes";

  GCountedPtr x(new GJobAbort);
  GCountedPtr y(new GJobAbort);
  // e1 and e3 share both the status and the failed command. e2 has another command with the same
  // status, and e4 has another status, so each of those differs from e1 in exactly one field.
  GErrorCommand e1(5, CommandOf(x));
  GErrorCommand e2(5, CommandOf(y));
  GErrorCommand e3(5, CommandOf(x));
  GErrorCommand e4(6, CommandOf(x));
  EXPECT_TRUE(e1.Matches(&e1));
  EXPECT_FALSE(e1.Matches(&e2)) << "the same status, but another failed command";
  EXPECT_TRUE(e1.Matches(&e3));
  EXPECT_FALSE(e1.Matches(&e4));
  EXPECT_TRUE(GPageStart().Matches(std::make_unique<GPageStart>().get()));
  EXPECT_FALSE(GPageStart().Matches(std::make_unique<GPageEnd>().get()));
  EXPECT_TRUE(GNullCommand().Matches(std::make_unique<GNullCommand>().get()));
}

// A sample of each registered print-path class.
std::vector<std::function<MPersistentObject*()>> Samples() {
  // Holds one factory per registered print-path class. The round-trip test fails for any registry
  // entry without one here.
  return {
      [] { return new GPeripheralComposite; },
      [] { return new GPrinter(RWCString("Printer"), nullptr, nullptr, &kJobCommandsCopies); },
      [] {
        auto* start = new GDocumentStart(RWWString(u"Quarterly report"), RWCString("report"),
                                         RWWString(u"\\\\server\\queue"), nullptr, Settings(246));
        return start;
      },
      [] { return new GDocumentEnd; },
      [] { return new GPageStart(Settings(256), &kJobCommandsCopies); },
      [] { return new GPageEnd; },
      [] { return new GJobAbort(&kJobCommandsCopies); },
      [] { return new GNoCommand; },
      [] { return new GDocumentBreak(&kJobCommandsCopies); },
      [] {
        // The spool directory must exist before the on-disk composite creates its file. Closing it
        // after adding a child and settings makes the stored form cover the finished spool.
        w32test::MakeDirectories(u"C:\\Spool");
        auto* spool = new GCommandCompositeOnDisk(RWWString(u"C:\\Spool\\sample.spl"), 0, &kJobCommandsCopies);
        spool->AddChildHandle(GCountedRef(new GDownloadHeaderCommand(19, nullptr)));
        spool->SetSettings(Settings(3));
        spool->Close();
        return spool;
      },
      [] {
        auto* null = new GNullCommand;
        null->SetSettings(Settings(3));
        return null;
      },
      // A proxy whose module is not there holds no add-on.
      [] { return new GPeripheralProxy(RWWString(u"absent.dll"), kAddOnPcl, kAddOnsPerCommand); },
      [] { return new GCopyPageFilter(&kJobCommandsCopies); },
      [] {
        auto* duplex = new GManualDuplexFilter(&kJobCommandsCopies);
        duplex->SetFixedTray(-3);  // the stored tray comes back as it was
        return duplex;
      },
      [] { return new GReverseFilter(&kJobCommandsCopies); },
      [] { return new GLetterheadFilter(&kJobCommandsCopies); },
      [] { return new GBackCoverFilter(&kJobCommandsCopies); },
      [] { return new GAAFilter1; },
      [] { return new GAAFilter2; },
      [] { return new GWatermarkFilter(&kJobCommandsCopies); },
      [] { return new GNupFilter; },
      [] { return new GScalePageFilter; },
      [] { return new GBookletFilter; },
      [] { return new GFitToSizeFilter; },
      [] { return new GSymetricalDuplexFilter; },
      [] { return new GEmulateMarginsFilter; },
      [] { return new GTintwrightFilter(GTintwrightFilter::kEnhanced); },
      [] { return new GReducingFilter; },
  };
}

TEST_F(JobCommandsTest, EveryRegisteredClassRoundTripsAndPredictsItsStoredSize) {
  std::set<RWClassID> sampled;
  for (const auto& make : Samples()) {
    std::unique_ptr<MPersistentObject> object(make());
    SCOPED_TRACE(object->ClassId());
    // The size a class predicts for its stored form must equal what it actually writes.
    qvtest::ExpectStoredByteCountIsWritten(*object);
    // A restored on-disk composite comes back open on the file, so it never
    // matches its closed source; its own tests check what it reads back.
    if (object->ClassId() != GCommandCompositeOnDiskClassId) qvtest::ExpectRoundTripsInAllForms(*object);
    sampled.insert(object->ClassId());
  }
  // Every class in the registry must have appeared among the samples.
  unsigned count = 0;
  const ModelClassEntry* classes = PrintPathClasses(&count);
  for (unsigned i = 0; i < count; ++i)
    EXPECT_EQ(sampled.count(classes[i].id), 1u) << classes[i].name << " has no store-size sample";
}

TEST_F(JobCommandsTest, DamagedStoredJobCommandsFailWithoutACrash) {
  GDocumentStart start(RWWString(u"Doc"), RWCString(), RWWString(u"LPT1:"), nullptr, Settings(246));
  GPageEnd end(Settings(256));
  for (const MPersistentObject* object :
       {static_cast<const MPersistentObject*>(&start), static_cast<const MPersistentObject*>(&end)}) {
    const std::string whole = qvtest::SaveInForm(object, qvtest::ModelForm::kFile);
    // Every truncated prefix, including the empty one, must either fail or give no object.
    // Deleting a null read.object does nothing.
    for (size_t n = 0; n < whole.size(); ++n) {
      qvtest::ModelRead read = qvtest::RestoreFromForm(whole.substr(0, n), qvtest::ModelForm::kFile);
      EXPECT_TRUE(read.failed || read.object == nullptr) << n;
      delete read.object;
    }
  }
  // A document name that claims more characters than follow.
  std::string bytes = qvtest::SaveInForm(&start, qvtest::ModelForm::kFile);
  const size_t nameAt = 4 + 2 + 12 + 4;
  // Skip the settings object to the document command's version and name.
  const std::string settingsBytes = qvtest::SaveInForm(start.GetSettings(), qvtest::ModelForm::kFile);
  // The assertion that follows relies on this offset landing on the low byte of the name's length,
  // which is 3 for "Doc". Writing 0x7F three bytes later raises that count to 0x7F000003, far more
  // characters than the stream holds.
  const size_t lengthAt = nameAt + (settingsBytes.size() - 4) + 4;
  ASSERT_EQ(static_cast<uint8_t>(bytes[lengthAt]), 3);
  bytes[lengthAt + 3] = '\x7F';
  qvtest::ModelRead read = qvtest::RestoreFromForm(bytes, qvtest::ModelForm::kFile);
  // A restore that fails, gives nothing, or yields a name shorter than the inflated count all
  // pass. What must not happen is a name of the claimed length.
  EXPECT_TRUE(read.failed || read.object == nullptr || static_cast<GDocumentStart*>(read.object)
                                                               ->GetDocumentName()
                                                               .Length() < 0x7F000000u);
  delete read.object;
}

// ---- A job through a chain of peripherals ----

TEST_F(JobCommandsTest, AJobFlowsThroughAChainAndEachStageFollowsItsBoundaries) {
  RecordingPeripheral first;
  RecordingPeripheral second;
  // Each command goes to the first stage, and whatever the first stage returns goes to the second.
  auto through = [&](GCommand* command) { return second.Send(CommandOf(first.Send(command))); };
  static const uint8_t kBytes[] = {'@', 'P', 'J', 'L'};

  through(new GDocumentStart(RWWString(u"Doc"), RWCString("doc"), RWWString(u"LPT1:"), nullptr, Settings(246)));
  EXPECT_TRUE(first.IsInDocument());
  EXPECT_TRUE(second.IsInDocument());
  EXPECT_NE(first.GetCurrentState()->FindById(246), nullptr) << "job settings in the job section";
  through(new GPageStart(Settings(256)));
  EXPECT_TRUE(second.IsInPage());
  through(new GPassThroughCommand(kBytes, 4, 767, nullptr));
  // The null command leaves no operation in the recording, since the expected list below has no
  // entry for it. The no-op command comes out of the chain with its class unchanged.
  through(new GNullCommand);
  GCountedPtr none = through(new GNoCommand);
  EXPECT_EQ(CommandOf(none)->ClassId(), GNoCommandClassId);
  through(new GPageEnd);
  EXPECT_TRUE(second.IsInDocument());
  through(new GDocumentBreak);
  EXPECT_TRUE(second.IsInDocument()) << "a break is no document end for the base";
  through(new GDocumentEnd);
  // After the document end, the second stage's mode is back to 0.
  EXPECT_EQ(second.GetMode(), 0);
  // The command operations in job order; the settings went out before the
  // first command that brought them.
  const Ops expected = {"DocumentStart", "PageStart", "PassThrough", "PageEnd", "DocumentBreak", "DocumentEnd"};
  // SetValue entries are left out before comparing the command order. The first recorded operation
  // must still be a SetValue, because the settings reach a stage before the first command that
  // brought them.
  for (const RecordingPeripheral* stage : {&first, &second}) {
    Ops commands;
    for (const std::string& op : stage->Operations())
      if (op != "SetValue") commands.push_back(op);
    EXPECT_EQ(commands, expected);
    ASSERT_FALSE(stage->Operations().empty());
    EXPECT_EQ(stage->Operations().front(), "SetValue");
  }

  // A stage that refuses the page start sends an error on; the next stage
  // neither sees the page start nor enters the page.
  first.Clear();
  second.Clear();
  // From here on, the first stage fails a page start with status 1.
  first.SetResult("PageStart", 1);
  GCountedPtr out = through(new GPageStart);
  auto* error = dynamic_cast<GErrorCommand*>(out.Pointee());
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetStatus(), 1);
  ASSERT_NE(error->GetFailedCommand(), nullptr);
  EXPECT_EQ(error->GetFailedCommand()->ClassId(), GPageStartClassId);
  // The second stage recorded nothing, so the error command it received was not recorded as a page
  // start.
  EXPECT_TRUE(second.Operations().empty());
  EXPECT_FALSE(second.IsInPage());

  // Commands refuse to dispatch without a peripheral.
  EXPECT_EQ(GPageStart().Dispatch(nullptr), GCommand::kNoReceiver);
  EXPECT_EQ(GDocumentEnd().Dispatch(nullptr), GCommand::kNoReceiver);
  EXPECT_EQ(GJobAbort().Dispatch(nullptr), GCommand::kNoReceiver);
  // The no-op and null commands return 0 even when there is no receiver.
  EXPECT_EQ(GNoCommand().Dispatch(nullptr), 0);
  EXPECT_EQ(GNullCommand().Dispatch(nullptr), 0);
}

// ---- The print-side instance of a document start ----

class DocumentStartInstanceTest : public qvtest::DriverServerTest {};

TEST_F(DocumentStartInstanceTest, ARestoredStartRefersToTheLiveInstanceUnderItsHandle) {
  int handle = 0;
  ASSERT_NE(server->OpenRenderInstance(Key(u"A", u"Quarrin"), &handle), nullptr);
  GDriverInstance* instance = server->FindRenderDriverInstance(handle);
  ASSERT_NE(instance, nullptr);
  // A handle that was never opened finds no instance.
  EXPECT_EQ(server->FindRenderDriverInstance(handle + 1000), nullptr);

  GDocumentStart start(RWWString(u"Doc"), RWCString("job"), RWWString(u"LPT1:"), instance, nullptr);
  qvtest::ExpectStoredByteCountIsWritten(start);
  // The portable text form is saved once and restored twice, with the instance open and then after
  // it is closed.
  const std::string bytes = qvtest::SaveInForm(&start, qvtest::ModelForm::kPortableText);
  {
    qvtest::ModelRead read = qvtest::RestoreFromForm(bytes, qvtest::ModelForm::kPortableText);
    std::unique_ptr<MPersistentObject> object(read.object);
    auto* restored = dynamic_cast<GDocumentStart*>(object.get());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetDriverInstance(), instance);
    EXPECT_TRUE(restored->GetJobText().IsEmpty()) << "the job text is not stored";
    // The restored start still matches even though its job text is empty and the original's is
    // "job", so the job text plays no part in Matches.
    EXPECT_TRUE(restored->Matches(&start));
  }
  // Once the instance is gone, the same bytes give a start without one.
  server->CloseRenderInstance(handle);
  // The instance is closed and the caches dropped, so restoring from the same bytes can no longer
  // find anything under the stored handle.
  server->DropCaches();
  qvtest::ModelRead read = qvtest::RestoreFromForm(bytes, qvtest::ModelForm::kPortableText);
  std::unique_ptr<MPersistentObject> object(read.object);
  auto* restored = dynamic_cast<GDocumentStart*>(object.get());
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->GetDriverInstance(), nullptr);
}

}  // namespace
