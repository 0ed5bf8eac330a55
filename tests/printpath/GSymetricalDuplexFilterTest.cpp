// The symmetrical duplex filter: the transform that equalises a page's
// margins, which jobs it takes part in, and the sides it counts.
#include "printpath/filters/GSymetricalDuplexFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

#include "model/GCommandComposite.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GState.h"
#include "model/GValueAttribute.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GPageCommand.h"
#include "support/shared/PrinterInstanceTestSupport.h"

namespace {

// Builds the medium the filter must equalise. Its left margin is the origin's 150, and its right
// margin is 5100 − 150 − 4700 = 250, so the two sides differ by 100 pixels.
GMedia Uneven() {
  // Margins of 150 on the left and 250 on the right of a 5100-pixel sheet.
  const GShortPoint size{5100, 6600}, extent{4700, 6360}, origin{150, 120};
  GMedia medium("Letter", &size, &extent, &origin, 0, 1, 600, 600, nullptr);
  medium.SetFeatureId(GFeatureIds::kPageMedia);
  return medium;
}

// Returns a new state with the given id and one value attribute per (id, value) pair. The caller
// owns the state, and the attributes are owned through it.
GState* State(int32_t id, std::initializer_list<std::pair<int32_t, int16_t>> values) {
  auto* state = new GState(&id);
  for (const auto& [key, value] : values) state->AddChild(new GValueAttribute(value, &key));
  return state;
}

TEST(GSymetricalDuplexFilterTest, UnevenMarginsAreEqualisedByShrinkingAndCentring) {
  // The margins differ by 100, so the content width 4700 is scaled by 1 − 100/4700 ≈ 0.97872 to
  // 4600. That leaves 500 pixels of sheet to share, 250 on each side.
  const float s = 1.0f - 100.0f / 4700.0f;
  const GTransformAttribute t = GSymetricalDuplexFilter::EqualisingTransform(Uneven());
  GRealPair scale;
  GShortPoint offset;
  t.GetScale(scale);
  t.GetOffset(offset);
  EXPECT_FLOAT_EQ(scale.x, s);
  EXPECT_FLOAT_EQ(scale.y, s);
  // The offset centres the scaled content and then takes off the scaled origin. With the numbers
  // above this is int(500 · 0.5) − int(146.8) = 250 − 146 = 104, which puts the left edge at about
  // 250.8 and the right at about 249.2.
  EXPECT_EQ(offset.x, static_cast<int>((5100 - 4700 * s) * 0.5f) - static_cast<int>(150 * s));
  // The equalised page's left and right margins are the same.
  const double left = offset.x + 150 * s, right = 5100 - (left + 4700 * s);
  EXPECT_NEAR(left, right, 2.0);  // truncated to whole pixels
}

// A print-side instance whose printer has a duplex unit.
GConfiguration* WithDuplexUnit() {
  auto* configuration = new GConfiguration(GFeatureIds::kPeripheralConfiguration);
  const int32_t unitId = GFeatureIds::kDiscoveredDuplexUnit;
  // A value of 1 under the discovered-duplex-unit id is what marks the printer as having the unit.
  configuration->AddChild(new GValueAttribute(1, &unitId));
  return configuration;
}

// instance_ is declared before filter_, so the printer instance exists before the filter and
// outlives it.
class SymetricalDuplexJobTest : public ::testing::Test {
 protected:
  GCountedPtr Send(GCommand* command) {
    // The local counted pointer holds the command while the filter runs and releases it on return.
    // What comes back is the filter's own counted result, which may be another command.
    GCountedPtr held(command);
    return filter_.Send(command);
  }
  void Start(std::initializer_list<std::pair<int32_t, int16_t>> job) {
    // Called before every document start, so a second Start in one test begins the filter again
    // instead of continuing the first job.
    filter_.RebuildCurrentState();
    Send(new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), &instance_,
                            State(GFeatureIds::kJobSettings, job)));
  }
  GCountedPtr Page(int16_t duplex) {
    GState* settings = State(GFeatureIds::kPageState, {{GFeatureIds::kDuplex, duplex}});
    // Each page carries the uneven medium, so a duplex page has margins that need equalising.
    settings->AddChild(new GMedia(Uneven()));
    return Send(new GPageStart(settings));
  }
  qvtest::PrinterConfiguredInstance instance_{WithDuplexUnit()};
  GSymetricalDuplexFilter filter_;
};

TEST_F(SymetricalDuplexJobTest, DuplexPagesCarryTheEqualisingTransformAndTheSidesAlternate) {
  // Duplex 2 with the auto-scaling setting at 0 is the combination that makes the filter take part
  // and report effect flags 10.
  Start({{GFeatureIds::kDuplex, 2}, {GFeatureIds::kQVAutoDuplexScaling, 0}});
  ASSERT_EQ(filter_.IsActive(), 1);
  EXPECT_EQ(filter_.GetEffectFlags(), 10);
  GCountedPtr first = Page(2);
  // A duplex page comes back as a composite, not as the bare page start, because it carries the
  // equalising transform with it.
  EXPECT_EQ(first.Pointee()->ClassId(), GCommandCompositeClassId);
  // The side flips on every duplex page: after the first it reports the back, and after the second
  // the front.
  EXPECT_EQ(filter_.IsBackSide(), 1);
  Page(2);
  EXPECT_EQ(filter_.IsBackSide(), 0);
  Page(2);
  // A simplex page goes back to the front.
  GCountedPtr simplex = Page(0);
  // The simplex page is returned as the page start itself, with no composite around it.
  EXPECT_EQ(simplex.Pointee()->ClassId(), GPageStartClassId);
  EXPECT_EQ(filter_.IsBackSide(), 0);
}

TEST_F(SymetricalDuplexJobTest, ThePrintersOwnScalingOrNoSettingLeavesThePagesAlone) {
  // With auto-scaling at 1 the filter still takes part, but it has no effects and its scale for a
  // duplex page is 1 × 1.
  Start({{GFeatureIds::kDuplex, 2}, {GFeatureIds::kQVAutoDuplexScaling, 1}});
  EXPECT_EQ(filter_.IsActive(), 1);
  EXPECT_EQ(filter_.GetEffectFlags(), 0);
  GCountedPtr settings(State(GFeatureIds::kPageState, {{GFeatureIds::kDuplex, 2}}));
  int32_t code = 0;
  EXPECT_EQ(filter_.GetScale(nullptr, static_cast<GState*>(settings.Pointee()), 1, &code), GRealPair(1.0f, 1.0f));
  // When the auto-scaling setting is absent, the filter stays out of the document.
  Start({{GFeatureIds::kDuplex, 2}});
  EXPECT_EQ(filter_.IsActive(), 0);
}

}  // namespace
