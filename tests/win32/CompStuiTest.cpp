// The common property-sheet UI of the stand-in: the order of the sheet
// function's reasons, the pages a driver adds and the scripted result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win32/CompStui.h"
#include "win32/Dialog.h"
#include "win32/Module.h"
#include "win32/Window.h"
#include "w32test/Testing.h"

namespace {

// -99 in setResult and destroyParam shows that SET_RESULT or DESTROY never ran. initAnswer is what
// INIT returns, and pagesToAdd is how many pages INIT adds.
struct SheetLog {
  std::vector<WORD> reasons;
  std::vector<std::string> pageEvents;
  LPARAM setResult = -99;
  LPARAM destroyParam = -99;
  LPARAM initParam = 0;
  LONG initAnswer = 1;
  int pagesToAdd = 1;
  HANDLE lastPage = nullptr;
};
// The callbacks get no context pointer, so they reach the current test's log through this global.
// The fixture sets it for the length of each test and clears it afterwards.
SheetLog* g_log = nullptr;

// The page's lParam is its index in SheetFunction, so the log names each page by its order.
// Returning 1 on create accepts the page.
UINT PageCallback(HWND, UINT message, PROPSHEETPAGEW* page) {
  g_log->pageEvents.push_back((message == PSPCB_CREATE ? "create " : "release ") +
                              std::to_string(static_cast<long>(page->lParam)));
  return message == PSPCB_CREATE ? 1 : 0;
}

// Every reason is logged before it is handled, so the reasons vector shows the order in which the
// sheet ran. Reasons not handled here return -1.
LONG SheetFunction(PROPSHEETUI_INFO* info, LPARAM lParam) {
  g_log->reasons.push_back(info->Reason);
  switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
      g_log->initParam = info->lParamInit;
      for (int i = 0; i < g_log->pagesToAdd; ++i) {
        PROPSHEETPAGEW page{};
        page.dwSize = sizeof(PROPSHEETPAGEW);
        page.dwFlags = PSP_USECALLBACK;
        page.pfnCallback = &PageCallback;
        page.pszTitle = i == 0 ? u"Paper" : u"Finishing";
        // lParam carries the index so PageCallback can report which page it was called for.
        page.lParam = i;
        // The host's answer is kept as the page handle so the test can match it against the handle
        // the sheet records.
        g_log->lastPage = reinterpret_cast<HANDLE>(
            info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&page), 0));
      }
      return g_log->initAnswer;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
      auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
      EXPECT_EQ(header->cbSize, sizeof(PROPSHEETUI_INFO_HEADER));
      return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT:
      g_log->setResult = reinterpret_cast<SETRESULT_INFO*>(lParam)->Result;
      return 1;
    case PROPSHEETUI_REASON_DESTROY:
      g_log->destroyParam = lParam;
      return 1;
  }
  return -1;
}

class CompStuiTest : public ::testing::Test {
 protected:
  // g_log is set after Reset and cleared before Reset, so it is null whenever no test owns log_.
  void SetUp() override {
    w32test::Reset();
    g_log = &log_;
  }
  void TearDown() override {
    g_log = nullptr;
    w32test::Reset();
  }
  SheetLog log_;
};

TEST_F(CompStuiTest, SheetRunsTheReasonsInOrderAndEndsWithOk) {
  DWORD result = 77;
  // The sheet function returns 1, and with no result queued the sheet ends with CPSUI_OK.
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, &SheetFunction, 1234, &result), 1);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
  EXPECT_EQ(log_.initParam, 1234);
  const std::vector<WORD> expected = {PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_GET_INFO_HEADER,
                                      PROPSHEETUI_REASON_SET_RESULT, PROPSHEETUI_REASON_DESTROY};
  EXPECT_EQ(log_.reasons, expected);
  EXPECT_EQ(w32test::SheetReasons(), expected);
  EXPECT_EQ(log_.setResult, CPSUI_OK);
  // DESTROY gets 1 after an OK ending and 0 after a cancel, as the next test shows.
  EXPECT_EQ(log_.destroyParam, 1);
  // Pages are created during the run and released before DESTROY.
  EXPECT_EQ(log_.pageEvents, (std::vector<std::string>{"create 0", "release 0"}));
  ASSERT_EQ(w32test::SheetPages().size(), 1u);
  EXPECT_EQ(w32test::SheetPages()[0].title, u"Paper");
  EXPECT_EQ(w32test::SheetPages()[0].page, log_.lastPage);
}

TEST_F(CompStuiTest, ScriptedCancelReachesSetResultAndTheCaller) {
  // QueueSheetResult scripts how the user ends the next sheet, and the action receives the sheet
  // handle while the sheet runs.
  w32test::QueueSheetResult(CPSUI_CANCEL);
  HANDLE seen = nullptr;
  w32test::SetSheetAction([&](HANDLE sheet) { seen = sheet; });
  DWORD result = 77;
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, &SheetFunction, 0, &result), 1);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_CANCEL));
  EXPECT_EQ(log_.setResult, CPSUI_CANCEL);
  EXPECT_EQ(log_.destroyParam, 0);
  EXPECT_NE(seen, nullptr);
  EXPECT_EQ(w32test::SheetPages()[0].sheet, seen);
  // The queue is used up: the next sheet ends with OK again.
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, &SheetFunction, 0, &result), 1);
  EXPECT_EQ(result, static_cast<DWORD>(CPSUI_OK));
}

TEST_F(CompStuiTest, FailedInitGoesStraightToDestroy) {
  // INIT answering 0 makes the call return ERR_CPSUI_GETLASTERROR and leaves result at 77.
  log_.initAnswer = 0;
  log_.pagesToAdd = 0;
  DWORD result = 77;
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, &SheetFunction, 0, &result), ERR_CPSUI_GETLASTERROR);
  EXPECT_EQ(log_.reasons, (std::vector<WORD>{PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_DESTROY}));
  EXPECT_EQ(result, 77u);
}

TEST_F(CompStuiTest, HostRefusesAPageOfAnotherSizeAndKeepsTheStartPage) {
  HANDLE sheet = w32test::NewHostSheet();
  PFNCOMPROPSHEET host = w32test::HostFunction();
  PROPSHEETPAGEW page{};
  // A record whose dwSize is not sizeof(PROPSHEETPAGEW) is refused with 0, and it is not counted
  // as a page.
  page.dwSize = 48;  // a 32-bit record size
  EXPECT_EQ(host(sheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&page), 0), 0);
  page.dwSize = sizeof(PROPSHEETPAGEW);
  const LONG_PTR first = host(sheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&page), 0);
  const LONG_PTR second = host(sheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&page), 0);
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);
  EXPECT_NE(first, second);
  // Only the two accepted pages are counted, not the refused one.
  EXPECT_EQ(host(sheet, CPSFUNC_GET_PAGECOUNT, 0, 0), 2);
  EXPECT_EQ(w32test::SheetStartPage(sheet), nullptr);
  EXPECT_EQ(host(sheet, CPSFUNC_SET_HSTARTPAGE, second, 0), 1);
  EXPECT_EQ(w32test::SheetStartPage(sheet), reinterpret_cast<HANDLE>(second));
  // A handle of another sheet is not a page of this one.
  EXPECT_EQ(host(w32test::NewHostSheet(), CPSFUNC_SET_HSTARTPAGE, first, 0), 0);
  // SET_RESULT with a page handle of this sheet is recorded in SheetResults.
  EXPECT_EQ(host(sheet, CPSFUNC_SET_RESULT, first, CPSUI_OK), 1);
  ASSERT_EQ(w32test::SheetResults().size(), 1u);
  EXPECT_EQ(w32test::SheetResults()[0].result, CPSUI_OK);
}

}  // namespace

namespace {

// The user's actions on the pages of a sheet: each page of the next sheet
// whose template has actions is shown with them, in the sheet's order; the
// sheet after gets none.
std::vector<std::string>* g_pageLog = nullptr;

// On WM_INITDIALOG, lParam points at the page record, and its lParam (the template id) is stored
// in DWL_USER so that later clicks on control 10 can name their page.
INT_PTR ActionPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    SetWindowLongPtrW(page, DWL_USER, record->lParam);
    g_pageLog->push_back("open " + std::to_string(static_cast<long>(record->lParam)));
  } else if (message == WM_COMMAND && LOWORD(wParam) == 10) {
    g_pageLog->push_back("click " + std::to_string(static_cast<long>(GetWindowLongPtrW(page, DWL_USER))));
  }
  return 0;
}

HINSTANCE g_pageModule = nullptr;

// Pages are added in the order 200, 100, 300; template 300 has no queued actions, so it logs
// nothing.
LONG ActionSheetFunction(PROPSHEETUI_INFO* info, LPARAM) {
  if (info->Reason != PROPSHEETUI_REASON_INIT) return 1;
  for (UINT templateId : {200u, 100u, 300u}) {
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof(PROPSHEETPAGEW);
    page.hInstance = g_pageModule;
    page.pszTemplate = MAKEINTRESOURCEW(templateId);
    page.pfnDlgProc = &ActionPageProc;
    page.lParam = static_cast<LPARAM>(templateId);
    info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&page), 0);
  }
  return 1;
}

TEST_F(CompStuiTest, QueuedPageActionsRunOnThePagesOfTheNextSheetOnly) {
  w32test::ModuleSpec spec;
  spec.name = u"QVPAGES.DLL";
  for (UINT id : {100u, 200u, 300u})
    spec.dialogs[id] = w32test::DialogSpec{u"", {{10, w32test::ControlKind::kButton, u"Go"}}, 100, 50};
  w32test::InstallModule(spec);
  // The page records refer to this module, so their templates are found in the installed spec.
  g_pageModule = reinterpret_cast<HINSTANCE>(LoadLibraryW(u"QVPAGES.DLL"));
  ASSERT_NE(g_pageModule, nullptr);
  std::vector<std::string> log;
  g_pageLog = &log;
  // Template 100 gets one click and 200 gets two. The log shows 200 first because actions follow
  // the order of the sheet's pages, not the order of the queue.
  w32host::QueueSheetPageActions({{100, {w32host::DialogAction::Click(10)}},
                                  {200, {w32host::DialogAction::Click(10), w32host::DialogAction::Click(10)}}});
  DWORD result = 0;
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, &ActionSheetFunction, 0, &result), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"open 200", "click 200", "click 200", "open 100", "click 100"}));
  log.clear();
  // The first sheet used up the queue, so none of this sheet's pages is shown and nothing is
  // logged.
  EXPECT_EQ(CommonPropertySheetUIW(nullptr, &ActionSheetFunction, 0, &result), 1);
  EXPECT_TRUE(log.empty());
  g_pageLog = nullptr;
}

}  // namespace
