#include "model/MSearchIndex.h"

#include <limits>
#include <mutex>

#include "model/MPersistentObject.h"

namespace {

// The changes counted by each watch, and those of objects that more than
// one watch read.
std::atomic<uint32_t> g_watchCounts[MSearchIndex::kWatches];
std::atomic<uint32_t> g_sharedCount{0};
// The watch handed out last.
uint16_t g_lastWatch = 0;

// Builds one index at a time; readers never take it.
std::mutex& BuildLock() {
  static std::mutex* lock = new std::mutex;  // used until the process ends
  return *lock;
}

constexpr uint32_t kNever = std::numeric_limits<uint32_t>::max();

uint32_t HashOf(int32_t id) { return static_cast<uint32_t>(id) * 0x9E3779B1u; }

// One level of the depth-first walk: a composite's children, the next one
// to read, and whether a container of attributes lies at or above it.
struct Level {
  const GCountedPtrVector* children;
  size_t next;
  bool attributesOnly;
};

}  // namespace

// ---- The watches ----

void MSearchIndex::NoteChange(uint16_t watch) {
  if (watch == kSharedWatch) {
    g_sharedCount.fetch_add(1, std::memory_order_acq_rel);
  } else if (watch < kWatches) {
    g_watchCounts[watch].fetch_add(1, std::memory_order_acq_rel);
  }
}

// The root's change of a watch (model/MPersistentObject.h), defined beside
// the watches so that the root's source does not include the index.
void MPersistentObject::NoteSearchedTreeChanged(uint16_t watch) { MSearchIndex::NoteChange(watch); }

bool MSearchIndex::IsCurrent() const {
  return g_watchCounts[watch_].load(std::memory_order_acquire) == watchCount_ &&
         g_sharedCount.load(std::memory_order_acquire) == sharedCount_;
}

// ---- Building ----

MSearchIndex::~MSearchIndex() = default;

std::unique_ptr<MSearchIndex> MSearchIndex::Build(MPersistentObject* root) {
  std::lock_guard<std::mutex> lock(BuildLock());
  return BuildLocked(root);
}

std::unique_ptr<MSearchIndex> MSearchIndex::BuildLocked(MPersistentObject* root) {
  MSearchIndexHolder* holder = root != nullptr ? root->SearchIndexHolder() : nullptr;
  if (holder == nullptr) return nullptr;
  // Builds run under the build lock, so the watches are handed out and
  // marked by one thread at a time.
  if (holder->watch_ == 0) {
    g_lastWatch = static_cast<uint16_t>(g_lastWatch % (kWatches - 1) + 1);
    holder->watch_ = g_lastWatch;
  }
  const uint16_t watch = holder->watch_;
  std::unique_ptr<MSearchIndex> index(new MSearchIndex);
  index->watch_ = watch;
  index->watchCount_ = g_watchCounts[watch].load(std::memory_order_acquire);
  index->sharedCount_ = g_sharedCount.load(std::memory_order_acquire);
  // Room for the ids of the tree the composite had last time, or for a
  // small tree.
  const MSearchIndex* last = holder->index_.load(std::memory_order_acquire);
  size_t slots = 128;
  while (last != nullptr && slots < last->used_ * 2 + 2) slots *= 2;
  index->slots_.resize(slots);
  // The root is marked too: a change of its own children makes the index
  // out of date.
  Mark(root, watch);
  std::vector<Level> levels{{&holder->children_, 0, holder->attributesOnly_}};
  uint32_t place = 0;
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next >= level.children->Count()) {
      levels.pop_back();
      continue;
    }
    MPersistentObject* child = level.children->Data()[level.next++].Pointee();
    if (child == nullptr) continue;
    if (++place > kMostObjects) return nullptr;
    Mark(child, watch);
    const bool attributesOnly = level.attributesOnly;
    // The parent tests the child's own id first; a container of attributes
    // passes on only attributes.
    if (!attributesOnly || child->AsAttribute() != nullptr) index->Enter(child->FeatureId(), place, child);
    if (MSearchIndexHolder* below = child->SearchIndexHolder()) {
      // Pushing may move the levels: level is not used after this.
      levels.push_back({&below->children_, 0, attributesOnly || below->attributesOnly_});
    } else if ((child->WalkTraits() & MWalkTraits::kFindsOnlyItself) == 0) {
      index->ownSearches_.push_back({place, attributesOnly, child});
    }
  }
  index->objects_ = place;
  return index;
}

void MSearchIndex::Mark(MPersistentObject* object, uint16_t watch) {
  const uint16_t marked = object->SearchWatch();
  if (marked == watch || marked == kSharedWatch) return;
  object->SetSearchWatch(marked == 0 ? watch : kSharedWatch);
}

void MSearchIndex::Enter(int32_t id, uint32_t place, MPersistentObject* object) {
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  const size_t mask = slots_.size() - 1;
  for (size_t i = HashOf(id) & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.object == nullptr) {
      slot = {id, place, object};
      ++used_;
      return;
    }
    // The first place in depth-first order keeps the id.
    if (slot.id == id) return;
  }
}

void MSearchIndex::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  used_ = 0;
  for (const Slot& slot : old)
    if (slot.object != nullptr) Enter(slot.id, slot.place, slot.object);
}

// ---- Looking up ----

const MSearchIndex::Slot* MSearchIndex::Probe(int32_t id) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = HashOf(id) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.object == nullptr) return nullptr;
    if (slot.id == id) return &slot;
  }
}

MPersistentObject* MSearchIndex::Lookup(int32_t id) const {
  const Slot* slot = Probe(id);
  const uint32_t place = slot != nullptr ? slot->place : kNever;
  // An object with a search of its own answers, before any later place,
  // for what lies below it.
  for (const OwnSearch& own : ownSearches_) {
    if (own.place >= place) break;
    MPersistentObject* found = own.object->FindById(id);
    if (found != nullptr && (!own.attributesOnly || found->AsAttribute() != nullptr)) return found;
  }
  return slot != nullptr ? slot->object : nullptr;
}

MPersistentObject* MSearchIndex::Find(MPersistentObject* root, int32_t id) {
  if (root == nullptr) return nullptr;
  MSearchIndexHolder* holder = root->SearchIndexHolder();
  if (holder == nullptr) return root->FindById(id);
  const MSearchIndex* index = holder->index_.load(std::memory_order_acquire);
  if (index != nullptr && index->IsCurrent()) return index->Lookup(id);
  const uint32_t walks = holder->walks_.load(std::memory_order_relaxed);
  if (walks != kNever) {
    if (walks + 1 >= kWalksBeforeIndex) {
      if (const MSearchIndex* built = holder->Rebuild(root)) return built->Lookup(id);
    } else {
      holder->walks_.store(walks + 1, std::memory_order_relaxed);
    }
  }
  return root->FindById(id);
}

// ---- The holder ----

MSearchIndexHolder::~MSearchIndexHolder() { delete index_.load(std::memory_order_acquire); }

const MSearchIndex* MSearchIndexHolder::Rebuild(MPersistentObject* root) {
  std::lock_guard<std::mutex> lock(BuildLock());
  const MSearchIndex* current = index_.load(std::memory_order_acquire);
  // Another reader built it meanwhile.
  if (current != nullptr && current->IsCurrent()) return current;
  walks_.store(0, std::memory_order_relaxed);
  const uint32_t replaced = current != nullptr ? current->replacedCount_ + 1 : 0;
  std::unique_ptr<MSearchIndex> built;
  if (replaced <= MSearchIndex::kMostReplaced) built = MSearchIndex::BuildLocked(root);
  if (built == nullptr) {
    // Too large, or out of date too often: the composite walks from now on.
    walks_.store(kNever, std::memory_order_relaxed);
    return nullptr;
  }
  built->replaced_.reset(current);
  built->replacedCount_ = replaced;
  const MSearchIndex* published = built.release();
  index_.store(published, std::memory_order_release);
  return published;
}
