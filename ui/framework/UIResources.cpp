/*
 * Keeps process-wide resource state in a function-local static behind one mutex: the module
 * instance and a counted UI resource library. The helpers in the rest of the file read the library
 * through GetUIResourceInstance. Until LoadUIResourceLibrary succeeds, strings load empty, message
 * boxes get no right-to-left flags, and custom papers stay unresolved. The text helpers move
 * between RWWString and null-terminated buffers, sizing each vector so the Win32 calls stay inside
 * it. ResolveCustomPaperId walks two session lists: first the custom sizes to find a name, then
 * the paper mappings to match that name against loaded display strings.
 */
#include "ui/framework/UIResources.h"

#include <algorithm>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/GCustomMediaSize.h"
#include "model/GEnumAttribute.h"
#include "model/GPaperIds.h"
#include "model/GResourceMapping.h"
#include "model/GResourceMappingList.h"
#include "model/GStringConversion.h"
#include "model/MPersistentIterator.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/GVersionInfo.h"
#include "win32/Dialog.h"
#include "win32/Module.h"
#include "win32/User.h"
#include "win32/Window.h"

namespace {

// A string resource holds at most 65535 characters; the loader starts with
// the usual buffer and grows it while a string fills it.
constexpr int kStringBuffer = 256;
// This caps the doubling: from 256 the buffer grows 512, 1024 and so on up to 65536, so there are
// at most eight reloads.
constexpr int kLongestString = 65536;
// The 32-bit translations (code page in the high word) of the right-to-left
// code pages 1255 and 1256 lie strictly between these.
constexpr uint32_t kRightToLeftAbove = 0x04E6FFFF;
constexpr uint32_t kRightToLeftBelow = 0x04E90000;
// These flags are OR-ed into the caller's message-box flags, never replacing them.
constexpr int kRightToLeftFlags = MB_RIGHT | MB_RTLREADING;

// One mutex guards all three fields. loadCount counts the successful LoadUIResourceLibrary calls
// not yet matched by FreeUIResourceLibrary.
struct ResourceState {
  std::mutex mutex;
  HINSTANCE module = nullptr;
  HINSTANCE library = nullptr;
  int16_t loadCount = 0;
};

ResourceState& State() {
  // A function-local static is built on first use, with thread-safe initialisation, so no other
  // file's static initialiser can see it unconstructed.
  static ResourceState state;
  return state;
}

}  // namespace

void SetModuleInstance(HINSTANCE instance) {
  ResourceState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // The first non-null instance wins and later calls are ignored. A null instance leaves the slot
  // open for a later call.
  if (state.module == nullptr) state.module = instance;
}

HINSTANCE GetModuleInstance() {
  ResourceState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.module;
}

int LoadUIResourceLibrary(const RWWString& name) {
  ResourceState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Only the first load uses its name. Later calls with another name just raise the count and keep
  // the first library.
  if (state.loadCount == 0) {
    HMODULE library = LoadLibraryW(name.Data());
    // This returns before the increment, so the count stays 0 and the next call tries loading
    // again.
    if (library == nullptr) return 0;
    state.library = reinterpret_cast<HINSTANCE>(library);
  }
  ++state.loadCount;
  return 1;
}

int FreeUIResourceLibrary() {
  ResourceState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // A free with nothing loaded answers 0 and keeps the count from going negative.
  if (state.loadCount <= 0) return 0;
  // Example: after two loads, the first free drops 2 to 1 and answers 0, and the second drops 1 to
  // 0 and frees the library.
  if (--state.loadCount != 0) return 0;
  HINSTANCE library = state.library;
  // The handle is cleared under the lock before FreeLibrary, so GetUIResourceInstance answers null
  // from here on.
  state.library = nullptr;
  return FreeLibrary(reinterpret_cast<HMODULE>(library));
}

HINSTANCE GetUIResourceInstance() {
  ResourceState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.library;
}

int LoadUIString(int id, RWWString* out) {
  // out is emptied first, so every failing path below leaves it empty.
  if (out != nullptr) *out = RWWString();
  HINSTANCE library = GetUIResourceInstance();
  // Without the library there is nothing to load from (a null instance
  // would name the executable's resources).
  if (id < 0 || library == nullptr) return 0;
  std::vector<WCHAR> buffer(kStringBuffer);
  int length = 0;
  while (true) {
    const int size = static_cast<int>(buffer.size());
    length = LoadStringW(library, static_cast<UINT>(id), buffer.data(), size);
    // A string that fills the buffer may have been cut: read it again into
    // a larger one.
    if (length < size - 1 || size >= kLongestString) break;
    buffer.assign(buffer.size() * 2, 0);
  }
  // 0 from LoadStringW means there is no such string, and out stays empty.
  if (length <= 0) return 0;
  if (out != nullptr) *out = RWWString(buffer.data(), static_cast<size_t>(length));
  return length;
}

int ReadDlgItemNumber(HWND dialog, int controlId, int limit, int64_t* out) {
  if (out == nullptr || limit <= 0) return 0;
  // One slot more than limit holds the terminator, so GetDlgItemTextW copies at most limit
  // characters.
  std::vector<WCHAR> buffer(static_cast<size_t>(limit) + 1, 0);
  const UINT length = GetDlgItemTextW(dialog, controlId, buffer.data(), limit + 1);
  UINT i = 0;
  while (i < length && buffer[i] == u' ') ++i;
  int64_t value = 0;
  UINT digits = 0;
  // Only digits right after the leading blanks count, and signs are not accepted. For example, "
  // 42mm" reads 42.
  for (; i < length && buffer[i] >= u'0' && buffer[i] <= u'9'; ++i, ++digits) {
    // Clamping at each step keeps value at or below 999999999, so value * 10 always fits:
    // "12345678901" reads 999999999.
    value = std::min<int64_t>(value * 10 + (buffer[i] - u'0'), 999999999);
  }
  // With no digits, *out is left untouched.
  if (digits == 0) return 0;
  *out = value;
  return 1;
}

void SetDlgItemTextIfChanged(HWND dialog, int controlId, LPCWSTR text) {
  HWND control = GetDlgItem(dialog, controlId);
  if (control == nullptr) return;
  // A null text counts as empty, so the control is cleared unless it is empty already.
  const std::u16string wanted = text != nullptr ? std::u16string(text) : std::u16string();
  // Room for one character more than the new text: a longer current text
  // reads longer and so never passes for equal.
  std::vector<WCHAR> current(wanted.size() + 2, 0);
  const int length = GetWindowTextW(control, current.data(), static_cast<int>(current.size()));
  // Lengths are compared first, then the characters exactly, with case and spaces counting.
  if (length >= 0 && static_cast<size_t>(length) == wanted.size() &&
      std::u16string(current.data(), static_cast<size_t>(length)) == wanted) {
    return;
  }
  SetWindowTextW(control, wanted.c_str());
}

int UIMessageBox(HWND owner, const RWWString& text, const RWWString& caption, int flags) {
  HINSTANCE library = GetUIResourceInstance();
  if (library != nullptr) {
    // The translation comes from the library's version resource. A library outside the range keeps
    // the caller's flags unchanged.
    const GVersionInfo version(library);
    const auto translation = static_cast<uint32_t>(version.GetTranslation());
    if (translation > kRightToLeftAbove && translation < kRightToLeftBelow) flags |= kRightToLeftFlags;
  }
  // The texts may carry names from outside (printer-reported media, user
  // input); a 0 inside one would cut the rest of the message off.
  auto shown = [](const RWWString& s) {
    std::u16string out(s.Data() != nullptr ? s.Data() : u"", s.Length());
    for (char16_t& c : out) {
      if (c == 0) c = u' ';
    }
    return out;
  };
  const std::u16string boxText = shown(text);
  const std::u16string boxCaption = shown(caption);
  // The texts go to MessageBoxW as plain strings, so nothing in them is read as a format.
  return MessageBoxW(owner, boxText.c_str(), boxCaption.c_str(), static_cast<UINT>(flags));
}

int IsRestrictedPaper(int16_t paperId) {
  // The range is inclusive, so 8 and 16 both count.
  if (paperId >= 8 && paperId <= 16) return 1;
  switch (paperId) {
    case 50:
    case 52:
    case 59:
    case 60:
    case 73:
      return 1;
    default:
      return 0;
  }
}

void ResolveCustomPaperId(int* paperId, GUISession* session) {
  // Null arguments and ids below kFirstCustomPaper leave *paperId unchanged.
  if (paperId == nullptr || session == nullptr || *paperId < GPaperIds::kFirstCustomPaper) return;
  // The custom size with that id in the settings' custom-paper list.
  GEnumAttribute* customs = session->GetSettingsView().FindCustomPaperList();
  if (customs == nullptr) return;
  const GCustomMediaSize* custom = nullptr;
  {
    // The iterator is released at the end of this block. custom points at the list's entry, not at
    // the iterator.
    std::unique_ptr<MPersistentIterator> it(customs->CreateIterator());
    while (it != nullptr && it->Advance() != 0) {
      auto* entry = dynamic_cast<GCustomMediaSize*>(it->Current());
      // The first custom size with the id wins.
      if (entry != nullptr && entry->GetPaperId() == *paperId) {
        custom = entry;
        break;
      }
    }
  }
  if (custom == nullptr) return;
  GResourceMappingList* mappings = session->GetPaperMappingList();
  if (mappings == nullptr) return;
  const RWCString& name = custom->GetName();
  std::unique_ptr<MPersistentIterator> it(mappings->CreateIterator());
  while (it != nullptr && it->Advance() != 0) {
    auto* mapping = dynamic_cast<GResourceMapping*>(it->Current());
    if (mapping == nullptr || mapping->GetResourceId() == GResourceMapping::kNoResource) continue;
    RWWString display;
    // A string that cannot be loaded skips the mapping. With no library loaded, nothing matches
    // and the id stays unchanged.
    if (LoadUIString(mapping->GetResourceId(), &display) == 0) continue;
    // A missing display name matches nothing, not an unnamed custom size.
    RWCString narrow;
    ToNarrowString(display, narrow);
    if (narrow.IsEmpty()) continue;
    // The match is byte for byte with equal lengths, so case counts: "Letter" does not match
    // "letter".
    if (narrow.Length() == name.Length() && std::char_traits<char>::compare(narrow.Data(), name.Data(), name.Length()) == 0) {
      *paperId = mapping->GetDeviceCode();
      return;
    }
  }
}

// A failed load leaves text empty, and the character count is dropped.
RWWString LoadedUIString(int id) {
  RWWString text;
  LoadUIString(id, &text);
  return text;
}

bool SameUIText(const RWWString& a, const RWWString& b) { return a.Length() == b.Length() && a.Compare(b, 0) == 0; }

RWWString UpperCaseText(const RWWString& text) {
  std::u16string out(text.Data() != nullptr ? text.Data() : u"", text.Length());
  for (char16_t& c : out) {
    // Only ASCII a-z change; other letters, such as "é", stay as they are.
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return RWWString(out.c_str(), out.size());
}

RWWString GetDlgItemTextLimited(HWND dialog, int controlId, int limit) {
  if (limit <= 0) return RWWString();
  std::vector<WCHAR> buffer(static_cast<size_t>(limit) + 1, 0);
  const UINT n = GetDlgItemTextW(dialog, controlId, buffer.data(), limit + 1);
  // The count from GetDlgItemTextW is clamped to limit before the string is built.
  return RWWString(buffer.data(), std::min<size_t>(n, static_cast<size_t>(limit)));
}

void SetDlgItemTextIfChanged(HWND dialog, int controlId, const RWWString& text) {
  // This copy gives the LPCWSTR overload a null-terminated text. That overload reads only up to
  // the first zero, so any characters after an embedded zero are not set.
  const std::u16string copy(text.Data() != nullptr ? text.Data() : u"", text.Length());
  SetDlgItemTextIfChanged(dialog, controlId, copy.c_str());
}
