// The NT Forms page: the tray list, the sizes the selected tray takes, the
// paper types it takes and those the printer reported, and "Clear All",
// which drops every assignment.
#pragma once

#include <cstdint>

#include "rw/RWWString.h"
#include "ui/framework/GComboBox.h"
#include "ui/framework/GWrapper.h"
#include "ui/pages/GFormToTrayAccessor.h"

class GFormToTrayLinkWrapper : public GWrapper {
 public:
  // Takes the accessor over. Rows: 0 trays, 1 sizes, 2 types, 3 "Clear All".
  GFormToTrayLinkWrapper(GFormToTrayAccessor* accessor, const GControlRow* table);
  ~GFormToTrayLinkWrapper() override;

  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

  // Adds the paper to the size list when the selected tray takes it; 1.
  virtual int AddPaper(int16_t paperId, const RWWString& name);

 protected:
  // The host's paper walk calls this once per paper; wrapper is this
  // wrapper.
  static int MediaNameCallback(int ordinal, int16_t paperId, const RWWString& name, void* wrapper);

 private:
  GFormToTrayAccessor* Forms() const { return static_cast<GFormToTrayAccessor*>(accessor_); }
  int16_t FillTrays();
  void FillSizes();
  void FillTypes(int16_t tray);

  GComboBox trays_;
  GComboBox sizes_;
  GComboBox types_;
  int16_t tray_ = GFormToTrayAccessor::kShowEverything;
};
