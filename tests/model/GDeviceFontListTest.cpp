/*
 * Checks the device font list and the composite that holds such lists. A list keeps copies of font
 * descriptions in order, a stamp, and two association maps from integer keys to text. MakeList
 * builds the populated list most checks start from, and Map builds heap-allocated maps that are
 * handed to the list. StoredList writes lists of each version byte by byte, and damaged, shared or
 * wrongly typed input must restore to a matching list or to nothing. The composite checks cover
 * lookup by id, iteration order, removal, Merge, and adding a container to itself.
 */
#include "model/GDeviceFontList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/GDeviceFontListComposite.h"
#include "model/GPersistableULong.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "model/MAssociationList.h"
#include "model/MPersistentIterator.h"
#include "rw/RWPersistence.h"
#include "support/shared/ModelRoundTrip.h"
#include "support/shared/StoredBody.h"
#include "w32test/Testing.h"

namespace {

using qvtest::ModelForm;
using qvtest::StoredBody;

const int32_t kDevice1 = 416;
const int32_t kDevice2 = 417;
const int32_t kDevice3 = 420;
// Id 0 is given to map keys, values and associations; the first-map lookup skips keys with any
// other id.
const int32_t kNoId = 0;

// The single symbol set equals the symbol-set argument, so Font("Univers", 14) differs from
// Font("Courier") in both name and set.
GDeviceFontDescription Font(const char* name, int32_t symbolSet = 277) {
  GDeviceFontDescription::SymbolSetVector sets(64);
  sets.Append(symbolSet);
  return GDeviceFontDescription(RWCString(name), RWCString("(s3T"), symbolSet, sets, 400, 0, 16, 0, 1, 12, 0, 4);
}

// A map from keys (id 0) to texts.
MAssociationList* Map(std::initializer_list<std::pair<uint32_t, const char*>> pairs) {
  auto* map = new MAssociationList;
  // Both the key and the text value carry id kNoId, which is the form LookupFirst and LookupSecond
  // find.
  for (const auto& p : pairs)
    map->Add(new MPersistentAssociation(new GPersistableULong(p.first), new GStringAttribute(p.second, &kNoId), kNoId));
  return map;
}

// The list's feature id is the device id, defaulting to kDevice1; the composite checks use it to
// tell lists apart.
std::unique_ptr<GDeviceFontList> MakeList(const int32_t& id = kDevice1) {
  auto list = std::make_unique<GDeviceFontList>(id);
  list->AddFont(Font("Courier"));
  list->AddFont(Font("Univers", 14));
  list->SetStamp(20240101);
  // The first map has keys 5 and 6, and the second has 0x00010005, whose low 16 bits are also 5,
  // so the lookups can show which map masks its key.
  list->SetFirstMap(Map({{5, "five"}, {6, "six"}}));
  list->SetSecondMap(Map({{0x00010005, "long five"}}));
  return list;
}

TEST(GDeviceFontList, HoldsCopiesOfItsFontsInOrder) {
  GDeviceFontList list(kDevice1);
  GDeviceFontDescription courier = Font("Courier");
  // AddFont stores a copy, so the local courier can go out of scope without affecting the list.
  list.AddFont(courier);
  list.AddFont(Font("Univers"));
  EXPECT_EQ(list.GetCount(), 2u);
  GDeviceFontDescription out;
  // Indexes count from 0: index 1 is the second font, the call answers 1, and out is filled.
  EXPECT_EQ(list.GetFont(1, out), 1);
  EXPECT_EQ(out.GetName(), RWCString("Univers"));
  // An index past the end answers 0.
  EXPECT_EQ(list.GetFont(2, out), 0);

  GDeviceFontDescription* found = nullptr;
  // The predicate gets each font and the int passed to FindFontWhere (0 here), answering 1 for a
  // match; found then points at the font inside the list.
  auto isUnivers = [](GDeviceFontDescription* font, int) { return font->GetName() == RWCString("Univers") ? 1 : 0; };
  EXPECT_EQ(list.FindFontWhere(isUnivers, 0, found), 1);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetName(), RWCString("Univers"));
  auto none = [](GDeviceFontDescription*, int) { return 0; };
  EXPECT_EQ(list.FindFontWhere(none, 0, found), 0);

  list.Clear();
  EXPECT_EQ(list.GetCount(), 0u);
  // This list never had a first map, and the lookup answers null instead of failing.
  EXPECT_EQ(list.LookupFirst(5), nullptr);
}

TEST(GDeviceFontList, LookupsUseTheLowBitsForTheFirstMapAndTheWholeKeyForTheSecond) {
  auto list = MakeList();
  // The first map compares only the low 16 bits, so 0x00010005 finds key 5.
  ASSERT_NE(list->LookupFirst(0x00010005), nullptr);
  EXPECT_STREQ(list->LookupFirst(0x00010005), "five");
  // The second map compares the whole key, so 5 does not find 0x00010005.
  EXPECT_EQ(list->LookupSecond(5), nullptr);
  EXPECT_STREQ(list->LookupSecond(0x00010005), "long five");
  EXPECT_EQ(list->LookupFirst(7), nullptr);

  // Keys stored with another id are not found.
  auto* map = new MAssociationList;
  auto* key = new GPersistableULong(9);
  // Value 9 matches, but the key's id is 3, so this entry is passed over.
  key->SetFeatureId(3);
  map->Add(new MPersistentAssociation(key, new GStringAttribute("nine", &kNoId), kNoId));
  // A value that is no text gives no text.
  map->Add(new MPersistentAssociation(new GPersistableULong(10), new GValueAttribute(10, &kNoId), kNoId));
  list->SetFirstMap(map);
  EXPECT_EQ(list->LookupFirst(9), nullptr);
  EXPECT_EQ(list->LookupFirst(10), nullptr);
  // Setting the map it already holds keeps it.
  list->SetFirstMap(list->GetFirstMap());
  EXPECT_EQ(list->GetFirstMap(), map);
}

TEST(GDeviceFontList, CopiesMatchAndTheStampIsNotCompared) {
  auto list = MakeList();
  GDeviceFontList copy(*list);
  EXPECT_TRUE(copy.Matches(list.get()));
  EXPECT_EQ(copy.GetSerial(), list->GetSerial());
  // Copies get their own maps, as different pointers with the same entries, so each list can free
  // its maps on its own.
  EXPECT_NE(copy.GetFirstMap(), list->GetFirstMap());
  EXPECT_STREQ(copy.LookupFirst(6), "six");
  copy.SetStamp(1);
  // The stamp is left out of Matches, so changing it keeps the lists matching.
  EXPECT_TRUE(copy.Matches(list.get()));

  GDeviceFontList fewer(kDevice1);
  fewer.CopyFrom(*list);
  // CopyFrom from itself must not clear the list before reading it.
  fewer.CopyFrom(fewer);  // from itself: nothing changes
  EXPECT_TRUE(fewer.Matches(list.get()));
  fewer.AddFont(Font("Extra"));
  EXPECT_FALSE(fewer.Matches(list.get()));

  GDeviceFontList otherMap(*list);
  otherMap.SetSecondMap(Map({{0x00010005, "other"}}));
  EXPECT_FALSE(otherMap.Matches(list.get()));
  // A null second map does not match a populated one.
  otherMap.SetSecondMap(nullptr);
  EXPECT_FALSE(otherMap.Matches(list.get()));

  GDeviceFontList assigned(kDevice2);
  assigned = *list;
  // Assignment takes the source's feature id as well, so kDevice2 becomes kDevice1.
  EXPECT_EQ(assigned.FeatureId(), kDevice1);
  EXPECT_TRUE(assigned.Matches(list.get()));
  const GDeviceFontList& itself = assigned;
  assigned = itself;
  EXPECT_TRUE(assigned.Matches(list.get()));
}

TEST(GDeviceFontList, RoundTripsInEveryForm) {
  auto list = MakeList();
  qvtest::ExpectRoundTripsInAllForms(*list);
  qvtest::ExpectStoredByteCountIsWritten(*list);
  GDeviceFontList empty(kDevice2);
  // An empty list, with no fonts or maps, also has to round-trip and report its stored size
  // correctly.
  qvtest::ExpectRoundTripsInAllForms(empty);
  qvtest::ExpectStoredByteCountIsWritten(empty);
  for (ModelForm form : qvtest::kAllModelForms) {
    SCOPED_TRACE(qvtest::ModelFormName(form));
    qvtest::ModelRead read = qvtest::RestoreFromForm(qvtest::SaveInForm(list.get(), form), form);
    std::unique_ptr<MPersistentObject> copy(read.object);
    auto* restored = dynamic_cast<GDeviceFontList*>(copy.get());
    ASSERT_NE(restored, nullptr);
    // The stamp is not part of Matches, so it is checked on its own after each restore.
    EXPECT_EQ(restored->GetStamp(), 20240101u);
    EXPECT_STREQ(restored->LookupSecond(0x00010005), "long five");
  }
}

// A stored list of the version given, with one font (and for version 3 a
// null first map and a second map without entries).
std::string StoredList(uint32_t version) {
  StoredBody bytes;
  // Header 856, base with id kDevice1, the version, then a font count of 1.
  bytes.Top(856).Base(kDevice1, 2).U32(version).U32(1);
  // The embedded font uses class tag 855, a version 2 body and an empty symbol-set list.
  bytes.U16(855).Base(0, 3).U32(2).Str("F").Str("S").I32(1).U32(0).U16(400).I32(0).I32(0).I32(0).I32(1).U16(12);
  // The font's font id 0 and location 4 end its version 2 body.
  bytes.U16(0).I32(4);
  // Only version 2 and later store the list's stamp, here 77.
  if (version >= 2) bytes.U32(77);
  // Version 3 and later store a null reference for the first map and an object tagged 772 for the
  // second; version 4 uses the same bytes as 3.
  if (version >= 3) bytes.Ref(0).U16(772).Base(0, 4).U32(1).U32(0).U32(1);
  return bytes.Bytes();
}

TEST(GDeviceFontList, EveryStoredVersionRestores) {
  for (uint32_t version : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(version);
    qvtest::ModelRead read = qvtest::RestoreFromForm(StoredList(version), ModelForm::kFile);
    std::unique_ptr<MPersistentObject> copy(read.object);
    auto* list = dynamic_cast<GDeviceFontList*>(copy.get());
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(read.failed);
    EXPECT_EQ(list->GetCount(), 1u);
    // A version 1 body has no stamp, so it reads as 0.
    EXPECT_EQ(list->GetStamp(), version >= 2 ? 77u : 0u);
    EXPECT_EQ(list->GetFirstMap(), nullptr);
    EXPECT_EQ(list->GetSecondMap() != nullptr, version >= 3);
  }
}

TEST(GDeviceFontList, ARestoreReplacesFontsAndMapsAndVersionZeroKeepsThem) {
  // Read into a populated list, a version 1 body drops the maps.
  auto list = MakeList();
  w32test::MakeDirectories(u"C:\\ModelTests");
  w32test::PutFile(qvtest::ModelTestFilePathW(), StoredList(1));
  {
    RWBinaryFile file(qvtest::ModelTestFilePath(), "rb");
    // Reading into a populated list replaces everything in it: version 1 carries no stamp or maps,
    // so the stamp becomes 0 and both maps become null instead of being kept from MakeList.
    EXPECT_EQ(RWReadObjectIntoFromFile(file, list.get()), list.get());
  }
  EXPECT_EQ(list->GetCount(), 1u);
  EXPECT_EQ(list->GetStamp(), 0u);
  EXPECT_EQ(list->GetFirstMap(), nullptr);
  EXPECT_EQ(list->GetSecondMap(), nullptr);

  auto kept = MakeList();
  // A version 0 body holds only the base, so only the feature id (kDevice3) changes, while the
  // fonts, stamp and maps stay.
  w32test::PutFile(qvtest::ModelTestFilePathW(), StoredBody().Top(856).Base(kDevice3, 2).U32(0).Bytes());
  RWBinaryFile file(qvtest::ModelTestFilePath(), "rb");
  EXPECT_EQ(RWReadObjectIntoFromFile(file, kept.get()), kept.get());
  EXPECT_EQ(kept->FeatureId(), kDevice3);
  EXPECT_EQ(kept->GetCount(), 2u);
  EXPECT_EQ(kept->GetStamp(), 20240101u);
  EXPECT_NE(kept->GetFirstMap(), nullptr);
}

TEST(GDeviceFontList, DamagedInputFailsCleanly) {
  auto list = MakeList();
  for (ModelForm form : qvtest::kAllModelForms) {
    SCOPED_TRACE(qvtest::ModelFormName(form));
    const std::string bytes = qvtest::SaveInForm(list.get(), form);
    // Every prefix of the stream is tried; any object returned has to match the original list in
    // full.
    for (size_t length = 0; length < bytes.size(); ++length) {
      qvtest::ModelRead read = qvtest::RestoreFromForm(bytes.substr(0, length), form);
      if (read.object != nullptr) {
        EXPECT_TRUE(list->Matches(read.object));
      }
      delete read.object;
    }
  }
  // Both maps are one stored object: the list holds it twice and frees it once.
  StoredBody shared;
  // Version 3 with no fonts and stamp 5; the next line stores the first map as an object and then
  // Ref(2) back to it as the second map.
  shared.Top(856).Base(kDevice1, 2).U32(3).U32(0).U32(5);
  shared.U16(772).Base(0, 4).U32(1).U32(0).U32(1).Ref(2);
  qvtest::ModelRead read = qvtest::RestoreFromForm(shared.Bytes(), ModelForm::kFile);
  std::unique_ptr<MPersistentObject> copy(read.object);
  auto* restored = dynamic_cast<GDeviceFontList*>(copy.get());
  ASSERT_NE(restored, nullptr);
  // Both pointers name the same object, and freeing the restored list must free it only once.
  EXPECT_EQ(restored->GetFirstMap(), restored->GetSecondMap());

  // A font count far beyond the data, and a map that is no association list.
  StoredBody huge;
  // A font count of 0xFFFFFFFF with no font data behind it must fail without an object.
  huge.Top(856).Base(kDevice1, 2).U32(3).U32(0xFFFFFFFFu);
  read = qvtest::RestoreFromForm(huge.Bytes(), ModelForm::kFile);
  EXPECT_EQ(read.object, nullptr);
  EXPECT_TRUE(read.failed);
  StoredBody wrongMap;
  // In the first map's place sits an object tagged 763, built as an attribute; because it is not
  // an association list, the whole restore fails.
  wrongMap.Top(856).Base(kDevice1, 2).U32(3).U32(0).U32(5).U16(763).Attribute(0, 3, 1).U32(1).U16(5).Ref(0);
  read = qvtest::RestoreFromForm(wrongMap.Bytes(), ModelForm::kFile);
  EXPECT_EQ(read.object, nullptr);
  EXPECT_TRUE(read.failed);
}

// ---- The container of lists ----

TEST(GDeviceFontListComposite, IsALeafWhoseListsAreReachedByItsOwnOperations) {
  GDeviceFontListComposite lists;
  EXPECT_EQ(lists.FeatureId(), 414);
  lists.Add(MakeList(kDevice1).release());
  lists.Add(MakeList(kDevice2).release());
  EXPECT_EQ(lists.GetCount(), 2);
  EXPECT_EQ(lists.AsComposite(), nullptr);
  // FindById tests only the container's own id, while FindListById searches the lists it holds.
  EXPECT_EQ(lists.FindById(kDevice1), nullptr);  // the model's find tests only the container
  ASSERT_NE(lists.FindListById(kDevice2), nullptr);
  EXPECT_EQ(lists.FindListById(kDevice2)->FeatureId(), kDevice2);
  std::unique_ptr<MPersistentIterator> it(lists.CreateIterator());
  int count = 0;
  while (it->Advance()) ++count;
  EXPECT_EQ(count, 2);

  // RemoveById hands the removed list to the caller, who owns it until Prepend puts it back at the
  // front.
  std::unique_ptr<MPersistentObject> removed(lists.RemoveById(kDevice1));
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(lists.GetCount(), 1);
  lists.Prepend(removed.release());
  it.reset(lists.CreateIterator());
  ASSERT_TRUE(it->Advance());
  EXPECT_EQ(it->Current()->FeatureId(), kDevice1);
  it.reset();
  lists.RemoveAll();
  EXPECT_EQ(lists.GetCount(), 0);
  EXPECT_TRUE(lists.DerivesFrom(873) && lists.DerivesFrom(751));
}

TEST(GDeviceFontListComposite, CopiesShareTheLists) {
  GDeviceFontListComposite lists;
  lists.Add(MakeList(kDevice1).release());
  GDeviceFontListComposite copy(lists);
  // A copy does not take the source's feature id (414) or its serial, and it shares the same list
  // pointers instead of copying them.
  EXPECT_EQ(copy.FeatureId(), 0);
  EXPECT_NE(copy.GetSerial(), lists.GetSerial());
  EXPECT_EQ(copy.FindListById(kDevice1), lists.FindListById(kDevice1));
  GDeviceFontListComposite assigned;
  assigned.Add(MakeList(kDevice3).release());
  // Assignment drops the kDevice3 list the target held and then shares the source's lists.
  assigned = lists;
  EXPECT_EQ(assigned.GetCount(), 1);
  EXPECT_EQ(assigned.FindListById(kDevice1), lists.FindListById(kDevice1));
}

TEST(GDeviceFontListComposite, MergeReplacesListsOfKnownDevicesAndPutsNewOnesInFront) {
  GDeviceFontListComposite lists;
  lists.Add(MakeList(kDevice1).release());
  lists.Add(MakeList(kDevice2).release());

  GDeviceFontListComposite update;
  auto* newer = new GDeviceFontList(kDevice2);
  newer->AddFont(Font("Newer"));
  update.Add(newer);
  update.Add(new GDeviceFontList(kDevice3));
  // kDevice2 is already present, so its list is replaced in place by a deep copy of newer;
  // kDevice3 is new and goes to the front, giving the order 420, 416, 417.
  lists.Merge(&update);

  ASSERT_EQ(lists.GetCount(), 3);
  std::unique_ptr<MPersistentIterator> it(lists.CreateIterator());
  std::vector<int32_t> ids;
  while (it->Advance()) ids.push_back(it->Current()->FeatureId());
  EXPECT_EQ(ids, (std::vector<int32_t>{kDevice3, kDevice1, kDevice2}));
  auto* replaced = dynamic_cast<GDeviceFontList*>(lists.FindListById(kDevice2));
  ASSERT_NE(replaced, nullptr);
  EXPECT_NE(replaced, newer);  // a deep copy
  EXPECT_EQ(replaced->GetCount(), 1u);

  // Adding every list of the container to itself doubles it, once.
  lists.AddAllFrom(&lists);
  // Adding its own lists goes over only the three lists present at the start, so the count doubles
  // once, from 3 to 6, instead of growing without end.
  EXPECT_EQ(lists.GetCount(), 6);
  lists.Merge(&lists);
  // Merging with itself finds every id already present, so the count stays at 6.
  EXPECT_EQ(lists.GetCount(), 6);
}

TEST(GDeviceFontListComposite, RoundTrips) {
  GDeviceFontListComposite lists;
  lists.Add(MakeList(kDevice1).release());
  lists.Add(new GDeviceFontList(kDevice2));
  qvtest::ExpectRoundTripsInAllForms(lists);
  qvtest::ExpectStoredByteCountIsWritten(lists);

  for (ModelForm form : qvtest::kAllModelForms) {
    SCOPED_TRACE(qvtest::ModelFormName(form));
    const std::string bytes = qvtest::SaveInForm(&lists, form);
    // Steps of 3 over the prefixes keep this run short while still covering cuts inside every
    // part.
    for (size_t length = 0; length < bytes.size(); length += 3) {
      qvtest::ModelRead read = qvtest::RestoreFromForm(bytes.substr(0, length), form);
      if (read.object != nullptr) {
        EXPECT_TRUE(lists.Matches(read.object));
      }
      delete read.object;
    }
  }
}

}  // namespace
