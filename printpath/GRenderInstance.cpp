/*
 * Drives one print job for the print-side instance. BeginJob reads job options, printer
 * capabilities and host flags into the instance's rendering flags, and later calls build document
 * and page commands from the document settings groups. Commands go through Send, which first
 * starts a pending document and page, and then through SendToPrinter. SendToPrinter passes each
 * command to the peripheral tree and turns the first error command in the result into a status and
 * a single job abort. CreateDocumentStart and CreatePageStart build states from deep copies of
 * settings entries, laying the page request over paper and orientation, spreading copies between
 * job and page, and asking the page-media rules; the job state also feeds page scaling.
 */
#include "printpath/GRenderInstance.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "driver/drvrsrvr.h"
#include "driver/osfactry.h"
#include "model/GAttribute.h"
#include "model/GAttributeComposite.h"
#include "model/GBinaryData.h"
#include "model/GCapabilities.h"
#include "model/GCommand.h"
#include "model/GConfiguration.h"
#include "model/GErrorCommand.h"
#include "model/GFeatureIds.h"
#include "model/GGraphicBundle.h"
#include "model/GMedia.h"
#include "model/GPassThroughCommand.h"
#include "model/GPeripheral.h"
#include "model/GRangeAttribute.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentComposite.h"
#include "printpath/GCommandCompositeOnDisk.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GJobAbort.h"
#include "printpath/GNoCommand.h"
#include "printpath/GJobName.h"
#include "printpath/GPageCommand.h"
#include "printpath/GRenderSettings.h"

using namespace GFeatureIds;
using GRenderSettings::CapabilityBits;
using GRenderSettings::ChildWithId;
using GRenderSettings::HasBit;
using GRenderSettings::HasChild;
using GRenderSettings::SetValueIn;
using GRenderSettings::ValueIn;

namespace {

// Loading the library's grey conversion data (process-wide: the last job
// to select them sets them for every instance).
std::mutex g_grayMutex;

// The bytes of the binary entry with that id below root; null when absent
// or shorter than needed.
const uint8_t* BlobAt(MPersistentObject* root, int32_t id, uint32_t needed) {
  auto* blob = dynamic_cast<GBinaryData*>(GSettingQuery::Find(root, id));
  // A missing entry, missing data and data shorter than needed all give null, so callers can read
  // the needed bytes without further checks.
  if (blob == nullptr || blob->GetData() == nullptr || blob->GetLength() < needed) return nullptr;
  return blob->GetData();
}

// ---- Settings helpers ----

// A deep copy of the group's entry with that id added to target.
void CopyInto(GState* target, MPersistentObject* group, int32_t id) {
  MPersistentObject* entry = ChildWithId(group, id);
  // Does nothing when the group lacks the entry or the target is null. The copy is deep, so later
  // changes to the group do not reach the target.
  if (entry != nullptr && target != nullptr) target->AddChild(entry->DeepCopy());
}

// A new state with the id holding deep copies of the group's entries.
GState* StateFrom(MPersistentObject* group, const int32_t* id) {
  auto* state = new GState(id);
  GSettingQuery::ForEachChild(group, [&](MPersistentObject* child) {
    if (child != nullptr) state->AddChild(child->DeepCopy());
  });
  return state;
}

// The medium's copy with a new feature id (the caller owns it).
GMedia* Renumbered(GMedia* medium, const int32_t& id) {
  // Changes the medium in place and returns the same pointer; a null medium passes through
  // unchanged.
  if (medium != nullptr) medium->SetFeatureId(id);
  return medium;
}

}  // namespace

// ---- Construction ----

GRenderInstance::GRenderInstance() : grayConversion_(&LuminanceGray) { graphics_.NewFontDatabase(); }

GRenderInstance::~GRenderInstance() {
  graphics_.DropObjects();
  graphics_.DeleteFontDatabase();
}

GState* GRenderInstance::GetJobState() const { return static_cast<GState*>(jobState_.Pointee()); }

MPersistentObject* GRenderInstance::JobOption(int32_t id) {
  return GSettingQuery::FindJobOption(GetDocumentSettings(), id);
}

// The fallback is used both when the option is missing and when it yields no number; for example,
// a missing option with fallback -1 gives -1.
int32_t GRenderInstance::JobOptionOr(int32_t id, int32_t fallback) {
  int32_t value = 0;
  return GSettingQuery::Number(JobOption(id), &value) ? value : fallback;
}

MPersistentObject* GRenderInstance::Group(int32_t id) {
  GAttributeComposite* settings = GetDocumentSettings();
  if (settings == nullptr) return nullptr;
  // A direct child with the id wins. Only when there is none is the id searched for deeper in the
  // settings.
  MPersistentObject* direct = ChildWithId(settings, id);
  return direct != nullptr ? direct : GSettingQuery::Find(settings, id);
}

void GRenderInstance::ResetJobFlags() {
  jobStatus_ = 0;
  lostPage_ = 0;
  documentCount_ = 0;
  frontEndCounter_ = 0;
  documentPending_ = 0;
  documentStarted_ = 0;
}

// Binds a cached instance to a new key. It clears the per-host values, rebuilds the tree's current
// state once if a document ran, then lets BeginJob reset the job flags before the names, font
// database and job state are cleared.
void GRenderInstance::Rebind(GPrinterKey* key) {
  GDriverInstance::Rebind(key);
  hostFlag_ = 0;
  firstPageOverride_ = 0;
  // documentRan_ is set by StartDocument. Clearing it here means the next StartDocument does not
  // rebuild the current state a second time.
  if (documentRan_ != 0) {
    if (GPeripheral* tree = PeripheralTree()) tree->RebuildCurrentState();
    documentRan_ = 0;
  }
  BeginJob();
  documentPending_ = 0;
  documentStarted_ = 0;
  documentName_ = RWWString();
  destinationName_ = RWWString();
  scalingSupported_ = 0;
  // A new database under key 0; StartDocument keys it with the instance's handle.
  graphics_.NewFontDatabase();
  colourMode_ = 0;
  pageNeedsScaling_ = 0;
  jobState_ = GCountedPtr();
}

void GRenderInstance::Release() {
  documentPending_ = 0;
  documentStarted_ = 0;
  pagePending_ = 0;
  inPage_ = 0;
  // Paths, clip and saved states go before the job state and font database. A later Rebind makes a
  // new database.
  graphics_.DropObjects();
  jobState_ = GCountedPtr();
  graphics_.DeleteFontDatabase();
}

// ---- The job's font database ----

// The instance has no driver-server handle while it is made (the server
// rebinds a cached instance, under its table's lock, before it hands out a
// handle): the database starts under key 0 and is keyed again when a
// document starts.
void GRenderInstance::KeyFontDatabase() {
  int handle = 0;
  GDriverServer* server = GDriverServer::GetInstance();
  // Without a server, or without a handle for this instance, the database keeps its current key.
  if (server == nullptr || !server->GetRenderHandle(&handle, this)) return;
  graphics_.KeyFontDatabase(static_cast<uint32_t>(handle));
}

void GRenderInstance::ClearFontDatabase() { graphics_.ClearFontDatabase(); }

// ---- Graphics state and paths ----

void GRenderInstance::SaveGraphicsState() { graphics_.Save(); }

void GRenderInstance::RestoreGraphicsState() { graphics_.Restore(); }

int GRenderInstance::BeginPath() { return graphics_.BeginPath(); }

int GRenderInstance::EndPath(int value) {
  // The callback sees a nested path before it joins its outer path, so EndNestedPath gets the
  // inner path alone and EndOutermostPath gets the finished whole.
  return graphics_.EndPath([&](GCommand* path, bool nested) {
    if (nested) EndNestedPath(path, value);
    else EndOutermostPath(path, value);
  });
}

int GRenderInstance::SelectClip(int fillRule, int mode) {
  // Modes: 0 saves, 1 restores, 2 clips to the inside of the open path, 3 clips to its outside.
  // Any other mode changes nothing and returns 0.
  switch (mode) {
    case 0: SaveGraphicsState(); return 1;
    case 1: RestoreGraphicsState(); return 1;
    case 2: graphics_.ClipToPath(fillRule, true); return 1;
    case 3: graphics_.ClipToPath(fillRule, false); return 1;
    default: return 0;
  }
}

// ---- BeginJob ----

int16_t GRenderInstance::BeginJob() {
  // Flags, page request and graphics values are reset first, so every setting below is decided
  // afresh for each job.
  ResetJobFlags();
  pageRequest_ = GPageRequest();
  graphics_.ResetValues();
  MPersistentObject* job = Group(kDocumentSettings);
  // The rendering and font choices are options of the job, wherever the
  // settings keep them.
  const auto option = [&](int32_t id, int32_t fallback) { return JobOptionOr(id, fallback); };
  GConfiguration* configuration = GetPrinterConfiguration();
  MPersistentObject* capabilities = configuration != nullptr ? GSettingQuery::Find(configuration, kPrinterCapabilityGroup)
                                                             : nullptr;
  const uint32_t hostFlags = GetAppFlags();

  ttAsBitmap_ = option(kTTAsBitmapSetting, 0) == 1 ? 1 : 0;
  textAsBlack_ = option(kTextAsBlack, 0) == 1 ? 1 : 0;

  GPeripheral* printer = FindPrinter();
  MPersistentObject* generator = printer != nullptr ? printer->FindByKind(kGeneratorBase) : nullptr;
  // FindByKind may answer with the printer itself. That does not count as a generator, so the
  // class id falls back to the base kind.
  if (generator == printer) generator = nullptr;
  generatorClassId_ = generator != nullptr ? static_cast<uint16_t>(generator->ClassId()) : kGeneratorBase;
  postScript_ = generator != nullptr && generator->DerivesFrom(kPostScriptGenerator) ? 1 : 0;
  passThrough_ = 0;

  // For an XL generator, pass-through follows the configured mode and the PassThrough printer-data
  // value, which is 255 when unset. Mode 0 needs the value 1; mode 1 needs any non-zero value, so
  // the default 255 turns it on. Without a mode entry it stays 0.
  if (generator != nullptr && generator->DerivesFrom(kPclXlGenerator)) {
    int32_t mode = 0;
    if (GSettingQuery::NumberAt(configuration, kPassThroughMode, &mode)) {
      DWORD number = 255;
      if (GOSFactory* factory = GOSFactory::GetInstance())
        number = factory->GetPrinterDataDword(this, RWWString(u"PassThrough"), 255);
      if (mode == 0) passThrough_ = number == 1 ? 1 : 0;
      else if (mode == 1) passThrough_ = number != 0 ? 1 : 0;
    }
    auto* protocolClass = dynamic_cast<GValueAttribute*>(GSettingQuery::Find(configuration, kXLProtocolClass));
    auto* revision = dynamic_cast<GValueAttribute*>(GSettingQuery::Find(configuration, kXLProtocolRevision));
    // With pass-through on, a protocol class of 3 or less becomes 3 with revision 0 and the
    // language string set. Otherwise the class becomes 2 with revision 1.
    if (passThrough_ != 0 && protocolClass != nullptr && protocolClass->GetValue() <= 3) {
      protocolClass->SetValue(3);
      if (revision != nullptr) revision->SetValue(0);
      if (auto* language = dynamic_cast<GStringAttribute*>(GSettingQuery::Find(configuration, kXLLanguageString)))
        language->SetString(RWCString("PCL XL"));
    } else {
      if (protocolClass != nullptr) protocolClass->SetValue(2);
      if (revision != nullptr) revision->SetValue(1);
    }
  } else {
    uint32_t bits = 0;
    // Other generators pass through unless the capability entry exists with its lowest bit set; a
    // missing entry gives 1.
    passThrough_ = CapabilityBits(capabilities, kPassThroughCapability, &bits) && (bits & 1u) != 0 ? 0 : 1;
  }

  ttDownloadMode_ = -1;
  secondFontOption_ = 0;
  // Only a PostScript generator reads the TrueType download choice. A choice of 0 asks
  // IsTrueTypeBitmapRequired for mode 1 or 0; 1 forces bitmaps and mode 1; any other number gives
  // mode 2 with bitmaps off. Without the option, ttDownloadMode_ stays -1 and ttAsBitmap_ keeps
  // the job option.
  if (postScript_ != 0) {
    int32_t download = 0;
    if (GSettingQuery::Number(JobOption(kTrueTypeDownloadChoice), &download)) {
      ttAsBitmap_ = 0;
      ttDownloadMode_ = 2;
      if (download == 0) ttDownloadMode_ = IsTrueTypeBitmapRequired() != 0 ? 1 : 0;
      else if (download == 1) { ttAsBitmap_ = 1; ttDownloadMode_ = 1; }
    }
    const int32_t second = option(kSecondFontChoice, -1);
    if (second >= 0 && second <= 2) secondFontOption_ = static_cast<int16_t>(second);
  }

  // An option from 1 to 3 sets the raster mode directly. Otherwise host flag 21 gives 3, flag 22
  // gives 2, and neither gives 1.
  const int32_t raster = option(kRasterizationChoice, 0);
  if (raster >= 1 && raster <= 3) rasterMode_ = static_cast<int16_t>(raster);
  else rasterMode_ = HasBit(hostFlags, 21) ? 3 : HasBit(hostFlags, 22) ? 2 : 1;
  // Host flag 26 or 27 forces mode 3 when the generator capabilities exist but lack bit 1 or bit 2
  // respectively. A missing capability entry never forces it.
  if (rasterMode_ != 3) {
    uint32_t bits = 0;
    const bool has136 = CapabilityBits(capabilities, kGeneratorCapabilities, &bits);
    if (HasBit(hostFlags, 26) && has136 && HasBit(bits, 1) == 0) rasterMode_ = 3;
    else if (HasBit(hostFlags, 27) && has136 && HasBit(bits, 2) == 0) rasterMode_ = 3;
  }

  uint32_t printerCapabilities = 0;
  if (CapabilityBits(capabilities, kPrinterCapabilities, &printerCapabilities)) {
    // The bit checked is 1 for raster mode 1 and 4 otherwise. When that bit is set, scaling is
    // off; otherwise the tree decides. Without the capability entry, scalingSupported_ keeps its
    // earlier value.
    const int bit = rasterMode_ == 1 ? 1 : 4;
    if (HasBit(printerCapabilities, bit)) scalingSupported_ = 0;
    else scalingSupported_ = printer != nullptr ? PeripheralTree()->SupportsScaling() : 0;
  }

  const int32_t gray = option(kPrintColorAsGray, -1);
  // An option of 0 gives colour mode 1, 3 gives 2, and any other value, including a missing option
  // (-1), gives 0.
  colourMode_ = gray == 0 ? 1 : gray == 3 ? 2 : 0;
  uint32_t bits113 = 0, bits120 = 0;
  capabilityOptions_[0] = CapabilityBits(capabilities, kFirstCapabilityOptionBits, &bits113) && HasBit(bits113, 1) ? 1 : 0;
  capabilityOptions_[1] = 0;
  // The second option needs bit 9, not all output rasterised, and not host flag 23 with the first
  // option off. When it fails, the first option is cleared too, so bit 1 of the first entry alone
  // turns on neither.
  if (CapabilityBits(capabilities, kSecondCapabilityOptionBits, &bits120) && HasBit(bits120, 9) && IsRasterized(0) == 0 &&
      !(HasBit(hostFlags, 23) && capabilityOptions_[0] == 0)) {
    capabilityOptions_[1] = 1;
  } else {
    capabilityOptions_[0] = 0;
  }
  // An XL generator under host flag 3 ends with both options off, whatever was decided above.
  if (generatorClassId_ == kPclXlGenerator && HasBit(hostFlags, 3)) capabilityOptions_[0] = capabilityOptions_[1] = 0;

  // The N-up value is read from the layout child first, then from the job's own entry, then
  // defaults to 0.
  const int32_t nUp = ValueIn(ChildWithId(job, kNUpLayout), kNUpChoice, ValueIn(job, kNUpChoice, 0));
  const int32_t booklet = ValueIn(job, kBookletPrintingChoice, 0);
  psNupOrBooklet_ = HasBit(hostFlags, 17) && postScript_ != 0 && (booklet != 0 || nUp != 0) ? 1 : 0;
  // N-up 0 or 1 counts as no imposition; any non-zero booklet choice counts as imposition.
  impositionActive_ = nUp > 1 || booklet != 0 ? 1 : 0;

  // Dropping the job state makes the next page start that scales build it again from the settings
  // as they are then.
  jobState_ = GCountedPtr();
  graphics_.DropObjects();
  return 0;
}

void GRenderInstance::SelectGrayConversion(uint8_t mode) {
  MPersistentObject* data = GSettingQuery::Find(GetPrinterConfiguration(), kGrayConversionData);
  // The lock covers loading the data and choosing the conversion, since the loaded weights and
  // tables are process-wide. The lookup above runs outside the lock.
  std::lock_guard<std::mutex> lock(g_grayMutex);
  // Mode 2 needs the weights and mode 1 the tables. Any other mode, or missing or short data,
  // falls back to luminance.
  if (mode == 2 && data != nullptr) {
    if (const uint8_t* weights = BlobAt(data, kGrayWeights, kGrayWeightsSize)) {
      LoadGrayWeights(weights, kGrayWeightsSize);
      grayConversion_ = &WeightedGray;
      return;
    }
  }
  if (mode == 1 && data != nullptr) {
    if (const uint8_t* tables = BlobAt(data, kGrayTables, kGrayTablesSize)) {
      LoadGrayTables(tables, kGrayTablesSize);
      grayConversion_ = &TableGray;
      return;
    }
  }
  grayConversion_ = &LuminanceGray;
}

// Mode 3 rasterises everything, mode 2 only when flag is 0, and mode 1 nothing; for example, mode
// 2 with flag 1 gives 0.
int GRenderInstance::IsRasterized(int flag) const { return rasterMode_ == 3 || (rasterMode_ == 2 && flag == 0) ? 1 : 0; }

// ---- Sending ----

int16_t GRenderInstance::StartDocument() {
  // Without a pending document, the job fails and no command is sent.
  if (documentPending_ == 0) {
    jobStatus_ = kJobFailed;
    return kNoDocumentPending;
  }
  if (documentRan_ != 0) {
    if (GPeripheral* tree = PeripheralTree()) tree->RebuildCurrentState();
  }
  // The faces of the document's spooled pages name the instance by its
  // driver-server handle, which it has by now.
  KeyFontDatabase();
  // A front end that names no destination prints to the printer's port.
  const RWWString& destination = destinationName_.Length() != 0 ? destinationName_ : GetPortName();
  const int16_t status = SendToPrinter(CreateDocumentStart(documentName_, destination));
  // documentRan_ is set even when the start failed, so the next document or Rebind still rebuilds
  // the current state.
  documentRan_ = 1;
  // The first document of a job carries 0, each further one the number of
  // documents before it.
  ++documentCount_;
  // A failed start still clears the pending flag and marks the document started, so it is not
  // tried again; jobStatus_ keeps the failure.
  if (status != 0) jobStatus_ = kJobFailed;
  documentStarted_ = 1;
  documentPending_ = 0;
  return status;
}

int16_t GRenderInstance::EnsurePageStarted() {
  // A page start is sent only when one is pending. The pending flag is cleared and inPage_ set
  // whatever status comes back.
  if (pagePending_ == 0) return 0;
  const int16_t status = SendToPrinter(CreatePageStart());
  pagePending_ = 0;
  inPage_ = 1;
  return status;
}

int16_t GRenderInstance::Send(GCommand* command) {
  // The command is held for the whole call, including the early returns when the document or page
  // start fails.
  GCountedPtr held(command);
  int16_t status = EnsureDocumentStarted();
  // The page start is tried only after the document start succeeds.
  if (status == 0) status = EnsurePageStarted();
  if (status != 0) return status;
  return SendToPrinter(command);
}

// The device model's root when it is a peripheral (the page filters of the
// stored model stand there before the printer), else the printer.
GPeripheral* GRenderInstance::PeripheralTree() const {
  if (auto* root = dynamic_cast<GPeripheral*>(GetDeviceModel())) return root;
  return FindPrinter();
}

int16_t GRenderInstance::SendToPrinter(GCommand* command) {
  GCountedPtr held(command);
  // A null command sends nothing and returns 0.
  if (command == nullptr) return 0;
  // The front end may hold the job back; the command is then not sent.
  if (const int16_t gate = jobGate_.CheckCommand(command); gate != 0) return gate;
  // The tree is used only when a printer exists, so a model root without a printer below it still
  // fails the job.
  GPeripheral* printer = FindPrinter() != nullptr ? PeripheralTree() : nullptr;
  if (printer == nullptr) {
    // Nothing can print the job: it fails as a missing channel does.
    jobStatus_ = kJobFailed;
    return GStatusNoOutputChannel;
  }
  // The printer is held for the send (a job may replace it); the root is
  // the instance's own and no handle holds it.
  GCountedPtr printerHeld(printer != GetDeviceModel() ? printer : nullptr);
  GCountedPtr result = printer->Send(command);
  MPersistentObject* returned = result.Pointee();
  if (returned == nullptr) return 0;
  // The first error command in the result decides the status; the job
  // is aborted once.
  MPersistentObject* error =
      returned->ClassId() == GErrorCommandClassId ? returned : returned->FindByClass(GErrorCommandClassId);
  auto* first = dynamic_cast<GErrorCommand*>(error);
  if (first == nullptr) return 0;
  int16_t status = static_cast<int16_t>(first->GetStatus());
  // An error command carrying status 0 still counts as a failure and is reported as 1.
  if (status == 0) status = 1;
  // For a lost spooled page or lost fonts, the number of the failed on-disk page is kept in
  // lostPage_.
  if (auto* page = dynamic_cast<GCommandCompositeOnDisk*>(first->GetFailedCommand());
      page != nullptr && (status == GStatusSpooledPageLost || status == GStatusSpooledFontsLost))
    lostPage_ = page->GetPageNumber();
  // The result is let go before the abort is sent.
  result = GCountedPtr();
  // The abort goes straight to the printer, not through SendToPrinter, so the gate and the error
  // handling do not run on it.
  printer->Send(new GJobAbort);
  jobStatus_ = kJobFailed;
  return status;
}

int16_t GRenderInstance::SendPassThrough(const uint8_t* bytes, uint16_t length, uint16_t targetClassId,
                                         int withSettings, int keep, int direct) {
  auto* command = new GPassThroughCommand(bytes, length, targetClassId, nullptr);
  // withSettings attaches a bundle marking the command as pass-through; keep makes the command the
  // gate's token.
  if (withSettings != 0) {
    auto* bundle = new GGraphicBundle;
    bundle->AddChild(new GValueAttribute(1, &kPassThroughSetting));
    command->SetSettings(bundle);
  }
  if (keep != 0) jobGate_.SetToken(command);
  // Only a PostScript job with direct set skips the document and page starts; every other case
  // goes through Send.
  if (postScript_ == 0 || direct == 0) return Send(command);
  return SendToPrinter(command);
}

int16_t GRenderInstance::ForcePageStart() {
  // An empty command is sent only to make a pending page start when scaling is on and that page
  // has not been scaled. For example, with pageNumber_ 3 and a page pending, scaledPage_ 3 sends
  // it, while scaledPage_ 4 returns 0.
  if (scalingSupported_ == 0 || scaledPage_ == pageNumber_ + (pagePending_ != 0 ? 1 : 0)) return 0;
  return Send(new GNoCommand);
}

// ---- Commands ----

GDocumentStart* GRenderInstance::CreateDocumentStart(const RWWString& documentName, const RWWString& destinationName) {
  // Page numbering and the scaled page start again with each document.
  pageNumber_ = 0;
  scaledPage_ = 0;
  GState* settings = BuildJobState();
  return new GDocumentStart(documentName, jobText_, destinationName, this, this, settings);
}

GDocumentEnd* GRenderInstance::CreateDocumentEnd() { return new GDocumentEnd; }

GPageStart* GRenderInstance::CreatePageStart() {
  const int n = ++pageNumber_;
  MPersistentObject* job = Group(kDocumentSettings);
  GState* settings = StateFrom(Group(kPageSettings), &kPageState);
  CopyAsRequested(settings, job, kOrientation);
  CopyAsRequested(settings, job, kPaperSize);
  CopyInto(settings, job, kResolution);
  CopyInto(settings, job, kDuplex);

  // The paper source is an option of the job, wherever the settings keep it.
  const int first = GPageMediaRules::FirstSheetPages(job);
  // The first bin applies to pages up to the first sheet's count, when no different first page is
  // chosen, or under the override. Later pages take the rest bin renumbered as the input bin, so
  // with one first-sheet page, page 2 gets the rest bin.
  if (n <= first || JobOptionOr(kUseDiffFirstPageChoice, 0) != 1 || firstPageOverride_ != 0) {
    if (MPersistentObject* bin = JobOption(kInputBin)) settings->AddChild(bin->DeepCopy());
  } else if (MPersistentObject* rest = JobOption(kInputBinRest)) {
    MPersistentObject* copy = rest->DeepCopy();
    copy->SetFeatureId(kInputBin);
    settings->AddChild(copy);
  }
  const GPageMediaRules rules(*this, *this);
  rules.ApplyPageMedia(settings, n, firstPageOverride_);
  // When the letterhead duplex option is on and the rules apply a letterhead, a blank back page is
  // left pending for FinishLetterheadPage.
  if (ValueIn(Group(kInstallableOptions), kLetterheadDuplex, 0) == 1 && rules.ApplyLetterhead(settings))
    letterheadBackPending_ = 1;

  if (scalingSupported_ != 0) {
    // The job state is built once and reused for each page's scale until BeginJob or Rebind drops
    // it.
    if (jobState_.Pointee() == nullptr) jobState_ = GCountedPtr(BuildJobState());
    int32_t code = 0;
    // The page filters before the printer scale the page too: the root
    // of the device model multiplies in every active stage's scale.
    GPeripheral* tree = FindPrinter() != nullptr ? PeripheralTree() : nullptr;
    scale_ = tree != nullptr ? tree->GetScale(GetJobState(), settings, n, &code) : GRealPair(1.0f, 1.0f);
    scaledPage_ = n;
    // Only a scale that is neither 1×1 nor 0×0 marks the page for scaling, so 0×0 is treated like
    // no scale.
    pageNeedsScaling_ = scale_ != GRealPair(1.0f, 1.0f) && scale_ != GRealPair(0.0f, 0.0f) ? 1 : 0;
  }
  return new GPageStart(settings);
}

// ---- The page's request ----

// A request names a paper id and degrees; either may be left to the job's
// settings. It replaces a value attribute's value (an orientation as the
// attribute's 16 bits).
void GRenderInstance::LayPageRequest(MPersistentObject* entry, int32_t id) const {
  auto* value = dynamic_cast<GValueAttribute*>(entry);
  if (value == nullptr) return;
  // A paper id of 0 or a negative orientation leaves the job's value in place.
  if (id == kPaperSize && pageRequest_.paperId != 0) value->SetValue(pageRequest_.paperId);
  if (id == kOrientation && pageRequest_.orientation >= 0)
    value->SetValue(static_cast<int16_t>(pageRequest_.orientation));
}

void GRenderInstance::CopyAsRequested(GState* target, MPersistentObject* job, int32_t id) const {
  MPersistentObject* entry = ChildWithId(job, id);
  if (entry == nullptr || target == nullptr) return;
  MPersistentObject* copy = entry->DeepCopy();
  // The request is laid on the copy only when the direct child is also the entry the settings
  // search finds.
  if (entry == GSettingQuery::Find(job, id)) LayPageRequest(copy, id);
  target->AddChild(copy);
}

bool GRenderInstance::PageNumber(MPersistentObject* job, int32_t id, int32_t* out) const {
  MPersistentObject* entry = GSettingQuery::Find(job, id);
  if (!GSettingQuery::Number(entry, out)) return false;
  // A number read from an entry that is not a value attribute is returned as found, with no
  // request laid over it.
  if (dynamic_cast<GValueAttribute*>(entry) == nullptr) return true;
  if (id == kPaperSize && pageRequest_.paperId != 0) *out = pageRequest_.paperId;
  if (id == kOrientation && pageRequest_.orientation >= 0) *out = static_cast<int16_t>(pageRequest_.orientation);
  return true;
}

GPageEnd* GRenderInstance::CreatePageEnd() {
  auto* settings = new GState(&kPageState);
  CopyInto(settings, Group(kPageSettings), kPageCopies);
  // Clearing scaledPage_ lets ForcePageStart start the next page.
  if (scalingSupported_ != 0) scaledPage_ = 0;
  return new GPageEnd(settings);
}

int GRenderInstance::IsLocalPort() const {
  const RWWString& port = GetPortName();
  const std::u16string name(port.Data(), port.Length());
  auto at = [&](char16_t c, size_t position) { return name.find(c) == position; };
  // Each letter must first occur at its position, so "LPT1:" and "USB001" count as local, but
  // "LLPT" does not, because its first P is at 2. A local port gives port kind 1 in the job state;
  // any other gives 3.
  return (at(u'L', 0) && at(u'P', 1) && at(u'T', 2)) || (at(u'U', 0) && at(u'S', 1) && at(u'B', 2)) ||
                 (at(u'D', 0) && at(u'O', 1) && at(u'T', 2) && at(u'4', 3))
             ? 1
             : 0;
}

void GRenderInstance::DistributeCopies(MPersistentObject* options, MPersistentObject* job, MPersistentObject* page,
                                       MPersistentObject* installable) {
  if (job == nullptr) return;
  // Copies from the options group replace the job's entry, so the job holds the requested count.
  if (MPersistentObject* copies = ChildWithId(options, kCopies)) {
    delete job->RemoveChildById(kCopies);
    job->AddChild(copies->DeepCopy());
  }
  const int16_t copies = static_cast<int16_t>(ValueIn(job, kCopies, 1));
  // Collate is an option of the job; settings made from a DEVMODE keep it
  // with the job's own settings.
  const int32_t collate = ValueIn(options, kCollate, ValueIn(job, kCollate, 0));
  // The printer makes the copies only with a collation unit installed and collation on or ignored.
  // Then the job carries the count and each page 1; otherwise the job carries 1 and each page the
  // count. For example, 3 copies without the unit give printer copies 1 and page copies 3.
  const bool printerCopies = ValueIn(installable, kCollationUnit, 0) == 1 &&
                             (collate == 1 || ValueIn(installable, kIgnoreCollationChoice, 0) == 1);
  SetValueIn(job, kPrinterCopies, printerCopies ? copies : 1);
  SetValueIn(page, kPageCopies, printerCopies ? 1 : copies);
}

int16_t GRenderInstance::SetCopies(int16_t requested, int16_t* out) {
  MPersistentObject* options = Group(kDocumentSettings2);
  const int16_t previous = static_cast<int16_t>(ValueIn(options, kCopies, 1));
  // Values below 1 become 1, and values above the configured range's maximum are clipped: 0 gives
  // 1, and 999 with maximum 99 gives 99. The count before the change is returned.
  int16_t copies = requested < 1 ? 1 : requested;
  if (auto* limit = dynamic_cast<GRangeAttribute*>(GSettingQuery::Find(GetPrinterConfiguration(), kCopiesRange))) {
    if (copies > limit->GetMax()) copies = limit->GetMax();
  }
  if (out != nullptr) *out = copies;
  SetValueIn(options, kCopies, copies);
  DistributeCopies(options, Group(kDocumentSettings), Group(kPageSettings), Group(kInstallableOptions));
  return previous;
}

GState* GRenderInstance::BuildJobState() {
  MPersistentObject* options = Group(kDocumentSettings2);
  MPersistentObject* job = Group(kDocumentSettings);
  // Copies are spread first, so the state copied next holds the current counts.
  DistributeCopies(options, job, Group(kPageSettings), Group(kInstallableOptions));
  GState* state = StateFrom(job, &kJobSettings);
  // The state holds copies of the job's entries in their places: the
  // request goes where the job's values were.
  for (int32_t id : {kPaperSize, kOrientation}) LayPageRequest(GSettingQuery::Find(state, id), id);
  if (MPersistentObject* edge = Group(kEdgeToEdge)) state->AddChild(edge->DeepCopy());
  state->AddChild(new GValueAttribute(static_cast<int16_t>(IsLocalPort() != 0 ? 1 : 3), &kPortKind));
  // Scaling from large paper applies only when fitting to another size is off.
  if (ValueIn(options, kScaleFromLargePaper, 0) == 1 && ValueIn(state, kFitToOtherSizeChoice, 0) == 0)
    GPageMediaRules(*this, *this).ApplyLargePaper(state);

  GPageMediaRules(*this, *this).ApplyPageMedia(state, pageNumber_, firstPageOverride_);

  // The target entry is removed in any case. It is replaced by a medium under the target-media id,
  // or fitting is switched off when no medium can be made.
  if (ValueIn(state, kFitToOtherSizeChoice, 0) == 1) {
    GCountedPtr target(state->RemoveChildById(kTargetSizeChoice));
    int32_t paper = 0;
    GMedia* medium = GSettingQuery::Number(target.Pointee(), &paper) ? CreateMediaForPaper(static_cast<int16_t>(paper))
                                                                      : nullptr;
    if (medium != nullptr) state->AddChild(Renumbered(medium, kTargetMedia));
    else SetValueIn(state, kFitToOtherSizeChoice, 0);
  }
  const int32_t booklet = ValueIn(state, kBookletPrintingChoice, 0);
  // Booklet choices 1 and 2 need a medium too. A PostScript N-up or booklet job never gets one, so
  // booklet is switched off there.
  if (booklet == 1 || booklet == 2) {
    GCountedPtr target(state->RemoveChildById(kBookletTargetSize));
    int32_t paper = 0;
    GMedia* medium = nullptr;
    if (psNupOrBooklet_ == 0 && GSettingQuery::Number(target.Pointee(), &paper))
      medium = CreateMediaForPaper(static_cast<int16_t>(paper));
    if (medium != nullptr) state->AddChild(Renumbered(medium, kBookletMedia));
    else SetValueIn(state, kBookletPrintingChoice, 0);
  }

  for (int32_t id : {kTTAsBitmapSetting, kPrintColorAsGray, kXLRenderMode, kQualitySetting405})
    CopyInto(state, options, id);
  if (HasChild(options, kTintwrightColorSettings)) {
    CopyInto(state, options, kQVTintwright);
    CopyInto(state, options, kTintwrightColorSettings);
  }
  for (int32_t id : {kTintwrightSideSettings, kTintwrightShifted}) CopyInto(state, options, id);
  // Quality value 22 selects the table grey conversion. Any other value passes mode 0, which ends
  // at luminance.
  if (MPersistentObject* quality = ChildWithId(options, kQualitySetting910)) {
    state->AddChild(quality->DeepCopy());
    int32_t value = 0;
    GSettingQuery::Number(quality, &value);
    SelectGrayConversion(value == 22 ? 1 : 0);
  }
  CopyInto(state, options, kQualitySetting911);
  if (postScript_ != 0)
    for (int32_t id : {kQualitySetting582, kQualitySetting584, kQualitySetting583, kTrueTypeDownloadChoice,
                       kSecondFontChoice, kPsSetupText1, kPsSetupText2})
      CopyInto(state, options, id);

  // Watermark settings are always added; with none chosen, the record says first-page-only 2.
  state->AddChild(GetWatermarkSettings());
  state->AddChild(new GValueAttribute(static_cast<int16_t>(documentCount_), &kDocumentCount));
  return state;
}

int16_t GRenderInstance::FinishLetterheadPage() {
  if (letterheadBackPending_ == 0) return 0;
  // Stepping back makes the blank back page reuse the letterhead page's number when
  // CreatePageStart counts up again. sendingBlankBack_ marks both commands.
  --pageNumber_;
  sendingBlankBack_ = 1;
  int16_t status = SendToPrinter(CreatePageStart());
  const int16_t endStatus = SendToPrinter(CreatePageEnd());
  sendingBlankBack_ = 0;
  // A failed start decides the status; the end's status counts only when the start succeeded.
  if (status == 0) status = endStatus;
  letterheadBackPending_ = 0;
  return status;
}

// ---- Media ----

GMedia* GRenderInstance::CreateMediaForPaperSize(int16_t paperId, uint16_t xResolution, uint16_t yResolution,
                                                 int32_t orientation) {
  return GPageMediaRules(*this, *this).MediumForPaperSize(paperId, xResolution, yResolution, orientation);
}

GMedia* GRenderInstance::CreateMediaForPaper(int16_t paperId) {
  return GPageMediaRules(*this, *this).MediumForPaper(paperId);
}

void GRenderInstance::AdjustMediaMargins(GMedia* medium) { GPageMediaRules(*this, *this).AdjustMargins(medium); }

void GRenderInstance::OrientMedium(GMedia* medium, int32_t orientation) {
  GPageMediaRules(*this, *this).Orient(medium, orientation);
}

void GRenderInstance::OrientPrinterMedium(GMedia* medium, int32_t orientation) {
  GPageMediaRules(*this, *this).OrientPrinterMedium(medium, orientation);
}

// ---- Watermarks ----

GAttributeComposite* GRenderInstance::FindWatermark() {
  MPersistentObject* watermarks = ChildWithId(Group(kDocumentSettings2), kWatermarks);
  if (watermarks == nullptr) return nullptr;
  MPersistentObject* firstPageOnly = ChildWithId(watermarks, kWMFirstPageOnly);
  int32_t value = 0;
  // There is no watermark when the first-page-only entry is missing or 2, when the source is not
  // 0, or when no name is selected.
  if (!GSettingQuery::Number(firstPageOnly, &value) || value == 2) return nullptr;
  if (ValueIn(watermarks, kWatermarkSource, -1) != 0) return nullptr;
  RWCString selected;
  if (!GSettingQuery::Text(ChildWithId(watermarks, kSelectedWatermark), &selected) || selected.Length() == 0) return nullptr;
  MPersistentObject* pool = GSettingQuery::Find(Group(kDriverPreferences), kWatermarkPool);
  GAttributeComposite* copy = nullptr;
  // Returning false stops at the first pool record with the selected name. Its deep copy then gets
  // the first-page-only and source entries.
  GSettingQuery::ForEachChild(pool, [&](MPersistentObject* record) {
    RWCString name;
    if (!GSettingQuery::TextAt(record, kWatermarkName, &name) || name != selected) return true;
    copy = dynamic_cast<GAttributeComposite*>(record->DeepCopy());
    return false;
  });
  if (copy == nullptr) return nullptr;
  copy->AddChild(firstPageOnly->DeepCopy());
  if (MPersistentObject* source = ChildWithId(watermarks, kWatermarkSource)) copy->AddChild(source->DeepCopy());
  return copy;
}

GAttributeComposite* GRenderInstance::GetWatermarkSettings() {
  if (GAttributeComposite* found = FindWatermark()) {
    found->SetFeatureId(kWatermarks);
    return found;
  }
  auto* none = new GAttributeComposite(&kWatermarks);
  // A first-page-only value of 2 stands for no watermark, the same value FindWatermark and
  // HasWatermark treat as none.
  none->AddChild(new GValueAttribute(2, &kWMFirstPageOnly));
  return none;
}

int GRenderInstance::HasWatermark() {
  MPersistentObject* watermarks = ChildWithId(Group(kDocumentSettings2), kWatermarks);
  int32_t value = 0;
  return GSettingQuery::Number(ChildWithId(watermarks, kWMFirstPageOnly), &value) && value != 2 ? 1 : 0;
}

// These watermark hooks make no face and no command: they return 0, do nothing, and return null.
uint32_t GRenderInstance::CreateWatermarkFace(const GWatermarkDescription&, GShortPoint) { return 0; }

void GRenderInstance::ReleaseWatermarkFace(uint32_t*) {}

GCommand* GRenderInstance::CreateWatermarkCommand(RWWString, uint32_t, GShortPoint, const GWatermarkColour&, GMedia*,
                                                  int32_t) {
  return nullptr;
}

// ---- The job name ----

RWCString GRenderInstance::BuildJobName() {
  GJobName::Result built = GJobName::Build(this, Group(kDocumentSettings), documentName_);
  jobName_ = built.name;
  jobText_ = built.text;
  return jobText_;
}

void GRenderInstance::StoreJobName() {
  auto* target = dynamic_cast<GStringAttribute*>(ChildWithId(Group(kDocumentSettings), kJobName));
  // Without a job-name string entry, the stored name is cleared and jobText_ keeps its last value.
  if (target == nullptr) {
    jobName_ = RWWString();
    return;
  }
  target->SetString(BuildJobName());
}
