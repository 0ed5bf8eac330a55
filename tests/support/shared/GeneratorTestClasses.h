// Test versions of the three generators that can set the values their job
// operations would set (the PostScript one also shows the parts a test
// reads), and a peripheral that records which generator operation a
// generator's ApplyTo called.
#pragma once

#include <string>

#include "model/GPeripheral.h"
#include "pdl/pcl5e/GPcl5e.h"
#include "pdl/postscript/GPostScript.h"
#include "pdl/pclxl/cheetah.h"

namespace qvtest {

class TestCheetah : public GCheetah {
 public:
  using GCheetah::GCheetah;
  void Populate() {
    inDocument_ = 1;
    secondJob_ = 1;
    pathDepth_ = 2;
    clipPath_ = 1;
    fontCounter_ = 9;
    reservedSetting_ = -3;
    writeStatus_ = 601;
    writeEnabled_ = 0;
    xResolution_ = 1200;
    yResolution_ = 300;
    colourOutput_ = 1;
  }
  void SetCurrentPoint(int16_t x, int16_t y) {
    currentX_ = x;
    currentY_ = y;
  }
  // The stored horizontal resolution of a PCL XL generator (a restored one
  // too).
  static uint16_t XResolutionOf(const GCheetah& generator) {
    struct Opener : GCheetah {
      using GCheetah::xResolution_;
    };
    return generator.*(&Opener::xResolution_);
  }
  // The parts of a PCL XL generator (a plain one too) that a test drives
  // directly: the output (the stream, its sink to the channel, the latched
  // status), the font download (WriteFontHeaderData...) and the drawing
  // state (its palettes, what is in force).
  static GCheetahOutput& OutputOf(GCheetah& generator) {
    struct Opener : GCheetah {
      using GCheetah::output_;
    };
    return generator.*(&Opener::output_);
  }
  static GCheetahFonts& FontsOf(GCheetah& generator) {
    struct Opener : GCheetah {
      using GCheetah::fonts_;
    };
    return generator.*(&Opener::fonts_);
  }
  static GCheetahDrawingState& DrawingOf(GCheetah& generator) {
    struct Opener : GCheetah {
      using GCheetah::drawing_;
    };
    return generator.*(&Opener::drawing_);
  }
};

// A PCL XL generator whose job, page, escape-text and font-query operations
// are the generator base's: it writes nothing of its own, for the tests of the base
// and of the PJL wrapper around a generator's output.
class QuietCheetah : public GCheetah {
 public:
  using GCheetah::GCheetah;
  int16_t DocumentStart(GDocumentStart* command) override { return GPdlGenerator::DocumentStart(command); }
  int16_t DocumentEnd(GDocumentEnd* command) override { return GPdlGenerator::DocumentEnd(command); }
  int16_t PageStart(GPageStart* command) override { return GPdlGenerator::PageStart(command); }
  int16_t PageEnd(GPageEnd* command) override { return GPdlGenerator::PageEnd(command); }
  int32_t CheckEscapeText(const RWCString& text) override { return GPdlGenerator::CheckEscapeText(text); }
  int32_t QueryFontHandling(GFontFace* face) override { return GPdlGenerator::QueryFontHandling(face); }
  int32_t QueryTextHandling(const GFontMetrics* metrics, int32_t kind, int32_t selector, const char** outText,
                            int32_t italic, int32_t weight, GDeviceFontDescription** outDescription) override {
    return GPdlGenerator::QueryTextHandling(metrics, kind, selector, outText, italic, weight, outDescription);
  }
  int16_t LookupStyleCode(int16_t n) override { return GPdlGenerator::LookupStyleCode(n); }
};

class TestPostScript : public GPostScript {
 public:
  using GPostScript::GPostScript;
  void Populate() {
    inDocument_ = 1;
    pathDepth_ = 1;
    reservedSetting_ = 4;
    sinkStatus_ = 2;
    sinkEnabled_ = 0;
    xResolution_ = 300;
    yResolution_ = 1200;
    colourMode_ = 1;
  }
  void SetCurrentPoint(int16_t x, int16_t y) {
    currentX_ = x;
    currentY_ = y;
  }

  // The parts a test reads: the writer, the stream's mode, the page's
  // medium, the job's dither matrix, the raster part.
  PSLIB& Writer() { return output_.Writer(); }
  int32_t StreamMode() const { return output_.StreamMode(); }
  GMedia* PageMedia() const { return page_.Media(); }
  GDitherMatrix* DitherMatrix() const { return GetJobSetUp().ListedDitherMatrix(); }
  GPostScriptRaster& Raster() { return raster_; }
};

class TestPcl5e : public GPcl5e {
 public:
  using GPcl5e::GPcl5e;
  // The stored values a restore gives (the second-job flag and a latched
  // status no job reaches; the persistence tests need each away from its
  // default).
  void Populate() {
    secondJob_ = 1;
    SetClipPathFlag(1);
    drawing_.Mode().RestorePatternId(17);
    output_.SetLatch(1, 0);
    xResolution_ = 600;
    yResolution_ = 600;
    colourMode_ = 0;
    colourTreatmentMode_ = 1;
  }
  void SetCurrentPoint(int16_t x, int16_t y) { drawing_.Mode().TakeCursor(x, y); }
  // The colour mode in force (2 monochrome, 1 colour, 0 colour printed as
  // gray), which the job's settings choose.
  int32_t ColourMode() const { return colourMode_; }

  // The raster part driven directly, as a command would, answering what it
  // latched (taken). DrawImage writes one image (pattern 0) or defines the
  // user-defined pattern id (pattern 1): the source span of the bitmap
  // drawn into the destination (device dots, from the imageable origin),
  // cut by an inside clip (may be null); paletteFlag: a 1-bit image's bits
  // are inverted, its palette holding the dark colour at 0. DefinePattern
  // defines a pattern paint's tile as the pattern id; paletteId receives
  // the palette its cells index; 0 when the paint has no tile.
  [[nodiscard]] int16_t DrawImage(const GBitmap& bitmap, int32_t pattern, int32_t patternId, GRect source,
                                  GRect destination, GClip* clip, int32_t paletteFlag) {
    raster_.DrawImage(bitmap, pattern, patternId, source, destination, clip, paletteFlag);
    return output_.TakeStatus();
  }
  int32_t DefinePattern(GPaint* paint, int32_t id, int32_t* paletteId) {
    const GPcl5eTileSent sent = raster_.DefinePattern(paint, id);
    if (sent.defined && paletteId != nullptr) *paletteId = sent.palette;
    return sent.defined ? 1 : 0;
  }
};

// Records the generator operation called on it.
class UseRecorder : public GPeripheral {
 public:
  UseRecorder* CreateSameKind() const override { return new UseRecorder; }
  UseRecorder* Clone() const override { return new UseRecorder(*this); }
  int16_t UsePclXlGenerator(GPeripheral* g) override { return Record("UsePclXlGenerator", g); }
  int16_t UsePcl5eGenerator(GPeripheral* g) override { return Record("UsePcl5eGenerator", g); }
  int16_t UsePostScriptGenerator(GPeripheral* g) override { return Record("UsePostScriptGenerator", g); }
  int16_t UsePjl(GPeripheral* g) override { return Record("UsePjl", g); }

  std::string operation;
  GPeripheral* argument = nullptr;

 private:
  int16_t Record(const char* name, GPeripheral* g) {
    operation = name;
    argument = g;
    return 5;
  }
};

}  // namespace qvtest
