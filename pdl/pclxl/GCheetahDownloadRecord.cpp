/*
 * Binds the PCL XL download record, handle and cache to the shared download bookkeeping, and steps
 * glyph codes past 0x2000 to 0x20FF.
 */
#include "pdl/pclxl/GCheetahDownloadRecord.h"

GCheetahDownloadRecord::GCheetahDownloadRecord(GDownloadOwner* generator) : GDownloadRecord(generator) {}
GCheetahDownloadRecord::~GCheetahDownloadRecord() = default;

GCheetahDownloadHandle::GCheetahDownloadHandle(GDownloadOwner* generator)
    : GDownloadHandle(new GCheetahDownloadRecord(generator)) {}
GCheetahDownloadHandle::GCheetahDownloadHandle(GCheetahDownloadRecord* record) : GDownloadHandle(record) {}
GCheetahDownloadHandle::~GCheetahDownloadHandle() = default;

// The clone shares this handle's record rather than creating a new one.
GDownloadHandle* GCheetahDownloadHandle::Clone() const { return new GCheetahDownloadHandle(Record()); }

GDownloadHandle* GCheetahDownloadCache::Find(GFontFaceHandle* face) { return FindServing(face, false); }

void GCheetahGlyphCodeAllocator::Advance() {
  uint16_t next = static_cast<uint16_t>(GetNextCode() + 1);
  // Example: after code 0x1FFF the next code is 0x2100.
  if (next == 0x2000) next = 0x2100;
  SetNextCode(next);
}
