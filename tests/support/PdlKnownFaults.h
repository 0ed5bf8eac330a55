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
  static const std::vector<PdlKnownFault> kFaults = {
      {"pclxl-composite-glyphs",
       "PCL XL places composite accented letters (and the Greek and Cyrillic letters the fonts build from Latin ones) "
       "left of where PCL 5e and PostScript put them: the font goes down without hhea and hmtx",
       [](const PdlCase& c, const PdlVerdict&, const PdlFault& f) {
         const PdlItem* item = ItemOf(c, f);
         return f.language == PdlLanguage::kPclXl && item != nullptr && item->kind == PdlItemKind::kText &&
                KindIs(f, {"glyph", "ink"});
       }},
      {"pcl5e-second-pattern",
       "PCL 5e fills a second pattern brush or pen of a page with the first pattern (the fill type 22 is not sent "
       "again, and its pattern number glues onto the instruction before)",
       [](const PdlCase& c, const PdlVerdict&, const PdlFault& f) {
         const PdlItem* item = ItemOf(c, f);
         if (f.language != PdlLanguage::kPcl5e || item == nullptr || !HasTile(*item) ||
             !KindIs(f, {"gray", "ink", "missing"}))
           return false;
         const std::vector<PdlItem>& items = c.documents[f.document].pages[f.page].items;
         return std::any_of(items.begin(), items.begin() + f.item, [](const PdlItem& i) { return HasTile(i); });
       }},
      {"pcl5e-two-colour-palettes",
       "PCL 5e prints a 1-bit image or pattern tile whose palette is not black and white in other grays than its "
       "colours give (the darker entry becomes ink)",
       [](const PdlCase& c, const PdlVerdict&, const PdlFault& f) {
         const PdlItem* item = ItemOf(c, f);
         if (f.language != PdlLanguage::kPcl5e || item == nullptr || !KindIs(f, {"gray", "ink", "missing"}))
           return false;
         if (item->kind == PdlItemKind::kImage) return !BlackAndWhite(item->image);
         return (item->pen.kind == PdlPaint::Kind::kTile && !BlackAndWhite(item->pen.tile)) ||
                (item->brush.kind == PdlPaint::Kind::kTile && !BlackAndWhite(item->brush.tile));
       }},
      {"postscript-negative-patterns",
       "PostScript paints 1-bit pattern brushes and pens as negatives that ignore the palette (the 1 bits black over "
       "a white cell)",
       [](const PdlCase& c, const PdlVerdict&, const PdlFault& f) {
         const PdlItem* item = ItemOf(c, f);
         return f.language == PdlLanguage::kPostScript && item != nullptr && HasTile(*item) &&
                KindIs(f, {"gray", "ink", "missing"});
       }},
      {"postscript-refused-type42-selected",
       "PostScript selects a Type 42 font it refused to define (a face whose glyph offsets are damaged, download "
       "choice 0): the job names /F000000 and Ghostscript prints the text in Courier",
       [](const PdlCase& c, const PdlVerdict&, const PdlFault& f) {
         const PdlItem* item = ItemOf(c, f);
         if (f.language != PdlLanguage::kPostScript || item == nullptr || item->kind != PdlItemKind::kText ||
             item->damage.empty())
           return false;
         const auto& settings = c.documents[f.document].settings;
         return std::any_of(settings.begin(), settings.end(), [](const auto& s) {
           return s.first == GFeatureIds::kTrueTypeDownloadChoice && s.second == 0;
         });
       }},
      {"postscript-type42-string-too-long",
       "a face whose glyph offsets run backwards, with download choice 0: PostScript asks for a glyph data string "
       "longer than PostScript allows, and the job stops with /limitcheck",
       [](const PdlCase& c, const PdlVerdict& v, const PdlFault& f) {
         if (f.language != PdlLanguage::kPostScript || f.document >= c.documents.size() ||
             !DocumentSaid(v, f, "limitcheck"))
           return false;
         for (const PdlPage& page : c.documents[f.document].pages)
           for (const PdlItem& item : page.items)
             if (item.kind == PdlItemKind::kText && item.damage == "loca") return true;
         return false;
       }},
      {"settings-of-the-document-before",
       "a document leaves out a setting the one before set and gets it all the same: the PJL extension lines in "
       "every language; in PostScript the error handler, the negative's CMYKInkSet and settransfer, the mirror's "
       "concat and the portrait PageSize of a landscape page",
       [](const PdlCase& c, const PdlVerdict&, const PdlFault& f) {
         bool pjl = false, psFrame = false, psPage = false;
         for (size_t d = 0; d < f.document && d < c.documents.size(); ++d) {
           pjl = pjl || !c.documents[d].pjl.empty();
           for (const auto& [id, value] : c.documents[d].settings) {
             if (value == 0 || id == GFeatureIds::kTrueTypeDownloadChoice) continue;
             psFrame = true;
             psPage = psPage || id == GFeatureIds::kPsNegative || id == GFeatureIds::kPsMirror ||
                      id == GFeatureIds::kPsKeepPortrait;
           }
         }
         if (f.kind == "alone" && (pjl || (psFrame && f.language == PdlLanguage::kPostScript))) return true;
         return psPage && f.language == PdlLanguage::kPostScript;
       }},
      {"postscript-placed-with-a-line",
       "PostScript places an image or a text with the procset's Q, a line once a move under a null pen has set MOVE "
       "to 0: after a clip rectangle the job stops with /nocurrentpoint; else the line stays in the path and the "
       "next shape strokes or fills it, a band or a wedge from where the pen was to the image or text",
       [](const PdlCase& c, const PdlVerdict& v, const PdlFault& f) {
         if (f.language != PdlLanguage::kPostScript) return false;
         if (DocumentSaid(v, f, "nocurrentpoint")) return true;
         if (!KindIs(f, {"stray", "ink", "glyph", "gray", "missing", "dash"}) || f.document >= c.documents.size() ||
             f.page >= c.documents[f.document].pages.size())
           return false;
         // An image or a text placed under a null pen (the move before it
         // left MOVE at 0), and a shape after it that paints the path.
         bool nullPen = false, lineLeft = false;
         for (const PdlItem& item : c.documents[f.document].pages[f.page].items) {
           // An item's black ground is a filled rectangle without a pen.
           if (item.over) {
             if (lineLeft) return true;
             nullPen = true;
           }
           if (item.kind == PdlItemKind::kImage || item.kind == PdlItemKind::kText) {
             lineLeft = lineLeft || nullPen;
           } else {
             if (lineLeft && (item.pen.kind != PdlPaint::Kind::kNone || item.brush.kind != PdlPaint::Kind::kNone))
               return true;
             nullPen = item.pen.kind == PdlPaint::Kind::kNone;
           }
         }
         return false;
       }},
      {"postscript-join-none",
       "a PostScript job stops with /rangecheck in setlinejoin when a pen has the join \"none\" (style 3), which "
       "the generator passes to setlinejoin unchanged",
       [](const PdlCase& c, const PdlVerdict&, const PdlFault& f) {
         if (f.language != PdlLanguage::kPostScript || f.document >= c.documents.size()) return false;
         for (const PdlPage& page : c.documents[f.document].pages)
           for (const PdlItem& item : page.items)
             if (item.join == 3 && item.pen.kind != PdlPaint::Kind::kNone) return true;
         return false;
       }},
      {"pclxl-image-takes-the-brush",
       "PCL XL draws a 1-bit image through the raster operation in force (252, source or brush) with the brush an "
       "earlier graphic left: the image's dark pixels print in that brush's gray",
       [](const PdlCase& c, const PdlVerdict&, const PdlFault& f) {
         const PdlItem* item = ItemOf(c, f);
         return f.language == PdlLanguage::kPclXl && item != nullptr && item->kind == PdlItemKind::kImage &&
                KindIs(f, {"gray", "ink", "missing"}) && BrushBefore(c, f) != 0x000000;
       }},
      {"pcl5e-raster-operations",
       "PCL 5e without the printer's raster-operation capability (the sample printer has none) sends no raster "
       "operation: an image prints opaque whatever it asks, and a fill whose operation leaves out the pattern "
       "(0xAA, leave the page) prints black",
       [](const PdlCase& c, const PdlVerdict&, const PdlFault& f) {
         const PdlItem* item = ItemOf(c, f);
         return f.language == PdlLanguage::kPcl5e && item != nullptr && UnderRop(*item) &&
                KindIs(f, {"gray", "ink", "missing"});
       }},
      {"pcl5e-label-text",
       "PCL 5e prints a text cut by a clip, or turned, as GL/2 labels, and loses characters there (the first of "
       "each 256-code block, and a turned text's characters under a clip)",
       [](const PdlCase& c, const PdlVerdict&, const PdlFault& f) {
         const PdlItem* item = ItemOf(c, f);
         return f.language == PdlLanguage::kPcl5e && item != nullptr && item->kind == PdlItemKind::kText &&
                (item->clipped || item->angle != 0) && KindIs(f, {"glyph", "ink", "missing"});
       }},
      {"pcl5e-dash-length",
       "PCL 5e sends a dashed pen's pattern length in millimetres at 25 to the inch, so that its dashes run 1.6 % "
       "short and drift along a long outline",
       [](const PdlCase& c, const PdlVerdict&, const PdlFault& f) {
         const PdlItem* item = ItemOf(c, f);
         return f.language == PdlLanguage::kPcl5e && item != nullptr && !item->dashes.empty() && KindIs(f, {"ink", "dash"});
       }},
      {"pclxl-dashed-rectangle",
       "PCL XL starts a dashed rectangle's pattern down its left side (RectanglePath runs the other way round "
       "from PCL 5e's and PostScript's rectangles)",
       [](const PdlCase& c, const PdlVerdict&, const PdlFault& f) {
         const PdlItem* item = ItemOf(c, f);
         return f.language == PdlLanguage::kPclXl && item != nullptr && item->kind == PdlItemKind::kRect &&
                !item->dashes.empty() && KindIs(f, {"ink", "dash"});
       }},
      {"postscript-clipped-image",
       "PostScript prints a 1-bit image cut by a clip with its pixels out of place: the part left is stretched "
       "over the clip's width",
       [](const PdlCase& c, const PdlVerdict&, const PdlFault& f) {
         const PdlItem* item = ItemOf(c, f);
         return f.language == PdlLanguage::kPostScript && item != nullptr && item->kind == PdlItemKind::kImage &&
                item->clipped && KindIs(f, {"gray", "ink"});
       }},
      {"image-raster-operations",
       "a 1-bit image under a raster operation that uses it as a mask (0x22, 0x88, 0xB8, 0xBA, 0xE2), or under a "
       "transparent one, prints two ways: PostScript draws the mask operations as a stencil in the brush and any "
       "other image opaque, PCL XL combines the image's bits with the page and leaves its white pixels out when "
       "transparent",
       [](const PdlCase& c, const PdlVerdict&, const PdlFault& f) {
         const PdlItem* item = ItemOf(c, f);
         if ((f.language != PdlLanguage::kPclXl && f.language != PdlLanguage::kPostScript) || item == nullptr ||
             item->kind != PdlItemKind::kImage || item->ropCode < 0 || item->ropKind != 1 || !KindIs(f, {"ink", "gray"}))
           return false;
         const int code = item->ropCode & 0xFF;
         const bool mask = code == 0x22 || code == 0x88 || code == 0xB8 || code == 0xBA || code == 0xE2;
         return mask || (item->ropCode >= 0xA000 && item->ropCode <= 0xAFFF);
       }},
      {"postscript-raster-operation-across-pages",
       "PostScript keeps a page's last raster operation on the next page: after 0xAA (leave the page) ends a page, "
       "the next page drops its paths until an item gives another operation",
       [](const PdlCase& c, const PdlVerdict&, const PdlFault& f) {
         if (f.language != PdlLanguage::kPostScript || f.item < 0 || f.page == 0 ||
             !KindIs(f, {"ink", "gray", "missing", "dash"}))
           return false;
         const std::vector<PdlPage>& pages = c.documents[f.document].pages;
         const std::vector<PdlItem>& before = pages[f.page - 1].items;
         if (before.empty() || before.back().ropKind != 1 || (before.back().ropCode & 0xFF) != 0xAA) return false;
         for (int i = 0; i <= f.item; ++i)
           if (pages[f.page].items[static_cast<size_t>(i)].ropCode >= 0) return false;
         return true;
       }},
  };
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
