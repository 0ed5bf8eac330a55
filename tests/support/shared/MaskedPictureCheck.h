// Checks a bitmap drawn through its mask into a dialog's picture: where the
// mask is black the picture must show the bitmap's own pixel, where it is
// white the background the control had.
#pragma once

#include <cstddef>

#include "w32test/Testing.h"
#include "win32/DialogResource.h"
#include "win32/Window.h"

namespace qvtest {

struct MaskedPictureSeen {
  int opaque = 0;   // black pixels of the mask
  int shown = 0;    // of those, pixels showing the bitmap's colour
  int through = 0;  // white pixels of the mask showing the background
  int total = 0;    // pixels of the bitmap
};

// Compares the area of the picture at (left, top) with the bitmap and its
// mask, both of the same size.
inline MaskedPictureSeen SeeMaskedPicture(const w32test::Picture& seen, int left, int top,
                                          const IMAGE_RESOURCE_BITMAP& bitmap, const IMAGE_RESOURCE_BITMAP& mask,
                                          COLORREF background) {
  MaskedPictureSeen result;
  if (mask.width != bitmap.width || mask.height != bitmap.height || left < 0 || top < 0 ||
      left + bitmap.width > seen.width || top + bitmap.height > seen.height) {
    return result;
  }
  result.total = bitmap.width * bitmap.height;
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      const size_t at = static_cast<size_t>(y) * bitmap.width + x;
      const COLORREF pixel = seen.pixels[static_cast<size_t>(top + y) * seen.width + left + x];
      if (mask.pixels[at] == RGB(0, 0, 0)) {
        ++result.opaque;
        result.shown += pixel == bitmap.pixels[at] ? 1 : 0;
      } else {
        result.through += pixel == background ? 1 : 0;
      }
    }
  }
  return result;
}

// Where the control's client area starts in the dialog's picture, and its
// size.
inline void ControlArea(HWND dialog, int id, POINT* origin, RECT* client) {
  HWND control = GetDlgItem(dialog, id);
  *origin = POINT{0, 0};
  *client = RECT{0, 0, 0, 0};
  if (control == nullptr) return;
  GetClientRect(control, client);
  RECT frame{};
  GetWindowRect(control, &frame);
  *origin = POINT{frame.left, frame.top};
  ScreenToClient(dialog, origin);
}

}  // namespace qvtest
