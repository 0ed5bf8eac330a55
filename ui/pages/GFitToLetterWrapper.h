// The Effects page's "&Print Document On:" group: the check box, the list
// of target papers and "&Scale to Fit".
#pragma once

#include <cstdint>
#include <memory>

#include "driver/GSpoolerFormServices.h"
#include "rw/RWWString.h"
#include "ui/framework/GComboBox.h"
#include "ui/framework/GWrapper.h"
#include "ui/pages/GCustomPaperAccessor.h"

class GFitToLetterAccessor;

class GFitToLetterWrapper : public GWrapper {
 public:
  // Rows: 0 "&Print Document On:", 1 the target papers, 2 "&Scale to Fit".
  // Takes both accessors over.
  GFitToLetterWrapper(GFitToLetterAccessor* accessor, GCustomPaperAccessor* customPapers, const GControlRow* table);
  ~GFitToLetterWrapper() override;
  void OnAttach() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;
  virtual int AddOfferedPaper(int16_t paperId, const RWWString& name);
  virtual void FillPaperList();

  // Each enumerated paper to the wrapper's AddOfferedPaper; 1.
  static int MediaNameCallback(int ordinal, int16_t paperId, const RWWString& name, void* wrapper);

 private:
  GFitToLetterAccessor* Fit() const;
  std::unique_ptr<GCustomPaperAccessor> customPapers_;
  GComboBox combo_;
};
