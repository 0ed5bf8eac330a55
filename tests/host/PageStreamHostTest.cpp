// qvhost print reads its page file page by page as the job goes out; a
// page file that does not read stops the job before any of it goes out,
// and names the file and the line.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <regex>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/shared/PclInterpreter.h"
#include "support/shared/PostScriptInterpreter.h"

namespace fs = std::filesystem;

namespace {

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

fs::path g_root;  // this program's scratch directory, with the installed printer's state

// Runs qvhost; with rows, its report tells how many rows its streamed
// images held at most and how many it decoded whole.
Result RunHost(const std::vector<std::string>& args, bool rows = false) {
  static int serial = 0;
  const fs::path out = g_root / ("out" + std::to_string(++serial));
  const fs::path err = g_root / ("err" + std::to_string(serial));
  std::string command = "cd " + Quote(g_root.string()) + " && env -u QVHOST_STATE " +
                        (rows ? "QVHOST_IMAGE_ROWS=1 " : "") + QVHOST_FILE + " --state " +
                        Quote((g_root / "state").string());
  for (const std::string& a : args) command += " " + Quote(a);
  command += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
  const int raw = std::system(command.c_str());
  Result r;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadText(out);
  r.err = ReadText(err);
  return r;
}

class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/qvhost-stream-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    g_root = pattern;
    const Result r = RunHost({"install"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  void TearDown() override {
    std::error_code ec;
    if (std::getenv("QV_KEEP") == nullptr) fs::remove_all(g_root, ec);
  }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

void PutBigEndian32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBigEndian32(out, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  PutBigEndian32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                  static_cast<uInt>(body.size()))));
}

// A grey 64 x 64 RGB PNG; damaged: a byte of its compressed pixels turned
// (its header stays whole).
std::string GreyPng(bool damaged) {
  std::string rows;
  for (int y = 0; y < 64; ++y) rows += std::string(1, '\0') + std::string(64 * 3, static_cast<char>(y * 4));
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
           static_cast<uLong>(rows.size()));
  packed.resize(size);
  if (damaged) packed[packed.size() / 2] ^= 0x55;
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  PutBigEndian32(header, 64);
  PutBigEndian32(header, 64);
  header += std::string("\x08\x02\0\0\0", 5);
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", std::string());
  return png;
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Three pages; the third line of the third page is what the case puts there.
std::string ThreePages(const std::string& lastLine) {
  std::string text;
  for (int n = 1; n <= 3; ++n)
    text += "page Letter\nbrush solid\n" + (n == 3 ? lastLine : "rectangle 72 72 " + std::to_string(36 * n) + " 36") +
            "\n";
  return text;
}

TEST(HostPageStream, AFaultAnywhereInThePageFileStopsTheJobBeforeItGoesOut) {
  WriteFile(g_root / "grey.png", GreyPng(false));
  WriteFile(g_root / "damaged.png", GreyPng(true));
  const fs::path pages = g_root / "pages.txt";
  const fs::path kept = g_root / "kept.prn";
  struct Case {
    std::string lastLine;
    std::string message;  // after "pages.txt: "
  } cases[] = {
      {"rectangle 72 72 36", "line 9: rectangle needs 4 numbers"},
      {"image 72 72 72 72 missing.png", "line 9: image: cannot read " + (g_root / "missing.png").string()},
      // The header reads; the pixels are damaged. Found as the page is
      // made, after the first two pages went into the job, which is
      // dropped.
      {"image 72 72 72 72 damaged.png", "line 9: image: " + (g_root / "damaged.png").string() + ": damaged PNG"},
  };
  for (const std::string language : {"pcl5e", "pclxl", "postscript"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(language + " " + c.lastLine);
      WriteFile(pages, ThreePages(c.lastLine));
      WriteFile(kept, "an earlier job");
      const Result r =
          RunHost({"print", "--page", pages.string(), "--language", language, "--out", kept.string()});
      EXPECT_EQ(r.status, 2) << r.out << r.err;
      EXPECT_NE(r.err.find(pages.string() + ": " + c.message), std::string::npos) << r.err;
      EXPECT_EQ(ReadText(kept), "an earlier job");
      EXPECT_FALSE(fs::exists(kept.string() + ".part"));
      EXPECT_EQ(r.out.find("Printed"), std::string::npos) << r.out;
    }
  }
  // A fault the check finds stops the job before its output is opened: a
  // destination that cannot be written is not what the command reports.
  WriteFile(pages, ThreePages("rectangle 72 72 36"));
  const Result r = RunHost({"print", "--page", pages.string(), "--out", (g_root / "no" / "such.prn").string()});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find(pages.string() + ": line 9: rectangle needs 4 numbers"), std::string::npos) << r.err;
  // Mended, the three pages print, an image on the last.
  WriteFile(pages, ThreePages("image 72 72 72 72 grey.png"));
  const Result good = RunHost({"print", "--page", pages.string(), "--out", kept.string()});
  EXPECT_EQ(good.status, 0) << good.err;
  EXPECT_NE(good.out.find("Printed 3 pages to " + kept.string()), std::string::npos) << good.out;
  EXPECT_EQ(ReadText(kept).rfind("\x1b%-12345X@PJL", 0), 0u);
}

// ---- Images read a band of rows at a time ----

// A PNG of width x height pixels: RGB with its rows filtered by every
// method in turn (read a band at a time), or the same pixels as opaque RGBA
// (read whole, through the conversion of transparency); damaged: a byte of
// the compressed data near its end turned.
std::string PicturePng(int width, int height, bool alpha, bool damaged = false) {
  std::string rows;
  std::string above(static_cast<size_t>(width) * (alpha ? 4 : 3), '\0');
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      const bool block = (x / 40 + y / 30) % 2 == 0;
      row += static_cast<char>(block ? x * 255 / width : 30);
      row += static_cast<char>(y * 255 / height);
      row += static_cast<char>(block ? 200 : (x * 7 + y * 3) % 256);
      if (alpha) row += '\xff';
    }
    // Up (2) on odd rows, none (0) on even ones: a row filtered by the row
    // above must be unfiltered with it, across the bands too.
    const char method = alpha ? 0 : static_cast<char>(y % 2 == 0 ? 0 : 2);
    rows += method;
    for (size_t i = 0; i < row.size(); ++i)
      rows += method == 2 ? static_cast<char>(row[i] - above[i]) : row[i];
    above = row;
  }
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
           static_cast<uLong>(rows.size()));
  packed.resize(size);
  if (damaged) packed[packed.size() - 40] ^= 0x55;
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  PutBigEndian32(header, static_cast<uint32_t>(width));
  PutBigEndian32(header, static_cast<uint32_t>(height));
  header += static_cast<char>(8);
  header += static_cast<char>(alpha ? 6 : 2);
  header += std::string(3, '\0');
  PutChunk(png, "IHDR", header);
  for (size_t at = 0; at < packed.size(); at += 8192) PutChunk(png, "IDAT", packed.substr(at, 8192));
  PutChunk(png, "IEND", std::string());
  return png;
}

// The job without its time stamp.
std::string Untimed(const std::string& job) {
  return std::regex_replace(job, std::regex("JobAcct4=[0-9]+"), "JobAcct4=");
}

constexpr int kPictureWidth = 480;
constexpr int kPictureHeight = 320;  // ten bands of rows

// What the report says of the streamed images: the rows held at most, the
// images decoded whole, the decodings from the top and the most bytes of
// rows kept for images drawn again.
struct RowReport {
  int rows = -1;
  int wholeDecodes = -1;
  long decodings = -1;
  long mostKept = -1;
};
RowReport RowCounts(const std::string& report) {
  std::smatch m;
  if (!std::regex_search(report, m,
                         std::regex("rows held at most: ([0-9]+); images decoded whole: ([0-9]+); streamed "
                                    "decodings: ([0-9]+); bytes of kept rows at most: ([0-9]+)")))
    return {};
  return {std::stoi(m[1]), std::stoi(m[2]), std::stol(m[3]), std::stol(m[4])};
}

// Prints a page file of streamed pictures with the host's report of their
// rows: the rows come from the source a band at a time (never the whole
// picture, nor decoded whole), and the picture is decoded once. Answers
// the report's bytes of rows kept at most (-1 when the job failed).
long PrintedOnceInBands(const fs::path& pages, const std::string& language, const fs::path& out) {
  const Result r = RunHost({"print", "--page", pages.string(), "--language", language, "--out", out.string()}, true);
  EXPECT_EQ(r.status, 0) << r.err;
  if (r.status != 0) return -1;
  const RowReport counts = RowCounts(r.out);
  EXPECT_GT(counts.rows, 0) << r.out;
  EXPECT_LE(counts.rows, kPictureHeight / 8) << r.out;
  EXPECT_EQ(counts.wholeDecodes, 0) << r.out;
  EXPECT_EQ(counts.decodings, 1) << r.out;
  return counts.mostKept;
}

// A picture drawn once is held a band of rows at a time and keeps no rows,
// in every language.
TEST(HostPageStream, APictureDrawnOnceHoldsABandOfRows) {
  WriteFile(g_root / "once.png", PicturePng(kPictureWidth, kPictureHeight, false));
  WriteFile(g_root / "once.txt", "page Letter\nimage 72 72 360 240 once.png\n");
  for (const std::string language : {"pcl5e", "pclxl", "postscript"}) {
    SCOPED_TRACE(language);
    EXPECT_EQ(PrintedOnceInBands(g_root / "once.txt", language, g_root / ("once-" + language + ".prn")), 0);
  }
}

// A picture drawn three times on a page (enlarged, shrunk, cut by a clip)
// is decoded once, its rows kept while it is drawn, and prints as the same
// pixels read whole do.
TEST(HostPageStream, AStreamedPictureDrawnAgainIsDecodedOnceAndPrintsAsTheWholeImageDoes) {
  WriteFile(g_root / "rgb.png", PicturePng(kPictureWidth, kPictureHeight, false));
  WriteFile(g_root / "rgba.png", PicturePng(kPictureWidth, kPictureHeight, true));
  // The picture enlarged, shrunk and cut by a clip.
  const std::string page =
      "page Letter\nimage 72 72 360 240 NAME\nimage 72 340 120 80 NAME\nclip 300 340 100 40\nimage 260 330 240 "
      "160 NAME\n";
  WriteFile(g_root / "rgb.txt", std::regex_replace(page, std::regex("NAME"), "rgb.png"));
  WriteFile(g_root / "rgba.txt", std::regex_replace(page, std::regex("NAME"), "rgba.png"));
  const std::string gpcl6 = qvtest::PclInterpreter();
  const std::string gs = qvtest::PostScriptInterpreter();
  for (const std::string language : {"pcl5e", "pclxl", "postscript"}) {
    SCOPED_TRACE(language);
    const fs::path streamed = g_root / ("rgb-" + language + ".prn");
    const fs::path whole = g_root / ("rgba-" + language + ".prn");
    // The rows kept are at most the picture's (a gray job keeps a byte a
    // pixel).
    const long kept = PrintedOnceInBands(g_root / "rgb.txt", language, streamed);
    ASSERT_GE(kept, 0);
    EXPECT_GT(kept, 0);
    EXPECT_LE(kept, long{kPictureWidth} * kPictureHeight * 3);
    const Result w = RunHost({"print", "--page", (g_root / "rgba.txt").string(), "--language", language, "--out",
                              whole.string()});
    ASSERT_EQ(w.status, 0) << w.err;
    const std::string job = ReadText(streamed);
    EXPECT_TRUE(Untimed(job) == Untimed(ReadText(whole))) << "the streamed job differs from the whole image's";
    // And the interpreter prints the picture where it was drawn.
    const bool ps = language == "postscript";
    QV_NEED_JUDGE(!(ps ? gs : gpcl6).empty(), ps ? qvtest::kNoPostScriptInterpreter : qvtest::kNoInterpreter);
    const qvtest::RenderedJob rendered =
        ps ? qvtest::RenderPostScript(gs, qvtest::UnwrapPostScriptJob(job), "streamed", 36)
           : qvtest::RenderPcl(gpcl6, job, "streamed-" + language, 36);
    EXPECT_EQ(rendered.status, 0) << rendered.errors;
    ASSERT_EQ(rendered.pages.size(), 1u) << rendered.errors;
    const qvtest::GrayPage& sheet = rendered.pages[0];
    // 36 dpi: the enlarged picture spans about (36, 36) to (216, 156).
    size_t inked = 0;
    for (int y = 50; y < 140; y += 2)
      for (int x = 50; x < 200; x += 2) inked += sheet.At(x, y) < 250 ? 1 : 0;
    EXPECT_GT(inked, 45u * 75u / 2) << "the picture is missing";
  }
}

TEST(HostPageStream, DamageFarDownAStreamedPictureDropsTheJob) {
  WriteFile(g_root / "late.png", PicturePng(kPictureWidth, kPictureHeight, false, true));
  const fs::path pages = g_root / "late.txt";
  const fs::path kept = g_root / "late.prn";
  // Drawn whole, and clipped to its top rows: the rows the page leaves
  // unread are read all the same.
  for (const std::string drawing : {"image 72 72 360 240 late.png", "clip 72 72 360 20\nimage 72 72 360 240 late.png"}) {
    WriteFile(pages, "page Letter\nrectangle 72 400 36 36\n" + drawing + "\n");
    const int line = drawing.rfind("clip", 0) == 0 ? 4 : 3;
    for (const std::string language : {"pcl5e", "pclxl", "postscript"}) {
      SCOPED_TRACE(language + " " + drawing);
      WriteFile(kept, "an earlier job");
      const Result r = RunHost({"print", "--page", pages.string(), "--language", language, "--out", kept.string()});
      EXPECT_EQ(r.status, 2) << r.out << r.err;
      EXPECT_NE(r.err.find(pages.string() + ": line " + std::to_string(line) + ": image: " +
                           (g_root / "late.png").string() + ": damaged PNG"),
                std::string::npos)
          << r.err;
      EXPECT_EQ(ReadText(kept), "an earlier job");
      EXPECT_FALSE(fs::exists(kept.string() + ".part"));
    }
  }
}

TEST(HostPageStream, PageFiltersThatKeepAPagePrintAStreamedPictureWhole) {
  WriteFile(g_root / "rgb.png", PicturePng(kPictureWidth, kPictureHeight, false));
  WriteFile(g_root / "rgba.png", PicturePng(kPictureWidth, kPictureHeight, true));
  const std::string pages = "page Letter\nimage 72 72 360 240 NAME\npage Letter\nrectangle 72 72 72 72\n";
  WriteFile(g_root / "two-rgb.txt", std::regex_replace(pages, std::regex("NAME"), "rgb.png"));
  WriteFile(g_root / "two-rgba.txt", std::regex_replace(pages, std::regex("NAME"), "rgba.png"));
  const std::vector<std::vector<std::string>> filters = {
      {"--reverse"}, {"--nup", "2"}, {"--driver-copies", "--set", "copies=2", "--set", "collate=0"}};
  for (const std::string language : {"pcl5e", "pclxl", "postscript"}) {
    for (const std::vector<std::string>& filter : filters) {
      SCOPED_TRACE(language + " " + filter[0]);
      std::vector<std::string> streamed = {"print", "--page", (g_root / "two-rgb.txt").string(), "--language",
                                           language, "--out", (g_root / "two-rgb.prn").string()};
      std::vector<std::string> whole = {"print", "--page", (g_root / "two-rgba.txt").string(), "--language",
                                        language, "--out", (g_root / "two-rgba.prn").string()};
      streamed.insert(streamed.end(), filter.begin(), filter.end());
      whole.insert(whole.end(), filter.begin(), filter.end());
      const Result r = RunHost(streamed, true);
      ASSERT_EQ(r.status, 0) << r.err;
      ASSERT_EQ(RunHost(whole).status, 0);
      EXPECT_TRUE(Untimed(ReadText(g_root / "two-rgb.prn")) == Untimed(ReadText(g_root / "two-rgba.prn")))
          << "the streamed job differs from the whole image's";
    }
  }
}

}  // namespace
