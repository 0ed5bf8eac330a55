// GCheetah: the printer-language generator for PCL XL. It is a generator
// peripheral (the printer's child with feature id 101) that turns the
// commands and graphics of a job into a PCL XL stream: the session and its
// data source around the job, one page description per page with its
// medium, orientation, duplex and copies, and the paths, shapes, clips,
// pens, brushes, colours, images and text of the drawing. Its stored body
// keeps the settings that survive in the device model: a reserved setting,
// the output sink's write status and write-enabled flag, the resolution and
// the colour output flag.
//
// The generator is the persistent shell that the printer and the print
// path know; the work is done by its parts, which share one context
// (GCheetahContext): the output (GCheetahOutput: stream, channel, write
// status, stream header), the job (GCheetahJob), the page (GCheetahPage),
// the drawing state (GCheetahDrawingState, with the colours in
// cheetahColor.cpp), the paths (GCheetahPaths, in cheetahDraw.cpp), the
// images (GCheetahRaster, in cheetahImage.cpp), the text (GCheetahText, in
// cheetahText.cpp) and the font download (GCheetahFonts, in
// cheetahFont.cpp). What the printer was last sent is one record,
// GCheetahSentState, attached to the generator's sent memory. Each command
// of the generator hands on to the part that owns its concern.
//
// The parts stand in floors, each including only the floors below it: the
// output and the sent state; the drawing state, the only part that holds
// the sent state (the others ask it and call its verbs); the drawers (the paths,
// the raster, the fonts, then the text); the job and the page; this shell
// on top. Where the drawing state needs a drawer (the raster pattern of a
// pattern paint), it asks through an interface it declares
// (GCheetahPatternTiles), which the raster part implements. Each part is
// handed only what it calls: the shared context (no part in it), the parts
// below it (the drawing state: the pattern tiles; the paths: the drawing
// state and the pattern tiles; the raster: the drawing state; the text:
// the drawing state and the fonts; the job: the drawing state and the
// fonts; the page: the drawing state), and the base's services of its
// floor: the output GCheetahOutputHost, the drawing floor GCheetahBase,
// the job and the page GCheetahJobBase. None is handed the generator
// itself: paints and path pieces dispatch themselves to the base's
// painter, and the downloaded-font records reach the generator as their
// owner (GDownloadOwner).
#pragma once

#include <cstdint>

#include "model/GShortPoint.h"
#include "pdl/pclxl/GCheetahContext.h"
#include "pdl/pclxl/GCheetahDrawingState.h"
#include "pdl/pclxl/GCheetahFonts.h"
#include "pdl/pclxl/GCheetahJob.h"
#include "pdl/pclxl/GCheetahOutput.h"
#include "pdl/pclxl/GCheetahPage.h"
#include "pdl/pclxl/GCheetahPaths.h"
#include "pdl/pclxl/GCheetahRaster.h"
#include "pdl/pclxl/GCheetahSentState.h"
#include "pdl/pclxl/GCheetahText.h"
#include "pdl/GPdlGenerator.h"
#include "pdl/pclxl/XLStream.h"
#include "rw/RWMembers.h"

constexpr RWClassID GCheetahClassId = GGeneratorClassIds::kPclXl;

class GCheetah : public GPdlGenerator {
 public:
  // Size of the stream buffer.
  static constexpr int32_t kStreamBufferSize = GCheetahOutput::kStreamBufferSize;

  // Source kinds of the pen and the brush.
  using SourceKind = GCheetahSentState::SourceKind;
  using enum GCheetahSentState::SourceKind;

  // Reserved setting 1, write status 0, writing enabled, 600 by 600 dpi,
  // no colour output, current point (0, 0), render mode 1, page counter
  // and current duplex -1; a new stream.
  GCheetah();
  explicit GCheetah(const int32_t* id);
  GCheetah(const RWCString& name, GState* defaultState, GConfiguration* configuration, const int32_t* id,
           int32_t addOnListId, int32_t addOnKind, int32_t addOnMode);
  GCheetah(const GCheetah& other);
  // Nothing when the two do not differ.
  GCheetah& operator=(const GCheetah& other);
  // Destroys the stream without flushing it.
  ~GCheetah() override;

  static RWClassID StaticClassId() { return GCheetahClassId; }
  static uint32_t ClassVersion() { return 1; }

  QV_PERSISTENT_KIND(GCheetah);
  // The generator base's match, and equal reserved setting, colour output
  // and current point.
  int Matches(const MPersistentObject* other) const override;
  // Asks the target to take a copy of this generator
  // (UsePclXlGenerator).
  [[nodiscard]] int16_t ApplyTo(GPeripheral* target) override;

  // Stored body after the generator base's: version 1, reserved setting
  // (16-bit), write status (16-bit), write enabled (32-bit), horizontal and
  // vertical resolution (16-bit each), colour output (32-bit). A restored
  // generator starts a new stream.
  RW_STORED_MEMBERS();

  // A document end or page end reaches the children first and then this
  // generator (which writes the page's or the job's end after them); any
  // other command reaches this generator first and, when it succeeds, the
  // children. A failure comes back as an error command.
  GCountedPtr Send(GCommand* command) override;
  // The composite's rebuild; the page counter and the current duplex are
  // unknown again (-1).
  void RebuildCurrentState() override;

  // Every command hands on to its part, which latches a failure (a refused
  // write, or a step's own) in the output; the command answers the latch,
  // taken and cleared.

  // ---- Job and page (GCheetahJob, GCheetahPage) ----
  // The base's start (channel, budget), the stream header, the job
  // settings (colour, resolution, render mode, dither matrix, duplex; each
  // the generator's own where the document's settings leave it out, never
  // the document before's), BeginSession and OpenDataSource.
  [[nodiscard]] int16_t DocumentStart(GDocumentStart* command) override;
  // CloseDataSource and EndSession, the stream flushed; an owned channel is
  // closed (its failure answered).
  [[nodiscard]] int16_t DocumentEnd(GDocumentEnd* command) override;
  // A comment of 120 letters H, the stream flushed and the channel's
  // document ended.
  [[nodiscard]] int16_t DocumentBreak(GCommand* command) override;
  // The page's drawing state forgotten; duplex, media source, media type
  // and size; BeginPage and the page set-up.
  [[nodiscard]] int16_t PageStart(GPageStart* command) override;
  // EndPage with the page's copies; the stream flushed.
  [[nodiscard]] int16_t PageEnd(GPageEnd* command) override;
  // In a document: CloseDataSource and EndSession, the stream flushed.
  [[nodiscard]] int16_t JobAbort(GJobAbort* command) override;
  // Bytes for this generator (target class 767) go out as PassThrough.
  [[nodiscard]] int16_t PassThrough(GPassThroughCommand* command) override;
  // These settings need nothing of the generator: the changed mark is
  // cleared.
  [[nodiscard]] int16_t SetValue(GValueAttribute* value) override;
  [[nodiscard]] int16_t SetString(GStringAttribute* text) override;
  [[nodiscard]] int16_t SetEnum(GEnumAttribute* enumeration) override;
  [[nodiscard]] int16_t SetRange(GRangeAttribute* range) override;

  // ---- Paths (GCheetahPaths) ----
  [[nodiscard]] int16_t DrawArc(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawChord(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawEllipse(GGraphic* graphic) override;
  [[nodiscard]] int16_t EndScanLines(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawPath(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawPie(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawPolyBezier(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawPolyBezierTo(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawPolyline(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawPolylineTo(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawPolygon(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawRectangle(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawRoundRectangle(GGraphic* graphic) override;
  [[nodiscard]] int16_t ScanLines(GGraphic* graphic) override;
  [[nodiscard]] int16_t BeginScanLines(GGraphic* graphic) override;
  [[nodiscard]] int16_t ClipToPath(GClipToPath* clip) override;
  // Only inside a page: the page's default CTM, then origin, rotation and
  // scale; outside a page nothing is written and the mark stays.
  [[nodiscard]] int16_t SetTransform(GTransformAttribute* transform) override;

  // ---- Drawing state (GCheetahDrawingState) ----
  [[nodiscard]] int16_t SetBrush(GBrush* brush) override;
  [[nodiscard]] int16_t SetLineCap(GCap* cap) override;
  [[nodiscard]] int16_t ClipToPage(GClipToPage* clip) override;
  [[nodiscard]] int16_t ClipToRectangles(GClipToRectangle* clip) override;
  [[nodiscard]] int16_t ClipToRectangle(GClipToSingleRectangle* clip) override;
  [[nodiscard]] int16_t SetColorMap(GColorMap* colorMap) override;
  [[nodiscard]] int16_t SetHalftone(GHalftone* halftone) override;
  [[nodiscard]] int16_t SetDashedPen(GDashedPen* pen) override;
  [[nodiscard]] int16_t SetFillMode(GFillMode* fillMode) override;
  [[nodiscard]] int16_t SetLineJoin(GJoint* joint) override;
  [[nodiscard]] int16_t SetMiterJoin(GMiterJoint* joint) override;
  [[nodiscard]] int16_t SetNoBrush(GNoBrush* brush) override;
  [[nodiscard]] int16_t SetNoPen(GNoPen* pen) override;
  [[nodiscard]] int16_t SetPen(GPen* pen) override;
  [[nodiscard]] int16_t SetRasterOperation(GRasterOperation* operation) override;
  // A colour as the pen's or the brush's source: RGB with colour output,
  // else the gray level of the colour.
  [[nodiscard]] int16_t SetPenColor(GColorPaint* paint) override;
  [[nodiscard]] int16_t SetBrushColor(GColorPaint* paint) override;
  // A pattern as the pen's or the brush's source: its raster pattern when
  // it can be defined, else the null source.
  [[nodiscard]] int16_t SetPenPattern(GPaint* pattern) override;
  [[nodiscard]] int16_t SetBrushPattern(GPaint* pattern) override;

  // ---- Images (GCheetahRaster) ----
  // A raster graphic cut to the page and the clip, then drawn; nothing when
  // nothing of it is visible.
  [[nodiscard]] int16_t DrawRaster(GGraphic* graphic) override;

  // ---- Text and fonts (GCheetahText, GCheetahFonts) ----
  // The font a face's text needs (a printer-resident one, or the face
  // downloaded), its characters sent, the font selected and the text
  // written at the graphic's position with its advances.
  [[nodiscard]] int16_t DrawText(GGraphic* graphic) override;
  // RemoveFont; the current font, when it is the one removed, is selected
  // again by the next text.
  [[nodiscard]] int16_t RemoveDownloadedFont(const RWCString& fontName) override;
  // 16 for outlines, + 32 for bitmaps, 4 for neither; 8 (72 for a font in
  // locations 4 to 7) when a printer-resident font stands in.
  int32_t QueryFontHandling(GFontFace* face) override;
  int32_t QueryTextHandling(const GFontMetrics* metrics, int32_t kind, int32_t selector, const char** outText,
                            int32_t italic, int32_t weight, GDeviceFontDescription** outDescription) override;
  int16_t LookupStyleCode(int16_t n) override;
  int32_t CheckEscapeText(const RWCString& text) override;

 protected:
  // Set by the job, page and drawing operations; stored (but the current
  // point).
  int16_t reservedSetting_ = 1;
  uint16_t writeStatus_ = 0;
  int32_t writeEnabled_ = 1;
  uint16_t xResolution_ = 600;
  uint16_t yResolution_ = 600;
  int32_t colourOutput_ = 0;
  int16_t currentX_ = 0;
  int16_t currentY_ = 0;

  // The printer state this generator last wrote, attached to the sent
  // memory, which forgets it where the printer forgets.
  GCheetahSentState sentState_;

 private:
  // The generator base's services, granted to the parts: to the drawing
  // floor as GCheetahBase, to the job and the page as GCheetahJobBase, to
  // the output as GCheetahOutputHost.
  class Base final : public GPdlGenerator::ServicesOf<GCheetahJobBase, GCheetahOutputHost> {
   public:
    explicit Base(GCheetah& owner) : ServicesOf(owner), owner_(owner) {}
    GState* CurrentState() const override { return owner_.GetCurrentState(); }
    void LeaveDocument(bool aborted) override;
    int32_t ProgressFlag() const override { return owner_.GetProgressFlag(); }
    const GJobSetUp& JobSetUp() const override { return owner_.GetJobSetUp(); }

   private:
    GCheetah& owner_;
  };

  // The stored output settings, in the shared block's order.
  OutputBlock StoredOutput() const;
  void TakeOutput(const OutputBlock& block);
  void CopyValues(const GCheetah& other);
  void AttachSentState();
  // A command's answer: the output's latch, taken and cleared.
  [[nodiscard]] int16_t Answer() { return output_.TakeWriteStatus(); }

  // The context the parts share, and the parts, each handed the parts of
  // the floors below it that it calls.
  Base base_{*this};

 protected:
  // The parts a test drives through a generator of its own (no command
  // asks them): the output (stream, sink, latched status), the drawing
  // state (its palettes, what is in force) and the font download.
  GCheetahOutput output_{base_, writeStatus_, writeEnabled_};

 private:
  int32_t ownColourOutput_ = 0;
  GCheetahPageMedium page_;
  GCheetahContext context_{base_, output_, GetJobSetUp(), page_, xResolution_, yResolution_, colourOutput_,
                           currentX_, currentY_};

 protected:
  GCheetahDrawingState drawing_{context_, sentState_, raster_};

 private:
  GCheetahRaster raster_{context_, drawing_};
  GCheetahPaths paths_{context_, drawing_, raster_};

 protected:
  GCheetahFonts fonts_{context_};

 private:
  GCheetahText text_{context_, drawing_, fonts_};
  GCheetahJob job_{context_, base_, drawing_, fonts_, ownColourOutput_};
  GCheetahPage pageWriter_{context_, base_, drawing_};
};

RWCollectable* GCheetahCreate();
