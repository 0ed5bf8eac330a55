// One of the printer's ten mass-storage font devices (ROM add-ons, disks,
// flash, font DIMMs) with its font descriptor file: the path the device
// registry holds for it, the file open for reading and the file's header.
// The catalogue reader and the DIMM writer build on it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "rw/RWWString.h"

class GDriverInstance;
class GFontDescriptorHeader;

class GMassStorageFontDevice {
 public:
  // The device index 0-9; the descriptor path is taken from the device
  // registry now.
  GMassStorageFontDevice(int deviceIndex, GDriverInstance* printer);
  GMassStorageFontDevice(const GMassStorageFontDevice&) = delete;
  GMassStorageFontDevice& operator=(const GMassStorageFontDevice&) = delete;
  // Closes the file and frees the header.
  virtual ~GMassStorageFontDevice();

  // Sets *deviceId (when given) to the device's id, closes a file opened
  // before and opens the path for binary reading: the file, or null when
  // the path is empty or the file cannot be opened.
  virtual std::FILE* Open(int32_t* deviceId);
  // Frees the header read before and reads the open file's: the first
  // entry offset at 4, then that many bytes from the start. Null when no
  // file is open, the file is shorter than 36 bytes, a read fails or the
  // header is not sound; on success *deviceId (when given) is set.
  virtual const GFontDescriptorHeader* ReadHeader(int32_t* deviceId);
  virtual void Close();
  // The header's revision, 0 without a header.
  virtual int32_t GetRevision();

  int GetDeviceIndex() const { return deviceIndex_; }
  const RWWString& GetPath() const { return path_; }
  const GFontDescriptorHeader* GetHeader() const { return header_; }

 protected:
  // The size of the open file, or -1.
  int64_t FileSize();
  // Reads size bytes at offset of the open file; false when they are not
  // all there.
  bool ReadAt(int64_t offset, void* buffer, size_t size);
  void SetHeader(GFontDescriptorHeader* header);

  GDriverInstance* printer_;
  RWWString path_;
  std::FILE* file_ = nullptr;
  GFontDescriptorHeader* header_ = nullptr;
  int deviceIndex_;
};
