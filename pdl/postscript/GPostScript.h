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
// fonts (GPostScriptFonts). What the printer was last sent for the drawing
// is one record, GPostScriptSentState, attached to the generator's sent
// memory; the writer keeps what it wrote of the job's frame, and the output
// the stream's mode. Each command of the generator hands on to the part
// that owns its concern.
//
// The parts stand in floors, each including only the floors below it: the
// output (with the writer); the drawing state, the only part that holds
// the sent state (the others ask it and call its verbs); the drawers (the
// paths, the raster, the fonts, then the text); the job and the page; this
// shell on top. Where the drawing state needs a drawer (the pattern of a
// pattern paint), it asks through an interface it declares
// (GPostScriptPatternTiles), which the raster part implements. Each part
// is handed only what it calls: the shared context (no part in it), the
// parts below it (the drawing state: the pattern tiles; the paths: the
// drawing state; the raster: the drawing state and the paths; the fonts:
// the drawing state; the text: the drawing state, the paths and the
// fonts; the job: the drawing state and the fonts; the page: the drawing
// state and the paths), and the base's services of its floor: the output
// GPostScriptOutputHost, the drawing floor GPostScriptBase, the job and
// the page GPostScriptJobBase. None is handed the generator itself: paints
// and path pieces dispatch themselves to the base's painter, and the
// downloaded-font records reach the generator as their owner
// (GDownloadOwner).
//
// The parts return nothing: a refused write is latched in the output (the
// first one, GOutputSink), and so is a step's own failing status. Each
// command of this shell answers the latch, taken and cleared.
#pragma once

#include <cstdint>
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
#include "rw/RWMembers.h"

class GDeviceFontDescription;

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
  [[nodiscard]] int16_t ApplyTo(GPeripheral* target) override;

  // A released font is deleted under its font number, every sub-font it
  // defined, as its kind defines them (GPostScriptFonts); by name alone
  // nothing is done.
  [[nodiscard]] int16_t RemoveDownloadedFont(const RWCString&) override { return 0; }
  void RemoveFromPrinter(const GDownloadRecord& record) override;

  // Commands go to this generator first and then through its active
  // children; a document or page end goes through the children first.
  // A failing status becomes an error command.
  GCountedPtr Send(GCommand* command) override;

  // ---- Paths (GPostScriptPaths) ----
  // Each starts driver drawing (stream mode 1).
  [[nodiscard]] int16_t DrawArc(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawChord(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawEllipse(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawPie(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawRectangle(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawRoundRectangle(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawPolygon(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawPolyline(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawPolylineTo(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawPolyBezier(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawPolyBezierTo(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawPath(GGraphic* graphic) override;
  [[nodiscard]] int16_t BeginScanLines(GGraphic* graphic) override;
  [[nodiscard]] int16_t ScanLines(GGraphic* graphic) override;
  [[nodiscard]] int16_t EndScanLines(GGraphic* graphic) override;
  [[nodiscard]] int16_t ClipToPath(GClipToPath* clip) override;
  // Only inside a page: the device transform, then the attribute's offset,
  // rotation and scale.
  [[nodiscard]] int16_t SetTransform(GTransformAttribute* transform) override;

  // ---- Drawing state (GPostScriptDrawingState) ----
  // Attribute receivers; each clears the attribute's changed mark.
  [[nodiscard]] int16_t SetBrush(GBrush* brush) override;
  [[nodiscard]] int16_t SetNoBrush(GNoBrush* brush) override;
  [[nodiscard]] int16_t SetBrushColor(GColorPaint* paint) override;
  [[nodiscard]] int16_t SetBrushPattern(GPaint* pattern) override;
  [[nodiscard]] int16_t SetPen(GPen* pen) override;
  [[nodiscard]] int16_t SetNoPen(GNoPen* pen) override;
  [[nodiscard]] int16_t SetDashedPen(GDashedPen* pen) override;
  [[nodiscard]] int16_t SetPenColor(GColorPaint* paint) override;
  [[nodiscard]] int16_t SetPenPattern(GPaint* pattern) override;
  [[nodiscard]] int16_t SetLineCap(GCap* cap) override;
  [[nodiscard]] int16_t SetLineJoin(GJoint* joint) override;
  [[nodiscard]] int16_t SetMiterJoin(GMiterJoint* joint) override;
  [[nodiscard]] int16_t SetFillMode(GFillMode* fillMode) override;
  [[nodiscard]] int16_t ClipToPage(GClipToPage* clip) override;
  [[nodiscard]] int16_t ClipToRectangles(GClipToRectangle* clip) override;
  [[nodiscard]] int16_t ClipToRectangle(GClipToSingleRectangle* clip) override;
  [[nodiscard]] int16_t SetRasterOperation(GRasterOperation* operation) override;
  // These settings need nothing of the generator: the changed mark is
  // cleared.
  [[nodiscard]] int16_t SetColorMap(GColorMap* colorMap) override;
  [[nodiscard]] int16_t SetHalftone(GHalftone* halftone) override;
  [[nodiscard]] int16_t SetString(GStringAttribute* text) override;
  [[nodiscard]] int16_t SetEnum(GEnumAttribute* enumeration) override;
  [[nodiscard]] int16_t SetRange(GRangeAttribute* range) override;

  // ---- Images and patterns (GPostScriptRaster) ----
  // The raster graphic cut to the page and to the graphics state's clip.
  [[nodiscard]] int16_t DrawRaster(GGraphic* graphic) override;

  // ---- Text (GPostScriptText) ----
  [[nodiscard]] int16_t DrawText(GGraphic* graphic) override;
  int32_t QueryFontHandling(GFontFace* face) override;
  int32_t QueryTextHandling(const GFontMetrics* metrics, int32_t kind, int32_t selector, const char** outText,
                            int32_t italic, int32_t weight, GDeviceFontDescription** outDescription) override;

  // ---- Downloaded fonts (GPostScriptFonts) ----
  [[nodiscard]] int16_t DownloadFace(GDownloadFace* command) override;

  // ---- Job and page (GPostScriptJob, GPostScriptPage) ----
  // The job settings into a reset writer (nothing is written yet: the
  // header goes out with the first page).
  [[nodiscard]] int16_t DocumentStart(GDocumentStart* command) override;
  // The page's drawing state forgotten; the page's medium (a default
  // Letter page without one), orientation, copies and input bin go into
  // the writer, then the header (first page) and the page setup.
  [[nodiscard]] int16_t PageStart(GPageStart* command) override;
  [[nodiscard]] int16_t PageEnd(GPageEnd* command) override;
  // The trailer; closes an owned channel.
  [[nodiscard]] int16_t DocumentEnd(GDocumentEnd* command) override;
  // Drops the job without a trailer.
  [[nodiscard]] int16_t JobAbort(GJobAbort* command) override;
  // Raw PostScript addressed to this generator's class.
  [[nodiscard]] int16_t PassThrough(GPassThroughCommand* command) override;
  // Procset 0 (kind 19: again, even when it was written).
  [[nodiscard]] int16_t DownloadHeader(GDownloadHeaderCommand* command) override;
  // Feature 601 says whether application data came first.
  [[nodiscard]] int16_t SetValue(GValueAttribute* value) override;
  // Resets the writer and the application-data state with the state.
  void RebuildCurrentState() override;

  // Stored body after the generator base's: version 1, reserved setting
  // (16-bit), sink status (16-bit), sink enabled (32-bit), x and y
  // resolution (16-bit each), colour mode (32-bit).
  RW_STORED_MEMBERS();

 protected:
  // Set by the job, page and drawing operations; stored (but the current
  // point).
  int16_t reservedSetting_ = 1;
  uint16_t sinkStatus_ = 0;
  int32_t sinkEnabled_ = 1;
  uint16_t xResolution_ = 600;
  uint16_t yResolution_ = 600;
  int32_t colourMode_ = 0;  // 1 colour, 0 gray
  int16_t currentX_ = 0;
  int16_t currentY_ = 0;

 private:
  // The generator base's services, granted to the parts: to the drawing
  // floor as GPostScriptBase, to the job and the page as
  // GPostScriptJobBase, to the output as GPostScriptOutputHost; and the
  // download records the sent state forgets with the printer.
  class Base final : public GPdlGenerator::ServicesOf<GPostScriptJobBase, GPostScriptOutputHost>,
                     public GPostScriptSentState::Downloads {
   public:
    explicit Base(GPostScript& owner) : ServicesOf(owner), owner_(owner) {}
    int32_t ClipPathFlag() const override { return owner_.GetClipPathFlag(); }
    int32_t ProgressFlag() const override { return owner_.GetProgressFlag(); }
    void ForgetDownloads() override;
    void LeaveDocument(bool aborted) override;

   private:
    GPostScript& owner_;
  };

  // The stored output settings, in the shared block's order.
  OutputBlock Output() const;
  void TakeOutput(const OutputBlock& block);
  void AttachSentState();
  // The command's answer: the status latched in the output, taken.
  [[nodiscard]] int16_t Answer() { return output_.TakeWriteStatus(); }

  // The context the parts share, the record of what was sent (the drawing
  // state's alone; attached to the sent memory, which forgets it where the
  // printer forgets), and the parts.
  Base base_{*this};
  GPostScriptSentState sentState_{&base_};

 protected:
  // The parts a test reads through a generator of its own (no command
  // asks them).
  GPostScriptDocumentState document_;
  GPostScriptPageState page_;
  GPostScriptOutput output_{base_,
                            {document_.wrapApplicationData, document_.applicationMode, page_.media, xResolution_,
                             yResolution_},
                            sinkStatus_,
                            sinkEnabled_};

 private:
  GPostScriptContext context_{base_,        output_,      GetJobSetUp(), document_, page_,    xResolution_,
                              yResolution_, colourMode_,  currentX_,     currentY_};
  GPostScriptDrawingState drawing_{context_, sentState_, raster_};
  GPostScriptPaths paths_{context_, drawing_};

 protected:
  GPostScriptRaster raster_{context_, drawing_, paths_};

 private:
  GPostScriptFonts fonts_{context_, drawing_};
  GPostScriptText text_{context_, drawing_, paths_, fonts_};
  GPostScriptJob job_{context_, base_, drawing_, fonts_};
  GPostScriptPage pageWriter_{context_, base_, drawing_, paths_};
};

RWCollectable* GPostScriptCreate();
