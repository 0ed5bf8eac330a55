/*
 * Builds and runs the about box. ShowAboutBox first fills two line lists: one from the registered
 * extensions in the settings, and one from printer data values about the last updates. It then
 * runs a modal dialog whose procedure receives the feature through the init parameter. InitDialog
 * writes the version and product labels, then moves both lists into the list boxes and empties
 * them, which is why every ShowAboutBox collects again first. The logo button wrapper draws its
 * bitmap and focus box and opens the box on a click; it reads and writes no setting.
 */
#include "ui/framework/GAboutFeature.h"

#include <cstdio>
#include <string>

#include "driver/osfactry.h"
#include "model/GAttributeComposite.h"
#include "model/GDisplayStringAttribute.h"
#include "model/GStringConversion.h"
#include "model/GFeatureIds.h"
#include "resources/PictureIds.h"
#include "resources/StringIds.h"
#include "rw/RWCString.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIBitmapDrawing.h"
#include "ui/framework/UIResources.h"
#include "win32/Dialog.h"
#include "win32/Gdi.h"
#include "win32/User.h"
#include "win32/Window.h"

using namespace GFeatureIds;

namespace {

// Moves the dialog so that its centre lies on its parent's, without
// repainting; a dialog without a parent stays where it is.
void CentreOverParent(HWND dialog) {
  HWND parent = GetParent(dialog);
  RECT outer{};
  RECT own{};
  // If either rectangle cannot be read, the dialog also stays where it is.
  if (parent == nullptr || !GetWindowRect(parent, &outer) || !GetWindowRect(dialog, &own)) return;
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  // Example: a parent with left 100 and width 600 and a dialog 200 wide gives x = 100 + (600 -
  // 200) / 2 = 300. A dialog wider than its parent gets a negative offset and starts left of the
  // parent.
  const int x = outer.left + ((outer.right - outer.left) - width) / 2;
  const int y = outer.top + ((outer.bottom - outer.top) - height) / 2;
  MoveWindow(dialog, x, y, width, height, FALSE);
}

// A narrow text as it fits a field of that many bytes with its terminator.
std::string Field(const GSettingsView& view, int32_t id, size_t bytes) {
  RWCString text;
  // A zero return from GetNarrowString yields an empty text; for the extension id, that makes
  // CollectExtensionLines skip the record.
  if (view.GetNarrowString(&id, &text) == 0) return std::string();
  std::string out(text.Data() != nullptr ? text.Data() : "");
  // bytes - 1 leaves room for the field's terminator: with bytes 40, a 50-byte text keeps its
  // first 39. Callers pass 32 or 40.
  if (out.size() > bytes - 1) out.resize(bytes - 1);
  return out;
}

// A formatted line, cut to the width of a line field, widened.
RWWString Line(const std::string& text) {
  std::string line = text;
  // kLineBytes 80 keeps at most 79 bytes, cut by byte count, before the text is widened as
  // multibyte.
  if (line.size() > GAboutFeature::kLineBytes - 1) line.resize(GAboutFeature::kLineBytes - 1);
  return RWWString(line.c_str(), RWMultibyte);
}

// The UI resource string id as a wide string, through LoadUIString.
RWWString String(int id) {
  RWWString text;
  LoadUIString(id, &text);
  return text;
}

// String id, a space, then the value; the update lines use this label-and-value form.
RWWString Joined(int id, const RWWString& value) {
  RWWString text = String(id);
  text.AppendText(u" ");
  text.AppendText(value.Data());
  return text;
}

}  // namespace

GAboutFeature::GAboutFeature(GUISession* session) : GFeatureAccessor(session) {}

GAboutFeature::~GAboutFeature() = default;

// Rebuilds extensionLines_ from the registered-extensions composite of the session's settings.
// Without a session or that composite, the list stays empty.
void GAboutFeature::CollectExtensionLines() {
  extensionLines_.clear();
  if (session_ == nullptr) return;
  GAttributeComposite* extensions = session_->GetSettingsView().FindComposite(&kRegisteredExtensions);
  if (extensions == nullptr) return;
  const int count = extensions->GetEntryCount();
  for (int i = 0; i < count; ++i) {
    GAttribute* entry = extensions->ChildAt(static_cast<size_t>(i));
    if (entry == nullptr) continue;
    // A view over this one entry, so the field ids below read this extension's values.
    const GSettingsView view(entry, session_);
    const std::string name = Field(view, kExtensionId, 40);
    // An extension without an id text adds no lines at all, not even the separator.
    if (name.empty()) continue;
    // Five lines per extension: name and version, vendor, support, note, and a 70-dash separator.
    // Example: a 39-byte name, three spaces and a 31-byte version make 73 bytes, under Line's
    // limit of 79.
    extensionLines_.push_back(Line(name + "   " + Field(view, kExtensionVersion, 32)));
    extensionLines_.push_back(Line("   " + Field(view, kExtensionVendor, 40)));
    extensionLines_.push_back(Line("   Extension support: " + Field(view, kExtensionSupport, 40)));
    extensionLines_.push_back(Line("   " + Field(view, kExtensionNote, 40)));
    extensionLines_.push_back(Line(std::string(70, '-')));
  }
}

// A missing factory, session or host gives FAILED, the same default passed to
// GetPrinterDataString, so callers test a single failure text.
RWWString GAboutFeature::ReadPrinterData(const char* name) const {
  const RWWString failed("FAILED");
  GOSFactory* factory = GOSFactory::GetInstance();
  if (factory == nullptr || session_ == nullptr || session_->GetHost() == nullptr) return failed;
  return factory->GetPrinterDataString(session_->GetHost(), RWWString(name), failed);
}

void GAboutFeature::CollectUpdateLines() {
  updateLines_.clear();
  // Only when the agent-update setting reads 1. ERROR and FAILED each pick a fixed message; any
  // other value is shown after the automatic-update label.
  if (ReadValue(&kAgentUpdate) == 1) {
    const RWWString value = ReadPrinterData("EACLastUpdate");
    if (value.CompareText(u"ERROR", 0) == 0) updateLines_.push_back(String(StringIds::kAgentUpdateError));
    else if (value.CompareText(u"FAILED", 0) == 0) updateLines_.push_back(String(StringIds::kAgentUpdateFailed));
    else updateLines_.push_back(Joined(StringIds::kAutomaticUpdate, value));
  }
  // The same three-way choice for the configuration library, with its own strings and printer data
  // name.
  if (ReadValue(&kConfigurationLibrary) == 1) {
    const RWWString value = ReadPrinterData("DMCLastUpdate");
    if (value.CompareText(u"ERROR", 0) == 0) updateLines_.push_back(String(StringIds::kLibraryUpdateError));
    else if (value.CompareText(u"FAILED", 0) == 0) updateLines_.push_back(String(StringIds::kLibraryUpdateFailed));
    else updateLines_.push_back(Joined(StringIds::kLibraryUpdated, value));
  }
  // The last-updated line and the kind line are added on every call, even when the printer data
  // could not be read.
  updateLines_.push_back(Joined(StringIds::kLastUpdated, ReadPrinterData("LastUpdated")));
  const RWWString kind = ReadPrinterData("LastUpdateType");
  // A kind matching none of the three, FAILED included, shows the unknown-kind string; Auto reuses
  // the automatic-update string.
  int kindId = StringIds::kUpdateKindUnknown;
  if (kind.CompareText(u"User", 0) == 0) kindId = StringIds::kUpdateKindUser;
  else if (kind.CompareText(u"Auto", 0) == 0) kindId = StringIds::kAutomaticUpdate;
  else if (kind.CompareText(u"Admin", 0) == 0) kindId = StringIds::kUpdateKindAdmin;
  updateLines_.push_back(String(kindId));
}

// Collecting must come first: InitDialog empties both lists when it hands them to the list boxes.
INT_PTR GAboutFeature::ShowAboutBox(HWND parent, short dialogId) {
  CollectExtensionLines();
  CollectUpdateLines();
  // this travels as the init parameter, which AboutBoxProc stores and passes to InitDialog. The
  // cast through uint16_t turns the id into a resource ordinal.
  return DialogBoxParamW(GetUIResourceInstance(), MAKEINTRESOURCEW(static_cast<uint16_t>(dialogId)), parent,
                         &GAboutFeature::AboutBoxProc, reinterpret_cast<LPARAM>(this));
}

namespace {

// A product line of the settings: a display string shows its string from
// the UI resource library, or its own text when it names none or the
// library lacks it; a plain text setting shows itself.
RWWString ProductText(GUISession* session, int32_t id) {
  RWWString text;
  GAttributeComposite* settings = session->GetSettings();
  if (auto* display = dynamic_cast<GDisplayStringAttribute*>(settings != nullptr ? settings->FindById(id) : nullptr)) {
    const GDisplayString& string = display->GetDisplayString();
    // A resource id of 0 names no string. When the load leaves the text empty, the display
    // string's own text is used.
    if (string.GetResourceId() != 0) LoadUIString(static_cast<uint16_t>(string.GetResourceId()), &text);
    if (text.Length() == 0) ToWideString(string.GetText(), text);
    return text;
  }
  // Not a display string, or not found: the plain string from the settings view, or empty when
  // that read fails.
  if (session->GetSettingsView().GetString(&id, &text) == 0) text = RWWString();
  return text;
}

}  // namespace

// feature may be null; then only the resource texts appear and both lists are disabled.
void GAboutFeature::InitDialog(HWND window, GAboutFeature* feature) {
  CentreOverParent(window);
  // The version label is prefix, number, a space and suffix, each a UI string.
  RWWString version = String(StringIds::kVersionPrefix);
  version.AppendText(String(StringIds::kVersionNumber).Data());
  version.AppendText(u" ");
  version.AppendText(String(StringIds::kVersionSuffix).Data());
  if (feature != nullptr && feature->session_ != nullptr) {
    // A value of the device model: the settings cannot claim it.
    int dek = 0;
    feature->session_->GetModelView().GetInt(&kDEKVersion2, &dek);
    if (dek == 1) version.AppendText(u" (DEK 2.0)");
  }
  SetDlgItemTextW(window, kVersionLine, version.Data());

  const RWWString second = String(StringIds::kSecondVersionLine);
  // The second version label is optional in the template. It is left untouched when its string is
  // empty or the control is absent.
  if (second.Length() != 0 && GetDlgItem(window, kSecondVersionLine) != nullptr) {
    SetDlgItemTextW(window, kSecondVersionLine, second.Data());
  }

  RWWString product1;
  RWWString product2;
  if (feature != nullptr && feature->session_ != nullptr) {
    // The first label joins product texts 1 and 2 with no separator between them.
    product1.AppendText(ProductText(feature->session_, kProductText1).Data());
    product1.AppendText(ProductText(feature->session_, kProductText2).Data());
    product2.AppendText(ProductText(feature->session_, kProductText3).Data());
  }
  const RWWString trailer = String(StringIds::kSheetTitleSuffix);
  // When the sheet title suffix exists, it follows the third product text after " - ", even with
  // no feature.
  if (trailer.Length() != 0) {
    product2.AppendText(u" - ");
    product2.AppendText(trailer.Data());
  }
  SetDlgItemTextW(window, kProductLine1, product1.Data());
  SetDlgItemTextW(window, kProductLine2, product2.Data());

  HWND extensions = GetDlgItem(window, kExtensionList);
  HWND updates = GetDlgItem(window, kUpdateList);
  if (feature == nullptr) {
    if (extensions != nullptr) EnableWindow(extensions, FALSE);
    if (updates != nullptr) EnableWindow(updates, FALSE);
    return;
  }
  // The lists are handed over to the list boxes and emptied.
  if (extensions != nullptr) {
    for (const RWWString& line : feature->extensionLines_) {
      SendMessageW(extensions, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.Data()));
    }
  }
  // Emptied even when the list box is missing, so lines never carry over to a later run.
  feature->extensionLines_.clear();
  if (updates != nullptr) {
    for (const RWWString& line : feature->updateLines_) {
      SendMessageW(updates, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.Data()));
    }
  }
  feature->updateLines_.clear();
}

INT_PTR GAboutFeature::AboutBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // Keeps the feature pointer with the dialog window. Returning 1 from WM_INITDIALOG lets the
      // dialog manager set the default focus.
      SetWindowLongPtrW(window, DWL_USER, lParam);
      InitDialog(window, reinterpret_cast<GAboutFeature*>(lParam));
      return 1;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      HWND logo = GetDlgItem(window, kLogo);
      // Only a full redraw of the logo control draws its bitmap; focus and selection changes draw
      // nothing.
      if (item != nullptr && logo != nullptr && item->CtlID == static_cast<UINT>(kLogo) &&
          (item->itemAction & ODA_DRAWENTIRE) != 0) {
        DrawControlBitmap(logo, PictureIds::kAboutLogo, PictureIds::kAboutLogoMask, 0, 2);
      }
      return 0;
    }
    case WM_COMMAND: {
      const WORD id = LOWORD(wParam);
      // OK and Cancel both end the dialog, and their id becomes ShowAboutBox's result.
      if (id == IDOK || id == IDCANCEL) {
        EndDialog(window, id);
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

// ---- GAboutButtonWrapper ----

GAboutButtonWrapper::GAboutButtonWrapper(GAboutFeature* feature, const GControlRow* table)
    : GWrapper(feature, table) {}

GAboutButtonWrapper::~GAboutButtonWrapper() = default;

// The button shows no setting, so there is nothing to load or store.
void GAboutButtonWrapper::SetControlFromFeature(int) {}

void GAboutButtonWrapper::ReadControlIntoFeature() {}

void GAboutButtonWrapper::RefreshAvailability() { ApplyAvailability(0); }

// Handles owner drawing and clicks of the one button control; every path returns 0.
int GAboutButtonWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const int controlId = GetControlId(0);
  if (message == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (item == nullptr || item->CtlID != static_cast<UINT>(controlId)) return 0;
    if ((item->itemAction & ODA_DRAWENTIRE) != 0) {
      // Drawing changes no setting: no rule pass follows.
      DrawControlBitmap(GetControl(0), PictureIds::kAboutButton, PictureIds::kAboutButtonMask, 1, 2);
      return 0;
    }
    if ((item->itemAction & (ODA_FOCUS | ODA_SELECT)) != 0) {
      RECT focus = item->rcItem;
      // The focus box spans only the first 40 pixels of the item, from its left edge.
      focus.right = focus.left + 40;
      DrawFocusRect(item->hDC, &focus);
    }
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == controlId && HIWORD(wParam) == BN_CLICKED) {
    auto* feature = static_cast<GAboutFeature*>(GetAccessor());
    // Opens the about box modally over the page's dialog, using the class's template id.
    if (feature != nullptr) feature->ShowAboutBox(GetDialogHwnd(), GAboutFeature::kTemplate);
    return 0;
  }
  return 0;
}
