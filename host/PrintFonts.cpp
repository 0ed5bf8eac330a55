/*
 * Forwards the host's print-font setup to the print path's graphics services and font pool.
 */
#include "host/PrintFonts.h"

#include "printpath/GraphicsServices.h"

namespace qvhost {

void AddPrintFontServices(GUpwardServices* services) { AddGraphicsServices(services); }

void StartPrintFontPool() { CreateFontPool(); }

void StopPrintFontPool() { DestroyFontPool(); }

}  // namespace qvhost
