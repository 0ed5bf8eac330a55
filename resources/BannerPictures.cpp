#include "resources/BannerPictures.h"

#include <cmath>
#include <vector>

namespace {

constexpr UINT kBannerId = 11253;
constexpr UINT kBannerMaskId = 11254;
constexpr COLORREF kBannerOutside = RGB(255, 0, 255);
constexpr COLORREF kBannerSheet = RGB(255, 255, 255);
constexpr COLORREF kBannerSheetEdge = RGB(20, 34, 60);
constexpr COLORREF kBannerStroke = RGB(150, 150, 150);
constexpr int kBannerTop = 2;
constexpr int kBannerBottom = 17;  // inclusive

// Whether (x, y) lies inside the band: a bar between kBannerTop and
// kBannerBottom whose ends are half circles.
bool InsideBand(int x, int y) {
  if (y < kBannerTop || y > kBannerBottom) return false;
  const double radius = (kBannerBottom - kBannerTop + 1) / 2.0;
  const double centreY = kBannerTop + radius - 0.5;
  double centreX = -1;
  if (x < radius) centreX = radius - 0.5;
  if (x > kBannerPictureWidth - 1 - radius) centreX = kBannerPictureWidth - radius - 0.5;
  if (centreX < 0) return true;
  const double dx = x - centreX;
  const double dy = y - centreY;
  return dx * dx + dy * dy <= radius * radius;
}

// The band's colour at column x: deep blue at the left to light blue at the
// right.
COLORREF BandColour(int x) {
  const int span = kBannerPictureWidth - 1;
  auto mix = [&](int from, int to) { return from + (to - from) * x / span; };
  return RGB(mix(24, 150), mix(62, 190), mix(118, 230));
}

COLORREF Lighter(COLORREF colour) {
  auto up = [](int c) { return c + (255 - c) / 2; };
  return RGB(up(GetRValue(colour)), up(GetGValue(colour)), up(GetBValue(colour)));
}

struct BannerPictureStore {
  std::vector<COLORREF> banner;
  std::vector<COLORREF> mask;
  IMAGE_RESOURCE_BITMAP entries[2];
};

void PaintBanner(BannerPictureStore* p) {
  const int w = kBannerPictureWidth;
  const int h = kBannerPictureHeight;
  p->banner.assign(static_cast<size_t>(w) * h, kBannerOutside);
  p->mask.assign(static_cast<size_t>(w) * h, RGB(255, 255, 255));
  auto put = [&](int x, int y, COLORREF colour) {
    if (x >= 0 && y >= 0 && x < w && y < h && InsideBand(x, y)) p->banner[static_cast<size_t>(y) * w + x] = colour;
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!InsideBand(x, y)) continue;
      p->banner[static_cast<size_t>(y) * w + x] = BandColour(x);
      p->mask[static_cast<size_t>(y) * w + x] = RGB(0, 0, 0);
    }
  }
  // A gentle wave across the band, right of the sheets.
  for (int x = 56; x < w - 10; ++x) {
    const int y = 10 + static_cast<int>(std::lround(3.0 * std::sin(x / 18.0)));
    put(x, y, Lighter(BandColour(x)));
  }
  // Three sheets standing on one line, each larger than the one before.
  const int bottom = 15;
  const int sheets[3][3] = {{12, 6, 8}, {22, 8, 10}, {34, 9, 12}};  // left, width, height
  for (const auto& sheet : sheets) {
    const int left = sheet[0];
    const int right = left + sheet[1] - 1;
    const int top = bottom - sheet[2] + 1;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x)
        put(x, y, (x == left || x == right || y == top || y == bottom) ? kBannerSheetEdge : kBannerSheet);
  }
  // The largest sheet carries a diagonal stroke, rising to the right.
  for (int i = 0; i < 7; ++i) put(36 + i, 13 - i, kBannerStroke);
}

const BannerPictureStore& AllBannerPictures() {
  static const BannerPictureStore* store = [] {
    auto* p = new BannerPictureStore;
    PaintBanner(p);
    p->entries[0] = IMAGE_RESOURCE_BITMAP{kBannerId, kBannerPictureWidth, kBannerPictureHeight, p->banner.data()};
    p->entries[1] = IMAGE_RESOURCE_BITMAP{kBannerMaskId, kBannerPictureWidth, kBannerPictureHeight, p->mask.data()};
    return p;
  }();
  return *store;
}

}  // namespace

const IMAGE_RESOURCE_BITMAP* BannerPictureEntries(size_t* count) {
  const BannerPictureStore& p = AllBannerPictures();
  if (count != nullptr) *count = 2;
  return p.entries;
}
