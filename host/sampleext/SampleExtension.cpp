// A sample driver extension for qvhost: a module of its own, as a third
// party ships one, that the host maps into the driver directory as
// "QVSAMPLE.DLL" and registers with a printer (`qvhost sheets
// --sample-extension`). It answers the module's two extension interfaces
// through "QVExt_QueryInterface": registration (0) describes it and gives
// its default settings, pages (1) hands the document sheet one page, whose
// template the module carries in its dialog section. It declares the
// binary records it exchanges itself, under the names the driver gives them
// (a checked call compares the types by name), and links nothing of the
// driver.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "win32/CompStui.h"
#include "win32/DialogResource.h"

// The extension record registration fills (276 bytes).
struct ExtensionInfoRecord {
  char vendor[40];
  char id[40];
  char version[32];
  uint16_t flags;
  uint16_t reserved;
  char uiModule[30];
  char runtimeModule[30];
  char support[40];
  char description[60];
};
static_assert(sizeof(ExtensionInfoRecord) == 276);
static_assert(offsetof(ExtensionInfoRecord, flags) == 112);
static_assert(offsetof(ExtensionInfoRecord, uiModule) == 116);

// One page of the sheet: flags, a field the driver does not read, the
// template and the dialog procedure.
struct ExtensionPageRecord {
  DWORD flags;
  void* unused;
  LPCWSTR pageTemplate;
  DLGPROC procedure;
};
static_assert(sizeof(ExtensionPageRecord) == 32);

namespace {

struct SampleRegistrationTable {
  int16_t (*init)(ExtensionInfoRecord* record, int16_t deviceType);
  void* trays;
  void* bins;
  void (*installed)();
  void (*removed)();
  int16_t (*settings)(void** data, uint16_t* length);
};

struct SamplePageTable {
  int (*pages)(uint16_t* count, ExtensionPageRecord* records, void* queryInterface, void* context);
  int (*release)(void* context);
};

constexpr uint16_t kHasPages = 4;
constexpr uintptr_t kPageTemplate = 100;
constexpr UINT kInitDialog = 0x0110;

void Put(char* field, size_t size, const char* text) {
  const size_t length = std::strlen(text) < size - 1 ? std::strlen(text) : size - 1;
  std::memcpy(field, text, length);
  field[length] = 0;
}

int16_t Init(ExtensionInfoRecord* record, int16_t) {
  Put(record->vendor, sizeof record->vendor, "Sample Extension Vendor");
  Put(record->id, sizeof record->id, "sample.extension");
  Put(record->version, sizeof record->version, "1.0");
  Put(record->uiModule, sizeof record->uiModule, "QVSAMPLE.DLL");
  Put(record->support, sizeof record->support, "No support");
  Put(record->description, sizeof record->description, "A page of a driver extension");
  record->flags = kHasPages;
  return 0;
}

int16_t Settings(void** data, uint16_t* length) {
  static char stored[] = "SAMPLE=1";
  *data = stored;
  *length = static_cast<uint16_t>(sizeof stored - 1);
  return 0;
}

INT_PTR PageProcedure(HWND, UINT message, WPARAM, LPARAM) { return message == kInitDialog ? 1 : 0; }

int Pages(uint16_t* count, ExtensionPageRecord* records, void*, void*) {
  *count = 1;
  if (records == nullptr) return 0;
  records[0] = ExtensionPageRecord{0, nullptr, reinterpret_cast<LPCWSTR>(kPageTemplate), &PageProcedure};
  return 0;
}

int Release(void*) { return 1; }

const IMAGE_RESOURCE_CONTROL kPageControls[] = {
    {101, IMAGE_CONTROL_STATIC, u"Sample Extension", 8, 8, 344, 22, 0},
    {102, IMAGE_CONTROL_STATIC, u"This page comes from a driver extension module", 16, 40, 330, 16, 0},
    {103, IMAGE_CONTROL_STATIC, u"that the printer has registered.", 16, 58, 330, 16, 0},
    {104, IMAGE_CONTROL_CHECKBOX, u"&Use the extension's option", 16, 90, 300, 18, 0},
};
const IMAGE_RESOURCE_DIALOG kDialogs[] = {
    {kPageTemplate, u"Sample Extension", 360, 400,
     static_cast<DWORD>(sizeof kPageControls / sizeof kPageControls[0]), kPageControls},
};

}  // namespace

extern "C" __attribute__((visibility("default"), used)) const IMAGE_DIALOG_SECTION w32_dialog_section = {
    IMAGE_DIALOG_SIGNATURE, IMAGE_DIALOG_VERSION, 1, kDialogs};

extern "C" __attribute__((visibility("default"))) int16_t QVExt_QueryInterface(int32_t id, void* table) {
  if (table == nullptr) return 5;
  if (id == 0) {
    *static_cast<SampleRegistrationTable*>(table) =
        SampleRegistrationTable{&Init, nullptr, nullptr, nullptr, nullptr, &Settings};
    return 0;
  }
  if (id == 1) {
    *static_cast<SamplePageTable*>(table) = SamplePageTable{&Pages, &Release};
    return 0;
  }
  return 5;
}
