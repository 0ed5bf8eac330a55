/*
 * Maps the output channel's states onto spooler calls: Open calls OpenPrinterW and keeps the
 * handle, BeginDocument starts one RAW job, Write forwards to WritePrinter, and Close or Abort
 * completes or cancels that job before ClosePrinter. The base class keeps the state (closed, open,
 * in document). Each method checks that state before calling the spooler, and the base moves it
 * afterwards. A failed spooler call stores GetLastError and returns kSpoolerFailed.
 */
#include "printpath/GSpoolerOutputChannel.h"

#include "win32/Kernel.h"
#include "win32/Spooler.h"

namespace {

// Null-terminated copies for the DOC_INFO_1W record.
std::u16string Terminated(const RWWString& text) {
  // The length is passed explicitly, and std::u16string always keeps a null after its characters,
  // so c_str() and data() are null-terminated.
  return std::u16string(text.Data() != nullptr ? text.Data() : u"", text.Length());
}

}  // namespace

GSpoolerOutputChannel::GSpoolerOutputChannel(const RWWString& printerName)
    : GOutputChannel(printerName), printer_(nullptr), jobId_(0), lastError_(0) {}

GSpoolerOutputChannel::~GSpoolerOutputChannel() {
  // Close is called only from these two states, because it returns kNotAllowed from any other; the
  // qualified name binds the call to this class's Close.
  if (GetState() == kInDocument || GetState() == kOpen) GSpoolerOutputChannel::Close();
  ClosePrinterHandle();
}

int16_t GSpoolerOutputChannel::Failed() {
  // Must be called right after the failing spooler call, before any later call can replace the
  // thread's last error.
  lastError_ = GetLastError();
  return kSpoolerFailed;
}

bool GSpoolerOutputChannel::CompleteJob() {
  // jobId_ is cleared before EndDocPrinter, so a failed completion is not attempted again by a
  // later Close or Abort.
  if (jobId_ == 0) return true;
  jobId_ = 0;
  return EndDocPrinter(printer_) != FALSE;
}

void GSpoolerOutputChannel::ClosePrinterHandle() {
  if (printer_ != nullptr) ClosePrinter(printer_);
  printer_ = nullptr;
  jobId_ = 0;
}

int16_t GSpoolerOutputChannel::Open(const RWWString& documentName) {
  if (GetState() != kClosed) return kNotAllowed;
  const std::u16string name = Terminated(GetName());
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.c_str(), &printer, nullptr)) return Failed();
  printer_ = printer;
  documentName_ = documentName;
  return GOutputChannel::Open(documentName);
}

int16_t GSpoolerOutputChannel::BeginDocument() {
  // A document begun again after a break goes on in the job in progress.
  if (GetState() != kOpen || jobId_ != 0) return GOutputChannel::BeginDocument();
  std::u16string document = Terminated(documentName_);
  std::u16string datatype = u"RAW";
  DOC_INFO_1W info{document.data(), nullptr, datatype.data()};
  // Level 1 tells StartDocPrinterW to read a DOC_INFO_1W; its pointers refer to document and
  // datatype, which outlive the call.
  const DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
  if (job == 0) return Failed();
  jobId_ = job;
  return GOutputChannel::BeginDocument();
}

int16_t GSpoolerOutputChannel::Write(const uint8_t* bytes, uint32_t count, uint32_t* written) {
  if (written != nullptr) *written = 0;
  if (GetState() != kInDocument) return kNotAllowed;
  if (count == 0) return kDone;
  if (bytes == nullptr) return kNotAllowed;
  DWORD taken = 0;
  const BOOL ok = WritePrinter(printer_, const_cast<uint8_t*>(bytes), count, &taken);
  // The byte count grows by whatever the spooler took, even when the call fails.
  AddBytesWritten(taken);
  if (written != nullptr) *written = taken;
  return ok ? kDone : Failed();
}

int16_t GSpoolerOutputChannel::Close() {
  int16_t status = kDone;
  if (GetState() == kInDocument) status = GOutputChannel::EndDocument();
  // Ending the document returns the state to open; from any other state nothing is released.
  if (GetState() != kOpen) return kNotAllowed;
  if (!CompleteJob() && status == kDone) status = Failed();
  const BOOL ok = ClosePrinter(printer_);
  printer_ = nullptr;
  const int16_t closed = GOutputChannel::Close();
  if (!ok && status == kDone) status = Failed();
  return status != kDone ? status : closed;
}

int16_t GSpoolerOutputChannel::Abort() {
  int16_t status = kDone;
  // The base's steps only move the state, checked before each.
  if (GetState() == kInDocument) static_cast<void>(GOutputChannel::EndDocument());
  if (jobId_ != 0) {
    // The job is cancelled rather than completed.
    if (!AbortPrinter(printer_)) status = Failed();
    jobId_ = 0;
  }
  if (GetState() == kOpen) {
    const int16_t closed = Close();
    if (status == kDone) status = closed;
  }
  static_cast<void>(GOutputChannel::Abort());
  return status;
}

int GSpoolerOutputChannel::IsReady() {
  if (GetName().Length() == 0) return 0;
  const std::u16string name = Terminated(GetName());
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.c_str(), &printer, nullptr)) return 0;
  ClosePrinter(printer);
  return 1;
}
