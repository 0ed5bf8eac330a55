// GAnsiText: the print path's narrow setting texts (a watermark's text and
// face name, the job's default name) read as the characters they stand for.
// The settings keep such texts in the ANSI code page (1252 unless the
// machine says otherwise), where the bytes 0x80-0x9F are letters and signs
// (the euro sign, low quotes, S and Z with caron...): widened byte by byte
// they would become control characters that no face draws.
#pragma once

#include <cstddef>

#include "rw/RWCString.h"
#include "rw/RWWString.h"

namespace GAnsiText {

// The count bytes as wide text under the ANSI code page; a byte the code
// page does not define becomes U+FFFD. Empty for no bytes.
RWWString Widen(const char* bytes, size_t count);
inline RWWString Widen(const RWCString& text) { return Widen(text.Data(), text.Length()); }

}  // namespace GAnsiText
