// The Basics page's link that opens the about box over the about feature.
#pragma once

#include "resources/DialogIds.h"
#include "ui/framework/GWrapper.h"

class GAboutFeature;

class GAboutLinkWrapper : public GWrapper {
 public:
  // Takes the about feature over (it is the wrapper's accessor).
  GAboutLinkWrapper(GAboutFeature* about, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  static constexpr short kAboutBox = DialogIds::kAboutDialog;
};
