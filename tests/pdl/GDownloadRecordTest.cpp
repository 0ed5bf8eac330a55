// The downloaded-font bookkeeping: releasing a record, the handles' counts,
// freeing room by the use stamps, finding the record of a face, the PCL 5e
// soft-font ids, the three generators' glyph codes, and the cache and
// allocator a generator keeps.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/GTextString.h"
#include "model/GDeviceFontDescription.h"
#include "pdl/pclxl/GCheetahDownloadRecord.h"
#include "pdl/pcl5e/GPcl5eDownloadRecord.h"
#include "pdl/postscript/GPostScriptDownloadRecord.h"
#include "pdl/pclxl/cheetah.h"
#include "support/shared/FontTestClasses.h"
#include "support/shared/Pcl5JobDriver.h"

namespace {

using qvtest::SampleFaceExtras;
using qvtest::SampleFaceMetrics;
using qvtest::TestFaceHandle;
using qvtest::TestFontFace;

// A generator that records the fonts it is asked to remove.
class RemovalRecordingGenerator : public GCheetah {
 public:
  // The tests expect Release and removal from a generator to reach this override. It records the
  // name it is given and answers 0, so the release goes on as if the printer had dropped the font.
  [[nodiscard]] int16_t RemoveDownloadedFont(const RWCString& name) override {
    removed.emplace_back(name.Data(), name.Length());
    return 0;
  }
  // Names in the order they were asked for; the block-font test compares the whole sequence, so
  // the order matters.
  std::vector<std::string> removed;
};

// ---- Records and handles ----

TEST(GDownloadRecordTest, ReleaseGivesTheFontUpOnlyWhenItHoldsMemory) {
  // A memory of 0 means ChargeMemory is never called, which gives the record that holds nothing.
  struct Case {
    const char* what;
    int32_t kind;
    uint32_t memory;
    bool removed;
  };
  const Case cases[] = {
      {"downloaded bitmap font", GDownloadRecord::kBitmapFont, 500, true},
      {"printer-resident font", GDownloadRecord::kPrinterFont, 500, false},
      {"nothing charged", GDownloadRecord::kOutlineFont, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemovalRecordingGenerator generator;
    // Taken before any charge, so the check after it shows ChargeMemory drawing from the
    // generator's budget (500 taken, for example). The later check shows the budget is whole again
    // after Release, even for the printer-resident font that is not removed.
    const uint32_t available = generator.GetMemoryBudget().GetAvailable();
    GCheetahDownloadHandle handle(&generator);
    handle.SetName("12TTSans");
    handle.SetKind(c.kind);
    handle.SetUseStamp(8);
    if (c.memory != 0) handle.ChargeMemory(c.memory);
    EXPECT_EQ(generator.GetMemoryBudget().GetAvailable(), available - c.memory);
    handle.AddSentCode(0x41);
    handle.AddGlyphCount(1);
    // The expectations below hold after one Release: a removal only for the record that held
    // memory, the memory given back, and the kind, the use stamp and the validity kept.
    handle.Release();
    EXPECT_EQ(generator.removed.size(), c.removed ? 1u : 0u);
    if (c.removed) { EXPECT_EQ(generator.removed[0], "12TTSans"); }
    EXPECT_EQ(generator.GetMemoryBudget().GetAvailable(), available);
    EXPECT_EQ(handle.GetMemory(), 0u);
    // A record without memory keeps its glyphs; a released one forgets them.
    EXPECT_EQ(handle.GetGlyphCount(), c.memory == 0 ? 1 : 0);
    EXPECT_EQ(handle.HasSentCode(0x41), c.memory == 0 ? 1 : 0);
    EXPECT_EQ(handle.GetKind(), c.kind);
    EXPECT_EQ(handle.GetUseStamp(), 8u);
    EXPECT_EQ(handle.IsValid(), 1);
  }
}

TEST(GDownloadRecordTest, HandlesShareTheRecordAndTheLastOneDeletesIt) {
  RemovalRecordingGenerator generator;
  // The first handle makes the record, so its use count starts at 1.
  auto first = std::make_unique<GCheetahDownloadHandle>(&generator);
  GDownloadRecord* record = first->GetRecord();
  EXPECT_EQ(record->GetUseCount(), 1);
  // The clone points at the same record and raises its count to 2. A setting made through one
  // handle (vertical metrics) is read back through the other, so it lives on the shared record.
  std::unique_ptr<GDownloadHandle> second(first->Clone());
  EXPECT_EQ(second->GetRecord(), record);
  EXPECT_EQ(record->GetUseCount(), 2);
  first->SetVerticalMetrics(1);
  EXPECT_EQ(static_cast<GCheetahDownloadHandle*>(second.get())->HasVerticalMetrics(), 1);
  // Dropping one handle only lowers the count. The record is still read on the next line, so it
  // must outlive this handle.
  first.reset();
  EXPECT_EQ(record->GetUseCount(), 1);
  second.reset();  // the sanitizers see the record freed once
}

// ---- Freeing room ----

struct CacheEntrySpec {
  // Kinds are given as raw numbers here; each case's text says which kind it means.
  int32_t kind;
  uint32_t memory;
  uint32_t stamp;
};

// Fills a cache with records of the given kinds, memory and stamps (the
// memory charged without a generator, so no budget is involved).
void FillCache(GDownloadCache& cache, const std::vector<CacheEntrySpec>& specs) {
  for (const CacheEntrySpec& spec : specs) {
    // The handle is built with a null generator. ChargeMemory then only sets the record's own
    // memory, and the cache's total is the sum of these.
    auto* handle = new GCheetahDownloadHandle(static_cast<GPdlGenerator*>(nullptr));
    handle->SetKind(spec.kind);
    if (spec.memory != 0) handle->ChargeMemory(spec.memory);
    handle->SetUseStamp(spec.stamp);
    cache.Add(SampleFaceMetrics(), SampleFaceExtras(), handle);
  }
}

// ReleaseOne answers the memory it freed, or 0 when no entry qualifies. It picks the smallest
// stamp among entries holding memory, skips kinds 1 and 4, takes the first added on a tie, and
// never picks a stamp of 0xFFFFFFFF. For stamps 9, 4 and 7 holding 100, 300 and 200, it takes
// index 1, so 300 is freed and the total goes from 600 to 300.
TEST(GDownloadCacheTest, ReleaseOneFreesTheLeastRecentlyUsedDownloadedFont) {
  struct Case {
    const char* what;
    std::vector<CacheEntrySpec> entries;
    uint32_t released;
    int releasedIndex;
  };
  const Case cases[] = {
      {"only printer fonts", {{1, 100, 0}, {1, 200, 1}}, 0, -1},
      {"only Type 42 fonts", {{4, 100, 0}}, 0, -1},
      {"only fonts without memory", {{2, 0, 0}, {3, 0, 1}}, 0, -1},
      {"the smallest stamp", {{2, 100, 9}, {3, 300, 4}, {2, 200, 7}}, 300, 1},
      {"equal stamps: the first added", {{2, 100, 5}, {3, 300, 5}}, 100, 0},
      {"a stamp of all ones is never chosen", {{2, 100, 0xFFFFFFFFu}}, 0, -1},
      {"printer fonts are passed over", {{1, 900, 0}, {2, 100, 3}}, 100, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GCheetahDownloadCache cache;
    FillCache(cache, c.entries);
    const uint32_t total = cache.TotalMemory();
    EXPECT_EQ(cache.ReleaseOne(), c.released);
    // The cache's total must fall by exactly the amount reported freed.
    EXPECT_EQ(cache.TotalMemory(), total - c.released);
    // An index of -1 marks the cases where nothing is released and no entry is checked.
    if (c.releasedIndex >= 0) { EXPECT_EQ(cache.GetEntryHandle(c.releasedIndex)->GetMemory(), 0u); }
  }
}

// ---- Finding the record of a face ----

TEST(GDownloadCacheTest, FindMatchesNameAndSizeAndAttachesAClone) {
  GCheetahDownloadCache cache;
  auto* face = new TestFontFace(SampleFaceMetrics(), SampleFaceExtras());
  face->kind = 1;  // bitmaps only: a downloaded bitmap font serves it
  TestFaceHandle handle(face, 0);
  FillCache(cache, {{2, 100, 1}});
  // Find returns a clone of the cache's handle and attaches it to the face handle. That is why the
  // record's count is 2: the cache's own handle plus the clone.
  GDownloadHandle* found = cache.Find(&handle);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetRecord(), cache.GetEntryHandle(0)->GetRecord());
  EXPECT_EQ(handle.GetDownloadInfo(), found);
  EXPECT_EQ(found->GetRecord()->GetUseCount(), 2);

  // After ReleaseAll the entry still serves the face, emptied.
  cache.ReleaseAll();
  auto* again = new TestFontFace(SampleFaceMetrics(), SampleFaceExtras());
  again->kind = 1;
  TestFaceHandle second(again, 0);
  // After ReleaseAll the entry is found again, but its memory and glyph count read 0.
  GDownloadHandle* refound = cache.Find(&second);
  ASSERT_NE(refound, nullptr);
  EXPECT_EQ(refound->GetMemory(), 0u);
  EXPECT_EQ(refound->GetGlyphCount(), 0);
}

TEST(GDownloadCacheTest, FindRefusesFacesThatDifferInNameCaseOrSize) {
  struct Case {
    const char* what;
    // A captureless lambda that edits copies of the sample metrics and extras before the face is
    // built. The no-op case checks that an unchanged face is found.
    void (*change)(GFontMetrics&, GFontDownloadExtras&);
    int32_t faceKind;
    bool found;
  };
  // With these kinds a height of 99 still matches. A name differing only in case, another weight,
  // or another metricInt7 does not.
  const Case cases[] = {
      {"same face, outline", [](GFontMetrics&, GFontDownloadExtras&) {}, 2, true},
      {"name differs in case", [](GFontMetrics& m, GFontDownloadExtras&) { m.name = "SANS"; }, 2, false},
      {"other weight", [](GFontMetrics& m, GFontDownloadExtras&) { m.weight = 400; }, 2, false},
      {"outline font at another height still serves",
       [](GFontMetrics& m, GFontDownloadExtras&) { m.height = 99; }, 2, true},
      {"outline font of another metric 7", [](GFontMetrics& m, GFontDownloadExtras&) { m.metricInt7 = 1; }, 2,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh PCL 5e cache per case, so no earlier Find leaves an attached entry behind.
    GPcl5eDownloadCache cache;
    FillCache(cache, {{3, 100, 1}});
    GFontMetrics metrics = SampleFaceMetrics();
    GFontDownloadExtras extras = SampleFaceExtras();
    c.change(metrics, extras);
    auto* face = new TestFontFace(metrics, extras);
    face->kind = c.faceKind;
    TestFaceHandle handle(face, 0);
    EXPECT_EQ(cache.Find(&handle) != nullptr, c.found);
  }
}

TEST(GDownloadCacheTest, APrinterFontServesEverySizeWhenScalable) {
  GCheetahDownloadCache cache;
  // A printer-font entry carries this device font description. The face differs in height (77) and
  // in its extras flags, yet Find still returns the entry.
  GDeviceFontDescription scalable(RWCString("Sans"), RWCString(""), 0, GDeviceFontDescription::SymbolSetVector(), 700,
                                  0, 0, 0, 1, 0, 0, 0);
  auto* handle = new GCheetahDownloadHandle(static_cast<GPdlGenerator*>(nullptr));
  handle->SetKind(GDownloadRecord::kPrinterFont);
  handle->SetDeviceFont(&scalable);
  cache.Add(SampleFaceMetrics(), SampleFaceExtras(), handle);
  GFontMetrics metrics = SampleFaceMetrics();
  metrics.height = 77;
  GFontDownloadExtras extras = SampleFaceExtras();
  extras.flags = 2;
  TestFaceHandle face(new TestFontFace(metrics, extras), 0);
  EXPECT_NE(cache.Find(&face), nullptr);
}

TEST(GDownloadCacheTest, DestroyingTheCacheInvalidatesWhatFacesStillHold) {
  RemovalRecordingGenerator generator;
  auto cache = std::make_unique<GCheetahDownloadCache>();
  auto* face = new TestFontFace(SampleFaceMetrics(), SampleFaceExtras());
  TestFaceHandle handle(face, 0);
  auto* mine = new GCheetahDownloadHandle(&generator);
  mine->SetKind(GDownloadRecord::kOutlineFont);
  mine->ChargeMemory(64);
  handle.SetDownloadInfo(mine);
  cache->Add(face->GetMetrics(), face->GetDownloadExtras(), mine->Clone());
  // Read after the 64 units were charged, so the last check shows that destroying the cache gives
  // nothing back and sends no removal.
  const uint32_t available = generator.GetMemoryBudget().GetAvailable();
  cache.reset();
  // The handle the face still holds stays usable but reads as invalid. Its record's count drops to
  // 1 because the cache's clone is gone.
  EXPECT_EQ(mine->IsValid(), 0);
  EXPECT_EQ(mine->GetRecord()->GetUseCount(), 1);
  EXPECT_TRUE(generator.removed.empty());
  EXPECT_EQ(generator.GetMemoryBudget().GetAvailable(), available);
}

// ---- PCL 5e soft-font ids ----

TEST(GPcl5eSoftFontIdsTest, IdsCountUpFromTheCounterAndAReleasedSingleIdIsReplaced) {
  // The soft-font id counter is set through a class-level call, not per handle, so each id test
  // sets it first. Ids come one past it: here 1001, and repeated calls give the same id.
  GPcl5eDownloadRecord::SetCounterForTesting(GPcl5eDownloadRecord::kFirstCounterValue);
  RemovalRecordingGenerator generator;
  GPcl5eDownloadHandle handle(&generator);
  EXPECT_EQ(handle.GetFontId(), 1001);
  EXPECT_EQ(handle.GetFontId(), 1001);
  handle.SetKind(GDownloadRecord::kOutlineFont);
  handle.ChargeMemory(10);
  // Release of a charged record removes the font by its decimal id ("1001"). The next GetFontId
  // takes a fresh id, 1002.
  handle.Release();
  ASSERT_EQ(generator.removed.size(), 1u);
  EXPECT_EQ(generator.removed[0], "1001");
  EXPECT_EQ(handle.GetFontId(), 1002);
}

TEST(GPcl5eSoftFontIdsTest, BlockFontsKeepTheirIdsAndLoseTheirMarks) {
  GPcl5eDownloadRecord::SetCounterForTesting(2000);
  RemovalRecordingGenerator generator;
  GPcl5eDownloadHandle handle(&generator);
  // Codes share an id when they share a block: 0x3042 and 0x30FF both get 2002, while 0x0041 gets
  // 2001.
  EXPECT_EQ(handle.GetBlockFontId(0x0041), 2001);
  EXPECT_EQ(handle.GetBlockFontId(0x3042), 2002);
  EXPECT_EQ(handle.GetBlockFontId(0x30FF), 2002);
  // Marking through 0x3042 also marks 0x3001, the same block, but not 0x0041's block.
  handle.MarkBlock(0x3042);
  EXPECT_EQ(handle.IsBlockMarked(0x3001), 1);
  EXPECT_EQ(handle.IsBlockMarked(0x0041), 0);
  handle.SetKind(GDownloadRecord::kBitmapFont);
  handle.ChargeMemory(10);
  // Both block ids are removed in the order they were given. The marks are cleared, but the ids
  // stay with the record.
  handle.Release();
  EXPECT_EQ(generator.removed, (std::vector<std::string>{"2001", "2002"}));
  EXPECT_EQ(handle.IsBlockMarked(0x3042), 0);
  EXPECT_EQ(handle.GetBlockFontId(0x3042), 2002);
}

// A soft font is removed in the middle of another operation (to make room
// for a download): a write the removal fails in stays latched for the
// operation that runs to answer, rather than lost with the removal's own
// answer. Each removal writes a few bytes; enough of them fill the stream,
// whose hand-on to the channel fails.
TEST(GPcl5eSoftFontIdsTest, AWriteARemovalFailsInIsAnsweredByTheOperationThatRuns) {
  qvtest::Pcl5JobDriver job;
  ASSERT_EQ(job.StartDocument(), 0);
  ASSERT_EQ(job.StartPage(qvtest::Pcl5PageSpec()), 0);
  const size_t before = job.Bytes().size();
  // From here every write to the channel answers 77.
  job.channel.writeStatus = 77;
  // Each released bitmap record removes its soft font, which writes a few bytes. 2000 of them are
  // enough to fill the stream, so a hand-on to the channel happens and fails.
  for (int i = 0; i < 2000; ++i) {
    GPcl5eDownloadHandle handle(job.generator.get());
    ASSERT_NE(handle.GetFontId(), 0);
    handle.SetKind(GDownloadRecord::kBitmapFont);
    handle.ChargeMemory(1);
    handle.Release();
  }
  job.channel.writeStatus = 0;
  // Nothing reached the channel, and EndPage, the next operation to run, reports the latched 77.
  EXPECT_EQ(job.Bytes().size(), before);
  EXPECT_EQ(job.EndPage(), 77);
}

TEST(GPcl5eSoftFontIdsTest, TheCounterWrapsWithinTheValidIdsAndSkipsIdsInUse) {
  // Counter 0 gives id 1. Counter 32766 gives 32767, and the next id wraps past 0 and past 1
  // (still held by low) to 2.
  GPcl5eDownloadRecord::SetCounterForTesting(0);
  GPcl5eDownloadHandle low(static_cast<GPdlGenerator*>(nullptr));
  ASSERT_EQ(low.GetFontId(), 1);
  GPcl5eDownloadRecord::SetCounterForTesting(32766);
  GPcl5eDownloadHandle top(static_cast<GPdlGenerator*>(nullptr));
  EXPECT_EQ(top.GetFontId(), 32767);
  GPcl5eDownloadHandle wrapped(static_cast<GPdlGenerator*>(nullptr));
  EXPECT_EQ(wrapped.GetFontId(), 2);  // 0 is "none" and 1 is in use
  EXPECT_LE(GPcl5eDownloadRecord::PeekCounter(), GPcl5eDownloadRecord::kLastFontId);
}

// ---- Glyph codes ----

TEST(GeneratorGlyphCodesTest, PclXlCodesSkipTheRangeThatKeepsItsValue) {
  GCheetahGlyphCodeAllocator allocator;
  // A code in 0x2000 to 0x20FF keeps its own value.
  EXPECT_EQ(allocator.Map(0x2041), 0x2041);
  uint16_t code = 0;
  // 7936 is 0x1F00 codes, handed out from 0x100, so the last one is 0x100 + 0x1F00 - 1 = 0x1FFF.
  for (uint32_t i = 0; i < 7936; ++i) code = allocator.Map(static_cast<uint16_t>(0x3000 + i));
  EXPECT_EQ(code, 0x1FFF);
  // The next code skips the 0x2000 to 0x20FF range and lands on 0x2100. A code already mapped
  // (0x3000) gets its first answer again.
  EXPECT_EQ(allocator.Map(0x5000), 0x2100);
  EXPECT_EQ(allocator.Map(0x3000), 0x100);
}

TEST(GeneratorGlyphCodesTest, PostScriptCodesRunFrom0x21InEverySubFont) {
  GPostScriptGlyphCodeAllocator allocator;
  EXPECT_EQ(allocator.Map(0x41), 0x41);
  // Each sub-font's codes start at 0x21, so the first mapped code outside the first sub-font gets
  // 0x121.
  EXPECT_EQ(allocator.Map(0x2000), 0x121);
  uint16_t code = 0;
  // Inputs 0x3002 to 0x30DF are 222 codes, filling 0x122 to 0x1FF. The next input then opens the
  // following sub-font at 0x221.
  for (uint32_t i = 2; i <= 223; ++i) code = allocator.Map(static_cast<uint16_t>(0x3000 + i));
  EXPECT_EQ(code, 0x1FF);
  EXPECT_EQ(allocator.Map(0x4000), 0x221);
  EXPECT_EQ(allocator.Map(0x2000), 0x121);
  // The codes run out without handing one out twice.
  std::vector<bool> seen(0x10000, false);
  for (uint32_t c = 0x100; c <= 0xFFFF; ++c) {
    const uint16_t mapped = allocator.Map(static_cast<uint16_t>(c));
    if (mapped == 0) continue;
    // Codes already mapped above are skipped, since asking again rightly repeats their answer. An
    // answer of 0 means no code was left.
    if (c == 0x2000 || c == 0x4000 || (c >= 0x3002 && c <= 0x30DF)) continue;
    EXPECT_FALSE(seen[mapped]) << c;
    seen[mapped] = true;
  }
  EXPECT_TRUE(allocator.IsExhausted());
}

TEST(GeneratorGlyphCodesTest, Pcl5eCodesDependOnTheMode) {
  GPcl5eGlyphCodeAllocator extended;
  EXPECT_EQ(extended.Map(100), 100);
  // In the default, extended mode, 100 keeps its value while 200 and 300 get 0x8000 and 0x8001 in
  // turn.
  EXPECT_EQ(extended.Map(200), 0x8000);
  EXPECT_EQ(extended.Map(300), 0x8001);
  GPcl5eGlyphCodeAllocator plain;
  // SetExtendedMode's return is checked as 256 when switching off and 128 when switching back on.
  // In plain mode 200 keeps its value and 0x3042 gets 0x121.
  EXPECT_EQ(plain.SetExtendedMode(0), 256);
  EXPECT_EQ(plain.Map(200), 200);
  EXPECT_EQ(plain.Map(0x3042), 0x121);
  EXPECT_EQ(plain.SetExtendedMode(1), 128);
}

// Without the extended mode a code's low byte is what the printer reads in
// the block's soft font: no code whose low byte is a control code (0 to
// 31) or the space (32, which a GL/2 label leaves blank) is handed out,
// none twice, until the codes run out.
TEST(GeneratorGlyphCodesTest, Pcl5ePlainCodesNeverEndInAControlByteOrTheSpace) {
  GPcl5eGlyphCodeAllocator plain;
  plain.SetExtendedMode(0);
  std::vector<bool> seen(0x10000, false);
  uint32_t handed = 0;
  for (uint32_t c = 0x100; c <= 0xFFFF; ++c) {
    const uint16_t mapped = plain.Map(static_cast<uint16_t>(c));
    if (mapped == 0) continue;
    ++handed;
    EXPECT_GE(mapped, 0x100) << c;
    EXPECT_GE(mapped & 0xFF, 33) << c;
    EXPECT_FALSE(seen[mapped]) << c;
    seen[mapped] = true;
  }
  // High bytes 0x01 to 0xFF (255) times low bytes 33 to 255 (223) gives 56865 codes.
  EXPECT_EQ(handed, 255u * 223u);
  EXPECT_TRUE(plain.IsExhausted());
  // Once the codes run out, an input mapped earlier still gets its old code, 0x121.
  EXPECT_EQ(plain.Map(0x100), 0x121);
}

TEST(GeneratorGlyphCodesTest, TextInSingleByteAndUnicodeEncodingsConvertsThroughAGeneratorsAllocator) {
  GCheetahGlyphCodeAllocator allocator;
  for (int32_t encoding : {4, 5}) {
    SCOPED_TRACE(encoding);
    // Single-byte encodings 4 and 5 both convert to encoding 2. 'h' and 0xE9 keep their values, so
    // the allocator is not drawn on.
    GTextString text(new GArrayHolder<uint8_t>(new uint8_t[2]{'h', 0xE9}, 2, true), 2, encoding);
    GTextString codes(text, 2, &allocator);
    EXPECT_EQ(codes.GetEncoding(), 2);
    EXPECT_EQ(codes.GetChar(0), 'h');
    EXPECT_EQ(codes.GetChar(1), 0xE9);
  }
  GTextString unicode(new GArrayHolder<uint16_t>(new uint16_t[3]{'h', 0x3042, 0x2014}, 3, true), 3, 16);
  // In the UTF-16 text, 0x3042 takes the allocator's first code, 0x100, because the single-byte
  // loop used none. 0x2014 keeps its value.
  GTextString codes(unicode, 2, &allocator);
  EXPECT_EQ(codes.GetChar(0), 'h');
  EXPECT_EQ(codes.GetChar(1), 0x100);
  EXPECT_EQ(codes.GetChar(2), 0x2014);
}

// ---- The generator's cache and allocator ----

TEST(GeneratorDownloadStateTest, ACopyMakesItsOwnAndTheBaseAssignmentDropsThem) {
  RemovalRecordingGenerator generator;
  generator.SetDownloadCache(new GCheetahDownloadCache);
  generator.SetGlyphCodeAllocator(new GCheetahGlyphCodeAllocator);
  // The PCL XL generator's copy makes fresh ones of its own.
  GCheetah copy(generator);
  ASSERT_NE(copy.GetDownloadCache(), nullptr);
  EXPECT_NE(copy.GetDownloadCache(), generator.GetDownloadCache());
  EXPECT_EQ(copy.GetDownloadCache()->GetEntryCount(), 0u);
  EXPECT_NE(copy.GetGlyphCodeAllocator(), generator.GetGlyphCodeAllocator());
  EXPECT_NE(generator.GetDownloadCache(), nullptr);
  GCheetah other;
  other.SetDownloadCache(new GCheetahDownloadCache);
  // The base's assignment (a generator skips an assignment from an equal one).
  static_cast<GPdlGenerator&>(other) = copy;
  EXPECT_EQ(other.GetDownloadCache(), nullptr);
  // Use stamps count up from 0, one per call.
  EXPECT_EQ(generator.NextUseStamp(), 0u);
  EXPECT_EQ(generator.NextUseStamp(), 1u);
}

}  // namespace
