#include "printpath/filters/GReverseFilter.h"

#include "driver/GDriverInstance.h"
#include "model/GCommandComposite.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "model/MStoredMembers.h"
#include "printpath/GCommandCompositeOnDisk.h"
#include "printpath/GDocumentBreak.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GPageCommand.h"

GReverseFilter::GReverseFilter(const int32_t* id) : GSpoolingFilter(id) {}
GReverseFilter::GReverseFilter(const GReverseFilter& other) : GSpoolingFilter(other) {}
GReverseFilter& GReverseFilter::operator=(const GReverseFilter& other) {
  if (this != &other) {
    GSpoolingFilter::operator=(other);
    pageCount_ = 0;
    inDocument_ = 0;
    letterhead_ = 0;
    firstPageSettings_ = GCountedPtr();
    insertBlank_ = 0;
    pairedRun_ = 0;
    currentPairs_ = 0;
    blankBackBefore_ = 0;
    breakSeen_ = 0;
    unpackedBreak_ = 0;
  }
  return *this;
}
GReverseFilter::~GReverseFilter() = default;

QV_PERSISTENT_KIND_DEFINE(GReverseFilter, GPeripheral, GReverseFilterClassId)

template <typename Archive>
void GReverseFilter::Members(Archive& archive) {
  archive.Version(ClassVersion());
}

RW_STORED_MEMBERS_DEFINE(GReverseFilter, GPeripheral)

RWCollectable* GReverseFilterCreate() { return new GReverseFilter; }

void GReverseFilter::Reset() {
  GSpoolingFilter::Reset();
  firstPageSettings_ = GCountedPtr();
}

int16_t GReverseFilter::DocumentStart(GDocumentStart* command) {
  GState* settings = command != nullptr ? command->GetSettings() : nullptr;
  if (settings == nullptr) return 0;
  int32_t order = 0;
  const bool hasOrder = GSettingQuery::NumberAt(settings, GFeatureIds::kPageOrder, &order);
  int32_t flag = 0;
  GSettingQuery::NumberAt(settings, GFeatureIds::kReverseDuplexFlag, &flag);
  int32_t duplex = 0;
  if (flag != 0) GSettingQuery::NumberAt(settings, GFeatureIds::kDuplex, &duplex);
  bool acts = false;
  if (flag != 0)
    acts = (duplex != 0 && hasOrder && order == 0) || (hasOrder && order == 1 && duplex == 0);
  else
    acts = hasOrder && order == 1;
  if (!acts) {
    Deactivate();
    return 0;
  }
  Activate();
  inDocument_ = 1;
  letterhead_ = 0;
  GDriverInstance* instance = command->GetDriverInstance();
  RWCString mediaName;
  int32_t unit = 0;
  int32_t straight = 0;
  int32_t docDuplex = 0;
  if (instance != nullptr && GSettingQuery::NumberAt(instance->GetPrinterConfiguration(), GFeatureIds::kDuplexUnit, &unit) &&
      unit != 0 && SpoolSettings::Media(settings, &mediaName, nullptr) && mediaName == RWCString("Letterhead") &&
      GSettingQuery::NumberAt(settings, GFeatureIds::kDuplex, &docDuplex) && docDuplex != 0 &&
      (!GSettingQuery::NumberAt(settings, GFeatureIds::kStraightPaperPath, &straight) || straight == 0))
    letterhead_ = 1;
  // The printer pairs the sides on its sheets when the document asks for
  // duplex and the sides are not fed again by hand. In a duplex job on a
  // printer whose manual duplex is on, the generators ask for duplex once
  // for the whole job and never page by page: the sides are paired when
  // the document still asks for duplex here and the printer has a duplex
  // unit (the job goes through the unit). The manual-duplex filter, which
  // runs before this one, sets the document's duplex to 0 when it takes
  // the job over on a printer with a unit; without a unit the sides are
  // never paired. A simplex job is paired as on any printer, by what each
  // page asks (a letterhead page and its blank back).
  int32_t sides = 0, pending = 0, manual = 0, duplexUnit = 1;
  const bool asked = GSettingQuery::NumberAt(settings, GFeatureIds::kDuplex, &sides) && sides != 0;
  GSettingQuery::NumberAt(settings, GFeatureIds::kManualDuplexPending, &pending);
  if (instance != nullptr) {
    manual = instance->ManualDuplexJob() ? 1 : 0;
    GSettingQuery::NumberAt(instance->GetPrinterConfiguration(), GFeatureIds::kDiscoveredDuplexUnit, &duplexUnit);
  }
  byDocument_ = manual != 0 ? 1 : 0;
  pairsSides_ = pending != 1 && (manual == 0 || (asked && duplexUnit != 0)) ? 1 : 0;
  duplex_ = asked && pairsSides_ != 0 ? 1 : 0;
  pageCount_ = 0;
  pairedRun_ = 0;
  insertBlank_ = 0;
  breakSeen_ = 0;
  unpackedBreak_ = 0;
  hasLastTray_ = 0;
  lastMediaName_ = RWCString();
  firstPageSettings_ = GCountedPtr();
  BeginSpool(command, u".rpg", u".rft");
  return 0;
}

int16_t GReverseFilter::PageStart(GPageStart* command) {
  HoldSpoolLock();
  GState* settings = command->GetSettings();
  const bool secondSide = (pageCount_ % 2) == 1 && letterhead_ != 0;
  if (letterhead_ != 0 && pageCount_ == 0 && settings != nullptr)
    firstPageSettings_ = GCountedPtr(settings->DeepCopy());
  RWCString mediaName;
  if (SpoolSettings::Media(settings, &mediaName, nullptr) && !mediaName.IsEmpty()) {
    if (secondSide && mediaName != RWCString("Letterhead") && mediaName != lastMediaName_) insertBlank_ = 1;
    lastMediaName_ = mediaName;
  }
  int32_t tray = 0;
  if (GSettingQuery::NumberAt(settings, GFeatureIds::kInputBin, &tray)) {
    if (secondSide && hasLastTray_ != 0 && static_cast<int16_t>(tray) != lastTray_) insertBlank_ = 1;
    lastTray_ = static_cast<int16_t>(tray);
    hasLastTray_ = 1;
  }
  // A side the printer prints alone after an odd run of paired sides
  // starts a sheet of its own while the run's last side has an empty back:
  // reversed, that back must come before the run's last side.
  currentPairs_ = PairsSide(settings) ? 1 : 0;
  if (currentPairs_ == 0 && (pairedRun_ % 2) == 1) blankBackBefore_ = 1;
  ++pageCount_;
  return RecordPageStart(command, pageCount_);
}

bool GReverseFilter::PairsSide(GState* settings) const {
  // Letterhead through the duplex unit: every side, as the document asks.
  if (letterhead_ != 0) return true;
  if (pairsSides_ == 0) return false;
  int32_t sides = 0;
  if (byDocument_ == 0 && settings != nullptr && GSettingQuery::NumberAt(settings, GFeatureIds::kDuplex, &sides))
    return sides != 0;
  return duplex_ != 0;
}

void GReverseFilter::AppendBlankBackOfLast() {
  if (Pages().empty()) return;
  const GCountedPtr settings = PageStartSettings(Pages().back());
  AppendBlankEntry(static_cast<GState*>(settings.Pointee()));
  ++pageCount_;
  ++pairedRun_;
}



int16_t GReverseFilter::PageEnd(GPageEnd* command) {
  int16_t status = RecordPageEnd(command);
  if (status == 0 && CurrentPage() != nullptr) {
    if (blankBackBefore_ != 0) AppendBlankBackOfLast();
    if (insertBlank_ != 0) {
      // The blank goes before the page, which so starts a new sheet. It is
      // the back of the sheet of the page before: the first page's
      // settings with that page's tray and media (its paper and type), as
      // another paper would start a sheet of its own.
      int16_t tray = 0;
      const GCountedPtr blank = LetterheadBlank(LastPageTray(&tray) ? &tray : nullptr);
      AppendBlankEntry(static_cast<GState*>(blank.Pointee()));
      ++pageCount_;
      ++pairedRun_;
    }
    pairedRun_ = currentPairs_ != 0 ? pairedRun_ + 1 : 0;
    AppendEntry(GCountedPtr(CurrentPage()));
    status = SaveCompanionFonts();
    ForgetCurrentPage();
  }
  insertBlank_ = 0;
  blankBackBefore_ = 0;
  ReleaseSpoolLock();
  return status;
}

bool GReverseFilter::LastPageTray(int16_t* tray) {
  const GCountedPtr last = Pages().empty() ? GCountedPtr() : PageStartSettings(Pages().back());
  int32_t value = 0;
  if (!GSettingQuery::NumberAt(static_cast<GState*>(last.Pointee()), GFeatureIds::kInputBin, &value)) return false;
  *tray = static_cast<int16_t>(value);
  return true;
}

GCountedPtr GReverseFilter::LetterheadBlank(const int16_t* tray) {
  auto* first = dynamic_cast<GState*>(firstPageSettings_.Pointee());
  if (first == nullptr) return GCountedPtr();
  GCountedPtr settings(first->DeepCopy());
  auto* blank = static_cast<GState*>(settings.Pointee());
  int32_t own = 0;
  if (tray != nullptr && GSettingQuery::NumberAt(blank, GFeatureIds::kInputBin, &own) && own != *tray)
    SpoolSettings::SetNumber(blank, GFeatureIds::kInputBin, *tray);
  if (auto* media = dynamic_cast<GMedia*>(GSettingQuery::Find(blank, GFeatureIds::kPageMedia))) {
    const GCountedPtr last = Pages().empty() ? GCountedPtr() : PageStartSettings(Pages().back());
    if (auto* lastMedia = dynamic_cast<GMedia*>(
            GSettingQuery::Find(static_cast<GState*>(last.Pointee()), GFeatureIds::kPageMedia)))
      *media = *lastMedia;
  }
  return settings;
}

void GReverseFilter::AppendBlankBack() {
  GCountedPtr settings;
  if (letterhead_ != 0 && firstPageSettings_.Pointee() != nullptr) {
    // The letterhead's blank: the first page's settings, with the tray and
    // the media of the last page that named them, on the last page's paper
    // (the blank is the back of that page's sheet: another paper would
    // start a sheet of its own).
    settings = LetterheadBlank(hasLastTray_ != 0 ? &lastTray_ : nullptr);
    if (auto* media = dynamic_cast<GMedia*>(
            GSettingQuery::Find(static_cast<GState*>(settings.Pointee()), GFeatureIds::kPageMedia))) {
      if (media->GetMediaTypeName() == RWCString("Letterhead") && !lastMediaName_.IsEmpty() &&
          media->GetMediaTypeName() != lastMediaName_)
        media->SetMediaTypeName(lastMediaName_);
    }
  } else if (pairsSides_ != 0 && !Pages().empty()) {
    // A duplex document of an odd number of sides: the last page gets a
    // blank back of its own paper, so that reversed each sheet keeps its
    // two sides together. The last page's own duplex decides, as it does
    // for the printer: a simplex document's letterhead pages (and the back
    // cover after them) ask for duplex each. In a duplex job on a printer
    // whose manual duplex is on, the pages ask for nothing and the
    // document decides.
    settings = PageStartSettings(Pages().back());
    int32_t sides = 0;
    auto* last = static_cast<GState*>(settings.Pointee());
    bool paired = duplex_ != 0;
    if (byDocument_ == 0 && last != nullptr && GSettingQuery::NumberAt(last, GFeatureIds::kDuplex, &sides))
      paired = sides != 0;
    if (!paired) return;
  } else {
    return;
  }
  AppendBlankEntry(static_cast<GState*>(settings.Pointee()));
  ++pageCount_;
  ++pairedRun_;
}

int16_t GReverseFilter::EndOfDocument(GCommand* command) {
  // Only pages recorded whole go on; a document that ends inside a page
  // must not keep other jobs waiting on the lock that page took.
  DropUnfinishedPage();
  const bool isBreak = command != nullptr && command->ClassId() == GDocumentBreakClassId;
  // The pages after a document break are the document's too: its end
  // sends them, reversed, in a holder of their own.
  if (!isBreak && breakSeen_ != 0 && Holder() == nullptr) NewEmptyHolder();
  if (Holder() != nullptr) {
    // The sheet count is kept whole by the run of sides the printer pairs
    // at the document's end: a side printed alone (a simplex first page
    // before letterhead pages with their backs) is a sheet by itself and
    // takes no part in it. In letterhead mode every side is paired.
    if ((pairedRun_ % 2) == 1) AppendBlankBack();
    std::vector<GCountedPtr>& pages = Pages();
    for (size_t i = pages.size(); i > 0; --i) AppendToHolder(pages[i - 1]);
    AppendToHolder(command);
    pages.clear();
    if (isBreak) {
      // The document goes on: the filter stays in it and takes up the
      // pages that follow.
      breakSeen_ = 1;
    } else {
      firstPageSettings_ = GCountedPtr();
      ForgetInstance();
      inDocument_ = 0;
      breakSeen_ = 0;
      unpackedBreak_ = 0;
    }
  }
  insertBlank_ = 0;
  return 0;
}

int16_t GReverseFilter::DocumentEnd(GDocumentEnd* command) { return EndOfDocument(command); }
int16_t GReverseFilter::DocumentBreak(GCommand* command) { return EndOfDocument(command); }

int16_t GReverseFilter::JobAbort(GJobAbort*) {
  Reset();
  inDocument_ = 0;
  breakSeen_ = 0;
  unpackedBreak_ = 0;
  insertBlank_ = 0;
  blankBackBefore_ = 0;
  pairedRun_ = 0;
  return 0;
}

int GReverseFilter::UnpackNested(GCommand*, GCommand* member, GCountedPtr& result) {
  // A member with a page start or end of its own is a page, or a part of
  // one, which the walk places itself; one that also holds a document
  // start is the whole job of an earlier filter, pages and all.
  if (member->FindByClass(GDocumentStartClassId) == nullptr) {
    const PageBounds bounds = PageBoundsOf(member);
    if (bounds.start || bounds.end) return 0;
  }
  // Else it is a job an earlier spooling filter sends whole (its pages are
  // records on disk, out of the search's sight): its members are walked as
  // this composite's, and the end of its document ends the walk.
  GCountedPtr nested = Unpack(member);
  if (nested.Pointee() == member) return 0;
  result = nested;
  return 1;
}

int GReverseFilter::PrepareUnpackedStart(GCommand* pageStart) {
  if (letterhead_ != 0 && pageCount_ == 0 && pageStart != nullptr && pageStart->GetSettings() != nullptr &&
      firstPageSettings_.Pointee() == nullptr)
    firstPageSettings_ = GCountedPtr(pageStart->GetSettings()->DeepCopy());
  return 0;
}

void GReverseFilter::TakeUnpackedPage(const GCountedPtr& page, int) {
  const GCountedPtr settings = PageStartSettings(page);
  auto* state = static_cast<GState*>(settings.Pointee());
  if (!PairsSide(state) && (pairedRun_ % 2) == 1) AppendBlankBackOfLast();
  pairedRun_ = PairsSide(state) ? pairedRun_ + 1 : 0;
  AppendEntry(page);
  ++pageCount_;
}
