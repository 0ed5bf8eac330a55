#include "ui/pages/GAboutLinkWrapper.h"

#include "ui/framework/GAboutFeature.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

GAboutLinkWrapper::GAboutLinkWrapper(GAboutFeature* about, const GControlRow* table) : GWrapper(about, table) {}

void GAboutLinkWrapper::SetControlFromFeature(int) {}

void GAboutLinkWrapper::ReadControlIntoFeature() {}

void GAboutLinkWrapper::RefreshAvailability() {}

int GAboutLinkWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND || LOWORD(wParam) != GetControlId(0) || HIWORD(wParam) != BN_CLICKED) return 0;
  if (auto* about = static_cast<GAboutFeature*>(GetAccessor())) about->ShowAboutBox(dialog_, kAboutBox);
  // The focus stays with the link: the about box is modal over the page.
  return 0;
}
