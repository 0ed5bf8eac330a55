// The Finishing page's "Document Options" group box, placed by
// GDocumentOptionsAccessor.
#pragma once

#include "ui/framework/GWrapper.h"

class GDocumentOptionsAccessor;

// Rows: the group box, the print-quality group's label.
class GDocumentOptionsWrapper : public GWrapper {
 public:
  GDocumentOptionsWrapper(GDocumentOptionsAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override {}
  void RefreshAvailability() override {}
  int OnMessage(UINT, WPARAM, LPARAM) override { return 0; }
};
