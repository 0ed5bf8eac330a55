/*
 * Reports a print job to an external accounting library, which is loaded by file name for each
 * job. GJobAccountingHook::BeginJob builds a fixed-size job record, and GAccountingLibrary loads
 * the library, resolves its entry points and opens a job handle. EndPage sends one page record per
 * page, and EndJob or AbortJob closes the handle and unloads the library. The hook owns at most
 * one library object, and it has none between jobs or when the library is absent or refuses the
 * job.
 */
#include "driver/GJobAccountingHook.h"

#include <cstring>

#include "driver/GDriverInstance.h"
#include "model/GAttributeComposite.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "model/GStringConversion.h"
#include "win32/File.h"

using namespace GFeatureIds;

namespace {

const WCHAR kLibraryName[] = u"qvkeys32.dll";
const WCHAR kApplicationText[] = u"Application";
// Feature ids: copies in the job-options group; the configuration value the
// record reports after them.
constexpr uint16_t kDriverMajorVersion = 4;

// Writes little-endian: Put16(at, 0x1234) stores 0x34 and then 0x12, and Put32 does the same over
// four bytes.
void Put16(BYTE* at, uint16_t v) {
  at[0] = static_cast<BYTE>(v & 0xFF);
  at[1] = static_cast<BYTE>(v >> 8);
}

void Put32(BYTE* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>((v >> (8 * i)) & 0xFF);
}

}  // namespace

// ---- GAccountingLibrary ----

GAccountingLibrary::GAccountingLibrary(const RWWString& fileName) : fileName_(fileName) {}

GAccountingLibrary::~GAccountingLibrary() { Unload(); }

// Returns 1 only when the file exists, loads, and exports ksEndPage, ksEndJob and at least one of
// the two begin-job entry points; on any failure everything is unloaded and 0 is returned. A
// library that is already loaded is unloaded first, so each call starts fresh.
int GAccountingLibrary::Load() {
  if (module_ != nullptr) Unload();
  RWCString narrow;
  ToNarrowString(fileName_, narrow);
  OFSTRUCT info{};
  if (OpenFile(narrow.Data(), &info, OF_EXIST) == HFILE_ERROR) return 0;
  module_ = LoadLibraryW(fileName_.Data());
  if (module_ == nullptr) return 0;
  beginJob_ = reinterpret_cast<KsBeginJobProc>(GetProcAddress(module_, "ksBeginJob"));
  beginJobEx_ = reinterpret_cast<KsBeginJobExProc>(GetProcAddress(module_, "ksBeginJobEx"));
  endPage_ = reinterpret_cast<KsEndPageProc>(GetProcAddress(module_, "ksEndPage"));
  endJob_ = reinterpret_cast<KsEndJobProc>(GetProcAddress(module_, "ksEndJob"));
  if ((beginJob_ == nullptr && beginJobEx_ == nullptr) || endPage_ == nullptr || endJob_ == nullptr) {
    Unload();
    return 0;
  }
  return 1;
}

int GAccountingLibrary::Unload() {
  if (module_ != nullptr) FreeLibrary(module_);
  module_ = nullptr;
  beginJob_ = nullptr;
  beginJobEx_ = nullptr;
  endPage_ = nullptr;
  endJob_ = nullptr;
  return 1;
}

int GAccountingLibrary::BeginJob(LPCWSTR application, LPCWSTR document, LPCWSTR printer, LPCWSTR output1,
                                 LPCWSTR output2, BYTE* jobRecord) {
  if (!Load()) return 0;
  job_ = 0;
  // The extended entry point is preferred, and either one needs a job record. A zero job handle
  // means the library refused the job; it is then unloaded, so a later EndPage or EndJob does
  // nothing.
  if (beginJobEx_ != nullptr && jobRecord != nullptr) {
    job_ = beginJobEx_(application, document, printer, output1, output2, jobRecord);
  } else if (beginJob_ != nullptr && jobRecord != nullptr) {
    job_ = beginJob_(document, output1, output2, jobRecord);
  }
  if (job_ == 0) {
    Unload();
    return 0;
  }
  return 1;
}

int GAccountingLibrary::EndPage() {
  if (job_ == 0 || endPage_ == nullptr) return 0;
  // The page record is all zeros apart from its own size in its first two bytes.
  BYTE record[kPageRecordSize] = {};
  Put16(record, static_cast<uint16_t>(kPageRecordSize));
  endPage_(job_, record);
  return 1;
}

// Always unloads the library, whether or not a job was open; any aborted value other than 1 counts
// as a normal end.
int GAccountingLibrary::EndJob(int aborted) {
  if (job_ == 0 || endJob_ == nullptr) {
    Unload();
    return 0;
  }
  endJob_(job_, aborted == 1 ? 1 : 0);
  job_ = 0;
  Unload();
  return 1;
}

// ---- GJobAccountingHook ----

GJobAccountingHook::~GJobAccountingHook() { delete library_; }

void GJobAccountingHook::BuildJobRecord(GDriverInstance* instance, GAttributeComposite* settings,
                                        BYTE record[GAccountingLibrary::kJobRecordSize]) {
  // The record is zeroed first, so unset bytes stay 0. Copies default to 1 when the settings carry
  // none and are cut to 16 bits, and the configuration value falls back to 2 when there is no
  // instance or no value.
  std::memset(record, 0, GAccountingLibrary::kJobRecordSize);
  Put32(record + 4, 4);
  Put16(record + 8, kDriverMajorVersion);
  int32_t copies = 1;
  GSettingQuery::Number(GSettingQuery::FindCopies(settings), &copies);
  Put16(record + 10, static_cast<uint16_t>(copies));
  MPersistentObject* configuration = instance != nullptr ? instance->GetPrinterConfiguration() : nullptr;
  Put16(record + 12, static_cast<uint16_t>(GSettingQuery::NumberOr(configuration, kAccountingValue, 2)));
}

void GJobAccountingHook::BeginJob(GDriverInstance* instance, GAttributeComposite* settings,
                                  const DOCINFOW* docInfo) {
  // A library object left over from a job that never ended is dropped before the new one is made.
  delete library_;
  library_ = new GAccountingLibrary(RWWString(kLibraryName));
  BYTE record[GAccountingLibrary::kJobRecordSize];
  BuildJobRecord(instance, settings, record);
  RWWString port = instance != nullptr ? instance->GetPortName() : RWWString();
  RWWString printer = instance != nullptr ? instance->GetPrinterName() : RWWString();
  // When the DOCINFO has no output file, the printer's port is reported instead; the same output
  // is passed for both output arguments.
  LPCWSTR output = docInfo != nullptr && docInfo->lpszOutput != nullptr ? docInfo->lpszOutput : port.Data();
  LPCWSTR document = docInfo != nullptr ? docInfo->lpszDocName : nullptr;
  if (!library_->BeginJob(kApplicationText, document, printer.Data(), output, output, record)) {
    delete library_;
    library_ = nullptr;
  }
}

void GJobAccountingHook::EndPage(GDriverInstance*, GAttributeComposite*) {
  if (library_ != nullptr) library_->EndPage();
}

// Both ends check for the library object: between jobs, and for every job
// without an installed accounting library, there is none.
void GJobAccountingHook::EndJob(GDriverInstance*, GAttributeComposite*) {
  if (library_ == nullptr) return;
  library_->EndJob(0);
  delete library_;
  library_ = nullptr;
}

void GJobAccountingHook::AbortJob(GDriverInstance*, GAttributeComposite*) {
  if (library_ == nullptr) return;
  library_->EndJob(1);
  delete library_;
  library_ = nullptr;
}
