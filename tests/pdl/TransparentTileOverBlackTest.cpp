// A pattern tile under a transparent
// operation that paints the brush (0xA0F0, the pattern copy; 0xA0FC, the
// source or the pattern, whose source is a fill's black mask) over a black
// ground, in all three languages as their interpreters print them at
// 600 dpi. A transparent operation leaves a tile's white out and paints its
// other colours: a tile with no white covers the black with its colours,
// as a brush and as a pen, whether the pen and the brush are painted
// together or apart; a tile of one colour on white leaves the black where
// it is white, and covers it with its colour where it is not, as a brush,
// as a pen and as both. In a colour job and in a gray job.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/GGraphic.h"
#include "graphics/GRect.h"
#include "model/GFeatureIds.h"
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

namespace transparent_tile_over_black {

using qvtest::PdlCase;
using qvtest::PdlLanguage;
using Dot = qvtest::GrainDot;

// The grain tile's 0 bits red (a mid gray), its 1 bits black.
const std::string kTwo = std::string("tile:16x16:") + qvtest::kGrainTileHex + ":C02020:000000:0:1";
// A tile of two mid colours, scaled to the device's resolution.
const std::string kMids = "tile:8x8:18114BE5090E30CC:C02020:208040:1:1";
// The grain tile in black on white.
const std::string kOne = std::string("tile:16x16:") + qvtest::kGrainTileHex + ":FFFFFF:000000:0:1";
// The grain tile in red on white (its 1 bits red), and the other way round
// (its 0 bits red).
const std::string kRed = std::string("tile:16x16:") + qvtest::kGrainTileHex + ":FFFFFF:C02020:0:1";
const std::string kRedZeros = std::string("tile:16x16:") + qvtest::kGrainTileHex + ":C02020:FFFFFF:0:1";

// An area of the page (dots at 600 dpi from the printable area's corner)
// and the dots the tile's 0 and 1 bits print there.
struct Probe {
  const char* what;
  GRect area;
  Dot zero, one;
};

// Each item's left half lies on black ("over"); a pen's band is half
// outside its box, on paper, half inside.
const char* const kItems[] = {
    "rect 600 600 1800 1200 pen=none brush=%TWO% rop=A0F0/1 over",
    "rect 2400 600 3600 1200 pen=none brush=%TWO% rop=A0FC/1 over",
    "rect 600 1600 1800 2400 pen=none brush=%MIDS% rop=A0F0/1 over",
    "rect 2400 1600 3600 2600 pen=240/%TWO% brush=none rop=A0F0/1 over",
    "rect 600 2900 1800 3900 pen=240/%ONE% brush=%TWO% rop=A0F0/1 over",
    "polygon 2400,2900 3600,2900 3600,3900 2400,3900 pen=none brush=%MIDS% rop=A0FC/1 over",
    // Tiles of one colour on white.
    "rect 600 4200 1800 4800 pen=none brush=%RED% rop=A0F0/1 over",
    "polygon 2400,4200 3600,4200 3600,4800 2400,4800 pen=none brush=%REDZEROS% rop=A0FC/1 over",
    "rect 600 5100 1800 6100 pen=240/%RED% brush=none rop=A0F0/1 over",
    "rect 2400 5100 3600 6100 pen=240/%REDZEROS% brush=%REDZEROS% rop=A0FC/1 over",
    // A dashed pen of one colour along an open line, its second leg across
    // its black ground.
    "polyline 3700,2900 4000,2900 4000,3900 4700,3900 pen=240/%REDZEROS% brush=none dash=400,400 rop=A0F0/1 over",
};

const Probe kProbes[] = {
    {"a brush's copy over black", GRect(650, 650, 1150, 1150), Dot::kMid, Dot::kBlack},
    {"a brush's copy over paper", GRect(1250, 650, 1750, 1150), Dot::kMid, Dot::kBlack},
    {"the source or a brush over black", GRect(2450, 650, 2950, 1150), Dot::kMid, Dot::kBlack},
    {"the source or a brush over paper", GRect(3050, 650, 3550, 1150), Dot::kMid, Dot::kBlack},
    {"a brush of two mid colours over black", GRect(650, 1650, 1150, 2350), Dot::kMid, Dot::kMid},
    {"a brush of two mid colours over paper", GRect(1250, 1650, 1750, 2350), Dot::kMid, Dot::kMid},
    {"a pen's copy over black", GRect(2410, 1800, 2510, 2400), Dot::kMid, Dot::kBlack},
    {"a pen's copy over paper", GRect(2290, 1800, 2390, 2400), Dot::kMid, Dot::kBlack},
    {"the black inside the pen", GRect(2600, 1800, 2950, 2400), Dot::kBlack, Dot::kBlack},
    {"a brush under a pen of one colour, over black", GRect(800, 3100, 1150, 3700), Dot::kMid, Dot::kBlack},
    {"a brush under a pen of one colour, over paper", GRect(1250, 3100, 1600, 3700), Dot::kMid, Dot::kBlack},
    {"the pen of one colour over paper", GRect(490, 3100, 590, 3700), Dot::kWhite, Dot::kBlack},
    {"the pen of one colour over the brush over black", GRect(610, 3100, 710, 3700), Dot::kMid, Dot::kBlack},
    {"a polygon's source or brush over black", GRect(2450, 2950, 2950, 3850), Dot::kMid, Dot::kMid},
    {"a brush of one colour over black", GRect(650, 4250, 1150, 4750), Dot::kBlack, Dot::kMid},
    {"a brush of one colour over paper", GRect(1250, 4250, 1750, 4750), Dot::kWhite, Dot::kMid},
    {"a polygon's brush of one colour (its 0 bits) over black", GRect(2450, 4250, 2950, 4750), Dot::kMid,
     Dot::kBlack},
    {"a polygon's brush of one colour (its 0 bits) over paper", GRect(3050, 4250, 3550, 4750), Dot::kMid,
     Dot::kWhite},
    {"a pen of one colour over black", GRect(610, 5300, 710, 5900), Dot::kBlack, Dot::kMid},
    {"a pen of one colour over paper", GRect(490, 5300, 590, 5900), Dot::kWhite, Dot::kMid},
    {"the black inside a pen of one colour", GRect(800, 5300, 1150, 5900), Dot::kBlack, Dot::kBlack},
    {"a pen and a brush of one colour, the pen over black", GRect(2410, 5300, 2510, 5900), Dot::kMid, Dot::kBlack},
    {"a pen and a brush of one colour, the pen over paper", GRect(2290, 5300, 2390, 5900), Dot::kMid, Dot::kWhite},
    {"a pen and a brush of one colour, the brush over black", GRect(2600, 5300, 2950, 5900), Dot::kMid,
     Dot::kBlack},
    {"a pen and a brush of one colour, the brush over paper", GRect(3050, 5300, 3400, 5900), Dot::kMid,
     Dot::kWhite},
    {"a dash of a pen of one colour (its 0 bits) over black", GRect(3940, 3520, 4060, 3680), Dot::kMid, Dot::kBlack},
    {"a gap of a dashed pen over black", GRect(3940, 3140, 4060, 3260), Dot::kBlack, Dot::kBlack},
};

std::string Replaced(std::string line) {
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"%TWO%", kTwo},
                                    {"%MIDS%", kMids},
                                    {"%ONE%", kOne},
                                    {"%REDZEROS%", kRedZeros},
                                    {"%RED%", kRed}})
    for (size_t at = line.find(key); at != std::string::npos; at = line.find(key, at)) line.replace(at, key.size(), value);
  return line;
}

// An item line with its coordinates and its pen's width scaled from 600 dpi
// to dpi (a job's drawing units are its dots).
std::string AtResolution(const std::string& line, int dpi) {
  const auto scaled = [dpi](const std::string& number) { return std::to_string(std::stoi(number) * dpi / 600); };
  std::string out;
  size_t at = 0;
  while (at < line.size()) {
    size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    std::string token = line.substr(at, end - at);
    if (!token.empty() && token.find_first_not_of("0123456789,") == std::string::npos) {
      std::string points;
      size_t from = 0;
      for (size_t comma = token.find(','); ; comma = token.find(',', from)) {
        points += scaled(token.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        points += ",";
        from = comma + 1;
      }
      token = points;
    } else if (token.rfind("dash=", 0) == 0) {
      std::string lengths = "dash=";
      for (size_t from = 5, comma = 0; from < token.size(); from = comma + 1) {
        comma = std::min(token.find(',', from), token.size());
        lengths += (from > 5 ? "," : "") + scaled(token.substr(from, comma - from));
      }
      token = lengths;
    } else if (token.rfind("pen=", 0) == 0 && token.find('/') != std::string::npos &&
               token.find_first_not_of("0123456789", 4) == token.find('/')) {
      token = "pen=" + scaled(token.substr(4, token.find('/') - 4)) + token.substr(token.find('/'));
    }
    out += (out.empty() ? "" : " ") + token;
    at = end + 1;
  }
  return out;
}

class TransparentTileOverBlack : public ::testing::TestWithParam<int> {};

// Each language's page shows each probe's tile on at least 95 % of its
// dots.
TEST_P(TransparentTileOverBlack, CoversTheBlackWithTheTilesColours) {
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  QV_NEED_JUDGE(!qvtest::PostScriptInterpreter().empty(), qvtest::kNoPostScriptInterpreter);
  const int grays = GetParam();
  std::string text = "document 296=" + std::to_string(grays) + "\npage letter portrait\n";
  for (const char* item : kItems) text += Replaced(item) + "\n";
  PdlCase c;
  std::string why;
  ASSERT_TRUE(PdlCase::Parse(text, c, &why)) << why;
  // PostScript first: a PCL 5e gray job halftones its tiles (its dots
  // black or paper), read as the mean gray PostScript prints there.
  std::vector<qvtest::GrayPage> pages;
  for (PdlLanguage language : {PdlLanguage::kPostScript, PdlLanguage::kPclXl, PdlLanguage::kPcl5e}) {
    SCOPED_TRACE(qvtest::LanguageName(language));
    const std::vector<std::string> jobs = qvtest::PdlCaseJudge::Print(c, language, nullptr, nullptr);
    ASSERT_EQ(jobs.size(), 1u);
    const std::string name = std::string("transparent_tile_") + (grays != 0 ? "grays" : "colour");
    qvtest::RenderedJob rendered = qvtest::JobDriver(language).Render(jobs[0], name, 600);
    ASSERT_EQ(rendered.pages.size(), 1u) << rendered.errors;
    pages.push_back(std::move(rendered.pages[0]));
    for (const Probe& probe : kProbes) {
      if (grays != 0 && language == PdlLanguage::kPcl5e) {
        EXPECT_NEAR(qvtest::LetterMeanGray(pages.back(), probe.area), qvtest::LetterMeanGray(pages[0], probe.area), 20)
            << probe.what;
      } else {
        EXPECT_GT(qvtest::GrainTileShare(pages.back(), probe.area, probe.zero, probe.one), 0.95) << probe.what;
      }
    }
  }
}

// PCL 5e's job in grays paints a tile of one colour on white under the
// transparent copies of the pattern so that over black the colour's
// halftone covers the black where the tile paints and the black stays
// where it is white, at the mean gray PostScript prints; over paper as
// before. As a brush (a rectangle, a polygon), a pen and both, and a
// dashed pen along an open line (its dashes laid, its gaps left). On a
// printer that combines by raster operations in two opaque passes (the
// tile's mask, then its halftone); on one without them (the printer's
// pattern transparency would leave out the halftone's paper dots) the
// generator lays the tile on the figure's dots itself, as two raster
// stencils, at 600 and at 300 dpi.
struct HalftonedJob {
  int dpi;
  bool operations;
};

class HalftonedTileUnderOperations : public ::testing::TestWithParam<HalftonedJob> {};

// The mean gray of an area of the Letter page (dots at 600 dpi from the
// printable area's corner) rendered at dpi, from a job whose drawing units
// are its dots (AtResolution). The job's medium is the 600-dpi one: the
// logical page's left edge stands where the printer puts it, its top
// (the medium's origin) counts in the job's dots.
int MeanGray(const qvtest::GrayPage& page, const GRect& area, int dpi) {
  const GShortPoint origin = qvtest::Pcl5ImageableOrigin(qvtest::kPcl5LetterId, 0);
  long sum = 0, count = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x, ++count)
      sum += page.At((x + origin.x) * dpi / 600, y * dpi / 600 + origin.y);
  return count > 0 ? static_cast<int>(sum / count) : -1;
}

TEST_P(HalftonedTileUnderOperations, CoversTheBlackWithTheHalftone) {
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  QV_NEED_JUDGE(!qvtest::PostScriptInterpreter().empty(), qvtest::kNoPostScriptInterpreter);
  const int dpi = GetParam().dpi;
  const bool operations = GetParam().operations;
  std::string items;
  for (const char* item : kItems)
    if (std::string(item).find("%RED") != std::string::npos) items += Replaced(item) + "\n";
  PdlCase c;
  std::string why;
  ASSERT_TRUE(PdlCase::Parse("document 296=1\npage letter portrait\n" + items, c, &why)) << why;
  const std::vector<std::string> postscript = qvtest::PdlCaseJudge::Print(c, PdlLanguage::kPostScript, nullptr, nullptr);
  // The PCL 5e job's items in its own dots.
  std::string scaledItems;
  for (const char* item : kItems)
    if (std::string(item).find("%RED") != std::string::npos) scaledItems += AtResolution(Replaced(item), dpi) + "\n";
  PdlCase scaled;
  ASSERT_TRUE(PdlCase::Parse("document 296=1\npage letter portrait\n" + scaledItems, scaled, &why)) << why;
  ASSERT_EQ(postscript.size(), 1u);
  qvtest::RenderedJob reference =
      qvtest::JobDriver(PdlLanguage::kPostScript).Render(postscript[0], "halftoned_tile_reference", 600);
  ASSERT_EQ(reference.pages.size(), 1u) << reference.errors;

  qvtest::Pcl5JobDriver job(operations ? GPcl5eCapability::kCapRasterOperations | GPcl5eCapability::kCapRectangles
                                        : GPcl5eCapability::kCapRectangles);
  job.extraJobSettings.push_back(qvtest::Value(GFeatureIds::kPrintColorAsGray, 1));
  ASSERT_EQ(job.StartDocument(0, static_cast<int16_t>(dpi)), 0);
  ASSERT_EQ(job.StartPage(qvtest::Pcl5PageSpec()), 0);
  for (const qvtest::PdlItem& item : scaled.documents[0].pages[0].items) {
    qvtest::PdlItemLayout layout;
    for (GCommand* command : qvtest::PdlCaseDrawing::Graphics(item, &layout)) {
      auto* graphic = dynamic_cast<GGraphic*>(command);
      ASSERT_NE(graphic, nullptr);
      EXPECT_EQ(job.Draw(graphic), 0);
    }
  }
  ASSERT_EQ(job.EndPage(), 0);
  ASSERT_EQ(job.EndDocument(), 0);
  const std::string name =
      std::string(operations ? "halftoned_tile_operations_" : "halftoned_tile_stencils_") + std::to_string(dpi);
  qvtest::RenderedJob rendered = qvtest::JobDriver(PdlLanguage::kPcl5e).Render(job.Bytes(), name, dpi);
  ASSERT_EQ(rendered.pages.size(), 1u) << rendered.errors;
  if (operations) {
    // The mask goes as a pattern of its own, and the operations of the
    // passes with it.
    EXPECT_NE(job.Bytes().find("MC1,250"), std::string::npos);
    EXPECT_NE(job.Bytes().find("MC1,160"), std::string::npos);
  } else {
    // No operation goes to a printer without them; the stencils go under
    // source transparency.
    EXPECT_EQ(job.Bytes().find("MC1,"), std::string::npos);
    EXPECT_EQ(job.Bytes().find("\x1b*l"), std::string::npos);
    EXPECT_NE(job.Bytes().find("\x1b*v0N"), std::string::npos);
  }
  // The probes of the tiles of one colour on white, from the first.
  bool read = false;
  for (const Probe& probe : kProbes) {
    read = read || std::string(probe.what) == "a brush of one colour over black";
    if (!read) continue;
    EXPECT_NEAR(MeanGray(rendered.pages[0], probe.area, dpi),
                qvtest::LetterMeanGray(reference.pages[0], probe.area), 20)
        << probe.what;
  }
  EXPECT_TRUE(read);
}

INSTANTIATE_TEST_SUITE_P(Printers, HalftonedTileUnderOperations,
                         ::testing::Values(HalftonedJob{600, true}, HalftonedJob{600, false}, HalftonedJob{300, false}),
                         [](const ::testing::TestParamInfo<HalftonedJob>& info) {
                           return std::string(info.param.operations ? "WithOperations" : "WithoutOperations") + "At" +
                                  std::to_string(info.param.dpi) + "Dpi";
                         });

INSTANTIATE_TEST_SUITE_P(Jobs, TransparentTileOverBlack, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param != 0 ? "InGrays" : "InColour");
                         });

}  // namespace transparent_tile_over_black
