// A record of the job bytes the test job drivers and the print judge make,
// for comparing two builds: when QV_JOB_BYTES names a file, each job's
// bytes are appended to it as one line (a label, the byte count and a
// 64-bit FNV-1a digest). Sorted, the lines of two runs compare job by job
// whatever order the cases ran in. (The fuzz targets include the job
// drivers without the test library: the record does not name the test.)
// The PJL header's job-accounting time stamp ("JobAcct4=" and fourteen
// digits), which a job printed through qvhost takes from the clock, is
// digested as zeros, so that two runs of one build give the same lines.
// PCL 5e's soft fonts take their ids from one counter for the whole
// program: a PCL 5e job with soft fonts depends on how many fonts the jobs
// before it in the process took, so only runs of the same tests in the
// same order (one process, or the same shards) compare.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace qvtest {

inline void RecordJobBytes(const std::string& label, const std::string& bytes) {
  const char* file = std::getenv("QV_JOB_BYTES");
  if (file == nullptr || *file == '\0' || bytes.empty()) return;
  std::string unstamped = bytes;
  static const std::string kStamp = "JobAcct4=";
  for (size_t at = unstamped.find(kStamp); at != std::string::npos; at = unstamped.find(kStamp, at + 1)) {
    size_t digit = at + kStamp.size();
    while (digit < unstamped.size() && digit < at + kStamp.size() + 14 && unstamped[digit] >= '0' && unstamped[digit] <= '9')
      unstamped[digit++] = '0';
  }
  uint64_t digest = 14695981039346656037ull;
  for (unsigned char c : unstamped) digest = (digest ^ c) * 1099511628211ull;
  char line[64];
  std::snprintf(line, sizeof line, " %zu %016llx\n", bytes.size(), static_cast<unsigned long long>(digest));
  static std::mutex lock;
  const std::lock_guard<std::mutex> held(lock);
  if (FILE* out = std::fopen(file, "a")) {
    std::fputs(("- " + label + line).c_str(), out);
    std::fclose(out);
  }
}

}  // namespace qvtest
