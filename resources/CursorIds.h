// CursorIds: the ids of the cursors of the module's resources, by name.
// The resource library carries them (the host adds them beside the
// pictures) and the pages and dialogs (ui/) load them by the same names;
// nowhere else is a cursor id written as a number. The header holds
// constants only.
#pragma once

namespace CursorIds {

// The hand over what a click changes: the printer picture's trays and
// bins, the preview's sheet, the paper size's text and the feature tip.
inline constexpr int kHand = 11270;

}  // namespace CursorIds
