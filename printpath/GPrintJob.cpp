#include "printpath/GPrintJob.h"

#include "graphics/GFontDatabase.h"
#include "graphics/GFontFaceHandle.h"
#include "graphics/GTextStringGraphic.h"
#include "model/GCountedPtr.h"
#include "printpath/GDocumentBreak.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GJobAbort.h"
#include "printpath/GNoCommand.h"
#include "printpath/GPageCommand.h"
#include "printpath/GRenderInstance.h"

GPrintJob::GPrintJob(GRenderInstance& instance) : instance_(instance) {}

int16_t GPrintJob::Note(int16_t status) {
  if (status_ == 0) status_ = status;
  return status;
}

int16_t GPrintJob::Begin(const RWWString& documentName, const RWWString& destinationName) {
  if (status_ != 0) return status_;
  if (Note(instance_.BeginJob()) != 0) return status_;
  instance_.SetDocumentName(documentName);
  instance_.BuildJobName();
  instance_.StoreJobName();
  instance_.SetDestinationName(destinationName);
  instance_.SetDocumentPending(1);
  return 0;
}

int16_t GPrintJob::StartDocument() {
  if (status_ != 0) return status_;
  return Note(instance_.EnsureDocumentStarted());
}

int16_t GPrintJob::BeginPage(const GPageRequest& request) {
  if (status_ != 0) return status_;
  instance_.RequestPage(request);
  return 0;
}

int16_t GPrintJob::StartPage() {
  if (status_ != 0) return status_;
  if (Note(instance_.EnsureDocumentStarted()) != 0) return status_;
  return Note(instance_.EnsurePageStarted());
}

int16_t GPrintJob::Draw(GCommand* command) {
  if (status_ != 0) {
    GCountedPtr dropped(command);
    return status_;
  }
  if (auto* text = dynamic_cast<GTextStringGraphic*>(command); text != nullptr && text->GetFont() != nullptr) {
    if (Note(instance_.EnsureDocumentStarted()) != 0) {
      GCountedPtr dropped(command);
      return status_;
    }
    if (GFontDatabase* database = instance_.GetFontDatabase()) text->GetFont()->SetInstance(database->GetInstance());
  }
  return Note(instance_.Send(command));
}

int16_t GPrintJob::EndPage() {
  if (status_ != 0) return status_;
  // A page that draws nothing still starts and ends.
  if (instance_.IsInPage() == 0 && Note(instance_.Send(new GNoCommand)) != 0) return status_;
  if (Note(instance_.SendToPrinter(instance_.CreatePageEnd())) != 0) return status_;
  instance_.SetInPage(0);
  return Note(instance_.FinishLetterheadPage());
}

int16_t GPrintJob::Break() {
  if (status_ != 0) return status_;
  if (instance_.IsDocumentStarted() == 0 && Note(instance_.EnsureDocumentStarted()) != 0) return status_;
  return Note(instance_.SendToPrinter(new GDocumentBreak));
}

// The job's producer cuts a manual-duplex document in two: a duplex job on
// a printer whose manual duplex is on gets a document break between its
// last page and its end, where the spooled first pass goes out. A booklet
// is a duplex job whatever the job's own duplex says: without the break
// both passes went out as one part, which a later filter (reverse order)
// took for one pass.
bool GPrintJob::NeedsDocumentBreak() { return instance_.ManualDuplexJob(); }

int16_t GPrintJob::End() {
  if (status_ != 0 || ended_) return status_;
  if (instance_.IsDocumentStarted() == 0 && Note(instance_.EnsureDocumentStarted()) != 0) return status_;
  if (NeedsDocumentBreak() && Note(instance_.SendToPrinter(new GDocumentBreak)) != 0) return status_;
  ended_ = true;
  return Note(instance_.SendToPrinter(instance_.CreateDocumentEnd()));
}

int16_t GPrintJob::Abort() {
  if (status_ != 0 || ended_) return status_;
  ended_ = true;
  // Nothing went out: there is nothing to abort.
  if (instance_.IsDocumentStarted() != 0) Note(instance_.SendToPrinter(new GJobAbort));
  return Note(kAborted);
}
