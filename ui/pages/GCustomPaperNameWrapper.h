// The custom paper dialog's name box and its action button (save or delete
// the named size).
#pragma once

#include <cstdint>

#include "resources/StringIds.h"
#include "rw/RWCString.h"
#include "rw/RWWString.h"
#include "ui/framework/GComboBox.h"
#include "ui/framework/GWrapper.h"

class GCustomPaperAccessor;

// The name box and its action button. Rows: 0 the combo box, 1 the action
// button.
class GCustomPaperNameWrapper : public GWrapper {
 public:
  static constexpr int16_t kSave = StringIds::kSaveButton;
  static constexpr int16_t kRename = StringIds::kRenameButton;
  static constexpr int16_t kDelete = StringIds::kDeleteButton;

  GCustomPaperNameWrapper(GCustomPaperAccessor* accessor, const GControlRow* table);
  ~GCustomPaperNameWrapper() override;

  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

  // ---- Own operations ----
  virtual void SetMode(int16_t mode);
  virtual void ResetToUntitled();
  virtual void FillList();
  virtual void Save();
  virtual void Delete();
  virtual void Rename();
  virtual void SetModeValue(int16_t mode);

  int16_t GetMode() const { return mode_; }
  // The host's built-in form callback: 1 when the name equals the edited
  // name of the wrapper (the context), ignoring case.
  static int MediaNameCallback(const RWWString& name, void* wrapper);

 private:
  GCustomPaperAccessor* Papers() const;
  // The edit text (blanks trimmed when asked) as the edited name;
  // "Untitled" for an empty text. False, with the edited name unchanged,
  // when the text has a character the settings cannot keep.
  bool TakeEditedName(bool trim);
  // Refuses a built-in form name: 1 when refused.
  int RefuseBuiltInName();

  int16_t mode_ = kSave;
  RWCString nameBeforeEdit_;
  GComboBox combo_;
};
