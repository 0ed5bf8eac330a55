// Two documents through one printer, in PCL XL and PostScript: the second
// starts from its own settings, whatever the first set, sent or left
// behind. Its job is byte for byte the job it makes printed alone, by a
// printer that printed nothing before; the interpreter reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "graphics/GRasterGraphic.h"
#include "model/GConfiguration.h"
#include "model/GStringAttribute.h"
#include "model/GTintwrightAttribute.h"
#include "model/MAssociationList.h"
#include "model/MPersistentAssociation.h"
#include "support/shared/GraphicsObjectSamples.h"
#include "support/shared/JobDriver.h"

namespace {

using qvtest::JobDriver;
using qvtest::JobPage;
using qvtest::PdlLanguage;

constexpr int kSecondDpi = 100;
const GRect kSecondBox(600, 600, 2267, 1433);

// One page: a gray box under a wide pen and a small colour image.
std::vector<GCommand*> SecondPageDrawing() {
  const GBitmap image = qvtest::SampleBitmap(24, 32, 16, 7, false);
  return {qvtest::JobRectangle(kSecondBox, qvtest::JobBundle(60, 128)),
          new GRasterGraphic(image, new GGraphicBundle, GRect(0, 0, 32, 16), GRect(600, 1800, 1240, 2120), GBitmap())};
}

// A document of one page, its settings those given.
void PrintDocumentWith(JobDriver& job, const std::vector<std::pair<int32_t, int16_t>>& settings) {
  for (const auto& [id, value] : settings) job.SetJobValue(id, value);
  ASSERT_EQ(job.PrintDocument({JobPage{}}, [](size_t) { return SecondPageDrawing(); }), 0);
}

// The PostScript colour controls the page setups take: the codes of
// feature 295 (and of 208, for the first page under colour mode 10) become
// texts through the configuration's lists.
void AddSecondColourTexts(JobDriver& job) {
  GConfiguration* configuration = job.Generator().GetConfiguration();
  ASSERT_NE(configuration, nullptr);
  const int32_t noId = 0;
  const auto list = [&](int32_t id, int16_t first, const char* name) {
    auto* texts = new MAssociationList(id);
    for (int16_t code = first; code < first + 3; ++code)
      texts->Add(new MPersistentAssociation(new GValueAttribute(code, &noId),
                                            new GStringAttribute(("/" + std::string(name) + std::to_string(code) +
                                                                  " true def").c_str(),
                                                                 &noId),
                                            0));
    configuration->AddChild(texts);
  };
  list(GFeatureIds::kColorMapCodes, 1, "qvMap");
  list(GFeatureIds::kHalftoneCodes, 4, "qvScreen");
}

struct SecondCase {
  const char* what;
  std::vector<PdlLanguage> languages;
  std::function<void(JobDriver&)> first;
  std::function<void(JobDriver&)> second;
};

// The settings each language reads at a document's start, set by the
// first document and left out by the second.
const std::vector<std::pair<int32_t, int16_t>> kSecondFirstSettings = {
    {GFeatureIds::kPrintColorAsGray, 0},    {GFeatureIds::kEdgeToEdge, 1},
    {GFeatureIds::kXLRenderMode, 4},        {GFeatureIds::kQualitySetting405, 2},
    {GFeatureIds::kDownloadOverheadKB, 40}, {GFeatureIds::kPclPrintQuality, 3},
    {GFeatureIds::kPsAscii85, 1},           {GFeatureIds::kSecondFontChoice, 1},
    {GFeatureIds::kTrueTypeDownloadChoice, 2}};

std::vector<SecondCase> SecondCases() {
  using namespace GFeatureIds;
  return {
      {"settings the second leaves out",
       {PdlLanguage::kPcl5e, PdlLanguage::kPclXl, PdlLanguage::kPostScript},
       [](JobDriver& job) { PrintDocumentWith(job, kSecondFirstSettings); },
       [](JobDriver& job) { PrintDocumentWith(job, {}); }},
      {"the colour treatment the second leaves out",
       {PdlLanguage::kPcl5e, PdlLanguage::kPclXl, PdlLanguage::kPostScript},
       [](JobDriver& job) { PrintDocumentWith(job, {{kPrintColorAsGray, 0}}); },
       [](JobDriver& job) { PrintDocumentWith(job, {}); }},
      // The first document says its application's data came before the
      // driver's drawing; the second says nothing of it, and its drawing
      // comes first.
      {"application data that came first",
       {PdlLanguage::kPostScript},
       [](JobDriver& job) { PrintDocumentWith(job, {{kPassThroughSetting, 1}}); },
       [](JobDriver& job) {
         ASSERT_EQ(job.StartDocument(), 0);
         ASSERT_EQ(job.StartPage(), 0);
         ASSERT_EQ(job.Draw(qvtest::JobRectangle(kSecondBox, qvtest::JobBundle(60, 128))), 0);
         ASSERT_EQ(job.PassThrough("% the application's own\r\n"), 0);
         ASSERT_EQ(job.Draw(qvtest::JobRectangle(GRect(600, 1800, 1200, 2400), qvtest::JobBundle(-1, 0))), 0);
         ASSERT_EQ(job.EndPage(), 0);
         ASSERT_EQ(job.EndDocument(), 0);
       }},
      // Colour mode 10 gives the first page of a document the colour
      // controls of feature 208 (none here) and the later ones those of 295.
      {"the first page's colour controls",
       {PdlLanguage::kPostScript},
       [](JobDriver& job) {
         AddSecondColourTexts(job);
         PrintDocumentWith(job, {});
       },
       [](JobDriver& job) {
         if (job.Generator().GetConfiguration()->FindById(kColorMapCodes) == nullptr) AddSecondColourTexts(job);
         job.SetJobValue(kQVTintwright, 10);
         job.AddJobSetting(new GTintwrightAttribute(&kTintwrightColorSettings, 1, 4, 2, 5, 3, 6));
         ASSERT_EQ(job.PrintDocument({JobPage{}, JobPage{}}, [](size_t) { return SecondPageDrawing(); }), 0);
       }},
  };
}

class DocumentAfterDocumentTest : public ::testing::TestWithParam<PdlLanguage> {
 protected:
  void SetUp() override { w32test::Reset(); }
};

std::string SecondCaseName(const ::testing::TestParamInfo<PdlLanguage>& info) { return qvtest::LanguageName(info.param); }

TEST_P(DocumentAfterDocumentTest, TheSecondDocumentIsTheJobItIsAlone) {
  for (const SecondCase& c : SecondCases()) {
    if (std::find(c.languages.begin(), c.languages.end(), GetParam()) == c.languages.end()) continue;
    SCOPED_TRACE(c.what);
    JobDriver job(GetParam());
    c.first(job);
    c.second(job);
    ASSERT_EQ(job.JobCount(), 2u);
    JobDriver alone(GetParam());
    c.second(alone);
    ASSERT_EQ(alone.JobCount(), 1u);
    EXPECT_TRUE(job.JobBytes(1) == alone.JobBytes(0)) << "the second document's job differs from the one it makes alone";
  }
}

// The second document, read by the interpreter: its box, gray inside and
// under its pen, where the document says.
TEST_P(DocumentAfterDocumentTest, TheSecondDocumentPrintsItsOwnPage) {
  JobDriver job(GetParam());
  PrintDocumentWith(job, kSecondFirstSettings);
  PrintDocumentWith(job, {});
  ASSERT_EQ(job.JobCount(), 2u);
  const qvtest::RenderedJob second = job.Render(job.JobBytes(1), "document_after_document", kSecondDpi);
  ASSERT_EQ(second.pages.size(), 1u);
  const JobPage page;
  EXPECT_TRUE(JobDriver::DarkAt(second.pages[0], page, kSecondDpi, kSecondBox.left - 15, 1000)) << "the pen";
  EXPECT_FALSE(JobDriver::DarkAt(second.pages[0], page, kSecondDpi, kSecondBox.left - 200, 1000)) << "beside the box";
  const int inside = JobDriver::Sample(second.pages[0], page, kSecondDpi, 1400, 1000);
  EXPECT_GT(inside, 60) << "the brush's gray";
  EXPECT_LT(inside, 200) << "the brush's gray";
}

// The font memory estimate's overhead is the document's own as well.
TEST_P(DocumentAfterDocumentTest, TheSecondDocumentEstimatesItsFontsWithTheDefaultOverhead) {
  JobDriver job(GetParam());
  PrintDocumentWith(job, {{GFeatureIds::kDownloadOverheadKB, 40}});
  ASSERT_EQ(job.StartDocument(), 0);
  EXPECT_EQ(job.Generator().GetMemoryBudget().GetOverheadKB(), GMemoryBudget::kDefaultOverheadKB);
  ASSERT_EQ(job.EndDocument(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, DocumentAfterDocumentTest,
                         ::testing::Values(PdlLanguage::kPcl5e, PdlLanguage::kPclXl, PdlLanguage::kPostScript),
                         SecondCaseName);

}  // namespace
