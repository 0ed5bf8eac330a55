// A control of the Finishing page whose feature the document's settings
// lack cannot keep a click: the page does not show it, and a click on it
// writes nothing. With the feature there, the same control is enabled and
// its click is kept. A value whose range the device model lacks keeps what
// it holds.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "model/GFeatureIds.h"
#include "model/GMediaPool.h"
#include "model/GRangeAttribute.h"
#include "support/shared/PageFixture.h"
#include "w32test/Testing.h"
#include "win32/Dialog.h"

namespace {

using namespace GFeatureIds;
using w32test::DialogAction;

struct Case {
  const char* what;
  int control;
  int32_t feature;
  bool present;
};

class AbsentFeatureControlsTest : public pagetest::PageFixture, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    SetSetting(kPaperSize, 1);
    SetSetting(kOrientation, 0);
    SetSetting(kNUpChoice, 1);
    SetSetting(kFitToOtherSizeChoice, 0);
    SetSetting(kTargetSizeChoice, 1);
    SetSetting(kScaleChoice, 100);
    SetSetting(kDuplexUnit, 1);
    SetSetting(kDuplex, 0);
    SetSetting(kBookletPrintingChoice, 0);
    SetSetting(kBookletTargetSize, 1);
    SetSetting(kStaplerInstalled, 1);
    SetSetting(kStaplerChoice, 0);
    SetSetting(kStapling, 7);
    SetText(kAccessoryOutputBins, "K5206");
    SetSetting(kSparetone, 0);
  }
};

TEST_P(AbsentFeatureControlsTest, AControlWhoseFeatureIsMissingIsHiddenAndWritesNothing) {
  const Case& c = GetParam();
  if (!c.present) delete settings_->RemoveChildById(c.feature);
  Open(1);
  bool enabled = !c.present;
  bool visible = !c.present;
  Run(3000, {DialogAction::Inspect([&](HWND page) {
               enabled = Enabled(page, c.control);
               visible = IsWindowVisible(GetDlgItem(page, c.control)) != FALSE;
             }),
             DialogAction::Click(c.control), DialogAction::Close(IDOK)});
  EXPECT_EQ(enabled, c.present);
  EXPECT_EQ(visible, c.present) << "a control the printer has no setting for is not shown";
  if (c.present) {
    EXPECT_GT(Setting(c.feature), 0) << "the click is kept";
  } else {
    EXPECT_EQ(Setting(c.feature), -1) << "nothing written";
  }
}

INSTANTIATE_TEST_SUITE_P(FinishingPage, AbsentFeatureControlsTest,
                         ::testing::Values(Case{"duplex there", 3011, kDuplex, true},
                                           Case{"duplex missing", 3011, kDuplex, false},
                                           Case{"staple there", 3027, kStaplerChoice, true},
                                           Case{"staple missing", 3027, kStaplerChoice, false},
                                           Case{"sparetone there", 3035, kSparetone, true},
                                           Case{"sparetone missing", 3035, kSparetone, false}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name = info.param.what;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

}  // namespace

namespace {

using namespace GFeatureIds;
using w32test::DialogAction;

// A value bounded by a range the device model lacks keeps what it holds:
// its field is greyed, and neither typed text nor its arrows or scroll bar
// change it (a missing range reads as 0 to 0, which once made every change
// a 0). With the range the same actions are kept.
struct RangeCase {
  const char* what;
  int page;
  int edit;
  int stepper;
  bool scrollBar;
  int32_t feature;
  int32_t range;
  bool present;
};

class MissingRangeTest : public pagetest::PageFixture, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(MissingRangeTest, AValueWithoutItsRangeKeepsWhatItHolds) {
  const RangeCase& c = GetParam();
  for (const auto& [id, value] : std::initializer_list<std::pair<int32_t, int16_t>>{
           {kPaperSize, 1}, {kOrientation, 0}, {kNUpChoice, 1}, {kFitToOtherSizeChoice, 0}, {kTargetSizeChoice, 1},
           {kScaleChoice, 100}, {kCopies, 1}}) {
    SetSetting(id, value);
  }
  // Letter, inside the printer's largest and smallest papers, at 600 dpi.
  auto* pool = new GMediaPool(&kPrinterMediaPool);
  pagetest::AddMedium(pool, 1, 5100, 6600);
  pagetest::AddMedium(pool, 17384, 5100, 8400);
  pagetest::AddMedium(pool, 17385, 1800, 3000);
  printer_->GetConfiguration()->AddChild(pool);
  settings_->AddChild(qvtest::Group(kResolution, {qvtest::Value(kXResolution, 600), qvtest::Value(kYResolution, 600)}));
  const int16_t before = Setting(c.feature);
  if (c.present) printer_->GetConfiguration()->AddChild(new GRangeAttribute(1, 400, 1, before, &c.range));
  Open(1);
  bool enabled = !c.present;
  Run(c.page, {DialogAction::Inspect([&](HWND page) {
                 enabled = Enabled(page, c.edit);
                 // What reaches the page all the same: typed text that
                 // loses the focus, then one step of the arrows or the bar.
                 SetDlgItemTextW(page, c.edit, u"50");
                 SendMessageW(page, WM_COMMAND, MAKEWPARAM(c.edit, EN_KILLFOCUS),
                              reinterpret_cast<LPARAM>(GetDlgItem(page, c.edit)));
                 HWND stepper = GetDlgItem(page, c.stepper);
                 if (c.scrollBar) {
                   SendMessageW(page, WM_HSCROLL, SB_LINERIGHT, reinterpret_cast<LPARAM>(stepper));
                 } else {
                   NMUPDOWN up{};
                   up.hdr.hwndFrom = stepper;
                   up.hdr.idFrom = static_cast<UINT_PTR>(c.stepper);
                   up.hdr.code = UDN_DELTAPOS;
                   up.iDelta = 1;
                   SendMessageW(page, WM_NOTIFY, static_cast<WPARAM>(c.stepper), reinterpret_cast<LPARAM>(&up));
                 }
               }),
               DialogAction::Close(IDOK)});
  EXPECT_EQ(enabled, c.present);
  EXPECT_EQ(Setting(c.feature), c.present ? 51 : before);
}

INSTANTIATE_TEST_SUITE_P(
    ScaleAndCopies, MissingRangeTest,
    ::testing::Values(RangeCase{"scale with its range", 6000, 6021, 6023, true, kScaleChoice, kScaleRange, true},
                      RangeCase{"scale without its range", 6000, 6021, 6023, true, kScaleChoice, kScaleRange, false},
                      RangeCase{"copies with their range", 1000, 1021, 1022, false, kCopies, kCopiesRange, true},
                      RangeCase{"copies without their range", 1000, 1021, 1022, false, kCopies, kCopiesRange, false}),
    [](const ::testing::TestParamInfo<RangeCase>& info) {
      std::string name = info.param.what;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

}  // namespace
