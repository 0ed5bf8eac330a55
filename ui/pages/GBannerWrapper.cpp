/*
 * Draws the page banner in its owner-drawn control and holds no setting.
 */
#include "ui/pages/GBannerWrapper.h"

#include "driver/GSpoolerFormServices.h"
#include "model/GAttributeComposite.h"
#include "model/GSettingQuery.h"
#include "ui/framework/UIBitmapDrawing.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

GBannerWrapper::GBannerWrapper(GFeatureAccessor* accessor, const GControlRow* table) : GWrapper(accessor, table) {}

int GBannerWrapper::OnMessage(UINT message, WPARAM, LPARAM lParam) {
  if (message != WM_DRAWITEM) return 0;
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  // Only a full redraw of this wrapper's own control paints; focus and selection changes and other
  // controls are passed over.
  if (item == nullptr || static_cast<int>(item->CtlID) != GetControlId(0) || item->itemAction != ODA_DRAWENTIRE)
    return 0;
  // Drawing changes no setting: no rule pass follows.
  DrawControlBitmap(GetControl(0), kBitmap, kMask, 1, 2);
  return 0;
}
