// The rows of a PNG file decoded as they are read: the row source of a
// streamed bitmap (GBitmapRowSource), so that a page's image is held a band
// of rows at a time instead of whole. It reads the common form of a photo,
// 8-bit RGB without interlacing and without chunks that change its colours
// (gamma, chromaticities, colour profiles, significant bits, transparency,
// palette suggestions); any other PNG is read whole by ReadPngInto, which
// converts it.
//
// A thread of the source's own decodes the next bands while the raster
// pipeline reads the band before, each band into one of a few slots that
// are used again: the pixels are inflated straight into the slot and
// unfiltered in place. A file is untrusted: every chunk's checksum, the
// compressed stream's checksum, the filter of every row, the amount of
// data and the chunks up to the image end are checked, and damage ends the
// rows there; Failure tells of it and Verify reads whatever the readers
// left unread, so that damage anywhere in the file is found.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "graphics/GBitmap.h"
#include "graphics/GBitmapRowSource.h"

class PngRowDecoder;

class PngRowSource : public GBitmapRowSource {
 public:
  // Rows of a band, and how many bands the thread decodes ahead of the
  // one being read (the slots, less the one read).
  static constexpr int32_t kBandRows = 32;
  static constexpr int32_t kSlots = 6;

  // What Open found.
  enum class Opened { kStreamed, kNotStreamed, kFailed };
  // Checks the file's signature, header and chunks up to its pixel data.
  // kStreamed: source is set and width and height too; kNotStreamed: the
  // file is a PNG of another form (ReadPngInto reads it); kFailed: why says
  // what is wrong with the file.
  static Opened Open(const std::string& path, std::shared_ptr<PngRowSource>& source, int32_t& width,
                     int32_t& height, std::string* why);
  ~PngRowSource() override;

  Band NextBand() override;
  void Restart() override;

  // A streamed 24-bit bitmap whose rows come from the source.
  static GBitmap Bitmap(const std::shared_ptr<PngRowSource>& source);

  // The damage found so far (empty: none).
  std::string Failure();
  // Whether the whole file is sound: reads to the image's end what no
  // reader has read yet. False with the reason when it is damaged.
  bool Verify(std::string* why);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  // How often the sources of this process began to decode an image's rows
  // from the top (the measurements and the tests read it).
  static int64_t Decodings();

 private:
  struct Slot {
    std::unique_ptr<uint8_t[]> bytes;  // rows of a filter byte and the row's pixels
    int32_t first = 0;
    int32_t count = 0;
  };

  PngRowSource(std::string path, int32_t width, int32_t height);
  void Produce();
  // Starts a pass from the top on the thread, unless one is under way
  // (called with the lock held).
  void Start();
  void Stop();
  void Fail(const std::string& why);

  const std::string path_;
  const int32_t width_;
  const int32_t height_;
  const uint64_t pitch_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;
  std::thread thread_;
  bool running_ = false;
  bool stop_ = false;
  bool done_ = false;  // the thread has decoded its last band
  bool waiting_ = false;  // the thread waits for a free slot
  int64_t produced_ = 0;  // bands decoded since the start
  int64_t taken_ = 0;     // bands handed to the reader
  bool holding_ = false;  // the reader holds band taken_ - 1
  bool verified_ = false;  // the file was read to its end without damage
  std::string failure_;
};
