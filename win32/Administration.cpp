// The host's administration calls, on top of the parts' own state. The
// lasting state's calls are in Persistence.cpp.
#include "w32host/Administration.h"

#include "w32detail/Module.h"
#include "w32test/CompStui.h"
#include "w32test/File.h"
#include "w32test/Gdi.h"
#include "w32test/Platform.h"
#include "w32host/DialogActions.h"
#include "w32test/Spooler.h"

namespace w32host {

// Writes the bytes to the host file the path stands for.
bool PutFile(LPCWSTR path, const std::string& bytes) { return w32test::PutFile(path, bytes); }

std::string HostPath(LPCWSTR path) { return w32test::MapPath(path); }

void AddPrinter(const PrinterSetup& printer) { w32test::AddPrinter(printer); }

// Lists the names the spooler holds for the printer and reads each one back. A name whose read
// fails is skipped, so the result can be shorter than the name list. Values keep the order in
// which the names were listed.
std::vector<PrinterDataValue> PrinterData(const std::u16string& printer) {
  std::vector<PrinterDataValue> values;
  for (const std::u16string& name : w32test::PrinterDataNames(printer)) {
    auto value = w32test::ReadPrinterData(printer, name);
    // The data buffer is moved rather than copied into the result.
    if (value) values.push_back(PrinterDataValue{name, value->type, std::move(value->data)});
  }
  return values;
}

// Registers a module whose name and path are both the given path, so a lookup by either finds it.
// The module carries the given string table.
void AddResourceLibrary(const std::u16string& path, const std::map<UINT, std::u16string>& strings) {
  w32test::ModuleSpec library;
  library.name = path;
  library.path = path;
  library.strings = strings;
  w32test::InstallModule(library);
}

DWORD ModuleLoadCount(LPCWSTR path) { return w32test::ModuleLoadCount(path); }

HDC CreateRecordingDC() { return w32test::CreateRecordingDC(); }

std::vector<EscapeRecord> DcEscapes(HDC dc) { return w32test::DcEscapes(dc); }

// Answers only how many text drawings the DC recorded, not the texts themselves.
size_t DcTextCount(HDC dc) { return w32test::DcTexts(dc).size(); }

const std::vector<SheetPageRecord>& SheetPages() { return w32test::SheetPages(); }

void QueueSheetResult(LONG result) { w32test::QueueSheetResult(result); }

void QueueMessageBoxAnswer(int answer) { w32test::QueueMessageBoxAnswer(answer); }

}  // namespace w32host
