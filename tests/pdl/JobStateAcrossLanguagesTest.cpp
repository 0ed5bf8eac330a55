// Jobs of several pages and several documents, the same in every printer
// language, rendered by the interpreters and judged page by page: each page
// and each job starts clean, whatever the one before it sent.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/GTextString.h"
#include "graphics/GTextStringGraphic.h"
#include "model/GStringAttribute.h"
#include "support/shared/AttributeBuilders.h"
#include "support/shared/FontTestClasses.h"
#include "support/shared/JobDriver.h"
#include "support/shared/TrueTypeTestFace.h"
#include "support/shared/Judge.h"

namespace {

using qvtest::JobDriver;
using qvtest::JobPage;
using qvtest::PdlLanguage;

constexpr int kStateDpi = 100;

std::string CaseName(const ::testing::TestParamInfo<PdlLanguage>& info) { return qvtest::LanguageName(info.param); }

class JobStateTest : public ::testing::TestWithParam<PdlLanguage> {
 protected:
  void SetUp() override {
    w32test::Reset();
    qvtest::RegisterFontTestClasses();
  }
  void TearDown() override { qvtest::UnregisterFontTestClasses(); }
};

// A document's pages rendered alone, by a driver that printed nothing
// before: what the same document must look like after any other.
qvtest::RenderedJob RenderedAlone(PdlLanguage language, const std::string& name,
                                  const std::function<void(JobDriver&)>& print) {
  JobDriver fresh(language);
  print(fresh);
  return fresh.Render(fresh.LastJobBytes(), name + "_alone", kStateDpi);
}

// The pages are the same, pixel for pixel.
void ExpectSamePages(const qvtest::RenderedJob& actual, const qvtest::RenderedJob& expected) {
  ASSERT_EQ(actual.pages.size(), expected.pages.size());
  for (size_t i = 0; i < actual.pages.size(); ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    EXPECT_EQ(actual.pages[i].width, expected.pages[i].width);
    EXPECT_EQ(actual.pages[i].height, expected.pages[i].height);
    EXPECT_TRUE(actual.pages[i].image == expected.pages[i].image) << "the pages differ";
  }
}

// ---- Drawing state from one page to the next ----

// A box with a wide pen: its left edge's band, its inside and the paper
// beside it, in page dots.
const GRect kBox(600, 600, 2267, 1433);
constexpr int kPen = 60;
struct Spot {
  int x, y;
};
constexpr Spot kOnEdge{600 - 15, 1000};  // outside the box, under the pen
constexpr Spot kInside{1400, 1000};
constexpr Spot kBeside{400, 1000};

struct Look {
  const char* what;
  int pen;    // dots, -1 none
  int brush;  // gray, -1 none
  bool edgeDark;
  bool insideDark;
};

TEST_P(JobStateTest, PagesThatShareAPenAndABrushLookAlike) {
  const Look looks[] = {
      {"outline", kPen, -1, true, false},
      {"filled", -1, 0, false, true},
      {"outlined and filled", kPen, 0, true, true},
  };
  for (const Look& look : looks) {
    SCOPED_TRACE(look.what);
    JobDriver job(GetParam());
    const std::vector<JobPage> pages(2);
    ASSERT_EQ(job.PrintDocument(pages,
                                [&](size_t) {
                                  return std::vector<GCommand*>{
                                      qvtest::JobRectangle(kBox, qvtest::JobBundle(look.pen, look.brush))};
                                }),
              0);
    const qvtest::RenderedJob rendered = job.Render(job.LastJobBytes(), "shared_pen", kStateDpi);
    ASSERT_EQ(rendered.pages.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      const qvtest::GrayPage& page = rendered.pages[i];
      EXPECT_EQ(JobDriver::DarkAt(page, pages[i], kStateDpi, kOnEdge.x, kOnEdge.y), look.edgeDark);
      EXPECT_EQ(JobDriver::DarkAt(page, pages[i], kStateDpi, kInside.x, kInside.y), look.insideDark);
      EXPECT_FALSE(JobDriver::DarkAt(page, pages[i], kStateDpi, kBeside.x, kBeside.y));
    }
  }
}

// ---- One job, one spooler job ----

TEST_P(JobStateTest, ATwoPageJobThroughTheSpoolerIsOneSpoolerJob) {
  JobDriver job(GetParam(), qvtest::JobChannel::kSpooler);
  const std::vector<JobPage> pages{JobPage{}, JobPage{qvtest::kPcl5A4Id}};
  ASSERT_EQ(job.PrintDocument(
                pages,
                [&](size_t i) {
                  // Page 1 a box on the left, page 2 one on the right.
                  const GRect box = i == 0 ? GRect(600, 600, 1200, 1200) : GRect(2400, 600, 3000, 1200);
                  return std::vector<GCommand*>{qvtest::JobRectangle(box, qvtest::JobBundle(-1, 0))};
                },
                u"Spooled"),
            0);
  const std::vector<w32test::PrintJob> jobs = job.SpoolerJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].documentName, u"Spooled");
  EXPECT_EQ(jobs[0].status, w32test::PrintJob::Status::kComplete);
  const qvtest::RenderedJob rendered = job.Render(jobs[0].bytes, "spooled", kStateDpi);
  ASSERT_EQ(rendered.pages.size(), 2u);
  EXPECT_TRUE(JobDriver::DarkAt(rendered.pages[0], pages[0], kStateDpi, 900, 900));
  EXPECT_FALSE(JobDriver::DarkAt(rendered.pages[0], pages[0], kStateDpi, 2700, 900));
  EXPECT_FALSE(JobDriver::DarkAt(rendered.pages[1], pages[1], kStateDpi, 900, 900));
  EXPECT_TRUE(JobDriver::DarkAt(rendered.pages[1], pages[1], kStateDpi, 2700, 900));
}

// ---- One document after another ----

// A document of one page with a box drawn with a wide pen.
struct DocumentSettings {
  JobPage page;
  std::vector<std::pair<int32_t, int16_t>> job;  // job settings
  const char* pjlLine = nullptr;                 // a driver extension's PJL line
};

void PrintBoxDocument(JobDriver& job, const DocumentSettings& settings) {
  for (const auto& [id, value] : settings.job) job.SetJobValue(id, value);
  if (settings.pjlLine != nullptr) {
    auto* lines = new GState(&GFeatureIds::kExtensionPjlLines);
    const int32_t noId = 0;
    lines->AddChild(new GStringAttribute(settings.pjlLine, &noId));
    job.AddJobSetting(lines);
  }
  ASSERT_EQ(job.PrintDocument({settings.page},
                              [](size_t) {
                                return std::vector<GCommand*>{
                                    qvtest::JobRectangle(kBox, qvtest::JobBundle(kPen, 128))};
                              }),
            0);
}

TEST_P(JobStateTest, ADocumentPrintsAsItsOwnSettingsSayWhateverCameBefore) {
  using namespace GFeatureIds;
  struct Case {
    const char* what;
    DocumentSettings first;
    DocumentSettings second;
  };
  // The PostScript settings: a negative image with its setup strings, and
  // pages kept portrait; the PCL languages print without them.
  const Case cases[] = {
      {"different settings",
       {JobPage{qvtest::kPcl5A4Id, 0, 1, 2}, {{kPsNegative, 1}, {kPsKeepPortrait, 1}, {kDuplex, 0}}},
       {JobPage{qvtest::kPcl5LetterId, 90, 1, 1}, {{kPsNegative, 0}, {kPsKeepPortrait, 0}, {kDuplex, 0}}}},
      {"the same settings", {JobPage{qvtest::kPcl5A4Id}, {}}, {JobPage{qvtest::kPcl5A4Id}, {}}},
      // The second document leaves out what the first set: a negative
      // mirrored image with the error handler, pages kept portrait, an
      // extension's PJL line. None of it is the second's.
      {"settings left out",
       {JobPage{qvtest::kPcl5LetterId},
        {{kPsNegative, 1}, {kPsMirror, 1}, {kPsErrorHandler, 1}, {kPsKeepPortrait, 1}},
        "@PJL SET ECONOMODE=ON"},
       {JobPage{qvtest::kPcl5LetterId, 90}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JobDriver job(GetParam());
    PrintBoxDocument(job, c.first);
    PrintBoxDocument(job, c.second);
    ASSERT_EQ(job.JobCount(), 2u);
    if (c.first.pjlLine != nullptr) {
      EXPECT_NE(job.JobBytes(0).find(c.first.pjlLine), std::string::npos);
      EXPECT_EQ(job.JobBytes(1).find(c.first.pjlLine), std::string::npos) << "the first document's PJL line";
    }
    const std::string name = c.first.page.paperId == c.second.page.paperId
                                 ? (c.second.page.orientation != 0 ? "left_out" : "same_document")
                                 : "next_document";
    const qvtest::RenderedJob second = job.Render(job.JobBytes(1), name, kStateDpi);
    const qvtest::RenderedJob alone =
        RenderedAlone(GetParam(), name, [&](JobDriver& fresh) { PrintBoxDocument(fresh, c.second); });
    ASSERT_EQ(alone.pages.size(), 1u);
    EXPECT_TRUE(JobDriver::DarkAt(alone.pages[0], c.second.page, kStateDpi, kOnEdge.x, kOnEdge.y));
    EXPECT_FALSE(JobDriver::DarkAt(alone.pages[0], c.second.page, kStateDpi, kBeside.x, kBeside.y));
    ExpectSamePages(second, alone);
  }
}

// Without a PJL wrapper in front the generator starts each document alone:
// the second document of a printer leaves out what the first set (its
// resolution, pattern scaling, colour treatment and edge-to-edge printing)
// and prints as it would alone.
TEST_P(JobStateTest, ADocumentWithoutAWrapperPrintsAsItsOwnSettingsSay) {
  using namespace GFeatureIds;
  const auto print = [](JobDriver& job) {
    ASSERT_EQ(job.PrintDocument({JobPage{}},
                                [](size_t) {
                                  return std::vector<GCommand*>{
                                      qvtest::JobRectangle(kBox, qvtest::JobBundle(kPen, 128))};
                                }),
              0);
  };
  JobDriver job(GetParam(), qvtest::JobChannel::kMemory, JobDriver::Wrapper::kNone);
  job.AddJobSetting(qvtest::Group(kResolution, {qvtest::Value(kXResolution, 300), qvtest::Value(kYResolution, 300)}));
  job.SetJobValue(kPatternScalingChoice, 1);
  job.SetJobValue(kPrintColorAsGray, 0);
  job.SetJobValue(kEdgeToEdge, 1);
  print(job);
  print(job);
  ASSERT_EQ(job.JobCount(), 2u);
  EXPECT_EQ(job.JobBytes(1).find("@PJL"), std::string::npos) << "no wrapper";
  // The interpreter tells a PCL XL stream by its header only where the
  // printer's own name stands there; elsewhere the language is named.
  const auto named = [&](const std::string& bytes) {
    return GetParam() == PdlLanguage::kPclXl ? "\x1b%-12345X@PJL ENTER LANGUAGE=PCLXL\r\n" + bytes : bytes;
  };
  const qvtest::RenderedJob second = job.Render(named(job.JobBytes(1)), "unwrapped_second", kStateDpi);
  JobDriver fresh(GetParam(), qvtest::JobChannel::kMemory, JobDriver::Wrapper::kNone);
  print(fresh);
  const qvtest::RenderedJob alone = fresh.Render(named(fresh.LastJobBytes()), "unwrapped_alone", kStateDpi);
  ASSERT_EQ(alone.pages.size(), 1u);
  EXPECT_TRUE(JobDriver::DarkAt(alone.pages[0], JobPage{}, kStateDpi, kOnEdge.x, kOnEdge.y));
  EXPECT_FALSE(JobDriver::DarkAt(alone.pages[0], JobPage{}, kStateDpi, kBeside.x, kBeside.y));
  ExpectSamePages(second, alone);
}

// ---- A job after an aborted one ----

// Text in a TrueType face that the generators download, as outlines (face
// kind 2) or as the face's glyph bitmaps (kind 1, solid blocks): "HIH",
// 240 dots high, its baseline at (600, 1500).
class TextPrinter {
 public:
  explicit TextPrinter(int32_t kind)
      : face_(qvtest::MakeTrueTypeFace(qvtest::kLiberationSerif, "Liberation Serif", 240, UnicodeExtras())) {
    if (face_ == nullptr) return;
    static_cast<qvtest::TestFontFace*>(face_->GetFace())->kind = kind;
    // Each glyph bitmap a block of 100 x 160 dots on the baseline.
    face_->glyphWidth = 100;
    face_->glyphHeight = 160;
  }
  bool Ok() const { return face_ != nullptr; }
  static GFontDownloadExtras UnicodeExtras() {
    GFontDownloadExtras extras;
    extras.encoding = textenc::kUnicode;
    return extras;
  }
  GCommand* Text() {
    const std::u16string& text = *texts_.emplace_back(std::make_unique<std::u16string>(u"HIH"));
    auto& advances = *advances_.emplace_back(std::make_unique<std::vector<int16_t>>());
    for (char16_t c : text) advances.push_back(face_->AdvanceOf(c));
    return new GTextStringGraphic(new qvtest::TestTrueTypeFaceHandle(*face_), textenc::kUnicode, text.data(),
                                  advances.data(), 0, static_cast<uint16_t>(text.size()), GShortPoint(600, 1500),
                                  nullptr, qvtest::JobBundle(-1, 0));
  }
  // The job's one page with the text.
  int16_t PrintDocument(JobDriver& job) {
    return job.PrintDocument({JobPage{}}, [this](size_t) { return std::vector<GCommand*>{Text()}; });
  }

 private:
  std::unique_ptr<qvtest::TestTrueTypeFaceHandle> face_;
  std::vector<std::unique_ptr<std::u16string>> texts_;
  std::vector<std::unique_ptr<std::vector<int16_t>>> advances_;
};

TEST_P(JobStateTest, AJobAfterOneAbortedMidPagePrintsItsDownloadedText) {
  // The font goes down as outlines (PostScript: Type 42) and as bitmaps
  // (PostScript: Type 3).
  for (int32_t kind : {2, 1}) {
    SCOPED_TRACE(kind == 2 ? "outlines" : "bitmaps");
    TextPrinter text(kind);
    QV_NEED_JUDGE(text.Ok(), std::string(qvtest::kLiberationSerif) + " is not installed");
    const int16_t download = 0;
    JobDriver job(GetParam());
    job.SetJobValue(GFeatureIds::kTrueTypeDownloadChoice, download);
    ASSERT_EQ(job.StartDocument(u"Aborted"), 0);
    ASSERT_EQ(job.StartPage(), 0);
    ASSERT_EQ(job.Draw(text.Text()), 0);
    ASSERT_EQ(job.Abort(), 0);
    ASSERT_EQ(job.LoggedJobs().size(), 1u);
    EXPECT_TRUE(job.LoggedJobs()[0].aborted);

    job.SetJobValue(GFeatureIds::kTrueTypeDownloadChoice, download);
    ASSERT_EQ(text.PrintDocument(job), 0);
    ASSERT_EQ(job.JobCount(), 2u);
    const std::string name = kind == 2 ? "outlines_after_abort" : "bitmaps_after_abort";
    const qvtest::RenderedJob after = job.Render(job.JobBytes(1), name, kStateDpi);
    const qvtest::RenderedJob alone = RenderedAlone(GetParam(), name, [&](JobDriver& fresh) {
      fresh.SetJobValue(GFeatureIds::kTrueTypeDownloadChoice, download);
      ASSERT_EQ(text.PrintDocument(fresh), 0);
    });
    ASSERT_EQ(alone.pages.size(), 1u);
    // The text is there: ink in the stem of the I, none above the letters.
    const JobPage page;
    EXPECT_TRUE(JobDriver::DarkAt(alone.pages[0], page, kStateDpi, 780, 1420) ||
                JobDriver::DarkAt(alone.pages[0], page, kStateDpi, 800, 1420) ||
                JobDriver::DarkAt(alone.pages[0], page, kStateDpi, 820, 1420));
    EXPECT_FALSE(JobDriver::DarkAt(alone.pages[0], page, kStateDpi, 800, 1100));
    ExpectSamePages(after, alone);
  }
}

// PostScript of the application's own may change the pen: the next
// graphic sends its pen again.
TEST(JobStatePassThroughTest, AGraphicAfterPostScriptPassedThroughSendsItsPenAgain) {
  JobDriver job(PdlLanguage::kPostScript);
  const JobPage page;
  ASSERT_EQ(job.StartDocument(), 0);
  ASSERT_EQ(job.StartPage(page), 0);
  ASSERT_EQ(job.Draw(qvtest::JobRectangle(kBox, qvtest::JobBundle(kPen, -1))), 0);
  ASSERT_EQ(job.PassThrough("0 setlinewidth\n"), 0);
  const GRect below(kBox.left, static_cast<int16_t>(kBox.top + 1200), kBox.right, static_cast<int16_t>(kBox.bottom + 1200));
  ASSERT_EQ(job.Draw(qvtest::JobRectangle(below, qvtest::JobBundle(kPen, -1))), 0);
  ASSERT_EQ(job.EndPage(), 0);
  ASSERT_EQ(job.EndDocument(), 0);
  const qvtest::RenderedJob rendered = job.Render(job.LastJobBytes(), "pen_after_pass_through", kStateDpi);
  ASSERT_EQ(rendered.pages.size(), 1u);
  EXPECT_TRUE(JobDriver::DarkAt(rendered.pages[0], page, kStateDpi, kOnEdge.x, kOnEdge.y));
  EXPECT_TRUE(JobDriver::DarkAt(rendered.pages[0], page, kStateDpi, kOnEdge.x, kOnEdge.y + 1200));
}

INSTANTIATE_TEST_SUITE_P(Languages, JobStateTest, ::testing::ValuesIn(qvtest::kAllLanguages), CaseName);

}  // namespace
