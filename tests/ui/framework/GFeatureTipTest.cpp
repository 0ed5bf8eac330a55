// Feature tips: when the tip beside a governed control shows, what its
// button draws, the reason it tells when clicked, and its cursor.
#include <gtest/gtest.h>

#include "support/shared/RuleTestSupport.h"
#include "ui/framework/GFeatureTipAccessor.h"
#include "ui/framework/GFeatureTipButton.h"
#include "ui/framework/GRuleCatalogue.h"
#include "win32/Gdi.h"
#include "win32/Window.h"
#include "w32test/Testing.h"

namespace uisession {
namespace {

// Both constants name the duplex rule's two UI-state keys, so every test reads and writes the same
// keys a rule publishes.
constexpr int32_t kAvailability = GRuleKeys::kDuplex.availability;
constexpr int32_t kReason = GRuleKeys::kDuplex.reason;

class FeatureTipTest : public RuleSessionTest {
 protected:
  // Writes both keys straight into the UI-state view, so a case can set any pair of availability
  // and reason without a rule.
  void SetKeys(int16_t availability, int16_t reason) {
    GSettingsView ui = session_->GetUIStateView();
    ui.SetInt(&kAvailability, availability);
    ui.SetInt(&kReason, reason);
  }
  // Replaces any earlier button_ and destroys it, so the pointer returned is valid only until the
  // next MakeButton or the fixture's end.
  GFeatureTipButton* MakeButton(int16_t kind = 0) {
    button_ = std::make_unique<GFeatureTipButton>(new GFeatureTipAccessor(session_.get(), &kAvailability, &kReason),
                                                  kind);
    return button_.get();
  }
  std::unique_ptr<GFeatureTipButton> button_;
};

// In this table the tip's availability is 0 when it shows and 2 when it is hidden.
TEST_F(FeatureTipTest, TheTipShowsBesideADisabledControlAndForNotes) {
  const struct {
    int access;
    int16_t availability;
    int16_t reason;
    int16_t tip;
    const char* what;
  } cases[] = {
      {2, 0, 0, 2, "nothing to explain"},
      {2, 1, 5111, 0, "disabled with a reason"},
      {2, 1, 11902, 2, "disabled without a tip"},
      {2, 0, 5302, 0, "a note beside an enabled control"},
      {2, 2, 5301, 0, "a note beside a hidden control"},
      {2, 2, 5111, 2, "hidden"},
      {2, 0, 5111, 2, "enabled, the reason is no note"},
      {3, 1, 5111, 2, "no permission"},
      {1, 0, 5302, 2, "no permission, a note"},
      {2, 1, 0, 2, "disabled but no reason stored: an empty box"},
      {2, 1, 5398, 2, "a reason the string table lacks"},
      {2, 0, 5399, 2, "a note the string table lacks"},
      {2, 1, -7, 2, "a damaged reason"},
  };
  // The one accessor is reused across cases because it reads the keys and the access afresh on
  // each call. For example, access 2, availability 1 and reason 5111 give 0, so the tip shows. The
  // same reason beside an enabled or hidden control gives 2. Access 1 or 3 gives 2 even for a
  // note. A reason with no text in the string table, such as 0, 5398, 11902 or -7, also gives 2.
  GFeatureTipAccessor tip(session_.get(), &kAvailability, &kReason);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    data_.accessFlags = c.access;
    SetKeys(c.availability, c.reason);
    // GetReason hands back the stored key as it is, zero and negative included; only
    // GetAvailability interprets it.
    EXPECT_EQ(tip.GetReason(), c.reason);
    EXPECT_EQ(tip.GetAvailability(), c.tip);
  }
}

// Keys never written read 0, and reason 0 means nothing to explain, so the tip stays hidden. Null
// keys or a null session end in the same 2.
TEST_F(FeatureTipTest, KeysNoRuleWroteReadAsNothingToExplain) {
  GFeatureTipAccessor tip(session_.get(), &kAvailability, &kReason);
  EXPECT_EQ(tip.GetReason(), 0);
  EXPECT_EQ(tip.GetAvailability(), 2);
  GFeatureTipAccessor noKeys(session_.get(), nullptr, nullptr);
  EXPECT_EQ(noKeys.GetAvailability(), 2);
  GFeatureTipAccessor noSession(nullptr, &kAvailability, &kReason);
  EXPECT_EQ(noSession.GetAvailability(), 2);
}

// The rule publishes availability 0 for the note 5302 and 1 for any other reason, and publishes
// nothing while reason is 0. The second callback resets both keys.
TEST_F(FeatureTipTest, ARulesReasonReachesTheTipThroughRevalidate) {
  int16_t reason = 5111;
  AddRule("duplex", [&](TestRule& rule, const std::list<int32_t>&, int) {
    if (reason != 0) rule.Publish(kAvailability, reason == 5302 ? 0 : 1, kReason, reason);
  }, [](TestRule& rule) { rule.ResetKeys(kAvailability, kReason); });
  GFeatureTipButton* button = MakeButton();
  session_->Revalidate(1);
  EXPECT_EQ(button->GetAvailability(), 0);
  reason = 0;
  session_->Revalidate(1);
  // Once the rule stops publishing, the earlier reason no longer reaches the tip after
  // revalidation, and the tip hides.
  EXPECT_EQ(button->GetAvailability(), 2);
  reason = 5302;
  session_->Revalidate(1);
  EXPECT_EQ(button->GetAvailability(), 0) << "a note keeps the control enabled and shows its tip";
  // The note left the control's own availability at 0, so the control stays enabled while its tip
  // shows.
  EXPECT_EQ(ValueOf(kAvailability), 0);
}

TEST_F(FeatureTipTest, ClickingTellsTheReason) {
  GFeatureTipButton* button = MakeButton();
  button->OnAttach();
  SetKeys(1, 5111);
  InFinishingDialog([&](HWND dialog) {
    // Zeroed first, so the 1 read back afterwards can only have come from OnMessage.
    SetWindowLongPtrW(dialog, DWL_MSGRESULT, 0);
    EXPECT_EQ(button->OnMessage(dialog, kDuplexTip, WM_COMMAND, MAKEWPARAM(kDuplexTip, BN_CLICKED),
                                reinterpret_cast<LPARAM>(GetDlgItem(dialog, kDuplexTip))),
              1);
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWL_MSGRESULT), 1);
    // The click also puts up the tip's own cursor.
    EXPECT_EQ(w32test::CursorResourceId(GetCursor()), 11270u);
    // Exactly one information box carries the reason's text under the caption "Feature Tip".
    ASSERT_EQ(w32test::MessageBoxes().size(), 1u);
    const auto& box = w32test::MessageBoxes()[0];
    EXPECT_EQ(box.text, "This feature is not available with the currently selected paper size (see \"Paper\" tab).");
    EXPECT_EQ(box.caption, "Feature Tip");
    EXPECT_EQ(box.type, static_cast<UINT>(MB_ICONINFORMATION));

    // Another notification only takes the cursor; a reason without text
    // shows no empty box.
    EXPECT_EQ(button->OnMessage(dialog, kDuplexTip, WM_COMMAND, MAKEWPARAM(kDuplexTip, 6), 0), 1);
    // Reason 0 has no text, so this click is answered without a box and the count stays at 1.
    SetKeys(1, 0);
    EXPECT_EQ(button->OnMessage(dialog, kDuplexTip, WM_COMMAND, MAKEWPARAM(kDuplexTip, BN_CLICKED), 0), 1);
    EXPECT_EQ(w32test::MessageBoxes().size(), 1u);
  });
}

TEST_F(FeatureTipTest, TheButtonHasItsOwnCursor) {
  GFeatureTipButton* button = MakeButton();
  button->OnAttach();
  EXPECT_EQ(w32test::CursorResourceId(GetCursor()), 32512u) << "attaching sets the arrow";
  InFinishingDialog([&](HWND dialog) {
    HWND tip = GetDlgItem(dialog, kDuplexTip);
    HWND other = GetDlgItem(dialog, kDuplexBox);
    // WM_SETCURSOR for another control is left unhandled, with 0 returned and the arrow kept.
    EXPECT_EQ(button->OnMessage(dialog, kDuplexTip, WM_SETCURSOR, reinterpret_cast<WPARAM>(other), 0), 0);
    EXPECT_EQ(w32test::CursorResourceId(GetCursor()), 32512u);
    // Over the tip itself the message is handled: the tip cursor is set and DWL_MSGRESULT is 1.
    EXPECT_EQ(button->OnMessage(dialog, kDuplexTip, WM_SETCURSOR, reinterpret_cast<WPARAM>(tip), 0), 1);
    EXPECT_EQ(w32test::CursorResourceId(GetCursor()), 11270u);
    EXPECT_EQ(GetWindowLongPtrW(dialog, DWL_MSGRESULT), 1);
    // Messages the button does not use return 0.
    EXPECT_EQ(button->OnMessage(dialog, kDuplexTip, WM_TIMER, 0, 0), 0);
  });
}

class FeatureTipWithoutCursorTest : public FeatureTipTest {
 protected:
  // The flag is cleared before FeatureTipTest::SetUp runs, so that setup runs with it false.
  void SetUp() override {
    withTipCursor_ = false;
    FeatureTipTest::SetUp();
  }
};

TEST_F(FeatureTipWithoutCursorTest, ALibraryWithoutTheCursorLeavesTheArrow) {
  GFeatureTipButton* button = MakeButton();
  button->OnAttach();
  // Without the library's cursor, GetTipCursor falls back to the arrow instead of null.
  ASSERT_NE(button->GetTipCursor(), nullptr) << "a missing cursor would hide the pointer";
  EXPECT_EQ(w32test::CursorResourceId(button->GetTipCursor()), 32512u);
}

TEST_F(FeatureTipTest, TheButtonDrawsItsPictureOnTheFace) {
  const struct {
    int16_t kind;
    UINT state;
    COLORREF centre;
  } cases[] = {
      {0, 0, kTipColour},
      {0, ODS_SELECTED, kTipPressedColour},
      {1, 0, kSecondTipColour},
      {1, ODS_SELECTED | ODS_FOCUS, kSecondTipPressedColour},
      {0, ODS_FOCUS, kTipColour},
  };
  // The high byte is masked off so the face colour compares directly with the 24-bit pixel values.
  const COLORREF face = GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
  for (const auto& c : cases) {
    // The trace label packs kind and state; kind 1 with ODS_SELECTED (0x1) and ODS_FOCUS (0x10)
    // reads 117.
    SCOPED_TRACE(c.kind * 100 + static_cast<int>(c.state));
    GFeatureTipButton* button = MakeButton(c.kind);
    InFinishingDialog([&](HWND dialog) {
      HWND tip = GetDlgItem(dialog, kDuplexTip);
      // A 7 by 7 client area puts pixel (x, y) at y * 7 + x, so the centre (3, 3) is index 24.
      ASSERT_TRUE(w32test::SetClientSize(tip, 7, 7));
      HDC dc = GetDC(tip);
      DRAWITEMSTRUCT item{};
      item.CtlType = ODT_BUTTON;
      item.CtlID = kDuplexTip;
      item.itemAction = ODA_DRAWENTIRE;
      item.itemState = c.state;
      item.hwndItem = tip;
      item.hDC = dc;
      item.rcItem = RECT{0, 0, 7, 7};
      // Drawing its own item still returns 0.
      EXPECT_EQ(button->OnMessage(dialog, kDuplexTip, WM_DRAWITEM, kDuplexTip, reinterpret_cast<LPARAM>(&item)), 0);
      ReleaseDC(tip, dc);
      const std::vector<COLORREF> pixels = w32test::WindowPixels(tip);
      ASSERT_EQ(pixels.size(), 49u);
      EXPECT_EQ(pixels[3 * 7 + 3], c.centre) << "centred";
      EXPECT_EQ(pixels[2 * 7 + 2], face) << "the picture's background is the face";
      const bool focus = (c.state & ODS_FOCUS) != 0;
      // Focus inverts the corner pixel. The next edge pixel and (1, 1) stay face, so the picture
      // is only drawn at the centre.
      EXPECT_EQ(pixels[0], focus ? (~face & 0xFFFFFF) : face) << "focus rectangle";
      EXPECT_EQ(pixels[1], face);
      EXPECT_EQ(pixels[1 * 7 + 1], face);
    });
  }
}

TEST_F(FeatureTipTest, ADrawItemForAnotherControlDrawsNothing) {
  GFeatureTipButton* button = MakeButton();
  InFinishingDialog([&](HWND dialog) {
    HWND box = GetDlgItem(dialog, kDuplexBox);
    ASSERT_TRUE(w32test::SetClientSize(box, 7, 7));
    DRAWITEMSTRUCT item{};
    item.CtlID = kDuplexBox;
    item.hwndItem = box;
    // An item whose id is another control's draws nothing. A null DRAWITEMSTRUCT for the tip's own
    // id is also answered with 0.
    EXPECT_EQ(button->OnMessage(dialog, kDuplexTip, WM_DRAWITEM, kDuplexBox, reinterpret_cast<LPARAM>(&item)), 0);
    EXPECT_EQ(button->OnMessage(dialog, kDuplexTip, WM_DRAWITEM, kDuplexTip, 0), 0);
    // The box reports no pixels, so nothing was painted into it.
    EXPECT_TRUE(w32test::WindowPixels(box).empty());
  });
}

}  // namespace
}  // namespace uisession
