/*
 * Finds the job's font database and writes it to, or reads it from, a companion file. Save and
 * Load both go through JobDatabase, so a database held by the job context is used before any
 * database looked up by the driver server's render handle.
 */
#include "printpath/GSpoolFonts.h"

#include "driver/drvrsrvr.h"
#include "graphics/GFontDatabase.h"
#include "printpath/GJobContext.h"

namespace GSpoolFonts {

GFontDatabase* JobDatabase(GJobContext* context, GDriverInstance* instance) {
  // Without an instance there is no database, even when the context holds one.
  if (instance == nullptr) return nullptr;
  if (context != nullptr) {
    if (GFontDatabase* database = context->GetFontDatabase()) return database;
  }
  GDriverServer* server = GDriverServer::GetInstance();
  int handle = 0;
  if (server == nullptr || !server->GetRenderHandle(&handle, instance)) return nullptr;
  return GFontDatabase::FindForInstance(static_cast<uint32_t>(handle));
}

int Save(GJobContext* context, GDriverInstance* instance, const RWWString& companionPath) {
  GFontDatabase* database = JobDatabase(context, instance);
  return database == nullptr || database->SaveToFile(companionPath) != 0 ? 1 : 0;
}

int Load(GJobContext* context, GDriverInstance* instance, const RWWString& companionPath) {
  GFontDatabase* database = JobDatabase(context, instance);
  return database != nullptr && database->LoadFromFile(companionPath) != 0 ? 1 : 0;
}

}  // namespace GSpoolFonts
