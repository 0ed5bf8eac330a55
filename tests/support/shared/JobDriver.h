// One job driver for the three printer languages: a test describes a job
// once (documents, pages, graphics, pass-through data, aborts) and runs it
// in PCL 5e, PCL XL and PostScript, each rendered by its interpreter (the
// PCL interpreter for both PCL languages, Ghostscript for PostScript) and
// judged page by page.
//
// The job goes through the print path as the module puts it together, in
// the order the one job entry point keeps (GPrintJob, as the host prints):
// a printer peripheral whose children are the PJL peripheral and the
// language's generator, one shared state, the printer opening the job's
// output channel through the upward services and closing (or aborting) it
// at the end. The channel is either a log in memory (each document the
// printer opened is one logged job) or the module's spooler channel on a
// printer of the stand-in, whose print jobs the test reads back.
//
// Every language prints on the same sheets: the media of the PCL 5e sample
// (Pcl5Medium: Letter 5100 x 6600 and A4 4960 x 7016 dots at 600 dpi, the
// imageable origin where the PCL 5e logical page starts), so that a page
// point (dots from the imageable origin) lands on the same spot of the
// sheet in every language.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "graphics/GBrush.h"
#include "graphics/GColor.h"
#include "graphics/GFillMode.h"
#include "graphics/GPaint.h"
#include "graphics/GPen.h"
#include "graphics/GShapeGraphic.h"
#include "graphics/GTransformAttribute.h"
#include "model/GCapabilities.h"
#include "model/GConfiguration.h"
#include "model/GErrorCommand.h"
#include "model/GFeatureIds.h"
#include "model/GGraphicBundle.h"
#include "model/GMedia.h"
#include "model/GOutputChannel.h"
#include "model/GPassThroughCommand.h"
#include "model/GSelectionString.h"
#include "model/GState.h"
#include "model/GValueAttribute.h"
#include "model/MAssociationList.h"
#include "model/MPersistentAssociation.h"
#include "model/MPersistentComposite.h"
#include "pdl/GPJL.h"
#include "pdl/pcl5e/GPcl5e.h"
#include "pdl/GPdlGenerator.h"
#include "pdl/postscript/GPostScript.h"
#include "pdl/pclxl/cheetah.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GJobAbort.h"
#include "printpath/GPageCommand.h"
#include "printpath/GPrinter.h"
#include "printpath/GSpoolerOutputChannel.h"
#include "support/shared/GeneratorTestClasses.h"
#include "support/shared/GraphicsObjectSamples.h"
#include "support/shared/JobBytesRecord.h"
#include "support/shared/JobDriverFrontEnd.h"
#include "support/shared/Pcl5JobDriver.h"
#include "support/shared/PclInterpreter.h"
#include "support/shared/PostScriptInterpreter.h"
#include "support/shared/ScopedUpwardServices.h"
#include "w32test/Testing.h"

namespace qvtest {

enum class PdlLanguage { kPcl5e, kPclXl, kPostScript };
inline constexpr PdlLanguage kAllLanguages[] = {PdlLanguage::kPcl5e, PdlLanguage::kPclXl, PdlLanguage::kPostScript};

// For test names and messages.
inline const char* LanguageName(PdlLanguage language) {
  switch (language) {
    case PdlLanguage::kPcl5e: return "Pcl5e";
    case PdlLanguage::kPclXl: return "PclXl";
    default: return "PostScript";
  }
}

// Where the job's bytes go: a log in memory, or the module's spooler
// channel on a printer of the stand-in.
enum class JobChannel { kMemory, kSpooler };

// The settings of one page.
struct JobPage {
  int16_t paperId = kPcl5LetterId;  // kPcl5LetterId or kPcl5A4Id
  int16_t orientation = 0;          // degrees
  int16_t copies = 1;
  int16_t inputBin = 1;  // -1: none
  int16_t duplex = -1;   // -1: none
  const char* mediaType = nullptr;
  // The page's own transform (its page state's): a quarter turn, the sheet
  // point (dots from the sheet's corner) its origin lands on and a scale;
  // none when the scale is 0.
  int16_t transformRotation = 0;
  GShortPoint transformOrigin{};
  float transformScale = 0.0f;
  // The page's medium in place of the sample's of its paper and
  // orientation (copied; not owned); the sample's when null.
  const GMedia* medium = nullptr;
};

// ---- Graphics ----

// A bundle: a black pen of the width in dots (none when negative), a solid
// brush of the gray (none when negative), and a fill mode when one is given
// (kFillEvenOdd, kFillWinding).
inline GGraphicBundle* JobBundle(int penWidth, int brushGray, int32_t fillMode = kFillNotGiven) {
  GGraphicBundle* bundle = Pcl5Bundle(penWidth, brushGray);
  if (fillMode != kFillNotGiven) bundle->SetFillMode(new GFillMode(fillMode, nullptr));
  return bundle;
}
inline GRectangleGraphic* JobRectangle(const GRect& box, GGraphicBundle* bundle) {
  return new GRectangleGraphic(box, bundle, nullptr);
}
inline GPolygonGraphic* JobPolygon(std::initializer_list<GShortPoint> points, GGraphicBundle* bundle) {
  return new GPolygonGraphic(*Pcl5Points(points), bundle, nullptr);
}

// ---- The channels ----

// What the memory channel logs: each opened channel is one job.
struct LoggedJob {
  std::u16string document;
  std::string bytes;
  int documents = 0;  // channel documents begun
  bool aborted = false;
  bool closed = false;
};

// A channel that writes into the driver's log.
class JobLogChannel : public GOutputChannel {
 public:
  explicit JobLogChannel(std::vector<LoggedJob>& log) : GOutputChannel(RWWString(u"job log")), log_(log) {}
  int16_t Open(const RWWString& documentName) override {
    const int16_t status = GOutputChannel::Open(documentName);
    if (status != 0) return status;
    log_.push_back({std::u16string(documentName.Data(), documentName.Length()), {}, 0, false, false});
    index_ = log_.size() - 1;
    return 0;
  }
  int16_t BeginDocument() override {
    const bool opening = GetState() == kOpen;
    const int16_t status = GOutputChannel::BeginDocument();
    if (status == 0 && opening && index_ < log_.size()) ++log_[index_].documents;
    return status;
  }
  int16_t Write(const uint8_t* bytes, uint32_t count, uint32_t* written) override {
    if (written != nullptr) *written = 0;
    if (GetState() != kInDocument || index_ >= log_.size()) return kNotAllowed;
    log_[index_].bytes.append(reinterpret_cast<const char*>(bytes), count);
    AddBytesWritten(count);
    if (written != nullptr) *written = count;
    return 0;
  }
  int16_t Close() override {
    const int16_t status = GOutputChannel::Close();
    if (status == 0 && index_ < log_.size()) log_[index_].closed = true;
    return status;
  }
  int16_t Abort() override {
    if (index_ < log_.size()) log_[index_].aborted = true;
    return GOutputChannel::Abort();
  }
  int IsReady() override { return 1; }

 private:
  std::vector<LoggedJob>& log_;
  size_t index_ = SIZE_MAX;
};

class JobDriver {
 public:
  // The stand-in printer of the spooler channel.
  static constexpr const char16_t* kSpoolerPrinter = u"Job Driver Printer";

  // Without the wrapper the printer's only child is the generator, which
  // then starts each document alone.
  enum class Wrapper { kPjl, kNone };

  explicit JobDriver(PdlLanguage language, JobChannel channel = JobChannel::kMemory, Wrapper wrapper = Wrapper::kPjl)
      : language_(language), channel_(channel), printer_(new GPrinter(&GFeatureIds::kDeviceEntry)) {
    current_ = this;
    if (channel_ == JobChannel::kSpooler) {
      w32test::PrinterSetup setup;
      setup.name = kSpoolerPrinter;
      setup.driverName = u"Quarrin 4700 Series";
      w32test::AddPrinter(setup);
    }
    services_.Change([](GUpwardServices& s) { s.outputChannel = &OpenChannel; });
    if (wrapper == Wrapper::kPjl)
      printer_->AddChild(new GPJL(RWCString("PJL"), nullptr,
                                  new GConfiguration(GFeatureIds::kPeripheralConfiguration),
                                  &GFeatureIds::kPjlPeripheral, 0, kAddOnNone, kNoAddOns));
    printer_->AddChild(NewGenerator());
  }
  ~JobDriver() {
    for (size_t i = 0; i < JobCount(); ++i) RecordJobBytes(LanguageName(language_), JobBytes(i));
    for (MPersistentObject* setting : jobSettings_) delete setting;
    printer_ = GCountedPtr();
    if (current_ == this) current_ = nullptr;
  }
  JobDriver(const JobDriver&) = delete;
  JobDriver& operator=(const JobDriver&) = delete;

  PdlLanguage Language() const { return language_; }
  GPrinter& Printer() { return *static_cast<GPrinter*>(printer_.Pointee()); }
  GPdlGenerator& Generator() { return *static_cast<GPdlGenerator*>(Printer().GetGeneratorChild()); }
  // The generator's class (the target of pass-through data).
  uint16_t GeneratorClass() const {
    return static_cast<uint16_t>(language_ == PdlLanguage::kPcl5e   ? GPcl5eClassId
                                 : language_ == PdlLanguage::kPclXl ? GCheetahClassId
                                                                    : GPostScriptClassId);
  }

  // ---- Settings of the next document ----
  // A job setting the next document start carries (its job state).
  void SetJobValue(int32_t id, int16_t value) { jobSettings_.push_back(new GValueAttribute(value, &id)); }
  // Any other job setting (taken over).
  void AddJobSetting(MPersistentObject* setting) { jobSettings_.push_back(setting); }
  // The print side the document starts name, and the job context they hand
  // the stages (a print side's own; not owned; none when null).
  GDriverInstance* instance = nullptr;
  GJobContext* context = nullptr;
  // Where the job's commands go in (not owned): the printer when null, or
  // a composite of the test's that holds page filters before the printer.
  GPeripheral* entry = nullptr;

  // ---- The job ----
  // Each answers 0, or the status of the error command that came back; the
  // job's first failure ends it, and every verb after it answers that
  // failure and sends nothing. A document start begins a new job.
  int16_t StartDocument(const char16_t* name = u"Job") {
    const int32_t jobId = GFeatureIds::kJobSettings;
    auto* settings = new GState(&jobId);
    for (MPersistentObject* setting : jobSettings_) settings->AddChild(setting);
    jobSettings_.clear();
    return frontEnd_.StartJob(
        new GDocumentStart(RWWString(name), RWCString(), RWWString(u"LPT1:"), instance, context, settings));
  }
  int16_t StartPage(const JobPage& page = {}) {
    using namespace GFeatureIds;
    const int32_t pageId = kPageState;
    auto* settings = new GState(&pageId);
    settings->AddChild(page.medium != nullptr ? new GMedia(*page.medium)
                                              : Pcl5Medium(page.paperId, page.orientation, page.mediaType));
    settings->AddChild(new GValueAttribute(page.orientation, &kOrientation));
    settings->AddChild(new GValueAttribute(page.copies, &kPageCopies));
    if (page.inputBin >= 0) settings->AddChild(new GValueAttribute(page.inputBin, &kInputBin));
    if (page.duplex >= 0) settings->AddChild(new GValueAttribute(page.duplex, &kDuplex));
    if (page.transformScale != 0.0f)
      settings->AddChild(new GTransformAttribute(page.transformRotation, page.transformOrigin,
                                                 GRealPair(page.transformScale, page.transformScale)));
    return frontEnd_.StartPage(new GPageStart(settings));
  }
  // A graphic or any other command of the page (taken over), as the
  // printer gets it.
  int16_t Draw(GCommand* command) { return frontEnd_.Draw(command); }
  // Raw bytes for this language's generator.
  int16_t PassThrough(const std::string& bytes) {
    const int32_t noId = 0;
    return Draw(new GPassThroughCommand(reinterpret_cast<const uint8_t*>(bytes.data()),
                                        static_cast<uint16_t>(bytes.size()), GeneratorClass(), &noId));
  }
  int16_t EndPage() { return frontEnd_.EndPage(); }
  // The break between two documents of the job.
  int16_t Break() { return frontEnd_.Break(); }
  int16_t EndDocument() { return frontEnd_.EndDocument(); }
  // The job aborted where it stands.
  int16_t Abort() { return frontEnd_.Abort(); }
  // A command sent into the print path alone, outside the job: for a test
  // of how the print path answers commands after one that failed, which
  // the job (it ends at its first failure) never sends.
  int16_t Send(GCommand* command) { return Pass(command); }
  // The status of every error command the print path answered, in order,
  // and the number of commands that went down it.
  const std::vector<int16_t>& Failures() const { return failures_; }
  size_t CommandsSent() const { return commandsSent_; }

  // A whole document of pages, each drawing the graphics its function
  // makes (called with the page's index); 0 or the first failing status.
  template <typename Drawing>
  int16_t PrintDocument(const std::vector<JobPage>& pages, Drawing draw, const char16_t* name = u"Job") {
    int16_t status = StartDocument(name);
    for (size_t i = 0; status == 0 && i < pages.size(); ++i) {
      status = StartPage(pages[i]);
      std::vector<GCommand*> commands = draw(i);
      for (GCommand* command : commands) {
        if (status == 0) {
          status = Draw(command);
        } else {
          GCountedPtr drop(command);
        }
      }
      if (status == 0) status = EndPage();
    }
    const int16_t ended = EndDocument();
    return status != 0 ? status : ended;
  }

  // ---- What was written ----
  // The memory channel's jobs, one for each channel the printer opened.
  const std::vector<LoggedJob>& LoggedJobs() const { return log_; }
  // The spooler's jobs on the stand-in printer.
  std::vector<w32test::PrintJob> SpoolerJobs() const { return w32test::PrintJobs(kSpoolerPrinter); }
  // The bytes of job i (either channel); empty when there is none.
  std::string JobBytes(size_t i) const {
    if (channel_ == JobChannel::kSpooler) {
      const std::vector<w32test::PrintJob> jobs = SpoolerJobs();
      return i < jobs.size() ? jobs[i].bytes : std::string();
    }
    return i < log_.size() ? log_[i].bytes : std::string();
  }
  size_t JobCount() const { return channel_ == JobChannel::kSpooler ? SpoolerJobs().size() : log_.size(); }
  std::string LastJobBytes() const { return JobCount() == 0 ? std::string() : JobBytes(JobCount() - 1); }

  // ---- Judging ----
  // Renders the bytes of a job (as the printer gets them, PJL and all)
  // with the language's interpreter to gray pages at dpi; a missing
  // interpreter fails the test, and so does an interpreter that reports an
  // error.
  // When QV_JOB_PNG names a directory, the job and its pages also go there
  // (NAME.prn, NAME-1.png ...) for a person to look at.
  RenderedJob Render(const std::string& job, const std::string& name, int dpi = 100) const {
    const std::string base = std::string(LanguageName(language_)) + "_" + name;
    if (const char* directory = std::getenv("QV_JOB_PNG"); directory != nullptr && *directory != '\0') {
      std::ofstream(std::string(directory) + "/" + base + ".prn", std::ios::binary) << job;
      WritePng(job, std::string(directory) + "/" + base + "-%d.png", dpi);
    }
    if (language_ == PdlLanguage::kPostScript) return RenderPostScriptJob(job, base, dpi);
    const std::string gpcl6 = PclInterpreter();
    if (!HaveJudge(!gpcl6.empty(), kNoInterpreter)) return {};
    RenderedJob rendered = RenderPcl(gpcl6, job, base, dpi);
    EXPECT_EQ(rendered.status, 0) << rendered.errors;
    for (const char* complaint : {"Error", "error", "ERROR"})
      EXPECT_EQ(rendered.errors.find(complaint), std::string::npos) << rendered.errors;
    return rendered;
  }
  // Writes the job's pages as PNG files (path with "%d" for the page) for
  // a person to look at; true when the interpreter made them.
  bool WritePng(const std::string& job, const std::string& path, int dpi = 100) const {
    if (language_ != PdlLanguage::kPostScript) {
      const std::string gpcl6 = PclInterpreter();
      return !gpcl6.empty() && WritePclPng(gpcl6, job, path, dpi);
    }
    const std::string gs = PostScriptInterpreter();
    return !gs.empty() && WritePclPng(gs, UnwrapPostScriptJob(job), path, dpi);
  }

  // The gray at a page point (dots at 600 dpi from the imageable origin)
  // of a rendered page of the job page's paper and orientation: the
  // interpreters lay a turned page out either in the paper's portrait
  // layout or across, and both are read.
  static int Sample(const GrayPage& rendered, const JobPage& page, int dpi, int x, int y) {
    const bool turned = page.orientation == 90 || page.orientation == 270;
    const bool across = rendered.width > rendered.height;
    if (!turned || !across) return Pcl5LogicalSample(rendered, page.paperId, page.orientation, dpi, x, y);
    const GShortPoint origin = Pcl5ImageableOrigin(page.paperId, page.orientation);
    const int lx = (x + origin.x) * dpi / 600;
    const int ly = (y + origin.y) * dpi / 600;
    return page.orientation == 90 ? rendered.At(lx, ly)
                                  : rendered.At(rendered.width - 1 - lx, rendered.height - 1 - ly);
  }
  // True when the page is dark at the page point.
  static bool DarkAt(const GrayPage& rendered, const JobPage& page, int dpi, int x, int y) {
    return Sample(rendered, page, dpi, x, y) < 128;
  }

 private:
  // The generator of the language, configured as the sample models are:
  // PCL 5e with its paper-size escapes, tray codes and capability set, PCL
  // XL with the printer's paper names and MediaSource codes, PostScript
  // with its tray positions.
  GPdlGenerator* NewGenerator() const {
    using namespace GFeatureIds;
    const int32_t noId = 0;
    auto* configuration = new GConfiguration(kPeripheralConfiguration);
    auto* papers = new MAssociationList(kPaperList);
    auto* trays = new MAssociationList(kPdlTrayMap);
    auto paper = [&](int16_t id, const char* text) {
      papers->Add(new MPersistentAssociation(new GValueAttribute(id, &noId), new GSelectionString(text, id, noId),
                                             noId));
    };
    auto tray = [&](int16_t bin, int16_t code) {
      trays->Add(new MPersistentAssociation(new GValueAttribute(bin, &noId), new GValueAttribute(code, &noId), noId));
    };
    const int32_t generatorId = kGeneratorPeripheral;
    switch (language_) {
      case PdlLanguage::kPcl5e: {
        paper(kPcl5LetterId, "#1B&l2A");
        paper(kPcl5A4Id, "#1B&l26A");
        tray(1, 4);
        tray(2, 1);
        configuration->AddChild(papers);
        configuration->AddChild(trays);
        auto* group = new MPersistentComposite(kPrinterCapabilityGroup);
        auto* set = new GCapabilities(kGeneratorCapabilities, 32);
        set->Set(0);  // text and fonts
        set->Set(8);  // rectangles
        group->AddChild(set);
        configuration->AddChild(group);
        return new GPcl5e(RWCString("PCL"), nullptr, configuration, &generatorId, 0, kAddOnNone, kNoAddOns);
      }
      case PdlLanguage::kPclXl:
        paper(kPcl5LetterId, "LETTER");
        paper(kPcl5A4Id, "A4");
        tray(1, 3);
        tray(2, 4);
        configuration->AddChild(papers);
        configuration->AddChild(trays);
        return new GCheetah(RWCString("PCLXL"), nullptr, configuration, &generatorId, 0, kAddOnNone, kNoAddOns);
      default:
        tray(1, 1);
        tray(2, 2);
        configuration->AddChild(trays);
        delete papers;
        // With the parts a test reads (TestPostScript).
        return new TestPostScript(RWCString("POSTSCRIPT"), nullptr, configuration, &generatorId, 0, kAddOnNone,
                                  kNoAddOns);
    }
  }

  static GOutputChannel* OpenChannel(GDriverInstance*, const RWWString&, int) {
    if (current_ == nullptr) return nullptr;
    if (current_->channel_ == JobChannel::kSpooler) return new GSpoolerOutputChannel(RWWString(kSpoolerPrinter));
    return new JobLogChannel(current_->log_);
  }

  // Where the job's commands go: the entry, else the printer.
  int16_t Pass(GCommand* command) {
    GCountedPtr held(command);
    ++commandsSent_;
    const GCountedPtr result = entry != nullptr ? entry->Send(command) : Printer().Send(command);
    auto* error = dynamic_cast<GErrorCommand*>(CommandOf(result));
    if (error == nullptr) return 0;
    failures_.push_back(static_cast<int16_t>(error->GetStatus()));
    return failures_.back();
  }

  static inline JobDriver* current_ = nullptr;
  PdlLanguage language_;
  JobChannel channel_;
  ScopedUpwardServices services_;
  JobDriverFrontEnd frontEnd_{[this](GCommand* command) { return Pass(command); }};
  std::vector<LoggedJob> log_;
  std::vector<MPersistentObject*> jobSettings_;
  std::vector<int16_t> failures_;
  size_t commandsSent_ = 0;
  GCountedPtr printer_;  // GPrinter
};

}  // namespace qvtest
