/*
 * Runs the Add Font DIMM dialog. OnAttach names the DIMM after the installer's free device.
 * OnBrowse lets the user pick font files and records their directory and type. OnOk hands the
 * name, location and type to the installer's import, then shows the errors dialog for files or
 * fonts it did not take. The OK row stays disabled until files are picked, and under the all-files
 * filter a picked .qvd or .pcm file starts the import at once.
 */
#include "ui/pages/GAddFontDimmWrapper.h"

#include <string>

#include "driver/GDriverInstance.h"
#include "driver/MassStorageFonts.h"
#include "model/GSettingQuery.h"
#include "resources/ControlIds.h"
#include "resources/HelpIds.h"
#include "resources/StringIds.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GModalDialog.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GFontDimmInstaller.h"
#include "ui/pages/GFontErrorsWrapper.h"
#include "win32/Dialog.h"
#include "win32/User.h"
#include "win32/Window.h"

namespace {

using namespace ControlIds;

// "DIMM Fonts 1" and the run after it, for the first DIMM device and the
// ones after it.
constexpr int kDimmNameBase = StringIds::kDimmFonts1 - GFontDimmInstaller::kFirstDimmDevice;

}  // namespace

GAddFontDimmWrapper::GAddFontDimmWrapper(GFontDimmInstaller* installer, const GControlRow* table)
    : GWrapper(installer, table), type_(u"*.pfm") {}

GAddFontDimmWrapper::~GAddFontDimmWrapper() = default;

GFontDimmInstaller* GAddFontDimmWrapper::Installer() const { return static_cast<GFontDimmInstaller*>(accessor_); }

void GAddFontDimmWrapper::OnAttach() {
  const int device = Installer()->GetFreeDevice();
  // With no free device the name edit and OK stay disabled, while the installer's current name is
  // still shown.
  if (device == kNoFontDevice) {
    EnableControl(0, 0);
    EnableControl(3, 0);
  } else {
    RWWString name;
    // The first DIMM device loads kDimmFonts1; a missing or empty string keeps the installer's
    // name.
    if (LoadUIString(kDimmNameBase + device, &name) != 0 && !name.IsEmpty()) Installer()->SetDimmName(name);
  }
  SetDlgItemTextW(dialog_, GetControlId(0), Installer()->GetDimmName().Data());
  SendDlgItemMessageW(dialog_, GetControlId(0), EM_LIMITTEXT, kNameLimit, 0);
  // Nothing to add before files are picked.
  if (Installer()->GetSelectedCount() == 0) EnableControl(3, 0);
}

void GAddFontDimmWrapper::SetControlFromFeature(int) {}

void GAddFontDimmWrapper::ReadControlIntoFeature() {}

void GAddFontDimmWrapper::RefreshAvailability() {}

void GAddFontDimmWrapper::OnBrowse() {
  struct Filter {
    int text;
    const WCHAR* patterns;
  };
  // Entry 0 here is the dialog's filter index 1; that 1-based index picks the type once the picker
  // closes.
  static const Filter kFilters[] = {{StringIds::kAllFontFilesFilter, u"*.pfm;*.pcm;*.qvd"},
                                    {StringIds::kPfmFilesFilter, u"*.pfm"},
                                    {StringIds::kPcmFilesFilter, u"*.pcm"},
                                    {StringIds::kQvdFilesFilter, u"*.qvd"}};
  // Each filter is a label and a pattern, each zero-terminated, and a final zero ends the list, as
  // GetOpenFileNameW expects.
  std::u16string filter;
  for (const Filter& f : kFilters) {
    RWWString text;
    LoadUIString(f.text, &text);
    filter.append(text.Data(), text.Length());
    filter.push_back(u'\0');
    filter.append(f.patterns);
    filter.push_back(u'\0');
  }
  filter.push_back(u'\0');
  RWWString title;
  LoadUIString(StringIds::kDimmFilesTitle, &title);
  std::u16string buffer(kFileBufferSize, u'\0');

  OPENFILENAMEW info{};
  info.lStructSize = sizeof info;
  info.hwndOwner = dialog_;
  info.lpstrFilter = filter.c_str();
  info.nFilterIndex = 1;
  info.lpstrFile = buffer.data();
  info.nMaxFile = kFileBufferSize;
  info.lpstrInitialDir = location_.IsEmpty() ? nullptr : location_.Data();
  info.lpstrTitle = title.Data();
  info.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY;
  // The page takes no input while the picker is open.
  EnableWindow(dialog_, FALSE);
  const BOOL picked = GetOpenFileNameW(&info);
  EnableWindow(dialog_, TRUE);
  // A cancelled picker, an unknown filter index or a file offset outside the buffer leaves the
  // earlier selection as it was.
  if (!picked || info.nFilterIndex < 1 || info.nFilterIndex > 4 || info.nFileOffset == 0 ||
      info.nFileOffset >= kFileBufferSize)
    return;

  // One file: its full path; several: the directory, then each name.
  std::vector<std::u16string> names;
  std::u16string directory;
  // The last slot is forced to zero, so every c_str read below stops inside the buffer.
  buffer.back() = u'\0';
  // With several files the character before the first name is a zero: "C:\fonts", zero, "a.pfm",
  // zero, "b.pfm", zero, zero has nFileOffset 9 and gives the directory "C:\fonts" and two names.
  // With one file it is the separator, so for "C:\fonts\a.pfm" with offset 9 the first 8
  // characters are the directory.
  if (buffer[info.nFileOffset - 1] == u'\0') {
    directory.assign(buffer.c_str());
    for (size_t at = info.nFileOffset; at < buffer.size() && buffer[at] != u'\0';) {
      names.emplace_back(buffer.c_str() + at);
      at += names.back().size() + 1;
    }
  } else {
    directory.assign(buffer.data(), info.nFileOffset - 1);
    names.emplace_back(buffer.c_str() + info.nFileOffset);
  }
  if (names.empty()) return;
  // A new pick replaces the whole earlier selection.
  Installer()->ClearSelection();
  for (const std::u16string& name : names) Installer()->AddSelectedFile(RWWString(name.c_str()));
  location_ = RWWString(directory.c_str());

  bool addAtOnce = false;
  // Under the all-files filter, the first name's extension, matched without regard to case, sets
  // the type for the whole pick; .qvd and .pcm also start the import without waiting for OK.
  if (info.nFilterIndex == 1) {
    std::u16string first = names.front();
    for (char16_t& c : first) c = RWWStringTraits::Lower(c);
    if (first.find(u".qvd") != std::u16string::npos) {
      type_ = RWWString(u"*.qvd");
      addAtOnce = true;
    } else if (first.find(u".pcm") != std::u16string::npos) {
      type_ = RWWString(u"*.pcm");
      addAtOnce = true;
    } else {
      type_ = RWWString(u"*.pfm");
    }
  } else {
    // Filters 2 to 4 give their own pattern as the type.
    type_ = RWWString(kFilters[info.nFilterIndex - 1].patterns);
  }
  SetDlgItemTextW(dialog_, GetControlId(1), location_.Data());
  EnableControl(3, 1);
  // The OK click is queued, so it is handled only after OnBrowse returns.
  if (addAtOnce)
    PostMessageW(dialog_, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog_, IDOK)));
}

void GAddFontDimmWrapper::OnOk() {
  std::u16string name(kNameReadLimit + 1, u'\0');
  // At most 511 characters are read; got is the count copied, so the string is cut to the text.
  const UINT got = GetDlgItemTextW(dialog_, GetControlId(0), name.data(), kNameReadLimit + 1);
  name.resize(got);
  Installer()->SetDimmName(RWWString(name.c_str()));
  const int result = Installer()->RunImport(location_, type_);
  // The errors dialog is skipped only when the import returns non-zero and all three lists are
  // empty; a zero result shows it even with empty lists.
  if (result != 0 && Installer()->GetInvalidFiles().empty() && Installer()->GetUnsupportedFiles().empty() &&
      Installer()->GetUninstalledFonts().empty())
    return;
  GUISession* session = Installer()->GetSession();
  GModalDialog errors(GFontErrorsWrapper::kDialog, session, 1, HelpIds::kNoHelpContext);
  // The row table ends with a {0, 0} entry.
  static const GControlRow kRows[] = {{kDimmInvalidList, -1},
                                      {kDimmUnsupportedList, -1},
                                      {kDimmNotInstalledList, -1},
                                      {IDOK, -1},
                                      {0, 0}};
  errors.AddWrapper(new GFontErrorsWrapper(new GFeatureAccessor(session), kRows, Installer()));
  errors.DoModal(dialog_, 0);
}

int GAddFontDimmWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  // Only the name edit's changes and the Browse and OK clicks are handled, and every message
  // returns 0.
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (id == GetControlId(0) && code == EN_CHANGE) {
    SendDlgItemMessageW(dialog_, id, EM_LIMITTEXT, kNameLimit, 0);
  } else if (id == GetControlId(2) && code == BN_CLICKED) {
    OnBrowse();
  } else if (id == GetControlId(3) && code == BN_CLICKED) {
    OnOk();
  }
  return 0;
}
