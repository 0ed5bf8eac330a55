/*
 * Implements modal dialogs, their controls and a few related user calls in process.
 * DialogBoxParamW builds a dialog window and one child window per template control, and keeps each
 * control's list, check, range and font state in a process-wide DialogState keyed by handle. It
 * sends WM_INITDIALOG and then plays the front queued script of DialogActions as a user would,
 * delivering posted messages after every step. A dialog the script leaves open is cancelled. Each
 * run is recorded with a snapshot of every control, its timers and how many actions could not be
 * made. ControlProcedure answers what the module sends to controls, and DialogProcedure hands
 * every dialog message to the dialog procedure. Focus is kept per thread, and a registered reset
 * clears everything.
 */
#include "win32/Dialog.h"
#include "w32test/Dialog.h"
#include "w32host/DialogActions.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "win32/Kernel.h"
#include "w32detail/Kernel.h"
#include "w32detail/Gdi.h"
#include "win32/Gdi.h"
#include "w32test/Gdi.h"
#include "win32/Window.h"
#include "w32test/Window.h"
#include "w32detail/Module.h"
#include "w32detail/Platform.h"
#include "win32/User.h"
#include "w32test/User.h"
#include "w32detail/WindowTable.h"

namespace {

const char16_t kDialogClass[] = u"#32770";

// A list entry; data holds what CB_SETITEMDATA or LB_SETITEMDATA stored.
struct ListItem {
  std::u16string text;
  LONG_PTR data = 0;
  bool selected = false;  // multiple-selection list boxes
};

// Per-control state beyond the window record. Fields a kind does not use keep their defaults.
// Up-down controls and scroll bars share position, lower and upper.
struct ControlInfo {
  w32test::ControlKind kind = w32test::ControlKind::kStatic;
  UINT check = BST_UNCHECKED;
  HFONT font = nullptr;
  bool backgroundSet = false;
  COLORREF background = 0;
  std::vector<ListItem> items;
  // Used by combo boxes and single-selection lists; -1 means no item is selected.
  // Multiple-selection lists use each item's selected flag instead.
  int selection = -1;
  // 0 means no limit; TypeText cuts typed text only when this is above 0.
  int limit = 0;
  int droppedWidth = 0;
  int horizontalExtent = 0;
  int position = 0;
  int lower = 0;
  int upper = 0;
  int page = 0;  // of a scroll bar
  DWORD style = BS_PUSHBUTTON;  // of a push button
};

// Indexes are 16-bit in the list messages: a box holds at most this many
// items and answers CB_ERRSPACE / LB_ERRSPACE beyond.
constexpr size_t kMaxListItems = 0x7FFF;

// State of one running modal dialog, present from creation until DialogBoxParamW returns.
struct DialogInfo {
  DLGPROC procedure = nullptr;
  // Set by EndDialog or ForceEnd; the script loop checks it between actions.
  bool ended = false;
  INT_PTR result = 0;
  int defaultId = 0;  // DM_SETDEFID; 0 before any
};

// A killed timer stays listed with killed set until its dialog ends, so the run record can still
// report it.
struct Timer {
  HWND window = nullptr;
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC procedure = nullptr;
  bool killed = false;
};

struct PostedMessage {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// One non-recursive mutex guards all members. Code here releases it before sending any message,
// because the receiving procedures lock it again and would deadlock otherwise.
struct DialogState {
  std::mutex mutex;
  std::deque<PostedMessage> posted;
  std::deque<w32test::OpenFileAnswer> openFileAnswers;
  std::vector<w32test::OpenFileCall> openFileCalls;
  DWORD commonDialogError = 0;
  std::map<HWND, ControlInfo> controls;
  std::map<HWND, DialogInfo> dialogs;  // the running modal dialogs
  std::vector<Timer> timers;           // of live windows, in the order set
  // Each DialogBoxParamW call takes the front script. A dialog started with none queued runs no
  // actions and is cancelled.
  std::deque<std::vector<w32test::DialogAction>> scripts;
  // Append-only, in start order; a nested dialog appends its own entry while its parent's is still
  // unfinished.
  std::vector<w32test::DialogRun> runs;
  std::vector<w32test::HelpCall> help;
  // Keyed by thread, so focus changes on one thread leave GetFocus on another thread unaffected.
  std::map<std::thread::id, HWND> focus;  // the focused window of each thread
};

DialogState& Dialogs() {
  static DialogState* state = [] {
    auto* s = new DialogState;
    w32detail::RegisterReset([s] {
      std::lock_guard<std::mutex> lock(s->mutex);
      s->controls.clear();
      s->dialogs.clear();
      s->timers.clear();
      s->scripts.clear();
      s->runs.clear();
      s->help.clear();
      s->focus.clear();
      s->posted.clear();
      s->openFileAnswers.clear();
      s->openFileCalls.clear();
      s->commonDialogError = 0;
    });
    return s;
  }();
  return *state;
}

// Check boxes share "Button" and both list kinds share "ListBox". kStatic, or any value without a
// case, falls through to "Static".
const char16_t* ClassOf(w32test::ControlKind kind) {
  switch (kind) {
    case w32test::ControlKind::kButton:
    case w32test::ControlKind::kCheckBox:
      return u"Button";
    case w32test::ControlKind::kEdit:
      return u"Edit";
    case w32test::ControlKind::kRichEdit:
      return u"RichEdit20W";
    case w32test::ControlKind::kComboBox:
      return u"ComboBox";
    case w32test::ControlKind::kListBox:
    case w32test::ControlKind::kMultiSelectListBox:
      return u"ListBox";
    case w32test::ControlKind::kUpDown:
      return u"msctls_updown32";
    case w32test::ControlKind::kScrollBar:
      return u"ScrollBar";
    case w32test::ControlKind::kStatic:
      break;
  }
  return u"Static";
}

bool IsButton(w32test::ControlKind kind) {
  return kind == w32test::ControlKind::kButton || kind == w32test::ControlKind::kCheckBox;
}

// A control's kind; false for a window that is no control.
bool KindOf(HWND control, w32test::ControlKind* kind) {
  DialogState& s = Dialogs();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto found = s.controls.find(control);
  if (found == s.controls.end()) return false;
  *kind = found->second.kind;
  return true;
}

// A window that is no control reads as 0, which is BST_UNCHECKED.
UINT CheckOf(HWND control) {
  DialogState& s = Dialogs();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto found = s.controls.find(control);
  return found != s.controls.end() ? found->second.check : 0;
}

bool IsList(w32test::ControlKind kind) {
  return kind == w32test::ControlKind::kListBox || kind == w32test::ControlKind::kMultiSelectListBox;
}

// A null lParam reads as the empty string.
std::u16string TextOf(LPARAM text) {
  const auto* chars = reinterpret_cast<LPCWSTR>(text);
  return chars != nullptr ? std::u16string(chars) : std::u16string();
}

// WPARAM is unsigned, so an index of -1 wraps to a huge value and fails here; this one test also
// rejects every negative index.
bool InRange(const ControlInfo& info, WPARAM index) { return index < info.items.size(); }

// Copies the whole text and a terminator, as the list messages do.
LRESULT CopyItemText(const ControlInfo& info, WPARAM index, LPARAM buffer) {
  // Answers -1 for a bad index or a null buffer. No size is passed, so the buffer must already
  // hold the text length plus a terminator, as reported by the matching _GETTEXTLEN message.
  if (!InRange(info, index) || buffer == 0) return -1;
  const std::u16string& text = info.items[index].text;
  auto* out = reinterpret_cast<LPWSTR>(buffer);
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = 0;
  return static_cast<LRESULT>(text.size());
}

// The list messages shared by combo and list boxes; handled false for
// others. `text` is set when the control's edit text must change.
LRESULT ListMessage(ControlInfo& info, UINT message, WPARAM wParam, LPARAM lParam, bool* handled,
                    std::optional<std::u16string>* text) {
  const bool combo = info.kind == w32test::ControlKind::kComboBox;
  const bool multi = info.kind == w32test::ControlKind::kMultiSelectListBox;
  *handled = true;
  // After an erase, a selection on the erased item is cleared and one past it moves down. For
  // example, selection 3 with item 1 erased becomes 2.
  auto selectionAfterRemoval = [&info](size_t index) {
    if (info.selection == static_cast<int>(index)) {
      info.selection = -1;
    } else if (info.selection > static_cast<int>(index)) {
      --info.selection;
    }
  };
  if (combo) {
    switch (message) {
      case CB_ADDSTRING:
        // The 32767th item is the last accepted; any later add answers CB_ERRSPACE without
        // changing the box.
        if (info.items.size() >= kMaxListItems) return CB_ERRSPACE;
        info.items.push_back(ListItem{TextOf(lParam), 0, false});
        // Appends at the end with no sorting and answers the new item's index.
        return static_cast<LRESULT>(info.items.size() - 1);
      case CB_DELETESTRING:
        if (!InRange(info, wParam)) return CB_ERR;
        info.items.erase(info.items.begin() + static_cast<std::ptrdiff_t>(wParam));
        selectionAfterRemoval(wParam);
        // Answers the number of items left.
        return static_cast<LRESULT>(info.items.size());
      case CB_GETCOUNT:
        return static_cast<LRESULT>(info.items.size());
      case CB_GETCURSEL:
        return info.selection;
      case CB_GETLBTEXT:
        return CopyItemText(info, wParam, lParam);
      case CB_GETLBTEXTLEN:
        return InRange(info, wParam) ? static_cast<LRESULT>(info.items[wParam].text.size()) : CB_ERR;
      case CB_RESETCONTENT:
        info.items.clear();
        info.selection = -1;
        *text = std::u16string();
        return CB_OKAY;
      case CB_SETCURSEL:
        // An index out of range (-1 included) clears the selection.
        if (!InRange(info, wParam)) {
          info.selection = -1;
          *text = std::u16string();
          return CB_ERR;
        }
        info.selection = static_cast<int>(wParam);
        *text = info.items[wParam].text;
        return info.selection;
      case CB_GETITEMDATA:
        return InRange(info, wParam) ? info.items[wParam].data : CB_ERR;
      case CB_SETITEMDATA:
        if (!InRange(info, wParam)) return CB_ERR;
        info.items[wParam].data = lParam;
        return CB_OKAY;
      case CB_LIMITTEXT:
        // Stored for TypeText, which cuts typed text to this length.
        info.limit = static_cast<int>(wParam);
        return TRUE;
      case CB_GETDROPPEDWIDTH:
        return info.droppedWidth;
      case CB_SETDROPPEDWIDTH:
        info.droppedWidth = static_cast<int>(wParam);
        return info.droppedWidth;
      default:
        break;
    }
  } else if (IsList(info.kind)) {
    switch (message) {
      case LB_ADDSTRING:
        if (info.items.size() >= kMaxListItems) return LB_ERRSPACE;
        info.items.push_back(ListItem{TextOf(lParam), 0, false});
        return static_cast<LRESULT>(info.items.size() - 1);
      case LB_DELETESTRING:
        if (!InRange(info, wParam)) return LB_ERR;
        info.items.erase(info.items.begin() + static_cast<std::ptrdiff_t>(wParam));
        selectionAfterRemoval(wParam);
        return static_cast<LRESULT>(info.items.size());
      case LB_RESETCONTENT:
        info.items.clear();
        info.selection = -1;
        return LB_OKAY;
      case LB_GETCOUNT:
        return static_cast<LRESULT>(info.items.size());
      case LB_GETTEXT:
        return CopyItemText(info, wParam, lParam);
      case LB_GETTEXTLEN:
        return InRange(info, wParam) ? static_cast<LRESULT>(info.items[wParam].text.size()) : LB_ERR;
      case LB_GETITEMDATA:
        return InRange(info, wParam) ? info.items[wParam].data : LB_ERR;
      case LB_SETITEMDATA:
        if (!InRange(info, wParam)) return LB_ERR;
        info.items[wParam].data = lParam;
        return LB_OKAY;
      case LB_SETCURSEL:
        // Single-selection messages answer LB_ERR on a multiple-selection list; LB_SETSEL,
        // LB_GETSELCOUNT and LB_GETSELITEMS answer LB_ERR on a single-selection list.
        if (multi) return LB_ERR;
        if (!InRange(info, wParam)) {
          info.selection = -1;
          return LB_ERR;
        }
        info.selection = static_cast<int>(wParam);
        return info.selection;
      case LB_GETCURSEL:
        return multi ? LB_ERR : info.selection;
      case LB_GETSEL:
        if (!InRange(info, wParam)) return LB_ERR;
        // Reads the item's own flag on a multiple-selection list, and otherwise compares the index
        // with the single selection.
        return multi ? (info.items[wParam].selected ? 1 : 0) : (info.selection == static_cast<int>(wParam) ? 1 : 0);
      case LB_SETSEL: {
        if (!multi) return LB_ERR;
        // lParam -1 selects or clears every item.
        const auto index = static_cast<int>(lParam);
        // Unlike item indexes, the -1 index here is read from lParam as an int, so it does not
        // wrap.
        if (index == -1) {
          for (ListItem& item : info.items) item.selected = wParam != 0;
          return LB_OKAY;
        }
        if (index < 0 || !InRange(info, static_cast<WPARAM>(index))) return LB_ERR;
        info.items[static_cast<size_t>(index)].selected = wParam != 0;
        return LB_OKAY;
      }
      case LB_GETSELCOUNT: {
        if (!multi) return LB_ERR;
        LRESULT count = 0;
        for (const ListItem& item : info.items) count += item.selected ? 1 : 0;
        return count;
      }
      case LB_SETHORIZONTALEXTENT:
        info.horizontalExtent = static_cast<int>(wParam);
        return 0;
      case LB_GETSELITEMS: {
        if (!multi) return LB_ERR;
        // At most wParam indexes into the buffer.
        auto* out = reinterpret_cast<INT*>(lParam);
        if (out == nullptr) return LB_ERR;
        LRESULT placed = 0;
        // Writes at most wParam indexes, in ascending order. For example, with 5 items selected
        // and wParam 3, the first three selected indexes are written and 3 is answered.
        for (size_t i = 0; i < info.items.size() && static_cast<WPARAM>(placed) < wParam; ++i) {
          if (info.items[i].selected) out[placed++] = static_cast<INT>(i);
        }
        return placed;
      }
      default:
        break;
    }
  }
  *handled = false;
  return 0;
}

// What a control does with the messages the module sends it.
LRESULT ControlProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  // Text messages go straight to the window record, so they work for every window whether or not
  // it is a control.
  switch (message) {
    case WM_SETTEXT:
      return SetWindowTextW(control, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT:
      return GetWindowTextW(control, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: {
      size_t length = 0;
      w32detail::WithWindow(control, [&](w32detail::WindowData& data) { length = data.text.size(); });
      return static_cast<LRESULT>(length);
    }
    default:
      break;
  }
  DialogState& s = Dialogs();
  std::unique_lock<std::mutex> lock(s.mutex);
  auto found = s.controls.find(control);
  // A window that is no control answers 0 to every other message.
  if (found == s.controls.end()) return 0;
  ControlInfo& info = found->second;
  bool handled = false;
  std::optional<std::u16string> text;
  const LRESULT listAnswer = ListMessage(info, message, wParam, lParam, &handled, &text);
  if (handled) {
    // The lock is dropped before the window record is touched, because the edit text lives there
    // and not in ControlInfo.
    lock.unlock();
    // A combo box's edit field shows the selected item.
    if (text) w32detail::WithWindow(control, [&](w32detail::WindowData& data) { data.text = *text; });
    return listAnswer;
  }
  switch (message) {
    case EM_LIMITTEXT:
      // Stored for edit and rich edit controls only; other kinds ignore the message.
      if (info.kind == w32test::ControlKind::kEdit || info.kind == w32test::ControlKind::kRichEdit)
        info.limit = static_cast<int>(wParam);
      return 0;
    case EM_SETSEL:
      return 0;
    case UDM_SETRANGE:
      if (info.kind != w32test::ControlKind::kUpDown) return 0;
      // The low word is the upper bound and the high word the lower, both read as signed shorts.
      // For example, MAKELONG(10, 0) gives upper 10 and lower 0.
      info.upper = static_cast<short>(LOWORD(lParam));
      info.lower = static_cast<short>(HIWORD(lParam));
      return 0;
    case UDM_SETPOS: {
      if (info.kind != w32test::ControlKind::kUpDown) return 0;
      const int previous = info.position;
      // Takes the new position from the low word, sign-extended, and answers the old one. The
      // position is not clamped to the range.
      info.position = static_cast<short>(LOWORD(lParam));
      return previous;
    }
    case SBM_SETSCROLLINFO: {
      const auto* scroll = reinterpret_cast<const SCROLLINFO*>(lParam);
      if (info.kind != w32test::ControlKind::kScrollBar || scroll == nullptr) return 0;
      if ((scroll->fMask & SIF_RANGE) != 0) {
        info.lower = scroll->nMin;
        // The upper bound is never set below nMin.
        info.upper = std::max(scroll->nMin, scroll->nMax);
      }
      if ((scroll->fMask & SIF_PAGE) != 0) info.page = static_cast<int>(scroll->nPage);
      if ((scroll->fMask & SIF_POS) != 0) info.position = scroll->nPos;
      // The position is clamped to the range less the page. For example, with range 0 to 100, page
      // 10 and nPos 95, the last position is 100 - 9 = 91, so the position becomes 91.
      info.position = std::clamp(info.position, info.lower, std::max(info.lower, info.upper - std::max(info.page - 1, 0)));
      return info.position;
    }
    case SBM_GETSCROLLINFO: {
      auto* scroll = reinterpret_cast<SCROLLINFO*>(lParam);
      if (info.kind != w32test::ControlKind::kScrollBar || scroll == nullptr) return FALSE;
      if ((scroll->fMask & SIF_RANGE) != 0) {
        scroll->nMin = info.lower;
        scroll->nMax = info.upper;
      }
      if ((scroll->fMask & SIF_PAGE) != 0) scroll->nPage = static_cast<UINT>(info.page);
      if ((scroll->fMask & SIF_POS) != 0) scroll->nPos = info.position;
      // nTrackPos always reports the current position, whatever the mask.
      scroll->nTrackPos = info.position;
      return TRUE;
    }
    case UDM_GETPOS:
      // Answered as an unsigned 16-bit value, so position -1 reads as 65535.
      return info.kind == w32test::ControlKind::kUpDown ? static_cast<LRESULT>(static_cast<WORD>(info.position)) : 0;
    case WM_SETFONT:
      info.font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(info.font);
    case BM_GETCHECK:
      return IsButton(info.kind) ? static_cast<LRESULT>(info.check) : 0;
    case BM_SETSTYLE:
      if (info.kind == w32test::ControlKind::kButton) info.style = static_cast<DWORD>(wParam);
      return 0;
    case BM_SETCHECK:
      if (info.kind == w32test::ControlKind::kCheckBox) {
        // Only check boxes change; any value other than BST_CHECKED or BST_INDETERMINATE counts as
        // unchecked. Push buttons ignore the message.
        info.check = wParam == BST_CHECKED ? BST_CHECKED : wParam == BST_INDETERMINATE ? BST_INDETERMINATE
                                                                                      : BST_UNCHECKED;
      }
      return 0;
    case EM_SETBKGNDCOLOR: {
      if (info.kind != w32test::ControlKind::kRichEdit) return 0;
      // Answers the previous colour, which is the system window colour until the first set. A
      // nonzero wParam picks the system window colour; otherwise lParam is used.
      const COLORREF previous = info.backgroundSet ? info.background : GetSysColor(COLOR_WINDOW);
      info.background = wParam != 0 ? GetSysColor(COLOR_WINDOW) : static_cast<COLORREF>(lParam);
      info.backgroundSet = true;
      return static_cast<LRESULT>(previous);
    }
    default:
      return 0;
  }
}

// Declared early because the default-button handling below needs control ids before the
// definition.
int ControlIdOf(HWND control);

// The dialog manager's own handling of the default button: DM_SETDEFID moves
// the default style from the old default push button to the new one.
LRESULT DefaultButtonMessage(HWND dialog, UINT message, WPARAM wParam) {
  int previous = 0;
  {
    DialogState& s = Dialogs();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto found = s.dialogs.find(dialog);
    if (found == s.dialogs.end()) return 0;
    previous = found->second.defaultId;
    // Answers MAKELONG(id, DC_HASDEFID), or 0 when no default has been set yet.
    if (message == DM_GETDEFID) return previous != 0 ? MAKELONG(previous, DC_HASDEFID) : 0;
    found->second.defaultId = static_cast<int>(LOWORD(wParam));
  }
  const int next = static_cast<int>(LOWORD(wParam));
  // Only push buttons carrying the old or the new id are restyled. For example, moving the default
  // from 1 to 2 gives button 1 BS_PUSHBUTTON and button 2 BS_DEFPUSHBUTTON. The lock is retaken
  // for each control because ControlIdOf runs outside it.
  for (HWND control : w32detail::ChildWindows(dialog)) {
    const int id = ControlIdOf(control);
    if (id != previous && id != next) continue;
    DialogState& s = Dialogs();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto found = s.controls.find(control);
    if (found == s.controls.end() || found->second.kind != w32test::ControlKind::kButton) continue;
    found->second.style = id == next ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  }
  return TRUE;
}

// Messages whose answer is what the procedure returns, not DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
  return message == WM_INITDIALOG || (message >= 0x0132 && message <= 0x0138) /* WM_CTLCOLOR... */ ||
         message == 0x0039 /* WM_COMPAREITEM */ || message == 0x002E /* WM_VKEYTOITEM */ ||
         message == 0x002F /* WM_CHARTOITEM */ || message == 0x0037 /* WM_QUERYDRAGICON */;
}

// The dialog window hands every message to the dialog procedure; a message
// the procedure handled answers the DWLP_MSGRESULT slot.
LRESULT DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DLGPROC procedure = nullptr;
  {
    DialogState& s = Dialogs();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto found = s.dialogs.find(dialog);
    if (found != s.dialogs.end()) procedure = found->second.procedure;
  }
  // A window no longer among the running dialogs answers 0 without reaching any procedure.
  if (procedure == nullptr) return 0;
  const INT_PTR handled = procedure(dialog, message, wParam, lParam);
  // Only when the procedure answers 0 to DM_SETDEFID or DM_GETDEFID does the default-button
  // handling take over.
  if (handled == 0 && (message == DM_SETDEFID || message == DM_GETDEFID))
    return DefaultButtonMessage(dialog, message, wParam);
  // For other messages a nonzero answer means handled, and the real result is whatever the
  // procedure stored in DWLP_MSGRESULT.
  if (AnswersDirectly(message) || handled == 0) return handled;
  return GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
}

// An unknown window counts as ended, so a script stops on a dialog that is already gone.
bool Ended(HWND dialog, INT_PTR* result = nullptr) {
  DialogState& s = Dialogs();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto found = s.dialogs.find(dialog);
  if (found == s.dialogs.end()) return true;
  if (result != nullptr) *result = found->second.result;
  return found->second.ended;
}

// The first end stands: when the procedure already called EndDialog, its result is kept and this
// call does nothing.
void ForceEnd(HWND dialog, INT_PTR result) {
  DialogState& s = Dialogs();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto found = s.dialogs.find(dialog);
  if (found != s.dialogs.end() && !found->second.ended) {
    found->second.ended = true;
    found->second.result = result;
  }
}

// A user can reach only a control that exists and is both enabled and visible.
bool Usable(HWND control) { return control != nullptr && IsWindowEnabled(control) && IsWindowVisible(control); }

// A usable control of the kind the action needs.
HWND UsableOfKind(HWND dialog, int id, std::initializer_list<w32test::ControlKind> kinds) {
  HWND control = GetDlgItem(dialog, id);
  w32test::ControlKind kind;
  if (!Usable(control) || !KindOf(control, &kind)) return nullptr;
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end() ? control : nullptr;
}

void Notify(HWND dialog, int id, WORD code, HWND control) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

// The control may be null, as for IDCANCEL in a template without that button.
void Command(HWND dialog, int id, HWND control) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// A user's click on a button or check box; false when it cannot be made.
bool ClickControl(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  w32test::ControlKind kind;
  if (!Usable(control) || !KindOf(control, &kind) || !IsButton(kind)) return false;
  // The check box changes before the dialog hears BN_CLICKED, so the handler reads the new state.
  // An indeterminate box becomes unchecked.
  if (kind == w32test::ControlKind::kCheckBox) {
    DialogState& s = Dialogs();
    std::lock_guard<std::mutex> lock(s.mutex);
    UINT& check = s.controls[control].check;
    check = check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED;
  }
  Command(dialog, id, control);
  return true;
}

// Lets the dialog draw its owner-drawn control and finds where it drew the
// text: the middle of the text, in the control's client coordinates.
bool TextPlace(HWND dialog, HWND control, const std::u16string& text, POINT* where) {
  // The drawing goes to a DC that records events. The recorded text events are then searched for
  // an exact match, and when several match, the last one wins.
  HDC dc = GetDC(control);
  if (dc == nullptr) return false;
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.CtlID = static_cast<UINT>(ControlIdOf(control));
  item.itemAction = ODA_DRAWENTIRE;
  item.hwndItem = control;
  item.hDC = dc;
  GetClientRect(control, &item.rcItem);
  SendMessageW(dialog, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
  bool found = false;
  for (const w32test::DcEvent& event : w32test::DcEvents(dc)) {
    if (event.kind != w32test::DcEvent::kText || event.text.text != text) continue;
    // When the font gives no sizes, the height defaults to 100 and the width per character to 6/10
    // of the height. For example, lfHeight -11 with lfWidth 0 and the text "Help" gives height 11
    // and width 6 * 4 = 24, so the click lands at x + 12, y + 5.
    const LONG height = event.text.font.lfHeight != 0 ? std::labs(event.text.font.lfHeight) : 100;
    const LONG width = (event.text.font.lfWidth != 0 ? std::labs(event.text.font.lfWidth) : height * 6 / 10) *
                       static_cast<LONG>(text.size());
    *where = POINT{event.text.x + width / 2, event.text.y + height / 2};
    found = true;
  }
  ReleaseDC(control, dc);
  return found;
}

// Sets a check box as asked, clicking it where it is not so.
bool SetCheckBox(HWND dialog, const w32test::DialogAction& action) {
  HWND control = GetDlgItem(dialog, action.id);
  w32test::ControlKind kind;
  if (!Usable(control) || !KindOf(control, &kind) || kind != w32test::ControlKind::kCheckBox) return false;
  // A box already in the asked state gets no click and no notification, and the action still
  // counts as made.
  if ((CheckOf(control) == BST_CHECKED) == action.checked) return true;
  return ClickControl(dialog, action.id);
}

// Fires a timer the dialog set and has not killed, through its procedure or as
// WM_TIMER.
bool FireTimer(HWND dialog, const w32test::DialogAction& action) {
  Timer timer;
  bool found = false;
  {
    DialogState& s = Dialogs();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (const Timer& t : s.timers) {
      // When several live timers match, the last one set is fired.
      if (t.window == dialog && t.id == static_cast<UINT_PTR>(action.id) && !t.killed) {
        timer = t;
        found = true;
      }
    }
  }
  if (!found) return false;
  if (timer.procedure != nullptr) {
    // A timer procedure receives the current tick count as its time; a window without a procedure
    // gets WM_TIMER with lParam 0.
    timer.procedure(dialog, WM_TIMER, timer.id, GetTickCount());
  } else {
    SendMessageW(dialog, WM_TIMER, timer.id, 0);
  }
  return true;
}

// Closes the dialog with the command of a control that is not disabled.
bool CloseWithCommand(HWND dialog, const w32test::DialogAction& action) {
  HWND control = GetDlgItem(dialog, action.id);
  // A missing control still closes the dialog, with a null control handle. The control's id
  // becomes the result unless the dialog procedure has already ended the dialog itself.
  if (control != nullptr && !IsWindowEnabled(control)) return false;
  Command(dialog, action.id, control);
  ForceEnd(dialog, action.id);
  return true;
}

// Selects an item of a combo box or a list box by its index, as the user does.
bool SelectItem(HWND dialog, const w32test::DialogAction& action) {
  using K = w32test::ControlKind;
  HWND control = UsableOfKind(dialog, action.id, {K::kComboBox, K::kListBox});
  if (control == nullptr) return false;
  w32test::ControlKind kind = K::kComboBox;
  // Read again to pick combo or list messages; UsableOfKind has already ruled out
  // multiple-selection lists.
  KindOf(control, &kind);
  const bool combo = kind == K::kComboBox;
  const LRESULT count = SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
  // Index -1 is allowed: it clears the selection and the dialog is still told about the change.
  if (action.index < -1 || action.index >= count) return false;
  SendMessageW(control, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(action.index), 0);
  Notify(dialog, action.id, combo ? CBN_SELCHANGE : LBN_SELCHANGE, control);
  return true;
}

// Selects the item of a combo box that has the text.
bool SelectItemText(HWND dialog, const w32test::DialogAction& action) {
  HWND control = UsableOfKind(dialog, action.id, {w32test::ControlKind::kComboBox});
  if (control == nullptr) return false;
  int index = -1;
  {
    DialogState& s = Dialogs();
    std::lock_guard<std::mutex> lock(s.mutex);
    const ControlInfo& info = s.controls[control];
    // The first item with exactly this text is chosen.
    for (size_t i = 0; i < info.items.size() && index < 0; ++i)
      if (info.items[i].text == action.text) index = static_cast<int>(i);
  }
  if (index < 0) return false;
  SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  Notify(dialog, action.id, CBN_SELCHANGE, control);
  return true;
}

// Gives a usable control the focus.
bool FocusControl(HWND dialog, const w32test::DialogAction& action) {
  HWND control = GetDlgItem(dialog, action.id);
  if (!Usable(control)) return false;
  SetFocus(control);
  return true;
}

// Presses a key on a control with the focus; an arrow key reaches only a
// control that wants arrows.
bool PressKey(HWND dialog, const w32test::DialogAction& action) {
  HWND control = GetDlgItem(dialog, action.id);
  if (!Usable(control)) return false;
  SetFocus(control);
  // VK_LEFT through VK_DOWN are the four arrow keys.
  const bool arrow = action.wParam >= VK_LEFT && action.wParam <= VK_DOWN;
  // An arrow the control does not claim through WM_GETDLGCODE sends no WM_KEYDOWN, and the action
  // still counts as made.
  if (arrow && (SendMessageW(control, WM_GETDLGCODE, action.wParam, 0) & DLGC_WANTARROWS) == 0) return true;
  SendMessageW(control, WM_KEYDOWN, action.wParam, 0);
  return true;
}

// Clicks an owner-drawn button where it drew the text.
bool ClickText(HWND dialog, const w32test::DialogAction& action) {
  HWND control = GetDlgItem(dialog, action.id);
  w32test::ControlKind kind;
  if (!Usable(control) || !KindOf(control, &kind) || kind != w32test::ControlKind::kButton) return false;
  POINT where{};
  if (!TextPlace(dialog, control, action.text, &where)) return false;
  RECT frame{};
  GetWindowRect(control, &frame);
  // Moves the cursor to the screen point of the text, which is the window origin plus the client
  // offset, before BN_CLICKED, so the handler can ask where the click was.
  w32test::SetCursorPosition(POINT{frame.left + where.x, frame.top + where.y});
  Command(dialog, action.id, control);
  return true;
}

// Selects or clears an item of a multiple-selection list box.
bool SetItemSelected(HWND dialog, const w32test::DialogAction& action) {
  HWND control = UsableOfKind(dialog, action.id, {w32test::ControlKind::kMultiSelectListBox});
  if (control == nullptr) return false;
  if (action.index < 0 || action.index >= SendMessageW(control, LB_GETCOUNT, 0, 0)) return false;
  // LB_SETSEL takes the selected flag in wParam and the index in lParam.
  SendMessageW(control, LB_SETSEL, action.checked ? TRUE : FALSE, action.index);
  Notify(dialog, action.id, LBN_SELCHANGE, control);
  return true;
}

// Types the text into an edit control or a combo box, cut to its limit.
bool TypeText(HWND dialog, const w32test::DialogAction& action) {
  using K = w32test::ControlKind;
  HWND control = UsableOfKind(dialog, action.id, {K::kEdit, K::kRichEdit, K::kComboBox});
  if (control == nullptr) return false;
  w32test::ControlKind kind = K::kEdit;
  int limit = 0;
  {
    DialogState& s = Dialogs();
    std::lock_guard<std::mutex> lock(s.mutex);
    const ControlInfo& info = s.controls[control];
    kind = info.kind;
    limit = info.limit;
  }
  std::u16string typed = action.text;
  // For example, with a limit of 5, "Letter Size" is typed as "Lette"; with a limit of 0, all of
  // it is typed.
  if (limit > 0 && typed.size() > static_cast<size_t>(limit)) typed.resize(static_cast<size_t>(limit));
  SetWindowTextW(control, typed.c_str());
  // The dialog hears CBN_EDITCHANGE from a combo box and EN_CHANGE from an edit control.
  Notify(dialog, action.id, kind == K::kComboBox ? CBN_EDITCHANGE : EN_CHANGE, control);
  return true;
}

// Scrolls a scroll bar; a thumb position stops where the page meets the range's
// end.
bool Scroll(HWND dialog, const w32test::DialogAction& action) {
  HWND control = UsableOfKind(dialog, action.id, {w32test::ControlKind::kScrollBar});
  if (control == nullptr) return false;
  int thumb = 0;
  // Requests other than the thumb ones carry a thumb value of 0.
  if (action.index == SB_THUMBTRACK || action.index == SB_THUMBPOSITION) {
    DialogState& s = Dialogs();
    std::lock_guard<std::mutex> lock(s.mutex);
    const ControlInfo& info = s.controls[control];
    // The thumb stops where the page's end meets the range's end.
    const int last = std::max(info.lower, info.upper - std::max(info.page - 1, 0));
    thumb = std::clamp(static_cast<int>(action.wParam), info.lower, last);
  }
  // Always sent as WM_HSCROLL. The bar's stored position is left for the dialog to set.
  SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(action.index, thumb), reinterpret_cast<LPARAM>(control));
  return true;
}

// Turns an up-down control by the steps, the dialog allowing it.
bool Spin(HWND dialog, const w32test::DialogAction& action) {
  HWND control = UsableOfKind(dialog, action.id, {w32test::ControlKind::kUpDown});
  if (control == nullptr) return false;
  int position = 0;
  {
    DialogState& s = Dialogs();
    std::lock_guard<std::mutex> lock(s.mutex);
    position = s.controls[control].position;
  }
  NMUPDOWN change{};
  change.hdr.hwndFrom = control;
  change.hdr.idFrom = static_cast<UINT_PTR>(action.id);
  change.hdr.code = UDN_DELTAPOS;
  change.iPos = position;
  change.iDelta = action.index;
  // A nonzero answer refuses the change. The procedure may also alter iDelta, and the new position
  // uses that altered value.
  const LRESULT refused = SendMessageW(dialog, WM_NOTIFY, static_cast<WPARAM>(action.id),
                                       reinterpret_cast<LPARAM>(&change));
  if (refused == 0) {
    DialogState& s = Dialogs();
    std::lock_guard<std::mutex> lock(s.mutex);
    ControlInfo& info = s.controls[control];
    const int low = std::min(info.lower, info.upper);
    const int high = std::max(info.lower, info.upper);
    // Clamped over the range whichever bound is larger. For example, with lower 10, upper 0,
    // position 3 and delta 9, the result is 10.
    info.position = std::clamp(position + change.iDelta, low, high);
  }
  // A refused spin still counts as made.
  return true;
}

// Performs one scripted action; false when the user could not make it.
bool Perform(HWND dialog, const w32test::DialogAction& action) {
  using Action = w32test::DialogAction;
  switch (action.kind) {
    case Action::kClick:
      return ClickControl(dialog, action.id);
    case Action::kSetCheck:
      return SetCheckBox(dialog, action);
    case Action::kFireTimer:
      return FireTimer(dialog, action);
    case Action::kMessage:
      SendMessageW(dialog, action.message, action.wParam, action.lParam);
      return true;
    case Action::kClose:
      return CloseWithCommand(dialog, action);
    case Action::kInspect:
      if (action.inspect) action.inspect(dialog);
      return true;
    case Action::kSelect:
      return SelectItem(dialog, action);
    case Action::kSelectText:
      return SelectItemText(dialog, action);
    case Action::kFocus:
      return FocusControl(dialog, action);
    case Action::kKey:
      return PressKey(dialog, action);
    case Action::kClickText:
      return ClickText(dialog, action);
    case Action::kSetSelected:
      return SetItemSelected(dialog, action);
    case Action::kType:
      return TypeText(dialog, action);
    case Action::kScroll:
      return Scroll(dialog, action);
    case Action::kSpin:
      return Spin(dialog, action);
  }
  // Reached only for a kind value without a case; such an action counts as ignored.
  return false;
}

// Delivers what was posted, in order, messages posted meanwhile included;
// those of windows that are gone are dropped.
void DeliverPosted() {
  // Takes one message at a time under the lock and sends it unlocked. Messages posted by a handler
  // join the queue and are delivered in this same call.
  for (;;) {
    PostedMessage next;
    {
      DialogState& s = Dialogs();
      std::lock_guard<std::mutex> lock(s.mutex);
      if (s.posted.empty()) return;
      next = s.posted.front();
      s.posted.pop_front();
    }
    if (w32detail::IsWindowHandle(next.window)) SendMessageW(next.window, next.message, next.wParam, next.lParam);
  }
}

// Combines the window record with ControlInfo. Indexing the map adds a default entry for a window
// that is no control; ControlStateOf checks KindOf first.
w32test::ControlState Snapshot(HWND control) {
  w32test::ControlState state;
  w32detail::WithWindow(control, [&](w32detail::WindowData& data) {
    state.text = data.text;
    state.enabled = data.enabled;
    state.visible = data.visible;
  });
  {
    DialogState& s = Dialogs();
    std::lock_guard<std::mutex> lock(s.mutex);
    const ControlInfo& info = s.controls[control];
    state.kind = info.kind;
    state.check = info.check;
    state.font = info.font;
    state.backgroundSet = info.backgroundSet;
    state.background = info.background;
    for (size_t i = 0; i < info.items.size(); ++i) {
      state.items.push_back(info.items[i].text);
      state.itemData.push_back(info.items[i].data);
      if (info.items[i].selected) state.selectedItems.push_back(static_cast<int>(i));
    }
    state.selection = info.selection;
    state.limit = info.limit;
    state.droppedWidth = info.droppedWidth;
    state.horizontalExtent = info.horizontalExtent;
    state.position = info.position;
    state.lower = info.lower;
    state.upper = info.upper;
    state.page = info.page;
    state.style = info.style;
  }
  // The font description is filled only when a font is set; fontKnown reports whether it could be
  // found.
  if (state.font != nullptr) state.fontKnown = w32detail::FontDescription(state.font, &state.fontDescription);
  return state;
}

// A window without a record reads as id 0.
int ControlIdOf(HWND control) {
  int id = 0;
  w32detail::WithWindow(control, [&](w32detail::WindowData& data) { id = data.controlId; });
  return id;
}

}  // namespace

INT_PTR DialogBoxParamW(HINSTANCE module, LPCWSTR templateName, HWND owner, DLGPROC procedure, LPARAM initParam) {
  // When ShouldFail picks this call, it fails before checking anything else.
  if (w32detail::ShouldFail("DialogBoxParamW")) return -1;
  if (procedure == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // An unknown owner answers 0 rather than -1.
  if (owner != nullptr && !w32detail::IsWindowHandle(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Templates named by a string are not supported.
  if (!IS_INTRESOURCE(templateName)) {  // templates are found by id only
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  const UINT templateId = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(templateName));
  std::optional<w32test::DialogSpec> spec = w32detail::FindDialogTemplate(module, templateId);
  if (!spec) return -1;

  // What the caller disabled, before the dialog manager disables the owner.
  std::vector<HWND> disabled;
  // Windows already disabled before the dialog starts are recorded, so the run can tell them apart
  // from the owner the dialog disables itself.
  for (HWND window : w32detail::TopLevelWindows())
    if (!IsWindowEnabled(window)) disabled.push_back(window);

  // The dialog with its font and its controls.
  LOGFONTW logFont{};
  // The LOGFONTW is zero-filled, so the face name copied without its terminator still ends in 0.
  logFont.lfHeight = -11;
  logFont.lfWeight = FW_NORMAL;
  const char16_t face[] = u"MS Shell Dlg";
  for (size_t i = 0; i + 1 < sizeof face / sizeof face[0]; ++i) logFont.lfFaceName[i] = face[i];
  HFONT font = w32detail::CreateFontObject(logFont);

  w32detail::WindowData window;
  window.className = kDialogClass;
  window.text = spec->caption;
  window.parent = owner;
  window.procedure = &DialogProcedure;
  // Negative template sizes become 0.
  window.clientWidth = spec->width > 0 ? spec->width : 0;
  window.clientHeight = spec->height > 0 ? spec->height : 0;
  HWND dialog = w32detail::AddWindow(std::move(window));
  std::vector<HWND> controls;
  // Controls are created in template order, which is the order GetDlgItem searches, so the first
  // control with a repeated id wins.
  for (const w32test::ControlSpec& c : spec->controls) {
    w32detail::WindowData data;
    data.className = ClassOf(c.kind);
    data.text = c.text;
    data.parent = dialog;
    data.child = true;
    data.controlId = c.id;
    data.enabled = !c.disabled;
    data.visible = !c.hidden;
    data.x = c.x;
    data.y = c.y;
    data.clientWidth = c.width > 0 ? c.width : 0;
    data.clientHeight = c.height > 0 ? c.height : 0;
    data.procedure = &ControlProcedure;
    controls.push_back(w32detail::AddWindow(std::move(data)));
  }

  size_t runIndex = 0;
  std::vector<w32test::DialogAction> script;
  {
    DialogState& s = Dialogs();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (size_t i = 0; i < controls.size(); ++i) {
      // Each control takes its kind from the template and the dialog's font; every other field
      // keeps its default.
      ControlInfo& info = s.controls[controls[i]];
      info.kind = spec->controls[i].kind;
      info.font = font;
    }
    s.dialogs[dialog].procedure = procedure;
    w32test::DialogRun run;
    run.module = module;
    run.templateId = templateId;
    run.owner = owner;
    run.window = dialog;
    run.disabledWindows = disabled;
    // The index is kept so that this run can be completed after nested dialogs have appended their
    // own runs.
    runIndex = s.runs.size();
    s.runs.push_back(std::move(run));
    if (!s.scripts.empty()) {
      script = std::move(s.scripts.front());
      s.scripts.pop_front();
    }
  }

  // Modal: the owner takes no input while the dialog is up.
  const bool ownerDisabled = owner != nullptr && IsWindowEnabled(owner);
  if (ownerDisabled) w32detail::WithWindow(owner, [](w32detail::WindowData& data) { data.enabled = false; });

  // wParam is the first control, or null when the template has none.
  SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(controls.empty() ? nullptr : controls.front()),
               initParam);
  // Messages posted during WM_INITDIALOG arrive before the first action.
  DeliverPosted();
  int ignored = 0;
  for (const w32test::DialogAction& action : script) {
    // Actions after the dialog ends are neither performed nor counted as ignored.
    if (Ended(dialog)) break;
    if (!Perform(dialog, action)) ++ignored;
    DeliverPosted();
  }
  // A script that runs out leaves the user cancelling. The IDCANCEL command goes first, then the
  // forced end, so a result the handler set through EndDialog wins.
  if (!Ended(dialog)) {
    Command(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL));
    ForceEnd(dialog, IDCANCEL);
  }
  INT_PTR result = 0;
  Ended(dialog, &result);

  // The owner is re-enabled before WM_DESTROY reaches the dialog.
  if (ownerDisabled) w32detail::WithWindow(owner, [](w32detail::WindowData& data) { data.enabled = true; });
  SendMessageW(dialog, WM_DESTROY, 0, 0);

  // What the dialog showed, then its end.
  std::map<int, w32test::ControlState> shown;
  // The snapshot is taken after WM_DESTROY, so the record shows what the controls held at the very
  // end.
  for (HWND control : controls) shown[ControlIdOf(control)] = Snapshot(control);
  {
    DialogState& s = Dialogs();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Checked because a reset during the run may have emptied or refilled the run list.
    if (runIndex < s.runs.size() && s.runs[runIndex].window == dialog) {
      w32test::DialogRun& run = s.runs[runIndex];
      run.result = result;
      run.finished = true;
      run.controls = std::move(shown);
      run.ignoredActions = ignored;
      for (const Timer& t : s.timers)
        if (t.window == dialog) run.timers.push_back(w32test::TimerRecord{t.id, t.elapse, t.killed});
    }
    // The timers of the dialog and its controls end with their windows.
    std::vector<Timer> others;
    // Drops the timers of this dialog and its controls, killed or not, and keeps those of every
    // other window.
    for (const Timer& t : s.timers)
      if (t.window != dialog && s.controls.count(t.window) == 0) others.push_back(t);
    s.timers = std::move(others);
    for (HWND control : controls) s.controls.erase(control);
    s.dialogs.erase(dialog);
  }
  for (HWND control : controls) w32detail::RemoveWindow(control);
  w32detail::RemoveWindow(dialog);
  // The font outlives the controls that referred to it.
  if (font != nullptr) DeleteObject(font);
  return result;
}

// Only marks the end; the dialog closes when the script loop next checks. A later EndDialog
// replaces an earlier result.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogState& s = Dialogs();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto found = s.dialogs.find(dialog);
  if (found == s.dialogs.end()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  found->second.ended = true;
  found->second.result = result;
  return TRUE;
}

// Searches direct children only, in creation order, and fails with ERROR_CONTROL_ID_NOT_FOUND when
// no child has the id.
HWND GetDlgItem(HWND dialog, int id) {
  if (!w32detail::IsWindowHandle(dialog)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  for (HWND control : w32detail::ChildWindows(dialog))
    if (ControlIdOf(control) == id) return control;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
  if (!w32detail::IsWindowHandle(dialog) || rect == nullptr) {
    SetLastError(rect == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Uses a fixed base of 6/4 across and 13/8 down, rounding halves away from zero. For example,
  // left 10 becomes 60/4 = 15, top 5 becomes (65 + 4)/8 = 8, and left -3 becomes -(18 + 2)/4 = -5.
  auto scale = [](LONG value, LONG base, LONG units) {
    const long long scaled = static_cast<long long>(value) * base;
    const long long half = units / 2;
    return static_cast<LONG>(scaled >= 0 ? (scaled + half) / units : -((-scaled + half) / units));
  };
  rect->left = scale(rect->left, 6, 4);
  rect->right = scale(rect->right, 6, 4);
  rect->top = scale(rect->top, 13, 8);
  rect->bottom = scale(rect->bottom, 13, 8);
  return TRUE;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? SetWindowTextW(control, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) {
    // The buffer is emptied when the control is missing.
    if (buffer != nullptr && size > 0) buffer[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(control, buffer, size));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return FALSE;
  SendMessageW(control, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? static_cast<UINT>(SendMessageW(control, BM_GETCHECK, 0, 0)) : 0;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? SendMessageW(control, message, wParam, lParam) : 0;
}

// A null window clears the focus; the new focus is stored before any notification is sent.
HWND SetFocus(HWND window) {
  if (window != nullptr && !w32detail::IsWindowHandle(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  HWND previous = GetFocus();
  {
    DialogState& s = Dialogs();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.focus[std::this_thread::get_id()] = window;
  }
  // Giving the focus to the window that already has it sends nothing.
  if (previous == window) return previous;
  // The controls hear that the focus moved: the one that lost it first.
  w32test::ControlKind kind;
  // Only control windows hear WM_KILLFOCUS and WM_SETFOCUS; the one losing the focus hears first.
  if (previous != nullptr && KindOf(previous, &kind)) SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  if (window != nullptr && KindOf(window, &kind)) SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  if (previous == nullptr || !KindOf(previous, &kind)) return previous;
  // The control that lost the focus tells its dialog.
  WORD code = 0;
  // Only combo boxes and edit kinds tell their dialog that they lost the focus.
  if (kind == w32test::ControlKind::kComboBox) code = CBN_KILLFOCUS;
  else if (kind == w32test::ControlKind::kEdit || kind == w32test::ControlKind::kRichEdit) code = EN_KILLFOCUS;
  HWND dialog = GetParent(previous);
  if (code != 0 && dialog != nullptr) Notify(dialog, ControlIdOf(previous), code, previous);
  return previous;
}

HWND GetFocus() {
  HWND focus = nullptr;
  {
    DialogState& s = Dialogs();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto found = s.focus.find(std::this_thread::get_id());
    if (found != s.focus.end()) focus = found->second;
  }
  // A stored focus whose window is gone reads as null.
  return focus != nullptr && w32detail::IsWindowHandle(focus) ? focus : nullptr;
}

int SetScrollInfo(HWND control, int bar, const SCROLLINFO* info, BOOL) {
  // Only SB_CTL bars are handled, and the redraw flag is ignored.
  if (bar != SB_CTL || info == nullptr) return 0;
  return static_cast<int>(SendMessageW(control, SBM_SETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
}

BOOL GetScrollInfo(HWND control, int bar, SCROLLINFO* info) {
  if (bar != SB_CTL || info == nullptr) return FALSE;
  return static_cast<BOOL>(SendMessageW(control, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
  if (window == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!w32detail::IsWindowHandle(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  DialogState& s = Dialogs();
  std::lock_guard<std::mutex> lock(s.mutex);
  bool replaced = false;
  // A live timer with the same window and id is updated in place. A killed one does not count, so
  // setting it again after KillTimer adds a new entry.
  for (Timer& t : s.timers) {
    if (t.window == window && t.id == id && !t.killed) {
      t.elapse = elapse;
      t.procedure = procedure;
      replaced = true;
    }
  }
  if (!replaced) s.timers.push_back(Timer{window, id, elapse, procedure, false});
  // Answers the id, or 1 when the id is 0.
  return id != 0 ? id : 1;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  DialogState& s = Dialogs();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Kills the first live match; the entry stays listed until its dialog ends.
  for (Timer& t : s.timers) {
    if (t.window == window && t.id == id && !t.killed) {
      t.killed = true;
      return TRUE;
    }
  }
  return FALSE;
}

DWORD GetSysColor(int index) {
  // Only the button face and window colours answer nonzero.
  switch (index) {
    case COLOR_BTNFACE:
      return RGB(0xC0, 0xC0, 0xC0);
    case COLOR_WINDOW:
      return RGB(0xFF, 0xFF, 0xFF);
    default:
      return 0;
  }
}

BOOL WinHelpA(HWND window, LPCSTR helpFile, UINT command, ULONG_PTR data) {
  DialogState& s = Dialogs();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.help.push_back(w32test::HelpCall{window, helpFile != nullptr ? helpFile : "", command, data});
  // Every call is recorded, even one with a null file. Only a nonempty file name answers TRUE.
  return helpFile != nullptr && helpFile[0] != 0 ? TRUE : FALSE;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!w32detail::IsWindowHandle(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  DialogState& s = Dialogs();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.posted.push_back(PostedMessage{window, message, wParam, lParam});
  return TRUE;
}

BOOL GetOpenFileNameW(LPOPENFILENAMEW info) {
  if (info == nullptr || info->lpstrFile == nullptr || info->nMaxFile == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  w32test::OpenFileCall call;
  call.owner = info->hwndOwner;
  call.title = info->lpstrTitle != nullptr ? info->lpstrTitle : u"";
  // The filter is pairs of null-terminated strings ended by an empty string. For example,
  // u"Text\0*.txt\0\0" gives one description-pattern pair.
  for (LPCWSTR at = info->lpstrFilter; at != nullptr && *at != 0;) {
    std::u16string description(at);
    at += description.size() + 1;
    std::u16string patterns(at);
    at += patterns.size() + 1;
    call.filters.emplace_back(std::move(description), std::move(patterns));
  }
  call.filterIndex = info->nFilterIndex;
  call.initialDirectory = info->lpstrInitialDir != nullptr ? info->lpstrInitialDir : u"";
  call.flags = info->Flags;
  call.maxFile = info->nMaxFile;
  call.ownerEnabled = info->hwndOwner == nullptr || IsWindowEnabled(info->hwndOwner);
  std::optional<w32test::OpenFileAnswer> answer;
  {
    DialogState& s = Dialogs();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.openFileCalls.push_back(call);
    // The extended error is cleared at each call, so a cancel leaves it at 0.
    s.commonDialogError = 0;
    if (!s.openFileAnswers.empty()) {
      answer = std::move(s.openFileAnswers.front());
      s.openFileAnswers.pop_front();
    }
  }
  // With no answer queued, a refused answer or no files, the call returns FALSE like a cancel.
  if (!answer || !answer->ok || answer->files.empty()) return FALSE;

  std::u16string directory = answer->directory;
  while (!directory.empty() && directory.back() == u'\\') directory.pop_back();
  // Several files are returned only when OFN_ALLOWMULTISELECT is set; otherwise only the first
  // file is used.
  const bool several = answer->files.size() > 1 && (info->Flags & OFN_ALLOWMULTISELECT) != 0;
  std::u16string out;
  size_t offset = 0;
  // Multiple files come back as the directory, then each name, each ending in 0, with the offset
  // at the first name. A single file comes back as one path. For example, directory "C:\d" with
  // "a.ppd" gives "C:\d\a.ppd" with offset 5.
  if (several) {
    out = directory + u'\0';
    offset = out.size();
    for (const std::u16string& name : answer->files) out += name + u'\0';
  } else {
    out = directory + u"\\";
    offset = out.size();
    out += answer->files.front() + u'\0';
  }
  out += u'\0';
  // The length counts both terminators. The buffer is left untouched when the string is too long
  // or the offset does not fit a WORD.
  if (out.size() > info->nMaxFile || offset > 0xFFFF) {
    DialogState& s = Dialogs();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.commonDialogError = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  std::copy(out.begin(), out.end(), info->lpstrFile);
  info->nFileOffset = static_cast<WORD>(offset);
  // The filter index comes from the answer, not from the caller's request.
  info->nFilterIndex = answer->filterIndex;
  return TRUE;
}

DWORD CommDlgExtendedError() {
  DialogState& s = Dialogs();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.commonDialogError;
}

namespace w32host {

// Each factory sets the kind and only the fields that Perform reads for it.
DialogAction DialogAction::Click(int id) {
  DialogAction a;
  a.kind = kClick;
  a.id = id;
  return a;
}

DialogAction DialogAction::SetCheck(int id, bool checked) {
  DialogAction a;
  a.kind = kSetCheck;
  a.id = id;
  a.checked = checked;
  return a;
}

DialogAction DialogAction::FireTimer(int id) {
  DialogAction a;
  a.kind = kFireTimer;
  a.id = id;
  return a;
}

DialogAction DialogAction::Message(UINT message, WPARAM wParam, LPARAM lParam) {
  DialogAction a;
  a.kind = kMessage;
  a.message = message;
  a.wParam = wParam;
  a.lParam = lParam;
  return a;
}

DialogAction DialogAction::Close(int id) {
  DialogAction a;
  a.kind = kClose;
  a.id = id;
  return a;
}

DialogAction DialogAction::Inspect(std::function<void(HWND dialog)> inspect) {
  DialogAction a;
  a.kind = kInspect;
  a.inspect = std::move(inspect);
  return a;
}

DialogAction DialogAction::Select(int id, int index) {
  DialogAction a;
  a.kind = kSelect;
  a.id = id;
  a.index = index;
  return a;
}

// The selected flag travels in checked, which SetItemSelected reads.
DialogAction DialogAction::SetSelected(int id, int index, bool selected) {
  DialogAction a;
  a.kind = kSetSelected;
  a.id = id;
  a.index = index;
  a.checked = selected;
  return a;
}

DialogAction DialogAction::Type(int id, std::u16string text) {
  DialogAction a;
  a.kind = kType;
  a.id = id;
  a.text = std::move(text);
  return a;
}

// The scroll request travels in index and the thumb in wParam, as Scroll reads them.
DialogAction DialogAction::Scroll(int id, int request, int thumb) {
  DialogAction a;
  a.kind = kScroll;
  a.id = id;
  a.index = request;
  a.wParam = static_cast<WPARAM>(thumb);
  return a;
}

DialogAction DialogAction::SelectText(int id, std::u16string text) {
  DialogAction a;
  a.kind = kSelectText;
  a.id = id;
  a.text = std::move(text);
  return a;
}

DialogAction DialogAction::Key(int id, WPARAM key) {
  DialogAction a;
  a.kind = kKey;
  a.id = id;
  a.wParam = key;
  return a;
}

DialogAction DialogAction::ClickText(int id, std::u16string text) {
  DialogAction a;
  a.kind = kClickText;
  a.id = id;
  a.text = std::move(text);
  return a;
}

DialogAction DialogAction::Focus(int id) {
  DialogAction a;
  a.kind = kFocus;
  a.id = id;
  return a;
}

// The step count travels in index, which Spin sends as iDelta.
DialogAction DialogAction::Spin(int id, int delta) {
  DialogAction a;
  a.kind = kSpin;
  a.id = id;
  a.index = delta;
  return a;
}

// Feeds the same queue as w32test::QueueDialogScript.
void QueueDialogScript(std::vector<DialogAction> actions) { w32test::QueueDialogScript(std::move(actions)); }

}  // namespace w32host

namespace w32test {

void QueueOpenFileAnswer(OpenFileAnswer answer) {
  DialogState& s = Dialogs();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.openFileAnswers.push_back(std::move(answer));
}

std::vector<OpenFileCall> OpenFileCalls() {
  DialogState& s = Dialogs();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.openFileCalls;
}

// Each later DialogBoxParamW call takes one script, first in, first out.
void QueueDialogScript(std::vector<DialogAction> actions) {
  DialogState& s = Dialogs();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.scripts.push_back(std::move(actions));
}

void ClearDialogScripts() {
  DialogState& s = Dialogs();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.scripts.clear();
}

// Returns a copy, so later runs do not change what the caller holds.
std::vector<DialogRun> DialogRuns() {
  DialogState& s = Dialogs();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.runs;
}

ControlState ControlStateOf(HWND control) {
  w32test::ControlKind kind;
  // A window that is no control gives an empty state and adds no map entry.
  if (!KindOf(control, &kind)) return ControlState{};
  return Snapshot(control);
}

std::vector<HelpCall> HelpCalls() {
  DialogState& s = Dialogs();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.help;
}

}  // namespace w32test

namespace w32detail {

// Unlike ControlStateOf, this skips the KindOf check.
w32test::ControlState ControlSnapshot(HWND control) { return Snapshot(control); }

}  // namespace w32detail
