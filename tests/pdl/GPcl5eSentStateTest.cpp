// What the PCL 5e generator remembers having sent, and where it forgets:
// the same graphic drawn twice writes its pen's paint and width and its
// fill pattern once, and again after each point where the printer may no
// longer hold them (raw data passed through, a new page, a new document;
// the patterns downloaded stay from page to page, and a job after an abort
// sends them all again); the raster operation a graphic asks for goes
// out again after a page or job start; after a job abort the printer is
// taken to read PCL, as the next job's reset leaves it.
#include <gtest/gtest.h>

#include <string>

#include "graphics/GFillMode.h"
#include "graphics/GRasterOperationCodes.h"
#include "graphics/GShapeGraphic.h"
#include "model/GGraphicBundle.h"
#include "model/GPassThroughCommand.h"
#include "printpath/GJobAbort.h"
#include "support/shared/Pcl5JobDriver.h"

namespace {

using qvtest::Pcl5Bundle;
using qvtest::Pcl5JobDriver;
using qvtest::Pcl5PageSpec;

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

GGraphic* EdgedGrayRectangle(int16_t left) {
  return new GRectangleGraphic(GRect(left, 100, left + 300, 300), Pcl5Bundle(12, 128), nullptr);
}

// What happens between two drawings of one test.
enum class Between { kNothing, kPassThrough, kNextPage, kNextDocument, kAbortAndNextDocument };

void Cross(Pcl5JobDriver& job, Between between) {
  switch (between) {
    case Between::kNothing:
      break;
    case Between::kPassThrough: {
      const uint8_t data[] = {0x1B, '&', 'l', '0', 'E'};
      GPassThroughCommand raw(data, sizeof data, GPcl5eClassId, nullptr);
      ASSERT_EQ(job.generator->PassThrough(&raw), 0);
      break;
    }
    case Between::kNextPage:
      ASSERT_EQ(job.EndPage(), 0);
      ASSERT_EQ(job.StartPage(Pcl5PageSpec()), 0);
      break;
    case Between::kNextDocument:
      ASSERT_EQ(job.EndPage(), 0);
      ASSERT_EQ(job.EndDocument(), 0);
      ASSERT_EQ(job.StartDocument(), 0);
      ASSERT_EQ(job.StartPage(Pcl5PageSpec()), 0);
      break;
    case Between::kAbortAndNextDocument: {
      const GCountedPtr abort(new GJobAbort);
      ASSERT_EQ(job.generator->JobAbort(static_cast<GJobAbort*>(abort.Pointee())), 0);
      ASSERT_EQ(job.StartDocument(), 0);
      ASSERT_EQ(job.StartPage(Pcl5PageSpec()), 0);
      break;
    }
  }
}

TEST(GPcl5eSentState, TheSameGraphicSendsItsPenAndFillAgainOnlyWhereThePrinterForgot) {
  struct Case {
    const char* name;
    Between between;
    bool penAgain;
    bool patternAgain;
  };
  // The gray fill's pattern stays downloaded from page to page of a job.
  const Case cases[] = {{"nothing", Between::kNothing, false, false},
                        {"pass-through", Between::kPassThrough, true, true},
                        {"next page", Between::kNextPage, true, false},
                        {"next document", Between::kNextDocument, true, true},
                        {"abort, next document", Between::kAbortAndNextDocument, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pcl5JobDriver job;
    ASSERT_EQ(job.StartDocument(), 0);
    ASSERT_EQ(job.StartPage(Pcl5PageSpec()), 0);
    ASSERT_EQ(job.Draw(EdgedGrayRectangle(100)), 0);
    Cross(job, c.between);
    if (HasFatalFailure()) return;
    ASSERT_EQ(job.Draw(EdgedGrayRectangle(1100)), 0);
    ASSERT_EQ(job.EndPage(), 0);
    const std::string& bytes = job.Bytes();
    // The pen's paint ("SV") and width ("PW", 12 dots in millimetres), and
    // the gray fill's pattern tile, each once per drawing that sends it.
    EXPECT_EQ(Occurrences(bytes, "SV1,100"), c.penAgain ? 2u : 1u) << bytes;
    EXPECT_EQ(Occurrences(bytes, "PW0.542"), c.penAgain ? 2u : 1u) << bytes;
    EXPECT_EQ(Occurrences(bytes, "\x1B*c20W"), c.patternAgain ? 2u : 1u) << bytes;
  }
}

TEST(GPcl5eSentState, AnAbortedJobLeavesTheGl2ModeUnknown) {
  Pcl5JobDriver job;
  ASSERT_EQ(job.StartDocument(), 0);
  ASSERT_EQ(job.StartPage(Pcl5PageSpec()), 0);
  ASSERT_EQ(job.Draw(EdgedGrayRectangle(100)), 0);
  const GCountedPtr abort(new GJobAbort);
  EXPECT_EQ(job.generator->JobAbort(static_cast<GJobAbort*>(abort.Pointee())), 0);
  // The abort sent what the page held: the rectangle left the printer in
  // GL/2.
  const size_t gl2 = job.Bytes().rfind("\x1B%B");
  ASSERT_NE(gl2, std::string::npos);
  ASSERT_EQ(job.Bytes().find("\x1B%0A", gl2), std::string::npos);
  const size_t aborted = job.Bytes().size();
  // The next job's reset finds the printer in PCL mode: its page neither
  // starts nor ends by leaving GL/2.
  ASSERT_EQ(job.StartDocument(), 0);
  ASSERT_EQ(job.StartPage(Pcl5PageSpec()), 0);
  ASSERT_EQ(job.EndPage(), 0);
  ASSERT_GT(job.Bytes().size(), aborted);
  EXPECT_EQ(job.Bytes().find("\x1B%0A", aborted), std::string::npos) << job.Bytes().substr(aborted);
}

// The raster operation a graphic asks for goes out before its first
// figure. The printer keeps it from page to page, but a page starts from
// the default graphics state and a job from the printer's reset: after a
// new page, a new document, or an abort and a new document, the same
// operation goes out again before the next figure that asks for it. With
// the raster-operation capability (bit 2).
TEST(GPcl5eSentState, TheRasterOperationGoesOutAgainAfterAPageOrJobStart) {
  struct Case {
    const char* name;
    Between between;
    size_t sent;
  };
  const Case cases[] = {{"nothing", Between::kNothing, 1},
                        {"next page", Between::kNextPage, 2},
                        {"next document", Between::kNextDocument, 2},
                        {"abort, next document", Between::kAbortAndNextDocument, 2}};
  const auto patternCopy = [](int16_t left) {
    GGraphicBundle* bundle = Pcl5Bundle(-1, 0);
    bundle->SetRasterOperation(new GRasterOperation(GRasterOperationCodes::kPatternCopy, kRopTernary, nullptr));
    return new GRectangleGraphic(GRect(left, 600, left + 600, 1200), bundle, nullptr);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pcl5JobDriver job(1u << 2);
    ASSERT_EQ(job.StartDocument(), 0);
    ASSERT_EQ(job.StartPage(Pcl5PageSpec()), 0);
    ASSERT_EQ(job.Draw(patternCopy(600)), 0);
    Cross(job, c.between);
    if (HasFatalFailure()) return;
    ASSERT_EQ(job.Draw(patternCopy(1800)), 0);
    ASSERT_EQ(job.EndPage(), 0);
    // The vectors' merge control, once per drawing that sends it.
    EXPECT_EQ(Occurrences(job.Bytes(), "MC1,240"), c.sent) << job.Bytes();
  }
}

}  // namespace
