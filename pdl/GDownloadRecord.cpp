/*
 * Implements the downloaded-font bookkeeping. A record charges printer memory through its owning
 * generator and gives it back when released. Handles count the uses of a record, and the handle
 * that drops the count to zero deletes it. The cache keeps one handle per downloaded font. To find
 * the record that serves a face, it compares the face's metrics and download extras with each
 * entry's stored copies and attaches a cloned handle to the face. To make room, it releases the
 * bitmap or outline font with the smallest use stamp.
 */
#include "pdl/GDownloadRecord.h"

#include "graphics/GFontFaceHandle.h"
#include "model/GDeviceFontDescription.h"

// ---- GDownloadOwner ----

// A font is removed in the middle of another operation (to make room for
// a download): a write the removal meets stays latched in the generator's
// output for that operation to answer, so its answer here only repeats it.
void GDownloadOwner::RemoveFromPrinter(const GDownloadRecord& record) {
  static_cast<void>(RemoveDownloadedFont(record.GetName()));
}

// ---- GDownloadRecord ----

GDownloadRecord::GDownloadRecord(GDownloadOwner* generator) : generator_(generator) {}

GDownloadRecord::~GDownloadRecord() = default;

// The record's count grows even with no generator, and the generator's remaining-bytes answer is
// dropped, so a charge over the budget is not refused here.
void GDownloadRecord::ChargeMemory(uint32_t n) {
  memory_ += n;
  if (generator_ != nullptr) generator_->ReserveDeviceMemory(n);
}

// This calls the owner's virtual RemoveFromPrinter with the whole record, so a generator that
// overrides it can read the kind or any other field. Without an owner nothing is sent.
void GDownloadRecord::RemoveFromPrinter() {
  if (kind_ != kPrinterFont && generator_ != nullptr) generator_->RemoveFromPrinter(*this);
}

void GDownloadRecord::Release() {
  // A memory of 0 stands for nothing downloaded. A record never charged, or already released,
  // returns at once, so a second Release sends no second removal.
  if (memory_ == 0) return;
  // The font is removed from the printer before its bytes go back to the budget.
  RemoveFromPrinter();
  // This gives back in one call everything ChargeMemory added up; charges of 1000 and 500 return
  // 1500.
  if (generator_ != nullptr) generator_->ReleaseDeviceMemory(memory_);
  memory_ = 0;
  // Clearing the glyph count and the sent codes makes the next use download every glyph again.
  glyphCount_ = 0;
  sent_.Clear();
}

// ---- GDownloadHandle ----

GDownloadHandle::GDownloadHandle(GDownloadRecord* record) : record_(record) { ++record_->useCount_; }

GDownloadHandle::~GDownloadHandle() {
  // Each handle raised useCount_ when it was made. With a cache entry and two faces holding
  // handles, the record is deleted only when the third handle goes.
  if (--record_->useCount_ <= 0) delete record_;
}

// ---- GDownloadCache ----

GDownloadCache::GDownloadCache() = default;

GDownloadCache::~GDownloadCache() {
  for (auto& entry : entries_) {
    // The record is invalidated before the reset, because the reset may delete it. Handles held
    // elsewhere keep the record alive and now report IsValid() as 0.
    entry->handle->Invalidate();
    entry->handle.reset();
  }
}

uint32_t GDownloadCache::TotalMemory() const {
  // The sum is taken in 32 bits, and a record reached through more than one entry counts once per
  // entry.
  uint32_t total = 0;
  for (const auto& entry : entries_) total += entry->handle->GetMemory();
  return total;
}

void GDownloadCache::Add(const GFontMetrics& metrics, const GFontDownloadExtras& extras, GDownloadHandle* handle) {
  // A null handle adds no entry. Otherwise the entry owns the handle, which is one use of the
  // record, until the entry is reset or the cache is destroyed.
  if (handle == nullptr) return;
  auto entry = std::make_unique<Entry>();
  entry->metrics = metrics;
  entry->extras = extras;
  entry->handle.reset(handle);
  entries_.push_back(std::move(entry));
}

uint32_t GDownloadCache::ReleaseOne() {
  GDownloadHandle* oldest = nullptr;
  uint32_t oldestStamp = 0xFFFFFFFFu;
  for (const auto& entry : entries_) {
    GDownloadHandle* handle = entry->handle.get();
    const int32_t kind = handle->GetKind();
    // Only kinds 2 and 3 with bytes charged compete. A record with memory 0 was released already
    // or never charged.
    if ((kind != GDownloadRecord::kBitmapFont && kind != GDownloadRecord::kOutlineFont) || handle->GetMemory() == 0)
      continue;
    if (handle->GetUseStamp() < oldestStamp) {
      oldest = handle;
      oldestStamp = handle->GetUseStamp();
    }
  }
  if (oldest == nullptr) return 0;
  // The bytes are read before Release, which sets the record's memory to 0.
  const uint32_t memory = oldest->GetMemory();
  oldest->Release();
  return memory;
}

void GDownloadCache::ReleaseAll() {
  // Entries are released in the order they were added. A record already released returns at once
  // inside Release.
  for (auto& entry : entries_) entry->handle->Release();
}

namespace {

// The size keys of a downloaded bitmap font or a selected printer font.
bool SameSizeKeys(const GFontMetrics& m, const GFontDownloadExtras& e, const GFontMetrics& fm,
                  const GFontDownloadExtras& fe) {
  // The angle is compared in degrees and the two real metrics by exact equality; all seven keys
  // must be equal.
  return m.height == fm.height && e.extrasShort == fe.extrasShort && e.extrasInt1 == fe.extrasInt1 &&
         m.metricInt7 == fm.metricInt7 && e.angle2.GetDegrees() == fe.angle2.GetDegrees() &&
         m.metricReal1 == fm.metricReal1 && m.metricReal2 == fm.metricReal2;
}

}  // namespace

GDownloadHandle* GDownloadCache::FindServing(GFontFaceHandle* face, bool postScriptRule) {
  if (face == nullptr || face->GetFace() == nullptr) return nullptr;
  int32_t required = GDownloadRecord::kBitmapFont;
  // Extras flag bit 2 wins over the face kind: such a face needs a kind 1 record even if its face
  // kind has bit 2 set. With neither bit set, a kind 2 record is wanted.
  if ((face->GetDownloadExtras().flags & 2) != 0)
    required = GDownloadRecord::kPrinterFont;
  else if ((face->GetFaceKind() & 2) != 0)
    required = GDownloadRecord::kOutlineFont;
  return FindServingKind(face, postScriptRule, required);
}

GDownloadHandle* GDownloadCache::FindServingKind(GFontFaceHandle* face, bool postScriptRule, int32_t required) {
  if (face == nullptr || face->GetFace() == nullptr) return nullptr;
  const GFontMetrics& fm = face->GetMetrics();
  const GFontDownloadExtras& fe = face->GetDownloadExtras();
  const int32_t faceKind = face->GetFaceKind();
  // Entries are tried in the order they were added, and the first one that matches is returned.
  for (const auto& entry : entries_) {
    const GFontMetrics& m = entry->metrics;
    const GFontDownloadExtras& e = entry->extras;
    GDownloadHandle* handle = entry->handle.get();
    // Name, the first and fourth integer metrics, weight and record kind must all be equal before
    // any kind-specific test.
    if (!(m.name == fm.name) || m.metricInt1 != fm.metricInt1 || m.weight != fm.weight ||
        m.metricInt4 != fm.metricInt4 || handle->GetKind() != required)
      continue;
    bool match = false;
    if (required == GDownloadRecord::kPrinterFont) {
      GDeviceFontDescription* device = handle->GetDeviceFont();
      // A printer-font entry whose device font gives scalability 1 serves the face whatever its
      // size keys; otherwise the size keys must match.
      match = (device != nullptr && device->GetScalability() == 1) || SameSizeKeys(m, e, fm, fe);
    } else if (required == GDownloadRecord::kOutlineFont || required == GDownloadRecord::kType42Font) {
      // Outline and Type 42 records need only metricInt7 equal. Under the PostScript rule, an
      // entry with extrasWord 2 also needs angle, extrasInt1 and extrasShort equal, and one with
      // extrasWord 4 needs the last two. Any other extrasWord adds nothing.
      match = m.metricInt7 == fm.metricInt7;
      if (match && postScriptRule) {
        if (e.extrasWord == 2)
          match = e.angle2.GetDegrees() == fe.angle2.GetDegrees() && e.extrasInt1 == fe.extrasInt1 &&
                  e.extrasShort == fe.extrasShort;
        else if (e.extrasWord == 4)
          match = e.extrasInt1 == fe.extrasInt1 && e.extrasShort == fe.extrasShort;
      }
    } else {
      // A bitmap record serves only a face whose kind has bit 1 set, and only at the same size
      // keys.
      match = (faceKind & 1) != 0 && SameSizeKeys(m, e, fm, fe);
    }
    if (!match) continue;
    // The clone adds one use of the record and is attached to the face and returned, while the
    // cache's own handle stays in its entry.
    GDownloadHandle* clone = handle->Clone();
    face->SetDownloadInfo(clone);
    return clone;
  }
  return nullptr;
}
