// A brush of a pattern tile of two colours besides white in a PCL 5e job
// in colour and in grays, as the PCL interpreter prints it at 600 dpi: the
// tile's grain at the job's resolution, one dot a tile pixel, in both its
// colours and no white, in every fill that takes the brush: rectangles
// filled alone, figures filled from the polygon buffer (edged or not, a
// path of curves and lines, a polygon), fills cut by a clip of several
// rectangles, a text's character, the pixels of a two-colour image that a
// mask operation paints with the brush, and scan lines; PCL XL, printed
// alike, shows the same grain. On a printer that combines by raster
// operations each dot is combined once, with its own colour, over black
// and over paper, opaque or transparent. The printer draws such a tile
// sent as a pattern of palette indices at 300 dpi, each pixel two dots
// across: the brush goes as a stencil of each colour, each fill drawn once
// with each. The items after it print as asked. The monochrome mode
// halftones its tiles itself and fills once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/GBrush.h"
#include "graphics/GGraphic.h"
#include "graphics/GPen.h"
#include "graphics/GShapeGraphic.h"
#include "model/GFeatureIds.h"
#include "model/GGraphicBundle.h"
#include "pdl/pcl5e/GPcl5eContext.h"
#include "support/shared/JobDriver.h"
#include "support/shared/Judge.h"
#include "support/shared/Pcl5JobDriver.h"
#include "support/shared/PclInterpreter.h"
#include "support/pdljudge/PdlCase.h"
#include "support/pdljudge/PdlCaseDrawing.h"
#include "support/pdljudge/PdlCaseJudge.h"
#include "support/shared/PostScriptInterpreter.h"
#include "support/pdljudge/TileGrain.h"

namespace two_colour_tile_fill {

using qvtest::PdlCase;
using qvtest::PdlLanguage;

using Dot = qvtest::GrainDot;

// The tile's 0 bits red (a mid gray), its 1 bits black; and the same tile
// of one colour on white.
const std::string kTwo =
    "tile:16x16:2040100000008001080A16522000082030408000081080000440C14000008200:C02020:000000:0:1";
const std::string kOne =
    "tile:16x16:2040100000008001080A16522000082030408000081080000440C14000008200:FFFFFF:000000:0:1";

// A place of the page (dots at 600 dpi from the printable area's corner)
// inside an item's fill, with the tile its dots show (none: a plain gray,
// read as a mean) and the dots the tile's 0 and 1 bits print.
struct Probe {
  const char* what;
  GRect area;
  bool tiled;
  Dot zero, one;
};

// The pattern downloads of a PCL 5e job by format (1: palette indices,
// drawn at 300 dpi; 20: one bit at the job's resolution).
struct PatternFormats {
  size_t one = 0, twenty = 0;
};
PatternFormats FormatsOf(const std::string& bytes) {
  PatternFormats out;
  for (size_t at = bytes.find("\x1b*c"); at != std::string::npos; at = bytes.find("\x1b*c", at + 1)) {
    size_t end = at + 3;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
    if (end == at + 3 || end + 2 >= bytes.size() || bytes[end] != 'W' || bytes[end + 2] != 0) continue;
    out.one += bytes[end + 1] == 1 ? 1 : 0;
    out.twenty += bytes[end + 1] == 20 ? 1 : 0;
  }
  return out;
}

size_t CountOf(const std::string& bytes, const std::string& what) {
  size_t count = 0;
  for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) ++count;
  return count;
}

// Where QV_JOB_PNG names a folder, the job's pages go there as PNG files
// for a person to look at.
void KeepPng(const std::string& job, const std::string& name) {
  const char* folder = std::getenv("QV_JOB_PNG");
  if (folder != nullptr && *folder != '\0')
    qvtest::WritePclPng(qvtest::PclInterpreter(), job, std::string(folder) + "/" + name + "-%d.png", 100);
}

// Each job of the case in PCL 5e and PCL XL, rendered at 600 dpi: the
// pages by language, and the PCL 5e job's bytes.
struct Rendered {
  std::vector<qvtest::GrayPage> pages;  // PCL 5e, then PCL XL
  std::string pcl5;
};
Rendered RenderBoth(const std::string& text, const std::string& name) {
  Rendered out;
  PdlCase c;
  std::string why;
  EXPECT_TRUE(PdlCase::Parse(text, c, &why)) << why;
  for (PdlLanguage language : {PdlLanguage::kPcl5e, PdlLanguage::kPclXl}) {
    const std::vector<std::string> jobs = qvtest::PdlCaseJudge::Print(c, language, nullptr, nullptr);
    if (jobs.size() != 1u) {
      ADD_FAILURE() << "jobs: " << jobs.size();
      return {};
    }
    if (language == PdlLanguage::kPcl5e) out.pcl5 = jobs[0];
    KeepPng(jobs[0], name + "_" + qvtest::LanguageName(language));
    qvtest::RenderedJob rendered =
        qvtest::RenderPcl(qvtest::PclInterpreter(), jobs[0], name + "_" + qvtest::LanguageName(language), 600);
    EXPECT_EQ(rendered.errors, "");
    if (rendered.pages.size() != 1u) {
      ADD_FAILURE() << "pages: " << rendered.pages.size();
      return {};
    }
    out.pages.push_back(std::move(rendered.pages[0]));
  }
  return out;
}

// Each probe on each language's page (PCL 5e first; a plain gray as PCL
// XL prints it).
void ExpectProbes(const Rendered& rendered, const std::vector<Probe>& probes) {
  static const char* const kNames[] = {"PCL 5e", "PCL XL", "PostScript"};
  ASSERT_GE(rendered.pages.size(), 2u);
  ASSERT_LE(rendered.pages.size(), 3u);
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.what);
    for (size_t i = 0; i < rendered.pages.size(); ++i) {
      if (probe.tiled) {
        EXPECT_GT(qvtest::GrainTileShare(rendered.pages[i], probe.area, probe.zero, probe.one), 0.95) << kNames[i];
      } else if (i > 0) {
        EXPECT_NEAR(qvtest::LetterMeanGray(rendered.pages[0], probe.area), qvtest::LetterMeanGray(rendered.pages[i], probe.area), 12) << kNames[i];
      }
    }
  }
}

// Every kind of figure filled with the brush, in colour, and the items
// after them.
TEST(TwoColourTileFill, FillsEveryFigureWithTheTileAtItsSizeInBothColours) {
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  const std::string text =
      "document 296=0\npage letter portrait\n"
      "rect 600 600 1800 1400 pen=none brush=" + kTwo + "\n"
      "rect 2400 600 3800 1400 pen=20/000000 brush=" + kTwo + "\n"
      "ellipse 600 1800 1800 2600 pen=none brush=" + kTwo + "\n"
      "polygon 2400,1800 3800,1800 3100,2800 pen=none brush=" + kTwo + "\n"
      "curve 600,3000 900,2900 1500,2900 1800,3000 1800,3300 1800,3500 1800,3800 1400,3800 1000,3800 600,3800 "
      "closed pen=none brush=" + kTwo + "\n"
      "rect 2400 3000 3800 3400 pen=none brush=" + kTwo + " clips=2300,2900,2900,3500/3300,2900,3900,3500\n"
      "polygon 2400,3600 3800,3600 3800,3900 2400,3900 pen=20/2040C0 brush=" + kTwo +
      " clips=2300,3500,2900,4000/3300,3500,3900,4000\n"
      "rect 2400 4800 3800 5200 pen=none brush=2040C0\n"
      "rect 600 5400 1800 5800 pen=none brush=" + kOne + "\n"
      "polyline 2400,5600 3800,5600 pen=60/808080 brush=none\n";
  const std::vector<Probe> probes = {
      {"a rectangle filled alone", GRect(700, 700, 1700, 1300), true, Dot::kMid, Dot::kBlack},
      {"an edged rectangle's fill", GRect(2500, 700, 3700, 1300), true, Dot::kMid, Dot::kBlack},
      {"an ellipse", GRect(900, 2000, 1500, 2400), true, Dot::kMid, Dot::kBlack},
      {"a polygon", GRect(2900, 1850, 3300, 2100), true, Dot::kMid, Dot::kBlack},
      {"a closed path of curves and lines", GRect(700, 3100, 1700, 3700), true, Dot::kMid, Dot::kBlack},
      {"a rectangle cut by a clip of two", GRect(2450, 3050, 2850, 3350), true, Dot::kMid, Dot::kBlack},
      {"its second piece", GRect(3350, 3050, 3750, 3350), true, Dot::kMid, Dot::kBlack},
      {"the gap between the pieces", GRect(2950, 3050, 3250, 3350), true, Dot::kWhite, Dot::kWhite},
      {"an edged polygon cut by a clip of two", GRect(2450, 3650, 2850, 3850), true, Dot::kMid, Dot::kBlack},
      {"its second piece", GRect(3350, 3650, 3750, 3850), true, Dot::kMid, Dot::kBlack},
      {"a plain fill after them", GRect(2500, 4900, 3700, 5100), false, Dot::kMid, Dot::kMid},
      {"a fill of a tile of one colour after them", GRect(700, 5500, 1700, 5700), true, Dot::kWhite, Dot::kBlack},
      {"a plain pen after them", GRect(2600, 5590, 3600, 5610), false, Dot::kMid, Dot::kMid},
  };
  const Rendered rendered = RenderBoth(text, "two_colour_tile_fill");
  ExpectProbes(rendered, probes);
  // Each brush of two colours went as two stencils at the job's
  // resolution (its own pair for each item), none as palette indices.
  const PatternFormats formats = FormatsOf(rendered.pcl5);
  EXPECT_EQ(formats.one, 0u);
  EXPECT_EQ(formats.twenty, 7u * 2 + 1);
}

// Draws the items (case lines after a page's) on one Letter page of the
// PCL 5e job and renders it at 600 dpi; an empty page after a failure.
qvtest::GrayPage DrawnPage(qvtest::Pcl5JobDriver& job, const std::string& items, const std::string& name) {
  PdlCase c;
  std::string why;
  if (!PdlCase::Parse("document\npage letter portrait\n" + items, c, &why)) {
    ADD_FAILURE() << why;
    return qvtest::GrayPage(std::string());
  }
  EXPECT_EQ(job.StartDocument(), 0);
  EXPECT_EQ(job.StartPage(qvtest::Pcl5PageSpec()), 0);
  for (const qvtest::PdlItem& item : c.documents[0].pages[0].items) {
    qvtest::PdlItemLayout layout;
    for (GCommand* command : qvtest::PdlCaseDrawing::Graphics(item, &layout)) {
      auto* graphic = dynamic_cast<GGraphic*>(command);
      EXPECT_NE(graphic, nullptr);
      if (graphic != nullptr) {
        EXPECT_EQ(job.Draw(graphic), 0);
      }
    }
  }
  EXPECT_EQ(job.EndPage(), 0);
  EXPECT_EQ(job.EndDocument(), 0);
  KeepPng(job.Bytes(), name);
  qvtest::RenderedJob rendered = qvtest::RenderPcl(qvtest::PclInterpreter(), job.Bytes(), name, 600);
  EXPECT_EQ(rendered.errors, "");
  if (rendered.pages.size() != 1u) {
    ADD_FAILURE() << "pages: " << rendered.pages.size();
    return qvtest::GrayPage(std::string());
  }
  return rendered.pages[0];
}

// On a printer that combines by raster operations, over a black ground
// (each item's left half) and over paper, opaque and transparent: each dot
// is combined once, with the colour of the tile's pixel there. Pattern
// xor destination prints the tile over black and its negative over paper
// (the red's negative a light mid gray, black's white); destination and
// pattern prints the tile over paper and black over black; a pattern copy
// prints the tile over both.
TEST(TwoColourTileFill, EachDotIsCombinedOnceUnderTheRasterOperations) {
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  qvtest::Pcl5JobDriver job(GPcl5eCapability::kCapRasterOperations | GPcl5eCapability::kCapRectangles);
  job.extraJobSettings.push_back(qvtest::Value(GFeatureIds::kPrintColorAsGray, 0));
  const qvtest::GrayPage page = DrawnPage(job,
                                          "rect 600 600 1800 1000 pen=none brush=" + kTwo + " rop=B05A/1 over\n"
                                          "rect 2400 600 3600 1000 pen=none brush=" + kTwo + " rop=A05A/1 over\n"
                                          "rect 600 1400 1800 1800 pen=none brush=" + kTwo + " rop=B0A0/1 over\n"
                                          "rect 2400 1400 3600 1800 pen=none brush=" + kTwo + " rop=A0F0/1 over\n"
                                          "polygon 600,2200 1800,2200 1800,2600 600,2600 pen=20/000000 brush=" +
                                              kTwo + " rop=A05A/1 over\n",
                                          "two_colour_tile_rops");
  ASSERT_GT(page.width, 0);
  const Probe probes[] = {
      {"opaque xor over black", GRect(650, 650, 1150, 950), true, Dot::kMid, Dot::kBlack},
      {"opaque xor over paper", GRect(1250, 650, 1750, 950), true, Dot::kMid, Dot::kWhite},
      {"transparent xor over black", GRect(2450, 650, 2950, 950), true, Dot::kMid, Dot::kBlack},
      {"transparent xor over paper", GRect(3050, 650, 3550, 950), true, Dot::kMid, Dot::kWhite},
      {"destination and pattern over black", GRect(650, 1450, 1150, 1750), true, Dot::kBlack, Dot::kBlack},
      {"destination and pattern over paper", GRect(1250, 1450, 1750, 1750), true, Dot::kMid, Dot::kBlack},
      {"transparent pattern copy over black", GRect(2450, 1450, 2950, 1750), true, Dot::kMid, Dot::kBlack},
      {"transparent pattern copy over paper", GRect(3050, 1450, 3550, 1750), true, Dot::kMid, Dot::kBlack},
      {"an edged polygon's xor over black", GRect(650, 2250, 1150, 2550), true, Dot::kMid, Dot::kBlack},
      {"an edged polygon's xor over paper", GRect(1250, 2250, 1750, 2550), true, Dot::kMid, Dot::kWhite},
  };
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.what);
    EXPECT_GT(qvtest::GrainTileShare(page, probe.area, probe.zero, probe.one), 0.95);
  }
  EXPECT_EQ(FormatsOf(job.Bytes()).one, 0u);
}

// In a job whose colours print as grays through the printer's gray
// palette (colour mode 0) the tile's two colours are two grays, neither
// white: the brush goes as the two stencils too.
TEST(TwoColourTileFill, GraysFillWithTheTileAtItsSize) {
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  qvtest::Pcl5JobDriver job;
  qvtest::Pcl5PrintSide side;
  side.SetColourDevice(0);
  job.instance = &side;
  job.context = &side;
  job.extraJobSettings.push_back(qvtest::Value(GFeatureIds::kPrintColorAsGray, 1));
  const qvtest::GrayPage page = DrawnPage(job,
                                          "rect 600 600 1800 1400 pen=none brush=" + kTwo + "\n"
                                          "ellipse 2400 600 3800 1400 pen=20/000000 brush=" + kTwo + "\n",
                                          "two_colour_tile_grays");
  ASSERT_GT(page.width, 0);
  EXPECT_GT(qvtest::GrainTileShare(page, GRect(700, 700, 1700, 1300), Dot::kMid, Dot::kBlack), 0.95) << "rectangle";
  EXPECT_GT(qvtest::GrainTileShare(page, GRect(2800, 800, 3400, 1200), Dot::kMid, Dot::kBlack), 0.95) << "ellipse";
  const PatternFormats formats = FormatsOf(job.Bytes());
  EXPECT_EQ(formats.one, 0u);
  EXPECT_EQ(formats.twenty, 4u);
}

// A text's characters and a two-colour image's pixels that a mask
// operation paints with the brush take the brush's two stencils too; a
// fill of the brush beside them. PostScript, printed alike, shows the
// same grain.
TEST(TwoColourTileFill, TextAndImageStencilsTakeTheTileAtItsSize) {
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  QV_NEED_JUDGE(!qvtest::PostScriptInterpreter().empty(), qvtest::kNoPostScriptInterpreter);
  // A bold capital I, its stem well over 200 dots wide; an image of 8 x 8
  // white pixels, which an operation that prints the brush where the
  // source is white and the page elsewhere (0xE2) fills with the tile.
  PdlCase c;
  std::string why;
  ASSERT_TRUE(PdlCase::Parse("document 296=0\npage letter portrait\n"
                             "text 600 2000 font=Arial size=200 angle=0 bold \"I\"\n"
                             "image 2400 600 3800 2000 bits=8x8:0000000000000000 c0=FFFFFF c1=000000 rop=B0E2/1\n"
                             "rect 600 2600 1800 3000 pen=none brush=2040C0 rop=B0FC/1\n"
                             "rect 2400 2600 3800 3400 pen=none brush=" + kTwo + "\n"
                             "text 600 4800 font=Arial size=200 angle=0 bold clip=0,3000,4000,4300 \"I\"\n",
                             c, &why))
      << why;
  GRect stem;
  std::vector<qvtest::GrayPage> pages;
  std::string pcl5;
  for (PdlLanguage language : {PdlLanguage::kPcl5e, PdlLanguage::kPclXl, PdlLanguage::kPostScript}) {
    SCOPED_TRACE(qvtest::LanguageName(language));
    qvtest::JobDriver job(language);
    job.SetJobValue(GFeatureIds::kPrintColorAsGray, 0);
    const std::vector<qvtest::PdlItem>& items = c.documents[0].pages[0].items;
    const int16_t status = job.PrintDocument({qvtest::JobPage{}}, [&](size_t) {
      std::vector<GCommand*> commands;
      for (const qvtest::PdlItem& item : items) {
        qvtest::PdlItemLayout layout;
        for (GCommand* command : qvtest::PdlCaseDrawing::Graphics(item, &layout)) {
          // The text's and the image's brush: the tile.
          if (item.kind != qvtest::PdlItemKind::kRect)
            if (auto* bundle = dynamic_cast<GGraphicBundle*>(command->GetSettings())) {
              qvtest::PdlPaint paint;
              EXPECT_TRUE(PdlCase::ParsePaint(kTwo, paint));
              bundle->SetBrush(new GBrush(qvtest::PdlCaseDrawing::Paint(paint), nullptr));
            }
          commands.push_back(command);
        }
      }
      return commands;
    });
    ASSERT_EQ(status, 0);
    if (language == PdlLanguage::kPcl5e) pcl5 = job.LastJobBytes();
    qvtest::RenderedJob rendered = job.Render(job.LastJobBytes(), "two_colour_tile_text_image", 600);
    ASSERT_EQ(rendered.pages.size(), 1u) << rendered.errors;
    pages.push_back(std::move(rendered.pages[0]));
  }
  // The stems: the box of the ink around each text's origin on the PCL XL
  // page, taken 40 dots in. The second is cut by its clip: it goes as a
  // GL/2 label.
  const auto stemOf = [&](int from, int to) {
    int left = 4000, top = 8000, right = 0, bottom = 0;
    for (int y = from; y < to; y += 2)
      for (int x = 500; x < 1800; x += 2)
        if (qvtest::LetterPageGray(pages[1], x, y) < 200) {
          left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
        }
    EXPECT_GT(right - left, 180);
    EXPECT_GT(bottom - top, 600);
    return GRect(static_cast<int16_t>(left + 40), static_cast<int16_t>(top + 40), static_cast<int16_t>(right - 40),
                 static_cast<int16_t>(bottom - 40));
  };
  stem = stemOf(600, 2100);
  const GRect cutStem = stemOf(3300, 4900);
  EXPECT_NEAR(cutStem.bottom, 4300 - 40, 4) << "the clip cuts the second";
  ExpectProbes(Rendered{pages, pcl5},
               {{"a text's character", stem, true, Dot::kMid, Dot::kBlack},
                {"a character the clip cuts", cutStem, true, Dot::kMid, Dot::kBlack},
                {"an image's pixels the brush paints", GRect(2500, 700, 3700, 1900), true, Dot::kMid, Dot::kBlack},
                {"a plain fill after them", GRect(700, 2700, 1700, 2900), false, Dot::kMid, Dot::kMid},
                {"a rectangle filled with the brush", GRect(2500, 2700, 3700, 3300), true, Dot::kMid, Dot::kBlack}});
  const PatternFormats formats = FormatsOf(pcl5);
  EXPECT_EQ(formats.one, 0u);
}

// Scan lines (runs of rows filled with the brush) in PCL 5e.
TEST(TwoColourTileFill, ScanLinesTakeTheTileAtItsSize) {
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  qvtest::PdlPaint paint;
  ASSERT_TRUE(PdlCase::ParsePaint(kTwo, paint));
  qvtest::Pcl5JobDriver job;
  job.extraJobSettings.push_back(qvtest::Value(GFeatureIds::kPrintColorAsGray, 0));
  ASSERT_EQ(job.StartDocument(), 0);
  ASSERT_EQ(job.StartPage(qvtest::Pcl5PageSpec()), 0);
  GNoPen pen(nullptr);
  ASSERT_EQ(job.generator->SetNoPen(&pen), 0);
  GBrush brush(qvtest::PdlCaseDrawing::Paint(paint), nullptr);
  ASSERT_EQ(job.generator->SetBrush(&brush), 0);
  ASSERT_EQ(job.generator->BeginScanLines(nullptr), 0);
  // Rows 600 to 1399: two runs each.
  for (int16_t y = 600; y < 1400; ++y) {
    const GShortPoint points[] = {GShortPoint(0, 0), GShortPoint(0, y), GShortPoint(600, 1400),
                                  GShortPoint(2000, 2800)};
    auto* data = new GShortPoint[4];
    std::copy(std::begin(points), std::end(points), data);
    GPolyBezierGraphic row(GPointList(data, 4, true), nullptr, nullptr);
    ASSERT_EQ(job.generator->ScanLines(&row), 0);
  }
  ASSERT_EQ(job.generator->EndScanLines(nullptr), 0);
  ASSERT_EQ(job.EndPage(), 0);
  ASSERT_EQ(job.EndDocument(), 0);
  KeepPng(job.Bytes(), "two_colour_tile_scan");
  qvtest::RenderedJob rendered = qvtest::RenderPcl(qvtest::PclInterpreter(), job.Bytes(), "two_colour_tile_scan", 600);
  EXPECT_EQ(rendered.errors, "");
  ASSERT_EQ(rendered.pages.size(), 1u);
  for (const GRect& run : {GRect(700, 700, 1300, 1300), GRect(2100, 700, 2700, 1300)}) {
    SCOPED_TRACE(run.left);
    EXPECT_GT(qvtest::GrainTileShare(rendered.pages[0], run, Dot::kMid, Dot::kBlack), 0.95);
  }
  EXPECT_GT(qvtest::LetterMeanGray(rendered.pages[0], GRect(1500, 700, 1900, 1300)), 250) << "between the runs";
  EXPECT_EQ(FormatsOf(job.Bytes()).one, 0u);
}

// What a fill of such a brush sends in each colour mode: in colour and in
// grays two stencils, the rectangle filled once with each; in the
// monochrome mode, which halftones a tile into one pattern, once.
TEST(TwoColourTileFill, ColourModesFillTwiceAndTheMonochromeModeOnce) {
  struct ModeCase {
    const char* name;
    int16_t asGray;      // the job's colour-as-gray setting
    int16_t colourDevice;  // the print side's colour device value (-1: none)
    size_t patterns, fills;
  };
  for (const ModeCase& m : {ModeCase{"colour", 0, -1, 2, 2}, ModeCase{"grays", 1, 0, 2, 2},
                            ModeCase{"monochrome", 3, -1, 1, 1}}) {
    SCOPED_TRACE(m.name);
    qvtest::PdlPaint paint;
    ASSERT_TRUE(PdlCase::ParsePaint(kTwo, paint));
    qvtest::Pcl5JobDriver job(GPcl5eCapability::kCapRectangles);
    qvtest::Pcl5PrintSide side;
    if (m.colourDevice >= 0) {
      side.SetColourDevice(m.colourDevice);
      job.instance = &side;
      job.context = &side;
    }
    job.extraJobSettings.push_back(qvtest::Value(GFeatureIds::kPrintColorAsGray, m.asGray));
    ASSERT_EQ(job.StartDocument(), 0);
    ASSERT_EQ(job.StartPage(qvtest::Pcl5PageSpec()), 0);
    auto* bundle = new GGraphicBundle;
    bundle->SetPen(new GNoPen(nullptr));
    bundle->SetBrush(new GBrush(qvtest::PdlCaseDrawing::Paint(paint), nullptr));
    const size_t before = job.Bytes().size();
    ASSERT_EQ(job.Draw(new GRectangleGraphic(GRect(600, 600, 1800, 1400), bundle, nullptr)), 0);
    ASSERT_EQ(job.EndPage(), 0);
    const std::string drawn = job.Bytes().substr(before);
    const PatternFormats formats = FormatsOf(drawn);
    EXPECT_EQ(formats.one, 0u);
    EXPECT_EQ(formats.twenty, m.patterns);
    EXPECT_EQ(CountOf(drawn, "RQ1200,800"), m.fills);
  }
}

}  // namespace two_colour_tile_fill
