/*
 * Paints the four 16 × 16 binding pictures on first use. Each is an outlined sheet with a bar
 * along the bound edge and an arrow. They are kept, together with their bitmap entries, in a store
 * that is never freed. The entries follow the order of kBindingPictures.
 */
#include "resources/PreviewPictures.h"

#include <iterator>
#include <vector>

#include "resources/PictureIds.h"

namespace {

constexpr COLORREF kBindingBackground = RGB(255, 0, 255);
constexpr COLORREF kBindingOutline = RGB(40, 40, 40);
constexpr COLORREF kBindingPaper = RGB(255, 255, 255);
constexpr COLORREF kBindingEdge = RGB(0, 0, 160);

// Which edge the binding bar runs along and where the turning arrow points.
struct BindingPicture {
  UINT id;
  bool top;    // bound at the top, else on the side
  bool right;  // pages read right to left
};

// Keep this table in ascending id order, because the entries are built in table order.
const BindingPicture kBindingPictures[] = {
    {PictureIds::kBindSide, false, false},
    {PictureIds::kBindTop, true, false},
    {PictureIds::kBindSideRight, false, true},
    {PictureIds::kBindTopRight, true, true},
};

std::vector<COLORREF> PaintBinding(const BindingPicture& picture) {
  const int n = kPreviewPictureSize;
  // No fill reaches columns 0 or 1, so the top-left pixel always keeps kBindingBackground, the
  // colour the preview leaves out.
  std::vector<COLORREF> pixels(static_cast<size_t>(n) * n, kBindingBackground);
  auto fill = [&](int x1, int y1, int x2, int y2, COLORREF colour) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) pixels[static_cast<size_t>(y) * n + x] = colour;
  };
  // A sheet with its outline.
  fill(2, 1, 13, 14, kBindingOutline);
  fill(3, 2, 12, 13, kBindingPaper);
  // The bound edge as a bar.
  if (picture.top) {
    fill(2, 1, 13, 3, kBindingEdge);
  } else if (picture.right) {
    fill(11, 1, 13, 14, kBindingEdge);
  } else {
    fill(2, 1, 4, 14, kBindingEdge);
  }
  // An arrow across the sheet in the direction the pages turn.
  if (picture.top) {
    // The head comes to a point at row 6 and widens to six pixels at row 8, so the arrow points up
    // at the bar. right moves the arrow's stem from x = 6 to x = 9.
    const int x = picture.right ? 9 : 6;
    fill(x, 6, x + 1, 12, kBindingOutline);
    fill(x - 1, 7, x + 2, 7, kBindingOutline);
    fill(x - 2, 8, x + 3, 8, kBindingOutline);
  } else {
    // Left to right, column 7 spans rows 6–9 and column 8 spans rows 5–10, so the point faces the
    // bar at x 2–4. Right to left, columns 8 and 7 mirror this, and the point faces the bar at x
    // 11–13.
    const int tip = picture.right ? 9 : 6;
    const int step = picture.right ? -1 : 1;
    fill(6, 7, 9, 8, kBindingOutline);
    fill(tip + step, 6, tip + step, 9, kBindingOutline);
    fill(tip + 2 * step, 5, tip + 2 * step, 10, kBindingOutline);
  }
  return pixels;
}

struct PreviewPictureStore {
  std::vector<std::vector<COLORREF>> pixels;
  std::vector<IMAGE_RESOURCE_BITMAP> entries;
};

const PreviewPictureStore& AllPreviewPictures() {
  // The lambda runs once, because a function-local static is initialised only once even across
  // threads. The store is never deleted, so pointers into it stay valid until the program ends.
  static const PreviewPictureStore* store = [] {
    auto* p = new PreviewPictureStore;
    for (const BindingPicture& picture : kBindingPictures) p->pixels.push_back(PaintBinding(picture));
    // Entries are made only after every picture has been pushed, so each data() pointer comes from
    // the vector that stays in the store.
    for (size_t i = 0; i < std::size(kBindingPictures); ++i)
      p->entries.push_back(IMAGE_RESOURCE_BITMAP{kBindingPictures[i].id, kPreviewPictureSize, kPreviewPictureSize,
                                                 p->pixels[i].data()});
    return p;
  }();
  return *store;
}

}  // namespace

const IMAGE_RESOURCE_BITMAP* PreviewPictureEntries(size_t* count) {
  const PreviewPictureStore& p = AllPreviewPictures();
  // count may be null when only the array is wanted.
  if (count != nullptr) *count = p.entries.size();
  return p.entries.data();
}
