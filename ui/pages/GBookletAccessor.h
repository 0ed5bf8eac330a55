// The Finishing page's booklet setting: one list item stands for a binding
// and a target paper; the items offered are those the paper and the
// model's large papers allow.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/framework/GFeatureAccessor.h"

class GBookletAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GBookletAccessor(GUISession* session);
  int16_t GetAvailability() override;
  // BookletPrintingChoice or BookletTargetSize changed.
  int HasChanged() override;
  // The booklet item of (BookletPrintingChoice, BookletTargetSize); 0 off.
  int16_t GetValue() override;
  // Writes the binding and the paper of the item; item 0 or an unknown one
  // turns booklet printing off.
  int SetValue(int16_t item) override;
  // The items offered for the current paper, starting with 0.
  std::vector<int16_t> ListItems();
  // The string id of an item's label.
  static int LabelId(int16_t item);
};
