// GEmulateMarginsFilter: prints a document laid out for the margins of
// another printer line on this printer. With emulation on, the pages arrive
// on media whose margins are the other line's; each page is given this
// printer's own medium instead, and its printable area is scaled and
// centred into the printer's printable area. With symmetrical margins on,
// the pages arrive with equal margins and only take the printer's medium.
#pragma once

#include <cstdint>

#include "printpath/filters/GGeometryFilter.h"
#include "model/GMedia.h"
#include "rw/RWMembers.h"

class GDriverInstance;

constexpr RWClassID GEmulateMarginsFilterClassId = 1108;

class GEmulateMarginsFilter : public GGeometryFilter {
 public:
  // The effect flags while no document runs.
  static constexpr int kNoDocumentEffects = 0x8000;
  // The effect flags of a document whose margins the filter changes.
  static constexpr int kMarginEffects = 42;
  enum Mode { kEmulate = 0, kSymmetrical = 1 };

  explicit GEmulateMarginsFilter(const int32_t* id = nullptr);
  GEmulateMarginsFilter(const GEmulateMarginsFilter& other);
  GEmulateMarginsFilter& operator=(const GEmulateMarginsFilter& other);
  ~GEmulateMarginsFilter() override;

  static RWClassID StaticClassId() { return GEmulateMarginsFilterClassId; }
  static uint32_t ClassVersion() { return 1; }
  QV_PERSISTENT_KIND(GEmulateMarginsFilter);
  // After the peripheral part: version 1. Reading resets the transform and
  // the mode and empties both media.
  RW_STORED_MEMBERS();

  GCountedPtr Filter(GCommand* command) override;
  // (0, 0) when an earlier stage gave the page its scale; with emulation on
  // in the job, the scale that maps the page's medium; else (1, 1).
  GRealPair GetScale(GState* jobState, GState* pageSettings, int32_t pageNumber, int32_t* code) override;
  int GetEffectFlags() override { return effectFlags_; }

  // Maps a page medium to the printer's own (native) medium and, when
  // emulating, computes the transform that brings the page's printable
  // area into the native one. A medium equal to the last one changes
  // nothing.
  void MapPageMedium(const GMedia& medium);
  // The printer's own medium for a page medium
  // (GDriverInstance::CreatePrinterMedium, which the print side turns media
  // with too); false without a pool or an entry for it.
  bool FindNativeMedium(const GMedia& medium, GMedia* native) const;

  // The transform that scales the printable area of page (its margins
  // those of the other line) into the printable area that the native
  // medium's margins leave on a sheet of the page's size, centred along
  // the spare side. equalise: each axis takes the larger of its two native
  // margins on both sides.
  static GTransformAttribute EmulationTransform(const GMedia& page, const GMedia& native, bool equalise);

  int GetModeValue() const { return mode_; }
  const GMedia& GetNativeMedium() const { return native_; }
  const GMedia& GetLastPageMedium() const { return last_; }

 private:
  GCountedPtr StartDocument(GCommand* command);
  GCountedPtr StartPage(GCommand* command);

  int effectFlags_ = kNoDocumentEffects;
  int mode_ = kEmulate;
  GMedia last_;
  GMedia native_;
  int equalise_ = 0;
  GDriverInstance* instance_ = nullptr;
};

RWCollectable* GEmulateMarginsFilterCreate();
