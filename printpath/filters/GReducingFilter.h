// GReducingFilter: collects runs of consecutive filled rectangles (no
// outline, a plain colour, drawn with a copy or an exclusive-or raster
// operation) and resolves their overlaps before they go down the chain: a
// new opaque rectangle hides what it covers of the earlier ones, two
// exclusive-or rectangles of one colour cancel where they overlap, and an
// exclusive-or rectangle over a black one becomes a copy where they
// overlap. The run leaves as one composite of rectangles that do not
// overlap, in front of the first command that cannot join it.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "model/GCountedPtr.h"
#include "model/GPeripheral.h"
#include "rw/RWMembers.h"

class GRectangleGraphic;

constexpr RWClassID GReducingFilterClassId = 1112;

// A collected rectangle, in device pixels, with the attributes it is drawn
// with; pieces cut from one rectangle share them.
struct GReducingRectangle {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  // 0: clipped to a single rectangle (clip*); 1: to the page, or no clip.
  int32_t clipKind = 1;
  int32_t clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
  int32_t clipRegion = 0, clipRule = 0;
  GCountedPtr brush;
  GCountedPtr pen;
  GCountedPtr lineJoin;
  GCountedPtr fillMode;
  // The binary raster code 1-16 (13 copy, 7 exclusive or), the raster
  // operation's own code and kind.
  int16_t binaryCode = 0;
  int16_t rasterCode = 0;
  int32_t rasterKind = 0;
};

class GReducingFilter : public GPeripheral {
 public:
  // The most entries a run merges into; the next rectangle flushes.
  static constexpr int kMostEntries = 1000;
  // Verdict bits of a merge.
  static constexpr int kMerges = 1;
  static constexpr int kCancels = 2;
  static constexpr int kBecomesCopy = 4;
  static constexpr int kHides = 16;

  explicit GReducingFilter(const int32_t* id = nullptr);
  // A copy has the peripheral part and an empty list.
  GReducingFilter(const GReducingFilter& other);
  GReducingFilter& operator=(const GReducingFilter& other);
  ~GReducingFilter() override;

  static RWClassID StaticClassId() { return GReducingFilterClassId; }
  static uint32_t ClassVersion() { return 1; }
  QV_PERSISTENT_KIND(GReducingFilter);
  // After the peripheral part: version 1. Reading it empties the list.
  RW_STORED_MEMBERS();
  int Matches(const MPersistentObject* other) const override;

  GCountedPtr Filter(GCommand* command) override;
  void MergeSettings(GState*) override {}
  int16_t ApplyChangedAttributes(int32_t) override { return 0; }
  int SupportsScaling() override { return 1; }
  GRealPair GetScale(GState*, GState*, int32_t, int32_t*) override { return GRealPair(1.0f, 1.0f); }
  int GetEffectFlags() override { return 0; }

  size_t GetRectangleCount() const { return entries_.size(); }

  // What a new piece P does with a listed entry L: kMerges with kHides (P
  // is a copy), kCancels (two exclusive-or of one colour), kBecomesCopy
  // (exclusive-or over black copy), or 0 (no merge).
  static int MergeVerdict(const GReducingRectangle& piece, const GReducingRectangle& listed);
  // Overlap by more than one pixel each way.
  static bool RectanglesOverlap(int32_t al, int32_t at, int32_t ar, int32_t ab, int32_t bl, int32_t bt, int32_t br,
                                int32_t bb);
  // Up to four rectangles (left, top, right, bottom) covering a outside
  // its inner part.
  static std::vector<std::vector<int32_t>> SplitOutside(const GReducingRectangle& a, const GReducingRectangle& inner);

 private:
  // The rectangle qualifies for the run.
  static bool Collectable(GCommand* command);
  // The node of a rectangle (brush, pen, line join and fill mode taken out
  // of its bundle); false without a raster operation or brush.
  static bool MakeRectangleNode(GCommand* rectangle, GReducingRectangle& node);
  // Into the list; false when a merge failed (the pieces are listed as they
  // are and the list must be flushed).
  bool AddRectangle(GReducingRectangle node);
  bool InsertRectangle(GReducingRectangle node);
  // Merges the piece with the listed entry; false when there is no merge.
  // removed: the entry left the list (its successor is in *next).
  bool MergeWithNode(std::list<GReducingRectangle>::iterator listed, GReducingRectangle piece,
                     std::vector<GReducingRectangle>& fresh, bool* removed,
                     std::list<GReducingRectangle>::iterator* next);
  void AppendNode(GReducingRectangle node);
  // The list as a composite of rectangle commands (null when empty).
  GCommand* Flush();
  static GCommand* BuildRectangleCommand(const GReducingRectangle& entry);

  std::list<GReducingRectangle> entries_;
};

RWCollectable* GReducingFilterCreate();
