// GFrontEndInstance: the print-side instance of a front end that prints its
// jobs itself through GPrintJob, as the command-line host, the benchmarks
// and the tests do. A pending document starts before the first command;
// the pages come as whole graphics, so no path is built and its ends need
// nothing; there is no printer key; the job's settings are the ones the
// front end gave the instance to hold (the DEVMODE's as well), with no
// defaults of its own, no job storage and no application flags to refresh.
// A front end that reads its settings elsewhere (the host, from the
// DEVMODE and the printer's data) overrides those.
#pragma once

#include <cstdint>

#include "printpath/GRenderInstance.h"

class GFrontEndInstance : public GRenderInstance {
 public:
  int16_t EnsureDocumentStarted() override;
  void RefreshAppFlags() override {}
  GAttributeComposite* CreateDefaultSettings() override { return nullptr; }
  GAttributeComposite* GetDocumentSettings() override { return StoredDocumentSettings(); }
  GPrinterKey* GetPrinterKey() override { return nullptr; }
  RWWString GetJobStorageKeyPath() override;
  GAttributeComposite* GetDevModeSettings() override { return StoredDocumentSettings(); }

 protected:
  void EndNestedPath(GCommand* path, int value) override;
  void EndOutermostPath(GCommand* path, int value) override;
};
