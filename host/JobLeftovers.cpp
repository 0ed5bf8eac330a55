#include "host/JobLeftovers.h"

#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace JobLeftovers {

namespace {

constexpr int kStops[] = {SIGTERM, SIGINT, SIGHUP};
// The list's first line; a list that does not start with it is not read.
constexpr const char kListHeader[] = "qvhost job 1\n";
// A list is three paths: anything longer is not one.
constexpr size_t kMostListBytes = 3 * 4096 + sizeof kListHeader;

struct Files {
  std::string temporary;       // the job's temporary output
  std::string spoolDirectory;  // where the filters spool
  std::string prefix;          // what this process's spool files start with
};

std::mutex g_mutex;
std::string g_state;         // the state directory of the command
std::optional<Files> g_job;  // the running job's files

std::string ListPath(const std::string& state) { return state + "/" + kListFileName; }

// "<process id in base 16>-", as the page filters name their files: a list
// that names anything else (a damaged list) removes no spool file.
bool IsSpoolPrefix(const std::string& prefix) {
  if (prefix.size() < 2 || prefix.size() > 9 || prefix.back() != '-') return false;
  for (size_t i = 0; i + 1 < prefix.size(); ++i) {
    const char c = prefix[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void RemoveSpoolFiles(const Files& files) {
  if (files.spoolDirectory.empty() || !IsSpoolPrefix(files.prefix)) return;
  DIR* directory = opendir(files.spoolDirectory.c_str());
  if (directory == nullptr) return;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(directory)) {
    const std::string name = entry->d_name;
    if (name.compare(0, files.prefix.size(), files.prefix) == 0) names.push_back(name);
  }
  closedir(directory);
  for (const std::string& name : names) unlink((files.spoolDirectory + "/" + name).c_str());
}

void RemoveFiles(const Files& files) {
  RemoveSpoolFiles(files);
  // Only a job's temporary output: a list that names another file removes
  // nothing.
  if (EndsWith(files.temporary, ".part")) unlink(files.temporary.c_str());
}

// The header, then the three texts, each ended by a NUL (a path holds any
// byte but NUL).
bool WriteList(const std::string& path, const Files& files) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << kListHeader;
  for (const std::string* text : {&files.temporary, &files.spoolDirectory, &files.prefix}) out << *text << '\0';
  out.close();
  return static_cast<bool>(out);
}

std::optional<Files> ReadList(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  while (bytes.size() <= kMostListBytes && in.read(buffer, sizeof buffer).gcount() > 0)
    bytes.append(buffer, static_cast<size_t>(in.gcount()));
  const std::string header = kListHeader;
  if (bytes.size() > kMostListBytes || bytes.compare(0, header.size(), header) != 0) return std::nullopt;
  std::vector<std::string> texts;
  size_t at = header.size();
  while (at < bytes.size()) {
    const size_t end = bytes.find('\0', at);
    if (end == std::string::npos) return std::nullopt;
    texts.push_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  if (texts.size() != 3) return std::nullopt;
  return Files{texts[0], texts[1], texts[2]};
}

// The stop signals' own thread: a stop removes the running job's files and
// its list, then ends the process as the signal does.
void WaitForStops(sigset_t stops) {
  for (;;) {
    int stop = 0;
    if (sigwait(&stops, &stop) != 0) continue;
    {
      std::lock_guard<std::mutex> guard(g_mutex);
      if (g_job) {
        RemoveFiles(*g_job);
        // The job goes on until the process ends: a file a filter made
        // while the first pass ran goes in a second.
        RemoveSpoolFiles(*g_job);
        if (!g_state.empty()) unlink(ListPath(g_state).c_str());
      }
      // The signal's own ending, with the lock held so that no job starts
      // meanwhile.
      ::signal(stop, SIG_DFL);
      sigset_t one;
      sigemptyset(&one);
      sigaddset(&one, stop);
      pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
      raise(stop);
      _exit(128 + stop);
    }
  }
}

}  // namespace

void CatchStops() {
  sigset_t stops;
  sigemptyset(&stops);
  for (int stop : kStops) sigaddset(&stops, stop);
  if (pthread_sigmask(SIG_BLOCK, &stops, nullptr) != 0) return;
  std::thread(WaitForStops, stops).detach();
}

void RemoveLeft(const std::string& stateDirectory) {
  std::lock_guard<std::mutex> guard(g_mutex);
  g_state = stateDirectory;
  const std::string list = ListPath(stateDirectory);
  if (access(list.c_str(), F_OK) != 0) return;
  if (std::optional<Files> files = ReadList(list)) RemoveFiles(*files);
  unlink(list.c_str());
}

namespace {

// The paths are kept whole, so that a command run from another directory
// finds the same files.
std::string Whole(const std::string& path) {
  std::error_code error;
  const std::filesystem::path whole = std::filesystem::absolute(path, error);
  return error ? path : whole.string();
}

}  // namespace

Job::Job(const std::string& temporary, const std::string& spoolDirectory, const std::string& prefix) {
  Files files{Whole(temporary), spoolDirectory.empty() ? std::string() : Whole(spoolDirectory), prefix};
  std::lock_guard<std::mutex> guard(g_mutex);
  g_job = std::move(files);
  if (!g_state.empty()) WriteList(ListPath(g_state), *g_job);
}

Job::~Job() {
  std::lock_guard<std::mutex> guard(g_mutex);
  g_job.reset();
  if (!g_state.empty()) unlink(ListPath(g_state).c_str());
}

}  // namespace JobLeftovers
