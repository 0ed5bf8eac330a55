/*
 * Tests the command composite and the pass-through command. The composite keeps only command
 * members and refuses nulls, non-commands and any member that would close a cycle. It shares
 * members with its clones, sets its modified flag only on real changes, and round-trips through
 * every stored form, keeping shared members shared. CountingCommand counts live instances, so the
 * tests can see when shared members are destroyed, and counts PinResources calls. Kinds lists
 * header kinds in iteration order for checking member order. The pass-through command borrows its
 * caller's bytes until MakeDataOwned copies them.
 */
#include "model/GCommandComposite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <memory>

#include "model/GDownloadHeaderCommand.h"
#include "model/GPassThroughCommand.h"
#include "model/GState.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentIterator.h"
#include "support/shared/ModelRoundTrip.h"

namespace {

class CountingCommand : public GCommand {
 public:
  // Shared by every instance, so tests compare it before and after releasing holders rather than
  // against fixed numbers.
  static inline int live = 0;
  CountingCommand() : GCommand(nullptr) { ++live; }
  CountingCommand(const CountingCommand& other) : GCommand(other) { ++live; }
  ~CountingCommand() override { --live; }
  CountingCommand* CreateSameKind() const override { return new CountingCommand; }
  CountingCommand* Clone() const override { return new CountingCommand(*this); }
  // Returns 9, so a result of 0 from the composite's Dispatch shows it did not call its members.
  int16_t Dispatch(GPeripheral*) override { return 9; }
  void PinResources() override { ++pins; }
  int pins = 0;
};

TEST(GCommandCompositeTest, HoldsCommandsInOrderAndRefusesAnythingElse) {
  auto composite = std::make_unique<GCommandComposite>();
  EXPECT_EQ(composite->ClassId(), 605);
  EXPECT_TRUE(composite->DerivesFrom(605));
  EXPECT_TRUE(composite->DerivesFrom(601));
  EXPECT_TRUE(composite->DerivesFrom(751));
  EXPECT_EQ(composite->FeatureId(), 0);

  auto* first = new CountingCommand;
  auto* second = new CountingCommand;
  composite->AddChild(first);
  composite->AddChild(new GValueAttribute(1, nullptr));  // not a command: deleted (ASan sees a leak otherwise)
  // A null member and the composite itself are both refused, leaving two entries.
  composite->AddChild(nullptr);
  composite->AddChild(second);
  composite->AddChild(composite.get());
  ASSERT_EQ(composite->GetEntryCount(), 2);
  EXPECT_EQ(composite->MemberAt(0), first);
  EXPECT_EQ(composite->MemberAt(1), second);
  // An index past the end gives null.
  EXPECT_EQ(composite->MemberAt(2), nullptr);
  ASSERT_NE(composite->AsComposite(), nullptr);

  std::unique_ptr<MPersistentIterator> it(composite->CreateIterator());
  // The iterator starts before the first member, so the first Advance reaches it.
  ASSERT_TRUE(it->Advance());
  EXPECT_EQ(it->Current(), first);

  composite->PinResources();
  // PinResources reaches each member once.
  EXPECT_EQ(first->pins, 1);
  EXPECT_EQ(second->pins, 1);
  // The composite does not dispatch its members.
  EXPECT_EQ(composite->Dispatch(nullptr), 0);

  // A clone shares the members; they die with the last holder.
  std::unique_ptr<GCommandComposite> clone(composite->Clone());
  EXPECT_EQ(clone->MemberAt(0), first);
  EXPECT_TRUE(clone->Matches(composite.get()));
  // Both members are still alive here, held by the composite and the clone.
  const int before = CountingCommand::live;
  composite.reset();
  // The clone still holds the members, so destroying the composite frees neither.
  EXPECT_EQ(CountingCommand::live, before);
  clone.reset();
  // Releasing the last holder destroys both members.
  EXPECT_EQ(CountingCommand::live, before - 2);
}

// The header kinds of the members, in iteration order.
std::vector<int32_t> Kinds(GCommandComposite& composite) {
  std::vector<int32_t> kinds;
  std::unique_ptr<MPersistentIterator> it(composite.CreateIterator());
  while (it->Advance()) {
    auto* header = dynamic_cast<GDownloadHeaderCommand*>(it->Current());
    // A member that is not a download header records -1.
    kinds.push_back(header != nullptr ? header->GetHeaderKind() : -1);
  }
  return kinds;
}

TEST(GCommandCompositeTest, KeepsTheOrderAndMarksItselfModifiedOnlyWhenItChanges) {
  GCommandComposite composite;
  // Each header's feature id is its kind, taken through the loop variable's address, so kind 2
  // also has id 2.
  for (int kind : {1, 2, 3}) composite.AddChild(new GDownloadHeaderCommand(kind, &kind));
  composite.PrependChild(new GDownloadHeaderCommand(4, nullptr));
  composite.PrependChild(new GState);  // not a command: deleted, nothing changes
  EXPECT_EQ(Kinds(composite), (std::vector<int32_t>{4, 1, 2, 3}));
  EXPECT_EQ(composite.GetEntryCount(), 4);
  // The adds themselves set the modified flag.
  EXPECT_TRUE(composite.IsModified());

  struct Step {
    const char* name;
    std::function<int()> run;  // 1 when the step reports a change
    bool changes;
  };
  const int32_t two = 2;
  GDownloadHeaderCommand five(5, &two);
  GState notACommand;
  // Starting from kinds 4, 1, 2, 3: the first three steps find nothing or are refused. Replacing
  // id 2 gives 4, 1, 5, 3. Removing by class 610 takes the first header, giving 1, 5, 3.
  const Step steps[] = {
      {"remove by missing id", [&] { return composite.RemoveChildById(99) != nullptr ? 1 : 0; }, false},
      {"replace by missing class", [&] { return composite.ReplaceChildByClass(608, &five); }, false},
      {"replace with a non-command", [&] { return composite.ReplaceChildById(two, &notACommand); }, false},
      {"replace by id", [&] { return composite.ReplaceChildById(two, &five); }, true},
      {"remove by class", [&] {
         // The removed member goes back to the caller, who must free it.
         std::unique_ptr<MPersistentObject> removed(composite.RemoveChildByClass(610));
         return removed != nullptr ? 1 : 0;
       }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Clearing the flag before each step shows that step alone set it.
    composite.SetModified(0);
    EXPECT_EQ(step.run(), step.changes ? 1 : 0);
    EXPECT_EQ(composite.IsModified(), step.changes ? 1 : 0);
  }
  EXPECT_EQ(Kinds(composite), (std::vector<int32_t>{1, 5, 3}));
  EXPECT_NE(composite.FindByClass(610), nullptr);
  // One more than the three entries left.
  EXPECT_EQ(composite.GetNodeCount(), 4);
}

TEST(GCommandCompositeTest, NeverContainsItself) {
  auto* outer = new GCommandComposite;
  // The counted pointer keeps the outer composite alive and frees the whole tree at the end.
  GCountedPtr holdOuter(outer);
  auto* inner = new GCommandComposite;
  auto* innermost = new GCommandComposite;
  inner->AddChild(innermost);
  outer->AddChild(inner);
  // Each of these would close a cycle: refused, and left to their holders.
  innermost->AddChild(outer);
  innermost->PrependChild(inner);
  inner->AddChild(inner);
  // Replacing with the outer composite is refused and returns 0.
  EXPECT_EQ(innermost->ReplaceChild(nullptr, outer), 0);
  EXPECT_EQ(innermost->GetEntryCount(), 0);
  EXPECT_EQ(inner->GetEntryCount(), 1);
  // The copy holds innermost, so assigning it into innermost would make innermost a member of
  // itself.
  GCommandComposite copyOfInner(*inner);
  *innermost = copyOfInner;  // would hold itself through the copy's members
  EXPECT_EQ(innermost->GetEntryCount(), 0);
  // A composite held inside a sibling is fine.
  auto* sibling = new GCommandComposite;
  sibling->AddChild(new GDownloadHeaderCommand(1, nullptr));
  outer->AddChild(sibling);
  // The sibling is held by both the outer and the innermost composite. That is sharing, not a
  // cycle.
  innermost->AddChild(sibling);
  EXPECT_EQ(innermost->GetEntryCount(), 1);
  // The whole tree, with its shared sibling, must still round-trip.
  qvtest::ExpectRoundTripsInAllForms(*outer);
}

TEST(GCommandCompositeTest, RoundTripsInEveryFormAndComesBackUnmodified) {
  GCommandComposite composite;
  composite.SetSettings(new GState);
  // One header held both directly and inside the inner composite.
  auto* shared = new GDownloadHeaderCommand(19, nullptr);
  composite.AddChild(shared);
  auto* inner = new GCommandComposite;
  inner->AddChild(shared);
  composite.AddChild(inner);
  ASSERT_TRUE(composite.IsModified());
  qvtest::ExpectRoundTripsInAllForms(composite);
  qvtest::ExpectStoredByteCountIsWritten(composite);
  for (qvtest::ModelForm form : qvtest::kAllModelForms) {
    SCOPED_TRACE(qvtest::ModelFormName(form));
    qvtest::ModelRead read = qvtest::RestoreFromForm(qvtest::SaveInForm(&composite, form), form);
    std::unique_ptr<MPersistentObject> owned(read.object);
    auto* restored = dynamic_cast<GCommandComposite*>(read.object);
    ASSERT_NE(restored, nullptr);
    EXPECT_FALSE(restored->IsModified());
    ASSERT_EQ(restored->GetEntryCount(), 2);
    auto* restoredInner = dynamic_cast<GCommandComposite*>(restored->MemberAt(1));
    ASSERT_NE(restoredInner, nullptr);
    // Restore rebuilds one object for both references, not two copies.
    EXPECT_EQ(restoredInner->MemberAt(0), restored->MemberAt(0)) << "a shared member stays shared";
  }
}

TEST(GCommandCompositeTest, DamagedStoredFormsFailCleanly) {
  GCommandComposite composite;
  composite.AddChild(new GDownloadHeaderCommand(19, nullptr));
  composite.AddChild(new GDownloadHeaderCommand(2, nullptr));
  for (qvtest::ModelForm form : qvtest::kAllModelForms) {
    SCOPED_TRACE(qvtest::ModelFormName(form));
    const std::string bytes = qvtest::SaveInForm(&composite, form);
    // The text form is cut every fifth byte to keep the run short, the binary forms at every byte.
    const size_t step = form == qvtest::ModelForm::kPortableText ? 5 : 1;
    for (size_t cut = 0; cut < bytes.size(); cut += step) {
      qvtest::ModelRead read = qvtest::RestoreFromForm(bytes.substr(0, cut), form);
      EXPECT_EQ(read.object, nullptr) << cut;
      // Deleting also frees anything a faulty restore returns.
      delete read.object;
    }
  }
  // A huge number written over every 4 bytes in turn (the member count
  // among them): each read ends, bounded by what the input holds.
  const std::string bytes = qvtest::SaveInForm(&composite, qvtest::ModelForm::kFile);
  for (size_t at = 0; at + 4 <= bytes.size(); ++at) {
    std::string damaged = bytes;
    // Each 4-byte window in turn becomes a huge value. The loop checks only that each restore
    // ends, and it frees any result.
    damaged.replace(at, 4, std::string("\xFF\xFF\xFF\x7F", 4));
    qvtest::ModelRead read = qvtest::RestoreFromForm(damaged, qvtest::ModelForm::kFile);
    delete read.object;
  }

  // A member that is not a command, put in past the composite's own checks.
  GCommandComposite damaged;
  // AsComposite reaches the base container, which accepts the non-command member.
  damaged.AsComposite()->AddChild(new GState);
  for (qvtest::ModelForm form : qvtest::kAllModelForms) {
    SCOPED_TRACE(qvtest::ModelFormName(form));
    qvtest::ModelRead bad = qvtest::RestoreFromForm(qvtest::SaveInForm(&damaged, form), form);
    EXPECT_TRUE(bad.failed);
    EXPECT_EQ(bad.object, nullptr);
    delete bad.object;
  }
}

TEST(GPassThroughCommandTest, BorrowsUntilMadeOwned) {
  // Only the five bytes before the array's terminating NUL are given to the command.
  char bytes[] = "\x1b&l2A";
  // 788 is the target class id, and the null is the feature id.
  GPassThroughCommand command(reinterpret_cast<const uint8_t*>(bytes), 5, 788, nullptr);
  EXPECT_EQ(command.ClassId(), 608);
  EXPECT_TRUE(command.DerivesFrom(601));
  EXPECT_EQ(command.GetTargetClassId(), 788);
  EXPECT_EQ(command.GetLength(), 5);
  EXPECT_FALSE(command.IsDataOwned());
  EXPECT_EQ(command.GetData(), reinterpret_cast<const uint8_t*>(bytes));

  // This copy is made before the bytes become owned, so it keeps borrowing the caller's array to
  // the end.
  GPassThroughCommand borrowedCopy(command);
  // The first call copies the bytes into the command's own buffer. A second call keeps that same
  // buffer.
  ASSERT_EQ(command.MakeDataOwned(), 1);
  EXPECT_TRUE(command.IsDataOwned());
  EXPECT_NE(command.GetData(), reinterpret_cast<const uint8_t*>(bytes));
  const uint8_t* owned = command.GetData();
  EXPECT_EQ(command.MakeDataOwned(), 1);
  EXPECT_EQ(command.GetData(), owned);

  // The caller's buffer may change or go away now.
  std::memset(bytes, 'x', 5);
  EXPECT_EQ(std::memcmp(command.GetData(), "\x1b&l2A", 5), 0);

  // Copies borrow the bytes; equal bytes with different ownership differ.
  GPassThroughCommand copy(command);
  // Even a copy of an owning command only borrows its bytes.
  EXPECT_FALSE(copy.IsDataOwned());
  EXPECT_EQ(copy.GetData(), command.GetData());
  // Equal bytes with different ownership do not match until the copy owns them too.
  EXPECT_FALSE(copy.Matches(&command));
  ASSERT_EQ(copy.MakeDataOwned(), 1);
  EXPECT_TRUE(copy.Matches(&command));
  // The same length and target with a different last byte do not match.
  GPassThroughCommand other(reinterpret_cast<const uint8_t*>("\x1b&l2B"), 5, 788, nullptr);
  ASSERT_EQ(other.MakeDataOwned(), 1);
  EXPECT_FALSE(other.Matches(&command));
  EXPECT_FALSE(borrowedCopy.IsDataOwned());
}

}  // namespace
