/*
 * Holds one font device's descriptor file. The constructor resolves the path, Open opens the file,
 * ReadHeader checks and loads its header, and the destructor closes the file and frees the header.
 * ReadHeader needs a prior successful Open, because FileSize and ReadAt fail when no file is open.
 * The object owns both the FILE handle and the header.
 */
#include "ui/pages/GMassStorageFontDevice.h"

#include <new>

#include "driver/GDriverInstance.h"
#include "driver/MassStorageFonts.h"
#include "ui/pages/FontDescriptorFormat.h"
#include "ui/pages/GFontDescriptorHeader.h"
#include "win32/File.h"

using namespace fontdescriptor;

GMassStorageFontDevice::GMassStorageFontDevice(int deviceIndex, GDriverInstance* printer)
    : printer_(printer), deviceIndex_(deviceIndex) {
  GetFontDeviceFilePath(&path_, printer, deviceIndex);
}

GMassStorageFontDevice::~GMassStorageFontDevice() {
  Close();
  SetHeader(nullptr);
}

std::FILE* GMassStorageFontDevice::Open(int32_t* deviceId) {
  if (deviceId != nullptr) *deviceId = FontDeviceId(deviceIndex_);
  // Closing first means a second Open does not keep the earlier handle.
  Close();
  if (path_.IsEmpty()) return nullptr;
  file_ = crt::_wfopen(path_.Data(), u"rb");
  return file_;
}

const GFontDescriptorHeader* GMassStorageFontDevice::ReadHeader(int32_t* deviceId) {
  // A failed read leaves no header, so GetRevision then returns 0.
  SetHeader(nullptr);
  const int64_t size = FileSize();
  if (size < static_cast<int64_t>(kMinHeaderSize)) return nullptr;
  uint8_t field[4];
  if (!ReadAt(kFirstEntryAt, field, sizeof field)) return nullptr;
  const int32_t firstEntry = ReadInt32(field);
  // The header lies in the file, and a damaged size may not make us read
  // (or allocate) more than a header can sensibly be.
  if (firstEntry < static_cast<int32_t>(kMinHeaderSize) || firstEntry > size ||
      static_cast<size_t>(firstEntry) > kMaxHeaderSize)
    return nullptr;
  // Example: if the offset read is 512 in a 4096-byte file, bytes 0 to 511 become the header,
  // provided 512 is within kMaxHeaderSize.
  std::vector<uint8_t> bytes(static_cast<size_t>(firstEntry));
  if (!ReadAt(0, bytes.data(), bytes.size()) || !GFontDescriptorHeader::IsSound(bytes)) return nullptr;
  // With nothrow new, a failed allocation gives null; the method then returns null and leaves
  // *deviceId unset.
  SetHeader(new (std::nothrow) GFontDescriptorHeader(std::move(bytes)));
  if (header_ != nullptr && deviceId != nullptr) *deviceId = FontDeviceId(deviceIndex_);
  return header_;
}

void GMassStorageFontDevice::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

int32_t GMassStorageFontDevice::GetRevision() { return header_ != nullptr ? header_->Revision() : 0; }

int64_t GMassStorageFontDevice::FileSize() {
  if (file_ == nullptr || std::fseek(file_, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file_);
  return size < 0 ? -1 : static_cast<int64_t>(size);
}

bool GMassStorageFontDevice::ReadAt(int64_t offset, void* buffer, size_t size) {
  // Offsets above INT32_MAX are refused because fseek takes a long, which is 32 bits on Windows.
  if (file_ == nullptr || offset < 0 || offset > INT32_MAX) return false;
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return false;
  return size == 0 || std::fread(buffer, 1, size, file_) == size;
}

void GMassStorageFontDevice::SetHeader(GFontDescriptorHeader* header) {
  // Passing the current pointer again does not delete it; passing null frees the current header.
  if (header_ != header) delete header_;
  header_ = header;
}
