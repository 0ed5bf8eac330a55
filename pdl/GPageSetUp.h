// GPageSetUp: a page's set-up (copies, turns, duplex, tray, paper, media
// type) decided once for every language against what was last sent.
#pragma once

#include <cstdint>
#include <memory>

#include "model/GPaperIds.h"
#include "pdl/GSentMemory.h"
#include "rw/RWCString.h"

class GConfiguration;
class GDriverInstance;
class GJobContext;
class GMedia;
class GState;
class MAssociationList;
class MPersistentObject;

class GPageSetUp {
 public:
  // Paper ids of custom sizes: every id from the first to the last is one
  // custom size, listed under the first.
  static constexpr int16_t kCustomPaperFirst = GPaperIds::kFirstCustomPaper;
  static constexpr int16_t kCustomPaperLast = GPaperIds::kLastCustomPaper;

  // The generator's configuration and the print side (null when there is
  // none), which says whether the job's duplex is manual. A
  // side printed with duplex off leaves the sheet: the count of sides is
  // made even, so that the page is a front.
  GPageSetUp(GState* page, GConfiguration* configuration, GDriverInstance* instance, GSentMemory& sent);

  // The page's copies, when it names them; CopiesOf reads a page state
  // without a set-up (a page's end, which decides nothing against what
  // was sent).
  bool Copies(int16_t* copies) const { return CopiesOf(page_, copies); }
  static bool CopiesOf(GState* page, int16_t* copies);
  // For a language whose copy count stays in force from page to page: the
  // page's copies when it asks for more than one, or for one after a page
  // that asked for more; false when nothing is to be set. What it answers
  // counts as sent.
  bool CopiesChange(int16_t* copies);
  // The page's orientation in quarter turns (0 to 3); 0 when it has none.
  int QuarterTurns() const;
  // The page's medium; null when it has none.
  GMedia* Medium() const;
  // A copy of the medium turned to the orientation (degrees): the job
  // context's turn (the print side's medium of that paper so turned, with
  // the printer's own margins, GJobContext::OrientPrinterMedium) where
  // there is a context that knows it, else the medium turned here, its
  // sides and margins with it, so that the page's frame is the turned
  // imageable area.
  static std::unique_ptr<GMedia> Oriented(const GMedia& medium, int32_t degrees, GJobContext* context);

  // Manual duplex, set in the generator's configuration, or in the
  // printer's for a job that asks for duplex (GDriverInstance::
  // ManualDuplexJob): the driver feeds the sheets twice and the printer
  // prints one side, or the duplex unit takes the job as asked once for
  // the whole job.
  bool ManualDuplex() const { return manual_; }
  // The duplex mode to send (0 off, 1 long edge, 2 short edge), or -1: the
  // page's mode when it differs from the one sent, on a front side or to
  // turn duplex off, on a printer that switches and not under manual
  // duplex. What it answers counts as sent.
  int16_t DuplexChange(bool switchable);
  // The page takes one side.
  void CountSide() { ++sent_.sides_; }
  // The page starts a new sheet (the printer ejects on a change of paper):
  // under duplex, a page counted as a back becomes a front.
  void StartSheet();
  // The sides counted in the job (-1 before the job starts).
  int16_t Sides() const { return sent_.sides_; }

  // The tray to select: send when the page names a tray other than the one
  // sent (or whenever `again`); the code is the tray's in the
  // configuration's tray map, or `fallback` when the map has none (mapped
  // false). What it answers counts as sent.
  struct Tray {
    bool send = false;
    bool mapped = false;
    int32_t code = 0;
  };
  Tray TrayChange(int32_t fallback, bool again = false);

  // True when the media type is to be sent: named, and not the one sent.
  // It counts as sent.
  bool MediaTypeChange(const RWCString& type);

  // The paper id under which the configuration's paper list holds the
  // size: a custom size's id is the first custom id.
  static int16_t PaperKey(int16_t paperId);
  static bool IsCustomPaper(int16_t paperId) { return paperId >= kCustomPaperFirst && paperId <= kCustomPaperLast; }
  // The configuration's paper list, and its entry for a paper; null when
  // there is none.
  MAssociationList* PaperList() const;
  MPersistentObject* PaperEntry(int16_t paperId) const;

 private:
  GState* page_;
  GConfiguration* configuration_;
  GSentMemory& sent_;
  bool manual_ = false;
};
