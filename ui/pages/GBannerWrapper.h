// The banner across the top of the page, drawn from a bitmap and its mask.
#pragma once

#include "driver/GSpoolerFormServices.h"
#include "resources/PictureIds.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"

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
