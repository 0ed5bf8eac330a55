// JobLeftovers: the files a `print` job makes while it runs — the temporary
// file beside its output, and the pages and fonts the page filters spool
// into the job's temporary directory (named after the process) — and their
// removal when the job does not end by itself. A job stopped by a signal
// (SIGTERM, SIGINT, SIGHUP) removes them before the process goes. While a
// job runs, a list of them is kept in the state directory; a job killed
// outright (SIGKILL) leaves that list, and the next command on the state,
// which holds the state's lock as the job did, removes what it names.
#pragma once

#include <string>

namespace JobLeftovers {

// The list's name inside a state directory.
inline constexpr const char* kListFileName = "qvhost.job";

// Blocks the stop signals in the calling thread and starts the thread that
// waits for them. Called first in main, before any other thread starts, so
// that every thread of the process leaves the stop signals to that one. A
// stop signal with no job running ends the process as it would have.
void CatchStops();

// Removes what the list in the state directory names, then the list: what a
// job of an earlier command that did not end left. The state directory is
// also the one the job of this command keeps its list in. Call with the
// state's lock held.
void RemoveLeft(const std::string& stateDirectory);

// One running job's files, from its start to its end. The destructor
// removes the job's spool files that are still there and the list; the job
// removes its temporary output itself (renamed to the output or dropped).
class Job {
 public:
  // temporary: the host path of the job's temporary output; spoolDirectory:
  // the host path of the directory the filters spool into; prefix: what
  // the names of this process's spool files start with.
  Job(const std::string& temporary, const std::string& spoolDirectory, const std::string& prefix);
  ~Job();
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;
};

}  // namespace JobLeftovers
