// GJobContext: what the stages of the print path (the page filters and the
// generators) read about the job they print: how it is rendered (the gray
// function, the raster and text decisions, imposition left to a PostScript
// printer), its font database, the turn of a medium to an orientation, and
// the front end's watermark drawing. The print-side instance is the context
// of its jobs and hands it to the stages with each document start
// (GDocumentStart::GetJobContext); a stage given none prints as for a job
// without a print-side instance: luminance gray, no watermark, media as
// they come.
#pragma once

#include <cstdint>

#include "graphics/GGrayConversion.h"
#include "model/GShortPoint.h"
#include "printpath/GWatermarkDescription.h"
#include "rw/RWWString.h"

class GCommand;
class GFontDatabase;
class GMedia;

class GJobContext {
 public:
  virtual ~GJobContext() = default;

  // The job's gray function (see graphics/GGrayConversion.h).
  virtual GGrayFunction GetGrayConversion() const = 0;
  // The job's font database (borrowed); null when it has none.
  virtual GFontDatabase* GetFontDatabase() const = 0;
  // 1 when the job is rendered as raster, which does not use adaptive
  // compression (flag as GRenderInstance::IsRasterized takes it).
  virtual int UsesAdaptiveCompression(int flag) const = 0;
  // The colour texts of the watermark are printed black (non-zero).
  virtual int GetTextAsBlack() const = 0;
  // A PostScript printer imposes n-up and booklets itself (non-zero).
  virtual int GetPostScriptNupOrBooklet() const = 0;
  // Turns the medium to the orientation in place when it differs.
  virtual void OrientMedium(GMedia* medium, int32_t orientation) = 0;
  // The same for a medium a page carries to the printer, after the margin
  // filter has given it the printer's own margins whatever margins the job
  // lays its pages out for: it turns among the printer's own media.
  virtual void OrientPrinterMedium(GMedia* medium, int32_t orientation) { OrientMedium(medium, orientation); }

  // 1 while the page being sent is the empty back the job adds to a page
  // printed alone on letterhead: a side the user drew nothing on, which
  // carries no watermark.
  virtual int SendingBlankBack() const { return 0; }

  // The front end's watermark drawing: a face for the description on a
  // page of that size (a handle, 0 when none can be made), its release
  // (the handle may be cleared), and a new command (owned by the caller)
  // that draws the text on the current page with the face in the colour,
  // or null.
  virtual uint32_t CreateWatermarkFace(const GWatermarkDescription& description, GShortPoint pageSize) = 0;
  virtual void ReleaseWatermarkFace(uint32_t* face) = 0;
  virtual GCommand* CreateWatermarkCommand(RWWString text, uint32_t face, GShortPoint pageSize,
                                           const GWatermarkColour& colour, GMedia* medium, int32_t characterSet) = 0;

  // The gray function of a job's context: none (luminance) without one.
  static GGrayFunction GrayFunctionOf(const GJobContext* context) {
    return context != nullptr ? context->GetGrayConversion() : nullptr;
  }
};
