// MSearchIndex: the feature ids below one composite, each with the object
// that the composite's depth-first FindById answers for it, so that a query
// of the model (GSettingQuery) costs a hash probe instead of a walk of the
// tree, and a query of an id that is absent costs no more than one that is
// found.
//
// The index answers exactly what FindById answers. The composites whose
// FindById walks their children in order (the model composite and the
// container of attributes; no class overrides their FindById) are read
// through, and a container of attributes passes on only attributes; an
// object whose FindById is the leaf's finds nothing below itself; any other
// object (one with a search of its own) is asked itself, at its place in
// the depth-first order, when nothing before that place answers.
//
// Kept right: each composite that indexes its tree has a watch, a counter
// of changes, and building the index marks every object it reads with that
// watch. A change of a marked object's feature id, or of the children of a
// marked composite, moves the object's watch on; an object that two
// watches read (a subtree that two indexes cover) is marked shared and
// moves every watch on. An index is used only while its watch and the
// shared count stand where they stood when it was built; otherwise the
// composite walks and, after a few walks, indexes its tree afresh. So the
// settings that an operation makes, indexes and edits leave the index of
// the printer's configuration current. Objects that no index read pay a
// test of their mark on a change.
//
// Watches are a fixed set of counters handed out in turn; one handed out
// again may still mark objects of a tree that was indexed long before,
// whose changes then make the new index out of date too, which costs a walk
// and never a wrong answer.
//
// A composite builds its index once it has been searched a few times while
// its index was out of date. Concurrent readers of a tree are safe: an index
// is built under a lock and published whole, and one that a newer index
// replaced is kept until its composite goes (at most kMostReplaced of them;
// a composite whose index went stale that often walks from then on).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/GCountedPtrVector.h"

class MPersistentObject;
class MSearchIndex;

// The index a composite keeps of the tree below it. The composite makes it
// with its own child list; a copy of a composite starts without an index.
class MSearchIndexHolder {
 public:
  // children: the composite's list; attributesOnly: the composite's search
  // answers only attributes (the container of attributes).
  MSearchIndexHolder(const GCountedPtrVector& children, bool attributesOnly)
      : children_(children), attributesOnly_(attributesOnly) {}
  MSearchIndexHolder(const MSearchIndexHolder&) = delete;
  MSearchIndexHolder& operator=(const MSearchIndexHolder&) = delete;
  ~MSearchIndexHolder();

  // The composite's child list, which its FindById walks.
  const GCountedPtrVector& Children() const { return children_; }

 private:
  friend class MSearchIndex;
  // The index when one was built, with the ones it replaced behind it.
  const MSearchIndex* Rebuild(MPersistentObject* root);

  const GCountedPtrVector& children_;
  const bool attributesOnly_;
  uint16_t watch_ = 0;  // given with the first index
  std::atomic<const MSearchIndex*> index_{nullptr};
  // Walks since the last build; kNever once the composite walks for good.
  std::atomic<uint32_t> walks_{0};
};

class MSearchIndex {
 public:
  // Walks of one composite, while it has no current index, before it builds
  // one.
  static constexpr uint32_t kWalksBeforeIndex = 4;
  // The most objects an index reads; a larger tree is walked.
  static constexpr uint32_t kMostObjects = 1u << 16;
  // The most indexes a composite replaces before it walks for good.
  static constexpr uint32_t kMostReplaced = 32;
  // The watches: 1 to kWatches - 1 are handed out; kSharedWatch marks an
  // object that more than one watch read.
  static constexpr uint16_t kWatches = 4096;
  static constexpr uint16_t kSharedWatch = 0xFFFF;

  // What root->FindById(id) answers (null for a null root), through the
  // root's current index when it has one.
  static MPersistentObject* Find(MPersistentObject* root, int32_t id);

  // A new index of the tree below root as it is now, marking what it reads
  // with root's watch; null when root keeps no index or its tree holds more
  // than kMostObjects objects.
  static std::unique_ptr<MSearchIndex> Build(MPersistentObject* root);
  // What FindById from the indexed composite answers for id (meaningful
  // while the index is current).
  MPersistentObject* Lookup(int32_t id) const;
  // No object that the index read changed since it was built.
  bool IsCurrent() const;
  // The number of objects read (each place in the tree counts).
  uint32_t ObjectCount() const { return objects_; }

  // Moves the watch on (every watch, for kSharedWatch).
  static void NoteChange(uint16_t watch);

  ~MSearchIndex();

 private:
  friend class MSearchIndexHolder;
  MSearchIndex() = default;

  // One feature id: the first object with it in depth-first order, and its
  // place in that order (1 for the first object below the root).
  struct Slot {
    int32_t id;
    uint32_t place;
    MPersistentObject* object;
  };
  // An object with a search of its own, at its place; attributesOnly when
  // a container of attributes lies above it.
  struct OwnSearch {
    uint32_t place;
    bool attributesOnly;
    MPersistentObject* object;
  };

  // Build, under the build lock.
  static std::unique_ptr<MSearchIndex> BuildLocked(MPersistentObject* root);
  // Marks the object with the watch, or as shared when another watch
  // marked it before.
  static void Mark(MPersistentObject* object, uint16_t watch);
  // Records the object under id unless an earlier place has the id.
  void Enter(int32_t id, uint32_t place, MPersistentObject* object);
  const Slot* Probe(int32_t id) const;
  void Grow();

  uint16_t watch_ = 0;
  uint32_t watchCount_ = 0;
  uint32_t sharedCount_ = 0;
  uint32_t objects_ = 0;
  size_t used_ = 0;
  std::vector<Slot> slots_;  // open addressing, a power of two long
  std::vector<OwnSearch> ownSearches_;
  // The index this one replaced, kept for readers that may still use it.
  std::unique_ptr<const MSearchIndex> replaced_;
  uint32_t replacedCount_ = 0;
};
