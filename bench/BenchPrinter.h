// How the generators' job benchmarks print, as a front end prints: a job
// goes through GPrintJob over a print-side instance of the benchmarks' own
// (BenchFrontEnd, on the front ends' shared GFrontEndInstance), whose device model is one printer holding the generator
// under test beside a Letter medium, and whose job's output channel is a
// channel that counts the bytes it is given (and keeps them when asked).
// Every status of the job is read: a job that fails answers its failure,
// which the benchmark reports as an error rather than a figure.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "driver/GUpwardServices.h"
#include "host/PageDescription.h"
#include "model/GAttributeComposite.h"
#include "model/GConfiguration.h"
#include "model/GCountedPtr.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GMediaPool.h"
#include "model/GOutputChannel.h"
#include "model/GPaperIds.h"
#include "model/GPeripheral.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentComposite.h"
#include "pdl/GPrintSide.h"
#include "printpath/GPrintJob.h"
#include "printpath/GPrinter.h"
#include "printpath/GFrontEndInstance.h"

namespace qvbench {

// What a job wrote: its bytes counted, and kept when asked for.
struct JobOutput {
  bool keep = false;
  uint64_t bytes = 0;
  std::string kept;
};

// A channel that counts what it is given into a job's output. It takes
// bytes inside a document only, as a channel to a port does.
class CountingChannel : public GOutputChannel {
 public:
  explicit CountingChannel(JobOutput& output) : GOutputChannel(RWWString(u"count")), output_(output) {}
  int16_t Write(const uint8_t* data, uint32_t count, uint32_t* written) override {
    if (written != nullptr) *written = 0;
    if (GetState() != kInDocument) return kNotAllowed;
    output_.bytes += count;
    if (output_.keep) output_.kept.append(reinterpret_cast<const char*>(data), count);
    AddBytesWritten(count);
    if (written != nullptr) *written = count;
    return kDone;
  }
  int IsReady() override { return 1; }

 private:
  JobOutput& output_;
};

// One of the job's settings: a number under its id.
struct JobSetting {
  int32_t id;
  int16_t value;
};

// The benchmarks' print-side instance. Its device model is one printer
// (no PJL peripheral) holding the generator, whose own configuration is
// the generator's, and a printer configuration of one medium, Letter at
// 600 dpi with the imageable origin given. The job's settings (held by the
// instance) name Letter, upright, at 600 dpi, with the settings given; the
// job prints to "LPT1:" into a counting channel whose bytes are the
// instance's output.
class BenchFrontEnd : public GFrontEndInstance {
 public:
  BenchFrontEnd(GPeripheral* generator, const GShortPoint& letterOrigin, const std::vector<JobSetting>& settings,
                bool keep) {
    output.keep = keep;
    SetNames(RWWString(u"Bench Printer"), RWWString(u"Bench Driver"), RWWString(u"LPT1:"));
    SetDeviceModel(DeviceModel(generator, letterOrigin));
    SetStoredDocumentSettings(Settings(settings));
  }

  // The job's output channel, which the printer opens, owns and closes:
  // the print side's channel source for the benchmarks.
  static GOutputChannel* OpenChannel(GDriverInstance* instance, const RWWString&, int) {
    auto* frontEnd = dynamic_cast<BenchFrontEnd*>(instance);
    return frontEnd != nullptr ? new CountingChannel(frontEnd->output) : nullptr;
  }

  JobOutput output;

 private:
  static MPersistentObject* DeviceModel(GPeripheral* generator, const GShortPoint& origin) {
    auto* root = new MPersistentComposite(GFeatureIds::kDeviceModelRoot);
    auto* printer = new GPrinter(&GFeatureIds::kDeviceEntry);
    printer->AddChild(generator);
    auto* configuration = new GConfiguration(GFeatureIds::kPeripheralConfiguration);
    auto* pool = new GMediaPool(&GFeatureIds::kPrinterMediaPool);
    const GShortPoint size(5100, 6600);
    const GShortPoint extent(static_cast<int16_t>(size.x - 2 * origin.x), static_cast<int16_t>(size.y - 2 * origin.y));
    pool->AddChild(new GMedia("Letter", &size, &extent, &origin, 0, GPaperIds::kLetter, 600, 600, &GFeatureIds::kCustomMedia));
    configuration->AddChild(pool);
    printer->SetConfiguration(configuration);
    root->AddChild(printer);
    return root;
  }

  static GAttributeComposite* Settings(const std::vector<JobSetting>& settings) {
    auto* all = new GAttributeComposite(&GFeatureIds::kDeviceOptions);
    for (const int32_t* id : {&GFeatureIds::kPageSettings, &GFeatureIds::kDocumentSettings2,
                              &GFeatureIds::kInstallableOptions, &GFeatureIds::kDriverPreferences})
      all->AddChild(new GAttributeComposite(id));
    auto* job = new GAttributeComposite(&GFeatureIds::kDocumentSettings);
    job->AddChild(new GValueAttribute(0, &GFeatureIds::kOrientation));
    job->AddChild(new GValueAttribute(GPaperIds::kLetter, &GFeatureIds::kPaperSize));
    auto* resolution = new GAttributeComposite(&GFeatureIds::kResolution);
    resolution->AddChild(new GValueAttribute(600, &GFeatureIds::kXResolution));
    resolution->AddChild(new GValueAttribute(600, &GFeatureIds::kYResolution));
    job->AddChild(resolution);
    for (const JobSetting& setting : settings) job->AddChild(new GValueAttribute(setting.value, &setting.id));
    all->AddChild(job);
    return all;
  }
};

// The print side composed as a front end has it, for the length of a
// benchmark: the print side's classes, services and font pool, with the
// benchmarks' channel source.
class PrintSide {
 public:
  PrintSide() : scope_(Services()) {}

 private:
  static GUpwardServices Services() {
    GUpwardServices services = UpwardServices();
    services.outputChannel = &BenchFrontEnd::OpenChannel;
    return services;
  }
  GPrintSide::Scope scope_;
};

// How a job went: its first failure (0 when none; a failure of the
// benchmark's own making names itself in `why`) and what it wrote.
struct JobResult {
  int16_t status = 0;
  std::string why;
  JobOutput output;
  bool Failed() const { return status != 0 || !why.empty(); }
  // The failure in words, for the benchmark's error.
  std::string Failure() const {
    return !why.empty() ? why : "the job failed with status " + std::to_string(status);
  }
};

// A described page through the job on the job's paper: its start, each
// of its graphics, its end. 0, or the job's first failure.
inline int16_t PrintPage(GPrintJob& job, const qvhost::DescribedPage& page) {
  int16_t status = job.BeginPage();
  for (const GCountedPtr& graphic : page.graphics) {
    auto* command = dynamic_cast<GCommand*>(graphic.Pointee());
    if (command != nullptr && status == 0) status = job.Draw(command);
  }
  return status != 0 ? status : job.EndPage();
}

// A job on the front end from its begin to its end, its pages printed by
// pages(job) (0, or the first failure): the job's first failure and its
// output. The print side must be composed (PrintSide).
template <typename Pages>
JobResult PrintJob(BenchFrontEnd& frontEnd, Pages pages) {
  JobResult result;
  GPrintJob job(frontEnd);
  int16_t status = job.Begin(RWWString(u"bench"), RWWString());
  if (status == 0) status = pages(job);
  // A job that failed has been aborted where it failed; End answers it.
  const int16_t ended = job.End();
  result.status = status != 0 ? status : ended;
  if (result.status == 0 && frontEnd.GetJobStatus() != 0) result.why = "the print side failed the job";
  result.output = std::move(frontEnd.output);
  return result;
}

// A job of the described pages printed the given number of times on the
// printer holding the generator (taken over), on Letter with the
// imageable origin given and the job's settings.
inline JobResult PrintDescribedJob(GPeripheral* generator, const GShortPoint& letterOrigin,
                                   const std::vector<JobSetting>& settings, const std::vector<qvhost::DescribedPage>& described,
                                   int times, bool keep = false) {
  BenchFrontEnd frontEnd(generator, letterOrigin, settings, keep);
  return PrintJob(frontEnd, [&](GPrintJob& job) {
    int16_t status = 0;
    for (int time = 0; time < times && status == 0; ++time)
      for (const qvhost::DescribedPage& page : described)
        if (status == 0) status = PrintPage(job, page);
    return status;
  });
}

}  // namespace qvbench
