// MRecordFileComposite: a composite kept in a record file of its own (an
// on-disk composite) as a record store sees it: the store it holds and the
// name of its file. A store refuses to keep such a composite inside the
// very file that holds it, which would then hold itself and never close.
#pragma once

#include "rw/RWCString.h"

class MPersistentCompositeOnDiskImp;

class MRecordFileComposite {
 public:
  virtual ~MRecordFileComposite() = default;
  // The file name the composite is kept under.
  virtual const RWCString& StoredFileName() const = 0;
  // The store held now, without opening anything; null when none.
  virtual const MPersistentCompositeOnDiskImp* AttachedStore() const = 0;
};
