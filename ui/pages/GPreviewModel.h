// What the page preview draws, read from the settings: paper, orientation,
// n-up with its order and borders, booklet, scaling and fitting, grey,
// toner saving, negative and mirror image, stapling, binding, two-sided
// printing and the watermark.
#pragma once

#include <cstdint>

#include "rw/RWWString.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"
#include "win32/Dialog.h"
#include "win32/Gdi.h"

class GDuplexAccessor;
class GOrientationAccessor;
class GPaperSizeAccessor;
class GWatermarkAccessor;

class GPreviewModel : public GFeatureAccessor {
 public:
  explicit GPreviewModel(GUISession* session);
  ~GPreviewModel() override;

  int16_t GetAvailability() override { return 0; }
  virtual int HasChanged();
  // The stapling accessory staples the job (the booklet maker's saddle
  // stitch).
  virtual int IsStaplerOnAccessory();

  int16_t GetResolution() const { return resolution_; }
  int16_t GetOrientation() const;
  int16_t GetNUp() const;
  int GetNUpBorders() const;
  int16_t GetPageOrder() const;
  int16_t GetBooklet() const;
  int IsGrayscale() const;
  int IsSparetone() const;
  int IsNegative() const;
  int IsMirror() const;
  int IsStapled() const;
  int IsBinding() const;
  int IsEnvelope() const;
  int16_t GetScale() const;
  int IsFitToOtherSize() const;
  int IsScalePage() const;
  int16_t GetTargetPaper() const;
  int16_t GetBookletTargetPaper() const;
  int16_t GetPaper() const;
  // The duplex accessor's value (0 off, 1 long edge, 2 flip up) when a
  // duplex unit or manual duplex is there, else 0.
  int16_t GetDuplexMode() const;
  int IsWatermarkFirstPageOnly() const;

  // ---- The watermark, through the watermark accessor ----
  // 1 when no watermark is selected and none is being typed.
  int HasNoWatermark();
  RWWString GetWatermarkText();
  RWWString GetWatermarkFont();
  int16_t GetWatermarkCharSet();
  int16_t GetWatermarkSize();
  // 1 bold, 2 italic, 3 both, else 0.
  int GetWatermarkStyle();
  // 0 (darkest) to 255 (lightest); 224 for an unnamed shade.
  int GetWatermarkShade();
  // As COLORREF; white when the watermark names no colour.
  COLORREF GetWatermarkColor();
  // Degrees: the paper's diagonal or the custom angle.
  int GetWatermarkAngle();
  // The colour lightened to the shade; a grey of the shade for white.
  static COLORREF ShadeColor(int shade, COLORREF colour);
  // The paper's extent in pixels at the preview resolution and the
  // orientation; Letter's when the paper has no medium; 0 x 0 when neither
  // has one.
  void GetPaperExtent(int32_t& width, int32_t& height) const;
  void GetPaperExtentFor(int16_t paper, int32_t& width, int32_t& height) const;
  // Two Letter pages side by side.
  void GetSpreadExtent(int32_t& width, int32_t& height) const;
  void ToggleOrientation();
  void ToggleMeasurementSystem();
  // 1 when the settings keep a switch of the measurement system.
  int CanToggleMeasurementSystem() const;
  // The caption: the size of the paper the pages print on; empty when it
  // cannot be measured.
  RWWString GetSizeText();

 protected:
  int Changed(int32_t id) const;

 private:
  int16_t resolution_ = 600;
  GPaperSizeAccessor* papers_ = nullptr;
  GDuplexAccessor* duplex_ = nullptr;
  GOrientationAccessor* orientations_ = nullptr;
  GWatermarkAccessor* watermark_ = nullptr;
};
