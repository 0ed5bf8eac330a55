// Which output bin a job keeps, the one answer of the Destination page's
// output bin rule and of the validation of a DEVMODE: the built-in bins
// always; an automatic or accessory bin not where the accessory's bins
// refuse the paper or its type, nor while the PJL job commands the printer
// needs to choose a bin are off.
#include "model/GOutputBinChoice.h"

#include <gtest/gtest.h>

namespace {

using GOutputBinChoice::BinAsked;

// Letter in inches; any other paper cannot be measured.
bool Measure(int16_t paper, double* shortSide, double* longSide) {
  if (paper != 1) return false;
  *shortSide = 8.5;
  *longSide = 11;
  return true;
}

TEST(GOutputBinChoiceTest, TheBinHeldForEachReason) {
  struct Case {
    const char* name;
    int bin;
    const char* accessory;
    int paper;
    const char* type;
    bool pjlOff;
    int held;
  };
  const Case cases[] = {
      {"a mailbox takes Letter", 18, "K5205", 1, "Plain", false, 18},
      {"one mailbox refuses 11x17", 18, "K5204", 21, "", false, 1},
      {"the stacker takes 11x17", 4, "K5207", 21, "", false, 4},
      {"the stacker refuses Executive", 4, "K5207", 17, "", false, 1},
      {"labels go to no accessory's bin", 18, "K5205", 1, "Labels", false, 1},
      {"transparencies neither", 3, "K5203", 1, "Transparency", false, 1},
      {"the automatic bin gives way too", 0, "K5205", 41, "", false, 1},
      {"the built-in bins take any paper and type", 2, "K5204", 21, "Card Stock", false, 2},
      {"the top bin", 1, "K5204", 41, "Labels", true, 1},
      {"without the job commands", 18, "K5205", 1, "Plain", true, 1},
      {"without the job commands, the second bin stays", 2, "K5205", 1, "Plain", true, 2},
      {"without the job commands, beside the plain stacker", 16, "2500SHEET OUTPUT TRAY", 1, "", true, 1},
      {"the plain stacker weighs no paper", 16, "2500SHEET OUTPUT TRAY", 41, "Labels", false, 16},
      {"an extension's bin without the job commands", 31, "", 1, "", true, 1},
  };
  for (const Case& c : cases) {
    BinAsked asked;
    asked.bin = c.bin;
    asked.accessory = c.accessory;
    asked.paper = c.paper;
    asked.mediaType = c.type;
    asked.pjlJobCommandsOff = c.pjlOff;
    EXPECT_EQ(GOutputBinChoice::BinHeld(asked, &Measure), c.held) << c.name;
  }
}

TEST(GOutputBinChoiceTest, TheBookletMakerWeighsOtherPapersBySize) {
  BinAsked asked;
  asked.bin = 4;
  asked.accessory = "VXN-62";
  asked.paper = 1;
  EXPECT_FALSE(GOutputBinChoice::RefusesPaper(asked, &Measure));
  // A paper the printer cannot measure is refused.
  asked.paper = 70;
  EXPECT_TRUE(GOutputBinChoice::RefusesPaper(asked, &Measure));
  EXPECT_EQ(GOutputBinChoice::BinHeld(asked, &Measure), 1);
  EXPECT_FALSE(GOutputBinChoice::RefusesType(asked));
  asked.mediaType = "Card Stock";
  EXPECT_TRUE(GOutputBinChoice::RefusesType(asked));
}

}  // namespace
