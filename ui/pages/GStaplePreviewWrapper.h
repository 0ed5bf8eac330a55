// The page preview with the staples: draws where the staples of the chosen
// stapling pattern, or the booklet maker's saddle stitch, fall on the page.
#pragma once

#include "ui/pages/GPreviewWrapper.h"
#include "ui/pages/GStaplePreviewModel.h"

class GStaplePreviewWrapper : public GPreviewWrapper {
 public:
  GStaplePreviewWrapper(GStaplePreviewModel* model, const GControlRow* table) : GPreviewWrapper(model, table) {}
  void SetControlFromFeature(int force) override;
  void DrawStaple(HDC dc) override;

 private:
  GStaplePreviewModel* Staples() const { return static_cast<GStaplePreviewModel*>(accessor_); }
  void DrawSaddleStitch(HDC dc);
  void DrawPattern(HDC dc);

  int16_t mode_ = 0;
};
