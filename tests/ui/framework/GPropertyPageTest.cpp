// A property page fills its PROPSHEETPAGEW and links itself to it; the page
// procedure finds the page object through the link, keeps the page in
// DWL_USER for the window's life, and hands every message to the session
// after the page's own handling (first revalidation, the sheet's hook).
#include "ui/framework/GPropertyPage.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/shared/ModalDialogFixture.h"
#include "ui/framework/GCPSOSUI.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"
#include "w32test/Testing.h"

namespace uisession {
namespace {

using w32test::ControlKind;
using w32test::DialogAction;

// Template id that SetUp loads into the fixture's resource library and that RunPage later looks up
// with LastRunOf, so both must name the same dialog.
constexpr UINT kPageTemplate = 7100;
constexpr int kPropertyPageDuplexCheck = 7101;

// One record per hook call; userSlot captures DWL_USER at that moment, which lets the test tell
// whether the page was already stored at WM_INITDIALOG and still stored at WM_DESTROY.
struct HookCall {
  HWND window;
  UINT message;
  LONG_PTR userSlot;  // DWL_USER when the hook ran
};
// Global because the hook is a plain function with no context argument; SetUp points it at the
// fixture's vector and TearDown resets it to null, so outside a test the hook records nothing.
std::vector<HookCall>* g_hookCalls = nullptr;

WORD RecordingHook(HWND window, UINT message, WPARAM, LPARAM, GUIData*) {
  // Null check keeps the hook harmless if it is reached while no fixture is live.
  if (g_hookCalls != nullptr) g_hookCalls->push_back({window, message, GetWindowLongPtrW(window, DWL_USER)});
  return 0;
}

// A check box bound to a 0/1 feature.
class PropertyPageCheckWrapper : public GWrapper {
 public:
  // The same accessor goes to the base and is kept here under its keyed type, so the overrides
  // below can read and write a plain number.
  PropertyPageCheckWrapper(GKeyedFeatureAccessor* accessor, const GControlRow* table) : GWrapper(accessor, table), keyed_(accessor) {}
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Only BN_CLICKED reaches the base handler; any other notification code from the box answers 0
    // without touching the feature, while non-command messages pass straight through.
    if (message == WM_COMMAND && HIWORD(wParam) != BN_CLICKED) return 0;
    return GWrapper::OnMessage(message, wParam, lParam);
  }
  void SetControlFromFeature(int) override {
    // Any nonzero value shows as checked, so a feature value of 5 would also show a tick; only the
    // way back narrows to 0/1.
    CheckDlgButton(GetDialogHwnd(), GetControlId(0), keyed_->GetValue() != 0 ? BST_CHECKED : BST_UNCHECKED);
  }
  void ReadControlIntoFeature() override {
    // Only BST_CHECKED writes 1; unchecked or indeterminate both write 0.
    keyed_->SetValue(IsDlgButtonChecked(GetDialogHwnd(), GetControlId(0)) == BST_CHECKED ? 1 : 0);
  }
  // Left empty, so this box is never enabled or disabled by feature state.
  void RefreshAvailability() override {}

 private:
  GKeyedFeatureAccessor* keyed_;
};
const GControlRow kPropertyPageDuplexRows[] = {{kPropertyPageDuplexCheck, 1001}, {0, 0}};

class GPropertyPageTest : public ModalDialogTest {
 protected:
  void SetUp() override {
    ModalDialogTest::SetUp();
    LoadLibraryWith({{kPageTemplate, w32test::DialogSpec{u"Finishing",
                                                         {{kPropertyPageDuplexCheck, ControlKind::kCheckBox, u"Both sides"}}}}});
    // The link records its own size and points at the fixture's session data, whose dialog hook is
    // the recorder; page_ carries only this link in lParam until a GPropertyPage fills in the
    // rest.
    link_.size = sizeof(PageLink);
    link_.data = &data_;
    page_.dwSize = sizeof(PROPSHEETPAGEW);
    page_.lParam = reinterpret_cast<LPARAM>(&link_);
    data_.dialogHook = &RecordingHook;
    g_hookCalls = &hookCalls_;
  }
  void TearDown() override {
    // Cleared before the base tear-down so no later hook call can write into this fixture's vector
    // once it is gone.
    g_hookCalls = nullptr;
    ModalDialogTest::TearDown();
  }
  // Runs the page as the sheet does: its template and procedure, the page
  // record as the WM_INITDIALOG parameter.
  w32test::DialogRun RunPage(std::vector<DialogAction> script) {
    // The script must be queued before DialogBoxParamW, because the run consumes it while the
    // dialog is open.
    w32test::QueueDialogScript(std::move(script));
    // Instance, template and procedure are read from page_, so a GPropertyPage must have filled it
    // first; &page_ becomes the WM_INITDIALOG parameter the procedure follows to the link.
    DialogBoxParamW(page_.hInstance, page_.pszTemplate, nullptr, page_.pfnDlgProc, reinterpret_cast<LPARAM>(&page_));
    return LastRunOf(kPageTemplate);
  }

  // Not value-initialised; SetUp sets size and data, and pageObject is set only when a
  // GPropertyPage is built over page_.
  PageLink link_;
  PROPSHEETPAGEW page_{};
  std::vector<HookCall> hookCalls_;
};

TEST_F(GPropertyPageTest, FillsItsPageAndLinksItself) {
  HINSTANCE resources = GetUIResourceInstance();
  GPropertyPage page(&page_, resources, static_cast<int16_t>(kPageTemplate), session_.get(), 0, 5);
  // With the fifth argument 0 the flags are 0x10; below, 1 adds 0x20 to give 0x30.
  EXPECT_EQ(page_.dwFlags, 0x10u);
  EXPECT_EQ(page_.hInstance, resources);
  EXPECT_EQ(page_.pszTemplate, MAKEINTRESOURCEW(kPageTemplate));
  EXPECT_EQ(page_.pfnDlgProc, &GPropertyPage::PropertyPageProc);
  EXPECT_EQ(link_.pageObject, &page);
  EXPECT_EQ(page.GetPage(), &page_);

  PROPSHEETPAGEW other{};
  PageLink otherLink;
  otherLink.size = sizeof(PageLink);
  other.lParam = reinterpret_cast<LPARAM>(&otherLink);
  // This page record has a link with only its size set; the constructor still writes the page
  // object into it.
  GPropertyPage withHelp(&other, resources, 12, session_.get(), 1, 5);
  EXPECT_EQ(other.dwFlags, 0x30u) << "PSP_HASHELP";
  EXPECT_EQ(otherLink.pageObject, &withHelp);

  // A null page record is accepted: the object is built with nothing to fill.
  GPropertyPage noPage(nullptr, resources, 12, session_.get(), 1, 5);  // nothing to fill, no crash
}

TEST_F(GPropertyPageTest, ThePageRunsItsWrappersAndTellsTheSession) {
  GPropertyPage page(&page_, GetUIResourceInstance(), static_cast<int16_t>(kPageTemplate), session_.get(), 1, 5);
  // The wrapper binds the check box to kDuplex through the rows table above.
  page.AddWrapper(new PropertyPageCheckWrapper(new GKeyedFeatureAccessor(session_.get(), &kDuplex), kPropertyPageDuplexRows));
  HWND window = nullptr;
  const w32test::DialogRun run = RunPage({DialogAction::Inspect([&](HWND dialog) {
                                            window = dialog;
                                            // DWL_USER holds the page record (&page_), not the
                                            // GPropertyPage object; the procedure reaches the
                                            // object through the record's link.
                                            EXPECT_EQ(GetWindowLongPtrW(dialog, DWL_USER),
                                                      reinterpret_cast<LONG_PTR>(&page_));
                                            EXPECT_EQ(page.GetHwnd(), dialog);
                                          }),
                                          DialogAction::Click(kPropertyPageDuplexCheck), DialogAction::Close(IDOK)});
  ASSERT_TRUE(run.finished);
  // The click reaches the wrapper as BN_CLICKED, and ReadControlIntoFeature turns the checked box
  // into 1.
  EXPECT_EQ(ValueOf(kDuplex), 1) << "the click reached the wrapper";
  // Every update the page began during the run was ended again.
  EXPECT_EQ(session_->GetUpdateNesting(), 0);
  ASSERT_FALSE(hookCalls_.empty());
  EXPECT_EQ(hookCalls_.front().message, static_cast<UINT>(WM_INITDIALOG));
  // The first hook call already sees the page in DWL_USER, so the procedure stores it before
  // handing WM_INITDIALOG on.
  EXPECT_EQ(hookCalls_.front().userSlot, reinterpret_cast<LONG_PTR>(&page_)) << "the hook finds the page";
  EXPECT_EQ(hookCalls_.back().message, static_cast<UINT>(WM_DESTROY));
  EXPECT_EQ(hookCalls_.back().userSlot, reinterpret_cast<LONG_PTR>(&page_)) << "cleared only after the hook";
  // Every hook call came from the one page window.
  for (const HookCall& call : hookCalls_) EXPECT_EQ(call.window, window);
}

TEST_F(GPropertyPageTest, MessagesWithoutAPageObjectAnswerNothing) {
  OwnerRun([&](HWND window) {
    // Before WM_INITDIALOG the window keeps no page.
    EXPECT_EQ(GPropertyPage::PropertyPageProc(window, WM_COMMAND, IDOK, 0), 0);
    // A page whose link names no page object, and a page without a link.
    EXPECT_EQ(GPropertyPage::PropertyPageProc(window, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&page_)), 0);
    PROPSHEETPAGEW bare{};
    EXPECT_EQ(GPropertyPage::PropertyPageProc(window, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(&bare)), 0);
    // A zero parameter carries no page record at all.
    EXPECT_EQ(GPropertyPage::PropertyPageProc(window, WM_INITDIALOG, 0, 0), 0);
    // None of the three calls stored anything in the window.
    EXPECT_EQ(GetWindowLongPtrW(window, DWL_USER), 0);
  });
  // Without a page object no message is handed on, so the session's hook never runs.
  EXPECT_TRUE(hookCalls_.empty());
}

}  // namespace
}  // namespace uisession
