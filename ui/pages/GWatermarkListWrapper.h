// The Watermark Details dialog's list of watermarks with "&New", "D&elete"
// and the message text. The dialog runs without an undo level: what it
// committed to the pool stays when it is cancelled.
#pragma once

#include "resources/StringIds.h"
#include "rw/RWWString.h"
#include "ui/framework/GListBox.h"
#include "ui/framework/GWrapper.h"
#include "win32/Gdi.h"

class GWatermarkAccessor;

// Rows: 0 the list, 1 "&New", 2 "D&elete", 3 the message edit.
class GWatermarkListWrapper : public GWrapper {
 public:
  static constexpr int kTextLimit = 255;
  static constexpr int kUntitledText = StringIds::kUntitled;
  static constexpr int kDeleteQuestion = StringIds::kDeleteQuestion;
  static constexpr int kWarningTitle = StringIds::kWarningTitle;
  static constexpr int kNoneRefused = StringIds::kNoneWatermarkRefused;
  static constexpr int kTextNotKept = StringIds::kTextNotKept;

  GWatermarkListWrapper(GWatermarkAccessor* accessor, const GControlRow* table);
  ~GWatermarkListWrapper() override;

  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

  virtual void FillList();

 private:
  GWatermarkAccessor* Marks() const;
  RWWString EditText() const;
  // The text typed into the message edit, as the working copy takes it.
  int TakeText(const RWWString& typed);
  int OnSelectionChange();
  int OnNew();
  int OnDelete();
  int OnKeyToItem(int key);
  void SelectWorkingLine();

  GListBox list_;
  // " (none)" was typed as a text; shared by every list wrapper.
  static int noneTyped_;
  // A text with characters the settings cannot keep was typed: it was not
  // taken, and leaving the edit says why and shows the kept text again.
  int textNotKept_ = 0;
};
