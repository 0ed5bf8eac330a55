/*
 * Hash tables of collectable pointers: each element goes into the bucket that IndexOfHash picks
 * from its hash, and each bucket is a singly linked list made on first use and deleted by
 * RemoveAll or Resize. RWHashTable keeps duplicates. RWSet overrides Add and CountEqual so that an
 * element equal to one already held is not added again. RWIdentitySet buckets and finds elements
 * by object address, so equal but distinct objects are each held. Equality needs the same class
 * and count, then compares counts per distinct element inside an RWGraphQuestion step, and the
 * iterator walks buckets in index order, lowering the table's count on each removal.
 */
#include "rw/RWHashTable.h"

#include <new>

#include "rw/RWGraphQuestion.h"

// ---- RWHashTable ----

RWHashTable::RWHashTable(uint32_t n) : buckets_(n == 0 ? 2 : n, nullptr) {}

// Makes as many buckets as other has, so each copied element keeps its bucket index; count_ is
// built only from the buckets actually copied.
RWHashTable::RWHashTable(const RWHashTable& other)
    : RWObjectCollection(), buckets_(other.buckets_.Count(), nullptr) {
  CopyBuckets(other);
}

RWHashTable::~RWHashTable() { RemoveAll(); }

// Copies each bucket into the same index, so the caller must first size buckets_ to other's bucket
// count and fill it with null, as both callers do.
void RWHashTable::CopyBuckets(const RWHashTable& other) {
  for (uint32_t i = 0; i < other.BucketCount(); ++i) {
    const RWSlistCollectables* bucket = other.BucketAt(i);
    if (bucket == nullptr) continue;
    RWSlistCollectables* copy = new (std::nothrow) RWSlistCollectables(*bucket);
    // A bucket that cannot be made stays null; its elements are not held.
    if (copy == nullptr) continue;
    buckets_[i] = copy;
    count_ += copy->Count();
  }
}

// Every bucket is dropped before other is read, so assigning a table to itself must return early
// or it would empty the table it copies from.
void RWHashTable::Assign(const RWHashTable& other) {
  if (this == &other) return;
  RemoveAll();
  buckets_.ResizeZeroed(other.buckets_.Count());
  buckets_.Fill(nullptr);
  // Buckets are copied as they are only between tables of one class; otherwise each element goes
  // in through this class's own Add, whose rules apply: assigning a table that holds a twice into
  // a set leaves a single a.
  if (other.ClassId() == ClassId()) {
    CopyBuckets(other);
    return;
  }
  for (uint32_t i = 0; i < other.BucketCount(); ++i) {
    const RWSlistCollectables* bucket = other.BucketAt(i);
    if (bucket == nullptr) continue;
    const RWIntrusiveSlist& links = bucket->List().Links();
    for (const RWSlistLink* p = links.First(); p != links.Tail(); p = p->next)
      Add(static_cast<const RWPointerSlistNode*>(p)->element);
  }
}

RW_COLLECTABLE_KIND_DEFINE_MADE_WITH(RWHashTable, RWDefaultBucketCount)

const RWHashTable* RWHashTable::ComparableTable(const RWCollectable* other) const {
  // Tables can be equal only when they are of the same class and hold the same number of elements;
  // the dynamic_cast also answers null for an object whose class id matches but which is not a
  // table.
  if (other == nullptr || other->ClassId() != ClassId()) return nullptr;
  const RWHashTable* table = dynamic_cast<const RWHashTable*>(other);
  if (table == nullptr || table->Count() != Count()) return nullptr;
  return table;
}

// With the counts already equal, checks that for each distinct element d, other holds at least as
// many elements equal to d; {a, a, b} against {a, b, b} fails at d = a, where other counts 1 and
// this counts 2.
bool RWHashTable::HoldsNoMoreThan(const RWHashTable& other) const {
  if (&other == this) return true;
  // Comparing tables compares their elements, which may be collections in
  // turn: past the question's bounds a table equals only itself.
  if (RWGraphQuestion::Exhausted()) return false;
  const RWGraphQuestion step(count_);
  // DistinctCopy hands over a set made with new; the unique_ptr frees it on every return path.
  std::unique_ptr<RWSet> distinct(DistinctCopy());
  for (uint32_t i = 0; i < distinct->BucketCount(); ++i) {
    const RWSlistCollectables* bucket = distinct->BucketAt(i);
    if (bucket == nullptr) continue;
    const RWIntrusiveSlist& links = bucket->List().Links();
    for (const RWSlistLink* p = links.First(); p != links.Tail(); p = p->next) {
      const RWCollectable* d = static_cast<const RWPointerSlistNode*>(p)->element;
      if (other.CountEqual(d) < CountEqual(d)) return false;
    }
  }
  return true;
}

// Membership is asked through other's FindEqual, so other's class decides what matches: the
// object's address for an identity set, IsEqual for the others.
bool RWHashTable::EachElementIsIn(const RWHashTable& other) const {
  for (uint32_t i = 0; i < BucketCount(); ++i) {
    const RWSlistCollectables* bucket = BucketAt(i);
    if (bucket == nullptr) continue;
    const RWIntrusiveSlist& links = bucket->List().Links();
    for (const RWSlistLink* p = links.First(); p != links.Tail(); p = p->next)
      if (other.FindEqual(static_cast<const RWPointerSlistNode*>(p)->element) == nullptr) return false;
  }
  return true;
}

bool RWHashTable::IsEqual(const RWCollectable* other) const {
  const RWHashTable* table = ComparableTable(other);
  return table != nullptr && HoldsNoMoreThan(*table);
}

void RWHashTable::ApplyToEach(RWApplyCollectable function, void* userData) const {
  for (uint32_t i = 0; i < BucketCount(); ++i) {
    const RWSlistCollectables* bucket = BucketAt(i);
    if (bucket != nullptr) bucket->ApplyToEach(function, userData);
  }
}

// Deletes each bucket list and nulls its slot but keeps the bucket count; the destructor and
// RemoveAndDeleteAll end here.
void RWHashTable::RemoveAll() {
  for (uint32_t i = 0; i < BucketCount(); ++i) {
    delete BucketAt(i);
    buckets_[i] = nullptr;
  }
  count_ = 0;
}

RWCollectable* RWHashTable::FindEqual(const RWCollectable* x) const {
  if (x == nullptr) return nullptr;
  // Only the bucket picked by x's hash is searched, so an element counts as equal here only if its
  // hash lands in that same bucket.
  const RWSlistCollectables* bucket = BucketAt(IndexOfHash(x->Hash()));
  return bucket == nullptr ? nullptr : bucket->FindEqual(x);
}

// Answers x once stored and null when x is null or no bucket could be made; equal elements are
// kept side by side.
RWCollectable* RWHashTable::Add(RWCollectable* x) {
  if (x == nullptr) return nullptr;
  return AddToBucket(IndexOfHash(x->Hash()), x);
}

uint32_t RWHashTable::CountEqual(const RWCollectable* x) const {
  if (x == nullptr) return 0;
  const RWSlistCollectables* bucket = BucketAt(IndexOfHash(x->Hash()));
  return bucket == nullptr ? 0 : bucket->CountEqual(x);
}

// Removes and answers one element equal to x from x's bucket; count_ falls only when one was
// found.
RWCollectable* RWHashTable::RemoveEqual(const RWCollectable* x) {
  if (x == nullptr) return nullptr;
  RWSlistCollectables* bucket = BucketAt(IndexOfHash(x->Hash()));
  if (bucket == nullptr) return nullptr;
  RWCollectable* removed = bucket->RemoveEqual(x);
  if (removed != nullptr) --count_;
  return removed;
}

// With n zero the size follows the count: 16 buckets below 12 elements, otherwise half again as
// many, so 20 elements give 30 buckets.
void RWHashTable::Resize(uint32_t n) {
  if (n == 0) n = count_ < 12 ? 16 : count_ * 3 / 2;
  // Set the old buckets aside and start again from n null buckets.
  RWPointerVector old(buckets_);
  buckets_.ResizeZeroed(n);
  buckets_.Fill(nullptr);
  // count_ restarts at zero because AddToBucket counts every element again as the virtual Add puts
  // it back.
  count_ = 0;
  for (size_t i = 0; i < old.Count(); ++i) {
    RWSlistCollectables* bucket = static_cast<RWSlistCollectables*>(old[i]);
    if (bucket == nullptr) continue;
    const RWIntrusiveSlist& links = bucket->List().Links();
    for (const RWSlistLink* p = links.First(); p != links.Tail(); p = p->next)
      Add(static_cast<const RWPointerSlistNode*>(p)->element);
    // Each old bucket is freed only after all of its elements have been re-added to the new
    // buckets.
    delete bucket;
  }
}

RWCollectable* RWHashTable::AddToBucket(uint32_t index, RWCollectable* x) {
  // A refused index, a null x or a failed allocation all answer null; only a stored element is
  // answered and counted.
  if (buckets_.CheckIndex(index) == 0) return nullptr;
  if (x == nullptr) return nullptr;
  RWSlistCollectables* bucket = BucketAt(index);
  if (bucket == nullptr) {
    bucket = new (std::nothrow) RWSlistCollectables;
    // A bucket that cannot be made is left null and x is not stored.
    if (bucket == nullptr) return nullptr;
    buckets_[index] = bucket;
  }
  if (bucket->Append(x) == nullptr) return nullptr;
  ++count_;
  return x;
}

RWSet* RWHashTable::DistinctCopy() const {
  // Collapses elements that are equal under IsEqual into one; the caller owns the returned set and
  // must delete it.
  RWSet* set = new RWSet(count_ / 2);
  for (uint32_t i = 0; i < BucketCount(); ++i) {
    const RWSlistCollectables* bucket = BucketAt(i);
    if (bucket == nullptr) continue;
    const RWIntrusiveSlist& links = bucket->List().Links();
    for (const RWSlistLink* p = links.First(); p != links.Tail(); p = p->next)
      set->Add(static_cast<const RWPointerSlistNode*>(p)->element);
  }
  return set;
}

// ---- RWSet ----

RWSet::~RWSet() = default;

RW_COLLECTABLE_KIND_DEFINE_MADE_WITH(RWSet, RWDefaultBucketCount)

bool RWSet::IsEqual(const RWCollectable* other) const {
  const RWHashTable* table = ComparableTable(other);
  return table != nullptr && HoldsNoMoreThan(*table);
}

void RWSet::RemoveAndDeleteAll() {
  // No two elements are equal, so no object is held twice.
  for (uint32_t i = 0; i < BucketCount(); ++i) {
    const RWSlistCollectables* bucket = BucketAt(i);
    if (bucket == nullptr) continue;
    const RWIntrusiveSlist& links = bucket->List().Links();
    for (const RWSlistLink* p = links.First(); p != links.Tail(); p = p->next)
      delete static_cast<const RWPointerSlistNode*>(p)->element;
  }
  RemoveAll();
}

// When an equal element is already held, that element is answered and x is not stored, so a caller
// learns whether x went in by comparing the answer with x.
RWCollectable* RWSet::Add(RWCollectable* x) {
  if (x == nullptr) return nullptr;
  uint32_t index = IndexOfHash(x->Hash());
  const RWSlistCollectables* bucket = BucketAt(index);
  if (bucket != nullptr) {
    RWCollectable* present = bucket->FindEqual(x);
    if (present != nullptr) return present;
  }
  return AddToBucket(index, x);
}

uint32_t RWSet::CountEqual(const RWCollectable* x) const { return FindEqual(x) != nullptr ? 1 : 0; }

bool RWSet::IsSubsetOf(const RWSet& other) const { return EachElementIsIn(other); }

// The cheap count test runs first; a set with as many elements as other is never its proper
// subset.
bool RWSet::IsProperSubsetOf(const RWSet& other) const { return Count() < other.Count() && IsSubsetOf(other); }

void RWSet::IntersectWith(const RWSet& other) {
  if (other.IsEmpty()) {
    RemoveAll();
    return;
  }
  // Elements are removed through the iterator so that count_ falls with each removal.
  RWSetIterator it(*this);
  while (RWCollectable* element = it.Next())
    if (!other.Contains(element)) it.RemoveCurrent();
}

// The objects put into result come from the walked set, so when other is the smaller or the same
// size, result receives other's objects; result's own Add rules decide what it keeps.
void RWSet::IntersectionInto(const RWSet& other, RWObjectCollection& result) const {
  // Walk the smaller set and look each element up in the larger one.
  const RWSet& walked = Count() < other.Count() ? *this : other;
  const RWSet& probed = Count() < other.Count() ? other : *this;
  for (uint32_t i = 0; i < walked.BucketCount(); ++i) {
    const RWSlistCollectables* bucket = walked.BucketAt(i);
    if (bucket == nullptr) continue;
    const RWIntrusiveSlist& links = bucket->List().Links();
    for (const RWSlistLink* p = links.First(); p != links.Tail(); p = p->next) {
      RWCollectable* element = static_cast<const RWPointerSlistNode*>(p)->element;
      if (probed.Contains(element)) result.Add(element);
    }
  }
}

// ---- RWIdentitySet ----

RWIdentitySet::~RWIdentitySet() = default;

uint32_t RWIdentitySet::IdentityHash(const RWCollectable* x) {
  // Folds the address bits from bit 3 upward onto the low bits, so aligned addresses differ in
  // their low bits; address 0x1000 gives 0x1000 ^ 0x200 = 0x1200.
  uint32_t a = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(x));
  return a ^ (a >> 3);
}

RW_COLLECTABLE_KIND_DEFINE_MADE_WITH(RWIdentitySet, RWDefaultBucketCount)

bool RWIdentitySet::IsEqual(const RWCollectable* other) const {
  // The elements are distinct objects already. Collapsing them by IsEqual,
  // as for the other tables, would let one of two equal objects stand for
  // both and miss the other's absence from the other set.
  const RWHashTable* table = ComparableTable(other);
  return table != nullptr && EachElementIsIn(*table);
}

RWCollectable* RWIdentitySet::FindEqual(const RWCollectable* x) const {
  if (x == nullptr) return nullptr;
  const RWSlistCollectables* bucket = BucketAt(IndexOfHash(IdentityHash(x)));
  // FindReference matches the very object x, not an element that IsEqual calls equal.
  return bucket == nullptr ? nullptr : bucket->List().FindReference(x);
}

RWCollectable* RWIdentitySet::Add(RWCollectable* x) {
  if (x == nullptr) return nullptr;
  uint32_t index = IndexOfHash(IdentityHash(x));
  const RWSlistCollectables* bucket = BucketAt(index);
  // Adding an object that is already held answers it and stores no second link to it.
  if (bucket != nullptr && bucket->List().FindReference(x) != nullptr) return x;
  return AddToBucket(index, x);
}

RWCollectable* RWIdentitySet::RemoveEqual(const RWCollectable* x) {
  if (x == nullptr) return nullptr;
  RWSlistCollectables* bucket = BucketAt(IndexOfHash(IdentityHash(x)));
  if (bucket == nullptr) return nullptr;
  RWCollectable* removed = bucket->RemoveReference(x);
  if (removed != nullptr) DecrementCount();
  return removed;
}

// ---- RWHashTableIterator ----

RWHashTableIterator::RWHashTableIterator(RWHashTable& table) : table_(&table) { Reset(); }

// Copies the bucket iterator itself, so the copy and the original advance independently.
RWHashTableIterator::RWHashTableIterator(const RWHashTableIterator& other)
    : table_(other.table_),
      index_(other.index_),
      bucket_(other.bucket_ ? std::make_unique<RWSlistCollectablesIterator>(*other.bucket_) : nullptr) {}

RWHashTableIterator::~RWHashTableIterator() = default;

void RWHashTableIterator::Assign(const RWHashTableIterator& other) {
  if (this == &other) return;
  table_ = other.table_;
  index_ = other.index_;
  bucket_ = other.bucket_ ? std::make_unique<RWSlistCollectablesIterator>(*other.bucket_) : nullptr;
}

// Moves bucket_ to the next non-null bucket after index_; when none is left, bucket_ is null and
// index_ equals the bucket count, and from then on Next answers null.
bool RWHashTableIterator::NextBucket() {
  bucket_.reset();
  uint32_t count = table_->BucketCount();
  // index_ starts at -1, so the first step lands on bucket 0.
  for (++index_; index_ < count; ++index_) {
    RWSlistCollectables* bucket = table_->BucketAt(index_);
    if (bucket != nullptr) {
      bucket_ = std::make_unique<RWSlistCollectablesIterator>(*bucket);
      return true;
    }
  }
  index_ = count;
  return false;
}

void RWHashTableIterator::Reset() {
  index_ = 0xFFFFFFFFu;
  NextBucket();
}

RWCollectable* RWHashTableIterator::Next() {
  // A bucket may be present but empty after removals, so the loop moves on until a bucket yields
  // an element or none is left.
  while (bucket_ != nullptr) {
    if (RWCollectable* element = bucket_->Next()) return element;
    NextBucket();
  }
  return nullptr;
}

RWCollectable* RWHashTableIterator::FindNext(const RWCollectable* x) {
  while (bucket_ != nullptr) {
    if (RWCollectable* element = bucket_->FindNext(x)) return element;
    NextBucket();
  }
  return nullptr;
}

RWCollectable* RWHashTableIterator::Key() const { return bucket_ == nullptr ? nullptr : bucket_->Key(); }

// The table's count falls only when the bucket iterator actually removed an element.
RWCollectable* RWHashTableIterator::RemoveCurrent() {
  if (bucket_ == nullptr) return nullptr;
  RWCollectable* removed = bucket_->RemoveCurrent();
  if (removed != nullptr) table_->DecrementCount();
  return removed;
}

// Searches from the current position through the later buckets and removes the first element that
// the bucket iterator matches with x.
RWCollectable* RWHashTableIterator::RemoveNext(const RWCollectable* x) {
  while (bucket_ != nullptr) {
    if (RWCollectable* removed = bucket_->RemoveNext(x)) {
      table_->DecrementCount();
      return removed;
    }
    NextBucket();
  }
  return nullptr;
}

RWSetIterator::~RWSetIterator() = default;

// ---- Factory create functions ----

RWCollectable* RWHashTableCreate() { return new RWHashTable(RWDefaultBucketCount); }

// Each factory answers a new table with the default bucket count, which the caller owns.
RWCollectable* RWSetCreate() { return new RWSet(RWDefaultBucketCount); }

RWCollectable* RWIdentitySetCreate() { return new RWIdentitySet(RWDefaultBucketCount); }
