/*
 * Implements the registered singly linked list and its stack by forwarding each operation to the
 * RWPointerSlist member, with every search matching through the element's own IsEqual. The stack
 * reuses that list but works at its head, and it refuses Append. Its restore still fills the list
 * from the tail, so the order that was saved comes back. The iterator wraps a list cursor in the
 * same way.
 */
#include "rw/RWSlistCollectables.h"

#include "rw/RWGraphQuestion.h"

namespace {

// Element equality for the searches: the element's IsEqual with the target.
// A null pointer stored in the list matches nothing (there is no object to
// ask).
bool ElementIsEqual(const RWCollectable* element, const void* target) {
  return element != nullptr && RWCollectableIsEqual(element, target);
}

}  // namespace

// ---- RWSlistCollectables ----

RWSlistCollectables::~RWSlistCollectables() = default;

RW_COLLECTABLE_KIND_DEFINE(RWSlistCollectables)

bool RWSlistCollectables::IsEqual(const RWCollectable* other) const {
  if (other == this) return true;
  // Checking the class id first means a stack never equals a plain list holding the same elements,
  // even though both use this comparison.
  if (other == nullptr || other->ClassId() != ClassId()) return false;
  const RWSlistCollectables* list = dynamic_cast<const RWSlistCollectables*>(other);
  if (list == nullptr || list->Count() != Count()) return false;
  // Comparing lists compares their elements, which may be collections in
  // turn: past the question's bounds a list equals only itself.
  if (RWGraphQuestion::Exhausted()) return false;
  const RWGraphQuestion step(Count());
  const RWIntrusiveSlist& mine = list_.Links();
  const RWIntrusiveSlist& theirs = list->list_.Links();
  const RWSlistLink* p = mine.First();
  const RWSlistLink* q = theirs.First();
  // The lengths were found equal above, so both walks reach their Tail together and compare the
  // elements pair by pair from the head.
  for (; p != mine.Tail() && q != theirs.Tail(); p = p->next, q = q->next) {
    const RWCollectable* a = static_cast<const RWPointerSlistNode*>(p)->element;
    const RWCollectable* b = static_cast<const RWPointerSlistNode*>(q)->element;
    // A null element equals only a null element in the same position. Otherwise the left element's
    // IsEqual decides, so (x, null) against (x, null) is equal.
    if (a == nullptr ? b != nullptr : !a->IsEqual(b)) return false;
  }
  return true;
}

void RWSlistCollectables::ApplyToEach(RWApplyCollectable function, void* userData) const {
  list_.Apply(function, userData);
}

void RWSlistCollectables::RemoveAll() { list_.Clear(); }

uint32_t RWSlistCollectables::Count() const { return list_.Count(); }

RWCollectable* RWSlistCollectables::FindEqual(const RWCollectable* x) const {
  // Matching goes through ElementIsEqual, so a null stored in the list is never found, even when x
  // is null; the same holds for CountEqual, RemoveEqual and IndexOf.
  return list_.FindMatch(&ElementIsEqual, x);
}

// Add and Append both append at the tail; the stack overrides both.
RWCollectable* RWSlistCollectables::Add(RWCollectable* x) { return list_.Append(x); }

bool RWSlistCollectables::IsEmpty() const { return list_.IsEmpty(); }

uint32_t RWSlistCollectables::CountEqual(const RWCollectable* x) const {
  return list_.CountMatches(&ElementIsEqual, x);
}

RWCollectable* RWSlistCollectables::RemoveEqual(const RWCollectable* x) {
  return list_.RemoveMatch(&ElementIsEqual, x);
}

RWCollectable* RWSlistCollectables::Append(RWCollectable* x) { return list_.Append(x); }

RWCollectable* RWSlistCollectables::At(uint32_t i) const { return list_.At(i); }

RWCollectable*& RWSlistCollectables::At(uint32_t i) { return list_.At(i); }

RWCollectable* RWSlistCollectables::First() const { return list_.First(); }

int32_t RWSlistCollectables::IndexOf(const RWCollectable* x) const {
  return list_.IndexOfMatch(&ElementIsEqual, x);
}

RWCollectable* RWSlistCollectables::InsertAt(uint32_t i, RWCollectable* x) { return list_.InsertAt(i, x); }

RWCollectable* RWSlistCollectables::Last() const { return list_.Last(); }

RWCollectable* RWSlistCollectables::Prepend(RWCollectable* x) { return list_.Prepend(x); }

RWCollectable* RWSlistCollectables::InsertAfterIndex(uint32_t i, RWCollectable* x) {
  return list_.InsertAfterIndex(i, x);
}

// ---- RWSlistCollectablesStack ----

RWSlistCollectablesStack::~RWSlistCollectablesStack() = default;

RW_COLLECTABLE_KIND_DEFINE(RWSlistCollectablesStack)

RWCollectable* RWSlistCollectablesStack::Add(RWCollectable* x) { return list_.Prepend(x); }

// Pops the head; the argument is never looked at.
RWCollectable* RWSlistCollectablesStack::RemoveEqual(const RWCollectable*) { return list_.RemoveFirst(); }

void RWSlistCollectablesStack::RemoveEqualAndDelete(const RWCollectable*) {}

RWCollectable* RWSlistCollectablesStack::Append(RWCollectable*) { return nullptr; }

namespace {
bool AppendToList(RWObjectCollection& collection, RWCollectable* element) {
  // The cast holds because only the stack's own restore functions pass this function. It appends
  // through the list directly, going around the stack's Append, which refuses, and it counts as
  // success only when the element itself is returned.
  return static_cast<RWSlistCollectablesStack&>(collection).List().Append(element) == element;
}
}  // namespace

// Adding through Add would prepend and reverse the stored order. For stored elements a, b, c (a
// saved as top), appending leaves a at the head again when the stack starts empty.
void RWSlistCollectablesStack::RestoreMembers(RWVirtualInStream& stream) { RestoreElements(stream, &AppendToList); }

void RWSlistCollectablesStack::RestoreMembersFromFile(RWBinaryFile& file) {
  RestoreElementsFromFile(file, &AppendToList);
}

// ---- RWSlistCollectablesIterator ----

RWSlistCollectablesIterator::~RWSlistCollectablesIterator() = default;

RWCollectable* RWSlistCollectablesIterator::FindNext(const RWCollectable* target) {
  // Matches through the element's IsEqual, as the list searches do.
  return cursor_.FindNextMatch(&ElementIsEqual, target);
}

RWCollectable* RWSlistCollectablesIterator::Key() const { return cursor_.Key(); }

RWCollectable* RWSlistCollectablesIterator::Next() { return cursor_.Next(); }

void RWSlistCollectablesIterator::Reset() { cursor_.Reset(); }

RWCollectable* RWSlistCollectablesIterator::RemoveNext(const RWCollectable* target) {
  return cursor_.RemoveNextMatch(&ElementIsEqual, target);
}

// ---- Factory create functions ----

RWCollectable* RWSlistCollectablesCreate() { return new RWSlistCollectables; }

RWCollectable* RWSlistCollectablesStackCreate() { return new RWSlistCollectablesStack; }
