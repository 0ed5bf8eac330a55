// The page-description reader of `qvhost print`: each drawing call becomes
// the graphics object it names, with its pen, brush and clip in its bundle,
// in device dots at the job's resolution; pages, text runs and PNG images;
// faults name their line; sizes, counts and images are bounded. The PNG
// files are made here from the format's definition with zlib, not by the
// host's own writer.
#include "host/PageDescription.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/GBrush.h"
#include "graphics/GClip.h"
#include "graphics/GColor.h"
#include "graphics/GPaint.h"
#include "graphics/GPathGraphic.h"
#include "graphics/GTextString.h"
#include "graphics/GTextStringGraphic.h"
#include "graphics/GPen.h"
#include "graphics/GRasterGraphic.h"
#include "graphics/GShapeGraphic.h"
#include "graphics/GByteBuffer.h"
#include "graphics/GTTFontReader.h"
#include "host/HostFaces.h"
#include "host/PngFile.h"
#include "host/PngRows.h"
#include "graphics/GBitmapImp.h"
#include "model/GGraphicBundle.h"
#include "printpath/GPrinter.h"
#include "support/hostjudge/DamagedFontFile.h"
#include "support/shared/Judge.h"
#include "support/shared/RecordingPeripheral.h"

namespace {

using qvhost::DescribedPage;
using qvhost::PageDescriptionOptions;

// ---- PNG files from the format's definition ----

void PutBigEndian32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBigEndian32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  PutBigEndian32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                  static_cast<uInt>(body.size()))));
}

// A PNG of the colour type and depth whose filtered scanlines (filter
// byte 0 and the row) are given; plte is the palette, if any.
std::string MakePng(uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType, const std::string& rows,
                    const std::string& plte = std::string()) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  PutBigEndian32(header, width);
  PutBigEndian32(header, height);
  header += static_cast<char>(depth);
  header += static_cast<char>(colourType);
  header += std::string(3, '\0');
  PutChunk(png, "IHDR", header);
  if (!plte.empty()) PutChunk(png, "PLTE", plte);
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
           static_cast<uLong>(rows.size()));
  packed.resize(size);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", std::string());
  return png;
}

// 2 x 2 pixels, red, green / blue, white.
std::string RgbPng() {
  return MakePng(2, 2, 8, 2,
                 std::string("\0\xff\0\0\0\xff\0", 7) + std::string("\0\0\0\xff\xff\xff\xff", 7));
}

std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "qv_pages_" + std::to_string(getpid()) + "_" + name;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// ---- Describing what was read ----

std::string ColourText(GPaint* given) {
  auto* paint = dynamic_cast<GColorPaint*>(given);
  auto* colour = paint != nullptr ? dynamic_cast<GRGBColor*>(paint->GetColor()) : nullptr;
  if (colour == nullptr) return "?";
  return std::to_string(colour->GetRed()) + "," + std::to_string(colour->GetGreen()) + "," +
         std::to_string(colour->GetBlue());
}

std::string RectText(const GRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The points, after the start point for a run of curves.
std::string PointsText(const GShapeGraphic& shape, bool withStart) {
  std::string text;
  if (withStart) text = std::to_string(shape.GetStartPoint().x) + "," + std::to_string(shape.GetStartPoint().y);
  for (uint32_t i = 0; i < shape.GetPointCount(); ++i)
    text += (text.empty() ? "" : " ") + std::to_string(shape.GetPoint(i)->x) + "," +
            std::to_string(shape.GetPoint(i)->y);
  return text;
}

// The graphic state a graphic carries: pen, brush and clip.
std::string StateText(GGraphic& graphic) {
  auto* bundle = dynamic_cast<GGraphicBundle*>(graphic.GetSettings());
  if (bundle == nullptr) return "no bundle";
  std::string text;
  GAttribute* pen = bundle->GetPen();
  if (pen != nullptr && pen->ClassId() == GNoPenClassId)
    text += "pen none";
  else if (auto* p = dynamic_cast<GPen*>(pen))
    text += "pen " + std::to_string(p->GetWidth()) + " " + ColourText(p->GetPaint());
  else
    text += "pen ?";
  GAttribute* brush = bundle->GetBrush();
  if (brush != nullptr && brush->ClassId() == GNoBrushClassId)
    text += "; brush none";
  else if (auto* b = dynamic_cast<GBrush*>(brush))
    text += "; brush " + ColourText(b->GetPaint());
  else
    text += "; brush ?";
  GAttribute* clip = bundle->GetClip();
  if (clip != nullptr && clip->ClassId() == GClipToPageClassId) {
    text += "; clip page";
  } else if (auto* c = dynamic_cast<GClipToSingleRectangle*>(clip)) {
    GRect r;
    c->GetBounds(r);
    text += "; clip " + RectText(r);
  } else {
    text += "; clip ?";
  }
  return text;
}

std::string GraphicText(const GCountedPtr& handle) {
  auto* graphic = dynamic_cast<GGraphic*>(handle.Pointee());
  if (graphic == nullptr) return "not a graphic";
  if (auto* r = dynamic_cast<GRectangleGraphic*>(graphic)) return "rectangle " + RectText(r->GetBounds());
  if (auto* p = dynamic_cast<GPolygonGraphic*>(graphic)) return "polygon " + PointsText(*p, false);
  if (auto* b = dynamic_cast<GPolyBezierGraphic*>(graphic)) return "bezier " + PointsText(*b, true);
  if (auto* path = dynamic_cast<GPathGraphic*>(graphic)) {
    std::string text = path->IsClosed() != 0 ? "closed path" : "open path";
    for (size_t i = 0; i < path->MemberCount(); ++i) {
      auto* piece = dynamic_cast<GPolyBezierGraphic*>(path->MemberAt(i));
      text += piece != nullptr ? " [" + PointsText(*piece, true) + "]" : " [?]";
    }
    return text;
  }
  if (auto* raster = dynamic_cast<GRasterGraphic*>(graphic)) {
    GRect source, destination;
    raster->GetSourceRect(source);
    raster->GetDestRect(destination);
    return "image " + RectText(source) + " to " + RectText(destination);
  }
  if (auto* run = dynamic_cast<GTextStringGraphic*>(graphic)) {
    std::string text = "text at " + std::to_string(run->GetOrigin().x) + "," + std::to_string(run->GetOrigin().y) + " ";
    GTextString* codes = run->GetText();
    if (codes == nullptr) return text + "without characters";
    for (uint32_t i = 0; i < codes->GetLength(); ++i) {
      const uint16_t c = codes->GetChar(i);
      text += c < 0x80 ? std::string(1, static_cast<char>(c)) : "<" + std::to_string(c) + ">";
    }
    text += " steps";
    if (GTextEscapements* steps = run->GetEscapements())
      for (uint32_t i = 0; i < steps->GetCount(); ++i) text += " " + std::to_string(steps->GetX(i));
    return text;
  }
  return "?";
}

std::vector<DescribedPage> Parse(const std::string& text, int32_t x = 600, int32_t y = 600, bool faces = true) {
  PageDescriptionOptions options;
  options.xResolution = x;
  options.yResolution = y;
  options.faces = faces;
  std::vector<DescribedPage> pages;
  std::string error;
  EXPECT_TRUE(qvhost::ParsePageDescription(text, options, pages, error)) << error;
  EXPECT_EQ(error, "");
  return pages;
}

std::string ParseError(const std::string& text, const std::string& base = std::string()) {
  PageDescriptionOptions options;
  options.baseDirectory = base;
  std::vector<DescribedPage> pages(2);
  std::string error;
  EXPECT_FALSE(qvhost::ParsePageDescription(text, options, pages, error)) << text.substr(0, 80);
  EXPECT_TRUE(pages.empty());
  // The check that goes before printing finds the same fault on the same
  // line, without making the graphics.
  options.checkOnly = true;
  std::string checked;
  EXPECT_FALSE(qvhost::ReadPageDescription(text, options, qvhost::PageSink(), checked));
  EXPECT_EQ(checked, error);
  return error;
}

// ---- Drawing calls ----

TEST(PageDescriptionTest, EachCallBecomesItsGraphicInDotsWithItsState) {
  // At 600 dpi a point is 600 / 72 dots: 72 points are 600 dots.
  struct Case {
    const char* lines;
    const char* graphic;
    const char* state;
  } cases[] = {
      {"rectangle 72 144 36 7.2", "rectangle 600,1200,900,1260", "pen 8 0,0,0; brush none; clip page"},
      {"colour 255 0 0\npen 3.6\nrectangle 0 0 72 72", "rectangle 0,0,600,600",
       "pen 30 255,0,0; brush none; clip page"},
      {"colour 1 2 3\nbrush solid\ncolour 4 5 6\npen none\nrectangle 0 0 1 1", "rectangle 0,0,8,8",
       "pen none; brush 1,2,3; clip page"},
      {"clip 0 0 72 36\nrectangle -7.2 0 720 720", "rectangle -60,0,5940,6000",
       "pen 8 0,0,0; brush none; clip 0,0,600,300"},
      {"clip 0 0 72 36\nclip none\nbrush solid\nrectangle 0 0 1 1", "rectangle 0,0,8,8",
       "pen 8 0,0,0; brush 0,0,0; clip page"},
      {"polygon 0 0 72 0 72 72", "polygon 0,0 600,0 600,600 0,0", "pen 8 0,0,0; brush none; clip page"},
      // A polyline's lines are curves with their control points on the
      // ends; lines and curves are never filled.
      {"brush solid\npolyline 0 0 72 0 72 72", "open path [0,0 0,0 600,0 600,0 600,0 600,600 600,600]",
       "pen 8 0,0,0; brush none; clip page"},
      {"brush solid\nbezier 0 0 7.2 0 7.2 7.2 0 7.2", "bezier 0,0 60,0 60,60 0,60",
       "pen 8 0,0,0; brush none; clip page"},
      {"brush solid\nellipse 0 0 72 36",
       "closed path [600,150 600,233 466,300 300,300 134,300 0,233 0,150 0,67 134,0 300,0 466,0 600,67 600,150]",
       "pen 8 0,0,0; brush 0,0,0; clip page"},
      {"# a comment\n\n   \t\nRECTANGLE 0 0 1 1\r\n", "rectangle 0,0,8,8", "pen 8 0,0,0; brush none; clip page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const std::vector<DescribedPage> pages = Parse(c.lines);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].graphics.size(), 1u);
    EXPECT_EQ(GraphicText(pages[0].graphics[0]), c.graphic);
    auto* graphic = dynamic_cast<GGraphic*>(pages[0].graphics[0].Pointee());
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(StateText(*graphic), c.state);
  }
}

TEST(PageDescriptionTest, UnitsFollowTheResolutionOfEachAxis) {
  struct Case {
    int32_t x, y;
    const char* graphic;
  } cases[] = {
      {600, 600, "rectangle 600,1200,1200,2400"},
      {300, 300, "rectangle 300,600,600,1200"},
      {1200, 600, "rectangle 1200,1200,2400,2400"},
      {72, 72, "rectangle 72,144,144,288"},
  };
  for (const Case& c : cases) {
    const std::vector<DescribedPage> pages = Parse("rectangle 72 144 72 144", c.x, c.y);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].graphics.size(), 1u);
    EXPECT_EQ(GraphicText(pages[0].graphics[0]), c.graphic) << c.x << " x " << c.y;
  }
}

TEST(PageDescriptionTest, PagesTextsAndDrawingOrder) {
  const std::vector<DescribedPage> pages = Parse(
      "rectangle 0 0 1 1\n"
      "text 72 36 Arial 12 Hello, world  # not a comment\n"
      "page A4 landscape\n"
      "text 0 0 \"Times New Roman\" 10.5 \xc3\xa9t\xc3\xa9\n"
      "polygon 0 0 1 0 1 1\n"
      "rectangle 0 0 2 2\n"
      "page\n"
      "page portrait Legal\n",
      600, 600, false);
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(pages[0].paper, "");
  EXPECT_EQ(pages[0].orientation, 0);
  ASSERT_EQ(pages[0].texts.size(), 1u);
  EXPECT_EQ(pages[0].texts[0].x, 600);
  EXPECT_EQ(pages[0].texts[0].y, 300);
  EXPECT_EQ(pages[0].texts[0].font, "Arial");
  EXPECT_EQ(pages[0].texts[0].points, 12);
  EXPECT_EQ(pages[0].texts[0].utf8, "Hello, world  # not a comment");

  EXPECT_EQ(pages[1].paper, "A4");
  EXPECT_EQ(pages[1].orientation, 2);
  ASSERT_EQ(pages[1].texts.size(), 1u);
  EXPECT_EQ(pages[1].texts[0].font, "Times New Roman");
  EXPECT_EQ(pages[1].texts[0].points, 10.5);
  EXPECT_EQ(pages[1].texts[0].utf8, "\xc3\xa9t\xc3\xa9");
  // Each text run is also a text graphic, in drawing order between the
  // other graphics: its UTF-16 codes from the run's position on; without
  // faces, one advance of 0.6 of the size per character (10.5 points at 600 dpi: 52.5
  // dots, rounded per character).
  ASSERT_EQ(pages[1].graphics.size(), 3u);
  EXPECT_EQ(GraphicText(pages[1].graphics[0]), "text at 0,0 <233>t<233> steps 53 52 0");
  EXPECT_EQ(GraphicText(pages[1].graphics[1]).substr(0, 7), "polygon");
  EXPECT_EQ(GraphicText(pages[1].graphics[2]), "rectangle 0,0,17,17");
  ASSERT_EQ(pages[0].graphics.size(), 2u);
  EXPECT_EQ(GraphicText(pages[0].graphics[1]).substr(0, 24), "text at 600,300 Hello, w");

  EXPECT_TRUE(pages[2].graphics.empty());
  EXPECT_EQ(pages[3].paper, "Legal");
  EXPECT_EQ(pages[3].orientation, 1);

  // Nothing at all is one empty page of the job's paper.
  for (const char* empty : {"", "# nothing\n\n"}) {
    const std::vector<DescribedPage> none = Parse(empty);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_TRUE(none[0].graphics.empty());
  }
}

TEST(PageDescriptionTest, EachPageStartsWithTheDefaultState) {
  const std::vector<DescribedPage> pages =
      Parse("colour 9 9 9\npen 1\nbrush solid\nclip 0 0 1 1\npage\nrectangle 0 0 1 1\n");
  ASSERT_EQ(pages.size(), 2u);
  auto* graphic = dynamic_cast<GGraphic*>(pages[1].graphics.at(0).Pointee());
  ASSERT_NE(graphic, nullptr);
  EXPECT_EQ(StateText(*graphic), "pen 8 0,0,0; brush none; clip page");
}

// ---- Faults ----

TEST(PageDescriptionTest, FaultsNameTheLineAndWhatIsWrong) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"# one\n\nrectangle 1 2 3\n", "line 3: rectangle needs 4 numbers"},
      {"rectangle 1 2 3 x", "line 1: rectangle needs 4 numbers"},
      {"rectangle 1 2 3 4 5", "line 1: rectangle needs 4 numbers"},
      {"rectangle 1 2 3 nan", "line 1: rectangle needs 4 numbers"},
      {"rectangle 1 2 3 1e3", "line 1: rectangle needs 4 numbers"},
      {"rectangle 0 0 -1 1", "line 1: the width and height must not be negative"},
      {"rectangle 4000 0 1 1", "line 1: a coordinate lies beyond 32767 dots"},
      {"rectangle 3900 0 100 1", "line 1: a coordinate lies beyond 32767 dots"},
      {"ellipse 1 2", "line 1: ellipse needs 4 numbers"},
      {"rect 1 2 3 4", "line 1: unknown drawing call \"rect\""},
      {"colour 1 2", "line 1: colour needs 3 whole numbers from 0 to 255"},
      {"color 1 2 256", "line 1: color needs 3 whole numbers from 0 to 255"},
      {"colour 1 2 3.5", "line 1: colour needs 3 whole numbers from 0 to 255"},
      {"pen", "line 1: pen needs a width in points or none"},
      {"pen -1", "line 1: pen needs a width in points or none"},
      {"pen 5000", "line 1: the pen is wider than 32767 dots"},
      {"brush red", "line 1: brush needs solid or none"},
      {"clip 1 2 3", "line 1: clip needs 4 numbers or none"},
      {"polyline 1 2", "line 1: polyline needs at least 2 points, as pairs of numbers"},
      {"polygon 1 2 3 4 5 6 7", "line 1: polygon needs at least 3 points, as pairs of numbers"},
      {"polygon 1 2 3 4", "line 1: polygon needs at least 3 points, as pairs of numbers"},
      {"bezier 0 0 1 1 2 2", "line 1: bezier needs a start point and 3 points for each curve, as pairs of numbers"},
      {"bezier 0 0 1 1 2 2 3 3 4 4",
       "line 1: bezier needs a start point and 3 points for each curve, as pairs of numbers"},
      {"text 1 2 Arial", "line 1: text needs a position, a font name, a size in points and the text"},
      {"text 1 2 Arial 12", "line 1: text needs a position, a font name, a size in points and the text"},
      {"text 1 2 Arial 0 x", "line 1: the text size must be above 0 and at most 1000 points"},
      {"text 1 2 \"Arial 12 x", "line 1: a quoted word is not closed"},
      {"text 1 2 Arial 12 \xc3\x28", "line 1: the text is not UTF-8"},
      {"text 1 2 Arial 12 \xed\xa0\x80", "line 1: the text is not UTF-8"},
      {"text 1 2 Arial 12 \xc0\xaf", "line 1: the text is not UTF-8"},
      {"page A4 sideways", "line 1: page takes a paper name and portrait or landscape, not \"sideways\""},
      {"page portrait landscape", "line 1: page takes one orientation"},
      {"image 0 0 72 72", "line 1: image needs 4 numbers and a file name"},
      {"rectangle 0 0 1 1\nimage 0 0 72 72 \"\"", "line 2: image needs 4 numbers and a file name"},
      {"clip 0 0 1 \"1", "line 1: a quoted word is not closed"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseError(c.text), c.error) << c.text;
}

TEST(PageDescriptionTest, SizesAndCountsAreBounded) {
  // A line longer than 64 KB.
  EXPECT_EQ(ParseError("rectangle 0 0 1 1\n" + std::string(70000, ' ') + "x\n"),
            "line 2: the line is longer than 65536 bytes");
  // More than 1000 pages.
  std::string pages;
  for (int i = 0; i < 1001; ++i) pages += "page\n";
  EXPECT_EQ(ParseError(pages), "line 1001: more than 1000 pages");
  // More than 100000 drawing calls in the file, over several pages.
  std::string calls;
  for (int i = 0; i < 100001; ++i) calls += i == 50000 ? "page\ntext 0 0 a 1 x\n" : "text 0 0 a 1 x\n";
  EXPECT_EQ(ParseError(calls), "line 100002: more than 100000 drawing calls");
  // More than 8192 points in one call.
  std::string many = "polygon";
  for (int i = 0; i < 8193; ++i) many += " 1 2";
  EXPECT_EQ(ParseError(many), "line 1: polygon has more than 8192 points");
  // A resolution the reader cannot keep within its coordinates.
  PageDescriptionOptions options;
  options.xResolution = 0;
  std::vector<DescribedPage> out;
  std::string error;
  EXPECT_FALSE(qvhost::ParsePageDescription("page", options, out, error));
  EXPECT_EQ(error, "the resolution must be 1 to 9600 dots per inch");
}

// ---- Images ----

TEST(PageDescriptionTest, AnImageIsReadBesideThePageFileAndDrawnAsARasterGraphic) {
  const std::string directory = TempPath("dir");
  ASSERT_EQ(::mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST, true);
  WriteFile(directory + "/four.png", RgbPng());
  const std::string pageFile = directory + "/page.txt";
  WriteFile(pageFile, "image 72 72 144 72 four.png\nimage 0 0 7.2 7.2 \"four.png\"\n");
  std::vector<DescribedPage> pages;
  std::string error;
  ASSERT_TRUE(qvhost::LoadPageDescriptionFile(pageFile, PageDescriptionOptions(), pages, error)) << error;
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].graphics.size(), 2u);
  EXPECT_EQ(GraphicText(pages[0].graphics[0]), "image 0,0,2,2 to 600,600,1800,1200");
  auto* first = dynamic_cast<GRasterGraphic*>(pages[0].graphics[0].Pointee());
  auto* second = dynamic_cast<GRasterGraphic*>(pages[0].graphics[1].Pointee());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Read once, shared by both.
  EXPECT_EQ(first->GetBitmap().GetBody(), second->GetBitmap().GetBody());
  GBitmap bitmap = first->GetBitmap();
  EXPECT_EQ(bitmap.GetBitsPerPixel(), 24u);
  // Rows in red, green, blue order, as the JPEG rows take them.
  uint8_t row[6] = {};
  ASSERT_EQ(bitmap.GetRow(row, 0, 2, 0, kBitmapRowSwapped), 6u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(row), 6), std::string("\xff\0\0\0\xff\0", 6));
  ASSERT_EQ(bitmap.GetRow(row, 0, 2, 1, kBitmapRowSwapped), 6u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(row), 6), std::string("\0\0\xff\xff\xff\xff", 6));

  // A missing image names its line and the file.
  WriteFile(pageFile, "# first\nimage 0 0 1 1 missing.png\n");
  EXPECT_FALSE(qvhost::LoadPageDescriptionFile(pageFile, PageDescriptionOptions(), pages, error));
  EXPECT_EQ(error, pageFile + ": line 2: image: cannot read " + directory + "/missing.png");
  EXPECT_TRUE(pages.empty());
  // A directory or a device is no image.
  EXPECT_NE(ParseError("image 0 0 1 1 /dev/zero"), "");
  EXPECT_NE(ParseError("image 0 0 1 1 " + directory), "");
  std::remove((directory + "/four.png").c_str());
  std::remove(pageFile.c_str());
  ::rmdir(directory.c_str());
}

TEST(PageDescriptionTest, PngFormatsDecodeToRgbOverWhite) {
  struct Case {
    const char* what;
    std::string png;
    std::string rgb;
  } cases[] = {
      {"8-bit RGB", RgbPng(), std::string("\xff\0\0\0\xff\0\0\0\xff\xff\xff\xff", 12)},
      {"gray", MakePng(3, 1, 8, 0, std::string("\0\x00\x80\xff", 4)),
       std::string("\0\0\0\x80\x80\x80\xff\xff\xff", 9)},
      // Opaque black, fully transparent black (white below), half red.
      {"RGB with alpha", MakePng(3, 1, 8, 6, std::string("\0\0\0\0\xff\0\0\0\0\xff\0\0\x80", 13)),
       std::string("\0\0\0\xff\xff\xff", 6)},
      // 16-bit samples without a gamma of their own are read as the 8-bit
      // samples they extend (each value v * 257 gives v), not as linear
      // light, which would print them lighter than their 8-bit twins.
      {"16-bit gray", MakePng(2, 1, 16, 0, std::string("\0\x40\x40\xc0\xc0", 5)),
       std::string("\x40\x40\x40\xc0\xc0\xc0", 6)},
      {"16-bit RGB", MakePng(1, 1, 16, 2, std::string("\0\x20\x20\x80\x80\xe0\xe0", 7)), std::string("\x20\x80\xe0", 3)},
      {"16-bit gray with alpha", MakePng(1, 1, 16, 4, std::string("\0\x40\x40\xff\xff", 5)), std::string("\x40\x40\x40", 3)},
      {"2-bit palette", MakePng(4, 1, 2, 3, std::string("\0\x1b", 2), std::string("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xa0\xb0\xc0", 12)),
       std::string("\x10\x20\x30\x40\x50\x60\x70\x80\x90\xa0\xb0\xc0", 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PngImage image;
    std::string why;
    ASSERT_TRUE(DecodePng(reinterpret_cast<const uint8_t*>(c.png.data()), c.png.size(), image, &why)) << why;
    // The half-covered red pixel lies between red and white; check the rest
    // exactly.
    const std::string got(image.rgb.begin(), image.rgb.end());
    ASSERT_GE(got.size(), c.rgb.size());
    EXPECT_EQ(got.substr(0, c.rgb.size()), c.rgb);
    if (std::string(c.what) == "RGB with alpha") {
      ASSERT_EQ(got.size(), 9u);
      EXPECT_EQ(static_cast<uint8_t>(got[6]), 255);
      EXPECT_GT(static_cast<uint8_t>(got[7]), 100);
      EXPECT_LT(static_cast<uint8_t>(got[7]), 200);
      EXPECT_EQ(got[7], got[8]);
    }
  }
}

TEST(PngReadTest, DamagedAndOversizedFilesAreRefusedBeforeTheirPixelsAreAllocated) {
  const std::string good = RgbPng();
  std::string badCrc = good;
  badCrc[good.size() - 20] ^= 0x55;  // inside the compressed data
  struct Case {
    const char* what;
    std::string png;
    const char* reason;
  } cases[] = {
      {"not a PNG", "GIF89a....", "not a PNG file"},
      {"empty", "", "not a PNG file"},
      {"cut in the header", good.substr(0, 20), "damaged PNG"},
      {"cut in the data", good.substr(0, good.size() - 16), "damaged PNG"},
      {"damaged data", badCrc, "damaged PNG"},
      // The header claims sizes whose pixels the limits refuse; the data
      // behind it is a single row.
      {"too wide", MakePng(40000, 1, 8, 0, std::string(40001, '\0')), "larger than the host reads"},
      {"too many pixels", MakePng(20000, 20000, 1, 0, std::string(2501, '\0')), "larger than the host reads"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PngImage image;
    std::string why;
    EXPECT_FALSE(DecodePng(reinterpret_cast<const uint8_t*>(c.png.data()), c.png.size(), image, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    EXPECT_TRUE(image.rgb.empty());
  }
}

// ---- The reference page ----

TEST(PageDescriptionTest, TheSamplePageHoldsTextVectorsAndA600DpiPhoto) {
  for (int32_t resolution : {600, 300}) {
    SCOPED_TRACE(resolution);
    PageDescriptionOptions options;
    options.xResolution = resolution;
    options.yResolution = resolution;
    const std::vector<DescribedPage> pages = qvhost::SamplePages(options);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_GE(pages[0].texts.size(), 2u);
    bool rectangle = false, path = false, polygon = false, bezier = false, photo = false;
    for (const GCountedPtr& handle : pages[0].graphics) {
      const std::string text = GraphicText(handle);
      rectangle |= text.rfind("rectangle", 0) == 0;
      path |= text.rfind("closed path", 0) == 0;
      polygon |= text.rfind("polygon", 0) == 0;
      bezier |= text.rfind("bezier", 0) == 0;
      if (auto* raster = dynamic_cast<GRasterGraphic*>(handle.Pointee())) {
        photo = true;
        GBitmap bitmap = raster->GetBitmap();
        GRect bounds, destination;
        bitmap.GetBounds(bounds);
        raster->GetDestRect(destination);
        EXPECT_EQ(bitmap.GetBitsPerPixel(), 24u);
        // At 600 dpi the image's pixels are the page's dots.
        EXPECT_EQ(destination.Width() * 600, bounds.Width() * resolution);
        EXPECT_EQ(destination.Height() * 600, bounds.Height() * resolution);
      }
    }
    EXPECT_TRUE(rectangle && path && polygon && bezier && photo);
  }
}

// The text runs reach the printer's generator as text graphics, in the
// page's drawing order with the other graphics.
TEST(PageDescriptionTest, TextRunsReachThePrintersGeneratorAsTextGraphics) {
  PageDescriptionOptions options;
  const std::vector<DescribedPage> pages = qvhost::SamplePages(options);
  ASSERT_EQ(pages.size(), 1u);
  GPrinter printer(&GFeatureIds::kDeviceEntry);
  auto* generator = new qvtest::RecordingPeripheral(&GFeatureIds::kGeneratorPeripheral);
  printer.AddChild(generator);
  std::vector<std::string> expected;
  for (const GCountedPtr& handle : pages[0].graphics) {
    auto* command = dynamic_cast<GCommand*>(handle.Pointee());
    ASSERT_NE(command, nullptr);
    printer.Send(command);
    if (dynamic_cast<GTextStringGraphic*>(command) != nullptr) expected.push_back("DrawText");
  }
  std::vector<std::string> drawn;
  for (const std::string& operation : generator->Operations())
    if (operation == "DrawText") drawn.push_back(operation);
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(drawn.size(), pages[0].texts.size()) << "one text graphic per run";
  ASSERT_FALSE(generator->Calls().empty());
  bool textSeen = false;
  for (const qvtest::ReceiverCall& call : generator->Calls())
    if (call.operation == "DrawText") {
      auto* run = static_cast<const GTextStringGraphic*>(call.argument);
      EXPECT_EQ(run->GetText()->GetEncoding(), 16);
      textSeen = true;
    }
  EXPECT_TRUE(textSeen);
}

// ---- The texts' faces: the system's TrueType files ----

constexpr const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr const char* kLiberationSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
constexpr const char* kLiberationMono = "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf";

bool Readable(const char* path) { return access(path, R_OK) == 0; }

// FreeType over a font file at a pixel size.
struct FreeTypeFace {
  FreeTypeFace(const char* path, int pixels) {
    if (FT_Init_FreeType(&library) != 0) return;
    if (FT_New_Face(library, path, 0, &face) != 0) face = nullptr;
    if (face != nullptr) FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
  }
  ~FreeTypeFace() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

TEST(HostFacesTest, FontNamesFindTheirSystemFiles) {
  QV_NEED_JUDGE(Readable(kLiberationSans) && Readable(kLiberationSerif) && Readable(kLiberationMono),
                "fonts-liberation2 is not installed");
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"Arial", kLiberationSans},
      {"Helvetica", kLiberationSans},
      {"Anything else", kLiberationSans},
      {"Times New Roman", kLiberationSerif},
      {"serif", kLiberationSerif},
      {"Sans Serif", kLiberationSans},
      {"Courier New", kLiberationMono},
      {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
      {"DejaVu Serif", "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"},
  };
  for (const auto& c : cases) EXPECT_EQ(qvhost::HostFontFile(c.name), c.file) << c.name;
}

// A bold or italic font takes its family's file of that weight and slant,
// which FreeType reads as bold or italic; DejaVu's sans faces slant as
// their oblique files.
TEST(HostFacesTest, BoldAndItalicFontsFindTheFilesOfTheirStyle) {
  QV_NEED_JUDGE(Readable(kLiberationSans) && Readable(kLiberationSerif) && Readable(kLiberationMono),
                "fonts-liberation2 is not installed");
  const std::string liberation = "/usr/share/fonts/truetype/liberation2/";
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
  const struct {
    const char* name;
    bool bold;
    bool italic;
    std::string file;
  } cases[] = {
      {"Arial", false, false, liberation + "LiberationSans-Regular.ttf"},
      {"Arial", true, false, liberation + "LiberationSans-Bold.ttf"},
      {"Times New Roman", false, true, liberation + "LiberationSerif-Italic.ttf"},
      {"Courier New", true, true, liberation + "LiberationMono-BoldItalic.ttf"},
      {"DejaVu Sans", true, true, dejavu + "DejaVuSans-BoldOblique.ttf"},
      {"DejaVu Serif", false, true, dejavu + "DejaVuSerif-Italic.ttf"},
      {"DejaVu Sans Mono", false, true, dejavu + "DejaVuSansMono-Oblique.ttf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.bold ? " bold" : "") + (c.italic ? " italic" : ""));
    const std::string file = qvhost::HostFontFile(c.name, c.bold, c.italic);
    if (!Readable(c.file.c_str())) continue;  // the family's fallback is tested elsewhere
    EXPECT_EQ(file, c.file);
    const FreeTypeFace face(file.c_str(), 20);
    ASSERT_NE(face.face, nullptr);
    EXPECT_EQ((face.face->style_flags & FT_STYLE_FLAG_BOLD) != 0, c.bold);
    EXPECT_EQ((face.face->style_flags & FT_STYLE_FLAG_ITALIC) != 0, c.italic);
  }
  // The face made for a bold italic watermark says so, so that the
  // printer-language generators do not embolden or slant it again.
  std::unique_ptr<qvhost::HostFaceHandle> face(qvhost::MakeHostFace("Arial", 72, 600, 600, 0, 45, true, true));
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->HostFace()->Path(), liberation + "LiberationSans-BoldItalic.ttf");
  EXPECT_EQ(face->HostFace()->GetMetrics().weight, 700);
  EXPECT_EQ(face->HostFace()->GetMetrics().metricInt1, 1);
}

// A text run's face: the font's name, its size in pixels, its TrueType
// data for the generators, and glyph images and advances as FreeType makes
// them from the same file.
TEST(HostFacesTest, ATextRunIsDrawnByItsFontsFaceAndAdvances) {
  QV_NEED_JUDGE(Readable(kLiberationSerif), std::string(kLiberationSerif) + " is not installed");
  const std::vector<DescribedPage> pages = Parse("text 72 36 \"Times New Roman\" 10.5 Wave, \xc3\xa9t\xc3\xa9!\n");
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].graphics.size(), 1u);
  auto* run = dynamic_cast<GTextStringGraphic*>(pages[0].graphics[0].Pointee());
  ASSERT_NE(run, nullptr);
  auto* face = dynamic_cast<qvhost::HostFaceHandle*>(run->GetFont());
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(std::string(face->GetName().Data()), "Times New Roman");
  EXPECT_EQ(face->GetHeight(), 88) << "10.5 points at 600 dpi";
  EXPECT_EQ(face->GetFaceKind(), 2);
  ASSERT_NE(face->HostFace(), nullptr);
  EXPECT_EQ(face->HostFace()->Path(), kLiberationSerif);

  // The TrueType data is the file's.
  uint32_t source = 7;
  GTTFontReader* reader = face->GetTrueTypeReader(&source);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(source, 0u);
  EXPECT_EQ(reader->HasRequiredTables(0), 1);
  FreeTypeFace freeType(kLiberationSerif, 88);
  ASSERT_NE(freeType.face, nullptr);
  uint16_t glyphs = 0;
  ASSERT_EQ(reader->GetGlyphCount(0, &glyphs), 1);
  EXPECT_EQ(glyphs, freeType.face->num_glyphs);
  EXPECT_EQ(reader->GetGlyphIndex(0, 0, u'\u00e9', 16), FT_Get_Char_Index(freeType.face, 0xE9));

  // Each character one advance of the font after the last, from x = 600.
  const std::u32string text = U"Wave, \u00e9t\u00e9!";
  double along = 0;
  GTextEscapements* steps = run->GetEscapements();
  ASSERT_NE(steps, nullptr);
  ASSERT_EQ(steps->GetCount(), text.size());
  int32_t x = run->GetOrigin().x;
  EXPECT_EQ(x, 600);
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    FT_Fixed units = 0;
    ASSERT_EQ(FT_Get_Advance(freeType.face, FT_Get_Char_Index(freeType.face, text[i]), FT_LOAD_NO_SCALE, &units), 0);
    along += static_cast<double>(units) * 10.5 * 600 / (72.0 * freeType.face->units_per_EM);
    x += steps->GetX(static_cast<uint32_t>(i));
    EXPECT_EQ(x, std::lround(600 + along)) << i;
  }

  // Glyph images are FreeType's monochrome renderings at the face's size.
  for (char16_t c : {u'W', u'\u00e9', u'!'}) {
    int16_t box[4] = {};
    GByteBuffer* bits = nullptr;
    const uint32_t size = face->GetGlyphBitmap(c, 0, box, &bits);
    std::unique_ptr<GByteBuffer> owned(bits);
    ASSERT_EQ(FT_Load_Char(freeType.face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
    const FT_Bitmap& b = freeType.face->glyph->bitmap;
    EXPECT_EQ(box[0], freeType.face->glyph->bitmap_left);
    EXPECT_EQ(box[1], freeType.face->glyph->bitmap_top);
    ASSERT_EQ(box[2], static_cast<int16_t>(b.width));
    ASSERT_EQ(box[3], static_cast<int16_t>(b.rows));
    const uint32_t stride = (b.width + 31) / 32 * 4;
    ASSERT_EQ(size, stride * b.rows);
    ASSERT_NE(owned, nullptr);
    for (uint32_t y = 0; y < b.rows; ++y)
      for (uint32_t k = 0; k < (b.width + 7) / 8; ++k)
        ASSERT_EQ(owned->GetData()[y * stride + k], b.buffer[y * b.pitch + k]) << "row " << y;
  }
  // A control code has no image.
  int16_t box[4] = {1, 1, 1, 1};
  GByteBuffer* none = nullptr;
  EXPECT_EQ(face->GetGlyphBitmap(9, 0, box, &none), 0u);
  EXPECT_EQ(none, nullptr);
}

// A font file whose glyph offsets cannot place its glyphs gives no face;
// the same file whole does.
TEST(HostFacesTest, AFileWithoutWholeGlyphOffsetsIsRefused) {
  QV_NEED_JUDGE(Readable(kLiberationSans), "the Liberation fonts are not installed");
  const std::vector<uint8_t> whole = qvtest::ReadFontFile(kLiberationSans);
  ASSERT_GT(whole.size(), 12u);
  const auto opens = [](const std::vector<uint8_t>& file) {
    GFontMetrics metrics;
    metrics.height = 100;
    // A path no file has, so that the face reads only the bytes given.
    qvhost::HostFontFace face(metrics, GFontDownloadExtras(), ::testing::TempDir() + "no-such-font.ttf",
                              std::make_shared<const std::vector<uint8_t>>(file));
    return face.Reader() != nullptr;
  };
  EXPECT_TRUE(opens(whole)) << "the whole file";
  for (const qvtest::LocaDamageCase& c : qvtest::kLocaDamages) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> damaged = qvtest::DamageLoca(whole, c.damage);
    ASSERT_FALSE(damaged.empty());
    EXPECT_FALSE(opens(damaged));
  }
}

// Every contour of every glyph keeps its outline in the layout the Type 1
// charstrings are made from: as many contours as FreeType's outline has,
// each over the same points (a contour of off-curve points alone, as the
// circles and bullets of the system fonts are drawn, went missing).
TEST(HostFacesTest, EveryContourOfEveryGlyphKeepsItsOutline) {
  const char* files[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
                         "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", kLiberationSans, kLiberationSerif,
                         kLiberationMono};
  int offCurveOnly = 0;
  for (const char* file : files) {
    QV_NEED_JUDGE(Readable(file), std::string(file) + " is not installed");
    SCOPED_TRACE(file);
    FreeTypeFace freeType(file, 100);
    ASSERT_NE(freeType.face, nullptr);
    for (FT_UInt glyph = 0; glyph < static_cast<FT_UInt>(freeType.face->num_glyphs); ++glyph) {
      const std::vector<uint8_t> layout = qvhost::FreeTypeGlyphOutline(freeType.face, glyph);
      ASSERT_EQ(FT_Load_Glyph(freeType.face, glyph, FT_LOAD_NO_SCALE), 0);
      const FT_Outline& outline = freeType.face->glyph->outline;
      if (outline.n_contours <= 0) continue;
      SCOPED_TRACE("glyph " + std::to_string(glyph));
      // The contours of the layout: the box of each one's points.
      struct Box {
        int left = 1 << 30, bottom = 1 << 30, right = -(1 << 30), top = -(1 << 30);
        void Add(int x, int y) {
          left = std::min(left, x), right = std::max(right, x), bottom = std::min(bottom, y), top = std::max(top, y);
        }
        bool operator==(const Box& o) const {
          return left == o.left && bottom == o.bottom && right == o.right && top == o.top;
        }
      };
      const auto s16 = [&](size_t at) { return static_cast<int16_t>(layout[at] | layout[at + 1] << 8); };
      std::vector<Box> read;
      for (size_t at = 10; at + 16 <= layout.size();) {
        const uint32_t length = static_cast<uint32_t>(layout[at] | layout[at + 1] << 8 | layout[at + 2] << 16 |
                                                      static_cast<uint32_t>(layout[at + 3]) << 24);
        ASSERT_GE(length, 16u);
        ASSERT_LE(at + length, layout.size());
        Box box;
        box.Add(s16(at + 10), s16(at + 14));
        for (size_t r = at + 16; r + 4 <= at + length;) {
          const int count = s16(r + 2);
          for (int k = 0; k < count; ++k) box.Add(s16(r + 4 + 8 * k + 2), s16(r + 4 + 8 * k + 6));
          r += 4 + 8 * static_cast<size_t>(count);
        }
        read.push_back(box);
        at += length;
      }
      ASSERT_EQ(read.size(), static_cast<size_t>(outline.n_contours)) << "contours";
      int first = 0;
      for (int c = 0; c < outline.n_contours; ++c) {
        Box box;
        bool anyOn = false;
        for (int p = first; p <= outline.contours[c]; ++p) {
          box.Add(static_cast<int>(outline.points[p].x), static_cast<int>(outline.points[p].y));
          anyOn = anyOn || FT_CURVE_TAG(outline.tags[p]) == FT_CURVE_TAG_ON;
        }
        offCurveOnly += anyOn ? 0 : 1;
        EXPECT_TRUE(read[static_cast<size_t>(c)] == box) << "contour " << c;
        first = outline.contours[c] + 1;
      }
    }
  }
  EXPECT_GT(offCurveOnly, 0) << "the fonts hold contours of off-curve points alone";
}

TEST(HostFacesTest, OneFacePerFontAndSizeAndAtMost256OfThem) {
  QV_NEED_JUDGE(!qvhost::HostFontFile("Arial").empty(), "no system TrueType font");
  const std::vector<DescribedPage> pages = Parse(
      "text 0 10 Arial 12 a\n"
      "text 0 20 arial 12 b\n"
      "text 0 30 Arial 14 c\n");
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].graphics.size(), 3u);
  const auto faceOf = [&](size_t i) {
    return static_cast<GTextStringGraphic*>(pages[0].graphics[i].Pointee())->GetFont();
  };
  EXPECT_EQ(faceOf(0), faceOf(1)) << "the font name's case does not matter";
  EXPECT_NE(faceOf(0), faceOf(2));
  EXPECT_EQ(faceOf(2)->GetHeight(), 117);

  std::string many;
  for (int i = 1; i <= 257; ++i) many += "text 0 10 Arial " + std::to_string(i) + " x\n";
  EXPECT_EQ(ParseError(many), "line 257: more than 256 fonts and sizes");
  // Without faces the count does not apply.
  PageDescriptionOptions options;
  options.faces = false;
  std::vector<DescribedPage> read;
  std::string error;
  EXPECT_TRUE(qvhost::ParsePageDescription(many, options, read, error)) << error;
}

// A character the run's face has no glyph for is drawn by the first of the
// other system faces that has one: the run's own family first (Liberation's
// file, then its DejaVu relative), then sans, serif and mono. Each stretch
// of characters of one face is a text graphic of its own at the run's
// size, each character one advance of its own face after the last, the
// face named after the font it stands for and shared with the texts of that
// font and size. Without it Liberation Serif's empty missing-glyph shape
// printed a star as nothing.
TEST(HostFacesTest, ACharacterItsFaceLacksIsDrawnByTheNextFaceThatHasIt) {
  const std::string liberation = "/usr/share/fonts/truetype/liberation2/";
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
  QV_NEED_JUDGE(Readable(kLiberationSans) && Readable(kLiberationSerif) && Readable(kLiberationMono),
                "fonts-liberation2 is not installed");
  QV_NEED_JUDGE(Readable((dejavu + "DejaVuSans.ttf").c_str()) && Readable((dejavu + "DejaVuSansMono.ttf").c_str()) &&
                    Readable((dejavu + "DejaVuSerif.ttf").c_str()),
                "fonts-dejavu-core is not installed");
  struct Stretch {
    std::u16string codes;
    std::string name;  // of the face
    std::string file;
  };
  const struct {
    const char* font;
    const char* text;
    std::vector<Stretch> stretches;
  } cases[] = {
      {"Times New Roman", "A\u2605B",
       {{u"A", "Times New Roman", liberation + "LiberationSerif-Regular.ttf"},
        {u"\u2605", "DejaVu Sans", dejavu + "DejaVuSans.ttf"},
        {u"B", "Times New Roman", liberation + "LiberationSerif-Regular.ttf"}}},
      // The family's DejaVu relative before another family.
      {"Courier New", "x\u2605\u2713",
       {{u"x", "Courier New", liberation + "LiberationMono-Regular.ttf"},
        {u"\u2605\u2713", "DejaVu Sans Mono", dejavu + "DejaVuSansMono.ttf"}}},
      {"DejaVu Serif", "\u2605 \u2660",
       {{u"\u2605", "DejaVu Sans", dejavu + "DejaVuSans.ttf"},
        {u" \u2660", "DejaVu Serif", dejavu + "DejaVuSerif.ttf"}}},
      {"DejaVu Sans Mono", "5\u2103", {{u"5", "DejaVu Sans Mono", dejavu + "DejaVuSansMono.ttf"},
                                       {u"\u2103", "DejaVu Sans", dejavu + "DejaVuSans.ttf"}}},
      {"Arial", "a\u2099", {{u"a", "Arial", liberation + "LiberationSans-Regular.ttf"},
                             {u"\u2099", "DejaVu Sans", dejavu + "DejaVuSans.ttf"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font);
    const std::string line = std::string("text 72 36 \"") + c.font + "\" 24 " + c.text + "\n";
    // A text of the face the character is drawn by, at the same size,
    // shares it.
    const std::vector<DescribedPage> pages = Parse(line + "text 72 72 \"" + c.stretches[1].name + "\" 24 x\n");
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].graphics.size(), c.stretches.size() + 1);
    ASSERT_EQ(pages[0].texts.size(), 2u);
    EXPECT_EQ(pages[0].texts[0].utf8, c.text) << "the run as the page file gives it";
    double along = 0;
    for (size_t k = 0; k < c.stretches.size(); ++k) {
      const Stretch& stretch = c.stretches[k];
      SCOPED_TRACE(k);
      auto* run = dynamic_cast<GTextStringGraphic*>(pages[0].graphics[k].Pointee());
      ASSERT_NE(run, nullptr);
      auto* face = dynamic_cast<qvhost::HostFaceHandle*>(run->GetFont());
      ASSERT_NE(face, nullptr);
      ASSERT_NE(face->HostFace(), nullptr);
      EXPECT_EQ(face->HostFace()->Path(), stretch.file);
      EXPECT_EQ(std::string(face->GetName().Data()), stretch.name);
      EXPECT_EQ(face->GetHeight(), 200) << "24 points at 600 dpi";
      GTextString* codes = run->GetText();
      ASSERT_NE(codes, nullptr);
      ASSERT_EQ(codes->GetLength(), stretch.codes.size());
      FreeTypeFace freeType(stretch.file.c_str(), 200);
      ASSERT_NE(freeType.face, nullptr);
      int32_t x = run->GetOrigin().x;
      for (size_t i = 0; i < stretch.codes.size(); ++i) {
        EXPECT_EQ(codes->GetChar(static_cast<uint32_t>(i)), stretch.codes[i]);
        EXPECT_NE(FT_Get_Char_Index(freeType.face, stretch.codes[i]), 0u) << "a glyph of its own";
        EXPECT_EQ(x, std::lround(600 + along)) << "one advance of its face after the last";
        FT_Fixed units = 0;
        ASSERT_EQ(FT_Get_Advance(freeType.face, FT_Get_Char_Index(freeType.face, stretch.codes[i]), FT_LOAD_NO_SCALE,
                                 &units),
                  0);
        along += static_cast<double>(units) * 24 * 600 / (72.0 * freeType.face->units_per_EM);
        if (i + 1 < stretch.codes.size()) x += run->GetEscapements()->GetX(static_cast<uint32_t>(i));
      }
    }
    const auto faceOf = [&](size_t i) {
      return static_cast<GTextStringGraphic*>(pages[0].graphics[i].Pointee())->GetFont();
    };
    EXPECT_EQ(faceOf(1), faceOf(c.stretches.size())) << "one face for the font and size";
  }
}

// A character no system font file has a glyph for (one of the private use
// area), and any beyond U+FFFF (a text's codes are UTF-16 units, which the
// faces and the printer languages take one by one; DejaVu Sans has a glyph
// for U+1F600 that no language could be asked for), is drawn by the run's
// own face, as that face's missing-glyph shape, once, in its place among
// the others, and the reader's list of substitutions names the line, the
// page, the text and the characters, each once; the check before printing
// notes the same. A character beyond U+FFFF refused the page file. Without
// faces the run is read.
TEST(HostFacesTest, ACharacterNoFaceHasIsDrawnAsTheMissingGlyphAndNamed) {
  QV_NEED_JUDGE(!qvhost::HostFontFile("Arial").empty(), "no system TrueType font");
  QV_NEED_JUDGE(!qvhost::HostFontFile("DejaVu Sans").empty(), "DejaVu Sans is not installed");
  const std::string missing = "; printed as the font's missing-glyph shape";
  const struct {
    std::string text;
    std::string note;
    std::u16string codes;  // the last page's run
  } cases[] = {
      {"text 0 10 Arial 12 fine\npage\ntext 0 10 \"DejaVu Sans\" 12 \uE000x\uF8FF\uE000\n",
       "line 3: text \"\uE000x\uF8FF\uE000\" on page 2: no system font file has a glyph for U+E000, U+F8FF" + missing,
       u"\uE000x\uF8FF\uE000"},
      {"text 0 10 Arial 12 fine\npage\ntext 0 10 \"Times New Roman\" 12 A\uE000B\uE000\U0001F600\n",
       "line 3: text \"A\uE000B\uE000\U0001F600\" on page 2: no system font file has a glyph for U+E000; no character "
       "beyond U+FFFF is printed as itself: U+1F600" + missing,
       u"A\uE000B\uE000\uFFFE"},
      {"text 0 10 \"DejaVu Sans\" 12 \U0001F600x\U0001F600\n",
       "line 1: text \"\U0001F600x\U0001F600\" on page 1: no character beyond U+FFFF is printed as itself: U+1F600" +
           missing,
       u"\uFFFEx\uFFFE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    for (const bool checking : {false, true}) {
      SCOPED_TRACE(checking ? "checking" : "printing");
      PageDescriptionOptions options;
      options.checkOnly = checking;
      options.substitutions = std::make_shared<std::vector<std::string>>();
      std::vector<DescribedPage> pages;
      std::string error;
      EXPECT_TRUE(qvhost::ParsePageDescription(c.text, options, pages, error)) << error;
      EXPECT_EQ(*options.substitutions, std::vector<std::string>{c.note});
      if (checking) continue;
      ASSERT_FALSE(pages.empty());
      // One run in the run's own face: its missing-glyph shapes are its own,
      // one code for each character.
      ASSERT_EQ(pages.back().graphics.size(), 1u);
      auto* run = dynamic_cast<GTextStringGraphic*>(pages.back().graphics[0].Pointee());
      ASSERT_NE(run, nullptr);
      std::u16string codes;
      for (uint32_t i = 0; i < run->GetText()->GetLength(); ++i)
        codes.push_back(static_cast<char16_t>(run->GetText()->GetChar(i)));
      EXPECT_EQ(codes, c.codes);
    }
  }
  EXPECT_EQ(Parse("text 0 10 Arial 12 A\uE000B\n", 600, 600, false)[0].graphics.size(), 1u);
  const std::vector<DescribedPage> faceless = Parse("text 0 10 Arial 12 A\U0001F600B\n", 600, 600, false);
  ASSERT_EQ(faceless[0].graphics.size(), 1u);
  EXPECT_EQ(static_cast<GTextStringGraphic*>(faceless[0].graphics[0].Pointee())->GetText()->GetLength(), 3u);
}

// ---- Reading a page file a page at a time ----

// What a reader handed on: for each page, its paper and its graphics.
struct Handed {
  std::vector<std::string> pages;
  std::vector<const void*> bodies;  // the image bodies drawn, page by page
};

qvhost::PageSink Recorder(Handed& handed, size_t stopAfter = 1000) {
  return [&handed, stopAfter](DescribedPage& page) {
    std::string text = page.paper + ":";
    for (const GCountedPtr& graphic : page.graphics) {
      text += " " + GraphicText(graphic).substr(0, 5);
      if (auto* image = dynamic_cast<GRasterGraphic*>(graphic.Pointee())) handed.bodies.push_back(image->GetBitmap().GetBody());
    }
    handed.pages.push_back(text);
    return handed.pages.size() < stopAfter;
  };
}

TEST(PageStreamTest, EachPageIsHandedOnAsItIsReadAndAFaultStopsAtItsLine) {
  const std::string directory = TempPath("stream");
  ASSERT_EQ(::mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST, true);
  WriteFile(directory + "/four.png", RgbPng());
  const std::string pageFile = directory + "/pages.txt";
  // A byte-order mark, CRLF line ends, a last line without its end.
  WriteFile(pageFile,
            "\xEF\xBB\xBFpage A4\r\nrectangle 0 0 1 1\r\nimage 0 0 9 9 four.png\n"
            "page Legal\nimage 0 0 9 9 four.png\npage Letter\nbogus 1\nrectangle 0 0 1 1");
  Handed handed;
  std::string error;
  EXPECT_FALSE(qvhost::StreamPageDescriptionFile(pageFile, PageDescriptionOptions(), Recorder(handed), error));
  EXPECT_EQ(error, pageFile + ": line 7: unknown drawing call \"bogus\"");
  // The pages before the fault went on whole; the page it cut short did not.
  EXPECT_EQ(handed.pages, (std::vector<std::string>{"A4: recta image", "Legal: image"}));
  // An image drawn again on the next page is decoded once.
  ASSERT_EQ(handed.bodies.size(), 2u);
  EXPECT_EQ(handed.bodies[0], handed.bodies[1]);

  // Checking: the same pages, without graphics, and the same fault.
  PageDescriptionOptions checking;
  checking.checkOnly = true;
  Handed checked;
  EXPECT_FALSE(qvhost::StreamPageDescriptionFile(pageFile, checking, Recorder(checked), error));
  EXPECT_EQ(error, pageFile + ": line 7: unknown drawing call \"bogus\"");
  EXPECT_EQ(checked.pages, (std::vector<std::string>{"A4:", "Legal:"}));

  // Mended, the file reads to its last line; a receiver that refuses a page
  // stops the reading without a fault of the file.
  WriteFile(pageFile, "page A4\nrectangle 0 0 1 1\npage Legal\npage Letter\nrectangle 0 0 1 1");
  Handed all;
  EXPECT_TRUE(qvhost::StreamPageDescriptionFile(pageFile, PageDescriptionOptions(), Recorder(all), error)) << error;
  EXPECT_EQ(all.pages, (std::vector<std::string>{"A4: recta", "Legal:", "Letter: recta"}));
  Handed two;
  EXPECT_FALSE(qvhost::StreamPageDescriptionFile(pageFile, PageDescriptionOptions(), Recorder(two, 2), error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(two.pages.size(), 2u);
  std::remove((directory + "/four.png").c_str());
  std::remove(pageFile.c_str());
  ::rmdir(directory.c_str());
}

TEST(PageStreamTest, AFileIsReadInPiecesWithTheLineBoundsOfText) {
  // Lines at and past the longest a line may be, read from a file in
  // buffers of their own size, give what the same text gives.
  const std::string pageFile = TempPath("long.txt");
  const std::string fits = "rectangle 0 0 1 1" + std::string(65536 - 17, ' ');
  struct Case {
    std::string text;
    const char* error;  // "" when the text reads
  } cases[] = {
      {fits + "\n" + fits + "\r\n" + fits, ""},
      {"page\n" + fits + " \npage", "line 2: the line is longer than 65536 bytes"},
      {"page\n" + fits + " \r\n", "line 2: the line is longer than 65536 bytes"},
      {"page\n" + std::string(200000, '#'), "line 2: the line is longer than 65536 bytes"},
      {"page\n" + std::string(200000, '#') + "\npage", "line 2: the line is longer than 65536 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    WriteFile(pageFile, c.text);
    Handed fromFile, fromText;
    std::string fileError, textError;
    const bool file = qvhost::StreamPageDescriptionFile(pageFile, PageDescriptionOptions(), Recorder(fromFile), fileError);
    const bool text = qvhost::ReadPageDescription(c.text, PageDescriptionOptions(), Recorder(fromText), textError);
    EXPECT_EQ(text, *c.error == '\0');
    EXPECT_EQ(textError, c.error);
    EXPECT_EQ(file, text);
    EXPECT_EQ(fileError, *c.error == '\0' ? std::string() : pageFile + ": " + c.error);
    EXPECT_EQ(fromFile.pages, fromText.pages);
  }
  std::remove(pageFile.c_str());
}

}  // namespace

// ---- Rows decoded as they are read ----

namespace {

// Filters a row of three-byte pixels with the given method (0 to 4) over
// the row above, as a PNG writer does; other methods are written as given.
std::string FilteredRow(uint8_t method, const std::string& row, const std::string& above) {
  std::string out(1, static_cast<char>(method));
  for (size_t i = 0; i < row.size(); ++i) {
    const int x = static_cast<uint8_t>(row[i]);
    const int a = i >= 3 ? static_cast<uint8_t>(row[i - 3]) : 0;
    const int b = static_cast<uint8_t>(above[i]);
    const int c = i >= 3 ? static_cast<uint8_t>(above[i - 3]) : 0;
    int predicted = 0;
    if (method == 1) predicted = a;
    if (method == 2) predicted = b;
    if (method == 3) predicted = (a + b) / 2;
    if (method == 4) {
      const int p = a + b - c;
      const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    }
    out += static_cast<char>(static_cast<uint8_t>(x - predicted));
  }
  return out;
}

// A width x height RGB picture of gradients and noise, its rows filtered by
// every method in turn (row y with filterOf(y)), its compressed data in
// IDAT chunks of at most chunkBytes; the pixels, top-down, in rgb.
std::string StreamedPng(uint32_t width, uint32_t height, std::string& rgb, size_t chunkBytes = 997,
                        uint8_t (*filterOf)(uint32_t) = [](uint32_t y) { return static_cast<uint8_t>(y % 5); },
                        const std::string& beforeData = std::string()) {
  rgb.clear();
  std::string filtered;
  std::string above(width * 3, '\0');
  uint32_t noise = 12345;
  for (uint32_t y = 0; y < height; ++y) {
    std::string row;
    for (uint32_t x = 0; x < width; ++x) {
      noise = noise * 1103515245u + 12345u;
      row += static_cast<char>(x * 255 / width);
      row += static_cast<char>(y * 255 / height);
      row += static_cast<char>((noise >> 16) & 0xFF);
    }
    filtered += FilteredRow(filterOf(y), row, above);
    rgb += row;
    above = row;
  }
  uLongf size = compressBound(static_cast<uLong>(filtered.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(filtered.data()),
           static_cast<uLong>(filtered.size()));
  packed.resize(size);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  PutBigEndian32(header, width);
  PutBigEndian32(header, height);
  header += std::string("\x08\x02\0\0\0", 5);
  PutChunk(png, "IHDR", header);
  png += beforeData;
  PutChunk(png, "tEXt", std::string("Comment\0rows as they are read", 29));
  for (size_t at = 0; at < packed.size(); at += chunkBytes) PutChunk(png, "IDAT", packed.substr(at, chunkBytes));
  PutChunk(png, "IEND", std::string());
  return png;
}

std::string RowOf(const GBitmap& bitmap, int row) {
  GRect bounds;
  bitmap.GetBounds(bounds);
  std::string out(static_cast<size_t>(bounds.Width()) * 3, '\0');
  const uint32_t length = bitmap.GetRow(reinterpret_cast<uint8_t*>(out.data()), 0, bounds.Width(),
                                        static_cast<int16_t>(row), kBitmapRowSwapped);
  out.resize(length);
  return out;
}

}  // namespace

TEST(PngRowsTest, StreamedRowsAreTheRowsLibpngDecodesAFewBandsHeldAtATime) {
  std::string rgb;
  const uint32_t width = 101, height = 7 * PngRowSource::kBandRows + 5;
  const std::string png = StreamedPng(width, height, rgb);
  const std::string path = TempPath("streamed.png");
  WriteFile(path, png);
  PngImage reference;
  std::string why;
  ASSERT_TRUE(DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size(), reference, &why)) << why;
  ASSERT_EQ(std::string(reference.rgb.begin(), reference.rgb.end()), rgb);

  std::shared_ptr<PngRowSource> source;
  int32_t w = 0, h = 0;
  ASSERT_EQ(PngRowSource::Open(path, source, w, h, &why), PngRowSource::Opened::kStreamed) << why;
  EXPECT_EQ(w, static_cast<int32_t>(width));
  EXPECT_EQ(h, static_cast<int32_t>(height));
  const GBitmap bitmap = PngRowSource::Bitmap(source);
  ASSERT_TRUE(bitmap.GetBody()->IsStreamed());
  const GBitmapImp::StreamCounts before = GBitmapImp::GetStreamCounts();
  // Top to bottom, then rows above the band (the decoding starts again),
  // then on down.
  for (int row : {0, 1, 31, 32, 33, 100, 200, static_cast<int>(height) - 1, 5, 40, 39, 150})
    EXPECT_EQ(RowOf(bitmap, row), rgb.substr(static_cast<size_t>(row) * width * 3, width * 3)) << row;
  EXPECT_LE(GBitmapImp::GetStreamCounts().mostBandRows, PngRowSource::kBandRows);
  EXPECT_EQ(GBitmapImp::GetStreamCounts().wholeDecodes, before.wholeDecodes);
  EXPECT_TRUE(source->Verify(&why)) << why;

  // What needs the whole pixels decodes them once: comparing with the
  // bitmap of the same pixels held whole, storing, GetBits.
  GBitmapDescription d;
  d.dataLength = static_cast<uint32_t>(rgb.size());
  d.data = new uint8_t[rgb.size()];
  std::memcpy(d.data, rgb.data(), rgb.size());
  d.bounds = GRect(0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height));
  d.bitsPerPixel = 24;
  d.componentOrder = 1;
  const GBitmap whole(d);
  EXPECT_EQ(bitmap.Matches(&whole), 1);
  EXPECT_FALSE(bitmap.GetBody()->IsStreamed());
  EXPECT_EQ(GBitmapImp::GetStreamCounts().wholeDecodes, before.wholeDecodes + 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bitmap.GetBits()), rgb.size()), rgb);
  EXPECT_EQ(RowOf(bitmap, 150), rgb.substr(150u * width * 3, width * 3));
  std::remove(path.c_str());
}

TEST(PngRowsTest, FormsThatConvertTheirColoursAreReadWhole) {
  std::string rgb;
  std::string gamma;
  PutChunk(gamma, "gAMA", std::string("\0\0\xAF\xC8", 4));  // 0.45
  const std::string path = TempPath("whole.png");
  struct Case {
    const char* what;
    std::string png;
    PngRowSource::Opened opened;
  } cases[] = {
      {"8-bit RGB", StreamedPng(3, 3, rgb), PngRowSource::Opened::kStreamed},
      {"with a gamma", StreamedPng(3, 3, rgb, 997, [](uint32_t) { return uint8_t{0}; }, gamma),
       PngRowSource::Opened::kNotStreamed},
      {"gray", MakePng(2, 1, 8, 0, std::string("\0\x10\x20", 3)), PngRowSource::Opened::kNotStreamed},
      {"RGB with alpha", MakePng(1, 1, 8, 6, std::string("\0\x10\x20\x30\xff", 5)),
       PngRowSource::Opened::kNotStreamed},
      {"16-bit RGB", MakePng(1, 1, 16, 2, std::string(7, '\x10')), PngRowSource::Opened::kNotStreamed},
      {"not a PNG", "GIF89a....", PngRowSource::Opened::kFailed},
      {"cut in the header", RgbPng().substr(0, 20), PngRowSource::Opened::kFailed},
      {"too wide", MakePng(40000, 1, 8, 2, std::string(120001, '\0')), PngRowSource::Opened::kFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path, c.png);
    std::shared_ptr<PngRowSource> source;
    int32_t w = 0, h = 0;
    std::string why;
    EXPECT_EQ(PngRowSource::Open(path, source, w, h, &why), c.opened) << why;
    EXPECT_EQ(source != nullptr, c.opened == PngRowSource::Opened::kStreamed);
  }
  std::remove(path.c_str());
}

TEST(PngRowsTest, DamageAnywhereIsFoundWhereLibpngFindsIt) {
  std::string rgb;
  const uint32_t width = 64, height = 6 * PngRowSource::kBandRows;
  const std::string good = StreamedPng(width, height, rgb, 4096);
  const size_t end = good.size() - 12;  // the end chunk
  const size_t lastCrc = end - 4;
  std::string badCrc = good;
  badCrc[lastCrc] ^= 0x01;
  std::string badChecksum = good;
  badChecksum[lastCrc - 1] ^= 0x01;  // the compressed data's own checksum
  std::string badData = good;
  badData[end - 200] ^= 0x55;
  // A row filtered by a method there is not, far down the image.
  const std::string badFilter =
      StreamedPng(width, height, rgb, 4096, [](uint32_t y) { return static_cast<uint8_t>(y == 170 ? 7 : 1); });
  struct Case {
    const char* what;
    std::string png;
    bool damaged;
  } cases[] = {
      {"a pixel chunk's checksum", badCrc, true},
      {"the compressed data's checksum", badChecksum, true},
      {"compressed data near the end", badData, true},
      {"an unknown filter", badFilter, true},
      {"cut in the data", good.substr(0, end - 300), true},
      {"cut in the last checksum", good.substr(0, end - 2), true},
      // What follows the pixels changes nothing printed: libpng does not
      // read it either.
      {"no end chunk", good.substr(0, end), false},
  };
  const std::string path = TempPath("damaged.png");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PngImage image;
    std::string why;
    EXPECT_EQ(DecodePng(reinterpret_cast<const uint8_t*>(c.png.data()), c.png.size(), image, &why), !c.damaged);
    WriteFile(path, c.png);
    for (bool readFirst : {true, false}) {
      std::shared_ptr<PngRowSource> source;
      int32_t w = 0, h = 0;
      ASSERT_EQ(PngRowSource::Open(path, source, w, h, &why), PngRowSource::Opened::kStreamed) << why;
      const GBitmap bitmap = PngRowSource::Bitmap(source);
      // The first bands are whole; the damage lies past them.
      if (readFirst) { EXPECT_EQ(RowOf(bitmap, 40), rgb.substr(40u * width * 3, width * 3)); }
      why.clear();
      EXPECT_EQ(source->Verify(&why), !c.damaged) << why;
      if (c.damaged) { EXPECT_NE(why.find(path + ": damaged PNG"), std::string::npos) << why; }
    }
  }
  WriteFile(path, good);
  std::shared_ptr<PngRowSource> source;
  int32_t w = 0, h = 0;
  std::string why;
  ASSERT_EQ(PngRowSource::Open(path, source, w, h, &why), PngRowSource::Opened::kStreamed);
  EXPECT_TRUE(source->Verify(&why)) << why;
  std::remove(path.c_str());
}

// A chunk a reader must know that comes again, or that no reader knows,
// before the pixel data: libpng refuses the file, and so does the row
// reader, rather than print pixels read past it.
TEST(PngRowsTest, ACriticalChunkOutOfPlaceOrUnknownIsRefusedAsLibpngRefusesIt) {
  std::string header;
  PutBigEndian32(header, 8);
  PutBigEndian32(header, 8);
  header += std::string("\x08\x02\0\0\0", 5);
  std::string secondHeader, unknownCritical;
  PutChunk(secondHeader, "IHDR", header);
  PutChunk(unknownCritical, "QVXX", std::string("data"));
  const std::string path = TempPath("critical.png");
  for (const std::string* before : {&secondHeader, &unknownCritical}) {
    SCOPED_TRACE(before->substr(4, 4));
    std::string rgb;
    const std::string png = StreamedPng(8, 8, rgb, 997, [](uint32_t) { return uint8_t{0}; }, *before);
    PngImage image;
    std::string why;
    EXPECT_FALSE(DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size(), image, &why));
    WriteFile(path, png);
    std::shared_ptr<PngRowSource> source;
    int32_t w = 0, h = 0;
    EXPECT_EQ(PngRowSource::Open(path, source, w, h, &why), PngRowSource::Opened::kFailed);
    EXPECT_NE(why.find(path + ": damaged PNG"), std::string::npos) << why;
  }
  std::remove(path.c_str());
}

// ---- Images drawn again ----

namespace {

// What printing a page file did with its images.
struct Printed {
  bool read = false;
  int64_t decodings = 0;       // streamed images decoded from their top
  uint64_t mostKept = 0;       // bytes of rows kept at once while printing
  uint64_t keptAfter = 0;      // bytes of rows still kept once the file is read
  std::vector<std::string> drawings;  // the gray rows of each drawing, in order
};

// Reads a page file as `qvhost print` does: a checking pass that counts how
// often each image is drawn (unless counted is false), then the printing
// pass, whose sink reads every row of each image a page draws, in gray, as
// the generators of a gray job do, and checks the rows decoded.
Printed PrintPages(const std::string& text, const std::string& directory, uint64_t budget, bool counted) {
  PageDescriptionOptions options;
  options.baseDirectory = directory;
  options.faces = false;
  options.keptImageBytes = budget;
  if (counted) options.imageDraws = std::make_shared<std::map<std::string, size_t>>();
  PageDescriptionOptions checking = options;
  checking.checkOnly = true;
  Printed printed;
  std::string error;
  EXPECT_TRUE(qvhost::ReadPageDescription(text, checking, qvhost::PageSink(), error)) << error;
  const int64_t decodings = PngRowSource::Decodings();
  const uint64_t kept = GBitmapImp::GetStreamCounts().keptBytes;
  const qvhost::PageSink sink = [&](DescribedPage& page) {
    for (const GCountedPtr& graphic : page.graphics) {
      const auto* raster = dynamic_cast<const GRasterGraphic*>(graphic.Pointee());
      if (raster == nullptr) continue;
      GBitmap bitmap = raster->GetBitmap();
      bitmap.SetGrayFunction(&LuminanceGray);
      GRect bounds;
      bitmap.GetBounds(bounds);
      std::string gray(static_cast<size_t>(bounds.Width()) * bounds.Height(), '\0');
      for (int16_t y = 0; y < bounds.Height(); ++y)
        bitmap.GetRow(reinterpret_cast<uint8_t*>(gray.data()) + static_cast<size_t>(y) * bounds.Width(), 0,
                      bounds.Width(), y, kBitmapRowGray);
      printed.drawings.push_back(gray);
      printed.mostKept = std::max(printed.mostKept, GBitmapImp::GetStreamCounts().keptBytes - kept);
    }
    for (const qvhost::StreamedImage& image : page.streamed) {
      std::string why;
      EXPECT_TRUE(image.rows->Verify(&why)) << why;
    }
    return true;
  };
  printed.read = qvhost::ReadPageDescription(text, options, sink, error);
  EXPECT_TRUE(printed.read) << error;
  printed.decodings = PngRowSource::Decodings() - decodings;
  printed.keptAfter = GBitmapImp::GetStreamCounts().keptBytes - kept;
  return printed;
}

}  // namespace

// A page file's images drawn more than once: with the checking pass's
// counts, an image is decoded once for all its drawings as long as the
// rows kept fit the budget (one byte a pixel for a gray job), and let go
// after its last drawing; past the budget, or without counts, each drawing
// decodes it as before. Every drawing reads the image's own rows, and the
// rows kept stay the same however many pages draw the image.
TEST(PageDescriptionTest, AnImageDrawnAgainIsDecodedOnceWhenItsRowsFitTheBudget) {
  const std::string directory = TempPath("again");
  ASSERT_EQ(mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST, true);
  constexpr uint32_t kWidth = 61;
  constexpr uint32_t kHeight = 3 * PngRowSource::kBandRows + 7;
  std::string rgbA, rgbB;
  WriteFile(directory + "/a.png", StreamedPng(kWidth, kHeight, rgbA));
  WriteFile(directory + "/b.png", StreamedPng(kWidth, kHeight / 2, rgbB, 4096));
  auto grayOf = [](const std::string& rgb) {
    std::string gray;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
      gray += static_cast<char>(LuminanceByte(static_cast<uint8_t>(rgb[i]), static_cast<uint8_t>(rgb[i + 1]),
                                              static_cast<uint8_t>(rgb[i + 2])));
    return gray;
  };
  const std::string grayA = grayOf(rgbA), grayB = grayOf(rgbB);
  const uint64_t bytesA = uint64_t{kWidth} * kHeight * 3;
  const uint64_t keptA = uint64_t{kWidth} * kHeight;
  const uint64_t plenty = uint64_t{64} << 20;
  const std::string a = "image 10 10 100 100 a.png\n";
  const std::string b = "image 10 200 100 50 b.png\n";
  std::string everyPage;
  for (int n = 0; n < 30; ++n) everyPage += "page\n" + a;
  const struct {
    const char* name;
    std::string text;
    uint64_t budget;
    bool counted;
    int64_t decodings;
    uint64_t mostKept;
    std::vector<const std::string*> drawings;
  } cases[] = {
      {"drawn once", "page\n" + a, plenty, true, 1, 0, {&grayA}},
      {"three times on a page and once two pages on", "page\n" + a + a + a + "page\nrectangle 1 1 5 5\npage\n" + a,
       plenty, true, 1, keptA, {&grayA, &grayA, &grayA, &grayA}},
      {"the same, a byte short of the budget", "page\n" + a + a + a + "page\nrectangle 1 1 5 5\npage\n" + a,
       bytesA - 1, true, 4, 0, {&grayA, &grayA, &grayA, &grayA}},
      {"the same, without counts", "page\n" + a + a + a + "page\nrectangle 1 1 5 5\npage\n" + a, plenty, false, 4, 0,
       {&grayA, &grayA, &grayA, &grayA}},
      {"on every one of thirty pages", everyPage, plenty, true, 1, keptA, std::vector<const std::string*>(30, &grayA)},
      {"two drawn twice, the budget for one", "page\n" + a + b + a + b, bytesA, true, 3, keptA,
       {&grayA, &grayB, &grayA, &grayB}},
      {"one after the other, the budget for one", "page\n" + a + "page\n" + a + "page\n" + b + "page\n" + b, bytesA,
       true, 2, keptA, {&grayA, &grayA, &grayB, &grayB}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Printed printed = PrintPages(c.text, directory, c.budget, c.counted);
    ASSERT_TRUE(printed.read);
    EXPECT_EQ(printed.decodings, c.decodings);
    EXPECT_EQ(printed.mostKept, c.mostKept);
    EXPECT_EQ(printed.keptAfter, 0u);
    ASSERT_EQ(printed.drawings.size(), c.drawings.size());
    for (size_t i = 0; i < c.drawings.size(); ++i) EXPECT_TRUE(printed.drawings[i] == *c.drawings[i]) << "drawing " << i;
  }
  std::remove((directory + "/a.png").c_str());
  std::remove((directory + "/b.png").c_str());
  rmdir(directory.c_str());
}
