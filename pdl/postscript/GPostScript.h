// GPostScript: the PostScript Level 2 page-description generator. It is a
// generator peripheral (the printer's child with feature id 101) that turns
// the commands and graphics of a job into one DSC-structured PostScript job
// per document. Its stored body keeps a reserved setting, the output
// sink's status and enabled flag, the resolution and the colour mode.
//
// The generator is the persistent shell that the printer and the print
// path know; the work is done by its parts, which share one context
// (GPostScriptContext): the output (GPostScriptOutput: the writer PSLIB,
// its sink to the channel, the sink status and the stream mode), the job
// (GPostScriptJob), the page (GPostScriptPage), the drawing state
// (GPostScriptDrawingState), the paths (GPostScriptPaths, in
// GPostScriptDraw.cpp), the images (GPostScriptRaster, in
// GPostScriptImage.cpp), the text (GPostScriptText) and the downloaded
// fonts (GPostScriptFonts). What the printer was last sent is one record,
// GPostScriptSentState, attached to the generator's sent memory. Each
// command of the generator hands on to the part that owns its concern.
//
// The parts stand in floors, each including only the floors below it: the
// output and the sent state; the drawing state; the drawers (the paths,
// the raster, the fonts, then the text); the job and the page; this shell
// on top. Where the drawing state needs a drawer (the pattern of a pattern
// paint), it asks through an interface it declares
// (GPostScriptPatternTiles), which the raster part implements. The
// downloaded-font records reach the generator through the base
// (GDownloadOwner).
#pragma once

#include <cstdint>
#include <string>

#include "graphics/GBitmap.h"
#include "graphics/GRect.h"
#include "model/GCountedPtr.h"
#include "pdl/GPdlGenerator.h"
#include "pdl/postscript/GPostScriptContext.h"
#include "pdl/postscript/GPostScriptDrawingState.h"
#include "pdl/postscript/GPostScriptFonts.h"
#include "pdl/postscript/GPostScriptJob.h"
#include "pdl/postscript/GPostScriptOutput.h"
#include "pdl/postscript/GPostScriptPage.h"
#include "pdl/postscript/GPostScriptPaths.h"
#include "pdl/postscript/GPostScriptRaster.h"
#include "pdl/postscript/GPostScriptSentState.h"
#include "pdl/postscript/GPostScriptText.h"
#include "pdl/postscript/PSLIB.h"
#include "rw/RWMembers.h"

class GDeviceFontDescription;
class GDitherMatrix;
class GMedia;

constexpr RWClassID GPostScriptClassId = GGeneratorClassIds::kPostScript;

class GPostScript : public GPdlGenerator {
 public:
  // Reserved setting 1, sink status 0, sink enabled, 600 by 600 dpi, colour
  // mode 0, current point (0, 0).
  GPostScript();
  explicit GPostScript(const int32_t* id);
  GPostScript(const RWCString& name, GState* defaultState, GConfiguration* configuration, const int32_t* id,
              int32_t addOnListId, int32_t addOnKind, int32_t addOnMode);
  GPostScript(const GPostScript& other);
  // Nothing when the two are the same or do not differ; the sink status is
  // not taken.
  GPostScript& operator=(const GPostScript& other);
  ~GPostScript() override;

  static RWClassID StaticClassId() { return GPostScriptClassId; }
  static uint32_t ClassVersion() { return 1; }

  QV_PERSISTENT_KIND(GPostScript);
  // The generator base's match, and equal reserved setting, colour mode and
  // current point.
  int Matches(const MPersistentObject* other) const override;
  // Asks the target to take a copy of this generator
  // (UsePostScriptGenerator).
  int16_t ApplyTo(GPeripheral* target) override;

  // A released font is deleted under its font number, every sub-font it
  // defined, as its kind defines them (GPostScriptFonts); by name alone
  // nothing is done.
  int16_t RemoveDownloadedFont(const RWCString&) override { return 0; }
  void RemoveFromPrinter(const GDownloadRecord& record) override;

  // Commands go to this generator first and then through its active
  // children; a document or page end goes through the children first.
  // A failing status becomes an error command.
  GCountedPtr Send(GCommand* command) override;

  // ---- Paths (GPostScriptPaths) ----
  // Each starts driver drawing (stream mode 1) and answers the sink status.
  int16_t DrawArc(GGraphic* graphic) override;
  int16_t DrawChord(GGraphic* graphic) override;
  int16_t DrawEllipse(GGraphic* graphic) override;
  int16_t DrawPie(GGraphic* graphic) override;
  int16_t DrawRectangle(GGraphic* graphic) override;
  int16_t DrawRoundRectangle(GGraphic* graphic) override;
  int16_t DrawPolygon(GGraphic* graphic) override;
  int16_t DrawPolyline(GGraphic* graphic) override;
  int16_t DrawPolylineTo(GGraphic* graphic) override;
  int16_t DrawPolyBezier(GGraphic* graphic) override;
  int16_t DrawPolyBezierTo(GGraphic* graphic) override;
  int16_t DrawPath(GGraphic* graphic) override;
  int16_t BeginScanLines(GGraphic* graphic) override;
  int16_t ScanLines(GGraphic* graphic) override;
  int16_t EndScanLines(GGraphic* graphic) override;
  int16_t ClipToPath(GClipToPath* clip) override;
  // Only inside a page: the device transform, then the attribute's offset,
  // rotation and scale.
  int16_t SetTransform(GTransformAttribute* transform) override;

  // ---- Drawing state (GPostScriptDrawingState) ----
  // Attribute receivers; each clears the attribute's changed mark.
  int16_t SetBrush(GBrush* brush) override;
  int16_t SetNoBrush(GNoBrush* brush) override;
  int16_t SetBrushColor(GColorPaint* paint) override;
  int16_t SetBrushPattern(GPaint* pattern) override;
  int16_t SetPen(GPen* pen) override;
  int16_t SetNoPen(GNoPen* pen) override;
  int16_t SetDashedPen(GDashedPen* pen) override;
  int16_t SetPenColor(GColorPaint* paint) override;
  int16_t SetPenPattern(GPaint* pattern) override;
  int16_t SetLineCap(GCap* cap) override;
  int16_t SetLineJoin(GJoint* joint) override;
  int16_t SetMiterJoin(GMiterJoint* joint) override;
  int16_t SetFillMode(GFillMode* fillMode) override;
  int16_t ClipToPage(GClipToPage* clip) override;
  int16_t ClipToRectangles(GClipToRectangle* clip) override;
  int16_t ClipToRectangle(GClipToSingleRectangle* clip) override;
  int16_t SetRasterOperation(GRasterOperation* operation) override;
  // A colour's gray byte by the job's gray conversion.
  uint8_t GrayOf(uint8_t red, uint8_t green, uint8_t blue) const;
  // These settings need nothing of the generator: the changed mark is
  // cleared.
  int16_t SetColorMap(GColorMap* colorMap) override;
  int16_t SetHalftone(GHalftone* halftone) override;
  int16_t SetString(GStringAttribute* text) override;
  int16_t SetEnum(GEnumAttribute* enumeration) override;
  int16_t SetRange(GRangeAttribute* range) override;

  // ---- Images and patterns (GPostScriptRaster) ----
  // The raster graphic cut to the page and to the graphics state's clip.
  int16_t DrawRaster(GGraphic* graphic) override;
  // Writes the bitmap (source span) as an image at the destination, or as
  // a pattern the procset defines and leaves for "G" or "K".
  virtual void DrawImage(const GBitmap& bitmap, GRect source, GRect destination, bool pattern, int32_t transparent,
                         int32_t kind);
  // 1 when the paint's pattern was written (kind 1 brush, 2 pen), 0 when
  // it cannot be.
  virtual int32_t DefinePattern(GPaint* pattern, int32_t kind);
  // The pattern of a bitmap: a square cell, scaled to the device when
  // asked; 0 for an empty bitmap.
  int32_t DefinePatternBitmap(const GBitmap& bitmap, int32_t transparent, int32_t deviceScaling, int32_t kind);
  // The job's dither matrix (the configuration's, for the resolution).
  GDitherMatrix* GetDitherMatrix() const { return document_.DitherMatrix(); }

  // ---- Text (GPostScriptText) ----
  int16_t DrawText(GGraphic* graphic) override;
  int32_t QueryFontHandling(GFontFace* face) override;
  int32_t QueryTextHandling(const GFontMetrics* metrics, int32_t kind, int32_t selector, const char** outText,
                            int32_t italic, int32_t weight, GDeviceFontDescription** outDescription) override;

  // ---- Downloaded fonts (GPostScriptFonts) ----
  int16_t DownloadFace(GDownloadFace* command) override;

  // ---- Job and page (GPostScriptJob, GPostScriptPage) ----
  // The job settings into a reset writer (nothing is written yet: the
  // header goes out with the first page).
  int16_t DocumentStart(GDocumentStart* command) override;
  // The page's drawing state forgotten; the page's medium (a default
  // Letter page without one), orientation, copies and input bin go into
  // the writer, then the header (first page) and the page setup.
  int16_t PageStart(GPageStart* command) override;
  int16_t PageEnd(GPageEnd* command) override;
  // The trailer; closes an owned channel.
  int16_t DocumentEnd(GDocumentEnd* command) override;
  // Drops the job without a trailer.
  int16_t JobAbort(GJobAbort* command) override;
  // Raw PostScript addressed to this generator's class.
  int16_t PassThrough(GPassThroughCommand* command) override;
  // Procset 0 (kind 19: again, even when it was written).
  int16_t DownloadHeader(GDownloadHeaderCommand* command) override;
  // Feature 601 says whether application data came first.
  int16_t SetValue(GValueAttribute* value) override;
  // Resets the writer and the application-data state with the state.
  void RebuildCurrentState() override;

  // ---- Output (GPostScriptOutput) ----
  // Moves between nothing started (0), driver drawing (1) and application
  // data (2), writing what the change needs.
  virtual void EnsureStreamStarted(int32_t mode);
  // The sink status, cleared.
  uint16_t TakeStatus() { return static_cast<uint16_t>(output_.TakeWriteStatus()); }
  PSLIB& Writer() { return output_.Writer(); }

  // ---- Reading ----
  int32_t GetStreamMode() const { return sentState_.streamMode; }
  GMedia* GetCurrentMedia() const { return page_.Media(); }

  // Stored body after the generator base's: version 1, reserved setting
  // (16-bit), sink status (16-bit), sink enabled (32-bit), x and y
  // resolution (16-bit each), colour mode (32-bit).
  RW_STORED_MEMBERS();

  uint16_t GetXResolution() const { return xResolution_; }
  uint16_t GetYResolution() const { return yResolution_; }
  int32_t GetColourMode() const { return colourMode_; }

 protected:
  // Set by the job, page and drawing operations; stored (but the current
  // point, which the sent state keeps).
  int16_t reservedSetting_ = 1;
  uint16_t sinkStatus_ = 0;
  int32_t sinkEnabled_ = 1;
  uint16_t xResolution_ = 600;
  uint16_t yResolution_ = 600;
  int32_t colourMode_ = 0;  // 1 colour, 0 gray
  // The printer state this generator last wrote, attached to the sent
  // memory, which forgets it where the printer forgets; the writer reads
  // and updates it too.
  GPostScriptSentState sentState_;

 private:
  // The generator base's protected services, granted to the parts, and the
  // download records the sent state forgets with the printer.
  class Base final : public GPdlGenerator::ServicesOf<GPostScriptBase> {
   public:
    explicit Base(GPostScript& owner) : ServicesOf(owner), owner_(owner) {}
    void ForgetDownloads() override;
    void LeaveDocument(bool aborted) override;

   private:
    GPostScript& owner_;
  };

  // The stored output settings, in the shared block's order.
  OutputBlock Output() const;
  void TakeOutput(const OutputBlock& block);
  void AttachSentState();

  // The context the parts share, and the parts.
  Base base_{*this};
  GPostScriptDocumentState document_;
  GPostScriptPageState page_;
  GPostScriptOutput output_{context_, *this, sinkStatus_, sinkEnabled_, sentState_};
  GPostScriptDrawingState drawing_{context_};
  GPostScriptPaths paths_{context_};
  GPostScriptRaster raster_{context_};
  GPostScriptText text_{context_};
  GPostScriptFonts fonts_{context_};
  GPostScriptContext context_{*this,  base_,        output_,     sentState_, GetJobSetUp(), document_,
                              page_,  xResolution_, yResolution_, colourMode_, drawing_,
                              paths_, raster_,      fonts_};
  GPostScriptJob job_{context_};
  GPostScriptPage pageWriter_{context_};
};

RWCollectable* GPostScriptCreate();
