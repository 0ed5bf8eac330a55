// GPrintJob: the one way a front end prints a job through its print-side
// instance. A few verbs (begin the document, a page's start, drawing and
// end, the break between documents, the end, the abort) keep the order of
// the instance's calls the print path relies on: the job's rendering
// decided and its name built before anything goes out, the document started
// by the first command sent (or by the end, for a document of no pages),
// each page started by its first command and ended even when it draws
// nothing, the blank back of a letterhead page after it, the break a
// manual-duplex document needs before its end. Each page comes as a
// request for its paper and orientation, which its page start carries (the
// job's settings are not edited between pages), and a text's face is keyed
// to the job's font database before the text goes out: the front end
// orders neither the pages' settings nor the document start itself. The
// instance's protocol (the pending document, the pending page and its
// request, in a page) is this class's alone: GRenderInstance keeps its
// setters private and names this class its friend. The first failure ends
// the job: the instance has aborted it where the print path failed
// (GRenderInstance::SendToPrinter), and every verb after it sends nothing
// and answers that failure.
#pragma once

#include <cstdint>

#include "printpath/GPageRequest.h"
#include "rw/RWWString.h"

class GCommand;
class GRenderInstance;

class GPrintJob {
 public:
  // The instance is borrowed for the job and outlives it.
  explicit GPrintJob(GRenderInstance& instance);
  GPrintJob(const GPrintJob&) = delete;
  GPrintJob& operator=(const GPrintJob&) = delete;

  // Decides how the job is rendered, names it after the document (the job
  // name stored in the settings) and makes the document pending for the
  // destination (the printer's port when empty): the document starts with
  // the first command sent. 0, or the failure.
  int16_t Begin(const RWWString& documentName, const RWWString& destinationName);
  // Starts the pending document now, for a front end that needs what the
  // start settles before its first command; 0 when it has started.
  int16_t StartDocument();
  // A new page on the paper and in the orientation requested, started by
  // its first command: the page start (and, for the first page, the
  // document start) carries the request over the job's settings, and the
  // page's medium is made for it.
  int16_t BeginPage(const GPageRequest& request = GPageRequest());
  // Starts the pending page now (and the document before it), for a front
  // end that needs the page start's answer, or what it writes, before the
  // page's first command; 0 when it has started.
  int16_t StartPage();
  // A command of the page (taken over; dropped after a failure). A text
  // with a face starts the document first: the face belongs to the job's
  // font database, which has its key once the document has started, and a
  // page spooled by the filters names the face under it.
  int16_t Draw(GCommand* command);
  // The page's end (a page that drew nothing still starts and ends), then
  // the blank back of a letterhead page printed alone.
  int16_t EndPage();
  // The break between two documents of the job: the pages a filter holds
  // for the document before it go out.
  int16_t Break();
  // The document's end: started first when no page started it, the break
  // a manual-duplex document needs (duplex on a printer whose manual duplex
  // is on) before it. 0, or the first failure of the job.
  int16_t End();
  // Drops the job: a job abort goes down the print path once, unless the
  // job has failed (the instance has aborted it) or nothing went out yet.
  // The job answers a failure from now on.
  int16_t Abort();

  // The first failure of the job, 0 while there is none.
  int16_t Status() const { return status_; }
  // The status the verbs answer once the job was aborted without a failure.
  static constexpr int16_t kAborted = 1;

 private:
  // Records the first failure; the status.
  int16_t Note(int16_t status);
  bool NeedsDocumentBreak();

  GRenderInstance& instance_;
  int16_t status_ = 0;
  bool ended_ = false;  // the document end or an abort went out
};
