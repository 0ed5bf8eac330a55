// The fit-to-size filter's placement of a page on the target paper:
// centred without scaling, or scaled to the target's printable area; the
// filter staying out of jobs that print on their own paper. The rendered
// pages are judged in the host's tests.
#include "printpath/filters/GFitToSizeFilter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GState.h"
#include "model/GValueAttribute.h"
#include "model/GGraphicBundle.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GJobContext.h"
#include "printpath/GNoCommand.h"
#include "printpath/GPageCommand.h"

namespace {

GMedia Medium(int16_t w, int16_t h, int16_t ew, int16_t eh, int16_t ox, int16_t oy) {
  const GShortPoint size{w, h}, extent{ew, eh}, origin{ox, oy};
  return GMedia("", &size, &extent, &origin, 0, 0, 600, 600, nullptr);
}

// The job's settings of a document fitted onto `target`: fit asked, the
// scale choice given.
GState* FitSettings(int scaleChoice, const GMedia& target) {
  const int32_t jobId = GFeatureIds::kJobSettings, fitId = GFeatureIds::kFitToOtherSizeChoice,
                choiceId = GFeatureIds::kScalePageChoice;
  auto* settings = new GState(&jobId);
  settings->AddChild(new GValueAttribute(1, &fitId));
  settings->AddChild(new GValueAttribute(scaleChoice, &choiceId));
  auto* medium = new GMedia(target);
  medium->SetFeatureId(GFeatureIds::kTargetMedia);
  settings->AddChild(medium);
  return settings;
}

void ExpectPlacement(const GTransformAttribute& t, GShortPoint offset, float scale) {
  GShortPoint o;
  GRealPair s;
  t.GetOffset(o);
  t.GetScale(s);
  EXPECT_EQ(o, offset) << o.x << "," << o.y;
  EXPECT_FLOAT_EQ(s.x, scale);
  EXPECT_FLOAT_EQ(s.y, scale);
}

TEST(GFitToSizeFilterTest, APageIsCentredOnTheTargetWithoutScaling) {
  const GMedia target = Medium(5100, 6600, 4860, 6360, 120, 120);
  const GMedia page = Medium(4800, 6000, 4560, 5760, 120, 120);
  ExpectPlacement(GFitToSizeFilter::ComputeFitTransform(target, page, 0), GShortPoint{150, 300}, 1.0f);
}

TEST(GFitToSizeFilterTest, ALongerPageIsScaledToTheTargetsHeightAndCentredAcross) {
  const GMedia letter = Medium(5100, 6600, 4800, 6200, 150, 200);
  const GMedia legal = Medium(5100, 8400, 4800, 8200, 150, 100);
  const float s = 6200.0f / 8200.0f;
  const int x = std::min((5100 - static_cast<int>(5100 * s)) >> 1, 4800 - static_cast<int>(4800 * s)) -
                static_cast<int>(150 * s) + 150;
  const int y = 200 - static_cast<int>(100 * s);
  ExpectPlacement(GFitToSizeFilter::ComputeFitTransform(letter, legal, 1),
                  GShortPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}, s);
}

TEST(GFitToSizeFilterTest, AJobWithoutATargetIsLeftAlone) {
  GFitToSizeFilter filter;
  filter.RebuildCurrentState();
  const int32_t jobId = GFeatureIds::kJobSettings, fitId = GFeatureIds::kFitToOtherSizeChoice;
  auto* settings = new GState(&jobId);
  settings->AddChild(new GValueAttribute(1, &fitId));  // fit asked, but no target medium
  GCountedPtr start(new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), nullptr, settings));
  filter.Send(static_cast<GCommand*>(start.Pointee()));
  EXPECT_EQ(filter.IsActive(), 0);
  EXPECT_EQ(filter.GetEffectFlags(), 0);
  int32_t code = GGeometryFilter::kScaleGiven;
  EXPECT_EQ(filter.GetScale(settings, nullptr, 1, &code), GRealPair(0.0f, 0.0f));
}

// Letter, Legal, Letter fitted onto Letter: only the Legal page is scaled;
// the Letter page after it is printed as it is, its drawing too, and it
// names its own placement so that the Legal page's does not stay in force
// further down.
TEST(GFitToSizeFilterTest, APageAlreadyOnTheTargetIsPrintedAsItIsAfterOneThatWasFitted) {
  const GMedia letter = Medium(5100, 6600, 4800, 6200, 150, 200);
  const GMedia legal = Medium(5100, 8400, 4800, 8200, 150, 100);
  GFitToSizeFilter filter;
  filter.RebuildCurrentState();
  GState* settings = FitSettings(1, letter);
  GCountedPtr start(new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), nullptr, settings));
  filter.Send(static_cast<GCommand*>(start.Pointee()));
  ASSERT_EQ(filter.IsActive(), 1);
  struct Page {
    const GMedia* medium;
    float scale;  // of the page and of its drawing
  } pages[] = {{&letter, 1.0f}, {&legal, 6200.0f / 8200.0f}, {&letter, 1.0f}};
  for (const Page& p : pages) {
    SCOPED_TRACE(p.medium == &legal ? "legal" : "letter");
    const int32_t pageId = GFeatureIds::kPageState, orientationId = GFeatureIds::kOrientation;
    auto* page = new GState(&pageId);
    auto* medium = new GMedia(*p.medium);
    medium->SetFeatureId(GFeatureIds::kPageMedia);
    page->AddChild(medium);
    page->AddChild(new GValueAttribute(0, &orientationId));
    GCountedPtr pageStart(new GPageStart(page));
    filter.Send(static_cast<GCommand*>(pageStart.Pointee()));
    auto* placed = dynamic_cast<GTransformAttribute*>(page->FindByClass(GTransformAttributeClassId));
    ASSERT_NE(placed, nullptr) << "every page of a fitted document names its placement";
    GRealPair scale;
    placed->GetScale(scale);
    EXPECT_FLOAT_EQ(scale.x, p.scale);
    if (p.scale == 1.0f) {
      GShortPoint offset;
      placed->GetOffset(offset);
      EXPECT_EQ(offset, *p.medium->GetImageableOrigin()) << "at its own imageable origin";
    }
    // A drawing of the page with a placement of its own.
    auto* bundle = new GGraphicBundle;
    bundle->AddChild(new GTransformAttribute(0, GShortPoint{100, 40}, GRealPair(1.0f, 1.0f)));
    auto* drawing = new GNullCommand;
    drawing->SetSettings(bundle);
    GCountedPtr held(drawing);
    filter.Send(drawing);
    auto* own = dynamic_cast<GTransformAttribute*>(drawing->GetSettings()->FindByClass(GTransformAttributeClassId));
    ASSERT_NE(own, nullptr);
    own->GetScale(scale);
    EXPECT_FLOAT_EQ(scale.x, p.scale);
    GCountedPtr end(new GPageEnd);
    filter.Send(static_cast<GCommand*>(end.Pointee()));
  }
}

// A print side that knows every paper at every orientation, with margins
// that differ on opposite sides: turned half a turn, the imageable origin
// is the far margins.
class EveryTurnContext : public GJobContext {
 public:
  GGrayFunction GetGrayConversion() const override { return nullptr; }
  GFontDatabase* GetFontDatabase() const override { return nullptr; }
  int UsesAdaptiveCompression(int) const override { return 0; }
  int GetTextAsBlack() const override { return 0; }
  int GetPostScriptNupOrBooklet() const override { return 0; }
  void OrientMedium(GMedia* medium, int32_t orientation) override {
    const int turn = ((orientation - medium->GetOrientation()) % 360 + 360) % 360;
    if (turn == 0) return;
    GShortPoint size = *medium->GetSize(), extent = *medium->GetImageableExtent();
    GShortPoint origin = *medium->GetImageableOrigin();
    GShortPoint far;
    medium->GetOppositeMargins(&far);
    if (turn == 180) {
      origin = far;
    } else {
      std::swap(size.x, size.y);
      std::swap(extent.x, extent.y);
      origin = turn == 90 ? GShortPoint{far.y, origin.x} : GShortPoint{origin.y, far.x};
    }
    const int32_t id = medium->FeatureId();
    *medium = GMedia(medium->GetPaperName().Data(), &size, &extent, &origin, orientation, medium->GetPaperId(),
                     medium->GetXResolution(), medium->GetYResolution(), &id);
  }
  uint32_t CreateWatermarkFace(const GWatermarkDescription&, GShortPoint) override { return 0; }
  void ReleaseWatermarkFace(uint32_t*) override {}
  GCommand* CreateWatermarkCommand(RWWString, uint32_t, GShortPoint, const GWatermarkColour&, GMedia*,
                                   int32_t) override {
    return nullptr;
  }
};

// Pages of a landscape job on the target's paper (A4), one of them turned
// half a turn beyond its medium as letterhead in duplex turns it: each is
// on the target, so printed as it is, on its own medium at its own
// imageable origin. The upright page turned half a turn was laid on the
// target turned to 180 degrees and "fitted" from the far margins, moved
// by their difference.
TEST(GFitToSizeFilterTest, APageTurnedHalfATurnOnTheTargetsPaperIsPrintedAsItIs) {
  EveryTurnContext context;
  const GMedia upright = Medium(4960, 7016, 4720, 6736, 100, 120);  // far margins 140 and 160
  GMedia across = upright;
  context.OrientMedium(&across, 90);
  GFitToSizeFilter filter;
  filter.RebuildCurrentState();
  GState* settings = FitSettings(0, across);
  GCountedPtr start(
      new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), nullptr, &context, settings));
  filter.Send(static_cast<GCommand*>(start.Pointee()));
  ASSERT_EQ(filter.IsActive(), 1);
  struct Page {
    const GMedia* medium;
    int16_t degrees;
  } pages[] = {{&across, 90}, {&across, 270}, {&upright, 0}, {&upright, 180}};
  for (const Page& p : pages) {
    SCOPED_TRACE(p.degrees);
    const int32_t pageId = GFeatureIds::kPageState, orientationId = GFeatureIds::kOrientation;
    auto* page = new GState(&pageId);
    auto* medium = new GMedia(*p.medium);
    medium->SetFeatureId(GFeatureIds::kPageMedia);
    page->AddChild(medium);
    page->AddChild(new GValueAttribute(p.degrees, &orientationId));
    GCountedPtr pageStart(new GPageStart(page));
    int32_t code = 0;
    EXPECT_EQ(filter.GetScale(settings, page, 1, &code), GRealPair(1.0f, 1.0f));
    filter.Send(static_cast<GCommand*>(pageStart.Pointee()));
    auto* kept = dynamic_cast<GMedia*>(page->FindById(GFeatureIds::kPageMedia));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetOrientation(), p.medium->GetOrientation()) << "the page keeps its own medium";
    auto* placed = dynamic_cast<GTransformAttribute*>(page->FindByClass(GTransformAttributeClassId));
    ASSERT_NE(placed, nullptr);
    ExpectPlacement(*placed, *p.medium->GetImageableOrigin(), 1.0f);
    GCountedPtr end(new GPageEnd);
    filter.Send(static_cast<GCommand*>(end.Pointee()));
  }
}

}  // namespace
