#include "printpath/filters/GCopyPageFilter.h"

#include <vector>

#include "driver/GDriverInstance.h"
#include "model/GCommandComposite.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "model/GValueAttribute.h"
#include "model/MAssociationList.h"
#include "model/MStoredMembers.h"
#include "printpath/GCommandCompositeOnDisk.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GNoCommand.h"
#include "printpath/GPageCommand.h"
#include "printpath/SpoolLock.h"

GCopyPageFilter::GCopyPageFilter(const int32_t* id) : GSpoolingFilter(id) {}
GCopyPageFilter::GCopyPageFilter(const GCopyPageFilter& other) : GSpoolingFilter(other) {}
GCopyPageFilter& GCopyPageFilter::operator=(const GCopyPageFilter& other) {
  if (this != &other) {
    GSpoolingFilter::operator=(other);
    ClearJob();
    copying_ = 0;
    pageCounter_ = 0;
  }
  return *this;
}
GCopyPageFilter::~GCopyPageFilter() = default;

QV_PERSISTENT_KIND_DEFINE(GCopyPageFilter, GPeripheral, GCopyPageFilterClassId)

template <typename Archive>
void GCopyPageFilter::Members(Archive& archive) {
  archive.Version(ClassVersion());
}

RW_STORED_MEMBERS_DEFINE(GCopyPageFilter, GPeripheral)

RWCollectable* GCopyPageFilterCreate() { return new GCopyPageFilter; }

void GCopyPageFilter::ClearJob() {
  duplex_ = 0;
  pageDuplex_ = false;
  front_ = GCountedPtr();
  frontCopies_ = 1;
  breakSeen_ = 0;
  unpackedBreak_ = 0;
  flushed_ = 0;
  copyCount_ = 1;
}

void GCopyPageFilter::Reset() {
  GSpoolingFilter::Reset();
  ClearJob();
}

uint16_t GCopyPageFilter::TakePageCopies(GCommand* command) {
  GState* settings = command != nullptr ? command->GetSettings() : nullptr;
  int32_t value = 0;
  if (settings == nullptr || !GSettingQuery::NumberAt(settings, GFeatureIds::kPageCopies, &value)) return copyCount_;
  const auto count = static_cast<uint16_t>(value);
  if (count > 1) SpoolSettings::SetNumber(settings, GFeatureIds::kPageCopies, 1);
  return count;
}

GCountedPtr GCopyPageFilter::Filter(GCommand* command) {
  if (command != nullptr && copying_ != 0 && IsActive() && command->ClassId() == GNullCommandClassId &&
      CurrentPage() != nullptr)
    SettleCopies(command);
  return GSpoolingFilter::Filter(command);
}

int16_t GCopyPageFilter::DocumentStart(GDocumentStart* command) {
  GState* settings = command != nullptr ? command->GetSettings() : nullptr;
  if (settings == nullptr) return 0;
  GDriverInstance* instance = command->GetDriverInstance();
  bool acts = false;
  int32_t index = 0;
  int32_t copies = 0;
  int32_t printerCopies = 0;
  if (instance != nullptr && GSettingQuery::NumberAt(settings, GFeatureIds::kCopyQualifierIndex, &index)) {
    auto* list =
        dynamic_cast<MAssociationList*>(GSettingQuery::Find(instance->GetPrinterConfiguration(), GFeatureIds::kCopyQualifierList));
    if (list != nullptr) {
      GValueAttribute key(static_cast<int16_t>(index), nullptr);
      RWCString text;
      acts = GSettingQuery::Text(list->GetValueFor(&key), &text) && text == RWCString("LOW");
    }
  }
  acts = acts && GSettingQuery::NumberAt(settings, GFeatureIds::kCopies, &copies) &&
         GSettingQuery::NumberAt(settings, GFeatureIds::kPrinterCopies, &printerCopies) &&
         static_cast<uint16_t>(copies) > 1 && copies != printerCopies;
  if (!acts) {
    Deactivate();
    return 0;
  }
  copyCount_ = static_cast<uint16_t>(copies);
  int32_t duplex = 0;
  GSettingQuery::NumberAt(settings, GFeatureIds::kDuplex, &duplex);
  duplex_ = duplex != 0 ? 1 : 0;
  front_ = GCountedPtr();
  SpoolSettings::SetNumber(settings, GFeatureIds::kCopies, 1);
  SpoolSettings::SetNumber(settings, GFeatureIds::kPageCopies, 1);
  Activate();
  copying_ = 1;
  pageCounter_ = 0;
  breakSeen_ = 0;
  flushed_ = 0;
  BeginSpool(command, u".cpg", u".cft");
  return 0;
}

bool GCopyPageFilter::AsksDuplex(GCommand* pageStart) const {
  int32_t duplex = 0;
  GState* settings = pageStart != nullptr ? pageStart->GetSettings() : nullptr;
  if (settings == nullptr || !GSettingQuery::NumberAt(settings, GFeatureIds::kDuplex, &duplex)) return duplex_ != 0;
  return duplex != 0;
}

int16_t GCopyPageFilter::PageStart(GPageStart* command) {
  SpoolLock::Scope lock;
  ++pageCounter_;
  pageDuplex_ = AsksDuplex(command);
  if (GState* settings = command->GetSettings()) {
    int32_t value = 0;
    if (GSettingQuery::NumberAt(settings, GFeatureIds::kPageCopies, &value)) {
      delete settings->RemoveChildById(GFeatureIds::kPageCopies);
      if (static_cast<uint16_t>(value) > 1) {
        copyCount_ = static_cast<uint16_t>(value);
        const int32_t id = GFeatureIds::kPageCopies;
        settings->AddChild(new GValueAttribute(1, &id));
      }
    }
  }
  return RecordPageStart(command, pageCounter_);
}

int16_t GCopyPageFilter::PageEnd(GPageEnd* command) {
  SpoolLock::Scope lock;
  const uint16_t copies = TakePageCopies(command);
  if (const int16_t status = RecordPageEnd(command); status != 0) return status;
  GCountedPtr page(CurrentPage());
  if (page.Pointee() == nullptr) return 0;
  const int16_t status = SaveCompanionFonts();
  AddCopies(page, status == 0 ? copies : 1, pageDuplex_);
  ForgetCurrentPage();
  return status;
}

void GCopyPageFilter::AddCopies(const GCountedPtr& page, uint16_t copies, bool duplex) {
  if (front_.Pointee() == nullptr && !duplex) {
    AppendEntry(page);
    for (uint16_t i = 1; i < copies; ++i) AppendEntry(DuplicatePage(page, i));
    return;
  }
  if (front_.Pointee() == nullptr) {
    front_ = page;
    frontCopies_ = copies;
    return;
  }
  AppendEntry(front_);
  AppendEntry(page);
  for (uint16_t i = 1; i < frontCopies_; ++i) {
    AppendEntry(DuplicatePage(front_, i));
    AppendEntry(DuplicatePage(page, i));
  }
  front_ = GCountedPtr();
}

void GCopyPageFilter::EndSheet() {
  if (front_.Pointee() == nullptr) return;
  GCountedPtr front = front_;
  front_ = GCountedPtr();
  AppendEntry(front);
  if (frontCopies_ < 2) return;
  // The blank back takes the front's page settings, so that it is fed from
  // the same paper.
  GCountedPtr blankSettings = PageStartSettings(front);
  for (uint16_t i = 1; i < frontCopies_; ++i) {
    AppendBlankEntry(dynamic_cast<GState*>(blankSettings.Pointee()));
    AppendEntry(DuplicatePage(front, i));
  }
}

void GCopyPageFilter::Flush() {
  // Every entry after those a document break already sent, once: the
  // pages of the second part whatever the sizes of the two parts.
  std::vector<GCountedPtr>& pages = Pages();
  for (size_t i = flushed_; i < pages.size(); ++i) AppendToHolder(pages[i]);
  flushed_ = pages.size();
}

int16_t GCopyPageFilter::DocumentBreak(GCommand* command) {
  if (Holder() == nullptr) return 0;
  EndSheet();
  Flush();
  AppendToHolder(command);
  breakSeen_ = 1;
  return 0;
}

int16_t GCopyPageFilter::DocumentEnd(GDocumentEnd* command) {
  if (breakSeen_ != 0) NewEmptyHolder();
  if (Holder() != nullptr) {
    EndSheet();
    Flush();
    AppendToHolder(command);
    ForgetInstance();
    Pages().clear();
    copying_ = 0;
  }
  ClearJob();
  return 0;
}

int16_t GCopyPageFilter::JobAbort(GJobAbort*) {
  Reset();
  copying_ = 0;
  return 0;
}

bool GCopyPageFilter::UnpacksComposite(GCommand*) { return copying_ == 0 || unpackedBreak_ != 0; }

int GCopyPageFilter::UnpackNested(GCommand*, GCommand* member, GCountedPtr& result) {
  if (copying_ != 0) return 0;
  // The whole job of an earlier spooling filter (its holder, nested in the
  // composite its last command became) is walked as the job it is: its
  // pages, spooled by that filter with their fonts beside them, become
  // this filter's entries as they are. Recorded again command by command,
  // a page made of several spooled parts (a booklet's side of two n-up
  // sheets) kept only the fonts of its last part, and the texts of the
  // others were lost.
  if (member->FindByClass(GDocumentStartClassId) != nullptr) {
    GCountedPtr nested = Unpack(member);
    if (nested.Pointee() != member) {
      result = nested;
      return 1;
    }
  }
  result = SendComposite(member);
  return 1;
}

void GCopyPageFilter::SettleCopies(GCommand* command) {
  if (command == nullptr || command->ClassId() == GCommandCompositeOnDiskClassId) return;
  if (command->ClassId() == GCommandCompositeClassId) {
    MPersistentIterator* it = command->CreateIterator();
    while (it != nullptr && it->Advance()) SettleCopies(dynamic_cast<GCommand*>(it->Current()));
    delete it;
    return;
  }
  TakePageCopies(command);
}

void GCopyPageFilter::TakeUnpackedPage(const GCountedPtr& page, int whole) {
  uint16_t copies = 1;
  bool duplex = duplex_ != 0;
  auto* command = dynamic_cast<GCommand*>(page.Pointee());
  const bool onDisk = command != nullptr && command->ClassId() == GCommandCompositeOnDiskClassId;
  if (command != nullptr && (copying_ != 0 || onDisk)) {
    // The page's copies: its page start's and then its page end's (the
    // end's count wins). A page that came in parts (a sheet of several
    // pages recorded page by page) has its start in its first part and its
    // end in its last.
    std::vector<GCommand*> parts;
    if (whole != 0) {
      parts.push_back(command);
    } else if (MPersistentIterator* it = command->CreateIterator()) {
      while (it->Advance())
        if (auto* part = dynamic_cast<GCommand*>(it->Current())) parts.push_back(part);
      delete it;
    }
    auto take = [&](GCommand* part, RWClassID classId, uint16_t* count) {
      // The page's duplex is read from its start, as its copies are.
      auto settle = [&](GCommand* found) {
        if (classId == GPageStartClassId) duplex = AsksDuplex(found);
        *count = TakePageCopies(found);
      };
      if (part->ClassId() == classId) {
        settle(part);
        return true;
      }
      if (auto* disk = dynamic_cast<GCommandCompositeOnDisk*>(part)) {
        GCountedRef record;
        disk->HandleByClass(record, classId);
        auto* found = dynamic_cast<GCommand*>(record.Pointee());
        if (found == nullptr) return false;
        settle(found);
        disk->ReplaceChildHandleByClass(classId, record);
        return true;
      }
      auto* found = part->ClassId() == GCommandCompositeClassId ? dynamic_cast<GCommand*>(part->FindByClass(classId))
                                                                 : nullptr;
      if (found == nullptr) return false;
      settle(found);
      return true;
    };
    uint16_t fromStart = copyCount_;
    for (GCommand* part : parts)
      if (take(part, GPageStartClassId, &fromStart)) break;
    copies = fromStart;
    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
      if (take(*part, GPageEndClassId, &copies)) break;
    // The other pages of a sheet of several pass their settings on in
    // commands of their own: none of them may ask for copies again.
    for (GCommand* part : parts) SettleCopies(part);
  }
  ++pageCounter_;
  AddCopies(page, copies, duplex);
}
