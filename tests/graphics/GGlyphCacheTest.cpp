// The glyph cache and its nodes: nodes made from buffers, added and found
// by glyph index across the pages, an add to a filled slot, merging (nodes
// shared between slots and caches freed once), matching, the stored forms
// and damaged stored caches.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "graphics/GGlyphCache.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentComposite.h"
#include "rw/RWFactory.h"
#include "support/shared/ModelRoundTrip.h"

namespace {

using qvtest::ModelForm;
using qvtest::StoredBytes;

// Copies the string's bytes into a new heap array, so that a buffer built with the owning flag 1
// can take the array over and free it.
uint8_t* Block(const std::string& bytes) {
  auto* block = new uint8_t[bytes.size()];
  std::memcpy(block, bytes.data(), bytes.size());
  return block;
}

// An empty string gives no buffer at all rather than a zero-length one, so Node("x", "") builds a
// node with no rendering part.
GByteBuffer* Owning(const std::string& bytes) {
  return bytes.empty() ? nullptr : new GByteBuffer(Block(bytes), static_cast<uint32_t>(bytes.size()), 1);
}

// Both parts are handed over as owning buffers; an empty string leaves that part absent.
GGlyphCacheNode* Node(const std::string& outline, const std::string& rendering) {
  return new GGlyphCacheNode(Owning(outline), Owning(rendering));
}

std::string Text(GByteBuffer* view) {
  std::unique_ptr<GByteBuffer> owned(view);
  if (owned == nullptr) return "<none>";
  return std::string(reinterpret_cast<const char*>(owned->GetData()), owned->GetLength());
}

std::string Outline(const GGlyphCacheNode* node) { return node != nullptr ? Text(node->GetOutline()) : "<no node>"; }
std::string Rendering(const GGlyphCacheNode* node) {
  return node != nullptr ? Text(node->GetRendering()) : "<no node>";
}

// ---- Nodes ----

TEST(GGlyphCacheNodeTest, TakesOverOwnedBytesAndCopiesBorrowedOnes) {
  // The outline block goes in with the owning flag 1, so the node takes it over. The three-byte
  // array goes in with flag 0, so the node copies it. Overwriting borrowed[0] with 'X' afterwards
  // must therefore still leave the rendering as "bmp".
  uint8_t* outline = Block("outline");
  uint8_t borrowed[3] = {'b', 'm', 'p'};
  GGlyphCacheNode node(new GByteBuffer(outline, 7, 1), new GByteBuffer(borrowed, 3, 0));
  borrowed[0] = 'X';
  std::unique_ptr<GByteBuffer> view(node.GetOutline());
  ASSERT_NE(view, nullptr);
  // The returned view points at the very bytes handed in but does not own them, so deleting the
  // view leaves the node's outline intact.
  EXPECT_EQ(view->GetData(), outline);
  EXPECT_EQ(view->OwnsData(), 0);
  EXPECT_EQ(node.GetOutlineLength(), 7u);
  EXPECT_EQ(Rendering(&node), "bmp");
  EXPECT_EQ(node.GetRenderingLength(), 3u);

  // A null outline and an owning buffer with null data and length 0 both end up as an absent part
  // with length 0.
  GGlyphCacheNode bare(nullptr, new GByteBuffer(nullptr, 0, 1));
  EXPECT_EQ(bare.GetOutline(), nullptr);
  EXPECT_EQ(bare.GetRendering(), nullptr);
  EXPECT_EQ(bare.GetOutlineLength(), 0u);
}

// AssignFrom fills only the parts of this node that are empty. "mine" keeps its outline and takes
// "rendered". The other node, held by nothing else, is then deleted, so its outline "theirs" is
// dropped.
TEST(GGlyphCacheNodeTest, MergingTakesOnlyTheEmptyPartsAndDeletesTheOtherNode) {
  auto* mine = Node("mine", "");
  mine->AssignFrom(Node("theirs", "rendered"));  // deleted (the sanitizer checks)
  EXPECT_EQ(Outline(mine), "mine");
  EXPECT_EQ(Rendering(mine), "rendered");
  // Merging with itself or with nothing changes nothing and deletes nothing.
  mine->AssignFrom(mine);
  mine->AssignFrom(nullptr);
  EXPECT_EQ(Outline(mine), "mine");
  delete mine;
}

TEST(GGlyphCacheNodeTest, ANodeHeldElsewhereIsEmptiedButNotDeleted) {
  auto* held = Node("outline", "rendering");
  // The counted reference keeps the node alive across the merge and releases it when the test
  // ends. Because of this hold, AssignFrom may only move the parts out and must not delete the
  // node.
  GCountedRef holder(held);
  GGlyphCacheNode empty;
  empty.AssignFrom(held);
  EXPECT_EQ(Outline(&empty), "outline");
  EXPECT_EQ(Rendering(&empty), "rendering");
  // Both parts were moved into the empty node, so the held node is left with length 0 for each.
  EXPECT_EQ(held->GetOutlineLength(), 0u);
  EXPECT_EQ(held->GetRenderingLength(), 0u);
  EXPECT_EQ(held->HolderCount(), 0);  // still alive, still held once
}

// a and b differ only in rendering and match. c differs in the last outline byte, and d has no
// outline, so neither matches.
TEST(GGlyphCacheNodeTest, MatchingComparesTheOutlineOnly) {
  std::unique_ptr<GGlyphCacheNode> a(Node("abc", "one"));
  std::unique_ptr<GGlyphCacheNode> b(Node("abc", "two"));
  std::unique_ptr<GGlyphCacheNode> c(Node("abd", "one"));
  std::unique_ptr<GGlyphCacheNode> d(Node("", "one"));
  EXPECT_TRUE(a->Matches(b.get()));
  EXPECT_FALSE(a->Matches(c.get()));
  EXPECT_FALSE(a->Matches(d.get()));
  // The clone carries the rendering too, even though matching ignores it.
  std::unique_ptr<GGlyphCacheNode> copy(a->Clone());
  EXPECT_TRUE(copy->Matches(a.get()));
  EXPECT_EQ(Rendering(copy.get()), "one");
}

TEST(GGlyphCacheNodeTest, StoredFormHoldsBothPartsAndAnEmptyRenderingStaysEmpty) {
  std::unique_ptr<GGlyphCacheNode> node(Node("glyf", ""));
  // In file form, the marker, class id and base are followed by a 32-bit 1. Then come the outline
  // length 4 with its bytes "glyf", and a rendering length of 0 with no bytes after it.
  const std::string bytes = qvtest::SaveInForm(node.get(), ModelForm::kFile);
  EXPECT_EQ(bytes, StoredBytes().Marker().U16(GGlyphCacheNodeClassId).Base(0, node->GetSerial()).U32(1).U32(4).Bytes() +
                       "glyf" + StoredBytes().U32(0).Bytes());
  // In every stored form, an empty rendering comes back as no buffer, not as a zero-length one.
  for (ModelForm form : qvtest::kAllModelForms) {
    SCOPED_TRACE(qvtest::ModelFormName(form));
    qvtest::ModelRead read = qvtest::RestoreFromForm(qvtest::SaveInForm(node.get(), form), form);
    std::unique_ptr<MPersistentObject> owned(read.object);
    auto* restored = dynamic_cast<GGlyphCacheNode*>(read.object);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(Outline(restored), "glyf");
    EXPECT_EQ(restored->GetRendering(), nullptr);
    EXPECT_EQ(restored->GetRenderingLength(), 0u);
  }
  std::unique_ptr<GGlyphCacheNode> full(Node("o", "rr"));
  qvtest::ExpectStoredByteCountIsWritten(*full);
  // For outline "o" and rendering "rr" the predicted size is 27: a fixed 12 for each part plus the
  // 1 and 2 bytes of data.
  EXPECT_EQ(full->MembersStoreSize(), 12u + 12u + 1u + 2u);
}

TEST(GGlyphCacheNodeTest, ALengthBeyondTheInputFailsTheRestore) {
  const std::string head = StoredBytes().Marker().U16(GGlyphCacheNodeClassId).Base(0, 1).U32(1).Bytes();
  // Each case declares a length the remaining input cannot supply: 0xFFFFFFF0 outline bytes with
  // only 3 present, 0x7FFFFFFF rendering bytes with 1 present, and 2 outline bytes with 1 present.
  const std::string cases[] = {
      head + StoredBytes().U32(0xFFFFFFF0u).Bytes() + "abc",
      head + StoredBytes().U32(2).Bytes() + "ab" + StoredBytes().U32(0x7FFFFFFFu).Bytes() + "x",
      head + StoredBytes().U32(2).Bytes() + "a",
  };
  for (const std::string& bytes : cases) {
    for (ModelForm form : {ModelForm::kFile}) {
      qvtest::ModelRead read = qvtest::RestoreFromForm(bytes, form);
      EXPECT_TRUE(read.failed);
      EXPECT_EQ(read.object, nullptr);
      // The object is expected to be null, so this delete does nothing unless the restore wrongly
      // hands back an object.
      delete read.object;
    }
  }
}

// ---- The cache ----

TEST(GGlyphCacheTest, IsRegisteredAndEmpty) {
  // The factory builds an empty cache from the class id alone. A cache derives from its own id but
  // not from the node's id.
  std::unique_ptr<RWCollectable> made(RWFactoryCreate(GGlyphCacheClassId));
  auto* cache = dynamic_cast<GGlyphCache*>(made.get());
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->GetEntryCount(), 0);
  EXPECT_TRUE(cache->DerivesFrom(GGlyphCacheClassId));
  EXPECT_TRUE(cache->DerivesFrom(751));
  EXPECT_FALSE(cache->DerivesFrom(GGlyphCacheNodeClassId));
  // On an empty cache, lookups at both ends of the 16-bit glyph range find nothing.
  EXPECT_EQ(cache->FindNode(0), nullptr);
  EXPECT_EQ(cache->FindNode(0xFFFF), nullptr);
  std::unique_ptr<RWCollectable> node(RWFactoryCreate(GGlyphCacheNodeClassId));
  EXPECT_NE(dynamic_cast<GGlyphCacheNode*>(node.get()), nullptr);
}

TEST(GGlyphCacheTest, EveryGlyphIndexHasItsOwnSlot) {
  GGlyphCache cache;
  // Glyphs 255 and 256, and 0xFF00 and 0xFFFF, sit on either side of page boundaries. These values
  // test that the high byte picks the page and the low byte the slot, as the stored-form test's
  // 0x0101 (page 1, slot 1) shows.
  const uint16_t glyphs[] = {0, 1, 255, 256, 0x1234, 0xFF00, 0xFFFF};
  for (uint16_t g : glyphs) cache.AddNode(g, Node(std::to_string(g), ""));
  for (uint16_t g : glyphs) EXPECT_EQ(Outline(cache.FindNode(g)), std::to_string(g));
  EXPECT_EQ(cache.FindNode(2), nullptr);
  EXPECT_EQ(cache.FindNode(0x1235), nullptr);
  EXPECT_EQ(cache.GetEntryCount(), 7);
  // A null node is refused with 0 and is not counted, so the count stays at 7.
  EXPECT_EQ(cache.AddNode(9, nullptr), 0);
  EXPECT_EQ(cache.GetEntryCount(), 7);
}

TEST(GGlyphCacheTest, AnAddToAFilledSlotCompletesTheNodeThereAndStillCounts) {
  GGlyphCache cache;
  cache.AddNode(40, Node("outline", ""));
  GGlyphCacheNode* kept = cache.FindNode(40);
  // The slot already holds a node, so the new one is merged into it. The kept node fills its empty
  // rendering with "rendered" and keeps its own outline, and the pointer in the slot does not
  // change.
  cache.AddNode(40, Node("other outline", "rendered"));
  EXPECT_EQ(cache.FindNode(40), kept);
  EXPECT_EQ(Outline(kept), "outline");
  EXPECT_EQ(Rendering(kept), "rendered");
  // The reverse: a rendering first, the outline later.
  cache.AddNode(41, Node("", "bits"));
  // The empty outline takes "glyf", but "other bits" is dropped because the slot's node already
  // has a rendering.
  cache.AddNode(41, Node("glyf", "other bits"));
  EXPECT_EQ(Outline(cache.FindNode(41)), "glyf");
  EXPECT_EQ(Rendering(cache.FindNode(41)), "bits");
  // The node that is already there, added again, is kept (not merged into
  // itself and deleted).
  cache.AddNode(40, kept);
  EXPECT_EQ(cache.FindNode(40), kept);
  EXPECT_EQ(Outline(kept), "outline");
  // Five AddNode calls (40, 40, 41, 41, 40) give a count of 5. Every non-null add counts, even a
  // merge or a re-add of the node already present.
  EXPECT_EQ(cache.GetEntryCount(), 5);
}

TEST(GGlyphCacheTest, MergingMovesNodesIntoEmptySlotsAndMakesMissingPages) {
  GGlyphCache mine;
  GGlyphCache theirs;
  mine.AddNode(1, Node("mine 1", ""));
  theirs.AddNode(1, Node("theirs 1", ""));
  theirs.AddNode(2, Node("theirs 2", ""));
  theirs.AddNode(0x0305, Node("theirs 0x305", ""));
  GGlyphCacheNode* moving = theirs.FindNode(2);

  // Merging moves each node into the matching slot of this cache only where that slot is empty.
  // Glyph 0x0305 needs page 3, which this cache lacks, so the page is created.
  mine.AssignFrom(theirs);
  EXPECT_EQ(Outline(mine.FindNode(1)), "mine 1");
  EXPECT_EQ(Outline(theirs.FindNode(1)), "theirs 1");  // both filled: stays there
  EXPECT_EQ(mine.FindNode(2), moving);
  EXPECT_EQ(theirs.FindNode(2), nullptr);
  EXPECT_EQ(Outline(mine.FindNode(0x0305)), "theirs 0x305");
  EXPECT_EQ(theirs.FindNode(0x0305), nullptr);
  // The entry counts are not moved by a merge: this cache keeps 1 and the other keeps 3, even
  // though two nodes changed hands.
  EXPECT_EQ(mine.GetEntryCount(), 1);
  EXPECT_EQ(theirs.GetEntryCount(), 3);

  // Merging a cache with itself leaves every slot as it was.
  mine.AssignFrom(mine);
  EXPECT_EQ(mine.FindNode(2), moving);
}

TEST(GGlyphCacheTest, ANodeSharedByTwoCachesIsFreedOnceWhateverIsMerged) {
  // One node in slot 1 of the first cache and slot 2 of the second, as a
  // stored graph may make it; merging moves it into the first cache's slot
  // 2, so that cache holds it twice. Deleting both caches frees it once
  // (the sanitizer checks).
  auto* first = new GGlyphCache;
  auto* second = new GGlyphCache;
  auto* shared = Node("shared", "");
  // The same node object goes into both caches. Both hold it, so neither may free it alone.
  first->AddNode(1, shared);
  second->AddNode(2, shared);
  first->AssignFrom(*second);
  EXPECT_EQ(first->FindNode(1), shared);
  EXPECT_EQ(first->FindNode(2), shared);
  EXPECT_EQ(second->FindNode(2), nullptr);
  // An add into a filled slot of a node that another cache holds takes its
  // parts but leaves it to its holder.
  second->AddNode(7, Node("", ""));
  auto* pending = Node("", "late rendering");
  second->AddNode(8, pending);
  // Slot 1 already holds the shared node, so the pending node's rendering moves into it. The
  // second cache still holds pending in slot 8, so pending is emptied but not deleted.
  first->AddNode(1, pending);
  EXPECT_EQ(Rendering(shared), "late rendering");
  EXPECT_EQ(second->FindNode(8), pending);
  EXPECT_EQ(pending->GetRenderingLength(), 0u);
  // The second cache goes first, then the first cache, which holds the shared node in two slots.
  // Each object must still be freed exactly once.
  delete second;
  delete first;
}

TEST(GGlyphCacheTest, MatchingComparesPagesAndNodes) {
  // Builds a cache with a single node at the given glyph, so that two caches can differ in outline
  // alone or in slot alone.
  auto make = [](const char* outline, uint16_t glyph) {
    auto cache = std::make_unique<GGlyphCache>();
    cache->AddNode(glyph, Node(outline, "r"));
    return cache;
  };
  EXPECT_TRUE(make("a", 3)->Matches(make("a", 3).get()));
  EXPECT_FALSE(make("a", 3)->Matches(make("b", 3).get()));
  EXPECT_FALSE(make("a", 3)->Matches(make("a", 4).get()));
  // A page that one cache has and the other lacks makes them differ, even
  // when that page holds no node any more.
  auto emptied = make("a", 3);
  auto drained = std::make_unique<GGlyphCache>();
  drained->AddNode(0x0400, Node("x", ""));
  GGlyphCache sink;
  // After the merge, drained keeps page 4 with no node in it. A cache without that page, whether
  // holding a node elsewhere or empty, must not match it.
  sink.AssignFrom(*drained);  // drained keeps an empty page 4
  EXPECT_FALSE(emptied->Matches(drained.get()));
  EXPECT_FALSE(std::make_unique<GGlyphCache>()->Matches(drained.get()));
  // The same node in both counts as equal.
  auto* node = Node("n", "");
  GGlyphCache a;
  GGlyphCache b;
  a.AddNode(5, node);
  b.AddNode(5, node);
  // Both caches hold the very same node pointer in slot 5, which counts as a match.
  EXPECT_TRUE(a.Matches(&b));
  // Copies hold nodes of their own.
  std::unique_ptr<GGlyphCache> copy(a.Clone());
  EXPECT_TRUE(copy->Matches(&a));
  EXPECT_NE(copy->FindNode(5), node);
  EXPECT_EQ(copy->GetEntryCount(), 1);
}

// The head of a stored cache after the marker and tag (the cache is object
// 1 of the restore, so its first node is object 2).
std::string CacheHead(uint16_t pages, uint16_t slots, uint32_t counter) {
  // After the marker and class id, the cache has serial 1 and a 32-bit 1. Then come the page
  // count, the slot count per page, and a counter. A restore gives that counter back as the entry
  // count, as the test reading 9 shows.
  return StoredBytes().Marker().U16(GGlyphCacheClassId).Base(0, 1).U32(1).U16(pages).U16(slots).U32(counter).Bytes();
}

std::string NodeObject(const std::string& outline) {
  // A stored node has no marker but carries its own class id, serial 1, the outline length and
  // bytes, and a rendering length of 0.
  return StoredBytes()
             .U16(GGlyphCacheNodeClassId)
             .Base(0, 1)
             .U32(1)
             .U32(static_cast<uint32_t>(outline.size()))
             .Bytes() +
         outline + StoredBytes().U32(0).Bytes();
}

// Writes count 32-bit zeros, each standing for an absent page or slot.
std::string Zeros(int count) {
  StoredBytes b;
  for (int i = 0; i < count; ++i) b.U32(0);
  return b.Bytes();
}

TEST(GGlyphCacheTest, StoredFormHoldsEveryPageAndSlot) {
  GGlyphCache cache;
  // Glyph 0x0101 lands in page 1, slot 1.
  cache.AddNode(0x0101, Node("g", ""));
  const std::string bytes = qvtest::SaveInForm(&cache, ModelForm::kFile);
  std::string node = NodeObject("g");
  // The four bytes at offset 10 of the node object are overwritten with the live node's serial, so
  // the expected bytes match what the save writes.
  node.replace(2 + 8, 4, StoredBytes().U32(cache.FindNode(0x0101)->GetSerial()).Bytes());
  // Pages 0 and 1 are stored as flags 0 and 1. Page 1's slots 0 and 1 are stored as flags 0 and 1,
  // with the node after the second. Then come the 254 remaining slots and the 254 remaining pages,
  // all flagged 0. That makes 256 of each.
  const std::string want = StoredBytes()
                               .Marker()
                               .U16(GGlyphCacheClassId)
                               .Base(0, cache.GetSerial())
                               .U32(1)
                               .U16(256)
                               .U16(256)
                               .U32(1)
                               .Bytes() +
                           Zeros(1) + StoredBytes().U32(1).Bytes() + Zeros(1) + StoredBytes().U32(1).Bytes() + node +
                           Zeros(254) + Zeros(254);
  EXPECT_EQ(bytes, want);
  // The saved bytes run exactly 6 past the predicted member size.
  EXPECT_EQ(bytes.size(), 6u + cache.MembersStoreSize());
  qvtest::ExpectRoundTripsInAllForms(cache);
}

TEST(GGlyphCacheTest, ANodeNamedFromTwoSlotsIsReadOnceAndFreedOnce) {
  // Slot 0 holds a node, slot 1 refers back to it; fewer pages and slots
  // than the full shape leave the rest empty.
  const std::string bytes = CacheHead(1, 2, 9) + StoredBytes().U32(1).U32(1).Bytes() + NodeObject("shared") +
                            StoredBytes().U32(1).Ref(2).Bytes();
  for (ModelForm form : {ModelForm::kFile}) {
    qvtest::ModelRead read = qvtest::RestoreFromForm(bytes, form);
    ASSERT_FALSE(read.failed) << RWReadTableGuard::LastFailureText();
    std::unique_ptr<MPersistentObject> owned(read.object);
    auto* cache = dynamic_cast<GGlyphCache*>(read.object);
    ASSERT_NE(cache, nullptr);
    // The counter 9 from the head is restored as is, even though only two slots are filled.
    EXPECT_EQ(cache->GetEntryCount(), 9);
    ASSERT_NE(cache->FindNode(0), nullptr);
    EXPECT_EQ(cache->FindNode(0), cache->FindNode(1));
    EXPECT_EQ(Outline(cache->FindNode(1)), "shared");
    EXPECT_EQ(cache->FindNode(2), nullptr);
    // Stored again, the second slot is a back reference, and the size
    // predicted counts it as one.
    qvtest::ExpectStoredByteCountIsWritten(*cache);
    qvtest::ExpectRoundTripsInAllForms(*cache);
    // Merged into an empty cache, the node moves with both its holders.
    GGlyphCache other;
    // Both slots of the empty cache receive the same node, keeping it shared.
    other.AssignFrom(*cache);
    EXPECT_EQ(other.FindNode(0), other.FindNode(1));
  }
}

TEST(GGlyphCacheTest, TwoCachesSharingANodeInAStoredGraphMergeAndFreeSafely) {
  // The root holds both caches, so one save writes the shared node once, and a restore must
  // rebuild it as one object.
  MPersistentComposite root(6);
  auto* first = new GGlyphCache;
  auto* second = new GGlyphCache;
  auto* shared = Node("shared", "");
  first->AddNode(10, shared);
  second->AddNode(11, shared);
  root.AddChild(first);
  root.AddChild(second);
  qvtest::ExpectStoredByteCountIsWritten(root);
  for (ModelForm form : qvtest::kAllModelForms) {
    SCOPED_TRACE(qvtest::ModelFormName(form));
    qvtest::ModelRead read = qvtest::RestoreFromForm(qvtest::SaveInForm(&root, form), form);
    ASSERT_FALSE(read.failed);
    std::unique_ptr<MPersistentObject> owned(read.object);
    MPersistentComposite* composite = read.object->AsComposite();
    ASSERT_NE(composite, nullptr);
    auto* a = dynamic_cast<GGlyphCache*>(composite->Children().Data()[0].Pointee());
    auto* b = dynamic_cast<GGlyphCache*>(composite->Children().Data()[1].Pointee());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a->FindNode(10), nullptr);
    // After the round trip, slot 10 of the first cache and slot 11 of the second still point to
    // one node.
    EXPECT_EQ(a->FindNode(10), b->FindNode(11));
    // Slot 11 of a is empty, so the node moves there, and a now holds it twice.
    a->AssignFrom(*b);
    EXPECT_EQ(a->FindNode(11), a->FindNode(10));
    EXPECT_EQ(b->FindNode(11), nullptr);
    // The composite, then both caches, let go: the node is freed once.
  }
}

TEST(GGlyphCacheTest, ADamagedStoredCacheFailsTheRestore) {
  const int32_t id = 3;
  GValueAttribute value(1, &id);
  // A saved value attribute with its first 4 bytes cut off is used as the object of a slot that
  // expects a node.
  const std::string valueObject = qvtest::SaveInForm(&value, ModelForm::kFile).substr(4);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Each case breaks one rule of the restore. Page and slot counts may not exceed 256, and each
  // flag must be 0 or 1. A present slot needs a node object: not the null reference, not another
  // class, not Ref(1) (the cache itself). Node lengths must fit the input. A declared page must be
  // complete.
  const Case cases[] = {
      {"more pages than 256", CacheHead(257, 256, 0) + Zeros(257)},
      {"more slots than 256", CacheHead(1, 257, 0) + StoredBytes().U32(1).Bytes() + Zeros(257)},
      {"a page flag other than 0 or 1", CacheHead(256, 256, 0) + StoredBytes().U32(2).Bytes() + Zeros(255)},
      {"a slot flag other than 0 or 1",
       CacheHead(1, 256, 0) + StoredBytes().U32(1).U32(0xFFFFFFFFu).Bytes() + Zeros(255)},
      {"a present slot holding the null object",
       CacheHead(1, 2, 0) + StoredBytes().U32(1).U32(1).Ref(0).U32(0).Bytes()},
      {"a present slot holding another class", CacheHead(1, 1, 0) + StoredBytes().U32(1).U32(1).Bytes() + valueObject},
      {"a present slot holding the cache itself", CacheHead(1, 1, 0) + StoredBytes().U32(1).U32(1).Ref(1).Bytes()},
      {"a node whose outline runs past the input",
       CacheHead(1, 1, 0) +
           StoredBytes().U32(1).U32(1).U16(GGlyphCacheNodeClassId).Base(0, 1).U32(1).U32(0x10000000u).Bytes() + "xyz"},
      {"a cut page", CacheHead(256, 256, 0) + StoredBytes().U32(1).U32(0).U32(0).Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::ModelRead read = qvtest::RestoreFromForm(c.bytes, ModelForm::kFile);
    EXPECT_TRUE(read.failed);
    EXPECT_EQ(read.object, nullptr);
    delete read.object;
  }
}

TEST(GGlyphCacheTest, AFailedRestoreAfterANodeWasTakenFreesItOnce) {
  // The first slot's node is read and held; the damage comes after it.
  const std::string bytes =
      CacheHead(1, 3, 0) + StoredBytes().U32(1).U32(1).Bytes() + NodeObject("n") + StoredBytes().U32(7).Bytes();
  for (ModelForm form : {ModelForm::kFile}) {
    qvtest::ModelRead read = qvtest::RestoreFromForm(bytes, form);
    EXPECT_TRUE(read.failed);
    EXPECT_EQ(read.object, nullptr);
    delete read.object;
  }
}

}  // namespace
