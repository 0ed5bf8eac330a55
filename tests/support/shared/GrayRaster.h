// A rendered side as the print judge reads it: one gray byte a pixel, 0
// black, turned upright (a language that turns its page device for a
// landscape page renders it wider than high; turned a quarter so that the
// page's top left corner comes to the sheet's bottom left, as the PCL
// languages render the same page, every language's side is read alike).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/shared/PclInterpreter.h"

namespace qvtest {

struct GrayRaster {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  GrayRaster() = default;
  GrayRaster(int w, int h, uint8_t fill = 255) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}

  static GrayRaster From(const GrayPage& page) {
    GrayRaster r(page.width, page.height);
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x) r.pixels[static_cast<size_t>(y) * page.width + x] = static_cast<uint8_t>(page.At(x, y));
    return r;
  }

  int At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 255;
    return pixels[static_cast<size_t>(y) * width + x];
  }
  bool Dark(int x, int y) const { return At(x, y) < 128; }
  void Set(int x, int y, uint8_t v) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = v;
  }

  // The side as fed: a raster wider than high turned a quarter
  // counterclockwise (its top right corner becomes the top left).
  GrayRaster Upright() const {
    if (width <= height) return *this;
    GrayRaster r(height, width);
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x) r.pixels[static_cast<size_t>(y) * r.width + x] = static_cast<uint8_t>(At(width - 1 - y, x));
    return r;
  }
};

// One 8-connected patch of dark pixels: its box (inclusive) and centre.
struct InkBlob {
  int left = 0, top = 0, right = -1, bottom = -1;
  int pixels = 0;
  int darkest = 255;  // the lowest gray of its pixels
  double cx = 0, cy = 0;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

// The dark patches inside the box [left, right) x [top, bottom) of the
// raster (pixels darker than `darkBelow`); a patch larger than `largest`
// pixels is still walked (so that its pixels are not found again) but
// left out of the answer.
inline std::vector<InkBlob> FindInkBlobs(const GrayRaster& raster, int left, int top, int right, int bottom,
                                         int largest = 1 << 30, int darkBelow = 128) {
  left = std::max(left, 0), top = std::max(top, 0);
  right = std::min(right, raster.width), bottom = std::min(bottom, raster.height);
  std::vector<InkBlob> blobs;
  if (right <= left || bottom <= top) return blobs;
  const int w = right - left;
  std::vector<uint8_t> seen(static_cast<size_t>(w) * (bottom - top), 0);
  std::vector<std::pair<int, int>> stack;
  // The box lies inside the raster: its pixels are read straight from the
  // rows (a judge reads every pixel of every side this way).
  const uint8_t* const pixels = raster.pixels.data();
  const size_t stride = static_cast<size_t>(raster.width);
  const auto gray = [pixels, stride](int x, int y) { return static_cast<int>(pixels[static_cast<size_t>(y) * stride + x]); };
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      if (gray(x, y) >= darkBelow || seen[static_cast<size_t>(y - top) * w + (x - left)]) continue;
      InkBlob blob;
      blob.left = blob.right = x;
      blob.top = blob.bottom = y;
      double sx = 0, sy = 0;
      stack.assign(1, {x, y});
      seen[static_cast<size_t>(y - top) * w + (x - left)] = 1;
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        ++blob.pixels;
        blob.darkest = std::min(blob.darkest, gray(px, py));
        sx += px, sy += py;
        blob.left = std::min(blob.left, px), blob.right = std::max(blob.right, px);
        blob.top = std::min(blob.top, py), blob.bottom = std::max(blob.bottom, py);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = px + dx, ny = py + dy;
            if (nx < left || nx >= right || ny < top || ny >= bottom || gray(nx, ny) >= darkBelow) continue;
            uint8_t& mark = seen[static_cast<size_t>(ny - top) * w + (nx - left)];
            if (mark == 0) {
              mark = 1;
              stack.emplace_back(nx, ny);
            }
          }
      }
      blob.cx = sx / blob.pixels;
      blob.cy = sy / blob.pixels;
      if (blob.pixels <= largest) blobs.push_back(blob);
    }
  return blobs;
}

}  // namespace qvtest
