// GCheetahText, the PCL XL generator's text: for each text graphic, the
// font that prints it (a printer-resident font that stands in for the face,
// or the face downloaded), the text in that font's encoding, the font and
// character attributes written only where they differ from the font
// selected, and the text with its advances. Also the font and text queries
// the print path asks before it builds text.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <memory>

#include "graphics/GFontFaceHandle.h"
#include "graphics/GTextString.h"
#include "graphics/GTextStringGraphic.h"
#include "graphics/GTransformAttribute.h"
#include "model/GConfiguration.h"
#include "model/GDeviceFontDescription.h"
#include "model/GDeviceFontList.h"
#include "model/GDeviceFontListComposite.h"
#include "model/GFeatureIds.h"
#include "model/GState.h"
#include "model/GSettingQuery.h"
#include "pdl/pclxl/GCheetahContext.h"
#include "pdl/pclxl/GCheetahDownloadRecord.h"
#include "pdl/pclxl/GCheetahDrawingState.h"
#include "pdl/pclxl/GCheetahFonts.h"
#include "pdl/pclxl/GCheetahOutput.h"
#include "pdl/pclxl/GCheetahText.h"
#include "pdl/pclxl/XLOperators.h"
#include "pdl/GMemoryBudget.h"
#include "pdl/GDownloadRecord.h"
#include "graphics/GGlyphCodeAllocator.h"

namespace {

// A bit of the face's download extras word: when set, a bitmap font is downloaded and selected at
// the page scale from the font state, otherwise at a scale of 1 in both directions.
constexpr uint32_t kTextScaleBitmapsByPage = 0x10000;
// The bold value written when the weight the face asks for, read unsigned, is above the weight of
// the font that prints it.
constexpr float kBoldValue = 0.015f;
// The horizontal shear written when the face asks for italics but the printing font's style is 0.
constexpr float kItalicShear = 0.31623f;
// The name the text state takes when its font leaves the printer: no font
// of that name exists, so the next text selects its font again.
const char kNoFont[] = "No Font";

// The request the device-font predicate compares with; set only for the
// walk of one search on this thread.
thread_local const GFontMetrics* tMatchRequest = nullptr;

// The predicate that FindFontWhere calls for each device font; its int argument is ignored.
// Outside a walk the request is null, so MatchDeviceFont matches nothing.
int MatchesRequest(GDeviceFontDescription* font, int) {
  return GCheetahText::MatchDeviceFont(font, tMatchRequest);
}

// The first device font of the lists that matches the request, and its
// list; null when none does.
GDeviceFontDescription* WalkDeviceFonts(GDeviceFontListComposite* lists, const GFontMetrics& request,
                                        GDeviceFontList** inList = nullptr) {
  // Without font lists there is nothing to walk.
  if (lists == nullptr) return nullptr;
  const GCountedPtrVector& children = lists->Lists().Children();
  // The request is published before the walk and cleared after it, so the predicate sees it only
  // while the lists are searched.
  tMatchRequest = &request;
  GDeviceFontDescription* found = nullptr;
  // Lists are searched in the composite's order and the search stops at the first match, so an
  // earlier list takes precedence over a later one.
  for (size_t i = 0; i < children.Count() && found == nullptr; ++i) {
    auto* list = dynamic_cast<GDeviceFontList*>(children.At(i)->Pointee());
    // Children that are not device font lists are skipped.
    if (list == nullptr) continue;
    GDeviceFontDescription* match = nullptr;
    // A match needs both a non-zero result and a font pointer.
    if (list->FindFontWhere(&MatchesRequest, 0, match) != 0 && match != nullptr) {
      found = match;
      if (inList != nullptr) *inList = list;
    }
  }
  tMatchRequest = nullptr;
  return found;
}

// Pages of 256 characters and the extra flag, as the font download counts
// them.
uint32_t DeviceFontUnits(uint16_t n) { return n < 256 ? 1 : (n + 255u) / 256u + 1; }

// The caller must pass a non-null description; the set matches when it appears anywhere in the
// font's symbol set list.
bool ContainsSymbolSet(const GDeviceFontDescription* d, int32_t set) {
  return d->GetSymbolSets().IndexOfValue(set) >= 0;
}

// "#HEIGHT", "#PITCH" and "#WIDTH" in a printer font's selection command.
RWCString FillSelectionCommand(const RWCString& command, float size, uint16_t resolution) {
  // The command is copied with its length, so bytes after an embedded zero are kept.
  std::string text(command.Data(), command.Length());
  const int32_t pixels = static_cast<int32_t>(size);
  // The size, truncated to whole dots, becomes hundredths of a point at 72 points an inch; for
  // example 50 dots at 600 dpi gives 7200 * 50 / 600 = 600, that is 6 points. A zero resolution
  // gives 0.
  const int32_t hundredths = resolution != 0 ? 7200 * pixels / resolution : 0;
  // The height in points to a quarter point, as the PCL 5e device fonts are
  // selected.
  const int32_t rounded = (hundredths + 12) / 25 * 25;
  // Adding 12 before dividing rounds to the nearest multiple of 25: 612 becomes 600, 613 becomes
  // 625. The height is printed in points, so 600 gives "6.00".
  char height[32];
  std::snprintf(height, sizeof height, "%.2f", rounded / 100.0);
  char pitch[32];
  // The pitch is 12000 over the rounded hundredths, so 600 gives "20.00"; a zero height gives
  // "0.00". #PITCH and #WIDTH both take this same text.
  std::snprintf(pitch, sizeof pitch, "%.2f", rounded > 0 ? 12000.0 / rounded : 0.0);
  for (const auto& [key, value] : {std::pair<const char*, const char*>{"#HEIGHT", height},
                                   {"#PITCH", pitch}, {"#WIDTH", pitch}}) {
    // Only the first occurrence of each key is replaced; a command without the key is left as it
    // is.
    const size_t at = text.find(key);
    if (at != std::string::npos) text.replace(at, std::strlen(key), value);
  }
  return RWCString(text.c_str(), text.size());
}

}  // namespace

// The stream of the job's output, which every operator here writes to.
XLStream* GCheetahText::S() const { return context_.output.S(); }

// ---- Device fonts ----

int GCheetahText::MatchDeviceFont(const GDeviceFontDescription* d, const GFontMetrics* r) {
  // A missing font or request never matches.
  if (d == nullptr || r == nullptr) return 0;
  // Weight, style (metricInt1) and the requested symbol set (metricInt4) must agree before
  // anything else is compared.
  if (d->GetWeight() != r->weight || d->GetStyle() != r->metricInt1 || !ContainsSymbolSet(d, r->metricInt4)) return 0;
  // A font with scalability 0 prints at one size only, so it matches just at its own height and
  // with both scales exactly 1.
  if (d->GetScalability() == 0 &&
      (d->GetHeight() != r->height || r->metricReal1 != 1.0f || r->metricReal2 != 1.0f))
    return 0;
  // The name is compared last, after all the cheaper tests pass.
  return d->GetName() == r->name ? 1 : 0;
}

// The printer-resident font that stands in for the face, recorded as the face's download
// information; null when bit 1 of the face's flags is set or no device font matches.
GDownloadHandle* GCheetahText::FindDeviceFont(GFontFaceHandle* face) {
  if (face == nullptr || (face->GetFlags() & 1) != 0) return nullptr;
  GDeviceFontDescription* d = WalkDeviceFonts(context_.base.DeviceFontList(), face->GetMetrics());
  if (d == nullptr) return nullptr;
  auto* handle = new GCheetahDownloadHandle(&context_.base.DownloadOwner());
  handle->SetKind(GDownloadRecord::kPrinterFont);
  handle->SetDeviceFont(d);
  // The character count of the face's range, first to last inclusive.
  const uint16_t n = static_cast<uint16_t>(face->GetLastChar() - face->GetFirstChar() + 1);
  // The charge is the budget's overhead in KB plus the font's units, in bytes; a face of 300
  // characters has (300 + 255) / 256 + 1 = 3 units, one of 200 characters has 1.
  handle->ChargeMemory((context_.base.MemoryBudget().GetOverheadKB() + DeviceFontUnits(n)) * 1024);
  // The cache gets a clone and the face keeps the handle itself, so each holds a handle of its
  // own.
  if (GDownloadCache* cache = context_.base.DownloadCache())
    cache->Add(face->GetMetrics(), face->GetDownloadExtras(), handle->Clone());
  face->SetDownloadInfo(handle);
  return handle;
}

// A null face gives 4. Bit 2 of the face kind adds 16; with bit 1 clear the result is that plus 4,
// else plus 32, unless a device font matches, which replaces the whole value with 72 for locations
// 4 to 7 and 8 otherwise.
int32_t GCheetahText::QueryFontHandling(GFontFace* face) {
  if (face == nullptr) return 4;
  const int32_t kind = face->GetFaceKind();
  int32_t r = (kind & 2) != 0 ? 16 : 0;
  if ((kind & 1) == 0) return r + 4;
  r += 32;
  if (GDeviceFontDescription* d = WalkDeviceFonts(context_.base.DeviceFontList(), face->GetMetrics()))
    r = d->GetLocation() >= 4 && d->GetLocation() <= 7 ? 72 : 8;
  return r;
}

int32_t GCheetahText::QueryTextHandling(const GFontMetrics* metrics, int32_t kind, int32_t selector,
                                        const char** outText, GDeviceFontDescription** outDescription) {
  // The text out-value is cleared first, so every return, the early one included, leaves it
  // defined.
  if (outText != nullptr) *outText = nullptr;
  int32_t r = 0;
  // Kind 0 gives 32, kinds 1 and 2 give 48, and any other kind returns 4 at once, leaving the
  // description out-value untouched.
  if (kind == 0)
    r = 32;
  else if (kind == 1 || kind == 2)
    r = 48;
  else
    return 4;
  if (outDescription != nullptr) *outDescription = nullptr;
  // Without metrics, or without a matching device font, the base value is returned.
  if (metrics == nullptr) return r;
  GDeviceFontList* list = nullptr;
  GDeviceFontDescription* d = WalkDeviceFonts(context_.base.DeviceFontList(), *metrics, &list);
  if (d == nullptr) return r;
  if (outText != nullptr) {
    // Selector 0 looks up by the font's id and only when it is non-zero; selector 1 looks up by
    // the requested symbol set; any other selector leaves the text null.
    if (selector == 0 && d->GetFontId() != 0)
      *outText = list->LookupFirst(d->GetFontId());
    else if (selector == 1)
      *outText = list->LookupSecond(metrics->metricInt4);
  }
  if (outDescription != nullptr) *outDescription = d;
  // A device font gives the same 72 or 8 as QueryFontHandling.
  return d->GetLocation() >= 4 && d->GetLocation() <= 7 ? 72 : 8;
}

int32_t GCheetahText::CheckEscapeText(const RWCString& text) {
  const std::string value(text.Data(), text.Length());
  // When the configuration's escape check is 1, output below protocol 3.0 never flags text, and
  // otherwise both '!' and the escape byte flag it; under any other setting only '!' does. The
  // result is 1 when flagged, else 0.
  if (GSettingQuery::NumberOr(context_.base.Configuration(), GFeatureIds::kTextEscapeCheck, 0) == 1) {
    if (!context_.output.SupportsProtocol(3, 0)) return 0;
    return value.find('!') != std::string::npos || value.find('\x1b') != std::string::npos ? 1 : 0;
  }
  return value.find('!') != std::string::npos ? 1 : 0;
}

int16_t GCheetahText::LookupStyleCode(int16_t n) {
  static const int16_t kCodes[16] = {204, 1, 2, 3, 84, 221, 86, 87, 168, 169, 170, 171, 252, 253, 252, 51};
  // Codes 1 to 16 map to the table's entries in order; the unsigned cast and the mask wrap any
  // other value, so 0 reads the last entry (51) and 17 the first (204).
  return kCodes[static_cast<uint16_t>(n - 1) & 15];
}

// ---- Selections ----

void GCheetahText::SelectDeviceFont(GFontFaceHandle* face, const GDeviceFontDescription* d, int32_t encoding) {
  FontSelection s;
  s.name = d->GetSelectString();
  s.size = face->GetHeight();
  s.symbolSet = GCheetahFonts::GetSymbolSet(encoding);
  // Only a font of scalability 1 gets bold, shear, scale, angle and modes; other device fonts keep
  // the selection's defaults for them.
  if (d->GetScalability() == 1) {
    const GFontMetrics& m = face->GetMetrics();
    const GFontDownloadExtras& e = face->GetDownloadExtras();
    s.bold = static_cast<uint16_t>(e.extrasShort) > d->GetWeight() ? kBoldValue : 0.0f;
    if (d->GetStyle() == 0 && e.extrasInt1 != 0) s.shearX = kItalicShear;
    s.scaleX = m.metricReal1;
    s.scaleY = m.metricReal2;
    s.angle = e.angle2.GetDegrees();
    // The sub mode and the writing mode are both 1 for a vertical request (metricInt7 of 1) and
    // both 0 otherwise.
    s.subMode = s.writingMode = m.metricInt7 == 1 ? 1 : 0;
  }
  ApplyFontSelection(s);
}

void GCheetahText::SelectTrueTypeFont(GFontFaceHandle* face, int32_t glyphEncoding) {
  auto* record = dynamic_cast<GDownloadHandle*>(face->GetDownloadInfo());
  const GFontMetrics& m = face->GetMetrics();
  const GFontDownloadExtras& e = face->GetDownloadExtras();
  FontSelection s;
  // The name is the download record's; a face whose information is not a download handle selects
  // an empty name.
  s.name = record != nullptr ? record->GetName() : RWCString();
  s.size = m.height;
  s.symbolSet = GCheetahFonts::GetSymbolSet(glyphEncoding);
  // Unlike a device font, bold is judged against the face's own weight, and italics against its
  // own style.
  s.bold = static_cast<uint16_t>(e.extrasShort) > m.weight ? kBoldValue : 0.0f;
  if (m.metricInt1 == 0 && e.extrasInt1 != 0) s.shearX = kItalicShear;
  s.scaleX = m.metricReal1;
  s.scaleY = m.metricReal2;
  s.angle = e.angle2.GetDegrees();
  s.writingMode = m.metricInt7 == 1 ? 1 : 0;
  ApplyFontSelection(s);
}

void GCheetahText::SelectBitmapFont(GScaledFont& face, int32_t glyphEncoding) {
  auto* record = dynamic_cast<GDownloadHandle*>(face.GetDownloadInfo());
  FontSelection s;
  s.name = record != nullptr ? record->GetName() : RWCString();
  s.size = face.GetHeight();
  s.symbolSet = GCheetahFonts::GetSymbolSet(glyphEncoding);
  ApplyFontSelection(s);
}

// The drawing state compares the selection with the one in force and reports what differs; only
// those attributes are written, and the shear, scale and angle always go together.
void GCheetahText::ApplyFontSelection(const FontSelection& s) {
  const GCheetahDrawingState::FontChanges changed = drawing_.SelectFont(s);
  if (changed.bold) XLSetCharBoldValue(S(), s.bold);
  if (changed.transform) {
    XLSetCharShearReal(S(), s.shearX, s.shearY);
    XLSetCharScale(S(), s.scaleX, s.scaleY);
    XLSetCharAngleReal(S(), s.angle);
  }
  if (changed.subMode) XLSetCharSubMode(S(), &s.subMode, 1);
  if (changed.writingMode) XLSetCharAttributes(S(), s.writingMode);
  if (!changed.font) return;
  // A name holding an escape byte is a printer selection command, filled with the size and sent as
  // PCL; any other name is selected by name and symbol set.
  const bool command = s.name.IndexOfChar('\x1b') != RW_NPOS;
  if (!command) {
    // A size of zero or less is sent as a tiny positive size instead.
    XLSetFont(S(), reinterpret_cast<const uint8_t*>(s.name.Data()), static_cast<uint32_t>(s.name.Length()),
              s.size > 0.0f ? s.size : 0.000001f, s.symbolSet);
  } else {
    const RWCString filled = FillSelectionCommand(s.name, s.size, context_.yResolution);
    XLSetFontPCL(S(), reinterpret_cast<const uint8_t*>(filled.Data()), static_cast<uint32_t>(filled.Length()));
  }
}

// ---- Writing ----

void GCheetahText::WriteText(GShortPoint position, const GTextString& text, const GTextEscapements* escapements) {
  // The text's position is in page coordinates, as the vectors' are: the
  // page's origin (the imageable origin, or its transform) places both,
  // edge to edge or not.
  XLSetCursorS16(S(), position.x, position.y);
  // Both advance arrays come from the escapements, or none at all.
  const int16_t* x = escapements != nullptr ? escapements->GetXAdvances() : nullptr;
  const int16_t* y = escapements != nullptr ? escapements->GetYAdvances() : nullptr;
  // The spacing arrays hold one advance a character: an escapement with
  // fewer gives none.
  const uint32_t count = text.GetLength();
  // With fewer advances than characters, neither array is sent.
  if (escapements == nullptr || escapements->GetCount() < count) x = y = nullptr;
  // Text of one-byte characters goes as bytes, of two-byte characters as 16-bit codes; any other
  // size, or missing data, writes no text, though the cursor has already moved.
  if (text.GetCharSize() == 1 && text.GetBytes() != nullptr)
    XLText(S(), text.GetBytes(), count, x, y);
  else if (text.GetCharSize() == 2 && text.GetWideChars() != nullptr)
    XLText16(S(), text.GetWideChars(), count, x, y);
}

void GCheetahText::RemoveDownloadedFont(const RWCString& fontName) {
  // The font leaves the printer first; the drawing state then renames any selection of it, so the
  // next text selects a font again.
  XLRemoveFont(S(), reinterpret_cast<const uint8_t*>(fontName.Data()), static_cast<uint32_t>(fontName.Length()));
  drawing_.ForgetFontNamed(fontName, kNoFont);
}

void GCheetahText::DrawText(GGraphic* graphic) {
  // A graphic that is not a text graphic still gets the path and transparency operators, but no
  // text.
  auto* text = dynamic_cast<GTextStringGraphic*>(graphic);
  if (context_.base.PathDepth() <= 0) XLNewPath(S());
  const int32_t brush = drawing_.BrushSourceKind();
  // Both transfer modes are set to 0 only for a brush that paints every pixel drawn transparent,
  // and set back to 1 after the text.
  const bool transparent = GCheetahDrawingState::PaintsEveryPixel(brush) && drawing_.Transparent();
  if (transparent) {
    XLSetPatternTxMode(S(), 0);
    XLSetSourceTxMode(S(), 0);
  }
  GFontFaceHandle* face = text != nullptr ? text->GetFont() : nullptr;
  GTextString* string = text != nullptr ? text->GetText() : nullptr;
  if (face != nullptr && string != nullptr) {
    GDownloadHandle* record = FontFor(face, string->GetEncoding());
    // A missing record, or a kind other than the three handled, writes no text.
    switch (record != nullptr ? record->GetKind() : 0) {
      case GDownloadRecord::kPrinterFont:
        WriteInPrinterFont(*text, *record);
        break;
      case GDownloadRecord::kOutlineFont:
      case GDownloadRecord::kBitmapFont:
        WriteInDownloadedFont(*text, *record);
        break;
      default:
        break;
    }
  }
  if (transparent) {
    XLSetPatternTxMode(S(), 1);
    XLSetSourceTxMode(S(), 1);
  }
}

GDownloadHandle* GCheetahText::FontFor(GFontFaceHandle* face, int32_t encoding) {
  // Without a download cache or glyph codes, each text starts a fresh download state.
  if (context_.base.DownloadCache() == nullptr || context_.base.GlyphCodes() == nullptr)
    fonts_.NewDownloadState();
  auto* record = dynamic_cast<GDownloadHandle*>(face->GetDownloadInfo());
  // Download information that is not a valid download handle is detached and deleted, so a stale
  // record is never reused.
  if (face->GetDownloadInfo() != nullptr && (record == nullptr || record->IsValid() == 0)) {
    delete face->DetachDownloadInfo();
    record = nullptr;
  }
  // The search order is the face's own record, then the cache, then a printer font (never for
  // glyph-index text), and last a download.
  if (record == nullptr && context_.base.DownloadCache() != nullptr)
    record = context_.base.DownloadCache()->Find(face);
  if (record == nullptr && encoding != textenc::kGlyphIndex) record = FindDeviceFont(face);
  if (record == nullptr)
    record = fonts_.DownloadFont(face, GCheetahFonts::GetDownloadEncoding(encoding), encoding);
  return record;
}

void GCheetahText::WriteInPrinterFont(GTextStringGraphic& text, GDownloadHandle& record) {
  GDeviceFontDescription* d = record.GetDeviceFont();
  if (d == nullptr) return;
  GFontFaceHandle* face = text.GetFont();
  const GTextString& string = *text.GetText();
  const int32_t t = string.GetEncoding();
  int32_t c = 0;
  bool unchanged = false;
  // The text keeps its encoding when the printer font carries it as a symbol set, or when Unicode
  // text meets symbol set 16.
  if (ContainsSymbolSet(d, t) || (t == textenc::kUnicode && d->GetSymbolSet() == 16)) {
    c = t;
    unchanged = true;
  }
  // Symbol text in a font of set 53, 54 or 55 is selected in that set but sent as it is.
  if (t == textenc::kSymbol && (d->GetSymbolSet() == 53 || d->GetSymbolSet() == 55 || d->GetSymbolSet() == 54)) {
    c = d->GetSymbolSet();
    unchanged = true;
  }
  // Otherwise the face's requested symbol set decides, and the text is converted to it unless it
  // already matches.
  if (!unchanged) c = face->GetMetrics().metricInt4;
  SelectDeviceFont(face, d, c);
  if (unchanged || c == t) {
    WriteText(text.GetOrigin(), string, text.GetEscapements());
  } else {
    const GTextString converted(string, c, context_.base.GlyphCodes());
    WriteText(text.GetOrigin(), converted, text.GetEscapements());
  }
}

// The characters go in the font's glyph encoding: the text itself when the
// encodings agree, else its conversion.
void GCheetahText::WriteInDownloadedFont(GTextStringGraphic& text, GDownloadHandle& record) {
  GFontFaceHandle* face = text.GetFont();
  const GTextString& string = *text.GetText();
  const int32_t c = record.GetGlyphEncoding();
  std::unique_ptr<GTextString> converted;
  // A conversion is made only when the record's glyph encoding differs from the text's.
  if (c != string.GetEncoding())
    converted = std::make_unique<GTextString>(string, c, context_.base.GlyphCodes());
  const GTextString& sent = converted != nullptr ? *converted : string;
  if (record.GetKind() == GDownloadRecord::kOutlineFont) {
    // The characters are downloaded before the font is selected; both the text and its converted
    // form are passed.
    fonts_.DownloadTrueTypeChars(face, string, sent);
    SelectTrueTypeFont(face, c);
  } else {
    float sx = 1.0f;
    float sy = 1.0f;
    if ((face->GetDownloadExtras().extrasWord & kTextScaleBitmapsByPage) != 0) fonts_.GetPageScale(&sx, &sy);
    GScaledFont scaled(face, sx, sy);
    fonts_.DownloadBitmapChars(scaled, string, sent);
    SelectBitmapFont(scaled, c);
  }
  WriteText(text.GetOrigin(), sent, text.GetEscapements());
  // After writing, the record takes the next use stamp.
  record.SetUseStamp(context_.base.NextUseStamp());
}
