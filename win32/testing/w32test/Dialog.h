// The testing interface of the stand-in, part Dialog: see "w32test/Testing.h".
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "win32/Dialog.h"
#include "w32test/Gdi.h"
#include "w32test/Module.h"
#include "w32test/Window.h"
#include "w32host/DialogActions.h"

namespace w32test {

using w32host::DialogAction;

// The actions for the next modal dialog, first in first out (one script per
// dialog; a dialog opened from a dialog takes the next). An action on a
// control that is missing, disabled, hidden or of another kind, or on an item
// it lacks, is ignored, as a user cannot make it. A dialog
// still open when its script is done (or that has none) gets IDCANCEL as the
// Esc key gives it, and ends with IDCANCEL when its procedure does not end it.
void QueueDialogScript(std::vector<DialogAction> actions);
void ClearDialogScripts();

// A control as the dialog left it, read after WM_DESTROY.
struct ControlState {
  ControlKind kind = ControlKind::kStatic;
  std::u16string text;
  UINT check = 0;
  bool enabled = true;
  HFONT font = nullptr;  // the font it was given
  bool fontKnown = false;
  LOGFONTW fontDescription{};  // when the font was alive
  bool backgroundSet = false;  // EM_SETBKGNDCOLOR received
  COLORREF background = 0;
  bool visible = true;
  // Combo and list boxes: the items with their data, the selection (-1:
  // none) or, for multiple selection, the selected indexes in order.
  std::vector<std::u16string> items;
  std::vector<LONG_PTR> itemData;
  int selection = -1;
  std::vector<int> selectedItems;
  int limit = 0;  // EM_LIMITTEXT / CB_LIMITTEXT (0: none)
  int droppedWidth = 0;
  int horizontalExtent = 0;  // LB_SETHORIZONTALEXTENT
  // Up-down and scroll bar controls.
  int position = 0;
  int lower = 0;
  int upper = 0;
  int page = 0;  // scroll bars
  DWORD style = BS_PUSHBUTTON;  // push buttons: BS_PUSHBUTTON or BS_DEFPUSHBUTTON
};
// A control of a running dialog as it stands now (an Inspect action reads
// it); the defaults for a window that is no control.
ControlState ControlStateOf(HWND control);

struct TimerRecord {
  UINT_PTR id = 0;
  UINT elapse = 0;
  bool killed = false;
};

// One modal run.
struct DialogRun {
  HINSTANCE module = nullptr;
  UINT templateId = 0;
  HWND owner = nullptr;
  HWND window = nullptr;  // no longer valid after the run
  INT_PTR result = 0;
  bool finished = false;  // the dialog was shown and ended
  std::map<int, ControlState> controls;
  // The windows other than controls that were disabled when the dialog
  // opened (before the dialog manager disabled the owner itself): what its
  // caller disabled.
  std::vector<HWND> disabledWindows;
  std::vector<TimerRecord> timers;  // set on the dialog, in order
  int ignoredActions = 0;           // actions a user could not make
};
// Every modal run since the last reset, the innermost of nested runs after
// the one that opened it.
std::vector<DialogRun> DialogRuns();

struct HelpCall {
  HWND window = nullptr;
  std::string file;
  UINT command = 0;
  ULONG_PTR data = 0;
};
std::vector<HelpCall> HelpCalls();

// The answer of the next GetOpenFileNameW call, first in first out: OK with
// the files of the directory (names only) and the filter the user chose
// (from 1), or cancel.
struct OpenFileAnswer {
  bool ok = true;
  std::u16string directory;
  std::vector<std::u16string> files;
  DWORD filterIndex = 1;
};
void QueueOpenFileAnswer(OpenFileAnswer answer);

// What a GetOpenFileNameW call asked for.
struct OpenFileCall {
  HWND owner = nullptr;
  std::u16string title;
  std::vector<std::pair<std::u16string, std::u16string>> filters;  // description, patterns
  DWORD filterIndex = 0;
  std::u16string initialDirectory;
  DWORD flags = 0;
  DWORD maxFile = 0;
  bool ownerEnabled = true;  // before the dialog disabled it
};
std::vector<OpenFileCall> OpenFileCalls();

}  // namespace w32test
