// A manual-duplex job printed through the module's spooler channel, in
// every printer language: the manual-duplex filter before the printer sends
// the first pass, a document break and then the second pass, and the
// spooler gets one whole job that the language's interpreter prints side
// by side.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GValueAttribute.h"
#include "printpath/GDocumentBreak.h"
#include "printpath/GManualDuplexFilter.h"
#include "printpath/GPeripheralComposite.h"
#include "support/JobDriver.h"
#include "support/PrinterInstanceTestSupport.h"
#include "support/ScopedUpwardServices.h"
#include "support/ScriptedFactory.h"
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

// The job's producer ends the first pass with a break, also where the
// filter leaves the job alone (a simplex job of a printer whose manual
// duplex is on): then the break comes straight after the last page.
TEST_P(DocumentBreakTest, AJobWithABreakThroughTheSpoolerIsOneWholeJob) {
  const struct {
    const char* name;
    bool duplex;
    std::vector<int> shown;
  } cases[] = {
      // The even pages first, turned for the sheets fed again, then the odd.
      {"two_passes", true, {2, 4, 1, 3}},
      {"one_pass", false, {1, 2, 3, 4}},
  };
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
    // The device model's root: the manual-duplex filter, then the printer
    // (which the driver holds too, and outlives the root).
    auto* root = new GPeripheralComposite(&GFeatureIds::kDeviceModelRoot);
    const GCountedPtr held(root);
    root->AddChild(new GManualDuplexFilter);
    root->AddChild(&job.Printer());
    job.entry = root;

    // On a straight paper path the filter prints a duplex job in passes.
    job.SetJobValue(GFeatureIds::kDuplex, c.duplex ? 2 : 0);
    job.SetJobValue(GFeatureIds::kStraightPaperPath, 1);
    ASSERT_EQ(job.StartDocument(u"Two passes"), 0);
    for (size_t n = 1; n <= 4; ++n) {
      ASSERT_EQ(job.StartPage(JobPage{}), 0);
      for (GCommand* square : BreakSquares(n)) ASSERT_EQ(job.Draw(square), 0);
      ASSERT_EQ(job.EndPage(), 0);
    }
    ASSERT_EQ(job.Draw(new GDocumentBreak), 0);
    ASSERT_EQ(job.EndDocument(), 0);

    const std::vector<w32test::PrintJob> jobs = job.SpoolerJobs();
    ASSERT_EQ(jobs.size(), 1u) << "the break does not end the spooler job";
    EXPECT_EQ(jobs[0].documentName, u"Two passes");
    EXPECT_EQ(jobs[0].status, w32test::PrintJob::Status::kComplete);
    const qvtest::RenderedJob rendered = job.Render(jobs[0].bytes, std::string("break_") + c.name, kBreakDpi);
    std::vector<int> shown;
    for (const qvtest::GrayPage& page : rendered.pages) shown.push_back(page.BlobsIn(0, 0, page.width, page.height));
    EXPECT_EQ(shown, c.shown);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, DocumentBreakTest, ::testing::ValuesIn(qvtest::kAllLanguages), BreakCaseName);

}  // namespace
