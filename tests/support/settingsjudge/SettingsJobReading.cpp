#include "support/settingsjudge/SettingsJobReading.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <regex>

#include "support/shared/JobRequests.h"
#include "support/shared/PostScriptInterpreter.h"

namespace qvtest {

namespace {

const std::string kUel = "\x1b%-12345X";

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The PJL header's SET lines; where the language's stream starts.
size_t ReadPjl(const std::string& job, SettingsJob& r) {
  const size_t enter = job.find("@PJL ENTER LANGUAGE");
  if (enter == std::string::npos) return std::string::npos;
  const std::string header = job.substr(0, enter);
  size_t at = 0;
  while ((at = header.find("@PJL SET ", at)) != std::string::npos) {
    at += 9;
    const size_t end = header.find_first_of("\r\n", at);
    const std::string line = header.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    while (!value.empty() && value.front() == ' ') value.erase(value.begin());
    while (!value.empty() && value.back() == ' ') value.pop_back();
    r.pjl[key] = value;
  }
  const size_t end = job.find('\n', enter);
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
    default: return "PCL" + std::to_string(code);
  }
}

// PCL 5e: the page set-up commands the walk reports (each holds until
// changed), GL/2 labels and soft fonts as text; a form feed ends a side.
void ReadPcl5e(const std::string& s, size_t at, SettingsJob& r, int duplex) {
  SettingsJobSide side;
  side.duplex = duplex;
  Pcl5eEvents events;
  events.formFeed = [&] {
    r.sides.push_back(side);
    side.text = false;
  };
  events.text = [&](uint8_t c) {
    if (c > 0x20 && c != 0x7F) side.text = true;
  };
  events.gl2 = [&](std::string_view gl2) {
    if (gl2.find("LB") != std::string_view::npos) side.text = true;
  };
  events.command = [&](const Pcl5eCommand& c) {
    if (c.group == '&' && c.parameterized == 'l') {
      if (c.upper == 'X') side.copies = static_cast<int>(c.value);
      if (c.upper == 'S') side.duplex = c.value == 1 ? 2 : c.value == 2 ? 1 : 0;
      if (c.upper == 'O') side.orientation = static_cast<int>(c.value);
      if (c.upper == 'A') side.paper = Pcl5ePaper(c.value);
      if (c.upper == 'H') side.source = static_cast<int>(c.value);
      if (c.upper == 'M') side.mediaType = "PCL" + std::to_string(c.value);
    }
    if (c.group == '&' && c.parameterized == 'u' && c.upper == 'D') r.resolution = static_cast<int>(c.value);
    if (c.group == '&' && c.parameterized == 'n' && c.upper == 'W' && c.value > 0 &&
        c.data.size() == static_cast<size_t>(c.value) && c.data[0] == 'd')
      side.mediaType = std::string(c.data.substr(1));
    if (c.group == ')' && c.parameterized == 's' && c.term == 'W') side.text = true;  // a soft font for text
    if (c.group == '&' && c.parameterized == 'p' && c.upper == 'X') side.text = true;  // transparent print data
  };
  WalkPcl5e(s, at, events);
}

// The PCL XL media size enumeration.
std::string XlMediaSize(uint32_t v) {
  static const char* const kNames[] = {"LETTER", "LEGAL", "A4", "EXECUTIVE", "LEDGER", "A3", "COM10", "MONARCH",
                                       "C5", "DL", "JISB4", "JISB5", "B5", "JPOSTCARD", "JDOUBLEPOSTCARD", "A5"};
  return v < sizeof kNames / sizeof kNames[0] ? kNames[v] : "XL" + std::to_string(v);
}

// PCL XL: the session's resolution, each page's set-up at BeginPage, its
// copies at EndPage, text drawn or a font downloaded as text.
void ReadPclXl(const std::string& s, size_t at, SettingsJob& r, int duplex) {
  SettingsJobSide side;
  side.duplex = duplex;
  WalkPclXl(s, at, [&](uint8_t t, const std::map<int, PclXlValue>& attributes) {
    auto has = [&](int id) { return attributes.count(id) != 0; };
    auto get = [&](int id) -> const PclXlValue& { return attributes.at(id); };
    if (t == 0x41 && has(0x89)) r.resolution = static_cast<int>(get(0x89).number);  // BeginSession
    if (t == 0x43) {  // BeginPage
      side = SettingsJobSide();
      side.duplex = duplex;
      if (has(0x28)) side.orientation = static_cast<int>(get(0x28).number);
      if (has(0x25))
        side.paper = get(0x25).array ? Upper(get(0x25).bytes) : XlMediaSize(static_cast<uint32_t>(get(0x25).number));
      if (has(0x26)) side.source = static_cast<int>(get(0x26).number);
      if (has(0x27)) side.mediaType = get(0x27).bytes;
      if (has(0x34)) side.duplex = 0;
      if (has(0x35)) side.duplex = get(0x35).number == 0 ? 1 : 2;
      if (has(0x2F)) {
        // CustomMediaSize in the units of CustomMediaSizeUnits (0 inches,
        // 1 millimetres, 2 tenths of millimetres).
        const int units = has(0x30) ? static_cast<int>(get(0x30).number) : 0;
        const double scale = units == 0 ? 72.0 : units == 1 ? 72.0 / 25.4 : 72.0 / 254.0;
        side.widthPoints = static_cast<int>(get(0x2F).number * scale + 0.5);
        side.heightPoints = static_cast<int>(get(0x2F).second * scale + 0.5);
        side.paper.clear();
      }
    } else if (t == 0x44) {  // EndPage
      if (has(0x31)) side.copies = static_cast<int>(get(0x31).number);
      r.sides.push_back(side);
    } else if (t == 0xA8 || t == 0xA9 || t == 0x4F) {  // Text, TextPath, BeginFontHeader
      side.text = true;
    }
  });
}

// PostScript: the page device each page's section leaves, and whether the
// page shows text.
void ReadPostScript(const std::string& job, size_t start, SettingsJob& r, int duplex) {
  const std::string ps = UnwrapPostScriptJob(job.substr(0, job.find(kUel, start)));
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
    side.shown.clear();
  };
  for (std::sregex_iterator it(ps.begin(), ps.end(), words), e; it != e; ++it) {
    const std::smatch& m = *it;
    const std::string all = m[0].str();
    if (all == "\n%%Page:") {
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
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
          side.shown.push_back(static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16)));
      } else if (m[12].matched) {
        side.shown += m[12].str();
      }
    }
  }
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
  const int duplex = duplexLine == "ON" ? (binding == "SHORTEDGE" ? 1 : 2) : 0;
  if (language == "pcl5e") ReadPcl5e(bytes, start, r, duplex);
  else if (language == "pclxl") ReadPclXl(bytes, start, r, duplex);
  else ReadPostScript(bytes, start, r, duplex);
  if (r.sides.empty() && r.problem.empty()) r.problem = "the job has no side";
  return r;
}

}  // namespace qvtest
