#include "host/PngRows.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "host/PngFile.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The file is read in pieces of this size.
constexpr uint32_t kReadPiece = 256 * 1024;
// A chunk's length is at most 2^31 - 1.
constexpr uint32_t kMostChunkLength = 0x7FFFFFFF;

uint32_t BigEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

bool IsType(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

std::atomic<int64_t> g_decodings{0};

// Chunks that change what the pixels' colours are when a PNG is read as
// 8-bit sRGB: a file that has one is read whole, with its conversion.
bool ChangesColours(const uint8_t* type) {
  for (const char* name : {"gAMA", "cHRM", "iCCP", "sBIT", "sRGB", "tRNS", "PLTE"})
    if (IsType(type, name)) return true;
  return false;
}

}  // namespace

// One pass over a PNG file: its chunks in order, the pixel data inflated a
// band of rows at a time and unfiltered. Not shared between threads.
class PngRowDecoder {
 public:
  // Reads the signature, the header and the chunks before the pixel data.
  PngRowSource::Opened Open(const std::string& path, std::string* why) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return Failed("cannot read " + path, why);
    if (static_cast<uint64_t>(status.st_size) > kMaxPngFileBytes)
      return Failed(path + " is larger than " + std::to_string(kMaxPngFileBytes >> 20) + " MB", why);
    file_.reset(std::fopen(path.c_str(), "rb"));
    if (!file_) return Failed("cannot read " + path, why);
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
    // Not cleared: the pieces are read into it before they are used.
    input_.reset(new uint8_t[kReadPiece]);
    uint8_t signature[8];
    if (!Read(signature, 8) || std::memcmp(signature, kSignature, 8) != 0)
      return Failed(path + ": not a PNG file", why);
    uint8_t header[13];
    if (!ChunkStart() || !IsType(type_, "IHDR") || left_ != 13 || !ChunkData(header, 13) || !ChunkEnd(true))
      return Failed(path + ": damaged PNG: no header", why);
    width_ = BigEndian32(header);
    height_ = BigEndian32(header + 4);
    std::string limits;
    if (width_ > static_cast<uint32_t>(kMaxPngSide) || height_ > static_cast<uint32_t>(kMaxPngSide) ||
        width_ == 0 || height_ == 0 || static_cast<uint64_t>(width_) * height_ > kMaxPngPixels)
      return Failed(path + ": PNG of " + std::to_string(width_) + " x " + std::to_string(height_) +
                        " pixels is larger than the host reads (" + std::to_string(kMaxPngSide) + " a side, " +
                        std::to_string(kMaxPngPixels) + " pixels)",
                    why);
    bool streamed = header[8] == 8 && header[9] == 2 && header[10] == 0 && header[11] == 0 && header[12] == 0;
    // The chunks before the pixel data.
    for (;;) {
      if (!ChunkStart()) return Failed(path + ": damaged PNG: it ends before its pixels", why);
      if (IsType(type_, "IDAT")) break;
      if (IsType(type_, "IEND")) return Failed(path + ": damaged PNG: no pixel data", why);
      // A second header, or a chunk every reader must know (its name's first
      // letter a capital) that this one does not: the file cannot be read.
      if (IsType(type_, "IHDR")) return Failed(path + ": damaged PNG: a second header", why);
      if ((type_[0] & 0x20) == 0 && !IsType(type_, "PLTE"))
        return Failed(path + ": damaged PNG: a chunk it must know and does not", why);
      if (ChangesColours(type_)) streamed = false;
      if (!SkipChunk()) return Failed(path + ": damaged PNG: a chunk is damaged", why);
    }
    if (!streamed) return PngRowSource::Opened::kNotStreamed;
    rowBytes_ = static_cast<uint64_t>(width_) * 3;
    path_ = path;
    return PngRowSource::Opened::kStreamed;
  }

  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }

  // Decodes the next count rows into rows, each pitch bytes: the row's
  // filter byte, then its pixels, unfiltered. False with the reason at
  // damage.
  bool Rows(uint8_t* rows, uint64_t pitch, int32_t count, std::string* why) {
    Prepare();
    const uint64_t wanted = static_cast<uint64_t>(count) * pitch;
    if (pitch == rowBytes_ + 1) {
      if (!Inflate(rows, wanted, why)) return false;
    } else {
      for (int32_t i = 0; i < count; ++i)
        if (!Inflate(rows + i * pitch, rowBytes_ + 1, why)) return false;
    }
    for (int32_t i = 0; i < count; ++i) {
      uint8_t* row = rows + i * pitch;
      const uint8_t* above = i == 0 ? prior_.data() : rows + (i - 1) * pitch + 1;
      if (!Unfilter(row[0], row + 1, above)) return Damaged("a row's filter is unknown", why);
    }
    if (count > 0) std::memcpy(prior_.data(), rows + (count - 1) * pitch + 1, rowBytes_);
    rowsDone_ += static_cast<uint32_t>(count);
    return true;
  }

  // After the last row: the compressed stream's end and checksum, and the
  // last chunk of pixel data's.
  bool Finish(std::string* why) {
    Prepare();
    uint8_t spare[64];
    while (state_->block_state != ISAL_BLOCK_FINISH) {
      // Data past the image's rows is not the image's: it is passed over.
      if (!Inflate(spare, sizeof spare, why, true)) return false;
    }
    // The rest of the last chunk of pixel data (unless the chunk after them
    // has been started) with its checksum. The chunks after the pixels
    // change nothing that is printed and are not read, as libpng's reading
    // of the image does not read them.
    if (!lastData_ && !SkipChunk()) return Damaged("its pixel data is damaged", why);
    return true;
  }

 private:
  static PngRowSource::Opened Failed(const std::string& reason, std::string* why) {
    *why = reason;
    return PngRowSource::Opened::kFailed;
  }
  bool Damaged(const std::string& reason, std::string* why) const {
    *why = path_ + ": damaged PNG: " + reason;
    return false;
  }

  // The inflater and the row above, made for the first rows: a decoder
  // that only checks the file's start needs neither. The inflater is
  // initialised by its own call, not cleared.
  void Prepare() {
    if (state_ != nullptr) return;
    prior_.assign(rowBytes_, 0);
    state_.reset(new inflate_state);
    isal_inflate_init(state_.get());
    state_->crc_flag = ISAL_ZLIB;
  }

  bool Read(uint8_t* to, uint32_t count) { return std::fread(to, 1, count, file_.get()) == count; }

  // Reads a chunk's length and type; the checksum starts over the type. A
  // type of anything but four ASCII letters, or a length beyond the
  // format's, is a damaged chunk (badChunk_).
  bool ChunkStart() {
    uint8_t start[8];
    if (!Read(start, 8)) return false;
    left_ = BigEndian32(start);
    std::memcpy(type_, start + 4, 4);
    crc_ = crc32_gzip_refl(0, type_, 4);
    for (uint8_t c : type_)
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) badChunk_ = true;
    if (left_ > kMostChunkLength) badChunk_ = true;
    return !badChunk_;
  }
  bool ChunkData(uint8_t* to, uint32_t count) {
    if (count > left_ || !Read(to, count)) return false;
    crc_ = crc32_gzip_refl(crc_, to, count);
    left_ -= count;
    return true;
  }
  // Reads the checksum after the chunk's data: a critical chunk (its type
  // starts with a capital) must match it; an ancillary one whose checksum
  // does not match is passed over.
  bool ChunkEnd(bool critical) {
    uint8_t stored[4];
    if (left_ != 0 || !Read(stored, 4)) return false;
    return !critical || BigEndian32(stored) == crc_;
  }
  bool SkipChunk() {
    while (left_ > 0) {
      const uint32_t piece = std::min<uint32_t>(left_, kReadPiece);
      if (!ChunkData(input_.get(), piece)) return false;
    }
    return ChunkEnd((type_[0] & 0x20) == 0);
  }

  // Inflates count bytes into out, reading the pixel data chunk by chunk;
  // after the image's rows (pastRows) output is thrown away and the
  // stream's end ends the call.
  bool Inflate(uint8_t* out, uint64_t count, std::string* why, bool pastRows = false) {
    state_->next_out = out;
    state_->avail_out = static_cast<uint32_t>(count);
    while (state_->avail_out > 0) {
      if (state_->block_state == ISAL_BLOCK_FINISH) {
        if (pastRows) return true;
        return Damaged("its pixel data ends early", why);
      }
      if (state_->avail_in == 0 && !lastData_) {
        while (left_ == 0 && !lastData_) {
          if (!ChunkEnd(true)) return Damaged("its pixel data is damaged", why);
          // The file's end, or the chunk after the pixel data (whose data
          // is not read): the inflater gives what it still holds.
          lastData_ = !ChunkStart() || !IsType(type_, "IDAT");
          if (badChunk_) return Damaged("a chunk after its pixel data is damaged", why);
        }
        if (!lastData_) {
          const uint32_t piece = std::min<uint32_t>(left_, kReadPiece);
          if (!ChunkData(input_.get(), piece)) return Damaged("its pixel data is cut short", why);
          state_->next_in = input_.get();
          state_->avail_in = piece;
        }
      }
      const uint32_t room = state_->avail_out;
      if (isal_inflate(state_.get()) != ISAL_DECOMP_OK) return Damaged("its pixel data is damaged", why);
      // With all the data read, the inflater gives what it still holds;
      // once it gives nothing more, the data has ended early.
      if (lastData_ && state_->avail_in == 0 && state_->avail_out == room &&
          state_->block_state != ISAL_BLOCK_FINISH)
        return Damaged("its pixel data ends early", why);
    }
    return true;
  }

  // Undoes a row's filter in place (three bytes a pixel), given the row
  // above (zeros above the first).
  bool Unfilter(uint8_t filter, uint8_t* row, const uint8_t* above) const {
    const uint64_t n = rowBytes_;
    switch (filter) {
      case 0:
        return true;
      case 1:
        for (uint64_t i = 3; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - 3]);
        return true;
      case 2:
        for (uint64_t i = 0; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + above[i]);
        return true;
      case 3:
        for (uint64_t i = 0; i < n; ++i) {
          const uint32_t left = i >= 3 ? row[i - 3] : 0;
          row[i] = static_cast<uint8_t>(row[i] + ((left + above[i]) >> 1));
        }
        return true;
      case 4:
        for (uint64_t i = 0; i < n; ++i) {
          const int a = i >= 3 ? row[i - 3] : 0;
          const int b = above[i];
          const int c = i >= 3 ? above[i - 3] : 0;
          const int p = a + b - c;
          const int pa = std::abs(p - a);
          const int pb = std::abs(p - b);
          const int pc = std::abs(p - c);
          const int predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          row[i] = static_cast<uint8_t>(row[i] + predicted);
        }
        return true;
      default:
        return false;
    }
  }

  std::unique_ptr<FILE, int (*)(FILE*)> file_{nullptr, &std::fclose};
  std::string path_;
  std::unique_ptr<uint8_t[]> input_;  // a piece of the file
  uint8_t type_[4] = {};
  uint32_t left_ = 0;  // data bytes of the chunk not read yet
  bool lastData_ = false;  // the chunks of pixel data are all read
  bool badChunk_ = false;  // a chunk's start was no chunk's
  uint32_t crc_ = 0;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint64_t rowBytes_ = 0;
  uint32_t rowsDone_ = 0;
  std::vector<uint8_t> prior_;  // the last row decoded, unfiltered
  std::unique_ptr<inflate_state> state_;
};

PngRowSource::PngRowSource(std::string path, int32_t width, int32_t height)
    : path_(std::move(path)), width_(width), height_(height), pitch_(static_cast<uint64_t>(width) * 3 + 1) {}

PngRowSource::~PngRowSource() { Stop(); }

PngRowSource::Opened PngRowSource::Open(const std::string& path, std::shared_ptr<PngRowSource>& source,
                                        int32_t& width, int32_t& height, std::string* why) {
  PngRowDecoder decoder;
  const Opened opened = decoder.Open(path, why);
  if (opened != Opened::kStreamed) return opened;
  width = static_cast<int32_t>(decoder.Width());
  height = static_cast<int32_t>(decoder.Height());
  source.reset(new PngRowSource(path, width, height));
  // The first bands are decoded while the page is set up.
  std::lock_guard<std::mutex> lock(source->mutex_);
  source->Start();
  return opened;
}

GBitmap PngRowSource::Bitmap(const std::shared_ptr<PngRowSource>& source) {
  GBitmapDescription d;
  d.rowAlignment = 1;
  d.bounds = GRect(0, 0, static_cast<int16_t>(source->width_), static_cast<int16_t>(source->height_));
  d.bitsPerPixel = 24;
  d.planes = 1;
  d.componentOrder = 1;
  return GBitmap(d, source);
}

void PngRowSource::Fail(const std::string& why) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (failure_.empty()) failure_ = why;
}

std::string PngRowSource::Failure() {
  std::lock_guard<std::mutex> lock(mutex_);
  return failure_;
}

int64_t PngRowSource::Decodings() { return g_decodings.load(std::memory_order_relaxed); }

// The thread: a new pass over the file, each band into the next free slot.
void PngRowSource::Produce() {
  g_decodings.fetch_add(1, std::memory_order_relaxed);
  PngRowDecoder decoder;
  std::string why;
  bool sound = decoder.Open(path_, &why) == Opened::kStreamed;
  if (sound && (decoder.Width() != static_cast<uint32_t>(width_) || decoder.Height() != static_cast<uint32_t>(height_))) {
    why = path_ + ": the image changed while it was printed";
    sound = false;
  }
  int64_t band = 0;
  for (int32_t first = 0; sound && first < height_; first += kBandRows, ++band) {
    Slot* slot = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // A slot is free once the reader has let go of the band it held.
      const auto free = [&] { return stop_ || band - (taken_ - (holding_ ? 1 : 0)) < kSlots; };
      if (!free()) {
        waiting_ = true;
        changed_.notify_all();
        changed_.wait(lock, free);
        waiting_ = false;
      }
      if (stop_) return;
      slot = &slots_[static_cast<size_t>(band % kSlots)];
    }
    const int32_t count = std::min(kBandRows, height_ - first);
    // Not cleared: the rows are decoded into it before they are read.
    if (slot->bytes == nullptr) slot->bytes.reset(new uint8_t[static_cast<size_t>(kBandRows) * pitch_]);
    sound = decoder.Rows(slot->bytes.get(), pitch_, count, &why);
    if (!sound) break;
    slot->first = first;
    slot->count = count;
    std::lock_guard<std::mutex> lock(mutex_);
    ++produced_;
    changed_.notify_all();
  }
  if (sound) sound = decoder.Finish(&why);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!sound && failure_.empty()) failure_ = why;
  if (sound) verified_ = true;
  done_ = true;
  changed_.notify_all();
}

GBitmapRowSource::Band PngRowSource::NextBand() {
  std::unique_lock<std::mutex> lock(mutex_);
  Start();
  if (holding_) {
    holding_ = false;
    changed_.notify_all();
  }
  changed_.wait(lock, [&] { return produced_ > taken_ || done_; });
  if (produced_ <= taken_) return Band();
  const Slot& slot = slots_[static_cast<size_t>(taken_ % kSlots)];
  ++taken_;
  holding_ = true;
  Band band;
  band.rows = slot.bytes.get() + 1;
  band.pitch = pitch_;
  band.first = slot.first;
  band.count = slot.count;
  return band;
}

void PngRowSource::Start() {
  if (running_) return;
  slots_.resize(kSlots);
  produced_ = taken_ = 0;
  holding_ = done_ = stop_ = waiting_ = false;
  running_ = true;
  thread_ = std::thread(&PngRowSource::Produce, this);
}

void PngRowSource::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return;
    stop_ = true;
    changed_.notify_all();
  }
  thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  running_ = false;
}

void PngRowSource::Restart() { Stop(); }

bool PngRowSource::Verify(std::string* why) {
  bool verified = false;
  {
    // A pass under way either runs to the end on its own (it has a free
    // slot for every band left, or none is left) or waits for a reader
    // that reads no more.
    std::unique_lock<std::mutex> lock(mutex_);
    if (running_) changed_.wait(lock, [&] { return done_ || waiting_; });
    verified = verified_;
  }
  if (Failure().empty() && !verified) {
    // No pass reached the end: one more, its rows thrown away.
    g_decodings.fetch_add(1, std::memory_order_relaxed);
    PngRowDecoder decoder;
    std::string reason;
    bool sound = decoder.Open(path_, &reason) == Opened::kStreamed;
    std::vector<uint8_t> rows(static_cast<size_t>(kBandRows) * pitch_);
    for (int32_t first = 0; sound && first < height_; first += kBandRows)
      sound = decoder.Rows(rows.data(), pitch_, std::min(kBandRows, height_ - first), &reason);
    if (sound) sound = decoder.Finish(&reason);
    if (!sound) {
      Fail(reason.empty() ? path_ + ": damaged PNG" : reason);
    } else {
      std::lock_guard<std::mutex> lock(mutex_);
      verified_ = true;
    }
  }
  const std::string failure = Failure();
  if (failure.empty()) return true;
  *why = failure;
  return false;
}
