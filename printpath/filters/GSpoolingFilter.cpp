#include "printpath/filters/GSpoolingFilter.h"

#include <atomic>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "driver/GDriverInstance.h"
#include "driver/GSettingValue.h"
#include "driver/drvrsrvr.h"
#include "driver/osfactry.h"
#include "model/GCommandComposite.h"
#include "model/GErrorCommand.h"
#include "model/GFeatureIds.h"
#include "model/GGraphicBundle.h"
#include "model/GMedia.h"
#include "model/GSettingQuery.h"
#include "model/GValue32Attribute.h"
#include "model/GState.h"
#include "model/GStringConversion.h"
#include "model/GStringAttribute.h"
#include "model/MPersistentIterator.h"
#include "printpath/GCommandCompositeOnDisk.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GNoCommand.h"
#include "printpath/GPageCommand.h"
#include "printpath/GJobAbort.h"
#include "printpath/GRenderInstance.h"
#include "printpath/GSpoolFonts.h"
#include "printpath/SpoolLock.h"
#include "win32/File.h"
#include "win32/Kernel.h"

namespace {

constexpr RWClassID kGraphicClass = 602;
constexpr RWClassID kPassThroughClass = 608;
constexpr RWClassID kDownloadHeaderClass = 610;

// Documents spooled in this process, numbered from 1.
std::atomic<uint32_t> g_spooledDocuments{0};

RWWString Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return RWWString(RWCString(text));
}

RWCString HexText(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return RWCString(text);
}

RWWString Join(std::initializer_list<const RWWString*> parts) {
  RWWString out;
  for (const RWWString* part : parts) out.AppendText(part->Data());
  return out;
}

void DeleteIfThere(const RWWString& path) {
  // A file that is not there is no error.
  DeleteFileW(path.Data());
}

bool IsPageContent(const MPersistentObject* command) {
  const RWClassID id = command->ClassId();
  return command->DerivesFrom(kGraphicClass) || id == GNullCommandClassId || id == kPassThroughClass ||
         id == kDownloadHeaderClass;
}

bool IsPlainComposite(const MPersistentObject* command) {
  return command != nullptr && command->ClassId() == GCommandCompositeClassId;
}

// The error for a page in the member that does not come back from its file
// (a page on disk, or a part on disk of one assembled in memory), or an
// error command an earlier stage put in a page's place; none when every
// page is whole.
GCountedPtr LostPageIn(GCommand* member) {
  if (member == nullptr) return GCountedPtr();
  const RWClassID id = member->ClassId();
  if (id == GErrorCommandClassId) return GCountedPtr(member);
  if (id == GCommandCompositeOnDiskClassId) {
    auto* page = static_cast<GCommandCompositeOnDisk*>(member);
    return page->IsLost() ? GCountedPtr(page->LostPageError()) : GCountedPtr();
  }
  if (!IsPlainComposite(member)) return GCountedPtr();
  GCountedPtr found;
  MPersistentIterator* it = member->CreateIterator();
  while (found.Pointee() == nullptr && it != nullptr && it->Advance())
    found = LostPageIn(dynamic_cast<GCommand*>(it->Current()));
  delete it;
  return found;
}

// A page start or page end among the records of an on-disk member (a read
// copy held by the handle).
GCountedRef RecordOfClass(GCommandCompositeOnDisk* page, RWClassID classId) {
  GCountedRef record;
  page->HandleByClass(record, classId);
  return record;
}

}  // namespace

void GSpoolingFilter::PageBounds::Note(MPersistentObject* object) {
  if (object == nullptr) return;
  const RWClassID id = object->ClassId();
  if (id == GPageStartClassId) start = true;
  if (id == GPageEndClassId) end = true;
  if (id == GCommandCompositeOnDiskClassId) {
    // The store's search by class reaches into the composites a filter
    // wrote in place of a record as well.
    auto* page = static_cast<GCommandCompositeOnDisk*>(object);
    start = start || RecordOfClass(page, GPageStartClassId).Pointee() != nullptr;
    end = end || RecordOfClass(page, GPageEndClassId).Pointee() != nullptr;
    return;
  }
  if (!IsPlainComposite(object)) return;
  // A search by class in memory does not reach into a part on disk: the
  // members are looked at one by one.
  MPersistentIterator* it = object->CreateIterator();
  while (it != nullptr && !(start && end) && it->Advance()) Note(it->Current());
  delete it;
}

GSpoolingFilter::PageBounds GSpoolingFilter::PageBoundsOf(MPersistentObject* member) {
  PageBounds bounds;
  // The whole job of an earlier spooling filter, nested in memory, is not
  // one page: only what the search in memory sees of it counts (its pages
  // on disk are walked as a job's).
  if (IsPlainComposite(member) && member->FindByClass(GDocumentStartClassId) != nullptr) {
    bounds.start = member->FindByClass(GPageStartClassId) != nullptr;
    bounds.end = member->FindByClass(GPageEndClassId) != nullptr;
    return bounds;
  }
  bounds.Note(member);
  return bounds;
}

bool GSpoolingFilter::ClosesDocumentWithPages(GCommand* composite) {
  bool page = false;
  bool wholePage = false;
  bool starts = false;
  bool closes = false;
  MPersistentIterator* it = composite->CreateIterator();
  if (it == nullptr) return false;
  while (it->Advance()) {
    MPersistentObject* member = it->Current();
    if (member == nullptr) continue;
    const RWClassID id = member->ClassId();
    page = page || id == GPageStartClassId || id == GPageEndClassId;
    // A whole page in memory may hold its start in a part on disk (a sheet
    // assembled from pages spooled one by one).
    wholePage = wholePage || id == GCommandCompositeOnDiskClassId ||
                (id == GCommandCompositeClassId && PageBoundsOf(member).start);
    starts = starts || id == GDocumentStartClassId;
    closes = closes || id == GDocumentEndClassId || id == GDocumentBreakClassId || id == GJobAbortClassId;
  }
  delete it;
  return (page || (wholePage && !starts)) && closes;
}

namespace SpoolSettings {

bool SetNumber(MPersistentObject* root, int32_t id, int32_t value) {
  MPersistentObject* held = GSettingQuery::Find(root, id);
  if (GSettingValue::SetObject(held, static_cast<int16_t>(value))) return true;
  if (auto* wide = dynamic_cast<GValue32Attribute*>(held)) {
    wide->SetValue(value);
    return true;
  }
  return false;
}

bool Media(MPersistentObject* root, RWCString* typeName, int16_t* paperId) {
  auto* media = dynamic_cast<GMedia*>(GSettingQuery::Find(root, GFeatureIds::kPageMedia));
  if (media == nullptr) return false;
  if (typeName != nullptr) *typeName = media->GetMediaTypeName();
  if (paperId != nullptr) *paperId = media->GetPaperId();
  return true;
}

int TurnOrientation(MPersistentObject* root) {
  int32_t orientation = 0;
  if (!GSettingQuery::NumberAt(root, GFeatureIds::kOrientation, &orientation)) return 0;
  switch (orientation) {
    case 0: orientation = 180; break;
    case 90: orientation = 270; break;
    case 180: orientation = 0; break;
    case 270: orientation = 90; break;
    default: return 1;
  }
  SetNumber(root, GFeatureIds::kOrientation, orientation);
  return 1;
}

}  // namespace SpoolSettings

GSpoolingFilter::GSpoolingFilter(const int32_t* id) : GPeripheral(id) {}

GSpoolingFilter::GSpoolingFilter(const GSpoolingFilter& other) : GPeripheral(other) {}

GSpoolingFilter& GSpoolingFilter::operator=(const GSpoolingFilter& other) {
  if (this != &other) {
    GPeripheral::operator=(other);
    ClearRuntime();
  }
  return *this;
}

GSpoolingFilter::~GSpoolingFilter() { ClearRuntime(); }

void GSpoolingFilter::ClearRuntime() {
  pages_.clear();
  holder_ = GCountedPtr();
  current_ = GCountedPtr();
  instance_ = nullptr;
  ReleaseSpoolLock();
}

RWWString GSpoolingFilter::BaseName(uint32_t handle, uint32_t document, uint32_t counter) {
  RWWString name = Hex(static_cast<uint32_t>(GetCurrentProcessId()));
  for (uint32_t part : {handle, document, counter}) {
    name.AppendText(u"-");
    name.AppendText(Hex(part).Data());
  }
  return name;
}

int GSpoolingFilter::Matches(const MPersistentObject* other) const {
  if (other == nullptr || other->ClassId() != ClassId()) return 0;
  return GPeripheral::Matches(other);
}

void GSpoolingFilter::AppendBlankEntry(GState* settings) {
  auto* blank = new GCommandComposite;
  GCountedPtr held(blank);
  blank->AddChild(new GPageStart(settings != nullptr ? dynamic_cast<GState*>(settings->DeepCopy()) : nullptr));
  blank->AddChild(new GPageEnd);
  pages_.push_back(held);
}

GCountedPtr GSpoolingFilter::PageStartSettings(const GCountedPtr& page) {
  GCountedPtr found;
  ChangePageStart(page.Pointee(), [&](GCommand* start) {
    GState* settings = start->GetSettings();
    found = GCountedPtr(settings != nullptr ? settings->DeepCopy() : nullptr);
    return false;
  });
  return found;
}

bool GSpoolingFilter::ChangePageStart(MPersistentObject* page, const std::function<bool(GCommand*)>& change,
                                      bool close) {
  if (page == nullptr) return false;
  if (page->ClassId() == GPageStartClassId) {
    auto* start = dynamic_cast<GCommand*>(page);
    if (start != nullptr) change(start);
    return start != nullptr;
  }
  if (auto* disk = dynamic_cast<GCommandCompositeOnDisk*>(page)) {
    GCountedRef record = RecordOfClass(disk, GPageStartClassId);
    auto* start = dynamic_cast<GCommand*>(record.Pointee());
    if (start != nullptr && change(start)) disk->ReplaceChildHandleByClass(GPageStartClassId, record);
    if (close) disk->Close();
    return start != nullptr;
  }
  if (!IsPlainComposite(page)) return false;
  // The members in order: a search by class in memory does not reach into
  // a part on disk, where the page start of a sheet spooled page by page
  // lies.
  bool found = false;
  MPersistentIterator* it = page->CreateIterator();
  while (!found && it != nullptr && it->Advance()) found = ChangePageStart(it->Current(), change, close);
  delete it;
  return found;
}

GCommandComposite* GSpoolingFilter::Holder() const { return dynamic_cast<GCommandComposite*>(holder_.Pointee()); }

GCommandCompositeOnDisk* GSpoolingFilter::CurrentPage() const {
  return dynamic_cast<GCommandCompositeOnDisk*>(current_.Pointee());
}

void GSpoolingFilter::NewEmptyHolder() { holder_ = GCountedPtr(new GCommandComposite); }

void GSpoolingFilter::AppendToHolder(const GCountedPtr& command) { AppendToHolder(dynamic_cast<GCommand*>(command.Pointee())); }

void GSpoolingFilter::AppendToHolder(GCommand* command) {
  GCommandComposite* holder = Holder();
  if (holder == nullptr || command == nullptr) return;
  holder->AddChild(command);
}

void GSpoolingFilter::HoldSpoolLock() {
  if (holdsLock_ != 0) return;
  SpoolLock::Enter();
  holdsLock_ = 1;
}

void GSpoolingFilter::ReleaseSpoolLock() {
  if (holdsLock_ == 0) return;
  holdsLock_ = 0;
  SpoolLock::Leave();
}

void GSpoolingFilter::Reset() {
  pages_.clear();
  holder_ = GCountedPtr();
  current_ = GCountedPtr();
  Deactivate();
  ReleaseSpoolLock();
}

// ---- Recording ----

void GSpoolingFilter::BeginSpool(GDocumentStart* start, const char16_t* pageExtension,
                                 const char16_t* companionExtension) {
  pages_.clear();
  current_ = GCountedPtr();
  instance_ = start != nullptr ? start->GetDriverInstance() : nullptr;
  context_ = start != nullptr ? start->GetJobContext() : nullptr;
  handle_ = 0;
  if (GDriverServer* server = GDriverServer::GetInstance(); server != nullptr && instance_ != nullptr) {
    int handle = 0;
    if (server->GetRenderHandle(&handle, instance_)) handle_ = static_cast<uint32_t>(handle);
  }
  document_ = ++g_spooledDocuments;
  directory_ = RWWString();
  if (GOSFactory* factory = GOSFactory::GetInstance(); factory != nullptr && instance_ != nullptr)
    directory_ = factory->GetTempDirectory(instance_);
  separator_ = RWWString(u"\\");
  pageExtension_ = RWWString(pageExtension);
  companionExtension_ = RWWString(companionExtension);
  holder_ = GCountedPtr(new GCommandComposite);
  AppendToHolder(start);
}

int16_t GSpoolingFilter::RecordPageStart(GPageStart* start, uint32_t counter) {
  baseName_ = BaseName(handle_, document_, counter);
  pagePath_ = Join({&directory_, &separator_, &baseName_, &pageExtension_});
  DeleteIfThere(pagePath_);
  auto* page = new GCommandCompositeOnDisk(pagePath_, 1, nullptr);
  page->SetSpoolInstance(instance_, context_);
  // The job's page number names the page should its file be lost.
  auto* render = dynamic_cast<GRenderInstance*>(instance_);
  page->SetPageNumber(render != nullptr && render->GetPageNumber() > 0 ? static_cast<uint32_t>(render->GetPageNumber())
                                                                       : counter);
  current_ = GCountedPtr(page);
  fontPath_ = Join({&directory_, &separator_, &baseName_, &companionExtension_});
  DeleteIfThere(fontPath_);

  auto* settings = new GGraphicBundle;
  const int32_t pathId = GFeatureIds::kSpoolCompanionFilePath;
  const int32_t handleId = GFeatureIds::kSpoolInstanceHandle;
  // The path goes into the code page the way the stores' file names do,
  // and comes back through it when the page's fonts are reloaded.
  RWCString companion;
  ToNarrowString(fontPath_, companion);
  settings->AddChild(new GStringAttribute(companion, &pathId));
  settings->AddChild(new GStringAttribute(HexText(handle_), &handleId));
  if (page->GetStoreError() == 0) {
    page->SetSettings(settings);
  } else {
    delete settings;
  }
  if (page->GetStoreError() == 0) page->AddChildHandle(GCountedRef(start));
  if (page->GetStoreError() == 0) page->AddChildHandle(GCountedRef(new GNullCommand));
  if (page->GetStoreError() != 0) {
    Reset();
    return kSpoolFailed;
  }
  return 0;
}

int16_t GSpoolingFilter::RecordPageEnd(GPageEnd* end) {
  GCommandCompositeOnDisk* page = CurrentPage();
  if (page == nullptr) return 0;
  if (page->GetStoreError() == 0) {
    page->AddChildHandle(GCountedRef(end));
    page->Close();
  }
  if (page->GetStoreError() != 0) {
    Reset();
    return kSpoolFailed;
  }
  return 0;
}

int16_t GSpoolingFilter::SaveCompanionFonts() {
  if (instance_ == nullptr) return 0;
  return GSpoolFonts::Save(context_, instance_, fontPath_) != 0 ? 0 : kSpoolFailed;
}

GCountedPtr GSpoolingFilter::DuplicatePage(const GCountedPtr& page, uint32_t copy) {
  if (IsPlainComposite(page.Pointee())) {
    // A page assembled from parts: each recorded part is copied, the
    // commands held in memory are shared.
    auto* parts = static_cast<GCommandComposite*>(page.Pointee());
    auto* duplicate = new GCommandComposite;
    GCountedPtr held(duplicate);
    MPersistentIterator* it = parts->CreateIterator();
    while (it != nullptr && it->Advance()) {
      auto* part = dynamic_cast<GCommand*>(it->Current());
      if (part == nullptr) continue;
      GCountedPtr copied = DuplicatePage(GCountedPtr(part), copy);
      duplicate->AddChild(static_cast<GCommand*>(copied.Pointee()));
    }
    delete it;
    return held;
  }
  auto* disk = dynamic_cast<GCommandCompositeOnDisk*>(page.Pointee());
  if (disk == nullptr || disk->GetStoreError() != 0) return page;
  disk->Close();
  const RWCString name = disk->Store().StoredFileName();
  if (name.IsEmpty()) return page;
  // The store keeps its file name in the code page; it is widened back
  // the same way, so that a directory named outside ASCII is the same
  // directory to the file copy.
  RWWString source;
  ToWideString(name, source);
  // The copy number goes before the extension: "<page>-<copy><ext>".
  const std::u16string text(source.Data(), source.Length());
  const size_t dot = text.find_last_of(u'.');
  const size_t slash = text.find_last_of(u"\\/");
  const size_t cut = dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash) ? dot : text.size();
  const RWWString number = Hex(copy);
  const std::u16string named =
      text.substr(0, cut) + u"-" + std::u16string(number.Data(), number.Length()) + text.substr(cut);
  const RWWString target(named.data(), named.size());
  if (CopyFileW(source.Data(), target.Data(), FALSE) == FALSE) return page;
  auto* duplicate = new GCommandCompositeOnDisk(target, 1, nullptr);
  duplicate->SetSpoolInstance(instance_, context_);
  duplicate->SetPageNumber(disk->GetPageNumber());
  GCountedPtr held(duplicate);
  if (duplicate->GetStoreError() != 0) return page;
  // The copy names the same companion file as its page: played after other
  // pages have loaded their fonts, it loads the faces its texts use again.
  if (GState* settings = disk->GetSettings()) duplicate->SetSettings(settings->DeepCopy());
  duplicate->Close();
  return held;
}

// ---- The filter operation ----

GCountedPtr GSpoolingFilter::Filter(GCommand* command) {
  GCountedPtr held(command);
  if (command == nullptr) return held;
  if (IsPageContent(command)) {
    if (GCommandCompositeOnDisk* page = CurrentPage(); page != nullptr && page->GetStoreError() == 0) {
      page->AddChildHandle(GCountedRef(command));
      if (page->GetStoreError() != 0) {
        Reset();
        return GCountedPtr(new GErrorCommand(static_cast<uint16_t>(kSpoolFailed), command));
      }
    } else if (IsActive() && current_.Pointee() == nullptr && Holder() != nullptr &&
               command->ClassId() != GNullCommandClassId && !command->DerivesFrom(kGraphicClass)) {
      // Printer data between pages (pass-through bytes, header requests)
      // goes on with the document rather than being lost: it follows the
      // document start in the holder.
      AppendToHolder(command);
    }
  } else {
    const int16_t status = command->Dispatch(this);
    if (status != 0) return GCountedPtr(new GErrorCommand(static_cast<uint16_t>(status), command));
  }
  if (!IsActive()) return held;
  const RWClassID id = command->ClassId();
  if (id == GDocumentEndClassId || id == GDocumentBreakClassId) {
    if (holder_.Pointee() == nullptr) return held;
    GCountedPtr holder = holder_;
    holder_ = GCountedPtr();
    return holder;
  }
  return GCountedPtr(new GNoCommand);
}

// ---- Whole-job composites ----

GCountedPtr GSpoolingFilter::Send(GCommand* command) {
  if (command != nullptr && IsActive() && IsPlainComposite(command) && UnpacksComposite(command)) {
    GCountedPtr held(command);
    // The walk may send a member on through this filter again (a nested
    // whole job): that walk notes its own document start, not this one's.
    const int outer = walkTookStart_;
    walkTookStart_ = 0;
    GCountedPtr result = Unpack(command);
    const bool tookStart = walkTookStart_ != 0;
    walkTookStart_ = outer;
    // A part of a job that brings the start of its document and no end
    // (the first part of a job an earlier filter sends in two) was taken
    // whole into this filter's pages and holder: it must not also go on as
    // it came, or its document would start twice downstream. A filter the
    // walk deactivated lets the composite go on.
    if (result.Pointee() == command && IsActive() && tookStart) return GCountedPtr(new GNoCommand);
    return result;
  }
  return GPeripheral::Send(command);
}

int GSpoolingFilter::UnpackNested(GCommand*, GCommand*, GCountedPtr&) { return 0; }
int GSpoolingFilter::PrepareUnpackedStart(GCommand*) { return 0; }
void GSpoolingFilter::TakeUnpackedPage(const GCountedPtr& page, int) { pages_.push_back(page); }

GCountedPtr GSpoolingFilter::Unpack(GCommand* composite) {
  GCountedPtr held(composite);
  GCountedPtr result;
  GCountedPtr pending;
  UnpackMembers(composite, composite, pending, result);
  return result.Pointee() != nullptr ? result : held;
}

bool GSpoolingFilter::UnpackMembers(GCommand* whole, GCommand* composite, GCountedPtr& pending, GCountedPtr& result) {
  MPersistentIterator* it = composite->CreateIterator();
  if (it == nullptr) return true;
  bool more = true;
  while (more && IsActive() && it->Advance()) {
    auto* member = dynamic_cast<GCommand*>(it->Current());
    if (member == nullptr) continue;
    GCountedPtr heldMember(member);
    const RWClassID id = member->ClassId();
    // A page that does not come back from its file, or an error an earlier
    // stage left in a page's place, ends the walk and goes on as its
    // result: the job fails rather than print without the page.
    if (GCountedPtr failure = LostPageIn(member); failure.Pointee() != nullptr) {
      result = failure;
      more = false;
      break;
    }
    if (id == GCommandCompositeClassId && ClosesDocumentWithPages(member)) {
      // The end of the document with pages of its own before it (a back
      // cover, a sheet closed at the end): walked in place, so that its
      // pages are pages of the walk and its end ends the document.
      more = UnpackMembers(whole, member, pending, result);
    } else if (id == GCommandCompositeClassId || id == GCommandCompositeOnDiskClassId) {
      bool hasStart = false;
      bool hasEnd = false;
      if (id == GCommandCompositeClassId) {
        GCountedPtr stop;
        if (UnpackNested(whole, member, stop) != 0) {
          result = stop;
          more = false;
          break;
        }
        const PageBounds bounds = PageBoundsOf(member);
        hasStart = bounds.start;
        hasEnd = bounds.end;
      } else {
        hasEnd = RecordOfClass(static_cast<GCommandCompositeOnDisk*>(member), GPageEndClassId).Pointee() != nullptr;
      }
      // The page's start is prepared where it lies: in memory, in the
      // page's records on disk, or in the first part on disk of a sheet an
      // earlier filter assembled from pages it spooled one by one.
      const bool prepared = ChangePageStart(
          member, [&](GCommand* start) { return PrepareUnpackedStart(start) != 0; }, ClosesUnpackedStore());
      if (id == GCommandCompositeOnDiskClassId) hasStart = prepared;
      if (hasStart && hasEnd) {
        TakeUnpackedPage(heldMember, 1);
      } else if (hasStart) {
        auto* assembled = new GCommandComposite;
        pending = GCountedPtr(assembled);
        assembled->AddChild(member);
      } else if (auto* assembled = dynamic_cast<GCommandComposite*>(pending.Pointee())) {
        assembled->AddChild(member);
        if (hasEnd) {
          TakeUnpackedPage(pending, 0);
          pending = GCountedPtr();
        }
      }
    } else if (id == GPageStartClassId) {
      // A page made of single commands: a page start, its content, a page
      // end.
      PrepareUnpackedStart(member);
      auto* assembled = new GCommandComposite;
      pending = GCountedPtr(assembled);
      assembled->AddChild(member);
    } else if (id == GPageEndClassId || IsPageContent(member)) {
      if (auto* assembled = dynamic_cast<GCommandComposite*>(pending.Pointee())) {
        assembled->AddChild(member);
        if (id == GPageEndClassId) {
          TakeUnpackedPage(pending, 0);
          pending = GCountedPtr();
        }
      }
    } else if (id == GDocumentStartClassId) {
      Filter(member);
      walkTookStart_ = 1;
    } else if (id == GDocumentEndClassId || id == GJobAbortClassId || id == GDocumentBreakClassId) {
      result = Filter(member);
      if (id == GDocumentBreakClassId) OnUnpackedBreak();
    }
  }
  delete it;
  return more;
}
