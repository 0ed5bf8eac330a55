// The small helpers the pages' accessors and wrappers share: a setting of
// the session's views read, written or asked whether it changed; the check
// boxes and clicks of a dialog; texts loaded or turned into numbers.
#pragma once

#include <cstdint>

#include "model/GFeatureIds.h"
#include "rw/RWWString.h"
#include "ui/framework/GSettingsView.h"
#include "win32/Types.h"

class GUISession;

namespace pages {

// The live settings' value of that id, or the fallback when the session or
// the value is missing.
int16_t SettingValue(GUISession* session, int32_t id, int fallback = 0);
// Writes the value into the live settings (nothing without a session).
void SetSettingValue(GUISession* session, int32_t id, int16_t value);
// The live setting of that id changed since the sheet last looked.
bool SettingChanged(GUISession* session, int32_t id);
// The UI-state value of that key; 0 when missing.
int16_t UIStateValue(GUISession* session, int32_t id);
// The device model's value of that id; 0 when missing.
int ModelValue(GUISession* session, int32_t id);

// The Print Quality Details dialog's resolution section of the live
// settings, or a view over nothing; a value read from it, or the fallback.
GSettingsView DetailsResolutionView(GUISession* session);
int DetailsReadIn(const GSettingsView& view, int32_t id, int fallback);
// The Zep value "on" in the resolution section.
constexpr int16_t kDetailsZepOn = 4;

// The job-control options of the PS page's "Advanced..." dialog, in the
// order of the dialog's rows.
constexpr int32_t kPSAdvancedFeatures[] = {GFeatureIds::kPsLeadingControlD, GFeatureIds::kPsTrailingControlD,
                                           GFeatureIds::kPjlJobCommands, GFeatureIds::kPsAscii85,
                                           GFeatureIds::kPsErrorHandler};

// Check boxes: checked or not; as 1 or 0; checked exactly for the value 1.
bool BoxChecked(HWND dialog, int id);
void SetBox(HWND dialog, int id, bool checked);
int16_t CheckedValue(HWND dialog, int id);
void CheckIfOne(HWND dialog, int id, int16_t value);
// A button click: of that control, or of any.
bool IsCheckCommand(UINT message, WPARAM wParam, int id);
bool IsClick(UINT message, WPARAM wParam);

// The module's string of that id (empty when it has none).
RWWString Text(int id);
// The value in decimal digits.
RWWString Decimal(int value);
// 1 and the value (at most 0xFFFF) when the whole text is an unsigned
// decimal number, else 0.
int ParseUnsigned(const RWWString& text, long* value);

}  // namespace pages
