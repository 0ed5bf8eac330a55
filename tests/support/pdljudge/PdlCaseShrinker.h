// Shrinks a failing case of the in-process print judge to the smallest one
// that still fails the same way: it drops documents, pages, a page's n-up
// placement and items, then takes away what an item asks for beyond its
// shape (its clip, fill rule, raster operation, dashes and their offset,
// a curve's figures but one, caps and joins, an image's storage, part and
// prescaling, half of a text), keeping each change while the fault remains, until no change
// keeps it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/pdljudge/PdlCase.h"

namespace qvtest {

class PdlCaseShrinker {
 public:
  using StillFails = std::function<bool(const PdlCase&)>;

  // `stillFails` judges a smaller case; at most `mostTrials` are judged.
  PdlCaseShrinker(StillFails stillFails, int mostTrials) : stillFails_(std::move(stillFails)), left_(mostTrials) {}

  PdlCase Shrink(PdlCase c) {
    for (bool changed = true; changed && left_ > 0;) {
      changed = false;
      // Whole documents and pages first: they take the most with them.
      for (size_t d = c.documents.size(); d-- > 0 && c.documents.size() > 1;)
        changed |= Try(c, [&](PdlCase& t) { t.documents.erase(t.documents.begin() + static_cast<std::ptrdiff_t>(d)); });
      for (size_t d = 0; d < c.documents.size(); ++d)
        for (size_t p = c.documents[d].pages.size(); p-- > 0 && c.documents[d].pages.size() > 1;)
          changed |= Try(c, [&](PdlCase& t) {
            auto& pages = t.documents[d].pages;
            pages.erase(pages.begin() + static_cast<std::ptrdiff_t>(p));
          });
      // A page placed on an n-up sheet, placed upright, then not at all.
      for (size_t d = 0; d < c.documents.size(); ++d)
        for (size_t p = 0; p < c.documents[d].pages.size(); ++p) {
          changed |= Try(c, [&](PdlCase& t) { t.documents[d].pages[p].turn = 0; }, c.documents[d].pages[p].turn != 0);
          changed |= Try(c, [&](PdlCase& t) { t.documents[d].pages[p].nup = 0, t.documents[d].pages[p].cell = 0; },
                         c.documents[d].pages[p].nup != 0);
        }
      // Then items, last first (a fault often needs what came before).
      for (size_t d = 0; d < c.documents.size(); ++d)
        for (size_t p = 0; p < c.documents[d].pages.size(); ++p)
          for (size_t i = c.documents[d].pages[p].items.size(); i-- > 0;)
            changed |= Try(c, [&](PdlCase& t) {
              auto& items = t.documents[d].pages[p].items;
              items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
            });
      // Then what each item asks for beyond its shape.
      for (size_t d = 0; d < c.documents.size(); ++d) {
        changed |= Try(c, [&](PdlCase& t) { t.documents[d].pjl.clear(); }, !c.documents[d].pjl.empty());
        for (size_t s = c.documents[d].settings.size(); s-- > 0;)
          changed |= Try(c, [&](PdlCase& t) {
            auto& settings = t.documents[d].settings;
            settings.erase(settings.begin() + static_cast<std::ptrdiff_t>(s));
          });
        for (size_t p = 0; p < c.documents[d].pages.size(); ++p)
          for (size_t i = 0; i < c.documents[d].pages[p].items.size(); ++i) changed |= Simplify(c, d, p, i);
      }
    }
    return c;
  }

  int TrialsLeft() const { return left_; }

 private:
  bool Simplify(PdlCase& c, size_t d, size_t p, size_t i) {
    const auto item = [&](PdlCase& t) -> PdlItem& { return t.documents[d].pages[p].items[i]; };
    const PdlItem& now = item(c);
    bool changed = false;
    changed |= Try(c, [&](PdlCase& t) { item(t).clipped = false; }, now.clipped);
    changed |= Try(c, [&](PdlCase& t) { item(t).clipKind = PdlClipKind::kNone; }, item(c).clipKind != PdlClipKind::kNone);
    changed |= Try(c, [&](PdlCase& t) { item(t).holed = false; }, item(c).holed);
    changed |= Try(c, [&](PdlCase& t) { item(t).fillMode = -1; }, item(c).fillMode >= 0);
    changed |= Try(c, [&](PdlCase& t) { item(t).dashOffset = 0; }, item(c).dashOffset != 0);
    changed |= Try(c, [&](PdlCase& t) { item(t).sourceGiven = false; }, item(c).sourceGiven);
    changed |= Try(c, [&](PdlCase& t) { item(t).prescaled = false; }, item(c).prescaled);
    // An image's storage, one way at a time.
    for (bool PdlPixels::*flag : {&PdlPixels::bottomUp, &PdlPixels::mirror, &PdlPixels::rgb, &PdlPixels::rle,
                                  &PdlPixels::planes, &PdlPixels::masks})
      changed |= Try(c, [&](PdlCase& t) { item(t).pixels.*flag = false; }, item(c).pixels.*flag);
    changed |= Try(c, [&](PdlCase& t) { item(t).ropCode = -1, item(t).over = false; }, item(c).ropCode >= 0);
    changed |= Try(c, [&](PdlCase& t) { item(t).over = false; }, item(c).over);
    changed |= Try(c, [&](PdlCase& t) { item(t).dashes.clear(); }, !item(c).dashes.empty());
    // A curve's figures, the last first, while one is left.
    for (size_t f = item(c).figureStarts.size(); f-- > 0;)
      changed |= Try(c, [&](PdlCase& t) {
        PdlItem& curve = item(t);
        const size_t from = curve.figureStarts[f];
        const size_t to = f + 1 < curve.figureStarts.size() ? curve.figureStarts[f + 1] : curve.points.size();
        curve.points.erase(curve.points.begin() + static_cast<std::ptrdiff_t>(from),
                           curve.points.begin() + static_cast<std::ptrdiff_t>(to));
        curve.figureStarts.erase(curve.figureStarts.begin() + static_cast<std::ptrdiff_t>(f));
        for (size_t k = f; k < curve.figureStarts.size(); ++k) curve.figureStarts[k] -= to - from;
      });
    if (!item(c).figureStarts.empty())
      changed |= Try(c, [&](PdlCase& t) {
        // The first figure.
        PdlItem& curve = item(t);
        const size_t to = curve.figureStarts[0];
        curve.points.erase(curve.points.begin(), curve.points.begin() + static_cast<std::ptrdiff_t>(to));
        curve.figureStarts.erase(curve.figureStarts.begin());
        for (size_t& k : curve.figureStarts) k -= to;
      });
    changed |= Try(c, [&](PdlCase& t) { item(t).cap = -1; }, item(c).cap >= 0);
    changed |= Try(c, [&](PdlCase& t) { item(t).join = -1; }, item(c).join >= 0);
    // A text loses its second half, then its first, while the fault stays.
    for (bool again = true; again && item(c).kind == PdlItemKind::kText;) {
      const std::u16string text = PdlCase::Utf16(item(c).utf8);
      again = text.size() > 1 && (Try(c, [&](PdlCase& t) { item(t).utf8 = PdlCase::Utf8(text.substr(0, text.size() / 2)); }) ||
                                  Try(c, [&](PdlCase& t) { item(t).utf8 = PdlCase::Utf8(text.substr(text.size() / 2)); }));
      changed |= again;
    }
    return changed;
  }

  // Makes the change on a copy and keeps it when the copy still fails.
  template <typename Change>
  bool Try(PdlCase& c, Change change, bool worth = true) {
    if (!worth || left_ <= 0) return false;
    PdlCase smaller = c;
    change(smaller);
    --left_;
    if (!stillFails_(smaller)) return false;
    c = std::move(smaller);
    return true;
  }

  StillFails stillFails_;
  int left_;
};

}  // namespace qvtest
