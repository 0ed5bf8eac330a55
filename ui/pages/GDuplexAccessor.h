// The Finishing page's two-sided printing in the page's terms: "Flip Pages
// Up" is the short edge in portrait and the long edge in landscape.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/framework/GFeatureAccessor.h"
#include "ui/pages/GBookletAccessor.h"

class GDuplexAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GDuplexAccessor(GUISession* session);
  int16_t GetAvailability() override;
  int HasChanged() override;
  // 0 off, 1 long edge as the page shows it, 2 "Flip Pages Up".
  int16_t GetValue() override;
  int SetValue(int16_t value) override;
  int IsPortrait() const;
  GBookletAccessor& Booklet() { return *booklet_; }

 private:
  std::unique_ptr<GBookletAccessor> booklet_;
};
