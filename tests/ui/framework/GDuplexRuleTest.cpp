// The finishing rules on a sheet's settings: the duplex unit and the paper
// types it refuses, booklet printing and its reasons, the stapling
// accessory with its staple patterns, bin and prompts, and the destination
// bins of the output accessories.
#include "ui/framework/GDuplexRule.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GMediaPool.h"
#include "model/GPeripheral.h"
#include "support/shared/DriverInstanceTestSupport.h"
#include "support/shared/RuleTestSupport.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GRuleRegistry.h"

namespace uisession {
namespace {

using namespace GFeatureIds;
using GFeatureIds::kDuplex;

// Tests the finishing rules of a settings sheet: GDuplexRule, GBookletRule, GStapleRule and
// GOutputBinRule. Each rule is checked either by calling it directly or by adding it to the
// GUISession and revalidating. The fixture fills settings_ with one group of finishing values.
// UseModel can rebuild the session over a ModelPrinter whose configuration holds a media pool made
// by MediumAt, a single resolution and PJLJobCommandsNeeded. User edits go through UserChanges; a
// test queues a message-box answer before the edit that prompts, and Messages returns the prompt
// texts for comparison.
GMedia* MediumAt(int16_t paperId, int16_t width, int16_t height, int16_t dpi) {
  const GShortPoint size(width, height);
  // The printable extent is two pixels smaller on each axis, and with the origin at (1,1) this
  // leaves one pixel on every side. For example, 5100 x 6600 gives an extent of 5098 x 6598.
  const GShortPoint extent(static_cast<int16_t>(width - 2), static_cast<int16_t>(height - 2));
  const GShortPoint origin(1, 1);
  const int32_t id = kCustomMedia;
  // Every medium carries kCustomMedia as its id, and dpi is passed as both the horizontal and the
  // vertical resolution.
  return new GMedia("Paper", &size, &extent, &origin, 0, paperId, dpi, dpi, &id);
}

// A session over the finishing settings and a device model holding its
// resolution list, the media at that resolution and PJLJobCommandsNeeded.
class FinishingRulesTest : public RuleSessionTest {
 protected:
  void SetUp() override {
    RuleSessionTest::SetUp();
    // Each test starts from these values and changes only the ones it needs: duplex 0, kDuplexUnit
    // 1, input bin 6, scale 100, n-up 1, stapling 7, output bin 1, empty accessory and PJL text,
    // and no hard disk. The paper size is not set here.
    settings_->AddChild(Group(363, {Value(kDuplex, 0), Value(kDuplexUnit, 1), Value(kInputBin, 6),
                                    Text(kMediaType, ""), Text(kMediaTypeRest, ""), Value(kFitToOtherSizeChoice, 0),
                                    Value(kTargetSizeChoice, 1), Value(kScaleChoice, 100),
                                    Group(kNUpLayout, {Value(kNUpChoice, 1)}), Value(kTTAsBitmapSetting, 0),
                                    Value(kBookletPrintingChoice, 0), Text(kAccessoryOutputBins, ""),
                                    Value(kStaplerChoice, 0), Value(kStapling, 7), Value(kStaplerInstalled, 0),
                                    Value(kOutputBin, 1), Value(kBookletSheetOrder, 0), Text(kCustomPJLCommands, ""),
                                    Value(kPrinterHardDisk, 0), Value(kJobRetentionModeChoice, 0),
                                    Value(kPjlJobCommands, 1), Text(kOptionalPaperSources, "")}));
  }
  void TearDown() override {
    // The session is reset before printer_ because data_.printer points into printer_ and the
    // session is built over &data_. This order keeps the session from outliving the model it was
    // given.
    session_.reset();
    printer_.reset();
    RuleSessionTest::TearDown();
  }

  // Rebuilds the session over a model at dpi with the media given (paper,
  // width, height in pixels).
  void UseModel(int16_t dpi, std::vector<std::tuple<int16_t, int16_t, int16_t>> media, int16_t pjlNeeded = 0) {
    const int32_t printerId = kDeviceEntry;
    // Any session built before this call loses the rules that were added to it. Callers therefore
    // add their rules after UseModel, as the custom-paper loop does.
    printer_ = std::make_unique<ModelPrinter>(printerId);
    auto* configuration = new GConfiguration(printerId);
    auto* pool = new GMediaPool(&kPrinterMediaPool);
    for (const auto& [paper, width, height] : media) pool->AddChild(MediumAt(paper, width, height, dpi));
    configuration->AddChild(pool);
    // The list holds a single entry, keyed 0, with dpi on both axes.
    configuration->AddChild(Group(kResolutionList, {Group(0, {Value(kXResolution, dpi), Value(kYResolution, dpi)})}));
    configuration->AddChild(Value(kPJLJobCommandsNeeded, pjlNeeded));
    printer_->SetConfiguration(configuration);
    // The settings get a matching resolution group, so the pixel sizes of the pool's media are
    // read at the same dpi.
    settings_->AddChild(Group(kResolution, {Value(kXResolution, dpi), Value(kYResolution, dpi)}));
    // The old session is destroyed before data_.printer is repointed. The new session is then
    // built over the updated data_.
    session_.reset();
    data_.printer = printer_.get();
    session_ = std::make_unique<GUISession>(&data_);
  }

  // Folding both keys into one pair lets a single EXPECT_EQ check availability and reason
  // together, such as (1, 5111).
  std::pair<int, int> Keys(GRuleKeyPair keys) { return {Key(keys.availability), Key(keys.reason)}; }

  // Holds the model only after UseModel has run; until then it stays null.
  std::unique_ptr<ModelPrinter> printer_;
};

// ---- Duplex ----

TEST_F(FinishingRulesTest, DuplexUnitTakesTheListedPapersAndRefusesEnvelopesAndSmallAsianSizes) {
  // The rule is called directly with source 6, the fixture's input bin, so no revalidation or
  // prompt takes part.
  GDuplexRule rule(session_.get());
  struct Case {
    int16_t paper;
    int duplexed;
  };
  // Papers 1, 6, 21 and 40 are accepted from source 6. Papers 8, 16, 41, 44 and 30 are refused.
  for (const Case c : {Case{1, 1}, Case{6, 1}, Case{21, 1}, Case{40, 1}, Case{8, 0}, Case{16, 0}, Case{41, 0},
                       Case{44, 0}, Case{30, 0}}) {
    EXPECT_EQ(rule.PaperCanBeDuplexed(c.paper, 6), c.duplexed) << c.paper;
  }
}

TEST_F(FinishingRulesTest, WithoutADuplexUnitTheControlsAreHiddenAndABookletTurnsOffToLongEdge) {
  session_->AddRule(new GDuplexRule(session_.get()));
  session_->AddRule(new GBookletRule(session_.get()));
  Set(kDuplexUnit, 0);
  Set(kDuplex, 1);
  Set(kBookletPrintingChoice, 1);
  // Revalidate runs both rules without a user change, so no answer is queued and none is needed.
  session_->Revalidate(1);
  // With kDuplexUnit at 0, duplex availability becomes 2 with no reason. Booklet availability also
  // becomes 2, and the booklet choice is cleared.
  EXPECT_EQ(Keys(GRuleKeys::kDuplex), std::make_pair(2, 0));
  EXPECT_EQ(Key(GRuleKeys::kBooklet.availability), 2);
  EXPECT_EQ(ValueOf(kBookletPrintingChoice), 0);
  // Duplex ends at 2, not at the 1 it was set to. The stapling test later treats 2 as long-edge
  // duplexing.
  EXPECT_EQ(ValueOf(kDuplex), 2);
}

TEST_F(FinishingRulesTest, ChoosingLabelsWhileDuplexingAsksOkTurnsDuplexOffCancelKeepsThePaperType) {
  session_->AddRule(new GDuplexRule(session_.get()));
  Set(kDuplex, 2);
  // The answer is queued before the change, so the prompt raised inside UserChanges consumes it.
  // Cancel reverts the paper type to "" and leaves duplex at 2.
  w32test::QueueMessageBoxAnswer(IDCANCEL);
  UserChanges([&] { SetText(kMediaType, "Labels"); });
  EXPECT_EQ(Messages(), std::vector<std::string>{
                            "The selected paper type cannot be used with the \"Print on Both Sides\" (duplexing) feature."});
  EXPECT_EQ(TextOf(kMediaType), "");
  EXPECT_EQ(ValueOf(kDuplex), 2);

  // With OK the paper type stays Labels and duplex goes to 0. The control is then greyed with
  // reason 5112, not the size reason 5111.
  w32test::QueueMessageBoxAnswer(IDOK);
  UserChanges([&] { SetText(kMediaType, "Labels"); });
  EXPECT_EQ(TextOf(kMediaType), "Labels");
  EXPECT_EQ(ValueOf(kDuplex), 0);
  EXPECT_EQ(Keys(GRuleKeys::kDuplex), std::make_pair(1, 5112));
}

TEST_F(FinishingRulesTest, APaperTheDuplexUnitRefusesAsksAndDisablesDuplexWithTheSizeReason) {
  session_->AddRule(new GDuplexRule(session_.get()));
  Set(kDuplex, 1);
  w32test::QueueMessageBoxAnswer(IDOK);
  // Paper 8 is among those the unit refused from source 6 in the first test.
  UserChanges([&] { Set(kPaperSize, 8); });
  EXPECT_EQ(Messages(), std::vector<std::string>{"The selected paper size cannot be used with the \"Print on Both "
                                                 "Sides\" (duplexing) feature."});
  EXPECT_EQ(ValueOf(kDuplex), 0);
  EXPECT_EQ(Keys(GRuleKeys::kDuplex), std::make_pair(1, 5111));
  // Back on Letter the reason goes.
  UserChanges([&] { Set(kPaperSize, 1); });
  EXPECT_EQ(Keys(GRuleKeys::kDuplex), std::make_pair(0, 0));
}

// A verdict lasts: an unrelated change leaves two-sided printing greyed for
// a paper the unit refuses, with its reason, and asks nothing.
TEST_F(FinishingRulesTest, AnUnrelatedChangeKeepsTwoSidedPrintingGreyedWithoutAPrompt) {
  session_->AddRule(new GDuplexRule(session_.get()));
  // Paper 8 is set directly and then revalidated, so the greyed state exists before any user
  // change. The empty Messages check at the end therefore covers all three changes.
  Set(kPaperSize, 8);
  session_->Revalidate(1);
  ASSERT_EQ(Keys(GRuleKeys::kDuplex), std::make_pair(1, 5111));
  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"scaling", [&] { Set(kScaleChoice, 50); }},
      {"TrueType as bitmaps", [&] { Set(kTTAsBitmapSetting, 1); }},
      {"output bin", [&] { Set(kOutputBin, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UserChanges(c.change);
    EXPECT_EQ(Keys(GRuleKeys::kDuplex), std::make_pair(1, 5111));
  }
  EXPECT_TRUE(Messages().empty());
  // Duplex stays at the fixture's 0 throughout, so the greyed state comes from the paper, not from
  // a duplex value being reset.
  EXPECT_EQ(ValueOf(kDuplex), 0);
}

// The same for the paper type: Labels keep it greyed through other changes.
TEST_F(FinishingRulesTest, AnUnrelatedChangeKeepsTheTypeReason) {
  session_->AddRule(new GDuplexRule(session_.get()));
  // Set directly and revalidated, so the type reason 5112 is in place before the user changes
  // scaling.
  SetText(kMediaType, "Labels");
  session_->Revalidate(1);
  ASSERT_EQ(Keys(GRuleKeys::kDuplex), std::make_pair(1, 5112));
  UserChanges([&] { Set(kScaleChoice, 50); });
  EXPECT_EQ(Keys(GRuleKeys::kDuplex), std::make_pair(1, 5112));
  EXPECT_TRUE(Messages().empty());
}

// A host that takes every custom paper it is asked about (CheckPaperId 2).
class CustomPaperHost : public qvtest::TestDriverInstance {
 public:
  int CheckPaperId(GAttributeComposite*, int16_t, int32_t, int16_t, int16_t) override { return 2; }
};

// A custom paper the host knows is duplexed from the sheet feeder, or when
// it measures at least 5 x 7.5 inches; a smaller one greys two-sided
// printing with the size reason.
TEST_F(FinishingRulesTest, ACustomPaperTheHostKnowsIsDuplexedByItsSizeOrFromTheSheetFeeder) {
  constexpr int16_t kCustom = 300;
  struct Case {
    const char* what;
    int16_t width;
    int16_t height;
    int16_t source;
    int duplexed;
  };
  // At 600 dpi, 5 x 7.5 in is 3000 x 4500 pixels. This is the smallest size that passes, while 4 x
  // 6 in (2400 x 3600) fails from source 6. Source 3 duplexes the same 4 x 6 in paper.
  const Case cases[] = {
      {"4 x 6 in", 2400, 3600, 6, 0},
      {"5.5 x 8.5 in", 3300, 5100, 6, 1},
      {"5 x 7.5 in exactly", 3000, 4500, 6, 1},
      {"4 x 6 in from the sheet feeder", 2400, 3600, 3, 1},
  };
  CustomPaperHost host;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The host is set before UseModel, so the session built there sees it.
    data_.host = &host;
    // The pool also holds paper 1 at 5100 x 6600, which is 8.5 x 11 in at this dpi, next to the
    // custom paper under test.
    UseModel(600, {{1, 5100, 6600}, {kCustom, c.width, c.height}});
    GDuplexRule rule(session_.get());
    // The direct verdict and the revalidated keys below are checked against the same expectation,
    // so both paths must agree.
    EXPECT_EQ(rule.PaperCanBeDuplexed(kCustom, c.source), c.duplexed);
    session_->AddRule(new GDuplexRule(session_.get()));
    Set(kInputBin, c.source);
    Set(kPaperSize, kCustom);
    session_->Revalidate(1);
    EXPECT_EQ(Keys(GRuleKeys::kDuplex), c.duplexed != 0 ? std::make_pair(0, 0) : std::make_pair(1, 5111));
    // The session is destroyed before the host pointer is cleared, so no session keeps a pointer
    // to the cleared host. TearDown then finds session_ already null.
    session_.reset();
    data_.host = nullptr;
  }
}

// ---- Booklet ----

TEST_F(FinishingRulesTest, BookletTakesTheFirstReasonOfItsChainAndTurnsBookletOff) {
  GBookletRule rule(session_.get());
  struct Case {
    const char* what;
    int32_t id;
    int16_t value;
    int reason;
  };
  // Each case blocks the booklet with its own reason, for example 11902 when duplex is off and
  // 5116 on paper 22. The "nothing" case changes no setting and expects availability 0 with the
  // booklet kept on.
  const Case cases[] = {
      {"duplex off", kDuplex, 0, 11902},  {"scaled", kScaleChoice, 50, 5108}, {"stapled", kStaplerChoice, 1, 5117},
      {"4 up", kNUpChoice, 4, 5109},      {"TrueType as bitmaps", kTTAsBitmapSetting, 1, 5110},
      {"on other size", kFitToOtherSizeChoice, 1, 5135},
      {"on A3", kPaperSize, 22, 5116},    {"nothing", 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Every case starts from duplex 2 with the booklet on and changes a single setting. The
    // "duplex off" case overrides this duplex value.
    Set(kDuplex, 2);
    Set(kBookletPrintingChoice, 1);
    if (c.id != 0) Set(c.id, c.value);
    rule.Init();
    // The rule is driven directly, by Init and then OnChange with an empty change list, rather
    // than through the session.
    rule.OnChange({}, 1);
    EXPECT_EQ(Keys(GRuleKeys::kBooklet), std::make_pair(c.reason != 0 ? 1 : 0, c.reason)) << c.what;
    EXPECT_EQ(ValueOf(kBookletPrintingChoice), c.reason != 0 ? 0 : 1) << c.what;
    // Restores the changed setting so cases do not stack: scale back to 100, n-up to 1, paper to 1
    // and the rest to 0.
    if (c.id != 0) Set(c.id, c.id == kScaleChoice ? 100 : c.id == kNUpChoice ? 1 : c.id == kPaperSize ? 1 : 0);
  }
  // With the booklet maker, stapling blocks nothing, and its bin orders the sheets.
  SetText(kAccessoryOutputBins, "VXN-62");
  Set(kStaplerChoice, 1);
  Set(kOutputBin, 4);
  rule.Init();
  rule.OnChange({}, 1);
  EXPECT_EQ(Key(GRuleKeys::kBooklet.availability), 0);
  EXPECT_EQ(ValueOf(kBookletSheetOrder), 1);
}

// ---- Staple ----

TEST_F(FinishingRulesTest, RemovingTheStaplerHidesItsControlsAndMovesTheJobOutOfTheStaplingBin) {
  session_->AddRule(new GStapleRule(session_.get()));
  // kStaplerInstalled is set to 1 while the accessory text is still the fixture's empty string.
  // Revalidation clears it and resets stapling to 7, the stapler choice to 0 and the bin to 1.
  Set(kStaplerInstalled, 1);
  Set(kStapling, 3);
  Set(kStaplerChoice, 1);
  Set(kOutputBin, 3);
  session_->Revalidate(1);
  EXPECT_EQ(ValueOf(kStaplerInstalled), 0);
  EXPECT_EQ(ValueOf(kStapling), 7);
  EXPECT_EQ(ValueOf(kStaplerChoice), 0);
  EXPECT_EQ(ValueOf(kOutputBin), 1);
  EXPECT_EQ(Key(GRuleKeys::kStaple.availability), 2);
}

TEST_F(FinishingRulesTest, StaplingFollowsTheBinAndTheBinFollowsStapling) {
  session_->AddRule(new GStapleRule(session_.get()));
  // K5203 alone makes revalidation mark the stapler as installed.
  SetText(kAccessoryOutputBins, "K5203");
  session_->Revalidate(1);
  EXPECT_EQ(ValueOf(kStaplerInstalled), 1);
  // Moving to bin 3 turns stapling on. Moving to bin 2 turns it off, and turning stapling on moves
  // the job back to bin 3, so the two settings track each other both ways.
  UserChanges([&] { Set(kOutputBin, 3); });
  EXPECT_EQ(ValueOf(kStaplerChoice), 1);
  // The 20-sheet stapler's note leaves the control enabled.
  EXPECT_EQ(Keys(GRuleKeys::kStaple), std::make_pair(0, 5302));
  UserChanges([&] { Set(kOutputBin, 2); });
  EXPECT_EQ(ValueOf(kStaplerChoice), 0);
  UserChanges([&] { Set(kStaplerChoice, 1); });
  EXPECT_EQ(ValueOf(kOutputBin), 3);
}

TEST_F(FinishingRulesTest, LabelsWhileStaplingAsksThenSwitchesStaplingOffAndKeepsItDisabled) {
  session_->AddRule(new GStapleRule(session_.get()));
  SetText(kAccessoryOutputBins, "K5206");
  Set(kStaplerChoice, 1);
  session_->Revalidate(1);
  // K5206 gives a note with reason 5303 at availability 0, and it sets stapling from the fixture's
  // 7 to 1.
  EXPECT_EQ(Keys(GRuleKeys::kStaple), std::make_pair(0, 5303));
  EXPECT_EQ(ValueOf(kStapling), 1) << "the stapler's default";
  w32test::QueueMessageBoxAnswer(IDOK);
  UserChanges([&] { SetText(kMediaType, "Labels"); });
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"The \"Staple\" feature is not available with the paper type you selected."});
  EXPECT_EQ(ValueOf(kStaplerChoice), 0);
  // After OK the stapler choice is 0, and the control stays greyed with reason 5145.
  EXPECT_EQ(Keys(GRuleKeys::kStaple), std::make_pair(1, 5145));
}

TEST_F(FinishingRulesTest, TheBookletMakerWritesItsStaplingIntoThePJLAndTheStaplerBlocksBooklets) {
  session_->AddRule(new GStapleRule(session_.get()));
  SetText(kAccessoryOutputBins, "VXN-62");
  Set(kStaplerChoice, 1);
  session_->Revalidate(1);
  // With VXN-62, stapling on writes OUTBINPROCESS =0 into the custom PJL text and moves the job to
  // bin 4. Stapling off writes =1.
  EXPECT_EQ(TextOf(kCustomPJLCommands), "@PJL SET OUTBINPROCESS =0 \r\n");
  EXPECT_EQ(ValueOf(kOutputBin), 4) << "the booklet maker's stapling bin";
  UserChanges([&] { Set(kStaplerChoice, 0); });
  EXPECT_EQ(TextOf(kCustomPJLCommands), "@PJL SET OUTBINPROCESS =1 \r\n");

  SetText(kAccessoryOutputBins, "K5206");
  Set(kBookletPrintingChoice, 1);
  session_->Revalidate(1);
  // With K5206 and the booklet on, revalidation greys the staple control with reason 5115.
  EXPECT_EQ(Keys(GRuleKeys::kStaple), std::make_pair(1, 5115));
}

TEST_F(FinishingRulesTest, AngledStaplesSuitOnlyTheOrientationsThatPlaceThemInACorner) {
  struct Case {
    int16_t paper;
    int16_t orientation;
    int16_t nup;
    int allowed;
  };
  // Paper 1 allows angled staples at 0 but not at 90, and paper 21 allows them at 90 and 270 but
  // not at 0. Paper 6 never allows them. N-up changes the verdict: with 2 up, paper 1 is refused
  // at 0, while with 6 up it is allowed at 90.
  const Case cases[] = {{1, 0, 1, 1},  {23, 0, 1, 1}, {1, 90, 1, 0}, {21, 90, 1, 1}, {21, 270, 1, 1},
                        {21, 0, 1, 0}, {6, 0, 1, 0},  {6, 90, 1, 0}, {1, 0, 2, 0},   {1, 90, 6, 1}};
  for (const Case& c : cases) {
    Set(kPaperSize, c.paper);
    Set(kOrientation, c.orientation);
    Set(kNUpChoice, c.nup);
    EXPECT_EQ(GStapleRule::DiagonalStapleAllowed(session_.get()), c.allowed)
        << c.paper << " " << c.orientation << " " << c.nup;
  }
}

TEST_F(FinishingRulesTest, OrientationWarningComparesThePageWithElevenPointSevenInchesAtHighResolutions) {
  // At 2900 dpi the limit (11.7 in) is 33930 pixels, beyond 16 bits: Letter
  // is still a small page, so short-edge duplexing asks.
  UseModel(2900, {{1, 24650, 31900}, {21, 31900, 32000}});
  session_->AddRule(new GStapleRule(session_.get()));
  SetText(kAccessoryOutputBins, "K5206");
  Set(kStaplerChoice, 1);
  Set(kStapling, 3);
  w32test::QueueMessageBoxAnswer(IDOK);
  UserChanges([&] { Set(kDuplex, 1); });
  ASSERT_EQ(Messages().size(), 1u);
  // An rfind at position 0 that returns 0 checks that the message starts with the expected text.
  EXPECT_EQ(Messages()[0].rfind("The type of stapling requested may not be appropriate", 0), 0u) << Messages()[0];
  // After OK, short-edge duplexing (1) stays in place.
  EXPECT_EQ(ValueOf(kDuplex), 1);
  // Long-edge duplexing of a small page is what the stapler expects.
  UserChanges([&] { Set(kDuplex, 2); });
  // The count stays at one, so long-edge duplexing raises no further prompt.
  EXPECT_EQ(Messages().size(), 1u);
  // A paper the model has no medium for is not judged.
  UserChanges([&] { Set(kPaperSize, 22); });
  UserChanges([&] { Set(kDuplex, 1); });
  EXPECT_EQ(Messages().size(), 1u);
}

// ---- Output bin ----

TEST_F(FinishingRulesTest, AccessoryBinsTakeThePapersOfTheirKind) {
  GOutputBinRule rule(session_.get());
  struct Case {
    const char* accessory;
    int16_t paper;
    int fits;
  };
  // K5204 takes paper 1 but not 21. K5203 takes 21 and 17 but not 42, 41 or 8. K5205 takes 42,
  // K5206 refuses 17, and VXN-62 takes 21 but refuses 8.
  const Case cases[] = {{"K5204", 1, 1},  {"K5204", 21, 0}, {"K5203", 21, 1}, {"VXN-62", 21, 1}, {"K5206", 17, 0},
                        {"K5203", 17, 1}, {"K5205", 42, 1}, {"K5203", 42, 0}, {"K5203", 41, 0}, {"K5203", 8, 0},
                        {"VXN-62", 8, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(rule.PaperFitsAccessoryBin(c.paper, RWCString(c.accessory)), c.fits) << c.accessory << " " << c.paper;
}

TEST_F(FinishingRulesTest, APaperTheAccessoryBinRefusesAsksAndMovesTheJobToTheTopBin) {
  session_->AddRule(new GOutputBinRule(session_.get()));
  SetText(kAccessoryOutputBins, "K5204");
  Set(kOutputBin, 5);
  w32test::QueueMessageBoxAnswer(IDOK);
  // Paper 21 is one that K5204 refuses in the table above, so bin 5 is replaced by bin 1 after the
  // prompt.
  UserChanges([&] { Set(kPaperSize, 21); });
  EXPECT_EQ(Messages(), std::vector<std::string>{"The selected paper size cannot be used with the current destination "
                                                 "bin. \nThe destination bin setting will be changed to Top Bin "
                                                 "(Face-Down)."});
  EXPECT_EQ(ValueOf(kOutputBin), 1);
  // Without an accessory only the built-in bins remain.
  SetText(kAccessoryOutputBins, "");
  Set(kOutputBin, 4);
  // With no accessory, bin 4 falls back to 1 on revalidation. No answer is queued because no user
  // change is made.
  session_->Revalidate(1);
  EXPECT_EQ(ValueOf(kOutputBin), 1);
}

TEST_F(FinishingRulesTest, PJLJobCommandsTheModelNeedsKeepTheJobInABuiltInBinAndRetentionNeedsADisk) {
  // The model reports PJLJobCommandsNeeded 1 while the setting kPjlJobCommands is turned to 0
  // below.
  UseModel(600, {{1, 5100, 6600}}, 1);
  session_->AddRule(new GOutputBinRule(session_.get()));
  SetText(kAccessoryOutputBins, "K5203");
  Set(kPjlJobCommands, 0);
  Set(kOutputBin, 3);
  Set(kJobRetentionModeChoice, 3);
  session_->Revalidate(1);
  // Bin 3 from K5203 is moved to 1 and greyed with reason 5154. Retention 3 is reset to 0, with
  // kPrinterHardDisk still at the fixture's 0.
  EXPECT_EQ(ValueOf(kOutputBin), 1);
  EXPECT_EQ(Keys(GRuleKeys::kOutputBin), std::make_pair(1, 5154));
  EXPECT_EQ(ValueOf(kJobRetentionModeChoice), 0);
}

TEST_F(FinishingRulesTest, TheSheetRegistersEveryFinishingRule) {
  size_t count = 0;
  // SheetRuleTable reports its entry count through the pointer. Each entry is checked for a
  // creation function, and its name is printed when the check fails.
  const GRuleRegistration* table = SheetRuleTable(&count);
  for (size_t i = 0; i < count; ++i) EXPECT_NE(table[i].create, nullptr) << table[i].name;
}

}  // namespace
}  // namespace uisession
