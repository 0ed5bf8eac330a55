/*
 * Holds one font entry's fixed part as a byte vector: the fixed fields up to kCodesAt, followed by
 * one 16-bit code per symbol set. Fields are read and written at fixed offsets through the
 * descriptor format's integer helpers, and equality compares the whole byte vector.
 */
#include "ui/pages/GFontEntryFixedPart.h"

#include "ui/pages/FontDescriptorFormat.h"

using namespace fontdescriptor;

// The stored size field is kCodesAt, which is the length of a part without codes.
GFontEntryFixedPart::GFontEntryFixedPart() : bytes_(kCodesAt, 0) { WriteInt32(&bytes_[kFixedSizeAt], kCodesAt); }

GFontEntryFixedPart::GFontEntryFixedPart(int16_t weight, int16_t italic, uint8_t flags, uint8_t kind,
                                         int16_t pixelHeight, const std::vector<int16_t>& codes)
    : bytes_(kCodesAt + 2 * codes.size(), 0) {
  // The size field holds the whole length, so three codes give kCodesAt + 6.
  WriteInt32(&bytes_[kFixedSizeAt], static_cast<int32_t>(bytes_.size()));
  WriteInt16(&bytes_[kWeightAt], weight);
  WriteInt16(&bytes_[kItalicAt], italic);
  bytes_[kFlagsAt] = flags;
  bytes_[kKindAt] = kind;
  WriteInt16(&bytes_[kPixelHeightAt], pixelHeight);
  WriteInt16(&bytes_[kCodeCountAt], static_cast<int16_t>(codes.size()));
  for (size_t i = 0; i < codes.size(); ++i) WriteInt16(&bytes_[kCodesAt + 2 * i], codes[i]);
}

bool GFontEntryFixedPart::FromBytes(const uint8_t* bytes, size_t size, GFontEntryFixedPart* out) {
  if (bytes == nullptr || out == nullptr || size < kCodesAt) return false;
  const int16_t count = ReadInt16(bytes + kCodeCountAt);
  if (count < 0) return false;
  // The length comes from the stored code count. The stored size field is not checked.
  const size_t whole = kCodesAt + 2 * static_cast<size_t>(count);
  if (size < whole) return false;
  // The copy is made only after every check passes, so a false return leaves out as it was.
  out->bytes_.assign(bytes, bytes + whole);
  return true;
}

int32_t GFontEntryFixedPart::StoredSize() const { return Int32At(kFixedSizeAt); }

int16_t GFontEntryFixedPart::Weight() const { return Int16At(kWeightAt); }

int16_t GFontEntryFixedPart::Italic() const { return Int16At(kItalicAt); }

int16_t GFontEntryFixedPart::PixelHeight() const { return Int16At(kPixelHeightAt); }

void GFontEntryFixedPart::SetDisabled(bool disabled) {
  if (disabled)
    bytes_[kKindAt] = static_cast<uint8_t>(bytes_[kKindAt] | kDisabled);
  else
    bytes_[kKindAt] = static_cast<uint8_t>(bytes_[kKindAt] & ~kDisabled);
}

// The count comes from the vector's length, not from the stored count field.
int GFontEntryFixedPart::CodeCount() const { return static_cast<int>((bytes_.size() - kCodesAt) / 2); }

int16_t GFontEntryFixedPart::Code(int index) const {
  if (index < 0 || index >= CodeCount()) return 0;
  return ReadInt16(&bytes_[kCodesAt + 2 * static_cast<size_t>(index)]);
}

void GFontEntryFixedPart::SetInt16(size_t at, int16_t value) {
  // Writes that would reach into the codes are ignored, and the readers below return 0 for such
  // offsets.
  if (at + 2 <= kCodesAt) WriteInt16(&bytes_[at], value);
}

void GFontEntryFixedPart::SetInt32(size_t at, int32_t value) {
  if (at + 4 <= kCodesAt) WriteInt32(&bytes_[at], value);
}

int16_t GFontEntryFixedPart::Int16At(size_t at) const { return at + 2 <= kCodesAt ? ReadInt16(&bytes_[at]) : 0; }

int32_t GFontEntryFixedPart::Int32At(size_t at) const { return at + 4 <= kCodesAt ? ReadInt32(&bytes_[at]) : 0; }

// Two parts are equal only when every byte matches, including the codes and the size field.
bool operator==(const GFontEntryFixedPart& a, const GFontEntryFixedPart& b) { return a.Bytes() == b.Bytes(); }
