// The Effects page's own controls: the watermark list with "&First Page
// Only", "&Print Document On:" with its target paper and "&Scale to Fit",
// "% of &Normal Size" with its edit and scroll bar, and the banner. The
// watermark list shows the pool's names sorted and selects the job's
// watermark; the paper list offers the papers an installed tray takes; the
// scale shows what fitting to the target paper gives while fitting is on.
#pragma once

#include <cstdint>
#include <memory>

#include "driver/GSpoolerFormServices.h"
#include "resources/PictureIds.h"
#include "rw/RWWString.h"
#include "ui/framework/GComboBox.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"
#include "ui/pages/GWatermarkAccessor.h"

class GCustomPaperAccessor;
class GPaperSizeAccessor;

// The watermark selection of the job, over the session's pool.
class GWatermarkSelectAccessor : public GWatermarkAccessor {
 public:
  explicit GWatermarkSelectAccessor(GUISession* session);
  int16_t GetAvailability() override { return 0; }
  // SelectedWatermark, checked against the pool: a name no record has is
  // cleared first and the answer is empty.
  void GetCheckedSelectedName(RWWString* out);
  void SelectName(const RWWString& name) { SelectByName(name); }
};

class GWatermarkComboWrapper : public GWrapper {
 public:
  // Row 0: the combo box.
  GWatermarkComboWrapper(GWatermarkSelectAccessor* accessor, const GControlRow* table);
  void OnAttach() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  // " (none)" first, then the pool's non-empty names sorted without regard
  // to case.
  virtual void FillWatermarkList();

 private:
  GWatermarkSelectAccessor* Marks() const;
  GComboBox combo_;
};

class GWMFirstPageAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GWMFirstPageAccessor(GUISession* session);
  int HasChanged() override;
  // 1 when the job has a watermark selected.
  int IsWatermarkSelected();
};

class GWMFirstPageWrapper : public GWrapper {
 public:
  GWMFirstPageWrapper(GWMFirstPageAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

 private:
  GWMFirstPageAccessor* FirstPage() const;
};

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

class GFitToLetterWrapper : public GWrapper {
 public:
  // Rows: 0 "&Print Document On:", 1 the target papers, 2 "&Scale to Fit".
  // Takes both accessors over.
  GFitToLetterWrapper(GFitToLetterAccessor* accessor, GCustomPaperAccessor* customPapers, const GControlRow* table);
  ~GFitToLetterWrapper() override;
  void OnAttach() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  virtual int AddOfferedPaper(int16_t paperId, const RWWString& name);
  virtual void FillPaperList();

  // Each enumerated paper to the wrapper's AddOfferedPaper; 1.
  static int MediaNameCallback(int ordinal, int16_t paperId, const RWWString& name, void* wrapper);

 private:
  GFitToLetterAccessor* Fit() const;
  std::unique_ptr<GCustomPaperAccessor> customPapers_;
  GComboBox combo_;
};

class GScalingAccessor : public GRangeFeatureAccessor {
 public:
  explicit GScalingAccessor(GUISession* session);
  int16_t GetAvailability() override;
  int HasChanged() override;
  int IsFitOn();
  // With "&Scale to Fit" the smaller of the target-to-paper ratios of
  // height and width in percent, else 100.
  int16_t GetEffectiveScale();
};

class GScalingWrapper : public GWrapper {
 public:
  static constexpr int kEditChars = 15;
  // Rows: 0 the edit, 1 the label, 2 the scroll bar.
  GScalingWrapper(GScalingAccessor* accessor, const GControlRow* table);
  void OnAttach() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

 private:
  GScalingAccessor* Scaling() const;
  void Store(int value);
  int16_t maximum_;
  int16_t minimum_;
  int16_t step_;
  int16_t page_;
};

// The banner across the top of the page, drawn from a bitmap and its mask.
class GBannerWrapper : public GWrapper {
 public:
  static constexpr int kBitmap = PictureIds::kBanner;
  static constexpr int kMask = PictureIds::kBannerMask;
  GBannerWrapper(GFeatureAccessor* accessor, const GControlRow* table);
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetControlFromFeature(int) override {}
  void ReadControlIntoFeature() override {}
  void RefreshAvailability() override {}
};
