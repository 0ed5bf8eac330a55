// A PCL 5e job as the judges read its glyphs: its TrueType soft fonts
// without their hinting. The PCL interpreter fits the outlines of PCL 5e
// TrueType soft fonts to its pixel grid with the fonts' own instructions,
// and not those of PCL XL's, which carry the same instructions (nor does
// the PostScript interpreter fit Type 42 fonts): DejaVu's instructions move
// a stem or a bar by a point and more at large sizes ("l" of DejaVu Sans
// Mono at 36 points and 300 dpi starts 1.4 points before its outline), which
// says nothing of where the generator put the glyph. The job returned has
// each TrueType soft font's header without its "cvt ", "fpgm" and "prep"
// tables and each TrueType character without its glyph's instructions;
// every other byte is the job's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace qvtest {

namespace unhinted {

inline uint32_t Get16(const std::string& s, size_t at) {
  return at + 2 <= s.size() ? (static_cast<uint8_t>(s[at]) << 8) | static_cast<uint8_t>(s[at + 1]) : 0;
}
inline uint32_t Get32(const std::string& s, size_t at) { return (Get16(s, at) << 16) | Get16(s, at + 2); }
inline void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v >> 8));
  s.push_back(static_cast<char>(v));
}
inline void Put32(std::string& s, uint32_t v) {
  Put16(s, v >> 16);
  Put16(s, v & 0xFFFF);
}
// The byte that makes the bytes from `from` on sum to 0 modulo 256.
inline char Checksum(const std::string& s, size_t from) {
  uint32_t sum = 0;
  for (size_t i = from; i < s.size(); ++i) sum += static_cast<uint8_t>(s[i]);
  return static_cast<char>((256 - sum % 256) % 256);
}

// A "GT" segment's sfnt block without the hinting tables; the block as it
// is when it cannot be read.
inline std::string WithoutHintingTables(const std::string& gt) {
  if (gt.size() < 12) return gt;
  const uint32_t count = Get16(gt, 4);
  if (12 + 16ull * count > gt.size()) return gt;
  struct Table {
    std::string tag, bytes;
    uint32_t checksum;
    bool hasBytes;
  };
  std::vector<Table> kept;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = 12 + 16 * static_cast<size_t>(i);
    const std::string tag = gt.substr(entry, 4);
    const uint32_t offset = Get32(gt, entry + 8), length = Get32(gt, entry + 12);
    if (offset != 0 && static_cast<uint64_t>(offset) + length > gt.size()) return gt;
    if (tag == "cvt " || tag == "fpgm" || tag == "prep") continue;
    kept.push_back({tag, offset != 0 ? gt.substr(offset, length) : std::string(), Get32(gt, entry + 4), offset != 0});
  }
  std::string out = gt.substr(0, 4);
  const auto n = static_cast<uint32_t>(kept.size());
  uint32_t power = 1, log = 0;
  while (power * 2 <= n) power *= 2, ++log;
  Put16(out, n);
  Put16(out, 16 * power);
  Put16(out, log);
  Put16(out, 16 * n - 16 * power);
  std::string data;
  const size_t first = 12 + 16 * static_cast<size_t>(n);
  for (const Table& t : kept) {
    out += t.tag;
    Put32(out, t.checksum);
    Put32(out, t.hasBytes ? static_cast<uint32_t>(first + data.size()) : 0);
    Put32(out, static_cast<uint32_t>(t.bytes.size()));
    data += t.bytes;
    while (data.size() % 4 != 0) data.push_back('\0');
  }
  return out + data;
}

// A TrueType soft font's header (format 15 or 16) with its GT segment
// without the hinting tables; any other header as it is.
inline std::string HeaderWithoutHinting(const std::string& h) {
  if (h.size() < 72 || (h[2] != 15 && h[2] != 16)) return h;
  const bool wide = h[2] == 16;
  const size_t descriptor = Get16(h, 0);
  if (descriptor < 64 || descriptor > h.size()) return h;
  std::string out = h.substr(0, descriptor);
  size_t at = descriptor;
  bool ended = false;
  while (!ended) {
    const size_t head = wide ? 6 : 4;
    if (at + head > h.size()) return h;
    const std::string tag = h.substr(at, 2);
    const uint32_t size = wide ? Get32(h, at + 2) : Get16(h, at + 2);
    if (at + head + size > h.size()) return h;
    std::string bytes = h.substr(at + head, size);
    if (tag == "GT") bytes = WithoutHintingTables(bytes);
    ended = tag == "\xFF\xFF";
    out += tag;
    if (wide)
      Put32(out, static_cast<uint32_t>(bytes.size()));
    else if (bytes.size() <= 0xFFFF)
      Put16(out, static_cast<uint32_t>(bytes.size()));
    else
      return h;
    out += bytes;
    at += head + size;
  }
  // The reserved byte and the checksum over the bytes from 64 on.
  out.push_back('\0');
  out.push_back(Checksum(out, 64));
  return out;
}

// A glyph's data from the glyf table without its instructions.
inline std::string GlyphWithoutInstructions(const std::string& g) {
  if (g.size() < 10) return g;
  const auto contours = static_cast<int16_t>(Get16(g, 0));
  if (contours >= 0) {
    const size_t at = 10 + 2 * static_cast<size_t>(contours);
    if (at + 2 > g.size()) return g;
    const uint32_t length = Get16(g, at);
    if (at + 2 + length > g.size()) return g;
    std::string out = g.substr(0, at);
    Put16(out, 0);
    return out + g.substr(at + 2 + length);
  }
  // A composite: each component's flags without "instructions follow",
  // and none after the last.
  std::string out = g;
  size_t at = 10;
  for (;;) {
    if (at + 4 > out.size()) return g;
    const uint32_t flags = Get16(out, at);
    const uint32_t cleared = flags & ~0x100u;
    out[at] = static_cast<char>(cleared >> 8);
    out[at + 1] = static_cast<char>(cleared);
    at += 4 + ((flags & 0x1) != 0 ? 4 : 2);
    if ((flags & 0x8) != 0) at += 2;
    else if ((flags & 0x40) != 0) at += 4;
    else if ((flags & 0x80) != 0) at += 8;
    if (at > out.size()) return g;
    if ((flags & 0x20) == 0) break;
  }
  return out.substr(0, at);
}

// A TrueType character (format 15, class 15) without its glyph's
// instructions; any other character as it is.
inline std::string CharacterWithoutInstructions(const std::string& c) {
  if (c.size() < 10 || c[0] != 15 || c[1] != 0 || c[2] != 2 || c[3] != 15) return c;
  const uint32_t size = Get16(c, 4);
  if (size < 4 || 4 + size + 2 != c.size()) return c;
  const std::string glyph = GlyphWithoutInstructions(c.substr(8, size - 4));
  std::string out = c.substr(0, 4);
  Put16(out, static_cast<uint32_t>(glyph.size() + 4));
  out += c.substr(6, 2);
  out += glyph;
  out.push_back('\0');
  out.push_back(Checksum(out, 4));
  return out;
}

}  // namespace unhinted

// The job with its TrueType soft fonts' hinting left out (see above).
inline std::string PclJobWithoutHinting(const std::string& job) {
  using namespace unhinted;
  std::string out;
  out.reserve(job.size());
  size_t i = 0;
  while (i < job.size()) {
    if (job[i] != '\x1B' || i + 2 >= job.size()) {
      out.push_back(job[i++]);
      continue;
    }
    const char family = job[i + 1];
    if (family < 0x21 || family > 0x2F) {
      out.append(job, i, 2);
      i += 2;
      continue;
    }
    // A parameterised escape: its group, then values each ending in a
    // parameter letter (upper case ends the escape). A value ending in
    // "W" (or "&p...X", transparent data) is followed by that many bytes.
    size_t at = i + 2;
    const char group = at < job.size() && job[at] >= 0x60 && job[at] <= 0x7E ? job[at++] : '\0';
    bool done = false;
    while (!done && at < job.size()) {
      const size_t start = at;
      while (at < job.size() && (job[at] == '+' || job[at] == '-' || job[at] == '.' || (job[at] >= '0' && job[at] <= '9')))
        ++at;
      if (at >= job.size()) break;
      const char letter = job[at++];
      const bool last = letter >= 0x40 && letter <= 0x5E;
      const bool lower = letter >= 0x60 && letter <= 0x7E;
      if (!last && !lower) break;
      done = last;
      const char upper = static_cast<char>(lower ? letter - 0x20 : letter);
      if (upper == 'W' || (family == '&' && group == 'p' && upper == 'X')) {
        const long count = std::strtol(job.substr(start, at - 1 - start).c_str(), nullptr, 10);
        if (count <= 0 || at + static_cast<size_t>(count) > job.size()) continue;
        const std::string data = job.substr(at, static_cast<size_t>(count));
        std::string kept = data;
        if (family == ')' && group == 's' && upper == 'W') kept = HeaderWithoutHinting(data);
        if (family == '(' && group == 's' && upper == 'W') kept = CharacterWithoutInstructions(data);
        if (kept.size() != data.size()) {
          // The escape written again up to its byte count, with the new one.
          out.append(job, i, start - i);
          out += std::to_string(kept.size());
          out.push_back(letter);
        } else {
          out.append(job, i, at - i);
        }
        out += kept;
        at += static_cast<size_t>(count);
        i = at;
        continue;
      }
    }
    out.append(job, i, at - i);
    i = at;
  }
  return out;
}

}  // namespace qvtest
