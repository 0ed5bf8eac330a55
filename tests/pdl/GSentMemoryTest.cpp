// The memory of what was sent: at each point where the printer forgets,
// the tray, media type and copies go (all but at a page start) and the
// language's record attached to the memory forgets with it; the record
// stays with its own memory when memories are copied or reset by
// assignment.
#include <gtest/gtest.h>

#include <vector>

#include "model/GFeatureIds.h"
#include "pdl/pcl5e/GPcl5e.h"
#include "pdl/GSentMemory.h"

namespace {

using Point = GSentMemory::Point;

// A language record that notes each point it is told to forget at.
struct NotingRecord final : GSentMemory::LanguageState {
  std::vector<Point> forgotten;
  void Forget(Point point) override { forgotten.push_back(point); }
};

GSentMemory SentPage() {
  GSentMemory sent;
  sent.tray = 3;
  sent.mediaType = RWCString("Glossy");
  sent.copies = 2;
  sent.duplex = 1;
  sent.sides = 5;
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
    EXPECT_EQ(sent.tray, c.keepsTray ? 3 : -1);
    EXPECT_EQ(sent.mediaType, RWCString(c.keepsTray ? "Glossy" : ""));
    EXPECT_EQ(sent.copies, c.keepsTray ? 2 : 0);
    // The duplex mode and the sides are the job's, set at its start.
    EXPECT_EQ(sent.duplex, 1);
    EXPECT_EQ(sent.sides, 5);
  }
}

TEST(GSentMemory, TheRecordStaysWithItsMemoryThroughCopiesAndAssignments) {
  GPcl5e generator;
  NotingRecord record;
  GSentMemory sent = SentPage();
  sent.Attach(&record);

  // A copy takes the values but forgets nothing of the record's.
  GSentMemory copy(sent);
  EXPECT_EQ(copy.tray, 3);
  copy.Forget(generator, Point::kJobAbort);
  EXPECT_TRUE(record.forgotten.empty());

  // Starting the memory afresh by assignment keeps its record attached.
  sent = GSentMemory();
  EXPECT_EQ(sent.tray, -1);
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
