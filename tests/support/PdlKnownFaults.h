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
#include <string>
#include <vector>

#include "support/JobDriver.h"
#include "support/PdlCase.h"
#include "support/PdlCaseDrawing.h"
#include "support/PdlCaseJudge.h"

namespace qvtest {

struct PdlKnownFault {
  const char* name;
  const char* says;  // what the user sees
  // Whether a finding of the judge (on the case, with all the verdict's
  // findings at hand) is this fault.
  bool (*explains)(const PdlCase& c, const PdlVerdict& verdict, const PdlFault& fault);
};

namespace pdlknown {

inline const PdlItem* ItemOf(const PdlCase& c, const PdlFault& f) {
  if (f.item < 0 || f.document >= c.documents.size() || f.page >= c.documents[f.document].pages.size()) return nullptr;
  const std::vector<PdlItem>& items = c.documents[f.document].pages[f.page].items;
  return static_cast<size_t>(f.item) < items.size() ? &items[static_cast<size_t>(f.item)] : nullptr;
}
inline bool KindIs(const PdlFault& f, std::initializer_list<const char*> kinds) {
  return std::any_of(kinds.begin(), kinds.end(), [&](const char* k) { return f.kind == k; });
}
inline bool HasTile(const PdlItem& item) {
  return item.pen.kind == PdlPaint::Kind::kTile || item.brush.kind == PdlPaint::Kind::kTile;
}
inline bool BlackAndWhite(const PdlBits& bits) {
  const auto bw = [](uint32_t c) { return c == 0x000000 || c == 0xFFFFFF; };
  return bw(bits.colour0) && bw(bits.colour1);
}
// Whether the item's drawing or its colours are changed by a raster
// operation other than the one a page starts with.
inline bool UnderRop(const PdlItem& item) {
  return item.ropCode >= 0 && item.ropCode != PdlCaseDrawing::kPlainRop && (item.ropCode & 0xFF) != 0xFC;
}
// A message of the language's interpreter for the fault's document
// holding `text`.
inline bool DocumentSaid(const PdlVerdict& v, const PdlFault& f, const char* text) {
  return std::any_of(v.faults.begin(), v.faults.end(), [&](const PdlFault& m) {
    return m.language == f.language && m.document == f.document && m.kind == "message" &&
           m.text.find(text) != std::string::npos;
  });
}
// The colour of the brush in force when the item is drawn: the last brush
// an earlier item of its page gave (a text gives its colour as its
// brush); -1 when none did or it was not a colour.
inline long BrushBefore(const PdlCase& c, const PdlFault& f) {
  long brush = -1;
  const std::vector<PdlItem>& items = c.documents[f.document].pages[f.page].items;
  for (int i = 0; i < f.item; ++i) {
    const PdlItem& item = items[static_cast<size_t>(i)];
    if (item.over) brush = 0x000000;
    if (item.kind == PdlItemKind::kText) brush = item.colour;
    else if (item.kind != PdlItemKind::kImage)
      brush = item.brush.kind == PdlPaint::Kind::kColour ? static_cast<long>(item.brush.colour) : -1;
  }
  // An item's black ground is drawn just before it.
  if (static_cast<size_t>(f.item) < items.size() && items[static_cast<size_t>(f.item)].over) brush = 0x000000;
  return brush;
}

}  // namespace pdlknown

inline const std::vector<PdlKnownFault>& PdlKnownFaults() {
  using namespace pdlknown;
  // None today: each mended fault keeps its rows, unmarked.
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

// The findings no known fault explains. A language blamed for ink that
// differs from the other languages' is not blamed when it agrees with every
// language whose print of the same item (or page) no known fault explains:
// the difference is theirs.
inline std::vector<PdlFault> UnexplainedFaults(const PdlCase& c, const PdlVerdict& v) {
  std::vector<PdlFault> out;
  for (const PdlFault& f : v.faults) {
    if (KnownFaultOf(c, v, f) != nullptr) continue;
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
