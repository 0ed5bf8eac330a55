// The TrueType subsetting step: the tables a download carries, put
// together as an sfnt that fontTools reads back table for table with
// every checksum right; what a missing, unreadable or placeholder table
// does to the directory; glyph outlines and composite walks of a real
// face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/GTTSubset.h"
#include "support/shared/Judge.h"
#include "support/shared/PythonJudge.h"
#include "support/shared/TestFontReader.h"

namespace {

using qvtest::SfntTag;

constexpr const char* kSubsetSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
constexpr const char* kSubsetSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

uint32_t SubsetBe32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// The directory entries of an assembled sfnt: tag, checksum, offset, length.
struct SubsetEntry {
  uint32_t tag, checksum, offset, length;
};
std::vector<SubsetEntry> SubsetEntriesOf(const GTTSfnt& sfnt) {
  std::vector<SubsetEntry> entries;
  const std::vector<uint8_t>& d = sfnt.directory;
  const size_t count = static_cast<size_t>(d[4]) << 8 | d[5];
  for (size_t i = 0; i < count; ++i)
    entries.push_back({SubsetBe32(d, 12 + 16 * i), SubsetBe32(d, 16 + 16 * i), SubsetBe32(d, 20 + 16 * i), SubsetBe32(d, 24 + 16 * i)});
  return entries;
}

GTTTable::Index SubsetTableIndexOf(const std::string& name) {
  for (uint32_t i = 0; i < GTTTable::kCount; ++i)
    if (name == GTTTable::NameOf(i)) return static_cast<GTTTable::Index>(i);
  ADD_FAILURE() << "no table " << name;
  return GTTTable::kCmap;
}

std::string SubsetHexOf(const std::vector<uint8_t>& bytes) {
  return qvtest::Hex(std::string(bytes.begin(), bytes.end()));
}

// Every table of a real face that a download can carry, in one block:
// fontTools opens it with checksum checking on, and each table's bytes
// are the face's own.
TEST(GTTSubsetTest, TheAssembledFontIsReadByFontToolsWithTheFacesOwnTables) {
  const std::vector<uint8_t> file = qvtest::ReadFontFile(kSubsetSerif);
  QV_NEED_JUDGE(!file.empty(), kSubsetSerif);
  qvtest::TestFontReader reader(1, file);
  const GTTSubset subset(&reader, 0);
  constexpr GTTSfntTable kList[] = {
      {GTTTable::kCvt, GTTSfntTable::kIfPresent},  {GTTTable::kFpgm, GTTSfntTable::kIfPresent},
      {GTTTable::kGlyf, GTTSfntTable::kRequired},  {GTTTable::kHead, GTTSfntTable::kRequired},
      {GTTTable::kHhea, GTTSfntTable::kRequired},  {GTTTable::kHmtx, GTTSfntTable::kRequired},
      {GTTTable::kLoca, GTTSfntTable::kRequired},  {GTTTable::kMaxp, GTTSfntTable::kRequired},
      {GTTTable::kPrep, GTTSfntTable::kIfPresent}, {GTTTable::kVhea, GTTSfntTable::kIfPresent}};
  const GTTSfntPlan plan = subset.Choose(kList);
  // The face has no vertical metrics: nine entries.
  ASSERT_EQ(plan.entries.size(), 9u);
  GTTSfnt sfnt;
  ASSERT_TRUE(subset.Assemble(plan, {}, sfnt));
  const std::vector<uint8_t> block = sfnt.Block();
  EXPECT_EQ(block.size(), plan.BlockSize());
  EXPECT_EQ(block.size(), sfnt.BlockSize());

  const std::string script = "import io\nfrom fontTools.ttLib import TTFont\n"
                             "ours = TTFont(io.BytesIO(bytes.fromhex('" +
                             SubsetHexOf(block) +
                             "')), checkChecksums=2, lazy=False)\n"
                             "theirs = TTFont('" +
                             std::string(kSubsetSerif) +
                             "')\n"
                             "print(' '.join(sorted(ours.reader.keys())))\n"
                             "for tag in sorted(ours.reader.keys()):\n"
                             "    assert ours.reader[tag] == theirs.reader[tag], tag\n"
                             "print(ours['maxp'].numGlyphs == theirs['maxp'].numGlyphs)\n"
                             "gid = theirs.getGlyphID(theirs.getBestCmap()[0xE1])\n"
                             "print(ours['glyf'][ours.getGlyphName(gid)].isComposite())\n";
  std::string output;
  QV_NEED_JUDGE(qvtest::RunFontTools("", &output), "python3 with fontTools");
  ASSERT_TRUE(qvtest::RunFontTools(script, &output)) << output;
  EXPECT_EQ(output, "cvt  fpgm glyf head hhea hmtx loca maxp prep\nTrue\nTrue\n");
}

// A face lacking tables, or one whose reader cannot give a table whole: a
// table carried when present leaves the directory, one carried always
// stays with length 0, a required one makes no sfnt. A placeholder entry
// has no bytes; directory lengths are padded when asked, checksums 0 when
// not wanted.
class SubsetShortReader : public qvtest::TestFontReader {
 public:
  using TestFontReader::TestFontReader;
  uint32_t ReadTable(uint32_t source, uint32_t tag, std::unique_ptr<GByteBuffer>& out, uint32_t length) override {
    if (tag == cut) {
      out = std::make_unique<GByteBuffer>(new uint8_t[2]{1, 2}, 2, 1);
      return 2;
    }
    return TestFontReader::ReadTable(source, tag, out, length);
  }
  uint32_t cut = 0;
};

TEST(GTTSubsetTest, MissingAndUnreadableTablesAndDirectoryForms) {
  const std::vector<uint8_t> file = qvtest::BuildSfnt({{SfntTag("head"), std::vector<uint8_t>(54, 1)},
                                                      {SfntTag("maxp"), {0, 1, 0, 0, 0, 3}},
                                                      {SfntTag("cvt "), {0, 5, 0}},
                                                      {SfntTag("prep"), {0xB0, 1, 0x2C, 0xB0}}});
  constexpr GTTSfntTable kList[] = {{GTTTable::kCvt, GTTSfntTable::kIfPresent},
                                    {GTTTable::kFpgm, GTTSfntTable::kIfPresent},
                                    {GTTTable::kGdir, GTTSfntTable::kNoBytes},
                                    {GTTTable::kHead, GTTSfntTable::kRequired},
                                    {GTTTable::kHhea, GTTSfntTable::kAlways},
                                    {GTTTable::kPrep, GTTSfntTable::kIfPresent},
                                    {GTTTable::kGlyf, GTTSfntTable::kOutside}};
  const struct {
    const char* name;
    uint32_t cut;
    GTTSfntOptions options;
    bool made;
    std::vector<std::string> tags;
    std::vector<uint32_t> lengths;
  } cases[] = {
      {"whole", 0, {}, true, {"cvt ", "gdir", "head", "hhea", "prep", "glyf"}, {3, 0, 54, 0, 4, 0}},
      {"padded lengths", 0, {false, true}, true, {"cvt ", "gdir", "head", "hhea", "prep", "glyf"}, {4, 0, 56, 0, 4, 0}},
      {"cvt unreadable", SfntTag("cvt "), {}, true, {"gdir", "head", "hhea", "prep", "glyf"}, {0, 54, 0, 4, 0}},
      {"head unreadable", SfntTag("head"), {}, false, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SubsetShortReader reader(1, file);
    reader.cut = c.cut;
    const GTTSubset subset(&reader, 0);
    GTTSfnt sfnt;
    ASSERT_EQ(subset.Assemble(subset.Choose(kList), c.options, sfnt), c.made);
    if (!c.made) {
      EXPECT_TRUE(sfnt.directory.empty());
      continue;
    }
    const std::vector<SubsetEntry> entries = SubsetEntriesOf(sfnt);
    ASSERT_EQ(entries.size(), c.tags.size());
    // The offset table's search fields for the entry count.
    const std::vector<uint8_t>& d = sfnt.directory;
    uint32_t power = 1, selector = 0;
    while (power * 2 <= entries.size()) power *= 2, ++selector;
    EXPECT_EQ(d[6] << 8 | d[7], static_cast<int>(16 * power));
    EXPECT_EQ(d[8] << 8 | d[9], static_cast<int>(selector));
    uint32_t offset = static_cast<uint32_t>(d.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      SCOPED_TRACE(c.tags[i]);
      EXPECT_EQ(entries[i].tag, SfntTag(*reinterpret_cast<const char(*)[5]>(c.tags[i].c_str())));
      EXPECT_EQ(entries[i].length, c.lengths[i]);
      if (c.tags[i] == "gdir") {
        EXPECT_EQ(entries[i].offset, 0u);
        EXPECT_EQ(entries[i].checksum, 0u);
        continue;
      }
      // Each table starts where the one before it ends, padded.
      EXPECT_EQ(entries[i].offset, offset);
      const GTTTable::Index table = SubsetTableIndexOf(c.tags[i]);
      const std::vector<uint8_t>& bytes = sfnt.BytesOf(table);
      EXPECT_EQ(entries[i].checksum, c.options.checksums ? GTTSubset::TableChecksum(table, bytes) : 0u);
      offset += (static_cast<uint32_t>(bytes.size()) + 3) & ~3u;
    }
    // The block holds the directory and every table but the one sent
    // outside.
    EXPECT_EQ(sfnt.Block().size(), offset);
  }
}

// The tag vocabulary is the reader's: every index's tag is its four
// characters, and the reader's tag table is the same list.
TEST(GTTSubsetTest, OneTagVocabularyForTheReaderAndTheDownloads) {
  for (uint32_t i = 0; i < GTTTable::kCount; ++i) {
    const char* name = GTTTable::NameOf(i);
    ASSERT_EQ(std::string(name).size(), 4u);
    EXPECT_EQ(GTTTable::TagOf(i), GTTFontReader::kTags[i]) << name;
    EXPECT_EQ(GTTTable::TagOf(i), SfntTag(*reinterpret_cast<const char(*)[5]>(name))) << name;
  }
  EXPECT_EQ(GTTFontReader::kTags[GTTTable::kCount], 0u);
  EXPECT_EQ(GTTTable::TagOf(GTTTable::kCount), 0u);
  EXPECT_EQ(GTTFontReader::kPrep, GTTTable::kPrep);
}

// Glyph outlines of a real face: a composite's components come out in
// order, and walking them down reaches the composites inside composites;
// a glyph longer than the limit has no outline.
TEST(GTTSubsetTest, OutlinesAndTheComponentsOfNestedComposites) {
  const std::vector<uint8_t> file = qvtest::ReadFontFile(kSubsetSans);
  QV_NEED_JUDGE(!file.empty(), kSubsetSans);
  qvtest::TestFontReader reader(1, file);
  const GTTSubset subset(&reader, 0);
  // Dz with caron: Z with caron (itself Z and a caron) and D.
  const uint16_t dz = subset.GlyphOf(0x01C4, 16);
  ASSERT_NE(dz, 0);
  const std::vector<uint8_t> outline = subset.Outline(dz);
  ASSERT_GE(outline.size(), 10u);
  EXPECT_TRUE(subset.Outline(dz, static_cast<uint32_t>(outline.size()) - 1).empty());
  std::vector<uint16_t> direct;
  GTTSubset::ForEachComponent(outline, 0, [&](uint16_t g) { direct.push_back(g); });
  ASSERT_EQ(direct.size(), 2u);
  EXPECT_EQ(direct[0], subset.GlyphOf(0x017D, 16));
  EXPECT_EQ(direct[1], subset.GlyphOf('D', 16));
  std::vector<uint16_t> inner;
  GTTSubset::ForEachComponent(subset.Outline(direct[0]), 1, [&](uint16_t g) { inner.push_back(g); });
  ASSERT_EQ(inner.size(), 2u);
  EXPECT_EQ(inner[0], subset.GlyphOf('Z', 16));
  // At the reader's depth limit the walk stops; a simple glyph has none.
  int visits = 0;
  GTTSubset::ForEachComponent(outline, GTTFontReader::kMaxComponentDepth, [&](uint16_t) { ++visits; });
  GTTSubset::ForEachComponent(subset.Outline(subset.GlyphOf('D', 16)), 0, [&](uint16_t) { ++visits; });
  EXPECT_EQ(visits, 0);
}

}  // namespace
