// The margin emulation filter: how a page laid out for another printer
// line's margins is mapped onto this printer's media, in a job and in the
// stored form.
#include "printpath/filters/GEmulateMarginsFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GGraphicBundle.h"
#include "model/GMedia.h"
#include "model/GMediaPool.h"
#include "model/GState.h"
#include "model/GValueAttribute.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GNoCommand.h"
#include "printpath/GPageCommand.h"
#include "support/shared/ExtensionTestSupport.h"
#include "support/shared/ModelRoundTrip.h"
#include "support/shared/PrinterInstanceTestSupport.h"

namespace {

constexpr int16_t kLetterId = 1;
constexpr int16_t kCustomReferenceId = 17384;

// A 600-dpi medium with equal margins on every side.
GMedia Medium(const char* name, int16_t paperId, int16_t width, int16_t height, int16_t margin,
              int32_t id = GFeatureIds::kPageMedia) {
  const GShortPoint size{width, height}, origin{margin, margin};
  const GShortPoint extent{static_cast<int16_t>(width - 2 * margin), static_cast<int16_t>(height - 2 * margin)};
  return GMedia(name, &size, &extent, &origin, 0, paperId, 600, 600, &id);
}

// The printer's own media: Letter with 100-pixel margins, and the custom
// reference sheet with 60 on the left and top, 90 on the right and bottom.
GConfiguration* PrinterWithPool() {
  auto* configuration = new GConfiguration(GFeatureIds::kPeripheralConfiguration);
  auto* pool = new GMediaPool(&GFeatureIds::kPrinterMediaPool);
  pool->AddChild(new GMedia(Medium("Letter", kLetterId, 5100, 6600, 100, GFeatureIds::kCustomMedia)));
  const GShortPoint size{5100, 8400}, origin{60, 60}, extent{5100 - 150, 8400 - 150};
  pool->AddChild(new GMedia("Custom Maximum", &size, &extent, &origin, 0, kCustomReferenceId, 600, 600,
                            &GFeatureIds::kCustomMedia));
  configuration->AddChild(pool);
  return configuration;
}

GState* State(int32_t id, std::initializer_list<std::pair<int32_t, int16_t>> values) {
  auto* state = new GState(&id);
  for (const auto& [key, value] : values) state->AddChild(new GValueAttribute(value, &key));
  return state;
}

GRealPair ScaleOf(const GTransformAttribute& t) {
  GRealPair scale;
  t.GetScale(scale);
  return scale;
}
GShortPoint OffsetOf(const GTransformAttribute& t) {
  GShortPoint offset;
  t.GetOffset(offset);
  return offset;
}

TEST(GEmulateMarginsFilterTest, TheOtherLinesPrintableAreaIsScaledIntoThePrintersAndCentred) {
  // Margins of 150 on the page, 100 on the printer's sheet: the printable
  // areas are 4800 x 6300 and 4900 x 6400.
  const GMedia page = Medium("Letter", kLetterId, 5100, 6600, 150);
  const GMedia native = Medium("Letter", kLetterId, 5100, 6600, 100);
  const GTransformAttribute t = GEmulateMarginsFilter::EmulationTransform(page, native, true);
  // The height is the tighter fit.
  const float s = 6400.0f / 6300.0f;
  EXPECT_FLOAT_EQ(ScaleOf(t).x, s);
  EXPECT_FLOAT_EQ(ScaleOf(t).y, s);
  const GShortPoint offset = OffsetOf(t);
  // The page's printable area lands inside the printer's, top to bottom
  // and centred across (a pixel of truncation either way).
  const double left = offset.x + 150 * s, top = offset.y + 150 * s;
  const double right = left + 4800 * s, bottom = top + 6300 * s;
  EXPECT_NEAR(top, 100, 1);
  EXPECT_NEAR(bottom, 6500, 1);
  // Scaled up, the area starts at the printer's left margin rather than
  // being pushed into it.
  EXPECT_NEAR(left, 100, 1);
  EXPECT_LE(right, 5000 + 1);

  // A page of smaller margins (50) is shrunk to the printer's width, and
  // moved down by half of what the sheet lost, within the spare height.
  const GMedia narrow = Medium("Letter", kLetterId, 5100, 6600, 50);
  const GTransformAttribute shrink = GEmulateMarginsFilter::EmulationTransform(narrow, native, true);
  const float k = 4900.0f / 5000.0f;
  EXPECT_FLOAT_EQ(ScaleOf(shrink).x, k);
  EXPECT_NEAR(OffsetOf(shrink).x + 50 * k, 100, 1);
  const double shrunkTop = OffsetOf(shrink).y + 50 * k;
  EXPECT_NEAR(shrunkTop, 100 + std::min((6600 - static_cast<int>(6600 * k)) / 2, 6400 - static_cast<int>(6500 * k)), 1);
  EXPECT_LE(shrunkTop + 6500 * k, 6500 + 1);

  // The printer's uneven margins (100 left, 300 right) are made even first
  // when asked: the page is then centred between 300 and 300.
  const GShortPoint size{5100, 6600}, origin{100, 100}, extent{4700, 6400};
  const GMedia uneven("Letter", &size, &extent, &origin, 0, kLetterId, 600, 600, &GFeatureIds::kPageMedia);
  const GTransformAttribute even = GEmulateMarginsFilter::EmulationTransform(page, uneven, true);
  const float se = ScaleOf(even).x;
  EXPECT_FLOAT_EQ(se, 4500.0f / 4800.0f);
  EXPECT_NEAR(OffsetOf(even).x + 150 * se, 300, 1);
  const GTransformAttribute asIs = GEmulateMarginsFilter::EmulationTransform(page, uneven, false);
  EXPECT_FLOAT_EQ(ScaleOf(asIs).x, 4700.0f / 4800.0f);
  EXPECT_NEAR(OffsetOf(asIs).x + 150 * ScaleOf(asIs).x, 100, 1);
}

class EmulateMarginsJobTest : public ::testing::Test {
 protected:
  GCountedPtr Send(GCommand* command) {
    GCountedPtr held(command);
    return filter_.Send(command);
  }
  void Start(std::initializer_list<std::pair<int32_t, int16_t>> job) {
    filter_.RebuildCurrentState();
    Send(new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), &instance_,
                            State(GFeatureIds::kJobSettings, job)));
  }
  // Sends a page start on the medium; its settings as they come out.
  GState* Page(const GMedia& medium) {
    GState* settings = State(GFeatureIds::kPageState, {});
    settings->AddChild(new GMedia(medium));
    last_ = Send(new GPageStart(settings));
    return static_cast<GCommand*>(last_.Pointee())->GetSettings();
  }
  static GMedia* MediumOf(GState* settings) {
    return dynamic_cast<GMedia*>(settings->FindById(GFeatureIds::kPageMedia));
  }
  static GTransformAttribute* TransformOf(GState* settings) {
    return dynamic_cast<GTransformAttribute*>(settings->FindByClass(GTransformAttributeClassId));
  }
  qvtest::PrinterConfiguredInstance instance_{PrinterWithPool()};
  GEmulateMarginsFilter filter_;
  GCountedPtr last_;
};

TEST_F(EmulateMarginsJobTest, EmulatedPagesTakeThePrintersMediumAndTheMappingTransform) {
  EXPECT_EQ(filter_.GetEffectFlags(), 0x8000);
  Start({{GFeatureIds::kQVEmulateSTMargins, 1}});
  ASSERT_EQ(filter_.IsActive(), 1);
  EXPECT_EQ(filter_.GetEffectFlags(), 42);
  const GMedia emulated = Medium("Letter", kLetterId, 5100, 6600, 150);
  GState* settings = Page(emulated);
  GMedia* medium = MediumOf(settings);
  ASSERT_NE(medium, nullptr);
  EXPECT_EQ(medium->GetImageableOrigin()->x, 100);
  EXPECT_EQ(medium->GetImageableExtent()->x, 4900);
  EXPECT_EQ(medium->FeatureId(), GFeatureIds::kPageMedia);
  // The page had no transform of its own: its drawing starts at its
  // imageable origin, which the mapping then moves.
  GTransformAttribute* transform = TransformOf(settings);
  ASSERT_NE(transform, nullptr);
  const GTransformAttribute mapping = GEmulateMarginsFilter::EmulationTransform(emulated, *medium, true);
  EXPECT_FLOAT_EQ(ScaleOf(*transform).x, ScaleOf(mapping).x);
  const float s = ScaleOf(mapping).x;
  EXPECT_NEAR(OffsetOf(*transform).x, OffsetOf(mapping).x + 150 * s, 1);
  EXPECT_NEAR(OffsetOf(*transform).y, 100, 1);
  // The scale asked for a page on the other line's medium says so too.
  GCountedPtr job(State(GFeatureIds::kJobSettings, {{GFeatureIds::kQVEmulateSTMargins, 1}}));
  GCountedPtr asked(State(GFeatureIds::kPageState, {}));
  static_cast<GState*>(asked.Pointee())->AddChild(new GMedia(emulated));
  auto* jobState = static_cast<GState*>(job.Pointee());
  auto* pageState = static_cast<GState*>(asked.Pointee());
  int32_t code = 0;
  EXPECT_EQ(filter_.GetScale(jobState, pageState, 1, &code), ScaleOf(mapping));
  code = GGeometryFilter::kScaleGiven;
  EXPECT_EQ(filter_.GetScale(jobState, pageState, 1, &code), GRealPair(0.0f, 0.0f));
  GCountedPtr plainJob(State(GFeatureIds::kJobSettings, {}));
  code = 0;
  EXPECT_EQ(filter_.GetScale(static_cast<GState*>(plainJob.Pointee()), pageState, 1, &code), GRealPair(1.0f, 1.0f));
  Send(new GDocumentEnd);
  EXPECT_EQ(filter_.GetEffectFlags(), 0x8000);
}

// N-up asks the scale of each page of a sheet with the page's own medium
// (portrait, or landscape) while the sheet's medium is mapped: the answer is
// that medium's scale, and the drawing still to come on the sheet stays under
// the sheet's mapping.
TEST_F(EmulateMarginsJobTest, AScaleQuestionLeavesTheMappingOfThePageInPrint) {
  Start({{GFeatureIds::kQVEmulateSTMargins, 1}});
  const GMedia sheet = Medium("Letter", kLetterId, 6600, 5100, 150);
  const GMedia page = Medium("Letter", kLetterId, 5100, 6600, 150);
  Page(sheet);
  const GTransformAttribute mapped = filter_.GetFilterTransform();
  GCountedPtr job(State(GFeatureIds::kJobSettings, {{GFeatureIds::kQVEmulateSTMargins, 1}}));
  GCountedPtr asked(State(GFeatureIds::kPageState, {}));
  static_cast<GState*>(asked.Pointee())->AddChild(new GMedia(page));
  int32_t code = 0;
  const GRealPair scale = filter_.GetScale(static_cast<GState*>(job.Pointee()), static_cast<GState*>(asked.Pointee()), 2, &code);
  GMedia* native = instance_.GetPrinterMediaPool()->FindMedia(kLetterId, 0, 600, 600);
  ASSERT_NE(native, nullptr);
  EXPECT_EQ(scale, ScaleOf(GEmulateMarginsFilter::EmulationTransform(page, *native, true)));
  EXPECT_TRUE(filter_.GetFilterTransform().Matches(&mapped));
  EXPECT_TRUE(filter_.GetLastPageMedium().Matches(&sheet));
  // A drawing of the sheet's next page is placed by the sheet's mapping.
  auto* bundle = new GGraphicBundle;
  bundle->AddChild(new GTransformAttribute(0, GShortPoint{400, 300}, GRealPair(0.5f, 0.5f)));
  auto* drawing = new GNullCommand;
  drawing->SetSettings(bundle);
  GCountedPtr kept(drawing);
  filter_.Send(drawing);
  GTransformAttribute expected;
  ComposeTransforms(expected, mapped, GTransformAttribute(0, GShortPoint{400, 300}, GRealPair(0.5f, 0.5f)));
  ASSERT_NE(TransformOf(drawing->GetSettings()), nullptr);
  EXPECT_EQ(OffsetOf(*TransformOf(drawing->GetSettings())), OffsetOf(expected));
}

TEST_F(EmulateMarginsJobTest, ACustomSizeKeepsItsSizeAndTakesTheReferenceMargins) {
  Start({{GFeatureIds::kQVEmulateSTMargins, 1}});
  const GMedia custom = Medium("My Size", 0x4000, 4000, 5000, 150);
  GMedia* medium = MediumOf(Page(custom));
  ASSERT_NE(medium, nullptr);
  EXPECT_EQ(medium->GetPaperName(), "My Size");
  EXPECT_EQ(medium->GetPaperId(), 0x4000);
  EXPECT_EQ(*medium->GetSize(), (GShortPoint{4000, 5000}));
  EXPECT_EQ(*medium->GetImageableOrigin(), (GShortPoint{60, 60}));
  EXPECT_EQ(*medium->GetImageableExtent(), (GShortPoint{4000 - 150, 5000 - 150}));
}

TEST_F(EmulateMarginsJobTest, AMediumThePrinterLacksKeepsItselfAndItsPlace) {
  Start({{GFeatureIds::kQVEmulateSTMargins, 1}});
  const GMedia a5 = Medium("A5", 11, 3496, 4960, 150);
  GState* settings = Page(a5);
  ASSERT_NE(MediumOf(settings), nullptr);
  EXPECT_EQ(MediumOf(settings)->GetImageableOrigin()->x, 150);
  GTransformAttribute* transform = TransformOf(settings);
  ASSERT_NE(transform, nullptr);
  EXPECT_EQ(ScaleOf(*transform), GRealPair(1.0f, 1.0f));
  EXPECT_EQ(OffsetOf(*transform), (GShortPoint{150, 150}));
  // A page without a medium passes as it came.
  GState* bare = State(GFeatureIds::kPageState, {});
  GCountedPtr out = Send(new GPageStart(bare));
  EXPECT_EQ(TransformOf(static_cast<GCommand*>(out.Pointee())->GetSettings()), nullptr);
}

TEST_F(EmulateMarginsJobTest, SymmetricalMarginsOnlySwapTheMediumAndLeaveTheDrawingsAlone) {
  Start({{GFeatureIds::kQVSymmetricalMargins, 1}});
  EXPECT_EQ(filter_.IsActive(), 1);
  EXPECT_EQ(filter_.GetModeValue(), GEmulateMarginsFilter::kSymmetrical);
  GState* settings = Page(Medium("Letter", kLetterId, 5100, 6600, 150));
  EXPECT_EQ(MediumOf(settings)->GetImageableOrigin()->x, 100);
  ASSERT_NE(TransformOf(settings), nullptr);
  EXPECT_EQ(ScaleOf(*TransformOf(settings)), GRealPair(1.0f, 1.0f));
  EXPECT_EQ(OffsetOf(*TransformOf(settings)), (GShortPoint{150, 150}));
  // A drawing's transform passes untouched.
  const int32_t bundleId = GFeatureIds::kGraphicsState;
  auto* drawingSettings = new GState(&bundleId);
  drawingSettings->AddChild(new GTransformAttribute(0, GShortPoint{7, 9}, GRealPair(2.0f, 2.0f)));
  GCountedPtr drawing(new GPageEnd);
  static_cast<GCommand*>(drawing.Pointee())->SetSettings(drawingSettings);
  GCountedPtr out = filter_.Filter(static_cast<GCommand*>(drawing.Pointee()));
  auto* t = TransformOf(static_cast<GCommand*>(out.Pointee())->GetSettings());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(OffsetOf(*t), (GShortPoint{7, 9}));
}

TEST_F(EmulateMarginsJobTest, NeitherSettingLeavesTheFilterOutOfTheJob) {
  Start({});
  EXPECT_EQ(filter_.IsActive(), 0);
  EXPECT_EQ(filter_.GetEffectFlags(), 0);
}

TEST_F(EmulateMarginsJobTest, TheSameMediumAgainKeepsTheMappingComputedOnce) {
  Start({{GFeatureIds::kQVEmulateSTMargins, 1}});
  const GMedia emulated = Medium("Letter", kLetterId, 5100, 6600, 150);
  Page(emulated);
  // The cache holds the first mapping: a changed pool is not consulted for
  // the same medium again.
  auto* pool = dynamic_cast<GMediaPool*>(instance_.GetPrinterMediaPool());
  ASSERT_NE(pool, nullptr);
  pool->RemoveAllChildren();
  EXPECT_EQ(MediumOf(Page(emulated))->GetImageableOrigin()->x, 100);
  // Another medium is mapped anew (and, the pool now empty, kept).
  EXPECT_EQ(MediumOf(Page(Medium("Letter", kLetterId, 5100, 6600, 140)))->GetImageableOrigin()->x, 140);
}

TEST(GEmulateMarginsFilterTest, TheStoredFormIsAVersionAndReadingResetsTheJobState) {
  GEmulateMarginsFilter filter;
  qvtest::ExpectStoredByteCountIsWritten(filter);
  // The peripheral part and a version.
  qvtest::ExtTestPeripheral peripheral(0);
  EXPECT_EQ(filter.StoredByteCount(), peripheral.StoredByteCount() + 4);
  qvtest::ExpectRoundTripsInAllForms(filter);
  qvtest::ModelRead restored = qvtest::RestoreFromForm(qvtest::SaveInForm(&filter, qvtest::ModelForm::kNativeBinary),
                                                       qvtest::ModelForm::kNativeBinary);
  GCountedPtr copy(restored.object);
  EXPECT_FALSE(restored.failed);
  auto* read = dynamic_cast<GEmulateMarginsFilter*>(copy.Pointee());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetModeValue(), GEmulateMarginsFilter::kEmulate);
  EXPECT_EQ(read->GetEffectFlags(), 0x8000);
}

}  // namespace
