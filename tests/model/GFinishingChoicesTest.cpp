// The reasons a booklet and stapling are ruled out, shared by the
// Finishing page's rules and the validation of a DEVMODE: the order the
// booklet's reasons are weighed in, the booklet maker's exemption, the
// capability that lets TrueType go as bitmaps, and the paper types no
// finishing takes.
#include "model/GFinishingChoices.h"

#include <gtest/gtest.h>

#include "model/GCapabilities.h"
#include "model/GFeatureIds.h"

namespace {

using GFinishingChoices::BookletAsked;

BookletAsked Asked() {
  BookletAsked asked;
  asked.duplex = 1;
  asked.paperSize = 1;
  return asked;
}

TEST(GFinishingChoicesTest, TheFirstReasonInThePagesOrderIsTheBookletsReason) {
  EXPECT_EQ(GFinishingChoices::BookletReason(Asked()), 0);
  // Every reason at once, then each taken away in the page's order.
  BookletAsked asked;
  asked.duplex = 0;
  asked.scale = 50;
  asked.accessory = "K5206";
  asked.staplerChoice = 1;
  asked.pagesPerSheet = 4;
  asked.trueTypeBitmapsConflict = true;
  asked.fitToOtherSize = 1;
  asked.paperSize = 22;
  const struct {
    int reason;
    void (*next)(BookletAsked&);
  } chain[] = {
      {11902, [](BookletAsked& a) { a.duplex = 2; }},
      {5108, [](BookletAsked& a) { a.scale = 100; }},
      {5117, [](BookletAsked& a) { a.staplerChoice = 0; }},
      {5109, [](BookletAsked& a) { a.pagesPerSheet = 1; }},
      {5110, [](BookletAsked& a) { a.trueTypeBitmapsConflict = false; }},
      {5135, [](BookletAsked& a) { a.fitToOtherSize = 0; }},
      {5116, [](BookletAsked& a) { a.paperSize = 6; }},
  };
  for (const auto& step : chain) {
    EXPECT_EQ(GFinishingChoices::BookletReason(asked), step.reason);
    step.next(asked);
  }
  EXPECT_EQ(GFinishingChoices::BookletReason(asked), 0) << "Legal";
  // A fit to another paper counts only as the check box's 1.
  asked.fitToOtherSize = 2;
  EXPECT_EQ(GFinishingChoices::BookletReason(asked), 0);
}

TEST(GFinishingChoicesTest, TheBookletMakerStaplesTheBooklet) {
  BookletAsked asked = Asked();
  asked.staplerChoice = 1;
  asked.accessory = "VXN-62";
  EXPECT_EQ(GFinishingChoices::BookletReason(asked), 0);
  asked.accessory = "K5203";
  EXPECT_EQ(GFinishingChoices::BookletReason(asked), 5117);
}

TEST(GFinishingChoicesTest, TrueTypeAsBitmapsConflictsWithoutTheCapability) {
  const int32_t id = GFeatureIds::kPrinterCapabilities;
  const GCapabilities allowed(id, 8, 0);
  const GCapabilities other(id, 8, 3);
  EXPECT_FALSE(GFinishingChoices::TrueTypeBitmapsConflict(0, nullptr));
  EXPECT_TRUE(GFinishingChoices::TrueTypeBitmapsConflict(1, nullptr));
  EXPECT_TRUE(GFinishingChoices::TrueTypeBitmapsConflict(1, &other));
  EXPECT_FALSE(GFinishingChoices::TrueTypeBitmapsConflict(1, &allowed));
}

TEST(GFinishingChoicesTest, ThePaperTypesNoFinishingOrTwoSidedPrintingTakes) {
  for (const char* type : {"Transparency", "Card Stock", "Labels"}) EXPECT_TRUE(GFinishingChoices::RefusesFinishing(type)) << type;
  for (const char* type : {"", "Plain", "labels", "Letterhead"}) EXPECT_FALSE(GFinishingChoices::RefusesFinishing(type)) << type;
  // Card stock is printed on both sides.
  for (const char* type : {"Transparency", "Labels"}) EXPECT_TRUE(GFinishingChoices::RefusesTwoSided(type)) << type;
  for (const char* type : {"", "Card Stock", "labels"}) EXPECT_FALSE(GFinishingChoices::RefusesTwoSided(type)) << type;
}

}  // namespace
