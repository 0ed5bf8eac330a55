#include "graphics/GBitmapImp.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "graphics/GPaletteTable.h"
#include "model/MPersistentRead.h"
#include "model/MStoredMembers.h"
#include "rw/RWBinaryFile.h"
#include "rw/RWPersistence.h"
#include "rw/RWReadTable.h"
#include "rw/RWStoreTable.h"
#include "rw/RWVirtualStream.h"

namespace {

// Pixel data is read in pieces of this size, so that a damaged length
// reserves no more than the input really holds.
constexpr uint32_t kReadPiece = 64 * 1024;

bool IsGrayMode(int32_t mode) {
  return mode == kBitmapRowGray || mode == kBitmapRowGray1 || mode == kBitmapRowGray4;
}

// The column of the stored row that output pixel j of a span of n pixels
// from x0 comes from: x0 + j, or x0 + n - 1 - j when mirrored.
uint64_t SourceColumn(int16_t x0, uint32_t n, bool mirror, uint32_t j) {
  return static_cast<uint64_t>(x0) + (mirror ? n - 1 - j : j);
}

// Reads length bytes in pieces, the block growing with what was read.
// Answers the block (new[]), or null when the input ends first.
template <typename ReadPiece>
uint8_t* ReadPixelBytes(uint32_t length, ReadPiece readPiece) {
  uint8_t* block = nullptr;
  uint32_t capacity = 0;
  for (uint32_t done = 0; done < length;) {
    const uint32_t piece = std::min(length - done, kReadPiece);
    if (done + piece > capacity) {
      uint64_t grown = std::max<uint64_t>(static_cast<uint64_t>(capacity) * 2, done + piece);
      grown = std::min<uint64_t>(grown, length);
      auto* fresh = new (std::nothrow) uint8_t[grown];
      if (fresh == nullptr) {
        delete[] block;
        return nullptr;
      }
      if (done != 0) std::memcpy(fresh, block, done);
      delete[] block;
      block = fresh;
      capacity = static_cast<uint32_t>(grown);
    }
    if (!readPiece(block + done, piece)) {
      delete[] block;
      return nullptr;
    }
    done += piece;
  }
  return block;
}

// Where the compiler can build a function for wider vector units as well
// and choose between the builds when the program starts. A three-byte
// pixel needs byte shuffles to be taken apart in vectors, which baseline
// x86-64 lacks; the loops below are vectorised in the wider build only.
#if defined(__x86_64__) && defined(__GNUC__)
#define QV_WIDER_VECTOR_BUILD __attribute__((target_clones("avx2", "default")))
#else
#define QV_WIDER_VECTOR_BUILD
#endif

// The luminance gray of n 24-bit pixels, stored red first or blue first.
QV_WIDER_VECTOR_BUILD void LuminanceRow(const uint8_t* in, uint8_t* out, uint32_t n, bool redFirst) {
  if (redFirst) {
    for (uint32_t j = 0; j < n; ++j, in += 3) out[j] = LuminanceByte(in[0], in[1], in[2]);
  } else {
    for (uint32_t j = 0; j < n; ++j, in += 3) out[j] = LuminanceByte(in[2], in[1], in[0]);
  }
}

std::atomic<int32_t> g_mostBandRows{0};
std::atomic<int32_t> g_wholeDecodes{0};
std::atomic<uint64_t> g_keptBytes{0};
std::atomic<uint64_t> g_mostKeptBytes{0};

}  // namespace

// One plane of one stored row: the bytes the body holds from the row's
// start. Bytes past them read as 0, so that a row that the data does not
// cover, and the byte after a row's last one that realigned bits join
// with, never read outside the data.
struct GBitmapImp::PlaneRow {
  const uint8_t* bytes = nullptr;
  uint64_t available = 0;
  uint8_t At(uint64_t i) const { return i < available ? bytes[i] : 0; }
};

GBitmapRowSource::~GBitmapRowSource() = default;

void GBitmapImp::FreeRowBlock::operator()(uint8_t* block) const { std::free(block); }

// A block of megabytes is asked for in huge pages where the system has
// them: its first writing then takes a page fault every 2 MB instead of
// every 4 KB, which a virtual machine makes dear.
GBitmapImp::RowBlock GBitmapImp::NewRowBlock(uint64_t bytes) {
  constexpr uint64_t kHugePage = 2u << 20;
  if (bytes == 0 || bytes > SIZE_MAX - kHugePage) return nullptr;
  if (bytes < kHugePage) return RowBlock(static_cast<uint8_t*>(std::malloc(bytes)));
  const uint64_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* block = nullptr;
  if (posix_memalign(&block, kHugePage, rounded) != 0) return nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  madvise(block, rounded, MADV_HUGEPAGE);
#endif
  return RowBlock(static_cast<uint8_t*>(block));
}

GBitmapImp::GBitmapImp()
    : ownsData_(1),
      data_(nullptr),
      dataLength_(0),
      rowAlignment_(0),
      bitsPerPixel_(0),
      planes_(0),
      componentOrder_(0),
      compression_(0),
      bottomUp_(0),
      mirror_(0),
      masksGiven_(0),
      segmentStep_(0),
      rowsPerSegment_(0),
      reservedValue_(0),
      packedRowBytes_(0),
      stride_(0),
      decodedSize_(0),
      decodedSizeValid_(0),
      grayFunction_(nullptr) {}

GBitmapImp::GBitmapImp(const GBitmapDescription& d)
    : ownsData_(d.ownsData),
      data_(d.data),
      dataLength_(d.data != nullptr ? d.dataLength : 0),
      rowAlignment_(d.rowAlignment),
      bounds_(d.bounds),
      bitsPerPixel_(d.bitsPerPixel),
      planes_(d.planes),
      componentOrder_(d.componentOrder),
      compression_(d.compression),
      palette_(d.palette),
      bottomUp_(d.bottomUp),
      mirror_(d.mirror),
      masksGiven_(d.masksGiven),
      segmentStep_(d.segmentStep),
      rowsPerSegment_(d.rowsPerSegment),
      reservedValue_(d.reservedValue),
      packedRowBytes_(0),
      stride_(0),
      decodedSize_(0),
      decodedSizeValid_(0),
      grayFunction_(nullptr) {
  masks_[0].mask = d.redMask;
  masks_[1].mask = d.greenMask;
  masks_[2].mask = d.blueMask;
  SetDerivedFields();
  if (compression_ == 1 || compression_ == 2) DecodeRunLength();
}

GBitmapImp::GBitmapImp(const GBitmapDescription& description, std::shared_ptr<GBitmapRowSource> source)
    : GBitmapImp([&description] {
        GBitmapDescription layout = description;
        layout.ownsData = 1;
        layout.data = nullptr;
        layout.dataLength = 0;
        return layout;
      }()) {
  if (source == nullptr || planes_ != 1 || bottomUp_ != 0 || segmentStep_ != 0 || description.compression != 0 ||
      !IsReadable())
    return;
  const uint64_t length = static_cast<uint64_t>(stride_) * static_cast<uint64_t>(GetHeight());
  if (length == 0 || length > kMaxDecodedBytes) return;
  dataLength_ = static_cast<uint32_t>(length);
  source_ = std::move(source);
}

GBitmapImp::GBitmapImp(const GBitmapImp& other) : MPersistentObject(other), data_(nullptr) { CopyFrom(other); }

GBitmapImp& GBitmapImp::Assign(const GBitmapImp& other) {
  if (this != &other) {
    MPersistentObject::operator=(other);
    // The palette is cloned before the old one goes: the other body may
    // live only through something this one holds.
    FreeData();
    CopyFrom(other);
  }
  return *this;
}

GBitmapImp::~GBitmapImp() { FreeData(); }

void GBitmapImp::CopyFrom(const GBitmapImp& other) {
  // A copy holds pixels of its own: a streamed body decodes them first.
  const_cast<GBitmapImp&>(other).HoldWhole();
  data_ = nullptr;
  dataLength_ = 0;
  ownsData_ = 1;
  if (other.data_ != nullptr && other.dataLength_ != 0) {
    data_ = new uint8_t[other.dataLength_];
    std::memcpy(data_, other.data_, other.dataLength_);
    dataLength_ = other.dataLength_;
  }
  rowAlignment_ = other.rowAlignment_;
  bounds_ = other.bounds_;
  bitsPerPixel_ = other.bitsPerPixel_;
  planes_ = other.planes_;
  componentOrder_ = other.componentOrder_;
  compression_ = other.compression_;
  GPaletteTable* palette = other.GetPalette();
  palette_ = GCountedRef(palette != nullptr ? palette->Clone() : nullptr);
  bottomUp_ = other.bottomUp_;
  mirror_ = other.mirror_;
  masksGiven_ = other.masksGiven_;
  for (int i = 0; i < 3; ++i) masks_[i] = other.masks_[i];
  segmentStep_ = other.segmentStep_;
  rowsPerSegment_ = other.rowsPerSegment_;
  reservedValue_ = other.reservedValue_;
  packedRowBytes_ = other.packedRowBytes_;
  stride_ = other.stride_;
  decodedSize_ = other.decodedSize_;
  decodedSizeValid_ = other.decodedSizeValid_;
  grayFunction_ = other.grayFunction_;
}

void GBitmapImp::FreeData() {
  if (ownsData_ != 0) delete[] data_;
  data_ = nullptr;
  dataLength_ = 0;
  source_.reset();
  band_ = GBitmapRowSource::Band();
  delivered_ = 0;
  ended_ = false;
  kept_ = Kept::kNothing;
  keptRows_.reset();
  g_keptBytes.fetch_sub(keptBytes_, std::memory_order_relaxed);
  keptBytes_ = 0;
  keptCount_ = 0;
  keptGray_ = nullptr;
}

const uint8_t* GBitmapImp::GetData() const {
  const_cast<GBitmapImp*>(this)->HoldWhole();
  return data_;
}

uint8_t* GBitmapImp::GetData() {
  HoldWhole();
  return data_;
}

bool GBitmapImp::HoldWhole() {
  if (source_ == nullptr) return true;
  auto* whole = new (std::nothrow) uint8_t[dataLength_]();
  if (whole == nullptr) return false;
  if (kept_ == Kept::kStored && keptCount_ == GetHeight()) {
    // Every row is kept as stored: those are the pixels.
    std::memcpy(whole, keptRows_.get(), dataLength_);
    const uint32_t length = dataLength_;
    FreeData();
    data_ = whole;
    dataLength_ = length;
    ownsData_ = 1;
    return true;
  }
  source_->Restart();
  for (GBitmapRowSource::Band band = source_->NextBand(); band.count > 0; band = source_->NextBand()) {
    for (int32_t i = 0; i < band.count; ++i) {
      const uint64_t at = static_cast<uint64_t>(band.first + i) * stride_;
      if (band.first + i < 0 || at + packedRowBytes_ > dataLength_) continue;
      std::memcpy(whole + at, band.rows + static_cast<uint64_t>(i) * band.pitch, packedRowBytes_);
    }
  }
  const uint32_t length = dataLength_;
  FreeData();
  data_ = whole;
  dataLength_ = length;
  ownsData_ = 1;
  g_wholeDecodes.fetch_add(1, std::memory_order_relaxed);
  return true;
}

GBitmapImp::StreamCounts GBitmapImp::GetStreamCounts() {
  return {g_mostBandRows.load(std::memory_order_relaxed), g_wholeDecodes.load(std::memory_order_relaxed),
          g_keptBytes.load(std::memory_order_relaxed), g_mostKeptBytes.load(std::memory_order_relaxed)};
}

uint64_t GBitmapImp::KeepRows() {
  if (source_ == nullptr) return 0;
  if (kept_ == Kept::kNothing) kept_ = Kept::kUnread;
  return dataLength_;
}

void GBitmapImp::KeepBand(int32_t mode) const {
  const int32_t width = GetWidth();
  if (kept_ == Kept::kUnread) {
    const bool gray = EffectiveBitsPerPixel() == 24 && IsGrayMode(mode) && mirror_ == 0;
    const uint64_t bytes = gray ? static_cast<uint64_t>(width) * GetHeight() : dataLength_;
    // Not cleared: a row is read from here only once it is kept.
    keptRows_ = NewRowBlock(bytes);
    kept_ = keptRows_ == nullptr ? Kept::kNothing : gray ? Kept::kGray : Kept::kStored;
    keptGray_ = grayFunction_;
    if (keptRows_ != nullptr) {
      keptBytes_ = bytes;
      const uint64_t now = g_keptBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
      uint64_t most = g_mostKeptBytes.load(std::memory_order_relaxed);
      while (now > most && !g_mostKeptBytes.compare_exchange_weak(most, now)) {
      }
    }
  }
  // A pass starts at the top and goes down, so the rows kept are always
  // the first ones; a row kept once stays as it is. Gray rows of another
  // gray function are not kept.
  if (kept_ == Kept::kNothing || (kept_ == Kept::kGray && grayFunction_ != keptGray_)) return;
  if (band_.first > keptCount_ || band_.first < 0 || band_.first + band_.count > GetHeight()) return;
  for (int32_t y = keptCount_; y < band_.first + band_.count; ++y) {
    const uint8_t* row = band_.rows + static_cast<uint64_t>(y - band_.first) * band_.pitch;
    if (kept_ == Kept::kGray)
      GrayPixels(row, keptRows_.get() + static_cast<uint64_t>(y) * static_cast<uint64_t>(width),
                 static_cast<uint32_t>(width));
    else
      std::memcpy(keptRows_.get() + static_cast<uint64_t>(y) * stride_, row, packedRowBytes_);
  }
  keptCount_ = std::max(keptCount_, band_.first + band_.count);
}

const uint8_t* GBitmapImp::StreamedRow(int32_t stored, int32_t mode) const {
  auto within = [&] { return band_.count > 0 && stored >= band_.first && stored - band_.first < band_.count; };
  if (within()) return band_.rows + static_cast<uint64_t>(stored - band_.first) * band_.pitch;
  if (stored < (band_.count > 0 ? band_.first : delivered_)) {
    // Above the band: the decoding starts again from the top.
    source_->Restart();
    band_ = GBitmapRowSource::Band();
    delivered_ = 0;
    ended_ = false;
  }
  while (!ended_ && stored >= delivered_) {
    band_ = source_->NextBand();
    if (band_.count <= 0 || band_.first != delivered_) {
      band_ = GBitmapRowSource::Band();
      ended_ = true;
      break;
    }
    delivered_ = band_.first + band_.count;
    if (kept_ != Kept::kNothing) KeepBand(mode);
    int32_t most = g_mostBandRows.load(std::memory_order_relaxed);
    while (band_.count > most && !g_mostBandRows.compare_exchange_weak(most, band_.count)) {
    }
  }
  return within() ? band_.rows + static_cast<uint64_t>(stored - band_.first) * band_.pitch : nullptr;
}

QV_PERSISTENT_KIND_DEFINE(GBitmapImp, MPersistentObject, GBitmapImpClassId)

GPaletteTable* GBitmapImp::GetPalette() const { return static_cast<GPaletteTable*>(palette_.Pointee()); }

void GBitmapImp::SetPalette(GPaletteTable* palette) { palette_ = GCountedRef(palette); }

int GBitmapImp::Matches(const MPersistentObject* other) const {
  if (other == this) return 1;
  auto* body = dynamic_cast<const GBitmapImp*>(other);
  if (body == nullptr || other->ClassId() != ClassId()) return 0;
  if (body->dataLength_ != dataLength_ || body->decodedSize_ != decodedSize_ ||
      body->decodedSizeValid_ != decodedSizeValid_ || !body->bounds_.Equals(bounds_) ||
      body->bitsPerPixel_ != bitsPerPixel_ || body->planes_ != planes_ ||
      body->componentOrder_ != componentOrder_ || body->compression_ != compression_ ||
      body->bottomUp_ != bottomUp_ || body->rowAlignment_ != rowAlignment_ ||
      body->rowsPerSegment_ != rowsPerSegment_ || body->reservedValue_ != reservedValue_ ||
      body->segmentStep_ != segmentStep_ || body->stride_ != stride_ || body->packedRowBytes_ != packedRowBytes_ ||
      body->masksGiven_ != masksGiven_ || body->mirror_ != mirror_)
    return 0;
  for (int i = 0; i < 3; ++i)
    if (body->masks_[i].mask != masks_[i].mask || body->masks_[i].shift != masks_[i].shift ||
        body->masks_[i].bits != masks_[i].bits)
      return 0;
  const GPaletteTable* mine = GetPalette();
  const GPaletteTable* theirs = body->GetPalette();
  if (mine != nullptr && theirs != nullptr && !mine->Matches(theirs)) return 0;
  if (dataLength_ == 0) return 1;
  // Pixels are compared as held: a streamed body decodes them first.
  const_cast<GBitmapImp*>(this)->HoldWhole();
  const_cast<GBitmapImp*>(body)->HoldWhole();
  if (data_ == nullptr || body->data_ == nullptr) return data_ == body->data_;
  return std::memcmp(data_, body->data_, dataLength_) == 0;
}

// ---- Layout ----

void GBitmapImp::SetDerivedFields() {
  const uint64_t width = static_cast<uint64_t>(GetWidth());
  packedRowBytes_ = static_cast<uint32_t>((bitsPerPixel_ * width + 7) / 8);
  // An alignment of 0 is taken as 1 (rows unpadded).
  const uint32_t alignment = rowAlignment_ != 0 ? rowAlignment_ : 1;
  stride_ = (packedRowBytes_ + alignment - 1) / alignment * alignment;
  if (bitsPerPixel_ == 16 || bitsPerPixel_ == 32) {
    if (masksGiven_ == 0) {
      const bool sixteen = bitsPerPixel_ == 16;
      masks_[0] = {sixteen ? 0x7C00u : 0xFF0000u, static_cast<uint8_t>(sixteen ? 10 : 16), static_cast<uint8_t>(sixteen ? 5 : 8)};
      masks_[1] = {sixteen ? 0x03E0u : 0xFF00u, static_cast<uint8_t>(sixteen ? 5 : 8), static_cast<uint8_t>(sixteen ? 5 : 8)};
      masks_[2] = {sixteen ? 0x001Fu : 0xFFu, 0, static_cast<uint8_t>(sixteen ? 5 : 8)};
    } else {
      const uint32_t pixelBits = bitsPerPixel_ == 16 ? 0xFFFFu : 0xFFFFFFFFu;
      for (Mask& m : masks_) {
        const uint32_t bits = m.mask & pixelBits;
        m.shift = bits != 0 ? static_cast<uint8_t>(std::countr_zero(bits)) : 0;
        m.bits = static_cast<uint8_t>(std::popcount(bits));
      }
    }
  } else {
    for (Mask& m : masks_) {
      m.shift = 0;
      m.bits = 0;
    }
  }
}

uint32_t GBitmapImp::EffectiveBitsPerPixel() const {
  if (bitsPerPixel_ == 1 && planes_ == 3) return 4;
  if (bitsPerPixel_ == 16 || bitsPerPixel_ == 32) return 24;
  return static_cast<uint32_t>(bitsPerPixel_) * planes_;
}

bool GBitmapImp::IsReadable() const {
  switch (bitsPerPixel_) {
    case 1:
    case 8:
      if (planes_ != 1 && planes_ != 3) return false;
      break;
    case 4:
    case 16:
    case 24:
    case 32:
      if (planes_ != 1) return false;
      break;
    default:
      return false;
  }
  // A compressed body only comes from a stored form (construction decodes);
  // its bytes are no pixels.
  if (compression_ != 0) return false;
  if (segmentStep_ != 0 && rowsPerSegment_ <= 0) return false;
  return true;
}

uint32_t GBitmapImp::RowBytes(int16_t x0, int16_t x1, int32_t mode) const {
  if (x1 <= x0) return 0;
  const uint32_t n = static_cast<uint32_t>(x1 - x0);
  const uint32_t effective = EffectiveBitsPerPixel();
  if (effective == 24 && IsGrayMode(mode)) return n;
  return static_cast<uint32_t>((static_cast<uint64_t>(effective) * n + 7) / 8);
}

uint32_t GBitmapImp::GetDecodedSize() {
  if (decodedSizeValid_ == 0) {
    const uint64_t size = compression_ != 0 ? static_cast<uint64_t>(dataLength_) * 2 : dataLength_;
    decodedSize_ = static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
    decodedSizeValid_ = 1;
  }
  return decodedSize_;
}

int GBitmapImp::MakeDataOwned() {
  // A streamed body's rows are its source's, which it owns.
  if (ownsData_ != 0 || source_ != nullptr) return 1;
  if (data_ == nullptr || dataLength_ == 0) {
    data_ = nullptr;
    dataLength_ = 0;
    ownsData_ = 1;
    return 1;
  }
  auto* copy = new (std::nothrow) uint8_t[dataLength_];
  if (copy == nullptr) return 0;
  std::memcpy(copy, data_, dataLength_);
  data_ = copy;
  ownsData_ = 1;
  return 1;
}

// ---- Run-length decoding ----

// Decodes the 4-bit (compression 1) or 8-bit (compression 2) run-length
// form into (height + 1) rows of stride bytes. Every pixel write checks
// the row against the height and every read the position against the data
// length: a run or delta that would cross either ends decoding there, and
// the rows decoded so far stay.
void GBitmapImp::DecodeRunLength() {
  const bool four = compression_ == 1;
  const bool fits = planes_ == 1 && bitsPerPixel_ == (four ? 4 : 8);
  const int32_t width = GetWidth();
  const int32_t height = GetHeight();
  const uint64_t size = (static_cast<uint64_t>(height) + 1) * stride_;
  uint8_t* out = nullptr;
  if (fits && size <= kMaxDecodedBytes) out = new (std::nothrow) uint8_t[size]();
  if (out == nullptr) {
    // No image can be made of it: the body keeps no data, and its rows read
    // as nothing but zero pixels.
    FreeData();
    compression_ = 0;
    return;
  }
  const uint8_t* in = data_;
  const uint32_t length = dataLength_;
  uint32_t i = 0;
  int32_t x = 0;
  int32_t y = 0;
  bool wrapped = false;
  // Writes one pixel at the position and advances it; false once the
  // position is past the last row.
  auto put = [&](uint8_t value) {
    if (y >= height) return false;
    uint8_t* row = out + static_cast<uint64_t>(y) * stride_;
    if (four)
      row[x / 2] |= (x % 2 == 0) ? static_cast<uint8_t>(value << 4) : static_cast<uint8_t>(value & 0x0F);
    else
      row[x] = value;
    if (++x >= width) {
      x = 0;
      ++y;
      wrapped = true;
    }
    return true;
  };
  bool done = width == 0 || height == 0;
  while (!done && y < height && length - i >= 2) {
    const uint8_t count = in[i];
    const uint8_t second = in[i + 1];
    // Whether the operation before this one ended its row by filling it.
    const bool afterWrap = wrapped;
    wrapped = false;
    i += 2;
    if (count != 0) {
      for (uint32_t k = 0; k < count && !done; ++k) {
        const uint8_t value = four ? (k % 2 == 0 ? second >> 4 : second & 0x0F) : second;
        done = !put(value);
      }
      continue;
    }
    switch (second) {
      case 0:  // end of line
        // Right after a run that filled its row the row has already ended;
        // anywhere else, at a row's start too, it ends a row (one left
        // empty is a row of its own).
        if (!afterWrap) {
          x = 0;
          ++y;
        }
        break;
      case 1:  // end of bitmap
        done = true;
        break;
      case 2: {  // delta
        if (length - i < 2) {
          done = true;
          break;
        }
        const uint8_t dx = in[i];
        const uint8_t dy = in[i + 1];
        i += 2;
        y += dy;
        x += dx;
        y += x / width;
        x %= width;
        if (y >= height) done = true;
        break;
      }
      default: {  // absolute run
        const uint32_t bytes = four ? (second + 1u) / 2 : second;
        for (uint32_t k = 0; k < second && !done; ++k) {
          const uint32_t at = i + (four ? k / 2 : k);
          if (at >= length) {
            done = true;
            break;
          }
          const uint8_t byte = in[at];
          done = !put(four ? (k % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
        }
        i += std::min(bytes, length - i);
        if ((i & 1) != 0 && i < length) ++i;
        break;
      }
    }
  }
  FreeData();
  data_ = out;
  dataLength_ = static_cast<uint32_t>(size);
  ownsData_ = 1;
  compression_ = 0;
}

// ---- Row conversion ----

uint8_t GBitmapImp::Component(uint32_t value, int component) const {
  const Mask& m = masks_[component];
  if (m.bits == 0) return 0;
  uint64_t c = m.shift < 32 ? (value & m.mask) >> m.shift : 0;
  const uint32_t n = std::min<uint32_t>(m.bits, 32);
  if (n == 8) return static_cast<uint8_t>(c);
  const uint64_t top = (uint64_t{1} << n) - 1;
  if (n < 8) return static_cast<uint8_t>(c * (255 / top));
  return static_cast<uint8_t>(c / (top / 255));
}

uint8_t GBitmapImp::Gray(uint8_t red, uint8_t green, uint8_t blue) const {
  // With no function set (callers set one first) the luminance weights hold.
  return GrayByte(grayFunction_, red, green, blue);
}

void GBitmapImp::GrayPixels(const uint8_t* in, uint8_t* out, uint32_t n) const {
  if (grayFunction_ == nullptr || grayFunction_ == &LuminanceGray) {
    LuminanceRow(in, out, n, componentOrder_ == 1);
    return;
  }
  const uint32_t r = componentOrder_ == 1 ? 0 : 2;
  const uint32_t b = 2 - r;
  for (uint32_t j = 0; j < n; ++j, in += 3) out[j] = Gray(in[r], in[1], in[b]);
}

uint64_t GBitmapImp::StoredRowOffset(int32_t stored) const {
  const uint64_t rowBytes = static_cast<uint64_t>(planes_) * stride_;
  if (segmentStep_ == 0) return static_cast<uint64_t>(stored) * rowBytes;
  // 64 KB segments: whole segments of rowsPerSegment rows lie segment
  // step x 64 KB apart; inside one, rows wrap within its 64 KB.
  const uint64_t segment = static_cast<uint64_t>(stored / rowsPerSegment_);
  const uint64_t inside = static_cast<uint64_t>(stored % rowsPerSegment_) * rowBytes;
  return segment * static_cast<uint16_t>(segmentStep_) * 65536u + inside % 65536u;
}

bool GBitmapImp::RowPlanes(int32_t stored, int16_t x0, uint32_t n, int32_t mode, uint8_t* buffer,
                           PlaneRow* planes) const {
  if (source_ == nullptr) {
    const uint64_t offset = StoredRowOffset(stored);
    for (uint32_t p = 0; p < planes_ && p < 3; ++p) {
      const uint64_t start = offset + static_cast<uint64_t>(p) * stride_;
      if (data_ != nullptr && start < dataLength_) planes[p] = {data_ + start, dataLength_ - start};
    }
    return false;
  }
  // One plane, unsegmented: the row as the body keeps it, or as the band
  // holds it.
  const auto keptGray = [&] {
    return stored < keptCount_ && kept_ == Kept::kGray && IsGrayMode(mode) && grayFunction_ == keptGray_;
  };
  const auto keptStored = [&] { return stored < keptCount_ && kept_ == Kept::kStored; };
  const uint8_t* bytes = nullptr;
  // Reading the band keeps its rows, when the body keeps rows.
  if (!keptGray() && !keptStored()) bytes = StreamedRow(stored, mode);
  if (keptGray()) {
    std::memcpy(buffer, keptRows_.get() + static_cast<uint64_t>(stored) * static_cast<uint64_t>(GetWidth()) + x0, n);
    return true;
  }
  if (keptStored()) bytes = keptRows_.get() + static_cast<uint64_t>(stored) * stride_;
  if (bytes != nullptr) planes[0] = {bytes, packedRowBytes_};
  return false;
}

void GBitmapImp::OneBitRow(const PlaneRow& src, int16_t x0, uint32_t n, uint32_t written, bool mirror,
                           uint8_t* buffer) {
  if (!mirror) {
    const uint64_t first = static_cast<uint64_t>(x0) / 8;
    const uint32_t shift = static_cast<uint32_t>(x0) % 8;
    for (uint32_t i = 0; i < written; ++i) {
      uint32_t value = static_cast<uint32_t>(src.At(first + i)) << shift;
      if (shift != 0) value |= src.At(first + i + 1) >> (8 - shift);
      buffer[i] = static_cast<uint8_t>(value);
    }
    return;
  }
  std::memset(buffer, 0, written);
  for (uint32_t j = 0; j < n; ++j) {
    const uint64_t c = SourceColumn(x0, n, mirror, j);
    if ((src.At(c / 8) >> (7 - c % 8)) & 1) buffer[j / 8] |= static_cast<uint8_t>(0x80 >> (j % 8));
  }
}

void GBitmapImp::PlanarOneBitRow(const PlaneRow* planes, int16_t x0, uint32_t n, uint32_t written, bool mirror,
                                 bool swap, uint8_t* buffer) {
  std::memset(buffer, 0, written);
  for (uint32_t j = 0; j < n; ++j) {
    const uint64_t c = SourceColumn(x0, n, mirror, j);
    auto bit = [&](int p) { return (planes[p].At(c / 8) >> (7 - c % 8)) & 1; };
    const uint8_t nibble =
        swap ? static_cast<uint8_t>(bit(2) * 4 + bit(1) * 2 + bit(0)) : static_cast<uint8_t>(bit(0) * 4 + bit(1) * 2 + bit(2));
    buffer[j / 2] |= (j % 2 == 0) ? static_cast<uint8_t>(nibble << 4) : nibble;
  }
  if (n % 2 != 0) buffer[n / 2] |= 0x07;
}

void GBitmapImp::FourBitRow(const PlaneRow& src, int16_t x0, uint32_t n, uint32_t written, bool mirror,
                            uint8_t* buffer) {
  if (!mirror) {
    const uint64_t first = static_cast<uint64_t>(x0) / 2;
    const bool odd = x0 % 2 != 0;
    for (uint32_t i = 0; i < written; ++i)
      buffer[i] = odd ? static_cast<uint8_t>((src.At(first + i) << 4) | (src.At(first + i + 1) >> 4))
                      : src.At(first + i);
    return;
  }
  std::memset(buffer, 0, written);
  for (uint32_t j = 0; j < n; ++j) {
    const uint64_t c = SourceColumn(x0, n, mirror, j);
    const uint8_t nibble = (c % 2 == 0) ? src.At(c / 2) >> 4 : src.At(c / 2) & 0x0F;
    buffer[j / 2] |= (j % 2 == 0) ? static_cast<uint8_t>(nibble << 4) : nibble;
  }
}

bool GBitmapImp::WholePixelRow(const PlaneRow& src, int16_t x0, int16_t x1, int32_t mode, uint8_t* buffer) const {
  if (bitsPerPixel_ != 24 || mirror_ != 0 || src.bytes == nullptr || static_cast<uint64_t>(x1) * 3 > src.available)
    return false;
  const uint32_t n = static_cast<uint32_t>(x1 - x0);
  const uint8_t* in = src.bytes + static_cast<uint64_t>(x0) * 3;
  if (EffectiveBitsPerPixel() == 24 && IsGrayMode(mode)) {
    GrayPixels(in, buffer, n);
  } else if (!SwapsComponents(mode)) {
    std::memcpy(buffer, in, static_cast<size_t>(n) * 3);
  } else {
    for (uint32_t j = 0; j < n; ++j, in += 3, buffer += 3) {
      buffer[0] = in[2];
      buffer[1] = in[1];
      buffer[2] = in[0];
    }
  }
  return true;
}

void GBitmapImp::ComponentRow(const PlaneRow* planes, int16_t x0, uint32_t n, int32_t mode, uint8_t* buffer) const {
  const PlaneRow& src = planes[0];
  const bool swap = SwapsComponents(mode);
  const bool gray = EffectiveBitsPerPixel() == 24 && IsGrayMode(mode);
  const bool masked = bitsPerPixel_ == 16 || bitsPerPixel_ == 32;
  for (uint32_t j = 0; j < n; ++j) {
    const uint64_t c = SourceColumn(x0, n, mirror_ != 0, j);
    uint8_t s0 = 0;
    uint8_t s1 = 0;
    uint8_t s2 = 0;
    if (bitsPerPixel_ == 8) {  // three planes
      s0 = planes[0].At(c);
      s1 = planes[1].At(c);
      s2 = planes[2].At(c);
    } else if (bitsPerPixel_ == 24) {
      s0 = src.At(c * 3);
      s1 = src.At(c * 3 + 1);
      s2 = src.At(c * 3 + 2);
    } else {
      uint32_t value = 0;
      if (bitsPerPixel_ == 16) {
        value = src.At(c * 2) | static_cast<uint32_t>(src.At(c * 2 + 1)) << 8;
      } else {
        for (int k = 3; k >= 0; --k) value = (value << 8) | src.At(c * 4 + k);
      }
      s0 = Component(value, 2);  // blue
      s1 = Component(value, 1);
      s2 = Component(value, 0);  // red
    }
    if (gray) {
      // The components the masks name, whatever the component order: the
      // order says how 24-bit bytes lie, not what a mask holds, so that a
      // red pixel weighs as red.
      const bool redFirst = !masked && componentOrder_ == 1;
      buffer[j] = redFirst ? Gray(s0, s1, s2) : Gray(s2, s1, s0);
      continue;
    }
    uint8_t* out = buffer + static_cast<uint64_t>(j) * 3;
    // As stored (for 16 and 32 bits blue, green, red), reversed with swap.
    out[0] = swap ? s2 : s0;
    out[1] = s1;
    out[2] = swap ? s0 : s2;
  }
}

bool GBitmapImp::SwapsComponents(int32_t mode) const {
  // The component order says how the bytes of 24-bit pixels lie; 16- and
  // 32-bit pixels name their components by their masks.
  const bool masked = bitsPerPixel_ == 16 || bitsPerPixel_ == 32;
  return (componentOrder_ == 1 && !masked) != (mode == kBitmapRowSwapped);
}

uint32_t GBitmapImp::GetRow(uint8_t* buffer, int16_t x0, int16_t x1, int16_t row, int32_t mode) const {
  const int32_t width = GetWidth();
  const int32_t height = GetHeight();
  if (buffer == nullptr || !IsReadable() || x0 < 0 || x1 <= x0 || x1 > width || row < 0 || row >= height) return 0;
  const uint32_t n = static_cast<uint32_t>(x1 - x0);
  const uint32_t written = RowBytes(x0, x1, mode);
  // Rows count from the top of the image, so a bottom-up image reads its
  // rows from the end of the data.
  const int32_t stored = bottomUp_ != 0 ? height - row - 1 : row;
  PlaneRow planes[3];
  if (RowPlanes(stored, x0, n, mode, buffer, planes)) return written;
  const PlaneRow& src = planes[0];
  const bool mirror = mirror_ != 0;
  if (bitsPerPixel_ == 1 && planes_ == 1) {
    OneBitRow(src, x0, n, written, mirror, buffer);
  } else if (bitsPerPixel_ == 1 && planes_ == 3) {
    PlanarOneBitRow(planes, x0, n, written, mirror, SwapsComponents(mode), buffer);
  } else if (bitsPerPixel_ == 4) {
    FourBitRow(src, x0, n, written, mirror, buffer);
  } else if (bitsPerPixel_ == 8 && planes_ == 1) {
    for (uint32_t j = 0; j < n; ++j) buffer[j] = src.At(SourceColumn(x0, n, mirror, j));
  } else if (!WholePixelRow(src, x0, x1, mode, buffer)) {
    // The 24-bit family: three components per pixel, in the stored order
    // (s0, s1, s2) for 24 bits and three planes, (blue, green, red)
    // unpacked through the masks for 16 and 32 bits.
    ComponentRow(planes, x0, n, mode, buffer);
  }
  return written;
}

// ---- Persistence ----

// The version, the fields of the layout and the masks, the palette as an
// object reference, the mirror flag and the pixel data. Every field is read
// before any is taken, so a cut or damaged body leaves the body as it was.
// The stored stride, sizes and mask shifts must be those the layout gives;
// rows are read within the data whatever it holds. The pixel data is read
// piecewise, bounded by what the input holds.
template <typename Archive>
void GBitmapImp::Members(Archive& archive) {
  constexpr bool kReading = Archive::kReading;
  MStored::RestoreScope<Archive> scope(this);
  if (!MStored::Going(archive, true)) return;
  archive.Version(ClassVersion());
  if (!archive.Ok()) return;
  // A read fills a local body; the size and the writes look at this one.
  std::optional<GBitmapImp> local;
  if constexpr (kReading) local.emplace();
  GBitmapImp& body = kReading ? *local : *this;
  // A streamed body is stored with its pixels: it decodes them first.
  if constexpr (!kReading) HoldWhole();
  uint32_t length = data_ != nullptr ? dataLength_ : 0;
  archive(body.ownsData_, length, body.bounds_.left, body.bounds_.top, body.bounds_.right, body.bounds_.bottom,
          body.bitsPerPixel_, body.planes_, body.componentOrder_, body.compression_, body.bottomUp_,
          body.rowAlignment_, body.rowsPerSegment_, rwm::As<uint32_t>(body.reservedValue_),
          rwm::As<uint16_t>(body.segmentStep_), body.decodedSize_, body.decodedSizeValid_, body.stride_,
          body.packedRowBytes_, body.masksGiven_);
  for (Mask& m : body.masks_) archive(m.mask, m.shift, m.bits);
  int32_t mirror = mirror_;
  if constexpr (!kReading) {
    archive.Pointer(GetPalette());
    archive(mirror);
    archive.Block(data_, length);
  } else {
    if (!MStored::Going(archive, true)) return;
    // The layout is worked out again from the bounds, depth and alignment;
    // a stored stride, row size or mask split that disagrees with it, or a
    // kept decoded size that disagrees with the data, marks a damaged body.
    const uint32_t storedStride = body.stride_;
    const uint32_t storedPacked = body.packedRowBytes_;
    const Mask storedMasks[3] = {body.masks_[0], body.masks_[1], body.masks_[2]};
    body.SetDerivedFields();
    if (body.stride_ != storedStride || body.packedRowBytes_ != storedPacked) return;
    for (int i = 0; i < 3; ++i)
      if (body.masks_[i].shift != storedMasks[i].shift || body.masks_[i].bits != storedMasks[i].bits) return;
    if (body.decodedSizeValid_ != 0 && length != 0) {
      const uint64_t decoded = body.compression_ != 0 ? static_cast<uint64_t>(length) * 2 : length;
      if (body.decodedSize_ != std::min<uint64_t>(decoded, UINT32_MAX)) return;
    }
    GPaletteTable* palette = nullptr;
    archive.Input() >> palette;
    const bool paletteRead = MStored::Going(archive.Input());
    // The body holds the palette from here, so a failed restore must not
    // delete it as well.
    if (palette != nullptr) RWReadTableGuard::Adopt(palette);
    GCountedRef heldPalette(palette);
    if (!paletteRead) return;
    archive(mirror);
    if (!archive.Ok()) return;
    uint8_t* data = nullptr;
    if (length != 0) {
      data = ReadPixelBytes(length, [&archive](uint8_t* piece, uint32_t count) {
        archive.Block(piece, count);
        return archive.Ok();
      });
      if (data == nullptr) return;
    }
    FreeData();
    body.mirror_ = mirror;
    body.ownsData_ = data != nullptr ? 1 : body.ownsData_;
    const int32_t ownsData = body.ownsData_;
    // The fields come over from the local body; its data and palette do not.
    CopyFrom(body);
    ownsData_ = ownsData;
    data_ = data;
    dataLength_ = length;
    palette_ = heldPalette;
    grayFunction_ = nullptr;
  }
}

RW_STORED_MEMBERS_DEFINE(GBitmapImp, MPersistentObject)

RWVirtualInStream& operator>>(RWVirtualInStream& stream, GBitmapImp*& out) { return MReadPersistentAs(stream, out); }

RWBinaryFile& operator>>(RWBinaryFile& file, GBitmapImp*& out) { return MReadPersistentAs(file, out); }

RWCollectable* GBitmapImpCreate() { return new GBitmapImp; }
