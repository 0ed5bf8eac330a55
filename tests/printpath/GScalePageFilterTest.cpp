// The scale filter: which jobs it takes part in, the transform each page
// start brings along, the transforms of the drawings it scales, and the
// scale it reports. The rendered pages are judged in the host's tests.
#include "printpath/filters/GScalePageFilter.h"

#include <gtest/gtest.h>

#include "model/GCommandComposite.h"
#include "model/GFeatureIds.h"
#include "model/GGraphicBundle.h"
#include "model/GState.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentIterator.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GNoCommand.h"
#include "printpath/GPageCommand.h"

namespace {

GState* JobWithScale(int percent) {
  const int32_t jobId = GFeatureIds::kJobSettings;
  auto* state = new GState(&jobId);
  const int32_t scaleId = GFeatureIds::kScaleChoice;
  state->AddChild(new GValueAttribute(static_cast<int16_t>(percent), &scaleId));
  return state;
}

// Resets the filter's state, then sends a document start that carries the job settings, so the
// filter takes up the scale before any page reaches it.
void StartJob(GScalePageFilter& filter, int percent) {
  filter.RebuildCurrentState();
  GCountedPtr start(new GDocumentStart(RWWString(u"doc"), RWCString(), RWWString(u"FILE:"), nullptr, JobWithScale(percent)));
  filter.Send(static_cast<GCommand*>(start.Pointee()));
}

// Checks the offset and both scale axes. A failed ASSERT_NE here returns only from this helper,
// and the calling test goes on.
void ExpectTransform(const GTransformAttribute* t, GShortPoint offset, float scale) {
  ASSERT_NE(t, nullptr);
  GShortPoint o;
  GRealPair s;
  t->GetOffset(o);
  t->GetScale(s);
  EXPECT_EQ(o, offset) << o.x << "," << o.y;
  EXPECT_FLOAT_EQ(s.x, scale);
  EXPECT_FLOAT_EQ(s.y, scale);
}

// At 100 percent the filter does not take part in the job and reports no effect flags.
TEST(GScalePageFilterTest, AHundredPercentLeavesTheJobAlone) {
  GScalePageFilter filter;
  StartJob(filter, 100);
  EXPECT_EQ(filter.IsActive(), 0);
  EXPECT_EQ(filter.GetEffectFlags(), 0);
}

// At 50 percent the filter is active. Each page start comes back inside a composite followed by a
// companion command, whose graphics-state settings carry a zero offset and a 0.5 scale.
TEST(GScalePageFilterTest, EachPageStartBringsTheScaleAndDrawingsAreScaledWithIt) {
  GScalePageFilter filter;
  StartJob(filter, 50);
  EXPECT_EQ(filter.IsActive(), 1);
  EXPECT_EQ(filter.GetEffectFlags(), 10);
  const int32_t pageId = GFeatureIds::kPageState;
  GCountedPtr pageStart(new GPageStart(new GState(&pageId)));
  GCountedPtr result = filter.Send(static_cast<GCommand*>(pageStart.Pointee()));
  auto* composite = dynamic_cast<GCommandComposite*>(result.Pointee());
  ASSERT_NE(composite, nullptr);
  // The caller must delete the iterator. Advance has to succeed before Current is read, and the
  // third Advance fails, which proves the composite holds exactly two commands.
  MPersistentIterator* it = composite->CreateIterator();
  ASSERT_TRUE(it->Advance());
  EXPECT_EQ(it->Current(), pageStart.Pointee());
  ASSERT_TRUE(it->Advance());
  auto* companion = dynamic_cast<GNullCommand*>(it->Current());
  EXPECT_FALSE(it->Advance());
  delete it;
  ASSERT_NE(companion, nullptr);
  ASSERT_NE(companion->GetSettings(), nullptr);
  EXPECT_EQ(companion->GetSettings()->FeatureId(), GFeatureIds::kGraphicsState);
  ExpectTransform(dynamic_cast<GTransformAttribute*>(companion->GetSettings()->FindByClass(GTransformAttributeClassId)),
                  GShortPoint{0, 0}, 0.5f);

  auto* bundle = new GGraphicBundle;
  bundle->AddChild(new GTransformAttribute(0, GShortPoint{100, 40}, GRealPair(1.0f, 1.0f)));
  auto* text = new GNullCommand;
  text->SetSettings(bundle);
  // The counted pointer keeps the drawing alive across Send. The filter rewrites the transform in
  // the drawing's own bundle, so the result is read back from text.
  GCountedPtr held(text);
  filter.Send(text);
  // Both the offset and the scale are scaled: {100, 40} at 1.0 becomes {50, 20} at 0.5.
  ExpectTransform(dynamic_cast<GTransformAttribute*>(text->GetSettings()->FindByClass(GTransformAttributeClassId)),
                  GShortPoint{50, 20}, 0.5f);
}

// GetScale turns a job of 50 percent into (0.5, 0.5). When the code already says kScaleGiven, it
// returns (0, 0). With no job it returns (1, 1).
TEST(GScalePageFilterTest, TheScaleIsTheJobsUnlessAnEarlierStageGaveIt) {
  GScalePageFilter filter;
  GCountedPtr job(JobWithScale(50));
  int32_t code = 0;
  EXPECT_EQ(filter.GetScale(static_cast<GState*>(job.Pointee()), nullptr, 1, &code), GRealPair(0.5f, 0.5f));
  code = GGeometryFilter::kScaleGiven;
  EXPECT_EQ(filter.GetScale(static_cast<GState*>(job.Pointee()), nullptr, 1, &code), GRealPair(0.0f, 0.0f));
  code = 0;
  EXPECT_EQ(filter.GetScale(nullptr, nullptr, 1, &code), GRealPair(1.0f, 1.0f));
}

}  // namespace
