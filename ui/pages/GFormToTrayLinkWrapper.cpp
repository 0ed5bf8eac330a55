/*
 * Drives the forms page's three combo boxes for tray, paper size and paper type, plus a clear
 * button, from GFormToTrayAccessor. A refresh refills the trays, settles the selected tray in
 * tray_ and in the settings, then refills sizes and types filtered by what that tray accepts and
 * selects its stored assignment. Each size or type change writes all three selections back as one
 * assignment. Size and type stay paired: an unspecified size drops the type, and a chosen type
 * gets a default size.
 */
#include "ui/pages/GFormToTrayLinkWrapper.h"

#include "model/GAttributeComposite.h"
#include "model/GSettingQuery.h"
#include "resources/StringIds.h"
#include "rw/RWOrderedVector.h"
#include "ui/framework/GPaperSourceAccessor.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GFormToTrayAccessor.h"
#include "win32/Dialog.h"

namespace {

// Trays the page never lists: the automatic choice and the paper types.
constexpr int16_t kFormsAutomaticSource = 19;
constexpr int16_t kFormsTypeSource = 18;
// The string ids from kFormsFirstType to kFormsLastType, inclusive, are the built-in types
// FillTypes offers.
constexpr int16_t kFormsFirstType = StringIds::kPlainType;
constexpr int16_t kFormsLastType = StringIds::kRoughType;
// This is the item data for the first reported media name, and each later name takes the next
// number.
constexpr int16_t kFormsFirstReported = 11144;

}  // namespace

GFormToTrayLinkWrapper::GFormToTrayLinkWrapper(GFormToTrayAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

GFormToTrayLinkWrapper::~GFormToTrayLinkWrapper() = default;

// Static trampoline for EnumeratePapers, whose context carries the wrapper. A null context gives
// 0.
int GFormToTrayLinkWrapper::MediaNameCallback(int, int16_t paperId, const RWWString& name, void* wrapper) {
  if (wrapper == nullptr) return 0;
  return static_cast<GFormToTrayLinkWrapper*>(wrapper)->AddPaper(paperId, name);
}

int GFormToTrayLinkWrapper::AddPaper(int16_t paperId, const RWWString& name) {
  // The kShowEverything tray lists every paper, and any other tray lists only those it does not
  // refuse. It always returns 1, so enumeration continues.
  if (tray_ == GFormToTrayAccessor::kShowEverything || Forms()->TrayRefusesPaper(paperId, tray_) == 0) {
    sizes_.AddStringWithData(name, paperId);
  }
  return 1;
}

int16_t GFormToTrayLinkWrapper::FillTrays() {
  trays_.ResetContent();
  std::vector<int16_t> codes;
  std::vector<RWWString> names;
  Forms()->ListTrays(&codes, &names);
  int16_t selected = Forms()->GetSelectedTray();
  bool present = false;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == kFormsAutomaticSource || codes[i] == kFormsTypeSource) continue;
    trays_.AddStringWithData(names[i], codes[i]);
    // Example: a stored tray 3 is absent when only trays 1, 2 and 6 are listed, so kShowEverything
    // is used.
    present = present || codes[i] == selected;
  }
  if (!present) selected = GFormToTrayAccessor::kShowEverything;
  // AddPaper, FillTypes and OnMessage read tray_, so FillTrays must run before the sizes and types
  // are filled.
  tray_ = selected;
  return selected;
}

void GFormToTrayLinkWrapper::FillSizes() {
  sizes_.ResetContent();
  RWWString text;
  LoadUIString(GFormToTrayAccessor::kUnspecifiedType, &text);
  // The unspecified entry carries the unspecified-type text, but kUnspecifiedPaper as its data.
  sizes_.AddStringWithData(text, GFormToTrayAccessor::kUnspecifiedPaper);
  Forms()->EnumeratePapers(&GFormToTrayLinkWrapper::MediaNameCallback, this);
}

void GFormToTrayLinkWrapper::FillTypes(int16_t tray) {
  types_.ResetContent();
  RWWString text;
  LoadUIString(GFormToTrayAccessor::kUnspecifiedType, &text);
  types_.AddStringWithData(text, GFormToTrayAccessor::kUnspecifiedType);
  for (int16_t id = kFormsFirstType; id <= kFormsLastType; ++id) {
    RWWString name;
    // Ids whose string fails to load or is empty are skipped.
    if (LoadUIString(id, &name) == 0 || name.Length() == 0) continue;
    if (tray == GFormToTrayAccessor::kShowEverything || Forms()->TrayRefusesType(id, tray) == 0) {
      types_.AddStringWithData(name, id);
    }
  }
  int16_t id = kFormsFirstReported;
  // Reported names are offered for every tray, without the tray check.
  for (const RWWString& name : Forms()->ReportedMediaNames()) types_.AddStringWithData(name, id++);
}

void GFormToTrayLinkWrapper::OnAttach() {
  trays_.Attach(dialog_, static_cast<int16_t>(GetControlId(0)));
  sizes_.Attach(dialog_, static_cast<int16_t>(GetControlId(1)));
  types_.Attach(dialog_, static_cast<int16_t>(GetControlId(2)));
  // The combo boxes are attached even when there is no accessor.
  if (Forms() == nullptr) return;
  const int16_t tray = FillTrays();
  FillSizes();
  FillTypes(tray);
}

void GFormToTrayLinkWrapper::SetControlFromFeature(int) {
  if (Forms() == nullptr) return;
  const int16_t tray = FillTrays();
  // A fallback tray from FillTrays is written back, so the settings agree with the list.
  if (Forms()->GetSelectedTray() != tray) Forms()->SetSelectedTray(tray);
  trays_.SelectByItemData(tray);
  int16_t paper = 0;
  int16_t type = 0;
  Forms()->GetAssignment(tray, paper, type);
  FillSizes();
  // Every call refills all the lists before selecting the stored assignment.
  sizes_.SelectByItemData(paper);
  FillTypes(tray);
  types_.SelectByItemData(type);
}

void GFormToTrayLinkWrapper::ReadControlIntoFeature() {
  if (Forms() == nullptr) return;
  // Nothing is stored unless all three boxes have a selection.
  if (trays_.GetCurSel() < 0 || sizes_.GetCurSel() < 0 || types_.GetCurSel() < 0) return;
  Forms()->Assign(static_cast<int16_t>(trays_.GetSelectedItemData()), static_cast<int16_t>(sizes_.GetSelectedItemData()),
                  static_cast<int16_t>(types_.GetSelectedItemData()));
}

int GFormToTrayLinkWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMMAND || Forms() == nullptr) return GWrapper::OnMessage(message, wParam, lParam);
  // When bit 1 of the access value is set, commands are ignored and reported as not handled.
  if ((Forms()->GetAccess() & 1) != 0) return 0;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == GetControlId(0) && code == CBN_SELCHANGE) {
    if (trays_.GetCurSel() >= 0) Forms()->SetSelectedTray(static_cast<int16_t>(trays_.GetSelectedItemData()));
    // Changing trays stores the new tray and redraws from the feature, so sizes and types are
    // filtered for it.
    SetControlFromFeature(1);
    return 1;
  }
  if (id == GetControlId(1) && code == CBN_SELCHANGE) {
    // An unspecified size forces the type to unspecified before saving.
    if (sizes_.GetSelectedItemData() == GFormToTrayAccessor::kUnspecifiedPaper &&
        types_.GetSelectedItemData() != GFormToTrayAccessor::kUnspecifiedType) {
      types_.SelectByItemData(GFormToTrayAccessor::kUnspecifiedType);
    }
    ReadControlIntoFeature();
    return 1;
  }
  if (id == GetControlId(2) && code == CBN_SELCHANGE) {
    if (types_.GetSelectedItemData() != GFormToTrayAccessor::kUnspecifiedType &&
        sizes_.GetSelectedItemData() == GFormToTrayAccessor::kUnspecifiedPaper) {
      // A chosen type with an unspecified size takes a default size: kEnvelopePaper on the
      // envelope tray, and the session default elsewhere.
      const int16_t paper = tray_ == GFormToTrayAccessor::kEnvelopeTray ? GFormToTrayAccessor::kEnvelopePaper
                                                                         : Forms()->GetDefaultPaper();
      if (sizes_.SelectByItemData(paper) == 0) {
        // A default the tray's list lacks is still what the tray holds.
        Forms()->Assign(tray_, paper, static_cast<int16_t>(types_.GetSelectedItemData()));
        return 1;
      }
    }
    ReadControlIntoFeature();
    return 1;
  }
  if (id == GetControlId(3) && code == BN_CLICKED) {
    Forms()->ClearAll();
    SetControlFromFeature(1);
    return 1;
  }
  // Other commands from this wrapper's own rows return 0, and commands for other controls go to
  // the base.
  if (OwnsControl(static_cast<int16_t>(id)) != 0) return 0;
  return GWrapper::OnMessage(message, wParam, lParam);
}

void GFormToTrayLinkWrapper::RefreshAvailability() {
  // Without an accessor, availability is left unchanged.
  if (Forms() != nullptr) ApplyAvailability(Forms()->GetAvailability());
}
