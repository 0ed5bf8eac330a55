#include "pdl/postscript/GPostScriptDownloadRecord.h"

#include "graphics/GFontFaceHandle.h"

GPostScriptDownloadRecord::GPostScriptDownloadRecord(GDownloadOwner* generator) : GDownloadRecord(generator) {}
GPostScriptDownloadRecord::~GPostScriptDownloadRecord() = default;

GPostScriptDownloadHandle::GPostScriptDownloadHandle(GDownloadOwner* generator)
    : GDownloadHandle(new GPostScriptDownloadRecord(generator)) {}
GPostScriptDownloadHandle::GPostScriptDownloadHandle(GPostScriptDownloadRecord* record) : GDownloadHandle(record) {}
GPostScriptDownloadHandle::~GPostScriptDownloadHandle() = default;

GDownloadHandle* GPostScriptDownloadHandle::Clone() const { return new GPostScriptDownloadHandle(Record()); }

GDownloadHandle* GPostScriptDownloadCache::Find(GFontFaceHandle* face) {
  GDownloadHandle* found = FindServing(face, true);
  // An outline face the job downloads as Type 42: the font of another size
  // of it serves, as a Type 1 font does (the text scales the font).
  if (found == nullptr && face != nullptr && (face->GetDownloadExtras().flags & 2) == 0 &&
      (face->GetFaceKind() & 2) != 0)
    found = FindServingKind(face, true, GDownloadRecord::kType42Font);
  return found;
}

uint16_t GPostScriptGlyphCodeAllocator::Map(uint16_t c) {
  if (c < 0x100) return c;
  uint16_t* entry = Entry(static_cast<uint32_t>(c - 0x100) >> 8, c & 0xFF);
  if (entry == nullptr) return 0;
  if (*entry != 0) return *entry;
  if (IsExhausted()) return 0;
  // Each 256-code page is one sub-font whose codes start at 0x21.
  if ((GetNextCode() & 0xFF) == 0) SetNextCode(static_cast<uint16_t>(GetNextCode() + 0x21));
  return Hand(*entry, GetNextCode());
}

void GPostScriptGlyphCodeAllocator::Advance() { SetNextCode(static_cast<uint16_t>(GetNextCode() + 1)); }
