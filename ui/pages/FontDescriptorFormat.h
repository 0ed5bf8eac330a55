// The font descriptor file (".qvd") of a mass-storage font device: the
// numbers of its layout, the symbol-set codes it uses and the style
// suffixes of its font names (the fixed part of one font entry is
// GFontEntryFixedPart).
//
// File: a header (32 bytes, then an int32 offset per entry, at least one
// slot), the DIMM name and the vendor (zero-terminated 8-bit texts), the
// entries, and the trailer "QVD". All integers are little-endian.
// Entry: the fixed part (26 bytes and k int16 symbol-set codes), the font
// name and the selection string (zero-terminated 8-bit texts).
#pragma once

#include <cstddef>
#include <cstdint>

#include "rw/RWCString.h"

namespace fontdescriptor {

// Header fields, by byte offset.
constexpr size_t kReservedAt = 0;
constexpr size_t kFirstEntryAt = 4;
constexpr size_t kRevisionAt = 8;
constexpr size_t kDimmNameLengthAt = 12;
constexpr size_t kDimmNameOffsetAt = 14;
constexpr size_t kVendorLengthAt = 18;
constexpr size_t kVendorOffsetAt = 20;
constexpr size_t kVersionAt = 24;
constexpr size_t kCountAt = 28;
constexpr size_t kOffsetTableAt = 32;
// The smallest header: the fixed fields and one offset slot.
constexpr size_t kMinHeaderSize = 36;
// A header (with its names) larger than this is taken for a damaged file;
// it leaves room for some 65000 entries.
constexpr size_t kMaxHeaderSize = 256 * 1024;
constexpr int32_t kNewFileVersion = 0x00010000;
constexpr const char kTrailer[3] = {'Q', 'V', 'D'};

// Entry fields, by byte offset from the entry's start.
constexpr size_t kFixedSizeAt = 0;
constexpr size_t kNameLengthAt = 4;
constexpr size_t kNameOffsetAt = 6;
constexpr size_t kSelectionLengthAt = 10;
constexpr size_t kSelectionOffsetAt = 12;
constexpr size_t kWeightAt = 16;
constexpr size_t kItalicAt = 18;
constexpr size_t kFlagsAt = 20;
constexpr size_t kKindAt = 21;
constexpr size_t kPixelHeightAt = 22;
constexpr size_t kCodeCountAt = 24;
constexpr size_t kCodesAt = 26;
// What the reader reads of an entry first: the fixed fields and one code.
constexpr size_t kEntryHeadSize = 28;

// Bits of the flags byte and of the kind byte.
constexpr uint8_t kVariablePitch = 0x01;
constexpr uint8_t kDimmKindSeven = 0x04;
constexpr uint8_t kFamilyMask = 0xF0;
constexpr uint8_t kDisabled = 0x80;
constexpr uint8_t kFormatKindMask = 0x7F;

// Weights from this one up are bold.
constexpr int kBoldWeight = 700;

// The little-endian integers of a byte run; the caller has checked the bounds.
int16_t ReadInt16(const uint8_t* at);
int32_t ReadInt32(const uint8_t* at);
void WriteInt16(uint8_t* at, int16_t value);
void WriteInt32(uint8_t* at, int32_t value);

// The device-font symbol set a code of the file stands for, 0 for a code
// it does not know.
int32_t SymbolSetOfCode(int code);

// " -Bd" for a weight of 700 or more, then " -It" for a non-zero italic.
RWCString AppendStyleSuffix(const RWCString& name, int weight, int italic);
// The name cut at " -Bd" and then at " -It": what stands before them.
RWCString StripStyleSuffix(const RWCString& name);

}  // namespace fontdescriptor
