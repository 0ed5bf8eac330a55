// GCopyPageFilter: makes the copies of a document in the driver when the
// printer cannot: every page is spooled once and sent on as many times as
// copies were asked, each page repeated before the next (uncollated), and
// the copy request is taken out of the settings so that no later stage
// multiplies again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "printpath/filters/GSpoolingFilter.h"
#include "rw/RWMembers.h"

constexpr RWClassID GCopyPageFilterClassId = 1113;

class GCopyPageFilter : public GSpoolingFilter {
 public:
  explicit GCopyPageFilter(const int32_t* id = nullptr);
  GCopyPageFilter(const GCopyPageFilter& other);
  GCopyPageFilter& operator=(const GCopyPageFilter& other);
  ~GCopyPageFilter() override;

  static RWClassID StaticClassId() { return GCopyPageFilterClassId; }
  static uint32_t ClassVersion() { return 1; }
  QV_PERSISTENT_KIND(GCopyPageFilter);
  // After the peripheral part: version 1.
  RW_STORED_MEMBERS();

  // The spooling filters' recording; a command recorded as page content
  // that carries a page's settings (the null command in which an n-up
  // sheet passes on a page's end) asks the printer for no copies: the
  // filter makes them.
  GCountedPtr Filter(GCommand* command) override;
  // 4 while copying, else 0.
  int GetEffectFlags() override { return copying_ != 0 ? 4 : 0; }
  int16_t DocumentStart(GDocumentStart* command) override;
  int16_t DocumentEnd(GDocumentEnd* command) override;
  int16_t DocumentBreak(GCommand* command) override;
  int16_t PageStart(GPageStart* command) override;
  int16_t PageEnd(GPageEnd* command) override;
  int16_t JobAbort(GJobAbort* command) override;

  // PageCopies of the command's settings: its value (set back to 1 when
  // above 1), or the filter's copy count when there is none.
  uint16_t TakePageCopies(GCommand* command);
  // PageCopies set back to 1 in every command held in memory below
  // command (page parts on disk are left as they are).
  void SettleCopies(GCommand* command);
  uint16_t GetCopyCount() const { return copyCount_; }

 protected:
  void Reset() override;
  bool UnpacksComposite(GCommand* composite) override;
  int UnpackNested(GCommand* whole, GCommand* member, GCountedPtr& result) override;
  void TakeUnpackedPage(const GCountedPtr& page, int whole) override;
  bool ClosesUnpackedStore() const override { return false; }
  void OnUnpackedBreak() override { unpackedBreak_ = 1; }

 private:
  // Appends the entries not yet sent to the holder.
  void Flush();
  void ClearJob();
  // Lists a recorded page with its copies. The copies of a page printed on
  // both sides repeat sheets: a page that asks for duplex is a front and
  // waits for the page after it, its back, and the two go out together as
  // often as the front asks. A page asks for duplex by its own start's
  // Duplex (a letterhead page of a simplex job goes through the duplex
  // path with a blank back), else by the document's.
  void AddCopies(const GCountedPtr& page, uint16_t copies, bool duplex);
  bool AsksDuplex(GCommand* pageStart) const;
  // A front still waiting for its back goes out with its copies, each on a
  // sheet of its own (a blank back between them).
  void EndSheet();

  int duplex_ = 0;
  bool pageDuplex_ = false;  // the page being recorded asks for duplex
  GCountedPtr front_;
  uint16_t frontCopies_ = 1;

  uint16_t copyCount_ = 1;
  int copying_ = 0;
  uint32_t pageCounter_ = 0;
  int breakSeen_ = 0;
  int unpackedBreak_ = 0;
  // Entries of the page list already sent with a document break.
  size_t flushed_ = 0;
};

RWCollectable* GCopyPageFilterCreate();
