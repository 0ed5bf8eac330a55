// The PJL peripheral's data: the state sections it starts with, its media
// state and job name, and its stored body.
#include "pdl/GPJL.h"

#include <gtest/gtest.h>

#include <memory>

#include "model/GFeatureIds.h"
#include "model/GState.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "printpath/GPrinter.h"
#include "rw/RWFactory.h"
#include "support/shared/ModelRoundTrip.h"

namespace {

using qvtest::kAllModelForms;
using qvtest::ModelForm;
using qvtest::ModelFormName;

using GFeatureIds::kPageMedia;
using GFeatureIds::kPrinterCopies;

// Checks that a state holds exactly three child sections, each itself a GState, in the feature-id
// order 244, 256, 246. An ASSERT failing inside this helper returns only from the helper, so the
// calling test goes on.
void ExpectSections(GState* state) {
  ASSERT_NE(state, nullptr);
  ASSERT_EQ(state->Children().Count(), 3u);
  const int32_t ids[] = {244, 256, 246};
  for (size_t i = 0; i < 3; ++i) {
    GAttribute* section = state->ChildAt(i);
    ASSERT_NE(dynamic_cast<GState*>(section), nullptr);
    EXPECT_EQ(section->FeatureId(), ids[i]);
  }
}

// Creating by class id 769 through the factory must give a GPJL that derives from each listed id
// but not from 765. Both of its states start with the three sections, the progress flag is 1, and
// the job name and media state are empty.
TEST(GPJLTest, IsRegisteredAndStartsWithItsStateSections) {
  std::unique_ptr<RWCollectable> made(RWFactoryCreate(769));
  auto* pjl = dynamic_cast<GPJL*>(made.get());
  ASSERT_NE(pjl, nullptr);
  for (RWClassID id : {769, 770, 760, 753, 751}) EXPECT_TRUE(pjl->DerivesFrom(id)) << id;
  EXPECT_FALSE(pjl->DerivesFrom(765));
  ExpectSections(pjl->GetCurrentState());
  ExpectSections(pjl->GetDefaultState());
  EXPECT_EQ(pjl->GetProgressFlag(), 1);
  EXPECT_TRUE(pjl->GetJobName().IsEmpty());
  EXPECT_EQ(pjl->GetMediaState().Children().Count(), 0u);
  GPJL byId(&GFeatureIds::kPjlPeripheral);
  ExpectSections(byId.GetCurrentState());
}

// The defaults here hold only a job settings section that carries a copies value. The current
// state keeps that section first, child included, and appends the two missing sections after it,
// while the default state stays at one section.
TEST(GPJLTest, TheFullConstructorAddsOnlyMissingSectionsToTheCurrentState) {
  auto* defaults = new GState;
  auto* jobSettings = new GState(&GFeatureIds::kJobSettings);
  jobSettings->AddChild(new GValueAttribute(2, &kPrinterCopies));
  defaults->AddChild(jobSettings);
  GPJL pjl("PJL", defaults, nullptr, &GFeatureIds::kPjlPeripheral, 64, 4, 2);
  GState* current = pjl.GetCurrentState();
  ASSERT_EQ(current->Children().Count(), 3u);
  EXPECT_EQ(current->ChildAt(0)->FeatureId(), 246);  // the copied one, kept
  EXPECT_NE(current->ChildAt(0)->FindById(kPrinterCopies), nullptr);
  EXPECT_EQ(current->ChildAt(1)->FeatureId(), 244);
  EXPECT_EQ(current->ChildAt(2)->FeatureId(), 256);
  EXPECT_EQ(pjl.GetDefaultState()->Children().Count(), 1u);
}

// The copy constructor and Clone both hold the very same media attribute object, which is why
// pointers are compared here, not values.
TEST(GPJLTest, CopiesShareTheMediaAttributes) {
  GPJL pjl(&GFeatureIds::kPjlPeripheral);
  auto* media = new GValueAttribute(3, &kPageMedia);
  pjl.GetMediaState().AddChild(media);
  pjl.SetJobName("Report");
  GPJL copy(pjl);
  EXPECT_EQ(copy.GetMediaState().ChildAt(0), media);
  EXPECT_EQ(copy.GetJobName(), RWCString("Report"));
  std::unique_ptr<GPJL> clone(pjl.Clone());
  EXPECT_EQ(clone->GetMediaState().ChildAt(0), media);
}

TEST(GPJLTest, RoundTripsWithItsMediaStateAndJobName) {
  GPJL pjl("PJL", nullptr, nullptr, &GFeatureIds::kPjlPeripheral, 64, 4, 2);
  pjl.GetMediaState().AddChild(new GValueAttribute(3, &kPageMedia));
  pjl.GetMediaState().AddChild(new GStringAttribute("Letter", &kPageMedia));
  pjl.SetJobName("Quarterly report");
  // Needs the constructor to have added the job settings section even with null defaults;
  // otherwise FindById returns null and this line dereferences it.
  pjl.GetCurrentState()->FindById(GFeatureIds::kJobSettings)->AddChild(new GValueAttribute(2, &kPrinterCopies));
  qvtest::ExpectRoundTripsInAllForms(pjl);
  qvtest::ExpectStoredByteCountIsWritten(pjl);
  for (ModelForm form : kAllModelForms) {
    SCOPED_TRACE(ModelFormName(form));
    qvtest::ModelRead read = qvtest::RestoreFromForm(qvtest::SaveInForm(&pjl, form), form);
    // Owning the restored object here frees it even when the cast or a later assertion fails.
    std::unique_ptr<MPersistentObject> owned(read.object);
    auto* restored = dynamic_cast<GPJL*>(read.object);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetJobName(), RWCString("Quarterly report"));
    EXPECT_TRUE(restored->GetMediaState().Matches(&pjl.GetMediaState()));
    EXPECT_TRUE(restored->GetMediaState().IsEmbedded());
  }
}

// Every strict prefix of the saved bytes, the empty one included, must restore to null in both
// forms. Deleting the result frees any object that was wrongly returned, and does nothing when it
// is null.
TEST(GPJLTest, EveryTruncationFailsCleanly) {
  GPJL pjl(&GFeatureIds::kPjlPeripheral);
  pjl.GetMediaState().AddChild(new GValueAttribute(3, &kPageMedia));
  pjl.SetJobName("Report");
  for (ModelForm form : {ModelForm::kFile, ModelForm::kNativeBinary}) {
    SCOPED_TRACE(ModelFormName(form));
    const std::string bytes = qvtest::SaveInForm(&pjl, form);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      qvtest::ModelRead read = qvtest::RestoreFromForm(bytes.substr(0, cut), form);
      EXPECT_EQ(read.object, nullptr) << cut;
      delete read.object;
    }
  }
}

}  // namespace
