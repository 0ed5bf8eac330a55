/*
 * Resolves the page medium's counted pointer to its GMedia.
 */
#include "pdl/pclxl/GCheetahContext.h"

#include "model/GMedia.h"

GMedia* GCheetahPageMedium::Media() const { return static_cast<GMedia*>(media.Pointee()); }
