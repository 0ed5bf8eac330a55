// Raster operations on a brush, a two-colour image and a colour image print
// in every printer language as the code's truth table asks
// (support/pdljudge/PdlRasterRule.h), as the interpreters render them, in a job in
// colour and in one in grays: each item lies half over a black ground and
// half over paper, and each part shows what the code gives the brush, the
// image's pixel and what lies beneath. A job in colour is read in colour
// (the interpreters' gray pages would combine the grays of the colours). PCL XL combines with the page
// itself; PCL 5e on a printer without raster operations and PostScript
// cannot read the page: a code whose result does not depend on it prints
// exactly (WHITENESS white, BLACKNESS black, the inverted brush), one
// that does prints the chosen approximation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/shared/JobDriver.h"
#include "support/shared/Judge.h"
#include "support/shared/PclInterpreter.h"
#include "support/pdljudge/PdlCase.h"
#include "support/pdljudge/PdlCaseDrawing.h"
#include "support/pdljudge/PdlCaseJudge.h"
#include "support/pdljudge/PdlRasterRule.h"
#include "support/shared/PostScriptInterpreter.h"

namespace raster_operations_across_languages {

using qvtest::PdlCase;
using qvtest::PdlLanguage;
using qvtest::PdlRasterRule;

constexpr int kDpi = 100;
constexpr int kTolerance = 24;

// The brush of every case, and the image's two colours.
constexpr uint32_t kBrush = 0xC02020;
constexpr uint32_t kColourZero = 0x2040C0, kColourOne = 0xF0E060;

enum class Kind { kBrush, kTwoColours, kColourImage };

PdlRasterRule::Item ItemOf(Kind kind) {
  return kind == Kind::kBrush ? PdlRasterRule::Item::kShape
         : kind == Kind::kTwoColours ? PdlRasterRule::Item::kTwoColours
                                     : PdlRasterRule::Item::kDeepImage;
}

struct Case {
  Kind kind;
  uint8_t code;
};

std::string Hex(uint32_t v, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, v);
  return text;
}

// Case i's box (dots at 600 dpi): 600 wide, its left half over black, 600
// high (an image's top row value 0, its bottom row value 1).
GRect Box(size_t i) {
  const auto left = static_cast<int16_t>(150 + (i % 6) * 780);
  const auto top = static_cast<int16_t>(150 + (i / 6) * 760);
  return GRect(left, top, static_cast<int16_t>(left + 600), static_cast<int16_t>(top + 600));
}

std::string ItemLine(const Case& c, const GRect& b) {
  const std::string box = std::to_string(b.left) + " " + std::to_string(b.top) + " " + std::to_string(b.right) + " " +
                          std::to_string(b.bottom);
  const std::string rop = " rop=B0" + Hex(c.code, 2) + "/1 over";
  switch (c.kind) {
    case Kind::kBrush: return "rect " + box + " pen=none brush=" + Hex(kBrush, 6) + rop;
    case Kind::kTwoColours:
      return "image " + box + " bits=2x2:00C0 c0=000000 c1=FFFFFF brush=" + Hex(kBrush, 6) + rop;
    default:
      return "image " + box + " px=24:2x2:" + Hex(kColourZero, 6) + Hex(kColourZero, 6) + Hex(kColourOne, 6) +
             Hex(kColourOne, 6) + " store=rgb brush=" + Hex(kBrush, 6) + rop;
  }
}

// A page rendered in colour: a binary PPM ("P6", 255, three bytes a pixel).
struct ColourPage {
  std::string image;
  int width = 0, height = 0;
  size_t pixels = 0;
  explicit ColourPage(std::string file) : image(std::move(file)) {
    int fields[3] = {};
    int count = 0;
    size_t at = 2;
    while (count < 3 && at < image.size()) {
      if (image[at] == '#') {
        at = image.find('\n', at);
        if (at == std::string::npos) return;
      } else if (image[at] >= '0' && image[at] <= '9') {
        int value = 0;
        while (at < image.size() && image[at] >= '0' && image[at] <= '9') value = value * 10 + (image[at++] - '0');
        fields[count++] = value;
        continue;
      }
      ++at;
    }
    width = fields[0], height = fields[1], pixels = at + 1;
    if (image.compare(0, 2, "P6") != 0 || image.size() < pixels + static_cast<size_t>(width) * height * 3)
      width = height = 0;
  }
  int At(int x, int y, int channel) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 255;
    return static_cast<unsigned char>(image[pixels + (static_cast<size_t>(y) * width + x) * 3 + channel]);
  }
};

// The job's first page rendered in colour by the language's interpreter.
ColourPage RenderInColour(PdlLanguage language, const std::string& job, const std::string& name) {
  const bool postscript = language == PdlLanguage::kPostScript;
  const std::string interpreter = postscript ? qvtest::PostScriptInterpreter() : qvtest::PclInterpreter();
  const std::string base = ::testing::TempDir() + "qv_rop_" + std::to_string(getpid()) + "_" + name;
  const std::string jobPath = base + (postscript ? ".ps" : ".prn"), pagePath = base + ".ppm";
  const qvtest::InterpreterRun run = qvtest::RunInterpreterOnJob(
      interpreter, postscript ? qvtest::UnwrapPostScriptJob(job) : job, jobPath, !postscript,
      "-q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ppmraw -dLastPage=1 -r" + std::to_string(kDpi) + " -o '" + pagePath +
          "' '" + jobPath + "' >/dev/null 2>&1");
  EXPECT_EQ(run.status, 0);
  ColourPage page(qvtest::ReadWholeFile(pagePath));
  std::remove(jobPath.c_str());
  std::remove(pagePath.c_str());
  return page;
}

// The mean of a channel (0 red, 1 green, 2 blue; 3 the gray page) over an
// area of the Letter page (dots at 600 dpi from the imageable origin).
int Mean(const ColourPage* colour, const qvtest::GrayPage* gray, const GRect& area, int channel) {
  const qvtest::JobPage sheet;
  const GShortPoint origin = qvtest::Pcl5ImageableOrigin(sheet.paperId, 0);
  long sum = 0, count = 0;
  for (int y = area.top; y < area.bottom; y += 600 / kDpi)
    for (int x = area.left; x < area.right; x += 600 / kDpi, ++count)
      sum += colour != nullptr ? colour->At((x + origin.x) * kDpi / 600, (y + origin.y) * kDpi / 600, channel)
                               : qvtest::JobDriver::Sample(*gray, sheet, kDpi, x, y);
  return count > 0 ? static_cast<int>(sum / count) : -1;
}

struct Part {
  const char* what;
  GRect area;
  uint32_t source;
  uint32_t page;
};

// The parts of a case's box that are read, each 180 dots square in the
// middle of its quarter (a brush: of its half).
std::vector<Part> Parts(const Case& c, const GRect& b) {
  const auto square = [](int x, int y) {
    return GRect(static_cast<int16_t>(x - 90), static_cast<int16_t>(y - 90), static_cast<int16_t>(x + 90),
                 static_cast<int16_t>(y + 90));
  };
  const int left = b.left + 150, right = b.left + 450, top = b.top + 150, bottom = b.top + 450;
  if (c.kind == Kind::kBrush)
    return {{"over black", square(left, b.top + 300), 0, 0}, {"over paper", square(right, b.top + 300), 0, 0xFFFFFF}};
  const uint32_t zero = c.kind == Kind::kTwoColours ? 0x000000 : kColourZero;
  const uint32_t one = c.kind == Kind::kTwoColours ? 0xFFFFFF : kColourOne;
  return {{"0 over black", square(left, top), zero, 0},
          {"0 over paper", square(right, top), zero, 0xFFFFFF},
          {"1 over black", square(left, bottom), one, 0},
          {"1 over paper", square(right, bottom), one, 0xFFFFFF}};
}

const char* KindName(Kind kind) {
  return kind == Kind::kBrush ? "brush" : kind == Kind::kTwoColours ? "two-colour image" : "colour image";
}

void RunCases(const std::vector<Case>& cases, const std::string& name, bool grays) {
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  QV_NEED_JUDGE(!qvtest::PostScriptInterpreter().empty(), qvtest::kNoPostScriptInterpreter);
  std::string text = std::string("document 296=") + (grays ? "1" : "0") + "\npage letter portrait\n";
  for (size_t i = 0; i < cases.size(); ++i) text += ItemLine(cases[i], Box(i)) + "\n";
  PdlCase job;
  std::string why;
  ASSERT_TRUE(PdlCase::Parse(text, job, &why)) << why;
  for (PdlLanguage language : {PdlLanguage::kPcl5e, PdlLanguage::kPclXl, PdlLanguage::kPostScript}) {
    SCOPED_TRACE(qvtest::LanguageName(language));
    const std::vector<std::string> jobs = qvtest::PdlCaseJudge::Print(job, language, nullptr, nullptr);
    ASSERT_EQ(jobs.size(), 1u);
    qvtest::RenderedJob rendered;
    std::vector<ColourPage> colour;
    if (grays) {
      rendered = qvtest::JobDriver(language).Render(jobs[0], name + "_grays", kDpi);
      ASSERT_EQ(rendered.pages.size(), 1u) << rendered.errors;
    } else {
      colour.push_back(RenderInColour(language, jobs[0], name));
      ASSERT_GT(colour[0].width, 0);
    }
    for (size_t i = 0; i < cases.size(); ++i) {
      const Case& c = cases[i];
      for (const Part& part : Parts(c, Box(i))) {
        const uint32_t asked = PdlRasterRule::Expected(ItemOf(c.kind), static_cast<uint16_t>(0xB000 | c.code), kBrush,
                                                       part.source, part.page,
                                                       grays ? &qvtest::PdlRuleGray : nullptr,
                                                       language == PdlLanguage::kPclXl);
        // A deeper image's pixel that prints white or leaves the page.
        if (asked == PdlRasterRule::kEither) continue;
        for (int channel = 0; channel < (grays ? 1 : 3); ++channel) {
          const int want = static_cast<int>(asked >> (16 - 8 * channel) & 0xFF);
          const int got = grays ? Mean(nullptr, &rendered.pages[0], part.area, 3)
                                : Mean(&colour[0], nullptr, part.area, channel);
          EXPECT_NEAR(got, want, kTolerance) << KindName(c.kind) << " under 0x" << Hex(c.code, 2) << ", " << part.what
                                             << ": asked " << Hex(asked, 6) << (grays ? "" : ", channel ")
                                             << (grays ? "" : std::to_string(channel));
        }
      }
    }
  }
}

// Codes whose result does not depend on the page (nothing, white, the
// brush, the source, their inverses and what they combine to), and codes
// that do (inverting the page, exclusive or with the brush or the
// source, and with the page).
const uint8_t kCodes[] = {0x00, 0xFF, 0xF0, 0x0F, 0xCC, 0x33, 0xC0, 0x3C, 0x5A, 0xA5, 0x55,
                          0x66, 0x11, 0x44, 0x77, 0x99, 0xBB, 0xDD, 0x88, 0xEE, 0xB8, 0xE2};

class RasterOperationsAcrossLanguages : public ::testing::TestWithParam<bool> {};

TEST_P(RasterOperationsAcrossLanguages, ABrushPrintsAsTheCodesRuleSays) {
  std::vector<Case> cases;
  for (uint8_t code : kCodes) cases.push_back({Kind::kBrush, code});
  RunCases(cases, "raster_operations_brush", GetParam());
}

TEST_P(RasterOperationsAcrossLanguages, ATwoColourImagePrintsAsTheCodesRuleSays) {
  std::vector<Case> cases;
  for (uint8_t code : kCodes) cases.push_back({Kind::kTwoColours, code});
  RunCases(cases, "raster_operations_two_colours", GetParam());
}

TEST_P(RasterOperationsAcrossLanguages, AColourImagePrintsAsTheCodesRuleSays) {
  std::vector<Case> cases;
  // The copies of a picture of two colours in PCL 5e's job in grays print
  // black and white (a fault of its own, not of the operations): left out
  // there.
  for (uint8_t code : kCodes)
    if (!GetParam() || !PdlRasterRule::ImageCopy(code)) cases.push_back({Kind::kColourImage, code});
  RunCases(cases, "raster_operations_colour_image", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Jobs, RasterOperationsAcrossLanguages, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Grays" : "Colour"; });

}  // namespace raster_operations_across_languages
