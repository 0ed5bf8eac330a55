// The definitions of RWStringBlock and RWStringBlockView. Only the sources
// of the two strings include this: each instantiates the templates with its
// own traits (rw/RWCString.cpp the narrow string, rw/RWWString.cpp the wide
// one), so that each string's block state lives in the library once, and
// the block machinery needs neither string's header.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#include "rw/RWCollectable.h"
#include "rw/RWError.h"
#include "rw/RWStringBlock.h"
#include "win32/Types.h"

namespace rw_string_block {

// The per-type state. Each is a variable template over the character type,
// so the narrow and the wide string each have their own.

// The shared empty block: capacity 0, length 0, its count holding the
// block's own permanent hold, so that a release never finds it at 0 and
// frees it.
template <typename Char>
struct EmptyBlock {
  RWStringBlockHeader<Char> header;
  // Holds only the terminator; sizing it by bytes gives each character width the same four bytes
  // after the header.
  Char text[4 / sizeof(Char)];
};
template <typename Char>
constinit EmptyBlock<Char> g_empty = {{0, 0, 0}, {}};
// Release finds a block's header one header before its characters, so the shared empty block must
// keep this same layout.
static_assert(offsetof(EmptyBlock<char>, text) == sizeof(RWStringBlockHeader<char>), "characters follow the header");
static_assert(offsetof(EmptyBlock<WCHAR>, text) == sizeof(RWStringBlockHeader<WCHAR>), "characters follow the header");

// Every count change of one string type's blocks goes under its lock.
template <typename Char>
RWModuleLock g_lock;

// The capacity policy.
template <typename Char>
std::atomic<size_t> g_initialCapacity{15};
template <typename Char>
std::atomic<size_t> g_resizeIncrement{16};
template <typename Char>
std::atomic<size_t> g_maxWaste{15};

template <typename Char>
void CopyChars(Char* to, const Char* from, size_t n) {
  // A zero count skips memcpy, which must not be given a null pointer even for zero bytes;
  // constructors rely on this when they set a null source's count to 0.
  if (n) std::memcpy(to, from, n * sizeof(Char));
}

template <typename Char>
void MoveChars(Char* to, const Char* from, size_t n) {
  if (n) std::memmove(to, from, n * sizeof(Char));
}

template <typename Char>
bool SameChars(const Char* a, const Char* b, size_t n) {
  // An empty range is equal without calling memcmp, so null pointers may be passed with an n of 0.
  return n == 0 || std::memcmp(a, b, n * sizeof(Char)) == 0;
}

// Replaces each of n characters by map (character): a case mapping.
template <typename Char, typename Map>
void MapChars(Char* p, size_t n, Map map) {
  // The cast narrows a result returned as a wider integer back to the character type.
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<Char>(map(p[i]));
}

inline uint32_t BlockRotl5(uint32_t h) { return (h << 5) | (h >> 27); }

// True when [chars, chars + count) and [text, text + length) do not meet.
template <typename Char>
bool OutsideText(const Char* chars, size_t count, const Char* text, size_t length) {
  uintptr_t a = reinterpret_cast<uintptr_t>(chars);
  uintptr_t t = reinterpret_cast<uintptr_t>(text);
  // Compares byte addresses as half-open ranges, so chars starting exactly at text + length counts
  // as outside.
  return a + count * sizeof(Char) <= t || a >= t + length * sizeof(Char);
}

}  // namespace rw_string_block

// ---- Blocks ----

template <typename Traits>
auto RWStringBlock<Traits>::NewBlock(size_t capacity, size_t length) -> Char* {
  if (capacity == 0 && length == 0) {
    // Every user of the empty block takes a hold on it, and its Release gives the hold back, so
    // all empty strings share one block without allocating.
    RWCountedRefIncrement(rw_string_block::g_empty<Char>.header.refs, rw_string_block::g_lock<Char>);
    return rw_string_block::g_empty<Char>.text;
  }
  // One place beyond capacity holds the terminator; capacities above kMaxLength are refused
  // because the header stores them in 32 bits.
  if (capacity > kMaxLength) throw std::bad_alloc();
  void* memory = ::operator new(sizeof(Header) + (capacity + 1) * sizeof(Char));
  Header* block = new (memory) Header{0, static_cast<uint32_t>(capacity), static_cast<uint32_t>(length)};
  // Only the terminator is written here; callers fill the first length characters themselves.
  block->Text()[length] = 0;
  return block->Text();
}

template <typename Traits>
void RWStringBlock<Traits>::Release(Char* data) {
  // Steps back from the characters to the header that NewBlock placed directly before them.
  Header* block = reinterpret_cast<Header*>(data) - 1;
  if (RWCountedRefDecrement(block->refs, rw_string_block::g_lock<Char>) == 0) {
    // The empty block never gets here: its permanent hold keeps it above 0
    // (and it is not the heap's to free, should a count ever go wrong).
    if (block == &rw_string_block::g_empty<Char>.header) return;
    block->~Header();
    ::operator delete(block);
  }
}

template <typename Traits>
bool RWStringBlock<Traits>::IsShared() const {
  uint32_t refs = std::atomic_ref<uint32_t>(Block()->refs).load(std::memory_order_acquire);
  // A fresh block starts at 0, which means one holder, so counts from 1 up to one below the
  // all-ones value read as shared; the unsigned wrap makes the all-ones count read as unshared.
  return refs + 1u > 1u;
}

template <typename Traits>
size_t RWStringBlock<Traits>::AddLengths(size_t a, size_t b) {
  // Checks before adding so that nothing overflows: a b over the limit, or an a larger than the
  // room left after b, throws bad_alloc just as an over-long block would.
  if (b > kMaxLength || a > kMaxLength - b) throw std::bad_alloc();
  return a + b;
}

template <typename Traits>
auto RWStringBlock<Traits>::Dummy() -> Char& {
  thread_local Char dummy;
  // Reset on every call, so a write through an earlier reference is not seen by the next
  // out-of-range read.
  dummy = 0;
  return dummy;
}

// ---- Capacity policy ----

template <typename Traits>
size_t RWStringBlock<Traits>::RoundCapacity(size_t n) {
  size_t initial = rw_string_block::g_initialCapacity<Char>.load(std::memory_order_relaxed);
  // At least 1, so a zero increment cannot divide by zero.
  size_t increment = std::max<size_t>(rw_string_block::g_resizeIncrement<Char>.load(std::memory_order_relaxed), 1);
  if (n <= initial) return initial;
  // Rounds up to whole increments above the initial capacity: with 15 and 16, an n of 40 gives 25
  // / 16 + 1 = 2 steps and a capacity of 47.
  size_t steps = (n - initial) / increment + ((n - initial) % increment != 0);
  // Past kMaxLength the result is n itself, which makes NewBlock throw; otherwise it is
  // kMaxLength.
  if (n > kMaxLength || steps > (kMaxLength - initial) / increment) {
    // Near the 32-bit limit the last step is cut to what a block can hold.
    return std::max(n, kMaxLength);
  }
  return initial + increment * steps;
}

template <typename Traits>
size_t RWStringBlock<Traits>::SetInitialCapacity(size_t n) {
  // exchange returns the previous setting so that a caller can restore it; the new value affects
  // only blocks sized after the change.
  return rw_string_block::g_initialCapacity<Char>.exchange(n);
}

template <typename Traits>
size_t RWStringBlock<Traits>::SetResizeIncrement(size_t n) {
  return rw_string_block::g_resizeIncrement<Char>.exchange(n);
}

template <typename Traits>
size_t RWStringBlock<Traits>::SetMaxWaste(size_t n) {
  return rw_string_block::g_maxWaste<Char>.exchange(n);
}

template <typename Traits>
size_t RWStringBlock<Traits>::ResizeIncrement() {
  return rw_string_block::g_resizeIncrement<Char>.load(std::memory_order_relaxed);
}

template <typename Traits>
size_t RWStringBlock<Traits>::MaxWaste() {
  return rw_string_block::g_maxWaste<Char>.load(std::memory_order_relaxed);
}

// ---- Construction, assignment, destruction ----

template <typename Traits>
RWStringBlock<Traits>::RWStringBlock() : data_(NewBlock(0, 0)) {}

template <typename Traits>
RWStringBlock<Traits>::RWStringBlock(const Char* text) {
  size_t n = Traits::TextLength(text);
  data_ = NewBlock(n, n);
  rw_string_block::CopyChars(data_, text, n);
}

template <typename Traits>
RWStringBlock<Traits>::RWStringBlock(const Char* chars, size_t count) {
  // A null pointer is read as no characters; the block is sized exactly, without RoundCapacity.
  if (!chars) count = 0;
  data_ = NewBlock(count, count);
  rw_string_block::CopyChars(data_, chars, count);
}

template <typename Traits>
RWStringBlock<Traits>::RWStringBlock(Char c) {
  // At least 1, so the one character fits even when the initial capacity is set to 0.
  data_ = NewBlock(std::max<size_t>(rw_string_block::g_initialCapacity<Char>.load(std::memory_order_relaxed), 1), 1);
  data_[0] = c;
}

template <typename Traits>
RWStringBlock<Traits>::RWStringBlock(Char c, size_t count) {
  data_ = NewBlock(count, count);
  std::fill_n(data_, count, c);
}

template <typename Traits>
RWStringBlock<Traits>::RWStringBlock(size_t capacity) : data_(NewBlock(capacity, 0)) {}

template <typename Traits>
RWStringBlock<Traits>::RWStringBlock(const SubString& view) {
  // A null or out-of-range view gives an empty string; in the out-of-range case InRange has
  // already raised its error.
  if (view.IsNull() || !view.InRange()) {
    data_ = NewBlock(rw_string_block::g_initialCapacity<Char>.load(std::memory_order_relaxed), 0);
    return;
  }
  size_t n = view.extent_;
  data_ = NewBlock(RoundCapacity(n), n);
  rw_string_block::CopyChars(data_, view.string_->data_ + view.start_, n);
}

template <typename Traits>
RWStringBlock<Traits>::RWStringBlock(const Char* chars1, size_t count1, const Char* chars2, size_t count2) {
  if (!chars1) count1 = 0;
  if (!chars2) count2 = 0;
  // Null halves count as empty, and the summed length throws bad_alloc on overflow before anything
  // is allocated.
  size_t n = AddLengths(count1, count2);
  data_ = NewBlock(RoundCapacity(n), n);
  rw_string_block::CopyChars(data_, chars1, count1);
  rw_string_block::CopyChars(data_ + count1, chars2, count2);
}

template <typename Traits>
RWStringBlock<Traits>::RWStringBlock(const RWStringBlock& other) : data_(other.data_) {
  // Copying shares the block and only adds a hold; writers unshare it first through MakeUnique or
  // by building a fresh block.
  RWCountedRefIncrement(Block()->refs, rw_string_block::g_lock<Char>);
}

template <typename Traits>
RWStringBlock<Traits>::~RWStringBlock() {
  Release(data_);
}

template <typename Traits>
auto RWStringBlock<Traits>::Assign(const String& other) -> String& {
  // Assigning a string that already shares this block leaves the count alone; otherwise the new
  // hold is taken before the old block is dropped.
  if (data_ != other.data_) {
    RWCountedRefIncrement(other.Block()->refs, rw_string_block::g_lock<Char>);
    Release(data_);
    data_ = other.data_;
  }
  return static_cast<String&>(*this);
}

template <typename Traits>
auto RWStringBlock<Traits>::AssignText(const Char* text) -> String& {
  size_t n = Traits::TextLength(text);
  if (n == 0) {
    // For empty text, a sole holder keeps its block and capacity, while a shared block is swapped
    // for the shared empty block. Any other text goes through ReplaceRange, which copies correctly
    // even when the text lies in this string.
    if (!IsShared()) {
      // One holder: the block stays, emptied in place.
      Block()->length = 0;
      data_[0] = 0;
    } else {
      Char* empty = NewBlock(0, 0);
      Release(data_);
      data_ = empty;
    }
    return static_cast<String&>(*this);
  }
  return ReplaceRange(0, Length(), text, n);
}

template <typename Traits>
auto RWStringBlock<Traits>::operator[](size_t i) const -> Char {
  if (!CheckIndex(i)) return 0;
  return data_[i];
}

// ---- Reading and searching ----

template <typename Traits>
size_t RWStringBlock<Traits>::PositionOf(const Char* p) const {
  // Null results and pointers at or past the end, including one to the terminator, map to RW_NPOS.
  return p && p < data_ + Length() ? static_cast<size_t>(p - data_) : RW_NPOS;
}

template <typename Traits>
size_t RWStringBlock<Traits>::IndexOfChar(Char c) const {
  // strchr also finds the terminator when c is 0; that is not a character.
  return PositionOf(Traits::FindFirst(data_, c));
}

template <typename Traits>
size_t RWStringBlock<Traits>::FindChar(Char c, size_t) const {
  // Searches the counted characters, so a zero inside the string can be found.
  return PositionOf(std::find(Data(), Data() + Length(), c));
}

template <typename Traits>
size_t RWStringBlock<Traits>::IndexOfAnyCharText(const Char* set) const {
  return PositionOf(Traits::FindAnyOf(data_, set));
}

template <typename Traits>
size_t RWStringBlock<Traits>::IndexOfAnyChar(const Char* set, size_t n) const {
  return PositionOf(std::find_first_of(Data(), Data() + Length(), set, set + n));
}

template <typename Traits>
size_t RWStringBlock<Traits>::LastIndexOfChar(Char c) const {
  return PositionOf(Traits::FindLast(data_, c));
}

template <typename Traits>
size_t RWStringBlock<Traits>::FindLastChar(Char c, size_t) const {
  // Scans backward from the end, so the first match it meets is the last one in the string.
  for (size_t i = Length(); i > 0; --i)
    if (data_[i - 1] == c) return i - 1;
  return RW_NPOS;
}

template <typename Traits>
size_t RWStringBlock<Traits>::FindPattern(const Char* pattern, size_t n, size_t start, int ignoreCase) const {
  size_t length = Length();
  // Rejects a start past the end, or a pattern longer than what follows start, without forming any
  // sum that could overflow. An empty pattern matches at start, even when start equals the length.
  if (start > length || n > length - start) return RW_NPOS;
  if (n == 0) return start;
  const Char* text = data_ + start;
  // last is the final offset where the pattern still fits: length 10, start 2 and n 3 give 5, so
  // matches are tried at positions 2 to 7.
  size_t last = length - (start + n);
  for (size_t i = 0; i <= last; ++i) {
    if (!ignoreCase) {
      // In the case-sensitive branch, the first character is tested before the rest are compared
      // in one block.
      if (text[i] == pattern[0] && rw_string_block::SameChars(text + i + 1, pattern + 1, n - 1)) return start + i;
      continue;
    }
    // In the case-insensitive branch, both sides are lowered character by character, and k counts
    // the matching run.
    if (Traits::Lower(text[i]) != Traits::Lower(pattern[0])) continue;
    size_t k = 1;
    while (k < n && Traits::Lower(text[i + k]) == Traits::Lower(pattern[k])) ++k;
    if (k == n) return start + i;
  }
  return RW_NPOS;
}

template <typename Traits>
bool RWStringBlock<Traits>::EqualsText(const String& s, const Char* text) {
  size_t length = s.Length();
  // Stops at text's terminator before reading past it, so a text that ends early is unequal, and a
  // zero inside s never matches.
  for (size_t i = 0; i < length; ++i)
    if (text[i] == 0 || text[i] != s.data_[i]) return false;
  // Equal only when text also ends exactly at s's length.
  return text[length] == 0;
}

// ---- Hashing and classes ----

template <typename Traits>
uint32_t RWStringBlock<Traits>::HashFoldCase() const {
  size_t length = Length();
  // Seeded with the length. For each character, the running value is rotated left by 5 and XORed
  // with the character's upper-case form, so strings that differ only in case hash alike.
  uint32_t h = static_cast<uint32_t>(length);
  for (size_t i = 0; i < length; ++i)
    h = static_cast<uint32_t>(Traits::Upper(data_[i])) ^ rw_string_block::BlockRotl5(h);
  return h;
}

template <typename Traits>
uint32_t RWStringBlock<Traits>::HashWithCase(int ignoreCase) const {
  return ignoreCase ? HashFoldCase() : static_cast<const String&>(*this).Hash();
}

template <typename Traits>
uint32_t RWStringBlock<Traits>::HashOf(const String& s) {
  return s.Hash();
}

template <typename Traits>
bool RWStringBlock<Traits>::IsAscii() const {
  using Unsigned = std::make_unsigned_t<Char>;
  size_t length = Length();
  // Through the unsigned type, negative chars compare as above 127.
  for (size_t i = 0; i < length; ++i)
    if (static_cast<Unsigned>(data_[i]) > 127) return false;
  return true;
}

// ---- Writing ----

template <typename Traits>
auto RWStringBlock<Traits>::ReplaceRange(size_t position, size_t extent, const Char* chars, size_t count)
    -> String& {
  String& self = static_cast<String&>(*this);
  size_t length = Length();
  if (position > length) {
    // A position outside the text would move characters outside the block.
    RWRaiseIndexOutOfRange(static_cast<uint32_t>(std::min(position, RW_NPOS)), static_cast<uint32_t>(length));
    return self;
  }
  // Clips the range to the text: with length 10, position 8 and extent 5, only 2 characters are
  // replaced.
  extent = std::min(extent, length - position);
  if (!chars) count = 0;
  size_t newLength = AddLengths(length - extent, count);
  // tail counts the characters after the replaced range; they move to follow the new ones.
  size_t tail = length - extent - position;
  Header* block = Block();
  size_t capacity = block->capacity;
  // Works in place only when this string is the sole holder, the result fits, a shrink leaves no
  // more than MaxWaste unused places, and the new characters lie outside the current text, since
  // moving the tail could overwrite them.
  bool inPlace = !IsShared() && capacity >= newLength &&
                 (newLength >= length || capacity - newLength <= MaxWaste()) &&
                 (!chars || rw_string_block::OutsideText(chars, count, data_, length));
  if (inPlace) {
    // The tail moves first, with memmove because the ranges overlap: length 10, position 2, extent
    // 3 and count 5 move 5 characters from index 5 to index 7, then the new ones fill 2 to 6.
    rw_string_block::MoveChars(data_ + position + count, data_ + position + extent, tail);
    rw_string_block::MoveChars(data_ + position, chars, count);
    block->length = static_cast<uint32_t>(newLength);
    data_[newLength] = 0;
    return self;
  }
  // The new characters may lie in the old text: they are copied before the
  // old block is released.
  Char* fresh = NewBlock(RoundCapacity(newLength), newLength);
  // The new block, rounded by RoundCapacity, is built from the head, the new characters and the
  // tail, in that order.
  rw_string_block::CopyChars(fresh, data_, position);
  rw_string_block::CopyChars(fresh + position, chars, count);
  rw_string_block::CopyChars(fresh + position + count, data_ + position + extent, tail);
  Release(data_);
  data_ = fresh;
  return self;
}

template <typename Traits>
auto RWStringBlock<Traits>::AppendRepeated(Char c, size_t n) -> String& {
  size_t length = Length();
  size_t newLength = AddLengths(length, n);
  if (IsShared() || Capacity() < newLength) {
    // Grows to exactly the new length, without rounding, when the block is shared or too small.
    Char* fresh = NewBlock(newLength, length);
    rw_string_block::CopyChars(fresh, data_, length);
    Release(data_);
    data_ = fresh;
  }
  std::fill_n(data_ + length, n, c);
  if (newLength) {  // the empty block is never written
    Block()->length = static_cast<uint32_t>(newLength);
    data_[newLength] = 0;
  }
  return static_cast<String&>(*this);
}

template <typename Traits>
auto RWStringBlock<Traits>::PrependRepeated(Char c, size_t n) -> String& {
  size_t length = Length();
  size_t newLength = AddLengths(length, n);
  // With nothing to prepend, the string is only unshared; the length sum has already been checked.
  if (n == 0) {
    MakeUnique();
    return static_cast<String&>(*this);
  }
  if (IsShared() || Capacity() < newLength) {
    Char* fresh = NewBlock(RoundCapacity(newLength), newLength);
    rw_string_block::CopyChars(fresh + n, data_, length);
    Release(data_);
    data_ = fresh;
  } else {
    // In place, the old characters move right by n over themselves, so memmove is used; in both
    // branches the first n places are filled last.
    rw_string_block::MoveChars(data_ + n, data_, length);
    Block()->length = static_cast<uint32_t>(newLength);
    data_[newLength] = 0;
  }
  std::fill_n(data_, n, c);
  return static_cast<String&>(*this);
}

template <typename Traits>
void RWStringBlock<Traits>::Resize(size_t n) {
  size_t length = Length();
  // Shrinking cuts the end off through ReplaceRange; growing pads the end with spaces.
  if (n < length)
    ReplaceRange(n, length - n, nullptr, 0);
  else if (n > length)
    AppendRepeated(Char(' '), n - length);
}

template <typename Traits>
size_t RWStringBlock<Traits>::SetCapacity(size_t n) {
  size_t length = Length();
  // Only a capacity above the length that differs from the current one makes a new block, so this
  // call never cuts text; it returns the capacity that results.
  if (n > length && n != Capacity()) {
    Char* fresh = NewBlock(n, length);
    rw_string_block::CopyChars(fresh, data_, length);
    Release(data_);
    data_ = fresh;
  }
  return Capacity();
}

template <typename Traits>
void RWStringBlock<Traits>::ClearWithCapacity(size_t n) {
  // A sole holder with enough room is emptied in place, and the write is skipped when it is
  // already empty. Otherwise a fresh block of capacity n is made, which is the shared empty block
  // when n is 0.
  if (!IsShared() && Capacity() >= n) {
    if (Length()) {
      Block()->length = 0;
      data_[0] = 0;
    }
    return;
  }
  Char* fresh = NewBlock(n, 0);
  Release(data_);
  data_ = fresh;
}

template <typename Traits>
void RWStringBlock<Traits>::MakeUnique() {
  // The copy gets a capacity equal to its length, so unsharing drops any spare room.
  if (!IsShared()) return;
  size_t length = Length();
  Char* fresh = NewBlock(length, length);
  rw_string_block::CopyChars(fresh, data_, length);
  Release(data_);
  data_ = fresh;
}

template <typename Traits>
auto RWStringBlock<Traits>::Copy() const -> String {
  // Builds a new block from the characters instead of sharing this one, so a non-empty result
  // starts with a block of its own.
  return String(data_, Length());
}

template <typename Traits>
void RWStringBlock<Traits>::ToLowerInPlace() {
  MakeUnique();
  // Unshares first, so other holders of the block keep their text.
  rw_string_block::MapChars(data_, Length(), Traits::Lower);
}

template <typename Traits>
void RWStringBlock<Traits>::ToUpperInPlace() {
  MakeUnique();
  rw_string_block::MapChars(data_, Length(), Traits::Upper);
}

template <typename Traits>
auto RWStringBlock<Traits>::ToLowerCopy(const String& s) -> String {
  // A non-empty copy already has its own block, so the in-place mapping that follows does not copy
  // again.
  String copy = s.Copy();
  copy.ToLowerInPlace();
  return copy;
}

template <typename Traits>
auto RWStringBlock<Traits>::ToUpperCopy(const String& s) -> String {
  String copy = s.Copy();
  copy.ToUpperInPlace();
  return copy;
}

template <typename Traits>
bool RWStringBlock<Traits>::CheckIndex(size_t i) const {
  size_t length = Length();
  // An index at or past the length raises the range error; false is returned in case the raise
  // returns.
  if (i < length) return true;
  RWRaiseIndexOutOfRange(static_cast<uint32_t>(std::min(i, RW_NPOS)), static_cast<uint32_t>(length));
  return false;
}

template <typename Traits>
auto RWStringBlock<Traits>::CharAt(size_t i) -> Char& {
  // Out of range, the reference goes to the zeroed dummy instead of the text. In range, the string
  // is unshared first, since the caller may write through the reference.
  if (!CheckIndex(i)) return Dummy();
  MakeUnique();
  return data_[i];
}

// ---- Views ----

template <typename Traits>
auto RWStringBlock<Traits>::StripChar(int mode, Char c) -> SubString {
  String& self = static_cast<String&>(*this);
  size_t j = 0, i = Length();
  // Bit 1 of mode strips leading c and bit 2 strips trailing c: xxabx with mode 3 and x leaves j
  // at 2 and i at 4, a view of ab.
  if (mode & 1)
    while (j < i && data_[j] == c) ++j;
  if (mode & 2)
    while (i > j && data_[i - 1] == c) --i;
  // Stripping every character gives the null view, not an empty view at some position.
  if (j == i) return SubString(self, RW_NPOS, 0);
  return SubString(self, j, i - j);
}

template <typename Traits>
auto RWStringBlock<Traits>::SubStringView(size_t start, size_t extent) -> SubString {
  String& self = static_cast<String&>(*this);
  // A start at or beyond RW_NPOS gives the null view.
  if (start >= RW_NPOS) return SubString(self, RW_NPOS, 0);
  // Wider values cannot lie within a string; they stay out of range.
  return SubString(self, start, std::min(extent, RW_NPOS));
}

template <typename Traits>
auto RWStringBlock<Traits>::SubStringOfPattern(const Char* pattern, size_t start, int ignoreCase) -> SubString {
  String& self = static_cast<String&>(*this);
  size_t n = Traits::TextLength(pattern);
  // A match becomes a view of the pattern's length; no match gives the null view.
  size_t at = FindPattern(pattern, n, start, ignoreCase);
  if (at == RW_NPOS) return SubString(self, RW_NPOS, 0);
  return SubString(self, at, n);
}

template <typename Traits>
void RWStringBlock<Traits>::RaiseSubStringError(size_t length, size_t start, size_t extent) {
  // The message takes start, extent and length in that order, each narrowed to 32 bits.
  RWMessageText text(RWToolsMsg_SUBSTRING(), static_cast<int>(static_cast<uint32_t>(start)),
                     static_cast<unsigned>(extent), static_cast<unsigned>(length));
  RWRaiseIndexError(RWIndexError(text));
}

// ---- Concatenation ----

template <typename Traits>
auto RWStringBlock<Traits>::Concat(const String& a, const String& b) -> String {
  // Both halves are copied into one new block rounded by RoundCapacity.
  return String(a.data_, a.Length(), b.data_, b.Length());
}

template <typename Traits>
auto RWStringBlock<Traits>::ConcatText(const String& a, const Char* b) -> String {
  return String(a.data_, a.Length(), b, Traits::TextLength(b));
}

template <typename Traits>
auto RWStringBlock<Traits>::ConcatTextFirst(const Char* a, const String& b) -> String {
  return String(a, Traits::TextLength(a), b.data_, b.Length());
}

// ---- RWStringBlockView ----

template <typename Traits>
bool RWStringBlockView<Traits>::InRange() const {
  size_t length = string_->Length();
  // Checked without adding start and extent, so no sum can overflow. Out of range, it raises the
  // substring error and returns false in case the raise returns.
  if (start_ <= length && extent_ <= length - start_) return true;
  String::RaiseSubStringError(length, start_, extent_);
  return false;
}

template <typename Traits>
auto RWStringBlockView<Traits>::Dummy() -> Char& {
  return RWStringBlock<Traits>::Dummy();
}

template <typename Traits>
auto RWStringBlockView<Traits>::CharAtUnchecked(size_t i) -> Char& {
  // No range check is made here; the owning string is unshared before a reference into it is
  // handed out.
  string_->MakeUnique();
  return string_->data_[start_ + i];
}

template <typename Traits>
auto RWStringBlockView<Traits>::Replace(const Char* chars, size_t count) -> SubString& {
  SubString& self = static_cast<SubString&>(*this);
  if (IsNull() || !InRange()) return self;
  string_->ReplaceRange(start_, extent_, chars, count);
  // The view now covers exactly the inserted characters, or none when chars is null.
  extent_ = static_cast<uint32_t>(chars ? count : 0);
  return self;
}

template <typename Traits>
auto RWStringBlockView<Traits>::Assign(const String& s) -> SubString& {
  return Replace(s.Data(), s.Length());
}

template <typename Traits>
auto RWStringBlockView<Traits>::Assign(const SubString& view) -> SubString& {
  // The null view stands for no characters.
  static constexpr Char kNone[1] = {0};
  // A non-null pointer with count 0 removes the view's range.
  if (view.IsNull()) return Replace(kNone, 0);
  if (!view.InRange()) return static_cast<SubString&>(*this);
  return Replace(view.string_->Data() + view.start_, view.extent_);
}

template <typename Traits>
auto RWStringBlockView<Traits>::AssignText(const Char* text) -> SubString& {
  return Replace(text, Traits::TextLength(text));
}

template <typename Traits>
bool RWStringBlockView<Traits>::Equals(const String& s) const {
  // A null view equals only an empty string; an out-of-range view equals nothing.
  if (IsNull()) return s.IsEmpty();
  if (!InRange()) return false;
  return extent_ == s.Length() && rw_string_block::SameChars(string_->Data() + start_, s.Data(), extent_);
}

template <typename Traits>
bool RWStringBlockView<Traits>::Equals(const SubString& view) const {
  // Two null views are equal, and a null argument matches only a view of extent 0.
  if (IsNull()) return view.IsNull();
  if (view.IsNull()) return extent_ == 0;
  if (!InRange() || !view.InRange()) return false;
  return extent_ == view.extent_ &&
         rw_string_block::SameChars(string_->Data() + start_, view.string_->Data() + view.start_, extent_);
}

template <typename Traits>
bool RWStringBlockView<Traits>::EqualsText(const Char* text) const {
  size_t n = Traits::TextLength(text);
  // A null view equals only empty text.
  if (IsNull()) return n == 0;
  if (!InRange()) return false;
  return n == extent_ && rw_string_block::SameChars(string_->Data() + start_, text, n);
}

template <typename Traits>
void RWStringBlockView<Traits>::ToLowerInPlace() {
  if (IsNull() || !InRange()) return;
  // Unshares the whole string, then maps just the view's characters.
  string_->MakeUnique();
  rw_string_block::MapChars(string_->data_ + start_, extent_, Traits::Lower);
}

template <typename Traits>
void RWStringBlockView<Traits>::ToUpperInPlace() {
  if (IsNull() || !InRange()) return;
  string_->MakeUnique();
  rw_string_block::MapChars(string_->data_ + start_, extent_, Traits::Upper);
}
