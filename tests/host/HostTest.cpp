// qvhost run as a user runs it: a subprocess with arguments, its exit
// status, its output and its error text. The printer is installed once for
// the whole program (the printer set-up pauses as it does on a machine);
// cases that change or damage the state work on copies of it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include "support/hostjudge/DamagedFontFile.h"
#include "support/shared/HostSandbox.h"
#include "support/shared/PclInterpreter.h"
#include "support/shared/PostScriptInterpreter.h"

namespace fs = std::filesystem;

namespace {

using Result = qvtest::HostRun;
using qvtest::ReadText;
std::string Quote(const std::string& s) { return qvtest::ShellQuote(s); }

const fs::path& g_root = qvtest::HostSandbox::root;    // this program's scratch directory
const fs::path& g_state = qvtest::HostSandbox::state;  // the state with the installed printer
const Result& g_install = qvtest::HostSandbox::install;

// Runs qvhost in the scratch directory; `env` is put before the command.
Result RunHost(const std::vector<std::string>& args, const std::string& env = std::string()) {
  return qvtest::HostSandbox::Run(args, env);
}

// Runs a command on the installed printer's state.
Result OnPrinter(std::vector<std::string> args) {
  args.insert(args.begin(), {"--state", g_state.string()});
  return RunHost(args);
}

// A copy of the installed state, for a case that changes it.
fs::path CopyOfState(const std::string& name) {
  const fs::path copy = g_root / name;
  fs::remove_all(copy);
  fs::copy(g_state, copy, fs::copy_options::recursive);
  return copy;
}

// Whether a line of the text matches the pattern whole (blanks collapsed,
// so that the pattern need not count the columns).
bool HasLine(const std::string& text, const std::string& pattern) {
  const std::regex re(pattern);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::string squeezed;
    for (char c : line)
      if (!(c == ' ' && !squeezed.empty() && squeezed.back() == ' ')) squeezed += c;
    while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
    if (std::regex_match(squeezed, re)) return true;
  }
  return false;
}

int CountLines(const std::string& text, const std::string& pattern) {
  int n = 0;
  std::istringstream lines(text);
  const std::regex re(pattern);
  for (std::string line; std::getline(lines, line);) n += std::regex_search(line, re) ? 1 : 0;
  return n;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  const std::string s = ReadText(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

int Short(const std::vector<uint8_t>& b, size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new qvtest::HostSandbox("qvhost-test"));

// ---- Installation and the state between runs ----

TEST(HostInstall, InstallsThePrinterAndRunsTheSpoolersEvents) {
  ASSERT_EQ(g_install.status, 0) << g_install.out << g_install.err;
  EXPECT_TRUE(HasLine(g_install.out, "Installed printer \"Quarrin 4700\"")) << g_install.out;
  EXPECT_TRUE(HasLine(g_install.out, " port LPT1:"));
  EXPECT_TRUE(HasLine(g_install.out, R"( data file C:\\WINNT\\System32\\spool\\DRIVERS\\W32X86\\2\\QUARRIN.DAT \(\d+ bytes\))"));
  EXPECT_TRUE(HasLine(g_install.out, R"(DrvConvertDevMode\(CDM_DRIVER_DEFAULT\): TRUE)"));
  EXPECT_TRUE(HasLine(g_install.out, R"(DrvPrinterEvent\(PRINTER_EVENT_INITIALIZE\): TRUE)"));
  EXPECT_TRUE(HasLine(g_install.out, R"(DrvUpgradePrinter\(1\): TRUE)"));
  // What the set-up stored in printer data.
  EXPECT_TRUE(HasLine(g_install.out, " PrinterUUID type 1, \\d+ bytes"));
  EXPECT_TRUE(HasLine(g_install.out, " LastUpdated type 1, \\d+ bytes"));
  EXPECT_EQ(g_install.err, "");
  // The state directory holds the platform's state and its files.
  EXPECT_TRUE(fs::is_regular_file(g_state / "platform.state"));
  EXPECT_GT(fs::file_size(g_state / "files/c/winnt/system32/spool/drivers/w32x86/2/quarrin.dat"), 1000u);
}

TEST(HostInstall, TheStateDirectoryComesFromTheEnvironmentToo) {
  const Result r = RunHost({"caps"}, "QVHOST_STATE=" + Quote(g_state.string()));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(HasLine(r.out, " 8 DC_SIZE 220"));
  // Without either, the state is ./.qvhost, which is fresh: no printer.
  const Result fresh = RunHost({"caps"});
  EXPECT_EQ(fresh.status, 3);
  EXPECT_NE(fresh.err.find("no printer named \"Quarrin 4700\" is installed"), std::string::npos) << fresh.err;
  EXPECT_TRUE(fs::is_regular_file(g_root / ".qvhost/platform.state"));
}

// ---- DEVMODEs ----

TEST(HostDevMode, ShowsTheDefaultDevModeByName) {
  const Result r = OnPrinter({"devmode"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* line : {R"(DrvDocumentProperties\(DM_COPY\): 1)", "Public part \\(220 bytes\\)",
                           " dmDeviceName Quarrin 4700", " dmSpecVersion 0x0401", " dmSize 220", " dmDriverExtra 952",
                           " dmOrientation 1 \\(portrait\\)", " dmPaperSize 1 \\(Letter\\)", " dmCopies 1",
                           "Private part \\(952 bytes\\)", " private size 1172", " header size 46",
                           " driver \"Quarrin 4700\"", " format 4", " version 50", " settings \\d+ of 902 bytes",
                           "Document settings", " 360 \\(document settings\\)", " 291 \\(copies\\) = 1"})
    EXPECT_TRUE(HasLine(r.out, line)) << line << "\n" << r.out;
}

TEST(HostDevMode, ChangedFieldsGoThroughTheModuleAndIntoTheFile) {
  const fs::path file = g_root / "a4.dm";
  const Result r = OnPrinter({"devmode", "--set", "dmCopies=3", "--set", "orientation=landscape", "--set",
                              "dmPaperSize=9", "--out", file.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(HasLine(r.out, R"(DrvDocumentProperties\(DM_COPY \| DM_IN_BUFFER\): 1)")) << r.out;
  EXPECT_TRUE(HasLine(r.out, " dmOrientation 2 \\(landscape\\)"));
  EXPECT_TRUE(HasLine(r.out, " dmPaperSize 9 \\(A4\\)"));
  EXPECT_TRUE(HasLine(r.out, " dmCopies 3"));
  // The document settings follow the public fields.
  EXPECT_TRUE(HasLine(r.out, " 291 \\(copies\\) = 3"));
  EXPECT_TRUE(HasLine(r.out, " 265 \\(orientation\\) = 90"));
  EXPECT_TRUE(HasLine(r.out, "Wrote 1172 bytes to .*a4.dm"));
  const std::vector<uint8_t> dm = ReadBytes(file);
  ASSERT_EQ(dm.size(), 1172u);
  EXPECT_EQ(Short(dm, 76), 2);
  EXPECT_EQ(Short(dm, 78), 9);
  EXPECT_EQ(Short(dm, 86), 3);

  // The file read back, with DM_UPDATE, and converted by DrvConvertDevMode.
  const Result back = OnPrinter({"devmode", "--in", file.string(), "--mode", "update"});
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_TRUE(HasLine(back.out, R"(DrvDocumentProperties\(DM_UPDATE \| DM_IN_BUFFER\): 1)")) << back.out;
  EXPECT_TRUE(HasLine(back.out, " dmCopies 3"));
  const Result converted = OnPrinter({"convert", "--in", file.string()});
  ASSERT_EQ(converted.status, 0) << converted.err;
  EXPECT_TRUE(HasLine(converted.out, R"(DrvConvertDevMode\(CDM_DRIVER_DEFAULT\): TRUE, 1172 bytes)"));
  EXPECT_TRUE(HasLine(converted.out, R"(DrvConvertDevMode\(CDM_CONVERT\): TRUE)"));
  EXPECT_TRUE(HasLine(converted.out, " dmPaperSize 9 \\(A4\\)"));
  EXPECT_TRUE(HasLine(converted.out, " dmCopies 3"));
}

TEST(HostDevMode, DriverDefaultsAloneAndAForeignDevMode) {
  const Result defaults = OnPrinter({"convert"});
  ASSERT_EQ(defaults.status, 0) << defaults.err;
  EXPECT_TRUE(HasLine(defaults.out, " dmPaperSize 1 \\(Letter\\)"));
  EXPECT_EQ(CountLines(defaults.out, "CDM_CONVERT"), 0);
  // A public-only DEVMODE (no private part) is not this driver's: the
  // conversion refuses it with the platform's error.
  std::vector<uint8_t> foreign(220, 0);
  foreign[68] = 220;
  const fs::path file = g_root / "foreign.dm";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(foreign.data()), 220);
  const Result refused = OnPrinter({"convert", "--in", file.string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(HasLine(refused.out, R"(DrvConvertDevMode\(CDM_CONVERT\): FALSE \(error ERROR_INVALID_PARAMETER\))"))
      << refused.out;
  // DrvDocumentProperties merges it over the defaults instead.
  const Result merged = OnPrinter({"devmode", "--in", file.string()});
  EXPECT_EQ(merged.status, 0) << merged.err;
  EXPECT_TRUE(HasLine(merged.out, " dmDriverExtra 952"));
}

// ---- Commands on one state directory at once ----

// Commands that share a state directory run one after the other: twelve
// started together all succeed, and the printers the installs among them
// add are all there afterwards (none overwrote another's state).
TEST(HostState, CommandsRunningTogetherLoseNothing) {
  const fs::path state = CopyOfState("together");
  std::string script = "cd " + Quote(g_root.string()) + " && env -u QVHOST_STATE sh -c '";
  std::string commands;
  for (int i = 0; i < 12; ++i) {
    const std::string status = (g_root / ("together-status" + std::to_string(i))).string();
    std::string args = i % 2 == 0 ? "convert" : "install --printer Shared" + std::to_string(i);
    commands += "(" + std::string(QVHOST_FILE) + " --state " + state.string() + " " + args + " >/dev/null 2>" + status +
                ".err; echo $? >" + status + ") & ";
  }
  commands += "wait";
  script += commands + "'";
  ASSERT_EQ(std::system(script.c_str()), 0);
  for (int i = 0; i < 12; ++i) {
    const fs::path status = g_root / ("together-status" + std::to_string(i));
    EXPECT_EQ(ReadText(status), "0\n") << "command " << i << ": " << ReadText(status.string() + ".err");
  }
  for (int i = 1; i < 12; i += 2) {
    const Result r = RunHost({"--state", state.string(), "caps", "--printer", "Shared" + std::to_string(i)});
    EXPECT_EQ(r.status, 0) << "Shared" << i << ": " << r.err;
  }
  // No temporary state file is left behind.
  for (const auto& entry : fs::directory_iterator(state))
    EXPECT_EQ(entry.path().filename().string().find("platform.state.new"), std::string::npos) << entry.path();
}

// A command that cannot have the state directory within the time-out gives
// up with a clear message and exit status 5, and changes nothing.
TEST(HostState, AHeldStateDirectoryTimesOutWithAMessage) {
  const fs::path state = CopyOfState("held");
  const fs::path lock = state / "qvhost.lock";
  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  const std::string before = ReadText(state / "platform.state");
  const Result r = RunHost({"--state", state.string(), "install", "--printer", "Late"}, "QVHOST_LOCK_TIMEOUT=0.3");
  ::close(fd);
  EXPECT_EQ(r.status, 5);
  EXPECT_NE(r.err.find("is in use by another qvhost command"), std::string::npos) << r.err;
  EXPECT_EQ(ReadText(state / "platform.state"), before);
  // Once it is free, the command runs.
  EXPECT_EQ(RunHost({"--state", state.string(), "caps"}).status, 0);
  const Result bad = RunHost({"--state", state.string(), "caps"}, "QVHOST_LOCK_TIMEOUT=soon");
  EXPECT_EQ(bad.status, 2) << bad.err;
}

// ---- Capabilities ----

TEST(HostCaps, ListsEveryIndexTheModuleAnswers) {
  const Result r = OnPrinter({"caps"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* line :
       {"Index Capability Answer Values", " 1 DC_FIELDS 0x[0-9A-F]{8}", " 2 DC_PAPERS 4 \\(see Papers\\)",
        " 4 DC_MINEXTENT \\d+ 762 x 1270 \\(0.1 mm\\)",
        " 5 DC_MAXEXTENT \\d+ 2159 x 3556 \\(0.1 mm\\)",
        // The trays; the sample's bin mappings stand for no media type a
        // job could select, so none of them is a source.
        " 6 DC_BINS 4 6, 1, 3, 7", " 7 DC_DUPLEX 1",
        " 12 DC_BINNAMES 4 \" Tray 1\", \" Tray 2\", \" Tray 3\", \" Auto Select\"",
        " 22 DC_COLLATE 1", " 30 DC_STAPLE 1", " 8 DC_SIZE 220", " 9 DC_EXTRA 952", " 10 DC_VERSION 0x00000401",
        " 11 DC_DRIVER 24", " 13 DC_ENUMRESOLUTIONS \\d+ 600x600.*", " 17 DC_ORIENTATION 90", " 18 DC_COPIES 999",
        " 25 DC_PERSONALITY 1 PCL 5e", " 28 DC_PRINTERMEM 64", " 33 DC_NUP 5 2, 4, 6, 9, 16",
        "22097 DC_PRIVATE 1538 a record of 1538 bytes", "Papers", " 1 Letter 2159x2794 \\(0.1 mm\\)",
        " 9 A4 2100x2970 \\(0.1 mm\\)", " 256 Custom Size .*"})
    EXPECT_TRUE(HasLine(r.out, line)) << line << "\n" << r.out;
  EXPECT_EQ(CountLines(r.out, "^ *[0-9]+  DC_"), 29);
}

// ---- A print job ----

TEST(HostJob, RunsTheDocumentEventsAndShowsTheJobInformation) {
  const Result r = OnPrinter({"job", "--pages", "3", "--document", "Minutes"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(HasLine(r.out, " CREATEDCPRE 1")) << r.out;
  EXPECT_TRUE(HasLine(r.out, " CREATEDCPOST 1"));
  EXPECT_TRUE(HasLine(r.out, " STARTDOC 1"));
  EXPECT_EQ(CountLines(r.out, "^  STARTPAGE +1$"), 3);
  EXPECT_EQ(CountLines(r.out, "^  ENDPAGE +1$"), 3);
  EXPECT_TRUE(HasLine(r.out, " DELETEDC 0"));
  EXPECT_TRUE(HasLine(r.out, "Escapes received by the device context"));
  EXPECT_TRUE(HasLine(r.out, " 0x303EB8EF user .+"));
  EXPECT_TRUE(HasLine(r.out, " 0x303EB8F1 uuid [0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"));
  EXPECT_TRUE(HasLine(r.out, " 0x303EB8F0 os OS Info: .*"));
  EXPECT_TRUE(HasLine(r.out, " 0x303EB8E9 application Application Context not Available"));
  EXPECT_TRUE(HasLine(r.out, " 0x303EB8E8 port LPT1:"));
}

TEST(HostSheets, RunsBothSheetsAndReportsWhatTheyAdded) {
  const Result r = OnPrinter({"sheets"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(HasLine(r.out, "Document property sheet: (closed with OK|did not open \\(answered -?\\d+\\))")) << r.out;
  EXPECT_TRUE(HasLine(r.out, "Device property sheet: (closed with OK|not available \\(answered -?\\d+\\))"))
      << r.out;
  const Result device = OnPrinter({"sheets", "--device"});
  EXPECT_EQ(device.status, 0);
  EXPECT_EQ(CountLines(device.out, "Document property sheet"), 0);
}

TEST(HostSheets, PngShowsThePrinterPictureWithTheSourceHighlightedOnlyOnThePaperPage) {
  const fs::path pictures = g_root / "printer-pictures";
  fs::remove_all(pictures);
  fs::create_directories(pictures);
  const Result r = OnPrinter({"sheets", "--png", pictures.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The highlight is pure green; the Paper page (document 3) shows the
  // selected source, the Configure page (device 2) a picture without one.
  const fs::path report = g_root / "printer-pictures.txt";
  const std::string script =
      "import sys\nfrom PIL import Image\n"
      "for name in ('document-3', 'device-2'):\n"
      "    im = Image.open(sys.argv[1] + '/' + name + '.png').convert('RGB')\n"
      "    print(name, sum(1 for p in im.getdata() if p == (0, 255, 0)))\n";
  const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string command =
      python + " -c " + Quote(script) + " " + Quote(pictures.string()) + " >" + Quote(report.string()) + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadText(report);
  std::istringstream lines(ReadText(report));
  std::string name;
  int paperGreen = -1, configureGreen = -1;
  lines >> name >> paperGreen >> name >> configureGreen;
  EXPECT_GT(paperGreen, 50) << ReadText(report);
  EXPECT_EQ(configureGreen, 0) << ReadText(report);
}

TEST(HostSheets, PngWritesEveryPageOfBothSheetsAsAPictureAPngReaderTakes) {
  const fs::path pictures = g_root / "pictures";
  fs::remove_all(pictures);
  fs::create_directories(pictures);
  const Result r = OnPrinter({"sheets", "--png", pictures.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The module's own pages, in the order the sheets show them.
  for (const char* page : {"Finishing", "Effects", "Paper", "Destination", "Basics"})
    EXPECT_TRUE(HasLine(r.out, " page \\d: \"" + std::string(page) + "\"")) << page << "\n" << r.out;
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(pictures)) {
    const std::string name = entry.path().filename().string();
    if (std::regex_match(name, std::regex("(document|device)-\\d+\\.png"))) files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"device-1.png", "device-2.png", "document-1.png", "document-2.png",
                                             "document-3.png", "document-4.png", "document-5.png"}));
  // Python's imaging library reads each whole, at the page's size.
  const fs::path report = g_root / "pictures.txt";
  const std::string script =
      "import sys, glob\nfrom PIL import Image\n"
      "for f in sorted(glob.glob(sys.argv[1] + '/*-[0-9].png')):\n"
      "    im = Image.open(f); im.load(); print(im.size[0], im.size[1], im.mode, len(im.getcolors(100000)))\n";
  // Debian's python3-pil belongs to the system's interpreter.
  const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string command =
      python + " -c " + Quote(script) + " " + Quote(pictures.string()) + " >" + Quote(report.string()) + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadText(report);
  std::istringstream lines(ReadText(report));
  int read = 0;
  for (std::string line; std::getline(lines, line); ++read) {
    std::istringstream fields(line);
    int width = 0, height = 0, colours = 0;
    std::string mode;
    fields >> width >> height >> mode >> colours;
    EXPECT_EQ(width, 360) << line;
    EXPECT_EQ(height, 400) << line;
    EXPECT_EQ(mode, "RGB") << line;
    // More than a blank page: frames and anti-aliased texts.
    EXPECT_GT(colours, 10) << line;
  }
  EXPECT_EQ(read, 7);
  // Blue pixels (blue well above red) over each document page's controls:
  // the Effects page (document 2) shows its banner's band of blues across
  // the banner control (8, 8, 344 x 20), and every page the about button's
  // blue badge over the button (8, 370, 40 x 22), its corners and white
  // initials left out.
  const fs::path blues = g_root / "blues.txt";
  const std::string bluesScript =
      "import sys, glob\nfrom PIL import Image\n"
      "def blue(im, left, top, width, height):\n"
      "    return sum(1 for y in range(top, top + height) for x in range(left, left + width)\n"
      "               if im.getpixel((x, y))[2] > im.getpixel((x, y))[0] + 60)\n"
      "for f in sorted(glob.glob(sys.argv[1] + '/document-[0-9].png')):\n"
      "    im = Image.open(f).convert('RGB')\n"
      "    print(blue(im, 8, 8, 344, 20), blue(im, 8, 370, 40, 22))\n";
  const std::string bluesCommand =
      python + " -c " + Quote(bluesScript) + " " + Quote(pictures.string()) + " >" + Quote(blues.string()) + " 2>&1";
  ASSERT_EQ(std::system(bluesCommand.c_str()), 0) << ReadText(blues);
  std::istringstream counts(ReadText(blues));
  int pages = 0;
  for (int banner = 0, badge = 0; counts >> banner >> badge; ++pages) {
    if (pages == 1) { EXPECT_GT(banner, 344 * 16 * 8 / 10) << ReadText(blues); }
    EXPECT_GT(badge, 40 * 22 * 7 / 10) << ReadText(blues);
  }
  EXPECT_EQ(pages, 5) << ReadText(blues);
}

// A directory that is not there yet is made, as a user expects; one that
// cannot be made (below a file) is a failure.
TEST(HostSheets, PngMakesTheDirectoryItWritesTo) {
  const fs::path made = g_root / "made" / "below";
  fs::remove_all(g_root / "made");
  const Result r = OnPrinter({"sheets", "--document", "--png", made.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(made / "document-1.png"));
  const fs::path file = g_root / "a-file";
  std::ofstream(file) << "x";
  const Result blocked = OnPrinter({"sheets", "--document", "--png", (file / "below").string()});
  EXPECT_NE(blocked.status, 0);
}

// Every dialog the pages open is drawn, and the Paper page is drawn before
// and after a click on its "Other Pages" tab; its tab strip shows the
// button face and a readable text, not the black bar of a strip measured
// without the dialog font.
TEST(HostSheets, PngDrawsTheDialogsAndThePaperPagesTabs) {
  const fs::path pictures = g_root / "dialog-pictures";
  fs::remove_all(pictures);
  const Result r = OnPrinter({"sheets", "--png", pictures.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"document-paper-first-page.png", "document-paper-other-pages.png",
                           "document-custom-paper.png", "document-print-quality-details.png",
                           "document-watermark-details.png", "document-about.png", "device-more-configuration.png"})
    EXPECT_TRUE(fs::exists(pictures / name)) << name << "\n" << r.out;
  // The strip (8, 8, 344 x 22): the button face shows and the first tab
  // carries text (dark pixels inside it, away from its edges).
  const fs::path report = g_root / "tabs.txt";
  const std::string script =
      "import sys\nfrom PIL import Image\n"
      "a = Image.open(sys.argv[1] + '/document-paper-first-page.png').convert('RGB')\n"
      "face = a.getpixel((0, 0))\n"
      "print(sum(1 for y in range(8, 30) for x in range(8, 352) if a.getpixel((x, y)) == face))\n"
      "print(sum(1 for y in range(12, 26) for x in range(20, 80) if sum(a.getpixel((x, y))) < 200))\n";
  const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string command =
      python + " -c " + Quote(script) + " " + Quote(pictures.string()) + " >" + Quote(report.string()) + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadText(report);
  std::istringstream lines(ReadText(report));
  int face = -1, text = -1;
  lines >> face >> text;
  EXPECT_GT(face, 344 * 22 / 2) << ReadText(report);
  EXPECT_GT(text, 20) << ReadText(report);
}

TEST(HostSheets, ASampleExtensionRegisteredWithThePrinterAddsItsPageToTheDocumentSheet) {
  const fs::path state = CopyOfState("extension-state");
  const fs::path pictures = g_root / "extension-pictures";
  fs::remove_all(pictures);
  fs::create_directories(pictures);
  const Result first = RunHost({"--state", state.string(), "sheets", "--document", "--sample-extension", "--png",
                                pictures.string()});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_TRUE(HasLine(first.out, "Sample extension QVSAMPLE.DLL: registered")) << first.out;
  // The module's five pages, then the extension's page from its own template.
  EXPECT_TRUE(HasLine(first.out, " page 5: \"Basics\"")) << first.out;
  EXPECT_TRUE(HasLine(first.out, " page 6: dialog 100")) << first.out;
  EXPECT_TRUE(fs::exists(pictures / "document-6.png"));
  // The printer keeps the registration; without the extension's module the
  // sheet shows the module's pages only.
  const Result again = RunHost({"--state", state.string(), "sheets", "--document", "--sample-extension"});
  EXPECT_TRUE(HasLine(again.out, "Sample extension QVSAMPLE.DLL: already registered")) << again.out;
  EXPECT_TRUE(HasLine(again.out, " page 6: dialog 100")) << again.out;
  const Result without = RunHost({"--state", state.string(), "sheets", "--document"});
  ASSERT_EQ(without.status, 0) << without.err;
  EXPECT_EQ(CountLines(without.out, "  page \\d"), 5) << without.out;
}

// A quick set lives with the printer: saved in one run of the host, it is
// offered and applied in the next, deleted in a third and gone in a fourth.
TEST(HostSheets, AQuickSetSurvivesRestartsUntilItIsDeleted) {
  const fs::path state = CopyOfState("quick-set-state");
  auto sheets = [&state](std::vector<std::string> args) {
    args.insert(args.begin(), {"--state", state.string(), "sheets", "--document"});
    return RunHost(args);
  };
  const Result before = sheets({});
  ASSERT_EQ(before.status, 0) << before.err;
  EXPECT_TRUE(HasLine(before.out, "Quick sets offered:")) << before.out;
  EXPECT_TRUE(HasLine(before.out, " \" Default Print Settings\"")) << before.out;
  EXPECT_FALSE(HasLine(before.out, " \"Landscape Memo\"")) << before.out;

  // Saved from a sheet opened landscape; the name loses its blanks.
  const Result save = sheets({"--set", "dmOrientation=landscape", "--save-quick-set", "  Landscape Memo "});
  ASSERT_EQ(save.status, 0) << save.err << save.out;
  EXPECT_TRUE(HasLine(save.out, "Saved quick set \"Landscape Memo\"")) << save.out;

  // A portrait sheet in a new run offers it, and choosing it turns the
  // settings the sheet gives back to landscape.
  const Result apply = sheets({"--apply-quick-set", "Landscape Memo"});
  ASSERT_EQ(apply.status, 0) << apply.err << apply.out;
  EXPECT_TRUE(HasLine(apply.out, " \"Landscape Memo\"")) << apply.out;
  EXPECT_TRUE(HasLine(apply.out, "Applied quick set \"Landscape Memo\"")) << apply.out;
  EXPECT_TRUE(HasLine(apply.out, " dmOrientation 2 \\(landscape\\)")) << apply.out;
  const Result plain = sheets({"--set", "dmCopies=2"});
  EXPECT_TRUE(HasLine(plain.out, " dmOrientation 1 \\(portrait\\)")) << "only choosing it applies it\n" << plain.out;

  const Result remove = sheets({"--delete-quick-set", "Landscape Memo"});
  ASSERT_EQ(remove.status, 0) << remove.err << remove.out;
  EXPECT_TRUE(HasLine(remove.out, "Deleted quick set \"Landscape Memo\"")) << remove.out;

  const Result after = sheets({});
  ASSERT_EQ(after.status, 0) << after.err;
  EXPECT_FALSE(HasLine(after.out, " \"Landscape Memo\"")) << after.out;
  EXPECT_TRUE(HasLine(after.out, " \" Default Print Settings\"")) << after.out;
  const Result gone = sheets({"--apply-quick-set", "Landscape Memo"});
  EXPECT_EQ(gone.status, 1);
  EXPECT_NE(gone.err.find("offers no quick set named \"Landscape Memo\""), std::string::npos) << gone.err;
  // Names the group cannot take are refused before anything runs.
  EXPECT_EQ(sheets({"--save-quick-set", "   "}).status, 2);
  EXPECT_EQ(sheets({"--save-quick-set", std::string(41, 'x')}).status, 2);
  EXPECT_EQ(RunHost({"--state", state.string(), "sheets", "--device", "--apply-quick-set", "A"}).status, 2);
}

// ---- Help and errors ----

TEST(HostHelp, EveryCommandDescribesItselfWithoutTouchingTheState) {
  const fs::path untouched = g_root / "never";
  const Result top = RunHost({"--state", untouched.string(), "--help"});
  EXPECT_EQ(top.status, 0);
  EXPECT_TRUE(HasLine(top.out, "Usage: qvhost \\[--state DIR\\].*"));
  for (const char* command : {"install", "devmode", "convert", "caps", "job", "sheets", "print"}) {
    EXPECT_TRUE(HasLine(top.out, std::string(" ") + command + " .+")) << command;
    const Result r = RunHost({"--state", untouched.string(), command, "--help"});
    EXPECT_EQ(r.status, 0) << command;
    EXPECT_EQ(r.out.rfind(std::string("Usage: qvhost ") + command, 0), 0u) << r.out;
  }
  EXPECT_FALSE(fs::exists(untouched));
  // Manual duplex says when the sample printer's duplex unit turns the
  // sheets anyway: the two passes need the straight paper path.
  const Result print = RunHost({"--state", untouched.string(), "print", "--help"});
  EXPECT_NE(print.out.find("--set 905=1"), std::string::npos) << print.out;
}

TEST(HostErrors, BadArgumentsMissingPrintersAndUnreadableFiles) {
  const fs::path shortFile = g_root / "short.dm";
  std::ofstream(shortFile, std::ios::binary) << std::string(100, 'x');
  const fs::path liar = g_root / "liar.dm";
  {
    std::vector<char> dm(220, 0);
    dm[68] = static_cast<char>(220);
    dm[70] = static_cast<char>(0xB8);  // says 952 more bytes follow
    dm[71] = 3;
    std::ofstream(liar, std::ios::binary).write(dm.data(), static_cast<std::streamsize>(dm.size()));
  }
  const std::string state = g_state.string();
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{}, 2, "Usage: qvhost"},
      {{"bogus"}, 2, "unknown command \"bogus\""},
      {{"--color", "caps"}, 2, "unknown option --color"},
      {{"--state"}, 2, "--state needs a value"},
      {{"--state", state, "caps", "--zzz"}, 2, "unknown option --zzz (see qvhost caps --help)"},
      {{"--state", state, "caps", "extra"}, 2, "unexpected argument extra"},
      {{"--state", state, "job", "--pages"}, 2, "--pages needs a value"},
      {{"--state", state, "job", "--pages", "1000"}, 2, "--pages is a number from 0 to 100"},
      {{"--state", state, "sheets", "--device=yes"}, 2, "--device takes no value"},
      {{"--state", state, "devmode", "--set", "foo=1"}, 2, "unknown DEVMODE field \"foo\""},
      {{"--state", state, "devmode", "--set", "dmCopies"}, 2, "is not FIELD=VALUE"},
      {{"--state", state, "devmode", "--set", "dmCopies=99999"}, 2, "out of range for dmCopies"},
      {{"--state", state, "devmode", "--set", "dmCollate=maybe"}, 2, "no value for dmCollate"},
      {{"--state", state, "devmode", "--mode", "sideways"}, 2, "--mode is copy or update"},
      {{"--state", state, "convert", "--mode", "convert"}, 2, "--mode convert needs --in FILE"},
      {{"--state", state, "caps", "--printer", "Nowhere"}, 3, "no printer named \"Nowhere\" is installed"},
      {{"--state", state, "job", "--printer", "Nowhere"}, 3, "no printer named \"Nowhere\""},
      {{"--state", state, "devmode", "--in", "/nonexistent/dm"}, 4, "cannot read the DEVMODE file /nonexistent/dm"},
      {{"--state", state, "devmode", "--in", shortFile.string()}, 4, "announces"},
      {{"--state", state, "caps", "--in", liar.string()}, 4, "announces 1172 bytes (dmSize + dmDriverExtra) but holds 220"},
      {{"--state", state, "devmode", "--out", "/nonexistent/dir/dm"}, 4, "cannot write /nonexistent/dir/dm"},
      {{"--state", state, "--module", "/nonexistent/libqvui.so", "caps"}, 5, "cannot load the module"},
      {{"--state", (g_root / "other").string(), "--model", "/nonexistent/model.dat", "install"}, 4,
       "cannot read the device model /nonexistent/model.dat"},
  };
  for (const Case& c : cases) {
    const Result r = RunHost(c.args);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(r.status, c.status) << shown << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << "\n" << r.err;
  }
}

TEST(HostErrors, ADamagedStateIsReportedAndLeftAlone) {
  const fs::path copy = CopyOfState("damaged");
  std::vector<uint8_t> bytes = ReadBytes(copy / "platform.state");
  ASSERT_GT(bytes.size(), 40u);
  bytes[bytes.size() / 2] ^= 0x5A;
  std::ofstream(copy / "platform.state", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const Result r = RunHost({"--state", copy.string(), "caps"});
  EXPECT_EQ(r.status, 5);
  EXPECT_NE(r.err.find("platform.state is damaged: its checksum does not match its contents"), std::string::npos)
      << r.err;
  EXPECT_EQ(ReadBytes(copy / "platform.state"), bytes) << "a damaged state is not overwritten";
}

// A printer installed on a damaged driver data file: caps fails with a
// message that names the file, where it listed every capability as 0 and
// said it was done.
TEST(HostErrors, CapsOnADamagedDriverDataFileNamesTheFile) {
  const fs::path state = g_root / "damaged-model";
  fs::remove_all(state);
  const fs::path model = g_root / "damaged-model.dat";
  std::ofstream(model, std::ios::binary) << std::string(4096, '\x5A');
  RunHost({"--state", state.string(), "--model", model.string(), "install"});
  const Result r = RunHost({"--state", state.string(), "caps"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("QUARRIN.DAT"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("DC_BINS"), std::string::npos) << "no answers are listed as if they were the printer's";
}

// ---- Printing pages into a file ----

const std::string kPjlUel = "\x1b%-12345X";

// The job file with the time the job attribute carries masked: the clock
// is not what these cases check.
std::string MaskedJob(const fs::path& path) {
  return std::regex_replace(ReadText(path), std::regex("JobAcct4=[0-9]{14}"), "JobAcct4=<time>");
}

// The settings lines of a job's PJL header: after the job's attributes,
// up to the language switch.
std::string SettingLines(const std::string& job) {
  const std::string from = "JobAcct4=<time>\"\r\n";
  const size_t start = job.find(from);
  const size_t end = job.find("@PJL ENTER LANGUAGE=");
  if (start == std::string::npos || end == std::string::npos || end < start) return "<" + job + ">";
  return job.substr(start + from.size(), end - start - from.size());
}

// Runs print on a state of its own (a job may store the printer's data).
Result Print(std::vector<std::string> args) {
  static const fs::path state = CopyOfState("print-state");
  args.insert(args.begin(), {"--state", state.string(), "print"});
  return RunHost(args);
}

// The tray a job selects, as each language asks for it: PCL 5e's paper
// source command, PCL XL's MediaSource page attribute (its ubyte value and
// the attribute id, 0xC0 v 0xF8 0x26), PostScript's MediaPosition; "" when
// the job names none.
std::string SelectedTray(const std::string& language, const std::string& job) {
  std::smatch m;
  if (language == "pcl5e") return std::regex_search(job, m, std::regex("\x1b&l([0-9]+)H")) ? m[1].str() : "";
  if (language == "postscript") return std::regex_search(job, m, std::regex("/MediaPosition ([0-9]+)")) ? m[1].str() : "";
  for (size_t i = 0; i + 3 < job.size(); ++i) {
    if (static_cast<uint8_t>(job[i]) == 0xC0 && static_cast<uint8_t>(job[i + 2]) == 0xF8 &&
        static_cast<uint8_t>(job[i + 3]) == 0x26)
      return std::to_string(static_cast<uint8_t>(job[i + 1]));
  }
  return "";
}

// Every source the tray list offers, set in a job's DEVMODE, is the tray
// the job selects in every language, as the generator's tray map codes it
// (Tray 1 is code 4, Tray 2 code 1, Tray 3 code 5; the automatic source
// lets the printer choose: PCL 5e's 7, PCL XL's 0, no position in
// PostScript). A tray the printer does not have installed (Tray 4, the
// envelope feeder) is not taken: the host names the source the driver took
// instead, and the job selects that tray. Before, the job selected Tray 4's
// code 8 and the envelope feeder's code 6 of trays that were not there.
TEST(HostPrint, EveryOfferedSourceIsTheTrayTheJobSelectsInEveryLanguage) {
  const Result caps = OnPrinter({"caps"});
  ASSERT_EQ(caps.status, 0) << caps.err;
  ASSERT_TRUE(HasLine(caps.out, " 6 DC_BINS 4 6, 1, 3, 7")) << caps.out;
  const struct {
    int source;
    const char* pcl5e;
    const char* pclxl;
    const char* postscript;
    const char* taken;  // the source the driver takes instead, or null
  } rows[] = {
      {6, "4", "4", "4", nullptr}, {1, "1", "1", "1", nullptr}, {3, "5", "5", "5", nullptr},
      {7, "7", "0", "", nullptr},  {13, "4", "4", "4", "6"},    {5, "4", "4", "4", "6"},
  };
  for (const auto& row : rows) {
    for (const char* language : {"pcl5e", "pclxl", "postscript"}) {
      SCOPED_TRACE(std::to_string(row.source) + " " + language);
      const fs::path out = g_root / ("source-" + std::to_string(row.source) + "." + language);
      const Result r = Print({"--set", "dmDefaultSource=" + std::to_string(row.source), "--sample", "--language",
                              language, "--out", out.string()});
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      const std::string note = "--set dmDefaultSource=" + std::to_string(row.source) +
                               ": the driver takes dmDefaultSource " + (row.taken != nullptr ? row.taken : "");
      EXPECT_EQ(r.out.find(note) != std::string::npos, row.taken != nullptr) << r.out;
      const std::string expected = std::string(language) == "pcl5e"   ? row.pcl5e
                                   : std::string(language) == "pclxl" ? row.pclxl
                                                                      : row.postscript;
      EXPECT_EQ(SelectedTray(language, ReadText(out)), expected);
    }
  }
}

// A custom size asked for in Tray 2, which takes no custom size: the
// DEVMODE the driver hands out moves it to Tray 1, as the Paper page does,
// and the job printed with it selects Tray 1 in every language. Before, the
// DEVMODE kept Tray 2 and the job selected its code 1.
TEST(HostPrint, ACustomSizeAskedForInTray2IsPrintedFromTray1InEveryLanguage) {
  const fs::path devmode = g_root / "custom-size-in-tray-2.dm";
  const Result made = OnPrinter({"devmode", "--set", "dmPaperSize=256", "--set", "dmPaperWidth=1500", "--set",
                                 "dmPaperLength=2000", "--set", "dmDefaultSource=1", "--out", devmode.string()});
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  for (const char* language : {"pcl5e", "pclxl", "postscript"}) {
    SCOPED_TRACE(language);
    const fs::path out = g_root / (std::string("custom-size-in-tray-2.") + language);
    const Result r = Print({"--in", devmode.string(), "--sample", "--language", language, "--out", out.string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(SelectedTray(language, ReadText(out)), "4") << "Tray 1";
  }
}

// Two-sided printing asked for on a custom size of 4 x 6 inches, which the
// duplex unit does not take: the DEVMODE the driver hands out prints one
// side, as the Finishing page does, and so does the job in every language.
// Before, the DEVMODE kept the duplex and the job asked for it.
TEST(HostPrint, TwoSidedPrintingOnASmallCustomSizeIsPrintedOneSidedInEveryLanguage) {
  const fs::path devmode = g_root / "small-custom-size-duplex.dm";
  const Result made = OnPrinter({"devmode", "--set", "dmPaperSize=256", "--set", "dmPaperWidth=1016", "--set",
                                 "dmPaperLength=1524", "--set", "dmDuplex=2", "--out", devmode.string()});
  ASSERT_EQ(made.status, 0) << made.out << made.err;
  EXPECT_TRUE(HasLine(made.out, " dmDuplex 1 \\(simplex\\)")) << made.out;
  for (const char* language : {"pcl5e", "pclxl", "postscript"}) {
    SCOPED_TRACE(language);
    const fs::path out = g_root / (std::string("small-custom-size-duplex.") + language);
    const Result r = Print({"--in", devmode.string(), "--sample", "--language", language, "--out", out.string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(ReadText(out).find("@PJL SET DUPLEX=OFF\r\n"), std::string::npos);
  }
}

TEST(HostPrint, TheSampleJobIsItsPageBetweenThePjlHeaderAndFooter) {
  const fs::path out = g_root / "sample.prn";
  const Result r = Print({"--sample", "--document", "Quarterly report", "--out", out.string()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(HasLine(r.out, "Printed 1 page to .*sample.prn")) << r.out;
  const std::string header = kPjlUel + "@PJL JOB NAME=\"Quarterly report\"\r\n" +
                             "@PJL COMMENT \"OS Info: (n/a);0.0;0.0;\"\r\n" +
                             "@PJL SET JOBATTR=\"JobAcct4=<time>\"\r\n" + "@PJL SET DUPLEX=OFF\r\n" +
                             "@PJL SET OUTBIN=UPPER\r\n" + "@PJL SET FINISH=NONE\r\n" + "@PJL SET PAPER=LETTER\r\n" +
                             "@PJL SET HOLD=OFF\r\n" + "@PJL SET RESOLUTION=600\r\n" +
                             "@PJL ENTER LANGUAGE=PCL\r\n";
  const std::string footer = kPjlUel + "@PJL EOJ NAME=\"Quarterly report\"\r\n" + kPjlUel;
  const std::string job = MaskedJob(out);
  ASSERT_GT(job.size(), header.size() + footer.size());
  EXPECT_EQ(job.substr(0, header.size()), header);
  EXPECT_EQ(job.substr(job.size() - footer.size()), footer);
  // The page between them is the generator's: it starts with the printer
  // reset and holds the drawing of the reference page.
  const std::string page = job.substr(header.size(), job.size() - header.size() - footer.size());
  EXPECT_EQ(page.substr(0, 2), "\x1b" "E");
  EXPECT_GT(page.size(), 500u);
  EXPECT_NE(page.find("\x1b%"), std::string::npos) << "the vectors are drawn in GL/2";
  EXPECT_FALSE(fs::exists(out.string() + ".part")) << "the temporary file is renamed";
}

// The PostScript job of the sample page, asked for by its short name, is
// one Letter page to Ghostscript.
TEST(HostPrint, ThePostScriptJobRendersInGhostscript) {
  const std::string gs = qvtest::PostScriptInterpreter();
  QV_NEED_JUDGE(!gs.empty(), qvtest::kNoPostScriptInterpreter);
  const fs::path out = g_root / "sample-ps.prn";
  const Result r = Print({"--sample", "--language", "ps", "--out", out.string()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string job = qvtest::UnwrapPostScriptJob(ReadText(out));
  ASSERT_EQ(job.compare(0, 4, "%!PS"), 0) << job.substr(0, 80);
  const qvtest::RenderedJob rendered = qvtest::RenderPostScript(gs, job, "host_sample", 72);
  EXPECT_EQ(rendered.status, 0) << rendered.errors;
  ASSERT_EQ(rendered.pages.size(), 1u) << rendered.errors;
  EXPECT_EQ(rendered.pages[0].width, 612);
  EXPECT_EQ(rendered.pages[0].height, 792);
}

// The ink of a rendered page inside a box (pixels): its leftmost and
// rightmost dark columns and its bottom row, -1 when the box holds none.
struct InkColumns {
  int left = -1;
  int right = -1;
  int bottom = -1;
};
InkColumns InkIn(const qvtest::GrayPage& page, int x0, int y0, int x1, int y1) {
  InkColumns ink;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (page.Dark(x, y)) {
        if (ink.left < 0 || x < ink.left) ink.left = x;
        ink.right = std::max(ink.right, x);
        ink.bottom = y;
      }
  return ink;
}

// Where a run of text in a font file inks a page at the resolution given:
// from the first glyph's left bearing to the last glyph's right edge,
// along the font's advances, from x points.
InkColumns ExpectedInk(const char* path, const std::u32string& text, double x, double points, int resolution) {
  InkColumns ink;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return ink;
  if (FT_New_Face(library, path, 0, &face) == 0) {
    const double scale = points * resolution / (72.0 * face->units_per_EM);
    double along = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (FT_Load_Char(face, text[i], FT_LOAD_NO_SCALE) != 0) break;
      const FT_Glyph_Metrics& m = face->glyph->metrics;
      if (i == 0) ink.left = static_cast<int>(std::lround(x * resolution / 72.0 + m.horiBearingX * scale));
      if (i + 1 == text.size())
        ink.right = static_cast<int>(std::lround(x * resolution / 72.0 + (along + m.horiBearingX + m.width) * scale));
      along += static_cast<double>(m.horiAdvance);
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return ink;
}

// The reference page prints its text in every language, drawn by the
// system's Liberation Sans for "Arial" and Liberation Serif for "Times New
// Roman": Ghostscript reads the strings back out of the PostScript job, and
// in all three languages each line's ink spans what FreeType puts down for
// it (within two pixels at 150 dpi).
TEST(HostPrint, TheSamplePagePrintsItsTextInEveryLanguage) {
  const char* sans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  QV_NEED_JUDGE(access(sans, R_OK) == 0, std::string(sans) + " is not installed (fonts-liberation2)");
  const std::string gs = qvtest::PostScriptInterpreter();
  QV_NEED_JUDGE(!gs.empty(), qvtest::kNoPostScriptInterpreter);
  const std::string gpcl6 = qvtest::PclInterpreter();
  QV_NEED_JUDGE(!gpcl6.empty(), qvtest::kNoInterpreter);
  constexpr int kDpi = 150;
  const char* serif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
  const InkColumns title = ExpectedInk(sans, U"Reference page", 72, 24, kDpi);
  const InkColumns line =
      ExpectedInk(serif, U"Text, vectors and a photo-like image at 600 dots per inch.", 72, 12, kDpi);
  ASSERT_GT(title.right, title.left);
  ASSERT_GT(line.right, line.left);
  for (const char* language : {"ps", "pcl5e", "pclxl"}) {
    SCOPED_TRACE(language);
    const fs::path out = g_root / (std::string("sample-text-") + language + ".prn");
    const Result r = Print({"--sample", "--language", language, "--out", out.string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const bool ps = std::string(language) == "ps";
    if (ps) {
      const fs::path plain = g_root / "sample-text.ps";
      std::ofstream(plain, std::ios::binary) << qvtest::UnwrapPostScriptJob(ReadText(out));
      const fs::path text = g_root / "sample-text.txt";
      const std::string arguments = "-q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -o " + Quote(text.string()) +
                                    " " + Quote(plain.string()) + " >/dev/null 2>&1";
      ASSERT_EQ(qvtest::RunInterpreter(gs, arguments).status, 0) << arguments;
      const std::string extracted = ReadText(text);
      EXPECT_NE(extracted.find("Reference page"), std::string::npos) << extracted;
      EXPECT_NE(extracted.find("Text, vectors and a photo-like image at 600 dots per inch."), std::string::npos)
          << extracted;
    }
    const std::string job = ReadText(out);
    const qvtest::RenderedJob rendered = ps ? qvtest::RenderPostScript(gs, qvtest::UnwrapPostScriptJob(job),
                                                                       "sample-text", kDpi)
                                            : qvtest::RenderPcl(gpcl6, job, std::string("sample-text-") + language, kDpi);
    EXPECT_EQ(rendered.status, 0) << rendered.errors;
    ASSERT_EQ(rendered.pages.size(), 1u) << rendered.errors;
    const qvtest::GrayPage& page = rendered.pages[0];
    const auto px = [](double points) { return static_cast<int>(std::lround(points * kDpi / 72.0)); };
    // Each language places the page by its own printable area: the text is
    // measured from the frame drawn from (72, 144) to (288, 252) points with
    // a 2-point pen, whose ink lies 1 point outside it.
    const InkColumns frame = InkIn(page, 0, px(200), px(300), px(285));
    ASSERT_GE(frame.left, 0);
    const int dx = frame.left - px(71), dy = frame.bottom - px(253);
      // The title: baseline 90 points, 24 points high; the second line:
    // baseline 120 points, 12 points high.
    const InkColumns drawn = InkIn(page, 0, px(60) + dy, page.width, px(97) + dy);
    EXPECT_NEAR(drawn.left - dx, title.left, 2);
    EXPECT_NEAR(drawn.right - dx, title.right, 2);
    const InkColumns second = InkIn(page, 0, px(106) + dy, page.width, px(124) + dy);
    EXPECT_NEAR(second.left - dx, line.left, 2);
    EXPECT_NEAR(second.right - dx, line.right, 2);
  }
}

TEST(HostPrint, TheHeaderCarriesTheJobsSettings) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string lines;
    std::string language;
  };
  // The sample printer's job settings send the top bin with no finishing
  // ahead of the paper, and job retention (off) after it.
  const std::string bin = "@PJL SET OUTBIN=UPPER\r\n@PJL SET FINISH=NONE\r\n";
  const std::string paper = "@PJL SET PAPER=LETTER\r\n";
  const std::string kept = "@PJL SET HOLD=OFF\r\n";
  const std::vector<Case> cases = {
      {"PrinterCopies", {"--set", "dmCopies=3", "--set", "dmCollate=1"},
       "@PJL SET QTY=3\r\n@PJL SET DUPLEX=OFF\r\n" + bin + paper + kept, "PCL"},
      {"DriverCopies", {"--set", "dmCopies=3"}, "@PJL SET DUPLEX=OFF\r\n" + bin + paper + kept, "PCL"},
      {"DuplexWithTheDuplexUnit", {"--set", "dmDuplex=2"},
       "@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=LONGEDGE\r\n" + bin + paper + kept, "PCL"},
      {"ShortEdgeDuplex", {"--set", "dmDuplex=3"},
       "@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=SHORTEDGE\r\n" + bin + paper + kept, "PCL"},
      {"ManualDuplex", {"--set", "dmDuplex=2", "--set", "245=1"},
       "@PJL SET MANUALDUPLEX=ON\r\n@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=LONGEDGE\r\n" + bin + paper + kept,
       "PCL"},
      // Six-up sheets of Legal lie as the paper stands: in a job turned
      // half a turn they bind on the job's own edge (the n-up filter took
      // the half turn for a quarter and asked for the long edge).
      {"ShortEdgeNup6OnLegalTurnedHalfATurn",
       {"--nup", "6", "--set", "dmDuplex=3", "--set", "270=1", "--set", "272=6", "--set", "271=0", "--set", "265=180"},
       "@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=SHORTEDGE\r\n" + bin + "@PJL SET PAPER=LEGAL\r\n" + kept, "PCL"},
      {"Resolution", {"--set", "323=300"}, "@PJL SET DUPLEX=OFF\r\n" + bin + kept, "PCL"},
      {"ExtensionBin", {"--set", "248=16"},
       "@PJL SET DUPLEX=OFF\r\n@PJL SET OUTBIN=OPTIONALOUTBIN2\r\n@PJL SET FINISH=NONE\r\n" + paper + kept, "PCL"},
      {"JobNameFromTheJobText", {"--set", "287=1", "--set", "1035=0", "--set", "282=held"},
       "@PJL SET DUPLEX=OFF\r\n" + bin + paper +
           "@PJL SET HOLD=ON\r\n@PJL SET HOLDTYPE=PUBLIC\r\n@PJL SET USERNAME=\"\"\r\n"
           "@PJL SET JOBNAME=\"Q1 REPORT.TXT\"\r\n",
       "PCL"},
      {"Temperature", {"--set", "907=0"}, "@PJL SET DUPLEX=OFF\r\n" + bin + paper + "@PJL SET TRAY1TEMP=HIGH\r\n" + kept,
       "PCL"},
      {"TemperatureOfBothTrays", {"--set", "907=1", "--set", "931=1"},
       "@PJL SET DUPLEX=OFF\r\n" + bin + paper + "@PJL SET TRAY2TEMP=LOW\r\n@PJL SET TRAY1TEMP=LOW\r\n" + kept, "PCL"},
      {"PclXl", {"--language", "pclxl"}, "@PJL SET DUPLEX=OFF\r\n" + bin + paper + kept, "PCLXL"},
      {"PostScript", {"--language", "postscript"}, "@PJL SET DUPLEX=OFF\r\n" + bin + paper + kept, "POSTSCRIPT"},
  };
  for (const Case& c : cases) {
    const fs::path out = g_root / (std::string(c.name) + ".prn");
    std::vector<std::string> args = {"--sample", "--document", "C:\\Docs\\q1 report.txt", "--out", out.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Print(args);
    ASSERT_EQ(r.status, 0) << c.name << "\n" << r.out << r.err;
    const std::string job = MaskedJob(out);
    EXPECT_EQ(SettingLines(job), c.lines + "@PJL SET RESOLUTION=" + (std::string(c.name) == "Resolution" ? "300" : "600") +
                                     "\r\n")
        << c.name;
    EXPECT_NE(job.find("@PJL ENTER LANGUAGE=" + c.language + "\r\n"), std::string::npos) << c.name;
  }
}

TEST(HostPrint, AFailedJobLeavesNothingAtTheOutput) {
  const fs::path pageFile = g_root / "page.txt";
  std::ofstream(pageFile) << "page Letter\n";
  const fs::path kept = g_root / "kept.prn";
  std::ofstream(kept) << "an earlier job";
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{"--sample"}, 2, "print needs --out FILE"},
      {{"--out", kept.string()}, 2, "print needs --page FILE or --sample"},
      {{"--sample", "--page", pageFile.string(), "--out", kept.string()}, 2, "--page and --sample exclude each other"},
      {{"--sample", "--language", "klingon", "--out", kept.string()}, 2, "--language is pcl5e, pclxl or postscript"},
      {{"--sample", "--set", "265=sideways", "--out", kept.string()}, 2, "the setting 265 is of another kind"},
      {{"--sample", "--set", "dmCopies=99999", "--out", kept.string()}, 2, "out of range for dmCopies"},
      {{"--page", "/nonexistent/page.txt", "--out", kept.string()}, 4, "cannot read /nonexistent/page.txt"},
      {{"--sample", "--watermark", "Draft,last", "--out", kept.string()}, 2, "the watermark is TEXT[,first][,STYLE]"},
      {{"--sample", "--watermark", ",first", "--out", kept.string()}, 2, "the watermark is TEXT[,first][,STYLE]"},
      {{"--sample", "--watermark", "Draft,heavy", "--out", kept.string()}, 2, "the watermark is TEXT[,first][,STYLE]"},
      {{"--sample", "--watermark", "Draft,bold,first", "--out", kept.string()}, 2,
       "the watermark is TEXT[,first][,STYLE]"},
      // An output that cannot be written is a file error.
      {{"--sample", "--out", "/nonexistent/dir/job.prn"}, 4,
       "qvhost: cannot write /nonexistent/dir/job.prn: its directory does not exist\n"},
      {{"--sample", "--watermark", "\u03a9mega", "--out", kept.string()}, 2,
       "--watermark \u03a9mega: the text holds characters the printer's code page lacks"},
  };
  for (const Case& c : cases) {
    const Result r = Print(c.args);
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    EXPECT_EQ(r.status, c.status) << shown << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << "\n" << r.err;
    EXPECT_EQ(ReadText(kept), "an earlier job") << shown;
    EXPECT_FALSE(fs::exists(kept.string() + ".part")) << shown;
  }
  // A page file is read as the job's pages.
  const Result r = Print({"--page", pageFile.string(), "--out", kept.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadText(kept).rfind(kPjlUel + "@PJL JOB NAME=\"qvhost print\"", 0), 0u);
}

}  // namespace

// ---- Page filters, judged by rendering ----

// Five Letter pages, each with one filled square at a page-number-dependent
// place along the top edge: page n at x = 36 + 100 (n - 1) points.
fs::path FivePageFile() {
  const fs::path file = g_root / "five-pages.txt";
  std::ofstream out(file);
  for (int n = 1; n <= 5; ++n) out << "page Letter\nbrush solid\nrectangle " << 36 + 100 * (n - 1) << " 36 60 60\n";
  return file;
}

// Which page each rendered sheet shows: its number, negative when the page
// was turned by 180 degrees (the square then sits at the bottom, mirrored),
// 0 for a blank page.
std::vector<int> PagesShown(const qvtest::RenderedJob& rendered) {
  constexpr int kDpi = 20;
  std::vector<int> shown;
  for (const qvtest::GrayPage& page : rendered.pages) {
    int left = page.width, right = -1, top = page.height;
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x)
        if (page.Dark(x, y)) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
        }
    if (right < 0) {
      shown.push_back(0);
      continue;
    }
    const bool turned = top > page.height / 2;
    const int x = turned ? page.width - 1 - right : left;  // the square's left edge on the page as drawn
    const int n = (x * 72 / kDpi - 36 + 50) / 100 + 1;
    shown.push_back(turned ? -n : n);
  }
  return shown;
}

TEST(HostPrint, PageFiltersSendTheFivePagesInTheirOrderAndNumber) {
  const std::string gpcl6 = qvtest::PclInterpreter();
  QV_NEED_JUDGE(!gpcl6.empty(), qvtest::kNoInterpreter);
  const fs::path pages = FivePageFile();
  const std::vector<std::string> uncollated = {"--driver-copies", "--set", "copies=2", "--set", "collate=0"};
  const std::vector<std::string> manualDuplex = {"--manual-duplex", "--set", "duplex=2", "--set", "905=1"};
  auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::vector<int> shown;
  } cases[] = {
      {"none", {}, {1, 2, 3, 4, 5}},
      {"reverse", {"--reverse"}, {5, 4, 3, 2, 1}},
      {"copies", uncollated, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5}},
      // Collated copies are the printer's: the job holds each page once.
      {"collated", {"--driver-copies", "--set", "copies=2", "--set", "collate=1"}, {1, 2, 3, 4, 5}},
      {"copies-reverse", join(uncollated, {"--reverse"}), {5, 5, 4, 4, 3, 3, 2, 2, 1, 1}},
      // The first pass: the even pages turned, and a blank back for the
      // odd count, last sheet first (the job's tray, Tray 1, is fed
      // again), ended by the break; then the odd pages.
      {"manual-duplex", manualDuplex, {0, -4, -2, 1, 3, 5}},
      // Uncollated copies of a duplex job repeat sheets: two sheets of 1/2,
      // two of 3/4 and two of 5 with a blank back; the backs go first, last
      // sheet first.
      {"copies-manual-duplex", join(uncollated, manualDuplex), {0, 0, -4, -4, -2, -2, 1, 1, 3, 3, 5, 5}},
      // Letterhead through the duplex unit: back to front with every page
      // turned, and a blank that keeps the sheet count even.
      {"letterhead", {"--media-type", "Letterhead", "--set", "duplex=2"}, {0, -5, -4, -3, -2, -1}},
      // Letterhead printed one-sided needs neither.
      {"letterhead-simplex", {"--media-type", "Letterhead", "--set", "duplex=1"}, {1, 2, 3, 4, 5}},
      // The back cover comes last, on a sheet of its own in duplex.
      {"back-cover", {"--set", "920=1"}, {1, 2, 3, 4, 5, 0}},
      {"back-cover-duplex", {"--set", "920=1", "--set", "duplex=2"}, {1, 2, 3, 4, 5, 0, 0}},
      {"back-cover-reverse", {"--set", "920=1", "--reverse"}, {0, 5, 4, 3, 2, 1}},
      // Duplex off: the filter lets the job through.
      {"manual-duplex-simplex", {"--manual-duplex", "--set", "duplex=1", "--set", "905=1"}, {1, 2, 3, 4, 5}},
      // The duplex unit takes the paper: it turns the sheets itself, as the
      // help says. The job's producer still ends it with a document break,
      // which the filter does not take: it costs zero bytes after the last
      // page and leaves the job whole, duplex asked for.
      {"manual-duplex-unit", {"--manual-duplex", "--set", "duplex=2"}, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = g_root / (std::string("filters-") + c.name + ".prn");
    std::vector<std::string> args = {"--page", pages.string(), "--out", out.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result r = Print(args);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    std::ifstream in(out, std::ios::binary);
    const std::string job((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const qvtest::RenderedJob rendered = qvtest::RenderPcl(gpcl6, job, std::string("filters-") + c.name, 20);
    EXPECT_EQ(rendered.status, 0) << rendered.errors;
    EXPECT_EQ(PagesShown(rendered), c.shown);
    if (std::string(c.name) == "manual-duplex-unit") {
      EXPECT_NE(job.find("@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=LONGEDGE\r\n"), std::string::npos)
          << "long-edge duplex asked of the printer";
      EXPECT_NE(job.find(std::string(200, '\0')), std::string::npos) << "the break";
    }
  }
}

// ---- Several pages a sheet, judged by rendering ----

// Pages that say their number: page n draws n small squares in a row near
// its top left corner.
fs::path CountedPagesFile(int pages) {
  const fs::path file = g_root / ("counted-" + std::to_string(pages) + ".txt");
  std::ofstream out(file);
  for (int n = 1; n <= pages; ++n) {
    out << "page Letter\nbrush solid\n";
    for (int i = 0; i < n; ++i) out << "rectangle " << 40 + 50 * i << " 40 30 30\n";
  }
  return file;
}

// Which page each cell of each sheet shows (its number of squares), cells
// read as the sheet is held to be read: for two a sheet the Letter sheet
// is turned, and its left half is the raster's lower half; for four, the
// quadrants left to right, top to bottom.
std::vector<std::vector<int>> CellsShown(const qvtest::RenderedJob& rendered, int perSheet) {
  std::vector<std::vector<int>> sheets;
  for (const qvtest::GrayPage& page : rendered.pages) {
    const int w = page.width, h = page.height;
    if (perSheet == 2)
      sheets.push_back({page.BlobsIn(0, h / 2, w, h), page.BlobsIn(0, 0, w, h / 2)});
    else
      sheets.push_back({page.BlobsIn(0, 0, w / 2, h / 2), page.BlobsIn(w / 2, 0, w, h / 2),
                        page.BlobsIn(0, h / 2, w / 2, h), page.BlobsIn(w / 2, h / 2, w, h)});
  }
  return sheets;
}

// Where a person can look at a printed sheet: PNGs in a folder beside the
// test program.
fs::path PictureDirectory() {
  const fs::path dir = fs::read_symlink("/proc/self/exe").parent_path() / "host-print-pictures";
  fs::create_directories(dir);
  return dir;
}

void WriteSheetPictures(const std::string& gpcl6, const fs::path& job, const std::string& name) {
  EXPECT_TRUE(qvtest::WritePclPng(gpcl6, ReadText(job), (PictureDirectory() / (name + "-%d.png")).string(), 50))
      << name;
}

TEST(HostPrint, NupPutsThePagesOnTheSheetInTheirOrder) {
  const std::string gpcl6 = qvtest::PclInterpreter();
  QV_NEED_JUDGE(!gpcl6.empty(), qvtest::kNoInterpreter);
  struct Case {
    const char* layout;
    int pages;
    std::vector<std::vector<int>> shown;  // each sheet's cells: the page each shows, 0 none
  } cases[] = {
      {"2", 5, {{1, 2}, {3, 4}, {5, 0}}},
      {"4,0", 6, {{1, 2, 3, 4}, {5, 6, 0, 0}}},
      {"4,1", 4, {{1, 3, 2, 4}}},
      {"4,2", 4, {{2, 1, 4, 3}}},
      {"4,3", 4, {{3, 1, 4, 2}}},
      // An order the layout does not know is right then down.
      {"4,9", 4, {{1, 2, 3, 4}}},
      // None a sheet is one a sheet.
      {"0", 2, {{1, 0, 0, 0}, {2, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    const fs::path out = g_root / (std::string("nup-") + c.layout + ".prn");
    const Result r = Print({"--page", CountedPagesFile(c.pages).string(), "--nup", c.layout, "--out", out.string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const qvtest::RenderedJob rendered =
        qvtest::RenderPcl(gpcl6, ReadText(out), std::string("nup-") + c.layout, 30);
    EXPECT_EQ(rendered.status, 0) << rendered.errors;
    const int perSheet = c.shown.front().size();
    EXPECT_EQ(CellsShown(rendered, perSheet), c.shown);
  }
  // The other languages place the pages alike.
  const std::string gs = qvtest::PostScriptInterpreter();
  QV_NEED_JUDGE(!gs.empty(), qvtest::kNoPostScriptInterpreter);
  for (const char* language : {"pclxl", "postscript"}) {
    SCOPED_TRACE(language);
    const fs::path out = g_root / (std::string("nup-4-") + language + ".prn");
    const Result r =
        Print({"--page", CountedPagesFile(4).string(), "--nup", "4", "--language", language, "--out", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const bool postScript = std::string(language) == "postscript";
    const std::string name = std::string("nup-4-") + language;
    const qvtest::RenderedJob rendered =
        postScript ? qvtest::RenderPostScript(gs, qvtest::UnwrapPostScriptJob(ReadText(out)), name, 30)
                   : qvtest::RenderPcl(gpcl6, ReadText(out), name, 30);
    EXPECT_EQ(rendered.status, 0) << rendered.errors;
    EXPECT_EQ(CellsShown(rendered, 4), (std::vector<std::vector<int>>{{1, 2, 3, 4}}));
  }
  // Framed cells of a 4-up sheet, to look at.
  const fs::path framed = g_root / "nup-framed.prn";
  ASSERT_EQ(Print({"--page", CountedPagesFile(4).string(), "--nup", "4,0,1", "--out", framed.string()}).status, 0);
  WriteSheetPictures(gpcl6, framed, "nup-4-framed");
  EXPECT_TRUE(fs::exists(PictureDirectory() / "nup-4-framed-1.png"));
  EXPECT_EQ(Print({"--page", CountedPagesFile(1).string(), "--nup", "4,x", "--out", framed.string()}).status, 2);
}

// The marked area of each page as the interpreter's bbox device measures
// it: left, bottom, right, top in points.
std::vector<std::array<double, 4>> MarkedAreas(const std::string& gpcl6, const fs::path& job) {
  const fs::path report = job.string() + ".bbox";
  std::vector<std::array<double, 4>> areas;
  if (qvtest::RunInterpreter(gpcl6, "-q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox -o /dev/null " + Quote(job.string()) +
                                        " >" + Quote(report.string()) + " 2>&1")
          .status != 0)
    return areas;
  std::istringstream lines(ReadText(report));
  for (std::string line; std::getline(lines, line);) {
    std::array<double, 4> a{};
    if (std::sscanf(line.c_str(), "%%%%HiResBoundingBox: %lf %lf %lf %lf", &a[0], &a[1], &a[2], &a[3]) == 4)
      areas.push_back(a);
  }
  return areas;
}

TEST(HostPrint, ScaleChangesTheMarkedAreaByTheFactorAsked) {
  const std::string gpcl6 = qvtest::PclInterpreter();
  QV_NEED_JUDGE(!gpcl6.empty(), qvtest::kNoInterpreter);
  const std::string gs = qvtest::PostScriptInterpreter();
  QV_NEED_JUDGE(!gs.empty(), qvtest::kNoPostScriptInterpreter);
  const fs::path pages = g_root / "scaled.txt";
  std::ofstream(pages) << "page Letter\nbrush solid\nrectangle 72 72 288 144\npage Letter\nbrush solid\nrectangle 72 72 288 144\n";
  struct Case {
    const char* language;
    int percent;
  } cases[] = {{"pcl5e", 100}, {"pcl5e", 75}, {"pcl5e", 50}, {"pclxl", 50}, {"postscript", 50}};
  for (const Case& c : cases) {
    const std::string name = std::string(c.language) + "-" + std::to_string(c.percent);
    SCOPED_TRACE(name);
    fs::path out = g_root / ("scale-" + name + ".prn");
    const Result r = Print({"--page", pages.string(), "--language", c.language, "--set",
                            "269=" + std::to_string(c.percent), "--out", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const bool postScript = std::string(c.language) == "postscript";
    if (postScript) {
      const fs::path plain = out.string() + ".ps";
      std::ofstream(plain, std::ios::binary) << qvtest::UnwrapPostScriptJob(ReadText(out));
      out = plain;
    }
    const auto areas = MarkedAreas(postScript ? gs : gpcl6, out);
    ASSERT_EQ(areas.size(), 2u);
    for (const auto& a : areas) {
      // A device pixel or two of slack at the edges of the fill.
      EXPECT_NEAR(a[2] - a[0], 288.0 * c.percent / 100, 2.0);
      EXPECT_NEAR(a[3] - a[1], 144.0 * c.percent / 100, 2.0);
    }
  }
}

TEST(HostPrint, APageLandsInTheSamePlaceInEveryLanguage) {
  const std::string gpcl6 = qvtest::PclInterpreter();
  ASSERT_FALSE(gpcl6.empty()) << qvtest::kNoInterpreter;
  const std::string gs = qvtest::PostScriptInterpreter();
  ASSERT_FALSE(gs.empty()) << qvtest::kNoPostScriptInterpreter;
  // A 72-point square 72 points from the sheet's corner: page files count
  // from the sheet's corner in every language, whatever the paper's
  // margins (on Letter and on A4 they differ).
  const struct {
    const char* paper;
    const char* devmodePaper;
    double left, top, height;  // where the square must land, and the sheet
  } papers[] = {{"Letter", "1", 72, 72, 792}, {"A4", "9", 72, 72, 841.68}};
  for (const auto& paper : papers) {
    const fs::path pages = g_root / (std::string("placed-") + paper.paper + ".txt");
    std::ofstream(pages) << "page " << paper.paper << "\nbrush solid\npen none\nrectangle 72 72 72 72\n";
    for (const char* language : {"pcl5e", "pclxl", "postscript"}) {
      const std::string name = std::string(paper.paper) + "-" + language;
      SCOPED_TRACE(name);
      fs::path out = g_root / ("placed-" + name + ".prn");
      const Result r = Print({"--page", pages.string(), "--language", language, "--set",
                              std::string("dmPaperSize=") + paper.devmodePaper, "--out", out.string()});
      ASSERT_EQ(r.status, 0) << r.err;
      const bool postScript = std::string(language) == "postscript";
      if (postScript) {
        const fs::path plain = out.string() + ".ps";
        std::ofstream(plain, std::ios::binary) << qvtest::UnwrapPostScriptJob(ReadText(out));
        out = plain;
      }
      const auto areas = MarkedAreas(postScript ? gs : gpcl6, out);
      ASSERT_EQ(areas.size(), 1u);
      const auto& a = areas[0];
      // Within a device pixel or two at the fill's edges.
      EXPECT_NEAR(a[0], paper.left, 1.0) << "left";
      EXPECT_NEAR(paper.height - a[3], paper.top, 1.0) << "top";
      EXPECT_NEAR(a[2] - a[0], 72.0, 1.0) << "width";
    }
  }
}

TEST(HostPrint, PclXlNamesTheStandardPapersInsteadOfSendingCustomSizes) {
  const std::string gpcl6 = qvtest::PclInterpreter();
  ASSERT_FALSE(gpcl6.empty()) << qvtest::kNoInterpreter;
  const struct {
    const char* paper;
    const char* devmodePaper;
    const char* name;
    int width, height;  // the rendered sheet at 20 dpi
  } papers[] = {{"Letter", "1", "LETTER", 170, 220}, {"Legal", "5", "LEGAL", 170, 280}, {"A4", "9", "A4", 165, 234}};
  for (const auto& paper : papers) {
    SCOPED_TRACE(paper.paper);
    const fs::path pages = g_root / (std::string("xl-paper-") + paper.paper + ".txt");
    std::ofstream(pages) << "page " << paper.paper << "\nbrush solid\nrectangle 72 72 72 72\n";
    const fs::path out = g_root / (std::string("xl-paper-") + paper.paper + ".prn");
    const Result r = Print({"--page", pages.string(), "--language", "pclxl", "--set",
                            std::string("dmPaperSize=") + paper.devmodePaper, "--out", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string job = ReadText(out);
    const size_t xl = job.find(") QV-PCL XL");
    ASSERT_NE(xl, std::string::npos);
    const std::string stream = job.substr(xl);
    // The paper's name as a ubyte array (0xC8), followed by the MediaSize
    // attribute (0xF8 0x25); no CustomMediaSize attribute (0xF8 0x2F).
    const std::string named = std::string("\xC8\xC1") + static_cast<char>(std::strlen(paper.name)) + '\0' +
                              paper.name + "\xF8\x25";
    EXPECT_NE(stream.find(named), std::string::npos);
    EXPECT_EQ(stream.find("\xF8\x2F"), std::string::npos) << "no custom size";
    const qvtest::RenderedJob rendered = qvtest::RenderPcl(gpcl6, job, std::string("xl-paper-") + paper.paper, 20);
    EXPECT_EQ(rendered.status, 0) << rendered.errors;
    ASSERT_EQ(rendered.pages.size(), 1u) << rendered.errors;
    EXPECT_NEAR(rendered.pages[0].width, paper.width, 1);
    EXPECT_NEAR(rendered.pages[0].height, paper.height, 1);
  }
}

TEST(HostPrint, BookletFoldsASevenPageDocumentOntoTwoSheets) {
  const std::string gpcl6 = qvtest::PclInterpreter();
  QV_NEED_JUDGE(!gpcl6.empty(), qvtest::kNoInterpreter);
  // The booklet's paper is Letter (paper id 1); each side holds two pages
  // on the turned sheet; the eighth page is a blank one.
  const std::vector<std::string> booklet = {"--set", "280=1"};
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::vector<std::vector<int>> sides;
  } cases[] = {
      {"left-outermost", {"--set", "279=1"}, {{0, 1}, {2, 7}, {6, 3}, {4, 5}}},
      {"left-innermost", {"--set", "279=1", "--set", "288=1"}, {{6, 3}, {4, 5}, {0, 1}, {2, 7}}},
      {"right-outermost", {"--set", "279=2"}, {{1, 0}, {7, 2}, {3, 6}, {5, 4}}},
      // Booklet pages that each hold two pages: four booklet pages, one
      // sheet; the front holds pages 7 and 1-2, the back 3-4 and 5-6 (the
      // squares of each side counted together).
      {"with-2-up", {"--set", "279=1", "--nup", "2"}, {{10}, {18}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = g_root / (std::string("booklet-") + c.name + ".prn");
    std::vector<std::string> args = {"--page", CountedPagesFile(7).string(), "--out", out.string()};
    args.insert(args.end(), booklet.begin(), booklet.end());
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result r = Print(args);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const qvtest::RenderedJob rendered = qvtest::RenderPcl(gpcl6, ReadText(out), std::string("booklet-") + c.name, 30);
    EXPECT_EQ(rendered.status, 0) << rendered.errors;
    if (c.sides.front().size() == 2) {
      EXPECT_EQ(CellsShown(rendered, 2), c.sides);
    } else {
      std::vector<std::vector<int>> totals;
      for (const qvtest::GrayPage& page : rendered.pages) totals.push_back({page.BlobsIn(0, 0, page.width, page.height)});
      EXPECT_EQ(totals, c.sides);
    }
    if (std::string(c.name) == "left-outermost") WriteSheetPictures(gpcl6, out, "booklet-7-pages");
  }
  EXPECT_TRUE(fs::exists(PictureDirectory() / "booklet-7-pages-1.png"));
}

TEST(HostPrint, FitToSizePrintsALegalPageOnLetter) {
  const std::string gpcl6 = qvtest::PclInterpreter();
  QV_NEED_JUDGE(!gpcl6.empty(), qvtest::kNoInterpreter);
  const fs::path pages = g_root / "legal.txt";
  std::ofstream(pages) << "page Legal\nbrush solid\nrectangle 36 36 540 936\n";
  // Legal paper (dmPaperSize 5) printed on Letter (paper id 1).
  const std::vector<std::string> legal = {"--page", pages.string(), "--set", "dmPaperSize=5"};
  const std::vector<std::string> onLetter = {"--set", "270=1", "--set", "272=1"};
  auto run = [&](const std::string& name, std::vector<std::string> options) {
    const fs::path out = g_root / ("fit-" + name + ".prn");
    std::vector<std::string> args = legal;
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"--out", out.string()});
    const Result r = Print(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return out;
  };
  const fs::path own = run("own", {});
  EXPECT_NE(ReadText(own).find("@PJL SET PAPER=LEGAL"), std::string::npos);
  auto centred = onLetter;
  centred.insert(centred.end(), {"--set", "271=0"});
  const fs::path centredJob = run("centred", centred);
  auto fitted = onLetter;
  fitted.insert(fitted.end(), {"--set", "271=1"});
  const fs::path fittedJob = run("fitted", fitted);
  for (const fs::path& job : {centredJob, fittedJob}) EXPECT_NE(ReadText(job).find("@PJL SET PAPER=LETTER"), std::string::npos);

  const auto ownArea = MarkedAreas(gpcl6, own);
  const auto centredArea = MarkedAreas(gpcl6, centredJob);
  const auto fittedArea = MarkedAreas(gpcl6, fittedJob);
  ASSERT_EQ(ownArea.size(), 1u);
  ASSERT_EQ(centredArea.size(), 1u);
  ASSERT_EQ(fittedArea.size(), 1u);
  const double width = ownArea[0][2] - ownArea[0][0], height = ownArea[0][3] - ownArea[0][1];
  EXPECT_NEAR(width, 540, 2);
  EXPECT_NEAR(height, 936, 2);
  // Centred: as wide as it was; cut at the top and the bottom alike.
  EXPECT_NEAR(centredArea[0][2] - centredArea[0][0], width, 2);
  EXPECT_NEAR(centredArea[0][1], 792 - centredArea[0][3], 2);
  // Scaled to fit: the whole page, both sides by the printable heights'
  // ratio (Letter's 6360 pixels to Legal's 8160).
  const double s = 6360.0 / 8160.0;
  EXPECT_NEAR(fittedArea[0][2] - fittedArea[0][0], width * s, 3);
  EXPECT_NEAR(fittedArea[0][3] - fittedArea[0][1], height * s, 3);
}

TEST(HostPrint, NupCombinesWithScaleAndCopies) {
  const std::string gpcl6 = qvtest::PclInterpreter();
  QV_NEED_JUDGE(!gpcl6.empty(), qvtest::kNoInterpreter);
  auto render = [&](const std::string& name, std::vector<std::string> options) {
    const fs::path out = g_root / ("nup-with-" + name + ".prn");
    std::vector<std::string> args = {"--page", CountedPagesFile(4).string(), "--out", out.string()};
    args.insert(args.end(), options.begin(), options.end());
    const Result r = Print(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // At 60 dpi the quarter-size squares and the gaps between them are
    // a few pixels each; coarser, neighbours run together.
    return qvtest::RenderPcl(gpcl6, ReadText(out), "nup-with-" + name, 60);
  };
  // Each page scaled to half before it is laid in its cell: the same
  // cells, a quarter of the ink.
  const qvtest::RenderedJob plain = render("plain", {"--nup", "4"});
  const qvtest::RenderedJob scaled = render("scale", {"--nup", "4", "--set", "269=50"});
  ASSERT_EQ(plain.pages.size(), 1u);
  ASSERT_EQ(scaled.pages.size(), 1u);
  EXPECT_EQ(CellsShown(scaled, 4), (std::vector<std::vector<int>>{{1, 2, 3, 4}}));
  const double ratio = static_cast<double>(scaled.pages[0].DarkPixels()) / plain.pages[0].DarkPixels();
  EXPECT_NEAR(ratio, 0.25, 0.1);
  // Uncollated copies are copies of the sheets.
  const qvtest::RenderedJob copies =
      render("copies", {"--nup", "2", "--driver-copies", "--set", "copies=2", "--set", "collate=0"});
  EXPECT_EQ(CellsShown(copies, 2), (std::vector<std::vector<int>>{{1, 2}, {1, 2}, {3, 4}, {3, 4}}));
}

TEST(HostPrint, MarginEmulationScalesThePageIntoThePrintersMargins) {
  const std::string gpcl6 = qvtest::PclInterpreter();
  QV_NEED_JUDGE(!gpcl6.empty(), qvtest::kNoInterpreter);
  const std::string gs = qvtest::PostScriptInterpreter();
  QV_NEED_JUDGE(!gs.empty(), qvtest::kNoPostScriptInterpreter);
  const fs::path pages = g_root / "margins.txt";
  // The rectangle lies 84 points from the sheet's corner, inside the
  // imageable area of both the printer's medium and the other line's.
  std::ofstream(pages) << "page Letter\nbrush solid\nrectangle 84 84 288 144\n";
  // The pages arrive laid out for the other line's margins (200 pixels at
  // 600 dpi) and print within the printer's (150 at the sides, 120 at top
  // and bottom): the printable widths 4700 and 4800 give the scale, and
  // the other line's imageable origin maps onto the printer's.
  const double s = 4800.0 / 4700.0;
  const double offsetX = (150 - static_cast<int>(200 * s)) * 72.0 / 600;
  const double offsetY = (120 - static_cast<int>(200 * s)) * 72.0 / 600;
  auto area = [&](const std::string& name, const std::string& language, std::vector<std::string> options) {
    fs::path out = g_root / ("margins-" + name + "-" + language + ".prn");
    std::vector<std::string> args = {"--page", pages.string(), "--language", language, "--out", out.string()};
    args.insert(args.end(), options.begin(), options.end());
    const Result r = Print(args);
    EXPECT_EQ(r.status, 0) << r.err;
    const bool postScript = language == "postscript";
    if (postScript) {
      const fs::path plain = out.string() + ".ps";
      std::ofstream(plain, std::ios::binary) << qvtest::UnwrapPostScriptJob(ReadText(out));
      out = plain;
    }
    const auto areas = MarkedAreas(postScript ? gs : gpcl6, out);
    EXPECT_EQ(areas.size(), 1u) << name << " " << language;
    return areas.empty() ? std::array<double, 4>{} : areas[0];
  };
  for (const char* language : {"pcl5e", "pclxl", "postscript"}) {
    SCOPED_TRACE(language);
    const auto plain = area("plain", language, {});
    const auto emulated = area("emulated", language, {"--set", "711=1"});
    const double width = plain[2] - plain[0], height = plain[3] - plain[1];
    EXPECT_NEAR(emulated[2] - emulated[0], width * s, 0.5);
    EXPECT_NEAR(emulated[3] - emulated[1], height * s, 0.5);
    // Symmetrical margins give the printer's medium and leave the drawing
    // its size.
    const auto symmetrical = area("symmetrical", language, {"--set", "713=1"});
    EXPECT_NEAR(symmetrical[2] - symmetrical[0], width, 0.5);
    EXPECT_NEAR(symmetrical[3] - symmetrical[1], height, 0.5);
    // And its place, the page's imageable origin being where it was.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(symmetrical[i], plain[i], 0.5) << i;
    // Page coordinates count from the sheet's corner in every language,
    // PCL 5e included: the rectangle lies 84 points right of and below it.
    EXPECT_NEAR(792 - plain[3], 84, 0.6);
    EXPECT_NEAR(plain[0], 84, 0.6);
    // The emulated sheet is the plain one scaled and moved by the margin
    // transform: the printer's margin less the other line's, scaled.
    EXPECT_NEAR(emulated[0], plain[0] * s + offsetX, 0.5);
    EXPECT_NEAR(792 - emulated[3], (792 - plain[3]) * s + offsetY, 0.5);
  }
  // Scaled to half and then brought into the printer's margins: the
  // factors multiply, and the half-size page is moved as the whole sheet
  // is, by the margin transform's scale and offset.
  const auto half = area("half", "pcl5e", {"--set", "269=50"});
  const auto both = area("half-emulated", "pcl5e", {"--set", "269=50", "--set", "711=1"});
  EXPECT_NEAR(both[2] - both[0], (half[2] - half[0]) * s, 0.5);
  EXPECT_NEAR(both[3] - both[1], (half[3] - half[1]) * s, 0.5);
  // A half-size page keeps its imageable origin in place: alone, the
  // printer's (18 points across, 14.4 down), so the rectangle 84 points in
  // lands at 18 + 33 and 14.4 + 34.8; emulated, the other line's (24 points
  // in), which the margin transform then brings to the printer's, so the
  // rectangle lands at 18 + 30 s and 14.4 + 30 s. Measured from the plain
  // half-size page, which the rendering offsets alike.
  EXPECT_NEAR(both[0], half[0] - 33 + 30 * s, 0.5);
  EXPECT_NEAR(792 - both[3], (792 - half[3]) - 34.8 + 30 * s, 0.5);
  // The emulated page, to look at.
  WriteSheetPictures(gpcl6, g_root / "margins-emulated-pcl5e.prn", "margins-emulated");
  EXPECT_TRUE(fs::exists(PictureDirectory() / "margins-emulated-1.png"));
}

// ---- The watermark, judged by rendering ----

// The ink a watermarked page adds to the same page printed plain: its box
// and how much of it lies in the box's upper-left and lower-left quarters.
struct AddedInk {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  size_t count = 0, upperLeft = 0, lowerLeft = 0;
};
AddedInk InkAdded(const qvtest::GrayPage& marked, const qvtest::GrayPage& plain) {
  AddedInk ink;
  if (marked.width != plain.width || marked.height != plain.height) return ink;
  std::vector<std::pair<int, int>> points;
  for (int y = 0; y < marked.height; ++y)
    for (int x = 0; x < marked.width; ++x)
      if (marked.At(x, y) + 40 < plain.At(x, y)) {
        points.push_back({x, y});
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
      }
  ink.count = points.size();
  const int midX = (ink.left + ink.right) / 2, midY = (ink.top + ink.bottom) / 2;
  for (const auto& [x, y] : points)
    if (x < midX) ++(y < midY ? ink.upperLeft : ink.lowerLeft);
  return ink;
}

// Renders the job of the language ("ps" for PostScript) at the resolution:
// Ghostscript reads a PostScript job past its PJL wrapper, gpcl6 the rest.
qvtest::RenderedJob RenderJob(const std::string& language, const std::string& job, const std::string& name, int dpi) {
  if (language == "ps")
    return qvtest::RenderPostScript(qvtest::PostScriptInterpreter(), qvtest::UnwrapPostScriptJob(job), name, dpi);
  return qvtest::RenderPcl(qvtest::PclInterpreter(), job, name, dpi);
}

// Prints the page file in the language with the options and renders the
// job at the resolution (gpcl6, or Ghostscript for PostScript); with a
// picture name the PCL job's pages are also written as "<name>-N.png".
qvtest::RenderedJob PrintAndRender(const fs::path& pages, const std::string& language,
                                   const std::vector<std::string>& options, int dpi, const std::string& picture) {
  const fs::path out = g_root / ("watermark-" + language + ".prn");
  std::vector<std::string> args = {"--page", pages.string(), "--language", language, "--out", out.string()};
  args.insert(args.end(), options.begin(), options.end());
  const Result r = Print(args);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string job = ReadText(out);
  if (!picture.empty() && language != "ps")
    qvtest::WritePclPng(qvtest::PclInterpreter(), job, (g_root / (picture + "-%d.png")).string(), dpi);
  return RenderJob(language, job, "watermark-" + language, dpi);
}

// `--watermark Proof` puts the grey 45-degree "Proof" across the centre of
// the page in every language, and with ",first" only on the first page of a
// two-page job; the rendered page with the watermark less the same page
// without it is the watermark's ink. The sample printer has no watermark
// of that name (its own "Draft" is a light grey below the ink threshold),
// so the host draws the text in its own grey.
TEST(HostPrint, TheWatermarkCrossesThePageCentreAtItsAngleOnThePagesAsked) {
  const char* sans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  QV_NEED_JUDGE(access(sans, R_OK) == 0, std::string(sans) + " is not installed (fonts-liberation2)");
  const std::string gs = qvtest::PostScriptInterpreter();
  QV_NEED_JUDGE(!gs.empty(), qvtest::kNoPostScriptInterpreter);
  const std::string gpcl6 = qvtest::PclInterpreter();
  QV_NEED_JUDGE(!gpcl6.empty(), qvtest::kNoInterpreter);
  constexpr int kDpi = 40;
  const fs::path twoPages = CountedPagesFile(2);
  const auto render = [&](const std::string& language, const std::vector<std::string>& options) {
    const bool shown = options.size() == 2 && options[1] == "Proof";
    return PrintAndRender(twoPages, language, options, kDpi, shown ? "watermark-" + language : "");
  };
  for (const std::string language : {"pcl5e", "pclxl", "ps"}) {
    SCOPED_TRACE(language);
    const qvtest::RenderedJob plain = render(language, {});
    const qvtest::RenderedJob every = render(language, {"--watermark", "Proof"});
    const qvtest::RenderedJob first = render(language, {"--watermark", "Proof,first"});
    ASSERT_EQ(plain.pages.size(), 2u) << plain.errors;
    ASSERT_EQ(every.pages.size(), 2u) << every.errors;
    ASSERT_EQ(first.pages.size(), 2u) << first.errors;
    const auto expectWatermark = [&](const qvtest::GrayPage& marked, const qvtest::GrayPage& base) {
      const AddedInk ink = InkAdded(marked, base);
      ASSERT_GT(ink.count, 100u);
      EXPECT_NEAR((ink.left + ink.right) / 2.0, base.width / 2.0, kDpi * 0.4);
      EXPECT_NEAR((ink.top + ink.bottom) / 2.0, base.height / 2.0, kDpi * 0.4);
      // 72-point "Proof" at 45 degrees: a box about as high as wide, its
      // ink low on the left (the text rises to the right).
      EXPECT_NEAR(ink.right - ink.left, ink.bottom - ink.top, kDpi * 0.5);
      EXPECT_GT(ink.right - ink.left, kDpi * 1.2);
      EXPECT_GT(ink.lowerLeft, 3 * ink.upperLeft);
    };
    expectWatermark(every.pages[0], plain.pages[0]);
    expectWatermark(every.pages[1], plain.pages[1]);
    expectWatermark(first.pages[0], plain.pages[0]);
    EXPECT_EQ(InkAdded(first.pages[1], plain.pages[1]).count, 0u);
  }
}

// The watermark prints in its own weight: the host's bold "Proof" (its
// default) puts clearly more ink on the page than the same watermark asked
// in the regular style, in every language; italic and bold italic lean
// the same text without losing it.
TEST(HostPrint, ABoldWatermarkPrintsHeavierThanARegularOne) {
  const char* bold = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
  QV_NEED_JUDGE(access(bold, R_OK) == 0, std::string(bold) + " is not installed (fonts-liberation2)");
  const std::string gs = qvtest::PostScriptInterpreter();
  QV_NEED_JUDGE(!gs.empty(), qvtest::kNoPostScriptInterpreter);
  const std::string gpcl6 = qvtest::PclInterpreter();
  QV_NEED_JUDGE(!gpcl6.empty(), qvtest::kNoInterpreter);
  constexpr int kDpi = 60;
  const fs::path onePage = CountedPagesFile(1);
  const auto render = [&](const std::string& language, const std::vector<std::string>& options,
                          const std::string& name) {
    return PrintAndRender(onePage, language, options, kDpi, language == "pcl5e" ? "watermark-" + name : "");
  };
  for (const std::string language : {"pcl5e", "pclxl", "ps"}) {
    SCOPED_TRACE(language);
    const qvtest::RenderedJob plain = render(language, {}, "plain");
    ASSERT_EQ(plain.pages.size(), 1u) << plain.errors;
    std::map<std::string, size_t> ink;
    for (const std::string style : {"regular", "bold", "italic", "bold-italic"}) {
      // Bold is what the host's watermark has when no style is asked.
      const std::string asked = style == "bold" ? "Proof" : "Proof," + style;
      const qvtest::RenderedJob marked = render(language, {"--watermark", asked}, style);
      ASSERT_EQ(marked.pages.size(), 1u) << marked.errors;
      ink[style] = InkAdded(marked.pages[0], plain.pages[0]).count;
    }
    EXPECT_GT(ink["regular"], 100u);
    EXPECT_GT(ink["bold"] * 10, ink["regular"] * 13) << ink["bold"] << " against " << ink["regular"];
    EXPECT_GT(ink["bold-italic"] * 10, ink["italic"] * 13) << ink["bold-italic"] << " against " << ink["italic"];
  }
}

// ---- The same page in the three languages ----

// Writes an 8-bit RGB PNG of the pixels (rows of width x 3 bytes).
void WriteRgbPng(const fs::path& path, int width, int height, const std::vector<uint8_t>& rgb) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgb.begin() + static_cast<long>(y) * width * 3, rgb.begin() + static_cast<long>(y + 1) * width * 3);
  }
  uLongf packedSize = compressBound(raw.size());
  std::vector<uint8_t> packed(packedSize);
  ASSERT_EQ(compress(packed.data(), &packedSize, raw.data(), raw.size()), Z_OK);
  packed.resize(packedSize);
  std::ofstream out(path, std::ios::binary);
  out.write("\x89PNG\r\n\x1a\n", 8);
  const auto chunk = [&out](const char* type, const std::vector<uint8_t>& data) {
    const uint32_t n = static_cast<uint32_t>(data.size());
    const uint8_t length[4] = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                               static_cast<uint8_t>(n)};
    out.write(reinterpret_cast<const char*>(length), 4);
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
    const uLong crc = crc32(0, body.data(), static_cast<uInt>(body.size()));
    const uint8_t sum[4] = {static_cast<uint8_t>(crc >> 24), static_cast<uint8_t>(crc >> 16),
                            static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc)};
    out.write(reinterpret_cast<const char*>(sum), 4);
  };
  const auto w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
  chunk("IHDR", {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 8),
                 static_cast<uint8_t>(w), static_cast<uint8_t>(h >> 24), static_cast<uint8_t>(h >> 16),
                 static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h), 8, 2, 0, 0, 0});
  chunk("IDAT", packed);
  chunk("IEND", {});
}

// The share of dark pixels in a box of a page (pixels).
double DarkShare(const qvtest::GrayPage& page, int x0, int y0, int x1, int y1) {
  size_t dark = 0, all = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++all) dark += page.Dark(x, y) ? 1 : 0;
  return all == 0 ? 0.0 : static_cast<double>(dark) / static_cast<double>(all);
}

// A page of text in six scripts, images laid over a gray fill and over a
// gray text, an image that starts left of the page and a rectangle with
// neither pen nor brush prints in PCL 5e as in PCL XL and PostScript: one
// sheet each; every line of text inks the span FreeType gives its font,
// with about the same ink in each language; the images are opaque and
// print their black as black over what lay under them; the image cut by
// the page's left edge keeps its right end in place; the empty rectangle
// leaves no ink. A black mark places each language's page.
TEST(HostPrint, APageOfScriptsImagesAndShapesPrintsAlikeInEveryLanguage) {
  const char* sans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (access(sans, R_OK) != 0) GTEST_SKIP() << sans << " is not installed (fonts-liberation2)";
  if (access(dejavu, R_OK) != 0) GTEST_SKIP() << dejavu << " is not installed (fonts-dejavu-core)";
  const std::string gs = qvtest::PostScriptInterpreter();
  ASSERT_FALSE(gs.empty()) << qvtest::kNoPostScriptInterpreter;
  const std::string gpcl6 = qvtest::PclInterpreter();
  ASSERT_FALSE(gpcl6.empty()) << qvtest::kNoInterpreter;
  constexpr int kDpi = 100;

  // Images: a bar black on its left half and white on its right, and a
  // black block.
  const fs::path dir = g_root / "alike";
  fs::create_directories(dir);
  std::vector<uint8_t> bar(40 * 10 * 3, 255);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x)
      for (int c = 0; c < 3; ++c) bar[(y * 40 + x) * 3 + c] = 0;
  WriteRgbPng(dir / "bar.png", 40, 10, bar);
  WriteRgbPng(dir / "block.png", 30, 12, std::vector<uint8_t>(30 * 12 * 3, 0));

  struct Line {
    const char* name;
    const char* font;  // as the page file names it
    const char* file;
    std::u32string text;
  };
  const std::vector<Line> lines = {
      {"ASCII", "Arial", sans, U"Plain text in Latin letters"},
      {"accented Latin", "Arial", sans, U"café crème brûlée, naïve façade"},
      {"Latin Extended-A", "Arial", sans, U"ĀāĂăĄąĆćĈĉĊċČčĎďĐđĒēĔĕĖėĘęĚěĜĝĞğĠġĢģĤĥĦħ"},
      {"Greek", "Arial", sans, U"Ελληνικό αλφάβητο και γράμματα"},
      {"Cyrillic", "Arial", sans, U"Кириллический алфавит и буквы"},
      {"Armenian", "DejaVu Sans", dejavu, U"Հայերեն այբուբեն"},
  };
  const auto utf8 = [](const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    return out;
  };
  const fs::path pageFile = dir / "page.txt";
  {
    std::ofstream out(pageFile);
    out << "page Letter\npen none\nbrush solid\nrectangle 500 40 20 20\n";
    for (size_t i = 0; i < lines.size(); ++i)
      out << "text 72 " << 100 + 30 * i << " \"" << lines[i].font << "\" 18 " << utf8(lines[i].text) << "\n";
    // The bar over a gray fill, and over a gray text.
    out << "colour 160 160 160\nbrush solid\nrectangle 72 300 200 40\n";
    out << "image 72 300 200 40 bar.png\n";
    out << "text 72 390 Arial 36 Gray under\n";
    out << "colour 0 0 0\nimage 72 360 200 40 bar.png\n";
    // The block from 60 points left of the page to 90 points into it.
    out << "image -60 430 150 60 block.png\n";
    // Neither pen nor brush.
    out << "brush none\nrectangle 300 430 100 60\n";
  }

  const auto px = [](double points) { return static_cast<int>(std::lround(points * kDpi / 72.0)); };
  struct Printed {
    qvtest::RenderedJob job;
    int dx = 0, dy = 0;  // where the page's point (0, 0) lies, pixels
  };
  std::map<std::string, Printed> printed;
  for (const std::string language : {"pcl5e", "pclxl", "ps"}) {
    SCOPED_TRACE(language);
    const fs::path out = g_root / ("alike-" + language + ".prn");
    const Result r = Print({"--page", pageFile.string(), "--language", language, "--out", out.string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string job = ReadText(out);
    Printed& p = printed[language];
    if (language == "ps") {
      p.job = qvtest::RenderPostScript(gs, qvtest::UnwrapPostScriptJob(job), "alike-ps", kDpi);
    } else {
      p.job = qvtest::RenderPcl(gpcl6, job, "alike-" + language, kDpi);
      qvtest::WritePclPng(gpcl6, job, (PictureDirectory() / ("alike-" + language + "-%d.png")).string(), kDpi);
    }
    ASSERT_EQ(p.job.pages.size(), 1u) << p.job.errors;
    const InkColumns mark = InkIn(p.job.pages[0], px(470), 0, px(560), px(90));
    ASSERT_GE(mark.left, 0);
    p.dx = mark.left - px(500);
    p.dy = mark.bottom + 1 - px(60);
  }
  const auto box = [&](const Printed& p, double x0, double y0, double x1, double y1) {
    return DarkShare(p.job.pages[0], px(x0) + p.dx, px(y0) + p.dy, px(x1) + p.dx, px(y1) + p.dy);
  };
  const Printed& pcl = printed["pcl5e"];

  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i].name);
    const double baseline = 100 + 30 * i;
    const InkColumns expected = ExpectedInk(lines[i].file, lines[i].text, 72, 18, kDpi);
    ASSERT_GT(expected.right, expected.left);
    std::map<std::string, double> share;
    for (const auto& [language, p] : printed) {
      SCOPED_TRACE(language);
      const InkColumns drawn =
          InkIn(p.job.pages[0], 0, px(baseline - 18) + p.dy, p.job.pages[0].width, px(baseline + 6) + p.dy);
      EXPECT_NEAR(drawn.left - p.dx, expected.left, 3);
      EXPECT_NEAR(drawn.right - p.dx, expected.right, 3);
      share[language] = box(p, 60, baseline - 18, 560, baseline + 6);
    }
    EXPECT_NEAR(share["pcl5e"], share["pclxl"], 0.25 * share["pclxl"]);
    EXPECT_NEAR(share["pcl5e"], share["ps"], 0.25 * share["ps"]);
  }

  for (const auto& [language, p] : printed) {
    SCOPED_TRACE(language);
    // The bars: black on the left, white on the right, whatever lay under.
    EXPECT_GT(box(p, 76, 304, 168, 336), 0.97) << "black over the gray fill";
    EXPECT_LT(box(p, 176, 304, 268, 336), 0.03) << "white over the gray fill";
    EXPECT_GT(box(p, 76, 364, 168, 396), 0.97) << "black over the gray text";
    EXPECT_LT(box(p, 176, 364, 268, 396), 0.03) << "white over the gray text";
    // The block ends 90 points into the page and covers what of it lies
    // on the sheet.
    EXPECT_GT(box(p, 30, 434, 86, 486), 0.97);
    EXPECT_LT(box(p, 94, 434, 170, 486), 0.01) << "the block is not shifted to the right";
    // The rectangle without pen and brush.
    EXPECT_LT(box(p, 296, 426, 404, 494), 0.001);
  }
  // The regions of images and shapes carry the same ink in every language.
  for (const auto& region : std::vector<std::array<double, 4>>{
           {60, 290, 290, 350}, {60, 350, 290, 410}, {20, 420, 180, 500}, {290, 420, 410, 500}})
    for (const char* other : {"pclxl", "ps"})
      EXPECT_NEAR(box(pcl, region[0], region[1], region[2], region[3]),
                  box(printed[other], region[0], region[1], region[2], region[3]), 0.03)
          << other << " at " << region[0] << "," << region[1];
}

// With a watermark, a large text that the page's left edge cuts (its
// characters go down as labels in the downloaded face) prints the same on
// every page as without the watermark, and the watermark's face goes down
// once in the job.
TEST(HostPrint, TextCutByThePageEdgeKeepsItsFaceUnderAWatermarkOnEveryPage) {
  const char* sans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  if (access(sans, R_OK) != 0) GTEST_SKIP() << sans << " is not installed (fonts-liberation2)";
  const std::string gpcl6 = qvtest::PclInterpreter();
  ASSERT_FALSE(gpcl6.empty()) << qvtest::kNoInterpreter;
  constexpr int kDpi = 60;
  const fs::path file = g_root / "edge-text.txt";
  {
    std::ofstream out(file);
    for (int page = 0; page < 3; ++page) out << "page Letter\nbrush solid\ntext -30 150 Arial 96 Edge\n";
  }
  const auto render = [&](const std::vector<std::string>& options, const std::string& name) {
    const fs::path out = g_root / ("edge-text-" + name + ".prn");
    std::vector<std::string> args = {"--page", file.string(), "--language", "pcl5e", "--out", out.string()};
    args.insert(args.end(), options.begin(), options.end());
    const Result r = Print(args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string job = ReadText(out);
    qvtest::WritePclPng(gpcl6, job, (PictureDirectory() / ("edge-text-" + name + "-%d.png")).string(), kDpi);
    return std::make_pair(job, qvtest::RenderPcl(gpcl6, job, "edge-text-" + name, kDpi));
  };
  const auto [plainJob, plain] = render({}, "plain");
  const auto [markedJob, marked] = render({"--watermark", "Draft"}, "watermark");
  ASSERT_EQ(plain.pages.size(), 3u) << plain.errors;
  ASSERT_EQ(marked.pages.size(), 3u) << marked.errors;
  const auto px = [](double points) { return static_cast<int>(std::lround(points * kDpi / 72.0)); };
  const double base = DarkShare(plain.pages[0], 0, px(60), px(260), px(175));
  ASSERT_GT(base, 0.05);
  for (size_t page = 0; page < 3; ++page) {
    SCOPED_TRACE(page + 1);
    EXPECT_NEAR(DarkShare(plain.pages[page], 0, px(60), px(260), px(175)), base, 0.01);
    EXPECT_NEAR(DarkShare(marked.pages[page], 0, px(60), px(260), px(175)), base, 0.01);
  }
  // Each soft font's header goes down once: the job with the watermark
  // has as many headers as faces it uses.
  const auto headers = [](const std::string& job) {
    const std::regex header("\x1B\\)s[0-9]+W");
    return std::distance(std::sregex_iterator(job.begin(), job.end(), header), std::sregex_iterator());
  };
  EXPECT_LE(headers(markedJob), headers(plainJob) + 1) << "the watermark's face is downloaded once";
}

// A photo page in PostScript on the sample printer: the job goes under the
// tagged binary protocol with its image compressed as run-length rows, in
// a colour job and in a gray one, and Ghostscript
// prints the photo in its place in the grays of its pixels. Before, both
// went as hexadecimal rows, twice the image's bytes and more.
TEST(HostPrint, APhotoPagePrintsInPostScriptAsCompressedBinaryData) {
  const std::string gs = qvtest::PostScriptInterpreter();
  QV_NEED_JUDGE(!gs.empty(), qvtest::kNoPostScriptInterpreter);
  constexpr int kDpi = 100;
  constexpr int kWidth = 360, kHeight = 270;
  const fs::path dir = g_root / "photo";
  fs::create_directories(dir);
  // Smooth light and shade: red across, green down, blue in waves.
  std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
  const auto pixel = [&](int x, int y) -> uint8_t* { return rgb.data() + (static_cast<size_t>(y) * kWidth + x) * 3; };
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = pixel(x, y);
      p[0] = static_cast<uint8_t>(40 + x * 200 / kWidth);
      p[1] = static_cast<uint8_t>(30 + y * 200 / kHeight);
      p[2] = static_cast<uint8_t>(128 + 90 * std::sin(x / 40.0 + y / 30.0));
    }
  WriteRgbPng(dir / "photo.png", kWidth, kHeight, rgb);
  const fs::path pageFile = dir / "photo.txt";
  std::ofstream(pageFile) << "page Letter\nimage 36 36 540 405 photo.png\n";

  std::string description =
      "%!PS\n<< /PageSize [612 792] >> setpagedevice\n36 351 translate 540 405 scale\n/DeviceRGB setcolorspace\n"
      "<< /ImageType 1 /Width 360 /Height 270 /BitsPerComponent 8 /Decode [0 1 0 1 0 1]\n"
      "/ImageMatrix [360 0 0 -270 0 270] /DataSource currentfile /ASCIIHexDecode filter >> image\n";
  static const char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < rgb.size(); ++i) {
    description += kHex[rgb[i] >> 4];
    description += kHex[rgb[i] & 15];
    if (i % 40 == 39) description += '\n';
  }
  description += ">\nshowpage\n";
  const qvtest::RenderedJob reference = qvtest::RenderPostScript(gs, description, "photo-reference", kDpi);
  ASSERT_EQ(reference.pages.size(), 1u) << reference.errors;

  struct Case {
    const char* name;
    std::vector<std::string> settings;
    const char* coding;  // compression and decoder of the image block
  };
  const Case cases[] = {
      {"gray", {}, " 1 0 AQ\r\n"},
      {"colour", {"--set", "296=0"}, " 1 0 AQ\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = dir / (std::string(c.name) + ".prn");
    std::vector<std::string> args = {"--page", pageFile.string(), "--language", "ps", "--out", out.string()};
    args.insert(args.end(), c.settings.begin(), c.settings.end());
    const Result r = Print(args);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string job = ReadText(out);
    const size_t enter = job.find("@PJL ENTER LANGUAGE=POSTSCRIPT\r\n");
    ASSERT_NE(enter, std::string::npos);
    EXPECT_EQ(job.substr(enter + 32, 2), "\x01\x4D") << "the tagged binary protocol";
    const std::string plain = qvtest::UnwrapPostScriptJob(job);
    EXPECT_NE(plain.find(c.coding), std::string::npos);
    // Bytes, not hexadecimal, which doubles the photo's own bytes.
    if (std::string(c.name) == "colour") { EXPECT_LT(job.size(), rgb.size() * 3 / 2); }
    const qvtest::RenderedJob rendered = qvtest::RenderPostScript(gs, plain, std::string("photo-") + c.name, kDpi);
    ASSERT_EQ(rendered.status, 0) << rendered.errors;
    ASSERT_EQ(rendered.pages.size(), 1u) << rendered.errors;
    const qvtest::GrayPage& page = rendered.pages[0];
    // Points of the photo (in its pixels) against their gray on the page
    // (540 points for 360 pixels, from 36 points in): the gray job's own
    // luminance, or for the colour job Ghostscript's gray of the pixels
    // placed by a plain PostScript description of the page.
    const bool colour = std::string(c.name) == "colour";
    int worst = 0;
    for (int y = 10; y < kHeight; y += 40)
      for (int x = 10; x < kWidth; x += 50) {
        const uint8_t* p = pixel(x, y);
        const int px = static_cast<int>((36 + (x + 0.5) * 1.5) * kDpi / 72.0);
        const int py = static_cast<int>((36 + (y + 0.5) * 1.5) * kDpi / 72.0);
        const int expected = colour ? reference.pages[0].At(px, py) : (30 * p[0] + 59 * p[1] + 11 * p[2]) / 100;
        worst = std::max(worst, std::abs(page.At(px, py) - expected));
      }
    EXPECT_LE(worst, 8);
    EXPECT_EQ(page.At(static_cast<int>(300 * kDpi / 72.0), static_cast<int>(500 * kDpi / 72.0)), 255)
        << "below the photo";
  }
}

// ---- The job's front end ----

// A rendered sheet: its size in points (the shorter side first) and
// whether the page on it lies across it, read from a bar drawn along the
// top of the page: the bar runs along the sheet's longer side only on a
// landscape page, whichever way the interpreter lays the sheet out.
struct SheetRead {
  int shortSide = 0, longSide = 0;
  bool landscape = false;
};
SheetRead ReadSheetOf(const qvtest::GrayPage& page, int dpi) {
  SheetRead sheet;
  const int across = page.width * 72 / dpi, down = page.height * 72 / dpi;
  sheet.shortSide = std::min(across, down);
  sheet.longSide = std::max(across, down);
  const InkColumns ink = InkIn(page, 0, 0, page.width, page.height);
  int top = page.height;
  for (int y = 0; y < page.height && top == page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.Dark(x, y)) {
        top = y;
        break;
      }
  const bool barAcross = ink.right - ink.left > ink.bottom - top;
  sheet.landscape = barAcross == (page.width > page.height);
  return sheet;
}

// A page that names no paper or no orientation takes the job's (Letter,
// portrait), whatever the pages before it named, in every language.
TEST(HostPrint, APageWithoutPaperOrOrientationTakesTheJobs) {
  const std::string gpcl6 = qvtest::PclInterpreter();
  QV_NEED_JUDGE(!gpcl6.empty(), qvtest::kNoInterpreter);
  const std::string gs = qvtest::PostScriptInterpreter();
  QV_NEED_JUDGE(!gs.empty(), qvtest::kNoPostScriptInterpreter);
  constexpr int kDpi = 20;
  const fs::path pages = g_root / "job-sheets.txt";
  {
    std::ofstream out(pages);
    for (const char* line : {"page A4", "page Letter landscape", "page", "page Legal"})
      out << line << "\nbrush solid\npen none\nrectangle 36 36 288 36\n";
  }
  const struct {
    int shortSide, longSide;
    bool landscape;
  } expected[] = {{595, 842, false}, {612, 792, true}, {612, 792, false}, {612, 1008, false}};
  for (const std::string language : {"pcl5e", "pclxl", "ps"}) {
    SCOPED_TRACE(language);
    const fs::path out = g_root / ("job-sheets-" + language + ".prn");
    const Result r = Print({"--page", pages.string(), "--language", language, "--out", out.string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const qvtest::RenderedJob rendered = RenderJob(language, ReadText(out), "job-sheets-" + language, kDpi);
    ASSERT_EQ(rendered.pages.size(), 4u) << rendered.errors;
    for (size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE("page " + std::to_string(i + 1));
      const SheetRead sheet = ReadSheetOf(rendered.pages[i], kDpi);
      EXPECT_NEAR(sheet.shortSide, expected[i].shortSide, 8);
      EXPECT_NEAR(sheet.longSide, expected[i].longSide, 8);
      EXPECT_EQ(sheet.landscape, expected[i].landscape);
    }
  }
}

// The settings a DEVMODE makes keep the rendering choices with the job's
// own settings: asking for the page as raster there makes PCL 5e send a
// colour image in delta rows instead of adaptive blocks, and the page
// prints the same.
TEST(HostPrint, TheRasterChoiceOfTheJobsSettingsChangesTheImageCoding) {
  const std::string gpcl6 = qvtest::PclInterpreter();
  QV_NEED_JUDGE(!gpcl6.empty(), qvtest::kNoInterpreter);
  constexpr int kDpi = 50;
  const fs::path dir = g_root / "raster-choice";
  fs::create_directories(dir);
  // Quarters: red, green, blue and black.
  constexpr int kSide = 40;
  std::vector<uint8_t> rgb(kSide * kSide * 3, 0);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const int quarter = (y < kSide / 2 ? 0 : 2) + (x < kSide / 2 ? 0 : 1);
      if (quarter < 3) rgb[(y * kSide + x) * 3 + quarter] = 255;
    }
  WriteRgbPng(dir / "quarters.png", kSide, kSide, rgb);
  const fs::path pages = dir / "page.txt";
  std::ofstream(pages) << "page Letter\nimage 72 72 144 144 quarters.png\n";
  std::map<std::string, qvtest::RenderedJob> rendered;
  for (const std::string raster : {"0", "3"}) {
    SCOPED_TRACE("255=" + raster);
    const fs::path out = dir / ("raster-" + raster + ".prn");
    const Result r = Print({"--page", pages.string(), "--language", "pcl5e", "--set", "296=0", "--set",
                            "255=" + raster, "--out", out.string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string job = ReadText(out);
    const bool asRaster = raster == "3";
    EXPECT_EQ(job.find("\x1b*b5M") != std::string::npos, !asRaster) << "adaptive blocks";
    EXPECT_EQ(job.find("\x1b*b3M") != std::string::npos, asRaster) << "delta rows";
    rendered[raster] = qvtest::RenderPcl(gpcl6, job, "raster-choice-" + raster, kDpi);
    ASSERT_EQ(rendered[raster].pages.size(), 1u) << rendered[raster].errors;
  }
  EXPECT_TRUE(rendered["0"].pages[0].image == rendered["3"].pages[0].image) << "the pages differ";
}

// A face in three sizes goes down once in every language: the job of three
// lines at 10, 20 and 30 points is hardly larger than the job of the same
// lines at one size, and each line prints in Liberation Sans at its size.
TEST(HostPrint, AFaceInSeveralSizesGoesDownOnce) {
  const char* sans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  QV_NEED_JUDGE(access(sans, R_OK) == 0, std::string(sans) + " is not installed (fonts-liberation2)");
  const std::string gs = qvtest::PostScriptInterpreter();
  QV_NEED_JUDGE(!gs.empty(), qvtest::kNoPostScriptInterpreter);
  const std::string gpcl6 = qvtest::PclInterpreter();
  QV_NEED_JUDGE(!gpcl6.empty(), qvtest::kNoInterpreter);
  constexpr int kDpi = 150;
  const std::u32string text = U"Hamburgefonstiv";
  const double sizes[] = {10, 20, 30};
  const auto pageFile = [&](const char* name, bool oneSize) {
    const fs::path file = g_root / name;
    std::ofstream out(file);
    out << "page Letter\npen none\nbrush solid\nrectangle 500 40 20 20\n";
    for (int i = 0; i < 3; ++i)
      out << "text 72 " << 120 + 60 * i << " Arial " << (oneSize ? 30 : sizes[i]) << " Hamburgefonstiv\n";
    return file;
  };
  const fs::path mixed = pageFile("sizes-mixed.txt", false), same = pageFile("sizes-same.txt", true);
  const auto px = [](double points) { return static_cast<int>(std::lround(points * kDpi / 72.0)); };
  for (const std::string language : {"pcl5e", "pclxl", "ps"}) {
    SCOPED_TRACE(language);
    std::map<bool, std::string> jobs;
    for (const bool oneSize : {false, true}) {
      const fs::path out = g_root / ("sizes-" + language + (oneSize ? "-same" : "-mixed") + ".prn");
      const Result r =
          Print({"--page", (oneSize ? same : mixed).string(), "--language", language, "--out", out.string()});
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      jobs[oneSize] = ReadText(out);
    }
    EXPECT_LT(jobs[false].size(), jobs[true].size() + 1000) << jobs[false].size() << " against " << jobs[true].size();

    const qvtest::RenderedJob rendered = RenderJob(language, jobs[false], "sizes-" + language, kDpi);
    ASSERT_EQ(rendered.pages.size(), 1u) << rendered.errors;
    const qvtest::GrayPage& page = rendered.pages[0];
    // Each language places the page by its own printable area: the lines
    // are measured from the square.
    const InkColumns mark = InkIn(page, px(470), 0, px(560), px(90));
    ASSERT_GE(mark.left, 0);
    const int dx = mark.left - px(500), dy = mark.bottom + 1 - px(60);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(std::to_string(sizes[i]) + " points");
      const double baseline = 120 + 60 * i;
      const InkColumns expected = ExpectedInk(sans, text, 72, sizes[i], kDpi);
      const InkColumns drawn = InkIn(page, 0, px(baseline - sizes[i]) + dy, page.width, px(baseline + 10) + dy);
      EXPECT_NEAR(drawn.left - dx, expected.left, 2);
      EXPECT_NEAR(drawn.right - dx, expected.right, 2);
    }
  }
}

// A system font file whose glyph offsets ("loca") are damaged, as a disk
// damages a file, draws no text: the text prints in the next file that
// serves its font (Liberation Sans's DejaVu relative), in every language,
// where the job printed every text in that face as nothing and said it had
// printed the page. When no file serves, nothing is printed and the
// command names the text it could not print.
TEST(HostPrint, ATextWhoseFontFileIsDamagedPrintsInTheNextFileOrIsNamed) {
  const char* sans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
  const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  QV_NEED_JUDGE(access(sans, R_OK) == 0, std::string(sans) + " is not installed (fonts-liberation2)");
  QV_NEED_JUDGE(access(dejavu, R_OK) == 0, std::string(dejavu) + " is not installed (fonts-dejavu-core)");
  QV_NEED_JUDGE(!qvtest::PostScriptInterpreter().empty(), qvtest::kNoPostScriptInterpreter);
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  constexpr int kDpi = 100;
  const std::u32string text = U"Hamburgefonstiv";
  const fs::path pages = g_root / "damaged-font.txt";
  std::ofstream(pages) << "page Letter\npen none\nbrush solid\nrectangle 500 40 20 20\ntext 72 200 Helvetica 36 "
                          "Hamburgefonstiv\n";
  const fs::path state = CopyOfState("damaged-font-state");
  const std::vector<uint8_t> whole = qvtest::ReadFontFile(sans);
  // The system's font folders as QVHOST_FONTS names them: Liberation Sans
  // damaged, and DejaVu Sans whole when it is to serve.
  const auto folder = [&](const std::string& name, qvtest::LocaDamage damage, bool withDejaVu) {
    const fs::path root = g_root / name;
    fs::remove_all(root);
    fs::create_directories(root / "liberation2");
    const std::vector<uint8_t> damaged = qvtest::DamageLoca(whole, damage);
    EXPECT_FALSE(damaged.empty());
    std::ofstream(root / "liberation2" / "LiberationSans-Regular.ttf", std::ios::binary)
        .write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
    if (withDejaVu) {
      fs::create_directories(root / "dejavu");
      fs::copy_file(dejavu, root / "dejavu" / "DejaVuSans.ttf");
    }
    return root;
  };
  const auto print = [&](const fs::path& fonts, const std::string& language, const fs::path& out) {
    return RunHost({"--state", state.string(), "print", "--page", pages.string(), "--language", language, "--out",
                    out.string()},
                   "QVHOST_FONTS=" + Quote(fonts.string()));
  };
  const auto px = [](double points) { return static_cast<int>(std::lround(points * kDpi / 72.0)); };
  const InkColumns expected = ExpectedInk(dejavu, text, 72, 36, kDpi);
  ASSERT_GT(expected.right, expected.left);
  for (const qvtest::LocaDamageCase& c : qvtest::kLocaDamages) {
    SCOPED_TRACE(c.what);
    const fs::path fonts = folder("fonts-next", c.damage, true);
    // Every language for a loca of zeros, which FreeType opens and draws
    // as empty glyphs; one for the others.
    const std::vector<std::string> languages =
        c.damage == qvtest::LocaDamage::kZeros ? std::vector<std::string>{"pcl5e", "pclxl", "ps"}
                                               : std::vector<std::string>{"pclxl"};
    for (const std::string& language : languages) {
      SCOPED_TRACE(language);
      const fs::path out = g_root / ("damaged-font-" + language + ".prn");
      const Result r = print(fonts, language, out);
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      const qvtest::RenderedJob rendered = RenderJob(language, ReadText(out), "damaged-font-" + language, kDpi);
      ASSERT_EQ(rendered.pages.size(), 1u) << rendered.errors;
      const qvtest::GrayPage& page = rendered.pages[0];
      const InkColumns mark = InkIn(page, px(470), 0, px(560), px(90));
      ASSERT_GE(mark.left, 0);
      const int dx = mark.left - px(500), dy = mark.bottom + 1 - px(60);
      const InkColumns drawn = InkIn(page, 0, px(200 - 36) + dy, page.width, px(210) + dy);
      ASSERT_GE(drawn.left, 0) << "the text prints";
      EXPECT_NEAR(drawn.left - dx, expected.left, 3) << "in DejaVu Sans";
      EXPECT_NEAR(drawn.right - dx, expected.right, 3) << "in DejaVu Sans";
    }
  }
  // No file serves: nothing goes out, and the text and its font are named.
  const fs::path out = g_root / "damaged-font-none.prn";
  const Result r = print(folder("fonts-none", qvtest::LocaDamage::kZeros, false), "pclxl", out);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("Hamburgefonstiv"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Helvetica"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("line 5"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(out));
  // Nor is a page printed without the watermark no file draws.
  const fs::path plain = g_root / "damaged-font-plain.txt";
  std::ofstream(plain) << "page Letter\npen none\nbrush solid\nrectangle 500 40 20 20\n";
  const Result marked = RunHost({"--state", state.string(), "print", "--page", plain.string(), "--language", "pclxl",
                                 "--watermark", "QV", "--out", out.string()},
                                "QVHOST_FONTS=" + Quote((g_root / "fonts-none").string()));
  EXPECT_NE(marked.status, 0);
  EXPECT_NE(marked.err.find("watermark"), std::string::npos) << marked.err;
  EXPECT_NE(marked.err.find("Arial"), std::string::npos) << marked.err;
  EXPECT_FALSE(fs::exists(out));
}

// Where a glyph of a font file inks a page at the resolution given, drawn
// at x points at the size in points: its left and right pixel columns; and
// its advance in points.
struct GlyphPlace {
  int left = -1, right = -1;
  double advance = 0;
};
GlyphPlace PlaceGlyph(const char* path, char32_t code, double x, double points, int resolution) {
  GlyphPlace place;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return place;
  if (FT_New_Face(library, path, 0, &face) == 0) {
    const FT_UInt glyph = FT_Get_Char_Index(face, code);
    if (glyph != 0 && FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) == 0) {
      const FT_Glyph_Metrics& m = face->glyph->metrics;
      const double scale = points / face->units_per_EM;
      place.left = static_cast<int>(std::lround((x + m.horiBearingX * scale) * resolution / 72.0));
      place.right = static_cast<int>(std::lround((x + (m.horiBearingX + m.width) * scale) * resolution / 72.0));
      place.advance = static_cast<double>(m.horiAdvance) * scale;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return place;
}

// A character its face has no glyph for prints in the next system font
// file that has one, at the text's size and place, in every language and
// in PostScript's Type 1 and Type 42 fonts alike: Liberation Serif, Times
// New Roman's stand-in, has no star, and its missing-glyph shape is empty,
// so "A\u2605B" printed "A B" and the command said it had printed the page.
// The star prints in DejaVu Sans between the A and the B of Liberation
// Serif, each one advance after the last. A character no system font file
// has a glyph for is not printed without a word: nothing goes out, and the
// command names the page, the text and the character, as it does for a
// text whose font no file draws.
TEST(HostPrint, ACharacterItsFaceLacksPrintsInTheNextFaceOrIsNamed) {
  const char* serif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
  const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  QV_NEED_JUDGE(access(serif, R_OK) == 0, std::string(serif) + " is not installed (fonts-liberation2)");
  QV_NEED_JUDGE(access(dejavu, R_OK) == 0, std::string(dejavu) + " is not installed (fonts-dejavu-core)");
  QV_NEED_JUDGE(!qvtest::PostScriptInterpreter().empty(), qvtest::kNoPostScriptInterpreter);
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  constexpr int kDpi = 100;
  constexpr double kSize = 48, kBaseline = 200;
  const fs::path pages = g_root / "missing-glyph.txt";
  std::ofstream(pages) << "page Letter\npen none\nbrush solid\nrectangle 500 40 20 20\ntext 72 " << kBaseline
                       << " \"Times New Roman\" " << kSize << " A\u2605B\n";
  const GlyphPlace a = PlaceGlyph(serif, U'A', 72, kSize, kDpi);
  const GlyphPlace star = PlaceGlyph(dejavu, U'\u2605', 72 + a.advance, kSize, kDpi);
  const GlyphPlace b = PlaceGlyph(serif, U'B', 72 + a.advance + star.advance, kSize, kDpi);
  ASSERT_GT(star.right, star.left + 10);
  ASSERT_GT(b.right, b.left);
  const auto px = [](double points) { return static_cast<int>(std::lround(points * kDpi / 72.0)); };
  const struct {
    const char* name;
    std::string language;
    std::vector<std::string> options;
  } cases[] = {
      {"pcl5e", "pcl5e", {}},
      {"pclxl", "pclxl", {}},
      {"postscript-type1", "ps", {}},
      {"postscript-type42", "ps", {"--set", "570=0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = g_root / (std::string("missing-glyph-") + c.name + ".prn");
    std::vector<std::string> args = {"--page", pages.string(), "--language", c.language, "--out", out.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result r = Print(args);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string job = ReadText(out);
    if (c.language == "ps") {
      const bool type42 = !c.options.empty();
      EXPECT_EQ(job.find("/FontType 42") != std::string::npos, type42);
    }
    const std::string interpreter = c.language == "ps" ? qvtest::PostScriptInterpreter() : qvtest::PclInterpreter();
    qvtest::WritePclPng(interpreter, c.language == "ps" ? qvtest::UnwrapPostScriptJob(job) : job,
                        (g_root / (std::string("missing-glyph-") + c.name + "-%d.png")).string(), kDpi);
    const qvtest::RenderedJob rendered = RenderJob(c.language, job, std::string("missing-glyph-") + c.name, kDpi);
    ASSERT_EQ(rendered.pages.size(), 1u) << rendered.errors;
    const qvtest::GrayPage& page = rendered.pages[0];
    const InkColumns mark = InkIn(page, px(470), 0, px(560), px(90));
    ASSERT_GE(mark.left, 0);
    const int dx = mark.left - px(500), dy = mark.bottom + 1 - px(60);
    const int top = px(kBaseline - kSize) + dy, bottom = px(kBaseline + 10) + dy;
    // The star's ink between the A and the B, and the text's ink from the
    // A's left edge to the B's right edge.
    const InkColumns starInk = InkIn(page, star.left + 2 + dx, top, star.right - 1 + dx, bottom);
    ASSERT_GE(starInk.left, 0) << "the star prints";
    EXPECT_NEAR(starInk.left - dx, star.left, 3);
    EXPECT_NEAR(starInk.right - dx, star.right, 3);
    const InkColumns drawn = InkIn(page, 0, top, page.width, bottom);
    EXPECT_NEAR(drawn.left - dx, a.left, 3);
    EXPECT_NEAR(drawn.right - dx, b.right, 3) << "the B one star's advance in DejaVu Sans after the star";
  }

  // No system font file has a glyph for a character of the private use
  // area, and none beyond U+FFFF is printed: no job, and the page, the text
  // and the characters are named.
  const fs::path lacking = g_root / "missing-glyph-none.txt";
  std::ofstream(lacking) << "page Letter\ntext 72 100 Arial 12 fine\npage Legal\ntext 72 200 \"Times New Roman\" 24 "
                            "A\uE000B\U0001F600\n";
  for (const std::string language : {"pcl5e", "pclxl", "ps"}) {
    SCOPED_TRACE(language);
    const fs::path out = g_root / ("missing-glyph-none-" + language + ".prn");
    const Result r = Print({"--page", lacking.string(), "--language", language, "--out", out.string()});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("line 4"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("page 2"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("A\uE000B\U0001F600"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("U+E000"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("U+1F600"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out.string() + ".part"));
  }
}

// The command line is UTF-8: a document name names the job in the
// printer's code page, a path is written where it says, and a watermark
// keeps its letters (its "Ü" prints where "U" would, with the dots added).
TEST(HostPrint, ArgumentsAreReadAsUtf8) {
  const std::string gpcl6 = qvtest::PclInterpreter();
  QV_NEED_JUDGE(!gpcl6.empty(), qvtest::kNoInterpreter);
  const fs::path out = g_root / "\u00dcberraschung.prn";
  const Result r = Print({"--sample", "--document", "\u00dcberraschung", "--out", out.string()});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_TRUE(fs::exists(out));
  const std::string job = ReadText(out);
  EXPECT_EQ(job.rfind(kPjlUel + "@PJL JOB NAME=\"\xDC" "berraschung\"\r\n", 0), 0u) << job.substr(0, 60);
  EXPECT_NE(job.find("@PJL EOJ NAME=\"\xDC" "berraschung\"\r\n"), std::string::npos);

  constexpr int kDpi = 40;
  const fs::path onePage = CountedPagesFile(1);
  const qvtest::RenderedJob plain = PrintAndRender(onePage, "pclxl", {}, kDpi, "");
  const qvtest::RenderedJob withU = PrintAndRender(onePage, "pclxl", {"--watermark", "Uberraschung"}, kDpi, "");
  const qvtest::RenderedJob withUmlaut =
      PrintAndRender(onePage, "pclxl", {"--watermark", "\u00dcberraschung"}, kDpi, "watermark-umlaut");
  ASSERT_EQ(plain.pages.size(), 1u) << plain.errors;
  ASSERT_EQ(withU.pages.size(), 1u) << withU.errors;
  ASSERT_EQ(withUmlaut.pages.size(), 1u) << withUmlaut.errors;
  const AddedInk u = InkAdded(withU.pages[0], plain.pages[0]);
  const AddedInk umlaut = InkAdded(withUmlaut.pages[0], plain.pages[0]);
  ASSERT_GT(u.count, 100u);
  // The text rises to the right: the dots stand out above it, to the
  // upper left, and nothing moves to the right or below.
  EXPECT_NEAR(umlaut.right, u.right, 2);
  EXPECT_NEAR(umlaut.bottom, u.bottom, 2);
  EXPECT_GT(umlaut.count, u.count) << "the dots";
  EXPECT_LT(umlaut.count, u.count * 11 / 10);
}

// A watermark keeps the letters of the printer's code page whose bytes lie
// in 0x80-0x9F: "ŠŽŸ" (0x8A 0x8E 0x9F in 1252) prints in every language as
// "SZY" does, each letter where it stands, with the carons and the
// diaeresis added above the letters (to the upper left of the rising
// text), and nothing else.
TEST(HostPrint, AWatermarksLettersOfTheCodePagesUpperHalfPrintAsThemselves) {
  const char* sans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
  QV_NEED_JUDGE(access(sans, R_OK) == 0, std::string(sans) + " is not installed (fonts-liberation2)");
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  QV_NEED_JUDGE(!qvtest::PostScriptInterpreter().empty(), qvtest::kNoPostScriptInterpreter);
  constexpr int kDpi = 50;
  // A page with nothing on it but the watermark.
  const fs::path blank = g_root / "blank-page.txt";
  std::ofstream(blank) << "page\n";
  for (const std::string language : {"pcl5e", "pclxl", "ps"}) {
    SCOPED_TRACE(language);
    const qvtest::RenderedJob letters = PrintAndRender(blank, language, {"--watermark", "SZY"}, kDpi, "");
    const qvtest::RenderedJob marked = PrintAndRender(blank, language, {"--watermark", "\u0160\u017d\u0178"}, kDpi,
                                                      language == "pcl5e" ? "watermark-caron" : "");
    ASSERT_EQ(letters.pages.size(), 1u) << letters.errors;
    ASSERT_EQ(marked.pages.size(), 1u) << marked.errors;
    const qvtest::GrayPage& bare = letters.pages[0];
    const qvtest::GrayPage& accented = marked.pages[0];
    ASSERT_EQ(bare.width, accented.width);
    ASSERT_EQ(bare.height, accented.height);
    // The gray watermark's ink, and the box of the bare letters'.
    const auto inked = [](const qvtest::GrayPage& page, int x, int y) { return page.At(x, y) < 200; };
    int left = bare.width, top = bare.height, right = -1, bottom = -1;
    size_t letterInk = 0;
    for (int y = 0; y < bare.height; ++y)
      for (int x = 0; x < bare.width; ++x)
        if (inked(bare, x, y)) {
          ++letterInk;
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        }
    ASSERT_GT(letterInk, 100u);
    // Every letter where the bare letter stands: the ink of "SZY" is ink
    // of "ŠŽŸ" too; what the accented text adds lies above the line of the
    // letters, which rises at 45 degrees through the centre of their box,
    // and within the box's right and lower edges.
    const int centre = (left + right + top + bottom) / 2;
    size_t missing = 0, added = 0, addedAbove = 0, addedOutside = 0;
    for (int y = 0; y < bare.height; ++y)
      for (int x = 0; x < bare.width; ++x) {
        const bool letter = inked(bare, x, y), accent = inked(accented, x, y);
        if (letter && !accent) ++missing;
        if (accent && !letter) {
          ++added;
          if (x + y < centre) ++addedAbove;
          if (x > right + 2 || y > bottom + 2) ++addedOutside;
        }
      }
    EXPECT_LT(missing, letterInk / 50) << "the letters themselves";
    EXPECT_GT(added, letterInk / 50) << "the carons and the diaeresis";
    EXPECT_LT(added, letterInk * 3 / 10);
    EXPECT_GT(addedAbove, added * 9 / 10) << "above the letters";
    EXPECT_EQ(addedOutside, 0u);
  }
}
