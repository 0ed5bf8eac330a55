/*
 * Fills and serves four combo boxes for the watermark's face, shading, style and colour. Faces
 * come from the screen's TrueType fonts, filtered to names the non-Unicode code page can hold. The
 * other three lists use string ids as item data, and the accessor maps those ids to stored values.
 * The colour list is owner-drawn with a swatch beside each name. A list writes its value to the
 * accessor as soon as its selection changes.
 */
#include "ui/pages/GWMFontWrapper.h"

#include "model/GStringConversion.h"
#include "resources/StringIds.h"
#include "rw/RWWString.h"
#include "ui/framework/GFeatureTipWrapper.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GWatermarkAccessor.h"
#include "win32/Dialog.h"
#include "win32/Window.h"

namespace {

constexpr int kGrayText = StringIds::kGrayColour;

// The colour list relies on the ids from this one through kLastColourText being consecutive; the
// shade and style ranges rely on the same.
constexpr int kFirstColourText = StringIds::kRedColour;  // "Red" .. "Magenta" (11088)

constexpr int kLastColourText = StringIds::kMagentaColour;

constexpr int kFirstShadeText = StringIds::kLightestShade;  // "Lightest" .. "Darkest" (11097)

constexpr int kLastShadeText = StringIds::kDarkestShade;

constexpr int kFirstStyleText = StringIds::kRegularStyle;  // "Regular" .. "Bold Italic" (11064)

constexpr int kLastStyleText = StringIds::kBoldItalicStyle;

// Passed to GetSysColor as the background of a selected colour item.
constexpr int kHighlightColour = 13;  // kHighlightColour

// A linear search comparing items with SameUIText. An item whose text cannot be read is skipped,
// and -1 means no match.
int16_t FindComboText(const GComboBox& box, const RWWString& text) {
  for (int16_t i = 0; i < box.GetCount(); ++i) {
    RWWString item;
    if (box.GetItemText(i, &item) != 0 && SameUIText(item, text)) return i;
  }
  return -1;
}

}  // namespace

GWMFontWrapper::GWMFontWrapper(GWatermarkAccessor* accessor, const GControlRow* table) : GWrapper(accessor, table) {}

GWMFontWrapper::~GWMFontWrapper() = default;

GWatermarkAccessor* GWMFontWrapper::Marks() const { return static_cast<GWatermarkAccessor*>(accessor_); }

// Returning nonzero keeps EnumFontFamiliesW going, so a null wrapper or font skips that face
// without ending the enumeration.
int GWMFontWrapper::EnumMethodWrapper(const LOGFONTW* font, const TEXTMETRICW*, DWORD fontType, LPARAM lParam) {
  auto* wrapper = reinterpret_cast<GWMFontWrapper*>(lParam);
  if (wrapper != nullptr && font != nullptr) wrapper->AddFace(*font, fontType);
  return 1;
}

void GWMFontWrapper::AddFace(const LOGFONTW& font, DWORD fontType) {
  if ((fontType & TRUETYPE_FONTTYPE) == 0) return;
  // The length is bounded by LF_FACESIZE, so a face name without a terminator is cut there.
  size_t n = 0;
  while (n < LF_FACESIZE && font.lfFaceName[n] != 0) ++n;
  const RWWString face(font.lfFaceName, n);
  // The watermark keeps its face's name in the code page of non-Unicode
  // programs: a face named outside it could not be kept, and is not offered.
  if (IsNarrowable(face) == 0) return;
  // Keeps the face's character set as item data; selecting the face later hands it to the
  // accessor.
  names_.AddStringWithData(face, font.lfCharSet);
}

void GWMFontWrapper::OnAttach() {
  names_.Attach(dialog_, static_cast<int16_t>(GetControlId(0)));
  shades_.Attach(dialog_, static_cast<int16_t>(GetControlId(1)));
  styles_.Attach(dialog_, static_cast<int16_t>(GetControlId(2)));
  colours_.Attach(dialog_, static_cast<int16_t>(GetControlId(3)));
  // The name list is cleared before enumeration, so reattaching does not list a face twice. If
  // GetDC fails, the list stays empty.
  names_.ResetContent();
  HWND screen = GetDlgItem(dialog_, GetControlId(0));
  if (HDC dc = GetDC(screen)) {
    EnumFontFamiliesW(dc, nullptr, &GWMFontWrapper::EnumMethodWrapper, reinterpret_cast<LPARAM>(this));
    ReleaseDC(screen, dc);
  }
  shades_.ResetContent();
  for (int id = kFirstShadeText; id <= kLastShadeText; ++id) shades_.AddStringWithData(LoadedUIString(id), id);
  colours_.ResetContent();
  // Gray is always the first entry; the other colours are added only for a colour device.
  colours_.AddStringWithData(LoadedUIString(kGrayText), kGrayText);
  if (Marks()->IsColorDevice() != 0) {
    for (int id = kFirstColourText; id <= kLastColourText; ++id) colours_.AddStringWithData(LoadedUIString(id), id);
  }
  styles_.ResetContent();
  for (int id = kFirstStyleText; id <= kLastStyleText; ++id) styles_.AddStringWithData(LoadedUIString(id), id);
}

void GWMFontWrapper::SetControlFromFeature(int force) {
  GWatermarkAccessor* marks = Marks();
  if (force == 0 && marks->HasChanged() == 0) return;
  RWWString face;
  marks->GetFont(&face);
  int16_t index = FindComboText(names_, face);
  // A face missing from the list is replaced in the record itself, not only in the display. An
  // empty list leaves index -1, so no face is selected and the record is untouched.
  if (index < 0) {
    // A face the system lacks: "Arial", else the first face, which the
    // record then takes.
    index = FindComboText(names_, RWWString("Arial"));
    if (index < 0 && names_.GetCount() > 0) index = 0;
    if (index >= 0) {
      RWWString chosen;
      names_.GetItemText(index, &chosen);
      const int charSet = names_.GetItemData(index);
      marks->SetFont(chosen);
      // Item data of -1 is stored as character set 1.
      marks->SetCharSet(static_cast<int16_t>(charSet == -1 ? 1 : charSet));
    }
  }
  names_.SetCurSel(index);
  styles_.SelectByItemData(marks->GetStyleTextId());
  shades_.SelectByItemData(marks->GetShadeTextId());
  // A device without colours always shows Gray, whatever the record holds.
  colours_.SelectByItemData(marks->IsColorDevice() != 0 ? marks->GetColorTextId() : kGrayText);
}

// Each list writes on selection change in OnMessage, so nothing is left to read here.
void GWMFontWrapper::ReadControlIntoFeature() {}

int GWMFontWrapper::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // For WM_DRAWITEM, wParam carries the control id. Only the colour list is drawn here, and the
  // result stays 0.
  if (message == WM_DRAWITEM) {
    if (id != GetControlId(3)) return 0;
    DrawColourItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return 0;
  }
  if (message != WM_COMMAND || HIWORD(wParam) != CBN_SELCHANGE) return 0;
  GWatermarkAccessor* marks = Marks();
  if (id == GetControlId(0)) {
    const int16_t index = names_.GetCurSel();
    // A selection change that leaves no item selected is ignored.
    if (index < 0) return 0;
    RWWString face;
    names_.GetItemText(index, &face);
    marks->SetFont(face);
    const int charSet = names_.GetItemData(index);
    marks->SetCharSet(static_cast<int16_t>(charSet == -1 ? 1 : charSet));
    return 1;
  }
  if (id == GetControlId(1)) {
    marks->SetShade(shades_.GetSelectedItemData());
    return 1;
  }
  if (id == GetControlId(3)) {
    // On a device without colours, a colour change is ignored.
    if (marks->IsColorDevice() == 0) return 0;
    marks->SetColor(colours_.GetSelectedItemData());
    return 1;
  }
  if (id == GetControlId(2)) {
    marks->SetStyle(styles_.GetSelectedItemData());
    return 1;
  }
  return 0;
}

COLORREF GWMFontWrapper::SwatchColour(int textId) {
  switch (textId) {
    case StringIds::kRedColour: return RGB(255, 0, 0);
    case StringIds::kYellowColour: return RGB(255, 255, 0);
    case StringIds::kGreenColour: return RGB(0, 255, 0);
    case StringIds::kCyanColour: return RGB(0, 255, 255);
    case StringIds::kBlueColour: return RGB(0, 0, 255);
    case StringIds::kMagentaColour: return RGB(255, 0, 255);
    // Gray and any id outside the six colours get a mid gray.
    default: return RGB(0x7F, 0x7F, 0x7F);
  }
}

void GWMFontWrapper::DrawColourItem(const DRAWITEMSTRUCT* item) {
  // An itemID of -1 means there is no item to draw, for example when the list is empty.
  if (item == nullptr || item->hDC == nullptr || item->itemID == static_cast<UINT>(-1)) return;
  const RECT& r = item->rcItem;
  const int textId = colours_.GetItemData(static_cast<int16_t>(item->itemID));
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  // The rest of the item first, in the highlight or window colour.
  HBRUSH back = CreateSolidBrush(GetSysColor(selected ? kHighlightColour : COLOR_WINDOW));
  FillRect(item->hDC, &r, back);
  DeleteObject(back);
  // The swatch in the left quarter, inset 2 by 3 pixels, framed black one
  // pixel outside.
  const LONG quarter = (r.right - r.left) / 4;
  RECT swatch{r.left + 2, r.top + 3, r.left + quarter - 2, r.bottom - 3};
  RECT frame{swatch.left - 1, swatch.top - 1, swatch.right + 1, swatch.bottom + 1};
  HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
  FillRect(item->hDC, &frame, black);
  DeleteObject(black);
  HBRUSH fill = CreateSolidBrush(SwatchColour(textId));
  FillRect(item->hDC, &swatch, fill);
  DeleteObject(fill);
  RWWString text;
  colours_.GetItemText(static_cast<int16_t>(item->itemID), &text);
  // A transparent background lets the text sit on the fill drawn above; the old mode is restored
  // afterwards.
  const int oldMode = SetBkMode(item->hDC, TRANSPARENT);
  // Copied so that ExtTextOutW gets a terminated buffer; a null text buffer becomes an empty
  // string.
  const std::u16string copy(text.Data() != nullptr ? text.Data() : u"", text.Length());
  // The text starts right after the swatch quarter and is centred for a height of 16 pixels. For
  // an item 24 pixels high, it starts at top + 4.
  ExtTextOutW(item->hDC, r.left + quarter, r.top + ((r.bottom - r.top) - 16) / 2, 0, nullptr, copy.c_str(),
              static_cast<UINT>(copy.size()), nullptr);
  SetBkMode(item->hDC, oldMode);
}

void GWMFontWrapper::RefreshAvailability() {
  ApplyAvailability(Marks()->GetDetailsAvailability());
  // A printer without colours has "Gray" alone: shown, with nothing to
  // choose.
  if (Marks()->IsColorDevice() == 0) EnableControl(3, 0);
}
