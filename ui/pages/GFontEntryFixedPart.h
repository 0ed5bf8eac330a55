// The fixed part of one font entry: 26 bytes of fields and k symbol-set
// codes. The reader hands it to a catalogue walk's callback; the writer
// keeps a copy per font and writes it back, with the name and selection
// fields set anew.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/pages/FontDescriptorFormat.h"

class GFontEntryFixedPart {
 public:
  // A fixed part without codes, every field 0 but the size.
  GFontEntryFixedPart();
  // A fixed part with these fields; flags and kind are the raw bytes 20
  // and 21.
  GFontEntryFixedPart(int16_t weight, int16_t italic, uint8_t flags, uint8_t kind, int16_t pixelHeight,
                      const std::vector<int16_t>& codes);

  // Takes the bytes over when they hold a whole fixed part: at least 26
  // bytes, a code count k from 0 to 32767 and the 2k bytes of the codes;
  // bytes past the codes are dropped. False (and out unchanged) otherwise.
  static bool FromBytes(const uint8_t* bytes, size_t size, GFontEntryFixedPart* out);

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  size_t Size() const { return bytes_.size(); }

  int32_t StoredSize() const;
  int16_t Weight() const;
  int16_t Italic() const;
  uint8_t Flags() const { return bytes_[fontdescriptor::kFlagsAt]; }
  uint8_t KindByte() const { return bytes_[fontdescriptor::kKindAt]; }
  // The format kind: the low seven bits of byte 21.
  int FormatKind() const { return KindByte() & fontdescriptor::kFormatKindMask; }
  bool IsDisabled() const { return (KindByte() & fontdescriptor::kDisabled) != 0; }
  void SetDisabled(bool disabled);
  int16_t PixelHeight() const;
  int CodeCount() const;
  int16_t Code(int index) const;

  // The fields a writer fills in, as int16 and int32 at an offset inside
  // the fixed fields.
  void SetInt16(size_t at, int16_t value);
  void SetInt32(size_t at, int32_t value);
  int16_t Int16At(size_t at) const;
  int32_t Int32At(size_t at) const;

 private:
  std::vector<uint8_t> bytes_;
};

bool operator==(const GFontEntryFixedPart& a, const GFontEntryFixedPart& b);
