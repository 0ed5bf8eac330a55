// GPostScriptSentState: the printer state a PostScript job last wrote, as
// the generator and its writer know it: the procsets the prolog defined and
// the dictionaries begun, the page device's features with the marks of
// those not yet written, the page size and orientation in force, the
// path's current point, the fill rule, raster operation and brush the
// procset holds, the glyph mapping that re-encodes printer fonts and the
// mappings the job defined, and the font procsets and sub-fonts
// downloaded. A setting goes out when it differs from what is here (or is
// marked), and what goes out is written here. The record hangs on the
// generator's GSentMemory, whose Forget resets it where the printer
// forgets (Forget below says what each point takes), the records of the
// fonts downloaded with it.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "graphics/GCodeSet.h"
#include "graphics/GRasterOperationCodes.h"
#include "pdl/GImageRasterOperation.h"
#include "pdl/GSentMemory.h"
#include "rw/RWCString.h"

class GPostScriptSentState final : public GSentMemory::LanguageState {
 public:
  // The extended code of the operation in force in the procset: at a job's
  // start its own, the source copy without transparency; unknown after raw
  // data.
  static constexpr uint16_t kProcSetOperation = GRasterOperationCodes::kSourceCopy;
  static constexpr uint16_t kUnknownOperation = 0xFFFF;

  // The sub-fonts a job downloaded: 512 fonts by 256 sub-fonts, a table
  // made by the first download of a job (fonts from 512 up are never
  // recorded), and the sub-fonts whose definition was refused.
  class SubFonts {
   public:
    void Ensure();
    void Release();
    bool IsDefined(int32_t font, int32_t subFont) const;
    void MarkDefined(int32_t font, int32_t subFont);
    void ClearFont(int32_t font);
    void MarkRefused(int32_t font, int32_t subFont) { refused_.emplace(font, subFont); }
    bool IsRefused(int32_t font, int32_t subFont) const { return refused_.count({font, subFont}) != 0; }
    int32_t HighestMarkedFont() const { return highestMarkedFont_; }

   private:
    std::unique_ptr<uint8_t[]> table_;
    std::set<std::pair<int32_t, int32_t>> refused_;
    int32_t highestMarkedFont_ = -1;
  };

  // The records of the fonts a job downloaded, which the generator base
  // keeps apart from this record (its download cache and font numbers);
  // the generator that owns the record lets it forget them.
  class Downloads {
   public:
    virtual void ForgetDownloads() = 0;

   protected:
    ~Downloads() = default;
  };

  // Every point: the glyph mapping. A pass-through also the raster
  // operation, which raw data may have changed. A document start and an
  // abort also the fill rule, the raster operation and brush (back to the
  // procset's own), what ForgetFonts takes, and what ForgetJob takes. The
  // stream mode is the document's: its end or an abort ends it (EndStream).
  void Forget(GSentMemory::Point point) override;
  // The job's fonts, gone from the printer with the job: the glyph mapping
  // in force and those defined, the font procsets and sub-fonts downloaded,
  // with the records of the fonts (Downloads).
  void ForgetFonts();
  // A job's start: no procset defined or begun, no page-device feature
  // marked, no page size and the portrait orientation in force, no tumble.
  void ForgetJob();
  // Nothing started, and no application data came first.
  void EndStream();

  // ---- Stream ----
  // 0 nothing started, 1 driver drawing, 2 application data; whether
  // application data came first in the document.
  int32_t streamMode = 0;
  int32_t applicationDataFirst = 0;
  // The page still needs the device transform before its first drawing.
  int32_t deviceTransformPending = 0;

  // ---- Prolog (writer) ----
  // The procsets written (a bit per procset), the dictionaries begun (a
  // bit each) and their stack, innermost last.
  uint32_t procsetsWritten = 0;
  uint32_t procsetsActive = 0;
  int procsetStack[3] = {};
  int procsetCount = 0;

  // ---- Page device (writer) ----
  // The features as last set; a feature's bit in `changed` says it is
  // still to be written, and `featuresPending` that one is.
  struct PageDevice {
    uint32_t changed = 0;
    int32_t featuresPending = 0;
    int32_t deferredMediaSelection = 0;
    int16_t xResolution = 0;
    int16_t yResolution = 0;
    int16_t preRenderingEnhance = 0;
    int16_t pageWidth = 0;
    int16_t pageHeight = 0;
    RWCString mediaType;
    int32_t manualFeed = 0;
    int16_t mediaPosition = 0;
    int16_t outputBin = 0;
    int16_t outputBinKind = 0;
    int16_t copyCount = 1;
    int32_t collate = 0;
    int16_t duplex = 0;
    int16_t postRenderingEnhance = 0;
    int16_t sparetone = 0;
    int32_t extendedPrintArea = 0;
    uint8_t orientation = 0;
    int32_t tumbleFlag = 0;
  };
  PageDevice pageDevice;

  // ---- Drawing ----
  // The path's current point.
  int16_t currentX = 0;
  int16_t currentY = 0;
  // The procset fills by non-zero winding: its fill rule outlives the page
  // that set it.
  int32_t windingFill = 0;
  uint16_t rasterOperation = kProcSetOperation;
  // The brush in force in the procset, which an image under a raster
  // operation may paint (brushRgb holds its colour, gray in a gray job).
  GImageRasterOperation::Brush brushKind = GImageRasterOperation::Brush::kNone;
  uint8_t brushRgb[3] = {0, 0, 0};

  // ---- Fonts ----
  // The glyph mapping printer fonts are re-encoded with on the page (-1
  // none), the mappings whose definition the job wrote (each is written
  // once a job), the font procsets written (a bit each) and the sub-fonts.
  int32_t glyphMapping = -1;
  GCodeSet glyphMappings;
  int32_t fontProcSets = 0;
  SubFonts subFonts;
  // Set once by the generator that owns the record; none: nothing to
  // forget.
  Downloads* downloads = nullptr;
};
