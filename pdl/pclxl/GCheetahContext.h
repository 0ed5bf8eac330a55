// GCheetahContext: what the parts of the PCL XL generator share. The
// generator owns it and every part, and hands it to each part at its
// construction: the output, the job's settings, the page's medium, the
// values the generator stores and the generator base's services (those of
// the drawing floor, GCheetahBase). No part is in it: each part is handed
// the parts of the floors below it that it calls, on their own (see
// cheetah.h), and the job and the page the services of their floor
// (GCheetahJobBase). The sent record is the drawing state's alone.
#pragma once

#include <cstdint>

#include "model/GCountedPtr.h"
#include "pdl/GJobSetUp.h"
#include "pdl/GPdlGeneratorServices.h"

class GConfiguration;
class GDeviceFontListComposite;
class GDocumentStart;
class GDownloadCache;
class GDownloadOwner;
class GGlyphCodeAllocator;
class GJobAbort;
class GJobContext;
class GMedia;
class GMemoryBudget;
class GOutputChannel;
class GPageStart;
class GPeripheral;
class GCheetahOutput;
class GState;

// The generator base's services that the drawing state and the drawers
// call: the shared ones (GPdlGeneratorServices) and what they take of the
// base's public side. The generator is reached only as the peripheral that
// paints, path pieces dispatch themselves to, and as the owner of the
// download records.
class GCheetahBase : public GPdlGeneratorServices {
 public:
  virtual GConfiguration* Configuration() const = 0;
  // The document's job context (null when it came with none).
  virtual GJobContext* JobContext() const = 0;
  virtual GState* StateSection(int32_t sectionId) = 0;
  virtual GState* CurrentState() const = 0;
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
  ~GCheetahBase() = default;
};

// What the job and the page take of the base besides: its own steps of a
// document start, page start and abort, the peripheral's modes, the
// channel, and leaving the document.
class GCheetahJobBase : public GCheetahBase {
 public:
  virtual int16_t BaseDocumentStart(GDocumentStart* command) = 0;
  virtual int16_t BasePageStart(GPageStart* command) = 0;
  virtual int16_t BaseJobAbort(GJobAbort* command) = 0;
  virtual void EnterDocument() = 0;
  virtual void EnterPage() = 0;
  virtual void EnterIdle() = 0;
  virtual bool InDocument() const = 0;
  virtual GOutputChannel* OutputChannel() const = 0;
  virtual bool OwnsOutputChannel() const = 0;
  // The job is over: outside a document; after an abort also the second
  // job flag and the font and use-stamp counters back to 0.
  virtual void LeaveDocument(bool aborted) = 0;

 protected:
  ~GCheetahJobBase() = default;
};

// The page being printed: its medium (none outside a page) and copies.
struct GCheetahPageMedium {
  GCountedPtr media;  // GMedia
  int16_t copies = 1;
  GMedia* Media() const;
};

struct GCheetahContext {
  GCheetahBase& base;
  GCheetahOutput& output;
  // The job's options as the document start read them.
  const GJobSetUp& job;
  GCheetahPageMedium& page;
  // The values the generator stores: the resolution, the colour output
  // (RGB when non-zero, else gray) and the current point.
  uint16_t& xResolution;
  uint16_t& yResolution;
  int32_t& colourOutput;
  int16_t& currentX;
  int16_t& currentY;
};
