// The page preview of the document pages (owner-drawn control 1070): lays
// the pages out on the sheet and draws them with sample text (address lines
// on envelopes), the watermark, page numbers, staple, binding, duplex and
// fold marks and the size caption. A click on the sheet turns it between
// portrait and landscape (and exchanges the duplex edge), a click on the
// caption switches inches and millimetres. Subclasses add marks through the
// hook operations.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/ControlIds.h"
#include "resources/CursorIds.h"
#include "resources/PictureIds.h"
#include "ui/framework/GWrapper.h"
#include "ui/pages/GPreviewModel.h"
#include "win32/Dialog.h"
#include "win32/Gdi.h"
#include "win32/Window.h"

class GPreviewWrapper : public GWrapper {
 public:
  static constexpr int kControl = ControlIds::kPreviewPicture;
  static constexpr int kSheetCursor = CursorIds::kHand;
  // The binding pictures of two-sided and booklet printing: bound on the
  // side or at the top, pages read left to right or right to left.
  static constexpr int kBindSide = PictureIds::kBindSide;
  static constexpr int kBindTop = PictureIds::kBindTop;
  static constexpr int kBindSideRight = PictureIds::kBindSideRight;
  static constexpr int kBindTopRight = PictureIds::kBindTopRight;

  // The drawn layout, in logical units (printer pixels at the preview
  // resolution).
  struct Layout {
    RECT sheet{};
    RECT area{};
    std::vector<RECT> pages;  // by page number, 1 first
    int32_t unit = 1;         // logical units per screen pixel
    int32_t gap = 0;          // between the pages
    int16_t orientation = 0;  // of the drawn page
    int16_t nUp = 1;
  };

  // Takes the model over.
  GPreviewWrapper(GPreviewModel* model, const GControlRow* table);
  ~GPreviewWrapper() override;

  void Refresh(int force) override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override {}
  void RefreshAvailability() override {}

  // Draws the whole preview into the item's context.
  void DrawPreview(const DRAWITEMSTRUCT& item);
  const Layout& GetLayout() const { return layout_; }
  // The colour rule of negative image and toner saving.
  COLORREF TransformColor(int r, int g, int b) const;
  // The sheet cursor over the sheet and the caption while changes are
  // allowed, else the arrow.
  void UpdateCursor();

  // ---- Hooks, in order ----
  virtual void DrawStaple(HDC dc);
  virtual void DrawStackerMark(HDC) {}
  virtual void DrawBinding(HDC dc);
  virtual void DrawBeforePages(HDC) {}
  virtual void DrawAfterMarks(HDC) {}

 protected:
  GPreviewModel* Model() const { return static_cast<GPreviewModel*>(accessor_); }
  // A line of that width (logical units) and colour.
  void Line(HDC dc, int x0, int y0, int x1, int y1, int width, COLORREF colour, int style = PS_SOLID);

  // Fields the settings give, filled by SetControlFromFeature.
  int16_t orientation_ = 0;
  int16_t nUp_ = 1;
  int borders_ = 0;
  int16_t order_ = 0;
  int16_t booklet_ = 0;
  int grey_ = 0;
  int sparetone_ = 0;
  int negative_ = 0;
  int stapled_ = 0;
  int binding_ = 0;
  int16_t scale_ = 100;
  int fit_ = 0;
  int scalePage_ = 0;
  int16_t bookletPaper_ = 0;
  int mirror_ = 0;
  int envelope_ = 0;
  int16_t duplex_ = 0;
  int watermarkFirstOnly_ = 0;
  int32_t paperWidth_ = 0;
  int32_t paperHeight_ = 0;
  int32_t scaleReference_ = 0;
  Layout layout_;

 private:
  void DrawPages(HDC dc, const RECT& area, int32_t gap);
  void DrawPage(HDC dc, int number, const RECT& page, const RECT& area, int32_t gap);
  void DrawSizeCaption(HDC dc, const RECT& item);
  // The sample content of one page: paragraphs of text lines, or the
  // address lines of an envelope.
  void DrawSampleText(HDC dc, int number, const RECT& page, const RECT& area, int32_t gap);
  void DrawEnvelopePage(HDC dc, const RECT& page, int32_t margin);
  void DrawPageNumber(HDC dc, int number, const RECT& page, const RECT& area);
  void DrawWatermark(HDC dc, const RECT& page, const RECT& area, int32_t gap);
  void DrawDuplexMarks(HDC dc);
  void DrawFlipEdge(HDC dc, bool rightToLeft);
  // A binding picture inside the sheet at its bottom corner.
  void DrawBindingPicture(HDC dc, int bitmapId, bool left);
  // Copies the drawing of the memory context to the item with the sheet's
  // rows mirrored.
  void CopyMirrored(HDC item, HDC memory, int32_t width, int32_t height);
  // The sample emblem and bar chart of the first page, in the page less its
  // margins.
  void DrawEmblem(HDC dc, const RECT& inner);
  void DrawChart(HDC dc, const RECT& inner, const RECT& area, int32_t gap);
  // A mark of that length along the edge at the corner the orientation
  // gives, inset from it.
  void DrawCornerMark(HDC dc, int32_t length);
  bool Portrait() const { return orientation_ == 0 || orientation_ == 180; }

  RECT caption_{};
  HCURSOR cursor_ = nullptr;
};
