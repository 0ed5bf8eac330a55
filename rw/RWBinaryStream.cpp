/*
 * Implements the native binary virtual streams over a std::streambuf. Each value is turned into
 * its fixed-width bytes by Encode, little-endian unless SetBigEndian asked otherwise, and handed
 * to PutBytes; reads take bytes from GetBytes and rebuild the value with Decode. When the buffer
 * is an RWMemoryStreamBuf, single values and runs of at most kDirectMost bytes go straight into
 * its put area or out of its get area; everything else moves through a 512-byte stack chunk with
 * sputn or sgetn. Every put and get first checks the stream's own state, so after one failure
 * later calls move nothing and the caller sees it through Good or ReadState.
 */
#include "rw/RWBinaryStream.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "rw/RWMemoryStreamBuf.h"

namespace {

// The unsigned type of a value's size, to move its bytes through.
template <typename T>
using BitsOf = std::conditional_t<sizeof(T) == 1, uint8_t,
                                  std::conditional_t<sizeof(T) == 2, uint16_t,
                                                     std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;

// The value's bits are copied into its same-sized unsigned type, so floats and doubles keep their
// exact bit pattern. Byte i is bits >> 8*i, placed at i, or at size-1-i when big-endian: a
// uint16_t 0x1234 gives 34 12, or 12 34 big-endian.
template <typename T>
void Encode(T value, bool bigEndian, unsigned char* out) {
  BitsOf<T> bits;
  std::memcpy(&bits, &value, sizeof(T));
  for (size_t i = 0; i < sizeof(T); ++i) {
    const unsigned char byte = static_cast<unsigned char>(bits >> (8 * i));
    out[bigEndian ? sizeof(T) - 1 - i : i] = byte;
  }
}

// The inverse of Encode. Byte i of the value is read from index i, or from size-1-i when
// big-endian, and shifted into place. The bits are then copied back into T, so Decode(Encode(x))
// gives back x bit for bit.
template <typename T>
T Decode(const unsigned char* in, bool bigEndian) {
  BitsOf<T> bits = 0;
  for (size_t i = 0; i < sizeof(T); ++i) {
    const BitsOf<T> byte = in[bigEndian ? sizeof(T) - 1 - i : i];
    bits = static_cast<BitsOf<T>>(bits | (byte << (8 * i)));
  }
  T value;
  std::memcpy(&value, &bits, sizeof(T));
  return value;
}

// Arrays move through a small stack chunk: no allocation however large the
// count.
constexpr size_t kStreamChunk = 512;

// The longest run that a stream over a memory block moves byte by byte
// through the buffer's inline calls: the single values of a stored object's
// members, which are most of what a restore or a save moves.
constexpr size_t kDirectMost = 16;

// Null for any other kind of buffer. dynamic_cast of a null buffer is also null. The answer is
// kept in memory_ at construction, so the fast path is chosen once per stream.
RWMemoryStreamBuf* IsMemory(std::streambuf* buffer) { return dynamic_cast<RWMemoryStreamBuf*>(buffer); }

}  // namespace

// ---- RWBinaryOutStream ----

RWBinaryOutStream::RWBinaryOutStream(std::ostream& stream)
    : stream_(stream.rdbuf()), memory_(IsMemory(stream.rdbuf())) {}
// stream_ is an ostream of its own over the buffer, so its state bits are separate from those of
// any stream the buffer came from. An ostream built on a null buffer starts with badbit set, so
// every put on it fails.
RWBinaryOutStream::RWBinaryOutStream(std::streambuf* buffer) : stream_(buffer), memory_(IsMemory(buffer)) {}
RWBinaryOutStream::~RWBinaryOutStream() = default;

int32_t RWBinaryOutStream::ReadState() const { return RWStreamBitsFromIos(stream_.rdstate()); }
bool RWBinaryOutStream::Good() const { return stream_.rdstate() == std::ios_base::goodbit; }
void RWBinaryOutStream::Clear(int32_t bits) { stream_.clear(RWIosFromStreamBits(bits)); }

void RWBinaryOutStream::PutBytes(const void* bytes, size_t count) {
  if (stream_.rdstate() != std::ios_base::goodbit || stream_.rdbuf() == nullptr) {
    stream_.setstate(std::ios_base::failbit);
    return;
  }
  const char* p = static_cast<const char*>(bytes);
  // TakeRoom hands back room for all count bytes or nothing. The copy is skipped for zero bytes so
  // memcpy never sees a count of 0 with a possibly null source.
  if (memory_ != nullptr && count <= kDirectMost) {
    if (char* room = memory_->TakeRoom(count)) {
      if (count != 0) std::memcpy(room, p, count);
      return;
    }
    // What does not fit is not written, as with the bulk write.
    std::streambuf* buffer = stream_.rdbuf();
    // Byte by byte, so the buffer's own overflow gets a chance at each byte. The bytes before the
    // first one refused stay written.
    for (size_t i = 0; i < count; ++i) {
      if (std::streambuf::traits_type::eq_int_type(buffer->sputc(p[i]), std::streambuf::traits_type::eof())) {
        stream_.setstate(std::ios_base::failbit);
        return;
      }
    }
    return;
  }
  // Longer runs go 512 bytes per sputn: 1200 bytes are 512, 512 and 176. A short sputn sets fail
  // and stops, and the chunks already sent stay written.
  while (count > 0) {
    const std::streamsize want = static_cast<std::streamsize>(count > kStreamChunk ? kStreamChunk : count);
    const std::streamsize wrote = stream_.rdbuf()->sputn(p, want);
    if (wrote != want) {
      stream_.setstate(std::ios_base::failbit);
      return;
    }
    p += wrote;
    count -= static_cast<size_t>(wrote);
  }
}

template <typename T>
RWVirtualOutStream& RWBinaryOutStream::PutValues(const T* values, unsigned count) {
  // The fast path needs a good state, because it bypasses the check in PutBytes. When the block
  // lacks room, the value falls through to the chunked path, which can still grow or flush the
  // buffer.
  if (count == 1 && memory_ != nullptr && stream_.rdstate() == std::ios_base::goodbit) {
    // One value that the block has room for: straight into its put area.
    if (char* room = memory_->TakeRoom(sizeof(T))) {
      Encode(values[0], bigEndian_, reinterpret_cast<unsigned char*>(room));
      return *this;
    }
  }
  return PutValuesThroughChunks(values, count);
}

template <typename T>
RWVirtualOutStream& RWBinaryOutStream::PutValuesThroughChunks(const T* values, unsigned count) {
  if (count == 1) {
    unsigned char bytes[sizeof(T)];
    Encode(values[0], bigEndian_, bytes);
    PutBytes(bytes, sizeof(T));
    return *this;
  }
  // Values are packed into the chunk until the next would not fit. Doubles go 64 per chunk, so 100
  // doubles leave as 512 bytes and then 288.
  unsigned char chunk[kStreamChunk];
  size_t used = 0;
  for (unsigned i = 0; i < count; ++i) {
    if (used + sizeof(T) > kStreamChunk) {
      PutBytes(chunk, used);
      used = 0;
    }
    Encode(values[i], bigEndian_, chunk + used);
    used += sizeof(T);
  }
  // A put of zero values still calls PutBytes, so that an earlier failure sets the fail bit.
  if (used > 0 || count == 0) PutBytes(chunk, used);
  return *this;
}

// The count goes first in the stream's byte order, then the characters unchanged, with no
// terminator. If the count could not be written, PutBytes writes no characters.
RWVirtualOutStream& RWBinaryOutStream::PutString(const char* text, unsigned count) {
  PutValues(&count, 1);
  PutBytes(text, count);
  return *this;
}

RWVirtualOutStream& RWBinaryOutStream::PutUShort(uint16_t value) { return PutValues(&value, 1); }
RWVirtualOutStream& RWBinaryOutStream::PutShort(int16_t value) { return PutValues(&value, 1); }
RWVirtualOutStream& RWBinaryOutStream::PutULong(uint32_t value) { return PutValues(&value, 1); }
RWVirtualOutStream& RWBinaryOutStream::PutLong(int32_t value) { return PutValues(&value, 1); }
RWVirtualOutStream& RWBinaryOutStream::PutUInt(uint32_t value) { return PutValues(&value, 1); }
RWVirtualOutStream& RWBinaryOutStream::PutInt(int32_t value) { return PutValues(&value, 1); }
RWVirtualOutStream& RWBinaryOutStream::PutFloat(float value) { return PutValues(&value, 1); }
RWVirtualOutStream& RWBinaryOutStream::PutDouble(double value) { return PutValues(&value, 1); }
RWVirtualOutStream& RWBinaryOutStream::PutUCharText(unsigned char value) { return PutValues(&value, 1); }
RWVirtualOutStream& RWBinaryOutStream::PutCharText(char value) { return PutValues(&value, 1); }

RWVirtualOutStream& RWBinaryOutStream::Flush() {
  // A null buffer or a failed sync sets badbit rather than failbit.
  if (stream_.rdbuf() == nullptr || stream_.rdbuf()->pubsync() == -1) stream_.setstate(std::ios_base::badbit);
  return *this;
}

RWVirtualOutStream& RWBinaryOutStream::PutDoubles(const double* v, unsigned n) { return PutValues(v, n); }
RWVirtualOutStream& RWBinaryOutStream::PutFloats(const float* v, unsigned n) { return PutValues(v, n); }
RWVirtualOutStream& RWBinaryOutStream::PutULongs(const uint32_t* v, unsigned n) { return PutValues(v, n); }
RWVirtualOutStream& RWBinaryOutStream::PutLongs(const int32_t* v, unsigned n) { return PutValues(v, n); }
RWVirtualOutStream& RWBinaryOutStream::PutUInts(const uint32_t* v, unsigned n) { return PutValues(v, n); }
RWVirtualOutStream& RWBinaryOutStream::PutInts(const int32_t* v, unsigned n) { return PutValues(v, n); }
RWVirtualOutStream& RWBinaryOutStream::PutUShorts(const uint16_t* v, unsigned n) { return PutValues(v, n); }
RWVirtualOutStream& RWBinaryOutStream::PutShorts(const int16_t* v, unsigned n) { return PutValues(v, n); }
// Bytes are not affected by byte order, so these skip encoding and go straight to PutBytes.
RWVirtualOutStream& RWBinaryOutStream::PutUChars(const unsigned char* v, unsigned n) {
  PutBytes(v, n);
  return *this;
}
RWVirtualOutStream& RWBinaryOutStream::PutUChar(unsigned char value) { return PutValues(&value, 1); }
RWVirtualOutStream& RWBinaryOutStream::PutChars(const char* v, unsigned n) {
  PutBytes(v, n);
  return *this;
}
RWVirtualOutStream& RWBinaryOutStream::PutChar(char value) { return PutValues(&value, 1); }

// ---- RWBinaryInStream ----

RWBinaryInStream::RWBinaryInStream(std::istream& stream)
    : stream_(stream.rdbuf()), memory_(IsMemory(stream.rdbuf())) {}
RWBinaryInStream::RWBinaryInStream(std::streambuf* buffer) : stream_(buffer), memory_(IsMemory(buffer)) {}
RWBinaryInStream::~RWBinaryInStream() = default;

int32_t RWBinaryInStream::ReadState() const { return RWStreamBitsFromIos(stream_.rdstate()); }
bool RWBinaryInStream::Good() const { return stream_.rdstate() == std::ios_base::goodbit; }
void RWBinaryInStream::Clear(int32_t bits) { stream_.clear(RWIosFromStreamBits(bits)); }

size_t RWBinaryInStream::GetBytes(void* bytes, size_t count) {
  if (stream_.rdstate() != std::ios_base::goodbit || stream_.rdbuf() == nullptr) {
    stream_.setstate(std::ios_base::failbit);
    return 0;
  }
  char* p = static_cast<char*>(bytes);
  // TakeBytes gives all count bytes or nothing. When the block holds fewer, the sgetn loop below
  // takes what is left and then reports the short read.
  if (memory_ != nullptr && count <= kDirectMost) {
    if (const char* at = memory_->TakeBytes(count)) {
      if (count != 0) std::memcpy(p, at, count);
      return count;
    }
  }
  size_t got = 0;
  // With 10 bytes asked and 6 left, got is 6, eof and fail are set, and 6 is returned. A negative
  // sgetn result counts as nothing read.
  while (got < count) {
    const size_t rest = count - got;
    const std::streamsize want = static_cast<std::streamsize>(rest > kStreamChunk ? kStreamChunk : rest);
    const std::streamsize read = stream_.rdbuf()->sgetn(p + got, want);
    got += static_cast<size_t>(read > 0 ? read : 0);
    if (read != want) {
      stream_.setstate(std::ios_base::eofbit | std::ios_base::failbit);
      break;
    }
  }
  return got;
}

template <typename T>
RWVirtualInStream& RWBinaryInStream::GetValues(T* values, unsigned count) {
  // The fast path needs a good state because it bypasses the check in GetBytes.
  if (count == 1 && memory_ != nullptr && stream_.rdstate() == std::ios_base::goodbit) {
    // One value that the block still holds: straight from its get area.
    if (const char* at = memory_->TakeBytes(sizeof(T))) {
      values[0] = Decode<T>(reinterpret_cast<const unsigned char*>(at), bigEndian_);
      return *this;
    }
  }
  return GetValuesThroughChunks(values, count);
}

template <typename T>
RWVirtualInStream& RWBinaryInStream::GetValuesThroughChunks(T* values, unsigned count) {
  unsigned char chunk[kStreamChunk];
  // The whole elements that fit in one chunk: 64 doubles or 256 shorts.
  const unsigned perChunk = static_cast<unsigned>(kStreamChunk / sizeof(T));
  unsigned done = 0;
  // A get of zero values still calls GetBytes, so that an earlier failure sets the fail bit.
  if (count == 0) GetBytes(chunk, 0);  // a get on a failed stream still reports it
  while (done < count) {
    const unsigned now = count - done < perChunk ? count - done : perChunk;
    const size_t got = GetBytes(chunk, now * sizeof(T));
    // Whole elements read are stored; a partial last one is not.
    const size_t whole = got / sizeof(T);
    for (size_t i = 0; i < whole; ++i) values[done + i] = Decode<T>(chunk + i * sizeof(T), bigEndian_);
    // After a short read the loop stops. Elements past the last whole one read keep their old
    // values.
    if (got != now * sizeof(T)) break;
    done += now;
  }
  return *this;
}

RWVirtualInStream& RWBinaryInStream::GetULongs(uint32_t* v, unsigned n) { return GetValues(v, n); }
RWVirtualInStream& RWBinaryInStream::GetUInts(uint32_t* v, unsigned n) { return GetValues(v, n); }
RWVirtualInStream& RWBinaryInStream::GetUShorts(uint16_t* v, unsigned n) { return GetValues(v, n); }
RWVirtualInStream& RWBinaryInStream::GetUChars(unsigned char* v, unsigned n) { return GetValues(v, n); }
RWVirtualInStream& RWBinaryInStream::GetShorts(int16_t* v, unsigned n) { return GetValues(v, n); }
RWVirtualInStream& RWBinaryInStream::GetLongs(int32_t* v, unsigned n) { return GetValues(v, n); }
RWVirtualInStream& RWBinaryInStream::GetInts(int32_t* v, unsigned n) { return GetValues(v, n); }
RWVirtualInStream& RWBinaryInStream::GetFloats(float* v, unsigned n) { return GetValues(v, n); }
RWVirtualInStream& RWBinaryInStream::GetDoubles(double* v, unsigned n) { return GetValues(v, n); }
RWVirtualInStream& RWBinaryInStream::GetChars(char* v, unsigned n) { return GetValues(v, n); }
RWVirtualInStream& RWBinaryInStream::GetUChar(unsigned char& value) { return GetValues(&value, 1); }
RWVirtualInStream& RWBinaryInStream::GetChar(char& value) { return GetValues(&value, 1); }

int RWBinaryInStream::Get() {
  unsigned char byte;
  // A byte of 0xFF comes back as 255, never as -1, so -1 means only that no byte came.
  if (GetBytes(&byte, 1) != 1) return -1;
  return byte;
}

void RWBinaryInStream::GetStringBody(char* buffer, unsigned size, uint32_t length) {
  // keep is the number of characters the buffer can hold beside its NUL. With size 8 and length
  // 20, keep is 7 and the other 13 are consumed. With size 0, nothing is stored.
  const uint32_t keep = size == 0 ? 0 : (length < size - 1 ? length : size - 1);
  const size_t got = keep > 0 ? GetBytes(buffer, keep) : 0;
  // The NUL goes at got, not keep, so a string cut short by the end of the stream holds only what
  // arrived.
  if (size > 0) buffer[got] = '\0';
  if (length > keep) {
    // Consume the rest of the stored string so the stream stays in step,
    // then report the truncation.
    char scratch[kStreamChunk];
    uint32_t rest = length - keep;
    // The loop stops as soon as GetBytes fails. The fail bit is set either way, so a too-long
    // string always reads as a failure.
    while (rest > 0 && stream_.good()) {
      const uint32_t now = rest < kStreamChunk ? rest : static_cast<uint32_t>(kStreamChunk);
      if (GetBytes(scratch, now) != now) break;
      rest -= now;
    }
    stream_.setstate(std::ios_base::failbit);
  }
}

RWVirtualInStream& RWBinaryInStream::GetString(char* buffer, unsigned size) {
  uint32_t length;
  GetValues(&length, 1);
  // When the length could not be read, the buffer is left empty and the body is not read.
  if (!stream_.good()) {
    if (size > 0) buffer[0] = '\0';
    return *this;
  }
  GetStringBody(buffer, size, length);
  return *this;
}

RWVirtualInStream& RWBinaryInStream::GetULong(uint32_t& value) { return GetValues(&value, 1); }
RWVirtualInStream& RWBinaryInStream::GetUInt(uint32_t& value) { return GetValues(&value, 1); }
RWVirtualInStream& RWBinaryInStream::GetUShort(uint16_t& value) { return GetValues(&value, 1); }
RWVirtualInStream& RWBinaryInStream::GetUCharText(unsigned char& value) { return GetValues(&value, 1); }
RWVirtualInStream& RWBinaryInStream::GetShort(int16_t& value) { return GetValues(&value, 1); }
RWVirtualInStream& RWBinaryInStream::GetLong(int32_t& value) { return GetValues(&value, 1); }
RWVirtualInStream& RWBinaryInStream::GetInt(int32_t& value) { return GetValues(&value, 1); }
RWVirtualInStream& RWBinaryInStream::GetFloat(float& value) { return GetValues(&value, 1); }
RWVirtualInStream& RWBinaryInStream::GetDouble(double& value) { return GetValues(&value, 1); }
RWVirtualInStream& RWBinaryInStream::GetCharText(char& value) { return GetValues(&value, 1); }

size_t RWBinaryInStream::MostStringLength() const {
  const auto* memory = dynamic_cast<const RWMemoryStreamBuf*>(stream_.rdbuf());
  // The bytes left between the read position and the end of the block bound any stored string's
  // length. A writing block, or a buffer that is not a block, gives SIZE_MAX, meaning no bound is
  // known.
  return memory != nullptr && !memory->IsWriting() ? memory->Size() - memory->Position() : SIZE_MAX;
}
