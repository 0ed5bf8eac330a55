// A control of the Finishing page whose feature the document's settings
// lack cannot keep a click: the page does not show it, and a click on it
// writes nothing. With the feature there, the same control is enabled and
// its click is kept.
#include <gtest/gtest.h>

#include <string>

#include "model/GFeatureIds.h"
#include "support/PageFixture.h"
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
