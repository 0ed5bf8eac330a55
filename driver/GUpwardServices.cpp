#include "driver/GUpwardServices.h"

#include <mutex>

namespace {

// The record is read far more often than it is installed; every read takes
// a copy under the lock and calls the service outside it, so a service may
// itself read the record.
std::mutex& RecordLock() {
  static std::mutex lock;
  return lock;
}

GUpwardServices& Installed() {
  static GUpwardServices record;
  return record;
}

}  // namespace

GUpwardServices InstallUpwardServices(const GUpwardServices& services) {
  std::lock_guard<std::mutex> hold(RecordLock());
  GUpwardServices previous = Installed();
  Installed() = services;
  return previous;
}

GUpwardServices UpwardServices() {
  std::lock_guard<std::mutex> hold(RecordLock());
  return Installed();
}

void WithdrawFactory(const GOSFactory* factory) {
  std::lock_guard<std::mutex> hold(RecordLock());
  if (factory != nullptr && Installed().factory == factory) Installed().factory = nullptr;
}

// ---- The user-interface services, through the installed record ----

GSheetBridge* CreateSheetBridge() {
  const GUIServices services = UpwardServices().ui;
  return services.createSheetBridge != nullptr ? services.createSheetBridge() : nullptr;
}

int LoadUIStringService(int id, RWWString* out) {
  const GUIServices services = UpwardServices().ui;
  if (services.loadUIString != nullptr) return services.loadUIString(id, out);
  if (out != nullptr) *out = RWWString();
  return 0;
}

GTimedMessage* CreateTimedMessage(int dialogId, int period, const RWWString& title, const RWWString& text1,
                                  const RWWString& text2, const RWWString& text3, const RWWString& text4) {
  const GUIServices services = UpwardServices().ui;
  if (services.createTimedMessage == nullptr) return nullptr;
  return services.createTimedMessage(dialogId, period, title, text1, text2, text3, text4);
}

int ApplyPaperRules(GDriverInstance* host, GAttributeComposite* sheetSettings, GAttributeComposite* target) {
  const GUIServices services = UpwardServices().ui;
  if (services.applyPaperRules == nullptr || sheetSettings == nullptr || target == nullptr) return 0;
  return services.applyPaperRules(host, sheetSettings, target);
}
