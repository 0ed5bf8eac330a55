/*
 * Draws the owner-drawn page preview of the Paper page and turns clicks on it into setting
 * changes. SetControlFromFeature copies the model's values into members. DrawPreview, run for each
 * full WM_DRAWITEM, reads them again and picks a logical unit k so the largest paper fits the
 * item. It then lays the sheet and page area out in those units, records them in layout_, and
 * draws the pages, the edge marks and the size caption. UpdateCursor and the click handler
 * hit-test against layout_ and caption_ from the last paint, converting screen pixels to logical
 * units with the same k.
 */
#include "ui/pages/GPreviewWrapper.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "model/GMedia.h"
#include "rw/RWCString.h"
#include "rw/RWWString.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIBitmapDrawing.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GPreviewModel.h"
#include "win32/User.h"

namespace {

// Caption font height in screen pixels; it is multiplied by k because the caption is drawn in
// logical units.
constexpr int32_t kCaptionFontPixels = 11;
constexpr COLORREF kCaptionBack = RGB(255, 255, 225);

// Booklet target papers 21 and 22 are laid out as two half sheets with no gap between pages.
bool IsBigBookletPaper(int16_t paper) { return paper == 21 || paper == 22; }

// Uses integer halves. For example, canvas 0..100 and width 31 give centre 50, left 35 and right
// 66.
RECT Centred(const RECT& canvas, int32_t width, int32_t height) {
  const int32_t cx = (canvas.left + canvas.right) / 2;
  const int32_t cy = (canvas.top + canvas.bottom) / 2;
  return RECT{cx - width / 2, cy - height / 2, cx - width / 2 + width, cy - height / 2 + height};
}

// Rows and columns of the n-up grid. widthOverHeight chooses which ratio DrawPages keeps in
// aspect.
struct Grid {
  int rows = 1;
  int columns = 1;
  bool widthOverHeight = true;  // aspect W / H, else H / W
};

// For 2-up and 6-up, portrait lays pages side by side and landscape stacks them. Square grids
// ignore orientation, and an unknown count is one page.
Grid GridFor(int16_t nUp, bool portrait) {
  switch (nUp) {
    case 2: return portrait ? Grid{1, 2, true} : Grid{2, 1, true};
    case 4: return Grid{2, 2, false};
    case 6: return portrait ? Grid{2, 3, true} : Grid{3, 2, true};
    case 9: return Grid{3, 3, false};
    case 16: return Grid{4, 4, false};
    default: return Grid{1, 1, true};
  }
}

// Keeps a brush and pen selected for one shape and puts the old ones back.
class Ink {
 public:
  // CLR_INVALID means no brush or no pen; the stock null object is selected instead. Rectangle
  // then draws only the outline or only the fill.
  Ink(HDC dc, COLORREF fill, COLORREF outline, int width = 0, int style = PS_SOLID) : dc_(dc) {
    brush_ = fill == CLR_INVALID ? nullptr : CreateSolidBrush(fill);
    pen_ = outline == CLR_INVALID ? nullptr : CreatePen(style, width, outline);
    oldBrush_ = SelectObject(dc, brush_ != nullptr ? static_cast<HGDIOBJ>(brush_) : GetStockObject(NULL_BRUSH));
    oldPen_ = SelectObject(dc, pen_ != nullptr ? static_cast<HGDIOBJ>(pen_) : GetStockObject(NULL_PEN));
  }
  ~Ink() {
    // The old objects go back before deletion, because a GDI object still selected into a DC must
    // not be deleted.
    SelectObject(dc_, oldBrush_);
    SelectObject(dc_, oldPen_);
    if (brush_ != nullptr) DeleteObject(brush_);
    if (pen_ != nullptr) DeleteObject(pen_);
  }
  Ink(const Ink&) = delete;
  Ink& operator=(const Ink&) = delete;

 private:
  HDC dc_;
  HBRUSH brush_ = nullptr;
  HPEN pen_ = nullptr;
  HGDIOBJ oldBrush_ = nullptr;
  HGDIOBJ oldPen_ = nullptr;
};

// One screen pixel is k logical units over the whole item.
void MapPreviewCanvas(HDC dc, int32_t width, int32_t height, int32_t k) {
  // The window extent is k times the viewport, so every logical unit used below is 1/k of a screen
  // pixel. For example, a 200-pixel item with k 40 is 8000 units across.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, width * k, height * k, nullptr);
  SetViewportExtEx(dc, width, height, nullptr);
}

// Keeps drawing inside the rectangle until it goes out of scope.
class PreviewClip {
 public:
  // SaveDC and RestoreDC bring back the previous clip region. A failed save (0) skips the restore.
  PreviewClip(HDC dc, const RECT& r) : dc_(dc), saved_(SaveDC(dc)) {
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  }
  ~PreviewClip() {
    if (saved_ != 0) RestoreDC(dc_, saved_);
  }
  PreviewClip(const PreviewClip&) = delete;
  PreviewClip& operator=(const PreviewClip&) = delete;

 private:
  HDC dc_;
  int saved_;
};

// A font selected for the text drawn while it lives.
class PreviewFont {
 public:
  PreviewFont(HDC dc, const LOGFONTW& font) : dc_(dc), font_(CreateFontIndirectW(&font)) {
    // If the font cannot be created, nothing is selected and the destructor does nothing.
    old_ = font_ != nullptr ? SelectObject(dc, font_) : nullptr;
  }
  ~PreviewFont() {
    if (font_ == nullptr) return;
    SelectObject(dc_, old_);
    DeleteObject(font_);
  }
  PreviewFont(const PreviewFont&) = delete;
  PreviewFont& operator=(const PreviewFont&) = delete;
  bool Made() const { return font_ != nullptr; }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ old_ = nullptr;
};

void SetFaceName(LOGFONTW& font, const char16_t* face, size_t length) {
  // lfFaceName holds 32 WCHARs, so at most 31 characters are copied, and the string is always
  // terminated.
  const size_t n = std::min(length, std::size(font.lfFaceName) - 1);
  std::copy(face, face + n, font.lfFaceName);
  font.lfFaceName[n] = 0;
}

}  // namespace

GPreviewWrapper::GPreviewWrapper(GPreviewModel* model, const GControlRow* table) : GWrapper(model, table) {}

GPreviewWrapper::~GPreviewWrapper() = default;

// The spread's larger side sets a lower bound for k. Every paper is then scaled against at least a
// two-Letter spread.
void GPreviewWrapper::OnAttach() {
  if (Model() != nullptr) {
    int32_t w = 0;
    int32_t h = 0;
    Model()->GetSpreadExtent(w, h);
    scaleReference_ = std::max(w, h);
  }
  // Empty rectangles before the first paint mean no hit test matches anything yet.
  layout_ = Layout();
  caption_ = RECT{};
  if (HINSTANCE library = GetUIResourceInstance()) cursor_ = LoadCursorW(library, MAKEINTRESOURCEW(kSheetCursor));
}

// force is ignored; every member is read again on each call.
void GPreviewWrapper::SetControlFromFeature(int) {
  GPreviewModel* m = Model();
  if (m == nullptr) return;
  orientation_ = m->GetOrientation();
  nUp_ = m->GetNUp();
  borders_ = m->GetNUpBorders();
  order_ = m->GetPageOrder();
  booklet_ = m->GetBooklet();
  grey_ = m->IsGrayscale();
  sparetone_ = m->IsSparetone();
  negative_ = m->IsNegative();
  // A staple from the booklet maker's accessory draws the same corner mark as the stapler choice.
  stapled_ = m->IsStapled() != 0 || m->IsStaplerOnAccessory() != 0 ? 1 : 0;
  binding_ = m->IsBinding();
  scale_ = m->GetScale();
  fit_ = m->IsFitToOtherSize();
  scalePage_ = m->IsScalePage();
  bookletPaper_ = m->GetBookletTargetPaper();
  mirror_ = m->IsMirror();
  envelope_ = m->IsEnvelope();
  duplex_ = m->GetDuplexMode();
  watermarkFirstOnly_ = m->IsWatermarkFirstPageOnly();
  // A paper without a medium leaves 0 x 0, which makes DrawPreview draw nothing.
  m->GetPaperExtent(paperWidth_, paperHeight_);
}

void GPreviewWrapper::Refresh(int force) {
  if (Model() == nullptr) return;
  // Repaints only when forced or when the model reports a change. FALSE skips erasing, since
  // DrawPreview fills the whole canvas itself.
  if (force != 0 || Model()->HasChanged() != 0) {
    SetControlFromFeature(force);
    if (HWND control = GetControl(0)) InvalidateRect(control, nullptr, FALSE);
  }
}

// Negative is applied first, then toner saving. For example, black in negative becomes 255, and
// toner saving keeps it at (255 + 256) / 2 = 255.
COLORREF GPreviewWrapper::TransformColor(int r, int g, int b) const {
  int c[3] = {r, g, b};
  for (int& v : c) {
    if (negative_ != 0) v = 255 - v;
    // Halfway towards white: 0 -> 128, 128 -> 192, 255 -> 255.
    if (sparetone_ != 0) v = (v + 255 + 1) / 2;
  }
  return RGB(c[0], c[1], c[2]);
}

void GPreviewWrapper::Line(HDC dc, int x0, int y0, int x1, int y1, int width, COLORREF colour, int style) {
  // An outline-only Ink, so the pen draws the line and no brush is involved.
  Ink ink(dc, CLR_INVALID, colour, width, style);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
}

void GPreviewWrapper::DrawPreview(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  if (dc == nullptr || Model() == nullptr) return;
  // Values are read again at each paint, so the drawing follows the settings even without Refresh.
  SetControlFromFeature(0);
  int32_t paperW = paperWidth_;
  int32_t paperH = paperHeight_;
  int16_t nUp = nUp_;
  // A booklet draws its target paper as the sheet, always 2-up.
  if (bookletPaper_ > 0) {
    Model()->GetPaperExtentFor(bookletPaper_, paperW, paperH);
    nUp = 2;
  }
  const int32_t itemW = item.rcItem.right - item.rcItem.left;
  const int32_t itemH = item.rcItem.bottom - item.rcItem.top;
  const int32_t s = std::min(itemW, itemH);
  // An item of 15 pixels or less has no room for a sheet, and a paper
  // without an extent has nothing to scale.
  if (s <= 15 || paperW <= 0 || paperH <= 0) return;
  // k is chosen so the largest extent fits in s - 15 pixels. For example, reference 10200 and item
  // 215 x 180 give s 180, k = 10200 / 165 + 1 = 62, and 10200 / 62 is about 164 pixels.
  const int32_t k = std::max(scaleReference_, std::max(paperW, paperH)) / (s - 15) + 1;
  const int saved = SaveDC(dc);
  // A mirrored sheet is drawn off screen first and copied turned over.
  HDC target = dc;
  HDC memory = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  // If the memory DC or bitmap cannot be made, target stays the item DC and the sheet is drawn
  // unmirrored. A memory DC without a bitmap is still deleted below.
  if (mirror_ != 0) {
    memory = CreateCompatibleDC(dc);
    bitmap = memory != nullptr ? CreateCompatibleBitmap(dc, itemW, itemH) : nullptr;
    if (bitmap != nullptr) {
      oldBitmap = SelectObject(memory, bitmap);
      target = memory;
    }
  }
  MapPreviewCanvas(target, itemW, itemH, k);
  const RECT canvas{0, 0, itemW * k, itemH * k};
  // The button-face fill covers the whole canvas, so nothing from an earlier paint remains.
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  FillRect(target, &canvas, face);
  DeleteObject(face);

  // The sheet (the fit-to paper when fitting) and the page area (the
  // paper), each with the orientation's side across.
  int32_t sheetW = paperW;
  int32_t sheetH = paperH;
  // When fitting, the sheet takes the target paper's extent while the page area keeps the document
  // paper's extent.
  if (fit_ != 0) Model()->GetPaperExtentFor(Model()->GetTargetPaper(), sheetW, sheetH);
  // Puts the short side across in portrait and the long side across in landscape.
  auto across = [&](int32_t& w, int32_t& h) {
    const int32_t small = std::min(w, h);
    const int32_t large = std::max(w, h);
    w = Portrait() ? small : large;
    h = Portrait() ? large : small;
  };
  across(sheetW, sheetH);
  int32_t areaW = paperW;
  int32_t areaH = paperH;
  across(areaW, areaH);
  // 2-up and 6-up pages lie turned on the sheet, so the area is turned with them.
  if (nUp == 2 || nUp == 6) std::swap(areaW, areaH);
  const RECT sheet = Centred(canvas, sheetW, sheetH);
  RECT area = Centred(canvas, areaW, areaH);
  // Shrinks the area by the smaller of the two ratios. For example, sheet 5000 x 7000 and area
  // 6000 x 8000 give min(83, 87) = 83, so the area becomes 4980 x 6640.
  if (fit_ != 0 && scalePage_ != 0) {
    const int32_t pct = std::min(sheetW * 100 / std::max(1, areaW), sheetH * 100 / std::max(1, areaH));
    area = Centred(canvas, areaW * pct / 100, areaH * pct / 100);
  }
  // A fresh Layout each paint also empties the page list that DrawPages fills.
  layout_ = Layout();
  layout_.sheet = sheet;
  layout_.area = area;
  layout_.unit = k;
  layout_.nUp = nUp;
  // For 2-up and 6-up the corner marks follow the turned layout, not the setting's orientation.
  layout_.orientation = (nUp == 2 || nUp == 6) ? static_cast<int16_t>(Portrait() ? 90 : 0) : orientation_;
  {
    // A pen k units wide is one screen pixel.
    Ink ink(target, RGB(255, 255, 255), RGB(0, 0, 0), k);
    Rectangle(target, sheet.left, sheet.top, sheet.right, sheet.bottom);
  }
  DrawBeforePages(target);
  const int32_t areaWidth = area.right - area.left;
  const int32_t areaHeight = area.bottom - area.top;
  // For example, an area of 5100 + 6600 gives a gap of 11700 / 28 = 417. The big booklet papers
  // get none.
  const int32_t gap = booklet_ != 0 && IsBigBookletPaper(bookletPaper_) ? 0 : (areaWidth + areaHeight) / 28;
  layout_.gap = gap;
  // DrawPages and the page drawing read nUp_, so the booklet's forced 2 is swapped in for them.
  // The member is then put back to the value read from the settings.
  const int16_t keep = nUp_;
  nUp_ = nUp;
  DrawPages(target, area, gap);
  nUp_ = keep;

  // CopyMirrored leaves the item DC in MM_TEXT, so the mapping is set again before anything more
  // is drawn on it.
  if (target != dc) {
    CopyMirrored(dc, memory, itemW, itemH);
    MapPreviewCanvas(dc, itemW, itemH, k);
  }
  if (memory != nullptr) {
    if (oldBitmap != nullptr) SelectObject(memory, oldBitmap);
    DeleteDC(memory);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);

  // These marks go straight onto the item DC after the copy, so a mirrored sheet never turns them
  // over.
  DrawStackerMark(dc);
  if (duplex_ != 0) DrawDuplexMarks(dc);
  if (stapled_ != 0) DrawStaple(dc);
  if (binding_ != 0) DrawBinding(dc);
  DrawAfterMarks(dc);
  DrawSizeCaption(dc, canvas);
  if ((item.itemState & ODS_FOCUS) != 0) {
    // The focus frame stands 8 pixels out from the sheet and reaches 20 pixels below it, around
    // the caption.
    const int32_t m = 8 * k;
    const RECT focus{sheet.left - m, sheet.top - m, sheet.right + m, sheet.bottom + 20 * k};
    DrawFocusRect(dc, &focus);
  }
  // Restoring the saved state undoes the mapping and any objects left selected by the steps above.
  RestoreDC(dc, saved);
}

void GPreviewWrapper::CopyMirrored(HDC item, HDC memory, int32_t width, int32_t height) {
  // Pixel work in device units on both sides.
  SetMapMode(item, MM_TEXT);
  // The whole bitmap is copied first so the background around the sheet lands unchanged.
  SetMapMode(memory, MM_TEXT);
  BitBlt(item, 0, 0, width, height, memory, 0, 0, SRCCOPY);
  const int32_t k = layout_.unit;
  const RECT& sheet = layout_.sheet;
  const int32_t left = sheet.left / k;
  const int32_t right = sheet.right / k;
  const int32_t top = sheet.top / k;
  // Sheet edges are converted to pixels by dividing by k, the reverse of the canvas mapping.
  const int32_t rows = sheet.bottom / k - top;
  // Each column of the sheet lands on its mirror image about the sheet's
  // vertical centre line.
  for (int32_t x = left; x < right; ++x) BitBlt(item, left + right - 1 - x, top, 1, rows, memory, x, top, SRCCOPY);
}

// Splits the area into the grid's pages and draws each, also recording every page rectangle in
// layout_.pages in drawing order.
void GPreviewWrapper::DrawPages(HDC dc, const RECT& area, int32_t gap) {
  const int32_t W = area.right - area.left;
  const int32_t H = area.bottom - area.top;
  const Grid grid = GridFor(nUp_, Portrait());
  // The page keeps the paper's shape: on the area turned for 2-up and 6-up
  // the aspect is that of the area before the turn.
  const bool turned = nUp_ == 2 || nUp_ == 6;
  const int32_t paperW = turned ? H : W;
  const int32_t paperH = turned ? W : H;
  // Aspect is in percent; a zero side is replaced by 1.
  const int32_t aspect =
      grid.widthOverHeight ? paperW * 100 / std::max(1, paperH) : paperH * 100 / std::max(1, paperW);
  int32_t w = W;
  int32_t h = H;
  int32_t vs = 0;
  int32_t hs = 0;
  RECT pageArea = area;
  const bool bigBooklet = booklet_ != 0 && IsBigBookletPaper(bookletPaper_);
  if (bigBooklet) {
    // Two half sheets side by side (one above the other in landscape).
    w = Portrait() ? W / 2 : W;
    h = Portrait() ? H : H / 2;
  } else if (nUp_ == 1) {
    if (scale_ != 100) {
      w = W * scale_ / 100;
      h = H * scale_ / 100;
    }
  } else {
    // Sizes pages from the height first. For example, 4-up on 5100 x 6600 with gap 417 gives
    // aspect 129, h = (6600 - 1251) / 2 = 2674, w = 2674 * 100 / 129 = 2072, vs 417 and hs 318.
    h = (H - (grid.rows + 1) * gap) / grid.rows;
    w = h * 100 / std::max(1, aspect);
    vs = (H - h * grid.rows) / (grid.rows + 1);
    hs = (W - w * grid.columns) / (grid.columns + 1);
    // When the columns leave less than half a gap between them, the width drives the size instead,
    // and the spaces are recomputed.
    if (hs < gap / 2) {
      w = (W - (grid.columns + 1) * gap) / grid.columns;
      h = w * aspect / 100;
      vs = (H - h * grid.rows) / (grid.rows + 1);
      hs = (W - w * grid.columns) / (grid.columns + 1);
    }
  }
  const int rows = bigBooklet ? (Portrait() ? 1 : 2) : grid.rows;
  const int columns = bigBooklet ? (Portrait() ? 2 : 1) : grid.columns;
  // A booklet ignores the page order: booklet value 2 reads right to left, and any other value
  // left to right.
  const int16_t order = booklet_ != 0 ? static_cast<int16_t>(booklet_ == 2 ? 2 : 0) : order_;
  // Orders 1 and 3 fill columns first, and orders 2 and 3 run right to left.
  const bool columnsFirst = order == 1 || order == 3;
  const bool rightToLeft = order == 2 || order == 3;
  int number = 0;
  for (int outer = 1; outer <= (columnsFirst ? columns : rows); ++outer) {
    for (int inner = 1; inner <= (columnsFirst ? rows : columns); ++inner) {
      const int r = columnsFirst ? inner : outer;
      int c = columnsFirst ? outer : inner;
      if (rightToLeft) c = columns + 1 - c;
      // Page c sits after c spaces and c - 1 pages. For example, with c = 2, hs = 318 and w =
      // 2072, the left edge is area.left + 636 + 2072.
      const RECT page{pageArea.left + c * hs + (c - 1) * w, pageArea.top + r * vs + (r - 1) * h,
                      pageArea.left + c * hs + c * w, pageArea.top + r * vs + r * h};
      ++number;
      layout_.pages.push_back(page);
      DrawPage(dc, number, page, area, gap);
    }
  }
}

void GPreviewWrapper::DrawPage(HDC dc, int number, const RECT& page, const RECT& area, int32_t gap) {
  const int32_t k = layout_.unit;
  // Borders only apply to several pages outside a booklet.
  const bool framed = borders_ != 0 && layout_.nUp > 1 && booklet_ == 0;
  auto frame = [&] {
    Ink ink(dc, CLR_INVALID, TransformColor(0, 0, 0), k);
    Rectangle(dc, page.left, page.top, page.right, page.bottom);
  };
  // Fitting to another paper: where the document's own page would lie.
  if (fit_ != 0 && Model()->GetTargetPaper() != Model()->GetPaper()) {
    const RECT& a = layout_.area;
    Ink ink(dc, CLR_INVALID, RGB(128, 128, 128), 0, PS_DOT);
    Rectangle(dc, a.left, a.top, a.right, a.bottom);
  }
  if (framed) frame();
  {
    // The page's drawing stays one device pixel inside the page on the
    // sheet (several pages or a fit), else inside the area, so that it
    // never covers the sheet's edge.
    RECT clip = area;
    // With one page and no fit, the clip is the area itself.
    if (layout_.nUp > 1 || fit_ != 0) {
      const RECT& sheet = layout_.sheet;
      clip = RECT{std::max(page.left, sheet.left), std::max(page.top, sheet.top), std::min(page.right, sheet.right),
                  std::min(page.bottom, sheet.bottom)};
    }
    // The clip sits k units (one pixel) inside.
    PreviewClip clipped(dc, RECT{clip.left + k, clip.top + k, clip.right - k, clip.bottom - k});
    {
      Ink ink(dc, TransformColor(255, 255, 255), CLR_INVALID);
      Rectangle(dc, page.left, page.top, page.right, page.bottom);
    }
    if (envelope_ != 0) {
      // Envelope margin: 1/28 of the width plus 1/28 of the height.
      DrawEnvelopePage(dc, page, (page.right - page.left) / 28 + (page.bottom - page.top) / 28);
    } else {
      DrawSampleText(dc, number, page, area, gap);
    }
    // The first page with content is the second page of a booklet.
    const int first = booklet_ != 0 ? 2 : 1;
    if (watermarkFirstOnly_ == 0 || number == first) DrawWatermark(dc, page, area, gap);
    if (layout_.nUp > 1 && booklet_ == 0) DrawPageNumber(dc, number, page, area);
  }
  // Drawn again after the contents so the frame lies on top of them.
  if (framed) frame();
}

void GPreviewWrapper::DrawSampleText(HDC dc, int number, const RECT& page, const RECT& area, int32_t gap) {
  const int32_t k = layout_.unit;
  const int32_t w = page.right - page.left;
  const int32_t h = page.bottom - page.top;
  // Sample text: paragraphs of grey lines.
  const int32_t margin = w / 28 + h / 28;
  // The line pitch is a whole number of pixels, at least two. For example, a 2000 x 2600 page with
  // k 20 gives 2600 / 24 = 108, rounded down to 100.
  const int32_t pitch = std::max<int32_t>(2 * k, std::max(w, h) / 24 / k * k);
  // A scaled-down single page moves its text by gap - margin on both axes, and the watermark uses
  // the same shift.
  int32_t shift = scale_ < 100 && layout_.nUp == 1 ? gap - margin : 0;
  const int32_t x0 = page.left + margin + shift;
  int32_t x1 = page.right - margin + shift;
  // Above 100 percent the lines run to the area's right edge, where the clip cuts them.
  if (scale_ > 100 && layout_.nUp == 1) x1 = area.right;
  int32_t mid = x1 / 2 + x0 / 2;
  // When the midpoint falls outside the lines, the closing half line also runs to the area's edge.
  if (scale_ > 100 && layout_.nUp == 1 && (area.right < mid || mid < x0)) mid = area.right;
  const int32_t bottom = std::min(area.bottom - gap, page.bottom - margin) + shift;
  int32_t y = page.top + margin + shift;
  // A paragraph is at least three lines long, in logical units, counted down by pitch.
  const int32_t paragraph = std::max(3 * pitch, (page.bottom - margin - y) / 4);
  int32_t left = 0;
  bool starting = true;
  int closed = 0;
  const COLORREF grey = TransformColor(128, 128, 128);
  // Each paragraph begins with a line indented by the margin, continues with full lines until its
  // length is used up, and ends with a half line.
  while (y < bottom) {
    if (left > 0) {
      Line(dc, x0, y, x1, y, k, grey);
    } else if (starting) {
      Line(dc, x0 + margin, y, x1, y, k, grey);
      left = paragraph;
      starting = false;
    } else {
      Line(dc, x0, y, mid, y, k, grey);
      starting = true;
      ++closed;
      // The first page of a booklet stops after its second paragraph.
      if (booklet_ != 0 && number == 1 && closed == 2) break;
    }
    left -= pitch;
    y += pitch;
  }
  // The emblem and the chart on the first page (the second of a booklet).
  if (number == (booklet_ != 0 ? 2 : 1)) {
    const RECT inner{x0, page.top + margin + shift, page.right - margin + shift, page.bottom - margin + shift};
    DrawEmblem(dc, inner);
    DrawChart(dc, RECT{page.left + margin + shift, inner.top, inner.right, page.bottom - margin}, area, gap);
  }
}

void GPreviewWrapper::DrawEnvelopePage(HDC dc, const RECT& page, int32_t margin) {
  const int32_t k = layout_.unit;
  const int32_t w = page.right - page.left;
  const int32_t h = page.bottom - page.top;
  const int32_t pitch = std::max<int32_t>(2 * k, std::max(w, h) / 24 / k * k);
  const COLORREF grey = TransformColor(128, 128, 128);
  // The return address at the top left.
  for (int line = 0; line < 3; ++line) {
    const int32_t y = page.top + margin + line * pitch;
    Line(dc, page.left + margin, y, page.left + margin + w / 5, y, k, grey);
  }
  // The address, two fifths in and two fifths down.
  for (int line = 0; line < 4; ++line) {
    const int32_t y = page.top + h * 2 / 5 + line * pitch;
    Line(dc, page.left + w * 2 / 5, y, page.left + w * 4 / 5, y, k, grey);
  }
}

void GPreviewWrapper::DrawPageNumber(HDC dc, int number, const RECT& page, const RECT& area) {
  const int32_t k = layout_.unit;
  const int32_t w = page.right - page.left;
  const int32_t h = page.bottom - page.top;
  // Bold, centred, in blue.
  LOGFONTW font{};
  const int32_t smaller = std::min(w, h);
  const int32_t whole = std::min(area.right - area.left, area.bottom - area.top);
  // Digit height follows the page against the whole area. For example, at resolution 600 with a
  // page half the area, the height is 600 * 400 / 72 = 3333, then 1666 after halving, then 166.
  font.lfHeight = -static_cast<LONG>(static_cast<int64_t>(Model()->GetResolution()) * 400 / 72 * smaller /
                                     std::max(1, whole) / 10);
  font.lfWeight = FW_BOLD;
  const char16_t face[] = u"Arial";
  SetFaceName(font, face, std::size(face) - 1);
  PreviewFont selected(dc, font);
  const std::u16string digits = [&] {
    std::u16string text;
    // Builds the decimal digits by hand; number starts at 1, so the string is never empty.
    for (int n = number; n > 0; n /= 10) text.insert(text.begin(), static_cast<char16_t>(u'0' + n % 10));
    return text;
  }();
  SIZE extent{};
  GetTextExtentPoint32W(dc, digits.c_str(), static_cast<int>(digits.size()), &extent);
  SetBkMode(dc, TRANSPARENT);
  const int32_t tx = page.left + (w - extent.cx) / 2;
  const int32_t ty = page.top + (h - extent.cy) / 2;
  const auto count = static_cast<UINT>(digits.size());
  // White copies offset by one pixel each way outline the blue digits, so they stay readable over
  // the page. COLORREF 0xFF0000 is blue.
  SetTextColor(dc, RGB(255, 255, 255));
  ExtTextOutW(dc, tx - k, ty - k, 0, nullptr, digits.c_str(), count, nullptr);
  ExtTextOutW(dc, tx + k, ty + k, 0, nullptr, digits.c_str(), count, nullptr);
  SetTextColor(dc, 0xFF0000);
  ExtTextOutW(dc, tx, ty, 0, nullptr, digits.c_str(), count, nullptr);
}

void GPreviewWrapper::DrawWatermark(HDC dc, const RECT& page, const RECT& area, int32_t gap) {
  GPreviewModel* m = Model();
  if (m->HasNoWatermark() != 0) return;
  const RWWString text = m->GetWatermarkText();
  // In grey mode white is passed, which ShadeColor turns into the grey of the shade.
  COLORREF colour = GPreviewModel::ShadeColor(m->GetWatermarkShade(), grey_ != 0 ? RGB(255, 255, 255)
                                                                               : m->GetWatermarkColor());
  if (sparetone_ != 0) colour = TransformColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
  const int32_t w = page.right - page.left;
  const int32_t h = page.bottom - page.top;
  // The watermark shrinks with the page against the whole area (a big
  // booklet's half sheets keep their own size).
  const bool bigBooklet = booklet_ != 0 && IsBigBookletPaper(bookletPaper_);
  // The whole area is the reference, except for big booklets, whose half sheets size the text
  // against themselves.
  const int32_t whole = bigBooklet ? std::min(w, h) : std::min(area.right - area.left, area.bottom - area.top);
  const int angle = m->GetWatermarkAngle();
  const int style = m->GetWatermarkStyle();
  LOGFONTW font{};
  // The point size is turned into logical height at the preview resolution, then scaled by page
  // against whole. For example, 48 points at 600 give 400, and half a page gives 200.
  font.lfHeight = -static_cast<LONG>(static_cast<int64_t>(m->GetWatermarkSize()) * m->GetResolution() / 72 *
                                     std::min(w, h) / std::max(1, whole));
  font.lfWeight = (style & 1) != 0 ? FW_BOLD : FW_NORMAL;
  font.lfItalic = (style & 2) != 0 ? 1 : 0;
  // LOGFONT angles are in tenths of a degree.
  font.lfEscapement = angle * 10;
  font.lfOrientation = angle * 10;
  font.lfCharSet = static_cast<BYTE>(m->GetWatermarkCharSet());
  font.lfOutPrecision = OUT_TT_PRECIS;
  const RWWString face = m->GetWatermarkFont();
  SetFaceName(font, face.Data(), face.Length());
  PreviewFont selected(dc, font);
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.Data(), static_cast<int>(text.Length()), &extent);
  const int32_t margin = w / 28 + h / 28;
  const int32_t shift = scale_ < 100 && layout_.nUp == 1 ? gap - margin : 0;
  const double cx = page.left + w / 2 + shift;
  const double cy = page.top + h / 2 + shift;
  // The text's start so that its middle falls on the page's centre at the
  // angle.
  const double r = std::sqrt(static_cast<double>(extent.cx) * extent.cx + static_cast<double>(extent.cy) * extent.cy) / 2;
  const double phi = extent.cx > 0 ? M_PI - std::atan(static_cast<double>(extent.cy) / extent.cx) : 0.0;
  const double theta = std::fmod(angle * M_PI / 180.0 + phi, 2 * M_PI);
  const auto x = static_cast<int32_t>(cx + r * std::cos(theta));
  const auto y = static_cast<int32_t>(cy - r * std::sin(theta));
  const auto count = static_cast<UINT>(text.Length());
  if (GetDeviceCaps(dc, BITSPIXEL) == 8) {
    // A palette display: the text in black between two inversions with the
    // colour leaves it in the colour on an unchanged page.
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ old = SelectObject(dc, brush);
    // The inverted square reaches the text's half diagonal plus one unit around the centre.
    const auto box = static_cast<int32_t>(r) + 1;
    PatBlt(dc, static_cast<int>(cx) - box, static_cast<int>(cy) - box, 2 * box, 2 * box, PATINVERT);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, 0);
    ExtTextOutW(dc, x, y, 0, nullptr, text.Data(), count, nullptr);
    PatBlt(dc, static_cast<int>(cx) - box, static_cast<int>(cy) - box, 2 * box, 2 * box, PATINVERT);
    SelectObject(dc, old);
    DeleteObject(brush);
  } else {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    ExtTextOutW(dc, x, y, 0, nullptr, text.Data(), count, nullptr);
  }
}

void GPreviewWrapper::DrawDuplexMarks(HDC dc) {
  const RECT& sheet = layout_.sheet;
  // A booklet shows its fold and binding picture instead of the flip edge.
  if (booklet_ != 0) {
    // The fold across the middle of the sheet and the binding edge.
    if (Portrait()) {
      const int32_t x = (sheet.left + sheet.right) / 2;
      Line(dc, x, sheet.top, x, sheet.bottom, 0, RGB(128, 128, 128), PS_DOT);
    } else {
      const int32_t y = (sheet.top + sheet.bottom) / 2;
      Line(dc, sheet.left, y, sheet.right, y, 0, RGB(128, 128, 128), PS_DOT);
    }
    const bool right = booklet_ == 2;
    // right is passed as the left flag, so booklet value 2 places its picture at the bottom-left
    // corner.
    DrawBindingPicture(dc, right ? (Portrait() ? kBindSideRight : kBindTopRight) : (Portrait() ? kBindSide : kBindTop),
                       right);
    return;
  }
  const bool rightToLeft = order_ == 2 || order_ == 3;
  // The flip ridges are left out when a staple or binding mark is drawn.
  if (stapled_ == 0 && binding_ == 0) DrawFlipEdge(dc, rightToLeft);
  // Mode 1 uses the side binding pictures; any other mode uses the top ones. The right-to-left
  // variants apply when the page order runs right to left.
  const int bitmap = duplex_ == 1 ? (rightToLeft ? kBindSideRight : kBindSide) : (rightToLeft ? kBindTopRight : kBindTop);
  DrawBindingPicture(dc, bitmap, rightToLeft);
}

void GPreviewWrapper::DrawFlipEdge(HDC dc, bool rightToLeft) {
  const int32_t k = layout_.unit;
  const RECT& sheet = layout_.sheet;
  const int32_t half = layout_.gap / 2;
  // Short ridges just outside the sheet, every 5 screen pixels: grey, white
  // and black strokes side by side.
  const COLORREF inks[] = {RGB(128, 128, 128), RGB(255, 255, 255), RGB(0, 0, 0)};
  // Mode 1 puts the ridges outside the left edge, or the right edge for right to left; other modes
  // put them above the top edge. The ridges start half a gap in from each corner.
  if (duplex_ == 1) {
    const int32_t edge = rightToLeft ? sheet.right + k : sheet.left - k;
    const int32_t out = rightToLeft ? 4 * k : -4 * k;
    for (int32_t y = sheet.top + half; y + 3 * k <= sheet.bottom - half; y += 5 * k) {
      for (int i = 0; i < 3; ++i) Line(dc, edge, y + i * k, edge + out, y + i * k, 0, inks[i]);
    }
  } else {
    const int32_t edge = sheet.top - k;
    for (int32_t x = sheet.left + half; x + 3 * k <= sheet.right - half; x += 5 * k) {
      for (int i = 0; i < 3; ++i) Line(dc, x + i * k, edge, x + i * k, edge - 4 * k, 0, inks[i]);
    }
  }
}

// left true places the bitmap in the sheet's bottom-left corner, and false in its bottom-right
// corner.
void GPreviewWrapper::DrawBindingPicture(HDC dc, int bitmapId, bool left) {
  RECT size{};
  GetBitmapSize(bitmapId, &size);
  // A bitmap without a size draws nothing.
  if (size.right <= 0 || size.bottom <= 0) return;
  const int32_t k = layout_.unit;
  const RECT& sheet = layout_.sheet;
  // In screen pixels, one in from the sheet's outline.
  const int32_t x = left ? sheet.left / k + 1 : sheet.right / k - 1 - size.right;
  const int32_t y = sheet.bottom / k - 1 - size.bottom;
  const int saved = SaveDC(dc);
  // OverlayBitmap gets pixel coordinates, so the mapping is switched off only inside the saved
  // state.
  SetMapMode(dc, MM_TEXT);
  OverlayBitmap(dc, x, y, bitmapId);
  RestoreDC(dc, saved);
}

void GPreviewWrapper::DrawEmblem(HDC dc, const RECT& inner) {
  const int32_t k = layout_.unit;
  const int32_t side = std::min(inner.right - inner.left, inner.bottom - inner.top);
  // The unit is a fifth of a quarter of the smaller side, rounded down to whole pixels, and at
  // least one pixel.
  const int32_t u = std::max<int32_t>(k, side / 4 / 5 / k * k);
  const int32_t x = inner.left;
  const int32_t y = inner.top;
  {
    Ink ink(dc, TransformColor(255, 255, 255), CLR_INVALID);
    // A white backing, one pixel larger, covers the sample lines under the emblem.
    Rectangle(dc, x - k, y - k, x + 5 * u + k, y + 5 * u + 2 * k);
  }
  // A stylised "Q": a ring of twelve points, 4 units wide and 5 high.
  const POINT points[] = {{x + u, y},         {x + 3 * u, y},         {x + 4 * u, y + u},
                          {x + 4 * u, y + 3 * u}, {x + 3 * u, y + 4 * u}, {x + 4 * u, y + 5 * u},
                          {x + 3 * u, y + 5 * u}, {x + 2 * u, y + 4 * u}, {x + u, y + 4 * u},
                          {x, y + 3 * u},         {x, y + u},             {x + u, y}};
  const COLORREF colour = grey_ != 0 ? TransformColor(64, 64, 64) : TransformColor(0, 0, 255);
  Ink ink(dc, colour, CLR_INVALID);
  Polygon(dc, points, static_cast<int>(std::size(points)));
}

void GPreviewWrapper::DrawChart(HDC dc, const RECT& inner, const RECT& area, int32_t gap) {
  const int32_t k = layout_.unit;
  const int32_t e = std::min(inner.right - inner.left, inner.bottom - inner.top) / 2;
  const int32_t left = inner.left;
  const int32_t bottom = inner.bottom;
  const int32_t top = bottom - e;
  // An empty box, or a chart whose top falls below the area less the gap, draws nothing.
  if (e <= 0 || top > area.bottom - gap) return;
  // The white border around the chart grows with the scale; at 100 percent it is two pixels.
  const int32_t pad = 2 * k * scale_ / 100;
  {
    Ink ink(dc, TransformColor(255, 255, 255), CLR_INVALID);
    Rectangle(dc, left - pad, top - pad, left + e + pad, bottom + pad);
  }
  {
    Ink ink(dc, CLR_INVALID, TransformColor(0, 0, 0), k);
    Rectangle(dc, left, top, left + e, bottom);
  }
  // Bars are placed in tenths of the square's side. Each bar runs from its top down to the
  // square's bottom.
  const int32_t t = e / 10;
  struct Bar {
    int from, to, below;  // in tenths of the side; below: the bar's top under the square's top
    COLORREF colour;
    int grey;
  };
  // In grey mode each bar uses its own fixed grey level instead of its colour.
  const Bar bars[] = {{1, 3, 7, RGB(255, 0, 0), 117},
                      {3, 5, 4, RGB(255, 255, 0), 243},
                      {5, 7, 5, RGB(0, 255, 0), 204},
                      {7, 9, 2, RGB(0, 0, 255), 64}};
  for (const Bar& bar : bars) {
    const COLORREF c = bar.colour;
    const COLORREF ink = grey_ != 0 ? TransformColor(bar.grey, bar.grey, bar.grey)
                                    : TransformColor(GetRValue(c), GetGValue(c), GetBValue(c));
    Ink fill(dc, ink, CLR_INVALID);
    Rectangle(dc, left + bar.from * t, top + bar.below * t, left + bar.to * t, bottom);
  }
}

void GPreviewWrapper::DrawCornerMark(HDC dc, int32_t length) {
  // Lengths follow the resolution. For example, 600 gives inset 120, a staple of 456 and a binding
  // of 960 logical units.
  const int32_t inset = Model()->GetResolution() * 5 / 25;
  const RECT& a = layout_.area;
  const int32_t width = 2 * layout_.unit;
  // The orientation picks the corner and direction: 180 the bottom right, 90 the top right, 270
  // the bottom left, and any other value the top left.
  switch (layout_.orientation) {
    case 180: Line(dc, a.right - inset - length, a.bottom - inset, a.right - inset, a.bottom - inset, width, 0); break;
    case 90: Line(dc, a.right - inset, a.top + inset, a.right - inset, a.top + inset + length, width, 0); break;
    case 270: Line(dc, a.left + inset, a.bottom - inset - length, a.left + inset, a.bottom - inset, width, 0); break;
    default: Line(dc, a.left + inset, a.top + inset, a.left + inset + length, a.top + inset, width, 0); break;
  }
}

void GPreviewWrapper::DrawStaple(HDC dc) { DrawCornerMark(dc, Model()->GetResolution() * 19 / 25); }

void GPreviewWrapper::DrawBinding(HDC dc) { DrawCornerMark(dc, Model()->GetResolution() * 40 / 25); }

void GPreviewWrapper::DrawSizeCaption(HDC dc, const RECT& canvas) {
  // Cleared first, so when there is no caption the click and cursor tests cannot match an old box.
  caption_ = RECT{};
  const RWWString text = Model()->GetSizeText();
  // A paper that cannot be measured has no caption.
  if (text.Length() == 0) return;
  const int32_t k = layout_.unit;
  // The dialog's own font, in logical units.
  LOGFONTW font{};
  font.lfHeight = -kCaptionFontPixels * k;
  const char16_t face[] = u"MS Shell Dlg";
  // The copy includes the terminator; the 13 characters fit the face name.
  std::copy(std::begin(face), std::end(face), font.lfFaceName);
  HFONT handle = CreateFontIndirectW(&font);
  HGDIOBJ old = SelectObject(dc, handle);
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.Data(), static_cast<int>(text.Length()), &extent);
  const int32_t boxW = extent.cx + 8 * k;
  const int32_t boxH = extent.cy + 4 * k;
  const int32_t cx = (layout_.sheet.left + layout_.sheet.right) / 2;
  int32_t top = layout_.sheet.bottom + 2 * k;
  // The box sits 2 pixels below the sheet and is moved up when it would run past the canvas.
  if (top + boxH > canvas.bottom) top = canvas.bottom - boxH;
  caption_ = RECT{cx - boxW / 2, top, cx - boxW / 2 + boxW, top + boxH};
  {
    Ink ink(dc, kCaptionBack, CLR_INVALID);
    Rectangle(dc, caption_.left, caption_.top, caption_.right, caption_.bottom);
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, 0);
  ExtTextOutW(dc, caption_.left + 4 * k, caption_.top + 2 * k, 0, nullptr, text.Data(),
              static_cast<UINT>(text.Length()), nullptr);
  // The old font is put back before the caption font is deleted.
  SelectObject(dc, old);
  DeleteObject(handle);
}

void GPreviewWrapper::UpdateCursor() {
  POINT p{};
  HWND control = GetControl(0);
  const bool located = control != nullptr && GetCursorPos(&p) != 0 && ScreenToClient(control, &p) != 0;
  const int32_t k = layout_.unit;
  auto inside = [&](const RECT& r) {
    // Cursor pixels times k give logical units, matching the stored rectangles.
    return p.x * k >= r.left && p.x * k < r.right && p.y * k >= r.top && p.y * k < r.bottom;
  };
  // The hand appears only when the low access bit is clear, the same test the click handler makes.
  const bool mayChange = Model() != nullptr && (Model()->GetAccess() & 1) == 0;
  // The caption only counts as a target where the measurement system can be switched.
  const bool overCaption = inside(caption_) && Model() != nullptr && Model()->CanToggleMeasurementSystem() != 0;
  const bool over = located && (inside(layout_.sheet) || overCaption);
  SetCursor(over && mayChange && cursor_ != nullptr ? cursor_ : LoadCursorW(nullptr, IDC_ARROW));
}

int GPreviewWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETCURSOR && reinterpret_cast<HWND>(wParam) == GetControl(0) && GetControl(0) != nullptr) {
    UpdateCursor();
    // DWLP_MSGRESULT 1 tells the dialog manager the cursor has been set, so it does not set the
    // class cursor afterwards.
    if (dialog_ != nullptr) SetWindowLongPtrW(dialog_, DWLP_MSGRESULT, 1);
    return 1;
  }
  if (message == WM_DRAWITEM && static_cast<int>(wParam) == GetControlId(0) && lParam != 0) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // Drawing changes no setting: no rule pass follows.
    if ((item->itemAction & ODA_DRAWENTIRE) != 0) DrawPreview(*item);
    return 0;
  }
  // A click is ignored when the low access bit is set.
  if (message == WM_COMMAND && LOWORD(wParam) == GetControlId(0) && HIWORD(wParam) == BN_CLICKED &&
      Model() != nullptr && (Model()->GetAccess() & 1) == 0) {
    POINT p{};
    HWND control = GetControl(0);
    const bool located = control != nullptr && GetCursorPos(&p) != 0 && ScreenToClient(control, &p) != 0;
    const int32_t k = layout_.unit;
    if (located && p.x * k >= caption_.left && p.x * k < caption_.right && p.y * k >= caption_.top &&
        p.y * k < caption_.bottom) {
      // The caption switches the measurement system where the settings keep
      // it, and is no part of the sheet otherwise.
      if (Model()->CanToggleMeasurementSystem() == 0) return 0;
      Model()->ToggleMeasurementSystem();
    } else {
      // A click anywhere in the control other than the caption toggles orientation.
      Model()->ToggleOrientation();
    }
    return 1;
  }
  return 0;
}
