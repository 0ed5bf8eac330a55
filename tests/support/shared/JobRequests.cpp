#include "support/shared/JobRequests.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <set>

#include "support/shared/PostScriptInterpreter.h"

namespace qvtest {

namespace {

const std::string kUel = "\x1b%-12345X";

// The PJL header's settings and where the language's stream starts.
size_t ReadPjl(const std::string& job, int* copies, int* duplex) {
  const size_t enter = job.find("@PJL ENTER LANGUAGE");
  const std::string header = job.substr(0, enter == std::string::npos ? 0 : enter);
  std::smatch m;
  if (std::regex_search(header, m, std::regex("@PJL SET (QTY|COPIES) ?= ?([0-9]+)"))) *copies = std::atoi(m[2].str().c_str());
  bool on = header.find("@PJL SET DUPLEX=ON") != std::string::npos;
  const bool shortEdge = header.find("@PJL SET BINDING=SHORTEDGE") != std::string::npos;
  *duplex = on ? (shortEdge ? 1 : 2) : 0;
  if (enter == std::string::npos) return std::string::npos;
  const size_t end = job.find('\n', enter);
  return end == std::string::npos ? std::string::npos : end + 1;
}

// Whether a text byte starts a two-byte character under the text parsing
// method (ESC & t # P): 21 takes every byte from 0x21, 31 the lead bytes of
// Shift-JIS, 38 every byte from 0x80.
bool LeadByte(int method, uint8_t c) {
  switch (method) {
    case 21: return c >= 0x21;
    case 31: return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    case 38: return c >= 0x80;
    default: return false;
  }
}

// PCL 5e: what the job asks for each side, from the commands the walk
// reports; a form feed ends a side.
void ReadPcl5e(const std::string& s, size_t at, JobRequests& r, int duplex) {
  int copies = 1;
  Pcl5eEvents events;
  events.formFeed = [&] { r.sides.push_back({duplex, copies}); };
  events.command = [&](const Pcl5eCommand& c) {
    if (c.group == '&' && c.parameterized == 'l') {
      if (c.upper == 'X') copies = static_cast<int>(c.value);
      if (c.upper == 'S') duplex = c.value == 1 ? 2 : c.value == 2 ? 1 : 0;
    }
    if (c.group == ')' && c.parameterized == 's' && c.term == 'W') ++r.fonts;
  };
  WalkPcl5e(s, at, events);
}

// PCL XL: each page's duplex at BeginPage (held until a page changes it)
// and its copies at EndPage; the fonts the job downloads.
void ReadPclXl(const std::string& s, size_t at, JobRequests& r, int duplex) {
  int pageCopies = 1;
  WalkPclXl(s, at, [&](uint8_t op, const std::map<int, PclXlValue>& attributes) {
    auto value = [&](int id) { return static_cast<int>(attributes.at(id).number); };
    if (op == 0x4F) ++r.fonts;  // BeginFontHeader
    if (op == 0x43) {  // BeginPage
      if (attributes.count(0x34) != 0) duplex = 0;
      if (attributes.count(0x35) != 0) duplex = value(0x35) == 0 ? 1 : 2;
      pageCopies = 1;
    } else if (op == 0x44) {  // EndPage
      if (attributes.count(0x31) != 0) pageCopies = value(0x31);
      r.sides.push_back({duplex, pageCopies});
    }
  });
}

// PostScript: the page device's Duplex, Tumble and NumCopies as each page's
// section leaves them.
void ReadPostScript(const std::string& job, size_t start, JobRequests& r, int duplex) {
  const std::string ps = UnwrapPostScriptJob(job);
  std::smatch data;
  if (std::regex_search(ps, data, std::regex("%%DocumentData: ([A-Za-z0-9]+)"))) r.documentData = data[1];
  const size_t end = job.find(kUel, start);
  for (size_t i = start; i < std::min(end, job.size()); ++i) {
    const auto c = static_cast<uint8_t>(job[i]);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x04) || c == 0x7F) {
      r.binary = true;
      break;
    }
  }
  std::set<std::string> fonts;
  const std::regex font("/(F[0-9A-F]{6})[^0-9A-Za-z]");
  for (std::sregex_iterator it(ps.begin(), ps.end(), font), e; it != e; ++it) fonts.insert((*it)[1]);
  r.fonts = static_cast<int>(fonts.size());
  bool on = duplex != 0, tumble = duplex == 1;
  int copies = 1;
  const std::regex words("/(Duplex|Tumble) (true|false)|/NumCopies ([0-9]+)|/#copies ([0-9]+) def|\n%%Page:");
  bool inPage = false;
  for (std::sregex_iterator it(ps.begin(), ps.end(), words), end; it != end; ++it) {
    const std::smatch& m = *it;
    if (m[0].str() == "\n%%Page:") {
      if (inPage) r.sides.push_back({on ? (tumble ? 1 : 2) : 0, copies});
      inPage = true;
    } else if (m[1].matched) {
      (m[1].str() == "Duplex" ? on : tumble) = m[2].str() == "true";
    } else if (m[3].matched) {
      copies = std::atoi(m[3].str().c_str());
    } else if (m[4].matched) {
      copies = std::atoi(m[4].str().c_str());
    }
  }
  if (inPage) r.sides.push_back({on ? (tumble ? 1 : 2) : 0, copies});
}

}  // namespace

void WalkPcl5e(const std::string& s, size_t at, const Pcl5eEvents& events) {
  int method = 0;
  const size_t n = s.size();
  while (at < n) {
    const auto c = static_cast<uint8_t>(s[at]);
    if (c == 0x0C) {
      if (events.formFeed) events.formFeed();
      ++at;
      continue;
    }
    if (c != 0x1B) {
      if (events.text) events.text(c);
      at += LeadByte(method, c) ? 2 : 1;
      continue;
    }
    if (s.compare(at, kUel.size(), kUel) == 0) return;
    if (at + 1 >= n) return;
    const char group = s[at + 1];
    if (group == '%') {
      // ESC % [-]n A|B: GL/2 is entered with B and left at the next escape.
      size_t i = at + 2;
      if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
      while (i < n && s[i] >= '0' && s[i] <= '9') ++i;
      if (i >= n) return;
      const char letter = s[i];
      at = i + 1;
      if (letter == 'B') {
        const size_t next = std::min(s.find('\x1b', at), n);
        if (events.gl2) events.gl2(std::string_view(s).substr(at, next - at));
        at = next;
      }
      continue;
    }
    if (group < '!' || group > '/') {
      if (group == 'E') method = 0;  // a reset
      at += 2;  // a two-character escape
      continue;
    }
    size_t i = at + 2;
    Pcl5eCommand command;
    command.group = group;
    if (i < n && s[i] >= 'a' && s[i] <= 'z') command.parameterized = s[i++];
    for (;;) {
      const size_t start = i;
      if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
      while (i < n && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.')) ++i;
      command.value = std::strtol(s.substr(start, i - start).c_str(), nullptr, 10);
      if (i >= n) return;
      command.term = s[i++];
      command.upper = static_cast<char>(command.term >= 'a' && command.term <= 'z' ? command.term - 32 : command.term);
      if (group == '&' && command.parameterized == 't' && command.upper == 'P') method = static_cast<int>(command.value);
      const bool data = (command.upper == 'W' && command.term == 'W') ||
                        (group == '&' && command.parameterized == 'p' && command.upper == 'X') ||
                        (group == '&' && command.parameterized == 'n' && command.upper == 'W');
      const size_t length = data ? static_cast<size_t>(std::max(0L, command.value)) : 0;
      command.data = std::string_view(s).substr(i, std::min(length, n - i));
      if (events.command) events.command(command);
      i += length;
      if (command.term < 'a' || command.term > 'z' || data) break;
    }
    at = i;
  }
}

void WalkPclXl(const std::string& s, size_t at,
               const std::function<void(uint8_t op, const std::map<int, PclXlValue>& attributes)>& op) {
  const size_t header = s.find('\n', at);
  if (header == std::string::npos) return;
  at = header + 1;
  const size_t n = s.size();
  auto u = [&](size_t i, int bytes) {
    uint32_t v = 0;
    for (int b = bytes - 1; b >= 0; --b) v = v << 8 | static_cast<uint8_t>(i + b < n ? s[i + b] : 0);
    return v;
  };
  auto real = [&](size_t i) {
    float f;
    const uint32_t bits = u(i, 4);
    std::memcpy(&f, &bits, 4);
    return static_cast<double>(f);
  };
  PclXlValue last;
  std::map<int, PclXlValue> attributes;
  static const int scalar[6] = {1, 2, 4, 2, 4, 4};
  while (at < n) {
    const auto t = static_cast<uint8_t>(s[at]);
    if (t == 0x1B) return;  // the closing language switch
    if (t == 0x00 || (t >= 0x09 && t <= 0x0D) || t == 0x20) {
      ++at;
      continue;
    }
    if (t >= 0xC0 && t <= 0xC5) {
      last = PclXlValue();
      last.number = t == 0xC5 ? real(at + 1) : u(at + 1, scalar[t - 0xC0]);
      at += 1 + scalar[t - 0xC0];
    } else if (t >= 0xC8 && t <= 0xCD) {
      const auto lt = static_cast<uint8_t>(at + 1 < n ? s[at + 1] : 0);
      const int lb = lt == 0xC0 ? 1 : lt == 0xC1 ? 2 : 4;
      const uint32_t count = u(at + 2, lb);
      last = PclXlValue();
      last.array = true;
      const size_t from = at + 2 + static_cast<size_t>(lb);
      if (t == 0xC8 && from < n) last.bytes = s.substr(from, std::min<size_t>(count, n - from));
      at = from + static_cast<size_t>(count) * scalar[t - 0xC8];
    } else if (t >= 0xD0 && t <= 0xD5) {
      const int size = scalar[t - 0xD0];
      last = PclXlValue();
      last.number = t == 0xD5 ? real(at + 1) : u(at + 1, size);
      last.second = t == 0xD5 ? real(at + 5) : u(at + 1 + size, size);
      at += 1 + 2 * size;
    } else if (t >= 0xE0 && t <= 0xE5) {
      at += 1 + 4 * scalar[t - 0xE0];
    } else if (t == 0xF8) {
      attributes[static_cast<uint8_t>(at + 1 < n ? s[at + 1] : 0)] = last;
      at += 2;
    } else if (t == 0xF9) {
      attributes[static_cast<int>(u(at + 1, 2))] = last;
      at += 3;
    } else if (t == 0xFA) {
      at += 5 + u(at + 1, 4);
    } else if (t == 0xFB) {
      at += 2 + u(at + 1, 1);
    } else {
      op(t, attributes);
      attributes.clear();
      ++at;
    }
  }
}

JobRequests JobRequests::Read(const std::string& language, const std::string& job) {
  JobRequests r;
  int duplex = 0;
  const size_t start = ReadPjl(job, &r.pjlCopies, &duplex);
  if (start == std::string::npos) {
    r.problem = "the job has no PJL language switch";
    return r;
  }
  if (language == "pcl5e") ReadPcl5e(job, start, r, duplex);
  else if (language == "pclxl") ReadPclXl(job, start, r, duplex);
  else ReadPostScript(job, start, r, duplex);
  return r;
}

}  // namespace qvtest
