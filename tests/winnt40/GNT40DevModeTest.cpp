// Tests of the public DEVMODE field mappings both ways, the quality and
// media-type lookups, the driver's default DEVMODE, the colour and
// collation policies, and the validation of a DEVMODE from an application.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/GFeatureIds.h"
#include "support/shared/DevModeTestSupport.h"
#include "w32test/Testing.h"

namespace qvtest {
namespace {

using PA = DevmodePrivateArea;

class GNT40DevModeTest : public ::testing::Test {
 public:
  // Builds everything fresh each time: a printer instance, a dev mode on it filled with its
  // defaults, settings from MakeSettings, and dm as a zeroed buffer of PA::kTotalSize bytes
  // holding the public fields and the private area.
  void SetUp() override {
    w32test::Reset();
    instance = std::make_unique<DevModeTestInstance>();
    devMode = std::make_unique<TestDevMode>(instance.get());
    devMode->SetDefaults();
    settings.reset(MakeSettings());
    dm.assign(PA::kTotalSize, 0);
  }
  // Views dm's bytes as the public structure that PublicToSettings, SettingsToPublic and Validate
  // take.
  DEVMODEW* Dm() { return reinterpret_cast<DEVMODEW*>(dm.data()); }
  MPersistentObject* Configuration() { return instance->GetPrinterConfiguration(); }
  // A fresh printer and DEVMODE, as for a test of its own (the object
  // before the instance it refers to).
  void Renew() {
    devMode.reset();
    SetUp();
  }
  // The document settings group of the settings.
  MPersistentObject* JobSettings() { return GSettingValue::Find(settings.get(), GFeatureIds::kDocumentSettings); }
  // On failure the ASSERT ends only this helper, and the streamed id names the setting that could
  // not be set.
  void SetSetting(int32_t id, int16_t value) { ASSERT_TRUE(GSettingValue::Set(settings.get(), id, value)) << id; }
  // Applies the fields of dm (with the given dmFields) onto the settings.
  void Apply(uint32_t fields) {
    PA::SetFields(dm.data(), fields);
    ASSERT_EQ(devMode->PublicToSettings(Dm(), settings.get()), 1);
  }

  std::unique_ptr<DevModeTestInstance> instance;
  std::unique_ptr<TestDevMode> devMode;
  std::unique_ptr<GAttributeComposite> settings;
  std::vector<uint8_t> dm;
};

// ---- Settings -> public fields ----

TEST_F(GNT40DevModeTest, SettingsToPublicWritesEachField) {
  // Each case arranges settings and writes them out. It then checks the field at offset against
  // value, and checks that all bits of set are on and all bits of cleared are off.
  struct Case {
    const char* name;
    std::function<void(GNT40DevModeTest&)> arrange;
    size_t offset;  // 0: no field value checked
    int32_t value;
    uint32_t set;
    uint32_t cleared;
  };
  // Orientation 180 writes 1 and 270 writes 2. Size 0x4000 writes paper number 256 with a width of
  // 2159 tenths of a millimetre. Tray 2 is source 1, while tray 9, having no bin, clears
  // DM_DEFAULTSOURCE. With flag 0x200, A4 writes a length of 7016 × 254 / 600 = 2970 tenths of a
  // millimetre.
  const Case cases[] = {
      {"portrait", [](auto& t) { t.SetSetting(GFeatureIds::kOrientation, 180); }, QV_DM(dmOrientation), 1,
       DM_ORIENTATION, 0},
      {"landscape", [](auto& t) { t.SetSetting(GFeatureIds::kOrientation, 270); }, QV_DM(dmOrientation), 2,
       DM_ORIENTATION, 0},
      {"A4", [](auto& t) { t.SetSetting(GFeatureIds::kPaperSize, kA4); }, QV_DM(dmPaperSize), 9, DM_PAPERSIZE, 0},
      {"custom size", [](auto& t) { t.SetSetting(GFeatureIds::kPaperSize, 0x4000); }, QV_DM(dmPaperWidth), 2159,
       DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, 0},
      {"custom size number", [](auto& t) { t.SetSetting(GFeatureIds::kPaperSize, 0x4000); }, QV_DM(dmPaperSize), 256,
       DM_PAPERSIZE, 0},
      // A paper the printer does not have is written as the default paper
      // (Letter here), which the settings then take back.
      {"paper without spooler number", [](auto& t) { t.SetSetting(GFeatureIds::kPaperSize, 77); }, QV_DM(dmPaperSize),
       DMPAPER_LETTER, DM_PAPERSIZE, 0},
      {"A4 size with flag 0x200",
       [](auto& t) {
         t.SetSetting(GFeatureIds::kPaperSize, kA4);
         t.instance->SetFlags(0x200);
       },
       QV_DM(dmPaperLength), 7016 * 254 / 600, DM_PAPERWIDTH | DM_PAPERLENGTH, 0},
      {"copies", [](auto& t) { t.SetSetting(GFeatureIds::kCopies, 12); }, QV_DM(dmCopies), 12, DM_COPIES, 0},
      {"tray 2 is the upper bin", [](auto& t) { t.SetSetting(GFeatureIds::kInputBin, 2); }, QV_DM(dmDefaultSource), 1,
       DM_DEFAULTSOURCE, 0},
      {"tray without bin", [](auto& t) { t.SetSetting(GFeatureIds::kInputBin, 9); }, 0, 0, 0, DM_DEFAULTSOURCE},
      {"media type of a mapped tray",
       [](auto& t) { GSettingValue::SetText(t.settings.get(), GFeatureIds::kMediaType, "Transparency"); },
       QV_DM(dmDefaultSource), 260, DM_DEFAULTSOURCE, 0},
      {"media type of a discovered tray",
       [](auto& t) { GSettingValue::SetText(t.settings.get(), GFeatureIds::kMediaType, "Labels"); },
       QV_DM(dmDefaultSource), 16691, DM_DEFAULTSOURCE, 0},
      {"raw resolution", [](auto& t) { t.SetSetting(GFeatureIds::kXResolution, 1200); }, QV_DM(dmPrintQuality), 1200,
       DM_PRINTQUALITY | DM_YRESOLUTION, 0},
      {"quality mode 0 writes the DMRES quality",
       [](auto& t) {
         t.SetSetting(GFeatureIds::kPrintQualityMode, 0);
         t.SetSetting(GFeatureIds::kXResolution, 1200);
         t.SetSetting(GFeatureIds::kYResolution, 1200);
       },
       QV_DM(dmPrintQuality), DMRES_HIGH, DM_PRINTQUALITY, DM_YRESOLUTION},
      {"colour mode 0 is colour", [](auto& t) { t.SetSetting(GFeatureIds::kColorMode, 0); }, QV_DM(dmColor), 2,
       DM_COLOR, 0},
      {"grey", [](auto& t) { t.SetSetting(GFeatureIds::kPrintColorAsGray, 3); }, QV_DM(dmColor), 1, DM_COLOR, 0},
      {"icm off", [](auto& t) { t.SetSetting(GFeatureIds::kIcmEnable, 0); }, QV_DM(dmICMMethod), DMICMMETHOD_NONE,
       DM_ICMMETHOD | DM_ICMINTENT, 0},
      {"icm by the system", [](auto& t) { t.SetSetting(GFeatureIds::kIcmMethod, 2); }, QV_DM(dmICMMethod),
       DMICMMETHOD_SYSTEM, DM_ICMMETHOD, 0},
      {"icm intent 3", [](auto& t) { t.SetSetting(GFeatureIds::kIcmIntent, 3); }, QV_DM(dmICMIntent),
       DMICM_ABS_COLORIMETRIC, DM_ICMINTENT | DM_ICMMETHOD, 0},
      {"short edge portrait", [](auto& t) { t.SetSetting(GFeatureIds::kDuplex, 1); }, QV_DM(dmDuplex), DMDUP_HORIZONTAL,
       DM_DUPLEX, 0},
      {"short edge landscape",
       [](auto& t) {
         t.SetSetting(GFeatureIds::kDuplex, 1);
         t.SetSetting(GFeatureIds::kOrientation, 90);
       },
       QV_DM(dmDuplex), DMDUP_VERTICAL, DM_DUPLEX, 0},
      {"long edge landscape",
       [](auto& t) {
         t.SetSetting(GFeatureIds::kDuplex, 2);
         t.SetSetting(GFeatureIds::kOrientation, 90);
       },
       QV_DM(dmDuplex), DMDUP_HORIZONTAL, DM_DUPLEX, 0},
      {"collate", [](auto& t) { t.SetSetting(GFeatureIds::kCollate, 1); }, QV_DM(dmCollate), DMCOLLATE_TRUE, DM_COLLATE,
       0},
  };
  // Quality mode 0 with 1200 × 1200 writes DMRES_HIGH and clears DM_YRESOLUTION, while a raw 1200
  // writes 1200 and sets it. Duplex 1 writes DMDUP_HORIZONTAL in portrait but DMDUP_VERTICAL at
  // orientation 90, and duplex 2 at 90 writes DMDUP_HORIZONTAL, so the field turns with the page.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a new printer, dev mode and zeroed dm, so nothing of an earlier case
    // carries over.
    Renew();
    c.arrange(*this);
    ASSERT_EQ(devMode->SettingsToPublic(settings.get(), Dm()), 1);
    // The ICM method and intent are 32-bit fields of DEVMODEW, while the other fields checked here
    // are 16-bit, so the read width goes by the offset.
    if (c.offset == QV_DM(dmICMMethod) || c.offset == QV_DM(dmICMIntent)) {
      EXPECT_EQ(PA::GetDword(dm.data(), c.offset), static_cast<uint32_t>(c.value));
    } else if (c.offset != 0) {
      EXPECT_EQ(Field16(dm.data(), c.offset), c.value);
    }
    EXPECT_EQ(Fields(dm.data()) & c.set, c.set);
    EXPECT_EQ(Fields(dm.data()) & c.cleared, 0u);
  }
}

TEST_F(GNT40DevModeTest, UnknownIcmIntentDropsTheMethodAndKeepsTheIntentField) {
  // A value placed in the field beforehand, which the unknown intent 7 must leave in place.
  PA::SetDword(dm.data(), QV_DM(dmICMIntent), 77);
  SetSetting(GFeatureIds::kIcmIntent, 7);
  ASSERT_EQ(devMode->SettingsToPublic(settings.get(), Dm()), 1);
  // The intent bit stays set over the old 77, while the method bit is cleared.
  EXPECT_NE(Fields(dm.data()) & DM_ICMINTENT, 0u);
  EXPECT_EQ(Fields(dm.data()) & DM_ICMMETHOD, 0u);
  EXPECT_EQ(PA::GetDword(dm.data(), QV_DM(dmICMIntent)), 77u);
}

TEST_F(GNT40DevModeTest, ColourBitFollowsTheColourCapability) {
  SetSetting(GFeatureIds::kPrintColorAsGray, 1);
  ASSERT_EQ(devMode->SettingsToPublic(settings.get(), Dm()), 1);
  EXPECT_NE(Fields(dm.data()) & DM_COLOR, 0u);  // capability 1
  // A printer whose colour capability is 2 leaves the colour field unset.
  DevModeTestInstance other;
  // Id 339 of the printer configuration is what this test treats as the colour capability: 2 here,
  // against the fixture printer's 1.
  GSettingValue::Set(other.GetPrinterConfiguration(), 339, 2);
  TestDevMode otherDevMode(&other);
  // The same dm, whose DM_COLOR the first call set, is written again, so the check below shows the
  // bit is taken away and not merely left unset.
  ASSERT_EQ(otherDevMode.SettingsToPublic(settings.get(), Dm()), 1);
  EXPECT_EQ(Fields(dm.data()) & DM_COLOR, 0u);
}

// The same buffer written first for a custom size and then for A4 no
// longer claims the custom width and length, which would override A4's
// size; with app flag 0x200 it carries A4's own size instead.
TEST_F(GNT40DevModeTest, APaperAfterACustomSizeDropsTheCustomWidthAndLength) {
  for (const uint32_t flags : {0u, 0x200u}) {
    SCOPED_TRACE(flags);
    SetUp();
    // The flag is set before either write because the size that A4 writes depends on 0x200.
    instance->SetFlags(flags);
    SetSetting(GFeatureIds::kPaperSize, 0x4000);
    // The custom size goes first, so dm holds width 2159 and both size bits when A4 is written
    // over it.
    ASSERT_EQ(devMode->SettingsToPublic(settings.get(), Dm()), 1);
    ASSERT_EQ(Fields(dm.data()) & (DM_PAPERWIDTH | DM_PAPERLENGTH), static_cast<uint32_t>(DM_PAPERWIDTH | DM_PAPERLENGTH));
    ASSERT_EQ(Field16(dm.data(), QV_DM(dmPaperWidth)), 2159);
    SetSetting(GFeatureIds::kPaperSize, kA4);
    ASSERT_EQ(devMode->SettingsToPublic(settings.get(), Dm()), 1);
    EXPECT_EQ(Field16(dm.data(), QV_DM(dmPaperSize)), 9);
    // Without the flag, both sizes are zeroed along with their bits. With 0x200, A4 comes out as
    // 4960 × 254 / 600 = 2099 by 7016 × 254 / 600 = 2970 tenths of a millimetre.
    if (flags == 0) {
      EXPECT_EQ(Fields(dm.data()) & (DM_PAPERWIDTH | DM_PAPERLENGTH), 0u);
      EXPECT_EQ(Field16(dm.data(), QV_DM(dmPaperWidth)), 0);
      EXPECT_EQ(Field16(dm.data(), QV_DM(dmPaperLength)), 0);
    } else {
      EXPECT_EQ(Field16(dm.data(), QV_DM(dmPaperWidth)), 4960 * 254 / 600);
      EXPECT_EQ(Field16(dm.data(), QV_DM(dmPaperLength)), 7016 * 254 / 600);
    }
  }
}

// ---- Public fields -> settings ----

TEST_F(GNT40DevModeTest, PublicToSettingsAppliesEachField) {
  // Each case arranges settings and dm fields, applies dm with the given dmFields, then reads one
  // setting by id and compares it with expected.
  struct Case {
    const char* name;
    std::function<void(GNT40DevModeTest&)> arrange;  // settings and dm fields
    uint32_t fields;
    int32_t id;
    int32_t expected;
  };
  // Makes an arrange step that writes one 16-bit field. Offset and value are captured by copy, so
  // the step outlives the call that made it.
  auto dmSet = [](size_t offset, int16_t v) {
    return [offset, v](GNT40DevModeTest& t) { SetField16(t.dm.data(), offset, v); };
  };
  // Orientation 2 gives 90 from portrait, but keeps 270 when already there or when the flip rule
  // is 1. Copies of 0 or below become 1, and 27477 becomes the printer's most, 999. Paper 77 falls
  // back to Letter.
  const Case cases[] = {
      {"landscape from portrait", dmSet(QV_DM(dmOrientation), 2), DM_ORIENTATION, GFeatureIds::kOrientation, 90},
      {"landscape keeps 270",
       [](auto& t) {
         t.SetSetting(GFeatureIds::kOrientation, 270);
         SetField16(t.dm.data(), QV_DM(dmOrientation), 2);
       },
       DM_ORIENTATION, GFeatureIds::kOrientation, 270},
      {"landscape with the flip rule",
       [](auto& t) {
         t.Configuration()->AddChild(Value(GFeatureIds::kOrientationFlipRule, 1));
         SetField16(t.dm.data(), QV_DM(dmOrientation), 2);
       },
       DM_ORIENTATION, GFeatureIds::kOrientation, 270},
      {"portrait from 270 falls back to 0 (180 not offered)",
       [](auto& t) {
         t.SetSetting(GFeatureIds::kOrientation, 270);
         SetField16(t.dm.data(), QV_DM(dmOrientation), 1);
       },
       DM_ORIENTATION, GFeatureIds::kOrientation, 0},
      {"bad orientation changes nothing", dmSet(QV_DM(dmOrientation), 3), DM_ORIENTATION, GFeatureIds::kOrientation, 0},
      {"upper bin is tray 2", dmSet(QV_DM(dmDefaultSource), 1), DM_DEFAULTSOURCE, GFeatureIds::kInputBin, 2},
      {"copies", dmSet(QV_DM(dmCopies), 3), DM_COPIES, GFeatureIds::kCopies, 3},
      {"copies 0", dmSet(QV_DM(dmCopies), 0), DM_COPIES, GFeatureIds::kCopies, 1},
      {"copies negative", dmSet(QV_DM(dmCopies), -4), DM_COPIES, GFeatureIds::kCopies, 1},
      {"copies without the bit", dmSet(QV_DM(dmCopies), 3), 0, GFeatureIds::kCopies, 1},
      {"copies at the printer's most", dmSet(QV_DM(dmCopies), 999), DM_COPIES, GFeatureIds::kCopies, 999},
      {"more copies than the printer makes give its most", dmSet(QV_DM(dmCopies), 27477), DM_COPIES,
       GFeatureIds::kCopies, 999},
      {"A4", dmSet(QV_DM(dmPaperSize), 9), DM_PAPERSIZE, GFeatureIds::kPaperSize, kA4},
      {"unknown paper gives the default", dmSet(QV_DM(dmPaperSize), 77), DM_PAPERSIZE, GFeatureIds::kPaperSize,
       kLetter},
      {"custom width raised to the smallest",
       [](auto& t) {
         SetField16(t.dm.data(), QV_DM(dmPaperSize), 256);
         SetField16(t.dm.data(), QV_DM(dmPaperWidth), 100);
         SetField16(t.dm.data(), QV_DM(dmPaperLength), 3000);
       },
       DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, GFeatureIds::kCustomPaperWidth, 1800 * 254 / 600},
      {"custom length lowered to the largest",
       [](auto& t) {
         SetField16(t.dm.data(), QV_DM(dmPaperSize), 256);
         SetField16(t.dm.data(), QV_DM(dmPaperWidth), 2000);
         SetField16(t.dm.data(), QV_DM(dmPaperLength), 9000);
       },
       DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, GFeatureIds::kCustomPaperLength, 8400 * 254 / 600},
      {"custom without sizes takes the default paper's",
       [](auto& t) { SetField16(t.dm.data(), QV_DM(dmPaperSize), 256); }, DM_PAPERSIZE, GFeatureIds::kCustomPaperLength,
       6600 * 254 / 600},
      {"grey on a colour printer", [](auto& t) { SetField16(t.dm.data(), QV_DM(dmColor), 1); }, DM_COLOR,
       GFeatureIds::kPrintColorAsGray, 1},
      {"colour on a colour printer",
       [](auto& t) {
         t.SetSetting(GFeatureIds::kPrintColorAsGray, 1);
         SetField16(t.dm.data(), QV_DM(dmColor), 2);
       },
       DM_COLOR, GFeatureIds::kPrintColorAsGray, 0},
      {"icm method by the device", [](auto& t) { PA::SetDword(t.dm.data(), QV_DM(dmICMMethod), DMICMMETHOD_DEVICE); },
       DM_ICMMETHOD, GFeatureIds::kIcmMethod, 1},
      {"icm intent absolute", [](auto& t) { PA::SetDword(t.dm.data(), QV_DM(dmICMIntent), DMICM_ABS_COLORIMETRIC); },
       DM_ICMINTENT, GFeatureIds::kIcmIntent, 3},
      {"horizontal in portrait is short edge", dmSet(QV_DM(dmDuplex), 3), DM_DUPLEX, GFeatureIds::kDuplex, 1},
      {"horizontal in landscape is long edge",
       [](auto& t) {
         t.SetSetting(GFeatureIds::kOrientation, 90);
         SetField16(t.dm.data(), QV_DM(dmDuplex), 3);
       },
       DM_DUPLEX, GFeatureIds::kDuplex, 2},
      {"duplex sets symmetrical margins", dmSet(QV_DM(dmDuplex), 2), DM_DUPLEX, GFeatureIds::kQVSymmetricalMargins, 1},
      {"simplex", [](auto& t) { t.SetSetting(GFeatureIds::kDuplex, 2); }, DM_DUPLEX, GFeatureIds::kDuplex, 0},
      {"collate", dmSet(QV_DM(dmCollate), 1), DM_COLLATE, GFeatureIds::kCollate, 1},
      {"collate 5 changes nothing",
       [](auto& t) {
         t.SetSetting(GFeatureIds::kCollate, 1);
         SetField16(t.dm.data(), QV_DM(dmCollate), 5);
       },
       DM_COLLATE, GFeatureIds::kCollate, 1},
      {"no collate bit clears collation", [](auto& t) { t.SetSetting(GFeatureIds::kCollate, 1); }, 0,
       GFeatureIds::kCollate, 0},
  };
  // Custom sizes are clamped into the printer's range. A width of 100 rises to 1800 × 254 / 600 =
  // 762, a length of 9000 falls to 8400 × 254 / 600 = 3556, and with no sizes given the length is
  // 6600 × 254 / 600 = 2794.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Renew();
    c.arrange(*this);
    Apply(c.fields);
    // Duplex field 3 reads as short edge (1) in portrait but long edge (2) at orientation 90. A
    // missing DM_COLLATE bit sets collation to 0, while a collate value of 5 leaves the 1 already
    // there.
    EXPECT_EQ(Get(settings.get(), c.id), c.expected);
  }
}

// A source without a tray selects the media type it stands for, when that
// type names the source again (the DEVMODE then keeps it); any other leaves
// the settings' source and type.
TEST_F(GNT40DevModeTest, SourceWithoutBinSelectsTheMediaType) {
  struct Case {
    int16_t source;
    const char* type;
    int32_t bin;
  } const cases[] = {
      {16691, "Labels", 1},          // the second discovered medium, in the type map
      {260, "Transparency", 1},      // a capability mapping of the type map's tray 5
      {16690, "Envelope", 1},        // the first discovered medium, not in the type map
      {261, "Plain", 1},             // no mapping at all
      {1, "Plain", 2},               // a tray: the source mapping's tray 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    SetUp();
    // Only DM_DEFAULTSOURCE is applied, so each source is judged on its own.
    SetField16(dm.data(), QV_DM(dmDefaultSource), c.source);
    Apply(DM_DEFAULTSOURCE);
    RWCString type;
    ASSERT_TRUE(GSettingValue::GetText(settings.get(), GFeatureIds::kMediaType, &type));
    EXPECT_EQ(std::string(type.Data()), c.type);
    // A source that is a tray sets the bin (source 1 is tray 2), while a source standing for a
    // medium sets the type and leaves bin 1.
    EXPECT_EQ(Get(settings.get(), GFeatureIds::kInputBin), c.bin);
    // Validate takes exactly the sources the settings take.
    PA::SetWord(dm.data(), QV_DM(dmSpecVersion), 0x0401);
    PA::SetWord(dm.data(), QV_DM(dmSize), PA::kPublicSize);
    uint32_t bad = 0;
    devMode->Validate(nullptr, Dm(), 1, &bad);
    // Only source 261, which no map names, is rejected; every other case either is a tray or
    // yields a type other than Plain.
    EXPECT_EQ(bad & DM_DEFAULTSOURCE, c.type != std::string("Plain") || c.source == 1 ? 0u : DM_DEFAULTSOURCE);
  }
  // A tray chosen over a media type that stands for a source of its own
  // takes the type's place in the field.
  GSettingValue::SetText(settings.get(), GFeatureIds::kMediaType, "Transparency");
  // Source 2 is chosen while the type is Transparency, which stands for source 260.
  SetField16(dm.data(), QV_DM(dmDefaultSource), 2);
  Apply(DM_DEFAULTSOURCE);
  ASSERT_EQ(devMode->SettingsToPublic(settings.get(), Dm()), 1);
  // The written field keeps the tray's 2 and the bin is tray 3, so the tray replaced the type
  // instead of the type's 260 coming back.
  EXPECT_EQ(Field16(dm.data(), QV_DM(dmDefaultSource)), 2);
  EXPECT_EQ(Get(settings.get(), GFeatureIds::kInputBin), 3);
}

TEST_F(GNT40DevModeTest, ResolutionFieldsPickASupportedResolution) {
  struct Case {
    const char* name;
    int16_t quality;
    int16_t y;
    uint32_t fields;
    int32_t x;
    int32_t bits;
  };
  // 999 × 999 is not offered and leaves the default 600, and a positive quality without
  // DM_YRESOLUTION is ignored. DMRES_HIGH and DMRES_DRAFT pick the first and fourth entries of the
  // resolution list, 1200 and 300.
  const Case cases[] = {
      {"supported 1200", 1200, 1200, DM_PRINTQUALITY | DM_YRESOLUTION, 1200, 1},
      {"unsupported keeps 600", 999, 999, DM_PRINTQUALITY | DM_YRESOLUTION, 600, 1},
      {"quality without y is ignored", 1200, 1200, DM_PRINTQUALITY, 600, 1},
      {"DMRES_HIGH is the first entry", DMRES_HIGH, 0, DM_PRINTQUALITY, 1200, 1},
      {"DMRES_DRAFT is the fourth", DMRES_DRAFT, 0, DM_PRINTQUALITY, 300, 1},
      {"300 takes its bits", 300, 300, DM_PRINTQUALITY | DM_YRESOLUTION, 300, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Renew();
    SetField16(dm.data(), QV_DM(dmPrintQuality), c.quality);
    SetField16(dm.data(), QV_DM(dmYResolution), c.y);
    Apply(c.fields);
    EXPECT_EQ(Get(settings.get(), GFeatureIds::kXResolution), c.x);
    EXPECT_EQ(Get(settings.get(), GFeatureIds::kYResolution), c.x);
    EXPECT_EQ(Get(settings.get(), GFeatureIds::kBitsPerPixel), c.bits);
  }
}

// A printer that names no quality modes has no quality to look up for a
// resolution: a resolution it lists is taken as it is, written back as it
// was asked for, and one it does not list leaves the resolution alone.
TEST_F(GNT40DevModeTest, ResolutionsOfAPrinterWithoutQualityModesAreTakenAsTheyAre) {
  struct Case {
    const char* name;
    int16_t quality;
    int16_t y;
    int32_t x;
  };
  const Case cases[] = {
      {"listed 300", 300, 300, 300},
      {"listed 1200", 1200, 1200, 1200},
      {"unlisted keeps 600", 999, 999, 600},
      {"x and y not listed together keep 600", 300, 1200, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Renew();
    // The configuration must be a composite for its list to be replaced; the assert stops the case
    // otherwise.
    auto* configuration = dynamic_cast<MPersistentComposite*>(Configuration());
    ASSERT_NE(configuration, nullptr);
    // RemoveChildById hands back the detached list, which is deleted here so that the new list is
    // the only one.
    delete configuration->RemoveChildById(GFeatureIds::kResolutionList);
    // Each entry gives x and y the same dpi at 1 bit and names no quality mode.
    auto entry = [](int16_t dpi) {
      return Group(0, {Value(GFeatureIds::kXResolution, dpi), Value(GFeatureIds::kYResolution, dpi),
                       Value(GFeatureIds::kBitsPerPixel, 1)});
    };
    configuration->AddChild(Group(GFeatureIds::kResolutionList, {entry(1200), entry(600), entry(300)}));
    SetField16(dm.data(), QV_DM(dmPrintQuality), c.quality);
    SetField16(dm.data(), QV_DM(dmYResolution), c.y);
    // 300 by 1200 is not a single entry, so it keeps 600, as an unlisted pair does.
    Apply(DM_PRINTQUALITY | DM_YRESOLUTION);
    EXPECT_EQ(Get(settings.get(), GFeatureIds::kXResolution), c.x);
    EXPECT_EQ(Get(settings.get(), GFeatureIds::kYResolution), c.x);
    // Written out, the settings give the resolution taken, and taken in
    // again they stay as they are.
    std::vector<uint8_t> out(PA::kTotalSize, 0);
    ASSERT_EQ(devMode->SettingsToPublic(settings.get(), reinterpret_cast<DEVMODEW*>(out.data())), 1);
    std::unique_ptr<MPersistentObject> before(settings->DeepCopy());
    ASSERT_EQ(devMode->PublicToSettings(reinterpret_cast<DEVMODEW*>(out.data()), settings.get()), 1);
    std::vector<uint8_t> again(PA::kTotalSize, 0);
    ASSERT_EQ(devMode->SettingsToPublic(settings.get(), reinterpret_cast<DEVMODEW*>(again.data())), 1);
    // Written out again after being read back in, the quality and y fields still carry the dpi
    // taken, with both bits set, so the resolution round-trips without a quality in between.
    EXPECT_EQ(static_cast<int16_t>(PA::GetWord(again.data(), QV_DM(dmPrintQuality))), c.x);
    EXPECT_EQ(static_cast<int16_t>(PA::GetWord(again.data(), QV_DM(dmYResolution))), c.x);
    EXPECT_EQ(PA::GetFields(again.data()) & (DM_PRINTQUALITY | DM_YRESOLUTION), DM_PRINTQUALITY | DM_YRESOLUTION);
    EXPECT_EQ(Get(settings.get(), GFeatureIds::kXResolution), c.x);
  }
}

TEST_F(GNT40DevModeTest, BitsPerPixelFollowTheResolutionList) {
  // 600 x 600 at 2 bits is offered; at 1200 only 1 bit is.
  SetSetting(GFeatureIds::kBitsPerPixel, 2);
  SetField16(dm.data(), QV_DM(dmPrintQuality), 1200);
  SetField16(dm.data(), QV_DM(dmYResolution), 1200);
  Apply(DM_PRINTQUALITY | DM_YRESOLUTION);
  // 2 bits is not offered at 1200, so the bits drop to 1, and the resolution also brings quality
  // mode DMRES_HIGH.
  EXPECT_EQ(Get(settings.get(), GFeatureIds::kBitsPerPixel), 1);
  EXPECT_EQ(Get(settings.get(), GFeatureIds::kPrintQualityMode), DMRES_HIGH);
}

TEST_F(GNT40DevModeTest, EveryPublicFieldSurvivesARoundTrip) {
  // Settings far from the defaults, written out and applied onto fresh
  // settings, come back.
  SetSetting(GFeatureIds::kOrientation, 90);
  SetSetting(GFeatureIds::kPaperSize, kA4);
  SetSetting(GFeatureIds::kCopies, 4);
  SetSetting(GFeatureIds::kInputBin, 3);
  SetSetting(GFeatureIds::kXResolution, 1200);
  SetSetting(GFeatureIds::kYResolution, 1200);
  // -4 is DMRES_HIGH, the quality of 1200 dpi in the lookups further down.
  SetSetting(GFeatureIds::kPrintQualityMode, -4);
  SetSetting(GFeatureIds::kPrintColorAsGray, 1);
  SetSetting(GFeatureIds::kIcmMethod, 1);
  SetSetting(GFeatureIds::kIcmIntent, 2);
  SetSetting(GFeatureIds::kDuplex, 1);
  SetSetting(GFeatureIds::kCollate, 1);
  ASSERT_EQ(devMode->SettingsToPublic(settings.get(), Dm()), 1);
  // Fresh settings, so each value compared must have travelled through the buffer rather than
  // stayed behind in the settings object.
  std::unique_ptr<GAttributeComposite> fresh(MakeSettings());
  ASSERT_EQ(devMode->PublicToSettings(Dm(), fresh.get()), 1);
  for (int32_t id : {GFeatureIds::kOrientation, GFeatureIds::kPaperSize, GFeatureIds::kCopies, GFeatureIds::kInputBin,
                     GFeatureIds::kXResolution, GFeatureIds::kYResolution, GFeatureIds::kPrintQualityMode,
                     GFeatureIds::kPrintColorAsGray, GFeatureIds::kIcmMethod, GFeatureIds::kIcmIntent,
                     GFeatureIds::kDuplex, GFeatureIds::kCollate})
    EXPECT_EQ(Get(fresh.get(), id), Get(settings.get(), id)) << id;
}

// ---- Quality lookups with a quality-mode table ----

TEST_F(GNT40DevModeTest, QualityModeTableDecidesBothLookups) {
  // Entry 1: with toner saving off (330), quality -3 is 600 dpi at 2 bits
  // and a halftone choice (331) of 7; entry 2: quality -4 is 1200 dpi. The
  // members after the quality are what goes with it.
  Configuration()->AddChild(
      Group(GFeatureIds::kQualityModeTable,
            {Group(0, {Value(330, 0), Value(GFeatureIds::kPrintQualityMode, -3), Value(GFeatureIds::kXResolution, 600),
                       Value(GFeatureIds::kYResolution, 600), Value(GFeatureIds::kBitsPerPixel, 2), Value(331, 7)}),
             Group(0, {Value(GFeatureIds::kPrintQualityMode, -4), Value(GFeatureIds::kXResolution, 1200),
                       Value(GFeatureIds::kYResolution, 1200), Value(GFeatureIds::kBitsPerPixel, 1)})}));
  // The members 330 and 331 are added to settings group 362 so that table entries naming them have
  // job values to be compared with.
  dynamic_cast<GAttributeComposite*>(settings->FindById(362))->AddChild(Value(330, 0));
  dynamic_cast<GAttributeComposite*>(settings->FindById(362))->AddChild(Value(331, 1));

  int16_t x = 0, y = 0, bits = 0;
  // Quality -3 finds entry 1, giving 600 dpi at 2 bits, and 331 is copied from the entry into the
  // settings (7 over the 1 set above).
  ASSERT_EQ(devMode->ResolutionForQuality(settings.get(), -3, &x, &y, &bits), 1);
  EXPECT_EQ(x, 600);
  EXPECT_EQ(bits, 2);
  EXPECT_EQ(Get(settings.get(), 331), 7);  // copied from the entry
  ASSERT_EQ(devMode->ResolutionForQuality(settings.get(), -4, &x, &y, &bits), 1);
  EXPECT_EQ(x, 1200);
  // No entry has quality -1, so the lookup returns 0.
  EXPECT_EQ(devMode->ResolutionForQuality(settings.get(), -1, &x, &y, &bits), 0);

  int16_t quality = 0;
  // 1200 × 1200 matches only entry 2.
  ASSERT_EQ(devMode->QualityForResolution(settings.get(), 1200, 1200, &quality), 1);
  EXPECT_EQ(quality, -4);
  ASSERT_EQ(devMode->QualityForResolution(settings.get(), 600, 600, &quality), 1);
  EXPECT_EQ(quality, -3);
  // A settings value that differs from the entry's after its quality makes
  // the entry a candidate whose values are taken over.
  GSettingValue::Set(settings.get(), 331, 2);
  quality = 0;
  // With 331 at 2, entry 1 still matches on 600 × 600, and the lookup writes its 7 back.
  ASSERT_EQ(devMode->QualityForResolution(settings.get(), 600, 600, &quality), 1);
  EXPECT_EQ(quality, -3);
  EXPECT_EQ(Get(settings.get(), 331), 7);
  // Neither entry has 300 × 300.
  EXPECT_EQ(devMode->QualityForResolution(settings.get(), 300, 300, &quality), 0);
  // An entry whose comparison member differs is passed over.
  GSettingValue::Set(settings.get(), 330, 1);
  // Entry 1's 330 of 0 no longer matches the job's 1, but entry 2 names no 330 and still gives -4.
  ASSERT_EQ(devMode->QualityForResolution(settings.get(), 1200, 1200, &quality), 1);
  EXPECT_EQ(quality, -4);
}

TEST_F(GNT40DevModeTest, QualityLookupsWithoutTableUseTheResolutionList) {
  int16_t quality = 0;
  // Without a table, the answer comes from the resolution list: 300 × 300 gives quality -2
  // (DMRES_LOW), and 450 × 450 is not listed.
  ASSERT_EQ(devMode->QualityForResolution(settings.get(), 300, 300, &quality), 1);
  EXPECT_EQ(quality, -2);
  EXPECT_EQ(devMode->QualityForResolution(settings.get(), 450, 450, &quality), 0);
  int16_t x = 0, y = 0, bits = 0;
  // Quality 5 matches nothing, while DMRES_LOW finds an entry at 2 bits.
  EXPECT_EQ(devMode->ResolutionForQuality(settings.get(), 5, &x, &y, &bits), 0);
  ASSERT_EQ(devMode->ResolutionForQuality(settings.get(), DMRES_LOW, &x, &y, &bits), 1);
  EXPECT_EQ(bits, 2);
}

TEST_F(GNT40DevModeTest, MediaTypeLookups) {
  int16_t source = 0;
  RWCString type;
  // Transparency maps to source 260 and Labels to 16691.
  EXPECT_EQ(devMode->SourceForMediaType(Configuration(), "Transparency", &source), 1);
  EXPECT_EQ(source, 260);
  EXPECT_EQ(devMode->SourceForMediaType(Configuration(), "Labels", &source), 1);
  EXPECT_EQ(source, 16691);
  // A reported medium the map does not name is its own source.
  EXPECT_EQ(devMode->SourceForMediaType(Configuration(), "Envelope", &source), 1);
  EXPECT_EQ(source, 16690);
  // Names must match in full, so "Transparenc" finds nothing; a null configuration also fails.
  EXPECT_EQ(devMode->SourceForMediaType(Configuration(), "Transparenc", &source), 0);
  EXPECT_EQ(devMode->SourceForMediaType(nullptr, "Transparency", &source), 0);
  EXPECT_EQ(devMode->MediaTypeForSource(Configuration(), 260, &type), 1);
  EXPECT_TRUE(type == "Transparency");
  EXPECT_EQ(devMode->MediaTypeForSource(Configuration(), 16691, &type), 1);
  EXPECT_TRUE(type == "Labels");
  // 16692 has no type, so the reverse lookup returns 0.
  EXPECT_EQ(devMode->MediaTypeForSource(Configuration(), 16692, &type), 0);
}

// ---- Defaults and policies ----

TEST_F(GNT40DevModeTest, DefaultsAreTheDriversDevmode) {
  // ICM values placed in the configuration before the defaults are built: method 1 and intent 2
  // come out in the buffer as 2 and 3.
  Configuration()->AddChild(Value(GFeatureIds::kIcmEnable, 1));
  Configuration()->AddChild(Value(GFeatureIds::kIcmMethod, 1));
  Configuration()->AddChild(Value(GFeatureIds::kIcmIntent, 2));
  TestDevMode fresh(instance.get());
  fresh.SetDefaults();
  const auto* b = reinterpret_cast<const uint8_t*>(fresh.GetBuffer());
  EXPECT_TRUE(PA::GetWideField(b, QV_DM(dmFormName), CCHFORMNAME) == RWWString(u"Letter"));
  EXPECT_TRUE(fresh.GetDeviceName() == RWWString(u"QV Test Printer"));
  // The paper field holds 1 although DM_PAPERSIZE is not set; only the form name, duplex, colour
  // and the two ICM bits are announced.
  EXPECT_EQ(Field16(b, QV_DM(dmPaperSize)), 1);
  EXPECT_EQ(Field16(b, QV_DM(dmScale)), 100);
  EXPECT_EQ(Field16(b, QV_DM(dmDuplex)), 1);
  EXPECT_EQ(Field16(b, QV_DM(dmColor)), 2);
  EXPECT_EQ(PA::GetDword(b, QV_DM(dmICMMethod)), 2u);
  EXPECT_EQ(PA::GetDword(b, QV_DM(dmICMIntent)), 3u);
  EXPECT_EQ(Fields(b), static_cast<uint32_t>(DM_FORMNAME | DM_DUPLEX | DM_COLOR | DM_ICMMETHOD | DM_ICMINTENT));
  // 952 bytes of private area follow the public fields.
  EXPECT_EQ(PA::GetWord(b, QV_DM(dmDriverExtra)), 952);
  EXPECT_EQ(PA::GetWord(b, 268), 902);
  EXPECT_EQ(b[270], 0);
  EXPECT_TRUE(fresh.GetDriverNameTag() == RWWString(u"QV Office Laser 4100 Series"));
}

TEST_F(GNT40DevModeTest, ColourPolicyTurnsColourToMonochromeForTheFlaggedApplication) {
  // Reset on each pass, so every printer starts from the same clean state.
  for (int capability : {0, 1, 2}) {
    SCOPED_TRACE(capability);
    w32test::Reset();
    DevModeTestInstance printer;
    // The printers differ only in the id-339 value that the colour test above treats as colour
    // capability; colour mode 0 and flag 0x80 are the same on every pass.
    GSettingValue::Set(printer.GetPrinterConfiguration(), 339, static_cast<int16_t>(capability));
    GSettingValue::Set(printer.GetPrinterConfiguration(), GFeatureIds::kColorMode, 0);
    printer.SetFlags(0x80);
    TestDevMode fresh(&printer);
    fresh.SetDefaults();
    // Only capability 1 keeps colour (2); capabilities 0 and 2 both give monochrome (1) under flag
    // 0x80.
    EXPECT_EQ(Field16(fresh.GetBuffer(), QV_DM(dmColor)), capability == 1 ? 2 : 1);
  }
}

TEST_F(GNT40DevModeTest, CollatePolicyFollowsThePrinter) {
  auto* b = reinterpret_cast<uint8_t*>(devMode->GetBuffer());
  // A collate value outside 0 and 1, announced by its bit.
  SetField16(b, QV_DM(dmCollate), 9);
  PA::SetFieldBits(b, DM_COLLATE);
  devMode->ApplyCollatePolicy();
  EXPECT_EQ(Field16(b, QV_DM(dmCollate)), 1);
  GSettingValue::Set(Configuration(), GFeatureIds::kDiscoveredPlurexMode, 0);
  devMode->ApplyCollatePolicy();
  // Once kDiscoveredPlurexMode is 0, the policy writes 0 and also clears the bit.
  EXPECT_EQ(Field16(b, QV_DM(dmCollate)), 0);
  EXPECT_EQ(Fields(b) & DM_COLLATE, 0u);
}

// ---- Validation ----

TEST_F(GNT40DevModeTest, ValidateReportsRejectedFields) {
  std::unique_ptr<GAttributeComposite> own(MakeSettings());
  // The dev mode takes these settings, so each CopyTo below writes a DEVMODE from them.
  ASSERT_EQ(devMode->SetSettings(own.get()), 1);
  auto good = [&] {
    std::vector<uint8_t> out(PA::kTotalSize);
    devMode->CopyTo(reinterpret_cast<DEVMODEW*>(out.data()));
    // The test printer has no input trays to check a source against. The
    // form name ("Letter", a form of the spooler) stays.
    PA::ClearFieldBits(out.data(), DM_DEFAULTSOURCE);
    PA::SetWideField(out.data(), QV_DM(dmFormName), CCHFORMNAME, RWWString(u"Letter"));
    PA::SetFieldBits(out.data(), DM_FORMNAME);
    return out;
  };
  // Seeded with bits set, so each check shows that Validate wrote bad itself.
  uint32_t bad = 0xFFFF;
  {
    auto v = good();
    EXPECT_EQ(devMode->Validate(nullptr, reinterpret_cast<DEVMODEW*>(v.data()), 1, &bad), 1);
    EXPECT_EQ(bad, 0u);
  }
  {
    auto v = good();
    // With spec version 0x0300, the result is 0 and no field is named, even though orientation 7
    // is also bad.
    PA::SetWord(v.data(), QV_DM(dmSpecVersion), 0x0300);
    SetField16(v.data(), QV_DM(dmOrientation), 7);
    EXPECT_EQ(devMode->Validate(nullptr, reinterpret_cast<DEVMODEW*>(v.data()), 1, &bad), 0);
    EXPECT_EQ(bad, 0u);
  }
  auto broken = [&] {
    auto v = good();
    SetField16(v.data(), QV_DM(dmOrientation), 7);
    SetField16(v.data(), QV_DM(dmCopies), 0);
    SetField16(v.data(), QV_DM(dmColor), 5);
    SetField16(v.data(), QV_DM(dmDuplex), 9);
    PA::SetFieldBits(v.data(), DM_COPIES | DM_COLOR | DM_DUPLEX);
    return v;
  };
  {
    auto v = broken();
    EXPECT_EQ(devMode->Validate(nullptr, reinterpret_cast<DEVMODEW*>(v.data()), 1, &bad), 0);
    EXPECT_EQ(bad, static_cast<uint32_t>(DM_ORIENTATION | DM_COPIES | DM_COLOR | DM_DUPLEX));
    // With the third argument 0, only DM_ORIENTATION comes back; with 1, all four damaged fields
    // are named.
    EXPECT_EQ(devMode->Validate(nullptr, reinterpret_cast<DEVMODEW*>(v.data()), 0, &bad), 0);
    EXPECT_EQ(bad, static_cast<uint32_t>(DM_ORIENTATION));
  }
  struct Case {
    const char* name;
    std::function<void(uint8_t*)> damage;
    uint32_t bad;
  };
  // 450 dpi is refused in both fields, and quality -9 without DM_YRESOLUTION is refused as a
  // quality. A length of 3000 is under the 3556 limit met above, so only the width of 3000 is
  // named.
  const Case cases[] = {
      {"unsupported resolution",
       [](uint8_t* v) {
         SetField16(v, QV_DM(dmPrintQuality), 450);
         SetField16(v, QV_DM(dmYResolution), 450);
         PA::SetFieldBits(v, DM_PRINTQUALITY | DM_YRESOLUTION);
       },
       DM_PRINTQUALITY | DM_YRESOLUTION},
      {"quality without table entry",
       [](uint8_t* v) {
         SetField16(v, QV_DM(dmPrintQuality), -9);
         PA::SetFields(v, (PA::GetFields(v) & ~DM_YRESOLUTION) | DM_PRINTQUALITY);
       },
       DM_PRINTQUALITY},
      {"custom width too large",
       [](uint8_t* v) {
         SetField16(v, QV_DM(dmPaperWidth), 3000);
         SetField16(v, QV_DM(dmPaperLength), 3000);
         PA::SetFieldBits(v, DM_PAPERWIDTH | DM_PAPERLENGTH);
       },
       DM_PAPERWIDTH},
      {"paper beyond the form list", [](uint8_t* v) { SetField16(v, QV_DM(dmPaperSize), 300); }, DM_PAPERSIZE},
      {"form source without assignments",
       [](uint8_t* v) {
         SetField16(v, QV_DM(dmDefaultSource), DMBIN_FORMSOURCE);
         PA::SetFieldBits(v, DM_DEFAULTSOURCE);
       },
       DM_DEFAULTSOURCE},
      {"collate 2",
       [](uint8_t* v) {
         SetField16(v, QV_DM(dmCollate), 2);
         PA::SetFieldBits(v, DM_COLLATE);
       },
       DM_COLLATE},
      {"a form name that names no form ends the validation",
       [](uint8_t* v) {
         // Colour 5 together with an unknown form name; the expected mask names both fields.
         SetField16(v, QV_DM(dmColor), 5);
         PA::SetWideField(v, QV_DM(dmFormName), CCHFORMNAME, RWWString(u"No Such Form"));
         PA::SetFieldBits(v, DM_FORMNAME);
       },
       DM_COLOR | DM_FORMNAME},
  };
  // Each damaged copy starts from good(), so the expected mask names just the fields of that case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto v = good();
    c.damage(v.data());
    EXPECT_EQ(devMode->Validate(nullptr, reinterpret_cast<DEVMODEW*>(v.data()), 1, &bad), 0);
    EXPECT_EQ(bad, c.bad);
  }
}

// A form name is accepted when it names a form the printer's spooler knows
// (built-in or added, letter case aside); the answer carries its paper id.
TEST_F(GNT40DevModeTest, FormNamesOfTheSpoolersFormsAreAccepted) {
  // A user form of 76.2 by 127 mm, since form sizes are given in thousandths of a millimetre.
  FORM_INFO_1W form{};
  std::u16string name = u"Index Card 3x5";
  form.Flags = FORM_USER;
  form.pName = name.data();
  form.Size = {76200, 127000};
  form.ImageableArea = {0, 0, 76200, 127000};
  // Added through the instance's printer handle, so the spooler lists it among that printer's
  // forms.
  ASSERT_TRUE(AddFormW(instance->GetPrinterHandle(), 1, reinterpret_cast<LPBYTE>(&form)));
  struct Case {
    const char16_t* name;
    int accepted;
    int16_t paperId;
  } cases[] = {{u"Letter", 1, kLetter},  {u"A4", 1, kA4},        {u"LEGAL", 1, kLegal}, {u"Index Card 3x5", 1, -1},
               {u"", 1, 0},              {u"No Such Form", 0, 0}, {u"Letter ", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
    // Seeded with -9, so each branch below sees what the call itself wrote.
    int16_t paperId = -9;
    EXPECT_EQ(devMode->IsFormNameAccepted(RWWString(c.name), &paperId, 600, 600, 0), c.accepted);
    if (c.paperId > 0) { EXPECT_EQ(paperId, c.paperId); }
    // A user form has no fixed paper number and is given one above kFormPaperBase.
    if (c.paperId < 0) { EXPECT_GT(paperId, GSpoolerFormServices::kFormPaperBase); }
    // The empty name is accepted with 0, and refused names also give 0. "Letter " with a trailing
    // space is refused, while "LEGAL" matches regardless of case.
    if (c.paperId == 0) { EXPECT_EQ(paperId, 0); }
  }
}

TEST_F(GNT40DevModeTest, ValidateLeavesTheSettingsAlone) {
  // A table entry whose members after quality -3 include copies of 55, so applying that quality
  // would change the copies.
  Configuration()->AddChild(Group(GFeatureIds::kQualityModeTable, {Group(0, {Value(GFeatureIds::kXResolution, 600),
                                                                             Value(GFeatureIds::kPrintQualityMode, -3),
                                                                             Value(GFeatureIds::kCopies, 55)})}));
  std::unique_ptr<GAttributeComposite> own(MakeSettings());
  ASSERT_EQ(devMode->SetSettings(own.get()), 1);
  std::vector<uint8_t> v(PA::kTotalSize);
  devMode->CopyTo(reinterpret_cast<DEVMODEW*>(v.data()));
  SetField16(v.data(), QV_DM(dmPrintQuality), -3);
  PA::SetFields(v.data(), DM_PRINTQUALITY);
  // (Written, the settings took the table's copies already: the quality the
  // DEVMODE shows brings them, and a DEVMODE is written as it converts.)
  const int32_t copies = Get(devMode->GetSettings(), GFeatureIds::kCopies);
  uint32_t bad = 0;
  // Validate accepts quality -3 yet leaves the copies the dev mode holds as they were.
  EXPECT_EQ(devMode->Validate(nullptr, reinterpret_cast<DEVMODEW*>(v.data()), 1, &bad), 1);
  EXPECT_EQ(Get(devMode->GetSettings(), GFeatureIds::kCopies), copies);
  // The check worked on a copy: the table's copies differ from the job's.
  SetField16(v.data(), QV_DM(dmCopies), 2);
  // Copies 2 come with the quality, so a check on the dev mode's own settings would have left 2 or
  // 55 there.
  PA::SetFields(v.data(), DM_PRINTQUALITY | DM_COPIES);
  EXPECT_EQ(devMode->Validate(nullptr, reinterpret_cast<DEVMODEW*>(v.data()), 1, &bad), 1);
  EXPECT_EQ(Get(devMode->GetSettings(), GFeatureIds::kCopies), copies);
}

// The Destination page's output bin rule keeps a job in the printer's two
// built-in bins while the printer needs the PJL job commands to choose a
// bin and "Send PJL - Job Commands" is off. Every DEVMODE handed out is
// held to the same answer (the print side's too, where no sheet rule
// runs); a stapled job leaving the stapling bin is no longer stapled.
TEST_F(GNT40DevModeTest, ABinTheJobCommandsChooseGivesWayWhileTheyAreOff) {
  struct Case {
    const char* name;
    const char* accessory;
    int16_t needed;  // PJLJobCommandsNeeded of the model
    int16_t bin;
    int16_t pjl;  // PJLJobCommands
    int16_t stapler;
    int16_t heldBin;
    int16_t heldStapler;
  };
  // A mailbox bin (18) without job commands, on a printer that needs them, falls back to bin 1;
  // with job commands on, or on a printer that needs none, it stays. Bins 0 and 1 give 1, and bin
  // 2 stays. The stapling bin 3 gives way to 1 and drops the stapler unless the job commands are
  // on.
  const Case cases[] = {
      {"a mailbox", "K5205", 1, 18, 0, 0, 1, 0},
      {"a mailbox with the job commands", "K5205", 1, 18, 1, 0, 18, 0},
      {"a mailbox on a printer that needs no job commands", "K5205", 0, 18, 0, 0, 18, 0},
      {"the automatic bin", "K5205", 1, 0, 0, 0, 1, 0},
      {"the printer's second bin", "K5205", 1, 2, 0, 0, 2, 0},
      {"the top bin", "K5205", 1, 1, 0, 0, 1, 0},
      {"the stapling bin", "K5203", 1, 3, 0, 1, 1, 0},
      {"the stapling bin with the job commands", "K5203", 1, 3, 1, 1, 3, 1},
      {"a bin of the plain stacker", "2500SHEET OUTPUT TRAY", 1, 16, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Renew();
    Configuration()->AddChild(Value(GFeatureIds::kPJLJobCommandsNeeded, c.needed));
    Configuration()->AddChild(Text(GFeatureIds::kAccessoryOutputBins, c.accessory));
    MPersistentObject* job = JobSettings();
    ASSERT_NE(job, nullptr);
    job->AddChild(Value(GFeatureIds::kOutputBin, c.bin));
    job->AddChild(Value(GFeatureIds::kPjlJobCommands, c.pjl));
    job->AddChild(Value(GFeatureIds::kStaplerChoice, c.stapler));
    // Zep on, so that only the bin turns the job commands on.
    job->AddChild(Value(GFeatureIds::kZepChoice, 1));
    // SetSettings applies the bin rule, and the held values are read back from the dev mode's own
    // settings.
    ASSERT_EQ(devMode->SetSettings(settings.get()), 1);
    EXPECT_EQ(Get(devMode->GetSettings(), GFeatureIds::kOutputBin), c.heldBin);
    EXPECT_EQ(Get(devMode->GetSettings(), GFeatureIds::kStaplerChoice), c.heldStapler);
    // The Configure page's rule turns them on for a bin that holds other
    // than the top one, as on the printer's second bin.
    const int16_t pjl = c.needed != 0 && c.heldBin != 1 ? 1 : c.pjl;
    EXPECT_EQ(Get(devMode->GetSettings(), GFeatureIds::kPjlJobCommands), pjl);
  }
}

TEST_F(GNT40DevModeTest, TheJobCommandsGoOnAsTheConfigurePageTurnsThemOn) {
  struct Case {
    const char* name;
    int16_t needed;  // PJLJobCommandsNeeded of the model
    int16_t sparetone, zep, retention, bin;
    int16_t pjl;  // PJLJobCommands held
  };
  // Sparetone on, Zep off, retention 2 or bin 2 each turn the job commands on when the model needs
  // them; a model that needs none keeps 0 whatever is chosen.
  const Case cases[] = {
      {"nothing asks for them", 1, 0, 1, 0, 1, 0},
      {"Sparetone on", 1, 1, 1, 0, 1, 1},
      {"Zep off", 1, 0, 0, 0, 1, 1},
      {"job retention on", 1, 0, 1, 2, 1, 1},
      {"the printer's second bin", 1, 0, 1, 0, 2, 1},
      {"a printer that needs none", 0, 1, 0, 2, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Renew();
    Configuration()->AddChild(Value(GFeatureIds::kPJLJobCommandsNeeded, c.needed));
    MPersistentObject* job = JobSettings();
    ASSERT_NE(job, nullptr);
    job->AddChild(Value(GFeatureIds::kSparetone, c.sparetone));
    job->AddChild(Value(GFeatureIds::kZepChoice, c.zep));
    job->AddChild(Value(GFeatureIds::kJobRetentionModeChoice, c.retention));
    job->AddChild(Value(GFeatureIds::kOutputBin, c.bin));
    // Every job starts at 0, so only the rule can turn the job commands on.
    job->AddChild(Value(GFeatureIds::kPjlJobCommands, 0));
    ASSERT_EQ(devMode->SetSettings(settings.get()), 1);
    EXPECT_EQ(Get(devMode->GetSettings(), GFeatureIds::kPjlJobCommands), c.pjl);
  }
}

TEST_F(GNT40DevModeTest, IsEqualComparesTheWholeExtent) {
  std::vector<uint8_t> v(PA::kTotalSize);
  devMode->CopyTo(reinterpret_cast<DEVMODEW*>(v.data()));
  EXPECT_EQ(devMode->IsEqual(reinterpret_cast<DEVMODEW*>(v.data())), 1);
  // Byte 1000 lies in the private area, past the 220 public bytes of DEVMODEW, so flipping it
  // shows the comparison reaches that far.
  v[1000] ^= 1;
  EXPECT_EQ(devMode->IsEqual(reinterpret_cast<DEVMODEW*>(v.data())), 0);
  v[1000] ^= 1;
  // A dmDriverExtra of 0 describes a different extent, and the comparison counts that as unequal
  // even though every other byte matches.
  PA::SetWord(v.data(), QV_DM(dmDriverExtra), 0);
  EXPECT_EQ(devMode->IsEqual(reinterpret_cast<DEVMODEW*>(v.data())), 0);
}

}  // namespace
}  // namespace qvtest
