// The Basics page's orientation buttons, "&Portrait", "&Landscape" and
// "&Rotate by 180 degrees", acting as radio buttons.
#pragma once

#include "ui/framework/GWrapper.h"

class GOrientationAccessor;

class GOrientationWrapper : public GWrapper {
 public:
  // Rows: "&Portrait", "&Landscape", "&Rotate by 180 degrees".
  GOrientationWrapper(GOrientationAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  // A click on an orientation makes it the one checked (they act as radio
  // buttons), then reads the controls.
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  GOrientationAccessor* Orientation() const;
};
