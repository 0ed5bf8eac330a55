/*
 * Builds PJL text by appending to a caller's RWCString. The value helpers check, cut and convert
 * texts from outside before they enter a line. The line methods compose each line from
 * PjlStringTable's fragments and end it with CR LF, all through Append, which only adds bytes
 * after what text_ already holds. The quoted, printable-line and language-name methods apply their
 * checks themselves: a quoted value that fails is written as empty quotes, and a printable line or
 * language name that fails writes nothing.
 */
#include "pdl/GPjlLineWriter.h"

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>

#include "win32/CodePage.h"

// Indexed by GPjlString, so the order of these texts must match that enum's values; each text is
// looked up only by its number.
const char* const PjlStringTable[kPjlStringCount] = {
    "\x1b%-12345X",
    "\r\n",
    "@PJL ",
    "@PJL COMMENT ",
    "@PJL ENTER LANGUAGE=",
    "EOJ NAME=\"",
    "JOB NAME=\"",
    "SET ",
    "\"",
    "@PJL SET JOBATTR=",
    "@PJL USAGE",
    "@PJL SET STRINGCODESET=",
    "UTF8",
    "@PJL SET PRINTQUALITY=",
    "DMINFO ASCIIHEX=",
    "0400040101020D10100115",
};

// ---- Values ----

bool GPjlLineWriter::IsQuotable(const RWCString& text) {
  for (size_t i = 0; i < text.Length(); ++i) {
    const auto byte = static_cast<unsigned char>(text.Data()[i]);
    // The tab is the one control byte let through, since a quote would close the value early and
    // CR or LF would end the line; "a\tb" passes, while a text holding a quote fails at it.
    if ((byte < 32 && byte != 9) || byte == '"') return false;
  }
  return true;
}

RWCString GPjlLineWriter::QuotedValue(const RWCString& text) {
  // A failing text is replaced as a whole, not cleaned: a 40-byte name with one LF becomes the
  // empty text, so the caller's line carries empty quotes.
  if (!IsQuotable(text)) return RWCString();
  if (text.Length() <= kMaxQuotedLength) return text;
  // Cut by bytes, not characters: a 100-byte text keeps its bytes 0 to 79.
  return RWCString(text.Data(), kMaxQuotedLength);
}

bool GPjlLineWriter::IsPrintableLine(const RWCString& text) {
  for (size_t i = 0; i < text.Length(); ++i) {
    const auto byte = static_cast<unsigned char>(text.Data()[i]);
    // Unlike IsQuotable, DEL (127) fails here too.
    if ((byte < 32 && byte != 9) || byte == 127 || byte == '"') return false;
  }
  return true;
}

bool GPjlLineWriter::IsLanguageName(const RWCString& text) {
  if (text.Length() == 0) return false;
  for (size_t i = 0; i < text.Length(); ++i) {
    const auto byte = static_cast<unsigned char>(text.Data()[i]);
    // The test on 32 rejects both the space and the tab, so "PCL XL" and "PCL=" fail while "PCLXL"
    // passes; the empty name already failed above.
    if (byte <= 32 || byte >= 127 || byte == '"' || byte == '=') return false;
  }
  return true;
}

uint16_t GPjlLineWriter::Crc16(const RWCString& text) {
  uint16_t crc = 0;
  // Only the first 99 bytes count, so two texts that differ only after byte 99 get the same
  // checksum.
  const size_t count = text.Length() < 99 ? text.Length() : 99;
  for (size_t i = 0; i < count; ++i) {
    crc ^= static_cast<unsigned char>(text.Data()[i]);
    // Each byte is folded in low bit first: when the low bit is set, it shifts out and the
    // polynomial is XORed in.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  // The empty text leaves crc at 0 and so yields 0xFFFF, as does any text whose CRC comes out 0.
  return crc == 0 ? 0xFFFF : crc;
}

RWCString GPjlLineWriter::HexDigits(const RWCString& text) {
  RWCString out;
  GPjlLineWriter writer(out);
  // Room for two hex digits and the terminating null, the most a seven-bit value needs.
  char digits[4];
  for (size_t i = 0; i < text.Length(); ++i) {
    // The high bit is dropped before formatting, so 0xC1 and 0x41 both give "41"; %x pads nothing,
    // so a tab gives "9".
    const unsigned low = static_cast<unsigned char>(text.Data()[i]) & 0x7Fu;
    std::snprintf(digits, sizeof digits, "%x", low);
    writer.Append(digits);
  }
  return out;
}

namespace {
// The bytes ToUtf8 reads: enough for its characters in any code page (a
// character takes at most four bytes), however long the text.
constexpr size_t kReadBytes = GPjlLineWriter::kMaxUtf8Characters * 4;
}  // namespace

RWCString GPjlLineWriter::ToUtf8(const RWCString& text) {
  // The text is read in the ANSI code page (1252 unless the machine says
  // otherwise), as every other narrow text of a job: byte 0x80 is the euro
  // sign there, not the control character of the same value.
  std::u16string wide;
  // At most kReadBytes (16 × 4 = 64) bytes are converted, however long the text.
  const int length = static_cast<int>(text.Length() < kReadBytes ? text.Length() : kReadBytes);
  if (length > 0) {
    // The first call, without a buffer, returns the UTF-16 length; the second fills the buffer. A
    // failure there returns 0 and leaves wide empty, so the result is the empty text.
    const int needed = MultiByteToWideChar(CP_ACP, 0, text.Data(), length, nullptr, 0);
    if (needed > 0) {
      wide.resize(static_cast<size_t>(needed));
      const int written = MultiByteToWideChar(CP_ACP, 0, text.Data(), length, wide.data(), needed);
      wide.resize(written > 0 ? static_cast<size_t>(written) : 0);
    }
  }
  RWCString out;
  size_t characters = 0;
  // characters counts code points, so a surrogate pair, consumed by the ++i inside, uses only one
  // of the 16.
  for (size_t i = 0; i < wide.size() && characters < kMaxUtf8Characters; ++i, ++characters) {
    uint32_t c = static_cast<uint16_t>(wide[i]);
    // A surrogate pair is one character of four bytes; a lone surrogate
    // has no UTF-8 form and becomes U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint16_t>(wide[++i]) - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    char bytes[4];
    size_t n = 0;
    // Example: U+00E9 takes the two-byte branch and gives C3 A9; the euro sign U+20AC takes three
    // bytes, E2 82 AC.
    if (c < 0x80) {
      bytes[n++] = static_cast<char>(c);
    } else if (c < 0x800) {
      bytes[n++] = static_cast<char>(0xC0 | (c >> 6));
      bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      bytes[n++] = static_cast<char>(0xE0 | (c >> 12));
      bytes[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      bytes[n++] = static_cast<char>(0xF0 | (c >> 18));
      bytes[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      bytes[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes[n++] = static_cast<char>(0x80 | (c & 0x3F));
    }
    // A zero-length range replaced at the end appends the n bytes.
    out.ReplaceRange(out.Length(), 0, bytes, n);
  }
  return out;
}

// ---- Lines ----

void GPjlLineWriter::Append(const char* text) { text_.ReplaceRange(text_.Length(), 0, text, std::strlen(text)); }

// Uses Length rather than a null terminator, so bytes after an embedded null are kept.
void GPjlLineWriter::Append(const RWCString& text) { text_.ReplaceRange(text_.Length(), 0, text.Data(), text.Length()); }

void GPjlLineWriter::AppendUel() { Append(PjlStringTable[kPjlUel]); }

void GPjlLineWriter::AppendJobLine(const RWCString& jobName) { AppendNameLine(kPjlJobName, jobName); }

void GPjlLineWriter::AppendEojLine(const RWCString& jobName) { AppendNameLine(kPjlEojName, jobName); }

// The text is written unchecked, as AppendRow passes texts built from the settings table's own
// strings.
void GPjlLineWriter::AppendSetLine(const char* text) {
  AppendSetStart();
  Append(text);
  Append(PjlStringTable[kPjlNewLine]);
}

void GPjlLineWriter::AppendSetWord(const char* key, const char* word) {
  AppendSetStart();
  Append(key);
  AppendQuotedEnd(RWCString(word));
}

void GPjlLineWriter::AppendSetQuoted(const char* key, const RWCString& value) {
  AppendSetStart();
  Append(key);
  AppendQuotedEnd(QuotedValue(value));
}

void GPjlLineWriter::AppendQuotedLine(const char* prefix, const RWCString& value) {
  Append(prefix);
  AppendQuotedEnd(QuotedValue(value));
}

void GPjlLineWriter::AppendJobAttribute(const char* key, const RWCString& value) {
  RWCString attribute(key);
  // The key and the checked value are joined first, so one pair of quotes holds both, key first;
  // the key itself is not checked.
  GPjlLineWriter(attribute).Append(QuotedValue(value));
  Append(PjlStringTable[kPjlSetJobAttr]);
  AppendQuotedEnd(attribute);
}

void GPjlLineWriter::AppendPrintableLine(const RWCString& text) {
  if (!IsPrintableLine(text)) return;
  Append(text);
  Append(PjlStringTable[kPjlNewLine]);
}

void GPjlLineWriter::AppendTrustedLines(const RWCString& block) {
  const char* data = block.Data();
  const size_t length = block.Length();
  size_t start = 0;
  while (start < length) {
    size_t end = start;
    bool escape = false;
    while (end < length && data[end] != '\r' && data[end] != '\n') escape |= data[end++] == '\x1b';
    // CR LF leaves an empty line between its two bytes, which is skipped here; example:
    // "A\r\nB\x1bC\nD" writes only "A" and "D", each with CR LF.
    if (end > start && !escape) {
      text_.ReplaceRange(text_.Length(), 0, data + start, end - start);
      Append(PjlStringTable[kPjlNewLine]);
    }
    // Steps over the one line-end byte; text after the last line end is still written as a line.
    start = end + 1;
  }
}

void GPjlLineWriter::AppendEnterLanguage(const RWCString& language) {
  if (!IsLanguageName(language)) return;
  Append(PjlStringTable[kPjlEnterLanguage]);
  Append(language);
  Append(PjlStringTable[kPjlNewLine]);
}

void GPjlLineWriter::AppendSetStart() {
  Append(PjlStringTable[kPjlPrefix]);
  Append(PjlStringTable[kPjlSet]);
}

void GPjlLineWriter::AppendQuotedEnd(const RWCString& text) {
  Append(PjlStringTable[kPjlQuote]);
  Append(text);
  Append(PjlStringTable[kPjlQuote]);
  Append(PjlStringTable[kPjlNewLine]);
}

void GPjlLineWriter::AppendNameLine(GPjlString keyword, const RWCString& name) {
  // The keyword ends with the opening quote.
  Append(PjlStringTable[kPjlPrefix]);
  // Only kPjlJobName and kPjlEojName are passed here.
  Append(PjlStringTable[keyword]);
  // A name that fails IsQuotable gives NAME="" rather than no line.
  Append(QuotedValue(name));
  Append(PjlStringTable[kPjlQuote]);
  Append(PjlStringTable[kPjlNewLine]);
}
