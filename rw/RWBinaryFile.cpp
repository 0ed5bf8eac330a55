/*
 * Reads and writes values in a stdio stream opened by name, storing each number as its bytes from
 * least to most significant whatever the host's order, with arrays passed through a 4096-byte
 * buffer. Every write path that fails records the file's name and errno in one process-wide record
 * under a mutex, which LastWriteFailure reads and ForgetWriteFailure clears. runEnd_ holds where
 * the last WriteAtOffset stopped, so that a write starting there skips the seek; Open and every
 * other read, write or seek call set it back to -1.
 */
#include "rw/RWBinaryFile.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <type_traits>

#include "win32/File.h"

namespace {

// The unsigned integer of the same width as a stored value.
template <typename T>
using Bits = std::conditional_t<sizeof(T) == 1, uint8_t,
                                std::conditional_t<sizeof(T) == 2, uint16_t,
                                                   std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;

// Example: a uint16_t 0x1234 is written as 0x34, then 0x12; bit_cast lets float and double travel
// by their bit pattern in the same way.
template <typename T>
void Encode(T value, unsigned char* out) {
  auto bits = std::bit_cast<Bits<T>>(value);
  for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

template <typename T>
T Decode(const unsigned char* in) {
  Bits<T> bits = 0;
  // Each byte is shifted to its place and OR-ed in, reversing Encode, so a file written on any
  // host reads back the same value.
  for (size_t i = 0; i < sizeof(T); ++i) bits = static_cast<Bits<T>>(bits | static_cast<Bits<T>>(in[i]) << (8 * i));
  return std::bit_cast<T>(bits);
}

// Arrays travel through a buffer of this many bytes at a time.
constexpr size_t kChunk = 4096;

// rb+ opens an existing file for update without truncating it; wb+ creates or truncates it.
constexpr const char* kUpdateMode = "rb+";
constexpr const char* kCreateMode = "wb+";

struct WriteFailure {
  std::mutex mutex;
  bool noted = false;
  std::string name;
  int error = 0;
};

WriteFailure& LastFailure() {
  // Allocated once and never freed, so a destructor that runs at process exit can still record
  // into it.
  static WriteFailure* failure = new WriteFailure;
  return *failure;
}

// A mode that creates or changes the file.
bool IsWriteMode(const char* mode) { return std::strpbrk(mode, "wa+") != nullptr; }

}  // namespace

void RWBinaryFile::NoteWriteFailure() const {
  // errno is copied first, before taking the lock or copying the name can change it.
  const int error = errno;
  WriteFailure& failure = LastFailure();
  std::lock_guard<std::mutex> guard(failure.mutex);
  failure.noted = true;
  failure.name = name_;
  failure.error = error;
}

bool RWBinaryFile::LastWriteFailure(std::string* name, int* error) {
  WriteFailure& failure = LastFailure();
  std::lock_guard<std::mutex> guard(failure.mutex);
  // Nothing has been recorded since start-up or the last ForgetWriteFailure; null out-parameters
  // are simply left unfilled.
  if (!failure.noted) return false;
  if (name != nullptr) *name = failure.name;
  if (error != nullptr) *error = failure.error;
  return true;
}

void RWBinaryFile::ForgetWriteFailure() {
  WriteFailure& failure = LastFailure();
  std::lock_guard<std::mutex> guard(failure.mutex);
  failure.noted = false;
  failure.name.clear();
  failure.error = 0;
}

RWBinaryFile::RWBinaryFile(const char* name, const char* mode) : name_(name ? name : "") {
  // An existing file that cannot be opened for update is created: only
  // the creation's failure is a failed write.
  if (mode) {
    // For example, "rb" holds none of w, a or +, so a failure to open it is not recorded, while a
    // failure with "rb+" is.
    if (!Open(mode) && IsWriteMode(mode)) NoteWriteFailure();
  } else if (!Open(kUpdateMode) && !Open(kCreateMode)) {
    NoteWriteFailure();
  }
}

RWBinaryFile::~RWBinaryFile() {
  // Closing writes out buffered data, so a failing fclose on a writable file counts as a failed
  // write.
  if (file_ && std::fclose(file_) != 0 && IsWriteMode(mode_)) NoteWriteFailure();
}

bool RWBinaryFile::Open(const char* mode) {
  runEnd_ = -1;
  // Only the first 8 characters are kept, always terminated.
  std::strncpy(mode_, mode, sizeof mode_ - 1);
  mode_[sizeof mode_ - 1] = '\0';
  // An empty name never reaches fopen and leaves the file closed.
  file_ = name_.empty() ? nullptr : crt::fopen(name_.c_str(), mode);
  return file_ != nullptr;
}

bool RWBinaryFile::Exists() const { return Exists(name_.c_str(), 0); }

bool RWBinaryFile::Exists(const char* name) { return Exists(name, 0); }

bool RWBinaryFile::Exists(const char* name, int accessMode) {
  // A null or empty name answers false without asking the system; accessMode 0 asks only whether
  // the name exists.
  return name && *name && crt::_access(name, accessMode) == 0;
}

// ---- Bytes ----

bool RWBinaryFile::ReadBytes(void* bytes, size_t size) {
  runEnd_ = -1;
  // fread counts whole items of size bytes, so anything short of the full item answers false.
  return file_ && std::fread(bytes, size, 1, file_) == 1;
}

bool RWBinaryFile::WriteBytes(const void* bytes, size_t size) {
  runEnd_ = -1;
  if (!file_) return false;
  if (std::fwrite(bytes, size, 1, file_) == 1) return true;
  NoteWriteFailure();
  return false;
}

template <typename T>
bool RWBinaryFile::ReadArray(T* values, size_t count) {
  runEnd_ = -1;
  if (!file_) return false;
  unsigned char chunk[kChunk];
  // Values per buffer: 4096 for char, 512 for double.
  constexpr size_t perChunk = kChunk / sizeof(T);
  size_t done = 0;
  while (done < count) {
    const size_t want = count - done < perChunk ? count - done : perChunk;
    const size_t got = std::fread(chunk, sizeof(T), want, file_);
    // Values read before a short read are still decoded into place, so on false the first got
    // entries of this chunk hold data.
    for (size_t i = 0; i < got; ++i) values[done + i] = Decode<T>(chunk + i * sizeof(T));
    if (got != want) return false;
    done += want;
  }
  return true;
}

template <typename T>
bool RWBinaryFile::WriteArray(const T* values, size_t count) {
  runEnd_ = -1;
  if (!file_) return false;
  unsigned char chunk[kChunk];
  constexpr size_t perChunk = kChunk / sizeof(T);
  size_t done = 0;
  while (done < count) {
    const size_t now = count - done < perChunk ? count - done : perChunk;
    for (size_t i = 0; i < now; ++i) Encode(values[done + i], chunk + i * sizeof(T));
    if (std::fwrite(chunk, sizeof(T), now, file_) != now) {
      NoteWriteFailure();
      return false;
    }
    done += now;
  }
  return true;
}

// ---- Single values ----

bool RWBinaryFile::ReadChar(char& value) { return ReadArray(&value, 1); }
// Single values are arrays of one, so they share the byte order and error handling above.
bool RWBinaryFile::ReadUChar(unsigned char& value) { return ReadArray(&value, 1); }
bool RWBinaryFile::ReadShort(int16_t& value) { return ReadArray(&value, 1); }
bool RWBinaryFile::ReadUShort(uint16_t& value) { return ReadArray(&value, 1); }
bool RWBinaryFile::ReadInt(int32_t& value) { return ReadArray(&value, 1); }
bool RWBinaryFile::ReadUInt(uint32_t& value) { return ReadArray(&value, 1); }
bool RWBinaryFile::ReadLong(int32_t& value) { return ReadArray(&value, 1); }
bool RWBinaryFile::ReadULong(uint32_t& value) { return ReadArray(&value, 1); }
bool RWBinaryFile::ReadFloat(float& value) { return ReadArray(&value, 1); }
bool RWBinaryFile::ReadDouble(double& value) { return ReadArray(&value, 1); }

bool RWBinaryFile::WriteChar(char value) { return WriteArray(&value, 1); }
bool RWBinaryFile::WriteUChar(unsigned char value) { return WriteArray(&value, 1); }
bool RWBinaryFile::WriteShort(int16_t value) { return WriteArray(&value, 1); }
bool RWBinaryFile::WriteUShort(uint16_t value) { return WriteArray(&value, 1); }
bool RWBinaryFile::WriteInt(int32_t value) { return WriteArray(&value, 1); }
bool RWBinaryFile::WriteUInt(uint32_t value) { return WriteArray(&value, 1); }
bool RWBinaryFile::WriteLong(int32_t value) { return WriteArray(&value, 1); }
bool RWBinaryFile::WriteULong(uint32_t value) { return WriteArray(&value, 1); }
bool RWBinaryFile::WriteFloat(float value) { return WriteArray(&value, 1); }
bool RWBinaryFile::WriteDouble(double value) { return WriteArray(&value, 1); }

// ---- Arrays ----

bool RWBinaryFile::ReadChars(char* values, size_t count) { return ReadArray(values, count); }
bool RWBinaryFile::ReadShorts(int16_t* values, size_t count) { return ReadArray(values, count); }
bool RWBinaryFile::ReadInts(int32_t* values, size_t count) { return ReadArray(values, count); }
bool RWBinaryFile::ReadLongs(int32_t* values, size_t count) { return ReadArray(values, count); }
bool RWBinaryFile::ReadFloats(float* values, size_t count) { return ReadArray(values, count); }
bool RWBinaryFile::ReadDoubles(double* values, size_t count) { return ReadArray(values, count); }

bool RWBinaryFile::WriteChars(const char* values, size_t count) { return WriteArray(values, count); }
bool RWBinaryFile::WriteShorts(const int16_t* values, size_t count) { return WriteArray(values, count); }
bool RWBinaryFile::WriteInts(const int32_t* values, size_t count) { return WriteArray(values, count); }
bool RWBinaryFile::WriteLongs(const int32_t* values, size_t count) { return WriteArray(values, count); }
bool RWBinaryFile::WriteFloats(const float* values, size_t count) { return WriteArray(values, count); }
bool RWBinaryFile::WriteDoubles(const double* values, size_t count) { return WriteArray(values, count); }

// ---- Texts ----

bool RWBinaryFile::ReadCString(char* buffer, size_t size) {
  runEnd_ = -1;
  if (!file_) {
    if (buffer && size > 0) buffer[0] = '\0';
    return false;
  }
  size_t kept = 0;
  // With no buffer the text is still consumed, and the call answers false.
  bool fits = buffer && size > 0;
  for (;;) {
    const int c = std::fgetc(file_);
    // The end of the file ends the text as a zero byte would, and that still counts as success.
    if (c == EOF || c == '\0') break;
    // One byte stays for the terminator: with size 4 and a stored "hello", "hel" is kept and the
    // call answers false, yet it reads on through the zero byte.
    if (fits && kept + 1 < size) {
      buffer[kept++] = static_cast<char>(c);
    } else {
      fits = false;  // the rest is consumed so the file stays in step
    }
  }
  if (buffer && size > 0) buffer[kept] = '\0';
  return fits;
}

// The terminating zero is written too, since ReadCString stops at it.
bool RWBinaryFile::WriteCString(const char* text) { return text && WriteBytes(text, std::strlen(text) + 1); }

// ---- Position and state ----

int32_t RWBinaryFile::CurrentOffset() const {
  if (!file_) return -1;
  const long offset = std::ftell(file_);
  // An offset past INT32_MAX answers -1, as an ftell failure does, so it cannot wrap into a
  // plausible offset.
  return offset >= 0 && offset <= INT32_MAX ? static_cast<int32_t>(offset) : -1;
}

// A seek first writes what the stream holds: a seek that fails with the
// stream's error set is a failed write.
bool RWBinaryFile::Seek(long offset, int whence) {
  if (!file_) return false;
  if (std::fseek(file_, offset, whence) == 0) return true;
  if (std::ferror(file_) != 0) NoteWriteFailure();
  return false;
}

bool RWBinaryFile::SeekTo(int32_t offset) {
  runEnd_ = -1;
  // Seek itself leaves runEnd_ alone, so the callers reset it because the position moves.
  return Seek(offset, SEEK_SET);
}

bool RWBinaryFile::SeekToEnd() {
  runEnd_ = -1;
  return Seek(0, SEEK_END);
}

bool RWBinaryFile::WriteAtOffset(int32_t offset, const void* bytes, size_t count) {
  if (!file_ || offset < 0) return false;
  // When runEnd_ equals offset the stream already stands there, since nothing has moved it since
  // the last WriteAtOffset; a read in between would have reset runEnd_, so switching from reading
  // to writing always passes through fseek, as stdio requires.
  if (runEnd_ != offset && !Seek(offset, SEEK_SET)) {
    // After a failed seek the position is unknown, so the next write must seek.
    runEnd_ = -1;
    return false;
  }
  // A zero count writes nothing but still positions the stream.
  if (count != 0 && std::fwrite(bytes, count, 1, file_) != 1) {
    NoteWriteFailure();
    runEnd_ = -1;
    return false;
  }
  // Example: 4 bytes written at 100 leave runEnd_ at 104, so a following write at 104 goes
  // straight on; the 64-bit sum keeps offset plus count from overflowing.
  runEnd_ = static_cast<int64_t>(offset) + static_cast<int64_t>(count);
  return true;
}

bool RWBinaryFile::Flush() {
  if (!file_) return false;
  if (std::fflush(file_) == 0) return true;
  NoteWriteFailure();
  return false;
}

// No open file counts as being at the end, and in HasError as being in error.
bool RWBinaryFile::IsAtEnd() const { return !file_ || std::feof(file_) != 0; }

bool RWBinaryFile::HasError() const { return !file_ || std::ferror(file_) != 0; }

void RWBinaryFile::ClearError() {
  if (file_) std::clearerr(file_);
}

bool RWBinaryFile::IsEmpty() const {
  if (!file_) return false;
  // Bytes still in the stdio buffer are not yet in the file's size.
  std::fflush(file_);
  return crt::_filelength(crt::_fileno(file_)) == 0;
}

bool RWBinaryFile::Erase() {
  bool closed = true;
  if (file_) {
    // file_ is cleared whether or not fclose succeeded, since the stream may not be used
    // afterwards in either case.
    closed = std::fclose(file_) == 0;
    if (!closed && IsWriteMode(mode_)) NoteWriteFailure();
    file_ = nullptr;
  }
  // A failed close keeps the file on disk; after a failed remove no stream is open, so later calls
  // find no file.
  if (!closed || crt::remove(name_.c_str()) != 0) return false;
  // Reopening with wb+ creates the file anew, empty and open for reading and writing.
  return Open(kCreateMode);
}
