// The header of a descriptor file as read: the bytes from the start of the
// file up to the first entry, so the fixed fields, the offset table, the
// DIMM name and the vendor. Its size and entry count have been checked
// against each other when it was read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class GFontDescriptorHeader {
 public:
  explicit GFontDescriptorHeader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  int32_t Reserved() const;
  int32_t FirstEntryOffset() const;
  int32_t Revision() const;
  int32_t Version() const;
  int32_t EntryCount() const;
  // The file offset of entry i (0 <= i < EntryCount()).
  int32_t EntryOffset(int32_t index) const;
  // The DIMM name and the vendor: the text at their offset, up to its zero
  // byte, the stored length and the header's end; false when the field
  // does not lie in the header.
  bool DimmName(std::string* out) const;
  bool Vendor(std::string* out) const;

  // Checks a header just read: at least 36 bytes, an entry count from 0
  // whose offset table fits.
  static bool IsSound(const std::vector<uint8_t>& bytes);

 private:
  bool TextField(size_t lengthAt, size_t offsetAt, std::string* out) const;
  std::vector<uint8_t> bytes_;
};
