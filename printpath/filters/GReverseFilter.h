// GReverseFilter: sends the pages of a document last page first (a
// back-to-front page order). In duplex jobs it keeps the sheet count even,
// so that each sheet keeps its two sides; in letterhead duplex jobs it also
// inserts blank pages so that a page on other media or from another tray
// starts a new sheet.
#pragma once

#include <cstdint>

#include "model/GCountedPtr.h"
#include "printpath/filters/GSpoolingFilter.h"
#include "rw/RWCString.h"
#include "rw/RWMembers.h"

constexpr RWClassID GReverseFilterClassId = 1109;

class GReverseFilter : public GSpoolingFilter {
 public:
  explicit GReverseFilter(const int32_t* id = nullptr);
  GReverseFilter(const GReverseFilter& other);
  GReverseFilter& operator=(const GReverseFilter& other);
  ~GReverseFilter() override;

  static RWClassID StaticClassId() { return GReverseFilterClassId; }
  static uint32_t ClassVersion() { return 1; }
  QV_PERSISTENT_KIND(GReverseFilter);
  // After the peripheral part: version 1.
  RW_STORED_MEMBERS();

  int SupportsScaling() override { return 1; }
  GRealPair GetScale(GState*, GState*, int32_t, int32_t*) override { return GRealPair{1.0f, 1.0f}; }
  // 4 while in a document, else 0.
  int GetEffectFlags() override { return inDocument_ != 0 ? 4 : 0; }
  int16_t DocumentStart(GDocumentStart* command) override;
  int16_t DocumentEnd(GDocumentEnd* command) override;
  // As the document end, with the break in its place; the document goes
  // on, and the pages after the break go at its end.
  int16_t DocumentBreak(GCommand* command) override;
  int16_t PageStart(GPageStart* command) override;
  int16_t PageEnd(GPageEnd* command) override;
  int16_t JobAbort(GJobAbort* command) override;

  int IsLetterheadMode() const { return letterhead_; }

 protected:
  void Reset() override;
  // A whole job (or, after a break that came inside one, the whole rest
  // of the document) is walked page by page.
  bool UnpacksComposite(GCommand*) override { return inDocument_ == 0 || unpackedBreak_ != 0; }
  void OnUnpackedBreak() override { unpackedBreak_ = 1; }
  int UnpackNested(GCommand* whole, GCommand* member, GCountedPtr& result) override;
  int PrepareUnpackedStart(GCommand* pageStart) override;
  void TakeUnpackedPage(const GCountedPtr& page, int whole) override;

 private:
  int16_t EndOfDocument(GCommand* command);
  // The blank back of an odd last side: in letterhead mode from the first
  // page's settings, else from the last page's when the printer pairs the
  // sides (as that page asks duplex, or the document where the printer's
  // manual duplex is on).
  void AppendBlankBack();
  // A letterhead blank, the back of the sheet of the page recorded last:
  // the first page's settings on that page's media (paper and type), and
  // on `tray` where one is given.
  GCountedPtr LetterheadBlank(const int16_t* tray);
  // The tray the page recorded last names, if it names one.
  bool LastPageTray(int16_t* tray);
  // Whether the printer pairs a side of these settings with the next:
  // every side in letterhead mode; else, where the printer makes the
  // sheets' two sides, as the page asks duplex (or the document, where the
  // printer's manual duplex is on).
  bool PairsSide(GState* settings) const;
  // An empty back for the page recorded last, of its settings.
  void AppendBlankBackOfLast();

  uint32_t pageCount_ = 0;
  int inDocument_ = 0;
  int letterhead_ = 0;
  int duplex_ = 0;      // the document prints on both sides
  int pairsSides_ = 0;  // the printer itself makes the sheets' two sides
  int byDocument_ = 0;  // as the document asks (the printer's manual duplex
                        // is on), not as each page asks
  GCountedPtr firstPageSettings_;
  int16_t lastTray_ = 0;
  int hasLastTray_ = 0;
  RWCString lastMediaName_;
  int insertBlank_ = 0;
  // The sides the printer pairs since the last side it prints alone
  // (blanks included): an odd run ends with a side whose back is empty.
  uint32_t pairedRun_ = 0;
  int currentPairs_ = 0;     // the page being recorded is paired
  int blankBackBefore_ = 0;  // it follows an odd run: an empty back goes before it
  int breakSeen_ = 0;      // a break sent the pages before it
  int unpackedBreak_ = 0;  // that break came inside a whole job
};

RWCollectable* GReverseFilterCreate();
