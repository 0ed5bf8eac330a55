// The user on a running property sheet: scripts for its pages, and the
// round trip of one control — change it as a user does, press OK, open the
// sheet again and read what it shows. The module tests run it over the
// controls of the document and the device sheet of the sample printer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "win32/Dialog.h"
#include "win32/Window.h"
#include "w32test/Testing.h"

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

// A control that holds a value: on a page, or on a dialog that a button of
// the page opens (and OK closes).
struct SheetControl {
  enum class Kind { kCheck, kCombo, kEdit };
  int page = 0;
  int id = 0;
  Kind kind = Kind::kCheck;
  const char16_t* typed = nullptr;  // for an edit: what the user types
  int opener = 0;                   // the page's button that opens the control's dialog
  // For a control on the page itself: a list of the page that chooses what
  // the control shows (a tray, say), whose item `choice` is selected first.
  int chooser = 0;
  int choice = 0;
};

// What the control shows: the check state, the selected item's text or the
// edit's text.
inline std::u16string ShownValue(HWND window, const SheetControl& c) {
  const w32test::ControlState state = w32test::ControlStateOf(GetDlgItem(window, c.id));
  switch (c.kind) {
    case SheetControl::Kind::kCheck: return std::u16string(1, static_cast<char16_t>(u'0' + state.check));
    case SheetControl::Kind::kCombo:
      return state.selection >= 0 && static_cast<size_t>(state.selection) < state.items.size()
                 ? state.items[static_cast<size_t>(state.selection)]
                 : u"(nothing)";
    case SheetControl::Kind::kEdit: return state.text;
  }
  return u"";
}

inline bool IsUsable(HWND window, int id) {
  HWND control = GetDlgItem(window, id);
  return control != nullptr && IsWindowEnabled(control) && IsWindowVisible(control);
}

// The user's change: a click, the next item of a list, or typed text left
// with the focus.
inline void ChangeControl(HWND window, const SheetControl& c) {
  HWND control = GetDlgItem(window, c.id);
  switch (c.kind) {
    case SheetControl::Kind::kCheck:
      SendMessageW(control, BM_SETCHECK,
                   SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      SendMessageW(window, WM_COMMAND, MAKEWPARAM(c.id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
      break;
    case SheetControl::Kind::kCombo: {
      const LRESULT count = SendMessageW(control, CB_GETCOUNT, 0, 0);
      const LRESULT current = SendMessageW(control, CB_GETCURSEL, 0, 0);
      SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(count > 0 ? (current + 1) % count : 0), 0);
      SendMessageW(window, WM_COMMAND, MAKEWPARAM(c.id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
      break;
    }
    case SheetControl::Kind::kEdit:
      SetWindowTextW(control, c.typed);
      SendMessageW(window, WM_COMMAND, MAKEWPARAM(c.id, EN_CHANGE), reinterpret_cast<LPARAM>(control));
      SendMessageW(window, WM_COMMAND, MAKEWPARAM(c.id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(control));
      break;
  }
}

// One control's trip: what the sheet showed before and after the change,
// and what the sheet opened again shows.
struct ControlTrip {
  bool enabled = false;
  std::u16string before, after, reopened;
  std::vector<std::u16string> items;
};

// The page script that acts on the control where it lives: on the page
// itself, or in the dialog its opener shows, which `close` ends (IDOK keeps
// what the dialog changed).
inline std::vector<w32test::DialogAction> ScriptOnControl(const SheetControl& c, std::function<void(HWND)> act,
                                                          int close = IDOK) {
  using Action = w32test::DialogAction;
  if (c.chooser != 0) return {Action::Select(c.chooser, c.choice), Action::Inspect(std::move(act))};
  if (c.opener == 0) return {Action::Inspect(std::move(act))};
  std::vector<Action> dialog = {Action::Inspect(std::move(act)), Action::Close(close)};
  return {Action::Inspect([dialog](HWND) { w32test::QueueDialogScript(dialog); }), Action::Click(c.opener)};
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
    for (const SheetControl& c : controls) {
      SCOPED_TRACE("control " + std::to_string(c.id) +
                   (c.chooser != 0 ? " with item " + std::to_string(c.choice) + " of " + std::to_string(c.chooser) : ""));
      ControlTrip trip;
      const PageScripts changing = {{static_cast<uintptr_t>(c.page), ScriptOnControl(c, [&](HWND window) {
                                       if (c.chooser != 0) {
                                         EXPECT_EQ(w32test::ControlStateOf(GetDlgItem(window, c.chooser)).selection,
                                                   c.choice)
                                             << "the list that chooses keeps the choice";
                                       }
                                       trip.enabled = IsUsable(window, c.id);
                                       if (!trip.enabled) return;
                                       trip.before = ShownValue(window, c);
                                       ChangeControl(window, c);
                                       trip.after = ShownValue(window, c);
                                       trip.items = w32test::ControlStateOf(GetDlgItem(window, c.id)).items;
                                     })}};
      change(changing);
      if (std::find(mustBeEnabled.begin(), mustBeEnabled.end(), c.id) != mustBeEnabled.end()) {
        EXPECT_TRUE(trip.enabled) << "the sample printer offers this control";
      }
      if (!trip.enabled) continue;
      if (c.kind == SheetControl::Kind::kCombo) EXPECT_GT(trip.items.size(), 1u) << "a list with a choice";
      EXPECT_NE(trip.before, trip.after) << "the change took";
      if (stored) stored(c, trip);
      const PageScripts reading = {
          {static_cast<uintptr_t>(c.page),
           ScriptOnControl(c, [&](HWND window) { trip.reopened = ShownValue(window, c); }, IDCANCEL)}};
      reopen(reading);
      EXPECT_EQ(Narrow(trip.reopened), Narrow(trip.after)) << "the sheet opened again shows the change";
    }
  }
};

}  // namespace qvtest
