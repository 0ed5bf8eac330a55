// "Stapling...": shown only with the 50-sheet stapler/stacker ("K5206"),
// whose staple patterns it offers, and enabled while stapling is on; a
// click runs the Stapling Options dialog.
#pragma once

#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"

class GStaplingButtonWrapper : public GWrapper {
 public:
  GStaplingButtonWrapper(GUISession* session, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
};
