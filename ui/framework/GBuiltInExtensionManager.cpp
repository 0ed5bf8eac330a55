/*
 * Hosts the property pages that built-in driver extensions supply. ReadExtensions turns the
 * settings' registered-extension records into per-slot info records, shared with extensions
 * through context_, and stores each slot's settings text. Initialize works in two phases chosen by
 * whether data->pages exists. Without pages, it reads the records, loads each module and sums the
 * pages they announce. With pages, it asks each module again and fills PROPSHEETPAGEW entries from
 * start onward. Destroy lets each module release, then frees tables, info records and modules;
 * context_ lives until the manager is destroyed.
 */
#include "ui/framework/GBuiltInExtensionManager.h"

#include <cstring>
#include <new>
#include <type_traits>

#include "driver/GUIServices.h"
#include "driver/osfactry.h"
#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "win32/Module.h"

namespace {

using namespace GFeatureIds;

using GSettingQuery::ForEachChild;

// Copies the record's text of id into a field, cut to leave room for its
// terminator.
template <size_t N>
void PutText(char (&field)[N], MPersistentObject* record, int32_t id) {
  RWCString text;
  GSettingQuery::TextAt(record, id, &text);
  // Example: with N 40 and a 50-byte text, 39 bytes are copied and field[39] terminates it.
  const size_t length = text.Length() < N - 1 ? text.Length() : N - 1;
  std::memcpy(field, text.Data(), length);
  field[length] = 0;
}

// The slot (995) of a record, -1 without one.
int SlotOf(MPersistentObject* record) {
  int16_t slot = -1;
  if (!GSettingQuery::ShortAt(record, kExtensionIndex, &slot)) return -1;
  return slot;
}

// Bits 0 and 1 of sheetKind mark a document sheet, bit 2 a device sheet.
bool IsDocumentSheet(const GUIData* data) { return (data->sheetKind & 3) != 0; }
bool IsDeviceSheet(const GUIData* data) { return (data->sheetKind & 4) != 0; }

}  // namespace

// queryInterface_ is the UI-side entry handed to extensions together with their page records.
GBuiltInExtensionManager::GBuiltInExtensionManager()
    : context_(new GExtensionUIContext), tables_{}, modules_{}, info_{},
      queryInterface_(reinterpret_cast<void*>(&QVDrv_QueryInterface)), count_(0) {
  static_assert(std::is_standard_layout_v<GBuiltInExtensionManager>,
                "extension pages read the context through the manager's first field");
  // Extensions get this manager as a pointer and read the context from its first field, so
  // context_ must stay first and the class must stay standard-layout.
  static_assert(offsetof(GBuiltInExtensionManager, context_) == 0);
}

GBuiltInExtensionManager::~GBuiltInExtensionManager() {
  for (int i = 0; i < kMaxExtensions; ++i) Release(i);
  delete context_;
}

void GBuiltInExtensionManager::Release(int index) {
  // Every pointer is nulled, so Release may run again on the same slot, as the destructor does
  // after Destroy.
  delete tables_[index];
  tables_[index] = nullptr;
  delete info_[index];
  info_[index] = nullptr;
  // The context's copy points at the record just freed, so it is cleared as well.
  context_->info[index] = nullptr;
  if (modules_[index] != nullptr) FreeLibrary(modules_[index]);
  modules_[index] = nullptr;
}

void GBuiltInExtensionManager::ReadExtensions(GUIData* data) {
  // Starting over drops every earlier record and unloads every module.
  for (int i = 0; i < kMaxExtensions; ++i) Release(i);
  count_ = 0;
  MPersistentObject* registry =
      GSettingQuery::FindPath(data->settings, {kExtensionRegistryGroup, kRegisteredExtensions});
  ForEachChild(registry, [&](MPersistentObject* record) {
    const int slot = SlotOf(record);
    // Records without a slot, or outside 0 to kMaxExtensions - 1, are skipped.
    if (slot < 0 || slot >= kMaxExtensions) return;
    auto* info = new ExtensionInfoRecord();
    PutText(info->text0, record, kExtensionVendor);
    PutText(info->extensionId, record, kExtensionId);
    PutText(info->text80, record, kExtensionVersion);
    int16_t flags = 0;
    GSettingQuery::ShortAt(record, kExtensionFlags, &flags);
    info->flags = static_cast<uint16_t>(flags);
    // The extension's UI module, in the driver directory.
    PutText(info->text116, record, kExtensionUIModuleName);
    PutText(info->moduleName, record, kExtensionModuleName);
    PutText(info->text176, record, kExtensionSupport);
    PutText(info->text216, record, kExtensionNote);
    // A slot given twice keeps the later record.
    if (info_[slot] == nullptr) ++count_;
    delete info_[slot];
    info_[slot] = info;
    // Extensions read the raw record bytes through the context.
    context_->info[slot] = reinterpret_cast<const uint8_t*>(info);
  });
  context_->count = count_;

  // Settings texts go into the same slots; a slot without an info record still keeps its text.
  ForEachChild(GSettingQuery::FindPath(data->settings, {kExtensionSettingsGroup, kExtensionSettingsList}),
               [&](MPersistentObject* record) {
                 const int slot = SlotOf(record);
                 if (slot < 0 || slot >= kMaxExtensions) return;
                 RWCString text;
                 GSettingQuery::TextAt(record, kExtensionSettingsText, &text);
                 context_->settings[slot] = text;
               });
}

void GBuiltInExtensionManager::LoadExtension(int index) {
  ExtensionInfoRecord* info = info_[index];
  // Every slot that is loaded gets a table, even one that fails. This lets Initialize call through
  // its pages entry without testing the table for null.
  tables_[index] = new ExtensionPageTable{nullptr, nullptr};
  if (info == nullptr || (info->flags & kExtensionHasPages) == 0) return;
  GOSFactory* factory = GOSFactory::GetInstance();
  if (factory == nullptr) return;
  RWWString path = factory->GetDriverDirectory();
  path.AppendText(u"\\");
  // The path is the driver directory, a backslash, then the UI module name held in text116.
  path.AppendText(RWWString(info->text116).Data());
  modules_[index] = LoadLibraryW(path.Data());
  if (modules_[index] == nullptr) return;
  // The one entry of an extension, shared with registration and the job.
  auto query = reinterpret_cast<ExtensionQueryInterface>(GetProcAddress(modules_[index], "QVExt_QueryInterface"));
  // A missing entry point or a nonzero answer resets the table to no entries; the module stays
  // loaded until Release.
  if (query == nullptr || query(kExtensionPageInterface, tables_[index]) != 0) *tables_[index] = {nullptr, nullptr};
}

int16_t GBuiltInExtensionManager::Initialize(GUIData* data, int16_t start) {
  if (data == nullptr) return 0;
  context_->data = data;
  // data is stored before this test. Device sheets, and sheets that are not document sheets, get
  // no extension pages.
  if (IsDeviceSheet(data) || !IsDocumentSheet(data)) return 0;

  int total = 0;
  if (data->pages == nullptr) {
    ReadExtensions(data);
    for (int i = 0; i < kMaxExtensions; ++i) {
      if (info_[i] == nullptr) continue;
      LoadExtension(i);
      uint16_t n = 0;
      // The first phase asks each extension, with null records, only for its count n.
      if (tables_[i]->pages != nullptr && tables_[i]->pages(&n, nullptr, nullptr, this) == 0) total += n;
    }
    return static_cast<int16_t>(total);
  }

  for (int i = 0; i < kMaxExtensions; ++i) {
    if (info_[i] == nullptr || (info_[i]->flags & kExtensionHasPages) == 0 || tables_[i] == nullptr ||
        tables_[i]->pages == nullptr) {
      continue;
    }
    uint16_t n = 0;
    if (tables_[i]->pages(&n, nullptr, nullptr, this) != 0) continue;
    total += n;
    if (n == 0) continue;
    // Records are zero-initialized. If allocation fails, this extension is skipped, but its n is
    // already counted in total.
    auto* records = new (std::nothrow) ExtensionPageRecord[n]();
    if (records == nullptr) continue;
    uint16_t filled = n;
    if (tables_[i]->pages(&filled, records, queryInterface_, this) == 0) {
      // The extension may not hand out more than it announced.
      const uint16_t copy = filled < n ? filled : n;
      // Copying stops at the end of data->pages. Example: with pageCount 4, start 2 and n 3,
      // records 0 and 1 fill pages 2 and 3, and record 2 is dropped.
      for (uint16_t k = 0; k < copy && start >= 0 && start < data->pageCount; ++k, ++start) {
        PROPSHEETPAGEW& page = data->pages[start];
        page.dwFlags = records[k].dwFlags;
        // hInstance is the extension's module, so its templates are resolved from that module.
        page.hInstance = modules_[i];
        page.pszTemplate = records[k].pszTemplate;
        page.pfnDlgProc = records[k].pfnDlgProc;
      }
    }
    delete[] records;
  }
  return static_cast<int16_t>(total);
}

int16_t GBuiltInExtensionManager::Destroy(GUIData*) {
  int16_t result = 1;
  for (int i = 0; i < kMaxExtensions; ++i) {
    // The result is the last release answer, or 1 when no extension has a release entry.
    if (tables_[i] != nullptr && tables_[i]->release != nullptr) result = static_cast<int16_t>(tables_[i]->release(this));
    Release(i);
  }
  count_ = 0;
  context_->count = 0;
  return result;
}

void GBuiltInExtensionManager::SetExtensionSettings(int16_t index, const RWCString& settings) {
  // Indices outside the slot range are ignored.
  if (index >= 0 && index < kMaxExtensions) context_->settings[index] = settings;
}
