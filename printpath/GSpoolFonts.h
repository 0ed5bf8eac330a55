// The fonts of a spooled page: the spooling filters save the job's font
// database beside each page they spool, and a spooled page read back loads
// them into the database of the instance that printed it before its
// commands are replayed.
#pragma once

#include "rw/RWWString.h"

class GDriverInstance;
class GFontDatabase;
class GJobContext;

namespace GSpoolFonts {

// The job's font database: the job context's own, or else the one
// registered under the instance's driver-server handle; null when there is
// none.
GFontDatabase* JobDatabase(GJobContext* context, GDriverInstance* instance);
// Saves the job's fonts into the companion file; 1 done (a job without a
// font database has nothing to save), 0 when the file could not be
// written.
int Save(GJobContext* context, GDriverInstance* instance, const RWWString& companionPath);
// Loads them back; 1 done, 0 without a database or a readable file.
int Load(GJobContext* context, GDriverInstance* instance, const RWWString& companionPath);

}  // namespace GSpoolFonts
