// The stand-in's list, edit and up-down controls and the user actions on
// them: combo and list box messages with their errors, what a scripted
// selection, typing or spin sends the dialog, visibility, and finding the
// control under a point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/Dialog.h"
#include "win32/Gdi.h"
#include "win32/Kernel.h"
#include "win32/Module.h"
#include "w32test/Testing.h"
#include "win32/User.h"
#include "win32/Window.h"

namespace {

using w32test::ControlKind;
using w32test::DialogAction;

// kSave and kDelete are placed outside the 100 by 80 client area, so only focus, the
// default-button messages and subclassing reach them.
constexpr UINT kTemplate = 500;
constexpr int kCombo = 501, kList = 502, kMulti = 503, kEdit = 504, kSpin = 505, kHidden = 506, kGrey = 507;
constexpr int kSave = 508, kDelete = 509;

// Every WM_COMMAND and WM_NOTIFY the dialog received; refuses spins while
// `refuseSpin` is set.
struct Recorder {
  // Each pair is the LOWORD and HIWORD of a WM_COMMAND's wParam.
  std::vector<std::pair<int, int>> commands;  // {id, notification}
  std::vector<NMUPDOWN> spins;
  bool refuseSpin = false;

  // WM_INITDIALOG carries the Recorder pointer, which is stored in DWL_USER. Messages that arrive
  // before it find null there and are ignored.
  static INT_PTR Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWL_USER, lParam);
    auto* self = reinterpret_cast<Recorder*>(GetWindowLongPtrW(dialog, DWL_USER));
    if (self == nullptr) return 0;
    if (message == WM_COMMAND) self->commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
    if (message == WM_NOTIFY) {
      const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
      if (change->hdr.code == UDN_DELTAPOS) {
        self->spins.push_back(*change);
        // A nonzero DWLP_MSGRESULT refuses the position change, and returning 1 makes the dialog
        // use that value.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, self->refuseSpin ? 1 : 0);
        return 1;
      }
    }
    return 0;
  }
};

class DialogControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w32test::Reset();
    w32test::ModuleSpec spec;
    spec.name = u"QVCTLS.DLL";
    // The control fields are id, kind, text, disabled, hidden, then x, y, width and height: kGrey
    // is disabled and kHidden hidden. The combo box covers 0..79 by 0..11, and the list box covers
    // 0..79 by 20..59.
    spec.dialogs[kTemplate] = w32test::DialogSpec{u"Controls",
                                                  {{kCombo, ControlKind::kComboBox, u"", false, false, 0, 0, 80, 12},
                                                   {kList, ControlKind::kListBox, u"", false, false, 0, 20, 80, 40},
                                                   {kMulti, ControlKind::kMultiSelectListBox, u"", false},
                                                   {kEdit, ControlKind::kEdit, u"", false},
                                                   {kSpin, ControlKind::kUpDown, u"", false},
                                                   {kHidden, ControlKind::kComboBox, u"", false, true},
                                                   {kGrey, ControlKind::kListBox, u"", true},
                                                   // Outside the client area: no point finds them.
                                                   {kSave, ControlKind::kButton, u"Save", false, false, 200, 200, 10, 10},
                                                   {kDelete, ControlKind::kButton, u"Delete", false, false, 220, 200, 10, 10}},
                                                  100,
                                                  80};
    w32test::InstallModule(spec);
    module_ = reinterpret_cast<HINSTANCE>(LoadLibraryW(u"QVCTLS.DLL"));
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override { w32test::Reset(); }

  // A script that ends without Close ends the dialog as Esc would, which is why IDCANCEL
  // BN_CLICKED ends the command logs. The returned run is the last one recorded, so it belongs to
  // this dialog.
  w32test::DialogRun Run(Recorder* recorder, std::vector<DialogAction> script) {
    w32test::QueueDialogScript(std::move(script));
    DialogBoxParamW(module_, MAKEINTRESOURCEW(kTemplate), nullptr, &Recorder::Procedure,
                    reinterpret_cast<LPARAM>(recorder));
    return w32test::DialogRuns().back();
  }
  // Fills the combo box and both lists with the same three items.
  static DialogAction Fill() {
    // The hidden and disabled boxes are filled too, so actions on them are refused because of
    // their state, not because they are empty.
    return DialogAction::Inspect([](HWND dialog) {
      for (const char16_t* text : {u"Letter", u"Legal", u"A4"}) {
        SendDlgItemMessageW(dialog, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendDlgItemMessageW(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendDlgItemMessageW(dialog, kMulti, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendDlgItemMessageW(dialog, kHidden, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendDlgItemMessageW(dialog, kGrey, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
      }
    });
  }

  HINSTANCE module_ = nullptr;
};

TEST_F(DialogControlsTest, ComboBoxMessagesKeepItemsDataAndSelection) {
  Recorder recorder;
  const w32test::DialogRun run = Run(&recorder, {Fill(), DialogAction::Inspect([](HWND dialog) {
    auto send = [dialog](UINT message, WPARAM wParam, LPARAM lParam) {
      return SendDlgItemMessageW(dialog, kCombo, message, wParam, lParam);
    };
    EXPECT_EQ(send(CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(send(CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(send(CB_SETITEMDATA, 1, 260), CB_OKAY);
    EXPECT_EQ(send(CB_SETITEMDATA, 3, 1), CB_ERR);
    EXPECT_EQ(send(CB_GETITEMDATA, 1, 0), 260);
    EXPECT_EQ(send(CB_GETITEMDATA, 7, 0), CB_ERR);
    // "Letter" is 6 characters; CB_GETLBTEXT below likewise returns 5 for "Legal", without the
    // NUL.
    EXPECT_EQ(send(CB_GETLBTEXTLEN, 0, 0), 6);
    EXPECT_EQ(send(CB_GETLBTEXTLEN, 3, 0), CB_ERR);
    WCHAR text[8] = {};
    EXPECT_EQ(send(CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 5);
    EXPECT_EQ(std::u16string(text), u"Legal");
    EXPECT_EQ(send(CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(text)), CB_ERR);
    // Selecting shows the item in the edit field; an index out of range clears both.
    EXPECT_EQ(send(CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(send(CB_GETCURSEL, 0, 0), 2);
    // The edit field now holds "A4", which is 2 characters long.
    EXPECT_EQ(send(WM_GETTEXTLENGTH, 0, 0), 2);
    EXPECT_EQ(send(CB_SETCURSEL, 5, 0), CB_ERR);
    EXPECT_EQ(send(CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(send(WM_GETTEXTLENGTH, 0, 0), 0);
    // Deleting before the selection moves it; deleting it clears it.
    send(CB_SETCURSEL, 2, 0);
    // Deleting returns the number of items left. With A4 selected at index 2, removing index 0
    // leaves 2 items and moves the selection to 1.
    EXPECT_EQ(send(CB_DELETESTRING, 0, 0), 2);
    EXPECT_EQ(send(CB_GETCURSEL, 0, 0), 1);
    // Index 1 is now the selected item, so deleting it leaves 1 item and no selection.
    EXPECT_EQ(send(CB_DELETESTRING, 1, 0), 1);
    EXPECT_EQ(send(CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(send(CB_DELETESTRING, 4, 0), CB_ERR);
    EXPECT_EQ(send(CB_SETDROPPEDWIDTH, 120, 0), 120);
    EXPECT_EQ(send(CB_GETDROPPEDWIDTH, 0, 0), 120);
    // List messages mean nothing to a combo box.
    EXPECT_EQ(send(LB_GETCOUNT, 0, 0), 0);
  })});
  // Letter and then A4 were deleted, so only Legal is left, and its item data of 260 stayed with
  // it.
  const w32test::ControlState& combo = run.controls.at(kCombo);
  EXPECT_EQ(combo.items, (std::vector<std::u16string>{u"Legal"}));
  EXPECT_EQ(combo.itemData, (std::vector<LONG_PTR>{260}));
  EXPECT_EQ(combo.droppedWidth, 120);
}

TEST_F(DialogControlsTest, ListBoxesSelectOneOrMany) {
  Recorder recorder;
  const w32test::DialogRun run = Run(&recorder, {Fill(), DialogAction::Inspect([](HWND dialog) {
    // A single-selection list selects with LB_SETCURSEL; LB_GETSELCOUNT and LB_SETSEL give LB_ERR.
    EXPECT_EQ(SendDlgItemMessageW(dialog, kList, LB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(SendDlgItemMessageW(dialog, kList, LB_GETSEL, 1, 0), 1);
    EXPECT_EQ(SendDlgItemMessageW(dialog, kList, LB_GETSELCOUNT, 0, 0), LB_ERR);
    EXPECT_EQ(SendDlgItemMessageW(dialog, kList, LB_SETSEL, TRUE, 0), LB_ERR);
    // A multiple-selection box: LB_SETSEL, with -1 for every item.
    EXPECT_EQ(SendDlgItemMessageW(dialog, kMulti, LB_SETCURSEL, 1, 0), LB_ERR);
    // -1 selects all three items and unselecting index 1 leaves {0, 2}. Index 3 is out of range
    // because only indexes 0..2 exist.
    EXPECT_EQ(SendDlgItemMessageW(dialog, kMulti, LB_SETSEL, TRUE, -1), LB_OKAY);
    EXPECT_EQ(SendDlgItemMessageW(dialog, kMulti, LB_SETSEL, FALSE, 1), LB_OKAY);
    EXPECT_EQ(SendDlgItemMessageW(dialog, kMulti, LB_SETSEL, TRUE, 3), LB_ERR);
    EXPECT_EQ(SendDlgItemMessageW(dialog, kMulti, LB_GETSELCOUNT, 0, 0), 2);
    INT selected[1] = {-5};
    // At most as many indexes as the buffer holds.
    EXPECT_EQ(SendDlgItemMessageW(dialog, kMulti, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(selected)), 1);
    EXPECT_EQ(selected[0], 0);
  })});
  EXPECT_EQ(run.controls.at(kList).selection, 1);
  EXPECT_EQ(run.controls.at(kMulti).selectedItems, (std::vector<int>{0, 2}));
}

TEST_F(DialogControlsTest, SelectionsTypingAndSpinsNotifyTheDialog) {
  Recorder recorder;
  const w32test::DialogRun run = Run(
      &recorder, {Fill(), DialogAction::Inspect([](HWND dialog) {
                    SendDlgItemMessageW(dialog, kEdit, EM_LIMITTEXT, 4, 0);
                    // The range's low word is the maximum (10) and its high word the minimum (1),
                    // giving 1..10 with the position starting at 9.
                    SendDlgItemMessageW(dialog, kSpin, UDM_SETRANGE, 0, MAKELPARAM(10, 1));
                    SendDlgItemMessageW(dialog, kSpin, UDM_SETPOS, 0, MAKELPARAM(9, 0));
                  }),
                  DialogAction::Select(kCombo, 1), DialogAction::Select(kList, 2),
                  DialogAction::SetSelected(kMulti, 0, true), DialogAction::Type(kEdit, u"123456"),
                  DialogAction::Type(kCombo, u"Custom"), DialogAction::Spin(kSpin, 3),
                  DialogAction::Inspect([&recorder](HWND) { recorder.refuseSpin = true; }),
                  DialogAction::Spin(kSpin, -4)});
  // Spins arrive as WM_NOTIFY, so they are recorded in spins, not here. Typing into the combo box
  // gives CBN_EDITCHANGE and keeps selection 1 while its text becomes "Custom".
  EXPECT_EQ(recorder.commands, (std::vector<std::pair<int, int>>{{kCombo, CBN_SELCHANGE},
                                                                  {kList, LBN_SELCHANGE},
                                                                  {kMulti, LBN_SELCHANGE},
                                                                  {kEdit, EN_CHANGE},
                                                                  {kCombo, CBN_EDITCHANGE},
                                                                  {IDCANCEL, BN_CLICKED}}));
  ASSERT_EQ(recorder.spins.size(), 2u);
  EXPECT_EQ(recorder.spins[0].hdr.idFrom, static_cast<UINT_PTR>(kSpin));
  EXPECT_EQ(recorder.spins[0].iPos, 9);
  EXPECT_EQ(recorder.spins[0].iDelta, 3);
  // 9 + 3 is clamped to the maximum 10, so the refused spin of -4 is notified with iPos 10 and
  // leaves the position at 10.
  EXPECT_EQ(recorder.spins[1].iPos, 10) << "the first spin stopped at the top of the range";
  EXPECT_EQ(run.controls.at(kSpin).position, 10) << "the refused spin did not move";
  EXPECT_EQ(run.controls.at(kCombo).selection, 1);
  EXPECT_EQ(run.controls.at(kCombo).text, u"Custom");
  EXPECT_EQ(run.controls.at(kList).selection, 2);
  EXPECT_EQ(run.controls.at(kMulti).selectedItems, (std::vector<int>{0}));
  EXPECT_EQ(run.controls.at(kEdit).text, u"1234") << "cut to the edit's limit";
  EXPECT_EQ(run.ignoredActions, 0);
}

TEST_F(DialogControlsTest, ActionsAUserCannotMakeAreIgnored) {
  Recorder recorder;
  // Fill is the only one of these actions that is not ignored. The nine ignored ones are: a hidden
  // box, a disabled box, index 3 of 3 items, Select on an edit, SetSelected on a single-selection
  // list, index 9, Type on an up-down, Spin on an edit, and an id with no control.
  const w32test::DialogRun run =
      Run(&recorder, {Fill(), DialogAction::Select(kHidden, 0), DialogAction::Select(kGrey, 0),
                      DialogAction::Select(kCombo, 3), DialogAction::Select(kEdit, 0),
                      DialogAction::SetSelected(kList, 0, true), DialogAction::SetSelected(kMulti, 9, true),
                      DialogAction::Type(kSpin, u"1"), DialogAction::Spin(kEdit, 1), DialogAction::Select(999, 0)});
  EXPECT_EQ(run.ignoredActions, 9);
  EXPECT_EQ(recorder.commands.size(), 1u) << "only the closing Esc";
}

TEST_F(DialogControlsTest, ShownAndHiddenWindowsAndTheControlUnderAPoint) {
  Recorder recorder;
  const w32test::DialogRun run = Run(&recorder, {DialogAction::Inspect([](HWND dialog) {
    HWND combo = GetDlgItem(dialog, kCombo);
    HWND list = GetDlgItem(dialog, kList);
    EXPECT_TRUE(IsWindowVisible(combo));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kHidden)));
    // ShowWindow returns whether the window was visible before, so showing the now hidden combo
    // box returns FALSE.
    EXPECT_NE(ShowWindow(combo, SW_HIDE), FALSE) << "it was visible";
    EXPECT_FALSE(IsWindowVisible(combo));
    EXPECT_EQ(ShowWindow(combo, SW_SHOW), FALSE);
    EXPECT_EQ(ShowWindow(nullptr, SW_SHOW), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    // Hidden and disabled controls are found too.
    ShowWindow(list, SW_HIDE);
    // The list box spans x 0..79 and y 20..59, so (79, 59) is its last point and (80, 59) lands on
    // the bare dialog. x 100 is at the client width, so it is outside.
    EXPECT_EQ(ChildWindowFromPoint(dialog, POINT{5, 5}), combo);
    EXPECT_EQ(ChildWindowFromPoint(dialog, POINT{79, 59}), list);
    EXPECT_EQ(ChildWindowFromPoint(dialog, POINT{80, 59}), dialog) << "in the dialog, on no control";
    EXPECT_EQ(ChildWindowFromPoint(dialog, POINT{100, 10}), nullptr) << "outside";
    EXPECT_EQ(ChildWindowFromPoint(dialog, POINT{-1, 10}), nullptr);
    EXPECT_EQ(ChildWindowFromPoint(nullptr, POINT{5, 5}), nullptr);
  })});
  EXPECT_TRUE(run.controls.at(kCombo).visible);
  EXPECT_FALSE(run.controls.at(kList).visible);
}

}  // namespace

namespace {

// A message posted while the dialog handles one arrives after it, in order,
// and one posted to a window that is gone by then is dropped.
TEST_F(DialogControlsTest, PostedMessagesArriveAfterTheMessageAtHand) {
  Recorder recorder;
  std::vector<std::pair<int, int>> before;
  const w32test::DialogRun run = Run(&recorder, {DialogAction::Inspect([&](HWND dialog) {
                                                   // Posting only queues the message. before is
                                                   // captured while the action runs and shows that
                                                   // nothing has arrived yet; the two messages arrive
                                                   // in posting order once the action returns.
                                                   EXPECT_TRUE(PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kEdit, 7), 0));
                                                   EXPECT_TRUE(PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kList, 9), 0));
                                                   before = recorder.commands;
                                                 }),
                                                 DialogAction::Close(IDOK)});
  EXPECT_TRUE(before.empty());  // nothing delivered while the action ran
  ASSERT_GE(recorder.commands.size(), 3u);
  EXPECT_EQ(recorder.commands[0], std::make_pair(kEdit, 7));
  EXPECT_EQ(recorder.commands[1], std::make_pair(kList, 9));
  EXPECT_EQ(recorder.commands[2].first, IDOK);
  // Posting to a null window fails.
  EXPECT_FALSE(PostMessageW(nullptr, WM_COMMAND, 0, 0));
  EXPECT_EQ(run.result, IDOK);
}

// The open-file dialog answers from the script: several names after the
// directory, one file as its path, a cancel, and names that do not fit.
TEST_F(DialogControlsTest, TheOpenFileDialogAnswersWhatTheScriptPicked) {
  // The filter is a list of description and pattern strings, each ending in NUL, and the list ends
  // with an extra NUL; calls[0].filters shows it split into pairs.
  const char16_t filter[] = u"Fonts (*.pfm)\0*.pfm\0All\0*.*\0";
  std::u16string buffer(64, u'\0');
  OPENFILENAMEW info{};
  info.lStructSize = sizeof info;
  info.lpstrFilter = filter;
  info.nFilterIndex = 1;
  info.lpstrFile = buffer.data();
  info.nMaxFile = 64;
  info.lpstrTitle = u"Pick";
  info.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT;

  // The answer holds whether the user accepted, the directory, the chosen names and the filter
  // index. With several names, the buffer gets the directory without its trailing backslash, a
  // NUL, each name followed by a NUL, and a final NUL: 8 + 1 + 6 + 6 + 1 = 22 units. nFileOffset
  // is 9, where the first name starts.
  w32test::QueueOpenFileAnswer({true, u"C:\\Fonts\\", {u"a.pfm", u"b.pfm"}, 2});
  ASSERT_TRUE(GetOpenFileNameW(&info));
  EXPECT_EQ(info.nFileOffset, 9);
  EXPECT_EQ(buffer.substr(0, 22), std::u16string(u"C:\\Fonts\0a.pfm\0b.pfm\0\0", 22));
  EXPECT_EQ(info.nFilterIndex, 2u);

  // With one name the directory and name are joined with a backslash, and nFileOffset 9 points at
  // "a.pfm".
  w32test::QueueOpenFileAnswer({true, u"C:\\Fonts", {u"a.pfm"}, 1});
  ASSERT_TRUE(GetOpenFileNameW(&info));
  EXPECT_EQ(std::u16string(buffer.c_str()), u"C:\\Fonts\\a.pfm");
  EXPECT_EQ(info.nFileOffset, 9);

  // When no answer is queued the user cancelled, so the call returns FALSE and
  // CommDlgExtendedError stays 0.
  EXPECT_FALSE(GetOpenFileNameW(&info));  // nothing queued: cancelled
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  // An 80-character name cannot fit in nMaxFile 64, so the call fails with FNERR_BUFFERTOOSMALL
  // instead of truncating it.
  w32test::QueueOpenFileAnswer({true, u"C:\\Fonts", {std::u16string(80, u'x')}, 1});
  EXPECT_FALSE(GetOpenFileNameW(&info));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));

  const std::vector<w32test::OpenFileCall> calls = w32test::OpenFileCalls();
  // Every call is recorded, the failed ones included, so there are four.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].title, u"Pick");
  EXPECT_EQ(calls[0].filters, (std::vector<std::pair<std::u16string, std::u16string>>{
                                  {u"Fonts (*.pfm)", u"*.pfm"}, {u"All", u"*.*"}}));
  EXPECT_EQ(calls[0].maxFile, 64u);
}

// The width a list box scrolls across is kept for the test to read.
TEST_F(DialogControlsTest, AListBoxKeepsItsHorizontalExtent) {
  Recorder recorder;
  const w32test::DialogRun run =
      Run(&recorder, {DialogAction::Inspect([](HWND dialog) {
                        SendDlgItemMessageW(dialog, kMulti, LB_SETHORIZONTALEXTENT, 300, 0);
                      }),
                      DialogAction::Close(IDOK)});
  // A list box whose extent was never set keeps 0.
  EXPECT_EQ(run.controls.at(kMulti).horizontalExtent, 300);
  EXPECT_EQ(run.controls.at(kList).horizontalExtent, 0);
}

}  // namespace

namespace {

TEST_F(DialogControlsTest, FocusMovesWithNotificationsAndTheDefaultButtonMovesItsStyle) {
  Recorder recorder;
  HWND focusedInside = nullptr, save = nullptr;
  LRESULT noDefault = -1, defaultAfter = 0;
  DWORD saveStyle = 0, deleteStyle = 0, saveStyleAfterMove = 0, deleteStyleAfterReset = 0;
  // Moving focus sends the kill-focus notification of the control losing it: edit to combo, then
  // combo to Save. Save is a button and sends nothing, and the disabled list does not take focus,
  // so Save keeps it.
  const w32test::DialogRun run = Run(
      &recorder,
      {Fill(), DialogAction::Focus(kEdit), DialogAction::Focus(kCombo), DialogAction::Focus(kSave),
       DialogAction::Focus(kGrey),  // a disabled control takes no focus
       DialogAction::Inspect([&](HWND dialog) {
         save = GetDlgItem(dialog, kSave);
         focusedInside = GetFocus();
         // With no default button DM_GETDEFID gives 0. Setting one gives it BS_DEFPUSHBUTTON, and
         // moving it to another button sets the first back to BS_PUSHBUTTON.
         noDefault = SendMessageW(dialog, DM_GETDEFID, 0, 0);
         SendMessageW(dialog, DM_SETDEFID, kSave, 0);
         saveStyle = w32test::ControlStateOf(save).style;
         SendMessageW(dialog, DM_SETDEFID, kDelete, 0);
         saveStyleAfterMove = w32test::ControlStateOf(save).style;
         deleteStyle = w32test::ControlStateOf(GetDlgItem(dialog, kDelete)).style;
         defaultAfter = SendMessageW(dialog, DM_GETDEFID, 0, 0);
         // BM_SETSTYLE can reset the default button's style directly.
         SendDlgItemMessageW(dialog, kDelete, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
         deleteStyleAfterReset = w32test::ControlStateOf(GetDlgItem(dialog, kDelete)).style;
       }),
       DialogAction::SelectText(kCombo, u"A4"), DialogAction::SelectText(kCombo, u"B5")});
  EXPECT_EQ(recorder.commands, (std::vector<std::pair<int, int>>{{kEdit, EN_KILLFOCUS},
                                                                  {kCombo, CBN_KILLFOCUS},
                                                                  {kCombo, CBN_SELCHANGE},
                                                                  {IDCANCEL, BN_CLICKED}}));
  EXPECT_EQ(focusedInside, save);
  EXPECT_EQ(noDefault, 0);
  EXPECT_EQ(saveStyle, static_cast<DWORD>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(saveStyleAfterMove, static_cast<DWORD>(BS_PUSHBUTTON));
  EXPECT_EQ(deleteStyle, static_cast<DWORD>(BS_DEFPUSHBUTTON));
  EXPECT_EQ(defaultAfter, MAKELONG(kDelete, DC_HASDEFID));
  EXPECT_EQ(deleteStyleAfterReset, static_cast<DWORD>(BS_PUSHBUTTON));
  EXPECT_EQ(run.controls.at(kCombo).selection, 2);
  EXPECT_EQ(run.controls.at(kCombo).text, u"A4");
  EXPECT_EQ(run.ignoredActions, 2) << "the disabled list and the text no item has";
  // The focused control is destroyed with its dialog, and SetFocus on a handle that names no
  // window returns null.
  EXPECT_EQ(GetFocus(), nullptr) << "the focused control went with its dialog";
  EXPECT_EQ(SetFocus(reinterpret_cast<HWND>(0x7)), nullptr);
}

}  // namespace

namespace {

// What a subclassed control saw, in order; the previous procedure is kept
// to hand every message on.
WNDPROC g_previous = nullptr;
std::vector<UINT> g_seen;
// Every message is logged and then handed to the previous procedure. For WM_GETDLGCODE the control
// asks for arrow keys except when wParam is VK_DOWN, so a right arrow reaches it but a down arrow
// does not.
LRESULT Subclassed(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_seen.push_back(message);
  const LRESULT answer = CallWindowProcW(g_previous, window, message, wParam, lParam);
  return message == WM_GETDLGCODE && wParam != VK_DOWN ? (answer | DLGC_WANTARROWS) : answer;
}

// A control's window procedure can be replaced: the new one sees the focus
// moving and the keys pressed on it (arrows only when it asks for them),
// and the control's own procedure still answers what is handed on.
TEST_F(DialogControlsTest, ASubclassedControlSeesItsFocusAndKeys) {
  Recorder recorder;
  g_seen.clear();
  g_previous = nullptr;
  std::u16string text;
  Run(&recorder, {DialogAction::Inspect([&](HWND dialog) {
                    HWND save = GetDlgItem(dialog, kSave);
                    g_previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(save, GWLP_WNDPROC));
                    ASSERT_NE(g_previous, nullptr);
                    EXPECT_EQ(SetWindowLongPtrW(save, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclassed)),
                              reinterpret_cast<LONG_PTR>(g_previous));
                    // Setting a null procedure returns 0 and keeps Subclassed in place.
                    EXPECT_EQ(SetWindowLongPtrW(save, GWLP_WNDPROC, 0), 0) << "a null procedure is refused";
                    WCHAR buffer[32] = {};
                    GetWindowTextW(save, buffer, 32);
                    // The expected log has a single WM_GETTEXT, so only this SendMessageW passes
                    // through the replaced procedure, and GetWindowTextW does not.
                    SendMessageW(save, WM_GETTEXT, 32, reinterpret_cast<LPARAM>(buffer));
                    text = buffer;
                  }),
                  DialogAction::Key(kSave, VK_RIGHT), DialogAction::Key(kSave, VK_DOWN),
                  DialogAction::Key(kSave, 0x41), DialogAction::Focus(kEdit), DialogAction::Close(IDOK)});
  EXPECT_FALSE(text.empty()) << "the control's own procedure answered";
  // VK_RIGHT brings WM_SETFOCUS, WM_GETDLGCODE and WM_KEYDOWN. VK_DOWN brings only WM_GETDLGCODE.
  // The letter key 0x41 arrives as WM_KEYDOWN with no WM_GETDLGCODE. Moving focus to the edit
  // brings WM_KILLFOCUS.
  EXPECT_EQ(g_seen, (std::vector<UINT>{WM_GETTEXT, WM_SETFOCUS, WM_GETDLGCODE, WM_KEYDOWN, WM_GETDLGCODE,
                                       WM_KEYDOWN, WM_KILLFOCUS}));
}

// The stock dialog font selects, measures at its height and cannot be
// deleted.
TEST_F(DialogControlsTest, TheStockDialogFontMeasuresAtItsHeight) {
  HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
  ASSERT_NE(font, nullptr);
  LOGFONTW description{};
  ASSERT_EQ(GetObjectW(font, sizeof description, &description), static_cast<int>(sizeof description));
  // -11 is a character height, so text measured in this font is 11 units tall.
  EXPECT_EQ(description.lfHeight, -11);
  // The extent of "Ag" is first measured in the DC's initial font, so the narrower width after
  // SelectObject shows that the stock font is in use.
  HDC dc = w32test::CreateRecordingDC();
  SIZE before{};
  GetTextExtentPoint32W(dc, u"Ag", 2, &before);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, u"Ag", 2, &size);
  EXPECT_EQ(size.cy, 11);
  EXPECT_LT(size.cx, before.cx);
  EXPECT_EQ(SelectObject(dc, old), font);
  // Deleting a stock object reports success but leaves the font in place, as the GetStockObject
  // check on the next line shows.
  EXPECT_TRUE(DeleteObject(font));
  EXPECT_EQ(GetStockObject(DEFAULT_GUI_FONT), font) << "still there";
  DeleteDC(dc);
}

}  // namespace
