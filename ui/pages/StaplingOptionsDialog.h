// Runs the Stapling Options dialog over the page with an undo level; the
// button that ended it.
#pragma once

#include "win32/Types.h"

class GUISession;

int RunStaplingOptionsDialog(GUISession* session, HWND owner);
