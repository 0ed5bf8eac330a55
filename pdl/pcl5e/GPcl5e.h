// GPcl5e: the page-description generator for PCL 5e with GL/2 vector
// graphics. It is a generator peripheral (the printer's child with feature
// id 101) that writes the escape sequences and GL/2 instructions of a job.
// Its stored body keeps the current pattern id, the output sink's latched
// status and output-ok flag, the resolution, the colour mode and the
// colour-treatment mode.
//
// The generator is the persistent shell that the printer and the print
// path know; the work is done by its parts, which share one context
// (GPcl5eContext): the output (GPcl5eOutput: escape formatter, stream,
// sink, latched status), the job (GPcl5eJob), the page (GPcl5ePage), the
// drawing state (GPcl5eDrawingState, with its piece for the language
// mode, palettes, cursor and colour set-up, GPcl5eMode), the shapes
// (GPcl5ePaths; a shape whose tile the printer cannot lay through
// GPcl5eTileCover), the images (GPcl5eRaster), the text (GPcl5eText) and
// the fonts (GPcl5eFonts, in GPcl5eFonts.cpp and GPcl5eSoftFont.cpp).
// What the printer was last sent is one record, GPcl5eSentState, attached
// to the generator's sent memory, which forgets it where the printer
// forgets. Each command of the generator hands on to the part that owns
// its concern, which latches a failure in the output; the command answers
// the latch (Answer).
//
// The parts stand in floors, each including only the floors below it and
// handed only the parts below it: the output, the sent record and the
// geometry; the state part, the drawing state, the only part handed the
// record, which makes its mode piece on it and hands that out (Mode), and
// whose questions and verbs the drawers call; the drawers (the paths, the
// raster, the fonts, then the text and the tile cover), which have no
// access to the record and reach the mode through the drawing state; the
// job and the page, likewise; this shell on top, whose own steps on the
// record (a copy's, a restore's, a match, the capabilities read) go
// through the mode's verbs. The context is data only: each part is handed
// the parts below it and what it calls of the generator base on their
// own. Where the drawing state needs a drawer (the tile of a pattern
// brush), it asks through an interface below it (GPcl5ePatternTiles),
// which the raster part implements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "graphics/GRect.h"
#include "pdl/pcl5e/GPcl5eContext.h"
#include "pdl/pcl5e/GPcl5eDrawingState.h"
#include "pdl/pcl5e/GPcl5eFonts.h"
#include "pdl/pcl5e/GPcl5eJob.h"
#include "pdl/pcl5e/GPcl5eOutput.h"
#include "pdl/pcl5e/GPcl5ePage.h"
#include "pdl/pcl5e/GPcl5ePaths.h"
#include "pdl/pcl5e/GPcl5eRaster.h"
#include "pdl/pcl5e/GPcl5eSentState.h"
#include "pdl/pcl5e/GPcl5eText.h"
#include "pdl/pcl5e/GPcl5eTileCover.h"
#include "pdl/GPdlGenerator.h"
#include "rw/RWCString.h"
#include "rw/RWMembers.h"

class GBitmap;
class GClip;
class GDeviceFontDescription;
class GPaint;

constexpr RWClassID GPcl5eClassId = GGeneratorClassIds::kPcl5e;

class GPcl5e : public GPdlGenerator {
 public:
  // Pattern id 1, output status 0, output ok, resolution 0 by 0 until a
  // document starts, colour mode 2, colour-treatment mode 2, cursor at
  // (0, 0) with both force flags set; a new output stream.
  GPcl5e();
  explicit GPcl5e(const int32_t* id);
  GPcl5e(const RWCString& name, GState* defaultState, GConfiguration* configuration, const int32_t* id,
         int32_t addOnListId, int32_t addOnKind, int32_t addOnMode);
  // Takes the other's values but makes its own stream and pen palette.
  GPcl5e(const GPcl5e& other);
  // Nothing for itself, nor when the base reports no difference.
  GPcl5e& operator=(const GPcl5e& other);
  // Destroys the stream without flushing it.
  ~GPcl5e() override;

  static RWClassID StaticClassId() { return GPcl5eClassId; }
  static uint32_t ClassVersion() { return 1; }

  QV_PERSISTENT_KIND(GPcl5e);
  // The generator base's match, and equal current pattern id, colour and
  // colour-treatment modes and cursor cache.
  int Matches(const MPersistentObject* other) const override;
  // Asks the target to take a copy of this generator
  // (UsePcl5eGenerator).
  [[nodiscard]] int16_t ApplyTo(GPeripheral* target) override;
  // Back to the constructed job, page and drawing memories.
  void RebuildCurrentState() override;
  // Commands go to this generator first and then through its active
  // children; a document or page end goes through the children first.
  // A failing status becomes an error command.
  GCountedPtr Send(GCommand* command) override;

  // ---- Job and page (GPcl5eJob, GPcl5ePage) ----
  [[nodiscard]] int16_t DocumentStart(GDocumentStart* command) override;
  [[nodiscard]] int16_t DocumentEnd(GDocumentEnd* command) override;
  [[nodiscard]] int16_t DocumentBreak(GCommand* command) override;
  [[nodiscard]] int16_t PageStart(GPageStart* command) override;
  [[nodiscard]] int16_t PageEnd(GPageEnd* command) override;
  [[nodiscard]] int16_t JobAbort(GJobAbort* command) override;
  [[nodiscard]] int16_t PassThrough(GPassThroughCommand* command) override;

  // ---- Graphics state (GPcl5eDrawingState) ----
  [[nodiscard]] int16_t SetBrush(GBrush* brush) override;
  [[nodiscard]] int16_t SetNoBrush(GNoBrush* brush) override;
  [[nodiscard]] int16_t SetPen(GPen* pen) override;
  [[nodiscard]] int16_t SetNoPen(GNoPen* pen) override;
  [[nodiscard]] int16_t SetDashedPen(GDashedPen* pen) override;
  [[nodiscard]] int16_t SetLineCap(GCap* cap) override;
  [[nodiscard]] int16_t SetLineJoin(GJoint* joint) override;
  [[nodiscard]] int16_t SetMiterJoin(GMiterJoint* joint) override;
  [[nodiscard]] int16_t SetFillMode(GFillMode* fillMode) override;
  [[nodiscard]] int16_t ClipToPage(GClipToPage* clip) override;
  [[nodiscard]] int16_t ClipToPath(GClipToPath* clip) override;
  [[nodiscard]] int16_t ClipToRectangles(GClipToRectangle* clip) override;
  [[nodiscard]] int16_t ClipToRectangle(GClipToSingleRectangle* clip) override;
  [[nodiscard]] int16_t SetRasterOperation(GRasterOperation* operation) override;
  // A pattern paint's tile becomes a user-defined pattern (its id an entry
  // of the pen palette) that the pen edges with ("SV22") or the brush
  // fills with (selected at drawing time); kind 1, or 2 for a tile without
  // background. A paint without a tile edges or fills in black.
  [[nodiscard]] int16_t SetPenPattern(GPaint* paint) override;
  [[nodiscard]] int16_t SetBrushPattern(GPaint* paint) override;
  [[nodiscard]] int16_t SetPenColor(GColorPaint* paint) override;
  [[nodiscard]] int16_t SetBrushColor(GColorPaint* paint) override;

  // ---- Drawing (GPcl5ePaths) ----
  [[nodiscard]] int16_t DrawArc(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawChord(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawEllipse(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawPath(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawPie(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawPolyBezier(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawPolyBezierTo(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawPolyline(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawPolylineTo(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawPolygon(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawRectangle(GGraphic* graphic) override;
  [[nodiscard]] int16_t DrawRoundRectangle(GGraphic* graphic) override;
  // Scan lines: a shape graphic whose point 0 carries the row (its y) and
  // whose further points are runs (x1, x2) of that row.
  [[nodiscard]] int16_t BeginScanLines(GGraphic* graphic) override;
  [[nodiscard]] int16_t ScanLines(GGraphic* graphic) override;
  [[nodiscard]] int16_t EndScanLines(GGraphic* graphic) override;
  [[nodiscard]] int16_t SetTransform(GTransformAttribute* transform) override;

  // ---- Text, printer fonts and soft fonts (GPcl5eText, GPcl5eFonts) ----
  // A text-string graphic: its font's download record found or made, the
  // missing characters downloaded, the font selected and the characters
  // printed; the output status.
  [[nodiscard]] int16_t DrawText(GGraphic* graphic) override;
  // Handling bytes: 4, 8, 20, 32, 48, 72, or 128 for a font or text this
  // generator cannot print with the printer's fonts.
  int32_t QueryFontHandling(GFontFace* face) override;
  int32_t QueryTextHandling(const GFontMetrics* metrics, int32_t kind, int32_t selector, const char** outText,
                            int32_t italic, int32_t weight, GDeviceFontDescription** outDescription) override;
  // Non-zero when the text holds an ESC character.
  int32_t CheckEscapeText(const RWCString& text) override;
  // RemoveDownloadedFont takes the soft-font id in decimal (what the
  // download record passes when the cache releases a font) and deletes
  // that soft font in the printer; it answers the latched status and
  // leaves it for the operation that runs (GDownloadOwner).
  [[nodiscard]] int16_t RemoveDownloadedFont(const RWCString& fontName) override;

  // ---- Images (GPcl5eRaster) ----
  // A raster graphic, written as PCL raster graphics: once inside each
  // rectangle of a several-rectangle clip, else once.
  [[nodiscard]] int16_t DrawRaster(GGraphic* graphic) override;

  // Stored body after the generator base's: version 1, current pattern id
  // (16-bit), latched output status (16-bit), output-ok flag (32-bit), x
  // and y resolution (16-bit each), colour mode (32-bit), colour-treatment
  // mode (32-bit).
  RW_STORED_MEMBERS();

  // Capability bits of the generator's configuration (112, then 136).
  using Capability = GPcl5eCapability::Bit;
  using enum GPcl5eCapability::Bit;

 protected:
  // Set by the job, page and drawing operations.
  uint16_t xResolution_ = 0;
  uint16_t yResolution_ = 0;
  int32_t colourMode_ = 2;
  int32_t colourTreatmentMode_ = 2;
  // The printer state last written (the cursor and the pattern id among
  // it), forgotten by the sent memory it is attached to.
  GPcl5eSentState sentState_;
  // Where every byte goes, with the output status and output-ok flag; it
  // asks the generator only for the channel and the progress flag.
  class OutputHost final : public GPcl5eOutputHost {
   public:
    explicit OutputHost(const GPcl5e& owner) : owner_(owner) {}
    GOutputChannel* OutputChannel() const override { return owner_.GetOutputChannel(); }
    int32_t ProgressFlag() const override { return owner_.GetProgressFlag(); }

   private:
    const GPcl5e& owner_;
  };
  OutputHost outputHost_{*this};
  GPcl5eOutput output_{outputHost_};

 private:
  // The generator base's services, granted to the parts: to the state part
  // and the drawers as GPcl5eBase, to the job and the page as
  // GPcl5eJobBase.
  class Base final : public GPdlGenerator::ServicesOf<GPcl5eJobBase> {
   public:
    explicit Base(GPcl5e& owner) : ServicesOf(owner), owner_(owner) {}
    void LeaveDocument(bool aborted) override;

   private:
    GPcl5e& owner_;
  };

  // Runs a part's operation, and answers what it latched in the output
  // (taking it: the output answers the next operation afresh).
  template <typename Part, typename... Parameters, typename... Arguments>
  int16_t Answer(Part& part, void (Part::*operation)(Parameters...), Arguments&&... arguments) {
    (part.*operation)(std::forward<Arguments>(arguments)...);
    return output_.TakeStatus();
  }

  // Runs a drawing operation of a shape: one drawn alone (no path under
  // way) paints what the raster operation in force gives its pen and brush
  // (GPcl5eOperationCell::BeginShapePaints), nothing where neither prints.
  template <typename Part, typename... Parameters, typename... Arguments>
  int16_t Shape(Part& part, void (Part::*operation)(Parameters...), Arguments&&... arguments) {
    if (GetPathDepth() > 0 || GetClipPathFlag() != 0)
      return Answer(part, operation, std::forward<Arguments>(arguments)...);
    if (drawing_.Operation().BeginShapePaints()) (part.*operation)(std::forward<Arguments>(arguments)...);
    drawing_.EndShapePaints();
    return output_.TakeStatus();
  }

  // Reads the capability set from the configuration; leaves the flags when
  // the configuration has none.
  void ReadCapabilities();
  // The stored output settings, in the shared block's order.
  OutputBlock Output() const;
  void TakeOutput(const OutputBlock& block);
  void CopyValues(const GPcl5e& other);
  // The sent memory forgets sentState_ with its own.
  void AttachSentState();
  void ResetJobMemories();

  // The context the parts share, and the parts.
  Base base_{*this};
  uint32_t capabilities_ = 0;
  GCountedPtr ditherMatrix_;  // GDitherMatrix, the job's own copy
  GPcl5ePageMedium page_;
  GPcl5eContext context_{output_, GetJobSetUp(), capabilities_, ditherMatrix_, page_, xResolution_,
                         yResolution_, colourMode_, colourTreatmentMode_};
  // The state part (the only part handed sentState_, holding the mode
  // part), the drawers, the job and the page, each handed the parts below
  // it and the generator base's services of its floor (base_), never the
  // generator itself. The raster part comes before the drawing state,
  // which takes it as its pattern tiles; the raster part keeps the drawing
  // state (and through it the mode) unused until both are made.

 protected:
  // The parts a test drives through a generator of its own: the raster
  // part (images and pattern tiles) and the drawing state (its mode part
  // writes the record's stored values).
  GPcl5eRaster raster_{context_, base_, drawing_};
  GPcl5eDrawingState drawing_{context_, base_, sentState_, raster_};

 private:
  GPcl5ePaths paths_{context_, base_, drawing_};
  GPcl5eFonts fonts_{context_, base_, drawing_};
  GPcl5eText text_{context_, base_, drawing_, fonts_};
  GPcl5eTileCover tileCover_{context_, base_, drawing_, raster_, paths_};
  GPcl5eJob job_{context_, base_, drawing_};
  GPcl5ePage pageWriter_{context_, base_, drawing_};
};

RWCollectable* GPcl5eCreate();
