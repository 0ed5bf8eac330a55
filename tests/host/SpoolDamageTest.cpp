// A page that a page filter spooled to disk and whose file, or the file of
// its fonts saved beside it, is damaged while the job runs: `qvhost print`
// fails, names the page and writes no job, in every language and for every
// filter that spools pages (reverse order, booklet, the driver's copies,
// manual duplex), rather than print the job without that page, or the page
// without its text, and report success.
//
// The job runs as a subprocess. The test watches the spool directory: once
// the first page's file is written and closed and its fonts are saved
// beside it, the job is stopped, the page's file or its fonts' file is
// damaged, and the job goes on. Every filter sends its pages on at the end of the document
// (reverse order the first page last), long after that.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "support/shared/HostSandbox.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

using qvtest::HostSandbox;
using qvtest::ReadText;

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new HostSandbox("qvhost-spool"));

enum class Damage { kEmptied, kCut, kReplaced };

const char* NameOf(Damage damage) {
  switch (damage) {
    case Damage::kEmptied: return "emptied";
    case Damage::kCut: return "cut";
    default: return "replaced";
  }
}

void DamageFile(const fs::path& file, Damage damage) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (damage == Damage::kCut) out << bytes.substr(0, bytes.size() / 2);
  // Replaced by bytes of the same length that are no page.
  if (damage == Damage::kReplaced) out << std::string(bytes.size(), '\x5a');
}

// The spooler's directory of the platform's file tree in the state, where
// the filters spool pages.
fs::path SpoolDirectory() { return HostSandbox::state / "files" / "c" / "systemroot" / "system32" / "spool" / "printers"; }

std::string HexOf(unsigned long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%lx", value);
  return text;
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

struct JobRun {
  int status = -1;      // the exit status; -1 when the job did not exit
  int signal = 0;       // the signal that ended the job; 0 when none did
  std::string out;
  std::string err;
  std::string problem;  // what kept the test from acting on the page in time
  bool wrote = false;   // the job's file exists
  std::string prefix;   // what the names of the job's spool files start with
};

// What the test does to a running job once its first page is whole on disk
// (the page's file and its fonts' file, by their base name in the spool
// directory); the job is stopped (SIGSTOP) meanwhile.
using FirstPageAction = std::function<void(pid_t job, const std::string& page)>;

// Prints 30 pages through the options' filter, acting as soon as the
// filter has finished the first page (the page extension) and saved its
// fonts beside it (the companion extension).
JobRun PrintActingOnFirstPage(const std::string& name, const std::vector<std::string>& options,
                              const std::string& pageExtension, const std::string& companionExtension,
                              const FirstPageAction& action) {
  JobRun run;
  const fs::path pages = HostSandbox::root / (name + ".txt");
  {
    std::ofstream file(pages);
    for (int n = 1; n <= 30; ++n)
      file << "page\ncolour 0 0 0\nbrush solid\ntext 90 420 Arial 96 " << n << "\nrectangle 72 72 40 40\n";
  }
  const fs::path job = HostSandbox::root / (name + ".prn");
  const fs::path out = HostSandbox::root / (name + ".out");
  const fs::path err = HostSandbox::root / (name + ".err");
  std::error_code ec;
  fs::create_directories(SpoolDirectory(), ec);

  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, SpoolDirectory().c_str(), IN_CLOSE_WRITE) < 0) {
    run.problem = "cannot watch " + SpoolDirectory().string();
    if (watch >= 0) close(watch);
    return run;
  }

  std::vector<std::string> args = {QVHOST_FILE, "--state", HostSandbox::state.string(), "print", "--page",
                                   pages.string(), "--out", job.string()};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string(*e).rfind("QVHOST_STATE=", 0) != 0) envp.push_back(*e);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    run.problem = "cannot start qvhost";
    close(watch);
    return run;
  }

  // The job's spool files start with its process id.
  const std::string prefix = HexOf(static_cast<unsigned long>(pid)) + "-";
  run.prefix = prefix;
  std::string closedPage;  // the base name of the first page file written and closed
  bool acted = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  int raw = 0;
  bool exited = false;
  while (!acted && std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &raw, WNOHANG) == pid) {
      exited = true;
      break;
    }
    pollfd ready = {watch, POLLIN, 0};
    if (poll(&ready, 1, 50) <= 0) continue;
    alignas(inotify_event) char buffer[16384];
    const ssize_t length = read(watch, buffer, sizeof buffer);
    for (ssize_t at = 0; !acted && length > 0 && at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const std::string file = event->len > 0 ? event->name : "";
      if (file.rfind(prefix, 0) != 0) continue;
      if (closedPage.empty() && EndsWith(file, pageExtension))
        closedPage = file.substr(0, file.size() - pageExtension.size());
      // The page's fonts are saved after its file is closed: the page is
      // whole on disk now.
      if (!closedPage.empty() && file == closedPage + companionExtension) {
        kill(pid, SIGSTOP);
        action(pid, closedPage);
        kill(pid, SIGCONT);
        acted = true;
      }
    }
  }
  close(watch);
  if (!exited) {
    if (!acted) kill(pid, SIGKILL);
    waitpid(pid, &raw, 0);
  }
  if (!acted) run.problem = "the job ended before its first page was whole";
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
  run.out = ReadText(out);
  run.err = ReadText(err);
  run.wrote = fs::exists(job);
  return run;
}

// The files of the spool directory whose names start with the prefix.
std::vector<std::string> LeftFiles(const std::string& prefix) {
  std::vector<std::string> left;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(SpoolDirectory(), ec)) {
    const std::string name = entry.path().filename().string();
    if (!prefix.empty() && name.rfind(prefix, 0) == 0) left.push_back(name);
  }
  return left;
}

// The list of a running job's files that the host keeps in the state.
fs::path JobList() { return HostSandbox::state / "qvhost.job"; }

// Which file of the first spooled page is damaged.
enum class Target { kPage, kFonts };

// Prints the job, damaging the file of its first spooled page (the page
// extension) or that of its fonts (the companion extension) as soon as the
// filter has finished that page.
JobRun PrintDamagingFirstPage(const std::string& name, const std::vector<std::string>& options,
                              const std::string& pageExtension, const std::string& companionExtension, Target target,
                              Damage damage) {
  return PrintActingOnFirstPage(name, options, pageExtension, companionExtension, [&](pid_t, const std::string& page) {
    DamageFile(SpoolDirectory() / (page + (target == Target::kPage ? pageExtension : companionExtension)), damage);
  });
}

struct Case {
  const char* name;
  std::vector<std::string> options;
  const char* page;       // the filter's page-file extension
  const char* companion;  // and that of its fonts
  Target target;
  Damage damage;
};

// Each language meets each damage in one case or another, and each filter
// that spools pages is met with one.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"reverse_pcl5e", {"--language", "pcl5e", "--reverse"}, ".rpg", ".rft", Target::kPage, Damage::kEmptied},
      {"reverse_pclxl", {"--language", "pclxl", "--reverse"}, ".rpg", ".rft", Target::kPage, Damage::kCut},
      {"reverse_postscript", {"--language", "postscript", "--reverse"}, ".rpg", ".rft", Target::kPage, Damage::kReplaced},
      {"booklet_pclxl", {"--language", "pclxl", "--set", "279=1"}, ".pg", ".fnt", Target::kPage, Damage::kEmptied},
      {"copies_postscript",
       {"--language", "postscript", "--driver-copies", "--set", "copies=2", "--set", "collate=0"},
       ".cpg", ".cft", Target::kPage, Damage::kCut},
      {"manual_duplex_pcl5e",
       {"--language", "pcl5e", "--manual-duplex", "--set", "duplex=2", "--set", "905=1"},
       ".dpg", ".dft", Target::kPage, Damage::kReplaced},
      // A filter that takes over the pages another spooled: the copies of
      // a booklet's sheets (the booklet's sheet of the lost page comes with
      // its error), and manual duplex of the copies (it reads the copies'
      // page files itself).
      {"booklet_copies_pcl5e",
       {"--language", "pcl5e", "--set", "279=1", "--driver-copies", "--set", "copies=2", "--set", "collate=0"},
       ".pg", ".fnt", Target::kPage, Damage::kCut},
      {"copies_manual_duplex_pclxl",
       {"--language", "pclxl", "--driver-copies", "--set", "copies=2", "--set", "collate=0", "--manual-duplex",
        "--set", "duplex=2", "--set", "905=1"},
       ".cpg", ".cft", Target::kPage, Damage::kEmptied},
      // The fonts saved beside the first page: without them the page would
      // print without its text.
      {"fonts_reverse_pcl5e", {"--language", "pcl5e", "--reverse"}, ".rpg", ".rft", Target::kFonts, Damage::kEmptied},
      {"fonts_booklet_postscript", {"--language", "postscript", "--set", "279=1"}, ".pg", ".fnt", Target::kFonts,
       Damage::kReplaced},
      {"fonts_copies_pclxl",
       {"--language", "pclxl", "--driver-copies", "--set", "copies=3", "--set", "collate=0"},
       ".cpg", ".cft", Target::kFonts, Damage::kCut},
      {"fonts_manual_duplex_pclxl",
       {"--language", "pclxl", "--manual-duplex", "--set", "duplex=2", "--set", "905=1"},
       ".dpg", ".dft", Target::kFonts, Damage::kEmptied},
      {"fonts_manual_duplex_pcl5e",
       {"--language", "pcl5e", "--manual-duplex", "--set", "duplex=2", "--set", "905=1"},
       ".dpg", ".dft", Target::kFonts, Damage::kReplaced},
  };
  return cases;
}

class SpoolDamage : public ::testing::TestWithParam<size_t> {};

TEST_P(SpoolDamage, ALostPageFailsTheJobAndIsNamed) {
  ASSERT_EQ(HostSandbox::install.status, 0) << HostSandbox::install.err;
  const Case& c = Cases()[GetParam()];
  const JobRun run = PrintDamagingFirstPage(c.name, c.options, c.page, c.companion, c.target, c.damage);
  ASSERT_EQ(run.problem, "") << c.name;
  SCOPED_TRACE(std::string(c.name) + ", the first page's " + (c.target == Target::kPage ? "file " : "fonts' file ") +
               NameOf(c.damage) + ": " + run.out + run.err);
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.out.find("Printed"), std::string::npos);
  EXPECT_NE(run.err.find(c.target == Target::kPage
                             ? "page 1 did not come back from the file it was spooled to"
                             : "the fonts of page 1 did not come back from the file they were spooled to"),
            std::string::npos);
  EXPECT_FALSE(run.wrote) << "a failed job leaves no file";
  EXPECT_EQ(LeftFiles(run.prefix), std::vector<std::string>{}) << "nor any spool file";
}

INSTANTIATE_TEST_SUITE_P(Filters, SpoolDamage, ::testing::Range<size_t>(0, Cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return std::string(Cases()[info.param].name); });

// A job stopped midway, once its output is begun while the filter still
// holds spooled pages: a stop it can catch (SIGTERM, SIGINT) removes its
// temporary output and its spool files before the process ends by that
// signal; what a job killed outright leaves, the next command on the state
// removes.
//
// Reverse order spools every page, then begins the output and sends the
// pages back to front: the test lets the job go on from its first page
// until its temporary output is there, and stops it then.
struct Stop {
  bool partThere = false;  // the temporary output was there when the job was stopped
  size_t spooled = 0;      // and this many spool files
};

JobRun PrintStoppedMidway(const std::string& name, const std::string& language, int stop, Stop& seen) {
  const fs::path part = HostSandbox::root / (name + ".prn.part");
  return PrintActingOnFirstPage(name, {"--language", language, "--reverse"}, ".rpg", ".rft",
                                [&](pid_t job, const std::string&) {
                                  kill(job, SIGCONT);
                                  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
                                  while (!fs::exists(part) && std::chrono::steady_clock::now() < deadline)
                                    usleep(200);
                                  kill(job, SIGSTOP);
                                  seen.partThere = fs::exists(part);
                                  seen.spooled = LeftFiles(HexOf(static_cast<unsigned long>(job)) + "-").size();
                                  kill(job, stop);
                                });
}

TEST(StoppedJob, ACaughtStopRemovesTheJobsFiles) {
  ASSERT_EQ(HostSandbox::install.status, 0) << HostSandbox::install.err;
  for (int stop : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(stop));
    const std::string name = "stopped_" + std::to_string(stop);
    Stop seen;
    const JobRun run = PrintStoppedMidway(name, stop == SIGTERM ? "pclxl" : "postscript", stop, seen);
    ASSERT_EQ(run.problem, "");
    ASSERT_TRUE(seen.partThere);
    EXPECT_GE(seen.spooled, 2u) << "pages and their fonts were on disk";
    EXPECT_EQ(run.signal, stop) << run.err;
    EXPECT_EQ(LeftFiles(run.prefix), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(HostSandbox::root / (name + ".prn.part")));
    EXPECT_FALSE(run.wrote);
    EXPECT_FALSE(fs::exists(JobList()));
  }
}

TEST(StoppedJob, WhatAKilledJobLeftTheNextCommandOnTheStateRemoves) {
  ASSERT_EQ(HostSandbox::install.status, 0) << HostSandbox::install.err;
  Stop seen;
  const JobRun run = PrintStoppedMidway("killed", "pcl5e", SIGKILL, seen);
  ASSERT_EQ(run.problem, "");
  ASSERT_EQ(run.signal, SIGKILL);
  const fs::path part = HostSandbox::root / "killed.prn.part";
  ASSERT_FALSE(LeftFiles(run.prefix).empty());
  ASSERT_TRUE(fs::exists(part));
  const qvtest::HostRun next = HostSandbox::Run({"--state", HostSandbox::state.string(), "caps"});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(LeftFiles(run.prefix), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(part));
  EXPECT_FALSE(fs::exists(JobList()));
}

// A file the job cannot write fails it with a file error (exit status 4)
// that names the file and the cause, rather than a bare status of the
// print path.
TEST(WriteFailure, AJobsOutputOnAFullDiskSaysTheDiskIsFull) {
  ASSERT_EQ(HostSandbox::install.status, 0) << HostSandbox::install.err;
  // The job's temporary output points at /dev/full, where every write
  // finds the disk full.
  const fs::path out = HostSandbox::root / "full.prn";
  const fs::path part = HostSandbox::root / "full.prn.part";
  fs::remove(part);
  std::error_code ec;
  fs::create_symlink("/dev/full", part, ec);
  if (ec) GTEST_SKIP() << "cannot point a file at /dev/full";
  const qvtest::HostRun run = HostSandbox::Run(
      {"--state", HostSandbox::state.string(), "print", "--sample", "--language", "pclxl", "--out", out.string()});
  EXPECT_EQ(run.status, 4) << run.err;
  EXPECT_NE(run.err.find("cannot write " + out.string() + ": the disk is full"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(out));
}

// The spool files of reverse order meet a limit on the size of a file
// (what a small disk does to the first file that outgrows it): the job
// names the spool file and the cause.
TEST(WriteFailure, ASpoolFileThatCannotBeWrittenIsNamedWithTheCause) {
  ASSERT_EQ(HostSandbox::install.status, 0) << HostSandbox::install.err;
  const fs::path pages = HostSandbox::root / "limited.txt";
  {
    std::ofstream file(pages);
    for (int n = 1; n <= 30; ++n)
      file << "page\ncolour 0 0 0\nbrush solid\ntext 90 420 Arial 96 " << n << "\nrectangle 72 72 40 40\n";
  }
  const fs::path out = HostSandbox::root / "limited.prn";
  const fs::path err = HostSandbox::root / "limited.err";
  std::vector<std::string> args = {QVHOST_FILE, "--state", HostSandbox::state.string(), "print", "--page",
                                   pages.string(), "--language", "pcl5e", "--reverse", "--out", out.string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A file may not grow past 2 KB; the write that would is refused
    // (EFBIG) rather than the process ended.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {2048, 2048};
    setrlimit(RLIMIT_FSIZE, &limit);
    const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    unsetenv("QVHOST_STATE");
    execv(argv[0], argv.data());
    _exit(127);
  }
  int raw = 0;
  waitpid(pid, &raw, 0);
  const std::string text = ReadText(err);
  ASSERT_TRUE(WIFEXITED(raw)) << text;
  EXPECT_EQ(WEXITSTATUS(raw), 4) << text;
  EXPECT_NE(text.find("cannot write " + SpoolDirectory().string() + "/"), std::string::npos) << text;
  EXPECT_NE(text.find(": the file would be larger than the system allows"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
