#include "pdl/postscript/GPostScriptSentState.h"

#include <cstring>
#include <new>

namespace {

// 512 fonts of 256 sub-fonts, a bit each.
constexpr int32_t kMaxRecordedFonts = 512;
constexpr uint32_t kSubFontTableBytes = kMaxRecordedFonts * 32;

}  // namespace

void GPostScriptSentState::SubFonts::Ensure() {
  if (table_ != nullptr) return;
  table_.reset(new (std::nothrow) uint8_t[kSubFontTableBytes]());
  highestMarkedFont_ = -1;
}

void GPostScriptSentState::SubFonts::Release() {
  table_.reset();
  refused_.clear();
  highestMarkedFont_ = -1;
}

bool GPostScriptSentState::SubFonts::IsDefined(int32_t font, int32_t subFont) const {
  if (table_ == nullptr || font < 0 || font >= kMaxRecordedFonts || subFont < 0 || subFont > 255) return false;
  return (table_[32 * font + subFont / 8] & (1u << (subFont % 8))) != 0;
}

void GPostScriptSentState::SubFonts::MarkDefined(int32_t font, int32_t subFont) {
  if (table_ == nullptr || font < 0 || font >= kMaxRecordedFonts || subFont < 0 || subFont > 255) return;
  table_[32 * font + subFont / 8] |= static_cast<uint8_t>(1u << (subFont % 8));
  if (font >= highestMarkedFont_) highestMarkedFont_ = font;
}

void GPostScriptSentState::SubFonts::ClearFont(int32_t font) {
  std::erase_if(refused_, [font](const auto& entry) { return entry.first == font; });
  if (table_ == nullptr || font < 0 || font >= kMaxRecordedFonts) return;
  std::memset(&table_[32 * font], 0, 32);
}

void GPostScriptSentState::Forget(GSentMemory::Point point) {
  // The mapping that re-encodes printer fonts is defined anew on each page.
  glyphMapping = -1;
  if (point == GSentMemory::Point::kPageStart) return;
  // Raw data may have told the procset another raster operation.
  if (point == GSentMemory::Point::kPassThrough) {
    rasterOperation = kUnknownOperation;
    return;
  }
  // A new job, or one that ended without its trailer: the printer holds
  // none of the procsets, fonts or font procsets the job before defined,
  // so the next text defines them again; its procset fills by even-odd and
  // copies the source.
  windingFill = 0;
  rasterOperation = GRasterOperationCodes::kSourceCopy;  // the procset's own
  brushKind = penKind = GImageRasterOperation::Brush::kNone;
  ForgetFonts();
}

void GPostScriptSentState::ForgetFonts() {
  glyphMapping = -1;
  glyphMappings.Clear();
  fontProcSets = 0;
  subFonts.Release();
  // The records of those fonts go with them: the next text downloads its
  // font anew, under the numbers the job starts with.
  if (downloads_ != nullptr) downloads_->ForgetDownloads();
}
