// The Finishing page's two-sided printing controls: "Print on Both Sides"
// and "Flip Pages Up" over GDuplexAccessor.
#pragma once

#include "ui/framework/GWrapper.h"

class GDuplexAccessor;

class GDuplexWrapper : public GWrapper {
 public:
  // Rows: "Print on Both Sides", "Flip Pages Up".
  GDuplexWrapper(GDuplexAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

 private:
  GDuplexAccessor* Duplex() const;
};
