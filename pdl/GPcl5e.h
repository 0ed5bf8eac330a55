// GPcl5e: the page-description generator for PCL 5e with GL/2 vector
// graphics. It is a generator peripheral (the printer's child with feature
// id 101) that writes the escape sequences and GL/2 instructions of a job:
// every sequence comes from an escape template run through its output
// (GPcl5eOutput), whose stream and sink carry it to the job's output
// channel. What to write is decided against the one record of the
// printer state it last wrote (GPcl5eSentState). The job and page escapes,
// the switching between PCL and GL/2 mode, the GL/2 pens, colours and fill
// patterns and the GL/2 path output are its own (GPcl5e.cpp,
// GPcl5eDrawingState.cpp, GPcl5ePaths.cpp).
// Its stored body keeps the current pattern id, the output sink's latched
// status and output-ok flag, the resolution, the colour mode and the
// colour-treatment mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/GPaletteTable.h"
#include "graphics/GRect.h"
#include "model/GCountedPtr.h"
#include "pdl/GEscapeFormatter.h"
#include "pdl/GImageRasterOperation.h"
#include "pdl/GOutputSink.h"
#include "pdl/GPcl5eOutput.h"
#include "pdl/GPcl5eSentState.h"
#include "pdl/GPdlGenerator.h"
#include "pdl/GPenPalette.h"
#include "pdl/PclStream.h"
#include "rw/RWCString.h"
#include "rw/RWMembers.h"

class GBitmap;
class GDeviceFontDescription;
class GDeviceFontList;
class GFontFaceHandle;
class GPcl5eDownloadHandle;
class GScaledFont;
class GTextString;
class GClip;
class GPaint;
class GRasterGraphic;
class GDitherMatrix;
class GMedia;
class GJobContext;
class GPolygonGraphic;
class GShapeGraphic;
struct GShortPoint;

constexpr RWClassID GPcl5eClassId = GGeneratorClassIds::kPcl5e;

class GPcl5e : public GPdlGenerator {
 public:
  static constexpr int32_t kStreamSize = GPcl5eOutput::kStreamSize;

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
  int16_t ApplyTo(GPeripheral* target) override;
  // Back to the constructed job, page and drawing memories.
  void RebuildCurrentState() override;
  // Commands go to this generator first and then through its active
  // children; a document or page end goes through the children first.
  // A failing status becomes an error command.
  GCountedPtr Send(GCommand* command) override;

  // ---- Job and page ----
  int16_t DocumentStart(GDocumentStart* command) override;
  int16_t DocumentEnd(GDocumentEnd* command) override;
  int16_t DocumentBreak(GCommand* command) override;
  int16_t PageStart(GPageStart* command) override;
  int16_t PageEnd(GPageEnd* command) override;
  int16_t JobAbort(GJobAbort* command) override;
  int16_t PassThrough(GPassThroughCommand* command) override;

  // ---- Graphics state ----
  int16_t SetBrush(GBrush* brush) override;
  int16_t SetNoBrush(GNoBrush* brush) override;
  int16_t SetPen(GPen* pen) override;
  int16_t SetNoPen(GNoPen* pen) override;
  int16_t SetDashedPen(GDashedPen* pen) override;
  int16_t SetLineCap(GCap* cap) override;
  int16_t SetLineJoin(GJoint* joint) override;
  int16_t SetMiterJoin(GMiterJoint* joint) override;
  int16_t SetFillMode(GFillMode* fillMode) override;
  int16_t ClipToPage(GClipToPage* clip) override;
  int16_t ClipToRectangles(GClipToRectangle* clip) override;
  int16_t ClipToRectangle(GClipToSingleRectangle* clip) override;
  int16_t SetRasterOperation(GRasterOperation* operation) override;
  int16_t SetTransform(GTransformAttribute* transform) override;

  // The font and pattern operations of the generator section.
  // RemoveDownloadedFont takes the soft-font id in decimal (what the
  // download record passes when the cache releases a font) and deletes
  // that soft font in the printer.
  int16_t RemoveDownloadedFont(const RWCString& fontName) override;
  // A pattern paint's tile becomes a user-defined pattern (its id an entry
  // of the pen palette) that the pen edges with ("SV22") or the brush
  // fills with (selected at drawing time); kind 1, or 2 for a tile without
  // background. A paint without a tile edges or fills in black.
  int16_t SetPenPattern(GPaint* paint) override;
  int16_t SetBrushPattern(GPaint* paint) override;
  int16_t SetPenColor(GColorPaint* paint) override;
  int16_t SetBrushColor(GColorPaint* paint) override;

  // ---- Drawing ----
  int16_t DrawArc(GGraphic* graphic) override;
  int16_t DrawChord(GGraphic* graphic) override;
  int16_t DrawEllipse(GGraphic* graphic) override;
  int16_t DrawPath(GGraphic* graphic) override;
  int16_t DrawPie(GGraphic* graphic) override;
  int16_t DrawPolyBezier(GGraphic* graphic) override;
  int16_t DrawPolyBezierTo(GGraphic* graphic) override;
  int16_t DrawPolyline(GGraphic* graphic) override;
  int16_t DrawPolylineTo(GGraphic* graphic) override;
  int16_t DrawPolygon(GGraphic* graphic) override;
  int16_t DrawRectangle(GGraphic* graphic) override;
  int16_t DrawRoundRectangle(GGraphic* graphic) override;
  // Scan lines: a shape graphic whose point 0 carries the row (its y) and
  // whose further points are runs (x1, x2) of that row.
  int16_t BeginScanLines(GGraphic* graphic) override;
  int16_t ScanLines(GGraphic* graphic) override;
  int16_t EndScanLines(GGraphic* graphic) override;
  // ---- Text, printer fonts and soft fonts (GPcl5eText.cpp,
  // GPcl5eFonts.cpp, GPcl5eSoftFont.cpp) ----
  // A text-string graphic: its font's download record found or made, the
  // missing characters downloaded, the font selected and the characters
  // printed; the output status.
  int16_t DrawText(GGraphic* graphic) override;
  // Handling bytes: 4, 8, 20, 32, 48, 72, or 128 for a font or text this
  // generator cannot print with the printer's fonts.
  int32_t QueryFontHandling(GFontFace* face) override;
  int32_t QueryTextHandling(const GFontMetrics* metrics, int32_t kind, int32_t selector, const char** outText,
                            int32_t italic, int32_t weight, GDeviceFontDescription** outDescription) override;
  // Non-zero when the text holds an ESC character.
  int32_t CheckEscapeText(const RWCString& text) override;

  // The 16-bit symbol-set code of a text encoding (number x 32 + letter -
  // 64), 0 for an encoding without one.
  static uint16_t SymbolSetForEncoding(int32_t encoding);
  // Whether the printer font serves the face's metrics.
  static bool MatchesPrinterFont(const GDeviceFontDescription& font, const GFontMetrics& metrics);
  // The GL/2 font definition ("SD...") of a PCL font selection text.
  static RWCString ToLabelFontDefinition(const char* text, size_t length);
  // The sine and cosine of an angle in tenths of a degree, times 32768,
  // from the generator's table of whole degrees.
  static int32_t Sine(int32_t tenths);
  static int32_t Cosine(int32_t tenths);
  // The byte that makes the bytes sum to 0 modulo 256.
  static uint8_t ComputeChecksum(const uint8_t* bytes, size_t count);
  // The longest font header that one header command carries.
  static constexpr uint32_t kMaxFontHeader = 32767;
  int16_t GetSelectedFontId() const { return sentState_.primaryFontId; }

  // A raster graphic, written as PCL raster graphics (GPcl5eRaster.cpp):
  // once inside each rectangle of a several-rectangle clip, else once.
  int16_t DrawRaster(GGraphic* graphic) override;

  // Stored body after the generator base's: version 1, current pattern id
  // (16-bit), latched output status (16-bit), output-ok flag (32-bit), x
  // and y resolution (16-bit each), colour mode (32-bit), colour-treatment
  // mode (32-bit).
  RW_STORED_MEMBERS();

  int16_t GetPatternId() const { return sentState_.patterns.id; }
  uint16_t GetOutputStatus() const { return output_.Status(); }
  int32_t GetOutputOk() const { return output_.Ok(); }
  uint16_t GetXResolution() const { return xResolution_; }
  uint16_t GetYResolution() const { return yResolution_; }
  int32_t GetColourMode() const { return colourMode_; }
  int32_t GetColourTreatmentMode() const { return colourTreatmentMode_; }
  // The colour mode, and the one each document starts from unless its
  // settings choose another.
  void SetColourMode(int32_t mode) { colourMode_ = startColourMode_ = mode; }
  int IsInGl2() const { return sentState_.inGl2; }

  // Capability bits of the generator's configuration (112, then 136).
  enum Capability : uint32_t {
    kCapText = 1u << 0,
    kCapPixelPlacement = 1u << 1,
    kCapRasterOperations = 1u << 2,
    kCapSwapRotatedSizes = 1u << 3,
    kCapAlignToEdge = 1u << 4,
    // The top registration is written on every page (5), on landscape
    // pages (6), on portrait pages (7).
    kCapTopRegistration = 1u << 5,
    kCapTopRegistrationLandscape = 1u << 6,
    kCapTopRegistrationPortrait = 1u << 7,
    kCapRectangles = 1u << 8,
    kCapCustomCode101 = 1u << 9,
    kCapCustomDecipoints = 1u << 10,
    kCapNoDuplex = 1u << 11,
  };
  uint32_t GetCapabilities() const { return capabilities_; }

  // Reads the capability set from the configuration; leaves the flags when
  // the configuration has none.
  virtual void ReadCapabilities();

  // ---- Raster output (GPcl5eRaster.cpp) ----
  // Writes one image (pattern 0) or defines the user-defined pattern id
  // (pattern 1): the source span of the bitmap drawn into the destination
  // (device dots, from the imageable origin), cut by an inside clip (may be
  // null). paletteFlag: a 1-bit image's bits are inverted, its palette
  // holding the dark colour at 0. Empty spans draw nothing.
  virtual int16_t DrawImage(const GBitmap& bitmap, int32_t pattern, int32_t patternId, GRect source,
                            GRect destination, GClip* clip, int32_t paletteFlag);
  // Defines the tile of a pattern paint as the pattern id, reduced in
  // colour depth when the paint asks to be scaled or carries colour rows;
  // paletteId receives the palette its cells index (1 in the monochrome
  // mode). 0 when the paint has no tile.
  virtual int32_t DefinePattern(GPaint* paint, int32_t id, int32_t* paletteId);
  // Selects the paint of a fill or an edge: kind 0 colour, 1 and 2 pattern,
  // 3 none; pen 1 edges, pen 2 fills; inGl2 says which language selects it.
  virtual void SelectPaint(int32_t kind, int32_t pen, int32_t inGl2);

  // The raster operation images are drawn with: the source copy.
  static constexpr uint16_t kSourceCopy = 204;
  // The printer's own raster operation after its reset: the source or the
  // pattern, whichever inks.
  static constexpr uint16_t kPrinterRasterOperation = GPcl5eSentState::kPrinterRasterOperation;
  // The raster operation that keeps the destination: nothing is drawn.
  static constexpr uint16_t kLeaveThePage = 170;

  // Pending settings of the two modes (bits).
  using PendingPcl = GPcl5eSentState::PendingPcl;
  using PendingGl2 = GPcl5eSentState::PendingGl2;
  using enum GPcl5eSentState::PendingPcl;
  using enum GPcl5eSentState::PendingGl2;

 protected:
  // Set by the job, page and drawing operations.
  uint16_t xResolution_ = 0;
  uint16_t yResolution_ = 0;
  int32_t colourMode_ = 2;
  int32_t startColourMode_ = 2;
  int32_t colourTreatmentMode_ = 2;
  // The printer state last written (the cursor and the pattern id among
  // it), forgotten by the sent memory it is attached to.
  GPcl5eSentState sentState_;
  // Where every byte goes, with the output status and output-ok flag.
  GPcl5eOutput output_{*this};

 private:
  // The stored output settings, in the shared block's order.
  OutputBlock Output() const;
  void TakeOutput(const OutputBlock& block);
  void CopyValues(const GPcl5e& other);
  // The sent memory forgets sentState_ with its own.
  void AttachSentState();
  void ResetJobMemories();

  // ---- Modes (GPcl5e.cpp) ----
  void EnterPclMode(uint32_t pending, bool reset);
  void EnterGl2Mode(uint32_t pending);
  // The clip's own GL/2 input window (a clip rectangle's, else none), and
  // a window of the given rectangle (GL/2 user units).
  void SendClipWindow();
  void SendInputWindow(const GRect& window);
  void SetMode(int gl2);
  void SelectPalette(int id);
  void MoveCursor(int16_t x, int16_t y, bool forceX, bool forceY);
  void SetOrientation(int code);
  // The job's strings of feature 986, unchanged, straight to the channel
  // after what the stream holds.
  void WriteJobStrings(GState* job);
  // Answers the left offset registration it sent (decipoints).
  int WriteCustomSizeRegistration(const GMedia& media, int degrees, bool front, bool manual);
  // The page's medium: the own copy, the page state's, or a default.
  const GMedia& PageMedia() const;
  // The dither matrix width (8 without a matrix).
  int DitherWidth() const;
  void ChooseDitherMatrix(GState* job);
  // The job's context (null when the document start brought none).
  GJobContext* JobContext() const { return GetJobContext(); }
  // The gray of a colour, 0 black to 255 white, by the job's conversion
  // (luminance without a job context).
  uint8_t GrayOf(const uint8_t rgb[3]) const;
  // The colour and rendering set-up: colour mode and palettes.
  void ColourSetup();

  // ---- Drawing state (GPcl5eDrawingState.cpp) ----
  void SelectPen(int pen);
  void SetFillType(int type);
  // "FT" with the type and its option, then character fill mode 2, always
  // written whole.
  void SetFillTypeOf(int type, int option);
  void SetPenWidth(int width);
  void SetRotation(int rotation);
  // Whether the operation in force leaves the page as it is, so that a
  // graphic draws nothing: always for what this generator draws with an
  // operation of its own (images go with the source copy), and for what the
  // printer combines by the operation sent only where it cannot.
  bool LeavesThePage(bool printerCombines) const;
  // Moves the GL/2 pen, up, to the point: what a figure that leaves the
  // page does.
  int16_t MovePenUp(GShortPoint to);
  void SetPatternTransparency(int32_t value);
  void SetSourceTransparency(int32_t value);
  void SelectPaintWithTransparency(int32_t kind, int32_t pen, int32_t inGl2);
  void ApplyPenPaintAndWidth(GPen* pen);
  // The part of the page that a clip of several rectangles or an outside
  // clip leaves visible, as disjoint rectangles in the page's units (GL/2
  // user units); false for no clip or an inside clip rectangle, which the
  // clip's own input window serves.
  bool ClipPieces(std::vector<GRect>& pieces) const;
  int DefineGrayPattern(uint8_t red, uint8_t green, uint8_t blue);
  // The header of a one-bit pattern of width x height ink bits with id;
  // its rows follow, each padded to whole bytes.
  void WriteMonochromePatternHeader(int id, int width, int height);
  // Whether the paint of kind (pen 1 or brush 2) prints its paper pixels
  // white whatever the pattern transparency.
  bool PaintsOpaque(int32_t kind, int32_t pen) const;
  // Sends the tile, enlarged factor times, as a monochrome pattern whose
  // grays print as their share of ink, saying whether a pixel of it is
  // white; false when it sends nothing.
  bool SendHalftonedTile(const GBitmap& bitmap, int32_t factor, int32_t id, bool* white);
  // Downloads the paint's tile as the pattern of a new pen-palette entry
  // and answers its id (0 when the paint has no tile).
  int DefineRasterPattern(GPaint* paint);
  int ChoosePalette(uint8_t red, uint8_t green, uint8_t blue) const;
  // Selects a colour of the monochrome mode as the fill of PCL (inGl2 0)
  // or GL/2: black or white solid, any other gray its dither pattern.
  void SelectMonochromeColour(const uint8_t rgb[3], int32_t inGl2);
  // What each colour of a two-colour image prints under the extended
  // operation in force with the brush in force (GImageRasterOperation).
  void PaintsOfTwoColours(const GBitmap& bitmap, GImageRasterOperation::Paint paints[2]) const;

  // ---- Raster (GPcl5eRaster.cpp) ----
  // The size of the band buffer that collects encoded rows, and the fill
  // above which a band goes to the stream.
  static constexpr uint32_t kBandSize = 32528;
  static constexpr uint32_t kBandLimit = 32512;
  // The palettes whose colours images set (3 to 9).
  static constexpr int kFirstImagePalette = GPcl5eSentState::kFirstImagePalette;
  static constexpr int kLastImagePalette = GPcl5eSentState::kLastImagePalette;
  // The graphic drawn under one clip (null: none): an inside clip cuts
  // the destination.
  int16_t DrawRasterClipped(GRasterGraphic* raster, GClip* clip);
  // The same with the destination and the clip in device dots.
  int16_t DrawClippedDevice(const GBitmap& bitmap, const GRect& source, const GRect& destination, GClip* clip);
  // The graphic under a page transform turned by 90, 180 or 270 degrees:
  // the image turned and placed in device dots, sent with the print
  // direction at 0.
  int16_t DrawRasterTurned(GRasterGraphic* raster, const GRect& source, const GRect& destination, GClip* clip);
  // Selects the palette id and writes the colours of the palette into it
  // (as grays in colour mode 0).
  void SendPalette(const GPaletteTable& palette, int id);
  // The colours of an indexed image of bits per pixel (its own palette, or
  // the gray ramp of its depth when null) into the palette id, unless that
  // palette holds them already; the palette is then selected.
  void SetImagePalette(const GPaletteTable* own, uint32_t bits, int id);
  // One pass of a two-colour image under an operation that changes it: the
  // pixels of the value, as a stencil that prints the paint, the others
  // leaving the page as it is.
  struct Stencil {
    int32_t value;
    GImageRasterOperation::Paint paint;
  };
  // Where a stencil pass's rows stand in its palette: the index of its
  // paper (left out under source transparency) and of its ink, and the
  // bits an index takes (1, 4 or 8).
  struct StencilIndices {
    uint32_t bits = 1;
    uint8_t ink = 1;
    uint8_t paper = 0;
  };
  // The palette of a stencil pass that paints the current pattern in the
  // colour modes: the pattern's colours at their indices, with white and
  // black where the pattern has them or past them.
  std::unique_ptr<GPaletteTable> PatternStencilColours(StencilIndices* indices) const;
  // In the colour modes, the palette of a raster pattern holds the
  // pattern's colours (another pattern's tile may have been sent into it
  // since) and is selected; the mode stays as it was.
  void SelectPatternPalette(int patternId);
  // DrawImage's writer: the whole image, or (image mode, monochrome) one
  // stencil pass of it.
  int16_t WriteImage(const GBitmap& given, int32_t pattern, int32_t patternId, GRect source, GRect destination,
                     GClip* clip, int32_t paletteFlag, const Stencil* stencil);

  // ---- Text (GPcl5eText.cpp, GPcl5eFonts.cpp, GPcl5eSoftFont.cpp) ----
  struct TextRun;
  GPcl5eDownloadHandle* FindFontRecord(GFontFaceHandle* face);
  // The first printer font of the device-font lists that serves the
  // metrics (and its list), or null.
  GDeviceFontDescription* FindPrinterFont(const GFontMetrics& metrics, GDeviceFontList** list) const;
  GPcl5eDownloadHandle* CreatePrinterFontRecord(GFontFaceHandle* face);
  // A bitmap soft font when bitmapsOnly, else a TrueType one where the
  // face has outlines whose header fits one command.
  GPcl5eDownloadHandle* CreateSoftFontRecord(GFontFaceHandle* face, int32_t glyphEncoding, bool bitmapsOnly);
  GPcl5eDownloadHandle* NewRecord(GFontFaceHandle* face, const char* kindTag, int32_t kind, int32_t glyphEncoding);
  int32_t PrinterEncodingOf(const GDeviceFontDescription& font, GFontFaceHandle* face, int32_t encoding) const;
  // The printer font for PCL text, or for a GL/2 label (forLabel).
  void SelectPrinterFont(GFontFaceHandle* face, const GDeviceFontDescription& font, int32_t encoding, bool forLabel);
  // Runs the selection template set up into the label buffer and writes
  // its GL/2 font definition.
  void WriteLabelFontDefinition();
  RWCString SelectionTemplate(const GDeviceFontDescription& font) const;
  void SetSelectionCells(GFontFaceHandle* face, const GDeviceFontDescription& font, int32_t rotated);
  void SelectTrueTypeSoftFont(GFontFaceHandle* face, GPcl5eDownloadHandle* record, int32_t glyphEncoding);
  void SelectBitmapSoftFont(GScaledFont& scaled, GPcl5eDownloadHandle* record, int32_t glyphEncoding);
  void SetTextPath(int32_t path);
  void SelectFontById(int32_t id);
  void SetTextDirection(float angle);
  int32_t HeightCentipoints(int32_t height) const;
  bool BuildTrueTypeHeader(GFontFaceHandle* face, int32_t id, std::vector<uint8_t>& header, bool& tooLarge);
  // The header of the record's font (id 0), or of one of its 256-code
  // blocks (id).
  int SendTrueTypeFontHeader(GFontFaceHandle* face, GPcl5eDownloadHandle* record, int32_t id);
  // The header of the record's font, or of one of its 256-code blocks (id).
  int SendBitmapFontHeader(GScaledFont& scaled, GPcl5eDownloadHandle* record, int32_t id);
  // The soft font that holds a soft font character's code, and the code in
  // it.
  int32_t BlockFontIdOf(GPcl5eDownloadHandle* record, uint16_t code, uint16_t* inFont);
  void SendInitialTrueTypeCharacters(GFontFaceHandle* face, GPcl5eDownloadHandle* record);
  void AddTrueTypeCharacters(GFontFaceHandle* face, GPcl5eDownloadHandle* record, const GTextString& text,
                             const GTextString& codes);
  void AddBitmapCharacters(GScaledFont& scaled, GPcl5eDownloadHandle* record, const GTextString& text,
                           const GTextString& codes);
  // Sends the glyph (and a composite's components, each once per font) at
  // the code; key tells the font's glyphs apart in the record (GlyphKey).
  uint32_t SendTrueTypeGlyph(GFontFaceHandle* face, GPcl5eDownloadHandle* record, uint16_t glyph, uint16_t code,
                             int depth, uint32_t key);
  uint32_t GlyphKey(uint16_t code) const;
  void ReleaseUntilAvailable(uint64_t needed);
  void DeleteSoftFont(int32_t id);
  void PrintText(const TextRun& run);
  void PrintLabel(const TextRun& run, uint32_t index, int32_t x, int32_t y, bool rotatedPath);
  // The GL/2 label of one character of a bitmap soft font selected by id.
  void WriteBitmapLabel(uint16_t code, int32_t fontId);
  void WriteTextCodes(const GTextString& text, bool transparent);
  // The glyph's cell at the text point (x, y) against the imageable area
  // and the clip: 0 inside, 1 cut, 2 wholly outside.
  int ClassifyGlyph(const TextRun& run, int32_t x, int32_t y, uint32_t index) const;
  // A box in text points (dots from the imageable origin).
  struct TextBox {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool Meets(const TextBox& other) const {
      return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    bool Within(const TextBox& other) const {
      return left >= other.left && right <= other.right && top >= other.top && bottom <= other.bottom;
    }
  };
  TextBox GlyphCell(const TextRun& run, int32_t x, int32_t y, uint32_t index) const;
  // A rectangle in the page's units placed by the page transform as text is.
  TextBox ToTextBox(const GRect& rect) const;
  // The quarter turn of the page transform (0 for any other angle).
  int TextTurn() const;
  // The text point of a page point: dots from the imageable origin, the
  // page transform's turn, scale and offset applied as the vectors' GL/2
  // scaling applies them (truncated).
  void ToTextPoint(int32_t x, int32_t y, int32_t& tx, int32_t& ty) const;
  // The page point of a text point: the transform undone.
  void FromTextPoint(double tx, double ty, double& x, double& y) const;
  // The PCL cursor position of a text point in the frame of the print
  // direction last sent; false when the point lies left of or above the
  // imageable area or outside the frame.
  bool ToCursor(int32_t tx, int32_t ty, int16_t& cx, int16_t& cy) const;
  // Sends the print direction, and the top margin 0 again, which the
  // printer sets anew with the direction: the frame then starts at the
  // logical page's corner in every direction.
  void SetPrintDirection(int rotation);
  // The label of a character the clip cuts: once in each visible piece it
  // meets, each time cut by that piece's input window.
  void PrintCutLabel(const TextRun& run, uint32_t index, int32_t x, int32_t y, const TextBox& cell, bool rotatedPath);

  // ---- Paths (GPcl5ePaths.cpp) ----
  void ClosePolygonSubpath();
  void BeginFigure(bool closed);
  void EndFigure(uint8_t savedFlags);
  void FillAndEdge();
  void DropPolygonCache();
  int16_t DrawOneRectangle(const GRect& rect);
  // Under a clip of several rectangles or an outside clip (and not inside
  // a path, nor already so drawing), draws the graphic once under the
  // input window of each visible piece its bounds meet, then puts the
  // clip's own window back; status receives the result. False when the
  // graphic is to be drawn as it is.
  bool DrawPiecewise(GGraphic* graphic, int16_t (GPcl5e::*draw)(GGraphic*), int16_t& status);
  // The most pieces one graphic is drawn under; past it, once under the
  // bounding rectangle of the pieces it meets.
  static constexpr size_t kMaxClipReplays = 16;
  // Writes the curve points after "BZ": "x,y," and the last "x,y".
  void EmitCurvePoints(const GShortPoint* points, int count);
  // Puts the pen down and writes `curves` curves (three points each) from
  // `from`: the straight ones as lines, the others as curves.
  void EmitCurveRun(GShortPoint from, const GShortPoint* points, int curves);
  int16_t DrawArcFigure(GGraphic* graphic, int kind);

  // Job.
  int32_t patternScaling_ = 1;
  int32_t twoBits_ = 0;
  int16_t imageMode_ = 1;
  int32_t edgeToEdge_ = 0;
  GCountedPtr ditherMatrix_;  // GDitherMatrix
  uint32_t capabilities_ = 0;

  // Page.
  GCountedPtr pageMedia_;  // GMedia of the page state, or the own copy
  // The sheet dot (from the corner of the sheet upright) where the dither
  // matrix of images starts: the paper's imageable origin upright.
  GShortPoint ditherAnchor_{};
  int16_t copies_ = 1;
  int32_t inScanLines_ = 0;
  // The visible rectangles of the clip while scan lines are drawn (known
  // when scanPiecewise_).
  std::vector<GRect> scanPieces_;
  bool scanPiecewise_ = false;

  // A graphic is being drawn once under each visible piece of the clip.
  bool drawingPiecewise_ = false;
};

RWCollectable* GPcl5eCreate();
