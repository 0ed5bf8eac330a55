// The "Configure Font DIMMs" dialog (7100): the DIMMs registered for the
// printer and the fonts on the selected ones, with "&Enable Font",
// "&Remove" and "&Add". It runs without an undo level: the device registry
// is edited directly, OK makes removals final and writes the font switches,
// Cancel takes back what was added and removed since the dialog opened.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/DialogIds.h"
#include "resources/HelpIds.h"
#include "rw/RWWString.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GListBox.h"
#include "ui/framework/GWrapper.h"

class GFontDeviceEntry;
class GFontDimmListAccessor;
class GUISession;

// Dialog 7100. Rows: 0 the DIMMs, 1 "&Enable Font", 2 the fonts, 3
// "&Remove", 4 "&Add", 5 OK, 6 Cancel.
class GFontDimmsDialogWrapper : public GWrapper {
 public:
  static constexpr int16_t kDialog = DialogIds::kFontDimmsDialog;
  static constexpr int16_t kDialogHelp = HelpIds::kFontDimmsDialogHelp;
  static constexpr int kFontsExtent = 300;

  GFontDimmsDialogWrapper(GFontDimmListAccessor* accessor, const GControlRow* table);
  ~GFontDimmsDialogWrapper() override;

  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

  // Runs "Configure Font DIMMs" for the session: the button that ended it.
  static int RunDialog(GUISession* session, HWND owner);

 private:
  GFontDimmListAccessor* Dimms() const;
  void FillDimmList(int reload);
  void OnDimmSelection();
  void OnFontSelection();
  void OnSwitchFont();
  void OnRemove();
  void OnAdd();
  // The selected DIMMs, the last selected first.
  std::vector<GFontDeviceEntry*> SelectedDimms();
  RWWString StripState(const RWWString& line) const;

  GMultiSelectListBox dimmList_;
  GMultiSelectListBox fontList_;
  int mode_ = 1;
  RWWString enableText_;
  RWWString disableText_;
  RWWString enabledSuffix_;
  RWWString disabledSuffix_;
};
