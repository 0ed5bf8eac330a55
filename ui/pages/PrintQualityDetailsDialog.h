// Adds the Print Quality Details dialog's wrappers to the dialog, in their
// order, over the session's settings.
#pragma once

class GModalDialog;
class GUISession;

void AddPrintQualityDetailsWrappers(GModalDialog& dialog, GUISession* session);
