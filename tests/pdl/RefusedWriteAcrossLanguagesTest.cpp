// A job whose spooler refuses a write, in every printer language: the
// generator stops writing at the first refused write and answers its
// status once, so the job must learn of it from the command that met it,
// whichever that was: a drawing's settings (a new pen goes out before the
// drawing) or a drawing that sends its path in pieces (a curve's segments
// go out through a second drawing operation). The buffer of the language
// fills at a different byte for each lead-in, so the refused write falls
// on every part of the drawings in turn.
//
// The failure is answered once by the whole print path: the commands a
// front end sends on after it (the rest of the page, the document's end,
// whose job footer meets the refusing spooler again) answer nothing more.
// Printed as a job, the first failure ends it: nothing more goes down the
// print path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/GShapeGraphic.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GPageCommand.h"
#include "printpath/GSpoolerOutputChannel.h"
#include "support/shared/JobDriver.h"
#include "w32test/Testing.h"

namespace {

using qvtest::JobDriver;
using qvtest::PdlLanguage;

std::string CaseName(const ::testing::TestParamInfo<PdlLanguage>& info) { return qvtest::LanguageName(info.param); }

class RefusedWriteTest : public ::testing::TestWithParam<PdlLanguage> {
 protected:
  void SetUp() override { w32test::Reset(); }
  void TearDown() override { w32test::ClearFailures(); }
};

// A curve of `segments` Bezier segments across the page.
GCommand* Curve(int segments, GGraphicBundle* bundle) {
  std::vector<GShortPoint> points{{300, 300}};
  for (int i = 0; i < segments; ++i) {
    const auto x = static_cast<int16_t>(300 + 40 * i);
    points.push_back({static_cast<int16_t>(x + 10), 200});
    points.push_back({static_cast<int16_t>(x + 30), 400});
    points.push_back({static_cast<int16_t>(x + 40), 300});
  }
  auto* data = new GShortPoint[points.size()];
  std::copy(points.begin(), points.end(), data);
  const GPointList list(data, static_cast<uint32_t>(points.size()), true);
  return new GPolyBezierGraphic(list, bundle, nullptr);
}

// A small box under a pen of its own width: the pen goes out before it.
GCommand* BoxWithNewPen(int i) {
  const auto x = static_cast<int16_t>(300 + 7 * (i % 300));
  return qvtest::JobRectangle(GRect(x, 600, static_cast<int16_t>(x + 50), 650), qvtest::JobBundle(1 + i % 9, -1));
}

struct DrawingKind {
  const char* what;
  GCommand* (*drawing)(int);
};
const DrawingKind kKinds[] = {
    {"curves sent in segments", [](int i) { return Curve(20 + i % 5, qvtest::JobBundle(3, -1)); }},
    {"boxes each under a new pen", &BoxWithNewPen},
};
constexpr int kLeadIns = 24;
constexpr int kDrawings = 300;

// Starts the job and its page, draws the lead-in boxes (sizes that put
// the buffer's end at another byte of the drawings that follow), then lets
// the spooler take nothing more.
void StartRefusingJob(JobDriver& job, int leadIn) {
  ASSERT_EQ(job.StartDocument(), 0);
  ASSERT_EQ(job.StartPage(), 0);
  for (int i = 0; i < leadIn; ++i)
    ASSERT_EQ(job.Draw(qvtest::JobRectangle(GRect(100, 100, static_cast<int16_t>(110 + i), 120),
                                            qvtest::JobBundle(-1, 0))),
              0);
  w32test::FailCall("WritePrinter", ERROR_NOT_ENOUGH_MEMORY, 1000000);
}

TEST_P(RefusedWriteTest, ThePrintPathAnswersARefusedWriteOnceWhicheverCommandMetIt) {
  for (const DrawingKind& kind : kKinds) {
    for (int leadIn = 0; leadIn < kLeadIns; ++leadIn) {
      SCOPED_TRACE(std::string(kind.what) + ", lead-in " + std::to_string(leadIn));
      w32test::Reset();
      JobDriver job(GetParam(), qvtest::JobChannel::kSpooler);
      StartRefusingJob(job, leadIn);
      // Every command goes down the print path, also after the failure.
      std::vector<int16_t> failures;
      int firstFailing = -1;
      for (int i = 0; i <= kDrawings + 1; ++i) {
        GCommand* command = i < kDrawings ? kind.drawing(i) : i == kDrawings ? static_cast<GCommand*>(new GPageEnd)
                                                                                  : new GDocumentEnd;
        if (const int16_t status = job.Send(command); status != 0) {
          if (failures.empty()) firstFailing = i;
          failures.push_back(status);
        }
      }
      // The command that met it answers it (a drawing, or the page or
      // document end whose flush did), and nothing else does.
      EXPECT_EQ(failures, std::vector<int16_t>{GSpoolerOutputChannel::kSpoolerFailed})
          << "first answered by command " << firstFailing;
      w32test::ClearFailures();
    }
  }
}

TEST_P(RefusedWriteTest, AJobEndsAtTheRefusedWriteAndSendsNothingMore) {
  for (const DrawingKind& kind : kKinds) {
    for (int leadIn = 0; leadIn < kLeadIns; leadIn += 5) {
      SCOPED_TRACE(std::string(kind.what) + ", lead-in " + std::to_string(leadIn));
      w32test::Reset();
      JobDriver job(GetParam(), qvtest::JobChannel::kSpooler);
      StartRefusingJob(job, leadIn);
      std::vector<int16_t> answers;
      size_t sentByTheFailure = 0;
      const auto answer = [&](int16_t status) {
        if (status != 0 && sentByTheFailure == 0) sentByTheFailure = job.CommandsSent();
        answers.push_back(status);
      };
      for (int i = 0; i < kDrawings; ++i) answer(job.Draw(kind.drawing(i)));
      answer(job.EndPage());
      answer(job.EndDocument());
      // The command that met the refused write answers it, and so does
      // every verb after it.
      size_t first = 0;
      while (first < answers.size() && answers[first] == 0) ++first;
      ASSERT_LT(first, answers.size()) << "the refused write went unreported";
      for (size_t i = first; i < answers.size(); ++i)
        EXPECT_EQ(answers[i], GSpoolerOutputChannel::kSpoolerFailed) << "verb " << i;
      // Nothing went down the print path after it.
      EXPECT_EQ(job.CommandsSent(), sentByTheFailure);
      EXPECT_EQ(job.Failures(), std::vector<int16_t>{GSpoolerOutputChannel::kSpoolerFailed});
      w32test::ClearFailures();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, RefusedWriteTest, ::testing::ValuesIn(qvtest::kAllLanguages), CaseName);

}  // namespace
