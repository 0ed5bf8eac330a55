// GSpoolerOutputChannel: an output channel that hands the job's bytes to
// the spooler. Opening it opens the printer by name; the job is one spooler
// job of the RAW datatype named after the document, started when the first
// document begins and completed when the channel closes (or cancelled by an
// abort); the bytes go in through WritePrinter. A document that ends and
// begins again within the channel (a document break, where a manual-duplex
// job's first pass goes out) goes on in the same spooler job, so the job
// reaches the printer whole, its header and its end included.
#pragma once

#include <cstdint>

#include "model/GOutputChannel.h"
#include "win32/Types.h"

class GSpoolerOutputChannel : public GOutputChannel {
 public:
  // Status of a spooler call that failed; the platform's error code is kept
  // (GetLastErrorCode).
  static constexpr int16_t kSpoolerFailed = 2;

  // The channel is named after the printer.
  explicit GSpoolerOutputChannel(const RWWString& printerName);
  // Completes a document still in progress and closes the printer.
  ~GSpoolerOutputChannel() override;

  int16_t Open(const RWWString& documentName) override;
  int16_t BeginDocument() override;
  // In a document: WritePrinter; written receives the bytes the spooler
  // took. Outside a document nothing is written (1).
  int16_t Write(const uint8_t* bytes, uint32_t count, uint32_t* written) override;
  // Completes the spooler job, if one was started, and closes the printer.
  int16_t Close() override;
  // Cancels the job in progress and closes the printer.
  int16_t Abort() override;
  // 1 when the printer can be opened.
  int IsReady() override;

  // The id of the spooler job in progress, 0 when none.
  DWORD GetJobId() const { return jobId_; }
  // The platform's error code of the last spooler call that failed.
  DWORD GetLastErrorCode() const { return lastError_; }

 private:
  int16_t Failed();
  // EndDocPrinter for a job in progress; false when it fails.
  bool CompleteJob();
  void ClosePrinterHandle();

  HANDLE printer_;
  DWORD jobId_;
  DWORD lastError_;
  RWWString documentName_;
};
