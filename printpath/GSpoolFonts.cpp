#include "printpath/GSpoolFonts.h"

#include "driver/drvrsrvr.h"
#include "graphics/GFontDatabase.h"
#include "printpath/GRenderInstance.h"

namespace GSpoolFonts {

GFontDatabase* JobDatabase(GDriverInstance* instance) {
  if (instance == nullptr) return nullptr;
  if (GRenderInstance* render = instance->AsRenderInstance()) {
    if (GFontDatabase* database = render->GetFontDatabase()) return database;
  }
  GDriverServer* server = GDriverServer::GetInstance();
  int handle = 0;
  if (server == nullptr || !server->GetRenderHandle(&handle, instance)) return nullptr;
  return GFontDatabase::FindForInstance(static_cast<uint32_t>(handle));
}

int Save(GDriverInstance* instance, const RWWString& companionPath) {
  GFontDatabase* database = JobDatabase(instance);
  return database == nullptr || database->SaveToFile(companionPath) != 0 ? 1 : 0;
}

int Load(GDriverInstance* instance, const RWWString& companionPath) {
  GFontDatabase* database = JobDatabase(instance);
  return database != nullptr && database->LoadFromFile(companionPath) != 0 ? 1 : 0;
}

}  // namespace GSpoolFonts
