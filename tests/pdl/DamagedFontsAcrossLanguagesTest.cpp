// Damaged TrueType fonts through every generator's download path: PCL 5e
// soft fonts, PCL XL downloaded fonts, PostScript Type 42, Type 1 and
// Type 3 fonts. A real font is damaged the ways the TrueType reader's own
// tests damage fonts (glyph offsets that run backwards or are gone, glyph
// data cut short, a character map cut short, horizontal metrics cut
// short); the job is rendered by the language's interpreter. What a
// damaged glyph costs is that glyph: the page prints, and what is drawn
// after the text comes out where it was drawn. A face that cannot go down
// at all costs its text, which no printer font stands in for.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/GTextString.h"
#include "graphics/GTextStringGraphic.h"
#include "support/shared/FontTestClasses.h"
#include "support/shared/JobDriver.h"
#include "support/shared/TrueTypeTestFace.h"

namespace {

using qvtest::JobDriver;
using qvtest::JobPage;
using qvtest::PdlLanguage;

constexpr int kDamageDpi = 100;

uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}
void PutBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// The table directory entry of the tag (its offset in the file), or 0.
size_t DirectoryEntry(const std::vector<uint8_t>& file, uint32_t tag) {
  const size_t tables = static_cast<size_t>(file[4]) << 8 | file[5];
  for (size_t at = 12; at + 16 <= file.size() && at < 12 + 16 * tables; at += 16)
    if (Be32(file, at) == tag) return at;
  return 0;
}

// A table's directory length, made shorter: the bytes stay in the file,
// the table ends where the directory now says.
bool CutTable(std::vector<uint8_t>& file, const char (&tag)[5], uint32_t keep) {
  const size_t entry = DirectoryEntry(file, qvtest::SfntTag(tag));
  if (entry == 0 || Be32(file, entry + 12) <= keep) return false;
  PutBe32(file, entry + 12, keep);
  return true;
}

// Every glyph offset mirrored within "glyf": the offsets run backwards, so
// each glyph would end before it starts.
bool RunLocaBackwards(std::vector<uint8_t>& file) {
  uint32_t head = 0, headLength = 0, loca = 0, locaLength = 0, glyf = 0, glyfLength = 0;
  if (!qvtest::FindSfntTable(file, qvtest::SfntTag("head"), head, headLength) || headLength < 54 ||
      !qvtest::FindSfntTable(file, qvtest::SfntTag("loca"), loca, locaLength) ||
      !qvtest::FindSfntTable(file, qvtest::SfntTag("glyf"), glyf, glyfLength))
    return false;
  const bool longOffsets = file[head + 51] != 0;
  if (longOffsets) {
    for (uint32_t at = 0; at + 4 <= locaLength; at += 4) PutBe32(file, loca + at, glyfLength - Be32(file, loca + at));
  } else {
    for (uint32_t at = 0; at + 2 <= locaLength; at += 2) {
      const uint32_t half = static_cast<uint32_t>(file[loca + at]) << 8 | file[loca + at + 1];
      const uint32_t mirrored = (glyfLength / 2 > half ? glyfLength / 2 - half : 0);
      file[loca + at] = static_cast<uint8_t>(mirrored >> 8);
      file[loca + at + 1] = static_cast<uint8_t>(mirrored);
    }
  }
  return true;
}

// The font's glyph offsets ("loca") as byte offsets, numGlyphs + 1 of
// them; empty when the font has none.
std::vector<uint32_t> GlyphOffsets(const std::vector<uint8_t>& file) {
  uint32_t head = 0, headLength = 0, loca = 0, locaLength = 0;
  if (!qvtest::FindSfntTable(file, qvtest::SfntTag("head"), head, headLength) || headLength < 54 ||
      !qvtest::FindSfntTable(file, qvtest::SfntTag("loca"), loca, locaLength))
    return {};
  std::vector<uint32_t> offsets;
  if (file[head + 51] != 0) {
    for (uint32_t at = 0; at + 4 <= locaLength; at += 4) offsets.push_back(Be32(file, loca + at));
  } else {
    for (uint32_t at = 0; at + 2 <= locaLength; at += 2)
      offsets.push_back(2 * (static_cast<uint32_t>(file[loca + at]) << 8 | file[loca + at + 1]));
  }
  return offsets;
}

// The damage of a case, given the glyph of "a": the text's "HIH" lies
// before it in the glyph order of the font, its "abg" after.
struct Damage {
  const char* name;
  bool (*apply)(std::vector<uint8_t>&, uint16_t glyphOfA);
  bool hihIntact;  // the outlines and metrics of "HIH" are whole
  // No character has a glyph: the face cannot go down as a font, and no
  // font stands in for it.
  bool noText = false;
};
const Damage kDamages[] = {
    {"loca_backwards", [](std::vector<uint8_t>& f, uint16_t) { return RunLocaBackwards(f); }, false},
    // The glyph data ends inside the glyph of "a".
    {"glyf_cut",
     [](std::vector<uint8_t>& f, uint16_t a) {
       const std::vector<uint32_t> offsets = GlyphOffsets(f);
       return a + 1u < offsets.size() && offsets[a + 1] > offsets[a] &&
              CutTable(f, "glyf", offsets[a] + (offsets[a + 1] - offsets[a]) / 2);
     },
     true},
    // The character map holds its header and the start of its directory:
    // no character has a glyph.
    {"cmap_cut", [](std::vector<uint8_t>& f, uint16_t) { return CutTable(f, "cmap", 10); }, false, true},
    // The glyph offsets are gone: no glyph can be found.
    {"loca_gone", [](std::vector<uint8_t>& f, uint16_t) { return CutTable(f, "loca", 0); }, false, true},
    // Metrics up to the glyph before "a"; the header still counts them all.
    {"hmtx_short", [](std::vector<uint8_t>& f, uint16_t a) { return CutTable(f, "hmtx", 4u * a); }, true},
};

// How the face goes down: as outlines (PostScript: Type 42 for download
// choice 0, Type 1 for choice 1) or as the face's glyph bitmaps (kind 1;
// PostScript: Type 3).
struct Download {
  const char* name;
  int32_t kind;
  int16_t choice;
};
const Download kDownloads[] = {{"type42", 2, 0}, {"outlines", 2, 1}, {"bitmaps", 1, 0}};

std::string CaseName(const ::testing::TestParamInfo<PdlLanguage>& info) { return qvtest::LanguageName(info.param); }

class DamagedFontTest : public ::testing::TestWithParam<PdlLanguage> {
 protected:
  void SetUp() override {
    w32test::Reset();
    qvtest::RegisterFontTestClasses();
  }
  void TearDown() override { qvtest::UnregisterFontTestClasses(); }
};

// The box drawn after the text.
const GRect kBoxAfter(600, 2000, 1800, 2400);

TEST_P(DamagedFontTest, ADamagedGlyphCostsThatGlyphAndThePagePrints) {
  const std::vector<uint8_t> whole = qvtest::ReadFontFile(qvtest::kLiberationSerif);
  if (whole.empty()) GTEST_SKIP() << qvtest::kLiberationSerif << " is not installed";
  qvtest::TestFontReader intact(1, whole);
  const uint16_t glyphOfA = intact.GetGlyphIndex(0, 0, u'a', 16);
  ASSERT_GT(glyphOfA, intact.GetGlyphIndex(0, 0, u'I', 16));
  ASSERT_GT(glyphOfA, intact.GetGlyphIndex(0, 0, u'H', 16));
  for (const Damage& damage : kDamages) {
    std::vector<uint8_t> file = whole;
    ASSERT_TRUE(damage.apply(file, glyphOfA)) << damage.name;
    for (const Download& download : kDownloads) {
      const std::string name = std::string(damage.name) + "_" + download.name;
      SCOPED_TRACE(name);
      GFontDownloadExtras extras;
      extras.encoding = textenc::kUnicode;
      auto* face = new qvtest::TestFontFace(qvtest::TrueTypeFaceMetrics("Liberation Serif", 240), extras);
      face->kind = download.kind;
      const auto handle =
          std::make_unique<qvtest::TestTrueTypeFaceHandle>(face, std::make_shared<qvtest::TestFontReader>(1, file));
      handle->glyphWidth = 100;
      handle->glyphHeight = 160;
      // "HIH" on one line, damaged glyphs (when the damage touches any) on
      // the next, then a box.
      const std::u16string hih = u"HIH";
      const std::u16string rest = u"abg \u00e9t\u00e9 ~{}";
      std::vector<std::vector<int16_t>> advances(2);
      for (char16_t c : hih) advances[0].push_back(handle->AdvanceOf(c));
      for (char16_t c : rest) advances[1].push_back(std::max<int16_t>(handle->AdvanceOf(c), 60));
      auto line = [&](const std::u16string& text, const std::vector<int16_t>& widths, int16_t y) {
        return new GTextStringGraphic(new qvtest::TestTrueTypeFaceHandle(*handle), textenc::kUnicode, text.data(),
                                      widths.data(), 0, static_cast<uint16_t>(text.size()), GShortPoint(600, y),
                                      nullptr, qvtest::JobBundle(-1, 0));
      };

      JobDriver job(GetParam());
      job.SetJobValue(GFeatureIds::kTrueTypeDownloadChoice, download.choice);
      const int16_t status = job.PrintDocument({JobPage{}}, [&](size_t) {
        return std::vector<GCommand*>{line(hih, advances[0], 1000), line(rest, advances[1], 1500),
                                      qvtest::JobRectangle(kBoxAfter, qvtest::JobBundle(-1, 0))};
      });
      EXPECT_EQ(status, 0);
      ASSERT_EQ(job.JobCount(), 1u);
      const qvtest::RenderedJob rendered = job.Render(job.JobBytes(0), name, kDamageDpi);
      ASSERT_EQ(rendered.pages.size(), 1u) << rendered.errors;
      const qvtest::GrayPage& page = rendered.pages[0];
      const JobPage settings;
      // The box after the text prints whole, and nothing lands between.
      for (int x : {650, 1200, 1750})
        EXPECT_TRUE(JobDriver::DarkAt(page, settings, kDamageDpi, x, 2200)) << x;
      EXPECT_FALSE(JobDriver::DarkAt(page, settings, kDamageDpi, 1200, 1800));
      EXPECT_FALSE(JobDriver::DarkAt(page, settings, kDamageDpi, 1200, 2600));
      EXPECT_FALSE(JobDriver::DarkAt(page, settings, kDamageDpi, 3000, 2200));
      // "HIH" prints where its glyphs are whole (glyph bitmaps always are):
      // ink in the band of its capitals, 160 dots above the baseline. The
      // PostScript Type 1 font takes its outlines from the platform's
      // rasteriser, which this face does not offer; there the page alone
      // is judged.
      const bool type1 = GetParam() == PdlLanguage::kPostScript && download.kind == 2 && download.choice == 1;
      if ((damage.hihIntact || download.kind == 1) && !type1) {
        int dark = 0;
        for (int y = 850; y < 1000; y += 6)
          for (int x = 600; x < 1200; x += 6) dark += JobDriver::DarkAt(page, settings, kDamageDpi, x, y) ? 1 : 0;
        EXPECT_GT(dark, 40) << "HIH";
      }
      if (damage.noText && download.kind == 2) {
        int dark = 0;
        for (int y = 700; y < 1700; y += 6)
          for (int x = 600; x < 2400; x += 6) dark += JobDriver::DarkAt(page, settings, kDamageDpi, x, y) ? 1 : 0;
        EXPECT_EQ(dark, 0) << "a text in a font that was not defined";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, DamagedFontTest, ::testing::ValuesIn(qvtest::kAllLanguages), CaseName);

}  // namespace
