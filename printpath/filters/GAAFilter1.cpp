/*
 * Runs the job's driver extension at two points of the page-filter chain. A document start gives
 * each filter, through TakeJob, the job's driver instance and that instance's extension, which are
 * kept until the next document start; with no instance or no extension, every command passes
 * unchanged. GAAFilter1 adds the job start and the first-pass page hooks, and GAAFilter2 adds the
 * second-pass page hooks and the job end. GAAFilter2's Send also runs the page records stored
 * inside an on-disk composite through that same Filter.
 */
#include "printpath/filters/GAAFilter1.h"

#include "driver/GDriverExtension.h"
#include "driver/GDriverInstance.h"
#include "model/GCommandComposite.h"
#include "printpath/GCommandCompositeOnDisk.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GPageCommand.h"

GExtensionHookFilter::GExtensionHookFilter() = default;
GExtensionHookFilter::GExtensionHookFilter(const GExtensionHookFilter& other) = default;
GExtensionHookFilter& GExtensionHookFilter::operator=(const GExtensionHookFilter& other) = default;
GExtensionHookFilter::~GExtensionHookFilter() = default;

void GExtensionHookFilter::TakeJob(GCommand* documentStart) {
  // The static cast relies on the caller passing a document start; both Filter methods call this
  // only for that class id.
  instance_ = static_cast<GDocumentStart*>(documentStart)->GetDriverInstance();
  extension_ = instance_ != nullptr ? instance_->GetDriverExtension() : nullptr;
}

GCountedPtr GExtensionHookFilter::PageHook(GCommand* command, int secondPass) {
  // Held before the hook runs, so the original command is returned alive when the extension gives
  // back nothing or the same command.
  GCountedPtr held(command);
  if (extension_ == nullptr) return held;
  GCommand* sent = command->ClassId() == GPageStartClassId ? extension_->OnPageStart(command, secondPass)
                                                            : extension_->OnPageEnd(command, secondPass);
  if (sent == nullptr || sent == command) return held;
  return GCountedPtr(sent);
}

GAAFilter1::GAAFilter1() = default;
QV_PERSISTENT_KIND_DEFINE(GAAFilter1, GPeripheral, GAAFilter1ClassId)
RWCollectable* GAAFilter1Create() { return new GAAFilter1; }

GCountedPtr GAAFilter1::Filter(GCommand* command) {
  if (command == nullptr) return GCountedPtr(command);
  switch (command->ClassId()) {
    case GDocumentStartClassId:
      TakeJob(command);
      if (GetExtension() != nullptr) GetExtension()->BeginJob(command);
      return GCountedPtr(command);
    case GPageStartClassId:
    case GPageEndClassId:
      return PageHook(command, 0);
    default:
      return GCountedPtr(command);
  }
}

GAAFilter2::GAAFilter2() = default;
QV_PERSISTENT_KIND_DEFINE(GAAFilter2, GPeripheral, GAAFilter2ClassId)
RWCollectable* GAAFilter2Create() { return new GAAFilter2; }

GCountedPtr GAAFilter2::Filter(GCommand* command) {
  if (command == nullptr) return GCountedPtr(command);
  switch (command->ClassId()) {
    case GDocumentStartClassId:
      TakeJob(command);
      return GCountedPtr(command);
    case GDocumentEndClassId:
      if (GetExtension() != nullptr) GetExtension()->EndJob(command);
      return GCountedPtr(command);
    case GPageStartClassId:
    case GPageEndClassId:
      return PageHook(command, 1);
    default:
      return GCountedPtr(command);
  }
}

GCountedPtr GAAFilter2::Send(GCommand* command) {
  GCountedPtr held(command);
  if (command == nullptr || !IsActive()) return held;
  command->SetModified(0);
  switch (command->ClassId()) {
    case GCommandCompositeClassId:
      return SendComposite(command);
    case GCommandCompositeOnDiskClassId: {
      auto* disk = static_cast<GCommandCompositeOnDisk*>(command);
      // The document start is not among the records read here, so these records go through the
      // extension taken from the last document start that reached Filter.
      for (RWClassID classId : {GPageStartClassId, GPageEndClassId, GDocumentEndClassId}) {
        GCountedRef record;
        disk->HandleByClass(record, classId);
        auto* member = dynamic_cast<GCommand*>(record.Pointee());
        if (member == nullptr) continue;
        GCountedPtr result = Filter(member);
        // The result, which may be the extension's replacement, is written back under the same
        // class, and the composite is marked changed even when the record came back as it was.
        disk->ReplaceChildHandleByClass(classId, GCountedRef(result.Pointee()));
        disk->SetModified(1);
      }
      // The composite is closed only when storing raised no error; either way, the composite
      // itself goes on, not any replacement.
      if (disk->GetStoreError() == 0) disk->Close();
      return held;
    }
    case GDocumentStartClassId:
    case GDocumentEndClassId:
    case GPageStartClassId:
    case GPageEndClassId:
      return Filter(command);
    default:
      return held;
  }
}
