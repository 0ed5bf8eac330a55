// A print-side instance for tests of what the instance itself owns (its
// job's font database, its graphics state): a front end of its own, made
// without a driver server, that answers the front end's questions with
// nothing. Tests derive from it to watch its path hooks.
#pragma once

#include "printpath/GRenderInstance.h"

namespace qvtest {

class BareFrontEnd : public GRenderInstance {
 public:
  int16_t EnsureDocumentStarted() override { return 0; }
  void RefreshAppFlags() override {}
  GAttributeComposite* CreateDefaultSettings() override { return nullptr; }
  GAttributeComposite* GetDocumentSettings() override { return nullptr; }
  GPrinterKey* GetPrinterKey() override { return nullptr; }
  RWWString GetJobStorageKeyPath() override { return RWWString(); }
  GAttributeComposite* GetDevModeSettings() override { return nullptr; }

 protected:
  void EndNestedPath(GCommand*, int) override {}
  void EndOutermostPath(GCommand*, int) override {}
};

}  // namespace qvtest
