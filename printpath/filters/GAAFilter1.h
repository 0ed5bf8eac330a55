// GAAFilter1 and GAAFilter2: the two places in the chain of page filters
// where driver-extension modules add their printer-language bytes. The
// first calls the extensions' job start and their first-pass page hooks,
// the second their second-pass page hooks and their job end; the second
// also reaches into pages that an earlier spooling filter stored on disk.
// Where each stands in the chain comes from the device model. Neither
// keeps anything in its stored form.
#pragma once

#include <cstdint>

#include "model/GCountedPtr.h"
#include "model/GPeripheral.h"
#include "rw/RWMembers.h"

class GDriverExtension;
class GDriverInstance;

constexpr RWClassID GAAFilter1ClassId = 1115;
constexpr RWClassID GAAFilter2ClassId = 1116;

// What both hook filters share: the job's driver instance and its driver
// extension (neither owned), settings not taken in, an empty stored form.
class GExtensionHookFilter : public GPeripheral {
 public:
  GExtensionHookFilter();
  GExtensionHookFilter(const GExtensionHookFilter& other);
  GExtensionHookFilter& operator=(const GExtensionHookFilter& other);
  ~GExtensionHookFilter() override;

  // Nothing is stored, not even the peripheral part: the size is 0 and a
  // restore reads nothing.
  uint32_t MembersStoreSize() const override { return 0; }
  void RestoreMembers(RWVirtualInStream&) override {}
  void RestoreMembersFromFile(RWBinaryFile&) override {}
  void SaveMembers(RWVirtualOutStream&) const override {}
  void SaveMembersToFile(RWBinaryFile&) const override {}

  void MergeSettings(GState*) override {}
  int GetEffectFlags() override { return 0; }

  GDriverInstance* GetInstance() const { return instance_; }
  GDriverExtension* GetExtension() const { return extension_; }

 protected:
  // Remembers the document start's instance and its extension.
  void TakeJob(GCommand* documentStart);
  // The page start or page end through the extension's hook of that pass:
  // the replacement it gives, or the command itself.
  GCountedPtr PageHook(GCommand* command, int secondPass);

 private:
  GDriverInstance* instance_ = nullptr;
  GDriverExtension* extension_ = nullptr;
};

class GAAFilter1 : public GExtensionHookFilter {
 public:
  GAAFilter1();
  static RWClassID StaticClassId() { return GAAFilter1ClassId; }
  QV_PERSISTENT_KIND(GAAFilter1);

  // Document start: the extensions' job start; page start and page end:
  // their first-pass hooks. Everything else passes unchanged.
  GCountedPtr Filter(GCommand* command) override;
};

class GAAFilter2 : public GExtensionHookFilter {
 public:
  GAAFilter2();
  static RWClassID StaticClassId() { return GAAFilter2ClassId; }
  QV_PERSISTENT_KIND(GAAFilter2);

  // Document start: the job is remembered; page start and page end: the
  // second-pass hooks; document end: the extensions' job end.
  GCountedPtr Filter(GCommand* command) override;
  // Only the job's boundaries reach Filter: a composite in memory is sent
  // member by member, a page stored on disk has its page start, page end
  // and document end records run through Filter and written back, and
  // every other command passes without its settings being merged.
  GCountedPtr Send(GCommand* command) override;
};

RWCollectable* GAAFilter1Create();
RWCollectable* GAAFilter2Create();
