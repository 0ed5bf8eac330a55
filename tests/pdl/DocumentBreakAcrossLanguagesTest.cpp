// A manual-duplex job printed through the module's spooler channel, in
// every printer language: the manual-duplex filter before the printer sends
// the first pass, a document break and then the second pass (alone, or
// each pass reversed by the reverse-order filter after it), and the spooler
// gets one whole job that the language's interpreter prints side by side.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GValueAttribute.h"
#include "printpath/GDocumentBreak.h"
#include "printpath/filters/GManualDuplexFilter.h"
#include "printpath/GPeripheralComposite.h"
#include "printpath/filters/GReverseFilter.h"
#include "support/shared/AttributeBuilders.h"
#include "support/shared/JobDriver.h"
#include "support/shared/PrinterInstanceTestSupport.h"
#include "support/shared/ScopedUpwardServices.h"
#include "support/shared/ScriptedFactory.h"
#include "w32test/Testing.h"

namespace {

using qvtest::JobDriver;
using qvtest::JobPage;
using qvtest::PdlLanguage;

constexpr int kBreakDpi = 30;
const char16_t kSpoolDirectory[] = u"C:\\BreakSpool";

// The page filters spool their pages in the job's temporary directory.
class BreakTestFactory : public qvtest::ScriptedFactory {
 public:
  RWWString GetTempDirectory(GDriverInstance*) override { return RWWString(kSpoolDirectory); }
};

// A printer with a duplex unit that has not been found, whose manual duplex
// the output bin decides: a duplex job is printed in two passes.
GConfiguration* BreakManualDuplexPrinter() {
  using namespace GFeatureIds;
  auto* configuration = new GConfiguration(kPeripheralConfiguration);
  configuration->AddChild(new GValueAttribute(1, &kDuplexUnit));
  configuration->AddChild(new GValueAttribute(3, &kManualDuplex));
  configuration->AddChild(new GValueAttribute(0, &kDiscoveredDuplexUnit));
  return configuration;
}

// Page n draws n squares in a row, so that its number reads the same
// whichever way the manual-duplex filter turned it.
std::vector<GCommand*> BreakSquares(size_t n) {
  std::vector<GCommand*> squares;
  for (size_t i = 0; i < n; ++i) {
    const auto left = static_cast<int16_t>(600 + 600 * i);
    squares.push_back(qvtest::JobRectangle(GRect(left, 1200, static_cast<int16_t>(left + 300), 1500),
                                           qvtest::JobBundle(-1, 0)));
  }
  return squares;
}

std::string BreakCaseName(const ::testing::TestParamInfo<PdlLanguage>& info) { return qvtest::LanguageName(info.param); }

class DocumentBreakTest : public ::testing::TestWithParam<PdlLanguage> {};

// A printed page as the sheet shows it: its number (the squares it drew)
// and whether it lies turned by 180 degrees (its squares in the lower
// half).
struct ShownPage {
  int number;
  bool turned;
  bool operator==(const ShownPage& other) const { return number == other.number && turned == other.turned; }
};
void PrintTo(const ShownPage& page, std::ostream* out) { *out << page.number << (page.turned ? " turned" : ""); }

// The job's producer ends the first pass with a break, also where the
// filter leaves the job alone (a simplex job of a printer whose manual
// duplex is on): then the break comes straight after the last page. The
// reverse-order filter after the manual-duplex filter (as the sample
// model chains them) holds each pass and sends it back to front. The first
// pass prints the backs, turned for the sheets fed again; pass two's i-th
// page lands on the other side of pass one's i-th sheet, so the pairs are
// the sheets' two sides. The job's PCL strings go out at its start and its
// end, behind the break where nothing else follows it.
TEST_P(DocumentBreakTest, AJobWithABreakThroughTheSpoolerIsOneWholeJob) {
  constexpr bool T = true, U = false;
  const struct {
    const char* name;
    bool duplex;
    bool reverse;
    std::vector<ShownPage> shown;
  } cases[] = {
      // The even pages first, turned for the sheets fed again, then the odd.
      {"two_passes", true, false, {{2, T}, {4, T}, {1, U}, {3, U}}},
      {"two_passes_reversed", true, true, {{4, T}, {2, T}, {3, U}, {1, U}}},
      {"one_pass", false, false, {{1, U}, {2, U}, {3, U}, {4, U}}},
      {"one_pass_reversed", false, true, {{4, U}, {3, U}, {2, U}, {1, U}}},
  };
  const std::string pclString = "\x1b&u600D";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    w32test::Reset();
    w32test::MakeDirectories(kSpoolDirectory);
    JobDriver job(GetParam(), qvtest::JobChannel::kSpooler);
    BreakTestFactory factory;
    qvtest::ScopedUpwardServices services;
    services.Change([&](GUpwardServices& s) { s.factory = &factory; });
    qvtest::PrinterConfiguredInstance instance(BreakManualDuplexPrinter());
    job.instance = &instance;
    // The device model's root: the manual-duplex filter, the reverse-order
    // filter when asked, then the printer (which the driver holds too, and
    // outlives the root).
    auto* root = new GPeripheralComposite(&GFeatureIds::kDeviceModelRoot);
    const GCountedPtr held(root);
    root->AddChild(new GManualDuplexFilter);
    if (c.reverse) root->AddChild(new GReverseFilter);
    root->AddChild(&job.Printer());
    job.entry = root;

    // On a straight paper path the filter prints a duplex job in passes.
    job.SetJobValue(GFeatureIds::kDuplex, c.duplex ? 2 : 0);
    job.SetJobValue(GFeatureIds::kStraightPaperPath, 1);
    if (c.reverse) job.SetJobValue(GFeatureIds::kPageOrder, 1);
    if (GetParam() == PdlLanguage::kPcl5e)
      job.AddJobSetting(qvtest::Group(GFeatureIds::kExtensionPdlData, {qvtest::Text(0, pclString.c_str())}));
    ASSERT_EQ(job.StartDocument(u"Two passes"), 0);
    for (size_t n = 1; n <= 4; ++n) {
      ASSERT_EQ(job.StartPage(JobPage{}), 0);
      for (GCommand* square : BreakSquares(n)) ASSERT_EQ(job.Draw(square), 0);
      ASSERT_EQ(job.EndPage(), 0);
    }
    ASSERT_EQ(job.Break(), 0);
    ASSERT_EQ(job.EndDocument(), 0);

    const std::vector<w32test::PrintJob> jobs = job.SpoolerJobs();
    ASSERT_EQ(jobs.size(), 1u) << "the break does not end the spooler job";
    EXPECT_EQ(jobs[0].documentName, u"Two passes");
    EXPECT_EQ(jobs[0].status, w32test::PrintJob::Status::kComplete);
    const std::string& bytes = jobs[0].bytes;
    if (GetParam() == PdlLanguage::kPcl5e) {
      // The strings at the start and again at the end, after the last page
      // and before the job's closing PJL.
      const size_t last = bytes.rfind(pclString);
      ASSERT_NE(last, std::string::npos);
      EXPECT_NE(bytes.find(pclString), last);
      EXPECT_LT(bytes.rfind("\x1b*p"), last) << "after the last page";
      EXPECT_LT(last, bytes.rfind("@PJL EOJ")) << "before the job's end";
    }
    const qvtest::RenderedJob rendered = job.Render(bytes, std::string("break_") + c.name, kBreakDpi);
    std::vector<ShownPage> shown;
    for (const qvtest::GrayPage& page : rendered.pages) {
      const int lower = page.BlobsIn(0, page.height / 2, page.width, page.height);
      const int all = page.BlobsIn(0, 0, page.width, page.height);
      shown.push_back({all, all > 0 && lower == all});
    }
    EXPECT_EQ(shown, c.shown);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, DocumentBreakTest, ::testing::ValuesIn(qvtest::kAllLanguages), BreakCaseName);

}  // namespace
