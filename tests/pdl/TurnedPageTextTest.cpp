// Text on pages that a page transform turns, scales and moves, as the n-up
// filter lays pages across a sheet: every line of every page lands where
// the transform puts it, upright or turned a quarter, a half or three
// quarters, and clipped to the page's own printable area as the n-up
// filter clips it, in every printer language, with edge-to-edge printing
// off and on, as the interpreters render the pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/GClip.h"
#include "graphics/GTextString.h"
#include "graphics/GTextStringGraphic.h"
#include "graphics/GTransformAttribute.h"
#include "model/GGraphicBundle.h"
#include "printpath/GNoCommand.h"
#include "support/shared/FontTestClasses.h"
#include "support/shared/JobDriver.h"
#include "support/shared/Judge.h"
#include "support/shared/TrueTypeTestFace.h"

namespace turned_page_text {

using qvtest::JobDriver;
using qvtest::JobPage;
using qvtest::PdlLanguage;

constexpr const char* kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr int kTurnedTextDpi = 100;
constexpr int16_t kHeight = 240;  // the face's height in the page's dots
constexpr int16_t kLeft = 600;
constexpr int16_t kBaselines[] = {600, 1200, 1800};
constexpr float kScale = 0.5f;
// How far ink may stray from where the transform puts a line: a pixel and
// a half at 100 dpi.
constexpr int kSlack = 9;

// A page's transform: its quarter turn and the sheet point (dots from the
// sheet's corner) its origin lands on, chosen so that the page's lines
// land on the sheet.
struct Turn {
  int16_t rotation;
  int16_t x, y;
};
constexpr Turn kTurns[] = {{0, 1000, 1000}, {90, 1000, 3000}, {180, 3000, 3000}, {270, 3000, 1000}};

// Where the transform puts a page point, in dots from the sheet's corner.
void Place(const Turn& turn, double x, double y, double& sx, double& sy) {
  const double c = turn.rotation == 0 ? 1 : turn.rotation == 180 ? -1 : 0;
  const double s = turn.rotation == 90 ? 1 : turn.rotation == 270 ? -1 : 0;
  sx = turn.x + c * kScale * x + s * kScale * y;
  sy = turn.y - s * kScale * x + c * kScale * y;
}

// The box a line's glyphs stand in on the sheet, in dots from the
// imageable origin: from the line's left to its last advance, from a
// capital's height above the baseline to the baseline.
GRect LineBox(const Turn& turn, int16_t baseline, int width) {
  double x0, y0, x1, y1;
  Place(turn, kLeft, baseline - kHeight * 3 / 4, x0, y0);
  Place(turn, kLeft + width, baseline, x1, y1);
  const GShortPoint origin = qvtest::Pcl5ImageableOrigin(qvtest::kPcl5LetterId, 0);
  return GRect(static_cast<int16_t>(std::min(x0, x1) - origin.x), static_cast<int16_t>(std::min(y0, y1) - origin.y),
               static_cast<int16_t>(std::max(x0, x1) - origin.x), static_cast<int16_t>(std::max(y0, y1) - origin.y));
}

class TurnedPageTextTest : public ::testing::TestWithParam<std::tuple<PdlLanguage, bool>> {
 protected:
  void SetUp() override {
    w32test::Reset();
    qvtest::RegisterFontTestClasses();
  }
  void TearDown() override { qvtest::UnregisterFontTestClasses(); }
};

TEST_P(TurnedPageTextTest, EveryLineLandsWhereThePagesTransformPutsIt) {
  GFontDownloadExtras extras;
  extras.encoding = textenc::kUnicode;
  std::unique_ptr<qvtest::TestTrueTypeFaceHandle> face(
      qvtest::MakeTrueTypeFace(std::string(kSans), "Liberation Sans", kHeight, extras));
  QV_NEED_JUDGE(face != nullptr, std::string(kSans) + " is not installed");
  const std::u16string text = u"EFL";
  std::vector<int16_t> advances;
  int width = 0;
  for (char16_t ch : text) {
    advances.push_back(face->AdvanceOf(ch));
    width += advances.back();
  }

  const auto [language, edgeToEdge] = GetParam();
  JobDriver job(language);
  job.SetJobValue(GFeatureIds::kTrueTypeDownloadChoice, 0);
  if (edgeToEdge) job.SetJobValue(GFeatureIds::kEdgeToEdge, 1);
  const std::vector<JobPage> pages(std::size(kTurns));
  ASSERT_EQ(job.PrintDocument(pages,
                              [&](size_t page) {
                                // The frame the n-up filter sends after a
                                // page's start: the page's transform and its
                                // printable area as the clip.
                                const Turn& turn = kTurns[page];
                                auto* frame = new GNullCommand;
                                auto* bundle = new GGraphicBundle;
                                bundle->AddChild(
                                    new GTransformAttribute(turn.rotation, GShortPoint(turn.x, turn.y), GRealPair(kScale, kScale)));
                                bundle->SetClip(new GClipToSingleRectangle(GRect(0, 0, 4800, 6400), kClipInside,
                                                                           kClipEvenOdd, &GGraphicBundle::kClipId));
                                frame->SetSettings(bundle);
                                std::vector<GCommand*> commands{frame};
                                for (int16_t baseline : kBaselines)
                                  commands.push_back(new GTextStringGraphic(
                                      new qvtest::TestTrueTypeFaceHandle(*face), textenc::kUnicode, text.data(),
                                      advances.data(), 0, static_cast<uint16_t>(text.size()),
                                      GShortPoint(kLeft, baseline), nullptr, qvtest::JobBundle(-1, 0)));
                                return commands;
                              }),
            0);
  const qvtest::RenderedJob rendered =
      job.Render(job.LastJobBytes(), edgeToEdge ? "turned_text_edge_to_edge" : "turned_text", kTurnedTextDpi);
  ASSERT_EQ(rendered.pages.size(), std::size(kTurns));
  constexpr int kStep = 600 / kTurnedTextDpi;
  for (size_t p = 0; p < std::size(kTurns); ++p) {
    const Turn& turn = kTurns[p];
    SCOPED_TRACE("turned " + std::to_string(turn.rotation));
    const qvtest::GrayPage& page = rendered.pages[p];
    std::vector<GRect> boxes;
    for (int16_t baseline : kBaselines) boxes.push_back(LineBox(turn, baseline, width));
    for (size_t line = 0; line < boxes.size(); ++line) {
      SCOPED_TRACE("line " + std::to_string(line + 1));
      const GRect& box = boxes[line];
      // The line's ink, and how far it reaches along the line: all its
      // characters are there.
      int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
      for (int y = box.top; y <= box.bottom; y += kStep)
        for (int x = box.left; x <= box.right; x += kStep)
          if (JobDriver::DarkAt(page, pages[p], kTurnedTextDpi, x, y)) {
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
          }
      ASSERT_GE(right, 0) << "the line prints";
      const bool across = turn.rotation == 0 || turn.rotation == 180;
      EXPECT_GE(across ? right - left : bottom - top, (across ? box.right - box.left : box.bottom - box.top) * 8 / 10)
          << "every character of the line";
    }
    // No ink anywhere else on the page.
    size_t stray = 0;
    for (int y = 0; y < 6400; y += kStep)
      for (int x = 0; x < 4800; x += kStep) {
        const bool near = std::any_of(boxes.begin(), boxes.end(), [&](const GRect& b) {
          return x >= b.left - kSlack && x <= b.right + kSlack && y >= b.top - kSlack && y <= b.bottom + kSlack;
        });
        if (!near && JobDriver::DarkAt(page, pages[p], kTurnedTextDpi, x, y)) ++stray;
      }
    EXPECT_EQ(stray, 0u) << "ink outside the lines' places";
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, TurnedPageTextTest,
                         ::testing::Combine(::testing::ValuesIn(qvtest::kAllLanguages), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<PdlLanguage, bool>>& info) {
                           return std::string(qvtest::LanguageName(std::get<0>(info.param))) +
                                  (std::get<1>(info.param) ? "_EdgeToEdge" : "");
                         });

}  // namespace turned_page_text
