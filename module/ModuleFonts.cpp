/*
 * Hands font service registration, and the font pool's creation and destruction, on to the
 * graphics services.
 */
#include "module/ModuleFonts.h"

#include "printpath/GraphicsServices.h"

namespace qvmodule {

void AddFontServices(GUpwardServices* services) { AddGraphicsServices(services); }

void StartFontPool() { CreateFontPool(); }

void StopFontPool() { DestroyFontPool(); }

}  // namespace qvmodule
