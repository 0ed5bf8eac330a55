// The Paper page's "Use different paper for first page" check box.
#pragma once

#include "ui/framework/GWrapper.h"
#include "win32/Gdi.h"

class GDiffFirstPageAccessor;

// Rows: the check box, the line under it.
class GDiffFirstPageWrapper : public GWrapper {
 public:
  GDiffFirstPageWrapper(GDiffFirstPageAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
};
