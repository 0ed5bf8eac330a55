/*
 * Moves the group box's top edge to the accessor's position while keeping its left, right and
 * bottom edges, then shows it.
 */
#include "ui/pages/GDocumentOptionsWrapper.h"

#include "model/GAttributeComposite.h"
#include "model/GSettingQuery.h"
#include "ui/pages/GDocumentOptionsAccessor.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

GDocumentOptionsWrapper::GDocumentOptionsWrapper(GDocumentOptionsAccessor* accessor, const GControlRow* table)
    : GWrapper(accessor, table) {}

void GDocumentOptionsWrapper::SetControlFromFeature(int) {
  auto* options = static_cast<GDocumentOptionsAccessor*>(accessor_);
  HWND box = GetControl(0);
  if (options == nullptr || box == nullptr) return;
  // The top is in dialog units; MapDialogRect turns it into client pixels for the dialog.
  RECT top{0, options->GetGroupTop(), 0, 0};
  MapDialogRect(dialog_, &top);
  RECT frame{};
  GetWindowRect(box, &frame);
  POINT corner{frame.left, frame.top};
  POINT far{frame.right, frame.bottom};
  ScreenToClient(dialog_, &corner);
  ScreenToClient(dialog_, &far);
  // The top moves; the bottom stays (a top below it leaves the caption's
  // height).
  constexpr LONG kCaptionHeight = 16;
  // With the bottom at 300 pixels, a mapped top of 320 is clamped to 284, leaving a 16-pixel box.
  const LONG newTop = top.top < far.y - kCaptionHeight ? top.top : far.y - kCaptionHeight;
  MoveWindow(box, corner.x, newTop, far.x - corner.x, far.y - newTop, TRUE);
  ShowWindow(box, SW_SHOW);
}
