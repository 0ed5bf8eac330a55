// A job whose spooler refuses a write, in every printer language: the
// generator stops writing at the first refused write and answers its
// status once, so the job must learn of it from the command that met it,
// whichever that was: a drawing's settings (a new pen goes out before the
// drawing) or a drawing that sends its path in pieces (a curve's segments
// go out through a second drawing operation). The buffer of the language
// fills at a different byte for each lead-in, so the refused write falls
// on every part of the drawings in turn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/GShapeGraphic.h"
#include "printpath/GSpoolerOutputChannel.h"
#include "support/JobDriver.h"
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

TEST_P(RefusedWriteTest, TheJobHearsOfARefusedWriteWhicheverCommandMetIt) {
  const struct {
    const char* what;
    GCommand* (*drawing)(int);
  } kinds[] = {
      {"curves sent in segments", [](int i) { return Curve(20 + i % 5, qvtest::JobBundle(3, -1)); }},
      {"boxes each under a new pen", &BoxWithNewPen},
  };
  for (const auto& kind : kinds) {
    for (int leadIn = 0; leadIn < 24; ++leadIn) {
      SCOPED_TRACE(std::string(kind.what) + ", lead-in " + std::to_string(leadIn));
      w32test::Reset();
      JobDriver job(GetParam(), qvtest::JobChannel::kSpooler);
      ASSERT_EQ(job.StartDocument(), 0);
      ASSERT_EQ(job.StartPage(), 0);
      // Boxes of different sizes put the buffer's end at another byte of
      // the drawings that follow.
      for (int i = 0; i < leadIn; ++i)
        ASSERT_EQ(job.Draw(qvtest::JobRectangle(GRect(100, 100, static_cast<int16_t>(110 + i), 120),
                                                qvtest::JobBundle(-1, 0))),
                  0);
      // The spooler takes nothing more.
      w32test::FailCall("WritePrinter", ERROR_NOT_ENOUGH_MEMORY, 1000000);
      std::vector<int16_t> statuses;
      for (int i = 0; i < 300; ++i) statuses.push_back(job.Draw(kind.drawing(i)));
      statuses.push_back(job.EndPage());
      statuses.push_back(job.EndDocument());
      std::vector<int16_t> failures;
      for (int16_t status : statuses)
        if (status != 0) failures.push_back(status);
      // The closing document may answer the failed spooler job again.
      ASSERT_FALSE(failures.empty()) << "the refused write went unreported";
      EXPECT_EQ(failures.front(), GSpoolerOutputChannel::kSpoolerFailed);
      w32test::ClearFailures();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, RefusedWriteTest, ::testing::ValuesIn(qvtest::kAllLanguages), CaseName);

}  // namespace
