// The in-process print judge's own parts, each where it could let a fault
// through or make one up: the seeded numbers (a seed must make the same
// cases on every machine), the case text (a reported row must read back as
// the case that failed), the generator's pages (tiles that can show an
// inversion, items inside the page but for the lines across it), the
// bitmaps it stores pictures in, the n-up placement it repeats, the grays
// and clips the model expects, the side-by-side measures and the language
// they blame, the glyph edge, the turned sheet, the known faults' own
// tests, the shrinker and the environment the judge programs share.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "host/HostFaces.h"
#include "support/shared/Judge.h"
#include "support/shared/JudgeRandom.h"
#include "support/shared/JudgeRunSettings.h"
#include "support/pdljudge/PdlCase.h"
#include "support/pdljudge/PdlCaseGenerator.h"
#include "support/pdljudge/PdlCaseJudge.h"
#include "support/pdljudge/PdlCaseShrinker.h"
#include "support/pdljudge/PdlCasePlacement.h"
#include "support/pdljudge/PdlFontMetrics.h"
#include "support/pdljudge/PdlRasterRule.h"
#include "support/pdljudge/PdlJudgeReport.h"
#include "support/pdljudge/PdlKnownFaults.h"
#include "support/pdljudge/PdlSheets.h"
#include "support/shared/PostScriptInterpreter.h"

namespace {

using qvtest::JudgeRandom;
using qvtest::PdlCase;
using qvtest::PdlLanguage;
using qvtest::PdlItemKind;
using qvtest::SheetImage;

// ---- Seeded numbers ----

TEST(JudgeRandomTest, ASeedMakesTheSameNumbersEverywhere) {
  // SplitMix64's first outputs for seed 0 (its published reference values):
  // a change here changes every case a seed names.
  JudgeRandom random(0);
  EXPECT_EQ(random.Next(), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(random.Next(), 0x6E789E6AA1B965F4ull);
  EXPECT_EQ(random.Next(), 0x06C45D188009454Full);
  // The cases of a run differ from one another and from another run's.
  std::set<uint64_t> seeds;
  for (uint64_t run : {1ull, 2ull})
    for (uint64_t index = 0; index < 50; ++index) seeds.insert(JudgeRandom::Derive(run, index));
  EXPECT_EQ(seeds.size(), 100u);
}

TEST(JudgeRandomTest, BoundedDrawsStayInTheirRangeAndReachItsEnds) {
  JudgeRandom random(42);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = random.Between(-3, 3);
    ASSERT_GE(v, -3);
    ASSERT_LE(v, 3);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 7u);
  EXPECT_EQ(random.Below(0), 0u);
  EXPECT_EQ(random.Between(5, 5), 5);
}

// ---- The case text ----

TEST(PdlCaseTest, EveryOptionReadsBackAsWritten) {
  const std::string text =
      "document 570=0 581=1 pjl=\"@PJL SET HOLD=OFF\"\n"
      "page a4 landscape\n"
      "rect 10 20 300 400 pen=40/tile:8x8:8000000000000000:000000:FFFFFF:1:0 brush=C08040 dash=30,60 cap=square "
      "join=miter/4 clip=0,0,200,200 rop=A0CC/1 over\n"
      "ellipse 1 2 3 4 pen=none brush=tile:4x4:F0000000:2040C0:FFFFFF:0:1\n"
      "polygon 1,2 30,40 50,-6 pen=6/000000 brush=none join=none\n"
      "polyline 1,2 3,4 pen=2/808080 brush=none cap=round join=bevel\n"
      "image 100 100 200 150 bits=12x2:F0F0F0F0 c0=FFFFFF c1=808080 rop=B088/0\n"
      "text 600 700 font=\"Times New Roman\" size=10.5 angle=270 colour=C02020 bold italic damage=noloca "
      "\"Жук é Ω\"\n"
      "document\n"
      "page letter portrait\n";
  PdlCase c;
  std::string why;
  ASSERT_TRUE(PdlCase::Parse(text, c, &why)) << why;
  EXPECT_EQ(c.Text(), text);
  ASSERT_EQ(c.documents.size(), 2u);
  const qvtest::PdlItem& image = c.documents[0].pages[0].items[4];
  EXPECT_TRUE(image.image.Bit(0, 1));
  EXPECT_FALSE(image.image.Bit(4, 1));
  EXPECT_TRUE(image.image.Bit(8, 1));
  EXPECT_EQ(image.ropKind, 0);
  EXPECT_EQ(c.documents[0].pages[0].items[5].font, "Times New Roman");
  EXPECT_EQ(PdlCase::Utf16(c.documents[0].pages[0].items[5].utf8), u"Жук é Ω");
}

TEST(PdlCaseTest, PlacementsPicturesCurvesAndClipsReadBackAsWritten) {
  const std::string text =
      "document 296=0\n"
      "page letter landscape nup=6/4/270\n"
      "curve 1,2 3,4 5,6 7,8 closed pen=40/000000 brush=808080 fill=evenodd clipellipse=0,0,100,50\n"
      "polygon 1,2 30,40 50,-6 pen=6/000000 brush=none dash=30,60@17 clipout=0,0,10,10\n"
      "image 100 100 200 150 px=4:3x2:012210 pal=FF0000,00FF00,0000FF store=bottomup+mirror+rle src=1,0,3,2 prescaled "
      "clips=0,0,10,10/20,0,30,10\n"
      "image 100 100 200 150 px=24:1x1:C02020 store=rgb+planes\n"
      "image 100 100 200 150 px=16:2x1:F8000000FC00 store=masks\n"
      "image 100 100 200 150 px=16:1x1:00FC00\n"
      "curve 1,2 3,4 5,6 7,8 | 7,8 7,8 9,9 9,9 | 0,0 1,1 2,2 3,3 3,3 4,4 4,4 pen=9/000000 brush=none dash=5,6\n";
  PdlCase c;
  std::string why;
  ASSERT_TRUE(PdlCase::Parse(text, c, &why)) << why;
  EXPECT_EQ(c.Text(), text);
  const qvtest::PdlPage& page = c.documents[0].pages[0];
  // A curve of three figures, in the path's order.
  const std::vector<std::vector<GShortPoint>> figures = PdlCase::Figures(page.items[6]);
  ASSERT_EQ(figures.size(), 3u);
  EXPECT_EQ(figures[0].size(), 4u);
  EXPECT_EQ(figures[1].front(), GShortPoint(7, 8));
  EXPECT_EQ(figures[2].size(), 7u);
  EXPECT_EQ(figures[2].back(), GShortPoint(4, 4));
  EXPECT_EQ(page.nup, 6);
  EXPECT_EQ(page.cell, 4);
  EXPECT_EQ(page.turn, 270);
  EXPECT_EQ(page.items[1].dashOffset, 17);
  const qvtest::PdlPixels& pixels = page.items[2].pixels;
  EXPECT_EQ(pixels.Colour(1, 0), 0x00FF00u);
  EXPECT_EQ(pixels.Colour(0, 1), 0x0000FFu);
  ASSERT_EQ(page.items[2].clips.size(), 2u);
  // A 16-bit pixel keeps five bits of red and blue (times 8), and five or,
  // with masks, six of green (times 4): 0xFC is 31 x 8 = 0xF8 in five bits,
  // 63 x 4 = 0xFC in six.
  EXPECT_EQ(page.items[4].pixels.Colour(0, 0), 0xF80000u);
  EXPECT_EQ(page.items[4].pixels.Colour(1, 0), 0x00FC00u);
  EXPECT_EQ(page.items[5].pixels.Colour(0, 0), 0x00F800u);
}

TEST(PdlCaseTest, ABrokenLineIsRefusedWithItsNumber) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"page letter\nrect 1 2 3\n", "line 2: rect needs L T R B"},
      {"rect 1 2 3 4 pen=40\n", "line 1: bad option pen=40"},
      {"rect 1 2 3 4 brush=tile:8x8:00:000000:FFFFFF:0:1\n", "bad option brush="},
      {"image 1 2 3 4 c0=000000\n", "image needs bits="},
      {"text 1 2 font=Arial size=12\n", "text needs font=, size= and a quoted text"},
      {"polygon 1,2 pen=none\n", "polygon needs points"},
      {"document 570\n", "a document takes ID=VALUE"},
      {"circle 1 2 3 4\n", "unknown call circle"},
      {"rect 1 2 3 4 rop=A0CC/2\n", "bad option rop="},
      {"page letter nup=4/4/0\n", "bad page word nup=4/4/0"},
      {"page letter nup=4/1/45\n", "bad page word nup=4/1/45"},
      {"image 1 2 3 4 px=4:2x1:05\n", "an image of palette indices needs pal="},
      {"image 1 2 3 4 px=4:2x1:05 pal=000000,FFFFFF\n", "a pixel's index lies beyond the palette"},
      {"image 1 2 3 4 px=24:2x1:000000\n", "bad option px="},
      {"image 1 2 3 4 px=24:1x1:000000 store=rle\n", "store=rle needs 4 or 8 bits"},
      {"curve 1,2 3,4 5,6\n", "a curve needs a start and three points a segment"},
      {"curve 1,2 3,4 5,6 7,8 | 1,2 3,4\n", "a curve needs a start and three points a segment"},
      {"curve | 1,2 3,4 5,6 7,8\n", "\"|\" stands between two figures"},
      {"curve 1,2 3,4 5,6 7,8 |\n", "\"|\" stands between two figures"},
      {"polyline 1,2 3,4 closed\n", "only a curve is closed"},
  };
  for (const auto& c : cases) {
    PdlCase out;
    std::string why;
    EXPECT_FALSE(PdlCase::Parse(c.text, out, &why)) << c.text;
    EXPECT_NE(why.find(c.says), std::string::npos) << c.text << " said: " << why;
  }
}

TEST(PdlCaseTest, AReportedRowReadsBackAsTheCase) {
  const PdlCase made = qvtest::PdlCaseGenerator(JudgeRandom::Derive(3, 1)).Make();
  const std::string row = qvtest::PdlJudgeReport::Row("seed3_case1", made, {});
  const size_t from = row.find("R\"(") + 3, to = row.find(")\"");
  ASSERT_NE(to, std::string::npos);
  PdlCase back;
  std::string why;
  ASSERT_TRUE(PdlCase::Parse(row.substr(from, to - from), back, &why)) << why;
  EXPECT_EQ(back.Text(), made.Text());
}

TEST(PdlJudgeReportTest, AFailingCaseIsWrittenIntoANewFolderAsARowAndSheets) {
  PdlCase c;
  std::string why;
  ASSERT_TRUE(PdlCase::Parse("document\npage letter portrait\nrect 10 20 300 400 pen=none brush=000000\n", c, &why));
  qvtest::PdlVerdict verdict;
  qvtest::RenderedSheets sheets;
  SheetImage sheet;
  sheet.width = 85;
  sheet.height = 110;
  sheet.gray.assign(85 * 110, 255);
  sheets.pages.push_back(sheet);
  for (qvtest::PdlLanguageRun& run : verdict.runs) run.sheets.push_back(sheets);
  verdict.faults.push_back({qvtest::PdlLanguage::kPclXl, 0, 0, 0, "gray", "fill: mean gray 255.0 where its colours give 0"});
  const std::string folder = ::testing::TempDir() + "pdlreport_" + std::to_string(getpid()) + "/known";
  const std::vector<std::string> written = qvtest::PdlJudgeReport::Write(folder, "row1", c, verdict, verdict.faults, &why);
  ASSERT_EQ(written.size(), 2u) << why;
  EXPECT_EQ(written[1], folder + "/row1-1-1.png");
  std::ifstream text(written[0]);
  const std::string report((std::istreambuf_iterator<char>(text)), std::istreambuf_iterator<char>());
  EXPECT_NE(report.find("PclXl, document 1, page 1, item 1: gray: fill"), std::string::npos) << report;
  const size_t from = report.find("R\"(") + 3, to = report.find(")\"");
  PdlCase back;
  ASSERT_TRUE(PdlCase::Parse(report.substr(from, to - from), back, &why)) << why;
  EXPECT_EQ(back.Text(), c.Text());
}

// ---- The generator ----

TEST(PdlCaseGeneratorTest, ASeedMakesOneCaseThatReadsBack) {
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    const std::string text = qvtest::PdlCaseGenerator(seed).Make().Text();
    EXPECT_EQ(qvtest::PdlCaseGenerator(seed).Make().Text(), text) << seed;
    PdlCase back;
    std::string why;
    ASSERT_TRUE(PdlCase::Parse(text, back, &why)) << why << "\n" << text;
    EXPECT_EQ(back.Text(), text);
  }
}

TEST(PdlCaseGeneratorTest, PicturesShowAnInversionAndItemsStayOnThePage) {
  int tiles = 0, images = 0, deepImages = 0, texts = 0, symbols = 0, rops = 0, lanes = 0, placed = 0, crossing = 0,
      curves = 0, clips = 0, colour = 0, figured = 0, dashedCurves = 0, lined = 0, filledOpen = 0;
  std::set<int> depths, turns;
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    const PdlCase c = qvtest::PdlCaseGenerator(JudgeRandom::Derive(9, seed)).Make();
    for (const qvtest::PdlDocument& document : c.documents) {
      colour += qvtest::PdlCaseJudge::PrintsInColour(document) ? 1 : 0;
      for (const qvtest::PdlPage& page : document.pages) {
        if (page.nup > 0) ++placed, turns.insert(page.turn);
        const GRect area = qvtest::PdlCaseDrawing::PageArea(page);
        for (const qvtest::PdlItem& item : page.items) {
          for (const qvtest::PdlBits* bits : {&item.pen.tile, &item.brush.tile, &item.image}) {
            if (bits->width == 0) continue;
            // Far from half: an inverted picture prints another gray.
            const double share = bits->OnesShare();
            EXPECT_TRUE(share <= 0.4 || share >= 0.6) << share;
            EXPECT_GE(std::abs(qvtest::PdlGray(bits->colour0) - qvtest::PdlGray(bits->colour1)), 60);
            (bits == &item.image ? images : tiles) += 1;
          }
          if (item.pixels.depth != 0) {
            ++deepImages;
            depths.insert(item.pixels.depth);
            EXPECT_EQ(PdlCase::PixelsProblem(item.pixels), "");
          }
          texts += item.kind == PdlItemKind::kText ? 1 : 0;
          for (char16_t ch : PdlCase::Utf16(item.utf8)) symbols += ch >= 0x2000 ? 1 : 0;
          rops += item.ropCode >= 0 ? 1 : 0;
          curves += item.kind == PdlItemKind::kCurve ? 1 : 0;
          if (item.kind == PdlItemKind::kCurve) {
            figured += item.figureStarts.empty() ? 0 : 1;
            dashedCurves += item.dashes.empty() ? 0 : 1;
            filledOpen += !item.closed && item.brush.kind != qvtest::PdlPaint::Kind::kNone ? 1 : 0;
            for (const std::vector<GShortPoint>& figure : PdlCase::Figures(item))
              for (size_t k = 0; k + 3 < figure.size(); k += 3)
                lined += figure[k + 1] == figure[k] && figure[k + 2] == figure[k + 3] ? 1 : 0;
          }
          clips += item.clipKind != qvtest::PdlClipKind::kNone ? 1 : 0;
          if (item.kind == PdlItemKind::kText) continue;
          // The shape and its pen's width lie on the imageable page, but
          // for the lines that cross it from beyond one edge to beyond
          // the other.
          const GRect box = qvtest::PdlCaseDrawing::Box(item);
          if (box.left < 0 || box.top < 0) {
            ++lanes;
            EXPECT_TRUE(item.kind == PdlItemKind::kPolyline || item.kind == PdlItemKind::kCurve);
            const bool across = box.left < area.left && box.right > area.right;
            EXPECT_TRUE(across || (box.top < area.top && box.bottom > area.bottom)) << PdlCase::ItemText(item);
            crossing += qvtest::pdlknown::HasSegmentBeyond16Bits(item) ? 1 : 0;
            continue;
          }
          const GRect reach =
              qvtest::PdlGrow(box, item.pen.kind == qvtest::PdlPaint::Kind::kNone ? 0 : item.penWidth);
          EXPECT_LE(reach.right, area.right);
          EXPECT_LE(reach.bottom, area.bottom);
          EXPECT_GE(reach.left, 0);
          EXPECT_GE(reach.top, 0);
        }
      }
    }
  }
  // Every kind of drawing comes up in a run of this size.
  EXPECT_GT(tiles, 10);
  EXPECT_GT(images, 5);
  EXPECT_GT(deepImages, 10);
  EXPECT_EQ(depths, (std::set<int>{1, 4, 8, 16, 24, 32}));
  EXPECT_GT(texts, 20);
  EXPECT_GT(symbols, 10);
  EXPECT_GT(rops, 2);
  EXPECT_GT(curves, 3);
  // Curves of several figures, with lines among their segments, dashed,
  // open and filled.
  EXPECT_GT(figured, 0);
  EXPECT_GT(dashedCurves, 0);
  EXPECT_GT(lined, 0);
  EXPECT_GT(filledOpen, 0);
  EXPECT_GT(clips, 3);
  EXPECT_GT(colour, 5);
  EXPECT_GT(placed, 5);
  EXPECT_EQ(turns, (std::set<int>{0, 90, 180, 270}));
  EXPECT_GT(lanes, 3);
  EXPECT_GT(crossing, 0);
}

// ---- Pictures ----

TEST(PdlCaseDrawingTest, ABitmapDeliversThePixelsAsThePageShowsThem) {
  // Each storage of the same picture: its rows, read as the generators
  // read them (colour rows blue first; indices as stored), are the
  // picture's own, top down and left to right.
  const struct {
    const char* px;
  } cases[] = {
      {"px=24:3x2:FF000000FF000000FFFFFF00C0202080808C"},
      {"px=24:3x2:FF000000FF000000FFFFFF00C0202080808C store=rgb"},
      {"px=24:3x2:FF000000FF000000FFFFFF00C0202080808C store=planes+bottomup"},
      {"px=24:3x2:FF000000FF000000FFFFFF00C0202080808C store=planes+rgb+mirror"},
      {"px=32:3x2:FF000000FF000000FFFFFF00C0202080808C"},
      {"px=32:3x2:FF000000FF000000FFFFFF00C0202080808C store=masks+mirror"},
      {"px=16:3x2:F80000007C000000F8F8F800C02020808088"},
      {"px=8:5x2:00010203040404030201 pal=FF0000,00FF00,0000FF,FFFF00,C02020"},
      {"px=8:5x2:00010203040404030201 pal=FF0000,00FF00,0000FF,FFFF00,C02020 store=rle+bottomup"},
      {"px=8:6x1:020202020201 pal=FF0000,00FF00,0000FF store=rle"},
      {"px=4:5x2:0123443210 pal=FF0000,00FF00,0000FF,FFFF00,C02020 store=rle+mirror"},
      {"px=4:7x1:0000120 pal=FF0000,00FF00,0000FF store=rle"},
      {"px=1:9x2:101100111010001101 pal=FFFFFF,000000 store=mirror+bottomup"},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.px);
    PdlCase c;
    std::string why;
    ASSERT_TRUE(PdlCase::Parse(std::string("image 0 0 100 100 ") + one.px + "\n", c, &why)) << why;
    const qvtest::PdlPixels& p = c.documents[0].pages[0].items[0].pixels;
    GBitmap bitmap = qvtest::PdlCaseDrawing::Bitmap(p);
    for (int y = 0; y < p.height; ++y) {
      std::vector<uint8_t> row(static_cast<size_t>(p.width) * 4 + 4, 0);
      bitmap.GetRow(row.data(), 0, static_cast<int16_t>(p.width), static_cast<int16_t>(y), kBitmapRowColor);
      for (int x = 0; x < p.width; ++x) {
        uint32_t got = 0;
        if (p.Indexed()) {
          const int at = x * p.depth;
          got = row[static_cast<size_t>(at / 8)] >> (8 - p.depth - at % 8) & ((1u << p.depth) - 1);
          EXPECT_EQ(got, p.Value(x, y)) << x << "," << y;
        } else {
          // Blue, green, red.
          got = static_cast<uint32_t>(row[3 * x + 2]) << 16 | row[3 * x + 1] << 8 | row[3 * x];
          EXPECT_EQ(got, p.Colour(x, y)) << x << "," << y;
        }
      }
    }
  }
}

TEST(PdlCaseDrawingTest, AMirroredImageDrawsTheMirrorOfItsSourcesSpan) {
  // Eight grays in a row, stored mirrored, the part from column 3 to 7
  // drawn: the bitmap delivers the stored columns 3 to 6 turned round,
  // the picture's columns 1 to 4.
  PdlCase c;
  std::string why;
  ASSERT_TRUE(PdlCase::Parse("image 0 0 400 100 px=4:8x1:01234567 pal=000000,202020,404040,606060,808080,A0A0A0,"
                             "C0C0C0,E0E0E0 store=mirror src=3,0,7,1\n",
                             c, &why))
      << why;
  const qvtest::PdlItem& item = c.documents[0].pages[0].items[0];
  for (int x = 0; x < 4; ++x) EXPECT_EQ(qvtest::PdlCaseDrawing::ShownColour(item, x, 0), 0x202020u * (x + 1)) << x;
}

// ---- The model's grays and clips ----

TEST(PdlModelTest, AColourPrintedInColourTakesTheInterpretersGray) {
  const struct {
    uint32_t rgb;
    int colour, gray;  // in a job in colour, in one in grays
  } cases[] = {
      {0xFFFFFF, 255, 255}, {0x000000, 0, 0},    {0x808080, 128, 128}, {0xFF0000, 130, 76},
      {0x00FF00, 220, 150}, {0x0000FF, 70, 28},  {0xFFFF00, 248, 226},
  };
  for (const auto& one : cases) {
    EXPECT_NEAR(qvtest::PdlColourGray(one.rgb), one.colour, 1) << std::hex << one.rgb;
    EXPECT_EQ(qvtest::PdlGray(one.rgb), one.gray) << std::hex << one.rgb;
  }
}

TEST(PdlModelTest, AClipKeepsWhatLiesWhollyInIt) {
  qvtest::PdlClipModel inside;
  inside.rects = {GRect(0, 0, 100, 100), GRect(200, 0, 300, 100)};
  EXPECT_TRUE(inside.Keeps(GRect(10, 10, 90, 90)));
  EXPECT_TRUE(inside.Keeps(GRect(210, 10, 290, 90)));
  EXPECT_FALSE(inside.Keeps(GRect(90, 10, 210, 90)));  // across the gap
  qvtest::PdlClipModel outside;
  outside.kind = qvtest::PdlClipModel::Kind::kOutside;
  outside.rects = {GRect(0, 0, 100, 100)};
  EXPECT_TRUE(outside.Keeps(GRect(100, 0, 200, 50)));
  EXPECT_FALSE(outside.Keeps(GRect(90, 0, 200, 50)));
  qvtest::PdlClipModel ellipse;
  ellipse.kind = qvtest::PdlClipModel::Kind::kEllipse;
  ellipse.rects = {GRect(0, 0, 200, 100)};
  EXPECT_TRUE(ellipse.Keeps(GRect(60, 30, 140, 70)));
  EXPECT_FALSE(ellipse.Keeps(GRect(0, 0, 40, 20)));  // a corner of its box
}

TEST(PdlModelTest, AnImageWantsInkOnlyWhereItsClipKeepsADarkPixel) {
  // Each image's dark pixels against its clip: cut off by a rectangle on
  // any side, outside one, beside an ellipse, between a list of them, in
  // a part of the bitmap, mirrored, or cut to a strip under two sheet
  // pixels (12 dots) across, they want no ink; a strip of 12 or more, or
  // no clip, wants it.
  struct Row {
    const char* item;
    bool darkOutsideClip;
  };
  const Row rows[] = {
      {"image 346 3366 1307 4540 px=1:6x3:000011000100000001 pal=FFFFFF,C02020 clip=146,3166,769,4740", true},
      {"image 346 3366 1307 4540 px=1:6x3:000011000100000001 pal=FFFFFF,C02020 clip=146,3166,840,4740", false},
      {"image 346 3366 1307 4540 px=1:6x3:000011000100000001 pal=FFFFFF,C02020 clip=146,3166,836,4740", true},
      {"image 346 3366 1307 4540 px=1:6x3:000011000100000001 pal=FFFFFF,C02020", false},
      {"image 1819 3763 2883 4152 px=8:4x2:0201000001030103 pal=888888,E7E7E7,404040,121212 src=1,1,3,2 "
       "clip=2393,3563,3083,4352",
       true},
      {"image 1819 3763 2883 4152 px=8:4x2:0201000001030103 pal=888888,E7E7E7,404040,121212 src=1,1,3,2 "
       "clip=2300,3563,3083,4352",
       false},
      {"image 600 600 1200 1200 bits=8x2:FF00 c0=FFFFFF c1=000000 clip=500,900,1300,1300", true},
      {"image 600 600 1200 1200 bits=8x2:FF00 c0=FFFFFF c1=000000 clip=500,500,1300,912", false},
      {"image 600 600 1200 1200 px=4:2x2:1010 pal=FFFFFF,000000 clipout=500,500,900,1300", true},
      {"image 600 600 1200 1200 px=4:2x2:1010 pal=FFFFFF,000000 clipout=500,500,880,1300", false},
      {"image 600 600 1200 1200 px=4:2x1:01 pal=FFFFFF,000000 clipellipse=500,600,900,1200", true},
      {"image 600 600 1200 1200 px=4:2x1:01 pal=FFFFFF,000000 clipellipse=500,600,1000,1200", false},
      {"image 600 600 1200 1200 px=4:3x1:010 pal=FFFFFF,000000 clips=500,500,800,1300/1000,500,1300,1300", true},
      {"image 600 600 1200 1200 px=8:4x1:00000100 pal=FFFFFF,000000 store=mirror src=0,0,2,1 clip=900,500,1300,1300",
       true},
      {"image 600 600 1200 1200 px=8:4x1:00000100 pal=FFFFFF,000000 store=mirror src=0,0,2,1 clip=500,500,900,1300",
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.item);
    PdlCase c;
    std::string why;
    ASSERT_TRUE(PdlCase::Parse(std::string("document\npage letter portrait\n") + row.item + "\n", c, &why)) << why;
    const qvtest::PdlItemLayout layout = qvtest::PdlCaseDrawing::Layout(c.documents[0].pages[0].items[0]);
    EXPECT_EQ(layout.darkOutsideClip, row.darkOutsideClip);
  }
}

TEST(PdlModelTest, AFillIsHiddenOnlyWhereAnOpaquePenCoversEveryPointOfIt) {
  // A fill the pen covers whole is not asked for its ink: a star under a
  // 130-dot pen, and a curve's (seed 760008's case 1721) under a 160-dot
  // pen, traced along its Bezier segments; a tile pen paints all its
  // pixels, its background's too, but under a transparent raster
  // operation. Under a narrower pen, a dash, or where an open curve's ends
  // leave the fill's closing line bare, the fill shows.
  const std::string curve = "curve 2360,2655 2531,2577 2392,2472 2440,2570 2503,2592 2504,2751 2359,2659 ";
  const std::string fill = " brush=tile:8x8:C2E38FDDC6DEE37B:208020:FFFFFF:0:1";
  const std::string star = "polygon 4080,3856 3563,3696 3978,4144 3747,3496 3747,4216 3978,3568 3563,4016 ";
  const std::string rows[][2] = {
      {curve + "pen=160/tile:8x8:10840540A0000000:FFFFFF:208020:0:1" + fill, "1"},
      {curve + "pen=160/FFFFFF" + fill, "1"},
      {curve + "pen=60/FFFFFF" + fill, "0"},
      {curve + "pen=160/tile:8x8:10840540A0000000:FFFFFF:208020:0:0" + fill, "1"},
      {curve + "pen=160/FFFFFF dash=40,40" + fill, "0"},
      {star + "pen=130/808080" + fill, "1"},
      {star + "pen=30/808080" + fill, "0"},
      // A C whose ends stand 100 dots apart: open, the pen runs round it
      // but not along the line that closes its fill; closed, along it too.
      {"curve 1000,1000 900,1000 900,1100 1000,1100 pen=90/FFFFFF" + fill, "0"},
      {"curve 1000,1000 900,1000 900,1100 1000,1100 closed pen=90/FFFFFF" + fill, "1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row[0]);
    PdlCase c;
    std::string why;
    ASSERT_TRUE(PdlCase::Parse("document\npage letter portrait\n" + row[0] + "\n", c, &why)) << why;
    const qvtest::PdlItemLayout layout = qvtest::PdlCaseDrawing::Layout(c.documents[0].pages[0].items[0]);
    EXPECT_EQ(layout.penHidesFill, row[1] == std::string("1"));
  }
}

TEST(PdlModelTest, ATextWantsInkOnlyWhereItsClipKeepsSomeOfItsGlyphs) {
  // An arrow stands about 70 dots above its baseline (1223 here): two
  // rectangles that keep only the line's top and bottom keep none of it,
  // one across its middle keeps it, and so does an outside clip beside it;
  // turned a quarter, the rectangles each side of its line keep none.
  QV_NEED_JUDGE(!qvhost::HostFontFile("Courier New").empty(), "the Liberation or DejaVu fonts are not installed");
  struct Row {
    const char* text;
    bool wantsInk;
  };
  const Row rows[] = {
      {"text 2131 1223 font=\"Courier New\" size=48 angle=0 \"→\"", true},
      {"text 1000 4800 font=\"Courier New\" size=48 angle=90 \"→\"", true},
      {"text 2131 1223 font=\"Courier New\" size=48 angle=0 clips=1931,563,3051,942/1931,1215,3051,1583 \"→\"", false},
      {"text 2131 1223 font=\"Courier New\" size=48 angle=0 clips=1931,563,3051,942/1931,1100,3051,1583 \"→\"", true},
      {"text 2131 1223 font=\"Courier New\" size=48 angle=0 clipout=1931,563,2100,1583 \"→\"", true},
      {"text 2131 1223 font=\"Courier New\" size=48 angle=0 clipout=1931,563,3051,1583 \"→\"", false},
      {"text 1000 4800 font=\"Courier New\" size=48 angle=90 clips=500,3800,850,5200/1030,3800,1400,5200 \"→\"", false},
      {"text 1000 4800 font=\"Courier New\" size=48 angle=90 clips=500,3800,950,5200 \"→\"", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    PdlCase c;
    std::string why;
    ASSERT_TRUE(PdlCase::Parse(std::string("document\npage letter portrait\n") + row.text + "\n", c, &why)) << why;
    qvtest::PdlItemLayout layout;
    for (GCommand* command : qvtest::PdlCaseDrawing::Graphics(c.documents[0].pages[0].items[0], &layout))
      delete command;
    ASSERT_TRUE(layout.glyphInkKnown);
    EXPECT_EQ(!layout.glyphInk.empty(), row.wantsInk);
    // What is kept of the glyph lies within the line's box and the clip's.
    for (const GRect& r : layout.glyphInk) EXPECT_FALSE(qvtest::PdlEmpty(qvtest::PdlIntersect(r, layout.extent)));
  }
}

// What a clip keeps of an item on a page placed on its sheet, laid out as
// the judge lays it (the page's frame and placement), and its scale.
qvtest::PdlItemLayout PlacedLayout(const std::string& page, const std::string& item, double* scale = nullptr) {
  PdlCase c;
  std::string why;
  EXPECT_TRUE(PdlCase::Parse("document\n" + page + "\n" + item + "\n", c, &why)) << why;
  qvtest::PdlItemLayout layout;
  if (c.documents.empty()) return layout;
  const qvtest::PdlPageFrame frame = qvtest::PdlPageFrame::Of(c.documents[0].pages[0]);
  if (scale != nullptr) *scale = frame.placed ? frame.placement.scale : 1.0;
  for (GCommand* command : qvtest::PdlCaseDrawing::Graphics(c.documents[0].pages[0].items[0], &layout, &frame))
    delete command;
  return layout;
}

// The clip of a text at (x, y) turned `angle` degrees (0, 90, 180 or 270)
// that keeps its glyphs only up to `height` dots above its baseline: a
// strip along its feet.
std::string FeetClip(int x, int y, int angle, int height) {
  const double c = std::cos(angle * M_PI / 180), n = std::sin(angle * M_PI / 180);
  double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
  for (double along : {-300.0, 900.0})
    for (double below : {-static_cast<double>(height), 300.0}) {
      const double px = x + along * c + below * n, py = y - along * n + below * c;
      left = std::min(left, px), right = std::max(right, px), top = std::min(top, py), bottom = std::max(bottom, py);
    }
  return "clip=" + std::to_string(std::lround(left)) + "," + std::to_string(std::lround(top)) + "," +
         std::to_string(std::lround(right)) + "," + std::to_string(std::lround(bottom));
}

TEST(PdlModelTest, OnAPlacedPageAClipKeepsInkToReadOnlyWhereItKeepsASheetPixelOfIt) {
  // The judge reads a sheet by pixels of 6 device dots: a piece of ink a
  // clip leaves thinner than that may spread over several pixels and read
  // as none, in any language. On a page placed smaller on its sheet a
  // sheet pixel spans 6 / scale of the page's dots, and so does the piece
  // the judge asks ink of: a strip of bold or italic capitals' feet 8 of
  // the page's dots high (a third of a sheet pixel on a 6-up sheet) is
  // asked for none on every n-up sheet, at every angle and cell turn, but
  // is on a page at full size (a sheet pixel and a third); 50 dots are
  // asked for everywhere.
  QV_NEED_JUDGE(!qvhost::HostFontFile("DejaVu Sans").empty(), "the Liberation or DejaVu fonts are not installed");
  const char* const pages[] = {"page letter portrait",          "page letter portrait nup=2/1/0",
                               "page letter portrait nup=4/2/90", "page letter portrait nup=6/0/0",
                               "page a4 landscape nup=6/5/270",   "page letter portrait nup=9/4/180"};
  for (const char* page : pages)
    for (int angle : {0, 90, 180, 270})
      for (int height : {8, 50}) {
        const char* style = angle % 180 == 0 ? "bold" : "italic";
        const int x = 1400, y = 2600;
        const std::string text = "text " + std::to_string(x) + " " + std::to_string(y) +
                                 " font=\"DejaVu Sans\" size=24 angle=" + std::to_string(angle) + " " + style + " " +
                                 FeetClip(x, y, angle, height) + " \"HEH\"";
        SCOPED_TRACE(std::string(page) + "\n" + text);
        double scale = 1;
        const qvtest::PdlItemLayout layout = PlacedLayout(page, text, &scale);
        ASSERT_TRUE(layout.glyphInkKnown);
        EXPECT_EQ(!layout.glyphInk.empty(), height == 50 || scale == 1.0);
      }
  // The fault this was found by: the tip of a bold "ø"'s stroke, 9 dots
  // below its baseline, that two rectangles either side of a text turned
  // 270 degrees keep 8 dots of; its letters' feet as well when the text
  // stands 20 dots further into the first rectangle.
  const std::string clips =
      " font=\"DejaVu Sans\" size=24 angle=270 bold clips=329,3279,609,4686/759,3279,1040,4686 \"Ærø\"";
  EXPECT_TRUE(PlacedLayout("page letter portrait nup=6/0/0", "text 610 3480" + clips).glyphInk.empty());
  EXPECT_FALSE(PlacedLayout("page letter portrait", "text 610 3480" + clips).glyphInk.empty());
  EXPECT_FALSE(PlacedLayout("page letter portrait nup=6/0/0", "text 590 3480" + clips).glyphInk.empty());
  // A pen's edge, a fill's and a picture's dark pixel alike: a 40-dot line
  // a clip keeps 8 dots of, a fill it keeps 12 dots of, a dark row of a
  // picture it keeps 20 dots of.
  struct Row {
    const char* item;
    bool full, placed;  // ink asked at full size and on a 6-up sheet
  };
  const Row rows[] = {
      {"polyline 1000,1000 2000,1000 pen=40/000000 clip=900,1012,2100,1300", true, false},
      {"polyline 1000,1000 2000,1000 pen=40/000000 clip=900,985,2100,1300", true, true},
      {"rect 1000 1000 2000 1400 pen=none brush=000000 clip=900,1388,2100,1500", true, false},
      {"rect 1000 1000 2000 1400 pen=none brush=000000 clip=900,1340,2100,1500", true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.item);
    EXPECT_EQ(!PlacedLayout("page letter portrait", row.item).inksNothing, row.full);
    EXPECT_EQ(!PlacedLayout("page letter portrait nup=6/0/0", row.item).inksNothing, row.placed);
  }
  const std::string image = "image 600 600 1200 1200 bits=8x2:FF00 c0=FFFFFF c1=000000 ";
  EXPECT_FALSE(PlacedLayout("page letter portrait", image + "clip=500,880,1300,1300").darkOutsideClip);
  EXPECT_TRUE(PlacedLayout("page letter portrait nup=6/0/0", image + "clip=500,880,1300,1300").darkOutsideClip);
  EXPECT_FALSE(PlacedLayout("page letter portrait nup=6/0/0", image + "clip=500,840,1300,1300").darkOutsideClip);
}

// ---- The n-up placement ----

TEST(PdlNupPlacementTest, APageLandsInItsCellAsTheFilterPlacesIt) {
  // Worked by hand from the filter's layout (Letter at 600 dpi, the
  // sample media's margins: 150 or 120 across, 100 down; gaps of 30):
  // 2-up on a portrait document: candidates 1507, 1490, 2683, 663 for the
  // aspect 772, so the sheet turns to 90 degrees, one row of two cells of
  // 3161 x 4896 from (122, 102); 4-up: 748 (twice), 1335 (twice), the
  // sheet stays upright, two rows of two cells of 2381 x 3181.
  const struct {
    bool landscape;
    int n, cell, turn;
    int sheet, rows, columns, cellX, cellY, cellWidth, cellHeight;
    int x, y;
    float scale;
  } cases[] = {
      // 3161 / 5100; the page's height takes 4091 of 4896, 402 above and
      // below; its origin (150, 100) lands 92 and 61 in.
      {false, 2, 0, 0, 90, 1, 2, 122, 102, 3161, 4896, 214, 566, 0.6198039f},
      // A landscape page in a portrait document: turned a quarter, from
      // the cell's bottom left corner; its origin (120, 100) lands 61 in
      // and 477 up.
      {true, 2, 0, 90, 90, 1, 2, 122, 102, 3161, 4896, 183, 4521, 0.6198039f},
      // Half a turn (its document turned so): from the second cell's
      // bottom right corner, 92 and 464 in.
      {false, 2, 1, 180, 90, 1, 2, 3313, 102, 3161, 4896, 6382, 4534, 0.6198039f},
      // The fourth cell of 4-up: 2381 / 5100 = 0.466863; 49.85 above and
      // below, the origin 70 and 46 in.
      {false, 4, 3, 0, 0, 2, 2, 2563, 3313, 2381, 3181, 2633, 3409, 0.4668627f},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(std::to_string(one.n) + "-up, cell " + std::to_string(one.cell) + ", turned " + std::to_string(one.turn));
    const qvtest::PdlNupPlacement p = qvtest::PdlNupPlacement::Of(false, one.landscape ? 90 : 0, one.n, one.cell, one.turn);
    EXPECT_EQ(p.sheetOrientation, one.sheet);
    EXPECT_EQ(p.rows, one.rows);
    EXPECT_EQ(p.columns, one.columns);
    EXPECT_EQ(p.cellX, one.cellX);
    EXPECT_EQ(p.cellY, one.cellY);
    EXPECT_EQ(p.cellWidth, one.cellWidth);
    EXPECT_EQ(p.cellHeight, one.cellHeight);
    EXPECT_EQ(p.rotation, one.turn);
    EXPECT_EQ(p.x, one.x);
    EXPECT_EQ(p.y, one.y);
    EXPECT_NEAR(p.scale, one.scale, 1e-6);
  }
}

TEST(PdlNupPlacementTest, EveryPageFitsItsCellAtEveryTurn) {
  for (bool a4 : {false, true})
    for (int orientation : {0, 90})
      for (int n : {2, 4, 6, 9, 16})
        for (int turn : {0, 90, 180, 270})
          for (int cell = 0; cell < n; ++cell) {
            SCOPED_TRACE(std::to_string(n) + "-up, cell " + std::to_string(cell) + ", turned " + std::to_string(turn));
            const qvtest::PdlNupPlacement p = qvtest::PdlNupPlacement::Of(a4, orientation, n, cell, turn);
            const qvtest::PdlMediumGeometry page = qvtest::PdlMediumGeometry::Of(a4, orientation);
            // The paper's corners (from its imageable origin) on the sheet,
            // from the sheet's corner.
            const GRect paper(static_cast<int16_t>(-page.originX), static_cast<int16_t>(-page.originY),
                              static_cast<int16_t>(page.width - page.originX), static_cast<int16_t>(page.height - page.originY));
            const GRect placed = p.Place(paper);
            const int left = placed.left + p.sheetOriginX, top = placed.top + p.sheetOriginY;
            const int right = placed.right + p.sheetOriginX, bottom = placed.bottom + p.sheetOriginY;
            EXPECT_GE(left, p.cellX - 2);
            EXPECT_GE(top, p.cellY - 2);
            EXPECT_LE(right, p.cellX + p.cellWidth + 2);
            EXPECT_LE(bottom, p.cellY + p.cellHeight + 2);
            // It fills the cell one way.
            EXPECT_TRUE(right - left >= p.cellWidth - 4 || bottom - top >= p.cellHeight - 4);
          }
}

// ---- The known faults' own tests ----

TEST(PdlKnownFaultsTest, TheirOwnTestsTellTheCasesThatMeetThem) {
  PdlCase c;
  std::string why;
  ASSERT_TRUE(PdlCase::Parse("text 0 0 font=\"DejaVu Serif\" size=12 angle=0 \"●\"\n"
                             "text 0 0 font=\"DejaVu Serif\" size=12 angle=0 \"ABC\"\n"
                             "polyline -16000,0 20000,0 pen=1/000000 brush=none\n"
                             "polyline -16000,0 0,0 16000,0 pen=1/000000 brush=none\n"
                             "curve -4561,2453 7635,2331 19831,2890 32000,2577 pen=1/000000 brush=none\n"
                             "curve -10000,2453 0,2331 10000,2890 20000,2577 pen=1/000000 brush=none\n",
                             c, &why))
      << why;
  const std::vector<qvtest::PdlItem>& items = c.documents[0].pages[0].items;
  if (!qvhost::HostFontFile("DejaVu Serif").empty()) {
    // The bullet is a circle of control points alone; the capitals have
    // points on their curves.
    EXPECT_TRUE(qvtest::pdlknown::TextHasContourOffTheCurve(items[0]));
    EXPECT_FALSE(qvtest::pdlknown::TextHasContourOffTheCurve(items[1]));
  }
  EXPECT_TRUE(qvtest::pdlknown::HasSegmentBeyond16Bits(items[2]));
  EXPECT_FALSE(qvtest::pdlknown::HasSegmentBeyond16Bits(items[3]));
  EXPECT_TRUE(qvtest::pdlknown::HasSegmentBeyond16Bits(items[4]));
  EXPECT_FALSE(qvtest::pdlknown::HasSegmentBeyond16Bits(items[5]));
}

// What a paint prints over black under the operations whose result there
// the judge knows: a tile with a background leaves the black under its
// white when transparent and covers it when opaque.
TEST(PdlLayoutTest, APaintOverBlackUnderTheCopiesOfThePattern) {
  PdlCase c;
  std::string why;
  ASSERT_TRUE(PdlCase::Parse("page letter portrait\n"
                             "rect 0 0 800 800 pen=none brush=tile:8x8:FF000000000000FF:FFFFFF:C02020:1:1 rop=A0F0/1 over\n"
                             "rect 0 0 800 800 pen=none brush=tile:8x8:FF000000000000FF:FFFFFF:C02020:1:1 rop=B0FC/1 over\n"
                             "rect 0 0 800 800 pen=none brush=tile:8x8:FF000000000000FF:FFFFFF:C02020:1:0 rop=A0F0/1 over\n"
                             "rect 0 0 800 800 pen=none brush=tile:8x8:FF000000000000FF:FFFFFF:C02020:1:1 rop=A0AA/1 over\n"
                             "rect 0 0 800 800 pen=none brush=FFFFFF rop=A0F0/1 over\n"
                             "rect 0 0 800 800 pen=none brush=2040C0 rop=A0FC/1 over\n",
                             c, &why))
      << why;
  const std::vector<qvtest::PdlItem>& items = c.documents[0].pages[0].items;
  const int red = qvtest::PdlGrayIn(0xC02020, false);
  const auto overBlack = [&](size_t i) {
    return qvtest::PdlCaseDrawing::OverBlackGray(items[i], items[i].brush, false);
  };
  // A quarter of the tile red: over black a quarter red, the rest black;
  // opaque, or without a background, the rest white.
  EXPECT_EQ(overBlack(0), static_cast<int>(std::lround(red / 4.0)));
  EXPECT_EQ(overBlack(1), qvtest::PdlPaintGray(items[1].brush, false));
  EXPECT_EQ(overBlack(2), qvtest::PdlPaintGray(items[2].brush, false));
  EXPECT_EQ(overBlack(3), -1);
  EXPECT_EQ(overBlack(4), -1);
  EXPECT_EQ(overBlack(5), qvtest::PdlGrayIn(0x2040C0, false));
  // The fill's reading is split at the ground: over it and off it.
  const qvtest::PdlItemLayout lay = qvtest::PdlCaseDrawing::Layout(items[0]);
  int ground = 0, paper = 0;
  for (const auto& probe : lay.probes) {
    if (probe.what.find("over the black ground") != std::string::npos) {
      ++ground;
      EXPECT_EQ(probe.gray, overBlack(0));
      EXPECT_LE(probe.area.right, 400);
    } else {
      ++paper;
      EXPECT_GE(probe.area.left, 400);
    }
  }
  EXPECT_EQ(ground, 1);
  EXPECT_EQ(paper, 1);
}

// ---- Raster operations ----

TEST(PdlRasterRuleTest, ACodesTruthTableGivesEachPixel) {
  using Rule = qvtest::PdlRasterRule;
  using Item = Rule::Item;
  constexpr uint32_t kRed = 0xC02020, kInverse = 0x3FDFDF, kWhite = 0xFFFFFF, kBlack = 0x000000;
  const struct {
    const char* what;
    Item item;
    uint16_t code;
    uint32_t p, s, d;
    uint32_t combined, approximated;  // PCL XL's, and PCL 5e's and PostScript's
  } cases[] = {
      {"WHITENESS on a shape", Item::kShape, 0xB0FF, kRed, 0, kBlack, kWhite, kWhite},
      {"BLACKNESS on a shape", Item::kShape, 0xB000, kRed, 0, kWhite, kBlack, kBlack},
      {"the inverted brush", Item::kShape, 0xB00F, kRed, 0, kBlack, kInverse, kInverse},
      {"a shape's source is black", Item::kShape, 0xB0CC, kRed, kWhite, kWhite, kBlack, kBlack},
      {"PATINVERT over paper", Item::kShape, 0xB05A, kRed, 0, kWhite, kInverse, kInverse},
      // Over black the page matters: the approximation prints the colour
      // on white paper.
      {"PATINVERT over black", Item::kShape, 0xB05A, kRed, 0, kBlack, kRed, kInverse},
      {"DSTINVERT over black", Item::kShape, 0xB055, kRed, 0, kBlack, kWhite, kBlack},
      // Exclusive or with a black source leaves the page: white on white
      // paper, so the page stays.
      {"SRCINVERT of a shape over black", Item::kShape, 0xB066, kRed, 0, kBlack, kBlack, kBlack},
      {"the copies paint the brush", Item::kShape, 0xA0F0, kRed, 0, kBlack, kRed, kRed},
      {"a transparent white brush leaves the page", Item::kShape, 0xA0F0, kWhite, 0, kBlack, kBlack, kBlack},
      // Images: the source is the pixel.
      {"SRCAND's white over black", Item::kTwoColours, 0xB088, kRed, kWhite, kBlack, kBlack, kBlack},
      {"SRCAND's black over paper", Item::kTwoColours, 0xB088, kRed, kBlack, kWhite, kBlack, kBlack},
      {"NOTSRCCOPY", Item::kTwoColours, 0xB033, kRed, kBlack, kBlack, kWhite, kWhite},
      {"a transparent code leaves a white pixel", Item::kTwoColours, 0xA000, kRed, kWhite, kBlack, kBlack, kBlack},
      {"the pattern copy draws an image as it is", Item::kTwoColours, 0xB0F0, kRed, kWhite, kBlack, kWhite, kWhite},
      {"a deeper image's pixel that would leave the page", Item::kDeepImage, 0xB066, kRed, kBlack, kBlack, kBlack,
       Rule::kEither},
      {"a deeper image's pixel on paper", Item::kDeepImage, 0xB066, kRed, kBlack, kWhite, kWhite, kWhite},
      {"a deeper image's transparent copy is opaque", Item::kDeepImage, 0xA0CC, kRed, kWhite, kBlack, kWhite, kWhite},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Rule::Expected(c.item, c.code, c.p, c.s, c.d, nullptr, true), c.combined) << c.what;
    EXPECT_EQ(Rule::Expected(c.item, c.code, c.p, c.s, c.d, nullptr, false), c.approximated) << c.what;
  }
  // In a job in grays the rule works on the grays: red is gray 80, its
  // inverse 175 (not the gray of the inverted colour).
  EXPECT_EQ(Rule::Expected(Item::kShape, 0xB00F, kRed, 0, kBlack, &qvtest::PdlRuleGray, true), 0xAFAFAFu);
  // Every code on every item: where the page does not matter the two agree.
  for (int code = 0; code < 256; ++code)
    for (Item item : {Item::kShape, Item::kTwoColours, Item::kDeepImage})
      for (uint32_t s : {kBlack, kWhite, 0x2040C0u})
        if (!Rule::DependsOnPage(item, static_cast<uint16_t>(0xB000 | code), kRed, s, nullptr))
          for (uint32_t d : {kBlack, kWhite})
            EXPECT_EQ(Rule::Expected(item, static_cast<uint16_t>(0xB000 | code), kRed, s, d, nullptr, false),
                      Rule::Expected(item, static_cast<uint16_t>(0xB000 | code), kRed, s, d, nullptr, true))
                << code;
}

TEST(PdlLayoutTest, AnItemUnderACombiningCodeIsReadForEachLanguagesGray) {
  PdlCase c;
  std::string why;
  ASSERT_TRUE(PdlCase::Parse("page letter portrait\n"
                             "rect 0 0 800 800 pen=none brush=C02020 rop=B05A/1 over\n"
                             "image 0 0 800 800 bits=2x2:00C0 c0=000000 c1=FFFFFF brush=C02020 rop=B055/1 over\n"
                             "rect 0 0 800 800 pen=none brush=tile:8x8:FF000000000000FF:FFFFFF:C02020:1:1 rop=B05A/1 over\n",
                             c, &why))
      << why;
  const std::vector<qvtest::PdlItem>& items = c.documents[0].pages[0].items;
  // In grays red is 80: PATINVERT gives 175 on paper in every language,
  // red over black in PCL XL, and 175 there in the others.
  const qvtest::PdlItemLayout fill = qvtest::PdlCaseDrawing::Layout(items[0]);
  int ground = 0, paper = 0;
  for (const auto& probe : fill.probes) {
    const bool over = probe.what.find("over the black ground") != std::string::npos;
    (over ? ground : paper) += 1;
    EXPECT_EQ(probe.GrayFor(static_cast<int>(PdlLanguage::kPclXl)), over ? 80 : 175) << probe.what;
    EXPECT_EQ(probe.GrayFor(static_cast<int>(PdlLanguage::kPcl5e)), 175) << probe.what;
    EXPECT_EQ(probe.GrayFor(static_cast<int>(PdlLanguage::kPostScript)), 175) << probe.what;
  }
  EXPECT_EQ(ground, 1);
  EXPECT_EQ(paper, 1);
  // The languages' ink is not compared over the ground.
  EXPECT_FALSE(fill.unsure.empty());
  // DSTINVERT on an image's pixels: white over black in PCL XL, black in
  // the others; black on paper in all.
  const qvtest::PdlItemLayout image = qvtest::PdlCaseDrawing::Layout(items[1]);
  ASSERT_FALSE(image.probes.empty());
  for (const auto& probe : image.probes) {
    const bool over = probe.what.find("over the black ground") != std::string::npos;
    EXPECT_EQ(probe.GrayFor(static_cast<int>(PdlLanguage::kPclXl)), over ? 255 : 0) << probe.what;
    EXPECT_EQ(probe.GrayFor(static_cast<int>(PdlLanguage::kPostScript)), 0) << probe.what;
  }
  // A tile under a combining code is not read.
  EXPECT_TRUE(qvtest::PdlCaseDrawing::Layout(items[2]).probes.empty());
}

TEST(PdlCaseGeneratorTest, RasterOperationCodesComeAsOftenAsEachOtherOnEveryKindOfItem) {
  // Each draw takes any of the 256 codes alike: a few dozen draws of a kind
  // name nearly as many codes (a pick from a short list would repeat).
  std::array<std::set<int>, 3> codes;
  std::array<int, 3> draws{};
  for (uint64_t index = 0; index < 150; ++index) {
    const PdlCase c = qvtest::PdlCaseGenerator(JudgeRandom::Derive(7, index)).Make();
    for (const auto& document : c.documents)
      for (const auto& page : document.pages)
        for (const auto& item : page.items) {
          if (item.ropCode < 0) continue;
          const size_t kind = item.kind != PdlItemKind::kImage ? 0 : item.pixels.depth == 0 ? 1 : 2;
          const int code = item.ropCode & 0xFF;
          // A deeper image's copies come besides, from their own list.
          if (kind == 2 && code == 0xCC) continue;
          ++draws[kind];
          codes[kind].insert(code);
          // A combining code comes with paints the model reads.
          if (item.kind != PdlItemKind::kImage && code != 0xF0 && code != 0xFC && code != 0xAA)
            EXPECT_TRUE(qvtest::PdlCaseDrawing::Ruled(item)) << PdlCase::ItemText(item);
        }
  }
  for (size_t kind = 0; kind < 3; ++kind) {
    EXPECT_GE(draws[kind], 15) << kind;
    EXPECT_GE(static_cast<int>(codes[kind].size()) * 4, draws[kind] * 3) << kind;
  }
}

// ---- Glyph metrics ----

TEST(PdlFontMetricsTest, AdvancesAndBearingsAreTheFontFilesOwn) {
  const std::string path = qvhost::HostFontFile("DejaVu Sans");
  if (path.empty()) GTEST_SKIP() << "the DejaVu fonts are not installed";
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0);
  for (char16_t code : {u'A', u'g', u'W', u'Ж', u'Ω', u'€'}) {
    const qvtest::PdlFontMetrics::Glyph glyph = qvtest::PdlFontMetrics::Of(path, code);
    ASSERT_TRUE(glyph.known) << static_cast<int>(code);
    ASSERT_EQ(FT_Load_Char(face, code, FT_LOAD_NO_SCALE), 0);
    // The outline's advance, and its left edge where the table's bearing
    // puts it (the fonts place outlines at their bearing).
    EXPECT_EQ(glyph.advance, face->glyph->metrics.horiAdvance) << static_cast<int>(code);
    EXPECT_EQ(glyph.bearing, face->glyph->metrics.horiBearingX) << static_cast<int>(code);
    EXPECT_EQ(glyph.unitsPerEm, face->units_per_EM);
  }
  EXPECT_FALSE(qvtest::PdlFontMetrics::Of(path, u'\uE000').known);
  EXPECT_FALSE(qvtest::PdlFontMetrics::Has(path, u'\uE000'));
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

TEST(PdlFontCountTest, AFaceNeedsAFontForEachBlockOfCodesNotForEachSize) {
  PdlCase c;
  std::string why;
  ASSERT_TRUE(PdlCase::Parse("text 0 0 font=Arial size=10 angle=0 \"Abc\"\n"
                             "text 0 0 font=Arial size=30 angle=90 \"Größe €\"\n"
                             "text 0 0 font=Arial size=12 angle=0 bold \"Abc\"\n"
                             "text 0 0 font=Helvetica size=12 angle=0 \"Abc\"\n",
                             c, &why))
      << why;
  // Arial: the first block and the euro's (0x20); bold Arial: the first.
  // Helvetica is drawn with Arial's file: no font of its own.
  EXPECT_EQ(qvtest::PdlCaseJudge::FontsNeeded(c.documents[0]), 3);
}

// ---- Measures ----

SheetImage Blank(int width = 200, int height = 200) {
  SheetImage s;
  s.width = width;
  s.height = height;
  s.gray.assign(static_cast<size_t>(width) * height, 255);
  return s;
}
int InkCount(const SheetImage& s) { return qvtest::InkIn(s, GRect(0, 0, static_cast<int16_t>(s.width), static_cast<int16_t>(s.height))); }
void Square(SheetImage& s, int x, int y, int side, uint8_t gray = 0) {
  for (int v = y; v < y + side; ++v)
    for (int u = x; u < x + side; ++u) s.gray[static_cast<size_t>(v) * s.width + u] = gray;
}

TEST(PdlSideBySideTest, InkTwoPixelsAwayAgreesAndThreeDoesNot) {
  const GRect whole(0, 0, 200, 200);
  SheetImage a = Blank(), near = Blank(), far = Blank(), light = Blank();
  Square(a, 50, 50, 40);
  Square(near, 52, 50, 40);
  Square(far, 58, 50, 40);
  Square(light, 50, 50, 40, 200);
  EXPECT_DOUBLE_EQ(qvtest::PdlCaseJudge::Agreement(a, a, whole), 1.0);
  EXPECT_GE(qvtest::PdlCaseJudge::Agreement(a, near, whole), qvtest::PdlCaseJudge::kInkShare);
  // 34 of 40 columns have ink within two pixels.
  EXPECT_NEAR(qvtest::PdlCaseJudge::Agreement(a, far, whole), 0.85, 0.001);
  EXPECT_DOUBLE_EQ(qvtest::PdlCaseJudge::Agreement(a, Blank(), whole), 0.0);
  // A lighter print of the same square is a matter of gray, which the
  // model judges, not of where the ink stands.
  EXPECT_DOUBLE_EQ(qvtest::PdlCaseJudge::Agreement(a, light, whole), 1.0);
  // What lies in a rectangle left out is not looked at.
  EXPECT_DOUBLE_EQ(qvtest::PdlCaseJudge::Agreement(a, far, whole, {GRect(40, 40, 110, 100)}), 1.0);
}

TEST(PdlSideBySideTest, TheLanguageThatDiffersFromTwoThatAgreeIsBlamed) {
  using Agree = std::array<bool, 3>;  // Pcl5e-PclXl, Pcl5e-PostScript, PclXl-PostScript
  EXPECT_EQ(qvtest::PdlCaseJudge::AtFault(Agree{true, true, true}), (std::vector<size_t>{}));
  EXPECT_EQ(qvtest::PdlCaseJudge::AtFault(Agree{false, false, true}), (std::vector<size_t>{0}));
  EXPECT_EQ(qvtest::PdlCaseJudge::AtFault(Agree{false, true, false}), (std::vector<size_t>{1}));
  EXPECT_EQ(qvtest::PdlCaseJudge::AtFault(Agree{true, false, false}), (std::vector<size_t>{2}));
  // One pair apart, or no pair alike: each language of a differing pair.
  EXPECT_EQ(qvtest::PdlCaseJudge::AtFault(Agree{true, false, true}), (std::vector<size_t>{0, 2}));
  EXPECT_EQ(qvtest::PdlCaseJudge::AtFault(Agree{false, false, false}), (std::vector<size_t>{0, 1, 2}));
}

// An item's area reaches into another item's black ground, where a
// language that combines with the page prints white under the code and
// the others their approximation: that is no fault of either item. The
// first item's own ink missing in one language still is.
TEST(PdlSideBySideTest, AnotherItemsUnsureGroundIsLeftOutOfAnItemsInkButItsOwnInkIsRead) {
  const qvtest::JobPage jobPage;  // Letter, upright
  qvtest::PdlPage page;
  page.items.resize(2);
  qvtest::PdlVerdict verdict;
  verdict.layouts.assign(1, std::vector<std::vector<qvtest::PdlItemLayout>>(1));
  std::vector<qvtest::PdlItemLayout>& layouts = verdict.layouts[0][0];
  layouts.resize(2);
  // A shape whose ink stays well inside where it may put ink (a star's
  // pen within the reach of its mitres).
  layouts[0].extent = GRect(1200, 1200, 1800, 1800);
  const GRect starInk(1200, 1200, 1600, 1600);
  // An image over a black ground just below it, the ground unsure.
  layouts[1].extent = GRect(1200, 1700, 2400, 2400);
  layouts[1].ground = GRect(1200, 1700, 1800, 2400);
  layouts[1].unsure.push_back(qvtest::PdlGrow(layouts[1].ground, 18));
  const auto paint = [&jobPage](SheetImage& s, const GRect& dots, uint8_t gray) {
    const GRect r = qvtest::SheetRect(jobPage, dots);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) s.gray[static_cast<size_t>(y) * s.width + x] = gray;
  };
  SheetImage approximated = Blank(850, 1100);
  paint(approximated, starInk, 0);
  paint(approximated, layouts[1].extent, 96);
  SheetImage combined = Blank(850, 1100);
  paint(combined, starInk, 0);
  paint(combined, layouts[1].extent, 96);
  paint(combined, layouts[1].ground, 255);
  const auto judge = [&](const SheetImage& xl) {
    verdict.faults.clear();
    qvtest::PdlCaseJudge("").JudgeSideBySide(verdict, 0, 0, page, jobPage, {&approximated, &xl, &approximated},
                                              {jobPage});
    std::string found;
    for (const qvtest::PdlFault& f : verdict.faults) found += f.Describe() + "\n";
    return found;
  };
  EXPECT_EQ(judge(combined), "");
  // The shape's ink cut short in PCL XL alone, off the ground.
  SheetImage cut = combined;
  paint(cut, GRect(1200, 1200, 1600, 1350), 255);
  EXPECT_EQ(judge(cut).rfind("PclXl, document 1, page 1, item 1: ink: ", 0), 0u) << judge(cut);
}

TEST(PdlSideBySideTest, AGlyphsLeftEdgeIsReadAlongItsTurnedBaseline) {
  // A text at page dots (600, 600), its cells 120 dots long; ink from 30
  // to 90 dots along the baseline in the first cell, whether the text
  // runs right or up the page.
  const qvtest::JobPage page;
  for (int angle : {0, 90}) {
    SCOPED_TRACE(angle);
    qvtest::PdlItemLayout text;
    text.text = true;
    text.originX = 600;
    text.originY = 600;
    text.cosine = angle == 0 ? 1 : 0;
    text.sine = angle == 0 ? 0 : 1;
    text.ascent = 150;
    text.descent = 40;
    text.cells = {{0, 120, u'H'}, {120, 240, u'I'}};
    SheetImage sheet = Blank(400, 400);
    for (double along = 30; along < 90; along += 3)
      for (double up = 0; up < 100; up += 3) {
        const double x = 600 + along * text.cosine + -up * text.sine;
        const double y = 600 - along * text.sine + -up * text.cosine;
        const int px = qvtest::SheetX(page, x), py = qvtest::SheetY(page, y);
        sheet.gray[static_cast<size_t>(py) * sheet.width + px] = 0;
      }
    double ink = 0;
    EXPECT_NEAR(qvtest::GlyphLeftEdge(sheet, page, text, 0, &ink), 30, qvtest::kDotsPerPixel);
    EXPECT_GT(ink, 10);
    EXPECT_LT(qvtest::GlyphLeftEdge(sheet, page, text, 1), 0) << "the second cell holds no ink";
  }
}

TEST(PdlSideBySideTest, AGlyphInLightInkIsThereThoughNotAtTheInkLevel) {
  // Two cells of a text: the first holds a stroke of light gray (a
  // dithered light colour, a sliver a clip leaves), the second nothing.
  // The first has no ink at the ink level but some ink; the second none.
  const qvtest::JobPage page;
  qvtest::PdlItemLayout text;
  text.text = true;
  text.originX = 600;
  text.originY = 600;
  text.ascent = 150;
  text.descent = 40;
  text.cells = {{0, 120, u'i'}, {120, 240, u'i'}};
  SheetImage sheet = Blank(400, 400);
  for (double up = 0; up < 100; up += 3)
    sheet.gray[static_cast<size_t>(qvtest::SheetY(page, 600 - up)) * sheet.width + qvtest::SheetX(page, 640)] = 190;
  double ink = -1, light = -1;
  EXPECT_LT(qvtest::GlyphLeftEdge(sheet, page, text, 0, &ink, &light), 0);
  EXPECT_EQ(ink, 0);
  EXPECT_GT(light, 10);
  qvtest::GlyphLeftEdge(sheet, page, text, 1, &ink, &light);
  EXPECT_EQ(light, 0) << "the second cell holds no ink";
}

TEST(PdlSideBySideTest, AGlyphWhoseOutlineRunsOutAtItsBandsBorderMayStartAnywhereBetween) {
  // The hook of a "?" ends where its band begins: a sheet pixel across
  // the border holds the hook's ink or not, so the edge read may lie
  // anywhere from the hook's (its side bearing, 106 of 2048 units at
  // 18 points) to the stem's, 2 points further. An "H" starts at its stem
  // however the band falls.
  QV_NEED_JUDGE(!qvhost::HostFontFile("Times New Roman").empty(), "the Liberation or DejaVu fonts are not installed");
  struct Glyph {
    const char* text;
    double edgePt;    // where the leftmost ink of the band starts
    double spreadPt;  // how far the band's border may move it
  };
  for (const Glyph& g : {Glyph{"\"?\"", 106 * 18 / 2048.0, 2.0}, Glyph{"\"H\"", 2.0, 0.0}}) {
    SCOPED_TRACE(g.text);
    PdlCase c;
    std::string why;
    ASSERT_TRUE(PdlCase::Parse(std::string("document\npage letter portrait\ntext 600 600 font=\"Times New Roman\" "
                                           "size=18 angle=0 ") + g.text + "\n",
                               c, &why))
        << why;
    qvtest::PdlItemLayout layout;
    for (GCommand* command : qvtest::PdlCaseDrawing::Graphics(c.documents[0].pages[0].items[0], &layout))
      delete command;
    ASSERT_EQ(layout.cells.size(), 1u);
    const qvtest::PdlItemLayout::Cell& cell = layout.cells[0];
    ASSERT_GT(cell.edge, -1e8) << "the font says where the glyph starts";
    EXPECT_NEAR(cell.edge * 72 / 600, g.edgePt, 0.25);
    EXPECT_NEAR((cell.edgeInner - cell.edge) * 72 / 600, g.spreadPt, 0.3);
  }
}

// A page of two texts judged as the interpreters print it: no finding,
// and each language's printed page with the texts' layouts.
struct PrintedTexts {
  PdlCase c;
  qvtest::PdlVerdict verdict;
  qvtest::JobPage page;
  std::array<const SheetImage*, 3> printed{};
  const std::vector<qvtest::PdlItemLayout>& Layouts() const { return verdict.layouts[0][0]; }
};
void JudgePrintedTexts(qvtest::PdlCaseJudge& judge, const std::string& source, PrintedTexts& out) {
  std::string why;
  ASSERT_TRUE(PdlCase::Parse(source, out.c, &why)) << why;
  out.verdict = judge.Judge(out.c);
  ASSERT_TRUE(out.verdict.judged);
  for (const qvtest::PdlFault& f : out.verdict.faults) ADD_FAILURE() << f.Describe();
  out.page = qvtest::PdlCaseJudge::PagesOf(out.c.documents[0])[0];
  ASSERT_EQ(out.Layouts().size(), 2u);
  for (size_t l = 0; l < 3; ++l) {
    ASSERT_EQ(out.verdict.runs[l].sheets.size(), 1u);
    ASSERT_EQ(out.verdict.runs[l].sheets[0].pages.size(), 1u);
    out.printed[l] = &out.verdict.runs[l].sheets[0].pages[0];
  }
}

// The sheet's pixels moved `by` pixels along a text's baseline.
SheetImage MovedAlongBaseline(const SheetImage& sheet, const qvtest::PdlItemLayout& text, int by) {
  const int dx = static_cast<int>(std::lround(by * text.cosine)), dy = static_cast<int>(std::lround(-by * text.sine));
  SheetImage out = sheet;
  for (int y = 0; y < sheet.height; ++y)
    for (int x = 0; x < sheet.width; ++x)
      out.gray[static_cast<size_t>(y) * sheet.width + x] = static_cast<uint8_t>(sheet.At(x - dx, y - dy));
  return out;
}

// Seed 86444's case 94: a Greek capital with tonos (a composite of the
// capital and the accent) on a 6-up sheet turned a quarter, 13 points on
// the sheet. Only the accent's tip enters the band the left edge is read
// in, by less than a sheet pixel: PCL XL and PostScript ink a light pixel
// there, PCL 5e's grid-fitted glyph none, and its edge is read at the
// capital. The band's border was moved by a pixel of the page (a third of
// a sheet pixel here), not of the sheet, and the font's starts held the
// tip alone. Now the glyph may start at the tip or at the capital, 4
// points on, and nowhere between: the glyphs as the interpreters print
// them pass, and moved along the baseline by 1.4 or 2.2 points in one
// language (its whole sheet shifted by 2 or 3 pixels) the glyph is found
// in that language, as an "H" beside it is. (A tip moved by the 4 points
// onto the capital's start cannot be told at 100 dpi.)
TEST(PdlSideBySideTest, AnAccentsTipAtTheBandsBorderOfAPlacedPageIsNoFaultAndAMovedGlyphStillIs) {
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  QV_NEED_JUDGE(!qvtest::PostScriptInterpreter().empty(), qvtest::kNoPostScriptInterpreter);
  QV_NEED_JUDGE(!qvhost::HostFontFile("Courier New").empty(), "the Liberation or DejaVu fonts are not installed");
  qvtest::PdlCaseJudge judge(::testing::TempDir() + "pdltonos_" + std::to_string(getpid()));
  PrintedTexts run;
  ASSERT_NO_FATAL_FAILURE(JudgePrintedTexts(judge,
                                            "document\npage letter portrait nup=6/3/270\n"
                                            "text 415 1133 font=\"Courier New\" size=36 angle=0 \"\u038A\"\n"
                                            "text 415 2333 font=\"Courier New\" size=36 angle=0 \"H\"\n",
                                            run));
  const PdlCase& c = run.c;
  const qvtest::JobPage& jobPage = run.page;
  const std::vector<qvtest::PdlItemLayout>& layouts = run.Layouts();
  const std::array<const SheetImage*, 3>& printed = run.printed;
  const qvtest::PdlItemLayout& tonos = layouts[0];
  std::string starts;
  for (double start : tonos.cells[0].starts) starts += " " + std::to_string(start);
  SCOPED_TRACE("the tonos's starts:" + starts);
  // Two and three pixels (1.4 and 2.2 points) along the baseline, in
  // each language.
  struct Move {
    size_t language;
    int by;  // pixels along the baseline
  } const moves[] = {{0, 2}, {1, 2}, {2, 2}, {0, 3}, {1, 3}, {2, 3}};
  for (const Move& m : moves) {
    SCOPED_TRACE(std::string(qvtest::LanguageName(qvtest::kAllLanguages[m.language])) + " moved " + std::to_string(m.by));
    const SheetImage shifted = MovedAlongBaseline(*printed[m.language], tonos, m.by);
    std::array<const SheetImage*, 3> sheets = printed;
    sheets[m.language] = &shifted;
    for (int item = 0; item < 2; ++item) {
      qvtest::PdlVerdict v;
      judge.JudgeGlyphs(v, 0, 0, item, c.documents[0].pages[0].items[static_cast<size_t>(item)], jobPage,
                        layouts[static_cast<size_t>(item)], sheets);
      std::string said;
      bool found = false;
      for (const qvtest::PdlFault& f : v.faults) {
        said += f.Describe() + "\n";
        found = found || (f.language == qvtest::kAllLanguages[m.language] && f.kind == "glyph" &&
                          f.text.find(" starts ") != std::string::npos);
      }
      EXPECT_TRUE(found) << (item == 0 ? "the tonos" : "the H") << "\n" << said;
      EXPECT_EQ(v.faults.size(), 1u) << said;
    }
  }
}

// A text's glyphs laid on a blank sheet as the model places them, each
// image grown by `grow` dots (a bolder rasteriser's print).
SheetImage GlyphsOnSheet(const qvtest::JobPage& page, const qvtest::PdlItemLayout& text, int grow) {
  SheetImage sheet = Blank(850, 1100);
  for (size_t c = 0; c < text.cells.size(); ++c) {
    const qvtest::PdlItemLayout::Cell& cell = text.cells[c];
    const qvtest::ModelGlyphOnSheet glyph(page, text, c, grow);
    if (glyph.empty()) continue;
    // The sheet pixels the image's box (grown) may reach.
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (double a : {cell.from + cell.box[0] - grow - 1.0, cell.from + cell.box[0] + cell.box[2] + grow + 1.0})
      for (double b : {-cell.box[1] - grow - 1.0, cell.box[3] - cell.box[1] + grow + 1.0}) {
        const double x = text.originX + a * text.cosine + b * text.sine;
        const double y = text.originY - a * text.sine + b * text.cosine;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    for (int y = qvtest::SheetY(page, top); y <= qvtest::SheetY(page, bottom); ++y)
      for (int x = qvtest::SheetX(page, left); x <= qvtest::SheetX(page, right); ++x) {
        if (x < 0 || y < 0 || x >= sheet.width || y >= sheet.height) continue;
        uint8_t& gray = sheet.gray[static_cast<size_t>(y) * sheet.width + x];
        gray = static_cast<uint8_t>(std::min<int>(gray, glyph(x, y)));
      }
  }
  return sheet;
}

TEST(PdlModelTest, AGlyphsPieceAClipKeepsASheetPixelOfOnAPlacedPageIsMissingWithoutInk) {
  // The judge still finds a clipped text's lost ink on a 6-up sheet: its
  // letters' feet, which the clip keeps more than a sheet pixel of, are
  // missing from a blank sheet and there on a sheet with the glyphs; the
  // tip of its "ø" alone, a third of a sheet pixel, is asked of neither.
  QV_NEED_JUDGE(!qvhost::HostFontFile("DejaVu Sans").empty(), "the Liberation or DejaVu fonts are not installed");
  qvtest::PdlCaseJudge judge(::testing::TempDir() + "pdlclipped_" + std::to_string(getpid()));
  struct Row {
    int x;  // where the text stands across the clip's first rectangle
    bool blank, missing;
  };
  for (const Row& row : {Row{590, true, true}, Row{590, false, false}, Row{610, true, false}}) {
    const std::string source = "document\npage letter portrait nup=6/0/0\ntext " + std::to_string(row.x) +
                               " 3480 font=\"DejaVu Sans\" size=24 angle=270 bold "
                               "clips=329,3279,609,4686/759,3279,1040,4686 \"Ærø\"\n";
    SCOPED_TRACE(source + (row.blank ? "on a blank sheet" : "on a sheet with the glyphs"));
    PdlCase c;
    std::string why;
    ASSERT_TRUE(PdlCase::Parse(source, c, &why)) << why;
    const qvtest::PdlPage& page = c.documents[0].pages[0];
    const qvtest::PdlPageFrame frame = qvtest::PdlPageFrame::Of(page);
    qvtest::PdlItemLayout layout;
    for (GCommand* command : qvtest::PdlCaseDrawing::Graphics(page.items[0], &layout, &frame)) delete command;
    const qvtest::JobPage jobPage = qvtest::PdlCaseJudge::PagesOf(c.documents[0])[0];
    const SheetImage sheet = row.blank ? Blank(1100, 1100) : GlyphsOnSheet(jobPage, layout, 0);
    qvtest::PdlVerdict v;
    v.layouts = {{{layout}}};
    judge.JudgeModel(v, PdlLanguage::kPostScript, 0, 0, page, false, jobPage, sheet);
    std::string said;
    bool missing = false;
    for (const qvtest::PdlFault& f : v.faults) {
      said += f.Describe() + "\n";
      missing = missing || f.kind == "missing";
    }
    EXPECT_EQ(missing, row.missing) << said;
  }
}

// The glyph findings of one text item judged on three sheets: each as
// "language:character".
std::set<std::string> GlyphFindings(qvtest::PdlCaseJudge& judge, const qvtest::PdlItem& item,
                                    const qvtest::JobPage& page, const qvtest::PdlItemLayout& layout,
                                    const std::array<const SheetImage*, 3>& sheets, std::string* said) {
  qvtest::PdlVerdict v;
  judge.JudgeGlyphs(v, 0, 0, 0, item, page, layout, sheets);
  std::set<std::string> found;
  for (const qvtest::PdlFault& f : v.faults) {
    *said += f.Describe() + "\n";
    const size_t at = f.text.find("character ");
    found.insert(std::string(qvtest::LanguageName(f.language)) + ":" +
                 (at == std::string::npos ? f.text : f.text.substr(at + 10, f.text.find(' ', at + 10) - at - 10)));
  }
  return found;
}

// A turned text's character `index` judged with the glyphs laid on the
// sheet's pixels at every phase of the pixels (the text moved by whole
// dots), in two languages as the face's image and in one grown by `grow`
// dots (thinned where negative): no language is blamed, and at some phase
// the odd print's edge is read elsewhere than the image's (else the case
// does not show the mechanism). Drawn `moves` dots along the baseline in
// one language, the glyph is found in that language and in no other.
void ExpectTurnedGlyphReadWhereItsPrintLies(const std::string& text, size_t index, int grow,
                                            const std::vector<double>& moves) {
  PdlCase c;
  std::string why;
  ASSERT_TRUE(PdlCase::Parse("document\npage letter portrait\n" + text + "\n", c, &why)) << why;
  const qvtest::PdlItem& item = c.documents[0].pages[0].items[0];
  const qvtest::JobPage page = qvtest::PdlCaseJudge::PagesOf(c.documents[0])[0];
  qvtest::PdlItemLayout layout;
  for (GCommand* command : qvtest::PdlCaseDrawing::Graphics(item, &layout)) delete command;
  ASSERT_GT(layout.cells.size(), index);
  ASSERT_FALSE(layout.cells[index].bits.empty()) << "the face gives the glyph's image";
  const std::string character = std::to_string(index + 1);
  qvtest::PdlCaseJudge judge(::testing::TempDir() + "pdlturned_" + std::to_string(getpid()));
  const double step = 1.4 * 600 / 72;  // 1.4 points in dots
  int oddRead = 0;                     // phases where the odd print reads elsewhere
  for (int phase = 0; phase < 12; ++phase) {
    qvtest::PdlItemLayout placed = layout;
    placed.originX += phase % 6;
    placed.originY += phase / 6 * 3;
    SCOPED_TRACE("text moved by " + std::to_string(phase % 6) + "," + std::to_string(phase / 6 * 3) + " dots");
    const SheetImage plain = GlyphsOnSheet(page, placed, 0), odd = GlyphsOnSheet(page, placed, grow);
    if (std::abs(qvtest::GlyphLeftEdge(plain, page, placed, index) - qvtest::GlyphLeftEdge(odd, page, placed, index)) >
        step)
      ++oddRead;
    for (size_t oddIn = 0; oddIn < 3; ++oddIn) {
      std::array<const SheetImage*, 3> sheets{&plain, &plain, &plain};
      sheets[oddIn] = &odd;
      std::string said;
      EXPECT_TRUE(GlyphFindings(judge, item, page, placed, sheets, &said).empty())
          << "grown by " << grow << " in " << qvtest::LanguageName(qvtest::kAllLanguages[oddIn]) << ":\n" << said;
    }
    if (phase % 4 != 0) continue;
    for (const double by : moves)
      for (size_t movedIn = 0; movedIn < 3; ++movedIn) {
        qvtest::PdlItemLayout moved = placed;
        moved.originX += by * moved.cosine;
        moved.originY -= by * moved.sine;
        const SheetImage away = GlyphsOnSheet(page, moved, 0);
        std::array<const SheetImage*, 3> sheets{&plain, &odd, &plain};
        sheets[movedIn] = &away;
        std::string said;
        const std::set<std::string> found = GlyphFindings(judge, item, page, placed, sheets, &said);
        const std::string language = qvtest::LanguageName(qvtest::kAllLanguages[movedIn]);
        EXPECT_EQ(found.count(language + ":" + character), 1u) << "moved " << by << " dots in " << language << ":\n"
                                                              << said;
        for (const std::string& f : found)
          EXPECT_EQ(f.rfind(language + ":", 0), 0u) << f << " (moved in " << language << ")\n" << said;
      }
  }
  EXPECT_GT(oddRead, 0) << "at some phase the print grown by " << grow << " has its edge read elsewhere";
}

// Seed 777's case 45: "Ţ" in DejaVu Serif at 30 degrees. The band its
// left edge is read in starts just below the tips of the serifs that hang
// from its bar; the sheet pixel at the border, turned across it, holds a
// dot of the left serif's tip where PCL XL and PostScript (which turn the
// outline and fill it) ink one dot more than PCL 5e, and that pixel lies
// a pixel along from the serif's start. The edge was read there, 1.4
// points from the serif's start and 5 from the stem's, the only starts
// the judge knew. One language here prints two dots bolder; the glyph
// moved 1.4 points either way is found.
TEST(PdlSideBySideTest, ABolderSerifsTipInATurnedBandsBorderPixelIsNoFaultAndAMovedGlyphStillIs) {
  QV_NEED_JUDGE(!qvhost::HostFontFile("Times New Roman").empty(), "the Liberation or DejaVu fonts are not installed");
  const double step = 1.4 * 600 / 72;  // 1.4 points in dots
  ExpectTurnedGlyphReadWhereItsPrintLies("text 2024 4267 font=\"DejaVu Serif\" size=36 angle=30 \"\u0102rad \u0162\"", 5,
                                         2, {step, -step});
}

// Seed 91001's case 278: "т" in DejaVu Sans Mono bold at 30 degrees, a
// bar with a stem. The bold bar reaches across the top border of the
// band the left edge is read in; PostScript's print reads as the face's
// image a dot thinner (the same edge, the same ink centre), so the pixels
// at the border turned across it hold a sliver of the bar from a point
// and a half along only, and the edge was read 1.6 points from the bar's
// start though the glyph lay on the same dots as in PCL XL. One language here prints a dot thinner;
// the glyph moved 1.4 points on is found. (Moved back, the bar's sliver
// at the border may read within a point of the bar's start, where a
// glyph in its place starts, or the bar's start leaves the glyph's cell:
// that move the reading cannot tell from the glyph in its place.)
TEST(PdlSideBySideTest, AThinnerBoldBarInATurnedBandsBorderPixelIsNoFaultAndAMovedGlyphStillIs) {
  QV_NEED_JUDGE(!qvhost::HostFontFile("DejaVu Sans Mono").empty(), "the Liberation or DejaVu fonts are not installed");
  ExpectTurnedGlyphReadWhereItsPrintLies(
      "text 2024 4267 font=\"DejaVu Sans Mono\" size=24 angle=30 bold \"\u041f\u0440\u0438\u0432\u0435\u0442 "
      "\u043c\u0438\u0440\"",
      5, -1, {1.4 * 600 / 72});
}

// The case as the interpreters print it, with "Ţ T Ţ T" beside it (its
// second "Ţ" read 2.2 points from its starts in PCL XL and PostScript):
// no finding; each language's sheet moved by two or three pixels along
// the baseline (1.6 and 2.6 points) has its glyphs found there.
TEST(PdlSideBySideTest, TurnedSerifedCapitalsPrintedByTheInterpretersAreNoFaultAndMovedAreFound) {
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  QV_NEED_JUDGE(!qvtest::PostScriptInterpreter().empty(), qvtest::kNoPostScriptInterpreter);
  QV_NEED_JUDGE(!qvhost::HostFontFile("Times New Roman").empty(), "the Liberation or DejaVu fonts are not installed");
  qvtest::PdlCaseJudge judge(::testing::TempDir() + "pdlserifprinted_" + std::to_string(getpid()));
  PrintedTexts run;
  ASSERT_NO_FATAL_FAILURE(JudgePrintedTexts(
      judge,
      "document\npage letter portrait\n"
      "text 2024 4267 font=\"DejaVu Serif\" size=36 angle=30 \"\u0102rad \u0162\"\n"
      "text 2024 2467 font=\"DejaVu Serif\" size=36 angle=30 \"\u0162 T \u0162 T\"\n",
      run));
  const PdlCase& c = run.c;
  const qvtest::JobPage& page = run.page;
  const std::vector<qvtest::PdlItemLayout>& layouts = run.Layouts();
  const std::array<const SheetImage*, 3>& printed = run.printed;
  for (const int by : {2, 3})
    for (size_t movedIn = 0; movedIn < 3; ++movedIn) {
      const std::string language = qvtest::LanguageName(qvtest::kAllLanguages[movedIn]);
      SCOPED_TRACE(language + " moved " + std::to_string(by) + " pixels");
      const SheetImage shifted = MovedAlongBaseline(*printed[movedIn], layouts[0], by);
      std::array<const SheetImage*, 3> sheets = printed;
      sheets[movedIn] = &shifted;
      for (size_t item = 0; item < 2; ++item) {
        std::string said;
        const std::set<std::string> found =
            GlyphFindings(judge, c.documents[0].pages[0].items[item], page, layouts[item], sheets, &said);
        for (const char* character : item == 0 ? std::vector<const char*>{"6"} : std::vector<const char*>{"1", "3", "5", "7"})
          EXPECT_EQ(found.count(language + ":" + character), 1u) << "character " << character << " of item " << item
                                                                 << "\n" << said;
        for (const std::string& f : found) EXPECT_EQ(f.rfind(language + ":", 0), 0u) << f << "\n" << said;
      }
    }
}

TEST(PdlSheetsTest, ALandscapeSheetLaidOutUprightIsTurnedToThePage) {
  // A sheet rendered in portrait layout (600 x 800) with a dark dot at
  // its bottom left: on the landscape page (800 x 600) it stands at the
  // top left, where page x runs up the sheet.
  qvtest::JobPage landscape;
  landscape.orientation = 90;
  SheetImage portrait = Blank(600, 800);
  Square(portrait, 10, 790, 5);
  const SheetImage turned = qvtest::TurnToPage(portrait, landscape);
  ASSERT_EQ(turned.width, 800);
  ASSERT_EQ(turned.height, 600);
  EXPECT_EQ(turned.At(7, 12), 0);
  EXPECT_EQ(InkCount(turned), 25);
  EXPECT_EQ(turned.At(792, 12), 255);
  // A sheet already laid across is left as it is.
  const SheetImage across = qvtest::TurnToPage(turned, landscape);
  EXPECT_EQ(across.gray, turned.gray);
}

TEST(PdlSheetsTest, OnlyTheJobsOwnPageReportsAreNotMessages) {
  EXPECT_EQ(qvtest::InterpreterMessages("%%[Page: 1]%%\r\n%%[LastPage]%%\n"), "");
  EXPECT_EQ(qvtest::InterpreterMessages("%%[Page: 1]%%\nError: /nocurrentpoint in --lineto--\n"),
            "Error: /nocurrentpoint in --lineto--\n");
  EXPECT_EQ(qvtest::InterpreterMessages("Substituting font Courier for F000000.\n"),
            "Substituting font Courier for F000000.\n");
}

// ---- Shrinking ----

TEST(PdlCaseShrinkerTest, ACaseShrinksToWhatTheFaultNeeds) {
  // A fault that needs a pattern brush after any pen on a page, and only
  // shows with the pattern's clip.
  const char* text =
      "document 570=1 pjl=\"@PJL SET HOLD=OFF\"\n"
      "page letter portrait\n"
      "text 600 600 font=Arial size=24 angle=0 \"Ab\"\n"
      "page letter portrait\n"
      "rect 600 600 900 900 pen=10/000000 brush=none dash=20,30 cap=round\n"
      "ellipse 100 100 500 500 pen=none brush=808080\n"
      "rect 600 1600 900 1900 pen=none brush=tile:4x4:80000000:000000:FFFFFF:0:1 clip=600,1600,800,1900 rop=B0FC/1 over\n"
      "image 1 1 100 100 bits=4x4:F0F0F0F0 c0=000000 c1=FFFFFF\n";
  PdlCase c;
  std::string why;
  ASSERT_TRUE(PdlCase::Parse(text, c, &why)) << why;
  int judged = 0;
  const auto fails = [&](const PdlCase& t) {
    ++judged;
    for (const qvtest::PdlDocument& d : t.documents)
      for (const qvtest::PdlPage& p : d.pages) {
        bool pen = false;
        for (const qvtest::PdlItem& item : p.items) {
          if (item.pen.kind != qvtest::PdlPaint::Kind::kNone) pen = true;
          if (pen && item.brush.kind == qvtest::PdlPaint::Kind::kTile && item.clipped) return true;
        }
      }
    return false;
  };
  qvtest::PdlCaseShrinker shrinker(fails, 200);
  const PdlCase shrunk = shrinker.Shrink(c);
  EXPECT_EQ(shrunk.Text(),
            "document\n"
            "page letter portrait\n"
            "rect 600 600 900 900 pen=10/000000 brush=none\n"
            "rect 600 1600 900 1900 pen=none brush=tile:4x4:80000000:000000:FFFFFF:0:1 clip=600,1600,800,1900\n");
  EXPECT_EQ(judged, 200 - shrinker.TrialsLeft());
  // With no trials left nothing changes.
  qvtest::PdlCaseShrinker spent(fails, 0);
  EXPECT_EQ(spent.Shrink(c).Text(), c.Text());
}

// ---- The run ----

class JudgeRunSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value == nullptr ? std::string() : value, value != nullptr);
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& [name, value, set] : saved_) {
      if (set)
        setenv(name, value.c_str(), 1);
      else
        unsetenv(name);
    }
  }
  static constexpr const char* kNames[] = {"QV_JUDGE_SEED", "QV_JUDGE_CASES", "QV_JUDGE_OUT", "QV_JUDGE_JOBS"};
  std::vector<std::tuple<const char*, std::string, bool>> saved_;
};

TEST_F(JudgeRunSettingsTest, TheEnvironmentNamesSeedCasesJobsAndFolder) {
  setenv("QV_JUDGE_SEED", "1234", 1);
  setenv("QV_JUDGE_CASES", "300", 1);
  setenv("QV_JUDGE_JOBS", "4", 1);
  setenv("QV_JUDGE_OUT", "/tmp/judged", 1);
  const qvtest::JudgeRunSettings run(20);
  EXPECT_EQ(run.seed(), 1234u);
  EXPECT_TRUE(run.seedGiven());
  EXPECT_EQ(run.cases(), 300);
  EXPECT_EQ(run.jobs(), 4);
  EXPECT_EQ(run.out(), "/tmp/judged");
}

TEST_F(JudgeRunSettingsTest, UnsetOrBadValuesGiveTheDefaultSeedAndTheCiCount) {
  qvtest::JudgeRunSettings run(20);
  EXPECT_FALSE(run.seedGiven());
  // A program run without a seed judges the same cases every time.
  EXPECT_EQ(run.seed(), qvtest::JudgeRunSettings::kDefaultSeed);
  EXPECT_EQ(qvtest::JudgeRunSettings(20).seed(), run.seed());
  EXPECT_EQ(run.cases(), 20);
  EXPECT_EQ(run.out(), "");
  setenv("QV_JUDGE_CASES", "-3", 1);
  setenv("QV_JUDGE_JOBS", "x", 1);
  run = qvtest::JudgeRunSettings(20, 2);
  EXPECT_EQ(run.cases(), 20);
  EXPECT_EQ(run.jobs(), 2);
}

// ---- The interpreters' time limit ----

// An interpreter that never finishes (a job it spins on) stands in for
// gpcl6: its render ends at the limit and the judge reports it as a
// finding of the case instead of waiting.
class InterpreterTimeLimitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value == nullptr ? std::string() : value, value != nullptr);
    }
    spinner_ = ::testing::TempDir() + "spinning_interpreter_" + std::to_string(getpid());
    std::ofstream(spinner_) << "#!/bin/sh\nsleep 120\n";
    chmod(spinner_.c_str(), 0755);
    setenv("QV_GPCL6", spinner_.c_str(), 1);
    setenv("QV_INTERPRETER_SECONDS", "1", 1);
  }
  void TearDown() override {
    for (const auto& [name, value, set] : saved_) {
      if (set)
        setenv(name, value.c_str(), 1);
      else
        unsetenv(name);
    }
    std::remove(spinner_.c_str());
  }
  static constexpr const char* kNames[] = {"QV_GPCL6", "QV_INTERPRETER_SECONDS"};
  std::vector<std::tuple<const char*, std::string, bool>> saved_;
  std::string spinner_;
};

TEST_F(InterpreterTimeLimitTest, ARenderThatDoesNotFinishEndsAtTheLimitAndSaysSo) {
  const qvtest::RenderedSheets sheets =
      qvtest::RenderSheets(qvtest::PdlLanguage::kPcl5e, "\x1b" "E", ::testing::TempDir() + "spun_" + std::to_string(getpid()), {});
  EXPECT_TRUE(sheets.judged);
  EXPECT_TRUE(sheets.timedOut);
  EXPECT_EQ(sheets.messages.rfind("the interpreter did not finish in 1 s", 0), 0u) << sheets.messages;
  EXPECT_TRUE(sheets.pages.empty());
  // The same limit holds where the other judges render.
  const qvtest::RenderedJob job = qvtest::RenderPcl(qvtest::PclInterpreter(), "\x1b" "E", "spun", 100);
  EXPECT_EQ(job.errors.rfind("the interpreter did not finish in 1 s", 0), 0u) << job.errors;
  EXPECT_TRUE(qvtest::RunInterpreter(spinner_, ">/dev/null 2>&1", 1).timedOut);
  EXPECT_FALSE(qvtest::RunInterpreter("/bin/true", "", 5).timedOut);
}

TEST_F(InterpreterTimeLimitTest, TheJudgeReportsTheCaseThatSpunAsAFindingOfItsOwn) {
  QV_NEED_JUDGE(!qvtest::PostScriptInterpreter().empty(), qvtest::kNoPostScriptInterpreter);
  // Ghostscript renders the PostScript for real: a limit that a loaded
  // machine leaves it time to finish in.
  setenv("QV_INTERPRETER_SECONDS", "10", 1);
  PdlCase c;
  std::string why;
  ASSERT_TRUE(PdlCase::Parse("document\npage letter portrait\nrect 100 200 900 800 pen=none brush=000000\n", c, &why))
      << why;
  qvtest::PdlCaseJudge judge(::testing::TempDir() + "spun_judge_" + std::to_string(getpid()));
  const qvtest::PdlVerdict verdict = judge.Judge(c);
  std::set<qvtest::PdlLanguage> spun;
  for (const qvtest::PdlFault& f : verdict.faults) {
    if (f.kind == "message") ADD_FAILURE() << "a time-out reported as a message: " << f.text;
    if (f.kind != "time") continue;
    spun.insert(f.language);
    EXPECT_EQ(f.text, "the interpreter did not finish in 10 s");
  }
  // gpcl6 renders PCL 5e and PCL XL; Ghostscript, which finished, is not blamed.
  EXPECT_EQ(spun, (std::set<qvtest::PdlLanguage>{qvtest::PdlLanguage::kPcl5e, qvtest::PdlLanguage::kPclXl}));
}

// The PCL interpreter loops on some sound jobs with fractional polylines;
// the same job with them in whole units is rendered in its place.
TEST(PolylinesInWholeUnitsTest, EachFractionalPolylineIsRoundedFromItsExactPoints) {
  // Base 64, sign in the lowest bit: "PE>" with four fraction bits, then the
  // moves (+24, -8) and (+24, +40) sixteenths: exact points (1.5, -0.5) and
  // (3, 2), rounded away from zero to (2, -1) and (3, 2).
  const std::string fractional = std::string("IN;PU10,10PE>") + char(191 + 8) + char(191 + 48) + char(191 + 17) +
                                 char(191 + 48) + char(63 + 16) + char(191 + 1) + ";PE=<" + char(191 + 2) + char(191 + 2) + ";";
  int rewritten = -1;
  const std::string whole = qvtest::PolylinesInWholeUnits(fractional, &rewritten);
  EXPECT_EQ(rewritten, 1);
  // (+2, -1), then (+1, +3); the absolute move without fractions stays.
  EXPECT_EQ(whole, std::string("IN;PU10,10PE") + char(191 + 4) + char(191 + 3) + char(191 + 2) + char(191 + 6) +
                       ";PE=<" + char(191 + 2) + char(191 + 2) + ";");
  // Bytes that are no polyline's encoding, an unfinished one: left alone.
  for (const std::string& other : {std::string("PE>\x01\x02;"), std::string("PE>") + char(191 + 8)}) {
    EXPECT_EQ(qvtest::PolylinesInWholeUnits(other, &rewritten), other);
    EXPECT_EQ(rewritten, 0);
  }
}

TEST_F(InterpreterTimeLimitTest, AJobTheInterpreterSpinsOnIsRunAgainWithItsPolylinesInWholeUnits) {
  // An interpreter that spins on a fractional polyline and finishes without.
  std::ofstream(spinner_, std::ios::trunc) << "#!/bin/sh\nfor a; do job=$a; done\n"
                                              "grep -q 'PE>' \"$job\" && sleep 120\nexit 0\n";
  const std::string job = ::testing::TempDir() + "fractional_" + std::to_string(getpid()) + ".prn";
  const std::string fractional = std::string("PE>") + char(191 + 8) + char(191 + 32) + char(191 + 32) + ";";
  const qvtest::InterpreterRun pcl = qvtest::RunInterpreterOnJob(spinner_, fractional, job, true, "'" + job + "'", 1);
  EXPECT_FALSE(pcl.timedOut);
  EXPECT_EQ(pcl.status, 0);
  EXPECT_EQ(pcl.polylinesRounded, 1);
  // PostScript is not rewritten; nor is a job without such a polyline.
  EXPECT_TRUE(qvtest::RunInterpreterOnJob(spinner_, fractional, job, false, "'" + job + "'", 1).timedOut);
  const qvtest::InterpreterRun plain = qvtest::RunInterpreterOnJob(spinner_, "\x1b" "E", job, true, "'" + job + "'", 1);
  EXPECT_FALSE(plain.timedOut);
  EXPECT_EQ(plain.polylinesRounded, 0);
  std::remove(job.c_str());
}

}  // namespace
