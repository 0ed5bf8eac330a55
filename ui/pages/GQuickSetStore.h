// GQuickSetStore: where the pool of print task quick sets lives between
// sheets. The shared pool is the printer's "QuicksetPool" value; in per-user
// mode on NT 5 and later the user's own quick sets go to a per-printer key
// of the user's registry and are merged over the shared ones when loaded.
#pragma once

#include "rw/RWWString.h"

class GAttributeComposite;
class GDriverInstance;

class GQuickSetStore {
 public:
  // The pool of the host's printer, owned by the caller. A stored user pool
  // (per-user mode, NT 5 or later) is merged over the shared one, or stands
  // alone without it. Nothing stored (or nothing readable) gives a new empty
  // pool and *loaded = 0; otherwise *loaded stays as it was.
  static GAttributeComposite* LoadQuickSetPool(GDriverInstance* host, int perUser, int* loaded);

  // Adds deep copies of the user's quick sets to the pool, each replacing a
  // quick set of the same name, with the owner mark set to 1 where it has one.
  static void MergeUserQuickSets(GAttributeComposite* userPool, GAttributeComposite* pool);

  // Stores the pool: in per-user mode on NT 5 or later only the user's own
  // quick sets (owner mark 1) at the user's location, the shared value left
  // alone; otherwise the whole pool as "QuicksetPool". 1 when stored.
  static int SaveQuickSetPool(GAttributeComposite* pool, int perUser, GDriverInstance* host);

  // The user's location for the host's printer, named by its "PrinterUUID".
  static RWWString UserPoolLocation(GDriverInstance* host);

 private:
  static bool UsesUserPool(int perUser);
};
