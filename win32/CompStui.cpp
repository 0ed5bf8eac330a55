/*
 * Implements CommonPropertySheetUIW in process. The sheet function receives a PROPSHEETUI_INFO
 * whose pfnComPropSheet is HostCall. It is then called with the INIT, GET_INFO_HEADER, SET_RESULT
 * and DESTROY reasons in that order, and each reason is logged. Pages added through HostCall are
 * recorded in one process-wide SheetState. Between the header and the result, the page callbacks
 * hear PSPCB_CREATE, the set action runs, queued per-template dialog scripts play on the pages,
 * and the pages are shown. The reported answer is the next queued scripted result, or CPSUI_OK
 * when none is queued. A registered reset empties every list and queue but leaves the handle
 * counter alone.
 */
#include "win32/CompStui.h"
#include "w32test/CompStui.h"

#include <deque>
#include <map>
#include <mutex>

#include "win32/Kernel.h"
#include "w32detail/Kernel.h"
#include "w32detail/Dialog.h"
#include "w32detail/Platform.h"
#include "w32host/DialogActions.h"
#include "w32test/Dialog.h"
#include "win32/Dialog.h"

namespace {

// Shared by every sheet of the process; each member below is read and written under the one mutex.
struct SheetState {
  std::recursive_mutex mutex;
  std::vector<w32test::SheetPageRecord> pages;
  std::map<HANDLE, HANDLE> startPages;
  std::vector<w32test::SheetResultRecord> results;
  std::vector<WORD> reasons;
  // Each sheet run takes at most one entry, front first.
  std::deque<LONG> scriptedResults;
  std::function<void(HANDLE)> action;
  // The user's actions on the pages of the next sheets, by template id.
  std::deque<std::map<UINT, std::vector<w32host::DialogAction>>> pageActions;
  // Sheet and page handles both come from this one counter and are never reused, even across
  // resets.
  uintptr_t nextHandle = 0x5000;
};

// Allocated on first use and never deleted, so it stays valid for callers until the process ends.
SheetState& Sheets() {
  static SheetState* state = [] {
    auto* s = new SheetState;
    w32detail::RegisterReset([s] {
      std::lock_guard<std::recursive_mutex> lock(s->mutex);
      s->pages.clear();
      s->startPages.clear();
      s->results.clear();
      s->reasons.clear();
      s->scriptedResults.clear();
      s->action = nullptr;
      s->pageActions.clear();
    });
    return s;
  }();
  return *state;
}

// The caller holds the mutex. The counter moves before it is read, so the first handle handed out
// is 0x5004.
HANDLE NextHandle(SheetState& state) {
  state.nextHandle += 4;
  return reinterpret_cast<HANDLE>(state.nextHandle);
}

// A title is a string unless it is an integer resource id (below 0x10000).
std::u16string TitleOf(LPCWSTR title) {
  if (reinterpret_cast<uintptr_t>(title) < 0x10000) return std::u16string();
  return std::u16string(title);
}

// Reached by the sheet function through pfnComPropSheet; the sheet handle identifies which sheet's
// records a call touches.
LONG_PTR HostCall(HANDLE sheet, UINT function, LPARAM lParam1, LPARAM lParam2) {
  SheetState& state = Sheets();
  switch (function) {
    // Only a record whose dwSize equals sizeof(PROPSHEETPAGEW) is accepted. The page is stored by
    // value, so later changes to the caller's struct go unseen. The new page handle is the answer.
    case CPSFUNC_ADD_PROPSHEETPAGEW: {
      auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam1);
      if (page == nullptr || page->dwSize != sizeof(PROPSHEETPAGEW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      std::lock_guard<std::recursive_mutex> lock(state.mutex);
      w32test::SheetPageRecord record;
      record.sheet = sheet;
      record.page = NextHandle(state);
      record.record = *page;
      record.title = TitleOf(page->pszTitle);
      state.pages.push_back(record);
      return reinterpret_cast<LONG_PTR>(record.page);
    }
    // Only a page added to this same sheet can become its start page. Any other handle answers 0
    // and leaves the earlier choice in place.
    case CPSFUNC_SET_HSTARTPAGE: {
      std::lock_guard<std::recursive_mutex> lock(state.mutex);
      for (const auto& record : state.pages) {
        if (record.sheet == sheet && record.page == reinterpret_cast<HANDLE>(lParam1)) {
          state.startPages[sheet] = record.page;
          return 1;
        }
      }
      return 0;
    }
    case CPSFUNC_GET_PAGECOUNT: {
      std::lock_guard<std::recursive_mutex> lock(state.mutex);
      LONG_PTR count = 0;
      // Counts pages across the whole log that belong to this sheet.
      for (const auto& record : state.pages) count += record.sheet == sheet ? 1 : 0;
      return count;
    }
    // Each call is appended unchecked, duplicates included.
    case CPSFUNC_SET_RESULT: {
      std::lock_guard<std::recursive_mutex> lock(state.mutex);
      state.results.push_back({sheet, reinterpret_cast<HANDLE>(lParam1), lParam2});
      return 1;
    }
    // Any other function answers 0 with ERROR_INVALID_PARAMETER.
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

// The pages of one sheet, copied so that callbacks may add further pages.
std::vector<w32test::SheetPageRecord> PagesOf(HANDLE sheet) {
  SheetState& state = Sheets();
  std::lock_guard<std::recursive_mutex> lock(state.mutex);
  std::vector<w32test::SheetPageRecord> pages;
  for (const auto& record : state.pages)
    if (record.sheet == sheet) pages.push_back(record);
  return pages;
}

// Callbacks get no window and work on copies of the records. Only pages flagged PSP_USECALLBACK
// that also have a callback are called, in the order they were added.
void CallPages(HANDLE sheet, UINT message) {
  for (auto& record : PagesOf(sheet)) {
    if ((record.record.dwFlags & PSP_USECALLBACK) != 0 && record.record.pfnCallback != nullptr) {
      record.record.pfnCallback(nullptr, message, &record.record);
    }
  }
}

// The reason is logged before the call, so SheetReasons lists a call even when the sheet function
// does not return normally.
LONG CallSheet(PFNPROPSHEETUI function, PROPSHEETUI_INFO* info, WORD reason, LPARAM lParam) {
  {
    SheetState& state = Sheets();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    state.reasons.push_back(reason);
  }
  info->Reason = reason;
  return function(info, lParam);
}

}  // namespace

LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI sheetFunction, LPARAM lParam, LPDWORD result) {
  // A null sheet function fails before any handle is taken.
  if (sheetFunction == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERR_CPSUI_GETLASTERROR;
  }
  SheetState& state = Sheets();
  HANDLE sheet;
  {
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    sheet = NextHandle(state);
  }

  PROPSHEETUI_INFO info{};
  info.cbSize = sizeof(PROPSHEETUI_INFO);
  info.Version = 0x0100;
  info.hComPropSheet = sheet;
  info.pfnComPropSheet = &HostCall;
  info.lParamInit = lParam;

  // A sheet function that answers 0 or less to INIT still hears DESTROY, with lParam 0, before
  // failure is reported. In that case no page callback runs and no queued result or script is
  // consumed.
  if (CallSheet(sheetFunction, &info, PROPSHEETUI_REASON_INIT, lParam) <= 0) {
    CallSheet(sheetFunction, &info, PROPSHEETUI_REASON_DESTROY, 0);
    return ERR_CPSUI_GETLASTERROR;
  }

  PROPSHEETUI_INFO_HEADER header{};
  header.cbSize = sizeof(PROPSHEETUI_INFO_HEADER);
  header.hWndParent = owner;
  CallSheet(sheetFunction, &info, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header));

  // The run: the pages come to life, the user acts.
  CallPages(sheet, PSPCB_CREATE);
  std::function<void(HANDLE)> action;
  std::map<UINT, std::vector<w32host::DialogAction>> pageActions;
  LONG answer = CPSUI_OK;
  {
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    action = state.action;
    // Each run consumes at most one queued page-action map and one scripted result. With none
    // queued, no page dialog runs and the answer stays CPSUI_OK.
    if (!state.pageActions.empty()) {
      pageActions = std::move(state.pageActions.front());
      state.pageActions.pop_front();
    }
    if (!state.scriptedResults.empty()) {
      answer = state.scriptedResults.front();
      state.scriptedResults.pop_front();
    }
  }
  // The action runs outside the lock, so it may call HostCall or queue further results for later
  // sheets.
  if (action) action(sheet);
  // The user's actions on the pages, each page shown for its own.
  for (const w32test::SheetPageRecord& page : PagesOf(sheet)) {
    const uintptr_t templateId = reinterpret_cast<uintptr_t>(page.record.pszTemplate);
    // A template given as a name string cannot match an integer key and is skipped.
    if (templateId > 0xFFFF) continue;
    const auto found = pageActions.find(static_cast<UINT>(templateId));
    if (found == pageActions.end()) continue;
    // The dialog procedure receives its own copy of the page record as the WM_INITDIALOG
    // parameter. The page's actions are queued just before the page is run as a modal dialog.
    PROPSHEETPAGEW record = page.record;
    w32test::QueueDialogScript(found->second);
    DialogBoxParamW(record.hInstance, record.pszTemplate, nullptr, record.pfnDlgProc,
                    reinterpret_cast<LPARAM>(&record));
  }
  // A person looking at the sheet sees its pages.
  {
    std::vector<w32test::SheetPageRecord> shown;
    {
      std::lock_guard<std::recursive_mutex> lock(state.mutex);
      for (const w32test::SheetPageRecord& page : state.pages)
        if (page.sheet == sheet) shown.push_back(page);
    }
    w32detail::ShowPagePictures(shown);
  }

  SETRESULT_INFO setResult{};
  setResult.cbSize = sizeof(SETRESULT_INFO);
  setResult.hSetResult = sheet;
  setResult.Result = answer;
  CallSheet(sheetFunction, &info, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&setResult));

  CallPages(sheet, PSPCB_RELEASE);
  // DESTROY's lParam is 1 only when the answer is CPSUI_OK, so a scripted cancel gives 0.
  CallSheet(sheetFunction, &info, PROPSHEETUI_REASON_DESTROY, answer == CPSUI_OK ? 1 : 0);

  if (result != nullptr) *result = static_cast<DWORD>(answer);
  // Once INIT has succeeded the return is 1 whatever the answer; the answer reaches the caller
  // only through *result.
  return 1;
}

namespace w32test {

// Returned by reference and without the lock; a later page addition or reset changes what the
// caller sees.
const std::vector<SheetPageRecord>& SheetPages() { return Sheets().pages; }

// Null when the sheet never set a start page.
HANDLE SheetStartPage(HANDLE sheet) {
  SheetState& state = Sheets();
  std::lock_guard<std::recursive_mutex> lock(state.mutex);
  auto it = state.startPages.find(sheet);
  return it != state.startPages.end() ? it->second : nullptr;
}

const std::vector<SheetResultRecord>& SheetResults() { return Sheets().results; }

const std::vector<WORD>& SheetReasons() { return Sheets().reasons; }

void QueueSheetResult(LONG result) {
  SheetState& state = Sheets();
  std::lock_guard<std::recursive_mutex> lock(state.mutex);
  state.scriptedResults.push_back(result);
}

void SetSheetAction(std::function<void(HANDLE sheet)> action) {
  SheetState& state = Sheets();
  std::lock_guard<std::recursive_mutex> lock(state.mutex);
  state.action = std::move(action);
}

// Shares the counter with real sheets and pages, so the handle cannot collide with theirs.
HANDLE NewHostSheet() {
  SheetState& state = Sheets();
  std::lock_guard<std::recursive_mutex> lock(state.mutex);
  return NextHandle(state);
}

PFNCOMPROPSHEET HostFunction() { return &HostCall; }

}  // namespace w32test

namespace w32host {

// Each call supplies the page actions for one later sheet run; runs consume them first in, first
// out.
void QueueSheetPageActions(std::map<UINT, std::vector<DialogAction>> pages) {
  SheetState& state = Sheets();
  std::lock_guard<std::recursive_mutex> lock(state.mutex);
  state.pageActions.push_back(std::move(pages));
}

}  // namespace w32host
