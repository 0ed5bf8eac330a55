// GQuickSetWrapper: the quick-set group of every document page (a combo box
// with an edit field, "Save" and "Delete" and the group frame). The user
// picks a saved quick set to apply it, types a name and saves the settings
// under it, renames the selected one by typing over it, or deletes it.
//
// All wrappers of one sheet share one state (GQuickSetWrapperState), kept
// through the quick-set accessors' shared state, so a quick set chosen on one
// page shows on all. The state says what the combo box shows:
//   0 the default quick set is selected and the settings match it;
//   1 a saved quick set is selected and matches;
//   2 the settings were changed (the combo shows the prompt text);
//   3 the user types a name while a saved quick set was selected (a rename);
//   4 the user types a name otherwise (a new quick set).
#pragma once

#include <cstdint>

#include "rw/RWCString.h"
#include "rw/RWWString.h"
#include "ui/framework/GComboBox.h"
#include "ui/framework/GWrapper.h"

class GQuickSetAccessor;

// The state the quick-set wrappers of one sheet share; the first wrapper
// makes it, the last one deletes it.
struct GQuickSetWrapperState {
  int16_t state = 0;
  int dirty = 1;  // 1 until the first wrapper has attached
  RWWString typedText;  // as typed, kept whole until it is saved
  RWCString defaultName;
  RWCString promptText;
  int16_t referenceCount = 0;
};

class GQuickSetWrapper : public GWrapper {
 public:
  // Rows of the control table.
  static constexpr int16_t kComboRow = 0;
  static constexpr int16_t kSaveRow = 1;
  static constexpr int16_t kDeleteRow = 2;
  static constexpr int16_t kFrameRow = 3;
  // The states of the group.
  static constexpr int16_t kDefaultSelected = 0;
  static constexpr int16_t kSavedSelected = 1;
  static constexpr int16_t kChanged = 2;
  static constexpr int16_t kRenaming = 3;
  static constexpr int16_t kNaming = 4;
  // Item data of the list: a shared quick set, the user's own.
  static constexpr int kSharedItem = 1;
  static constexpr int kOwnItem = 2;

  // Takes the accessor over; attaches to the sheet's shared wrapper state,
  // making it when this is the first wrapper.
  GQuickSetWrapper(GQuickSetAccessor* accessor, const GControlRow* table);
  ~GQuickSetWrapper() override;

  // ---- Overrides of GWrapper ----
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  // The group writes the settings when the user acts, never from the controls.
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

  // ---- Operations of the group ----
  // Saves the settings under the typed name (asking for one when none was
  // typed); states 2 and 4.
  virtual void SaveNew();
  // Deletes the selected quick set; state 2 afterwards.
  virtual void DeleteSelected();
  // Renames the selected quick set to the typed name; state 3.
  virtual void SaveTyped();
  // Lists the quick sets the printer as configured can take.
  virtual void FillList();
  // Puts the Save button's own caption back.
  virtual void SetSaveCaption();
  virtual void EnterState0();
  virtual void EnterState1();
  virtual void EnterState3();
  virtual void EnterState4();
  virtual void EnterState2();

  int16_t GetState() const { return shared_->state; }
  const GQuickSetWrapperState& GetSharedState() const { return *shared_; }

 private:
  GQuickSetAccessor* QuickSets() const;
  // The combo box shows what the state says.
  void ShowState();
  // Save loses the default style and OK becomes the dialog's default button.
  void MakeOkDefault();
  // Save gets the default style and becomes the dialog's default button.
  void MakeSaveDefault();
  // Asks for a name with the text-entry dialog; false when the user did not
  // answer OK.
  bool AskForName(RWCString* name);
  // The typed name narrowed into name; false, with a message that says
  // why, when the settings cannot keep it (a character outside the code
  // page), and the typed name then stays where it is.
  bool KeptName(const RWWString& typed, RWCString* name);
  // For a name that exists: refuses the default name (state 2) or asks
  // whether to replace it. True when the save may go on.
  bool MayReplace(const RWCString& name);
  // 1 in per-user mode while the selected item is a shared quick set.
  int SharedSelectedForUser();
  RWWString Text(int id) const;

  GQuickSetWrapperState* shared_ = nullptr;
  GComboBox combo_;
  RWWString saveCaption_;
};
