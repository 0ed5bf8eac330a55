// The Finishing page's pages per sheet with the page borders and the page
// order.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/framework/GFeatureAccessor.h"

class GPagesPerSheetAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GPagesPerSheetAccessor(GUISession* session);
  int16_t GetAvailability() override;
  int HasChanged() override;
  // NUpChoice; 1 when it is missing.
  int16_t GetValue() override;
  int16_t GetBorders() const;
  void SetBorders(int16_t borders);
  int16_t GetOrder() const;
  void SetOrder(int16_t order);
  // The page orders offered: 0 and 1, and 2 and 3 when string 11051 reads
  // more than 2.
  static std::vector<int16_t> ListOrders();
};
