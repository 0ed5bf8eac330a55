// The PostScript generator's text path: which font serves a text (a
// printer font re-encoded for the text's code page, or a font the generator
// downloads), the font selections and the string shows, and the answers to
// the font and text handling queries.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "driver/GCodePageConverter.h"
#include "graphics/GFontFaceHandle.h"
#include "graphics/GTextString.h"
#include "graphics/GTextStringGraphic.h"
#include "model/GDeviceFontDescription.h"
#include "model/GDeviceFontList.h"
#include "model/GDeviceFontListComposite.h"
#include "model/GFeatureIds.h"
#include "model/MPersistentIterator.h"
#include "pdl/postscript/GPostScriptContext.h"
#include "pdl/postscript/GPostScriptDownloadRecord.h"
#include "pdl/postscript/GPostScriptDrawingState.h"
#include "pdl/postscript/GPostScriptFonts.h"
#include "pdl/postscript/GPostScriptOutput.h"
#include "pdl/postscript/GPostScriptPaths.h"
#include "pdl/postscript/GPostScriptText.h"
#include "pdl/postscript/PSFontProcSets.h"
#include "pdl/GMemoryBudget.h"
#include "pdl/GDownloadRecord.h"
#include "graphics/GGlyphCodeAllocator.h"

namespace {

// FindPrinterFont searches only lists with this feature id when the document's font option 571 is
// 2; under any other value every device-font list is searched.
constexpr int32_t kPrinterFontListId = GFeatureIds::kPrinterFontList;

// The pseudo-bold offset per dot of height: the 32-bit real of these bits
// (0.0299090), which 0.0299 written as a literal does not give.
constexpr float kPseudoBoldFactor = std::bit_cast<float>(uint32_t{0x3CF503B8});

// ShowInPrinterFont treats a symbol text whose printer font has a symbol set from 53 to 55 as
// being in that set, and ConvertToPrinterEncoding keeps only the low byte of each code for these
// encodings.
bool IsSymbolFontEncoding(int32_t e) { return e >= 53 && e <= 55; }

// The only code pages ConvertToPrinterEncoding converts Unicode into; a candidate the font lists
// outside this set is skipped.
bool IsSingleByteCodePage(int32_t e) { return (e >= 4 && e <= 9) || e == 12 || e == 14 || e == 15; }

}  // namespace

// ---- Printer fonts ----

bool GPostScriptText::MatchesPrinterFont(const GDeviceFontDescription& d, const GFontMetrics& m) {
  // Weight and style must match exactly, and the metrics' encoding (metricInt4) must be one of the
  // description's symbol sets.
  if (d.GetWeight() != m.weight || d.GetStyle() != m.metricInt1) return false;
  if (d.GetSymbolSets().IndexOfValue(m.metricInt4) < 0) return false;
  // A description with scalability 0 serves only its own height, and only when both scale reals
  // are exactly 1; scalable descriptions skip this test.
  if (d.GetScalability() == 0 &&
      (d.GetHeight() != m.height || m.metricReal1 != 1.0f || m.metricReal2 != 1.0f))
    return false;
  // The description's names each end in a comma.
  const std::string names(d.GetName().Data());
  // A name must be matched together with its comma and must start the string or follow a comma, so
  // it is a whole entry: "Arial," is found at 0 in "Arial,Helvetica,", but a hit inside "XArial,"
  // is rejected because the byte before it is not a comma.
  const std::string wanted = std::string(m.name.Data()) + ",";
  // Each search resumes one past the last hit, so a rejected partial match does not hide a later
  // whole one.
  for (size_t at = names.find(wanted); at != std::string::npos; at = names.find(wanted, at + 1))
    if (at == 0 || names[at - 1] == ',') return true;
  return false;
}

// Walks the composite's lists in iterator order and stops at the first list whose search finds a
// match; listOut is written only then and otherwise keeps what the caller put there.
GDeviceFontDescription* GPostScriptText::FindPrinterFont(const GFontMetrics& metrics, GDeviceFontList** listOut) const {
  GDeviceFontListComposite* lists = context_.base.DeviceFontList();
  if (lists == nullptr) return nullptr;
  // The list's search takes a plain predicate: the metrics reach it
  // through this thread's slot.
  thread_local const GFontMetrics* wanted = nullptr;
  const GFontMetrics* saved = wanted;
  wanted = &metrics;
  GDeviceFontDescription* found = nullptr;
  std::unique_ptr<MPersistentIterator> it(lists->CreateIterator());
  while (found == nullptr && it != nullptr && it->Advance() != 0) {
    auto* list = dynamic_cast<GDeviceFontList*>(it->Current());
    // Entries of the composite that are not device-font lists are skipped.
    if (list == nullptr || (context_.document.fontOption571 == 2 && list->FeatureId() != kPrinterFontListId)) continue;
    // When this list has no match, found stays null and the loop goes on to the next list.
    list->FindFontWhere([](GDeviceFontDescription* d, int) { return MatchesPrinterFont(*d, *wanted) ? 1 : 0; }, 0,
                        found);
    if (found != nullptr && listOut != nullptr) *listOut = list;
  }
  wanted = saved;
  return found;
}

// A face with flag bit 1 set never gets a printer-font record; otherwise a record exists only when
// a device font matches the face's metrics.
GDownloadHandle* GPostScriptText::CreatePrinterFontRecord(GFontFaceHandle* face) {
  if ((face->GetFlags() & 1) != 0) return nullptr;
  GDeviceFontDescription* description = FindPrinterFont(face->GetMetrics());
  if (description == nullptr) return nullptr;
  GDownloadHandle* record = fonts_.NewRecord(face, face->GetName(), GDownloadRecord::kPrinterFont, 0);
  record->SetDeviceFont(description);
  const int32_t span = face->GetLastChar() - face->GetFirstChar();
  // A span of fewer than 255 codes costs 1. A wider span costs (span>>8)+2: first char 0 and last
  // 1000 give 1000>>8 = 3, so 5. The charge is (overhead KB + this) × 1024.
  const uint32_t pages = span + 1 > 255 ? static_cast<uint32_t>((span >> 8) + 1) + 1 : 1;
  record->ChargeMemory((context_.base.MemoryBudget().GetOverheadKB() + pages) * 1024);
  return record;
}

// The drawing state is asked first, so a mapping already noted as defined is never written twice.
void GPostScriptText::WriteGlyphMapping(int32_t encoding) {
  const uint32_t mapping = static_cast<uint32_t>(psfonts::MappingForEncoding(encoding));
  if (drawing_.GlyphMappingDefined(mapping)) return;
  // Outside application mode 0 nothing is written, but the mapping is still noted as defined, so
  // later calls write nothing either.
  if (context_.document.applicationMode == 0) {
    context_.output.Writer().WriteText(psfonts::GlyphMapping(static_cast<int32_t>(mapping)));
    context_.output.Writer().WriteText("\r\n");
  }
  drawing_.NoteGlyphMappingDefined(mapping);
}

namespace {

// The text in one byte per code of a code page the printer font lists, or
// empty: symbol texts keep their low bytes; Unicode texts take the first
// single-byte Windows code page of the list (from the current one on) that
// converts every character.
std::vector<uint8_t> ConvertToPrinterEncoding(const std::vector<uint16_t>& codes,
                                              const GDeviceFontDescription& description, int32_t e,
                                              int32_t currentMapping, int32_t& resultEncoding) {
  std::vector<uint8_t> out;
  resultEncoding = 0;
  // Symbol texts are cut to the low byte of each code without any check, and they keep their own
  // encoding.
  if (e == textenc::kSymbol || IsSymbolFontEncoding(e)) {
    for (uint16_t c : codes) out.push_back(static_cast<uint8_t>(c & 0xFF));
    resultEncoding = e;
    return out;
  }
  // Any encoding other than symbol or Unicode gives an empty result with resultEncoding 0, and
  // ShowInPrinterFont then shows nothing.
  if (e != textenc::kUnicode) return out;
  const auto& list = description.GetSymbolSets();
  const size_t n = list.Count();
  if (n == 0) return out;
  // Candidates start at the mapping in force, so a text that the current code page can take keeps
  // it. For example, with list {A,B,C} and current B, the candidates are tried in the order B, C,
  // A.
  const int32_t found = list.IndexOfValue(currentMapping);
  const size_t first = found < 0 ? 0 : static_cast<size_t>(found);
  GCodePageConverter* converter = GetCodePageConverter();
  for (size_t step = 0; step < n; ++step) {
    const int32_t candidate = *list.At((first + step) % n);
    if (!IsSingleByteCodePage(candidate)) continue;
    std::vector<uint8_t> bytes;
    bool ok = true;
    for (uint16_t c : codes) {
      // Codes below 128 pass unchanged under every candidate.
      if (c < 128) {
        bytes.push_back(static_cast<uint8_t>(c));
        continue;
      }
      // Without a converter, every code of 128 or more fails, so such a text finds no candidate.
      const uint32_t b = converter != nullptr ? converter->FromUnicode(c, candidate) : 0;
      // One unconvertible character, or any result outside 128..255, rejects the whole candidate;
      // no character is dropped on its own.
      if (b < 128 || b > 255) {
        ok = false;
        break;
      }
      bytes.push_back(static_cast<uint8_t>(b));
    }
    if (ok) {
      resultEncoding = candidate;
      return bytes;
    }
  }
  return out;
}

}  // namespace

// ---- Finding the font of a text ----

GDownloadHandle* GPostScriptText::FindDownloadRecord(GFontFaceHandle* face, int32_t encoding) {
  GFaceDownloadInfo* info = face->GetDownloadInfo();
  auto* own = dynamic_cast<GDownloadHandle*>(info);
  // A record already on the face is reused only if it is valid and belongs to this generator's
  // download owner. Any other info is detached and deleted, so the face is looked up afresh.
  if (own != nullptr && own->IsValid() != 0 && own->GetRecord()->GetGenerator() == &context_.base.DownloadOwner()) return own;
  if (info != nullptr) delete face->DetachDownloadInfo();
  fonts_.EnsureDownloadState();
  // The order of preference is a cached record for the face, then a printer font (never for
  // glyph-index texts), then a download in the format ChooseFontFormat picks.
  if (GDownloadHandle* cached = context_.base.DownloadCache()->Find(face)) return cached;
  if (encoding != textenc::kGlyphIndex)
    if (GDownloadHandle* printer = CreatePrinterFontRecord(face)) return printer;
  return fonts_.ChooseFontFormat(face, GPostScriptFonts::MapGlyphEncoding(encoding));
}

// ---- Drawing ----

void GPostScriptText::DrawText(GGraphic* graphic) {
  // A graphic that is not text, a face without a face object, or an empty string draws nothing and
  // starts no stream.
  auto* text = dynamic_cast<GTextStringGraphic*>(graphic);
  GFontFaceHandle* face = text != nullptr ? text->GetFont() : nullptr;
  GTextString* string = text != nullptr ? text->GetText() : nullptr;
  if (face == nullptr || face->GetFace() == nullptr || string == nullptr || string->GetLength() == 0) return;
  context_.output.EnsureStreamStarted(1);
  if (context_.base.PathDepth() <= 0) context_.output.Writer().Draw().WriteOperator("O", false);

  int32_t e = string->GetEncoding();
  const uint32_t n = string->GetLength();
  std::vector<uint16_t> codes(n);
  for (uint32_t i = 0; i < n; ++i) codes[i] = string->GetChar(i);
  // Any character size other than 2 is taken as one byte per code.
  const int32_t bytesPerCode = string->GetCharSize() == 2 ? 2 : 1;
  GTextEscapements* advances = text->GetEscapements();
  // Advances are used only when the escapement arrays cover every code; a shorter array drops both
  // x and y advances and passes null.
  const int16_t* xAdvances = advances != nullptr && advances->GetCount() >= n ? advances->GetXAdvances() : nullptr;
  const int16_t* yAdvances = advances != nullptr && advances->GetCount() >= n ? advances->GetYAdvances() : nullptr;
  const GShortPoint position = text->GetOrigin();

  GDownloadHandle* record = FindDownloadRecord(face, e);
  if (record == nullptr) return;
  // Faces that share a record share its font number.
  if (auto* ps = dynamic_cast<GPostScriptDownloadHandle*>(record)) face->SetFontNumber(ps->GetFaceFontNumber());

  switch (record->GetKind()) {
    case GDownloadRecord::kPrinterFont:
      ShowInPrinterFont(face, record, e, codes, bytesPerCode, position, xAdvances, yAdvances);
      break;
    case GDownloadRecord::kBitmapFont:
    case GDownloadRecord::kOutlineFont: {
      // Downloaded bitmap and outline fonts may use a glyph encoding other than the text's; the
      // string is then converted, and codes beyond the converted length become 0.
      const int32_t g = record->GetGlyphEncoding();
      std::vector<uint16_t> glyphCodes = codes;
      if (g != e) {
        GTextString converted(*string, g, context_.base.GlyphCodes());
        for (uint32_t i = 0; i < n; ++i) glyphCodes[i] = i < converted.GetLength() ? converted.GetChar(i) : 0;
      }
      // The glyphs are added before ShowTextRuns writes the show that uses them; both the text
      // codes and the glyph codes are passed.
      if (record->GetKind() == GDownloadRecord::kBitmapFont)
        fonts_.AddBitmapGlyphs(face, record, codes.data(), glyphCodes.data(), n);
      else
        fonts_.AddType1Glyphs(face, record, codes.data(), glyphCodes.data(), n, e);
      ShowTextRuns(face, record, g, position, glyphCodes.data(), n, bytesPerCode, xAdvances, yAdvances);
      // The use stamp is refreshed only for downloaded fonts; printer-font records get none here.
      record->SetUseStamp(context_.base.NextUseStamp());
      break;
    }
    case GDownloadRecord::kType42Font:
      // Type 42 fonts add and show the text's own codes, selected under the record's glyph
      // encoding.
      fonts_.AddType42Glyphs(face, record, codes.data(), n, e);
      ShowTextRuns(face, record, record->GetGlyphEncoding(), position, codes.data(), n, bytesPerCode, xAdvances,
                   yAdvances);
      record->SetUseStamp(context_.base.NextUseStamp());
      break;
    default:
      break;
  }
}

void GPostScriptText::ShowInPrinterFont(GFontFaceHandle* face, GDownloadHandle* record, int32_t e,
                                        const std::vector<uint16_t>& codes, int32_t bytesPerCode, GShortPoint position,
                                        const int16_t* xAdvances, const int16_t* yAdvances) {
  GDeviceFontDescription* description = record->GetDeviceFont();
  if (description == nullptr) return;
  const auto n = static_cast<uint32_t>(codes.size());
  // A symbol text in a printer font whose symbol set is 53 to 55 takes that set as its encoding,
  // so the mapping selected is the font's own.
  if (e == textenc::kSymbol && IsSymbolFontEncoding(description->GetSymbolSet())) e = description->GetSymbolSet();
  // A true answer from SelectGlyphMapping leads to WriteGlyphMapping; the show then uses whatever
  // mapping the drawing state reports as in force.
  if (bytesPerCode == 1) {
    if (drawing_.SelectGlyphMapping(e)) WriteGlyphMapping(e);
    ShowTextRuns(face, record, drawing_.GlyphMapping(), position, codes.data(), n, 1, xAdvances, yAdvances);
    return;
  }
  int32_t converted = 0;
  // Two-byte texts are narrowed to one byte per code, and the mapping in force is passed so the
  // conversion prefers it.
  std::vector<uint8_t> bytes = ConvertToPrinterEncoding(codes, *description, e, drawing_.GlyphMapping(), converted);
  // A text that no listed code page can take is dropped whole.
  if (bytes.empty() || converted == 0) return;
  if (drawing_.SelectGlyphMapping(converted)) WriteGlyphMapping(converted);
  std::vector<uint16_t> narrow(bytes.begin(), bytes.end());
  // n still matches the byte count, because a successful conversion gives exactly one byte per
  // code.
  ShowTextRuns(face, record, drawing_.GlyphMapping(), position, narrow.data(), n, 1, xAdvances, yAdvances);
}

void GPostScriptText::SelectTextFont(GFontFaceHandle* face, GDownloadHandle* record, int32_t encoding, int32_t subFont) {
  char name[300];
  // Printer fonts are named by their select string plus the three-digit mapping; downloaded fonts
  // by /F, the font number and the sub-font, three digits each. For example, font 7 with sub-font
  // 2 gives /F007002.
  if (record->GetKind() == GDownloadRecord::kPrinterFont) {
    const GDeviceFontDescription* d = record->GetDeviceFont();
    std::snprintf(name, sizeof name, "(%.240s%03d)", d != nullptr ? d->GetSelectString().Data() : "",
                  static_cast<int>(psfonts::MappingForEncoding(encoding)));
  } else {
    std::snprintf(name, sizeof name, "/F%03d%03d", static_cast<int>(GPostScriptFonts::FontNumberOf(record->GetName())),
                  static_cast<int>(subFont));
  }
  const GFontMetrics& m = face->GetMetrics();
  const GFontDownloadExtras& x = face->GetDownloadExtras();
  const float size = static_cast<float>(face->GetHeight());
  float angle = face->GetAngle2().GetDegrees();
  // An outline font whose extrasWord is 2 is selected without rotation.
  if (record->GetKind() == GDownloadRecord::kOutlineFont && x.extrasWord == 2) angle = 0.0f;
  // A slant is applied only when the style (metricInt1) is 0, extrasInt1 is nonzero and extrasWord
  // is not 4.
  const float slant = m.metricInt1 == 0 && x.extrasInt1 != 0 && x.extrasWord != 4 ? 0.31623f : 0.0f;
  PSLIBDraw& writer = context_.output.Writer().Draw();
  // Bitmap fonts are selected at unit scale with no slant or angle.
  if (record->GetKind() == GDownloadRecord::kBitmapFont)
    writer.SelectFont(name, size, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
  else
    writer.SelectFont(name, size, slant, 0.0f, m.metricReal1, m.metricReal2, angle);
}

void GPostScriptText::ShowTextRuns(GFontFaceHandle* face, GDownloadHandle* record, int32_t encoding,
                               GShortPoint position, const uint16_t* codes, uint32_t count, int32_t bytesPerCode,
                               const int16_t* xAdvances, const int16_t* yAdvances) {
  if (count == 0) return;
  const int32_t kind = record->GetKind();
  int32_t bold = 0;
  const int16_t wanted = face->GetDownloadExtras().extrasShort;
  // Pseudo-bold applies only to outline and Type 42 fonts asked for at least weight 600, and above
  // the face's own weight. For example, height 100 gives 100 × 0.0299090 ≈ 2.99, truncated to 2.
  if ((kind == GDownloadRecord::kOutlineFont || kind == GDownloadRecord::kType42Font) && wanted >= 600 &&
      wanted > static_cast<int16_t>(face->GetMetrics().weight))
    bold = static_cast<int32_t>(static_cast<float>(face->GetHeight()) * kPseudoBoldFactor);
  // A refused Type 42 sub-font is not selected: its codes are left out,
  // as the other fonts leave out a code they have no glyph for.
  const int32_t font = kind == GDownloadRecord::kType42Font ? GPostScriptFonts::FontNumberOf(record->GetName()) : -1;
  auto refused = [&](int32_t subFont) { return font >= 0 && drawing_.SubFontRefused(font, subFont); };
  // A one-byte text uses only sub-font 0, so if that sub-font is refused, nothing is written at
  // all.
  if (bytesPerCode == 1 && refused(0)) return;
  PSLIB& writer = context_.output.Writer();
  writer.WriteText("BRUSH_TYPE psisfill pop\r\n");
  if (bytesPerCode == 1) {
    paths_.PlaceAt(position, false);
    SelectTextFont(face, record, encoding, 0);
    std::vector<uint8_t> bytes(count);
    // One-byte shows keep only the low byte of each code.
    for (uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(codes[i] & 0xFF);
    writer.Draw().ShowText(bytes.data(), count, xAdvances, yAdvances, 1, bold);
    return;
  }
  // One pass per sub-font, in the order the sub-fonts first occur; each
  // code's advance takes in the codes of other sub-fonts that follow it,
  // so every pass puts its glyphs where they belong.
  std::vector<bool> shown(count, false);
  uint32_t start = 0;
  GShortPoint at = position;
  // Every pass shows codes[start] and moves start to the first unshown code of another sub-font,
  // so the loop ends once a pass reports the count.
  for (;;) {
    const uint16_t sub = static_cast<uint16_t>(codes[start] >> 8);
    const SubFontPass pass = CollectSubFontPass(codes, count, start, at, xAdvances, yAdvances, shown);
    // A refused pass still marks its codes shown and moves the point on, so later passes stay in
    // place and only its glyphs are missing.
    if (!refused(sub)) {
      paths_.PlaceAt(at, false);
      SelectTextFont(face, record, encoding, sub);
      writer.Draw().ShowText(pass.bytes.data(), static_cast<uint32_t>(pass.bytes.size()),
                             xAdvances != nullptr ? pass.xs.data() : nullptr,
                             yAdvances != nullptr ? pass.ys.data() : nullptr, 1, bold);
    }
    if (pass.next == count) break;
    start = pass.next;
    // Without advances no positions can be summed, so every pass starts at the text's origin.
    if (xAdvances != nullptr || yAdvances != nullptr)
      at = GShortPoint(static_cast<int16_t>(pass.nextX), static_cast<int16_t>(pass.nextY));
    else
      at = position;
  }
}

// For example, codes 0x0141, 0x0242, 0x0143 with x advances 10, 20, 30 from x 0: the first pass
// shows 0x41 (advance 10+20 = 30) and 0x43 (30), and next is 1 at x 10. The second pass shows 0x42
// with 20+30 = 50, so it ends at 60 like the whole text.
GPostScriptText::SubFontPass GPostScriptText::CollectSubFontPass(const uint16_t* codes, uint32_t count, uint32_t start,
                                                                 GShortPoint at, const int16_t* xAdvances,
                                                                 const int16_t* yAdvances, std::vector<bool>& shown) {
  const uint16_t sub = static_cast<uint16_t>(codes[start] >> 8);
  SubFontPass pass;
  pass.next = count;
  pass.nextX = at.x;
  pass.nextY = at.y;
  int64_t px = at.x;
  int64_t py = at.y;
  for (uint32_t k = start; k < count; ++k) {
    // next is the first unshown code of another sub-font; its point sums the advances of every
    // code from start up to it.
    if (pass.next == count && !shown[k] && (codes[k] >> 8) != sub) {
      pass.next = k;
      pass.nextX = px;
      pass.nextY = py;
    }
    if (!shown[k] && (codes[k] >> 8) == sub) {
      pass.bytes.push_back(static_cast<uint8_t>(codes[k] & 0xFF));
      pass.xs.push_back(xAdvances != nullptr ? xAdvances[k] : 0);
      pass.ys.push_back(yAdvances != nullptr ? yAdvances[k] : 0);
      shown[k] = true;
    } else if (!pass.bytes.empty()) {
      if (xAdvances != nullptr) pass.xs.back() = static_cast<int16_t>(pass.xs.back() + xAdvances[k]);
      if (yAdvances != nullptr) pass.ys.back() = static_cast<int16_t>(pass.ys.back() + yAdvances[k]);
    }
    if (xAdvances != nullptr) px += xAdvances[k];
    if (yAdvances != nullptr) py += yAdvances[k];
  }
  return pass;
}

// ---- Queries ----

int32_t GPostScriptText::QueryFontHandling(GFontFace* face) {
  // For example, with metricInt7 not 1, a face with kind bit 2 but not bit 1 gives 16+4 = 20; with
  // both bits it gives 16+32 = 48, or 8 when a printer font matches.
  if (face == nullptr) return 4;
  const int32_t encoding = face->GetDownloadExtras().encoding;
  if (encoding >= 17 && encoding <= 23) return 128;
  const int32_t kind = face->GetFaceKind();
  const bool outlines = (kind & 2) != 0;
  int32_t result = 0;
  // metricInt7 of 1 with outlines answers 128 at once; without outlines it falls through with 0.
  if (face->GetMetrics().metricInt7 == 1) {
    if (outlines) return 128;
  } else if (outlines) {
    result = 16;
  }
  if ((kind & 1) == 0) return result + 4;
  result += 32;
  if (FindPrinterFont(face->GetMetrics()) != nullptr) result = 8;
  return result;
}

int32_t GPostScriptText::QueryTextHandling(const GFontMetrics* metrics, int32_t kind, int32_t selector,
                                           const char** outText, GDeviceFontDescription** outDescription) {
  // outText is cleared first, so every early return leaves it null; outDescription is written only
  // on a printer-font match.
  if (outText != nullptr) *outText = nullptr;
  if (metrics == nullptr) return 4;
  if (metrics->metricInt7 == 1 && (kind == 1 || kind == 2)) return 128;
  if (metrics->metricInt4 >= 17 && metrics->metricInt4 <= 23) return 128;
  // Without a printer-font match, kind 0 answers 32 and kinds 1 and 2 answer 48; any other kind
  // answers 4 without a search.
  int32_t result = kind == 0 ? 32 : kind == 1 || kind == 2 ? 48 : 4;
  if (result == 4) return 4;
  GDeviceFontList* list = nullptr;
  GDeviceFontDescription* found = FindPrinterFont(*metrics, &list);
  if (found == nullptr) return result;
  if (outText != nullptr && list != nullptr) {
    // Selector 0 looks up the found font's nonzero id in the list it came from; selector 1 looks
    // up the metrics' encoding; any other selector leaves outText null.
    if (selector == 0 && found->GetFontId() != 0)
      *outText = list->LookupFirst(found->GetFontId());
    else if (selector == 1)
      *outText = list->LookupSecond(metrics->metricInt4);
  }
  if (outDescription != nullptr) *outDescription = found;
  return 8;
}
