/*
 * Numbers the objects and class string ids that one save meets in a single shared sequence,
 * starting with the null object at 0, and keeps one such table per thread for as long as the
 * outermost guard lives. Objects sit in an open-addressed slot array that is probed linearly.
 * String ids sit in a hash map. Both take Count() as the index of their next entry.
 */
#include "rw/RWStoreTable.h"

namespace {

thread_local RWStoreTable* t_storeTable = nullptr;

constexpr size_t kInitialObjectSlots = 64;

size_t SlotOf(const RWCollectable* object, size_t mask) {
  // Drops the low four address bits, multiplies, keeps the bits from 32 upward, then masks to the
  // power-of-two slot count.
  return static_cast<size_t>((reinterpret_cast<uintptr_t>(object) >> 4) * 0x9E3779B97F4A7C15ull >> 32) & mask;
}

}  // namespace

RWStoreTable::RWStoreTable() : objects_(kInitialObjectSlots, ObjectSlot{nullptr, 0}) {
  uint32_t index;
  Enter(&RWNullObjectInstance, index);
}

// The objects belong to their owners.
RWStoreTable::~RWStoreTable() = default;

bool RWStoreTable::Enter(const RWCollectable* object, uint32_t& index) {
  const size_t mask = objects_.size() - 1;
  for (size_t i = SlotOf(object, mask);; i = (i + 1) & mask) {
    ObjectSlot& slot = objects_[i];
    if (slot.object == object) {
      index = slot.index;
      return false;
    }
    if (slot.object == nullptr) {
      index = Count();
      slot = {object, index};
      ++objectCount_;
      // Keeps the array at most half full so that probing always meets an empty slot; with 64
      // slots, the 33rd object grows it to 128.
      if (objectCount_ * 2 > objects_.size()) GrowObjects();
      return true;
    }
  }
}

void RWStoreTable::GrowObjects() {
  std::vector<ObjectSlot> old(objects_.size() * 2, ObjectSlot{nullptr, 0});
  old.swap(objects_);
  const size_t mask = objects_.size() - 1;
  for (const ObjectSlot& slot : old) {
    if (slot.object == nullptr) continue;
    size_t i = SlotOf(slot.object, mask);
    while (objects_[i].object != nullptr) i = (i + 1) & mask;
    objects_[i] = slot;
  }
}

bool RWStoreTable::EnterStringId(const RWStringID& id, uint32_t& index) {
  const RWCString& text = id.String();
  const auto [entry, added] = stringIds_.try_emplace(std::string(text.Data(), text.Length()), Count());
  index = entry->second;
  return added;
}

uint32_t RWStoreTable::Count() const { return objectCount_ + static_cast<uint32_t>(stringIds_.size()); }

RWStoreTableGuard::RWStoreTableGuard() : table_(t_storeTable), topLevel_(false) {
  if (table_ == nullptr) {
    table_ = new RWStoreTable;
    t_storeTable = table_;
    topLevel_ = true;
  }
}

RWStoreTableGuard::~RWStoreTableGuard() {
  if (topLevel_) {
    t_storeTable = nullptr;
    delete table_;
  }
}
