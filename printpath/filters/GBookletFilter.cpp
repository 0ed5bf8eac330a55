/*
 * Turns a spooled document into a booklet. DocumentStart must run first: it starts the spool,
 * rewrites the job's settings for two pages a side and keeps a deep copy of them. Each page start
 * and end records a page, holding the spool lock between them. A document end or break pads the
 * entries to a multiple of four with blanks, orders them for the folded sheets and moves the trays
 * and media of the cover and inner sheets. It then puts the holder through a private n-up filter.
 */
#include "printpath/filters/GBookletFilter.h"

#include <vector>

#include "driver/GDriverInstance.h"
#include "model/GAttributeComposite.h"
#include "model/GCommandComposite.h"
#include "model/GConfiguration.h"
#include "model/GErrorCommand.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "model/GValueAttribute.h"
#include "model/MStoredMembers.h"
#include "printpath/GCommandCompositeOnDisk.h"
#include "printpath/GDocumentBreak.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GPageCommand.h"
#include "printpath/GJobContext.h"

namespace {

constexpr int kBookletEffects = 62;

// Sets the tray of page settings, adding it when they have none.
// Tray 0 stands for a page that asked for no tray: nothing is set then.
void SetInputTray(GState* settings, int16_t tray) {
  // A failed SetNumber is taken to mean the settings have no tray, which is then added; for
  // example, tray 3 on settings without one adds a tray attribute of 3.
  if (settings == nullptr || tray <= 0 || SpoolSettings::SetNumber(settings, GFeatureIds::kInputBin, tray)) return;
  const int32_t id = GFeatureIds::kInputBin;
  settings->AddChild(new GValueAttribute(tray, &id));
}

void SetMediaName(GState* settings, const RWCString& name) {
  if (auto* medium = dynamic_cast<GMedia*>(GSettingQuery::Find(settings, GFeatureIds::kPageMedia)))
    medium->SetMediaTypeName(name);
}

GState* AsState(const GCountedPtr& held) { return dynamic_cast<GState*>(held.Pointee()); }

}  // namespace

GBookletFilter::GBookletFilter(const int32_t* id) : GSpoolingFilter(id) {}
GBookletFilter::GBookletFilter(const GBookletFilter& other) : GSpoolingFilter(other) {}
GBookletFilter& GBookletFilter::operator=(const GBookletFilter& other) {
  if (this != &other) {
    GSpoolingFilter::operator=(other);
    // Assignment drops the spool and booklet state and restarts the page count and break flag; the
    // binding, sheet order and cover values are left untouched.
    Reset();
    pageCount_ = 0;
    breakSeen_ = 0;
  }
  return *this;
}
GBookletFilter::~GBookletFilter() = default;

QV_PERSISTENT_KIND_DEFINE(GBookletFilter, GSpoolingFilter, GBookletFilterClassId)

template <typename Archive>
void GBookletFilter::Members(Archive& archive) {
  archive.Version(ClassVersion());
}

RW_STORED_MEMBERS_DEFINE(GBookletFilter, GSpoolingFilter)

RWCollectable* GBookletFilterCreate() { return new GBookletFilter; }

// Called on job abort and on assignment; the inner n-up filter goes too, so the next booklet
// builds a fresh one.
void GBookletFilter::Reset() {
  GSpoolingFilter::Reset();
  firstPageSettings_ = GCountedPtr();
  settingsCopy_ = GCountedPtr();
  nup_.reset();
}

void GBookletFilter::RebuildCurrentState() {
  GSpoolingFilter::RebuildCurrentState();
  nup_.reset();
}

GNupFilter* GBookletFilter::GetNupFilter() {
  // Built on demand with empty settings, an empty configuration and the job's context;
  // EndOfDocument drops it after each booklet.
  if (!nup_) {
    const int32_t id = GNupFilterClassId;
    nup_ = std::make_unique<GNupFilter>(RWCString("Booklet::NupFilter"), new GState, new GConfiguration, &id, JobContext());
  }
  return nup_.get();
}

GCountedPtr GBookletFilter::Filter(GCommand* command) {
  if (command == nullptr) return GCountedPtr(command);
  const RWClassID id = command->ClassId();
  // breakSeen_ records that a break has already carried this document's booklet; a new document
  // starts without one.
  if (id == GDocumentStartClassId) breakSeen_ = 0;
  const bool ends = id == GDocumentEndClassId || id == GDocumentBreakClassId;
  if (ends && breakSeen_ != 0) {
    // The break carried the booklet of the pages before it. The end of the
    // same document (or a further break) passes as it is, unless pages
    // came after the break: they make a booklet of their own, which it
    // carries.
    if (!IsActive() || (Pages().empty() && CurrentPage() == nullptr)) {
      if (id == GDocumentEndClassId) breakSeen_ = 0;
      return GCountedPtr(command);
    }
    // A new holder keeps the pages after the break apart from those the break already carried.
    NewEmptyHolder();
  }
  GCountedPtr result = GSpoolingFilter::Filter(command);
  // Set after the base call so the break itself is still imposed. For example, start, 3 pages,
  // break, end: the break carries a booklet of 3 pages plus 1 blank, and the end then passes
  // alone.
  if (id == GDocumentBreakClassId) breakSeen_ = 1;
  if (id == GDocumentEndClassId) breakSeen_ = 0;
  return result;
}

GRealPair GBookletFilter::GetScale(GState*, GState* pageSettings, int32_t pageNumber, int32_t* code) {
  GState* copy = AsState(settingsCopy_);
  if (code == nullptr || *code == GGeometryFilter::kScaleGiven || copy == nullptr) return GRealPair(0.0f, 0.0f);
  // The n-up filter gets the job's changed settings rather than jobState, so the scale is that of
  // the two-up layout built in DocumentStart.
  const GRealPair scale = GetNupFilter()->GetScale(copy, pageSettings, pageNumber, code);
  *code = GGeometryFilter::kScaleGiven;
  return scale;
}

// ---- The document ----

int16_t GBookletFilter::DocumentStart(GDocumentStart* command) {
  GDriverInstance* instance = command != nullptr ? command->GetDriverInstance() : nullptr;
  GState* settings = command != nullptr ? command->GetSettings() : nullptr;
  if (settings == nullptr) return 0;
  int32_t choice = 0;
  GJobContext* renderer = command->GetJobContext();
  // Spooling needs the job's instance (its temporary directory); a
  // PostScript printer that imposes booklets itself is left to do so.
  if (!GSettingQuery::NumberAt(settings, GFeatureIds::kBookletPrintingChoice, &choice) || choice == 0 ||
      instance == nullptr || (renderer != nullptr && renderer->GetPostScriptNupOrBooklet() != 0)) {
    Deactivate();
    return 0;
  }
  // The choice also serves as the binding: a value of 2 swaps the pages within each side in
  // OutermostFirst and InnermostFirst.
  binding_ = static_cast<int16_t>(choice);
  if (binding_ > 0) effectFlags_ = kBookletEffects;
  int32_t order = 0;
  GSettingQuery::NumberAt(settings, GFeatureIds::kBookletSheetOrder, &order);
  sheetOrder_ = static_cast<int16_t>(order);
  Activate();
  pageCount_ = 0;
  firstPageSettings_ = GCountedPtr();
  BeginSpool(command, u".pg", u".fnt");

  GState* changed = command->DetachSettings();
  // Two pages a side, right then down, no frames.
  const int32_t layoutId = GFeatureIds::kNUpLayout;
  delete changed->RemoveChildById(layoutId);
  auto* layout = new GAttributeComposite(&layoutId);
  const int32_t nId = GFeatureIds::kNUpChoice, orderId = GFeatureIds::kNUpPageOrderChoice,
                bordersId = GFeatureIds::kNUpBordersChoice;
  layout->AddChild(new GValueAttribute(2, &nId));
  layout->AddChild(new GValueAttribute(0, &orderId));
  layout->AddChild(new GValueAttribute(0, &bordersId));
  changed->AddChild(layout);
  const int32_t duplexId = GFeatureIds::kDuplex;
  changed->AddChild(new GValueAttribute(2, &duplexId));
  int32_t bin = 0;
  if (GSettingQuery::NumberAt(changed, GFeatureIds::kOutputBin, &bin)) outputBin_ = static_cast<int16_t>(bin);
  auto* page = dynamic_cast<GMedia*>(GSettingQuery::Find(changed, GFeatureIds::kPageMedia));
  auto* target = dynamic_cast<GMedia*>(GSettingQuery::Find(changed, GFeatureIds::kBookletMedia));
  if (page != nullptr && target != nullptr) {
    int32_t orientation = 0;
    GSettingQuery::NumberAt(changed, GFeatureIds::kOrientation, &orientation);
    GMedia* sheet = nullptr;
    // The sheet takes the booklet media's size. When the orientations differ by 90 or 270, size,
    // extent and origin are swapped: 90 against 0 gives 90 % 180 = 90 and swaps them, while 270
    // against 90 gives 0 and keeps them.
    if (orientation == target->GetOrientation()) {
      sheet = new GMedia(*target);
    } else {
      GShortPoint size = *target->GetSize(), extent = *target->GetImageableExtent(), origin = *target->GetImageableOrigin();
      if ((orientation - target->GetOrientation()) % 180 != 0) {
        std::swap(size.x, size.y);
        std::swap(extent.x, extent.y);
        std::swap(origin.x, origin.y);
      }
      sheet = new GMedia("", &size, &extent, &origin, target->GetOrientation(), target->GetPaperId(),
                         target->GetXResolution(), target->GetYResolution(), nullptr);
    }
    // The sheet keeps the page's media type and is tagged as page media, so it is found under that
    // feature.
    sheet->SetMediaTypeName(page->GetMediaTypeName());
    sheet->SetFeatureId(GFeatureIds::kPageMedia);
    changed->AddChild(sheet);
  }
  settingsCopy_ = GCountedPtr(changed->DeepCopy());
  command->SetSettings(changed);
  return 0;
}

int16_t GBookletFilter::PageStart(GPageStart* command) {
  // The spool lock stays held until PageEnd, or is let go below when recording fails.
  HoldSpoolLock();
  ++pageCount_;
  GState* settings = command->GetSettings();
  if (settings != nullptr) {
    const int32_t duplexId = GFeatureIds::kDuplex;
    settings->AddChild(new GValueAttribute(2, &duplexId));
    // The first page of the booklet (of the document, or of the part after
    // a break).
    if (firstPageSettings_.Pointee() == nullptr && Pages().empty())
      firstPageSettings_ = GCountedPtr(settings->DeepCopy());
  }
  const int16_t status = RecordPageStart(command, pageCount_);
  if (status != 0) ReleaseSpoolLock();
  return status;
}

int16_t GBookletFilter::PageEnd(GPageEnd* command) {
  int16_t status = RecordPageEnd(command);
  // Only a page whose end recorded without error becomes an entry; the status of saving its
  // companion fonts is what this returns.
  if (status == 0 && CurrentPage() != nullptr) {
    AppendEntry(GCountedPtr(CurrentPage()));
    ForgetCurrentPage();
    status = SaveCompanionFonts();
  }
  ReleaseSpoolLock();
  return status;
}

int16_t GBookletFilter::DocumentEnd(GDocumentEnd* command) { return EndOfDocument(command); }
int16_t GBookletFilter::DocumentBreak(GCommand* command) { return EndOfDocument(command); }

int16_t GBookletFilter::JobAbort(GJobAbort*) {
  Reset();
  return 0;
}

int16_t GBookletFilter::EndOfDocument(GCommand* command) {
  if (Holder() == nullptr) return 0;
  // The booklet is made of the pages recorded whole: a page whose end never
  // came (the document ended, or another page started, inside it) has no
  // entry, and the sheets are counted from the entries so that the
  // imposition never reaches past them. The unfinished page and the lock
  // it held are let go.
  DropUnfinishedPage();
  pageCount_ = static_cast<uint32_t>(Pages().size());
  // Blanks use the first page's settings; for example, 6 entries become 8, while 8 stay 8.
  while (pageCount_ % 4 != 0) {
    AppendBlankEntry(AsState(firstPageSettings_));
    ++pageCount_;
  }
  firstPageSettings_ = GCountedPtr();
  if (sheetOrder_ == 1) ImposeInnermostFirst();
  else ImposeOutermostFirst();
  // The end or break follows the sides in the holder, so the n-up filter meets it after the last
  // side.
  AppendToHolder(command);
  GNupFilter* nup = GetNupFilter();
  // The part after a break has no document start to lay the sides out
  // from: the job's changed settings do.
  if (Holder()->FindByClass(GDocumentStartClassId) == nullptr) nup->PrepareLayout(AsState(settingsCopy_));
  GCountedPtr result = nup->Send(Holder());
  nup_.reset();
  // On an n-up error, its status is returned with the entries still listed and the instance kept.
  if (auto* error = dynamic_cast<GErrorCommand*>(result.Pointee())) return static_cast<int16_t>(error->GetStatus());
  // The stages below print the sides as they come: the layout stays with
  // the booklet.
  if (auto* start = dynamic_cast<GCommand*>(Holder()->FindByClass(GDocumentStartClassId))) {
    GState* settings = start->DetachSettings();
    if (settings != nullptr) {
      delete settings->RemoveChildById(GFeatureIds::kNUpLayout);
      start->SetSettings(settings);
    }
  }
  // After a break the document goes on: the instance stays for the pages
  // that follow it.
  if (command == nullptr || command->ClassId() != GDocumentBreakClassId) ForgetInstance();
  Pages().clear();
  return 0;
}

// ---- Imposition ----

std::vector<uint32_t> GBookletFilter::OutermostFirst(uint32_t n, int16_t binding) {
  // Side i carries the outer pair i+1 and n-i, back page first on even sides unless binding is 2.
  // For n = 8 this gives 8 1, 2 7, 6 3, 4 5; with binding 2 it gives 1 8, 7 2, 3 6, 5 4.
  std::vector<uint32_t> order;
  for (uint32_t i = 0; i < n / 2; ++i) {
    const uint32_t front = i + 1, back = n - i;
    const bool backFirst = (i % 2 == 0) != (binding == 2);
    order.push_back(backFirst ? back : front);
    order.push_back(backFirst ? front : back);
  }
  return order;
}

std::vector<uint32_t> GBookletFilter::InnermostFirst(uint32_t n, int16_t binding) {
  std::vector<uint32_t> order;
  for (uint32_t j = 0; j < n / 4; ++j) {
    // Sheet j holds the four pages 2j away from the middle, so the innermost sheet comes first.
    // For n = 8 this gives 6 3, 4 5, then 8 1, 2 7; binding 2 swaps each pair to 3 6, 5 4, 1 8, 7
    // 2.
    const uint32_t a = n / 2 - 2 * j, b = n / 2 + 1 + 2 * j, c = n / 2 - 1 - 2 * j, d = n / 2 + 2 + 2 * j;
    const uint32_t sides[4] = {d, c, a, b};
    const uint32_t right[4] = {c, d, b, a};
    for (uint32_t page : binding == 2 ? right : sides) order.push_back(page);
  }
  return order;
}

void GBookletFilter::ImposeOutermostFirst() {
  const uint32_t n = pageCount_;
  const std::vector<uint32_t> order = OutermostFirst(n, binding_);
  std::vector<GCountedPtr>& pages = Pages();
  for (uint32_t i = 0; i < n / 2; ++i) {
    // Side 0 holds pages 1 and n and side 1 holds pages 2 and n-1, both on the cover sheet; side 2
    // holds pages 3 and n-2, the front of the first inner sheet. The three steps therefore read
    // and set trays in that order.
    if (i < 3 && !(n == 4 && i == 2)) MatchCoverSheet(static_cast<int>(i), i + 1, n - i);
    AppendToHolder(pages[order[2 * i] - 1]);
    AppendToHolder(pages[order[2 * i + 1] - 1]);
  }
}

void GBookletFilter::ImposeInnermostFirst() {
  const uint32_t n = pageCount_;
  const std::vector<uint32_t> order = InnermostFirst(n, binding_);
  std::vector<GCountedPtr>& pages = Pages();
  const uint32_t sheets = n / 4;
  for (uint32_t j = 0; j < sheets; ++j) {
    // In this order the cover is the last sheet. Step 2 runs here only when step 1 found the inner
    // values differing from the cover's and there is more than one sheet.
    if (j + 1 == sheets) {
      MatchCoverSheet(0, 1, n);
      if (MatchCoverSheet(1, 2, n - 1) != 0 && sheets > 1) MatchCoverSheet(2, 3, n - 2);
    }
    for (uint32_t k = 0; k < 4; ++k) AppendToHolder(pages[order[4 * j + k] - 1]);
  }
}

int GBookletFilter::MatchCoverSheet(int step, uint32_t pageA, uint32_t pageB) {
  std::vector<GCountedPtr>& pages = Pages();
  if (pageA == 0 || pageA > pages.size() || pageB == 0 || pageB > pages.size()) return 0;
  int differ = coverTray_ != innerTray_ || coverMedia_ != innerMedia_ ? 1 : 0;
  MPersistentObject* a = pages[pageA - 1].Pointee();
  // Page A is read or changed only when its entry is an on-disk page; page B is changed whatever
  // its entry is.
  if (dynamic_cast<GCommandCompositeOnDisk*>(a) != nullptr) {
    ChangePageStart(a, [&](GCommand* start) {
      GState* settings = start->GetSettings();
      int32_t tray = 0;
      GSettingQuery::NumberAt(settings, GFeatureIds::kInputBin, &tray);
      RWCString name;
      SpoolSettings::Media(settings, &name, nullptr);
      bool changed = false;
      if (step == 0) {
        coverTray_ = innerTray_ = static_cast<int16_t>(tray);
        coverMedia_ = innerMedia_ = name;
      } else if (step == 1) {
        // Page 2 sets the inner values but is printed on the cover sheet, so it is moved to the
        // cover's tray and media.
        differ = name != coverMedia_ || tray != coverTray_ ? 1 : 0;
        innerTray_ = static_cast<int16_t>(tray);
        innerMedia_ = name;
        if (tray != coverTray_) {
          SetInputTray(settings, coverTray_);
          changed = true;
        }
        if (name != coverMedia_) {
          SetMediaName(settings, coverMedia_);
          changed = true;
        }
      } else if (differ != 0) {
        // Page 3 takes the inner values only when the values from step 1 differ.
        SetInputTray(settings, innerTray_);
        SetMediaName(settings, innerMedia_);
        changed = true;
      }
      return changed;
    });
  }
  // Page B is n, n-1 or n-2: the first two lie on the cover sheet and take the cover values, while
  // n-2 takes the inner ones.
  const bool cover = step != 2;
  ChangePageStart(pages[pageB - 1].Pointee(), [&](GCommand* start) {
    GState* settings = start->GetSettings();
    if (settings == nullptr) return false;
    SetInputTray(settings, cover ? coverTray_ : innerTray_);
    SetMediaName(settings, cover ? coverMedia_ : innerMedia_);
    return true;
  });
  return differ;
}
