/*
 * Draws one row per side and writes it as a PNG: the model's side as a plan first, then each
 * printed job's rendered side halved, in that job's column. Write takes the row count from the
 * longest side list, model's or any job's, capped at kMostSides. A side one list lacks becomes a
 * 1x1 mid-gray cell. Each row is as tall as its tallest cell. Cells are cropped to a fixed column
 * and row, and the gaps show the background gray 200.
 */
#include "support/hostjudge/SideBySidePicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

#include "support/hostjudge/PngChunks.h"

namespace qvtest {

namespace {

// Every side is drawn at this resolution, the rendered ones halved.
constexpr int kDpi = 50;
constexpr int kGap = 12;
// Rows past this many are dropped from the picture.
constexpr size_t kMostSides = 16;

// Digits of 3 x 5 dots, a row a number from the top.
constexpr uint16_t kDigits[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};

void Line(GrayRaster& r, double x0, double y0, double x1, double y1, uint8_t v) {
  // One step per pixel along the longer axis, so the line has no gaps: from (0, 0) to (10, 3)
  // takes 11 steps and sets 12 pixels.
  const int steps = static_cast<int>(std::max(std::abs(x1 - x0), std::abs(y1 - y0))) + 1;
  for (int i = 0; i <= steps; ++i)
    r.Set(static_cast<int>(x0 + (x1 - x0) * i / steps), static_cast<int>(y0 + (y1 - y0) * i / steps), v);
}

void Number(GrayRaster& r, int value, int x, int y, int dot) {
  const std::string text = std::to_string(value);
  for (size_t i = 0; i < text.size(); ++i) {
    // Bit 14 is the top-left dot, and each later dot is one bit lower, row by row. Digits sit 4
    // dots apart: 3 dots wide plus a gap.
    const uint16_t bits = kDigits[text[i] - '0'];
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if ((bits >> (14 - row * 3 - col)) & 1)
          for (int dy = 0; dy < dot; ++dy)
            for (int dx = 0; dx < dot; ++dx) r.Set(x + static_cast<int>(i) * 4 * dot + col * dot + dx, y + row * dot + dy, 0);
  }
}

GrayRaster Plan(const ModelSide& side) {
  const double k = kDpi / 72.0;
  GrayRaster r(static_cast<int>(side.width * k), static_cast<int>(side.height * k), 255);
  for (const ModelPage& p : side.pages) {
    const QuarterPoint c[4] = {p.map.Apply(0, 0), p.map.Apply(p.width, 0), p.map.Apply(p.width, p.height),
                               p.map.Apply(0, p.height)};
    // The outline joins the page's four corners, mapped onto the side, in light gray, so a turned
    // page shows as turned.
    for (int i = 0; i < 4; ++i) Line(r, c[i].x * k, c[i].y * k, c[(i + 1) % 4].x * k, c[(i + 1) % 4].y * k, 150);
    const double a = PageMark::kAnchor;
    const QuarterPoint q[4] = {p.map.Apply(PageMark::kX, PageMark::kY), p.map.Apply(PageMark::kX + a, PageMark::kY),
                               p.map.Apply(PageMark::kX + a, PageMark::kY + a), p.map.Apply(PageMark::kX, PageMark::kY + a)};
    // The anchor square is mapped corner by corner and filled by its bounding box, whichever
    // quarter turn the map applies.
    const double left = std::min({q[0].x, q[1].x, q[2].x, q[3].x}) * k, right = std::max({q[0].x, q[1].x, q[2].x, q[3].x}) * k;
    const double top = std::min({q[0].y, q[1].y, q[2].y, q[3].y}) * k, bottom = std::max({q[0].y, q[1].y, q[2].y, q[3].y}) * k;
    for (int y = static_cast<int>(top); y <= static_cast<int>(bottom); ++y)
      for (int x = static_cast<int>(left); x <= static_cast<int>(right); ++x) r.Set(x, y, 0);
    // The arrow runs from the middle of the anchor's far edge along the page's x axis, so it shows
    // the page's turn.
    const QuarterPoint from = p.map.Apply(PageMark::kX + a, PageMark::kY + a / 2);
    const QuarterPoint to = p.map.Apply(PageMark::kArrowX + PageMark::kArrowLength, PageMark::kY + a / 2);
    Line(r, from.x * k, from.y * k, to.x * k, to.y * k, 0);
    const QuarterPoint label = p.map.Apply(PageMark::kX, PageMark::kClearBelow);
    // The digit dots shrink with the page's scale but never below one pixel.
    Number(r, p.number, static_cast<int>(label.x * k) + 2, static_cast<int>(label.y * k) + 2,
           std::max(1, static_cast<int>(3 * p.map.scale)));
  }
  return r;
}

GrayRaster Halved(const GrayRaster& side) {
  GrayRaster r(side.width / 2, side.height / 2, 255);
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x)
      r.pixels[static_cast<size_t>(y) * r.width + x] = static_cast<uint8_t>(
          std::min({side.At(2 * x, 2 * y), side.At(2 * x + 1, 2 * y), side.At(2 * x, 2 * y + 1), side.At(2 * x + 1, 2 * y + 1)}));
  return r;
}

bool WritePng(const GrayRaster& r, const std::string& path) {
  std::string png("\x89PNG\r\n\x1a\n", 8), header;
  PngPut32(header, static_cast<uint32_t>(r.width));
  PngPut32(header, static_cast<uint32_t>(r.height));
  // IHDR: bit depth 8, colour type 0 (gray), default compression and filter, no interlace.
  header += std::string("\x08\x00\x00\x00\x00", 5);
  PngChunk(png, "IHDR", header);
  std::string rows;
  rows.reserve(static_cast<size_t>(r.width + 1) * r.height);
  for (int y = 0; y < r.height; ++y) {
    // Each scanline starts with filter type 0, so the rows go in unfiltered.
    rows.push_back('\0');
    rows.append(reinterpret_cast<const char*>(r.pixels.data()) + static_cast<size_t>(y) * r.width, static_cast<size_t>(r.width));
  }
  PngDataAndEnd(png, rows);
  std::ofstream out(path, std::ios::binary);
  out << png;
  return static_cast<bool>(out);
}

}  // namespace

bool SideBySidePicture::Write(const ModelJob& model, const JudgeVerdict& verdict, const std::string& path) {
  size_t rows = model.sides.size();
  for (const PrintedJob& job : verdict.jobs) rows = std::max(rows, job.sides.size());
  rows = std::min(rows, kMostSides);
  // Each column as wide as its widest side (portrait Legal at most).
  const int column = static_cast<int>(8.5 * kDpi) + kGap, row = static_cast<int>(14 * kDpi) + kGap;
  std::vector<std::vector<GrayRaster>> cells(rows);
  int tallest = 0;
  for (size_t i = 0; i < rows; ++i) {
    cells[i].push_back(i < model.sides.size() ? Plan(model.sides[i]) : GrayRaster(1, 1, 128));
    for (const PrintedJob& job : verdict.jobs)
      cells[i].push_back(i < job.sides.size() ? Halved(job.sides[i]) : GrayRaster(1, 1, 128));
    int h = 0;
    for (const GrayRaster& c : cells[i]) h = std::max(h, c.height);
    // The running height uses the same per-row height, capped at row, as the placing loop below,
    // so every row fits the picture.
    tallest += std::min(h, row) + kGap;
  }
  // One column for the model plus one per job.
  GrayRaster picture(column * static_cast<int>(1 + verdict.jobs.size()), std::max(tallest, 1), 200);
  int y = 0;
  for (size_t i = 0; i < rows; ++i) {
    int h = 0;
    for (size_t c = 0; c < cells[i].size(); ++c) {
      const GrayRaster& cell = cells[i][c];
      for (int yy = 0; yy < cell.height && yy < row; ++yy)
        for (int xx = 0; xx < cell.width && xx < column - kGap; ++xx)
          picture.Set(static_cast<int>(c) * column + xx, y + yy, static_cast<uint8_t>(cell.At(xx, yy)));
      h = std::max(h, std::min(cell.height, row));
    }
    y += h + kGap;
  }
  return WritePng(picture, path);
}

}  // namespace qvtest
