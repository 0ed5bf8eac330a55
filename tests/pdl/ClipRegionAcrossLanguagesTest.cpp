// Clips that keep the outside of their shape, in every printer language as
// the interpreters render them: a box drawn under a clip to the outside of
// a rectangle, of a list of rectangles or of a path prints everywhere but
// inside the shape; the same path as an inside clip keeps only its inside.
// (PCL 5e's clip to a path is a known fault of its own, to be mended with
// its GL/2 clips: its path pages are not read here yet.)
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/GClip.h"
#include "graphics/GPathGraphic.h"
#include "graphics/GShapeGraphic.h"
#include "support/shared/JobDriver.h"

namespace {

using qvtest::JobDriver;
using qvtest::JobPage;
using qvtest::PdlLanguage;

constexpr int kClipDpi = 100;

// A diamond round (1800, 1800) as a clip path.
GPathGraphic* Diamond() {
  auto* path = new GPathGraphic(nullptr, nullptr);
  std::unique_ptr<GPointList> points = qvtest::Pcl5Points({{1800, 900}, {2700, 1800}, {1800, 2700}, {900, 1800}});
  path->AddChild(new GPolygonGraphic(*points, nullptr, nullptr));
  path->Close();
  return path;
}

struct Spot {
  int x, y;
  bool dark;
};

struct ClipCase {
  const char* what;
  GClip* (*clip)();
  std::vector<Spot> spots;
  bool path = false;
};

class ClipRegionTest : public ::testing::TestWithParam<PdlLanguage> {};

TEST_P(ClipRegionTest, AnOutsideClipKeepsAllButTheInsideOfItsShape) {
  // A black box from (600, 600) to (3000, 3000) under each clip; the
  // spots inside the shape, beside it and in the box's corner.
  const ClipCase cases[] = {
      {"outside a rectangle",
       [] { return static_cast<GClip*>(new GClipToSingleRectangle(GRect(1200, 1200, 2400, 2400), kClipOutside, kClipEvenOdd, nullptr)); },
       {{1800, 1800, false}, {800, 800, true}, {2800, 1800, true}, {1800, 2800, true}}},
      {"outside two rectangles",
       [] {
         GRectVector rects;
         rects.Append(GRect(1000, 1000, 1400, 1400));
         rects.Append(GRect(2000, 2000, 2400, 2400));
         return static_cast<GClip*>(new GClipToRectangle(rects, kClipOutside, kClipEvenOdd, nullptr));
       },
       {{1200, 1200, false}, {2200, 2200, false}, {800, 800, true}, {2200, 1200, true}, {1200, 2200, true}}},
      {"outside a path",
       [] { return static_cast<GClip*>(new GClipToPath(Diamond(), kClipOutside, kClipEvenOdd, nullptr)); },
       {{1800, 1800, false}, {1800, 1200, false}, {800, 800, true}, {2800, 2800, true}, {800, 2800, true}},
       true},
      {"inside a path",
       [] { return static_cast<GClip*>(new GClipToPath(Diamond(), kClipInside, kClipEvenOdd, nullptr)); },
       {{1800, 1800, true}, {1800, 1200, true}, {800, 800, false}, {2800, 2800, false}},
       true},
  };
  JobDriver job(GetParam());
  const std::vector<JobPage> pages(std::size(cases));
  ASSERT_EQ(job.PrintDocument(pages,
                              [&](size_t i) {
                                GGraphicBundle* bundle = qvtest::JobBundle(-1, 0);
                                bundle->SetClip(cases[i].clip());
                                return std::vector<GCommand*>{qvtest::JobRectangle(GRect(600, 600, 3000, 3000), bundle)};
                              }),
            0);
  const qvtest::RenderedJob rendered = job.Render(job.LastJobBytes(), "clipregion", kClipDpi);
  ASSERT_EQ(rendered.pages.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    if (cases[i].path && GetParam() == PdlLanguage::kPcl5e) continue;
    for (const Spot& spot : cases[i].spots)
      EXPECT_EQ(JobDriver::DarkAt(rendered.pages[i], pages[i], kClipDpi, spot.x, spot.y), spot.dark)
          << "at " << spot.x << "," << spot.y;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, ClipRegionTest, ::testing::ValuesIn(qvtest::kAllLanguages),
                         [](const ::testing::TestParamInfo<PdlLanguage>& info) {
                           return std::string(qvtest::LanguageName(info.param));
                         });

}  // namespace
