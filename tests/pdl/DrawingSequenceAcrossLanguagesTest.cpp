// Graphics that follow one another on a page print whatever came before
// them, in every printer language: an image after a clip, an image after a
// text, an outlined rectangle after a text whose characters lie in two
// 256-code blocks. Each page is rendered by its interpreter, which must
// take the whole job, and judged where the user looks: the ink of each
// graphic in its place, and none where no graphic is.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/GBitmap.h"
#include "graphics/GClip.h"
#include "graphics/GRasterGraphic.h"
#include "graphics/GTextString.h"
#include "graphics/GTextStringGraphic.h"
#include "support/shared/FontTestClasses.h"
#include "support/shared/JobDriver.h"
#include "support/shared/Judge.h"
#include "support/shared/TrueTypeTestFace.h"

namespace {

using qvtest::JobDriver;
using qvtest::JobPage;
using qvtest::PdlLanguage;

constexpr int kSequenceDpi = 100;

// A black image of 8-bit gray pixels, no palette.
GBitmap BlackImage() {
  GBitmapDescription d;
  d.bounds = GRect(0, 0, 16, 8);
  d.bitsPerPixel = 8;
  d.rowAlignment = 1;
  d.dataLength = 16 * 8;
  d.data = new uint8_t[d.dataLength]();
  return GBitmap(d);
}

// An image drawn into the box without a pen, cut to the clip when one is
// given.
GCommand* ImageIn(const GRect& box, const GRect* clip = nullptr) {
  GGraphicBundle* bundle = qvtest::JobBundle(-1, -1);
  if (clip != nullptr)
    bundle->SetClip(new GClipToSingleRectangle(*clip, kClipInside, kClipWinding, nullptr));
  else
    bundle->SetClip(new GClipToPage(nullptr));
  return new GRasterGraphic(BlackImage(), bundle, GRect(0, 0, 16, 8), box, GBitmap());
}

class DrawingSequenceTest : public ::testing::TestWithParam<PdlLanguage> {
 protected:
  void SetUp() override {
    w32test::Reset();
    qvtest::RegisterFontTestClasses();
  }
  void TearDown() override { qvtest::UnregisterFontTestClasses(); }

  // A text in DejaVu Sans, 240 dots high, without a pen, its characters
  // one advance after another from the baseline origin.
  GCommand* Text(const std::u16string& characters, GShortPoint origin) {
    const std::u16string& text = *texts_.emplace_back(std::make_unique<std::u16string>(characters));
    auto& advances = *advances_.emplace_back(std::make_unique<std::vector<int16_t>>());
    for (char16_t c : text) advances.push_back(face_->AdvanceOf(c));
    return new GTextStringGraphic(new qvtest::TestTrueTypeFaceHandle(*face_), textenc::kUnicode, text.data(),
                                  advances.data(), 0, static_cast<uint16_t>(text.size()), origin, nullptr,
                                  qvtest::JobBundle(-1, 0));
  }
  int Width(const std::u16string& characters) const {
    int width = 0;
    for (char16_t c : characters) width += face_->AdvanceOf(c);
    return width;
  }
  bool HaveFace() {
    GFontDownloadExtras extras;
    extras.encoding = textenc::kUnicode;
    face_.reset(qvtest::MakeTrueTypeFace(qvtest::kDejaVuSans, "DejaVu Sans", 240, extras));
    return face_ != nullptr;
  }

  // The job of the pages, outlines downloaded as TrueType (PostScript:
  // Type 42), rendered.
  qvtest::RenderedJob Print(const std::vector<std::vector<GCommand*>>& pages, const char* name) {
    JobDriver job(GetParam());
    job.SetJobValue(GFeatureIds::kTrueTypeDownloadChoice, 0);
    EXPECT_EQ(job.PrintDocument(std::vector<JobPage>(pages.size()), [&](size_t i) { return pages[i]; }), 0);
    return job.Render(job.LastJobBytes(), name, kSequenceDpi);
  }

  static bool Dark(const qvtest::GrayPage& page, int x, int y) {
    return JobDriver::DarkAt(page, JobPage{}, kSequenceDpi, x, y);
  }

  std::unique_ptr<qvtest::TestTrueTypeFaceHandle> face_;
  std::vector<std::unique_ptr<std::u16string>> texts_;
  std::vector<std::unique_ptr<std::vector<int16_t>>> advances_;
};

TEST_P(DrawingSequenceTest, AnImageAfterAClipOrATextPrintsInItsPlace) {
  QV_NEED_JUDGE(HaveFace(), std::string(qvtest::kDejaVuSans) + " is not installed");
  const GRect first(600, 600, 1800, 1200);
  const GRect clip(900, 1800, 1500, 2400);
  const GRect second(600, 1500, 2400, 2700);  // reaches beyond the clip on every side
  const GRect afterText(600, 3000, 1800, 3600);
  const std::vector<std::vector<GCommand*>> pages = {
      // An image, then one cut by a clip.
      {ImageIn(first), ImageIn(second, &clip)},
      // A text, then an image.
      {Text(u"HIH", GShortPoint(600, 2800)), ImageIn(afterText)},
  };
  const qvtest::RenderedJob rendered = Print(pages, "image_after_clip_or_text");
  ASSERT_EQ(rendered.pages.size(), 2u) << "every page prints";
  const qvtest::GrayPage& clipped = rendered.pages[0];
  EXPECT_TRUE(Dark(clipped, 1200, 900)) << "the first image";
  EXPECT_TRUE(Dark(clipped, 1200, 2100)) << "the second image inside the clip";
  EXPECT_FALSE(Dark(clipped, 700, 2100)) << "left of the clip";
  EXPECT_FALSE(Dark(clipped, 2000, 2100)) << "right of the clip";
  EXPECT_FALSE(Dark(clipped, 1200, 1600)) << "above the clip";
  EXPECT_FALSE(Dark(clipped, 1200, 2600)) << "below the clip";
  const qvtest::GrayPage& texted = rendered.pages[1];
  EXPECT_TRUE(Dark(texted, 1200, 3300)) << "the image after the text";
  EXPECT_FALSE(Dark(texted, 1200, 2900)) << "between the text and the image";
}

TEST_P(DrawingSequenceTest, ATextOfTwoCodeBlocksLeavesNoLineForTheNextOutline) {
  QV_NEED_JUDGE(HaveFace(), std::string(qvtest::kDejaVuSans) + " is not installed");
  // Latin letters with a Cyrillic one among them: two passes in
  // PostScript (the Latin one first, to the text's end; then the Cyrillic
  // one back at its place), two soft fonts in PCL. Then a rectangle with a
  // wide pen, away from the text.
  const std::u16string text = u"H\u0438HHHH";
  const GShortPoint origin(600, 1200);
  const GRect box(600, 2400, 2400, 3000);
  const std::vector<std::vector<GCommand*>> pages = {
      {Text(text, origin), qvtest::JobRectangle(box, qvtest::JobBundle(40, -1))},
  };
  const qvtest::RenderedJob rendered = Print(pages, "two_blocks_then_outline");
  ASSERT_EQ(rendered.pages.size(), 1u);
  const qvtest::GrayPage& page = rendered.pages[0];
  EXPECT_TRUE(Dark(page, box.left, 2700)) << "the rectangle's left edge";
  EXPECT_FALSE(Dark(page, 1500, 2700)) << "inside the rectangle";
  // Along the baseline, just below the letters, from the Cyrillic
  // letter's end to the text's end: paper.
  int inked = 0;
  for (int x = origin.x + Width(u"H\u0438") + 20; x < origin.x + Width(text) - 20; x += 6)
    inked += Dark(page, x, origin.y + 12) ? 1 : 0;
  EXPECT_EQ(inked, 0) << "a line under the text";
  EXPECT_TRUE(Dark(page, origin.x + Width(u"H\u0438H") + Width(u"H") / 5, origin.y - 100)) << "the second H's stem";
}

INSTANTIATE_TEST_SUITE_P(Languages, DrawingSequenceTest, ::testing::ValuesIn(qvtest::kAllLanguages),
                         [](const ::testing::TestParamInfo<PdlLanguage>& info) {
                           return std::string(qvtest::LanguageName(info.param));
                         });

}  // namespace
