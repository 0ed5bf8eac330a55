// The faults of the print path that the in-process print judge finds on
// today's code and that are still to be mended, each with what the user
// sees, the languages where it shows and how to tell it among the judge's
// findings. A generated case whose every finding is a known fault passes
// (the run counts what it met); a fixed row marked with a known fault must
// still show it in those languages, and a mark that no longer shows is
// reported so that it is taken off (and the fault taken out of this list
// once no row needs it).
#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/HostFaces.h"
#include "model/GFeatureIds.h"
#include "support/shared/JobDriver.h"
#include "support/pdljudge/PdlCase.h"
#include "support/pdljudge/PdlCaseDrawing.h"
#include "support/pdljudge/PdlCaseJudge.h"
#include "support/shared/TestFontReader.h"

namespace qvtest {

struct PdlKnownFault {
  const char* name;
  const char* says;  // what the user sees
  // Whether a finding of the judge (on the case, with all the verdict's
  // findings at hand) is this fault.
  bool (*explains)(const PdlCase& c, const PdlVerdict& verdict, const PdlFault& fault);
};

namespace pdlknown {

// Whether a glyph of a TrueType file has a contour without a point on the
// curve (a circle drawn by its control points alone); a composite glyph
// by its parts.
inline bool GlyphHasContourOffTheCurve(const std::vector<uint8_t>& file, uint16_t glyph, int depth = 0) {
  uint32_t head = 0, headLength = 0, loca = 0, locaLength = 0, glyf = 0, glyfLength = 0;
  if (depth > 4 || !FindSfntTable(file, SfntTag("head"), head, headLength) || headLength < 54 ||
      !FindSfntTable(file, SfntTag("loca"), loca, locaLength) || !FindSfntTable(file, SfntTag("glyf"), glyf, glyfLength))
    return false;
  const auto u16 = [&](size_t at) { return at + 2 <= file.size() ? static_cast<uint32_t>(file[at] << 8 | file[at + 1]) : 0u; };
  const bool longOffsets = u16(head + 50) != 0;
  const size_t step = longOffsets ? 4 : 2;
  if ((glyph + 1u) * step + step > locaLength) return false;
  const auto offset = [&](uint32_t i) {
    return longOffsets ? u16(loca + 4 * i) << 16 | u16(loca + 4 * i + 2) : u16(loca + 2 * i) * 2;
  };
  const uint32_t from = offset(glyph), to = offset(glyph + 1u);
  if (to <= from || to > glyfLength) return false;
  const size_t at = glyf + from, end = glyf + to;
  const auto contours = static_cast<int16_t>(u16(at));
  if (contours < 0) {
    // The parts: flags, glyph, two arguments and a scale.
    for (size_t p = at + 10; p + 4 <= end;) {
      const uint32_t flags = u16(p);
      if (GlyphHasContourOffTheCurve(file, static_cast<uint16_t>(u16(p + 2)), depth + 1)) return true;
      p += 4 + ((flags & 1) != 0 ? 4 : 2) + ((flags & 8) != 0 ? 2 : (flags & 0x40) != 0 ? 4 : (flags & 0x80) != 0 ? 8 : 0);
      if ((flags & 0x20) == 0) break;
    }
    return false;
  }
  std::vector<uint32_t> ends;
  for (int c = 0; c < contours; ++c) ends.push_back(u16(at + 10 + 2 * c));
  if (ends.empty()) return false;
  size_t p = at + 10 + 2 * contours;
  p += 2 + u16(p);  // the instructions
  // The points' flags (bit 0: on the curve), bit 3 repeating one.
  std::vector<uint8_t> flags;
  while (flags.size() <= ends.back() && p < end) {
    const uint8_t flag = file[p++];
    flags.push_back(flag);
    if ((flag & 8) != 0 && p < end)
      for (int r = file[p++]; r > 0 && flags.size() <= ends.back(); --r) flags.push_back(flag);
  }
  uint32_t first = 0;
  for (uint32_t last : ends) {
    bool on = false;
    for (uint32_t i = first; i <= last && i < flags.size(); ++i) on = on || (flags[i] & 1) != 0;
    if (!on && last >= first) return true;
    first = last + 1;
  }
  return false;
}

// Whether a text holds a character whose glyph in its face has a contour
// without a point on the curve.
inline bool TextHasContourOffTheCurve(const PdlItem& item) {
  static std::mutex lock;
  static std::map<std::pair<std::string, char16_t>, bool> known;
  const std::string path = qvhost::HostFontFile(item.font, item.bold, item.italic);
  std::unique_ptr<qvhost::HostFaceHandle> face(qvhost::MakeHostFace(item.font, 12, 600, 600, 0, 0, item.bold, item.italic));
  GTTFontReader* reader = face != nullptr ? face->HostFace()->Reader() : nullptr;
  if (reader == nullptr) return false;
  std::lock_guard<std::mutex> hold(lock);
  for (char16_t ch : PdlCase::Utf16(item.utf8)) {
    const auto key = std::make_pair(path, ch);
    auto found = known.find(key);
    if (found == known.end())
      found = known.emplace(key, GlyphHasContourOffTheCurve(ReadFontFile(path), reader->GetGlyphIndex(0, 0, ch, 16))).first;
    if (found->second) return true;
  }
  return false;
}

// Whether a line or curve has a segment whose points lie further apart
// than a signed 16-bit step reaches (32,767 dots), across or down.
inline bool HasSegmentBeyond16Bits(const PdlItem& item) {
  const auto apart = [](const GShortPoint* p, size_t n) {
    int left = p[0].x, right = p[0].x, top = p[0].y, bottom = p[0].y;
    for (size_t i = 1; i < n; ++i)
      left = std::min<int>(left, p[i].x), right = std::max<int>(right, p[i].x), top = std::min<int>(top, p[i].y),
      bottom = std::max<int>(bottom, p[i].y);
    return right - left > 32767 || bottom - top > 32767;
  };
  if (item.kind == PdlItemKind::kCurve) {
    for (size_t k = 0; k + 3 < item.points.size(); k += 3)
      if (apart(&item.points[k], 4)) return true;
    return false;
  }
  if (item.kind != PdlItemKind::kPolyline && item.kind != PdlItemKind::kPolygon) return false;
  for (size_t k = 0; k + 1 < item.points.size(); ++k)
    if (apart(&item.points[k], 2)) return true;
  return item.kind == PdlItemKind::kPolygon && item.points.size() > 1 &&
         apart(std::vector<GShortPoint>{item.points.back(), item.points.front()}.data(), 2);
}

}  // namespace pdlknown

// The item a finding names, or null.
inline const PdlItem* ItemOf(const PdlCase& c, const PdlFault& f) {
  if (f.item < 0 || f.document >= c.documents.size() || f.page >= c.documents[f.document].pages.size()) return nullptr;
  const std::vector<PdlItem>& items = c.documents[f.document].pages[f.page].items;
  return static_cast<size_t>(f.item) < items.size() ? &items[static_cast<size_t>(f.item)] : nullptr;
}

inline const std::vector<PdlKnownFault>& PdlKnownFaults() {
  using namespace pdlknown;
  // A fault found and not yet mended is marked here, with its own test of
  // the cases it explains (a fixed row marked with it), until its mend
  // lands.
  static const std::vector<PdlKnownFault> kFaults = {};
  return kFaults;
}

// The known fault that explains the finding, or null.
inline const PdlKnownFault* KnownFaultOf(const PdlCase& c, const PdlVerdict& v, const PdlFault& f) {
  for (const PdlKnownFault& known : PdlKnownFaults())
    if (known.explains(c, v, f)) return &known;
  return nullptr;
}

inline const PdlKnownFault* KnownFaultNamed(const std::string& name) {
  for (const PdlKnownFault& known : PdlKnownFaults())
    if (name == known.name) return &known;
  return nullptr;
}

// Whether the finding's item shares its area with another item of its page
// whose print in the same language a known fault explains: the item's ink
// cannot be told from that item's there.
inline bool BesideAKnownFault(const PdlCase& c, const PdlVerdict& v, const PdlFault& f) {
  if (f.item < 0 || f.kind != "ink" || f.document >= v.layouts.size() || f.page >= v.layouts[f.document].size())
    return false;
  const std::vector<PdlItemLayout>& layouts = v.layouts[f.document][f.page];
  if (static_cast<size_t>(f.item) >= layouts.size()) return false;
  const GRect mine = layouts[static_cast<size_t>(f.item)].extent;
  return std::any_of(v.faults.begin(), v.faults.end(), [&](const PdlFault& g) {
    return g.language == f.language && g.document == f.document && g.page == f.page && g.item >= 0 &&
           g.item != f.item && static_cast<size_t>(g.item) < layouts.size() &&
           !PdlEmpty(PdlIntersect(mine, layouts[static_cast<size_t>(g.item)].extent)) && KnownFaultOf(c, v, g) != nullptr;
  });
}

// The findings no known fault explains. A language blamed for ink that
// differs from the other languages' is not blamed when it agrees with every
// language whose print of the same item (or page) no known fault explains:
// the difference is theirs; nor where its item shares its area with one a
// known fault explains.
inline std::vector<PdlFault> UnexplainedFaults(const PdlCase& c, const PdlVerdict& v) {
  std::vector<PdlFault> out;
  for (const PdlFault& f : v.faults) {
    if (KnownFaultOf(c, v, f) != nullptr || BesideAKnownFault(c, v, f)) continue;
    if (f.kind == "ink" && f.shares[0] >= 0) {
      const auto known = [&](PdlLanguage other) {
        return std::any_of(v.faults.begin(), v.faults.end(), [&](const PdlFault& g) {
          return g.language == other && g.document == f.document && g.page == f.page && g.item == f.item &&
                 KnownFaultOf(c, v, g) != nullptr;
        });
      };
      bool differsFromAnUnknown = false;
      for (PdlLanguage other : kAllLanguages)
        if (other != f.language && !known(other) && f.AgreementWith(other) < PdlCaseJudge::kInkShare)
          differsFromAnUnknown = true;
      if (!differsFromAnUnknown) continue;
    }
    out.push_back(f);
  }
  return out;
}

}  // namespace qvtest
