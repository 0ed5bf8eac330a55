/*
 * Fills the three lists of the font errors dialog from a GFontDimmInstaller: invalid files,
 * unsupported files and fonts not installed. It only displays them, and the feature methods do
 * nothing.
 */
#include "ui/pages/GFontErrorsWrapper.h"

#include "driver/GDriverInstance.h"
#include "model/GSettingQuery.h"
#include "rw/RWWString.h"
#include "ui/framework/GListBox.h"
#include "ui/pages/GFontDimmInstaller.h"
#include "win32/Dialog.h"

GFontErrorsWrapper::GFontErrorsWrapper(GFeatureAccessor* accessor, const GControlRow* table,
                                       GFontDimmInstaller* installer)
    : GWrapper(accessor, table), installer_(installer) {}

GFontErrorsWrapper::~GFontErrorsWrapper() = default;

void GFontErrorsWrapper::OnAttach() {
  if (installer_ == nullptr) return;
  // The array follows the row order, so list i goes into control row i, and a row whose list is
  // empty is disabled. Without an installer the lists are left as they are.
  const std::vector<RWWString>* lists[] = {&installer_->GetInvalidFiles(), &installer_->GetUnsupportedFiles(),
                                           &installer_->GetUninstalledFonts()};
  for (int16_t row = 0; row < 3; ++row) {
    GListBox list(dialog_, static_cast<int16_t>(GetControlId(row)));
    list.ResetContent();
    for (const RWWString& text : *lists[row]) list.AddString(text);
    if (lists[row]->empty()) EnableControl(row, 0);
  }
}

void GFontErrorsWrapper::SetControlFromFeature(int) {}

void GFontErrorsWrapper::ReadControlIntoFeature() {}

void GFontErrorsWrapper::RefreshAvailability() {}
