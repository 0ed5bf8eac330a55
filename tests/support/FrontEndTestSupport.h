// A print-side instance for tests of what the instance itself owns (its
// job's font database, its graphics state): a front end of its own, made
// without a driver server, that answers the front end's questions with
// nothing. Tests derive from it to watch its path hooks. Beside it, the
// front end of tests that print a job through the instance.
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

// A front end of the job tests: it starts a pending document before the
// first command and takes its document settings from the test (held by the
// instance once given), printing to the port "LPT1:".
class JobFrontEnd : public GRenderInstance {
 public:
  JobFrontEnd() { SetNames(RWWString(u"Test Printer"), RWWString(u"Test Driver"), RWWString(u"LPT1:")); }
  ~JobFrontEnd() override { SetStoredDocumentSettings(nullptr); }

  int16_t EnsureDocumentStarted() override { return IsDocumentStarted() ? 0 : StartDocument(); }
  void RefreshAppFlags() override {}
  GAttributeComposite* CreateDefaultSettings() override { return nullptr; }
  GAttributeComposite* GetDocumentSettings() override { return StoredDocumentSettings(); }
  GPrinterKey* GetPrinterKey() override { return nullptr; }
  RWWString GetJobStorageKeyPath() override { return RWWString(); }
  GAttributeComposite* GetDevModeSettings() override { return StoredDocumentSettings(); }

  void UseSettings(GAttributeComposite* settings) { SetStoredDocumentSettings(settings); }

 protected:
  void EndNestedPath(GCommand*, int) override {}
  void EndOutermostPath(GCommand*, int) override {}
};

}  // namespace qvtest
