// GPcl5eText: a text-string graphic finds or makes its font's download
// record (a printer font, a TrueType soft font or a bitmap soft font), has
// the missing characters downloaded, selects the font and prints the
// characters: as one run that the printer spaces itself when that is safe,
// otherwise character by character at explicit cursor positions, and as
// GL/2 labels for rotated text and for characters that the page edge cuts.
// It also answers the print path's questions about fonts and texts.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graphics/GFontFaceHandle.h"
#include "graphics/GGlyphCodeAllocator.h"
#include "graphics/GRect.h"
#include "graphics/GShortPoint.h"
#include "graphics/GTextString.h"
#include "graphics/GTextStringGraphic.h"
#include "model/GDeviceFontDescription.h"
#include "model/GDeviceFontList.h"
#include "model/GDeviceFontListComposite.h"
#include "model/GMedia.h"
#include "pdl/pcl5e/GPcl5eContext.h"
#include "pdl/pcl5e/GPcl5eDrawingState.h"
#include "pdl/pcl5e/GPcl5eFonts.h"
#include "pdl/pcl5e/GPcl5eMode.h"
#include "pdl/pcl5e/GPcl5eOutput.h"
#include "pdl/pcl5e/GPcl5eText.h"
#include "pdl/pcl5e/GPcl5eDownloadRecord.h"

namespace {

// The encoding a soft font's glyphs are kept in: allocated glyph codes for
// glyph indexes, Unicode and double-byte text, else the text's own.
int32_t MapGlyphEncoding(int32_t encoding) {
  return encoding == textenc::kGlyphIndex || (encoding >= textenc::kUnicode && encoding <= 23) ? textenc::kGlyphCode
                                                                                               : encoding;
}

bool HasNonZeroAdvance(const int16_t* advances, uint32_t count) {
  if (advances == nullptr) return false;
  for (uint32_t i = 0; i < count; ++i)
    if (advances[i] != 0) return true;
  return false;
}

}  // namespace

// What one call of PrintText prints.
struct GPcl5eText::TextRun {
  int32_t kind = 0;
  GFontFaceHandle* face = nullptr;
  GPcl5eDownloadHandle* record = nullptr;
  const GTextString* text = nullptr;    // T: the codes sent
  const GTextString* source = nullptr;  // S: the face's own codes
  const GTextEscapements* escapements = nullptr;
  int32_t options = 0;
  GFontMetrics metrics;
  int32_t asGiven = 1;
  int32_t x0 = 0;
  int32_t y0 = 0;
  // The visible pieces of a clip of several rectangles or an outside clip.
  bool piecewise = false;
  std::vector<GRect> pieces;
};

int32_t GPcl5eText::CheckEscapeText(const RWCString& text) {
  return std::memchr(text.Data(), 0x1B, text.Length()) != nullptr ? 1 : 0;
}

GPcl5eDownloadHandle* GPcl5eText::FindFontRecord(GFontFaceHandle* face) {
  GFaceDownloadInfo* info = face->GetDownloadInfo();
  if (auto* own = dynamic_cast<GPcl5eDownloadHandle*>(info); own != nullptr && own->IsValid() != 0) return own;
  if (info != nullptr) delete face->DetachDownloadInfo();
  GDownloadCache* cache = base_.DownloadCache();
  GDownloadHandle* found = cache != nullptr ? cache->Find(face) : nullptr;
  auto* record = dynamic_cast<GPcl5eDownloadHandle*>(found);
  if (found != nullptr && record == nullptr) delete face->DetachDownloadInfo();
  return record;
}

GPcl5eDownloadHandle* GPcl5eText::FontRecordFor(GFontFaceHandle* face, int32_t encoding) {
  const bool extended = (context_.capabilities & GPcl5eCapability::kCapText) != 0;
  const GFontMetrics& faceMetrics = face->GetMetrics();
  const GFontDownloadExtras& extras = face->GetDownloadExtras();
  // Without the text-and-font capability, what the printer's PCL fonts
  // cannot render goes down as bitmaps.
  const bool bitmapsOnly = !extended && ((face->GetLastChar() > 255 && (face->GetFlags() & 2) == 0) ||
                                         extras.extrasShort > static_cast<int16_t>(faceMetrics.weight) ||
                                         (extras.extrasInt1 != 0 && faceMetrics.metricInt1 == 0));
  GPcl5eDownloadHandle* record = FindFontRecord(face);
  if (record != nullptr && bitmapsOnly && record->GetKind() != GDownloadRecord::kBitmapFont) {
    delete face->DetachDownloadInfo();
    record = nullptr;
  }
  if (record == nullptr && encoding != textenc::kGlyphIndex && !bitmapsOnly)
    record = fonts_.CreatePrinterFontRecord(face);
  if (record == nullptr) record = fonts_.CreateSoftFontRecord(face, MapGlyphEncoding(encoding), bitmapsOnly);
  return record;
}

void GPcl5eText::DrawText(GGraphic* graphic) {
  auto* textGraphic = dynamic_cast<GTextStringGraphic*>(graphic);
  GFontFaceHandle* face = textGraphic != nullptr ? textGraphic->GetFont() : nullptr;
  GTextString* text = textGraphic != nullptr ? textGraphic->GetText() : nullptr;
  if (face == nullptr || text == nullptr || text->GetLength() == 0 || face->GetFace() == nullptr ||
      drawing_.Operation().LeavesThePage(true))
    return;
  if (base_.DownloadCache() == nullptr) base_.SetDownloadCache(new GPcl5eDownloadCache);
  if (base_.GlyphCodes() == nullptr)
    base_.SetGlyphCodes(new GPcl5eGlyphCodeAllocator);
  auto* allocator = static_cast<GPcl5eGlyphCodeAllocator*>(base_.GlyphCodes());

  const int32_t e = text->GetEncoding();
  const bool extended = (context_.capabilities & GPcl5eCapability::kCapText) != 0;
  const GFontMetrics& faceMetrics = face->GetMetrics();
  GPcl5eDownloadHandle* record = FontRecordFor(face, e);
  if (record == nullptr) return;

  TextRun run;
  run.kind = record->GetKind();
  run.face = face;
  run.record = record;
  run.source = text;
  run.escapements = textGraphic->GetEscapements();
  run.options = textGraphic->GetTextOptions();
  run.metrics = faceMetrics;
  run.x0 = textGraphic->GetOrigin().x;
  run.y0 = textGraphic->GetOrigin().y;
  run.piecewise = drawing_.Clip().ClipPieces(run.pieces);

  std::unique_ptr<GScaledFont> scaled;
  if (run.kind == GDownloadRecord::kBitmapFont)
    scaled = std::make_unique<GScaledFont>(face, drawing_.Transform().Page().scaleX, drawing_.Transform().Page().scaleY);
  // A soft font's header holds codes 0 to 255 without the text-and-font
  // capability: the codes past it are given in blocks whose fonts hold them
  // by their low byte.
  allocator->SetExtendedMode(extended ? 1 : 0);
  std::unique_ptr<GTextString> converted;
  const auto convert = [&](int32_t target) -> const GTextString* {
    if (target == e) return text;
    converted = std::make_unique<GTextString>(*text, target, allocator);
    return converted.get();
  };
  switch (run.kind) {
    case GDownloadRecord::kPrinterFont: {
      GDeviceFontDescription* font = record->GetDeviceFont();
      if (font == nullptr) break;
      const int32_t b = fonts_.PrinterEncodingOf(*font, face, e);
      fonts_.SelectPrinterFont(face, *font, b, false);
      run.text = convert(b);
      run.asGiven = run.text == text ? 1 : 0;
      PrintInBrushPasses(run);
      break;
    }
    case GDownloadRecord::kOutlineFont:
    case GDownloadRecord::kBitmapFont: {
      const int32_t g = record->GetGlyphEncoding();
      run.text = convert(g);
      run.asGiven = run.text == text ? 1 : 0;
      if (run.kind == GDownloadRecord::kOutlineFont) {
        fonts_.AddTrueTypeCharacters(face, record, *text, *run.text);
        fonts_.SelectTrueTypeSoftFont(face, record, g);
      } else {
        fonts_.AddBitmapCharacters(*scaled, record, *text, *run.text);
        fonts_.SelectBitmapSoftFont(*scaled, record, g);
        run.metrics = scaled->GetMetrics();
      }
      PrintInBrushPasses(run);
      record->SetUseStamp(base_.NextUseStamp());
      break;
    }
    default: break;
  }
}

GPcl5eText::TextBox GPcl5eText::GlyphCell(const TextRun& run, int32_t x, int32_t y, uint32_t index) const {
  // The glyph's cell in dots: from the origin along its advance (or the
  // cell width), from the ascent above the baseline to the descent below,
  // turned with the page.
  const int32_t advance = run.escapements != nullptr && run.escapements->GetXAdvances() != nullptr
                              ? run.escapements->GetX(index)
                              : run.metrics.cellWidth;
  const int32_t width = std::max(static_cast<int32_t>(std::max(advance, static_cast<int32_t>(run.metrics.cellWidth)) *
                                                      drawing_.Transform().Page().scaleX),
                                 1);
  const auto ascent = static_cast<int32_t>(run.metrics.baseline * drawing_.Transform().Page().scaleY);
  const auto descent = static_cast<int32_t>(run.metrics.descent * drawing_.Transform().Page().scaleY);
  TextBox cell;
  if (drawing_.Font().TextAngle() != 0.0f && run.kind != GDownloadRecord::kBitmapFont) {
    // A turned text, printed as labels along its direction: the cell turned
    // by the text's angle and the page's turn together, counterclockwise on
    // the page, and the box that holds it. (A bitmap font's characters
    // stand upright.)
    constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
    const double angle = (TextTurn() + static_cast<double>(drawing_.Font().TextAngle())) * kRadiansPerDegree;
    const double c = std::cos(angle), s = std::sin(angle);
    double left = 0, right = 0, top = 0, bottom = 0;
    bool first = true;
    for (const double along : {0.0, static_cast<double>(width)}) {
      for (const double across : {static_cast<double>(-ascent), static_cast<double>(descent)}) {
        const double px = x + along * c + across * s, py = y - along * s + across * c;
        left = first ? px : std::min(left, px), right = first ? px : std::max(right, px);
        top = first ? py : std::min(top, py), bottom = first ? py : std::max(bottom, py);
        first = false;
      }
    }
    const auto clamp32 = [](double v) { return static_cast<int32_t>(std::clamp(v, -2.0e9, 2.0e9)); };
    cell.left = clamp32(std::floor(left)), cell.right = clamp32(std::ceil(right));
    cell.top = clamp32(std::floor(top)), cell.bottom = clamp32(std::ceil(bottom));
    return cell;
  }
  switch (TextTurn()) {
    case 90:  // the text runs up the page, the glyphs' tops to the left
      cell.left = x - ascent, cell.right = x + descent, cell.top = y - width, cell.bottom = y;
      break;
    case 180:
      cell.left = x - width, cell.right = x, cell.top = y - descent, cell.bottom = y + ascent;
      break;
    case 270:  // down the page, the tops to the right
      cell.left = x - descent, cell.right = x + ascent, cell.top = y, cell.bottom = y + width;
      break;
    default:
      cell.left = x, cell.right = x + width, cell.top = y - ascent, cell.bottom = y + descent;
      break;
  }
  return cell;
}

GPcl5eText::TextBox GPcl5eText::ToTextBox(const GRect& rect) const {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ToTextPoint(rect.left, rect.top, x0, y0);
  ToTextPoint(rect.right, rect.bottom, x1, y1);
  TextBox box;
  box.left = std::min(x0, x1);
  box.right = std::max(x0, x1);
  box.top = std::min(y0, y1);
  box.bottom = std::max(y0, y1);
  return box;
}

int GPcl5eText::TextTurn() const { return drawing_.Transform().Page().QuarterTurn(); }

void GPcl5eText::ToTextPoint(int32_t x, int32_t y, int32_t& tx, int32_t& ty) const {
  // A point (x, y) lands at the offset plus (c x sx + s y sy, -s x sx +
  // c y sy), c and s the turn's cosine and sine.
  const auto sx = static_cast<int32_t>(x * drawing_.Transform().Page().scaleX),
             sy = static_cast<int32_t>(y * drawing_.Transform().Page().scaleY);
  switch (TextTurn()) {
    case 90: tx = drawing_.Transform().Page().textOffsetX + sy, ty = drawing_.Transform().Page().textOffsetY - sx; break;
    case 180: tx = drawing_.Transform().Page().textOffsetX - sx, ty = drawing_.Transform().Page().textOffsetY - sy; break;
    case 270: tx = drawing_.Transform().Page().textOffsetX - sy, ty = drawing_.Transform().Page().textOffsetY + sx; break;
    default: tx = sx + drawing_.Transform().Page().textOffsetX, ty = sy + drawing_.Transform().Page().textOffsetY; break;
  }
}

bool GPcl5eText::ToCursor(int32_t tx, int32_t ty, int16_t& cx, int16_t& cy) const {
  if (tx < 0 || ty < 0) return false;
  // PCL's x counts from the logical page's left edge, where the imageable
  // area starts, and its y from the page's top, above it. The logical page
  // lies between equal side margins down the paper's length (edge to edge:
  // the imageable area); a print direction turns the frame about it, its
  // corner at the logical page's corner that the turned text starts from.
  const GMedia& media = context_.page.Media();
  const GShortPoint origin = *media.GetImageableOrigin();
  const int32_t width =
      context_.job.EdgeToEdge() ? media.GetImageableExtent()->x : media.GetSize()->x - 2 * origin.x;
  const int32_t length = context_.job.EdgeToEdge() ? media.GetImageableExtent()->y : media.GetSize()->y;
  const int32_t down = ty + origin.y;
  int32_t x = tx, y = down;
  switch (drawing_.PrintDirection()) {
    case 90: x = length - down, y = tx; break;
    case 180: x = width - tx, y = length - down; break;
    case 270: x = down, y = width - tx; break;
    default: break;
  }
  if (x < 0 || y < 0 || x > INT16_MAX || y > INT16_MAX) return false;
  cx = static_cast<int16_t>(x);
  cy = static_cast<int16_t>(y);
  return true;
}

int GPcl5eText::ClassifyGlyph(const TextRun& run, int32_t x, int32_t y, uint32_t index) const {
  const GShortPoint extent = *context_.page.Media().GetImageableExtent();
  const TextBox cell = GlyphCell(run, x, y, index);
  const int32_t left = cell.left, right = cell.right, top = cell.top, bottom = cell.bottom;
  if (right <= 0 || left >= extent.x || bottom <= 0 || top >= extent.y) return 2;
  int cut = left < 0 || right > extent.x || top < 0 || bottom > extent.y ? 1 : 0;
  // An inside clip rectangle cuts the text as the page's edge does: the
  // rectangle in the text's units, placed by the page transform as the text
  // points are. A glyph that it cuts is printed as a GL/2 label, which the
  // GL/2 input window (the same rectangle) cuts in the printer.
  if (GRect inside; drawing_.Clip().ClipRectangle(inside, true)) {
    const TextBox clip = ToTextBox(inside);
    if (!cell.Meets(clip)) return 2;
    if (!cell.Within(clip)) cut = 1;
  }
  // Several rectangles or an outside clip: a glyph that meets no visible
  // piece is left out, one that no single piece holds is cut.
  if (run.piecewise) {
    bool meets = false, within = false;
    for (const GRect& piece : run.pieces) {
      const TextBox box = ToTextBox(piece);
      if (!cell.Meets(box)) continue;
      meets = true;
      within = within || cell.Within(box);
    }
    if (!meets) return 2;
    if (!within) cut = 1;
  }
  return cut;
}

void GPcl5eText::PrintCutLabel(const TextRun& run, uint32_t index, int32_t x, int32_t y, const TextBox& cell,
                           bool rotatedPath) {
  if (!run.piecewise) {
    PrintLabel(run, index, x, y, rotatedPath);
    return;
  }
  // The input window holds one rectangle: the label goes down once under
  // each piece it meets (a turned label under every piece), and the
  // clip's own window comes back after it.
  for (const GRect& piece : run.pieces) {
    if (!rotatedPath && !cell.Meets(ToTextBox(piece))) continue;
    drawing_.Clip().SetWindow(piece);
    PrintLabel(run, index, x, y, rotatedPath);
  }
  drawing_.Clip().RestoreClipWindow();
}

void GPcl5eText::WriteTextCodes(const GTextString& text, bool transparent) {
  constexpr uint32_t kChunk = 128;
  uint8_t buffer[136];
  uint32_t fill = 0;
  const auto flush = [&] {
    if (transparent) context_.output.Emit("#1B&p%fA%A0X", static_cast<int32_t>(fill));
    context_.output.EmitRaw(buffer, static_cast<int32_t>(fill));
    fill = 0;
  };
  for (uint32_t i = 0; i < text.GetLength(); ++i) {
    const uint16_t c = text.GetChar(i);
    if (c < 256) {
      buffer[fill++] = static_cast<uint8_t>(c);
    } else {
      buffer[fill++] = static_cast<uint8_t>(c >> 8);
      buffer[fill++] = static_cast<uint8_t>(c);
    }
    if (fill + 2 >= kChunk) flush();
  }
  flush();
}

namespace {

// One character's code at the cursor: a byte (a control code printed as a
// character), or two for a code past 255 of a two-byte text.
void WriteCharacterCode(GPcl5eOutput& output, uint16_t c, bool twoBytes) {
  if (!twoBytes || c < 256) {
    if ((c & 0xFF) < 32) output.Emit("#1B&p1X");
    const auto byte = static_cast<uint8_t>(c);
    output.EmitRaw(&byte, 1);
  } else {
    const uint8_t bytes[2] = {static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
    output.EmitRaw(bytes, 2);
  }
}

}  // namespace

void GPcl5eText::PrintInBrushPasses(const TextRun& run) {
  // A brush of two stencils: the run goes twice from its start, its
  // characters filled with each stencil in turn.
  drawing_.Passes().InBrushPasses([&] { PrintText(run); });
}

void GPcl5eText::PrintText(const TextRun& run) {
  const GTextString& T = *run.text;
  const GTextString& S = *run.source;
  const uint32_t n = std::min(T.GetLength(), S.GetLength());
  if (n == 0) return;
  const bool extended = (context_.capabilities & GPcl5eCapability::kCapText) != 0;
  const bool twoBytes = T.GetCharSize() == 2;
  // A soft font's codes past 255 lie in the fonts of their blocks, each
  // character printed in its own font.
  const bool blocks = !extended && run.kind != GDownloadRecord::kPrinterFont;
  bool beyondHeader = false;
  for (uint32_t i = 0; i < n && blocks; ++i) beyondHeader = beyondHeader || T.GetChar(i) > 255;
  const int16_t* xs = run.escapements != nullptr ? run.escapements->GetXAdvances() : nullptr;
  const int16_t* ys = run.escapements != nullptr ? run.escapements->GetYAdvances() : nullptr;
  const uint32_t advances = run.escapements != nullptr ? std::min<uint32_t>(run.escapements->GetCount(), n) : 0;

  int32_t tx = 0, ty = 0;
  ToShortTextPoint(run.x0, run.y0, tx, ty);
  const int c0 = ClassifyGlyph(run, tx, ty, 0);
  bool anyLow = false;
  for (uint32_t i = 0; i < n; ++i) anyLow = anyLow || T.GetChar(i) < 32;
  const bool transparent = drawing_.Font().TextAngle() == 0.0f && run.metrics.metricInt5 == 1 && c0 == 0 && anyLow;

  // One run that the printer spaces only for a fixed-pitch text that starts
  // inside the page, runs straight across an unturned page and ends inside
  // it.
  const bool perCharacter = beyondHeader || PrintsPerCharacter(run, tx, c0, advances);
  if (extended) {
    drawing_.Mode().EnterPclMode(0, false);
    context_.output.Emit(!twoBytes || run.kind == GDownloadRecord::kPrinterFont || run.asGiven == 1 ? "#1B&t00P"
                                                                                                    : "#1B&t38P");
  }

  int32_t ax = 0, ay = 0;
  const auto advance = [&](uint32_t i) {
    if (xs != nullptr && i < advances) ax += xs[i];
    if (ys != nullptr && i < advances) ay += ys[i];
  };
  if (drawing_.Font().TextAngle() != 0.0f && run.kind != GDownloadRecord::kBitmapFont) {
    PrintTurnedText(run, beyondHeader, advances);
    return;
  }

  bool forceX = true, forceY = true, setUp = true, directionReset = false;
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t x = run.x0 + ax, y = run.y0 + ay;
    int32_t px = 0, py = 0;
    ToShortTextPoint(x, y, px, py);
    const int cls = ClassifyGlyph(run, px, py, i);
    if (cls == 1) {
      setUp = true;
      PrintCutCharacter(run, i, x, y, px, py, directionReset);
    } else if (int16_t cx = 0, cy = 0; cls == 0 && ToCursor(px, py, cx, cy)) {
      if (setUp) {
        drawing_.Mode().EnterPclMode(GPcl5eMode::kPclRasterOperation, false);
        setUp = false;
        drawing_.Mode().SetSourceTransparency(1);
        drawing_.SelectPaintOfWithTransparency(2, 0);
      }
      drawing_.Mode().MoveCursor(cx, cy, forceX, forceY);
      uint16_t c = T.GetChar(i);
      if (run.kind == GDownloadRecord::kBitmapFont || beyondHeader)
        fonts_.SelectFontById(fonts_.BlockFontIdOf(run.record, c, &c));
      if (perCharacter || directionReset || drawing_.Font().TextAngle() != 0.0f) {
        WriteCharacterCode(context_.output, c, twoBytes);
      } else {
        WriteTextCodes(T, transparent);
        break;
      }
      // The printer has moved the cursor along the text path.
      forceX = !drawing_.Font().VerticalTextPath();
      forceY = drawing_.Font().VerticalTextPath();
    }
    advance(i);
  }
  // The cursor cache no longer knows where the printer's cursor is.
  drawing_.Mode().ForceCursor();
}

void GPcl5eText::PrintCutCharacter(const TextRun& run, uint32_t index, int32_t x, int32_t y, int32_t px, int32_t py,
                                   bool& directionReset) {
  drawing_.Mode().EnterGl2Mode(GPcl5eMode::kGl2SourceTransparency | GPcl5eMode::kGl2MergeControl |
                               GPcl5eMode::kGl2InputWindow);
  // A bitmap font's labels go upright: the direction is reset once a run.
  if (run.kind == GDownloadRecord::kBitmapFont && !directionReset && drawing_.Font().LabelsUpright())
    directionReset = true;
  drawing_.SelectPaintOfWithTransparency(2, 1);
  PrintCutLabel(run, index, x, y, GlyphCell(run, px, py, index), false);
}

bool GPcl5eText::PrintsPerCharacter(const TextRun& run, int32_t tx, int c0, uint32_t advances) const {
  // One run that the printer spaces only for a fixed-pitch text that starts
  // inside the page, runs straight across an unturned page and ends inside
  // it.
  if (run.options == 0 || run.metrics.metricInt5 != 1 || TextTurn() != 0) return true;
  const int16_t* xs = run.escapements != nullptr ? run.escapements->GetXAdvances() : nullptr;
  const int16_t* ys = run.escapements != nullptr ? run.escapements->GetYAdvances() : nullptr;
  int32_t sum = 0;
  for (uint32_t i = 0; i < advances && xs != nullptr; ++i) sum += xs[i];
  const int32_t right = context_.page.Media().GetImageableExtent()->x;
  return c0 != 0 || HasNonZeroAdvance(ys, advances) || run.metrics.metricInt7 != 0 || xs == nullptr ||
         static_cast<int16_t>(tx + sum) > right || run.kind == GDownloadRecord::kBitmapFont;
}

void GPcl5eText::PrintTurnedText(const TextRun& run, bool beyondHeader, uint32_t advances) {
  // A text at an angle goes as GL/2 labels, one a character, each in the
  // block font that holds it.
  const GTextString& T = *run.text;
  const uint32_t n = std::min(T.GetLength(), run.source->GetLength());
  const bool twoBytes = T.GetCharSize() == 2;
  const int16_t* xs = run.escapements != nullptr ? run.escapements->GetXAdvances() : nullptr;
  const int16_t* ys = run.escapements != nullptr ? run.escapements->GetYAdvances() : nullptr;
  const int32_t ownFont = run.kind == GDownloadRecord::kPrinterFont ? 0 : run.record->GetFontId();
  int32_t labelFont = ownFont;
  int32_t ax = 0, ay = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t x = run.x0 + ax, y = run.y0 + ay;
    const uint16_t c = T.GetChar(i);
    // A character wholly off the page or the clip is left out.
    int32_t px = 0, py = 0;
    ToShortTextPoint(x, y, px, py);
    if (!(!twoBytes && c <= 3) && ClassifyGlyph(run, px, py, i) != 2) {
      drawing_.Mode().EnterGl2Mode(GPcl5eMode::kGl2SourceTransparency | GPcl5eMode::kGl2MergeControl |
                                   GPcl5eMode::kGl2InputWindow);
      drawing_.SelectPaintOfWithTransparency(2, 1);
      if (beyondHeader) {
        uint16_t inFont = c;
        const int32_t id = fonts_.BlockFontIdOf(run.record, c, &inFont);
        if (id != labelFont) context_.output.Emit("FI%fA%A0", id);
        labelFont = id;
      }
      PrintCutLabel(run, i, x, y, TextBox(), true);
    }
    if (xs != nullptr && i < advances) ax += xs[i];
    if (ys != nullptr && i < advances) ay += ys[i];
  }
  if (labelFont != ownFont) context_.output.Emit("FI%fA%A0", ownFont);
  drawing_.Mode().ForceCursor();
}

void GPcl5eText::ToShortTextPoint(int32_t x, int32_t y, int32_t& tx, int32_t& ty) const {
  ToTextPoint(x, y, tx, ty);
  tx = static_cast<int16_t>(tx);
  ty = static_cast<int16_t>(ty);
}

void GPcl5eText::PrintLabel(const TextRun& run, uint32_t index, int32_t x, int32_t y, bool rotatedPath) {
  if (!rotatedPath && run.kind == GDownloadRecord::kBitmapFont &&
      (context_.capabilities & GPcl5eCapability::kCapText) == 0) {
    // A bitmap soft font's character without the text-and-font capability:
    // straight, at its origin, in its font selected by id.
    uint16_t c = run.text->GetChar(index);
    const int32_t id = fonts_.BlockFontIdOf(run.record, c, &c);
    // Labels are placed in GL/2 units as the vectors are, edge to edge or
    // not.
    drawing_.Font().LabelsAlongThePage(true);
    drawing_.Pen().PlaceLabel(x, y, true);
    WriteBitmapLabel(c, id);
    context_.output.Emit("SB0");
    return;
  }
  // A rotated text's labels use the font and direction its selection set
  // up; a cut character's label selects its font first.
  if (!rotatedPath) {
    // The label runs along the page whatever direction a turned text (a
    // watermark on an earlier page, say) left behind.
    context_.output.Emit("LO21");
    drawing_.Font().LabelsAlongThePage(false);
    if (run.kind == GDownloadRecord::kPrinterFont && run.record->GetDeviceFont() != nullptr) {
      GDeviceFontDescription& font = *run.record->GetDeviceFont();
      fonts_.SelectPrinterFont(run.face, font,
                                       fonts_.PrinterEncodingOf(font, run.face, run.text->GetEncoding()), true);
      drawing_.Mode().EnterGl2Mode(0);
    } else {
      uint16_t inFont = 0;
      const bool blocks =
          run.kind == GDownloadRecord::kBitmapFont || (context_.capabilities & GPcl5eCapability::kCapText) == 0;
      // The height goes first: a font definition after "FI" would choose
      // the primary font by its attributes again, not by the id.
      if (run.kind == GDownloadRecord::kOutlineFont)
        drawing_.Font().SetLabelHeight(fonts_.HeightCentipoints(run.face->GetHeight()));
      drawing_.Font().SelectLabelFont(
          blocks ? fonts_.BlockFontIdOf(run.record, run.text->GetChar(index), &inFont) : run.record->GetFontId());
    }
  }
  drawing_.Pen().PlaceLabel(x, y, false);
  uint16_t c = run.text->GetChar(index);
  if (run.kind == GDownloadRecord::kBitmapFont ||
      (run.kind == GDownloadRecord::kOutlineFont && (context_.capabilities & GPcl5eCapability::kCapText) == 0))
    fonts_.BlockFontIdOf(run.record, c, &c);
  const bool twoBytes = run.text->GetCharSize() == 2;
  if (!twoBytes) {
    const uint8_t label[4] = {'L', 'B', static_cast<uint8_t>(c), 3};
    context_.output.EmitRaw(label, 4);
  } else if (c < 256) {
    if (!rotatedPath) context_.output.Emit("LM0");
    context_.output.Emit("LB");
    if (c > 3) {
      const auto byte = static_cast<uint8_t>(c);
      context_.output.EmitRaw(&byte, 1);
    }
    context_.output.Emit("#03");
  } else {
    const uint8_t label[] = {'L', 'M', '1', 'L', 'B', static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 0, 3};
    context_.output.EmitRaw(label, sizeof label);
    context_.output.Emit(rotatedPath ? "LM" : "LM0");
  }
}

void GPcl5eText::WriteBitmapLabel(uint16_t code, int32_t fontId) {
  // Bitmap fonts allowed and the font chosen by id; the label's origin is
  // its character's, on a page that is not rotated for it.
  context_.output.Emit("LO21;");
  drawing_.Font().WithoutRotation([&] {
    context_.output.Emit("SB1FI%fA%A0;", fontId);
    const uint8_t label[5] = {'L', 'B', static_cast<uint8_t>(code), 3, ';'};
    context_.output.EmitRaw(label, 5);
  });
  context_.output.Emit("SB;");
}

int32_t GPcl5eText::QueryFontHandling(GFontFace* face) {
  if (face == nullptr) return 128;
  const bool extended = (context_.capabilities & GPcl5eCapability::kCapText) != 0;
  const GFontMetrics& metrics = face->GetMetrics();
  const GFontDownloadExtras& extras = face->GetDownloadExtras();
  const bool lighter = metrics.weight < static_cast<uint16_t>(extras.extrasShort);
  if (!extended && ((metrics.metricInt4 >= 17 && metrics.metricInt4 <= 23) || lighter ||
                    (metrics.metricInt1 == 0 && extras.extrasInt1 == 1)))
    return 128;
  if (extras.angle2.GetDegrees() != 0.0f && (extras.extrasInt1 == 1 || lighter)) return 128;
  const int32_t kind = face->GetFaceKind();
  int32_t result = ((kind & 2) != 0 ? 16 : 0) + ((kind & 1) != 0 ? 28 : 0) + 4;
  if ((kind & 1) != 0) {
    if (GDeviceFontDescription* font = fonts_.FindPrinterFont(metrics, nullptr))
      result = font->GetLocation() >= 4 && font->GetLocation() <= 7 ? 72 : 8;
  }
  if (!extended && face->GetLastChar() > 255 && (result & (8 | 64)) == 0) return 128;
  return result;
}

int32_t GPcl5eText::QueryTextHandling(const GFontMetrics* metrics, int32_t kind, int32_t selector, const char** outText,
                                  int32_t italic, int32_t weight, GDeviceFontDescription** outDescription) {
  if (outText != nullptr) *outText = nullptr;
  if (metrics == nullptr) return 128;
  const bool extended = (context_.capabilities & GPcl5eCapability::kCapText) != 0;
  if (metrics->weight < weight || (italic != 0 && metrics->metricInt1 == 0) ||
      (!extended && metrics->metricInt4 >= 17 && metrics->metricInt4 <= 23))
    return 128;
  int32_t result = kind == 0 ? 32 : (kind == 1 || kind == 2) ? 48 : 4;
  if (result == 32 || result == 48) {
    GFontMetrics wanted = *metrics;
    wanted.weight = static_cast<uint16_t>(weight);
    wanted.metricInt1 = italic;
    GDeviceFontList* list = nullptr;
    if (GDeviceFontDescription* found = fonts_.FindPrinterFont(wanted, &list)) {
      if (outText != nullptr) {
        if (selector == 0 && found->GetFontId() != 0)
          *outText = list->LookupFirst(found->GetFontId());
        else if (selector == 1)
          *outText = list->LookupSecond(metrics->metricInt4);
      }
      if (outDescription != nullptr) *outDescription = found;
      result = found->GetLocation() >= 4 && found->GetLocation() <= 7 ? 72 : 8;
    }
  }
  if (!extended && metrics->lastChar >= 256 && (result & (8 | 64)) == 0) return 128;
  return result;
}
