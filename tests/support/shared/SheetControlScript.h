// The user on a running property sheet: scripts for its pages, and the
// round trip of one control — change it as a user does, press OK, open the
// sheet again and read what it shows. The module tests run it over the
// controls of every page and dialog of the document and the device sheet of
// the sample printer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "w32test/Testing.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

namespace qvtest {

// Page template -> the actions the user takes on that page.
using PageScripts = std::map<uintptr_t, std::vector<w32test::DialogAction>>;

// The sheet action that shows each page of the running sheet that has a
// script and plays it there.
inline std::function<void(HANDLE)> PlayPageScripts(const PageScripts& scripts) {
  return [&scripts](HANDLE sheet) {
    for (const auto& page : w32test::SheetPages()) {
      if (page.sheet != sheet) continue;  // pages of earlier sheets are gone
      const auto found = scripts.find(reinterpret_cast<uintptr_t>(page.record.pszTemplate));
      if (found == scripts.end()) continue;
      PROPSHEETPAGEW record = page.record;
      w32test::QueueDialogScript(found->second);
      DialogBoxParamW(record.hInstance, record.pszTemplate, nullptr, record.pfnDlgProc,
                      reinterpret_cast<LPARAM>(&record));
    }
  };
}

// A control the user changes: on a page, or on a dialog that a button of
// the page opens (and OK closes).
struct SheetControl {
  enum class Kind {
    kCheck,      // a click toggles it
    kCombo,      // the next item is chosen
    kEdit,       // `typed` is typed in and the focus leaves it
    kRadio,      // a click checks it
    kList,       // the next line of a list box is chosen
    kArrows,     // the up arrow of an up-down control
    kScroll,     // one step right on a scroll bar
    kClickAt,    // a click at (x, y) of the control, from its top left
    kPress,      // the mouse button goes down over the control (a text the page watches)
    kClick,      // a button is clicked (an action whose result another control shows)
  };
  int page = 0;
  int id = 0;
  Kind kind = Kind::kCheck;
  const char16_t* typed = nullptr;  // for an edit: what the user types
  int opener = 0;                   // the page's button that opens the control's dialog
  // For a control on the page itself: a list of the page that chooses what
  // the control shows (a tray, say), whose item `choice` is selected first.
  int chooser = 0;
  int choice = 0;
  // The control whose state shows the value (the edit beside arrows, the
  // list a picture chooses from); 0: the control itself.
  int shows = 0;
  int x = 0, y = 0;  // kClickAt
  // What the user does first, where the control lives, both before the
  // change and when the sheet is opened again to read it (a dialog's list
  // line, say, whose settings the control shows).
  std::vector<w32test::DialogAction> prepare;
  // What the user does right after the change (the button that saves it).
  std::vector<w32test::DialogAction> then;
  // For a control of a dialog: what the user does on the page before the
  // opener is clicked, before the change and before the reading.
  std::vector<w32test::DialogAction> onPage;
  // What the user does before the change only (a value to start from).
  std::vector<w32test::DialogAction> first;
  // The button that closes the control's dialog after the change.
  int closeWith = IDOK;
};

// What a control shows: the check state of a check box, the selected item's
// text of a combo or list box, the text of anything else.
inline std::u16string ShownState(HWND control) {
  const w32test::ControlState state = w32test::ControlStateOf(control);
  switch (state.kind) {
    case w32test::ControlKind::kCheckBox:
      return std::u16string(1, static_cast<char16_t>(u'0' + state.check));
    case w32test::ControlKind::kComboBox:
      // Without a selection a combo box shows the text of its edit field.
      return state.selection >= 0 && static_cast<size_t>(state.selection) < state.items.size()
                 ? state.items[static_cast<size_t>(state.selection)]
                 : state.text;
    case w32test::ControlKind::kListBox:
      return state.selection >= 0 && static_cast<size_t>(state.selection) < state.items.size()
                 ? state.items[static_cast<size_t>(state.selection)]
                 : u"(nothing)";
    default:
      return state.text;
  }
}

inline std::u16string ShownValue(HWND window, const SheetControl& c) {
  return ShownState(GetDlgItem(window, c.shows != 0 ? c.shows : c.id));
}

// The focus leaves an edit field, as when the user tabs on: the page takes
// what was typed.
inline w32test::DialogAction LeaveEdit(int edit) {
  return w32test::DialogAction::Inspect([edit](HWND dialog) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(edit, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(dialog, edit)));
  });
}

// Chooses the line of a list box with that text, when there is one (a line
// a change deleted is not there when the dialog is opened again).
inline std::vector<w32test::DialogAction> ChooseListLine(int list, const char16_t* text) {
  return {w32test::DialogAction::Inspect([list, text](HWND dialog) {
    HWND control = GetDlgItem(dialog, list);
    const LRESULT count = SendMessageW(control, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      WCHAR line[128] = {};
      SendMessageW(control, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
      if (std::u16string(line) != text) continue;
      SendMessageW(control, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
      return;
    }
  })};
}

inline bool IsUsable(HWND window, int id) {
  HWND control = GetDlgItem(window, id);
  return control != nullptr && IsWindowEnabled(control) && IsWindowVisible(control);
}

// The user's change, as actions of the dialog where the control lives.
inline std::vector<w32test::DialogAction> ChangeActions(const SheetControl& c) {
  using Action = w32test::DialogAction;
  using Kind = SheetControl::Kind;
  switch (c.kind) {
    case Kind::kCheck:
    case Kind::kClick:
      return {Action::Click(c.id)};
    case Kind::kRadio:
      return {Action::SetCheck(c.id, true)};
    case Kind::kCombo:
    case Kind::kList:
      return {Action::Inspect([c](HWND window) {
        HWND control = GetDlgItem(window, c.id);
        const bool combo = c.kind == Kind::kCombo;
        const LRESULT count = SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        const LRESULT current = SendMessageW(control, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
        SendMessageW(control, combo ? CB_SETCURSEL : LB_SETCURSEL,
                     static_cast<WPARAM>(count > 0 ? (current + 1) % count : 0), 0);
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(c.id, combo ? CBN_SELCHANGE : LBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(control));
      })};
    case Kind::kEdit:
      return {Action::Type(c.id, c.typed), Action::Inspect([c](HWND window) {
                SendMessageW(window, WM_COMMAND, MAKEWPARAM(c.id, EN_KILLFOCUS),
                             reinterpret_cast<LPARAM>(GetDlgItem(window, c.id)));
              })};
    case Kind::kArrows:
      // The up-down control tells its dialog of the step, moves, and then
      // scrolls to its new position, as the system's control does.
      return {Action::Spin(c.id, 1), Action::Inspect([c](HWND window) {
                HWND control = GetDlgItem(window, c.id);
                const LRESULT position = SendMessageW(control, UDM_GETPOS, 0, 0);
                SendMessageW(window, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, LOWORD(position)),
                             reinterpret_cast<LPARAM>(control));
              })};
    case Kind::kScroll:
      return {Action::Scroll(c.id, SB_LINERIGHT)};
    case Kind::kClickAt:
      // An owner-drawn picture tells its dialog of the click.
      return {Action::Inspect([c](HWND window) {
        HWND control = GetDlgItem(window, c.id);
        RECT r{};
        GetWindowRect(control, &r);
        w32test::SetCursorPosition(POINT{r.left + c.x, r.top + c.y});
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(c.id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
      })};
    case Kind::kPress:
      return {Action::Inspect([c](HWND window) {
        RECT r{};
        GetWindowRect(GetDlgItem(window, c.id), &r);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ScreenToClient(window, &p);
        SendMessageW(window, WM_LBUTTONDOWN, 0, MAKELPARAM(p.x, p.y));
      })};
  }
  return {};
}

// One control's trip: what the sheet showed before and after the change,
// and what the sheet opened again shows.
struct ControlTrip {
  bool enabled = false;
  std::u16string before, after, reopened;
  std::vector<std::u16string> items;
};

// The page script that acts where the control lives: on the page itself,
// or in the dialog its opener shows, which `close` ends (IDOK keeps what the
// dialog changed). `act` are the actions on the control's window after the
// chooser's and the preparing actions (and, `changing`, the first ones).
inline std::vector<w32test::DialogAction> ScriptOnControl(const SheetControl& c, std::vector<w32test::DialogAction> act,
                                                          int close, bool changing) {
  using Action = w32test::DialogAction;
  std::vector<Action> here;
  if (c.chooser != 0) here.push_back(Action::Select(c.chooser, c.choice));
  here.insert(here.end(), c.prepare.begin(), c.prepare.end());
  if (changing) here.insert(here.end(), c.first.begin(), c.first.end());
  here.insert(here.end(), act.begin(), act.end());
  if (c.opener == 0) return here;
  here.push_back(Action::Close(close));
  // A button the page greys opens nothing: its dialog's script is queued
  // only for a click the user can make.
  std::vector<Action> page = c.onPage;
  const int opener = c.opener;
  page.push_back(Action::Inspect([here, opener](HWND window) {
    if (IsUsable(window, opener)) w32test::QueueDialogScript(here);
  }));
  page.push_back(Action::Click(c.opener));
  return page;
}

inline std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Runs the round trip of each control. `change` runs the sheet with the
// page scripts and OK; `reopen` opens the sheet again over what the change
// stored and plays its scripts; `stored` (when set) judges what the change
// left where the sheet keeps it. Each control listed in mustBeEnabled must
// be there to change; every control that is enabled must keep its change.
struct SheetRoundTrip {
  std::function<void(const PageScripts&)> change;
  std::function<void(const PageScripts&)> reopen;
  std::function<void(const SheetControl&, const ControlTrip&)> stored;

  void Run(const std::vector<SheetControl>& controls, const std::vector<int>& mustBeEnabled) const {
    using Action = w32test::DialogAction;
    for (const SheetControl& c : controls) {
      SCOPED_TRACE(
          "control " + std::to_string(c.id) +
          (c.chooser != 0 ? " with item " + std::to_string(c.choice) + " of " + std::to_string(c.chooser) : ""));
      ControlTrip trip;
      std::vector<Action> act = {Action::Inspect([&](HWND window) {
        if (c.chooser != 0) {
          EXPECT_EQ(w32test::ControlStateOf(GetDlgItem(window, c.chooser)).selection, c.choice)
              << "the list that chooses keeps the choice";
        }
        trip.enabled = IsUsable(window, c.id);
        trip.before = ShownValue(window, c);
      })};
      // A control that is not usable takes no action of the user: the
      // stand-in refuses the user's actions on it, and the steps played
      // from here are skipped.
      for (Action step : ChangeActions(c)) {
        if (step.kind == Action::kInspect) {
          step.inspect = [&trip, f = step.inspect](HWND window) {
            if (trip.enabled) f(window);
          };
        }
        act.push_back(step);
      }
      act.insert(act.end(), c.then.begin(), c.then.end());
      act.push_back(Action::Inspect([&](HWND window) {
        trip.after = ShownValue(window, c);
        trip.items = w32test::ControlStateOf(GetDlgItem(window, c.id)).items;
      }));
      change({{static_cast<uintptr_t>(c.page), ScriptOnControl(c, act, c.closeWith, true)}});
      if (std::find(mustBeEnabled.begin(), mustBeEnabled.end(), c.id) != mustBeEnabled.end()) {
        EXPECT_TRUE(trip.enabled) << "the sample printer offers this control";
      }
      if (!trip.enabled) continue;
      if (c.kind == SheetControl::Kind::kCombo || c.kind == SheetControl::Kind::kList) {
        EXPECT_GT(trip.items.size(), 1u) << "a list with a choice";
      }
      EXPECT_NE(trip.before, trip.after) << "the change took";
      if (stored) stored(c, trip);
      reopen({{static_cast<uintptr_t>(c.page),
               ScriptOnControl(c, {Action::Inspect([&](HWND window) { trip.reopened = ShownValue(window, c); })},
                               IDCANCEL, false)}});
      EXPECT_EQ(Narrow(trip.reopened), Narrow(trip.after)) << "the sheet opened again shows the change";
    }
  }
};

}  // namespace qvtest
