/*
 * Keeps an in-memory table of windows keyed by made-up handles, and implements the Win32 window
 * calls as lookups and updates on that table under one mutex. The w32detail functions and
 * CreateTestWindow add and remove entries. SendMessageW answers either from a per-window queue or
 * by calling the window's procedure or handler, and it logs messages sent to recorded windows.
 * Registered message numbers, the cursor position and the logs of EnableWindow and SetWindowTextW
 * calls share the same state, which a reset hook registered on first use clears. Lookups through
 * Find set ERROR_INVALID_WINDOW_HANDLE when a handle is unknown.
 */
#include "win32/Window.h"
#include "w32test/Window.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>

#include "win32/Kernel.h"
#include "w32detail/Kernel.h"
#include "w32detail/Platform.h"
#include "w32detail/WindowTable.h"

namespace {

// Registered numbers run from 0xC000 to 0xFFFF, which gives 16384 names before
// RegisterWindowMessageW reports ERROR_NOT_ENOUGH_MEMORY.
constexpr UINT kFirstRegisteredMessage = 0xC000;
constexpr UINT kLastRegisteredMessage = 0xFFFF;
constexpr size_t kMaxMessageNameLength = 255;
// Window handles are made-up values, never addresses; each is given out
// once, so a handle kept past its window's end stays invalid.
constexpr uintptr_t kFirstWindowHandle = 0x00010010;
// The system's class name for dialog boxes; only windows of this class accept the DWLP slots in
// ValidSlot.
const char16_t kWindowDialogClass[] = u"#32770";

struct WindowState {
  std::mutex mutex;
  std::map<std::u16string, UINT> messages;  // keyed by the folded name
  // Only rises, one per new name, until reset.
  UINT nextMessage = kFirstRegisteredMessage;
  std::map<uintptr_t, w32detail::WindowData> windows;  // in creation order
  uintptr_t nextHandle = kFirstWindowHandle;
  // Filled by SendMessageW only for windows whose recorded flag is set.
  std::vector<w32test::SentMessage> sent;
  std::vector<w32test::EnableCall> enableCalls;
  std::vector<w32test::TextCall> textCalls;
  // Set by SetCursorPosition and read by GetCursorPos; nothing else moves it.
  POINT cursor{0, 0};
};

WindowState& Windows() {
  // Created once and never deleted, so the reset hook can hold the raw pointer.
  static WindowState* state = [] {
    auto* s = new WindowState;
    w32detail::RegisterReset([s] {
      std::lock_guard<std::mutex> lock(s->mutex);
      s->messages.clear();
      s->nextMessage = kFirstRegisteredMessage;
      // nextHandle is not reset, so a handle from before a reset stays invalid after it.
      s->windows.clear();
      s->sent.clear();
      s->enableCalls.clear();
      s->textCalls.clear();
      s->cursor = POINT{0, 0};
    });
    return s;
  }();
  return *state;
}

// Names of messages and classes and window titles compare without case
// (ASCII letters, as the system's atom table does for these names).
char16_t Fold(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c; }

std::u16string Folded(const std::u16string& text) {
  std::u16string folded(text);
  for (char16_t& c : folded) c = Fold(c);
  return folded;
}

// The stored string must match in full: "Edit" does not match "Editor", and "Editor" does not
// match "Edit".
bool SameText(const std::u16string& a, LPCWSTR b) {
  size_t i = 0;
  for (; i < a.size(); ++i) {
    if (b[i] == 0 || Fold(a[i]) != Fold(b[i])) return false;
  }
  return b[i] == 0;
}

// A handle and its map key are the same number, so converting between them needs no lookup.
uintptr_t Key(HWND window) { return reinterpret_cast<uintptr_t>(window); }
HWND Handle(uintptr_t key) { return reinterpret_cast<HWND>(key); }

// The window's data under the held lock; null with the last error set when
// the handle is no window.
w32detail::WindowData* Find(WindowState& s, HWND window) {
  auto found = s.windows.find(Key(window));
  if (found == s.windows.end()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return &found->second;
}

// Only DWLP_MSGRESULT and DWLP_USER on dialog-class windows are slots; every other index fails
// with ERROR_INVALID_INDEX.
bool ValidSlot(const w32detail::WindowData& data, int index) {
  return data.className == kWindowDialogClass && (index == DWLP_MSGRESULT || index == DWLP_USER);
}

}  // namespace

namespace w32detail {

HWND AddWindow(WindowData data) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  const uintptr_t key = s.nextHandle;
  // Steps of 2 give 0x10010, then 0x10012, and so on; because keys only grow, the ordered map
  // iterates in creation order, which FindWindowW and ChildWindowFromPoint rely on.
  s.nextHandle += 2;
  s.windows.emplace(key, std::move(data));
  return Handle(key);
}

bool RemoveWindow(HWND window) {
  WindowData doomed;  // its handler is released outside the lock
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto found = s.windows.find(Key(window));
  if (found == s.windows.end()) return false;
  // doomed was declared before the guard, so it is destroyed after the guard unlocks, and that
  // ordering is what releases the handler outside the lock.
  doomed = std::move(found->second);
  s.windows.erase(found);
  return true;
}

// function runs with the lock held, so it must not call these window functions, which would lock
// the same non-recursive mutex again.
bool WithWindow(HWND window, const std::function<void(WindowData&)>& function) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto found = s.windows.find(Key(window));
  if (found == s.windows.end()) return false;
  function(found->second);
  return true;
}

bool IsWindowHandle(HWND window) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.windows.count(Key(window)) != 0;
}

// Returns children in creation order; a window whose parent matches but which is not marked child
// is left out.
std::vector<HWND> ChildWindows(HWND parent) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::vector<HWND> children;
  for (const auto& [key, data] : s.windows)
    if (data.child && data.parent == parent) children.push_back(Handle(key));
  return children;
}

std::vector<HWND> TopLevelWindows() {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::vector<HWND> windows;
  for (const auto& [key, data] : s.windows)
    if (!data.child) windows.push_back(Handle(key));
  return windows;
}

}  // namespace w32detail

UINT RegisterWindowMessageW(LPCWSTR name) {
  if (w32detail::ShouldFail("RegisterWindowMessageW")) return 0;
  size_t length = 0;
  if (name != nullptr)
    while (length <= kMaxMessageNameLength && name[length] != 0) ++length;
  if (name == nullptr || length == 0 || length > kMaxMessageNameLength) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The folded name is the key, so "MyMsg" and "MYMSG" get the same number.
  const std::u16string key = Folded(std::u16string(name, length));
  auto found = s.messages.find(key);
  if (found != s.messages.end()) return found->second;
  if (s.nextMessage > kLastRegisteredMessage) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  const UINT number = s.nextMessage++;
  s.messages.emplace(key, number);
  return number;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  if (w32detail::ShouldFail("FindWindowW")) return nullptr;
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  // The window created last stands on top.
  for (auto it = s.windows.rbegin(); it != s.windows.rend(); ++it) {
    if (it->second.child) continue;  // controls are no top-level windows
    // A null class or title matches any window.
    if (className != nullptr && !SameText(it->second.className, className)) continue;
    if (windowName != nullptr && !SameText(it->second.text, windowName)) continue;
    return Handle(it->first);
  }
  return nullptr;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowState& s = Windows();
  w32detail::WindowHandler handler;
  WNDPROC procedure = nullptr;
  LRESULT answer = 0;
  bool answered = false;
  bool recorded = false;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    w32detail::WindowData* data = Find(s, window);
    if (data == nullptr) return 0;
    recorded = data->recorded;
    // A queued answer takes precedence, and neither the procedure nor the handler runs for that
    // message.
    if (!data->answers.empty()) {
      answer = data->answers.front();
      data->answers.pop_front();
      answered = true;
    } else {
      // Copied so that it can run after the lock is released, even if the window is removed
      // meanwhile.
      handler = data->handler;
      procedure = data->procedure;
    }
  }
  // The handler runs without the lock: it may call the window manager.
  if (!answered && procedure != nullptr) answer = procedure(window, message, wParam, lParam);
  else if (!answered && handler) answer = handler(window, message, wParam, lParam);
  // Logged after the call, together with its answer; recorded was read before the call, so a
  // window destroyed during the call is still logged.
  if (recorded) {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sent.push_back(w32test::SentMessage{window, message, wParam, lParam, answer});
  }
  return answer;
}

HWND GetParent(HWND window) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  w32detail::WindowData* data = Find(s, window);
  if (data == nullptr) return nullptr;
  // Cleared so that a caller can tell a null parent apart from a failed lookup.
  SetLastError(0);
  return data->parent;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int size) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  w32detail::WindowData* data = Find(s, window);
  if (data == nullptr || buffer == nullptr || size <= 0) return 0;
  // At most size - 1 units are copied to leave room for the terminator: "Hello" with size 4 copies
  // "Hel" and returns 3.
  const size_t count = std::min(data->text.size(), static_cast<size_t>(size - 1));
  std::copy(data->text.begin(), data->text.begin() + static_cast<std::ptrdiff_t>(count), buffer);
  buffer[count] = 0;
  return static_cast<int>(count);
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  w32detail::WindowData* data = Find(s, window);
  if (data == nullptr) return FALSE;
  data->text = text != nullptr ? std::u16string(text) : std::u16string();
  // The log keeps the text as stored, which is empty for a null text.
  s.textCalls.push_back(w32test::TextCall{window, data->text});
  return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  w32detail::WindowData* data = Find(s, window);
  if (data == nullptr || rect == nullptr) return FALSE;
  *rect = RECT{0, 0, data->clientWidth, data->clientHeight};
  return TRUE;
}

namespace {
// The screen position of the window's client area, under the held lock.
bool ScreenOrigin(WindowState& s, HWND window, POINT* origin) {
  POINT at{0, 0};
  // A chain of parents is short; the bound keeps a damaged one finite.
  for (int depth = 0; depth < 16; ++depth) {
    w32detail::WindowData* data = Find(s, window);
    if (data == nullptr) {
      if (depth == 0) return false;
      break;  // a parent gone: the control stands where its place says
    }
    // Each level adds its offset within its parent's client area, and the top-level window's
    // position is a screen position: a control at 10,5 inside a window at 100,200 gives 110,205.
    at.x += data->x;
    at.y += data->y;
    if (!data->child) break;
    window = data->parent;
  }
  *origin = at;
  return true;
}
}  // namespace

BOOL GetWindowRect(HWND window, RECT* rect) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  w32detail::WindowData* data = Find(s, window);
  POINT origin{};
  if (data == nullptr || rect == nullptr || !ScreenOrigin(s, window, &origin)) return FALSE;
  *rect = RECT{origin.x, origin.y, origin.x + data->clientWidth, origin.y + data->clientHeight};
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  w32detail::WindowData* data = Find(s, window);
  if (data == nullptr) return FALSE;
  if (width < 0 || height < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Stored as given; for a child, the position counts from the parent's client area, which is how
  // ScreenOrigin reads it.
  data->x = x;
  data->y = y;
  data->clientWidth = width;
  data->clientHeight = height;
  return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  POINT origin{};
  if (Find(s, window) == nullptr || point == nullptr || !ScreenOrigin(s, window, &origin)) return FALSE;
  // Subtracting the origin turns a screen point into client coordinates: 120,210 becomes 10,5 for
  // a window whose client area starts at 110,205.
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

BOOL GetCursorPos(POINT* point) {
  if (point == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  *point = s.cursor;
  return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  w32detail::WindowData* data = Find(s, window);
  if (data == nullptr) return FALSE;
  // Only counted; nothing is painted, and InvalidationCount reads the count.
  ++data->invalidations;
  return TRUE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  w32detail::WindowData* data = Find(s, window);
  if (data == nullptr) return FALSE;
  // Logged before the state changes, even when the state stays the same.
  s.enableCalls.push_back(w32test::EnableCall{window, enable != FALSE});
  const bool wasDisabled = !data->enabled;
  data->enabled = enable != FALSE;
  // Returns TRUE when the window was disabled before the call, not whether the call succeeded.
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  w32detail::WindowData* data = Find(s, window);
  return data != nullptr && data->enabled ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  w32detail::WindowData* data = Find(s, window);
  if (data == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const bool wasVisible = data->visible;
  // Any command other than SW_HIDE, including SW_MINIMIZE, makes the window visible.
  data->visible = command != SW_HIDE;
  return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  w32detail::WindowData* data = Find(s, window);
  return data != nullptr && data->visible ? TRUE : FALSE;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  w32detail::WindowData* data = Find(s, parent);
  if (data == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // The point is in the parent's client coordinates; a point outside the client area gives null
  // without setting an error.
  if (point.x < 0 || point.y < 0 || point.x >= data->clientWidth || point.y >= data->clientHeight) return nullptr;
  // Children are tested in creation order and the first hit wins, hidden or disabled children
  // included; a point on no child returns the parent itself.
  for (const auto& [key, child] : s.windows) {
    if (!child.child || child.parent != parent) continue;
    if (point.x >= child.x && point.y >= child.y && point.x < child.x + child.clientWidth &&
        point.y < child.y + child.clientHeight) {
      return Handle(key);
    }
  }
  return parent;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  w32detail::WindowData* data = Find(s, window);
  if (data == nullptr) return 0;
  // Only a window with a procedure reports it; otherwise GWLP_WNDPROC falls through to the slot
  // check and fails.
  if (index == GWLP_WNDPROC && data->procedure != nullptr) return reinterpret_cast<LONG_PTR>(data->procedure);
  if (!ValidSlot(*data, index)) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  auto found = data->longs.find(index);
  return found != data->longs.end() ? found->second : 0;
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  w32detail::WindowData* data = Find(s, window);
  if (data == nullptr) return 0;
  if (index == GWLP_WNDPROC && data->procedure != nullptr) {
    // A zero value is refused, and the current procedure is kept.
    if (value == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    const WNDPROC previous = data->procedure;
    data->procedure = reinterpret_cast<WNDPROC>(value);
    return reinterpret_cast<LONG_PTR>(previous);
  }
  if (!ValidSlot(*data, index)) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  // operator[] creates the slot as zero on first use, so the first set returns 0 as the previous
  // value.
  LONG_PTR& slot = data->longs[index];
  const LONG_PTR previous = slot;
  slot = value;
  return previous;
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null procedure yields 0 without calling anything.
  return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}

namespace w32test {

HWND CreateTestWindow(const std::u16string& className, const std::u16string& title, WindowProcedure procedure,
                      HWND owner) {
  w32detail::WindowData data;
  data.className = className;
  data.text = title;
  data.parent = owner;
  data.handler = std::move(procedure);
  // Marks the window so that SendMessageW logs the messages it receives.
  data.recorded = true;
  return w32detail::AddWindow(std::move(data));
}

bool DestroyTestWindow(HWND window) { return w32detail::RemoveWindow(window); }

// Queued answers are used one per SendMessageW call, in order; an unknown handle is ignored and
// sets no error.
void QueueWindowAnswer(HWND window, LRESULT answer) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto found = s.windows.find(Key(window));
  if (found != s.windows.end()) found->second.answers.push_back(answer);
}

// Returns a copy taken under the lock, so later messages do not change it.
std::vector<SentMessage> SentMessages() {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.sent;
}

void ClearSentMessages() {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.sent.clear();
}

std::vector<EnableCall> EnableWindowCalls() {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.enableCalls;
}

// Changes the size without moving the window, unlike MoveWindow; negative sizes fail without
// setting an error.
bool SetClientSize(HWND window, int width, int height) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  w32detail::WindowData* data = Find(s, window);
  if (data == nullptr || width < 0 || height < 0) return false;
  data->clientWidth = width;
  data->clientHeight = height;
  return true;
}

// Refuses child windows, whose positions count from their parent.
bool SetWindowPosition(HWND window, int x, int y) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  w32detail::WindowData* data = Find(s, window);
  if (data == nullptr || data->child) return false;
  data->x = x;
  data->y = y;
  return true;
}

// Only this call moves the position that GetCursorPos reports.
void SetCursorPosition(POINT point) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.cursor = point;
}

// Returns zero for an unknown handle, which also sets the last error through Find.
int InvalidationCount(HWND window) {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  w32detail::WindowData* data = Find(s, window);
  return data != nullptr ? data->invalidations : 0;
}

std::vector<TextCall> SetWindowTextCalls() {
  WindowState& s = Windows();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.textCalls;
}

}  // namespace w32test
