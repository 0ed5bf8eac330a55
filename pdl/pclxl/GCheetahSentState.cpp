#include "pdl/pclxl/GCheetahSentState.h"

void GCheetahSentState::Forget(GSentMemory::Point point) {
  // What was sent of the drawing state and the font is unknown at every
  // point, after raw data as well.
  ForgetFont();
  drawing = Drawing();
  if (point == GSentMemory::Point::kPassThrough) return;
  // A page starts with the printer's font unset, its pen and brush solid
  // black, both transparency modes opaque and its own raster operation; so
  // does a job.
  penSource = kSourceSolid;
  brushSource = kSourceSolid;
  transparency = 0;
  rasterOperation = GRasterOperationCodes::kSourceOrPattern;
  extendedOperation = false;
}

void GCheetahSentState::ForgetColorSpace() {
  drawing.colorSpace = -1;
  drawing.pen = Source();
  drawing.brush = Source();
}
