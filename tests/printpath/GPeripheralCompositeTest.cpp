// The peripheral composite: its own parts, its children and the observer
// links to them, and its stored body (with the peripheral's) in every form.
#include "printpath/GPeripheralComposite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/GConfiguration.h"
#include "model/GCountedPtr.h"
#include "model/GFeatureIds.h"
#include "model/GState.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "printpath/PrintPathClasses.h"
#include "rw/RWFactory.h"
#include "rw/RWReadTable.h"
#include "support/shared/ModelRoundTrip.h"

namespace {

using qvtest::kAllModelForms;
using qvtest::ModelForm;
using qvtest::ModelFormName;
using qvtest::RestoreFromForm;
using qvtest::SaveInForm;

// Feature ids for the composite and its two kinds of children; FindById, RemoveChildById and
// ReplaceChildById look children up by these, and MakePopulated gives its grandchild kChildA
// again, one level below the child with the same id.
const int32_t kStage = 700;
const int32_t kChildA = 701;
const int32_t kChildB = 702;
using GFeatureIds::kPrinterCopies;
using GFeatureIds::kProductModelNumber;
using GFeatureIds::kJobSettings;

// A composite whose every stored part differs from the defaults.
std::unique_ptr<GPeripheralComposite> MakePopulated() {
  // The defaults state and configuration are handed to the constructor as raw pointers and never
  // deleted here, so their lifetime rests with the composite.
  auto defaults = new GState;
  defaults->AddChild(new GValueAttribute(3, &kPrinterCopies));
  auto* configuration = new GConfiguration(198);
  configuration->AddChild(new GStringAttribute("Model 7", &kProductModelNumber));
  // The arguments after the feature id follow the order AddOnComposite uses: list id 0, add-on
  // kind 4 and mode 1; the restore test reads the kind back as 4.
  auto composite = std::make_unique<GPeripheralComposite>("Stage", defaults, configuration, &kStage, 0, 4, 1);
  // Both the state GetCurrentState reports and the own current and default states get a child, so
  // none of the stored states is left at its defaults.
  composite->GetCurrentState()->AddChild(new GState(&kJobSettings));
  composite->GetOwnCurrentState()->AddChild(new GValueAttribute(5, &kPrinterCopies));
  composite->GetOwnDefaultState()->AddChild(new GStringAttribute("own", &kProductModelNumber));
  // The second child is named and holds a grandchild, so copies and round trips must cover nesting
  // and a non-default name as well as a bare child.
  composite->AddChild(new GPeripheralComposite(&kChildA));
  auto* child = new GPeripheralComposite(&kChildB);
  child->SetName("second");
  child->AddChild(new GPeripheralComposite(&kChildA));  // a grandchild
  composite->AddChild(child);
  return composite;
}

TEST(GPeripheralCompositeTest, IsRegisteredAndKnowsItsKinds) {
  // RWFactoryCreate builds the object from its class id alone, so this passes only if the class is
  // registered under 770; the ASSERT stops the test before a null is used.
  std::unique_ptr<RWCollectable> made(RWFactoryCreate(770));
  auto* composite = dynamic_cast<GPeripheralComposite*>(made.get());
  ASSERT_NE(composite, nullptr);
  EXPECT_EQ(composite->ClassId(), 770);
  // The four ids are the classes the composite derives from; the check against 761 shows
  // DerivesFrom does not answer true for every id.
  for (RWClassID id : {770, 760, 753, 751}) EXPECT_TRUE(composite->DerivesFrom(id)) << id;
  EXPECT_FALSE(composite->DerivesFrom(761));
  EXPECT_EQ(composite->FeatureId(), 0);
  // A default-made composite already has both own states and a configuration, so none of these
  // getters needs setup before it is non-null.
  ASSERT_NE(composite->GetOwnCurrentState(), nullptr);
  EXPECT_EQ(composite->GetOwnCurrentState()->FeatureId(), 243);
  EXPECT_EQ(composite->GetOwnDefaultState()->FeatureId(), 243);
  ASSERT_NE(composite->GetOwnConfiguration(), nullptr);
  EXPECT_EQ(composite->GetOwnConfiguration()->ClassId(), GStateClassId);
  EXPECT_EQ(composite->GetOwnConfiguration()->FeatureId(), 198);
  EXPECT_EQ(composite->GetEntryCount(), 0);
}

TEST(GPeripheralCompositeTest, ChildrenAreObservedWhileTheCompositeHoldsThem) {
  GPeripheralComposite composite(&kStage);
  auto* a = new GPeripheralComposite(&kChildA);
  auto* b = new GPeripheralComposite(&kChildB);
  // AddChild appends and PrependChild puts the child in front, so b ends up at index 0 and a at
  // index 1; adding also makes the composite an observer of the child.
  composite.AddChild(a);
  composite.PrependChild(b);
  ASSERT_EQ(composite.ChildCount(), 2u);
  EXPECT_EQ(composite.ChildAt(0), b);
  EXPECT_EQ(composite.ChildAt(1), a);
  EXPECT_EQ(a->ObserverAt(0), &composite);
  EXPECT_EQ(composite.FindById(kChildA), a);

  // A removed child is handed back and no longer observed.
  std::unique_ptr<MPersistentObject> removed(composite.RemoveChildById(kChildA));
  EXPECT_EQ(removed.get(), a);
  EXPECT_EQ(a->ObserverCount(), 0u);
  EXPECT_EQ(composite.ChildCount(), 1u);

  // A child held elsewhere too outlives the composite without a link back.
  GCountedPtr keep(b);
  {
    GPeripheralComposite other(&kStage);
    // The second holder adds its own observer link, giving b two; leaving the block removes only
    // that link, and b stays alive because composite and keep still hold it.
    other.AddChild(b);
    EXPECT_EQ(b->ObserverCount(), 2u);
  }
  EXPECT_EQ(b->ObserverCount(), 1u);
  // RemoveAllChildren drops the last observer link; keep still holds b, so it is not freed before
  // the test ends.
  composite.RemoveAllChildren();
  EXPECT_EQ(b->ObserverCount(), 0u);
  EXPECT_EQ(composite.ChildCount(), 0u);
}

TEST(GPeripheralCompositeTest, OnlyPeripheralsBecomeChildren) {
  GPeripheralComposite composite(&kStage);
  // Handed over and refused: destroyed (the sanitizer sees a leak otherwise).
  composite.AddChild(new GValueAttribute(1, &kPrinterCopies));
  // Held by a handle: left with its holder.
  GCountedPtr held(new GValueAttribute(2, &kPrinterCopies));
  // The refused attribute is held by its handle, so the composite must leave it alone rather than
  // free it.
  composite.AddChild(held.Pointee());
  EXPECT_EQ(composite.ChildCount(), 0u);
  // A composite never holds itself.
  composite.AddChild(&composite);
  EXPECT_EQ(composite.ChildCount(), 0u);
  EXPECT_EQ(composite.ObserverCount(), 0u);
}

TEST(GPeripheralCompositeTest, AReplacedChildIsNoLongerObservedAndItsReplacementIs) {
  GPeripheralComposite composite(&kStage);
  auto* old = new GPeripheralComposite(&kChildA);
  GCountedPtr keep(old);
  composite.AddChild(old);
  GPeripheralComposite with(&kChildB);
  // ReplaceChildById returns how many children it replaced, here 1; the old child loses its
  // observer link but stays alive through keep.
  ASSERT_EQ(composite.ReplaceChildById(kChildA, &with), 1);
  EXPECT_EQ(old->ObserverCount(), 0u);
  GPeripheral* replacement = composite.ChildAt(0);
  ASSERT_NE(replacement, nullptr);
  // The stored replacement is a new object built from with, not with itself, so the stack object
  // is never held or observed by the composite.
  EXPECT_NE(replacement, &with);
  EXPECT_EQ(replacement->FeatureId(), kChildB);
  ASSERT_EQ(replacement->ObserverCount(), 1u);
  EXPECT_EQ(replacement->ObserverAt(0), &composite);
  EXPECT_EQ(with.ObserverCount(), 0u);
  GValueAttribute notAPeripheral(1, &kPrinterCopies);
  // A non-peripheral replacement returns 0 and leaves the existing child in place.
  EXPECT_EQ(composite.ReplaceChildById(kChildB, &notAPeripheral), 0);
  EXPECT_EQ(composite.ChildAt(0), replacement);
}

TEST(GPeripheralCompositeTest, CopiesShareTheChildrenAndDeepCopiesDoNot) {
  std::unique_ptr<GPeripheralComposite> original = MakePopulated();
  {
    // The copy constructor shares the children and own states with the original, so the first
    // child gains a second observer, the copy, which is removed again when the copy leaves the
    // block.
    GPeripheralComposite copy(*original);
    EXPECT_EQ(copy.ChildAt(0), original->ChildAt(0));
    EXPECT_EQ(copy.GetOwnCurrentState(), original->GetOwnCurrentState());
    EXPECT_EQ(original->ChildAt(0)->ObserverCount(), 2u);
    EXPECT_TRUE(copy.Matches(original.get()));
  }
  EXPECT_EQ(original->ChildAt(0)->ObserverCount(), 1u);

  // DeepCopy builds new children and states instead of sharing them, and links each new child to
  // the copy as its single observer.
  std::unique_ptr<MPersistentObject> deep(original->DeepCopy());
  auto* copy = dynamic_cast<GPeripheralComposite*>(deep.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->Matches(original.get()));
  ASSERT_EQ(copy->ChildCount(), 2u);
  EXPECT_NE(copy->ChildAt(0), original->ChildAt(0));
  EXPECT_NE(copy->GetOwnCurrentState(), original->GetOwnCurrentState());
  ASSERT_EQ(copy->ChildAt(1)->ObserverCount(), 1u);
  EXPECT_EQ(copy->ChildAt(1)->ObserverAt(0), copy);

  // Renaming the second child of the original breaks Matches, so the comparison reaches the
  // children's names and not just the top-level parts.
  original->ChildAt(1)->SetName("changed");
  EXPECT_FALSE(copy->Matches(original.get()));
}

TEST(GPeripheralCompositeTest, RoundTripsInEveryFormWithItsStoredSize) {
  std::unique_ptr<GPeripheralComposite> original = MakePopulated();
  // Both the populated composite and a fresh one must round-trip, and the byte count written in
  // the stored body must equal the size actually written.
  qvtest::ExpectRoundTripsInAllForms(*original);
  qvtest::ExpectStoredByteCountIsWritten(*original);
  // A fresh one too (nothing but defaults).
  GPeripheralComposite fresh;
  qvtest::ExpectRoundTripsInAllForms(fresh);
  qvtest::ExpectStoredByteCountIsWritten(fresh);
}

TEST(GPeripheralCompositeTest, RestoredChildrenObserveTheirRestoredParent) {
  std::unique_ptr<GPeripheralComposite> original = MakePopulated();
  for (ModelForm form : kAllModelForms) {
    SCOPED_TRACE(ModelFormName(form));
    // Each form is saved and read back; the test owns read.object and frees it through owned.
    qvtest::ModelRead read = RestoreFromForm(SaveInForm(original.get(), form), form);
    std::unique_ptr<MPersistentObject> owned(read.object);
    auto* composite = dynamic_cast<GPeripheralComposite*>(read.object);
    ASSERT_NE(composite, nullptr);
    ASSERT_EQ(composite->ChildCount(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      GPeripheral* child = composite->ChildAt(i);
      // Restoring must link each child to the restored parent as its only observer, and the
      // grandchild to the restored second child.
      ASSERT_EQ(child->ObserverCount(), 1u);
      EXPECT_EQ(child->ObserverAt(0), composite);
    }
    auto* second = dynamic_cast<GPeripheralComposite*>(composite->ChildAt(1));
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->ChildCount(), 1u);
    EXPECT_EQ(second->ChildAt(0)->ObserverAt(0), second);
    EXPECT_EQ(composite->Name(), RWCString("Stage"));
    EXPECT_EQ(composite->GetAddOnKind(), 4);
    EXPECT_EQ(composite->GetMode(), 0);
  }
}

TEST(GPeripheralCompositeTest, StatesSharedInMemoryAreRestoredShared) {
  GPeripheralComposite composite(&kStage);
  auto* child = new GPeripheralComposite(&kChildA);
  composite.AddChild(child);
  auto* shared = new GState;
  shared->AddChild(new GValueAttribute(2, &kPrinterCopies));
  // The same state object is set on parent and child, so the stored form must write it once and
  // reference it again; after restore the two pointers must be equal, not two equal copies.
  composite.SetCurrentState(shared);
  child->SetCurrentState(shared);
  qvtest::ExpectStoredByteCountIsWritten(composite);
  for (ModelForm form : kAllModelForms) {
    SCOPED_TRACE(ModelFormName(form));
    qvtest::ModelRead read = RestoreFromForm(SaveInForm(&composite, form), form);
    std::unique_ptr<MPersistentObject> owned(read.object);
    auto* restored = dynamic_cast<GPeripheralComposite*>(read.object);
    ASSERT_NE(restored, nullptr);
    ASSERT_EQ(restored->ChildCount(), 1u);
    EXPECT_EQ(restored->ChildAt(0)->GetCurrentState(), restored->GetCurrentState());
    EXPECT_EQ(restored->GetOwnCurrentState(), restored->GetCurrentState());
  }
}

// ---- Damaged input ----

TEST(GPeripheralCompositeTest, EveryTruncationFailsCleanly) {
  // Every shorter prefix of a saved form must give a null object; the delete only matters if a
  // read wrongly returns one, which would otherwise show up as a leak.
  std::unique_ptr<GPeripheralComposite> original = MakePopulated();
  for (ModelForm form : kAllModelForms) {
    SCOPED_TRACE(ModelFormName(form));
    const std::string bytes = SaveInForm(original.get(), form);
    // Every cut of the binary forms; the text form in steps.
    const size_t step = form == ModelForm::kPortableText ? 7 : 1;
    for (size_t cut = 0; cut < bytes.size(); cut += step) {
      qvtest::ModelRead read = RestoreFromForm(bytes.substr(0, cut), form);
      EXPECT_EQ(read.object, nullptr) << cut;
      delete read.object;
    }
  }
}

TEST(GPeripheralCompositeTest, AnObserverThatIsNotTheHoldingCompositeFailsTheRestore) {
  GPeripheralComposite composite(&kStage);
  auto* child = new GPeripheralComposite(&kChildA);
  composite.AddChild(child);
  // A link to a peripheral that does not hold the child: in the stored form
  // that peripheral is written inside the child's observer list.
  GPeripheralComposite stranger(&kChildB);
  // The stranger does not hold the child, so on reading, an observer that is not the composite
  // being read must make the whole restore fail.
  child->AddObserver(&stranger);
  for (ModelForm form : kAllModelForms) {
    SCOPED_TRACE(ModelFormName(form));
    qvtest::ModelRead read = RestoreFromForm(SaveInForm(&composite, form), form);
    EXPECT_TRUE(read.failed);
    EXPECT_EQ(read.object, nullptr);
    delete read.object;
  }
  // The link is removed before the second loop, so the child saved alone carries only its link to
  // the parent.
  child->RemoveObserver(&stranger);
  // A child stored on its own names its parent, which it is not read under.
  for (ModelForm form : kAllModelForms) {
    SCOPED_TRACE(ModelFormName(form));
    // Saved on its own, the child names a parent that is not being read around it, so the restore
    // must fail as well.
    qvtest::ModelRead read = RestoreFromForm(SaveInForm(child, form), form);
    EXPECT_TRUE(read.failed);
    EXPECT_EQ(read.object, nullptr);
    delete read.object;
  }
}

TEST(GPeripheralCompositeTest, AStoredChildThatIsNoPeripheralFailsTheRestore) {
  GPeripheralComposite composite(&kStage);
  // Past the composite's own operations, straight into its list.
  composite.AsComposite()->AddChild(new GValueAttribute(1, &kPrinterCopies));
  for (ModelForm form : kAllModelForms) {
    SCOPED_TRACE(ModelFormName(form));
    qvtest::ModelRead read = RestoreFromForm(SaveInForm(&composite, form), form);
    EXPECT_TRUE(read.failed);
    EXPECT_EQ(read.object, nullptr);
    delete read.object;
  }
}

TEST(GPeripheralCompositeTest, AnObserverListTagOtherThanTheListTagFailsTheRestore) {
  GPeripheralComposite composite(&kStage);
  std::string bytes = SaveInForm(&composite, ModelForm::kFile);
  // Marker, class tag, the object and attribute bodies, the version, then
  // the default state, current state and configuration as new objects.
  const size_t tagAt = 4 + 2 + 12 + 8 + 4 + (2 + composite.GetDefaultState()->MembersStoreSize()) +
                       (2 + composite.GetCurrentState()->MembersStoreSize()) +
                       (2 + composite.GetConfiguration()->MembersStoreSize());
  ASSERT_LT(tagAt, bytes.size());
  ASSERT_EQ(bytes[tagAt], ':');
  {
    // The unchanged bytes must restore, so each failure below comes from the single changed byte
    // alone.
    qvtest::ModelRead read = RestoreFromForm(bytes, ModelForm::kFile);
    EXPECT_FALSE(read.failed);
    delete read.object;
  }
  for (char tag : {'@', '\0', 'x'}) {
    SCOPED_TRACE(tag);
    bytes[tagAt] = tag;
    qvtest::ModelRead read = RestoreFromForm(bytes, ModelForm::kFile);
    EXPECT_TRUE(read.failed);
    EXPECT_EQ(read.object, nullptr);
    delete read.object;
  }
}

}  // namespace
