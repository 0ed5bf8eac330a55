/*
 * Keeps a B-tree of fixed-length keys with 32-bit values in the blocks of a file that an
 * RWFileSpaceManager hands out. Nodes are encoded as little-endian words and pass through an
 * RWBlockCache; the root is also kept decoded in memory. Opening reads or creates a header, either
 * the full form with parameters, key count and flags or the compatible form holding only the root
 * offset. It then builds the cache and registers FlushNodes so that a flush of the file writes
 * changed nodes first. Searches walk down from the root, and insertion and removal recurse, each
 * level returning a Status that tells its caller to place a split entry, rebalance a child or
 * shrink the root. Scratch nodes per depth and the split buffers are members reused by every call,
 * and every descent stops at kMaxDepth so that damaged child pointers cannot loop forever.
 */
#include "rw/RWDiskBTree.h"

#include <algorithm>
#include <cstring>

#include "rw/RWBlockCache.h"
#include "rw/RWError.h"
#include "rw/RWFileSpaceManager.h"

namespace {

// No sound tree is this deep: every node below the root has at least two
// children, and a 2 GiB file holds fewer than 2^27 nodes. A deeper path goes
// round a loop of damaged child pointers.
constexpr uint32_t kMaxDepth = 32;
// Parameters read from a file must give a node of a sensible size.
constexpr uint64_t kMaxNodeSize = 1u << 20;
// Key length and order are each bounded before the node size is checked. At the bound, order
// 0xFFFF with key length 1 gives 8 + 16*65535 + 2*65535 = 1179638 bytes, which kMaxNodeSize
// (1048576) still refuses.
constexpr int64_t kMaxParameter = 0xFFFF;
// The node cache holds at least this many bytes of nodes, whatever cache
// size is asked for: a few megabytes keep every node of a tree of some
// hundred thousand keys in memory, so that look-ups do not go to the file.
constexpr uint32_t kLeastCachedBytes = 4u << 20;

// Little-endian: 0x01020304 is stored as 04 03 02 01, and -1 as FF FF FF FF.
void PutWord(unsigned char* p, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

// Inverse of PutWord; the four bytes are put together unsigned and then cast, so FF FF FF FF reads
// back as -1.
int32_t GetWord(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Text keys compare with strncmp, which stops at the first NUL. A caller's key shorter than the
// field therefore matches a NUL-padded stored key. Binary keys compare all length bytes, so the
// caller must supply that many.
int CompareText(const char* stored, const char* key, size_t length) { return std::strncmp(stored, key, length); }
int CompareBytes(const char* stored, const char* key, size_t length) { return std::memcmp(stored, key, length); }

// Callback for EntryCount's walk; userData points to the uint32_t being counted.
void CountKey(const char*, int32_t, void* userData) { ++*static_cast<uint32_t*>(userData); }

}  // namespace

// ---- RWDiskBTreeHeader ----

void RWDiskBTreeHeader::Encode(unsigned char* bytes) const {
  // The header is ten 32-bit words in this fixed order, 40 bytes in all; Decode reads the same
  // order back.
  const int32_t fields[10] = {root, reserved1, version, keyCount, keyLength,
                              order, minimum, reserved2, reserved3, flags};
  for (int i = 0; i < 10; ++i) PutWord(bytes + 4 * i, fields[i]);
}

// Fields are taken as read; ReadHeader checks the version and passes the parameters through
// SetParameters before it uses them.
void RWDiskBTreeHeader::Decode(const unsigned char* bytes) {
  int32_t* fields[10] = {&root, &reserved1, &version, &keyCount, &keyLength,
                         &order, &minimum, &reserved2, &reserved3, &flags};
  for (int i = 0; i < 10; ++i) *fields[i] = GetWord(bytes + 4 * i);
}

// ---- RWDiskBTreeNode ----

RWDiskBTreeNode::RWDiskBTreeNode(uint32_t order, uint32_t keyLength)
    : children(2 * static_cast<size_t>(order) + 1, -1),
      values(2 * static_cast<size_t>(order), 0),
      keys(2 * static_cast<size_t>(order) * keyLength, 0),
      keyLength_(keyLength) {}

// The count word, 2m+1 child words, 2m value words and 2m keys. For order 2 and key length 8: 4 +
// 20 + 16 + 32 = 72 = 8 + 32 + 32.
uint64_t RWDiskBTreeNode::DiskSize(uint32_t order, uint32_t keyLength) {
  return 8 + 16 * static_cast<uint64_t>(order) + 2 * static_cast<uint64_t>(order) * keyLength;
}

// Empties the node into a leaf: -1 marks every child as missing, and zero fills the values and
// keys.
void RWDiskBTreeNode::Clear() {
  count = 0;
  std::fill(children.begin(), children.end(), -1);
  std::fill(values.begin(), values.end(), 0);
  std::fill(keys.begin(), keys.end(), 0);
}

// Shifts the entries from p on one place right, each with the child to its right, then puts the
// new key at p with rightChild after it. children[p] stays as the new key's left child. The caller
// makes sure count is below MaxKeys. Example: with count 2 and p 1, key 1 moves to 2, children[2]
// moves to 3, and the new key goes to 1 with children[2] = rightChild.
void RWDiskBTreeNode::InsertEntry(uint32_t p, const char* key, int32_t value, int32_t rightChild) {
  const uint32_t n = static_cast<uint32_t>(count);
  for (uint32_t i = n; i > p; --i) {
    std::memcpy(Key(i), Key(i - 1), keyLength_);
    values[i] = values[i - 1];
    children[i + 1] = children[i];
  }
  std::memcpy(Key(p), key, keyLength_);
  values[p] = value;
  children[p + 1] = rightChild;
  ++count;
}

// Drops key p together with its right child children[p + 1], then zeroes the freed last slot.
// count must be above 0.
void RWDiskBTreeNode::RemoveEntry(uint32_t p) {
  const uint32_t n = static_cast<uint32_t>(count);
  for (uint32_t i = p; i + 1 < n; ++i) {
    std::memcpy(Key(i), Key(i + 1), keyLength_);
    values[i] = values[i + 1];
    children[i + 1] = children[i + 2];
  }
  --count;
  std::memset(Key(n - 1), 0, keyLength_);
  values[n - 1] = 0;
  children[n] = -1;
}

// Key 0's right child is first copied over its left child, so removing entry 0 drops the left
// child and keeps the right one as the new leftmost child.
void RWDiskBTreeNode::RemoveFirst() {
  children[0] = children[1];
  RemoveEntry(0);
}

// Same layout as DiskSize counts: count, children, values, then the raw key bytes.
void RWDiskBTreeNode::Encode(unsigned char* bytes) const {
  const size_t m2 = values.size();
  PutWord(bytes, count);
  for (size_t i = 0; i < children.size(); ++i) PutWord(bytes + 4 + 4 * i, children[i]);
  unsigned char* valueBytes = bytes + 4 + 4 * children.size();
  for (size_t i = 0; i < m2; ++i) PutWord(valueBytes + 4 * i, values[i]);
  std::memcpy(valueBytes + 4 * m2, keys.data(), keys.size());
}

// count and children are taken as stored; ReadNode runs IsSoundNode before anything indexes with
// them.
void RWDiskBTreeNode::Decode(const unsigned char* bytes) {
  const size_t m2 = values.size();
  count = GetWord(bytes);
  for (size_t i = 0; i < children.size(); ++i) children[i] = GetWord(bytes + 4 + 4 * i);
  const unsigned char* valueBytes = bytes + 4 + 4 * children.size();
  for (size_t i = 0; i < m2; ++i) values[i] = GetWord(valueBytes + 4 * i);
  std::memcpy(keys.data(), valueBytes + 4 * m2, keys.size());
}

// ---- RWDiskBTree: opening and closing ----

RWDiskBTree::RWDiskBTree(RWFileSpaceManager* manager, uint32_t cacheSize, int createNew, uint32_t keyLength,
                         int binaryKeys, int32_t headerLocation, int compatible, uint32_t order, uint32_t minimum)
    : compare_(binaryKeys && !compatible ? &CompareBytes : &CompareText), manager_(manager), cacheSize_(cacheSize) {
  // The compatible form always uses text keys; bit 1 of flags records binary keys.
  compatible_ = compatible != 0;
  header_.flags = binaryKeys && !compatible_ ? 1 : 0;
  // order becomes at least 1, and minimum is clamped into 1..order. Example: order 0 and minimum 5
  // give m = 1 and k = 1.
  const uint32_t m = std::max<uint32_t>(order, 1);
  const uint32_t k = std::max<uint32_t>(std::min(minimum, m), 1);
  // On any of these failures the tree is never opened, and OpenHeader is what sets usable_.
  if (!manager_ || manager_->HasError() || !SetParameters(std::max<uint32_t>(keyLength, 1), m, k)) return;
  OpenHeader(createNew, headerLocation, compatible);
}

RWDiskBTree::~RWDiskBTree() {
  if (usable_) {
    // A file opened for reading only is left as it is; one opened for
    // update gets its key count refreshed.
    const char* mode = manager_->GetMode();
    // strnlen caps the scan at 8 characters. "r" counts as read-only, while "r+", "w" or a null
    // mode all get the header written back.
    const size_t length = mode ? strnlen(mode, 8) : 0;
    const bool readOnly = length > 0 && mode[0] == 'r' && !std::memchr(mode, '+', length);
    if (!readOnly) WriteHeader();
  }
  // The block writer was registered only together with the cache, so it is removed only when the
  // cache exists, before the tree it points to is gone.
  if (cache_) manager_->RemoveBlockWriter(this);
  rootNode_.reset();
  cache_.reset();
}

// The values are checked as 64-bit signed numbers, so fields decoded from a file, which may be
// negative, are refused before any cast. nodeSize_ follows from the accepted values.
bool RWDiskBTree::SetParameters(int64_t keyLength, int64_t order, int64_t minimum) {
  if (keyLength < 1 || keyLength > kMaxParameter || order < 1 || order > kMaxParameter || minimum < 1 ||
      minimum > order)
    return false;
  const uint64_t size = RWDiskBTreeNode::DiskSize(static_cast<uint32_t>(order), static_cast<uint32_t>(keyLength));
  if (size > kMaxNodeSize) return false;
  header_.keyLength = static_cast<int32_t>(keyLength);
  header_.order = static_cast<int32_t>(order);
  header_.minimum = static_cast<int32_t>(minimum);
  nodeSize_ = static_cast<uint32_t>(size);
  return true;
}

// An explicit location is read as it stands. Otherwise a new tree, or a file with no first block,
// gets a new header: 4 bytes for the compatible form, or the full size. Any other file is read
// from its first block.
void RWDiskBTree::OpenHeader(int createNew, int32_t location, int compatible) {
  bool opened;
  if (location != -1) {
    headerLocation_ = location;
    opened = ReadHeader();
  } else if (compatible) {
    if (createNew || manager_->FirstBlock() == -1) {
      opened = CreateHeader(4);
    } else {
      headerLocation_ = manager_->FirstBlock();
      opened = ReadHeader();
    }
  } else if (createNew || manager_->FirstBlock() == -1) {
    opened = CreateHeader(RWDiskBTreeHeader::kSize);
  } else {
    headerLocation_ = manager_->FirstBlock();
    opened = ReadHeader();
  }
  if (!opened) return;

  // The cache is made only now, since its block size is nodeSize_, which the header read may have
  // changed.
  cache_ = std::make_unique<RWBlockCache>(manager_, CacheCapacity(), nodeSize_, true);
  // A flush of the file writes the changed nodes first.
  manager_->SetBlockWriter([](void* tree) { return static_cast<RWDiskBTree*>(tree)->FlushNodes(); }, this);
  rootNode_ = std::make_unique<RWDiskBTreeNode>(NewNode());
  // An unreadable root leaves usable_ false, so every operation after this refuses the tree.
  if (header_.root != -1 && !ReadNode(header_.root, *rootNode_)) {
    header_.root = -1;
    return;
  }
  rootLoaded_ = header_.root != -1;
  usable_ = true;
}

bool RWDiskBTree::ReadHeader() {
  unsigned char bytes[RWDiskBTreeHeader::kSize] = {};
  // The first word, the root offset, is common to both forms and must be readable.
  if (headerLocation_ < 0 || !manager_->SeekTo(headerLocation_) || !manager_->ReadChars(reinterpret_cast<char*>(bytes), 4)) {
    RaiseIo(RWFileIoError::Read);
    return false;
  }
  // A tree of the compatible form stores only its root offset; its block
  // may be the last of the file, so a short read there is no failure.
  bool full = !compatible_ && manager_->ReadChars(reinterpret_cast<char*>(bytes + 4), RWDiskBTreeHeader::kSize - 4);
  // The failed full read left an error on the manager; clearing it lets the tree go on as the
  // compatible form.
  if (!compatible_ && !full) manager_->ClearError();
  RWDiskBTreeHeader read;
  read.Decode(bytes);
  // Only a complete header with the expected version supplies its parameters. Anything else, even
  // when the full form was asked for, is treated as the compatible form with the constructor's
  // parameters.
  if (full && read.version == RWDiskBTreeHeader::kVersion) {
    if (!SetParameters(read.keyLength, read.order, read.minimum)) {
      RaiseDamaged();
      return false;
    }
    header_ = read;
    compare_ = (header_.flags & 1) ? &CompareBytes : &CompareText;
    countKnown_ = true;
    return true;
  }
  // The compatible form: the constructor's parameters, text keys, and a key
  // count found by walking the tree when it is first asked for.
  compatible_ = true;
  compare_ = &CompareText;
  header_.flags = 0;
  header_.root = read.root;
  header_.keyCount = 0;
  countKnown_ = false;
  return true;
}

// Space is taken for the header and an empty tree is written there at once, so the file records an
// empty tree from the start.
bool RWDiskBTree::CreateHeader(uint32_t bytes) {
  const int32_t location = manager_->Allocate(bytes);
  if (location == -1) return false;
  headerLocation_ = location;
  header_.root = -1;
  header_.keyCount = 0;
  countKnown_ = true;
  return WriteHeader();
}

bool RWDiskBTree::WriteHeader() {
  // The nodes first: the header never names a root the file does not hold.
  if (!FlushNodes()) return false;
  unsigned char bytes[RWDiskBTreeHeader::kSize];
  header_.Encode(bytes);
  // The compatible form writes back only the root word, which keeps the 4-byte block it was given.
  const uint32_t length = compatible_ ? 4 : RWDiskBTreeHeader::kSize;
  if (headerLocation_ < 0 || !manager_->SeekTo(headerLocation_) ||
      !manager_->WriteChars(reinterpret_cast<const char*>(bytes), length)) {
    RaiseIo(RWFileIoError::Write);
    return false;
  }
  return true;
}

// ---- Nodes ----

RWDiskBTreeNode RWDiskBTree::NewNode() const {
  return RWDiskBTreeNode(static_cast<uint32_t>(header_.order), static_cast<uint32_t>(header_.keyLength));
}

// Each recursion depth gets its own node, so Insert's frames at different depths never overwrite
// one another. The nodes persist between calls to avoid repeated allocation.
RWDiskBTreeNode& RWDiskBTree::ScratchNode(uint32_t depth) {
  if (scratchNodes_.size() <= depth) scratchNodes_.resize(depth + 1);
  std::unique_ptr<RWDiskBTreeNode>& node = scratchNodes_[depth];
  // The parameters are fixed once the header is read; a node of others is
  // made again.
  if (node == nullptr || node->MaxKeys() != 2 * static_cast<uint32_t>(header_.order) ||
      node->keys.size() != node->values.size() * static_cast<size_t>(header_.keyLength))
    node = std::make_unique<RWDiskBTreeNode>(NewNode());
  return *node;
}

// A node read from the file is used only when its key count fits the node
// and its children are either all missing (a leaf) or all present.
bool RWDiskBTree::IsSoundNode(const RWDiskBTreeNode& node) const {
  if (node.count < 0 || static_cast<uint32_t>(node.count) > node.MaxKeys()) return false;
  const bool leaf = node.IsLeaf();
  // count is already checked against MaxKeys, so children 0..count are in bounds. Offsets of
  // inner-node children must be positive, matching ReadNode's refusal of offsets at or below 0.
  for (int32_t i = 0; i <= node.count; ++i) {
    const int32_t child = node.children[i];
    if (leaf ? child != -1 : child <= 0) return false;
  }
  return true;
}

bool RWDiskBTree::ReadNode(int32_t offset, RWDiskBTreeNode& node) {
  // The root is copied from its decoded form instead of being read through the cache.
  if (rootLoaded_ && offset == header_.root) {
    node = *rootNode_;
    return true;
  }
  scratch_.resize(nodeSize_);
  if (offset <= 0 || !cache_->Read(offset, scratch_.data())) {
    RaiseIo(RWFileIoError::Read);
    return false;
  }
  node.Decode(scratch_.data());
  if (!IsSoundNode(node)) {
    RaiseDamaged();
    return false;
  }
  return true;
}

bool RWDiskBTree::WriteNode(int32_t offset, const RWDiskBTreeNode& node) {
  scratch_.resize(nodeSize_);
  node.Encode(scratch_.data());
  if (!cache_->Write(offset, scratch_.data())) {
    RaiseIo(RWFileIoError::Write);
    return false;
  }
  if (offset == header_.root) {
    *rootNode_ = node;
    rootLoaded_ = true;
  }
  return true;
}

// Returns the first index whose key is at or above key, from 0 to count. With keys b, d, f: "a"
// gives 0 and "g" gives 3 from the end tests. "d" narrows low 1, high 2 to 1, and "e" moves low
// past d to 2.
uint32_t RWDiskBTree::Position(const RWDiskBTreeNode& node, const char* key) const {
  const size_t length = static_cast<size_t>(header_.keyLength);
  const uint32_t n = static_cast<uint32_t>(node.count);
  if (n == 0 || compare_(node.Key(0), key, length) >= 0) return 0;
  if (compare_(node.Key(n - 1), key, length) < 0) return n;
  uint32_t low = 1, high = n - 1;
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    if (compare_(node.Key(middle), key, length) >= 0)
      high = middle;
    else
      low = middle + 1;
  }
  return low;
}

// p equal to count points past the last key and so never matches.
bool RWDiskBTree::Equal(const RWDiskBTreeNode& node, uint32_t p, const char* key) const {
  return p < static_cast<uint32_t>(node.count) &&
         compare_(node.Key(p), key, static_cast<size_t>(header_.keyLength)) == 0;
}

// A text key is cut at its first NUL; a binary key keeps the whole field.
RWCString RWDiskBTree::StoredKey(const char* field) const {
  const size_t length = static_cast<size_t>(header_.keyLength);
  return RWCString(field, (header_.flags & 1) ? length : strnlen(field, length));
}

// Text keys are kept NUL-padded (a longer key is cut to the field); binary
// keys fill the field.
void RWDiskBTree::StoreKey(char* field, const char* key) const {
  const size_t length = static_cast<size_t>(header_.keyLength);
  const size_t used = (header_.flags & 1) ? length : strnlen(key, length);
  std::memcpy(field, key, used);
  std::memset(field + used, 0, length - used);
}

// Only an empty root underflows; any other node underflows below the header's minimum.
bool RWDiskBTree::Underflows(const RWDiskBTreeNode& node, bool isRoot) const {
  return isRoot ? node.count == 0 : node.count < header_.minimum;
}

// ---- Search ----

bool RWDiskBTree::FindKey(const char* key, RWCString& storedKey, int32_t& value) {
  // value is -1 whenever nothing is found.
  value = -1;
  if (!usable_) return false;
  RWDiskBTreeNode& node = ScratchNode(0);
  int32_t offset = header_.root;
  for (uint32_t depth = 0; offset != -1; ++depth) {
    if (depth >= kMaxDepth) {
      RaiseDamaged();
      return false;
    }
    if (!ReadNode(offset, node)) return false;
    const uint32_t p = Position(node, key);
    if (Equal(node, p, key)) {
      value = node.values[p];
      storedKey = StoredKey(node.Key(p));
      return true;
    }
    offset = node.children[p];
  }
  return false;
}

bool RWDiskBTree::ReplaceValue(const char* key, int32_t newValue, int32_t& oldValue) {
  if (!usable_) return false;
  // A node of its own, not a scratch node, holds the entry while its value changes and it is
  // written back to the same offset.
  RWDiskBTreeNode node = NewNode();
  int32_t offset = header_.root;
  for (uint32_t depth = 0; offset != -1; ++depth) {
    if (depth >= kMaxDepth) {
      RaiseDamaged();
      return false;
    }
    if (!ReadNode(offset, node)) return false;
    const uint32_t p = Position(node, key);
    if (Equal(node, p, key)) {
      oldValue = node.values[p];
      node.values[p] = newValue;
      return WriteNode(offset, node);
    }
    offset = node.children[p];
  }
  return false;
}

// ---- Insertion ----

bool RWDiskBTree::InsertKey(const char* key, int32_t value) {
  if (!usable_) return false;
  Entry up;
  const Status status = Insert(header_.root, key, value, up, 0);
  if (status == Status::Duplicate || status == Status::Failed) return false;
  // An empty tree (root -1) splits at once and becomes a leaf root with both children -1. A split
  // root becomes the left child of the new root.
  if (status == Status::Split) {
    // The tree was empty or its root split: a new root of one key.
    RWDiskBTreeNode root = NewNode();
    root.count = 1;
    std::memcpy(root.Key(0), up.key.data(), up.key.size());
    root.values[0] = up.value;
    root.children[0] = header_.root;
    root.children[1] = up.right;
    const int32_t offset = manager_->Allocate(nodeSize_);
    if (offset == -1 || !WriteNode(offset, root)) return false;
    header_.root = offset;
    *rootNode_ = root;
    rootLoaded_ = true;
    WriteHeader();
  }
  // While the count is unknown it is left alone, and EntryCount works it out by walking.
  if (countKnown_) ++header_.keyCount;
  return true;
}

RWDiskBTree::Status RWDiskBTree::Insert(int32_t offset, const char* key, int32_t value, Entry& up, uint32_t depth) {
  // A missing child is where the key belongs; it is handed up as a split entry for the leaf above
  // to insert, or as a new root.
  if (offset == -1) {
    up.key.assign(static_cast<size_t>(header_.keyLength), 0);
    StoreKey(up.key.data(), key);
    up.value = value;
    up.right = -1;
    return Status::Split;
  }
  if (depth >= kMaxDepth) {
    RaiseDamaged();
    return Status::Failed;
  }
  RWDiskBTreeNode& node = ScratchNode(depth);
  if (!ReadNode(offset, node)) return Status::Failed;
  const uint32_t p = Position(node, key);
  // A key already present is refused, and nothing is written.
  if (Equal(node, p, key)) return Status::Duplicate;
  const Status below = Insert(node.children[p], key, value, up, depth + 1);
  if (below != Status::Split) return below;

  const uint32_t maxKeys = node.MaxKeys();
  if (static_cast<uint32_t>(node.count) < maxKeys) {
    node.InsertEntry(p, up.key.data(), up.value, up.right);
    return WriteNode(offset, node) ? Status::Done : Status::Failed;
  }

  // A full node splits: of its 2m keys and the new one, the lower m stay,
  // the middle one goes up and the upper m move to a new node.
  const size_t length = static_cast<size_t>(header_.keyLength);
  // m equals the order. For order 2: 4 keys plus the new one make 5; indices 0 and 1 stay, 2 goes
  // up, and 3 and 4 move right.
  const uint32_t m = maxKeys / 2;
  std::vector<char>& keys = splitKeys_;
  std::vector<int32_t>& values = splitValues_;
  std::vector<int32_t>& children = splitChildren_;
  keys.resize((maxKeys + 1) * length);
  values.resize(maxKeys + 1);
  children.resize(maxKeys + 2);
  // The new entry joins the node's keys at position p, keeping them sorted.
  for (uint32_t i = 0, from = 0; i <= maxKeys; ++i) {
    if (i == p) {
      std::memcpy(&keys[i * length], up.key.data(), length);
      values[i] = up.value;
    } else {
      std::memcpy(&keys[i * length], node.Key(from), length);
      values[i] = node.values[from];
      ++from;
    }
  }
  // The new right child sits just after the new key, at p + 1.
  for (uint32_t i = 0, from = 0; i <= maxKeys + 1; ++i) {
    if (i == p + 1)
      children[i] = up.right;
    else
      children[i] = node.children[from++];
  }

  // The halves are kept past the deepest level an insertion reaches.
  RWDiskBTreeNode& right = ScratchNode(kMaxDepth);
  right.Clear();
  right.count = static_cast<int32_t>(m);
  for (uint32_t j = 0; j < m; ++j) {
    std::memcpy(right.Key(j), &keys[(m + 1 + j) * length], length);
    right.values[j] = values[m + 1 + j];
  }
  for (uint32_t j = 0; j <= m; ++j) right.children[j] = children[m + 1 + j];

  RWDiskBTreeNode& left = ScratchNode(kMaxDepth + 1);
  left.Clear();
  left.count = static_cast<int32_t>(m);
  std::memcpy(left.keys.data(), keys.data(), m * length);
  for (uint32_t j = 0; j < m; ++j) left.values[j] = values[j];
  for (uint32_t j = 0; j <= m; ++j) left.children[j] = children[j];

  const int32_t rightOffset = manager_->Allocate(nodeSize_);
  // The right half gets fresh space and the left half overwrites the old node's offset, so the
  // parent's pointer to it stays valid.
  if (rightOffset == -1 || !WriteNode(rightOffset, right) || !WriteNode(offset, left)) return Status::Failed;
  // The separator is copied out of the shared split buffers before the parent's own split reuses
  // them.
  up.key.assign(keys.begin() + m * length, keys.begin() + (m + 1) * length);
  up.value = values[m];
  up.right = rightOffset;
  return Status::Split;
}

// ---- Removal ----

bool RWDiskBTree::RemoveKey(const char* key, RWCString& storedKey, int32_t& value) {
  if (!usable_) return false;
  const Status status = Remove(header_.root, true, key, storedKey, value, 0);
  if (status != Status::Removed && status != Status::Underflow) return false;
  // Underflow at the top means the root is now empty.
  if (status == Status::Underflow) ShrinkRoot();
  if (countKnown_ && header_.keyCount > 0) --header_.keyCount;
  return true;
}

RWDiskBTree::Status RWDiskBTree::Remove(int32_t offset, bool isRoot, const char* key, RWCString& storedKey,
                                        int32_t& value, uint32_t depth) {
  // A missing child means the key is absent.
  if (offset == -1) return Status::NotFound;
  if (depth >= kMaxDepth) {
    RaiseDamaged();
    return Status::Failed;
  }
  RWDiskBTreeNode node = NewNode();
  if (!ReadNode(offset, node)) return Status::Failed;
  const uint32_t p = Position(node, key);

  if (Equal(node, p, key)) {
    storedKey = StoredKey(node.Key(p));
    value = node.values[p];
    if (node.IsLeaf()) {
      node.RemoveEntry(p);
      if (!WriteNode(offset, node)) return Status::Failed;
      // Whether the leaf underflowed is left for the caller to rebalance.
      return Underflows(node, isRoot) ? Status::Underflow : Status::Removed;
    }
    // A key in an inner node changes places with its in-order successor,
    // the first key of the leftmost leaf under child p + 1, which leaves
    // that leaf. This node now holds the successor and is written whether
    // or not the leaf's departure needs rebalancing here.
    Entry successor;
    const Status below = RemoveFirst(node.children[p + 1], successor, depth + 1);
    if (below != Status::Removed && below != Status::Underflow) return Status::Failed;
    std::memcpy(node.Key(p), successor.key.data(), successor.key.size());
    node.values[p] = successor.value;
    if (below == Status::Underflow) {
      if (!Rebalance(offset, node, p + 1)) return Status::Failed;
    } else if (!WriteNode(offset, node)) {
      return Status::Failed;
    }
    return Underflows(node, isRoot) ? Status::Underflow : Status::Removed;
  }

  // In a leaf, the key not being at p means it is nowhere in the tree.
  if (node.IsLeaf()) return Status::NotFound;
  const Status below = Remove(node.children[p], false, key, storedKey, value, depth + 1);
  if (below != Status::Underflow) return below;
  if (!Rebalance(offset, node, p)) return Status::Failed;
  return Underflows(node, isRoot) ? Status::Underflow : Status::Removed;
}

RWDiskBTree::Status RWDiskBTree::RemoveFirst(int32_t offset, Entry& taken, uint32_t depth) {
  if (depth >= kMaxDepth) {
    RaiseDamaged();
    return Status::Failed;
  }
  RWDiskBTreeNode node = NewNode();
  if (!ReadNode(offset, node)) return Status::Failed;
  if (node.IsLeaf()) {
    // A leaf with no key is possible only in a damaged file, since the successor is taken from it.
    if (node.count == 0) {
      RaiseDamaged();
      return Status::Failed;
    }
    taken.key.assign(node.Key(0), node.Key(0) + header_.keyLength);
    taken.value = node.values[0];
    node.RemoveEntry(0);
    if (!WriteNode(offset, node)) return Status::Failed;
    return Underflows(node, false) ? Status::Underflow : Status::Removed;
  }
  const Status below = RemoveFirst(node.children[0], taken, depth + 1);
  if (below != Status::Underflow) return below;
  if (!Rebalance(offset, node, 0)) return Status::Failed;
  return Underflows(node, false) ? Status::Underflow : Status::Removed;
}

// Child i of the node has too few keys: it borrows one through the
// separator from a sibling with more than the minimum, or is merged with a
// sibling and the separator between them.
bool RWDiskBTree::Rebalance(int32_t offset, RWDiskBTreeNode& node, uint32_t i) {
  // Child i has siblings at i-1 and i+1 within 0..n; a parent with no keys cannot be rebalanced.
  const uint32_t n = static_cast<uint32_t>(node.count);
  const int32_t k = header_.minimum;
  if (n == 0 || i > n) {
    RaiseDamaged();
    return false;
  }
  RWDiskBTreeNode child = NewNode();
  RWDiskBTreeNode sibling = NewNode();
  if (!ReadNode(node.children[i], child)) return false;

  enum class Move { FromLeft, FromRight, Merge } move;
  uint32_t mergeAt = 0;  // the left one of the two children merged
  // The first child can only use its right sibling and the last only its left. A middle child
  // tries its left sibling first and, failing that, its right, merging with the right when neither
  // can spare a key.
  if (i == 0) {
    if (!ReadNode(node.children[1], sibling)) return false;
    move = sibling.count > k ? Move::FromRight : Move::Merge;
    mergeAt = 0;
  } else if (i == n) {
    if (!ReadNode(node.children[n - 1], sibling)) return false;
    move = sibling.count > k ? Move::FromLeft : Move::Merge;
    mergeAt = n - 1;
  } else {
    if (!ReadNode(node.children[i - 1], sibling)) return false;
    if (sibling.count > k) {
      move = Move::FromLeft;
    } else {
      if (!ReadNode(node.children[i + 1], sibling)) return false;
      move = sibling.count > k ? Move::FromRight : Move::Merge;
      mergeAt = i;
    }
  }
  // Siblings are on one level; a damaged file may say otherwise.
  if (child.IsLeaf() != sibling.IsLeaf()) {
    RaiseDamaged();
    return false;
  }

  const size_t length = static_cast<size_t>(header_.keyLength);
  // The separator moves down to the end of the child and the sibling's first key moves up. The
  // sibling's leftmost subtree becomes the child's last.
  if (move == Move::FromRight) {
    const uint32_t c = static_cast<uint32_t>(child.count);
    child.InsertEntry(c, node.Key(i), node.values[i], sibling.children[0]);
    std::memcpy(node.Key(i), sibling.Key(0), length);
    node.values[i] = sibling.values[0];
    sibling.RemoveFirst();
    return WriteNode(node.children[i + 1], sibling) && WriteNode(offset, node) &&
           WriteNode(node.children[i], child);
  }
  if (move == Move::FromLeft) {
    // The separator moves down to the front of the child, and the left sibling's last key and last
    // subtree move over to this child.
    const uint32_t s = static_cast<uint32_t>(sibling.count);
    const int32_t movedChild = sibling.children[s];
    child.InsertEntry(0, node.Key(i - 1), node.values[i - 1], child.children[0]);
    child.children[0] = movedChild;
    std::memcpy(node.Key(i - 1), sibling.Key(s - 1), length);
    node.values[i - 1] = sibling.values[s - 1];
    sibling.children[s] = -1;
    std::memset(sibling.Key(s - 1), 0, length);
    sibling.values[s - 1] = 0;
    --sibling.count;
    return WriteNode(node.children[i - 1], sibling) && WriteNode(offset, node) &&
           WriteNode(node.children[i], child);
  }

  // Merge children j and j + 1 into child j.
  const uint32_t j = mergeAt;
  RWDiskBTreeNode& left = (j == i) ? child : sibling;
  RWDiskBTreeNode& right = (j == i) ? sibling : child;
  const uint32_t a = static_cast<uint32_t>(left.count);
  const uint32_t b = static_cast<uint32_t>(right.count);
  // Example with order 2 and minimum 2: a child left with 1 key, the separator and a sibling of 2
  // give 4, which fits MaxKeys 4.
  if (a + 1 + b > left.MaxKeys()) {
    RaiseDamaged();
    return false;
  }
  std::memcpy(left.Key(a), node.Key(j), length);
  left.values[a] = node.values[j];
  for (uint32_t t = 0; t < b; ++t) {
    std::memcpy(left.Key(a + 1 + t), right.Key(t), length);
    left.values[a + 1 + t] = right.values[t];
  }
  for (uint32_t t = 0; t <= b; ++t) left.children[a + 1 + t] = right.children[t];
  left.count = static_cast<int32_t>(a + 1 + b);
  const int32_t leftOffset = node.children[j];
  const int32_t rightOffset = node.children[j + 1];
  // Removing the separator also removes the pointer to the right node. The parent may underflow in
  // turn, and the caller checks for that.
  node.RemoveEntry(j);
  if (!WriteNode(offset, node) || !WriteNode(leftOffset, left)) return false;
  // The right node's space is given back only after both writes succeed.
  ReleaseNode(rightOffset);
  return true;
}

// The root has no key left: its only child becomes the root, or the tree is
// empty when it was a leaf.
bool RWDiskBTree::ShrinkRoot() {
  const int32_t old = header_.root;
  // The in-memory root is current, since WriteNode updated it when the root last changed.
  const int32_t next = rootNode_->children[0];
  ReleaseNode(old);
  header_.root = next;
  // Cleared so that ReadNode fetches the new root from the cache instead of returning the old one.
  rootLoaded_ = false;
  if (next != -1) {
    if (!ReadNode(next, *rootNode_)) {
      header_.root = -1;
      *rootNode_ = NewNode();
      WriteHeader();
      return false;
    }
    rootLoaded_ = true;
  } else {
    *rootNode_ = NewNode();
  }
  return WriteHeader();
}

// ---- Whole-tree operations ----

bool RWDiskBTree::FlushNodes() {
  // With no cache there are no changed nodes to write.
  if (!cache_ || cache_->FlushBlocks()) return true;
  RaiseIo(RWFileIoError::Write);
  return false;
}

// Upper bound on the node count: the file length over the node size, plus one. A 7200-byte file
// with 72-byte nodes allows 101. On failure only the root can be visited.
uint32_t RWDiskBTree::NodeBudget() {
  // The file's length counts the nodes only once they are all in it.
  if (!FlushNodes() || !manager_->SeekToEnd()) return 1;
  const int64_t length = manager_->CurrentOffset();
  return length > 0 ? static_cast<uint32_t>(length / nodeSize_) + 1 : 1;
}

// Visits keys in order, calling function on each, and appends each node's offset after its
// children. The budget is shared across the whole walk.
bool RWDiskBTree::Walk(int32_t offset, uint32_t depth, uint32_t& budget, RWDiskBTreeApply function, void* userData,
                       std::vector<int32_t>* postOrder) {
  if (offset == -1) return true;
  if (depth >= kMaxDepth || budget == 0) {
    // More nodes than the file can hold: shared or looping child pointers.
    RaiseDamaged();
    return false;
  }
  --budget;
  RWDiskBTreeNode node = NewNode();
  if (!ReadNode(offset, node)) return false;
  const bool leaf = node.IsLeaf();
  // A leaf's children are all -1, so only inner nodes recurse between keys.
  for (int32_t i = 0; i <= node.count; ++i) {
    if (!leaf && !Walk(node.children[i], depth + 1, budget, function, userData, postOrder)) return false;
    if (i < node.count && function) function(node.Key(static_cast<uint32_t>(i)), node.values[i], userData);
  }
  if (postOrder) postOrder->push_back(offset);
  return true;
}

void RWDiskBTree::Apply(RWDiskBTreeApply function, void* userData) {
  if (!usable_ || !function) return;
  uint32_t budget = NodeBudget();
  Walk(header_.root, 0, budget, function, userData, nullptr);
}

void RWDiskBTree::Clear() {
  if (!usable_) return;
  // Every node is found before any is released, so a damaged tree is left
  // as it was instead of being released in part or twice.
  std::vector<int32_t> nodes;
  uint32_t budget = NodeBudget();
  if (!Walk(header_.root, 0, budget, nullptr, nullptr, &nodes)) return;
  std::vector<int32_t> sorted = nodes;
  std::sort(sorted.begin(), sorted.end());
  // An offset met twice means the file's child pointers are shared, and releasing it twice would
  // corrupt the free space.
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
    RaiseDamaged();
    return;
  }
  for (int32_t offset : nodes) ReleaseNode(offset);
  header_.root = -1;
  header_.keyCount = 0;
  countKnown_ = true;
  rootLoaded_ = false;
  *rootNode_ = NewNode();
  WriteHeader();
}

uint32_t RWDiskBTree::EntryCount() {
  if (!usable_) return 0;
  if (!countKnown_) {
    uint32_t count = 0;
    uint32_t budget = NodeBudget();
    // A failed walk answers what it counted so far without recording it as the count.
    if (!Walk(header_.root, 0, budget, &CountKey, &count, nullptr)) return count;
    header_.keyCount = static_cast<int32_t>(count);
    countKnown_ = true;
  }
  return static_cast<uint32_t>(header_.keyCount);
}

uint32_t RWDiskBTree::Height() {
  if (!usable_) return 0;
  RWDiskBTreeNode node = NewNode();
  uint32_t levels = 0;
  // Every leaf is at one depth, so following child 0 counts the levels.
  for (int32_t offset = header_.root; offset != -1; offset = node.children[0]) {
    if (levels >= kMaxDepth) {
      RaiseDamaged();
      return levels;
    }
    if (!ReadNode(offset, node)) return levels;
    ++levels;
  }
  return levels;
}

uint32_t RWDiskBTree::SetCacheSize(uint32_t n) {
  const uint32_t previous = cacheSize_;
  if (n == previous) return previous;
  cacheSize_ = n;
  if (cache_) {
    // Dropping the old cache writes its changed nodes before the new one is made at the new
    // capacity.
    cache_.reset();  // flushes the file
    cache_ = std::make_unique<RWBlockCache>(manager_, CacheCapacity(), nodeSize_, true);
  }
  return previous;
}

uint32_t RWDiskBTree::CacheCapacity() const {
  // The capacity counts nodes. With 72-byte nodes the floor is 4194304 / 72 = 58254, so a smaller
  // request is raised to that.
  const uint32_t least = nodeSize_ != 0 ? kLeastCachedBytes / nodeSize_ : 1;
  return std::max(cacheSize_, least);
}

void RWDiskBTree::ReleaseNode(int32_t offset) {
  // The node is dropped from the cache before its space goes back to the manager.
  if (cache_) cache_->Forget(offset);
  manager_->Release(offset);
}

// Replaces the comparison used by later searches and returns the old one.
RWDiskBTreeCompare RWDiskBTree::SetCompare(RWDiskBTreeCompare function) {
  const RWDiskBTreeCompare previous = compare_;
  compare_ = function;
  return previous;
}

void RWDiskBTree::RaiseIo(int code) const {
  // Seek and Read have their own messages; any other code is reported as a write error.
  const RWMessageRecord* record = code == RWFileIoError::Seek   ? RWToolsMsg_SEEKERR()
                                  : code == RWFileIoError::Read ? RWToolsMsg_READERR()
                                                                : RWToolsMsg_WRITEERR();
  RWRaiseFileIoError(RWFileIoError(RWMessageText(record), manager_ ? manager_->Handle() : nullptr, code));
}
