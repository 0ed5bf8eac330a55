/*
 * Holds the process-wide test hooks: reset actions that the emulated subsystems register on first
 * use, and per-function queues of injected errors. Each emulated call passes its own name to
 * ShouldFail first, and a queued error ends that call early. FailCall queues errors, and Reset
 * returns every subsystem to a fresh state. One mutex guards both lists. The file also has a
 * UTF-16 to UTF-8 helper for tests.
 */
#include "w32detail/Platform.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "win32/Kernel.h"
#include "w32detail/Kernel.h"

namespace {

struct Registry {
  std::mutex mutex;
  // Reset runs these in registration order.
  std::vector<std::function<void()>> resets;
  // Looked up by the function's name as it is, without a string made for
  // every call of every function.
  std::map<std::string, std::deque<DWORD>, std::less<>> failures;
};

Registry& registry() {
  static Registry* r = new Registry;  // never destroyed: used during static destruction
  return *r;
}

}  // namespace

namespace w32detail {

void RegisterReset(std::function<void()> action) {
  std::lock_guard<std::mutex> g(registry().mutex);
  registry().resets.push_back(std::move(action));
}

// Each true answer takes one queued error and sets it as the last error. Callers then return at
// once with it.
bool ShouldFail(const char* function) {
  Registry& r = registry();
  DWORD error;
  {
    std::lock_guard<std::mutex> g(r.mutex);
    auto it = r.failures.find(std::string_view(function));
    // An emptied queue stays in the map and simply answers false.
    if (it == r.failures.end() || it->second.empty()) return false;
    error = it->second.front();
    it->second.pop_front();
  }
  SetLastError(error);
  return true;
}

}  // namespace w32detail

namespace w32test {

// Converts exactly count units and does not stop at a zero. D83D DE00 gives 0x10000 + (0x3D << 10)
// + 0x200 = 0x1F600, which takes four bytes. A lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(const WCHAR* text, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace w32test

namespace w32test {

void Reset() {
  // The actions run after the lock is released. Each one takes its own subsystem's mutex. Queued
  // failures are dropped in the same locked step.
  std::vector<std::function<void()>> actions;
  {
    std::lock_guard<std::mutex> g(registry().mutex);
    actions = registry().resets;
    registry().failures.clear();
  }
  for (auto& a : actions) a();
}

void FailCall(const std::string& function, DWORD error, int times) {
  std::lock_guard<std::mutex> g(registry().mutex);
  // FailCall(f, 5, 2) makes the next two calls of f fail with 5. Entries already queued come
  // first.
  if (times <= 0) return;
  std::deque<DWORD>& queue = registry().failures[function];
  queue.insert(queue.end(), static_cast<size_t>(times), error);
}

void ClearFailures() {
  std::lock_guard<std::mutex> g(registry().mutex);
  registry().failures.clear();
}

}  // namespace w32test
