// The module's own UI provider: the private UI interface the property-sheet
// bridge asks for pages. UIInitialize creates the sheet's UI session, builds
// the pages of the document sheet (Finishing, Effects, Paper, Destination,
// PS when the printer offers it, Basics) and of the device sheet (NT Forms,
// Configure), each a GPropertyPage over its dialog with its control
// wrappers, and registers the setting rules. UIConfigToSettings copies what
// the printer reported about itself into the sheet's installable options.
// The module exports these five under their interface names.
#pragma once

#include <cstdint>

#include "resources/DialogIds.h"
#include "resources/HelpIds.h"
#include "resources/StringIds.h"
#include "win32/Types.h"

class GPropertyPage;
class GUISession;
struct GUIData;
struct PROPSHEETPAGEW;

namespace UIProvider {

constexpr int kInterfaceVersion = 2;

// Pages of the sheets.
constexpr int16_t kDocumentPages = 5;  // without the PS page
constexpr int16_t kDevicePages = 2;

// Dialog ids, help contexts and title strings of the pages.
struct PageInfo {
  int16_t dialogId;
  int16_t helpContext;
  int titleId;  // 0: the page has no title of its own
};
constexpr PageInfo kFinishingPage{DialogIds::kFinishingPage, HelpIds::kFinishingPageHelp, StringIds::kFinishingTitle};
constexpr PageInfo kEffectsPage{DialogIds::kEffectsPage, HelpIds::kEffectsPageHelp, StringIds::kEffectsTitle};
constexpr PageInfo kPaperPage{DialogIds::kPaperPage, HelpIds::kPaperPageHelp, StringIds::kPaperTitle};
constexpr PageInfo kDestinationPage{DialogIds::kDestinationPage, HelpIds::kDestinationPageHelp, StringIds::kDestinationTitle};
constexpr PageInfo kPSPage{DialogIds::kPostScriptPage, HelpIds::kPostScriptPageHelp, 0};
constexpr PageInfo kBasicsPage{DialogIds::kBasicsPage, HelpIds::kBasicsPageHelp, StringIds::kBasicsTitle};
constexpr PageInfo kNTFormsPage{DialogIds::kFormsPage, HelpIds::kFormsPageHelp, 0};
constexpr PageInfo kConfigurePage{DialogIds::kConfigurePage, HelpIds::kConfigurePageHelp, 0};
// The instruction page of manual two-sided printing (the prompt modes).
constexpr int16_t kInstructionPage = DialogIds::kManualDuplexDialog;
// Built on request only: no sheet shows it.
constexpr PageInfo kDebugPage{DialogIds::kDebugPage, static_cast<int16_t>(0xFFFF), 0};

// The number of pages the sheet kind gets: 5 (6 with the PS page) for a
// document sheet (bits 0-1), 2 more for a device sheet (bit 2).
int16_t CountPages(const GUIData* data);

}  // namespace UIProvider

int UIInterfaceVersion();
// Pass 1 (no page array): the number of pages. Pass 2: fills that many pages
// from start and answers the number; nothing is filled (0) when the pages do
// not fit the page array, when the resource library cannot be loaded, or
// when a page already holds a page object.
int16_t UIInitialize(GUIData* data, int16_t start);
// Deletes the page objects of this provider's pages and the session; 0.
int16_t UIDestroy(GUIData* data);
// Copies the discovered configuration into the installable options; 0.
// Nothing is copied when the printer entry, its configuration, the
// installable options or the auto-configuration is missing.
int16_t UIConfigToSettings(GUIData* data);
// Does nothing; 0.
int16_t UISettingsToConfig(GUIData* data);

// Builds the Debug page (its compression choice) over that page record for
// the session; the caller deletes the page object. No sheet adds it.
GPropertyPage* BuildDebugPage(PROPSHEETPAGEW* page, GUISession* session);

// The UI session a filled GUIData keeps; null before pass 2.
GUISession* UIProviderSession(const GUIData* data);
