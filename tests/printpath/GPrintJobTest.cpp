// The print job's verbs, through a print-side instance whose printer's
// generator records what reaches it: the order of the job's commands, the
// document of no pages, the break between documents and the one a
// manual-duplex document needs, the end of the job at its first failure,
// and the front end's abort.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "graphics/GFontDatabase.h"
#include "graphics/GTextStringGraphic.h"
#include "model/GAttributeComposite.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GMediaPool.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentComposite.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GNoCommand.h"
#include "printpath/GPageCommand.h"
#include "printpath/GPrintJob.h"
#include "printpath/GPrinter.h"
#include "printpath/GRenderInstance.h"
#include "support/shared/FontTestClasses.h"
#include "support/shared/FrontEndTestSupport.h"
#include "support/shared/RecordingChannel.h"
#include "support/shared/RecordingPeripheral.h"
#include "support/shared/ScopedUpwardServices.h"
#include "support/shared/ScriptedFactory.h"

namespace {

using namespace GFeatureIds;
using Log = std::vector<std::string>;

// The printer's generator: records the commands and the document starts'
// names and job context.
class JobGenerator : public qvtest::RecordingPeripheral {
 public:
  JobGenerator() : RecordingPeripheral(&kGeneratorPeripheral) { SetName("Test language"); }
  JobGenerator* Clone() const override { return new JobGenerator(*this); }
  RWClassID ClassId() const override { return 788; }
  int DerivesFrom(RWClassID classId) const override {
    return classId == 788 || classId == GGeneratorKindId || RecordingPeripheral::DerivesFrom(classId);
  }
  int16_t DocumentStart(GDocumentStart* c) override {
    documentName = std::u16string(c->GetDocumentName().Data(), c->GetDocumentName().Length());
    portName = std::u16string(c->GetPortName().Data(), c->GetPortName().Length());
    jobText = c->GetJobText().Data();
    context = c->GetJobContext();
    documentSheet = {GSettingQuery::NumberOr(c->GetSettings(), kPaperSize, -1),
                     GSettingQuery::NumberOr(c->GetSettings(), kOrientation, -1)};
    return RecordingPeripheral::DocumentStart(c);
  }
  // Each page start's paper and orientation.
  int16_t PageStart(GPageStart* c) override {
    GState* settings = c->GetSettings();
    sheets.emplace_back(GSettingQuery::NumberOr(settings, kPaperSize, -1),
                        GSettingQuery::NumberOr(settings, kOrientation, -1));
    return RecordingPeripheral::PageStart(c);
  }
  // The commands, without the settings each page start applies.
  Log Commands() const {
    Log commands;
    for (const std::string& operation : Operations())
      if (operation.find("Document") == 0 || operation.find("Page") == 0 || operation == "JobAbort")
        commands.push_back(operation);
    return commands;
  }

  std::u16string documentName, portName;
  std::string jobText;
  GJobContext* context = nullptr;
  std::pair<int32_t, int32_t> documentSheet{-1, -1};  // the document start's paper and orientation
  std::vector<std::pair<int32_t, int32_t>> sheets;
};

// The instance's protocol (the pending document, a page asked for, in a
// page) is the print job's alone: nothing else reaches its setters.
template <typename Instance>
concept DrivesTheProtocol = requires(Instance& instance, const GPageRequest& request) {
  instance.SetDocumentPending(1);
} || requires(Instance& instance, const GPageRequest& request) {
  instance.RequestPage(request);
} || requires(Instance& instance) {
  instance.SetInPage(0);
};
static_assert(!DrivesTheProtocol<GRenderInstance>);
static_assert(!DrivesTheProtocol<qvtest::JobFrontEnd>);

class PrintJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services_.Change([&](GUpwardServices& s) { s.factory = &factory_; });
    auto* root = new MPersistentComposite(353);
    auto* printer = new GPrinter(&kDeviceEntry);
    generator = new JobGenerator;
    printer->AddChild(generator);
    configuration = new GConfiguration(kPeripheralConfiguration);
    auto* pool = new GMediaPool(&kPrinterMediaPool);
    const GShortPoint size(5100, 6600), extent(4900, 6400), origin(100, 100);
    pool->AddChild(new GMedia("Letter", &size, &extent, &origin, 0, 1, 600, 600, &kCustomMedia));
    configuration->AddChild(pool);
    printer->SetConfiguration(configuration);
    root->AddChild(printer);
    instance.SetDeviceModel(root);

    auto* settings = new GAttributeComposite(&kDeviceOptions);
    job = new GAttributeComposite(&kDocumentSettings);
    for (const int32_t* id : {&kPageSettings, &kDocumentSettings2, &kInstallableOptions, &kDriverPreferences})
      settings->AddChild(new GAttributeComposite(id));
    settings->AddChild(job);
    job->AddChild(new GValueAttribute(0, &kOrientation));
    job->AddChild(new GValueAttribute(1, &kPaperSize));
    job->AddChild(new GStringAttribute(RWCString(""), &kJobName));
    instance.UseSettings(settings);
  }

  // A page of the given commands (none: a page that draws nothing).
  int16_t Page(GPrintJob& printJob, int commands) {
    int16_t status = printJob.BeginPage();
    for (int i = 0; i < commands && status == 0; ++i) status = printJob.Draw(new GNoCommand);
    return status != 0 ? status : printJob.EndPage();
  }

  qvtest::ScopedUpwardServices services_;
  qvtest::RecordingSource source_;  // the job's output channel
  qvtest::ScriptedFactory factory_;
  qvtest::JobFrontEnd instance;
  JobGenerator* generator = nullptr;
  GConfiguration* configuration = nullptr;
  GAttributeComposite* job = nullptr;
};

TEST_F(PrintJobTest, AJobGoesOutInOrderWithItsNameDestinationAndContext) {
  GPrintJob printJob(instance);
  ASSERT_EQ(printJob.Begin(RWWString(u"C:\\Reports\\q1 report.txt"), RWWString(u"FILE.part")), 0);
  // Nothing goes out before the first command.
  EXPECT_TRUE(generator->Commands().empty());
  EXPECT_EQ(Page(printJob, 2), 0);
  EXPECT_EQ(Page(printJob, 0), 0);  // a page that draws nothing still starts and ends
  EXPECT_EQ(printJob.End(), 0);
  EXPECT_EQ(generator->Commands(),
            (Log{"DocumentStart", "PageStart", "PageEnd", "PageStart", "PageEnd", "DocumentEnd"}));
  EXPECT_EQ(generator->documentName, u"C:\\Reports\\q1 report.txt");
  EXPECT_EQ(generator->portName, u"FILE.part");
  // The job is named after the document, and the name is in the settings.
  EXPECT_EQ(generator->jobText, "Q1 REPORT.TXT");
  RWCString stored;
  ASSERT_TRUE(GSettingQuery::TextAt(job, kJobName, &stored));
  EXPECT_EQ(std::string(stored.Data()), "Q1 REPORT.TXT");
  // The stages are handed the instance's job context with the start.
  EXPECT_EQ(generator->context, static_cast<GJobContext*>(&instance));
  EXPECT_EQ(instance.GetJobStatus(), 0);
  // Once ended, the job sends nothing more.
  EXPECT_EQ(printJob.Abort(), 0);
  EXPECT_EQ(generator->Commands().back(), "DocumentEnd");
}

TEST_F(PrintJobTest, EachPageGoesOutOnThePaperAndInTheOrientationItRequests) {
  GPrintJob printJob(instance);
  ASSERT_EQ(printJob.Begin(RWWString(u"Doc"), RWWString(u"FILE.part")), 0);
  GPageRequest a4Landscape;
  a4Landscape.paperId = 9;
  a4Landscape.orientation = 90;
  GPageRequest letterUpright;
  letterUpright.paperId = 1;
  letterUpright.orientation = 0;
  for (const GPageRequest& request : {a4Landscape, letterUpright, GPageRequest()}) {
    ASSERT_EQ(printJob.BeginPage(request), 0);
    ASSERT_EQ(printJob.Draw(new GNoCommand), 0);
    ASSERT_EQ(printJob.EndPage(), 0);
  }
  ASSERT_EQ(printJob.End(), 0);
  // A request that names nothing keeps what the page before asked for.
  EXPECT_EQ(generator->sheets, (std::vector<std::pair<int32_t, int32_t>>{{9, 90}, {1, 0}, {1, 0}}));
}

TEST_F(PrintJobTest, ThePageStartCarriesTheRequestAndTheJobsSettingsStayAsTheFrontEndMadeThem) {
  GPageRequest a4Landscape;
  a4Landscape.paperId = 9;
  a4Landscape.orientation = 90;
  GPrintJob printJob(instance);
  ASSERT_EQ(printJob.Begin(RWWString(u"Doc"), RWWString(u"FILE.part")), 0);
  ASSERT_EQ(printJob.BeginPage(a4Landscape), 0);
  ASSERT_EQ(printJob.Draw(new GNoCommand), 0);
  // The document start, made for the first page, carries its request too.
  EXPECT_EQ(generator->documentSheet, (std::pair<int32_t, int32_t>{9, 90}));
  ASSERT_EQ(printJob.EndPage(), 0);
  ASSERT_EQ(printJob.End(), 0);
  EXPECT_EQ(generator->sheets, (std::vector<std::pair<int32_t, int32_t>>{{9, 90}}));
  EXPECT_EQ(GSettingQuery::NumberOr(job, kPaperSize, -1), 1);
  EXPECT_EQ(GSettingQuery::NumberOr(job, kOrientation, -1), 0);

  // The next job on the same settings starts from them, not from the
  // request of the last job's last page.
  GPrintJob next(instance);
  ASSERT_EQ(next.Begin(RWWString(u"Doc"), RWWString(u"FILE.part")), 0);
  ASSERT_EQ(Page(next, 1), 0);
  ASSERT_EQ(next.End(), 0);
  EXPECT_EQ(generator->documentSheet, (std::pair<int32_t, int32_t>{1, 0}));
  EXPECT_EQ(generator->sheets.back(), (std::pair<int32_t, int32_t>{1, 0}));
}

TEST_F(PrintJobTest, ATextsFaceIsKeyedToTheJobsFontDatabaseAfterTheDocumentStarts) {
  GPrintJob printJob(instance);
  ASSERT_EQ(printJob.Begin(RWWString(u"Doc"), RWWString(u"FILE.part")), 0);
  ASSERT_EQ(printJob.BeginPage(), 0);
  constexpr uint32_t kStale = 0xDEAD;
  GCountedPtr text(new GTextStringGraphic(new qvtest::TestFaceHandle(nullptr, kStale), 0, "A", nullptr, 0, 1,
                                          GShortPoint(0, 0), nullptr, nullptr));
  auto* graphic = static_cast<GTextStringGraphic*>(text.Pointee());
  ASSERT_EQ(printJob.Draw(graphic), 0);
  ASSERT_NE(instance.GetFontDatabase(), nullptr);
  ASSERT_NE(instance.GetFontDatabase()->GetInstance(), kStale);
  EXPECT_EQ(graphic->GetFont()->GetInstance(), instance.GetFontDatabase()->GetInstance());
  EXPECT_EQ(instance.IsDocumentStarted(), 1);
  ASSERT_EQ(printJob.EndPage(), 0);
  ASSERT_EQ(printJob.End(), 0);
}

TEST_F(PrintJobTest, ADocumentWithNoPagesStartsAndEnds) {
  GPrintJob printJob(instance);
  ASSERT_EQ(printJob.Begin(RWWString(u"Empty"), RWWString()), 0);
  EXPECT_EQ(printJob.End(), 0);
  EXPECT_EQ(generator->Commands(), (Log{"DocumentStart", "DocumentEnd"}));
  // No destination named: the printer's port.
  EXPECT_EQ(generator->portName, u"LPT1:");
}

TEST_F(PrintJobTest, ABreakSeparatesTheDocumentsOfAJob) {
  GPrintJob printJob(instance);
  ASSERT_EQ(printJob.Begin(RWWString(u"Two parts"), RWWString()), 0);
  EXPECT_EQ(Page(printJob, 1), 0);
  EXPECT_EQ(printJob.Break(), 0);
  EXPECT_EQ(Page(printJob, 1), 0);
  EXPECT_EQ(printJob.End(), 0);
  EXPECT_EQ(generator->Commands(),
            (Log{"DocumentStart", "PageStart", "PageEnd", "DocumentBreak", "PageStart", "PageEnd", "DocumentEnd"}));
}

TEST_F(PrintJobTest, OnlyADuplexDocumentUnderManualDuplexGetsABreakBeforeItsEnd) {
  struct Case {
    int16_t duplex, manualDuplex;
    bool breaks;
  } cases[] = {{0, 0, false}, {1, 0, false}, {0, 3, false}, {1, 3, true}, {2, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "duplex " << c.duplex << ", manual duplex " << c.manualDuplex);
    delete job->RemoveChildById(kDuplex);
    job->AddChild(new GValueAttribute(c.duplex, &kDuplex));
    delete configuration->RemoveChildById(kManualDuplex);
    configuration->AddChild(new GValueAttribute(c.manualDuplex, &kManualDuplex));
    generator->Clear();
    GPrintJob printJob(instance);
    ASSERT_EQ(printJob.Begin(RWWString(u"Sides"), RWWString()), 0);
    EXPECT_EQ(Page(printJob, 1), 0);
    EXPECT_EQ(printJob.End(), 0);
    Log expected{"DocumentStart", "PageStart", "PageEnd"};
    if (c.breaks) expected.push_back("DocumentBreak");
    expected.push_back("DocumentEnd");
    EXPECT_EQ(generator->Commands(), expected);
  }
}

TEST_F(PrintJobTest, AFailedPageAbortsTheJobOnceAndEndsIt) {
  generator->SetResult("PageStart", 7);
  GPrintJob printJob(instance);
  ASSERT_EQ(printJob.Begin(RWWString(u"Failing"), RWWString()), 0);
  EXPECT_EQ(printJob.BeginPage(), 0);
  EXPECT_EQ(printJob.Draw(new GNoCommand), 7);
  // Every verb after the failure answers it and sends nothing; a command
  // drawn is let go of.
  EXPECT_EQ(printJob.Draw(new GNoCommand), 7);
  EXPECT_EQ(printJob.EndPage(), 7);
  EXPECT_EQ(printJob.Break(), 7);
  EXPECT_EQ(printJob.End(), 7);
  EXPECT_EQ(printJob.Abort(), 7);
  EXPECT_EQ(printJob.Status(), 7);
  EXPECT_EQ(generator->Commands(), (Log{"DocumentStart", "PageStart", "JobAbort"}));
  EXPECT_EQ(instance.GetJobStatus(), GRenderInstance::kJobFailed);
}

TEST_F(PrintJobTest, APageStartedAtOnceGoesOutBeforeItsFirstCommandAndAnswersItsStart) {
  {
    GPrintJob printJob(instance);
    ASSERT_EQ(printJob.Begin(RWWString(u"At once"), RWWString()), 0);
    EXPECT_EQ(printJob.BeginPage(), 0);
    EXPECT_EQ(printJob.StartPage(), 0);
    // The document and the page went out before any command.
    EXPECT_EQ(generator->Commands(), (Log{"DocumentStart", "PageStart"}));
    EXPECT_EQ(printJob.StartPage(), 0) << "a page already started is not started again";
    EXPECT_EQ(printJob.Draw(new GNoCommand), 0);
    EXPECT_EQ(printJob.EndPage(), 0);
    EXPECT_EQ(printJob.End(), 0);
    EXPECT_EQ(generator->Commands(), (Log{"DocumentStart", "PageStart", "PageEnd", "DocumentEnd"}));
  }
  // A page start that fails is answered by the verb that started it, and
  // the job ends there.
  generator->Clear();
  generator->SetResult("PageStart", 7);
  GPrintJob printJob(instance);
  ASSERT_EQ(printJob.Begin(RWWString(u"Refused"), RWWString()), 0);
  EXPECT_EQ(printJob.BeginPage(), 0);
  EXPECT_EQ(printJob.StartPage(), 7);
  EXPECT_EQ(printJob.EndPage(), 7);
  EXPECT_EQ(generator->Commands(), (Log{"DocumentStart", "PageStart", "JobAbort"}));
}

TEST_F(PrintJobTest, TheFrontEndsAbortDropsTheJobWhereItStands) {
  {
    GPrintJob printJob(instance);
    ASSERT_EQ(printJob.Begin(RWWString(u"Dropped"), RWWString()), 0);
    EXPECT_EQ(Page(printJob, 1), 0);
    EXPECT_EQ(printJob.Abort(), GPrintJob::kAborted);
    EXPECT_EQ(printJob.End(), GPrintJob::kAborted);
    EXPECT_EQ(Page(printJob, 1), GPrintJob::kAborted);
    EXPECT_EQ(generator->Commands(), (Log{"DocumentStart", "PageStart", "PageEnd", "JobAbort"}));
  }
  // A job dropped before anything went out sends nothing.
  generator->Clear();
  GPrintJob unsent(instance);
  ASSERT_EQ(unsent.Begin(RWWString(u"Unsent"), RWWString()), 0);
  EXPECT_EQ(unsent.Abort(), GPrintJob::kAborted);
  EXPECT_TRUE(generator->Commands().empty());
}

}  // namespace
