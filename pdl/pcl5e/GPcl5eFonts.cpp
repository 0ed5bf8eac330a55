// GPcl5eFonts, font selection: printer-resident fonts matched against a face and
// selected by the command text their description carries, scaled to the
// face's height; TrueType soft fonts scaled and selected by id, with bold
// and italic simulated by the printer; bitmap soft fonts selected by id.
// Rotated text goes through GL/2, so each selection has a GL/2 form. A
// memory of the current font keeps a selection in force from being sent
// again.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/GFontFaceHandle.h"
#include "graphics/GTextString.h"
#include "model/GDeviceFontDescription.h"
#include "model/GDeviceFontList.h"
#include "model/GDeviceFontListComposite.h"
#include "pdl/GMemoryBudget.h"
#include "pdl/PclSymbolSets.h"
#include "pdl/pcl5e/GPcl5eContext.h"
#include "pdl/pcl5e/GPcl5eDownloadRecord.h"
#include "pdl/pcl5e/GPcl5eDrawingState.h"
#include "pdl/pcl5e/GPcl5eFontCell.h"
#include "pdl/pcl5e/GPcl5eFonts.h"
#include "pdl/pcl5e/GPcl5eGeometry.h"
#include "pdl/pcl5e/GPcl5eMode.h"
#include "pdl/pcl5e/GPcl5eOutput.h"

namespace {

// The label buffer: a printer font's expanded selection text must stay
// below its size to become a GL/2 font definition.
constexpr size_t kLabelBuffer = 100;

bool HasSymbolSet(const GDeviceFontDescription& font, int32_t encoding) {
  // The font carries the encoding when its symbol-set list contains it.
  return font.GetSymbolSets().IndexOfValue(encoding) >= 0;
}

// Replaces the first occurrence of what in text.
void ReplaceFirst(std::string& text, const char* what, const char* with) {
  // Only the first occurrence is replaced; when it is missing, the text stays unchanged.
  const size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, std::strlen(what), with);
}

// The metrics the device-font predicate compares with (the predicate takes
// only an int, so the walk leaves its metrics here for the call).
thread_local const GFontMetrics* gMatching = nullptr;

// The int argument is ignored; the match uses the metrics that FindPrinterFont leaves in gMatching
// for the length of its walk.
int MatchesCurrent(GDeviceFontDescription* font, int) {
  return font != nullptr && gMatching != nullptr && GPcl5eFonts::MatchesPrinterFont(*font, *gMatching) ? 1 : 0;
}

}  // namespace

// Walks the composite's child lists in order and returns the first matching font, with its list in
// *inList when that is given; returns null when there are no lists or nothing matches.
GDeviceFontDescription* GPcl5eFonts::FindPrinterFont(const GFontMetrics& metrics, GDeviceFontList** inList) const {
  GDeviceFontListComposite* lists = base_.DeviceFontList();
  if (lists == nullptr) return nullptr;
  // The previous gMatching is saved and restored, so a nested search on the same thread leaves the
  // outer search's metrics in place.
  const GFontMetrics* saved = gMatching;
  gMatching = &metrics;
  GDeviceFontDescription* found = nullptr;
  const GCountedPtrVector& children = lists->Lists().Children();
  for (size_t i = 0; i < children.Count(); ++i) {
    auto* list = dynamic_cast<GDeviceFontList*>(children.At(i)->Pointee());
    if (list != nullptr && list->FindFontWhere(&MatchesCurrent, 0, found) != 0 && found != nullptr) {
      if (inList != nullptr) *inList = list;
      break;
    }
    // found is cleared after each list that gives no match, so a value left by a failed lookup is
    // never returned.
    found = nullptr;
  }
  gMatching = saved;
  return found;
}

uint16_t GPcl5eFonts::SymbolSetForEncoding(int32_t encoding) { return PclSymbolSetForEncoding(encoding); }

bool GPcl5eFonts::MatchesPrinterFont(const GDeviceFontDescription& font, const GFontMetrics& metrics) {
  const int32_t location = font.GetLocation();
  // Locations 4 to 7 are taken as add-on fonts: a Unicode face matches only those, and for them
  // the symbol-set check is skipped.
  const bool addOn = location >= 4 && location <= 7;
  if (metrics.metricInt4 == textenc::kUnicode && !addOn) return false;
  if (font.GetWeight() != metrics.weight || font.GetStyle() != metrics.metricInt1) return false;
  if (font.GetName().Length() != metrics.name.Length() ||
      std::memcmp(font.GetName().Data(), metrics.name.Data(), metrics.name.Length()) != 0)
    return false;
  if (!(addOn && metrics.metricInt4 == textenc::kUnicode) && !HasSymbolSet(font, metrics.metricInt4)) return false;
  // A scalable font matches at any size; a non-scalable one needs the exact height, with both real
  // metrics at 1.0.
  if (font.GetScalability() != 0) return true;
  return font.GetHeight() == metrics.height && metrics.metricReal1 == 1.0f && metrics.metricReal2 == 1.0f;
}

GPcl5eDownloadHandle* GPcl5eFonts::CreatePrinterFontRecord(GFontFaceHandle* face) {
  // A face with flag bit 0 set gets no printer-font record.
  if (face == nullptr || (face->GetFlags() & 1) != 0) return nullptr;
  GDeviceFontDescription* font = FindPrinterFont(face->GetMetrics(), nullptr);
  if (font == nullptr) return nullptr;
  auto* record = new GPcl5eDownloadHandle(&base_.DownloadOwner());
  record->SetName(face->GetName());
  record->SetKind(GDownloadRecord::kPrinterFont);
  record->SetDeviceFont(font);
  const uint16_t first = face->GetFirstChar(), last = face->GetLastChar();
  const auto count = static_cast<uint16_t>(last - first + 1);
  // Memory charged is the budget's overhead plus one KB per 256 characters, plus one more KB above
  // 255 characters; for first 32 and last 600, count is 569, pages (568 >> 8) + 1 = 3 and extra 1,
  // so overhead + 4 KB.
  const uint32_t pages = count > 255 ? ((static_cast<uint16_t>(last - first)) >> 8) + 1 : 1;
  const uint32_t extra = count > 255 ? 1 : 0;
  record->ChargeMemory((base_.MemoryBudget().GetOverheadKB() + pages + extra) * 1024);
  face->SetDownloadInfo(record);
  // The face's download info points at the returned record, and the cache receives a clone of it.
  if (base_.DownloadCache() != nullptr)
    base_.DownloadCache()->Add(face->GetMetrics(), face->GetDownloadExtras(), record->Clone());
  return record;
}

int32_t GPcl5eFonts::PrinterEncodingOf(const GDeviceFontDescription& font, GFontFaceHandle* face,
                                       int32_t encoding) const {
  // The font keeps the asked encoding when it carries it, or when both it and the request are
  // Unicode; otherwise the face's own metric encoding is used, or the asked one when there is no
  // face. For the symbol encoding, a font whose own set is 53, 54 or 55 answers with that set.
  if (HasSymbolSet(font, encoding) || (encoding == textenc::kUnicode && font.GetSymbolSet() == textenc::kUnicode)) {
    const int32_t set = font.GetSymbolSet();
    if (encoding == textenc::kSymbol && (set == 53 || set == 54 || set == 55)) return set;
    return encoding;
  }
  return face != nullptr ? face->GetMetrics().metricInt4 : encoding;
}

int32_t GPcl5eFonts::HeightCentipoints(int32_t height) const {
  // Dots become centipoints: height over the vertical resolution (600 when unset) gives inches,
  // which are scaled by the page's Y scale and multiplied by 7200; 50 dots at 600 dpi and scale 1
  // give 600.
  const double y = context_.yResolution != 0 ? context_.yResolution : 600;
  return static_cast<int32_t>(height / y * drawing_.Transform().Page().scaleY * 7200);
}

RWCString GPcl5eFonts::SelectionTemplate(const GDeviceFontDescription& font) const {
  const RWCString& select = font.GetSelectString();
  // A disk font (location 2) gets a fixed template that repeats its select text three times after
  // a PCL prefix; any other font has its #HEIGHT, #WIDTH and #PITCH placeholders replaced by
  // formatter expressions.
  if (font.GetLocation() == 2) {
    const std::string s(select.Data(), select.Length());
    std::string text = "#1B(s%f12000 25 2/A+25/i25*/%F2h%f25 2/A+25/i25*100/%F2V";
    text += "#1B&n%fD1+%A0W%0" + s + "#1B&n%fD1+%A0W#01" + s + "#1B&n%fD1+%A0W#02" + s;
    return RWCString(text.c_str());
  }
  std::string text(select.Data(), select.Length());
  ReplaceFirst(text, "#HEIGHT", "%f25 2/A+25/i25*100/%F2");
  ReplaceFirst(text, "#WIDTH", "%f12000 25 2/A+25/i25*/%F2");
  ReplaceFirst(text, "#PITCH", "%f12000 25 2/A+25/i25*/%F2");
  return RWCString(text.c_str());
}

void GPcl5eFonts::SetSelectionCells(GFontFaceHandle* face, const GDeviceFontDescription& font, int32_t rotated) {
  const int16_t metric = face->GetMetrics().horizontalMetric1;
  const double x = context_.xResolution != 0 ? context_.xResolution : 600;
  // The formatter cells that the template expressions read are 0, the centipoint height; 1, the X
  // resolution times the page scale; 2, the rotated flag; 3, the select text's length; and 4, the
  // width metric (50 when zero); cells 5 to 7 are zeroed.
  const int32_t cells[5] = {HeightCentipoints(face->GetHeight()),
                            static_cast<int32_t>(x * drawing_.Transform().Page().scaleX), rotated,
                            static_cast<int32_t>(font.GetSelectString().Length()), metric != 0 ? metric : 50};
  for (int i = 0; i < 5; ++i) context_.output.Formatter().SetCell(i, cells[i]);
  for (int i = 5; i < 8; ++i) context_.output.Formatter().SetCell(i, 0);
}

void GPcl5eFonts::SelectPrinterFont(GFontFaceHandle* face, const GDeviceFontDescription& font, int32_t encoding,
                               bool forLabel) {
  GPcl5eFontCell::PrinterFont asked;
  asked.selection = SelectionTemplate(font);
  asked.height = static_cast<float>(face->GetHeight());
  // A Unicode face asks for the symbol set of encoding 4.
  asked.symbolSet = static_cast<int16_t>(SymbolSetForEncoding(encoding == textenc::kUnicode ? 4 : encoding));
  // Only a font of scalability 1 takes the face's angle and vertical flag; any other stays at
  // angle 0 and horizontal.
  if (font.GetScalability() == 1) {
    asked.angle = face->GetAngle2().GetDegrees();
    asked.vertical = face->GetMetrics().metricInt7 == 1 ? -1 : 0;
  }
  asked.disk = font.GetLocation() == 2;
  asked.forLabel = forLabel;
  // The font's description, from its selection template (a label's as its
  // GL/2 definition).
  drawing_.Font().SelectPrinterFont(asked, [&](bool gl2) {
    // The cells are set inside describe because only the font cell decides whether the selection
    // goes through GL/2.
    SetSelectionCells(face, font, gl2 ? 1 : 0);
    context_.output.Formatter().SetTemplate(asked.selection.Data());
    // A label with a non-disk font becomes a GL/2 font definition; every other selection runs its
    // template straight to the output.
    if (forLabel && !asked.disk)
      WriteLabelFontDefinition();
    else
      context_.output.Formatter().RunToStream();
  });
}

void GPcl5eFonts::WriteLabelFontDefinition() {
  // The expansion must stay below the label buffer, whatever the device
  // data says; a longer one is not used.
  uint8_t expanded[kLabelBuffer] = {};
  // The formatter expands into a fixed 100-byte buffer; an overflow, or output filling it, writes
  // nothing at all.
  const uint32_t count = context_.output.Formatter().RunToBuffer(expanded, kLabelBuffer);
  if (context_.output.Formatter().LastRunOverflowed() || count >= kLabelBuffer) return;
  const std::string text(reinterpret_cast<const char*>(expanded), count);
  // Expanded text that already contains SD is run again to the stream; otherwise it is rewritten
  // by ToLabelFontDefinition.
  if (text.find("SD") != std::string::npos) {
    // The description carries its GL/2 definition already.
    context_.output.Formatter().RunToStream();
  } else {
    const RWCString definition = ToLabelFontDefinition(text.data(), text.size());
    context_.output.EmitRaw(definition.Data(), static_cast<int32_t>(definition.Length()));
  }
}

// Rewrites an expanded PCL font selection as a GL/2 SD list; text without '(' gives a bare SD.
RWCString GPcl5eFonts::ToLabelFontDefinition(const char* t, size_t n) {
  const std::string text(t, n);
  const size_t o = text.find('(');
  if (o == std::string::npos) return RWCString("SD");
  // c is the first escape after '('; without one, the text is taken as a symbol set running to its
  // end when no 's' follows, and as having no symbol set otherwise.
  size_t c = text.find('\x1B', o);
  bool symbolSet = true;
  if (c == std::string::npos) {
    if (text.find('s', o) == std::string::npos)
      c = n;
    else
      symbolSet = false;
  }
  std::string result;
  // The code is the digits times 32 plus the letter minus 64, with at most 8 digits read; for
  // "(10U" followed by "\x1B(s1p12v", 'U' gives 21 and '1' adds 320, so the result starts
  // "SD1,341,".
  if (symbolSet && c > o + 1) {
    // The letter, then the digits read backwards down to the "(".
    const char letter = text[c - 1];
    int64_t code = letter - 64;
    int64_t scale = 32;
    for (size_t i = c - 1; i > o + 1; --i) {
      const char d = text[i - 1];
      if (d < '0' || d > '9') break;
      code += (d - '0') * scale;
      scale *= 10;
      if (scale > 320000000) break;
    }
    result = "SD1," + std::to_string(code) + ",";
  } else {
    result = "SD";
    // Setting c to o - 1 makes the parameter scan start two past '('; after a symbol set it starts
    // three past the escape.
    c = o - 1;
  }
  size_t p = c + 3;
  if (p < n) {
    struct Parameter {
      char letter;
      int kind;
      size_t at;
    };
    std::vector<Parameter> found;
    // For each of p, h, v, s, b and t, in either case through | 0x20, the first position at or
    // after p is found, numbered as kinds 2 to 7.
    const char letters[] = {'p', 'h', 'v', 's', 'b', 't'};
    for (int i = 0; i < 6; ++i) {
      for (size_t at = p; at < n; ++at) {
        if ((text[at] | 0x20) == letters[i]) {
          found.push_back({letters[i], i + 2, at});
          break;
        }
      }
    }
    // Taken in order of position, each letter adds its kind and the text since the previous one;
    // the example above gives "2,1," for p, then "4,12," for v, so the result is
    // "SD1,341,2,1,4,12".
    std::sort(found.begin(), found.end(), [](const Parameter& a, const Parameter& b) { return a.at < b.at; });
    for (const Parameter& parameter : found) {
      if (parameter.at < p) continue;
      result += std::to_string(parameter.kind) + "," + text.substr(p, parameter.at - p) + ",";
      p = parameter.at + 1;
    }
  }
  // The trailing comma is dropped.
  if (!result.empty() && result.back() == ',') result.pop_back();
  return RWCString(result.c_str());
}

void GPcl5eFonts::SelectTrueTypeSoftFont(GFontFaceHandle* face, GPcl5eDownloadHandle* record, int32_t glyphEncoding) {
  const GFontMetrics& metrics = face->GetMetrics();
  const GFontDownloadExtras& extras = face->GetDownloadExtras();
  GPcl5eFontCell::SoftFont asked;
  asked.id = record->GetFontId();
  asked.height = static_cast<float>(face->GetHeight());
  asked.symbolSet = static_cast<int16_t>(SymbolSetForEncoding(glyphEncoding));
  asked.vertical = metrics.metricInt7 == 1 ? -1 : 0;
  asked.angle = face->GetAngle2().GetDegrees();
  asked.centipoints = HeightCentipoints(face->GetHeight());
  asked.fixedPitch = metrics.metricInt5 == 1;
  const double x = context_.xResolution != 0 ? context_.xResolution : 600;
  asked.pitchDots = static_cast<int32_t>(x * drawing_.Transform().Page().scaleX);
  asked.widthMetric = metrics.horizontalMetric1;
  // Bold is simulated when the face's weight is below the extras' weight, and heavy when that
  // weight is above 700; italic is simulated when the face's metricInt1 is 0 and extrasInt1 is
  // set.
  asked.bold = metrics.weight < static_cast<uint16_t>(extras.extrasShort);
  asked.heavy = extras.extrasShort > 700;
  asked.italic = metrics.metricInt1 == 0 && extras.extrasInt1 != 0;
  drawing_.Font().SelectTrueTypeSoftFont(asked);
}

void GPcl5eFonts::SelectBitmapSoftFont(GScaledFont& scaled, GPcl5eDownloadHandle* record, int32_t glyphEncoding) {
  // Only the id, the scaled height and the symbol set are handed to the font cell.
  drawing_.Font().SelectBitmapSoftFont(record->GetFontId(), static_cast<float>(scaled.GetHeight()),
                                       static_cast<int16_t>(SymbolSetForEncoding(glyphEncoding)));
}

// Writes the id as the primary font unless the record already holds it.
void GPcl5eFonts::SelectFontById(int32_t id) { drawing_.Font().SelectPrimaryFont(id); }
