// GPostScriptSentState: the printer state a PostScript job last wrote for
// its drawing, as the generator knows it: the fill rule, raster operation
// and brush the procset holds, the glyph mapping that re-encodes printer
// fonts and the mappings the job defined, and the font procsets and
// sub-fonts downloaded. A setting goes out when it differs from what is
// here, and what goes out is written here. The record hangs on the
// generator's GSentMemory, whose Forget resets it where the printer
// forgets (Forget below says what each point takes), the records of the
// fonts downloaded with it. The drawing state (GPostScriptDrawingState) is
// its only reader and writer: the fields are private to it, and the other
// parts ask it and call its verbs. What the writer put in the job's frame
// (procsets, page device) is the writer's own (PSLIB), and the stream mode
// the output's (GPostScriptOutput).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "graphics/GCodeSet.h"
#include "graphics/GRasterOperationCodes.h"
#include "pdl/GImageRasterOperation.h"
#include "pdl/GSentMemory.h"

class GPostScriptSentState final : public GSentMemory::LanguageState {
 public:
  // The extended code of the raster operation in force in the procset
  // (rasterOperation) after raw data: unknown.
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

  // The records of the fonts (none: nothing to forget) are forgotten with
  // the fonts.
  explicit GPostScriptSentState(Downloads* downloads) : downloads_(downloads) {}

  // Every point: the glyph mapping. A pass-through also the raster
  // operation, which raw data may have changed. A document start and an
  // abort also the fill rule, the raster operation and brush (back to the
  // procset's own) and what ForgetFonts takes.
  void Forget(GSentMemory::Point point) override;

 private:
  friend class GPostScriptDrawingState;

  // The job's fonts, gone from the printer with the job: the glyph mapping
  // in force and those defined, the font procsets and sub-fonts downloaded,
  // with the records of the fonts (Downloads).
  void ForgetFonts();

  // ---- Drawing ----
  // The procset fills by non-zero winding: its fill rule outlives the page
  // that set it.
  int32_t windingFill = 0;
  // The extended code of the operation in force in the procset: at a job's
  // start its own, the source copy without transparency.
  uint16_t rasterOperation = GRasterOperationCodes::kSourceCopy;
  // The brush in force in the procset, which an image under a raster
  // operation may paint (brushRgb holds its colour, gray in a gray job).
  GImageRasterOperation::Brush brushKind = GImageRasterOperation::Brush::kNone;
  uint8_t brushRgb[3] = {0, 0, 0};
  // The pen in force, as the brush (penRgb gray in a gray job).
  GImageRasterOperation::Brush penKind = GImageRasterOperation::Brush::kNone;
  uint8_t penRgb[3] = {0, 0, 0};

  // ---- Fonts ----
  // The glyph mapping printer fonts are re-encoded with on the page (-1
  // none), the mappings whose definition the job wrote (each is written
  // once a job), the font procsets written (a bit each) and the sub-fonts.
  int32_t glyphMapping = -1;
  GCodeSet glyphMappings;
  int32_t fontProcSets = 0;
  SubFonts subFonts;
  Downloads* downloads_;
};
