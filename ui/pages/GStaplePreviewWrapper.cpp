/*
 * Draws staples on the page preview. SetControlFromFeature stores the staple mode in mode_, and
 * DrawStaple then picks the saddle stitch, the base single staple or one of patterns 1 to 6.
 * Lengths scale with the model's resolution S and the layout's unit p inside the drawn area
 * layout_.area. SetControlFromFeature must run before drawing so mode_ is current.
 */
#include "ui/pages/GStaplePreviewWrapper.h"

#include <algorithm>

#include "model/GPaperIds.h"
#include "rw/RWCString.h"
#include "ui/framework/GUISession.h"
#include "ui/pages/GPreviewWrapper.h"
#include "ui/pages/GStaplePreviewModel.h"

namespace {

constexpr COLORREF kDottedGrey = 0x808080;

}  // namespace

void GStaplePreviewWrapper::SetControlFromFeature(int force) {
  GPreviewWrapper::SetControlFromFeature(force);
  // Without a staple model, mode_ keeps its previous value.
  if (Staples() != nullptr) mode_ = Staples()->GetStapleMode();
}

void GStaplePreviewWrapper::DrawStaple(HDC dc) {
  if (mode_ == GStaplePreviewModel::kSaddleStitch) {
    DrawSaddleStitch(dc);
  } else if (mode_ == GStaplePreviewModel::kSingleStaple) {
    GPreviewWrapper::DrawStaple(dc);
  } else if (mode_ >= 1 && mode_ <= 6) {
    DrawPattern(dc);
  }
}

void GStaplePreviewWrapper::DrawSaddleStitch(HDC dc) {
  const int32_t S = Staples()->GetResolution();
  // Each stitch is 17/25 of S; for example, S 250 gives 170.
  const int32_t L = S * 17 / 25;
  const RECT& a = layout_.area;
  const int32_t width = 2 * layout_.unit;
  // The fold runs down the sheet in portrait, across it otherwise.
  if (orientation_ == 0) {
    const int32_t x = (a.left + a.right) / 2;
    // Two stitches, centred at one and two thirds of the page's length.
    for (int third = 1; third <= 2; ++third) {
      const int32_t y = a.top + (a.bottom - a.top) * third / 3;
      Line(dc, x, y - L / 2, x, y + L / 2, width, 0);
    }
  } else {
    const int32_t y = (a.top + a.bottom) / 2;
    for (int third = 1; third <= 2; ++third) {
      const int32_t x = a.left + (a.right - a.left) * third / 3;
      Line(dc, x - L / 2, y, x + L / 2, y, width, 0);
    }
  }
}

void GStaplePreviewWrapper::DrawPattern(HDC dc) {
  const int32_t S = Staples()->GetResolution();
  const int32_t p = layout_.unit;
  // With S 250: margin M 50, staple length L 140 and minimum gap G 220.
  const int32_t M = S * 5 / 25;
  const int32_t L = S * 14 / 25;
  const int32_t G = S * 22 / 25;
  const int32_t width = 2 * p;
  const RECT& a = layout_.area;
  int16_t orientation = orientation_;
  // With 2 or 6 pages per sheet, orientation 0 becomes 90 and any other becomes 0.
  if (layout_.nUp == 2 || layout_.nUp == 6) orientation = orientation == 0 ? 90 : 0;
  const int16_t paper = Staples()->GetPagePaper();
  // Papers 1 and 23 measure against the page height, all others against its width.
  const bool letterLike = paper == 1 || paper == 23;
  // The distance of two staples from the ends, scaled with the drawn page.
  int32_t letterW = 0;
  int32_t letterH = 0;
  Staples()->GetPaperExtentFor(GPaperIds::kLetter, letterW, letterH);
  const int32_t drawnW = a.right - a.left;
  const int32_t drawnH = a.bottom - a.top;
  // R is the drawn size in percent of the Letter extent; max(1, ...) guards against dividing by
  // zero.
  const int32_t R = letterLike ? drawnH * 100 / std::max(1, letterH) : drawnW * 100 / std::max(1, letterW);
  // H is 550/254 of S scaled by R; for example, S 254 and R 50 give 275.
  const int32_t H = (S * 550 / 254) * R / 100;
  // Decides whether staples run along the left (or right) edge or along the top (or bottom);
  // orientation 270 uses the far edge.
  const bool alongLeft = (orientation == 0 && letterLike) || ((orientation == 90 || orientation == 270) && !letterLike);
  const bool far = orientation == 270;
  // The staple line and the extent along the edge.
  const int32_t line = alongLeft ? (far ? a.right - M - 2 * p : a.left + 2 * p + M)
                                 : (far ? a.bottom - M - 2 * p : a.top + 2 * p + M);
  const int32_t A = alongLeft ? a.top : a.left;
  const int32_t B = alongLeft ? a.bottom : a.right;
  auto staple = [&](int32_t from, int32_t to) {
    if (alongLeft) {
      Line(dc, line, from, line, to, width, 0);
    } else {
      Line(dc, from, line, to, line, width, 0);
    }
  };
  switch (mode_) {
    case 1:
      if (far) {
        // On the far edge the single staple sits at the end of the edge instead of the start.
        staple(B - M - p - L, B - M - p);
      } else {
        staple(A + M + p, A + M + p + L);
      }
      break;
    case 2: {
      if (!alongLeft) {
        staple(A + M + p, A + M + p + L);
        break;
      }
      // Across the corner, from the edge inwards at 45 degrees.
      const int32_t d = L * 707 / 1000;
      const int32_t start = A + M + p;
      const int32_t inward = far ? -d : d;
      Line(dc, line, start + d, line + inward, start, width, 0);
      break;
    }
    case 3:
      // Two staples, each H from its end of the edge.
      staple(A + H, A + H + L);
      staple(B - H - L, B - H);
      break;
    case 4:
      staple(A + M + p, A + M + p + L);
      // The middle staple is centred: with A 0, B 1000 and L 100, it runs from 450 to 550.
      staple(A + (B - 3 * L - A) / 2 + L, A + (B - 3 * L - A) / 2 + 2 * L);
      staple(B - M - p - L, B - M - p);
      break;
    case 5: {
      // Six staples spread over the edge, each gap at least G.
      const int32_t step = std::max(G, (B - A - 2 * (M + 3 * L)) / 5) + L;
      int32_t from = A + M;
      // Stops early once a staple would pass the far margin.
      for (int n = 0; n < 6 && from + L <= B - M; ++n, from += step) staple(from, from + L);
      break;
    }
    case 6:
      for (int32_t offset : {2 * p, p, 0}) {
        // Three dotted grey lines, at the staple line and p and 2p towards the page edge.
        const int32_t at = far ? line + offset : line - offset;
        if (alongLeft) {
          Line(dc, at, A + M - p, at, B - M + p, p, kDottedGrey, PS_DOT);
        } else {
          Line(dc, A + M - p, at, B - M + p, at, p, kDottedGrey, PS_DOT);
        }
      }
      break;
    default:
      break;
  }
}
