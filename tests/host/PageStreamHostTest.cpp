// qvhost print reads its page file page by page as the job goes out; a
// page file that does not read stops the job before any of it goes out,
// and names the file and the line.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

Result RunHost(const std::vector<std::string>& args) {
  static int serial = 0;
  const fs::path out = g_root / ("out" + std::to_string(++serial));
  const fs::path err = g_root / ("err" + std::to_string(serial));
  std::string command = "cd " + Quote(g_root.string()) + " && env -u QVHOST_STATE " + QVHOST_FILE + " --state " +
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
  for (const std::string& language : {"pcl5e", "pclxl", "postscript"}) {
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

}  // namespace
