#include "resources/BannerPictures.h"

#include <cmath>

#include "resources/MaskedPicture.h"
#include "resources/PictureIds.h"

namespace {

constexpr COLORREF kBannerOutside = RGB(255, 0, 255);
constexpr COLORREF kBannerSheet = RGB(255, 255, 255);
constexpr COLORREF kBannerSheetEdge = RGB(20, 34, 60);
constexpr COLORREF kBannerStroke = RGB(150, 150, 150);
constexpr int kBannerTop = 2;
constexpr int kBannerBottom = 17;  // inclusive

// The band's colour at column x: deep blue at the left to light blue at the
// right.
COLORREF BandColour(int x) {
  const int span = kBannerPictureWidth - 1;
  auto mix = [&](int from, int to) { return from + (to - from) * x / span; };
  return RGB(mix(24, 150), mix(62, 190), mix(118, 230));
}

struct BannerPictureStore {
  MaskedPicture banner{kBannerPictureWidth, kBannerPictureHeight, kBannerOutside};
  IMAGE_RESOURCE_BITMAP entries[2];
};

void PaintBanner(MaskedPicture* p) {
  const int w = kBannerPictureWidth;
  const int h = kBannerPictureHeight;
  // The band: a bar between kBannerTop and kBannerBottom whose ends are half
  // circles.
  const double radius = (kBannerBottom - kBannerTop + 1) / 2.0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (InRoundedRect(x, y, 0, kBannerTop, w - 1, kBannerBottom, radius)) p->Paint(x, y, BandColour(x));
    }
  }
  // A gentle wave across the band, right of the sheets.
  for (int x = 56; x < w - 10; ++x) {
    const int y = 10 + static_cast<int>(std::lround(3.0 * std::sin(x / 18.0)));
    p->Retouch(x, y, LighterColour(BandColour(x)));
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
        p->Retouch(x, y, (x == left || x == right || y == top || y == bottom) ? kBannerSheetEdge : kBannerSheet);
  }
  // The largest sheet carries a diagonal stroke, rising to the right.
  for (int i = 0; i < 7; ++i) p->Retouch(36 + i, 13 - i, kBannerStroke);
}

const BannerPictureStore& AllBannerPictures() {
  static const BannerPictureStore* store = [] {
    auto* p = new BannerPictureStore;
    PaintBanner(&p->banner);
    p->entries[0] = p->banner.PictureEntry(PictureIds::kBanner);
    p->entries[1] = p->banner.MaskEntry(PictureIds::kBannerMask);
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
