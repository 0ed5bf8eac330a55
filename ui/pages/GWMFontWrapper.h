// The Watermark Details dialog's font name, shading, style and colour
// lists.
#pragma once

#include "ui/framework/GComboBox.h"
#include "ui/framework/GWrapper.h"
#include "win32/Gdi.h"

class GWatermarkAccessor;

// Rows: 0 font name, 1 shading, 2 style, 3 colour (owner-drawn).
class GWMFontWrapper : public GWrapper {
 public:
  GWMFontWrapper(GWatermarkAccessor* accessor, const GControlRow* table);
  ~GWMFontWrapper() override;

  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

  // Forwards each face the screen enumerates to the wrapper (lParam).
  static int EnumMethodWrapper(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM lParam);
  // The swatch colour of a colour text id.
  static COLORREF SwatchColour(int textId);

 private:
  GWatermarkAccessor* Marks() const;
  void AddFace(const LOGFONTW& font, DWORD fontType);
  void DrawColourItem(const DRAWITEMSTRUCT* item);

  GComboBox names_;
  GComboBox shades_;
  GComboBox styles_;
  GComboBox colours_;
};
