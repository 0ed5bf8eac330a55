// The Effects page's "&Print Document On:" setting: the target paper, its
// "&Scale to Fit" switch, and the papers an installed tray takes.
#pragma once

#include <cstdint>
#include <memory>

#include "driver/GSpoolerFormServices.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/pages/GPaperSizeAccessor.h"

class GFitToLetterAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GFitToLetterAccessor(GUISession* session);
  ~GFitToLetterAccessor() override;
  int16_t GetAvailability() override;
  int HasChanged() override;
  int16_t GetPaperSize();
  int16_t GetTargetSize();
  void SetTargetSize(int16_t paper);
  int GetScaleToFit();
  void SetScaleToFit(int on);
  int16_t GetScaleFromLargePaper();
  int EnumeratePapers(GPaperNameCallback callback, void* wrapper);
  // The installed-tray filter: the model has no per-tray paper lists, or
  // a tray of an installed input device lists the paper (any custom paper
  // when such a tray has a list).
  int IsPaperOffered(int16_t paperId);
  // The current paper is larger or smaller than the printer can print.
  int IsOutsideLimits();

 private:
  std::unique_ptr<GPaperSizeAccessor> papers_;
};
