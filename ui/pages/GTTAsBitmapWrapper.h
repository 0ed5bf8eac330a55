// The Print Quality Details dialog's "Send TrueType as Bitmaps" check box
// with its group.
#pragma once

#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"
#include "ui/pages/GQualityCheckWrapper.h"

// "Send TrueType as Bitmaps" with its group: hidden when the model does not
// offer it, greyed by the TrueType rule.
class GTTAsBitmapWrapper : public GQualityCheckWrapper {
 public:
  GTTAsBitmapWrapper(GUISession* session, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void RefreshAvailability() override;
};
