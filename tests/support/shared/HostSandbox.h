// qvhost run as a user runs it, from a test program: a scratch directory of
// the program's own, the sample printer installed once into a fresh state
// inside it (the printer's set-up pauses as it does on a machine), and the
// command run as a subprocess with arguments, giving its exit status, its
// output and its error text. A program adds the sandbox as a global test
// environment; QV_KEEP in the environment keeps the directory for a look.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qvtest {

struct HostRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A word for the shell, quoted whole.
inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class HostSandbox : public ::testing::Environment {
 public:
  // prefix names the scratch directory under /tmp ("qvhost-test").
  explicit HostSandbox(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    std::string pattern = "/tmp/" + prefix_ + "-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    state = root / "state";
    install = Run({"--state", state.string(), "install"});
  }
  void TearDown() override {
    std::error_code ec;
    if (std::getenv("QV_KEEP") == nullptr) std::filesystem::remove_all(root, ec);
  }

  // Runs qvhost in the scratch directory, without the caller's
  // QVHOST_STATE; `env` is put before the command.
  static HostRun Run(const std::vector<std::string>& args, const std::string& env = std::string()) {
    static int serial = 0;
    const std::filesystem::path out = root / ("out" + std::to_string(++serial));
    const std::filesystem::path err = root / ("err" + std::to_string(serial));
    std::string command = "cd " + ShellQuote(root.string()) + " && env -u QVHOST_STATE " + env + " " + QVHOST_FILE;
    for (const std::string& a : args) command += " " + ShellQuote(a);
    command += " >" + ShellQuote(out.string()) + " 2>" + ShellQuote(err.string());
    const int raw = std::system(command.c_str());
    HostRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadText(out);
    r.err = ReadText(err);
    return r;
  }

  // The program's scratch directory, unique to the process.
  static inline std::filesystem::path root;
  // The state with the installed printer.
  static inline std::filesystem::path state;
  // What the installation said.
  static inline HostRun install;

 private:
  std::string prefix_;
};

}  // namespace qvtest
