/*
 * Checks the custom media size and the media built from it. GCustomMediaSize keeps a width and a
 * height in one stored unit and converts between units, rounding half up; for an unknown unit it
 * leaves the values alone. Pixel sizes go through 1/10000 inch. Matching compares sizes across
 * units, along with the name, the paper id and the feature id. The stored form is checked for
 * round trips, another class version, and cut or inflated input. CreateMediaForCustomSize builds a
 * pixel sheet for a resolution and orientation, preferring a configuration's margin pool over its
 * four margin settings, and CreateMediaFromSettings reads the resolution and orientation from
 * settings.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/GAttributeComposite.h"
#include "model/GCustomMediaSize.h"
#include "model/GFeatureIds.h"
#include "model/GMarginPool.h"
#include "model/GMedia.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentComposite.h"
#include "support/shared/ModelRoundTrip.h"
#include "support/shared/StoredBody.h"

namespace {

using qvtest::ModelForm;
using qvtest::StoredBody;
using Unit = GCustomMediaSize::Unit;

// This feature id is passed by address to every size built here. Matches compares it, as the
// otherFeature case shows.
const int32_t kSizeId = 42;

// The conversions of the paper sizes the driver meets, rounding half up.
struct ConversionCase {
  const char* name;
  // This is the source unit. A code that names no unit, such as -1, leaves the values as they are.
  int32_t from;
  uint32_t width;
  uint32_t height;
  // This is the target unit. The code 5 names none, and the pair comes back unchanged.
  int32_t to;
  uint32_t expectedWidth;
  uint32_t expectedHeight;
};

// Worked rows: 210 mm is 8.2677 inches, so 827 hundredths and 82677 ten-thousandths. 85049/10000
// inch is 850.49 hundredths, so 850, while 85050 is exactly 850.5 and goes up to 851. 1/10000 inch
// is 2.54 micrometres, so 2500 gives 6350, and 1 gives 2.54, which rounds to 3. 215500 micrometres
// is 215.5 mm and rounds up to 216, while 215499 falls to 215.
const ConversionCase kConversions[] = {
    // 215.9 rounds up, 279.4 rounds down.
    {"LetterToMillimetres", Unit::kHundredthInch, 850, 1100, Unit::kMillimetre, 216, 279},
    {"LetterToTenThousandths", Unit::kHundredthInch, 850, 1100, Unit::kTenThousandthInch, 85000, 110000},
    {"LetterToMicrometres", Unit::kHundredthInch, 850, 1100, Unit::kMicrometre, 215900, 279400},
    {"A4ToHundredths", Unit::kMillimetre, 210, 297, Unit::kHundredthInch, 827, 1169},
    {"A4ToTenThousandths", Unit::kMillimetre, 210, 297, Unit::kTenThousandthInch, 82677, 116929},
    {"A4ToMicrometres", Unit::kMillimetre, 210, 297, Unit::kMicrometre, 210000, 297000},
    // 4233 x 50 = 1666 x 127 + 68, and 68 is at least 64; 4232 leaves 18.
    {"RemainderOf68Over127RoundsUp", Unit::kMicrometre, 4233, 4232, Unit::kTenThousandthInch, 1667, 1666},
    // 63.5 / 127 is exactly a half: it goes up.
    {"HalfOf127RoundsUp", Unit::kMillimetre, 1, 2, Unit::kTenThousandthInch, 394, 787},
    {"TenThousandthsToHundredths", Unit::kTenThousandthInch, 85049, 85050, Unit::kHundredthInch, 850, 851},
    {"TenThousandthsToMillimetres", Unit::kTenThousandthInch, 85000, 110000, Unit::kMillimetre, 216, 279},
    {"TenThousandthsToMicrometres", Unit::kTenThousandthInch, 2500, 1, Unit::kMicrometre, 6350, 3},
    {"MicrometresToHundredths", Unit::kMicrometre, 215900, 279400, Unit::kHundredthInch, 850, 1100},
    {"MicrometresToMillimetres", Unit::kMicrometre, 215500, 215499, Unit::kMillimetre, 216, 215},
    {"MillimetresToMicrometres", Unit::kMillimetre, 100, 1, Unit::kMicrometre, 100000, 1000},
    {"SameUnitIsUnchanged", Unit::kMillimetre, 210, 297, Unit::kMillimetre, 210, 297},
    {"UnknownTargetIsUnchanged", Unit::kHundredthInch, 850, 1100, 5, 850, 1100},
    {"UnknownSourceIsUnchanged", -1, 850, 1100, Unit::kMillimetre, 850, 1100},
    // Products beyond 32 bits are still exact.
    {"LargeSizesDoNotWrap", Unit::kHundredthInch, 400000, 1, Unit::kMicrometre, 101600000, 254},
};

TEST(GCustomMediaSize, ConvertsBetweenUnitsRoundingHalfUp) {
  for (const ConversionCase& c : kConversions) {
    SCOPED_TRACE(c.name);
    GCustomMediaSize size(1, RWCString("Size"), c.from, c.width, c.height, &kSizeId);
    GCustomMediaSize::Pair out;
    size.GetSizeInUnit(out, c.to);
    EXPECT_EQ(out.width, c.expectedWidth);
    EXPECT_EQ(out.height, c.expectedHeight);
  }
}

TEST(GCustomMediaSize, ConvertToUnitMakesTheUnitStoredAndRefusesUnknownUnits) {
  GCustomMediaSize size(16384, RWCString("Letter"), Unit::kHundredthInch, 850, 1100, &kSizeId);
  // 8.5 by 11 inches is 215.9 by 279.4 mm, which rounds to 216 by 279, and millimetres become the
  // stored unit.
  size.ConvertToUnit(Unit::kMillimetre);
  EXPECT_EQ(size.GetUnit(), Unit::kMillimetre);
  uint32_t width = 0;
  uint32_t height = 0;
  size.GetSize(width, height);
  EXPECT_EQ(width, 216u);
  EXPECT_EQ(height, 279u);
  // An unknown unit would leave millimetre values under a code that every
  // later conversion passes through unchanged.
  size.ConvertToUnit(5);
  // The refused call changed neither the unit nor the values.
  EXPECT_EQ(size.GetUnit(), Unit::kMillimetre);
  size.GetSize(width, height);
  EXPECT_EQ(width, 216u);

  // SetSizeInUnit replaces both the values and the stored unit.
  size.SetSizeInUnit(Unit::kMicrometre, 1000, 2000);
  EXPECT_EQ(size.GetUnit(), Unit::kMicrometre);
  // SetSize takes the values in the current unit, micrometres here, and leaves the unit alone.
  size.SetSize(GCustomMediaSize::Pair{3000, 4000});
  EXPECT_EQ(size.GetUnit(), Unit::kMicrometre);
  size.GetSize(width, height);
  EXPECT_EQ(height, 4000u);
}

TEST(GCustomMediaSize, PixelsGoThroughTenThousandthsOfAnInch) {
  GCustomMediaSize letter(1, RWCString("Letter"), Unit::kHundredthInch, 850, 1100, &kSizeId);
  GCustomMediaSize::Pair pixels;
  // The x resolution comes before the y: 8.5 inches at 600 dpi is 5100, and 11 inches at 300 dpi
  // is 3300.
  letter.GetSizeInPixels(pixels, 600, 300);
  EXPECT_EQ(pixels.width, 5100u);
  EXPECT_EQ(pixels.height, 3300u);

  // From pixels: truncated to 1/100 inch, then converted.
  GCustomMediaSize fromPixels(2, RWCString("P"), 600, 600, Unit::kMillimetre, 5100, 6600, &kSizeId);
  uint32_t width = 0;
  uint32_t height = 0;
  fromPixels.GetSize(width, height);
  EXPECT_EQ(fromPixels.GetUnit(), Unit::kMillimetre);
  // 5100 by 6600 pixels at 600 dpi is 8.5 by 11 inches, or 850 by 1100 hundredths, which is stored
  // as 216 by 279 mm.
  EXPECT_EQ(width, 216u);
  EXPECT_EQ(height, 279u);
  // 5105/600 is 8.508 inches, cut to 850 hundredths. 5/600 is less than 1/100 inch and cuts to 0.
  GCustomMediaSize truncated(2, RWCString("P"), 600, 600, Unit::kHundredthInch, 5105, 5, &kSizeId);
  truncated.GetSize(width, height);
  EXPECT_EQ(width, 850u);
  EXPECT_EQ(height, 0u);
  // A resolution of 0 gives no size instead of a division by zero.
  GCustomMediaSize noDpi(2, RWCString("P"), 0, 600, Unit::kHundredthInch, 5100, 6600, &kSizeId);
  noDpi.GetSize(width, height);
  // Only the axis with resolution 0 gives 0. The height still converts: 6600 at 600 dpi is 1100.
  EXPECT_EQ(width, 0u);
  EXPECT_EQ(height, 1100u);
}

TEST(GCustomMediaSize, MatchesComparesSizesAcrossUnits) {
  GCustomMediaSize millimetres(16390, RWCString("Card"), Unit::kMillimetre, 100, 150, &kSizeId);
  GCustomMediaSize micrometres(16390, RWCString("Card"), Unit::kMicrometre, 100000, 150000, &kSizeId);
  // 100 by 150 mm and 100000 by 150000 micrometres are one size, and the comparison holds in both
  // directions.
  EXPECT_TRUE(millimetres.Matches(&micrometres));
  EXPECT_TRUE(micrometres.Matches(&millimetres));
  GCustomMediaSize renamed(16390, RWCString("card"), Unit::kMicrometre, 100000, 150000, &kSizeId);
  // The name comparison is case-sensitive, so "card" does not match "Card".
  EXPECT_FALSE(millimetres.Matches(&renamed));
  GCustomMediaSize otherId(16391, RWCString("Card"), Unit::kMillimetre, 100, 150, &kSizeId);
  EXPECT_FALSE(millimetres.Matches(&otherId));
  GCustomMediaSize taller(16390, RWCString("Card"), Unit::kMillimetre, 100, 151, &kSizeId);
  EXPECT_FALSE(millimetres.Matches(&taller));
  const int32_t otherFeature = 43;
  GCustomMediaSize otherFeatureId(16390, RWCString("Card"), Unit::kMillimetre, 100, 150, &otherFeature);
  EXPECT_FALSE(millimetres.Matches(&otherFeatureId));
  // Applying to a null target reports 0.
  EXPECT_EQ(millimetres.ApplyTo(nullptr), 0);
  EXPECT_TRUE(millimetres.DerivesFrom(775) && millimetres.DerivesFrom(753) && millimetres.DerivesFrom(751));
}

TEST(GCustomMediaSize, RoundTripsAndStopsAtAnotherVersion) {
  GCustomMediaSize size(16384, RWCString("My Size"), Unit::kMicrometre, 123456, 654321, &kSizeId);
  size.changed = 0;
  qvtest::ExpectRoundTripsInAllForms(size);
  qvtest::ExpectStoredByteCountIsWritten(size);
  EXPECT_EQ(size.MembersStoreSize(), 12u + 8 + 22 + 7);

  // Class version 2: the attribute part is read, the rest is left.
  StoredBody bytes;
  // This hand-built file form stores class version 2 after the attribute part, followed by a paper
  // id of 16384. The restored size keeps the feature id but has paper id 0, so nothing past the
  // version was read.
  bytes.Top(775).Attribute(kSizeId, 5, 0).U32(2).U16(16384);
  qvtest::ModelRead read = qvtest::RestoreFromForm(bytes.Bytes(), ModelForm::kFile);
  std::unique_ptr<MPersistentObject> copy(read.object);
  auto* restored = dynamic_cast<GCustomMediaSize*>(copy.get());
  ASSERT_NE(restored, nullptr);
  EXPECT_EQ(restored->FeatureId(), kSizeId);
  EXPECT_EQ(restored->GetPaperId(), 0);
}

TEST(GCustomMediaSize, DamagedInputFailsCleanly) {
  GCustomMediaSize size(16384, RWCString("My Size"), Unit::kMicrometre, 123456, 654321, &kSizeId);
  for (ModelForm form : qvtest::kAllModelForms) {
    SCOPED_TRACE(qvtest::ModelFormName(form));
    const std::string bytes = qvtest::SaveInForm(&size, form);
    for (size_t length = 0; length < bytes.size(); ++length) {
      qvtest::ModelRead read = qvtest::RestoreFromForm(bytes.substr(0, length), form);
      // A cut read gives either no object or one matching the whole original, never a half-filled
      // size.
      if (read.object != nullptr) {
        EXPECT_TRUE(size.Matches(read.object));
      }
      delete read.object;
    }
  }
  // A name longer than the input.
  StoredBody bytes;
  // The name length claims 0xFFFFFFF0 bytes while only three follow, so the read must fail without
  // an object.
  bytes.Top(775).Attribute(kSizeId, 5, 0).U32(1).U16(16384).U32(0xFFFFFFF0u).Raw("abc");
  qvtest::ModelRead read = qvtest::RestoreFromForm(bytes.Bytes(), ModelForm::kFile);
  EXPECT_EQ(read.object, nullptr);
  EXPECT_TRUE(read.failed);
}

// ---- Media for custom sizes ----

// A printer configuration: a plain composite, with a margin pool or the four
// margin settings when asked for.
std::unique_ptr<MPersistentComposite> Configuration() { return std::make_unique<MPersistentComposite>(); }

// Adds a margin pool holding the one 16-value record. The cases below use its groups for 0 and 90
// degrees.
void AddMarginPool(MPersistentComposite& configuration, const int32_t (&record)[16]) {
  auto* pool = new GMarginPool;
  pool->Add(record);
  configuration.AddChild(pool);
}

void AddMarginSettings(MPersistentComposite& configuration, int16_t left, int16_t top, int16_t right,
                       int16_t bottom) {
  // The four margins sit under one margins composite, each as a value attribute with its own
  // feature id. The partial case in the next test shows that all four are needed.
  auto* margins = new GAttributeComposite(&GFeatureIds::kCustomSizeMargins);
  margins->AddChild(new GValueAttribute(left, &GFeatureIds::kCustomSizeMarginLeft));
  margins->AddChild(new GValueAttribute(top, &GFeatureIds::kCustomSizeMarginTop));
  margins->AddChild(new GValueAttribute(right, &GFeatureIds::kCustomSizeMarginRight));
  margins->AddChild(new GValueAttribute(bottom, &GFeatureIds::kCustomSizeMarginBottom));
  configuration.AddChild(margins);
}

struct MediaCase {
  const char* name;
  // This is the angle in degrees; 90 and 270 exchange the sheet's width and height, while 45
  // leaves the sheet portrait.
  int32_t orientation;
  bool pool;
  bool settings;
  GShortPoint size;
  // This is the top-left corner of the imageable area, which equals the left and top margins in
  // pixels.
  GShortPoint origin;
  // This is the imageable size: the sheet less both margins on each axis.
  GShortPoint extent;
};

// Letter (85000 x 110000 in 1/10000 inch) at 600 x 600 dpi. The pool's
// record 0 gives 6350 micrometres (2500 in 1/10000 inch, 150 pixels) left at
// 0 degrees; the settings give 1/10000 inch values.
const MediaCase kMediaCases[] = {
    {"PortraitWithoutMargins", 0, false, false, {5100, 6600}, {0, 0}, {5100, 6600}},
    {"LandscapeSwapsTheSheet", 90, false, false, {6600, 5100}, {0, 0}, {6600, 5100}},
    {"PoolPortrait", 0, true, false, {5100, 6600}, {150, 100}, {5100 - 60 - 150, 6600 - 25 - 100}},
    {"PoolLandscapeTakesItsOwnGroup", 90, true, false, {6600, 5100}, {12, 24}, {6600 - 36 - 12, 5100 - 48 - 24}},
    {"PoolWithAnOddAngleGivesNoMargins", 45, true, false, {5100, 6600}, {0, 0}, {5100, 6600}},
    {"SettingsServeEveryOrientation", 270, false, true, {6600, 5100}, {60, 120}, {6600 - 180 - 60, 5100 - 240 - 120}},
    {"PoolWinsOverSettings", 0, true, true, {5100, 6600}, {150, 100}, {5100 - 60 - 150, 6600 - 25 - 100}},
};

TEST(CustomSizeMedia, BuildsTheSheetWithItsMargins) {
  // In micrometres, 4233 is 0.16665 inch, or 99.99 pixels at 600 dpi, so 100; 1058 gives 24.99, so
  // 25. 508, 1016, 1524 and 2032 give 12, 24, 36 and 48. The settings 1000 to 4000 in 1/10000 inch
  // give 60, 120, 180 and 240 pixels.
  const int32_t record[16] = {6350, 4233, 2540, 1058,   // 0: 150, 100, 60, 25 pixels
                              508,  1016, 1524, 2032,   // 90: 12, 24, 36, 48 pixels
                              1,    1,    1,    1,      // 180
                              2,    2,    2,    2};     // 270
  GCustomMediaSize letter(16384, RWCString("Custom Letter"), Unit::kTenThousandthInch, 85000, 110000, &kSizeId);
  for (const MediaCase& c : kMediaCases) {
    SCOPED_TRACE(c.name);
    auto configuration = Configuration();
    if (c.pool) AddMarginPool(*configuration, record);
    if (c.settings) AddMarginSettings(*configuration, 1000, 2000, 3000, 4000);
    // The sheet is 8.5 by 11 inches at 600 dpi, so 5100 by 6600, exchanged at 90 and 270. The
    // 45-degree case keeps it portrait and takes no pool margins.
    std::unique_ptr<GMedia> media(CreateMediaForCustomSize(letter, configuration.get(), 600, 600, c.orientation));
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(*media->GetSize(), c.size);
    EXPECT_EQ(*media->GetImageableOrigin(), c.origin);
    EXPECT_EQ(*media->GetImageableExtent(), c.extent);
    EXPECT_EQ(media->GetOrientation(), c.orientation);
    EXPECT_EQ(media->GetPaperName(), RWCString("Custom Letter"));
    EXPECT_EQ(media->GetPaperId(), 16384);
    EXPECT_EQ(media->GetXResolution(), 600);
    EXPECT_EQ(media->FeatureId(), 190);
    // A custom sheet carries no extra code and no media type name.
    EXPECT_EQ(media->GetExtraCode(), 0);
    EXPECT_EQ(media->GetMediaTypeName().Length(), 0u);
  }
}

TEST(CustomSizeMedia, MarginsAreConvertedAtTheirOwnAxisResolution) {
  auto configuration = Configuration();
  AddMarginSettings(*configuration, 10000, 10000, 0, 0);  // one inch left and top
  GCustomMediaSize size(1, RWCString("S"), Unit::kHundredthInch, 400, 500, &kSizeId);
  std::unique_ptr<GMedia> media(CreateMediaForCustomSize(size, configuration.get(), 300, 600, 90));
  ASSERT_NE(media, nullptr);
  EXPECT_EQ(*media->GetSize(), GShortPoint(3000, 1200));  // 1200 x 3000, exchanged
  // One inch is 300 pixels on x and 600 on y. Each margin uses its own axis's resolution, even
  // though the sheet itself was exchanged.
  EXPECT_EQ(*media->GetImageableOrigin(), GShortPoint(300, 600));

  // Three of the four settings are not enough.
  auto partial = Configuration();
  auto* margins = new GAttributeComposite(&GFeatureIds::kCustomSizeMargins);
  margins->AddChild(new GValueAttribute(100, &GFeatureIds::kCustomSizeMarginLeft));
  margins->AddChild(new GValueAttribute(100, &GFeatureIds::kCustomSizeMarginTop));
  margins->AddChild(new GValueAttribute(100, &GFeatureIds::kCustomSizeMarginRight));
  partial->AddChild(margins);
  // A medium is still made, only without margins.
  media.reset(CreateMediaForCustomSize(size, partial.get(), 300, 600, 0));
  ASSERT_NE(media, nullptr);
  EXPECT_EQ(*media->GetImageableOrigin(), GShortPoint(0, 0));
}

TEST(CustomSizeMedia, SettingsGiveResolutionAndOrientation) {
  GCustomMediaSize letter(16384, RWCString("L"), Unit::kHundredthInch, 850, 1100, &kSizeId);
  GAttributeComposite settings;
  auto* resolution = new GAttributeComposite(&GFeatureIds::kResolution);
  resolution->AddChild(new GValueAttribute(600, &GFeatureIds::kXResolution));
  resolution->AddChild(new GValueAttribute(300, &GFeatureIds::kYResolution));
  settings.AddChild(resolution);
  // Without an orientation the settings are incomplete: no medium.
  EXPECT_EQ(CreateMediaFromSettings(letter, &settings, nullptr), nullptr);
  EXPECT_EQ(CreateMediaFromSettingsAtResolution(letter, &settings, nullptr, 600, 600), nullptr);
  settings.AddChild(new GValueAttribute(90, &GFeatureIds::kOrientation));

  std::unique_ptr<GMedia> media(CreateMediaFromSettings(letter, &settings, nullptr));
  ASSERT_NE(media, nullptr);
  // Orientation 90 comes from the settings: 8.5 inches at 600 dpi and 11 inches at 300 dpi give
  // 5100 by 3300, exchanged to 3300 by 5100.
  EXPECT_EQ(*media->GetSize(), GShortPoint(3300, 5100));
  EXPECT_EQ(media->GetYResolution(), 300);

  media.reset(CreateMediaFromSettingsAtResolution(letter, &settings, nullptr, 1200, 1200));
  ASSERT_NE(media, nullptr);
  // The resolution arguments replace the settings' 600 by 300. At 1200 dpi the sheet is 10200 by
  // 13200, exchanged for 90 degrees.
  EXPECT_EQ(*media->GetSize(), GShortPoint(13200, 10200));
  // The orientation still comes from the settings.
  EXPECT_EQ(media->GetOrientation(), 90);
}

}  // namespace
