// The memory of what was sent: at each point where the printer forgets,
// the tray, media type and copies go (all but at a page start) and the
// language's record attached to the memory forgets with it; the record
// stays with its own memory when memories are copied or reset by
// assignment. What the memory holds is written by the page's set-up and
// the job's verbs, and read through the set-up's answers.
#include <gtest/gtest.h>

#include <vector>

#include "model/GCountedPtr.h"
#include "model/GFeatureIds.h"
#include "model/GState.h"
#include "model/GValueAttribute.h"
#include "pdl/pcl5e/GPcl5e.h"
#include "pdl/GPageSetUp.h"
#include "pdl/GSentMemory.h"

namespace {

using Point = GSentMemory::Point;

// A language record that notes each point it is told to forget at.
struct NotingRecord final : GSentMemory::LanguageState {
  std::vector<Point> forgotten;
  void Forget(Point point) override { forgotten.push_back(point); }
};

// A page of tray 3 and the copies given.
GCountedPtr PageState(int16_t copies) {
  auto* page = new GState(&GFeatureIds::kPageState);
  page->AddChild(new GValueAttribute(3, &GFeatureIds::kInputBin));
  page->AddChild(new GValueAttribute(copies, &GFeatureIds::kPageCopies));
  return GCountedPtr(page);
}

// What the page set-up answers against the memory for a page of tray 3,
// media type "Glossy" and one copy: which of the tray and media type it
// sends again, and whether it sends the one copy (it does only while the
// memory holds more copies sent).
struct Resent {
  bool tray;
  bool mediaType;
  bool oneCopy;
};
Resent ResentFor(GSentMemory& sent) {
  const GCountedPtr page = PageState(1);
  GPageSetUp setUp(dynamic_cast<GState*>(page.Pointee()), nullptr, nullptr, sent);
  int16_t copies = 0;
  Resent resent;
  resent.tray = setUp.TrayChange(0).send;
  resent.mediaType = setUp.MediaTypeChange(RWCString("Glossy"));
  resent.oneCopy = setUp.CopiesChange(&copies);
  return resent;
}

// A job in long-edge duplex that has sent a page of tray 3, "Glossy" and
// two copies, and printed five sides.
GSentMemory SentPage() {
  GSentMemory sent;
  sent.StartJob(1);
  const GCountedPtr page = PageState(2);
  GPageSetUp setUp(dynamic_cast<GState*>(page.Pointee()), nullptr, nullptr, sent);
  int16_t copies = 0;
  EXPECT_TRUE(setUp.TrayChange(0).send);
  EXPECT_TRUE(setUp.MediaTypeChange(RWCString("Glossy")));
  EXPECT_TRUE(setUp.CopiesChange(&copies));
  EXPECT_EQ(copies, 2);
  for (int side = 0; side < 5; ++side) setUp.CountSide();
  return sent;
}

TEST(GSentMemory, EachPointForgetsTheAttachedRecordAndAllButAPageStartTheTray) {
  struct Case {
    Point point;
    bool keepsTray;
  };
  const Case cases[] = {{Point::kPageStart, true},
                        {Point::kDocumentStart, false},
                        {Point::kPassThrough, false},
                        {Point::kJobAbort, false}};
  GPcl5e generator;  // a generator without a graphics state
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.point));
    NotingRecord record;
    GSentMemory sent = SentPage();
    sent.Attach(&record);
    sent.Forget(generator, c.point);
    EXPECT_EQ(record.forgotten, std::vector<Point>{c.point});
    // The duplex mode and the sides are the job's, set at its start.
    EXPECT_EQ(sent.Duplex(), 1);
    EXPECT_EQ(sent.Sides(), 5);
    const Resent resent = ResentFor(sent);
    EXPECT_EQ(resent.tray, !c.keepsTray);
    EXPECT_EQ(resent.mediaType, !c.keepsTray);
    EXPECT_EQ(resent.oneCopy, c.keepsTray) << "the two copies sent are held";
  }
}

TEST(GSentMemory, TheOwnersVerbsWriteTheJobsSideAndTheResets) {
  GSentMemory sent = SentPage();
  // A copy of a generator goes on on the other's side of the job, but
  // sends the tray and the rest again.
  GSentMemory copy;
  copy.TakeSideFrom(sent);
  EXPECT_EQ(copy.Duplex(), 1);
  EXPECT_EQ(copy.Sides(), 5);
  const Resent copied = ResentFor(copy);
  EXPECT_TRUE(copied.tray && copied.mediaType);
  EXPECT_FALSE(copied.oneCopy);

  // Leaving the job forgets its side and duplex, not the page's tray.
  GSentMemory left = SentPage();
  left.LeaveJob();
  EXPECT_EQ(left.Duplex(), -1);
  EXPECT_EQ(left.Sides(), -1);
  EXPECT_FALSE(ResentFor(left).tray);

  // Cleared but the sides: the tray assumed is the one held, nothing else.
  GSentMemory reset = SentPage();
  reset.ClearButSides(3);
  EXPECT_EQ(reset.Duplex(), -1);
  EXPECT_EQ(reset.Sides(), 5);
  const Resent afterReset = ResentFor(reset);
  EXPECT_FALSE(afterReset.tray);
  EXPECT_TRUE(afterReset.mediaType);
  EXPECT_FALSE(afterReset.oneCopy);

  GSentMemory cleared = SentPage();
  cleared.Clear();
  EXPECT_EQ(cleared.Duplex(), -1);
  EXPECT_EQ(cleared.Sides(), -1);
  EXPECT_TRUE(ResentFor(cleared).tray);
}

TEST(GSentMemory, TheRecordStaysWithItsMemoryThroughCopiesAndAssignments) {
  GPcl5e generator;
  NotingRecord record;
  GSentMemory sent = SentPage();
  sent.Attach(&record);

  // A copy takes the values but forgets nothing of the record's.
  GSentMemory copy(sent);
  EXPECT_EQ(copy.Sides(), 5);
  copy.Forget(generator, Point::kJobAbort);
  EXPECT_TRUE(record.forgotten.empty());

  // Starting the memory afresh by assignment keeps its record attached.
  sent = GSentMemory();
  EXPECT_EQ(sent.Sides(), -1);
  sent.Forget(generator, Point::kPassThrough);
  EXPECT_EQ(record.forgotten, std::vector<Point>{Point::kPassThrough});

  // Assigning the values of an attached memory to another leaves that
  // other's record (none) in place.
  NotingRecord other;
  GSentMemory second;
  second.Attach(&other);
  copy = sent;
  copy.Forget(generator, Point::kDocumentStart);
  second = sent;
  second.Forget(generator, Point::kDocumentStart);
  EXPECT_EQ(record.forgotten.size(), 1u);
  EXPECT_EQ(other.forgotten, std::vector<Point>{Point::kDocumentStart});

  // Detached, the memory forgets its own values only.
  sent.Attach(nullptr);
  sent.Forget(generator, Point::kDocumentStart);
  EXPECT_EQ(record.forgotten.size(), 1u);
}

}  // namespace
