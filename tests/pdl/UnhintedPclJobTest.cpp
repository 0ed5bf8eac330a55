// The judges read PCL 5e's glyphs in its job without its soft fonts'
// hinting (support/shared/PclUnhintedJob.h): the PCL interpreter fits PCL 5e's
// TrueType soft fonts to its grid with the fonts' instructions and not
// PCL XL's. The job so rewritten must still be a sound job whose glyphs
// are all there, each where PCL XL prints it: a header or a character
// the rewriting damaged would drop glyphs or the whole font, and the
// judges would read that as PCL 5e's fault.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "host/HostFaces.h"
#include "support/shared/Judge.h"
#include "support/shared/PclInterpreter.h"
#include "support/shared/PclUnhintedJob.h"
#include "support/pdljudge/PdlCase.h"
#include "support/pdljudge/PdlCaseJudge.h"

namespace {

using qvtest::PdlLanguage;

// The runs of columns that hold ink on the page, left to right: for one
// line of text, its glyphs (or glyphs that overlap, as one).
std::vector<std::pair<int, int>> InkColumns(const qvtest::GrayPage& page) {
  std::vector<std::pair<int, int>> runs;
  int start = -1;
  for (int x = 0; x <= page.width; ++x) {
    bool ink = false;
    for (int y = 0; y < page.height && x < page.width && !ink; ++y) ink = page.At(x, y) < 128;
    if (ink && start < 0) start = x;
    if (!ink && start >= 0) runs.emplace_back(start, x - 1), start = -1;
  }
  return runs;
}

std::string PrintedJob(const std::string& text, PdlLanguage language) {
  qvtest::PdlCase c;
  std::string why;
  EXPECT_TRUE(qvtest::PdlCase::Parse(text, c, &why)) << why;
  std::vector<int16_t> statuses;
  const std::vector<std::string> jobs = qvtest::PdlCaseJudge::Print(c, language, &statuses, nullptr);
  EXPECT_EQ(jobs.size(), 1u);
  EXPECT_EQ(statuses, std::vector<int16_t>{0}) << qvtest::LanguageName(language);
  return jobs.empty() ? std::string() : jobs[0];
}

// Plain letters, composites (the fractions, Cyrillic "у" and "к" made of
// Latin glyphs) and a letter DejaVu's instructions move at these sizes
// ("l"), in fixed-pitch and proportional faces, on a portrait and a
// landscape page; one line each, rendered at 300 dpi, where that hinting
// shows most.
struct UnhintedCase {
  const char* name;
  const char* text;
};

void PrintTo(const UnhintedCase& c, std::ostream* os) { *os << c.name; }

const UnhintedCase kCases[] = {
    {"sans_mono", R"(document
page letter portrait
text 600 1200 font="DejaVu Sans Mono" size=36 angle=0 "Quarterl ½ ¾ уку"
)"},
    {"serif_symbols", R"(document
page letter portrait
text 600 1200 font="DejaVu Serif" size=36 angle=0 "→ ⇒ ∑ ∫ lll"
)"},
    {"sans_mono_large", R"(document
page letter portrait
text 600 1200 font="DejaVu Sans Mono" size=72 angle=0 "Züric"
)"},
    {"sans_landscape", R"(document
page letter landscape
text 600 1200 font="DejaVu Sans" size=48 angle=0 "Quarterly ¼"
)"},
};

class UnhintedPclJob : public ::testing::TestWithParam<UnhintedCase> {};

TEST_P(UnhintedPclJob, PrintsEveryGlyphWherePclXlDoes) {
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  QV_NEED_JUDGE(!qvhost::HostFontFile("DejaVu Sans Mono").empty(), "the DejaVu fonts are not installed");
  const std::string pcl5e = PrintedJob(GetParam().text, PdlLanguage::kPcl5e);
  const std::string pclxl = PrintedJob(GetParam().text, PdlLanguage::kPclXl);
  ASSERT_NE(pcl5e.find("fpgm"), std::string::npos) << "the PCL 5e job's soft fonts carry their hinting";

  const std::string unhinted = qvtest::PclJobWithoutHinting(pcl5e);
  for (const char* table : {"fpgm", "prep", "cvt "})
    EXPECT_EQ(unhinted.find(table), std::string::npos) << table << " left in the job";
  // Nothing else of the job changes: the job without its soft fonts is the
  // same byte for byte. Each header and character rewritten still sums to
  // 0 modulo 256 as the printer checks it (a header from its byte 64, a
  // TrueType character from its data size).
  const auto withoutFonts = [](const std::string& job) {
    const auto sums = [](const std::string& bytes, size_t from) {
      unsigned sum = 0;
      for (size_t i = from; i < bytes.size(); ++i) sum += static_cast<uint8_t>(bytes[i]);
      return sum % 256;
    };
    std::string rest;
    for (size_t at = 0; at < job.size();) {
      const size_t font = job.find("\x1B)s", at), character = job.find("\x1B(s", at);
      const size_t next = std::min(font, character);
      rest.append(job, at, next == std::string::npos ? std::string::npos : next - at);
      if (next == std::string::npos) break;
      // The escape and, for a header or a character, the bytes it counts.
      char* end = nullptr;
      const long count = std::strtol(job.c_str() + next + 3, &end, 10);
      const size_t after = static_cast<size_t>(end - job.c_str());
      if (after < job.size() && job[after] == 'W' && count > 0) {
        const std::string data = job.substr(after + 1, static_cast<size_t>(count));
        const bool header = job[next + 1] == ')' && data.size() > 72 && (data[2] == 15 || data[2] == 16);
        const bool trueType = job[next + 1] == '(' && data.size() >= 10 && data[0] == 15 && data[3] == 15;
        if (header) {
          EXPECT_EQ(sums(data, 64), 0u) << "a font header's checksum";
        }
        if (trueType) {
          EXPECT_EQ(sums(data, 4), 0u) << "a character's checksum";
        }
        at = after + 1 + static_cast<size_t>(count);
      } else {
        rest.append(job, next, 3);
        at = next + 3;
      }
    }
    return rest;
  };
  EXPECT_EQ(withoutFonts(unhinted), withoutFonts(pcl5e));

  const std::string name = std::string(GetParam().name) + "_" + std::to_string(getpid());
  const qvtest::RenderedJob plain = qvtest::RenderPcl(qvtest::PclInterpreter(), unhinted, "unhinted_" + name, 300);
  const qvtest::RenderedJob xl = qvtest::RenderPcl(qvtest::PclInterpreter(), pclxl, "unhinted_xl_" + name, 300);
  ASSERT_EQ(plain.pages.size(), 1u) << plain.errors;
  ASSERT_EQ(xl.pages.size(), 1u) << xl.errors;
  EXPECT_EQ(plain.errors, "");
  const std::vector<std::pair<int, int>> got = InkColumns(plain.pages[0]), want = InkColumns(xl.pages[0]);
  ASSERT_EQ(got.size(), want.size()) << "runs of inked columns (glyphs)";
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].first, want[i].first, 1) << "run " << i << " starts";
    EXPECT_NEAR(got[i].second, want[i].second, 1) << "run " << i << " ends";
  }
}

INSTANTIATE_TEST_SUITE_P(Faces, UnhintedPclJob, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<UnhintedCase>& info) { return std::string(info.param.name); });

}  // namespace
