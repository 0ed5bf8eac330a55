#include "model/GStringConversion.h"

#include <string>

#include "win32/CRuntime.h"

int ToWideString(const RWCString& in, RWWString& out) {
  out = RWWString(in, RWMultibyte);
  return 1;
}

RWWString ToWide(const RWCString& in) { return RWWString(in, RWMultibyte); }

int ToNarrowString(const RWWString& in, RWCString& out) {
  // Plain ASCII needs no code page; taking the bytes directly also keeps
  // embedded 0s, where the runtime's conversion would stop.
  if (in.IsAscii()) {
    out = in.NarrowAscii();
    return 1;
  }
  out = in.ToMultibyte();
  // The runtime's conversion gives nothing for a text with a character it
  // cannot hold; a text that starts with a 0 gives nothing either, and
  // holds nothing before it.
  return out.Length() != 0 || in.Length() == 0 || in.Data()[0] == 0 ? 1 : 0;
}

int IsNarrowable(const RWWString& text) {
  RWCString narrow;
  return ToNarrowString(text, narrow);
}

int ToNarrowStringReplacing(const RWWString& in, RWCString& out) {
  if (ToNarrowString(in, out) != 0) return 1;
  // Character by character, up to the first 0 as the runtime's conversion
  // goes; a pair of surrogates is one character.
  std::string kept;
  const WCHAR* text = in.Data();
  const size_t length = in.Length();
  for (size_t i = 0; i < length && text[i] != 0;) {
    const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
                      text[i + 1] <= 0xDFFF;
    const size_t units = pair ? 2 : 1;
    WCHAR one[3] = {text[i], pair ? text[i + 1] : WCHAR(0), 0};
    char bytes[16] = {};
    const size_t n = crt::wcstombs(bytes, one, sizeof bytes - 1);
    if (n == static_cast<size_t>(-1) || n == 0) {
      kept.push_back('?');
    } else {
      kept.append(bytes, n);
    }
    i += units;
  }
  out = RWCString(kept.data(), kept.size());
  return 0;
}
