/*
 * Reads the fixed fields of a descriptor header held as a byte vector. It also resolves the
 * offset-table slot of an entry and the two header texts, and checks a freshly read header before
 * use. The text fields are bounded by their stored length and by the header bytes.
 */
#include "ui/pages/GFontDescriptorHeader.h"

#include <cstring>

#include "ui/pages/FontDescriptorFormat.h"

using namespace fontdescriptor;

bool GFontDescriptorHeader::IsSound(const std::vector<uint8_t>& bytes) {
  // The count check comes only after the size check, because reading the count needs the minimum
  // header.
  if (bytes.size() < kMinHeaderSize) return false;
  const int32_t count = ReadInt32(&bytes[kCountAt]);
  if (count < 0) return false;
  // A count of 0 or 1 still needs one table slot. For example, 12 bytes after the table start
  // allow counts 0 to 3, and 4 fails.
  const size_t slots = count > 1 ? static_cast<size_t>(count) : 1;
  return slots <= (bytes.size() - kOffsetTableAt) / 4;
}

int32_t GFontDescriptorHeader::Reserved() const { return ReadInt32(&bytes_[kReservedAt]); }

int32_t GFontDescriptorHeader::FirstEntryOffset() const { return ReadInt32(&bytes_[kFirstEntryAt]); }

int32_t GFontDescriptorHeader::Revision() const { return ReadInt32(&bytes_[kRevisionAt]); }

int32_t GFontDescriptorHeader::Version() const { return ReadInt32(&bytes_[kVersionAt]); }

int32_t GFontDescriptorHeader::EntryCount() const { return ReadInt32(&bytes_[kCountAt]); }

int32_t GFontDescriptorHeader::EntryOffset(int32_t index) const {
  // An index outside the count gives -1 instead of reading past the table.
  if (index < 0 || index >= EntryCount()) return -1;
  return ReadInt32(&bytes_[kOffsetTableAt + 4 * static_cast<size_t>(index)]);
}

bool GFontDescriptorHeader::TextField(size_t lengthAt, size_t offsetAt, std::string* out) const {
  const int16_t length = ReadInt16(&bytes_[lengthAt]);
  const int32_t offset = ReadInt32(&bytes_[offsetAt]);
  // An offset equal to the header size passes and yields an empty text.
  if (length < 0 || offset < 0 || static_cast<size_t>(offset) > bytes_.size()) return false;
  size_t available = bytes_.size() - static_cast<size_t>(offset);
  // The text is cut to the smaller of the stored length and the bytes left. For example, length 10
  // at offset 40 in a 45-byte header gives at most 5 bytes.
  if (static_cast<size_t>(length) < available) available = static_cast<size_t>(length);
  const char* text = reinterpret_cast<const char*>(bytes_.data() + offset);
  const void* zero = std::memchr(text, 0, available);
  // The text stops at its first zero byte when one lies in range; otherwise all available bytes
  // are taken.
  out->assign(text, zero != nullptr ? static_cast<const char*>(zero) - text : available);
  return true;
}

bool GFontDescriptorHeader::DimmName(std::string* out) const {
  return TextField(kDimmNameLengthAt, kDimmNameOffsetAt, out);
}

bool GFontDescriptorHeader::Vendor(std::string* out) const { return TextField(kVendorLengthAt, kVendorOffsetAt, out); }
