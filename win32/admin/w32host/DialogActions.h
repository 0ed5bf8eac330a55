// The administration API of the stand-in, part DialogActions: what a user
// does in a dialog or on a property page (clicks, typing, selections, timer
// ticks). The host plays the user with them on the pages of a sheet
// (QueueSheetPageActions); tests script modal dialogs with them.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "win32/Types.h"

namespace w32host {

// One action of the user in a modal dialog.
struct DialogAction {
  enum Kind {
    kClick,      // clicks control `id`: a check box toggles, then WM_COMMAND BN_CLICKED
    kSetCheck,   // clicks check box `id` only when its state differs from `checked`
    kFireTimer,  // one tick of the dialog's timer `id` (ignored when it is not set)
    kMessage,    // delivers `message` with `wParam` and `lParam` to the dialog
    kClose,      // WM_COMMAND `id` (Enter is IDOK, Esc IDCANCEL); ends with `id` unless the procedure ended it
    kInspect,    // calls `inspect` with the dialog window (the test looks at the running dialog)
    kSelect,     // selects item `index` of combo or list box `id` (-1: none), then CBN_/LBN_SELCHANGE
    kSetSelected,  // selects (`checked`) or clears item `index` of a multiple-selection list box, then LBN_SELCHANGE
    kType,       // replaces the text of edit or combo box `id` by `text` (cut to its limit), then EN_CHANGE/CBN_EDITCHANGE
    kScroll,     // WM_HSCROLL request `index` from scroll bar `id`; a thumb request carries `wParam` as the thumb stops it
    kSpin,       // moves up-down control `id` by `index` steps: WM_NOTIFY UDN_DELTAPOS, then the position unless refused
    kSelectText,  // selects the first item of combo box `id` whose text is `text`, then CBN_SELCHANGE
    kFocus,      // gives control `id` the focus (the control that had it tells the dialog it lost it)
    kKey,        // presses key `wParam` on control `id`: it takes the focus; an arrow reaches it only when it
                 // answers WM_GETDLGCODE with DLGC_WANTARROWS (else the dialog keeps the arrow), any other key always
    kClickText,  // clicks owner-drawn control `id` where it draws `text`: the dialog draws it (WM_DRAWITEM), the
                 // cursor goes to the middle of that text, then BN_CLICKED; fails when the control draws no such text
  };
  Kind kind = kClick;
  int id = 0;
  int index = 0;
  std::u16string text;
  bool checked = false;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::function<void(HWND dialog)> inspect;

  static DialogAction Click(int id);
  static DialogAction SetCheck(int id, bool checked);
  static DialogAction FireTimer(int id);
  static DialogAction Message(UINT message, WPARAM wParam, LPARAM lParam);
  static DialogAction Close(int id);
  static DialogAction Inspect(std::function<void(HWND dialog)> inspect);
  static DialogAction Select(int id, int index);
  static DialogAction SetSelected(int id, int index, bool selected);
  static DialogAction Type(int id, std::u16string text);
  static DialogAction Spin(int id, int delta);
  static DialogAction Scroll(int id, int request, int thumb = 0);
  static DialogAction SelectText(int id, std::u16string text);
  static DialogAction Focus(int id);
  static DialogAction Key(int id, WPARAM key);
  static DialogAction ClickText(int id, std::u16string text);
};

// The actions for the next modal dialog, first in first out (a dialog
// opened from a dialog takes the next script).
void QueueDialogScript(std::vector<DialogAction> actions);

// The user's actions on the pages of the next property sheet shown, by the
// page's dialog template: while the sheet is open, each of its pages that
// has actions is shown, takes them and is closed again, in the sheet's
// order. A page's actions that open a dialog leave it to the scripts queued
// with QueueDialogScript.
void QueueSheetPageActions(std::map<UINT, std::vector<DialogAction>> pages);

// Answers for the next message boxes, first in first out; when none is
// queued a box answers IDOK (IDYES for yes/no styles).
void QueueMessageBoxAnswer(int answer);

}  // namespace w32host
