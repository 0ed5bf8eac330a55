// GPdlGeneratorServices: the generator base's services that the parts of a
// language's generator call (each generator is a shell over parts,
// GCheetahContext.h, GPcl5eContext.h, GPostScriptContext.h), floor by
// floor. The drawing state and the drawers are handed GPdlGeneratorServices
// (through their language's interface derived from it); the job and the
// page besides GPdlJobServices, which adds what only they call: the page's
// set-up and the job's start in the sent memory, its forgetting, the base's
// own steps and the peripheral's modes. Each language's interfaces add what
// only it grants. GPdlGenerator::ServicesOf implements both once for every
// language.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "graphics/GRect.h"
#include "model/GShortPoint.h"
#include "pdl/GPageSetUp.h"
#include "pdl/GSentMemory.h"

class GConfiguration;
class GDeviceFontListComposite;
class GDocumentStart;
class GDownloadCache;
class GDownloadOwner;
class GDriverInstance;
class GGlyphCodeAllocator;
class GJobAbort;
class GJobContext;
class GMemoryBudget;
class GOutputChannel;
class GPageStart;
class GPeripheral;
class GState;
class GTransformAttribute;

// What the drawing state and the drawers call. The generator is reached
// only as the peripheral that paints, path pieces dispatch themselves to,
// and as the owner of the download records.
class GPdlGeneratorServices {
 public:
  // The depth of the nested paths being drawn.
  virtual int16_t& PathDepth() = 0;
  // The sides the job has printed.
  virtual int16_t SidesPrinted() const = 0;
  // The page transform the language last applied on this page.
  virtual void NotePageTransform(const GTransformAttribute& transform) = 0;
  // The page's imageable area in drawing units.
  virtual GRect ImageableInDrawing(const GShortPoint& origin, const GShortPoint& extent) const = 0;
  // The device dots a drawing unit covers on the page (an n-up cell, a
  // page fitted to another paper: less or more than one), from its
  // imageable area on the sheet and in drawing units; 1 where that area is
  // empty.
  double DotsPerDrawingUnit(const GShortPoint& origin, const GShortPoint& extent) const {
    const GRect drawn = ImageableInDrawing(origin, extent);
    const double area = static_cast<double>(drawn.Width()) * drawn.Height();
    return area > 0 ? std::sqrt(static_cast<double>(extent.x) * extent.y / area) : 1;
  }
  // The curves from `from` (three points each) in runs of straight curves
  // and runs of true ones: run(straight, first, end) for each in order
  // (GPdlGenerator::ForEachCurveRun).
  virtual void ForEachCurveRun(GShortPoint from, const GShortPoint* points, uint32_t curves,
                               const std::function<void(bool straight, uint32_t first, uint32_t end)>& run) const = 0;
  // The font counter, then one more.
  virtual int32_t NextFontNumber() = 0;

  // The base's public side.
  virtual GConfiguration* Configuration() const = 0;
  // The document's job context (null when it came with none).
  virtual GJobContext* JobContext() const = 0;
  // The document's driver instance (null outside a document).
  virtual GDriverInstance* DriverInstance() const = 0;
  virtual GState* StateSection(int32_t sectionId) = 0;
  virtual bool InPage() const = 0;
  virtual void SetClipPathFlag(int32_t value) = 0;
  virtual GPeripheral& Painter() = 0;
  virtual GDownloadOwner& DownloadOwner() = 0;
  // The downloaded-font cache and glyph-code allocator (each taken over
  // when set), the memory budget, the next use stamp, the device fonts.
  virtual GDownloadCache* DownloadCache() const = 0;
  virtual void SetDownloadCache(GDownloadCache* cache) = 0;
  virtual GGlyphCodeAllocator* GlyphCodes() const = 0;
  virtual void SetGlyphCodes(GGlyphCodeAllocator* allocator) = 0;
  virtual GMemoryBudget& MemoryBudget() = 0;
  virtual uint32_t NextUseStamp() = 0;
  virtual GDeviceFontListComposite* DeviceFontList() const = 0;

 protected:
  ~GPdlGeneratorServices() = default;
};

// What the job and the page call besides, over a language's drawing
// interface (GPdlGeneratorServices or one derived from it).
template <class Drawing>
class GPdlJobServices : public Drawing {
  static_assert(std::is_base_of_v<GPdlGeneratorServices, Drawing>);

 public:
  // What the printer was sent that every language shares (tray, media
  // type, copies, duplex, sides) is written by the page's set-up, weighed
  // against that memory (the page state given), and by a job's start,
  // whose duplex mode counts as sent with no side printed yet.
  virtual GPageSetUp SetUpPage(GState* page) = 0;
  virtual void StartSentJob(int16_t duplex) = 0;
  // The duplex mode last sent (-1 before a job).
  virtual int16_t DuplexSent() const = 0;
  // Forgets what the printer forgets at the point (the sent memory, the
  // language's record attached to it, and the generator's graphics state).
  virtual void ForgetSent(GSentMemory::Point point) = 0;
  // The page's drawing state forgotten and the page's transform put in.
  virtual void ResetPageGraphics() = 0;
  // The base's own steps of a document start and a page start, the
  // peripheral's modes and the channel.
  virtual int16_t BaseDocumentStart(GDocumentStart* command) = 0;
  virtual int16_t BasePageStart(GPageStart* command) = 0;
  virtual int16_t BaseJobAbort(GJobAbort* command) = 0;
  virtual void EnterDocument() = 0;
  virtual void EnterPage() = 0;
  virtual void EnterIdle() = 0;
  virtual bool InDocument() const = 0;
  virtual GOutputChannel* OutputChannel() const = 0;
  virtual bool OwnsOutputChannel() const = 0;
  // The downloaded-font cache and glyph-code allocator destroyed (the
  // printer forgot the job's soft fonts).
  virtual void DropDownloadState() = 0;
  // The job is over: outside a document; after an abort also what the
  // language's job resets (each language's own).
  virtual void LeaveDocument(bool aborted) = 0;

 protected:
  ~GPdlJobServices() = default;
};
