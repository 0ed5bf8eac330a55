/*
 * Collects filled rectangles drawn with no pen and a plain paint, merges overlapping ones by their
 * raster operations, and draws the result later as one batch. Filter swallows each collectable
 * rectangle, returning a null command, after Collectable, MakeRectangleNode and AddRectangle have
 * turned it into an entry of entries_. InsertRectangle and MergeWithNode cut the new rectangle and
 * the entries it overlaps into pieces, wherever a merge applies. Any other command, a full list or
 * a rectangle that cannot be merged makes Flush rebuild the entries as rectangle commands in one
 * composite, with the incoming command placed after them when it was not listed itself. A document
 * start empties the list.
 */
#include "printpath/filters/GReducingFilter.h"

#include <algorithm>
#include <utility>

#include "graphics/GBrush.h"
#include "graphics/GClip.h"
#include "graphics/GColor.h"
#include "graphics/GFillMode.h"
#include "graphics/GPaint.h"
#include "graphics/GPen.h"
#include "graphics/GRasterOperationCodes.h"
#include "graphics/GRect.h"
#include "graphics/GShapeGraphic.h"
#include "model/GCommandComposite.h"
#include "model/GGraphicBundle.h"
#include "model/GSettingQuery.h"
#include "model/MStoredMembers.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GNoCommand.h"

namespace {

// The paint class the filter leaves alone (a paint that is not one plain
// colour).
constexpr RWClassID kReducingUncollectedPaint = 153;

// The brush's colour as red + green * 256 + blue * 65536; false when the
// brush does not paint one plain colour.
bool ReducingColourOf(const GCountedPtr& brushHeld, uint32_t* out) {
  // brushHeld may hold something other than a brush; the cast then gives null and the function
  // answers false.
  auto* brush = dynamic_cast<GBrush*>(brushHeld.Pointee());
  GPaint* paint = brush != nullptr ? brush->GetPaint() : nullptr;
  if (paint == nullptr || paint->ClassId() != GColorPaintClassId) return false;
  GColor* colour = static_cast<GColorPaint*>(paint)->GetColor();
  if (colour == nullptr) return false;
  GRGBColor rgb;
  if (colour->GetRGBColor(&rgb) == nullptr) return false;
  *out = rgb.GetRed() + rgb.GetGreen() * 256u + rgb.GetBlue() * 65536u;
  return true;
}

// Orders each pair of edges so left <= right and top <= bottom; every entry is stored this way,
// which SplitOutside and the overlap tests depend on.
void ReducingNormalise(GReducingRectangle& r) {
  if (r.right < r.left) std::swap(r.left, r.right);
  if (r.bottom < r.top) std::swap(r.top, r.bottom);
}

// Clamps to the 16-bit range GRect is built from: 40000 becomes 32767 and -40000 becomes -32768.
int16_t ReducingShort(int32_t value) { return static_cast<int16_t>(std::clamp<int32_t>(value, -32768, 32767)); }

// Sorts each pair of corners before clamping, so (10, 5, 2, 8) yields the rectangle 2, 5, 10, 8.
GRect ReducingOrderedRect(int32_t l, int32_t t, int32_t r, int32_t b) {
  return GRect(ReducingShort(std::min(l, r)), ReducingShort(std::min(t, b)), ReducingShort(std::max(l, r)),
               ReducingShort(std::max(t, b)));
}

}  // namespace

GReducingFilter::GReducingFilter(const int32_t* id) : GPeripheral(id) {}
GReducingFilter::GReducingFilter(const GReducingFilter& other) : GPeripheral(other) {}
// Entries belong to one job's pass: a copy starts with an empty list, and assignment empties this
// one after taking the peripheral part.
GReducingFilter& GReducingFilter::operator=(const GReducingFilter& other) {
  if (this != &other) {
    GPeripheral::operator=(other);
    entries_.clear();
  }
  return *this;
}
GReducingFilter::~GReducingFilter() = default;

QV_PERSISTENT_KIND_DEFINE(GReducingFilter, GPeripheral, GReducingFilterClassId)

template <typename Archive>
void GReducingFilter::Members(Archive& archive) {
  // Only the class version is stored besides the peripheral part; entries are never stored, and a
  // read drops any held.
  archive.AnyVersion(ClassVersion());
  if constexpr (Archive::kReading) entries_.clear();
}

RW_STORED_MEMBERS_DEFINE(GReducingFilter, GPeripheral)

RWCollectable* GReducingFilterCreate() { return new GReducingFilter; }

// Entries play no part: the same class and matching peripheral parts are enough.
int GReducingFilter::Matches(const MPersistentObject* other) const {
  return other != nullptr && other->ClassId() == ClassId() && GPeripheral::Matches(other);
}

bool GReducingFilter::RectanglesOverlap(int32_t al, int32_t at, int32_t ar, int32_t ab, int32_t bl, int32_t bt,
                                        int32_t br, int32_t bb) {
  // Rectangles count as overlapping only when they share more than one unit on each axis: a =
  // 0..10 and b = 9..20 give 9 < 10 - 1 false, so they do not overlap, and touching rectangles
  // never do.
  return al < br - 1 && bl < ar - 1 && at < bb - 1 && bt < ab - 1;
}

bool GReducingFilter::Collectable(GCommand* command) {
  if (command->ClassId() != GRectangleGraphicClassId) return false;
  auto* bundle = dynamic_cast<GGraphicBundle*>(command->GetSettings());
  if (bundle == nullptr) return false;
  // The rebuilt rectangle carries only the drawing attributes: one that
  // carries more (a placement on the sheet) is left as it is.
  bool plain = true;
  GSettingQuery::ForEachChild(bundle, [&plain](MPersistentObject* member) {
    const int32_t id = member != nullptr ? member->FeatureId() : 0;
    plain = id == GGraphicBundle::kBrushId || id == GGraphicBundle::kPenId || id == GGraphicBundle::kLineCapId ||
            id == GGraphicBundle::kLineJoinId || id == GGraphicBundle::kClipId || id == GGraphicBundle::kFillModeId ||
            id == GGraphicBundle::kRasterOperationId;
    return plain;
  });
  if (!plain) return false;
  GAttribute* pen = bundle->GetPen();
  // Only rectangles with no outline are taken, so every entry stands for a filled area alone.
  if (pen == nullptr || pen->ClassId() != GNoPenClassId) return false;
  auto* brush = dynamic_cast<GBrush*>(bundle->GetBrush());
  GPaint* paint = brush != nullptr ? brush->GetPaint() : nullptr;
  // A brush with no paint, or with the paint class kept out, leaves the rectangle to the printer.
  if (paint == nullptr || paint->ClassId() == kReducingUncollectedPaint) return false;
  GAttribute* clip = bundle->GetClip();
  // No clip, or a clip to the page, needs no cutting, so the rectangle is collected.
  if (clip == nullptr || clip->ClassId() == GClipToPageClassId) return true;
  if (clip->ClassId() != GClipToSingleRectangleClassId) return false;
  // A rectangle clip is resolved by cutting the rectangle to it: only a
  // clip that keeps the inside, and that the rectangle overlaps, can be
  // resolved that way. An outside clip, or a rectangle lying outside its
  // clip, is left to the printer.
  auto* single = static_cast<GClipToSingleRectangle*>(clip);
  if (single->GetClipRegion() != kClipInside) return false;
  const GRect c = single->GetRectangle();
  const GRect r = static_cast<GRectangleGraphic*>(command)->GetBounds();
  // The rectangle's corners are ordered first, since its bounds may run right to left or bottom to
  // top.
  return RectanglesOverlap(std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                           std::max(r.top, r.bottom), c.left, c.top, c.right, c.bottom);
}

bool GReducingFilter::MakeRectangleNode(GCommand* rectangle, GReducingRectangle& node) {
  auto* bundle = dynamic_cast<GGraphicBundle*>(rectangle->GetSettings());
  auto* operation = bundle != nullptr ? dynamic_cast<GRasterOperation*>(bundle->GetRasterOperation()) : nullptr;
  // Without a raster operation or a brush nothing can be rebuilt; Filter then passes the rectangle
  // on through its flush path.
  if (operation == nullptr || bundle->GetBrush() == nullptr) return false;
  node = GReducingRectangle();
  const uint16_t code = operation->GetCode();
  // Folds bits 4-5 and 0-1 of the code into a number from 1 to 16 for MergeVerdict: 0xF0 gives
  // (0x30 >> 2) | 0 = 12, plus 1 = 13, the value it treats as kCopy.
  node.binaryCode = static_cast<int16_t>((((code & 0x30) >> 2) | (code & 3)) + 1);
  node.rasterCode = static_cast<int16_t>(code);
  node.rasterKind = operation->GetKind();
  const GRect r = static_cast<GRectangleGraphic*>(rectangle)->GetBounds();
  node.left = r.left;
  node.top = r.top;
  node.right = r.right;
  node.bottom = r.bottom;
  // Only a single-rectangle clip is recorded; otherwise the node keeps its default clip fields.
  if (auto* clip = dynamic_cast<GClipToSingleRectangle*>(bundle->GetClip())) {
    const GRect c = clip->GetRectangle();
    node.clipKind = 0;
    node.clipLeft = c.left;
    node.clipTop = c.top;
    node.clipRight = c.right;
    node.clipBottom = c.bottom;
    node.clipRegion = clip->GetClipRegion();
    node.clipRule = clip->GetClipRule();
  }
  // The attributes are taken out of the bundle into the node; the pieces cut from the node share
  // them, which is why BuildRectangleCommand clones them.
  node.brush = GCountedPtr(bundle->DetachBrush());
  node.pen = GCountedPtr(bundle->DetachPen());
  node.fillMode = GCountedPtr(bundle->DetachFillMode());
  node.lineJoin = GCountedPtr(bundle->DetachLineJoin());
  return true;
}

// Answers 0, no merge, unless both brushes paint one plain colour.
int GReducingFilter::MergeVerdict(const GReducingRectangle& piece, const GReducingRectangle& listed) {
  uint32_t pieceColour = 0, listedColour = 0;
  if (!ReducingColourOf(piece.brush, &pieceColour) || !ReducingColourOf(listed.brush, &listedColour)) return 0;
  constexpr int16_t kCopy = 13, kXor = 7;
  // A copy paints over whatever lies beneath, so the new piece hides the listed entry in the
  // overlap.
  if (piece.binaryCode == kCopy) return kMerges | kHides;
  // Two XORs of one colour give back what lay beneath, so the overlap drops out of both.
  if (piece.binaryCode == kXor && listed.binaryCode == kXor && pieceColour == listedColour) return kMerges | kCancels;
  // XOR onto a copy of colour 0 leaves the piece's own colour, so the overlap can be drawn as a
  // copy.
  if (piece.binaryCode == kXor && listed.binaryCode == kCopy && listedColour == 0) return kMerges | kBecomesCopy;
  return 0;
}

// Tiles a minus its inner part i into up to four strips: a = 0,0,10,10 and i = 2,2,5,5 give
// {0,2,2,10}, {5,2,10,10}, {0,0,10,2} and {2,5,5,10}.
std::vector<std::vector<int32_t>> GReducingFilter::SplitOutside(const GReducingRectangle& a,
                                                                const GReducingRectangle& i) {
  std::vector<std::vector<int32_t>> out;
  if (i.left > a.left) out.push_back({a.left, i.top, i.left, a.bottom});
  if (a.right > i.right) out.push_back({i.right, i.top, a.right, a.bottom});
  if (i.top > a.top) out.push_back({a.left, a.top, a.right, i.top});
  if (a.bottom > i.bottom) out.push_back({i.left, i.bottom, i.right, a.bottom});
  return out;
}

void GReducingFilter::AppendNode(GReducingRectangle node) {
  ReducingNormalise(node);
  entries_.push_back(std::move(node));
}

bool GReducingFilter::AddRectangle(GReducingRectangle node) {
  // The clip is resolved by cutting the rectangle to it (a clip to the page
  // has no rectangle and cuts nothing).
  if (node.clipKind == 0 && RectanglesOverlap(node.left, node.top, node.right, node.bottom, node.clipLeft,
                                              node.clipTop, node.clipRight, node.clipBottom)) {
    // Worked: rectangle 0,0,100,100 with clip 50,20,200,80 becomes 50,20,100,80; the clip stays on
    // the node and goes back onto the rebuilt command.
    node.left = std::max(node.left, node.clipLeft);
    node.top = std::max(node.top, node.clipTop);
    node.right = std::min(node.right, node.clipRight);
    node.bottom = std::min(node.bottom, node.clipBottom);
  }
  if (entries_.empty()) {
    AppendNode(std::move(node));
    return true;
  }
  return InsertRectangle(std::move(node));
}

bool GReducingFilter::InsertRectangle(GReducingRectangle node) {
  ReducingNormalise(node);
  // pending holds the parts of the new rectangle not yet settled; each entry turns them into
  // fresh, which becomes pending for the next entry.
  std::vector<GReducingRectangle> pending;
  pending.push_back(std::move(node));
  bool failed = false;
  // end() is read on each turn, so entries appended during the pass, such as cut strips and
  // settled overlaps, are visited by the same loop.
  for (auto listed = entries_.begin(); listed != entries_.end() && !failed;) {
    std::vector<GReducingRectangle> fresh;
    bool removed = false;
    auto next = std::next(listed);
    for (size_t p = 0; p < pending.size(); ++p) {
      GReducingRectangle& piece = pending[p];
      // Once the listed entry is erased its iterator is gone, so the remaining pieces pass on
      // untouched.
      if (removed || !RectanglesOverlap(listed->left, listed->top, listed->right, listed->bottom, piece.left,
                                        piece.top, piece.right, piece.bottom)) {
        fresh.push_back(std::move(piece));
        continue;
      }
      // MergeWithNode takes its piece by value and returns false before changing anything, so
      // pending[p] is still whole here.
      if (!MergeWithNode(listed, piece, fresh, &removed, &next)) {
        // No merge: what is pending is listed as it is, and the run ends.
        for (GReducingRectangle& kept : fresh) AppendNode(std::move(kept));
        for (size_t rest = p; rest < pending.size(); ++rest) AppendNode(std::move(pending[rest]));
        fresh.clear();
        failed = true;
        break;
      }
    }
    pending = std::move(fresh);
    // next was set to the entry after the erased one, so no entry is skipped.
    listed = removed ? next : std::next(listed);
  }
  for (GReducingRectangle& piece : pending) AppendNode(std::move(piece));
  // false tells the caller the list now holds a rectangle that overlaps an entry it could not
  // merge with.
  return !failed;
}

bool GReducingFilter::MergeWithNode(std::list<GReducingRectangle>::iterator listed, GReducingRectangle piece,
                                    std::vector<GReducingRectangle>& fresh, bool* removed,
                                    std::list<GReducingRectangle>::iterator* next) {
  const int verdict = MergeVerdict(piece, *listed);
  if (verdict == 0) return false;
  GReducingRectangle overlap = piece;
  overlap.left = std::max(piece.left, listed->left);
  overlap.top = std::max(piece.top, listed->top);
  overlap.right = std::min(piece.right, listed->right);
  overlap.bottom = std::min(piece.bottom, listed->bottom);
  const auto applyVerdict = [verdict](GReducingRectangle& r) {
    // Only a verdict that makes the overlap a copy changes the codes: the binary code becomes 13
    // and the raster code's low byte becomes the pattern copy, keeping its high byte.
    if ((verdict & (kBecomesCopy | 8)) != 0) {
      r.binaryCode = 13;
      r.rasterCode =
          static_cast<int16_t>((static_cast<uint16_t>(r.rasterCode) & 0xFF00) | GRasterOperationCodes::kPatternCopy);
    }
  };
  const auto listedOutside = SplitOutside(*listed, overlap);
  const auto pieceOutside = SplitOutside(piece, overlap);
  // The piece: within the listed entry it is settled here; else a copy
  // goes on whole to the next entries, or its overlap is settled and the
  // rest goes on.
  if (pieceOutside.empty()) {
    // A cancelled overlap is not listed at all, so two XORs of one colour draw nothing there.
    if ((verdict & kCancels) == 0) {
      applyVerdict(piece);
      AppendNode(piece);
    }
  } else if ((verdict & kHides) != 0) {
    // A copy keeps its whole extent and goes on to be cut against later entries, while the listed
    // entry gives up the overlap below.
    fresh.push_back(piece);
  } else {
    if ((verdict & kCancels) == 0) {
      applyVerdict(overlap);
      AppendNode(overlap);
    }
    for (const auto& r : pieceOutside) {
      GReducingRectangle part = piece;
      part.left = r[0];
      part.top = r[1];
      part.right = r[2];
      part.bottom = r[3];
      fresh.push_back(std::move(part));
    }
  }
  // The listed entry keeps what lies outside the overlap.
  if (listedOutside.empty()) {
    *next = entries_.erase(listed);
    *removed = true;
    return true;
  }
  // The first outside strip takes the listed entry's place in the list; the others are appended.
  const GReducingRectangle original = *listed;
  for (size_t i = 0; i < listedOutside.size(); ++i) {
    GReducingRectangle part = original;
    part.left = listedOutside[i][0];
    part.top = listedOutside[i][1];
    part.right = listedOutside[i][2];
    part.bottom = listedOutside[i][3];
    if (i == 0) *listed = std::move(part);
    else AppendNode(std::move(part));
  }
  return true;
}

GCommand* GReducingFilter::BuildRectangleCommand(const GReducingRectangle& entry) {
  auto* bundle = new GGraphicBundle;
  // clipKind 1 gives a clip to the page; any other value rebuilds the single-rectangle clip,
  // ordered and clamped.
  if (entry.clipKind == 1) {
    bundle->SetClip(new GClipToPage(&GGraphicBundle::kClipId));
  } else {
    bundle->SetClip(new GClipToSingleRectangle(
        ReducingOrderedRect(entry.clipLeft, entry.clipTop, entry.clipRight, entry.clipBottom), entry.clipRegion,
        entry.clipRule, &GGraphicBundle::kClipId));
  }
  // Pieces of one rectangle share its attributes: each command gets a copy.
  const auto copy = [](const GCountedPtr& held) {
    return held.Pointee() != nullptr ? static_cast<GAttribute*>(held.Pointee()->Clone()) : nullptr;
  };
  if (GAttribute* pen = copy(entry.pen)) bundle->SetPen(pen);
  if (GAttribute* brush = copy(entry.brush)) bundle->SetBrush(brush);
  if (GAttribute* fill = copy(entry.fillMode)) bundle->SetFillMode(fill);
  if (GAttribute* join = copy(entry.lineJoin)) bundle->SetLineJoin(join);
  const int32_t none = 0;
  // The raster operation is rebuilt from the stored code and kind, carrying any change a merge
  // made.
  bundle->SetRasterOperation(new GRasterOperation(static_cast<uint16_t>(entry.rasterCode), entry.rasterKind, &none));
  return new GRectangleGraphic(ReducingOrderedRect(entry.left, entry.top, entry.right, entry.bottom), bundle, &none);
}

// Null on an empty list; otherwise one composite holding a rebuilt rectangle per entry in list
// order, with the list emptied.
GCommand* GReducingFilter::Flush() {
  if (entries_.empty()) return nullptr;
  auto* composite = new GCommandComposite;
  for (const GReducingRectangle& entry : entries_) composite->AddChild(BuildRectangleCommand(entry));
  entries_.clear();
  return composite;
}

GCountedPtr GReducingFilter::Filter(GCommand* command) {
  GCountedPtr held(command);
  if (command == nullptr) return held;
  if (command->ClassId() == GDocumentStartClassId) {
    Activate();
    entries_.clear();
    return held;
  }
  // The list is capped at kMostEntries; a rectangle past the cap takes the flush path and is drawn
  // after the list.
  if (Collectable(command) && static_cast<int>(entries_.size()) < kMostEntries) {
    GReducingRectangle node;
    if (MakeRectangleNode(command, node)) {
      // The collected rectangle is replaced by a null command and is drawn when the list is
      // flushed.
      if (AddRectangle(std::move(node))) return GCountedPtr(new GNoCommand);
      // The rectangle is in the list already: the list goes down in its
      // place.
      return GCountedPtr(Flush());
    }
  }
  // Any other command flushes the list first, so the collected rectangles come before it; the
  // command becomes the composite's last child after PinResources.
  GCommand* composite = Flush();
  if (composite == nullptr) return held;
  GCountedPtr result(composite);
  command->PinResources();
  composite->AddChild(command);
  return result;
}
