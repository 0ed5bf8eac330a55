// Chunked blob values of the NT 4.0 factory, in printer data and under
// registry locations, and the object store on top of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "driver/NumberedValueStore.h"
#include "model/GCommandComposite.h"
#include "model/MPersistentComposite.h"
#include "rw/RWBinaryStream.h"
#include "rw/RWPersistence.h"
#include "rw/RWSlistCollectables.h"
#include "support/shared/ModelTestClasses.h"
#include "support/shared/NT40TestSupport.h"
#include "support/shared/ScopedUpwardServices.h"
#include "win32/Registry.h"
#include "w32test/Testing.h"

namespace {

using qvtest::Bytes;
using qvtest::DwordBytes;
using qvtest::FakeInstance;

// Fills n bytes with (i × 7 + 3) mod 256, so neighbouring bytes always differ and a chunk joined
// at the wrong offset or in the wrong order breaks the comparison. Bytes 0, 1, 2 are 3, 10, 17,
// and byte 219 is zero, so any value longer than 219 bytes also carries an embedded NUL through
// the chunks.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  return s;
}

// Adds write and read helpers over the factory, instance and printer-data accessors of
// qvtest::NT40Test. Each helper works on the fixture's own instance unless another is passed, as
// the tests do with Unopened().
class ChunkedBlobTest : public qvtest::NT40Test {
 protected:
  // Hands back the factory's WriteBlob result unchanged: 1 when the whole value was stored, 0 when
  // it was refused.
  int Write(const std::u16string& name, const std::string& data, GDriverInstance* instance = nullptr) {
    return factory_->WriteBlob(instance != nullptr ? instance : Instance(), RWWString(name.data(), name.size()),
                               data.data(), static_cast<DWORD>(data.size()));
  }
  // Reads with a buffer of exactly the size a size query asks for.
  bool Read(const std::u16string& name, std::string* out, GDriverInstance* instance = nullptr) {
    GDriverInstance* at = instance != nullptr ? instance : Instance();
    const RWWString value(name.data(), name.size());
    DWORD needed = 0;
    // A null buffer of size 0 is a size query. It returns 1 and sets needed to count × 248 (three
    // chunks give 744), not to the data length.
    if (factory_->ReadBlob(at, value, nullptr, 0, &needed) != 1) return false;
    std::vector<char> buffer(needed);
    DWORD size = 0;
    // This call reports the bytes actually copied in size, which can be less than needed. For 600
    // bytes, needed is 744 and size comes back as 600, so out is cut to size and not to the
    // buffer.
    if (factory_->ReadBlob(at, value, buffer.data(), needed, &size) != 1) return false;
    out->assign(buffer.data(), size);
    return true;
  }
};

TEST_F(ChunkedBlobTest, ChunkCountsAndSizesFollowTheDataLength) {
  struct Case {
    size_t bytes;
    DWORD count;
    std::vector<size_t> chunks;
  };
  // The chunk count is bytes / 248 + 1, so a multiple of 248 ends in an empty chunk and even an
  // empty value has one chunk. For 600 bytes, 600 / 248 = 2, plus 1 gives 3 chunks of 248, 248 and
  // 104.
  const Case cases[] = {
      {0, 1, {0}},
      {1, 1, {1}},
      {248, 2, {248, 0}},
      {249, 2, {248, 1}},
      {600, 3, {248, 248, 104}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string data = Pattern(c.bytes);
    ASSERT_EQ(Write(u"Blob", data), 1);
    // The count sits under the bare name as REG_DWORD, and each chunk sits under "name:index" as
    // REG_BINARY.
    auto count = Data(u"Blob");
    ASSERT_TRUE(count.has_value());
    EXPECT_EQ(count->type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(count->data, DwordBytes(c.count));
    std::string joined;
    for (size_t i = 0; i < c.chunks.size(); ++i) {
      // The index digit is formed as '0' + i, which holds for the three chunks at most that these
      // cases reach.
      auto chunk = Data(u"Blob:" + std::u16string(1, static_cast<char16_t>(u'0' + i)));
      ASSERT_TRUE(chunk.has_value()) << i;
      EXPECT_EQ(chunk->type, static_cast<DWORD>(REG_BINARY));
      EXPECT_EQ(chunk->data.size(), c.chunks[i]);
      joined.append(chunk->data.begin(), chunk->data.end());
    }
    EXPECT_EQ(joined, data);

    // A reader needs count x 248 bytes.
    DWORD size = 0;
    // The size query answers count × 248 even when the data is shorter; the empty value still asks
    // for 248.
    EXPECT_EQ(factory_->ReadBlob(Instance(), u"Blob", nullptr, 0, &size), 1);
    EXPECT_EQ(size, c.count * 248);
    // A buffer one byte short of that fails with 0 and still reports the size needed, so a caller
    // can retry with that size.
    std::vector<char> small(c.count * 248 - 1);
    size = 0;
    EXPECT_EQ(factory_->ReadBlob(Instance(), u"Blob", small.data(), static_cast<DWORD>(small.size()), &size), 0);
    EXPECT_EQ(size, c.count * 248);
    std::string back;
    ASSERT_TRUE(Read(u"Blob", &back));
    EXPECT_EQ(back, data);
  }
}

TEST_F(ChunkedBlobTest, ShrinkingValueDeletesTheChunksItNoLongerUses) {
  // 248 × 4 + 10 = 1002 bytes makes 1002 / 248 + 1 = 5 chunks, :0 to :4.
  ASSERT_EQ(Write(u"TrayMap", Pattern(248 * 4 + 10)), 1);
  for (const char16_t* name : {u"TrayMap:0", u"TrayMap:1", u"TrayMap:2", u"TrayMap:3", u"TrayMap:4"}) {
    // Each name is nine characters long, so name + 9 copies the whole name into the trace message.
    EXPECT_TRUE(Data(name).has_value()) << std::string(name, name + 9);
  }
  const std::string shorter = Pattern(300);
  // 300 bytes needs only two chunks, so this rewrite must remove :2 to :4 and not leave them
  // behind the new count.
  ASSERT_EQ(Write(u"TrayMap", shorter), 1);
  std::vector<std::u16string> names = DataNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"TrayMap", u"TrayMap:0", u"TrayMap:1"}));
  std::string back;
  ASSERT_TRUE(Read(u"TrayMap", &back));
  EXPECT_EQ(back, shorter);
}

TEST_F(ChunkedBlobTest, PrinterWithoutAHandleIsOpenedForTheCallAndClosed) {
  const size_t before = w32test::OpenPrinterCount();
  ASSERT_EQ(Write(u"Opened", Pattern(500), Unopened()), 1);
  std::string back;
  ASSERT_TRUE(Read(u"Opened", &back, Unopened()));
  EXPECT_EQ(back, Pattern(500));
  EXPECT_EQ(w32test::OpenPrinterCount(), before);

  // A user without full rights on the printer can neither write nor read.
  w32test::RefuseAccess(kPrinter);
  // With access refused, the write returns 0 and, as the Data check shows, leaves no count value
  // behind.
  EXPECT_EQ(Write(u"Refused", Pattern(10), Unopened()), 0);
  EXPECT_FALSE(Read(u"Opened", &back, Unopened()));
  EXPECT_FALSE(Data(u"Refused").has_value());
}

TEST_F(ChunkedBlobTest, DamagedValuesGiveACleanFailure) {
  struct Case {
    const char* what;
    void (*damage)(ChunkedBlobTest&);
  };
  const Case cases[] = {
      {"count promises more chunks than exist",
       [](ChunkedBlobTest& t) { t.PutData(u"V", REG_DWORD, DwordBytes(4)); }},
      {"chunk longer than 248",
       [](ChunkedBlobTest& t) { t.PutData(u"V:1", REG_BINARY, std::vector<BYTE>(300, 0x41)); }},
      {"chunk of another type", [](ChunkedBlobTest& t) { t.PutData(u"V:0", REG_SZ, std::vector<BYTE>(8, 0x41)); }},
      {"count beyond any sane size",
       [](ChunkedBlobTest& t) { t.PutData(u"V", REG_DWORD, DwordBytes(0xFFFFFFFFu)); }},
      {"count of another type", [](ChunkedBlobTest& t) { t.PutData(u"V", REG_BINARY, DwordBytes(2)); }},
      {"count of zero", [](ChunkedBlobTest& t) { t.PutData(u"V", REG_DWORD, DwordBytes(0)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a 400-byte value (count 2, chunks of 248 and 152 bytes), which the
    // damage then breaks in one place.
    ASSERT_EQ(Write(u"V", Pattern(400)), 1);
    c.damage(*this);
    std::string back;
    EXPECT_FALSE(Read(u"V", &back));
    // A caller's generous buffer is not overrun either way.
    std::vector<char> buffer(248 * 8);
    DWORD size = 12345;
    // The 1984-byte buffer holds eight chunks, so the count-4 case fails for its missing chunks
    // and not for want of room.
    EXPECT_EQ(factory_->ReadBlob(Instance(), u"V", buffer.data(), static_cast<DWORD>(buffer.size()), &size), 0);
    // The object load over the same damaged value returns null and does not build an object from
    // part of it.
    EXPECT_EQ(factory_->LoadObject(Instance(), u"V", 0), nullptr);
  }
}

TEST_F(ChunkedBlobTest, MissingValueReadsAsNothing) {
  // Seeded with 99 so that the expected 0 shows the read of a missing value writes size itself.
  DWORD size = 99;
  EXPECT_EQ(factory_->ReadBlob(Instance(), u"Absent", nullptr, 0, &size), 0);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(factory_->LoadObject(Instance(), u"Absent", 0), nullptr);
}

// A factory whose count write fails, as when the spooler refuses the last write.
class CountRefusingFactory : public GNT40OSFactory {
 public:
  // Refuses the count write alone while refuse is set. By the test's own account the chunk writes
  // still go through, so a write can be stopped between its chunks and its count.
  int SetPrinterDataDword(GDriverInstance* instance, const RWWString& name, DWORD value) override {
    if (refuse) return 0;
    return GNT40OSFactory::SetPrinterDataDword(instance, name, value);
  }
  bool refuse = false;
};

TEST_F(ChunkedBlobTest, CountIsNeverLeftPromisingChunksThatWereNotWritten) {
  // 248 × 2 + 5 = 501 bytes, three chunks.
  const std::string old = Pattern(248 * 2 + 5);
  ASSERT_EQ(Write(u"Pool", old), 1);

  // The first chunk fails: nothing was changed and the old value still reads.
  w32test::FailCall("SetPrinterDataW", ERROR_ACCESS_DENIED);
  // The failed first chunk leaves the old count and chunks as they were, so the 501-byte value
  // still reads back.
  EXPECT_EQ(Write(u"Pool", Pattern(1000)), 0);
  std::string back;
  ASSERT_TRUE(Read(u"Pool", &back));
  EXPECT_EQ(back, old);

  // The chunks were written but the count was refused: the value reads as
  // missing, never as a mixture of old and new chunks.
  auto* refusing = new CountRefusingFactory;
  services_.Change([&](GUpwardServices& s) { s.factory = refusing; });
  delete factory_;
  factory_ = refusing;
  refusing->refuse = true;
  EXPECT_EQ(Write(u"Pool", Pattern(1000)), 0);
  // After the refused count write, the bare-name value is absent, so a reader finds nothing
  // instead of a count over a mix of chunks.
  EXPECT_FALSE(Data(u"Pool").has_value());
  EXPECT_FALSE(Read(u"Pool", &back));
  refusing->refuse = false;
  // Once the count write goes through again, a new write succeeds over whatever chunks the failed
  // one left.
  ASSERT_EQ(Write(u"Pool", Pattern(100)), 1);
  ASSERT_TRUE(Read(u"Pool", &back));
  EXPECT_EQ(back, Pattern(100));
}

TEST_F(ChunkedBlobTest, ValueOfMoreChunksThanAReadTakesIsRefusedAndTheOldOneStays) {
  // One byte more than the largest value a read takes back: its count would
  // pass the chunk limit. Neither place writes it, and neither reports
  // success for a value that could never be read.
  const size_t tooLarge = static_cast<size_t>(GNT40OSFactoryBase::kMaxBlobChunks) * 248;
  const std::string large(tooLarge, 'x');
  // One printer-data name and one registry location must both refuse the value. -2147483647 is
  // HKEY_CURRENT_USER (0x80000001) read as a signed 32-bit number, as the registry test below
  // confirms.
  for (const char16_t* name : {u"Pool", u"???\\-2147483647\\Software\\QV\\Big\\Pool"}) {
    const std::u16string value(name);
    SCOPED_TRACE(std::string(value.begin(), value.end()));
    ASSERT_EQ(Write(value, Pattern(300)), 1);
    EXPECT_EQ(Write(value, large), 0);
    std::string back;
    ASSERT_TRUE(Read(value, &back));
    EXPECT_EQ(back, Pattern(300));
  }
  // The 300-byte value uses only chunks :0 and :1, so a :2 in either place could only come from
  // the refused write.
  EXPECT_FALSE(Data(u"Pool:2").has_value());
  EXPECT_FALSE(w32test::ReadRegistryValue(HKEY_CURRENT_USER, u"Software\\QV\\Big", u"Pool:2").has_value());
}

TEST_F(ChunkedBlobTest, RegistryLocationKeepsCountAndChunksUnderItsKey) {
  struct Case {
    const char16_t* location;
    HKEY root;
  };
  const Case cases[] = {
      {u"???\\-2147483647\\Software\\QV\\Quick Sets\\Pool", HKEY_CURRENT_USER},
      {u"???\\-2147483646\\SOFTWARE\\QV\\Shared\\Pool", HKEY_LOCAL_MACHINE},
  };
  for (const Case& c : cases) {
    const std::u16string location(c.location);
    SCOPED_TRACE(std::string(location.begin(), location.end()));
    const size_t slash = location.find_last_of(u'\\');
    // The key is the text between the backslash after the root number and the last backslash, e.g.
    // Software\QV\Quick Sets; the last part, Pool, names the value.
    const std::u16string key = location.substr(location.find(u'\\', 4) + 1, slash - location.find(u'\\', 4) - 1);
    // 744 bytes is exactly three chunks' worth, so the count is 4 and chunk :3 is empty.
    ASSERT_EQ(Write(location, Pattern(248 * 3)), 1);
    auto count = w32test::ReadRegistryValue(c.root, key, u"Pool");
    ASSERT_TRUE(count.has_value());
    EXPECT_EQ(count->data, DwordBytes(4));
    EXPECT_TRUE(w32test::ReadRegistryValue(c.root, key, u"Pool:3").has_value());
    std::string back;
    ASSERT_TRUE(Read(location, &back));
    EXPECT_EQ(back, Pattern(248 * 3));

    // Ten bytes need one chunk, so :1 to :3 must go from the key.
    ASSERT_EQ(Write(location, Pattern(10)), 1);
    EXPECT_FALSE(w32test::ReadRegistryValue(c.root, key, u"Pool:1").has_value());
    EXPECT_FALSE(w32test::ReadRegistryValue(c.root, key, u"Pool:3").has_value());
    ASSERT_TRUE(Read(location, &back));
    EXPECT_EQ(back, Pattern(10));
    // Nothing went to printer data.
    EXPECT_FALSE(Data(u"Pool").has_value());
  }
  // Every key opened for these writes and reads was closed again.
  EXPECT_EQ(w32test::OpenRegistryKeyCount(), 0u);
}

TEST_F(ChunkedBlobTest, RegistryLocationNeedsThreeQuestionMarks) {
  // Three leading question marks make a registry location; fewer, or another character among them,
  // do not.
  EXPECT_EQ(factory_->IsRegistryLocation(u"???"), 1);
  EXPECT_EQ(factory_->IsRegistryLocation(u"???\\-2147483647\\A\\B"), 1);
  EXPECT_EQ(factory_->IsRegistryLocation(u"??"), 0);
  EXPECT_EQ(factory_->IsRegistryLocation(u"?x?"), 0);
  EXPECT_EQ(factory_->IsRegistryLocation(u"DEKBinPool"), 0);
  HKEY key = nullptr;
  RWWString value;
  EXPECT_EQ(factory_->OpenRegistryLocation(u"???", &key, &value), 0);
  EXPECT_EQ(factory_->OpenRegistryLocation(u"???\\-2147483647", &key, &value), 0);
  // The last component becomes the value name, and key receives an open handle that the caller
  // closes, as the next lines do.
  ASSERT_EQ(factory_->OpenRegistryLocation(u"???\\-2147483647\\Software\\QV\\Name", &key, &value), 1);
  EXPECT_EQ(qvtest::Text(value), u"Name");
  RegCloseKey(key);
  EXPECT_TRUE(w32test::RegistryKeyExists(HKEY_CURRENT_USER, u"Software\\QV"));
}

// ---- The object store over chunked values ----

class ObjectStoreNT40Test : public ChunkedBlobTest {};

TEST_F(ObjectStoreNT40Test, ObjectOfManyChunksRoundTrips) {
  MPersistentComposite root;
  for (int i = 0; i < 100; ++i) root.AddChild(new TestLeaf(i, 1000 + i));
  ASSERT_EQ(factory_->StoreObject(Instance(), u"DEKBinPool", &root), 1);
  auto count = Data(u"DEKBinPool");
  ASSERT_TRUE(count.has_value());
  // data[0] is the low byte of the little-endian count. A count of 5 or more means the reader
  // needs at least 5 × 248 = 1240 bytes.
  EXPECT_GT(count->data[0], 4);  // more than 1024 bytes: the second read path
  std::unique_ptr<MPersistentObject> loaded(factory_->LoadObject(Instance(), u"DEKBinPool", 0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(root.Matches(loaded.get()));
}

TEST_F(ObjectStoreNT40Test, AValueHoldingACollectionOfCommandsLoadsAsNullAndKeepsNothing) {
  // A stored collection is no model object, and it does not own its
  // elements: the load refuses it, and everything it read is freed with it
  // (the leaves are counted, LeakSanitizer sees the rest).
  const int before = TestLeaf::live;
  GCommandComposite commands;
  commands.AddChild(new GCommandComposite);
  MPersistentComposite leaves;
  for (int i = 0; i < 40; ++i) leaves.AddChild(new TestLeaf(i, 1000 + i));
  RWSlistCollectables list;
  // The list holds pointers to the two stack composites without owning them.
  list.Add(&commands);
  list.Add(&leaves);
  std::ostringstream bytes(std::ios::binary);
  {
    // The stream is given its own scope so that it is gone before bytes.str() is read.
    RWBinaryOutStream out(bytes);
    RWWriteObjectPointer(out, &list);
  }
  // More than 496 bytes, so the value spans at least three chunks.
  ASSERT_GT(bytes.str().size(), 248u * 2);  // several chunks
  ASSERT_EQ(Write(u"Listed", bytes.str()), 1);
  EXPECT_EQ(factory_->LoadObject(Instance(), u"Listed", 0), nullptr);
  // Only the 40 leaves of the test's own composite remain, so every leaf the load read was freed
  // with the refused collection.
  EXPECT_EQ(TestLeaf::live, before + 40);
}

TEST_F(ObjectStoreNT40Test, NumberedStoreNamesValuesByTheirDecimalText) {
  std::unique_ptr<NumberedValueStore> store(factory_->CreateNumberedValueStore(Instance()));
  ASSERT_NE(store, nullptr);
  const int32_t id = 17;
  TestLeaf leaf(4242, id);
  const int zero = 0;
  const int negative = -12;
  // The number is passed by pointer and stored under its decimal text: zero as "0", -12 as "-12".
  ASSERT_EQ(store->StoreObjectByNumber(&zero, &leaf), 1);
  ASSERT_EQ(store->StoreObjectByNumber(&negative, &leaf), 1);
  EXPECT_TRUE(Data(u"0").has_value());
  EXPECT_TRUE(Data(u"-12").has_value());
  std::unique_ptr<MPersistentObject> loaded(store->LoadObjectByNumber(&zero, 0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(leaf.Matches(loaded.get()));
  // Loading by the text name reaches the value that was stored by number.
  std::unique_ptr<MPersistentObject> byName(store->LoadObject(u"-12", 0));
  ASSERT_NE(byName, nullptr);

  EXPECT_EQ(store->SetDword(u"Stale", 3), 1);
  // The stored 3 wins over the default 9, which applies only when the value is missing.
  EXPECT_EQ(store->GetDword(u"Stale", 9), 3u);
  EXPECT_EQ(store->SetString(u"JobStorageUniqueID", u"7"), 1);
  RWWString text;
  // As with GetDword, the default "1" gives way to the stored "7".
  store->GetString(&text, u"JobStorageUniqueID", u"1");
  EXPECT_EQ(qvtest::Text(text), u"7");
  EXPECT_EQ(store->WriteBlob(u"Raw", "abc", 3), 1);
  // 248 bytes is what a size query asks for a one-chunk value, so the three-byte blob fits.
  char buffer[248];
  DWORD size = 0;
  EXPECT_EQ(store->ReadBlob(u"Raw", buffer, sizeof buffer, &size), 1);
  EXPECT_EQ(std::string(buffer, size), "abc");
}

}  // namespace
