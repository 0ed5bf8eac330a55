/*
 * Implements the Win32 message box and cursor calls over two process-wide, mutex-guarded state
 * blocks rather than a display. MessageBoxA and MessageBoxW turn their arguments into a record and
 * pass it to Show. Show takes the next queued answer, or a default chosen from the button type,
 * and appends the record with that answer to a list that the w32test accessors read. LoadCursorW
 * gives out one made-up handle per module and resource id, and SetCursor and GetCursor track the
 * current one. Both state blocks are emptied by reset hooks that they register on first use.
 */
#include "win32/User.h"
#include "w32test/User.h"

#include <cstring>
#include <deque>
#include <map>
#include <utility>
#include <mutex>

#include "win32/Module.h"
#include "w32detail/Module.h"
#include "w32detail/Platform.h"

namespace {

// Queued answers are used front-first, so answers added with QueueMessageBoxAnswer apply to
// message boxes in the order the boxes are shown.
struct BoxState {
  std::mutex mutex;
  std::vector<w32test::MessageBoxRecord> shown;
  std::deque<int> answers;
};

BoxState& boxes() {
  // Built once on the first call and never deleted, so the reset hook can keep the raw pointer;
  // the hook clears both lists under the same mutex.
  static BoxState* s = [] {
    auto* st = new BoxState;
    w32detail::RegisterReset([st] {
      std::lock_guard<std::mutex> g(st->mutex);
      st->shown.clear();
      st->answers.clear();
    });
    return st;
  }();
  return *s;
}

// Counts UTF-16 units up to the terminator; a null string counts as zero, so MessageBoxW converts
// a null text with length zero.
size_t WideLength(LPCWSTR s) {
  size_t n = 0;
  if (s)
    while (s[n]) ++n;
  return n;
}

int Show(w32test::MessageBoxRecord record) {
  BoxState& b = boxes();
  std::lock_guard<std::mutex> g(b.mutex);
  int answer;
  if (!b.answers.empty()) {
    answer = b.answers.front();
    b.answers.pop_front();
  } else {
    // The low four bits of the type select the buttons: MB_YESNOCANCEL (3) gives IDYES, while
    // MB_OK (0) gives IDOK.
    UINT buttons = record.type & 0xF;
    answer = (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? IDYES : IDOK;
  }
  // The answer is stored before the record is moved into the list, so MessageBoxes shows what each
  // call returned.
  record.answer = answer;
  b.shown.push_back(std::move(record));
  return answer;
}

// Cursor handles are small numbers of the stand-in's own, one per module and
// resource id, never pointers.
struct CursorState {
  std::mutex mutex;
  std::map<std::pair<HINSTANCE, UINT>, HCURSOR> handles;
  std::map<HCURSOR, UINT> ids;
  HCURSOR current = nullptr;
  int setCount = 0;
};

CursorState& cursors() {
  static CursorState* s = [] {
    auto* st = new CursorState;
    w32detail::RegisterReset([st] {
      std::lock_guard<std::mutex> g(st->mutex);
      st->handles.clear();
      st->ids.clear();
      st->current = nullptr;
      st->setCount = 0;
    });
    return st;
  }();
  return *s;
}

// Resource ids of the two system cursors accepted with a null module, the values of IDC_ARROW and
// IDC_WAIT.
constexpr UINT kArrowCursor = 32512;
constexpr UINT kWaitCursor = 32514;
// Handles start here and advance by 4 for each new module and id pair, so the first is 0x10000 and
// the third is 0x10008.
constexpr ULONG_PTR kFirstCursorHandle = 0x10000;

}  // namespace

HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name) {
  const auto raw = reinterpret_cast<ULONG_PTR>(name);
  // A name whose upper bits are zero is an integer id packed as MAKEINTRESOURCE packs it; null or
  // a real string pointer is refused.
  if (name == nullptr || (raw >> 16) != 0) {
    // Cursors are named by integer ids only.
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const UINT id = static_cast<UINT>(raw);
  if (module == nullptr) {
    if (id != kArrowCursor && id != kWaitCursor) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
  } else if (!w32detail::HasCursorResource(module, id)) {
    // HasCursorResource decides here, and this path sets no last error of its own.
    return nullptr;
  }
  CursorState& c = cursors();
  std::lock_guard<std::mutex> g(c.mutex);
  auto it = c.handles.find({module, id});
  if (it != c.handles.end()) return it->second;
  // The handles map only grows until reset, so its size yields a fresh handle; the ids map lets
  // CursorResourceId map a handle back to its id.
  auto* handle = reinterpret_cast<HCURSOR>(kFirstCursorHandle + 4 * c.handles.size());
  c.handles[{module, id}] = handle;
  c.ids[handle] = id;
  return handle;
}

HCURSOR SetCursor(HCURSOR cursor) {
  CursorState& c = cursors();
  std::lock_guard<std::mutex> g(c.mutex);
  HCURSOR previous = c.current;
  c.current = cursor;
  // Counted even when the same cursor or null is set again.
  ++c.setCount;
  return previous;
}

HCURSOR GetCursor() {
  CursorState& c = cursors();
  std::lock_guard<std::mutex> g(c.mutex);
  return c.current;
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  w32test::MessageBoxRecord r;
  r.text = text ? text : "";
  r.caption = caption ? caption : "Error";
  r.type = type;
  return Show(std::move(r));
}

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
  w32test::MessageBoxRecord r;
  r.text = w32detail::Utf16ToUtf8(text, WideLength(text));
  r.caption = caption ? w32detail::Utf16ToUtf8(caption, WideLength(caption)) : "Error";
  r.type = type;
  r.wide = true;
  return Show(std::move(r));
}

namespace w32test {

// The list grows by one record per message box until the reset hook clears it.
const std::vector<MessageBoxRecord>& MessageBoxes() { return boxes().shown; }

void QueueMessageBoxAnswer(int answer) {
  std::lock_guard<std::mutex> g(boxes().mutex);
  boxes().answers.push_back(answer);
}

}  // namespace w32test

namespace w32test {

UINT CursorResourceId(HCURSOR cursor) {
  CursorState& c = cursors();
  std::lock_guard<std::mutex> g(c.mutex);
  auto it = c.ids.find(cursor);
  return it != c.ids.end() ? it->second : 0;
}

int SetCursorCount() {
  CursorState& c = cursors();
  std::lock_guard<std::mutex> g(c.mutex);
  return c.setCount;
}

}  // namespace w32test
