/*
 * Starts a pending document only when none has started; job storage key and path ends are empty
 * defaults.
 */
#include "printpath/GFrontEndInstance.h"

int16_t GFrontEndInstance::EnsureDocumentStarted() { return IsDocumentStarted() != 0 ? 0 : StartDocument(); }

RWWString GFrontEndInstance::GetJobStorageKeyPath() { return RWWString(); }

void GFrontEndInstance::EndNestedPath(GCommand*, int) {}

void GFrontEndInstance::EndOutermostPath(GCommand*, int) {}
