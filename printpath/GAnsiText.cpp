/*
 * Turns ANSI-code-page bytes into wide text with two MultiByteToWideChar calls, the first sizing
 * the buffer and the second filling it; any failure gives an empty string.
 */
#include "printpath/GAnsiText.h"

#include <climits>
#include <string>

#include "win32/CodePage.h"

RWWString GAnsiText::Widen(const char* bytes, size_t count) {
  // The conversion call takes an int length, so a larger count is refused.
  if (bytes == nullptr || count == 0 || count > static_cast<size_t>(INT_MAX)) return RWWString();
  const int length = static_cast<int>(count);
  const int needed = MultiByteToWideChar(CP_ACP, 0, bytes, length, nullptr, 0);
  if (needed <= 0) return RWWString();
  std::u16string wide(static_cast<size_t>(needed), u'\0');
  const int written = MultiByteToWideChar(CP_ACP, 0, bytes, length, reinterpret_cast<LPWSTR>(wide.data()), needed);
  if (written <= 0) return RWWString();
  return RWWString(wide.data(), static_cast<size_t>(written));
}
