// GSpoolingFilter: what the page filters that hold pages back share. Each
// page of an active document is recorded into a page file of its own (an
// on-disk command composite in the job's temporary directory), the job's
// fonts are saved beside it in a companion file, the recorded pages are kept
// in a page list, and at the end of the document one command composite, the
// holder, carries the document start, the pages in the filter's order and
// number, and the document end downstream. Until then every command of the
// document is swallowed (a GNoCommand goes on in its place). A whole job
// that arrives as one composite (the holder of an earlier spooling filter)
// is unpacked page by page. The concrete filters decide when they act and
// how they order the pages.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "model/GCountedPtr.h"
#include "model/GPeripheral.h"
#include "rw/RWCString.h"
#include "rw/RWWString.h"

class GCommandComposite;
class GCommandCompositeOnDisk;
class GDriverInstance;
class GJobContext;

// Number settings of the commands the filters read and change: the first
// object with the id below root (any depth).
namespace SpoolSettings {
// Sets a held number setting (value, range or 32-bit value attribute);
// false when there is none to set.
bool SetNumber(MPersistentObject* root, int32_t id, int32_t value);
// The media type name and paper id of the settings' PageMedia (a GMedia);
// false when there is none.
bool Media(MPersistentObject* root, RWCString* typeName, int16_t* paperId);
// Orientation turned by 180 degrees (0, 90, 180, 270); any other value
// stays. 1 when the settings held an orientation.
int TurnOrientation(MPersistentObject* root);
}  // namespace SpoolSettings

class GSpoolingFilter : public GPeripheral {
 public:
  // Status of a failed spool store or font save.
  static constexpr int16_t kSpoolFailed = 2;

  explicit GSpoolingFilter(const int32_t* id = nullptr);
  // A copy starts with every runtime field empty.
  GSpoolingFilter(const GSpoolingFilter& other);
  GSpoolingFilter& operator=(const GSpoolingFilter& other);
  // Lets go of the pages and of SpoolLock when the filter holds it.
  ~GSpoolingFilter() override;

  // Unpacks a whole-job composite when UnpacksComposite says so (a part
  // of a job the walk took whole, with its document start and no end,
  // goes on as a GNoCommand); anything else goes the peripheral's way.
  GCountedPtr Send(GCommand* command) override;
  // Page content (graphics, null, pass-through and header commands) is
  // recorded into the current page; everything else is dispatched; while
  // active a document end or break is replaced by the holder and any other
  // command by a GNoCommand.
  GCountedPtr Filter(GCommand* command) override;
  // The filters never take settings into their own state.
  // Equal class ids and the peripheral parts match.
  int Matches(const MPersistentObject* other) const override;
  void MergeSettings(GState*) override {}
  int16_t ApplyChangedAttributes(int32_t) override { return 0; }

  // ---- What the filter holds (for the job's owner and for tests) ----
  size_t GetPageListSize() const { return pages_.size(); }
  const RWWString& GetPageFilePath() const { return pagePath_; }
  const RWWString& GetCompanionFilePath() const { return fontPath_; }
  // The base name of a page: the process id, the driver-server handle of
  // the job's instance, the document's number in this process and the
  // page counter, each in lower-case hexadecimal, joined by "-". With the
  // process id and the document number a name is never that of a live page
  // of another job, in this process or another that shares the directory.
  static RWWString BaseName(uint32_t handle, uint32_t document, uint32_t counter);

 protected:
  // Starts a spooled document: empties the page list, drops any holder and
  // current page, takes the instance of the document start, reads its
  // temporary directory, sets the extensions, and makes a new holder that
  // holds the document start.
  void BeginSpool(GDocumentStart* start, const char16_t* pageExtension, const char16_t* companionExtension);
  // Names, creates and starts the current page with the page start
  // (counter as the name's page counter); status 2 after a store failure,
  // which resets the filter.
  int16_t RecordPageStart(GPageStart* start, uint32_t counter);
  // Records the page end and closes the page file (when healthy); status 2
  // after a store failure (reset). The current page stays for the caller.
  int16_t RecordPageEnd(GPageEnd* end);
  // Saves the instance's fonts to the companion path of the current page;
  // 2 when the save fails.
  int16_t SaveCompanionFonts();
  // Appends an entry for the page.
  void AppendEntry(const GCountedPtr& page) { pages_.push_back(page); }
  // A page of its own for a further copy of a recorded page: its page file
  // copied beside it (the copy number added to the name), so that a later
  // filter that changes the records of one copy (its tray, its turn)
  // leaves the other copies as they were. A page assembled from parts is
  // copied part by part. The page itself when it is not on disk or the
  // file cannot be copied.
  GCountedPtr DuplicatePage(const GCountedPtr& page, uint32_t copy);
  // Appends an entry for a blank page: a page start with a copy of the
  // settings (none without) and a page end, kept in memory.
  void AppendBlankEntry(GState* settings);
  // A copy of the settings of a page's page start: a recorded page's
  // record (its store closed again), a page in memory, or the first part
  // of a page assembled from parts that has one; none without.
  static GCountedPtr PageStartSettings(const GCountedPtr& page);
  // Runs change on a page's page start wherever it lies: the page's own
  // in memory, the record of a page on disk (written back when change
  // answers true; the store closed again when close says so), or, in a
  // page assembled from parts (a sheet of pages spooled one by one), the
  // first part that holds one. False when the page has none.
  static bool ChangePageStart(MPersistentObject* page, const std::function<bool(GCommand*)>& change,
                              bool close = true);
  // Appends the page of an entry, or the command, to the holder.
  void AppendToHolder(const GCountedPtr& command);
  void AppendToHolder(GCommand* command);
  // The page list is released, the holder and current page dropped, the
  // filter deactivated, SpoolLock let go when this filter holds it.
  virtual void Reset();
  // Takes SpoolLock for the length of a page (until ReleaseSpoolLock).
  void HoldSpoolLock();
  void ReleaseSpoolLock();

  // ---- The unpacking of whole-job composites ----
  // Whether the filter walks a plain composite itself.
  virtual bool UnpacksComposite(GCommand* composite) = 0;
  // A nested plain composite member: 0 handles it as a page part; 1 stops
  // the walk with result (which may be empty).
  virtual int UnpackNested(GCommand* whole, GCommand* member, GCountedPtr& result);
  // Called with each page start of a member, before the member is listed;
  // 1 when the settings changed (an on-disk member's record is then
  // written back).
  virtual int PrepareUnpackedStart(GCommand* pageStart);
  // A page of the walk: a member that is one whole page, or a pending page
  // completed by a later member (whole 0). The default appends one entry.
  virtual void TakeUnpackedPage(const GCountedPtr& page, int whole);
  // Whether an on-disk member's store is closed again after it was looked at.
  virtual bool ClosesUnpackedStore() const { return true; }
  // A member that is a document break (after it went through Filter).
  virtual void OnUnpackedBreak() {}

  GCommandComposite* Holder() const;
  GCommandCompositeOnDisk* CurrentPage() const;
  void ForgetCurrentPage() { current_ = GCountedPtr(); }
  // At the end of a document: a page whose end never came is dropped (it
  // has no entry) and the lock its start took is let go.
  void DropUnfinishedPage() {
    ForgetCurrentPage();
    ReleaseSpoolLock();
  }
  void ForgetHolder() { holder_ = GCountedPtr(); }
  void NewEmptyHolder();
  GDriverInstance* Instance() const { return instance_; }
  // The job's context, from the document start that began the spool.
  GJobContext* JobContext() const { return context_; }
  // The job's instance and context let go of at the document's end.
  void ForgetInstance() {
    instance_ = nullptr;
    context_ = nullptr;
  }
  std::vector<GCountedPtr>& Pages() { return pages_; }
  // Walks a whole-job composite: its document start, its pages (whole or
  // in parts) and its document end; the holder the end brings, else the
  // composite.
  GCountedPtr Unpack(GCommand* composite);
  // Whether a member of a whole-job composite holds a page start and a
  // page end, wherever the filters before left them: among its members in
  // memory and among the records of its parts on disk (a page the copy
  // filter assembled from parts: a booklet's side of a blank in memory and
  // a spooled page, or of two spooled pages). A nested whole job (a member
  // with a document start) is no page: only its members in memory count.
  struct PageBounds {
    bool start = false;
    bool end = false;
    void Note(MPersistentObject* object);
  };
  static PageBounds PageBoundsOf(MPersistentObject* member);

 private:
  // A composite that holds, as its own members, a page start or end and
  // the end of the document (or a break or an abort); or, without a
  // document start, whole pages and that end: the rest of a document that
  // an earlier spooling filter sends after a break, which reaches the next
  // one inside the composite a filter between them made.
  static bool ClosesDocumentWithPages(GCommand* composite);
  // Walks the members of a composite of the whole job (whole); a page
  // begun in one member and ended in a later one is pending. False when
  // the walk is to stop.
  bool UnpackMembers(GCommand* whole, GCommand* composite, GCountedPtr& pending, GCountedPtr& result);
  void ClearRuntime();

  RWWString directory_;
  RWWString separator_;
  RWWString pageExtension_;
  RWWString companionExtension_;
  RWWString baseName_;
  RWWString pagePath_;
  RWWString fontPath_;
  std::vector<GCountedPtr> pages_;
  GCountedPtr holder_;
  GCountedPtr current_;
  GDriverInstance* instance_ = nullptr;
  GJobContext* context_ = nullptr;  // the job's, from its document start
  uint32_t handle_ = 0;
  uint32_t document_ = 0;
  int holdsLock_ = 0;
  int walkTookStart_ = 0;  // the walk of the composite sent met its document start
};
