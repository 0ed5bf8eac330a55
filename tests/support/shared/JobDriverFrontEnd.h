// The front end through which the test job drivers print: a GPrintJob
// orders the job's calls as it does for the host (the document started by
// the first command, each page started by its own, a page that draws
// nothing still started and ended, nothing sent after the job's first
// failure), and this print-side instance hands it the commands the driver
// made for the document start, each page start and page end, and sends
// every command the job makes where the driver sends it (the printer, the
// test's page filters before it, or a generator alone). The instance (a
// bare front end otherwise: no settings, no printer key) only carries the
// protocol: the document start names the driver's print side
// and job context (none unless the test gives them), and a failure is the
// job's end, without the job abort the module's instance would send after
// it, so that a test reads the job as the failure left it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "model/GCountedPtr.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GPageCommand.h"
#include "printpath/GPrintJob.h"
#include "printpath/GRenderInstance.h"
#include "support/shared/FrontEndTestSupport.h"

namespace qvtest {

class JobDriverFrontEnd : public BareFrontEnd {
 public:
  // Where each command goes; 0, or the status of the error command that
  // came back.
  using Route = std::function<int16_t(GCommand*)>;

  explicit JobDriverFrontEnd(Route route) : route_(std::move(route)) {}
  ~JobDriverFrontEnd() override {
    job_.reset();
    Drop(nextDocument_);
    Drop(nextPage_);
  }
  JobDriverFrontEnd(const JobDriverFrontEnd&) = delete;
  JobDriverFrontEnd& operator=(const JobDriverFrontEnd&) = delete;

  // ---- The job's verbs ----
  // A new job whose document starts at once with the start given (taken
  // over); 0, or its failure.
  int16_t StartJob(GDocumentStart* start) {
    const RWWString name = start->GetDocumentName();
    const RWWString port = start->GetPortName();
    Drop(nextDocument_);
    nextDocument_ = start;
    job_ = std::make_unique<GPrintJob>(*this);
    const int16_t begun = job_->Begin(name, port);
    return begun != 0 ? begun : job_->StartDocument();
  }
  // A page that starts at once with the start given (taken over).
  int16_t StartPage(GPageStart* start) {
    Drop(nextPage_);
    nextPage_ = start;
    if (job_ == nullptr) return GRenderInstance::kNoDocumentPending;
    const int16_t begun = job_->BeginPage();
    return begun != 0 ? begun : job_->StartPage();
  }
  // A command of the page (taken over).
  int16_t Draw(GCommand* command) {
    if (job_ == nullptr) {
      GCountedPtr dropped(command);
      return GRenderInstance::kNoDocumentPending;
    }
    return job_->Draw(command);
  }
  int16_t EndPage() { return job_ != nullptr ? job_->EndPage() : GRenderInstance::kNoDocumentPending; }
  int16_t Break() { return job_ != nullptr ? job_->Break() : GRenderInstance::kNoDocumentPending; }
  int16_t EndDocument() { return job_ != nullptr ? job_->End() : GRenderInstance::kNoDocumentPending; }
  // The job dropped where it stands: 0 once the abort went out (or there
  // was nothing to abort), else the job's failure.
  int16_t Abort() {
    if (job_ == nullptr) return 0;
    static_cast<void>(job_->Abort());
    return job_->Status() == GPrintJob::kAborted ? 0 : job_->Status();
  }

  // ---- What the print job asks of its instance ----
  int16_t EnsureDocumentStarted() override { return GFrontEndInstance::EnsureDocumentStarted(); }
  GDocumentStart* CreateDocumentStart(const RWWString&, const RWWString&) override {
    return std::exchange(nextDocument_, nullptr);
  }
  GPageStart* CreatePageStart() override { return std::exchange(nextPage_, nullptr); }
  GPageEnd* CreatePageEnd() override { return new GPageEnd; }
  int16_t SendToPrinter(GCommand* command) override {
    GCountedPtr held(command);
    return command != nullptr ? route_(command) : 0;
  }

 private:
  // Lets go of a command the job never asked for.
  template <typename T>
  static void Drop(T*& command) {
    GCountedPtr dropped(std::exchange(command, nullptr));
  }

  Route route_;
  std::unique_ptr<GPrintJob> job_;
  // The next starts, made by the driver and handed to the job when it asks
  // (unheld until then, as a new command is).
  GDocumentStart* nextDocument_ = nullptr;
  GPageStart* nextPage_ = nullptr;
};

}  // namespace qvtest
