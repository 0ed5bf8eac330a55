// The controls of the sample printer's two property sheets that the
// settings judge sets: every control of every page and of the dialogs the
// pages' buttons open, with what the user does to reach it (the page's
// button that opens its dialog, a line chosen first) and, for the fields a
// user types into, the texts a user may type there (names in other scripts
// among them). Where a change shows elsewhere than in the control (a name
// saved into a list), the control says where the sheet opened again shows
// it.
#pragma once

#include <string>
#include <vector>

#include "support/shared/SheetControlScript.h"

namespace qvtest {

struct SettingsControl {
  std::string name;     // "finishing.duplex"
  bool device = false;  // a control of the device sheet
  SheetControl control;
  // For a field the user types into: the texts (UTF-8) a user may type.
  std::vector<std::string> texts;
  // A combo box the user types a name into (and `then` saves it), rather
  // than an edit field.
  bool typedName = false;
  // Where the sheet opened again shows what was typed, when not in the
  // control: the items of this list of the control's page (0: the control,
  // whose items hold the name when typedName is set).
  int listedOn = 0;
};

// Every control of both sheets the judge sets, the document sheet's first.
const std::vector<SettingsControl>& SettingsControls();
// The control of that name, or null.
const SettingsControl* FindSettingsControl(const std::string& name);

}  // namespace qvtest
