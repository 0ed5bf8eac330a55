/*
 * Reads a captured print job into a JobRequests summary: the PJL header's copy count and duplex,
 * then the stream after the language switch, read as PCL 5e, PCL XL or PostScript by the language
 * name. Each reader appends one side entry (duplex code, copies) per page or form feed it finds
 * and counts fonts. The PJL duplex is the starting value each language's own settings can
 * override. Duplex codes throughout: 0 one-sided, 1 short edge, 2 long edge.
 */
#include "support/shared/JobRequests.h"

#include <cstdint>
#include <cstdlib>
#include <regex>
#include <set>

#include "support/shared/PostScriptInterpreter.h"

namespace qvtest {

namespace {

// Ends a language's stream: the PCL 5e reader stops at it and the PostScript binary scan is
// bounded by it.
const std::string kUel = "\x1b%-12345X";

// The PJL header's settings and where the language's stream starts.
size_t ReadPjl(const std::string& job, int* copies, int* duplex) {
  // The header is everything before the switch; with no switch it is empty, so copies stay as
  // given and duplex becomes 0.
  const size_t enter = job.find("@PJL ENTER LANGUAGE");
  const std::string header = job.substr(0, enter == std::string::npos ? 0 : enter);
  std::smatch m;
  // The first QTY or COPIES match wins, e.g. "@PJL SET QTY = 3" gives 3.
  if (std::regex_search(header, m, std::regex("@PJL SET (QTY|COPIES) ?= ?([0-9]+)"))) *copies = std::atoi(m[2].str().c_str());
  bool on = header.find("@PJL SET DUPLEX=ON") != std::string::npos;
  const bool shortEdge = header.find("@PJL SET BINDING=SHORTEDGE") != std::string::npos;
  *duplex = on ? (shortEdge ? 1 : 2) : 0;
  if (enter == std::string::npos) return std::string::npos;
  const size_t end = job.find('\n', enter);
  // The stream starts after the switch line's newline; npos here makes Read report a missing
  // switch.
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

// PCL 5e: escapes with their data skipped, GL/2 passed over, two-byte
// characters read whole, a form feed ends a side.
void ReadPcl5e(const std::string& s, size_t at, JobRequests& r, int duplex) {
  int copies = 1, method = 0;
  const size_t n = s.size();
  while (at < n) {
    const auto c = static_cast<uint8_t>(s[at]);
    // A form feed records a side with the duplex and copies in force at that point.
    if (c == 0x0C) {
      r.sides.push_back({duplex, copies});
      ++at;
      continue;
    }
    if (c != 0x1B) {
      // A lead byte skips its trail byte too, e.g. method 31 and byte 0x82 advance by 2.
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
        const size_t next = s.find('\x1b', at);
        at = next == std::string::npos ? n : next;
      }
      continue;
    }
    if (group < '!' || group > '/') {
      if (group == 'E') method = 0;  // a reset
      at += 2;  // a two-character escape
      continue;
    }
    size_t i = at + 2;
    char parameterized = 0;
    // An optional lowercase parameterized character follows the group; value-terminator pairs then
    // repeat while the terminator is lowercase, as in combined escapes.
    if (i < n && s[i] >= 'a' && s[i] <= 'z') parameterized = s[i++];
    for (;;) {
      size_t start = i;
      if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
      while (i < n && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.')) ++i;
      // strtol stops at '.', so "1.5" reads as 1.
      const long value = std::strtol(s.substr(start, i - start).c_str(), nullptr, 10);
      if (i >= n) return;
      const char term = s[i++];
      // Upper-casing lets a lowercase terminator inside a combined escape match like the final
      // one.
      const char upper = static_cast<char>(term >= 'a' && term <= 'z' ? term - 32 : term);
      if (group == '&' && parameterized == 'l') {
        if (upper == 'X') copies = static_cast<int>(value);
        // &l1S maps to 2 and &l2S to 1; any other value is one-sided.
        if (upper == 'S') duplex = value == 1 ? 2 : value == 2 ? 1 : 0;
      }
      if (group == '&' && parameterized == 't' && upper == 'P') method = static_cast<int>(value);
      // Only an uppercase W, which ends the escape, counts a font header.
      if (group == ')' && parameterized == 's' && term == 'W') ++r.fonts;
      // Escapes carrying data skip their value in bytes, e.g. ESC ) s 64W skips 64 bytes; a
      // negative value skips none.
      const bool data = (upper == 'W' && term == 'W') || (group == '&' && parameterized == 'p' && upper == 'X');
      if (data) i += static_cast<size_t>(std::max(0L, value));
      if (term < 'a' || term > 'z' || data) break;
    }
    at = i;
  }
}

// PCL XL: the binary stream, little end first, token by token.
void ReadPclXl(const std::string& s, size_t at, JobRequests& r, int duplex) {
  // The first line after the switch is the stream header and is skipped.
  const size_t header = s.find('\n', at);
  if (header == std::string::npos) return;
  at = header + 1;
  const size_t n = s.size();
  // Reads little end first and pads past the end with zeros, e.g. bytes 0x34 0x12 give 0x1234.
  auto u = [&](size_t i, int bytes) {
    uint32_t v = 0;
    for (int b = bytes - 1; b >= 0; --b) v = v << 8 | static_cast<uint8_t>(i + b < n ? s[i + b] : 0);
    return v;
  };
  uint32_t lastValue = 0;
  int pageCopies = 1;
  bool pageDuplexSeen = false;
  int pageDuplex = duplex;
  std::vector<std::pair<int, uint32_t>> attributes;
  while (at < n) {
    const auto t = static_cast<uint8_t>(s[at]);
    if (t == 0x1B) return;  // the closing language switch
    if (t == 0x00 || (t >= 0x09 && t <= 0x0D) || t == 0x20) {
      ++at;
      continue;
    }
    // Byte widths of the six data types, indexed by the tag's low bits.
    static const int scalar[6] = {1, 2, 4, 2, 4, 4};
    if (t >= 0xC0 && t <= 0xC5) {
      // A single value is kept so the attribute id after it can pair with it.
      lastValue = u(at + 1, scalar[t - 0xC0]);
      at += 1 + scalar[t - 0xC0];
    } else if (t >= 0xC8 && t <= 0xCD) {
      const auto lt = static_cast<uint8_t>(at + 1 < n ? s[at + 1] : 0);
      const int lb = lt == 0xC0 ? 1 : lt == 0xC1 ? 2 : 4;
      const uint32_t count = u(at + 2, lb);
      // An array skips its length tag, the count, then count elements of the tag's width.
      at += 2 + lb + static_cast<size_t>(count) * scalar[t - 0xC8];
    } else if (t >= 0xD0 && t <= 0xD5) {
      at += 1 + 2 * scalar[t - 0xD0];
    } else if (t >= 0xE0 && t <= 0xE5) {
      at += 1 + 4 * scalar[t - 0xE0];
    } else if (t == 0xF8) {
      // A one-byte attribute id takes the last value read.
      attributes.push_back({static_cast<uint8_t>(at + 1 < n ? s[at + 1] : 0), lastValue});
      at += 2;
    } else if (t == 0xF9) {
      attributes.push_back({static_cast<int>(u(at + 1, 2)), lastValue});
      at += 3;
    } else if (t == 0xFA) {
      // Embedded data skips its four-byte length plus that many bytes.
      at += 5 + u(at + 1, 4);
    } else if (t == 0xFB) {
      at += 2 + u(at + 1, 1);
    } else {
      // An operator takes the attributes before it.
      if (t == 0x4F) ++r.fonts;  // BeginFontHeader
      // At BeginPage attribute 0x34 sets 0 and 0x35 sets 1 for value 0, else 2; pageDuplex carries
      // over to later pages unless reset here.
      if (t == 0x43) {  // BeginPage
        pageDuplexSeen = false;
        for (const auto& [id, value] : attributes) {
          if (id == 0x34) pageDuplex = 0, pageDuplexSeen = true;
          if (id == 0x35) pageDuplex = value == 0 ? 1 : 2, pageDuplexSeen = true;
        }
        (void)pageDuplexSeen;
        pageCopies = 1;
      } else if (t == 0x44) {  // EndPage
        for (const auto& [id, value] : attributes)
          if (id == 0x31) pageCopies = static_cast<int>(value);
        r.sides.push_back({pageDuplex, pageCopies});
      }
      attributes.clear();
      ++at;
    }
  }
}

// PostScript: the page device's Duplex, Tumble and NumCopies as each page's
// section leaves them.
void ReadPostScript(const std::string& job, size_t start, JobRequests& r, int duplex) {
  // Settings are read from the unwrapped text, while the binary check scans the raw job from the
  // stream start.
  const std::string ps = UnwrapPostScriptJob(job);
  std::smatch data;
  if (std::regex_search(ps, data, std::regex("%%DocumentData: ([A-Za-z0-9]+)"))) r.documentData = data[1];
  const size_t end = job.find(kUel, start);
  for (size_t i = start; i < std::min(end, job.size()); ++i) {
    const auto c = static_cast<uint8_t>(job[i]);
    // Any control byte other than tab, LF, CR, FF or 0x04, or DEL, marks the stream binary.
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x04) || c == 0x7F) {
      r.binary = true;
      break;
    }
  }
  std::set<std::string> fonts;
  // Distinct names count once, e.g. /F00A1B2 used twice counts 1.
  const std::regex font("/(F[0-9A-F]{6})[^0-9A-Za-z]");
  for (std::sregex_iterator it(ps.begin(), ps.end(), font), e; it != e; ++it) fonts.insert((*it)[1]);
  r.fonts = static_cast<int>(fonts.size());
  bool on = duplex != 0, tumble = duplex == 1;
  int copies = 1;
  // Settings before the first %%Page apply to the first page; each later %%Page closes the page
  // before it with the state then in force, which carries forward.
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
  // The last page is closed at the end of the text.
  if (inPage) r.sides.push_back({on ? (tumble ? 1 : 2) : 0, copies});
}

}  // namespace

JobRequests JobRequests::Read(const std::string& language, const std::string& job) {
  JobRequests r;
  int duplex = 0;
  const size_t start = ReadPjl(job, &r.pjlCopies, &duplex);
  // With no switch the sides stay empty, though pjlCopies is already read.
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
