/*
 * Reads a printed job back into a SettingsJob: the PJL SET lines into r.pjl, then the
 * page-description stream into sides carrying copies, duplex, orientation, paper, source, media
 * type, resolution and whether text was drawn. SettingsJob::Read finds the end of the ENTER
 * LANGUAGE line and derives a starting duplex value from the DUPLEX and BINDING lines. It then
 * hands both to the reader for pcl5e, for pclxl or, for any other language name, for PostScript.
 * Each reader pushes one side per page end. A job without a language switch, or without any side,
 * gets a problem text instead.
 */
#include "support/settingsjudge/SettingsJobReading.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <regex>

#include "support/shared/PostScriptInterpreter.h"

namespace qvtest {

namespace {

// The PJL Universal Exit Language sequence; the PCL 5e and PostScript readers stop at it.
const std::string kUel = "\x1b%-12345X";

std::string Upper(std::string text) {
  // The cast to unsigned char keeps toupper defined for bytes above 127.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The PJL header's SET lines; where the language's stream starts.
size_t ReadPjl(const std::string& job, SettingsJob& r) {
  // Only SET lines before ENTER LANGUAGE count; any SET line after it belongs to the language
  // stream.
  const size_t enter = job.find("@PJL ENTER LANGUAGE");
  if (enter == std::string::npos) return std::string::npos;
  const std::string header = job.substr(0, enter);
  size_t at = 0;
  while ((at = header.find("@PJL SET ", at)) != std::string::npos) {
    // Skips the 9 characters of "@PJL SET ". For "@PJL SET DUPLEX = ON", the key becomes "DUPLEX"
    // and the value "ON".
    at += 9;
    const size_t end = header.find_first_of("\r\n", at);
    const std::string line = header.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t eq = line.find('=');
    // A line without '=' is passed over; at has already moved, so the search still advances.
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    while (!value.empty() && value.front() == ' ') value.erase(value.begin());
    while (!value.empty() && value.back() == ' ') value.pop_back();
    // A key set twice keeps its last value.
    r.pjl[key] = value;
  }
  const size_t end = job.find('\n', enter);
  // The stream starts after the newline ending the ENTER LANGUAGE line. Without that newline, npos
  // is returned, which Read treats as no switch.
  return end == std::string::npos ? std::string::npos : end + 1;
}

// The PCL 5e page-size codes of the papers the family prints.
std::string Pcl5ePaper(long code) {
  switch (code) {
    case 1: return "EXECUTIVE";
    case 2: return "LETTER";
    case 3: return "LEGAL";
    case 6: return "LEDGER";
    case 25: return "A5";
    case 26: return "A4";
    case 27: return "A3";
    case 45: return "JISB5";
    case 80: return "MONARCH";
    case 81: return "COM10";
    case 90: return "DL";
    case 91: return "C5";
    case 100: return "B5";
    case 101: return "CUSTOM";
    // Codes not listed keep their number, so 999 gives "PCL999".
    default: return "PCL" + std::to_string(code);
  }
}

// PCL 5e: escapes read with their data, GL/2 passed over (its labels are
// text), a form feed ends a side. The page set-up escapes hold until
// changed.
void ReadPcl5e(const std::string& s, size_t at, SettingsJob& r, int duplex) {
  SettingsJobSide side;
  side.duplex = duplex;
  const size_t n = s.size();
  while (at < n) {
    const auto c = static_cast<uint8_t>(s[at]);
    if (c == 0x0C) {
      // A form feed pushes a copy of the side. The set-up values carry into the next side and only
      // the text flag resets.
      r.sides.push_back(side);
      side.text = false;
      ++at;
      continue;
    }
    if (c != 0x1B) {
      // Any printable character other than a space counts as text.
      if (c > 0x20 && c != 0x7F) side.text = true;
      ++at;
      continue;
    }
    if (s.compare(at, kUel.size(), kUel) == 0) break;
    if (at + 1 >= n) break;
    const char group = s[at + 1];
    // In ESC%nB the GL/2 run up to the next escape is scanned only for an LB label. Other
    // %-escapes are stepped over.
    if (group == '%') {
      size_t i = at + 2;
      if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
      while (i < n && s[i] >= '0' && s[i] <= '9') ++i;
      if (i >= n) break;
      const char letter = s[i];
      at = i + 1;
      if (letter == 'B') {
        const size_t next = s.find('\x1b', at);
        const std::string gl2 = s.substr(at, next == std::string::npos ? std::string::npos : next - at);
        if (gl2.find("LB") != std::string::npos) side.text = true;
        at = next == std::string::npos ? n : next;
      }
      continue;
    }
    // A two-character escape has no parameters.
    if (group < '!' || group > '/') {
      at += 2;
      continue;
    }
    size_t i = at + 2;
    char parameterized = 0;
    // The lowercase letter after the group character selects the escape family, such as 'l' in
    // ESC&l.
    if (i < n && s[i] >= 'a' && s[i] <= 'z') parameterized = s[i++];
    // Combined escapes repeat this loop while the terminator is lowercase. For example, ESC&l1o2A
    // sets orientation 1 and then paper 2, which gives "LETTER".
    for (;;) {
      const size_t start = i;
      if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
      while (i < n && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.')) ++i;
      // Decimals are scanned, but strtol keeps only the whole part, so "1.5" gives 1.
      const long value = std::strtol(s.substr(start, i - start).c_str(), nullptr, 10);
      if (i >= n) {
        at = n;
        break;
      }
      const char term = s[i++];
      const char upper = static_cast<char>(term >= 'a' && term <= 'z' ? term - 32 : term);
      if (group == '&' && parameterized == 'l') {
        if (upper == 'X') side.copies = static_cast<int>(value);
        // ESC&l1S gives 2 (long edge), ESC&l2S gives 1 (short edge), and any other value gives 0,
        // matching the PJL coding in Read.
        if (upper == 'S') side.duplex = value == 1 ? 2 : value == 2 ? 1 : 0;
        if (upper == 'O') side.orientation = static_cast<int>(value);
        if (upper == 'A') side.paper = Pcl5ePaper(value);
        if (upper == 'H') side.source = static_cast<int>(value);
        if (upper == 'M') side.mediaType = "PCL" + std::to_string(value);
      }
      if (group == '&' && parameterized == 'u' && upper == 'D') r.resolution = static_cast<int>(value);
      // A media name comes from ESC&n#W data whose first byte is 'd'. For example, ESC&n6WdPlain
      // gives "Plain", the 5 bytes after the 'd'.
      if (group == '&' && parameterized == 'n' && upper == 'W' && value > 0 && i + static_cast<size_t>(value) <= n &&
          s[i] == 'd')
        side.mediaType = s.substr(i + 1, static_cast<size_t>(value) - 1);
      if (group == ')' && parameterized == 's' && term == 'W') side.text = true;  // a soft font for text
      const bool data = (upper == 'W' && term == 'W') || (group == '&' && parameterized == 'p' && upper == 'X') ||
                        (group == '&' && parameterized == 'n' && upper == 'W');
      // Data-bearing escapes skip their byte count, so binary data is read neither as text nor as
      // escapes.
      if (data) i += static_cast<size_t>(std::max(0L, value));
      if (group == '&' && parameterized == 'p' && upper == 'X') side.text = true;  // transparent print data
      // An uppercase terminator ends the escape, and so does data.
      if (term < 'a' || term > 'z' || data) break;
    }
    at = i;
  }
}

// The PCL XL media size enumeration.
std::string XlMediaSize(uint32_t v) {
  static const char* const kNames[] = {"LETTER", "LEGAL", "A4", "EXECUTIVE", "LEDGER", "A3", "COM10", "MONARCH",
                                       "C5", "DL", "JISB4", "JISB5", "B5", "JPOSTCARD", "JDOUBLEPOSTCARD", "A5"};
  // Enumerations outside the 16 names keep their number, so 20 gives "XL20".
  return v < sizeof kNames / sizeof kNames[0] ? kNames[v] : "XL" + std::to_string(v);
}

// PCL XL: the binary stream, little end first, token by token; each
// operator takes the attributes before it.
void ReadPclXl(const std::string& s, size_t at, SettingsJob& r, int duplex) {
  // Parsing starts on the line after the stream's start, since the binary tokens follow that first
  // text line.
  const size_t header = s.find('\n', at);
  if (header == std::string::npos) return;
  at = header + 1;
  const size_t n = s.size();
  auto u = [&](size_t i, int bytes) {
    uint32_t v = 0;
    // Reads little end first, treating bytes past the end as zero. For example, 0x34 0x12 gives
    // 0x1234.
    for (int b = bytes - 1; b >= 0; --b) v = v << 8 | static_cast<uint8_t>(i + b < n ? s[i + b] : 0);
    return v;
  };
  struct Value {
    double number = 0, second = 0;
    std::string bytes;  // a ubyte array
    bool array = false;
  } last;
  std::map<int, Value> attributes;
  SettingsJobSide side;
  side.duplex = duplex;
  // Byte widths for the six element types, in token order: ubyte, uint16, uint32, sint16, sint32,
  // real32.
  static const int scalar[6] = {1, 2, 4, 2, 4, 4};
  while (at < n) {
    const auto t = static_cast<uint8_t>(s[at]);
    if (t == 0x1B) break;  // the closing language switch
    if (t == 0x00 || (t >= 0x09 && t <= 0x0D) || t == 0x20) {
      ++at;
      continue;
    }
    if (t >= 0xC0 && t <= 0xC5) {
      last = Value();
      last.number = u(at + 1, scalar[t - 0xC0]);
      // The real32 value's bits are reinterpreted as a float.
      if (t == 0xC5) {
        float f;
        const uint32_t bits = u(at + 1, 4);
        std::memcpy(&f, &bits, 4);
        last.number = f;
      }
      at += 1 + scalar[t - 0xC0];
    } else if (t >= 0xC8 && t <= 0xCD) {
      const auto lt = static_cast<uint8_t>(at + 1 < n ? s[at + 1] : 0);
      // The array's count is prefixed by its own type token: C0 gives one byte, C1 two, anything
      // else four.
      const int lb = lt == 0xC0 ? 1 : lt == 0xC1 ? 2 : 4;
      const uint32_t count = u(at + 2, lb);
      last = Value();
      last.array = true;
      const size_t from = at + 2 + static_cast<size_t>(lb);
      // Only ubyte arrays keep their bytes, clipped at the end of the job; other arrays are
      // stepped over by count times width.
      if (t == 0xC8 && from < n) last.bytes = s.substr(from, std::min<size_t>(count, n - from));
      at = from + static_cast<size_t>(count) * scalar[t - 0xC8];
    } else if (t >= 0xD0 && t <= 0xD5) {
      last = Value();
      last.number = u(at + 1, scalar[t - 0xD0]);
      last.second = u(at + 1 + scalar[t - 0xD0], scalar[t - 0xD0]);
      if (t == 0xD5) {
        float x, y;
        const uint32_t bx = u(at + 1, 4), by = u(at + 5, 4);
        std::memcpy(&x, &bx, 4);
        std::memcpy(&y, &by, 4);
        last.number = x;
        last.second = y;
      }
      at += 1 + 2 * scalar[t - 0xD0];
    } else if (t >= 0xE0 && t <= 0xE5) {
      // Box values carry four elements and are stepped over.
      at += 1 + 4 * scalar[t - 0xE0];
    } else if (t == 0xF8) {
      attributes[static_cast<uint8_t>(at + 1 < n ? s[at + 1] : 0)] = last;
      at += 2;
    } else if (t == 0xF9) {
      attributes[static_cast<int>(u(at + 1, 2))] = last;
      at += 3;
    } else if (t == 0xFA) {
      // Embedded data: a four-byte length, then that many bytes, all skipped.
      at += 5 + u(at + 1, 4);
    } else if (t == 0xFB) {
      at += 2 + u(at + 1, 1);
    } else {
      auto has = [&](int id) { return attributes.count(id) != 0; };
      if (t == 0x41 && has(0x89)) r.resolution = static_cast<int>(attributes[0x89].number);  // BeginSession
      if (t == 0x43) {  // BeginPage
        // Each page starts from a fresh side, so unlike in PCL 5e nothing carries over from the
        // previous page.
        side = SettingsJobSide();
        side.duplex = duplex;
        if (has(0x28)) side.orientation = static_cast<int>(attributes[0x28].number);
        if (has(0x25))
          side.paper = attributes[0x25].array ? Upper(attributes[0x25].bytes) : XlMediaSize(static_cast<uint32_t>(attributes[0x25].number));
        if (has(0x26)) side.source = static_cast<int>(attributes[0x26].number);
        if (has(0x27)) side.mediaType = attributes[0x27].bytes;
        if (has(0x34)) side.duplex = 0;
        // This check comes after 0x34, so when both attributes are present this one decides the
        // duplex.
        if (has(0x35)) side.duplex = attributes[0x35].number == 0 ? 1 : 2;
        if (has(0x2F)) {
          // CustomMediaSize in the units of CustomMediaSizeUnits (0 inches,
          // 1 millimetres, 2 tenths of millimetres).
          const int units = has(0x30) ? static_cast<int>(attributes[0x30].number) : 0;
          // Converts to points. For example, 8.5 inches gives 612, and 2159 tenths of millimetres
          // also gives 612.
          const double scale = units == 0 ? 72.0 : units == 1 ? 72.0 / 25.4 : 72.0 / 254.0;
          side.widthPoints = static_cast<int>(attributes[0x2F].number * scale + 0.5);
          side.heightPoints = static_cast<int>(attributes[0x2F].second * scale + 0.5);
          side.paper.clear();
        }
      } else if (t == 0x44) {  // EndPage
        if (has(0x31)) side.copies = static_cast<int>(attributes[0x31].number);
        r.sides.push_back(side);
      } else if (t == 0xA8 || t == 0xA9 || t == 0x4F) {  // Text, TextPath, BeginFontHeader
        side.text = true;
      }
      // Attributes are cleared after every operator, so each operator sees only the attributes
      // since the previous one.
      attributes.clear();
      ++at;
    }
  }
}

// PostScript: the page device each page's section leaves, and whether the
// page shows text.
void ReadPostScript(const std::string& job, size_t start, SettingsJob& r, int duplex) {
  // The text up to the first UEL after start, or the whole job when there is none, is unwrapped
  // before matching.
  const std::string ps = UnwrapPostScriptJob(job.substr(0, job.find(kUel, start)));
  // Duplex and Tumble start from the PJL value and may be changed by page-device entries in either
  // order. Each side's duplex is fixed only when its page ends.
  bool on = duplex != 0, tumble = duplex == 1;
  SettingsJobSide side;
  const std::regex words(
      "/(Duplex|Tumble) (true|false)|/NumCopies ([0-9]+)|/#copies ([0-9]+) def|/PageSize \\[([0-9.]+) ([0-9.]+)\\]|"
      "/MediaPosition ([0-9]+)|/MediaType \\(([^)]*)\\)|/HWResolution \\[([0-9]+) [0-9]+\\]|/Orientation ([0-3])|"
      "\n%%Page:|\\) ?show|\\) ?[a-z]*show|glyphshow|/F[0-9A-F]{6} |<([0-9A-Fa-f]*)> \\[[^\\]]*\\] [0-9-]+ +X?Y?S\\b|"
      "\\(([^)]*)\\) [0-9-]+ +SH\\b");
  bool inPage = false;
  auto end = [&] {
    side.duplex = on ? (tumble ? 1 : 2) : 0;
    r.sides.push_back(side);
    side.text = false;
    // Copies, size, source and the other values carry into the next page; only text and shown are
    // reset.
    side.shown.clear();
  };
  for (std::sregex_iterator it(ps.begin(), ps.end(), words), e; it != e; ++it) {
    const std::smatch& m = *it;
    const std::string all = m[0].str();
    if (all == "\n%%Page:") {
      // Each "%%Page:" comment closes the page before it.
      if (inPage) end();
      inPage = true;
    } else if (m[1].matched) {
      (m[1].str() == "Duplex" ? on : tumble) = m[2].str() == "true";
    } else if (m[3].matched) {
      side.copies = std::atoi(m[3].str().c_str());
    } else if (m[4].matched) {
      side.copies = std::atoi(m[4].str().c_str());
    } else if (m[5].matched) {
      side.widthPoints = static_cast<int>(std::strtod(m[5].str().c_str(), nullptr) + 0.5);
      side.heightPoints = static_cast<int>(std::strtod(m[6].str().c_str(), nullptr) + 0.5);
    } else if (m[7].matched) {
      side.source = std::atoi(m[7].str().c_str());
    } else if (m[8].matched) {
      side.mediaType = m[8].str();
    } else if (m[9].matched) {
      r.resolution = std::atoi(m[9].str().c_str());
    } else if (m[10].matched) {
      side.orientation = std::atoi(m[10].str().c_str());
    } else if (inPage) {
      side.text = true;
      if (m[11].matched) {
        // A hex string's bytes.
        const std::string hex = m[11].str();
        // Each pair of hex digits makes one byte, so "4869" gives "Hi"; an odd last digit is
        // dropped.
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
          side.shown.push_back(static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16)));
      } else if (m[12].matched) {
        side.shown += m[12].str();
      }
    }
  }
  // The last page has no following "%%Page:" comment, so it is pushed here.
  if (inPage) end();
}

}  // namespace

SettingsJob SettingsJob::Read(const std::string& language, const std::string& bytes) {
  SettingsJob r;
  const size_t start = ReadPjl(bytes, r);
  if (start == std::string::npos) {
    r.problem = "the job has no PJL language switch";
    return r;
  }
  const std::string duplexLine = r.Pjl("DUPLEX"), binding = r.Pjl("BINDING");
  // ON with SHORTEDGE gives 1, ON with any other binding gives 2, and anything else gives 0.
  const int duplex = duplexLine == "ON" ? (binding == "SHORTEDGE" ? 1 : 2) : 0;
  if (language == "pcl5e") ReadPcl5e(bytes, start, r, duplex);
  else if (language == "pclxl") ReadPclXl(bytes, start, r, duplex);
  else ReadPostScript(bytes, start, r, duplex);
  // A problem set while reading is kept, rather than replaced by the no-side text.
  if (r.sides.empty() && r.problem.empty()) r.problem = "the job has no side";
  return r;
}

}  // namespace qvtest
