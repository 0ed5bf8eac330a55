// qvhost's page texts and watermarks over system font files as a user's
// machine may hold them: styled faces without their own files, files whose
// outlines or metrics are damaged, characters no file has a glyph for and
// tabs. Each job is printed in the three languages and rendered by the
// interpreters (gpcl6, Ghostscript); FreeType says where a face inks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "support/DamagedFontFile.h"
#include "support/HostSandbox.h"
#include "support/PclInterpreter.h"
#include "support/PostScriptInterpreter.h"

namespace fs = std::filesystem;

namespace {

using Result = qvtest::HostRun;
using qvtest::ReadText;

const fs::path& g_root = qvtest::HostSandbox::root;
const fs::path& g_state = qvtest::HostSandbox::state;

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new qvtest::HostSandbox("qvhost-font-test"));

constexpr const char* kSystemFonts = "/usr/share/fonts/truetype";
constexpr const char* kLanguages[] = {"pcl5e", "pclxl", "ps"};

std::string SystemFont(const std::string& relative) { return std::string(kSystemFonts) + "/" + relative; }

// The regular faces of the three families, Liberation's and DejaVu's.
const std::vector<std::string>& RegularFaces() {
  static const std::vector<std::string> faces = {
      "liberation2/LiberationSans-Regular.ttf", "liberation2/LiberationSerif-Regular.ttf",
      "liberation2/LiberationMono-Regular.ttf", "dejavu/DejaVuSans.ttf",
      "dejavu/DejaVuSerif.ttf",                 "dejavu/DejaVuSansMono.ttf"};
  return faces;
}

bool Installed(const std::vector<std::string>& faces) {
  return std::all_of(faces.begin(), faces.end(),
                     [](const std::string& f) { return access(SystemFont(f).c_str(), R_OK) == 0; });
}

// A font folder of the machine's layout under the scratch directory: each
// system file named copied whole, each given file with its bytes.
fs::path FontFolder(const std::string& name, const std::vector<std::string>& copied,
                    const std::map<std::string, std::vector<uint8_t>>& written = {}) {
  const fs::path root = g_root / name;
  fs::remove_all(root);
  for (const std::string& f : copied) {
    fs::create_directories((root / f).parent_path());
    fs::copy_file(SystemFont(f), root / f);
  }
  for (const auto& [f, bytes] : written) {
    fs::create_directories((root / f).parent_path());
    std::ofstream(root / f, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  return root;
}

// Prints the page file in the language over the font folder; the job is
// at the output path.
Result PrintOver(const fs::path& fonts, const fs::path& pages, const std::string& language, const fs::path& out,
                 const std::vector<std::string>& options = {}) {
  std::vector<std::string> args = {"--state", g_state.string(), "print", "--page", pages.string(), "--language",
                                   language, "--out", out.string()};
  args.insert(args.end(), options.begin(), options.end());
  return qvtest::HostSandbox::Run(args, "QVHOST_FONTS=" + qvtest::ShellQuote(fonts.string()));
}

// Renders the job of the language ("ps" for PostScript) at the resolution.
qvtest::RenderedJob RenderJob(const std::string& language, const std::string& job, const std::string& name, int dpi) {
  if (language == "ps")
    return qvtest::RenderPostScript(qvtest::PostScriptInterpreter(), qvtest::UnwrapPostScriptJob(job), name, dpi);
  return qvtest::RenderPcl(qvtest::PclInterpreter(), job, name, dpi);
}

// The pixels a page inks (the watermark's grey included).
std::vector<std::pair<int, int>> Ink(const qvtest::GrayPage& page) {
  std::vector<std::pair<int, int>> ink;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.At(x, y) < 215) ink.emplace_back(x, y);
  return ink;
}

// How far a text's ink leans, in the text's own frame: the watermark's
// baseline rises to the right at 45 degrees, its glyphs' up is up-left.
// The least-squares slope of the distance along the baseline against the
// height above it; a slant of the glyphs by k adds k to it.
double Lean(const std::vector<std::pair<int, int>>& ink) {
  if (ink.empty()) return 0;
  double su = 0, sv = 0;
  for (const auto& [x, y] : ink) {
    su += (x - y) / std::sqrt(2.0);
    sv += -(x + y) / std::sqrt(2.0);
  }
  const double n = static_cast<double>(ink.size()), mu = su / n, mv = sv / n;
  double cov = 0, var = 0;
  for (const auto& [x, y] : ink) {
    const double u = (x - y) / std::sqrt(2.0) - mu, v = -(x + y) / std::sqrt(2.0) - mv;
    cov += u * v;
    var += v * v;
  }
  return var > 0 ? cov / var : 0;
}

// A face whose file has no bold or italic of its own prints bold and italic
// all the same: with only the regular files of the families on the machine,
// a bold watermark puts clearly more ink on the page than a regular one,
// and an italic one leans its glyphs to the right by about the slant of an
// italic, in every language (PCL 5e included, which simulates no style for
// a turned text). The job printed the regular face upright for
// every style and said nothing.
TEST(HostFonts, AStyleWithoutItsOwnFileIsSimulatedInEveryLanguage) {
  QV_NEED_JUDGE(Installed(RegularFaces()), "the Liberation and DejaVu regular faces are not installed");
  QV_NEED_JUDGE(!qvtest::PostScriptInterpreter().empty(), qvtest::kNoPostScriptInterpreter);
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  constexpr int kDpi = 60;
  const fs::path fonts = FontFolder("fonts-regular", RegularFaces());
  const fs::path pages = g_root / "styled.txt";
  std::ofstream(pages) << "page Letter\n";
  for (const std::string language : kLanguages) {
    SCOPED_TRACE(language);
    const auto render = [&](const std::vector<std::string>& options, const std::string& name) {
      const fs::path out = g_root / ("styled-" + name + "-" + language + ".prn");
      const Result r = PrintOver(fonts, pages, language, out, options);
      EXPECT_EQ(r.status, 0) << r.out << r.err;
      return RenderJob(language, ReadText(out), "styled-" + name, kDpi);
    };
    std::map<std::string, std::vector<std::pair<int, int>>> ink;
    for (const std::string style : {"regular", "bold", "italic", "bold-italic"}) {
      const qvtest::RenderedJob marked = render({"--watermark", "HIH," + style}, style);
      ASSERT_EQ(marked.pages.size(), 1u) << marked.errors;
      ink[style] = Ink(marked.pages[0]);
    }
    const size_t regular = ink["regular"].size();
    ASSERT_GT(regular, 500u);
    EXPECT_GT(ink["bold"].size() * 10, regular * 12) << ink["bold"].size() << " against " << regular;
    EXPECT_GT(ink["bold-italic"].size() * 10, ink["italic"].size() * 12)
        << ink["bold-italic"].size() << " against " << ink["italic"].size();
    // "HIH" is upright strokes: upright it leans by nothing, italic by
    // the slant of an italic (about a fifth).
    for (const std::string style : {"regular", "bold"}) EXPECT_NEAR(Lean(ink[style]), 0, 0.1) << style;
    for (const std::string style : {"italic", "bold-italic"}) EXPECT_NEAR(Lean(ink[style]), 0.22, 0.08) << style;
  }
}

}  // namespace
