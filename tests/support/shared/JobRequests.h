// What a printed job asks of the printer beyond what it draws, read from
// the job's bytes in each language's own terms: the copies asked in the
// PJL header and those asked in the stream for each side, and the duplex
// in force for each side (the PJL header's, then the stream's changes), in
// the settings' terms (0 none, 1 short edge, 2 long edge). Sides are
// counted as the language ends them: a form feed in PCL 5e, EndPage in PCL
// XL, a page's section in PostScript. Below it, the walkers of a PCL 5e
// and a PCL XL stream that this reader and the settings judge's
// (support/settingsjudge/SettingsJobReading.h) both read jobs with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qvtest {

struct SideRequest {
  int duplex = 0;
  int copies = 1;  // asked in the stream
};

struct JobRequests {
  int pjlCopies = 1;
  std::vector<SideRequest> sides;
  int fonts = 0;  // fonts the job downloads
  // PostScript: the header's %%DocumentData, and whether the job carries
  // bytes that are not clean 8-bit text (the tagged binary protocol's
  // escapes, raw control bytes).
  std::string documentData;
  bool binary = false;
  std::string problem;  // why the job could not be read, when it could not

  // language: "pcl5e", "pclxl" or "postscript".
  static JobRequests Read(const std::string& language, const std::string& job);
};

// One parameterized escape of a PCL 5e stream (ESC & l 2 A), each command of
// a combined escape (ESC & l 2a 1H) in turn: its group character ('&'), its
// parameterized character ('l', 0 where there is none), its final character
// as written and in upper case, its value, and the bytes it carries (the
// data of a W command, transparent print data).
struct Pcl5eCommand {
  char group = 0;
  char parameterized = 0;
  char term = 0;
  char upper = 0;
  long value = 0;
  std::string_view data;
};

// What a walk over a PCL 5e stream reports; a callback left empty is not
// called.
struct Pcl5eEvents {
  std::function<void()> formFeed;                        // a side ends
  std::function<void(uint8_t)> text;                     // a character printed: its first byte
  std::function<void(std::string_view)> gl2;             // a GL/2 block's commands
  std::function<void(const Pcl5eCommand&)> command;
};

// Walks a PCL 5e stream from `at` to the job's end or the UEL that closes
// it, as the printer parses it: escapes with their data skipped, GL/2
// passed over to the next escape, two-byte characters read whole under the
// text parsing method (ESC & t # P) until a reset.
void WalkPcl5e(const std::string& stream, size_t at, const Pcl5eEvents& events);

// A value of a PCL XL stream as an attribute takes it: a number (of a pair,
// the first; a real as its value), a pair's second, and a ubyte array's
// bytes.
struct PclXlValue {
  double number = 0, second = 0;
  std::string bytes;
  bool array = false;
};

// Walks a PCL XL stream from `at` (its header line passed over) to the
// job's end or the closing language switch, token by token, little end
// first, and calls `op` with each operator and the attributes set before
// it (by attribute id, the last value given to each).
void WalkPclXl(const std::string& stream, size_t at,
               const std::function<void(uint8_t op, const std::map<int, PclXlValue>& attributes)>& op);

}  // namespace qvtest
