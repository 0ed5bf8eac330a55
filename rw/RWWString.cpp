/*
 * Implements a 16-bit wide string over shared block machinery. Narrow text is either widened byte
 * by byte or converted through the runtime's multibyte routines, and two reverse conversions give
 * an RWCString. Comparison, hashing and collation read data_ directly or pass it to runtime wide
 * routines, while every text-editing helper routes through ReplaceRange with a length from
 * TextLength. Persistence writes a 32-bit length followed by the characters in chunks of at most
 * kChunk, and restores through RestoreInChunks with a per-chunk reader. The classic-stream readers
 * and writer move each character as two bytes, low byte first, growing through AppendRead and
 * trimming through FinishRead once reading stops.
 */
#include "rw/RWWString.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <memory>
#include <ostream>

#include "rw/RWBinaryFile.h"
#include "rw/RWCString.h"
#include "rw/RWError.h"
#include "rw/RWGrowCapacity.h"
#include "rw/RWStringBlockImp.h"
#include "rw/RWVirtualStream.h"
#include "win32/CRuntime.h"

namespace {

// The multibyte conversion works in a local area for texts below this many
// bytes and in a heap area of count + 1 characters otherwise.
constexpr size_t kLocalWorkArea = 64;

// The 27-bit right shift carries the top five bits round to the low end, so 0x80000000 becomes
// 0x10.
uint32_t WideRotl5(uint32_t h) { return (h << 5) | (h >> 27); }

// Gives namespace code the trait's length, where a null text counts as 0 characters.
size_t TextLength(const WCHAR* text) { return RWWStringTraits::TextLength(text); }

}  // namespace

// ---- What the shared block machinery uses ----

size_t RWWStringTraits::TextLength(const WCHAR* text) { return text ? crt::wcslen(text) : 0; }
WCHAR RWWStringTraits::Lower(WCHAR c) { return crt::towlower(c); }
WCHAR RWWStringTraits::Upper(WCHAR c) { return crt::towupper(c); }
const WCHAR* RWWStringTraits::FindFirst(const WCHAR* text, WCHAR c) { return crt::wcschr(text, c); }
const WCHAR* RWWStringTraits::FindLast(const WCHAR* text, WCHAR c) { return crt::wcsrchr(text, c); }
const WCHAR* RWWStringTraits::FindAnyOf(const WCHAR* text, const WCHAR* set) { return crt::wcspbrk(text, set); }

// ---- Construction from narrow text ----

WCHAR* RWWString::Widen(const char* chars, size_t count) {
  // A null pointer with any count yields an empty block, so the loop never reads through it.
  if (!chars) count = 0;
  WCHAR* data = NewBlock(count, count);
  // Each byte is zero-extended, so byte 0xE9 becomes character 0x00E9, not 0xFFE9.
  for (size_t i = 0; i < count; ++i) data[i] = static_cast<unsigned char>(chars[i]);
  return data;
}

WCHAR* RWWString::FromMultibyte(const char* chars, size_t count) {
  if (!chars) count = 0;
  // The work area holds one 16-bit character per byte and the terminator's
  // room: no code page gives more characters than bytes.
  WCHAR local[kLocalWorkArea];
  std::unique_ptr<WCHAR[]> heap;
  WCHAR* work = local;
  size_t room = kLocalWorkArea;
  // A count of 63 uses the 64-slot local area with one slot left for the terminator, while a count
  // of exactly 64 goes to the heap with room 65.
  if (count >= kLocalWorkArea) {
    room = AddLengths(count, 1);
    heap.reset(new WCHAR[room]);
    work = heap.get();
  }
  // Bounded by the bytes read, not by the characters written: a count below
  // the text's length stops the conversion there.
  size_t m = count ? crt::mbstowcs_n(work, room, chars, count) : 0;
  if (m == static_cast<size_t>(-1)) m = 0;  // not a valid multibyte text
  // m counts converted characters, not bytes, so the block fits the wide result; an invalid text
  // leaves it empty.
  WCHAR* data = NewBlock(m, m);
  if (m) std::memcpy(data, work, m * sizeof(WCHAR));
  return data;
}

// A null text gives length 0, which Widen turns into an empty string.
RWWString::RWWString(const char* text) : RWStringBlock(AdoptBlock(), Widen(text, text ? std::strlen(text) : 0)) {}
RWWString::RWWString(const char* chars, size_t count) : RWStringBlock(AdoptBlock(), Widen(chars, count)) {}
// The single byte is widened like any other, so '\xE9' gives the one-character string 0x00E9.
RWWString::RWWString(char c) : RWStringBlock(AdoptBlock(), Widen(&c, 1)) {}
// Uses the stored length, so embedded zero bytes are widened too rather than ending the text.
RWWString::RWWString(const RWCString& s) : RWStringBlock(AdoptBlock(), Widen(s.Data(), s.Length())) {}

// The tag routes the text through FromMultibyte instead of byte widening.
RWWString::RWWString(const char* text, RWMultibyteTag)
    : RWStringBlock(AdoptBlock(), FromMultibyte(text, text ? std::strlen(text) : 0)) {}
RWWString::RWWString(const char* chars, size_t count, RWMultibyteTag)
    : RWStringBlock(AdoptBlock(), FromMultibyte(chars, count)) {}
RWWString::RWWString(const RWCString& s, RWMultibyteTag)
    : RWStringBlock(AdoptBlock(), FromMultibyte(s.Data(), s.Length())) {}

// Lengths are compared first; memcmp is skipped for two empty strings.
bool operator==(const RWWString& a, const RWWString& b) {
  const size_t n = a.Length();
  return n == b.Length() && (n == 0 || std::memcmp(a.Data(), b.Data(), n * sizeof(WCHAR)) == 0);
}

bool operator==(const RWWString& a, const WCHAR* b) { return RWWString::EqualsText(a, b); }

// ---- Reading and searching ----

size_t RWWString::FindPatternText(const WCHAR* pattern, size_t start, int ignoreCase) const {
  // A null pattern reaches FindPattern as an empty one, because TextLength gives 0.
  return FindPattern(pattern, TextLength(pattern), start, ignoreCase);
}

bool RWWString::Contains(const WCHAR* pattern, int ignoreCase) const {
  return FindPattern(pattern, TextLength(pattern), 0, ignoreCase) != RW_NPOS;
}

// The case-insensitive order follows towlower values. The case-sensitive order follows the byte
// images, so 0x0102 against 0x0201 is decided by low bytes 0x02 and 0x01 and gives 1, although
// 0x0102 is the smaller number.
int RWWString::Compare(const RWWString& other, int ignoreCase) const {
  size_t mine = Length(), theirs = other.Length();
  size_t n = std::min(mine, theirs);
  for (size_t i = 0; i < n; ++i) {
    WCHAR a = data_[i], b = other.data_[i];
    if (a == b) continue;
    if (ignoreCase) {
      a = crt::towlower(a);
      b = crt::towlower(b);
      if (a != b) return a > b ? 1 : -1;
      continue;
    }
    // The byte images are compared as memcmp would: low byte first.
    int lowA = a & 0xFF, lowB = b & 0xFF;
    if (lowA != lowB) return lowA - lowB;
    // Only reached when the low bytes match, so the high bytes differ; the result is their
    // difference, not just 1 or -1.
    return (a >> 8) - (b >> 8);
  }
  // With a common prefix, the shorter string orders first.
  return mine == theirs ? 0 : (mine > theirs ? 1 : -1);
}

// Reads text up to its terminator, so text must not be null. Unlike Compare, the case-sensitive
// order here is by whole 16-bit value; a longer text gives -1 once this string runs out.
int RWWString::CompareText(const WCHAR* text, int ignoreCase) const {
  size_t length = Length();
  size_t i = 0;
  for (; text[i]; ++i) {
    if (i >= length) return -1;
    WCHAR a = ignoreCase ? crt::towlower(data_[i]) : data_[i];
    WCHAR b = ignoreCase ? crt::towlower(text[i]) : text[i];
    if (a != b) return a > b ? 1 : -1;
  }
  return i < length ? 1 : 0;
}

// Seeds with the length. For L"ab": rotl5(2) is 0x40, and 0x40 ^ (0x61 | 0x62 << 16) gives
// 0x00620021.
uint32_t RWWString::Hash() const {
  size_t length = Length();
  uint32_t h = static_cast<uint32_t>(length);
  // Pairs of characters as little-endian 32-bit words, the first in the low half.
  size_t words = length / 2;
  for (size_t w = 0; w < words; ++w)
    h = WideRotl5(h) ^ (uint32_t(data_[2 * w]) | uint32_t(data_[2 * w + 1]) << 16);
  // An odd last character is mixed in alone, in the low half.
  if (length % 2) h = WideRotl5(h) ^ uint32_t(data_[length - 1]);
  return h;
}

int RWWString::Collate(const WCHAR* text) const { return crt::wcscoll(data_, text); }

// wcsxfrm is first asked for the needed length with a null buffer, then fills a key of that length
// plus the terminator.
RWWString RWWString::CollationKey(const RWWString& s) {
  size_t k = AddLengths(crt::wcsxfrm(nullptr, s.data_, 0), 1);
  RWWString key(WCHAR(0), k);
  size_t n = crt::wcsxfrm(key.data_, s.data_, k);
  // wcsxfrm reports the full needed length, so only a result below k means the whole key fit; any
  // other result gives an empty string.
  if (n < k) return key;
  return RWWString();
}

// ---- Conversion to narrow text ----

RWCString RWWString::ToMultibyte() const {
  // Allows the worst case of mb_cur_max bytes per character (at least 1) plus a terminator; 10
  // characters at a maximum of 3 give 31 bytes.
  size_t size = AddLengths(Length() * static_cast<size_t>(std::max(crt::mb_cur_max(), 1)), 1);
  std::unique_ptr<char[]> buffer(new char[size]);
  // wcstombs stops at data_'s first zero, so characters after an embedded zero are not converted.
  size_t n = crt::wcstombs(buffer.get(), data_, size);
  buffer[n < size ? n : 0] = 0;  // (size_t)-1: no multibyte form, an empty text
  return RWCString(buffer.get());
}

// Keeps each character's low byte only, so 0x20AC becomes 0xAC. Because the length is passed, zero
// bytes survive and the buffer's last slot is never used.
RWCString RWWString::NarrowAscii() const {
  size_t length = Length();
  std::unique_ptr<char[]> buffer(new char[length + 1]);
  for (size_t i = 0; i < length; ++i) buffer[i] = static_cast<char>(data_[i] & 0xFF);
  return RWCString(buffer.get(), length);
}

// ---- Writing ----

RWWString& RWWString::AppendText(const WCHAR* text) { return ReplaceRange(Length(), 0, text, TextLength(text)); }

// An empty or null text inserts nothing, since its length is 0.
RWWString& RWWString::PrependText(const WCHAR* text) { return ReplaceRange(0, 0, text, TextLength(text)); }

// The position is passed unchanged, unlike ReplaceText, which clamps it.
RWWString& RWWString::InsertText(size_t position, const WCHAR* text) {
  return ReplaceRange(position, 0, text, TextLength(text));
}

RWWString& RWWString::ReplaceText(size_t position, size_t extent, const WCHAR* text) {
  // A position past the end is clamped to Length(), so the text is appended there.
  return ReplaceRange(std::min(position, Length()), extent, text, TextLength(text));
}

// ---- Case-insensitive comparison of wide C texts ----

int RWWideCompareFoldCase(const WCHAR* a, const WCHAR* b) {
  // Stops at the first terminator in either text and returns 0 there, so "ab" against "abc"
  // compares equal.
  for (; *a && *b; ++a, ++b) {
    // Folds to upper case, unlike the towlower fold of Compare and CompareText.
    WCHAR ua = crt::towupper(*a), ub = crt::towupper(*b);
    if (ua != ub) return ua < ub ? -1 : 1;
  }
  return 0;
}

int RWWideCompareFoldCaseN(const WCHAR* a, const WCHAR* b, size_t n) {
  // Compares at most n characters and also stops at either terminator, so an n of 0 gives 0.
  for (size_t i = 0; i < n && a[i] && b[i]; ++i) {
    WCHAR ua = crt::towupper(a[i]), ub = crt::towupper(b[i]);
    if (ua != ub) return ua < ub ? -1 : 1;
  }
  return 0;
}

// ---- RWWSubString ----

bool RWWSubString::CheckIndex(size_t i) const {
  if (i < extent_) return true;
  // Both values are narrowed to unsigned for the message.
  RWMessageText text(RWToolsMsg_INDEX(), static_cast<unsigned>(std::min(i, RW_NPOS)),
                     static_cast<unsigned>(extent_));
  // If RWRaiseIndexError returns, false sends CharAt to Dummy().
  RWRaiseIndexError(RWIndexError(text));
  return false;
}

WCHAR& RWWSubString::CharAt(size_t i) {
  // A bad index or an out-of-range substring gives the Dummy() character instead of touching the
  // string.
  if (!CheckIndex(i) || !InRange()) return Dummy();
  return CharAtUnchecked(i);
}

// ---- Persistence ----

bool RWWString::SaveToFile(RWBinaryFile& file) const {
  const size_t length = Length();
  // Any failed write returns false at once, leaving a partial record in the file.
  if (!file.WriteUInt(static_cast<uint32_t>(length))) return false;
  int16_t chunk[kChunk];
  for (size_t done = 0; done < length;) {
    const size_t now = std::min(length - done, kChunk);
    // The bits are kept, so 0xFFFF is written as -1.
    for (size_t i = 0; i < now; ++i) chunk[i] = static_cast<int16_t>(data_[done + i]);
    if (!file.WriteShorts(chunk, now)) return false;
    done += now;
  }
  return true;
}

void RWWString::SaveTo(RWVirtualOutStream& stream) const {
  const size_t length = Length();
  // Same layout as SaveToFile, written as unsigned shorts, with no result returned.
  stream.PutUInt(static_cast<uint32_t>(length));
  uint16_t chunk[kChunk];
  for (size_t done = 0; done < length;) {
    const size_t now = std::min(length - done, kChunk);
    for (size_t i = 0; i < now; ++i) chunk[i] = data_[done + i];
    stream.PutUShorts(chunk, static_cast<unsigned>(now));
    done += now;
  }
}

bool RWWString::RestoreFromFile(RWBinaryFile& file) {
  uint32_t n;
  if (!file.ReadUInt(n)) return false;
  return RestoreInChunks(*this, n, [&file](WCHAR* chunk, size_t count) {
    int16_t stored[kChunk];
    if (!file.ReadShorts(stored, count)) return false;
    // Casting through uint16_t undoes the signed save, so -1 reads back as 0xFFFF.
    for (size_t i = 0; i < count; ++i) chunk[i] = static_cast<WCHAR>(static_cast<uint16_t>(stored[i]));
    return true;
  });
}

void RWWString::RestoreFrom(RWVirtualInStream& stream) {
  // A restore that does not complete leaves the stream failed as well as
  // the string unchanged: a text stream cut inside a number is only at its
  // end, yet what was read of the number is not the stored value.
  uint32_t n = 0;
  stream.GetUInt(n);
  // Good() is checked first, so a failed length read never starts the chunk loop.
  const bool whole = stream.Good() && RestoreInChunks(*this, n, [&stream](WCHAR* chunk, size_t count) {
    uint16_t stored[kChunk];
    stream.GetUShorts(stored, static_cast<unsigned>(count));
    if (!stream.Good()) return false;
    for (size_t i = 0; i < count; ++i) chunk[i] = stored[i];
    return true;
  });
  if (!whole) stream.SetState(RW_STREAM_FAIL);
}

// ---- Text on the classic streams ----

namespace {

// One character: two bytes, low byte first. A stream whose state is not
// good gives nothing; fewer than two bytes set the fail bit.
bool GetWideChar(std::istream& stream, WCHAR& c) {
  if (!stream.good()) return false;
  std::streambuf* buffer = stream.rdbuf();
  if (!buffer) {
    stream.setstate(std::ios_base::badbit);
    return false;
  }
  char bytes[2];
  if (buffer->sgetn(bytes, 2) != 2) {
    stream.setstate(std::ios_base::failbit);
    return false;
  }
  // Bytes 0x41, 0x00 give 0x0041. Each byte is made unsigned first, so a high low byte does not
  // sign-extend into the top half.
  c = static_cast<WCHAR>(static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8);
  return true;
}

// The first character that is not wide white space.
bool SkipWideWhite(std::istream& stream, WCHAR& c) {
  while (GetWideChar(stream, c))
    if (!crt::iswspace(c)) return true;
  return false;
}

// Writes the low byte first, matching GetWideChar; a short write sets failbit, which ends the
// callers' loops.
bool PutWideChar(std::ostream& stream, WCHAR c) {
  if (!stream.good()) return false;
  const char bytes[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  if (stream.rdbuf()->sputn(bytes, 2) != 2) {
    stream.setstate(std::ios_base::failbit);
    return false;
  }
  return true;
}

// The line, string and whole-stream readers' growth: 16 characters below 16,
// else double.
size_t GrowDoubling(size_t capacity) {
  return RWGrowCapacity(static_cast<uint32_t>(capacity), sizeof(WCHAR));
}

}  // namespace

// Grows only when full. A grow function that gives no more than length makes this return false,
// which each reader turns into failbit.
bool RWWString::AppendRead(WCHAR c, size_t (*grow)(size_t)) {
  const size_t length = Length();
  if (length == Capacity()) {
    const size_t capacity = grow(Capacity());
    if (capacity <= length) return false;
    SetCapacity(capacity);
  }
  data_[length] = c;
  data_[length + 1] = 0;
  // The block's length is updated after each character, keeping data_ terminated throughout the
  // read.
  Block()->length = static_cast<uint32_t>(length + 1);
  return true;
}

void RWWString::FinishRead() {
  // Terminates even an empty read, then shrinks to the rounded length when the spare room exceeds
  // MaxWaste().
  data_[Length()] = 0;
  if (Capacity() - Length() > MaxWaste()) SetCapacity(RoundCapacity(Length()));
}

size_t RWWString::GrowByIncrement(size_t capacity) {
  // An increment of 0 counts as 1. Growth stops at kMaxLength, after which AppendRead fails.
  const size_t increment = std::max<size_t>(ResizeIncrement(), 1);
  return capacity <= kMaxLength - increment ? capacity + increment : kMaxLength;
}

std::istream& RWWString::ReadToDelimiter(std::istream& stream, WCHAR delimiter, bool skipWhite) {
  ClearWithCapacity(15);
  WCHAR c = 0;
  // iswspace counts 0x000A as white space, so ReadLine with skipWhite also passes over empty
  // lines.
  bool got = skipWhite ? SkipWideWhite(stream, c) : GetWideChar(stream, c);
  // The delimiter is consumed but not stored. End of input also ends the text, with failbit set by
  // GetWideChar.
  while (got && c != delimiter) {
    if (!AppendRead(c, GrowDoubling)) {
      stream.setstate(std::ios_base::failbit);
      break;
    }
    got = GetWideChar(stream, c);
  }
  FinishRead();
  return stream;
}

std::istream& RWWString::ReadLine(std::istream& stream, bool skipWhite) {
  return ReadToDelimiter(stream, 0x000A, skipWhite);
}

// Reads up to a zero character, without skipping white space.
std::istream& RWWString::ReadString(std::istream& stream) { return ReadToDelimiter(stream, 0, false); }

std::istream& RWWString::ReadToken(std::istream& stream) {
  ClearWithCapacity(15);
  WCHAR c = 0;
  bool got = SkipWideWhite(stream, c);
  // width(0) also resets the width, so it applies to this token only; a width of 5 stops after 5
  // characters and leaves the rest unread.
  const std::streamsize width = stream.width(0);
  const size_t limit = width > 0 ? static_cast<size_t>(width) : 0;
  while (got && !crt::iswspace(c)) {
    // Tokens grow in ResizeIncrement steps, not by doubling.
    if (!AppendRead(c, GrowByIncrement)) {
      stream.setstate(std::ios_base::failbit);
      break;
    }
    if (limit && Length() >= limit) break;
    got = GetWideChar(stream, c);
  }
  FinishRead();
  return stream;
}

std::istream& RWWString::ReadAll(std::istream& stream) {
  ClearWithCapacity(15);
  WCHAR c = 0;
  // Ends only when a read fails, so the stream is left with failbit or badbit set.
  while (GetWideChar(stream, c)) {
    if (!AppendRead(c, GrowDoubling)) {
      stream.setstate(std::ios_base::failbit);
      break;
    }
  }
  FinishRead();
  return stream;
}

std::ostream& RWWString::WriteTo(std::ostream& stream) const {
  const std::ostream::sentry ready(stream);
  if (!ready) return stream;
  // The width is reset however it is used; a width of 8 and a length of 5 give 3 fill characters.
  const std::streamsize width = stream.width(0);
  const size_t length = Length();
  const size_t pad = width > 0 && static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
  // The narrow fill is sign-extended, so 0xA0 becomes 0xFFA0, while ' ' stays 0x0020.
  const WCHAR fill = static_cast<WCHAR>(static_cast<int16_t>(static_cast<signed char>(stream.fill())));
  const bool left = (stream.flags() & std::ios_base::left) != 0;
  auto padding = [&] {
    for (size_t i = 0; i < pad && PutWideChar(stream, fill); ++i) {
    }
  };
  // Padding goes before the text unless the left flag is set.
  if (!left) padding();
  // Stops at the first failed write; the padding does the same.
  for (size_t i = 0; i < length && PutWideChar(stream, data_[i]); ++i) {
  }
  if (left) padding();
  return stream;
}

// The block machinery of the wide string.
template class RWStringBlock<RWWStringTraits>;
template class RWStringBlockView<RWWStringTraits>;
