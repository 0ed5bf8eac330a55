// The generator base: its document start takes or opens the job's channel
// and re-arms the printer-memory budget; the budget's arithmetic never
// wraps; the generator queries answer their base values; the output sink
// latches the first failed write and rations its progress ticks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/GConfiguration.h"
#include "model/GDeviceFontListComposite.h"
#include "model/GFeatureIds.h"
#include "model/GRangeAttribute.h"
#include "pdl/GMemoryBudget.h"
#include "pdl/GOutputSink.h"
#include "pdl/pclxl/cheetah.h"
#include "support/shared/GeneratorTestClasses.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GPrinter.h"
#include "support/shared/RecordingChannel.h"

namespace {

using qvtest::RecordingChannel;
using qvtest::RecordingSource;

GCheetah* NewGenerator(GConfiguration* configuration) {
  return new GCheetah(RWCString("PCLXL"), nullptr, configuration, &GFeatureIds::kGeneratorPeripheral, 0, kAddOnNone, kNoAddOns);
}

// Builds a peripheral configuration whose only child is the work-space range attribute, bounded 0
// to 32000, with the caller's value as its current setting; the generator reads it at document
// start.
GConfiguration* WorkSpaceConfiguration(int16_t hundredthsOfMB) {
  auto* configuration = new GConfiguration(GFeatureIds::kPeripheralConfiguration);
  configuration->AddChild(new GRangeAttribute(0, 32000, 1, hundredthsOfMB, &GDriverWorkSpaceSettingId));
  return configuration;
}

// ---- Memory budget ----

struct BudgetCase {
  // One table row: a budget with this limit is first loaded to used, then a single Reserve or
  // Release of n must return result, the room left, and leave usedAfter in use; name becomes the
  // test name.
  const char* name;
  uint32_t limit;
  uint32_t used;  // reached by a first reservation
  bool reserve;   // else release
  uint32_t n;
  uint32_t result;
  uint32_t usedAfter;
};

class MemoryBudgetTest : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(MemoryBudgetTest, ReservesAndReleasesWithoutWrapping) {
  const BudgetCase& c = GetParam();
  GMemoryBudget budget(c.limit);
  budget.Reserve(c.used);
  ASSERT_EQ(budget.GetUsed(), c.used);
  // Both calls report the room left after the change rather than the amount moved, so one result
  // field covers both directions.
  EXPECT_EQ(c.reserve ? budget.Reserve(c.n) : budget.Release(c.n), c.result);
  EXPECT_EQ(budget.GetUsed(), c.usedAfter);
  // Checked as limit minus usedAfter; this cannot wrap because every row keeps usedAfter at or
  // below limit.
  EXPECT_EQ(budget.GetAvailable(), c.limit - c.usedAfter);
}

// TooLargeSaturates clamps 95 plus 10 at the limit of 100 and returns 0 room; ReleaseBeyondUsed
// floors 50 minus 200 at 0 used and returns the full 100.
INSTANTIATE_TEST_SUITE_P(Cases, MemoryBudgetTest,
                         ::testing::Values(BudgetCase{"Fits", 100, 20, true, 30, 50, 50},
                                           BudgetCase{"FillsExactly", 100, 20, true, 80, 0, 100},
                                           BudgetCase{"TooLargeSaturates", 100, 95, true, 10, 0, 100},
                                           BudgetCase{"Releases", 100, 50, false, 20, 70, 30},
                                           BudgetCase{"ReleaseBeyondUsed", 100, 50, false, 200, 100, 0}),
                         [](const ::testing::TestParamInfo<BudgetCase>& info) { return std::string(info.param.name); });

TEST(MemoryBudgetEdgeTest, UsageAboveALoweredLimitLeavesNothingAvailable) {
  GMemoryBudget budget;
  // A default budget has a limit of 1048576 and reports an overhead of 1 KB.
  EXPECT_EQ(budget.GetLimit(), 1048576u);
  EXPECT_EQ(budget.GetOverheadKB(), 1);
  budget.Reserve(1000);
  // Lowering the limit under what is used must not make room appear.
  GMemoryBudget lowered = budget;
  lowered = GMemoryBudget(500);
  lowered.Reserve(500);
  EXPECT_EQ(lowered.GetAvailable(), 0u);
  // With the budget full, a further reservation leaves usage at the limit and reports no room, and
  // a zero release changes nothing.
  EXPECT_EQ(lowered.Reserve(1), 0u);
  EXPECT_EQ(lowered.Release(0), 0u);
  // ResetUsage clears the 1000 reserved earlier and returns the room, which is the whole default
  // limit.
  EXPECT_EQ(budget.ResetUsage(), 1048576u);
  EXPECT_EQ(budget.GetUsed(), 0u);
  // Reset installs a new limit, returns it as the room, and clears usage, so the result compares
  // equal to a freshly built budget.
  EXPECT_EQ(budget.Reset(4096), 4096u);
  EXPECT_TRUE(budget == GMemoryBudget(4096));
}

// ---- Document start ----

class GPdlGeneratorTest : public ::testing::Test {
 protected:
  RecordingSource source;
};

TEST_F(GPdlGeneratorTest, OpensItsOwnChannelAndArmsTheBudgetFromTheWorkSpaceSetting) {
  std::unique_ptr<GCheetah> generator(NewGenerator(WorkSpaceConfiguration(6400)));
  // Usage reserved before the document starts must be wiped by DocumentStart.
  generator->ReserveDeviceMemory(5000);
  GDocumentStart start(RWWString(u"Memo"), RWCString(), RWWString(u"FILE:"), nullptr, nullptr);
  EXPECT_EQ(generator->DocumentStart(&start), 0);
  EXPECT_EQ(generator->GetInDocumentFlag(), 1);
  ASSERT_NE(RecordingSource::last, nullptr);
  // The channel source is asked for the port named in the start command.
  EXPECT_EQ(RecordingSource::port, u"FILE:");
  EXPECT_EQ(generator->GetOutputChannel(), RecordingSource::last);
  EXPECT_EQ(generator->OwnsOutputChannel(), 1);
  EXPECT_EQ(start.GetOutputChannel(), RecordingSource::last) << "handed on to the stages after it";
  EXPECT_EQ(RecordingSource::last->GetState(), GOutputChannel::kOpen);
  EXPECT_EQ(RecordingSource::last->document, u"Memo");
  // The setting of 6400 hundredths gives 6400 × 10485 = 67104000, where 10485 is 1048576 / 100
  // truncated.
  EXPECT_EQ(generator->GetMemoryBudget().GetLimit(), 67104000u);
  EXPECT_EQ(generator->GetMemoryBudget().GetUsed(), 0u);
}

TEST_F(GPdlGeneratorTest, WithoutTheSettingOnlyTheUsageIsCleared) {
  std::unique_ptr<GCheetah> generator(NewGenerator(nullptr));
  generator->GetMemoryBudget().Reset(2000);
  generator->ReserveDeviceMemory(500);
  RecordingChannel carried;
  GDocumentStart start(RWWString(u"Memo"), RWCString(), RWWString(u"LPT1:"), nullptr, nullptr);
  // A start that already carries a channel stops the generator from opening its own.
  start.SetOutputChannel(&carried);
  EXPECT_EQ(generator->DocumentStart(&start), 0);
  EXPECT_EQ(RecordingSource::calls, 0);
  EXPECT_EQ(generator->GetOutputChannel(), &carried);
  EXPECT_EQ(generator->OwnsOutputChannel(), 0);
  // With no configuration, the limit set by Reset survives and only the usage is zeroed.
  EXPECT_EQ(generator->GetMemoryBudget().GetLimit(), 2000u);
  EXPECT_EQ(generator->GetMemoryBudget().GetUsed(), 0u);
  // Detaches the borrowed stack channel from the generator before either goes out of scope.
  generator->DropOutputChannel();
}

TEST_F(GPdlGeneratorTest, AStartWithoutAUsableChannelFails) {
  std::unique_ptr<GCheetah> generator(NewGenerator(nullptr));
  GDocumentStart start(RWWString(u"Memo"), RWCString(), RWWString(u"LPT1:"), nullptr, nullptr);
  RecordingSource::give = false;
  // 601 is the status when no channel can be obtained; the output sink returns the same code for a
  // null channel.
  EXPECT_EQ(generator->DocumentStart(&start), 601);
  RecordingSource::give = true;
  RecordingSource::openStatus = 4;
  // A failed open returns the channel's own status, leaves neither the generator nor the start
  // command holding a channel, and destroys the failed channel, which is why no RecordingChannel
  // is left alive.
  EXPECT_EQ(generator->DocumentStart(&start), 4);
  EXPECT_EQ(generator->GetOutputChannel(), nullptr);
  EXPECT_EQ(start.GetOutputChannel(), nullptr);
  EXPECT_EQ(RecordingChannel::alive, 0);
}

TEST_F(GPdlGeneratorTest, ACopyStartsWithAFreshBudgetAndNoInstance) {
  std::unique_ptr<GCheetah> generator(NewGenerator(WorkSpaceConfiguration(100)));
  GDocumentStart start(RWWString(u"Memo"), RWCString(), RWWString(u"LPT1:"), nullptr, nullptr);
  ASSERT_EQ(generator->DocumentStart(&start), 0);
  generator->ReserveDeviceMemory(10);
  // Copy construction keeps the in-document flag but starts with a default budget and no channel.
  GCheetah copy(*generator);
  EXPECT_TRUE(copy.GetMemoryBudget() == GMemoryBudget());
  EXPECT_EQ(copy.GetInDocumentFlag(), 1);
  EXPECT_EQ(copy.GetOutputChannel(), nullptr);
  GCheetah assigned;
  assigned.GetMemoryBudget().Reset(77);
  assigned = *generator;
  // Assignment, by contrast, leaves the target's own budget in place.
  EXPECT_EQ(assigned.GetMemoryBudget().GetLimit(), 77u) << "assignment keeps the budget";
}

TEST_F(GPdlGeneratorTest, TheDeviceFontListComesFromTheConfiguration) {
  auto* configuration = new GConfiguration(GFeatureIds::kPeripheralConfiguration);
  auto* lists = new GDeviceFontListComposite;
  configuration->AddChild(lists);
  std::unique_ptr<GCheetah> generator(NewGenerator(configuration));
  // A font-list composite found among the configuration's children is handed back as is; a
  // generator without one still gets a separate, non-null list.
  EXPECT_EQ(generator->GetDeviceFontList(), lists);
  GCheetah plain;
  ASSERT_NE(plain.GetDeviceFontList(), nullptr);
  EXPECT_NE(plain.GetDeviceFontList(), lists);
}

TEST_F(GPdlGeneratorTest, TheQueriesAnswerTheirBaseValues) {
  qvtest::QuietCheetah generator;
  const char* text = "left alone";
  EXPECT_EQ(generator.QueryFontHandling(nullptr), 1);
  EXPECT_EQ(generator.QueryTextHandling(nullptr, 0, 0, &text, 0, 400, nullptr), 1);
  // The base text query clears the caller's text pointer while still answering 1.
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(generator.CheckEscapeText(RWCString("\x1b(s3T")), 0);
  const std::vector<std::pair<int16_t, int16_t>> styles = {{1, 0}, {2, 5}, {16, 255}, {0, 255}, {17, 0},
                                                           {-1, 252}, {-32768, 255}};
  // The pairs cover zero, negatives and values above 16 as well as values inside 1 to 16.
  for (const auto& [n, code] : styles) EXPECT_EQ(generator.LookupStyleCode(n), code) << n;
  generator.GetMemoryBudget().Reset(100);
  // Reserve and release report the room left: 100 − 30 = 70, then 70 + 10 = 80.
  EXPECT_EQ(generator.ReserveDeviceMemory(30), 70u);
  EXPECT_EQ(generator.ReleaseDeviceMemory(10), 80u);
  EXPECT_EQ(generator.PageStart(nullptr), 0);
  // Starting a page in the base generator returns 0 but does not mark it as in a page.
  EXPECT_EQ(generator.IsInPage(), 0);
}

// ---- Output sink ----

struct Sink {
  // Cleared after the first failed write; once cleared, later output is dropped.
  int32_t enabled = 1;
  // Holds the first failing status, which each later call returns.
  uint16_t status = 0;
  // Running byte count used to ration progress ticks; the test reads it as 200000 after twenty
  // deliveries of 10000.
  uint32_t tick = 0;
  uint16_t Deliver(GOutputChannel* channel, uint32_t length, int32_t progress = 1) {
    const std::string data(length, 'b');
    // The three fields are handed over together and updated in place; the tests read the changes
    // back from this struct.
    return GOutputSink::Deliver(channel, progress, {enabled, status, tick},
                                reinterpret_cast<const uint8_t*>(data.data()), length);
  }
};

TEST(GOutputSinkTest, TheFirstFailedWriteIsLatchedAndLaterOutputDropped) {
  RecordingChannel channel;
  ASSERT_EQ(channel.Open(RWWString(u"job")), 0);
  ASSERT_EQ(channel.BeginDocument(), 0);
  Sink sink;
  // An empty delivery writes nothing and does not tick.
  EXPECT_EQ(sink.Deliver(&channel, 0), 0);
  EXPECT_EQ(channel.ticks, 0) << "0 bytes: nothing at all";
  EXPECT_EQ(sink.Deliver(&channel, 3), 0);
  channel.writeStatus = 6;
  EXPECT_EQ(sink.Deliver(&channel, 3), 6);
  EXPECT_EQ(sink.enabled, 0);
  channel.writeStatus = 0;
  // After the write status returns to 0, the latched 6 is still returned and the bytes are not
  // written, so the channel keeps only the first three.
  EXPECT_EQ(sink.Deliver(&channel, 3), 6) << "the latched status stays";
  EXPECT_EQ(channel.bytes, "bbb");
}

TEST(GOutputSinkTest, AShortWriteCountsAsAFailure) {
  RecordingChannel channel;
  ASSERT_EQ(channel.Open(RWWString(u"job")), 0);
  ASSERT_EQ(channel.BeginDocument(), 0);
  channel.accept = 2;
  Sink sink;
  // The channel accepts only 2 of 5 bytes, and that short count disables the sink just as an error
  // status does.
  EXPECT_NE(sink.Deliver(&channel, 5), 0);
  EXPECT_EQ(sink.enabled, 0);
  Sink none;
  EXPECT_EQ(none.Deliver(nullptr, 5), 601);
}

TEST(GOutputSinkTest, ProgressTicksEveryCallThenOncePerHundredThousandBytes) {
  RecordingChannel channel;
  ASSERT_EQ(channel.Open(RWWString(u"job")), 0);
  ASSERT_EQ(channel.BeginDocument(), 0);
  Sink sink;
  // Each of the first nine calls ticks, up to 90000 bytes.
  for (int i = 0; i < 9; ++i) sink.Deliver(&channel, 10000);  // 90000 bytes
  EXPECT_EQ(channel.ticks, 9);
  // At 100000 only 10000 bytes have passed since the tick at 90000, so no tick.
  sink.Deliver(&channel, 10000);  // 100000: the last tick was at 90000
  EXPECT_EQ(channel.ticks, 9);
  // The next tick comes once 100000 more bytes have passed, at 190000; by 200000 there has been
  // exactly one more.
  for (int i = 0; i < 10; ++i) sink.Deliver(&channel, 10000);  // 200000
  EXPECT_EQ(channel.ticks, 10) << "once past 190000";
  EXPECT_EQ(sink.tick, 200000u);
  Sink quiet;
  // With the progress flag at 0, the bytes are written but no tick is made.
  quiet.Deliver(&channel, 10, 0);
  EXPECT_EQ(channel.ticks, 10) << "no ticks without the progress flag";
}

}  // namespace
