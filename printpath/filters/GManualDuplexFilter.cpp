/*
 * Prints a duplex job as two passes that are fed by hand, when DocumentStart's check of the duplex
 * settings and printer configuration activates it. Page starts and ends, or the unpacking hooks
 * for a whole-job composite, set each page's tray and turn, then spool it as an entry numbered
 * from 1. DocumentBreak emits the first pass, padding an odd count with a blank. DocumentEnd emits
 * the second pass. A pass kind is 0 for odd entries forward, 1 odd backward, 2 even forward and 3
 * even backward. ChoosePasses picks both kinds from the installed tray and bin.
 */
#include "printpath/filters/GManualDuplexFilter.h"

#include "driver/GDriverInstance.h"
#include "model/GAttributeComposite.h"
#include "model/GBin.h"
#include "model/GCommandComposite.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GPaperIds.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "model/GStringAttribute.h"
#include "model/GTray.h"
#include "model/GValueAttribute.h"
#include "model/MStoredMembers.h"
#include "printpath/GCommandCompositeOnDisk.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GPageCommand.h"
#include "printpath/SpoolLock.h"

namespace {

constexpr int16_t kManualFeedTray = 18;
constexpr int16_t kTray6 = 6;
constexpr int16_t kAutomaticTray = 19;

// InputBin of the settings set to the tray (added when the settings have none).
void SetInputBin(GState* settings, int16_t tray) {
  if (settings == nullptr) return;
  // SetNumber reports whether it found an InputBin to change. Only when it did not is a new
  // attribute added.
  if (SpoolSettings::SetNumber(settings, GFeatureIds::kInputBin, tray)) return;
  const int32_t id = GFeatureIds::kInputBin;
  settings->AddChild(new GValueAttribute(tray, &id));
}

// Each installed paper-handling device of the kind, until visit answers false.
template <typename Visit>
void ForEachInstalledDevice(GDriverInstance* instance, int32_t kind, Visit&& visit) {
  if (instance == nullptr) return;
  MPersistentObject* devices = GSettingQuery::Find(instance->GetPrinterConfiguration(), GFeatureIds::kPaperHandlingDevices);
  GSettingQuery::ForEachChild(devices, [&](MPersistentObject* child) {
    auto* device = dynamic_cast<GPaperHandlingDevice*>(child);
    // Answering true moves on, so devices that are not installed or are of another kind are passed
    // over.
    if (device == nullptr || device->IsInstalled() == 0 || device->GetKind() != kind) return true;
    return visit(device);
  });
}

}  // namespace

GManualDuplexFilter::GManualDuplexFilter(const int32_t* id) : GSpoolingFilter(id) {}
GManualDuplexFilter::GManualDuplexFilter(const GManualDuplexFilter& other)
    : GSpoolingFilter(other), fixedTray_(other.fixedTray_) {}
GManualDuplexFilter& GManualDuplexFilter::operator=(const GManualDuplexFilter& other) {
  if (this != &other) {
    GSpoolingFilter::operator=(other);
    fixedTray_ = other.fixedTray_;
    // Only the fixed tray is copied. A document under way starts afresh in the copy.
    savedSettings_ = GCountedPtr();
    pageCount_ = countAtBreak_ = 0;
    final_ = inDocument_ = 0;
    copies_ = 1;
  }
  return *this;
}
GManualDuplexFilter::~GManualDuplexFilter() = default;

QV_PERSISTENT_KIND_DEFINE(GManualDuplexFilter, GPeripheral, GManualDuplexFilterClassId)

template <typename Archive>
void GManualDuplexFilter::Members(Archive& archive) {
  archive.Version(ClassVersion());
  archive(fixedTray_);
}

RW_STORED_MEMBERS_DEFINE(GManualDuplexFilter, GPeripheral)

RWCollectable* GManualDuplexFilterCreate() { return new GManualDuplexFilter; }

// ---- The decision ----

int16_t GManualDuplexFilter::DocumentStart(GDocumentStart* command) {
  GState* settings = command != nullptr ? command->GetSettings() : nullptr;
  if (settings == nullptr) return 0;
  int32_t duplex = 0;
  GSettingQuery::NumberAt(settings, GFeatureIds::kDuplex, &duplex);
  duplex_ = static_cast<int16_t>(duplex);
  if (duplex == 0) {
    Deactivate();
    return 0;
  }
  GDriverInstance* instance = command->GetDriverInstance();
  bool active = false;
  if (instance != nullptr) {
    GConfiguration* configuration = instance->GetPrinterConfiguration();
    // A configuration without the discovered unit counts as having one.
    int32_t unit = 1;
    GSettingQuery::NumberAt(configuration, GFeatureIds::kDiscoveredDuplexUnit, &unit);
    int32_t mode = 0;
    GSettingQuery::NumberAt(configuration, GFeatureIds::kManualDuplex, &mode);
    mode_ = mode;
    RWCString mediaName;
    int16_t paper = 0;
    SpoolSettings::Media(settings, &mediaName, &paper);
    const bool plain = mediaName != RWCString("Transparency") && mediaName != RWCString("Labels");
    int32_t straight = 0;
    GSettingQuery::NumberAt(settings, GFeatureIds::kStraightPaperPath, &straight);
    // Forced media (type not allowed, or straight paper path set) activates the filter without the
    // size scan.
    const bool forced = instance->IsMediaTypeAllowed(mediaName) == 0 || straight != 0;
    MPersistentObject* sizes = GSettingQuery::Find(configuration, GFeatureIds::kDuplexUnitPaperSizes);
    if (mode != 0 && unit != 0) {
      active = forced;
      if (!forced) {
        // The scan stops at the job's paper size with active false. Each other size met before it
        // sets active for plain media. Sizes {1, 9} with paper 9: entry 1 sets active, entry 9
        // clears it. A size the list lacks leaves active set. An empty list, or non-plain media,
        // leaves it false.
        GSettingQuery::ForEachChild(sizes, [&](MPersistentObject* entry) {
          int32_t id = 0;
          if (!GSettingQuery::Number(entry, &id)) return true;
          if (static_cast<int16_t>(id) == paper) {
            if (plain) active = false;
            return false;
          }
          if (plain) active = true;
          return true;
        });
        // A custom size overrides the scan. The filter is active only when the driver finds the
        // size outside its limits.
        if (paper >= GPaperIds::kFirstCustomPaper)
          active = instance->IsMediaSizeWithinLimits(paper, settings) == 0;
      }
      // Transparencies and labels lose the printer's duplex here even while the filter stays
      // inactive.
      if (active || !plain) {
        SpoolSettings::SetNumber(settings, GFeatureIds::kDuplex, 0);
        SpoolSettings::SetNumber(settings, GFeatureIds::kManualDuplexPending, 1);
      }
    } else if (mode != 0) {
      active = plain;
    } else if (unit != 1 || (forced && sizes != nullptr)) {
      SpoolSettings::SetNumber(settings, GFeatureIds::kDuplex, 0);
    }
  }
  if (!active) {
    Deactivate();
    return 0;
  }
  Activate();
  pageCount_ = 0;
  countAtBreak_ = 0;
  final_ = 0;
  inDocument_ = 1;
  savedSettings_ = GCountedPtr();
  int32_t bin = 0;
  if (GSettingQuery::NumberAt(settings, GFeatureIds::kOutputBin, &bin)) outputBin_ = static_cast<int16_t>(bin);
  BeginSpool(command, u".dpg", u".dft");
  int32_t copies = 0;
  copies_ = 1;
  if (GSettingQuery::NumberAt(settings, GFeatureIds::kPrinterCopies, &copies) && copies > 1) {
    // The filter sends each pass once for every copy: the printer is not
    // asked for copies as well.
    copies_ = copies;
    SpoolSettings::SetNumber(settings, GFeatureIds::kPrinterCopies, 1);
  }
  SpoolSettings::SetNumber(settings, GFeatureIds::kManualDuplexPending, 1);
  return 0;
}

// ---- Pages as they arrive ----

void GManualDuplexFilter::PreparePage(GState* settings, uint32_t index) {
  int32_t tray = 0;
  const bool hasTray = GSettingQuery::NumberAt(settings, GFeatureIds::kInputBin, &tray);
  // Later first-pass sheets take the third page's tray. The first page sets it as well, so a third
  // page without a tray leaves the first page's.
  if (index == 2 && hasTray) thirdPageTray_ = static_cast<int16_t>(tray);
  if (index == 0) {
    savedSettings_ = settings != nullptr ? GCountedPtr(settings->DeepCopy()) : GCountedPtr();
    if (hasTray) firstPageTray_ = thirdPageTray_ = static_cast<int16_t>(tray);
    // The second pass is refed from the fixed tray when one is stored, else from the first page's
    // tray. ChoosePasses needs that tray, so it runs here.
    refeedTray_ = workingTray_ = fixedTray_ != 0 ? fixedTray_ : firstPageTray_;
    ChoosePasses();
  }
  // The blank that completes an odd document is the back of its last
  // sheet: it takes the settings, as they came, of the last page in an odd
  // place (the third, the fifth, ...), which in an odd document is the
  // page it backs, so that it is fed from that page's paper.
  if (index >= 2 && index % 2 == 0 && settings != nullptr) savedSettings_ = GCountedPtr(settings->DeepCopy());
  // This branch takes second-pass pages. secondKind_ / 2 is 1 for even kinds, and index % 2 is 1
  // for entries 2, 4, and so on. Those pages take the refeed tray and keep their orientation.
  if (countAtBreak_ == 1 || static_cast<uint32_t>(secondKind_ / 2) == index % 2) {
    if (!(countAtBreak_ != 0 && countAtBreak_ == index)) SetInputBin(settings, workingTray_);
    return;
  }
  // A first-pass page asking for manual feed moves to tray 6 when installed, else to the automatic
  // tray. It is turned unless duplex is 1.
  if (hasTray && tray == kManualFeedTray) SetInputBin(settings, HasTray6() ? kTray6 : kAutomaticTray);
  if (duplex_ != 1) SpoolSettings::TurnOrientation(settings);
}

int GManualDuplexFilter::FindInputTray(int16_t tray) {
  int found = 0;
  ForEachInstalledDevice(Instance(), GPaperHandlingDevice::kInputDevice, [&](GPaperHandlingDevice* device) {
    GSettingQuery::ForEachChild(device, [&](MPersistentObject* child) {
      auto* candidate = dynamic_cast<GTray*>(child);
      if (candidate == nullptr || candidate->GetTrayNumber() != tray) return true;
      found = 1;
      // The found tray's capacity is left in trayCapacity_ for PrepareEmittedPage.
      trayCapacity_ = candidate->GetCapacity();
      return false;
    });
    return found == 0;
  });
  return found;
}

int GManualDuplexFilter::HasTray6() {
  // The capacity is restored so that checking tray 6 does not replace the working tray's.
  const int capacity = trayCapacity_;
  const int found = FindInputTray(kTray6);
  trayCapacity_ = capacity;
  return found;
}

// The bin's page-order flag is the first of its model values. The job
// names its bin by OutputBin code, which a bin's type stands for (a
// mailbox's type 4 is code 16, a stacker's type 21 code 4): compared with
// the type itself, a job for the stacker's bin found the first mailbox.
int GManualDuplexFilter::FindOutputBin(int16_t bin) {
  int found = 0;
  ForEachInstalledDevice(Instance(), GPaperHandlingDevice::kOutputDevice, [&](GPaperHandlingDevice* device) {
    const bool bookletMaker = device->GetName() == RWCString(GBin::kBookletMakerName);
    GSettingQuery::ForEachChild(device, [&](MPersistentObject* child) {
      auto* candidate = dynamic_cast<GBin*>(child);
      if (candidate == nullptr || GBin::OutputBinCode(candidate->GetBinType(), bookletMaker) != bin) return true;
      // The result is 1 when the bin's flag is 1, 2 when it is found with another value, and 0
      // when no installed bin has the code.
      found = candidate->GetParameter1() == 1 ? 1 : 2;
      return false;
    });
    return found == 0;
  });
  return found;
}

void GManualDuplexFilter::ChoosePasses() {
  const int a = FindInputTray(workingTray_);
  const int b = FindOutputBin(outputBin_);
  // Bit 1 of a kind means even entries and bit 0 means backward order. XOR 2 flips the parity and
  // XOR 3 flips parity and direction, so the passes always print opposite entries. With mode 3 and
  // a bin answering 1, the mode becomes 1 and the second pass is kind 1. The first pass is 3 if
  // the tray was found, else 2.
  if (mode_ == 3) mode_ = b;
  if (mode_ == b)
    secondKind_ = b == 1 ? 1 : 0;
  else
    secondKind_ = b == 1 ? 2 : 3;
  firstKind_ = a == b ? (secondKind_ ^ 2) : (secondKind_ ^ 3);
}

int16_t GManualDuplexFilter::PageStart(GPageStart* command) {
  SpoolLock::Scope lock;
  // Tray and turn are set before the start is recorded, so the spooled page keeps them.
  PreparePage(command->GetSettings(), pageCount_);
  return RecordPageStart(command, pageCount_);
}

int16_t GManualDuplexFilter::PageEnd(GPageEnd* command) {
  SpoolLock::Scope lock;
  // A failed record returns its status without counting the page.
  if (const int16_t status = RecordPageEnd(command); status != 0) return status;
  if (CurrentPage() == nullptr) return 0;
  AppendEntry(GCountedPtr(CurrentPage()));
  ++pageCount_;
  const int16_t status = SaveCompanionFonts();
  ForgetCurrentPage();
  return status;
}

// ---- Emitting the passes ----

void GManualDuplexFilter::SetPageTray(GCommand* page) {
  ChangePageStart(page, [&](GCommand* start) {
    SetInputBin(start->GetSettings(), workingTray_);
    return true;
  });
}

void GManualDuplexFilter::PrepareEmittedPage(GCommand* page, int kind, uint32_t position) {
  const bool forward = kind == 0 || kind == 2;
  if (kind == firstKind_) {
    // On the opening sheet a first-pass page takes the first page's tray: positions 1 and 2 going
    // forward, the last two going backward. Later sheets take the third page's tray.
    const bool firstSheet = forward ? (position == 1 || position == 2)
                                    : (position == countAtBreak_ || position + 1 == countAtBreak_);
    workingTray_ = firstSheet ? firstPageTray_ : thirdPageTray_;
  }
  // With a one-sheet tray, each second-pass page after the opening position is refed from the
  // first page's tray. Every such page gets the tray written into its start.
  if (trayCapacity_ == 1 && kind == secondKind_) {
    const uint32_t opening = kind < 2 ? 1 : 2;
    if (position != opening) workingTray_ = firstPageTray_;
    SetPageTray(page);
  }
  if (countAtBreak_ == 1 && final_ == 0 && page != nullptr && page->ClassId() == GCommandCompositeOnDiskClassId)
    SetPageTray(page);
}

void GManualDuplexFilter::EmitPage(uint32_t entry, int kind, uint32_t position) {
  std::vector<GCountedPtr>& pages = Pages();
  if (entry == 0 || entry > pages.size()) return;
  GCountedPtr page = pages[entry - 1];
  PrepareEmittedPage(dynamic_cast<GCommand*>(page.Pointee()), kind, position);
  AppendToHolder(page);
}

void GManualDuplexFilter::EmitPass(int kind) {
  const uint32_t count = pageCount_;
  // Positions count sheet sides: odd kinds start at 1 and even kinds at 2, both stepping by 2.
  uint32_t position = kind < 2 ? 1 : 2;
  // A document of one page has no back to feed again: whatever the passes,
  // its page goes out once, with the first pass.
  if (countAtBreak_ == 1) {
    if (final_ == 0) EmitPage(1, kind, 1);
    return;
  }
  switch (kind) {
    case 0:
      for (uint32_t entry = 1; position <= count; entry += 2, position += 2) EmitPage(entry, kind, position);
      break;
    case 1:
      // (count - 1) | 1 is the last odd entry, so 6 gives 5, 3, 1. The break stops the unsigned
      // entry before it passes below 1.
      for (uint32_t entry = (count - 1) | 1; entry >= 1 && count > 0; entry -= 2, position += 2) {
        EmitPage(entry, kind, position);
        if (entry < 2) break;
      }
      break;
    case 2:
      for (uint32_t entry = 2; entry <= count; entry += 2, position += 2) EmitPage(entry, kind, position);
      break;
    default:
      if (count == 1) {
        EmitPage(1, kind, 2);
        break;
      }
      // count & ~1 is the last even entry, so 6 gives 6, 4, 2.
      for (uint32_t entry = count & ~1u; entry >= 2; entry -= 2, position += 2) EmitPage(entry, kind, position);
      break;
  }
}

void GManualDuplexFilter::EmitFirstPass() {
  // An odd count above 1 gets a blank entry from the last saved odd-place settings, making the
  // count even.
  if (pageCount_ % 2 == 1 && pageCount_ != 1) {
    AppendBlankEntry(dynamic_cast<GState*>(savedSettings_.Pointee()));
    ++pageCount_;
  }
  savedSettings_ = GCountedPtr();
  if (pageCount_ == 1 && Instance() != nullptr)
    SpoolSettings::SetNumber(Instance()->GetPrinterConfiguration(), GFeatureIds::kManualDuplexPrompt, 0);
  // countAtBreak_ of 1 marks a one-page document for EmitPass and PrepareEmittedPage.
  countAtBreak_ = pageCount_;
  for (int i = 0; i < (copies_ < 1 ? 1 : copies_); ++i) EmitPass(firstKind_);
  // The second pass starts again from the refeed tray, whatever the first pass set.
  workingTray_ = refeedTray_;
}

int16_t GManualDuplexFilter::DocumentBreak(GCommand* command) {
  if (Holder() == nullptr) return 0;
  EmitFirstPass();
  // A one-page document has no second side, so its break is not passed on.
  if (pageCount_ != 1) AppendToHolder(command);
  return 0;
}

int16_t GManualDuplexFilter::DocumentEnd(GDocumentEnd* command) {
  if (inDocument_ == 0) return 0;
  if (countAtBreak_ == 0 && Holder() != nullptr) {
    // No break came: both passes go on with the document start in one
    // holder, so nothing of the document is lost.
    EmitFirstPass();
  } else {
    // After a break, the second pass goes into a fresh holder.
    NewEmptyHolder();
  }
  // final_ keeps a one-page document from being emitted again.
  final_ = 1;
  for (int i = 0; i < (copies_ < 1 ? 1 : copies_); ++i) EmitPass(secondKind_);
  // Without a fixed tray, the document end carries a display message of kind 1.
  if (fixedTray_ == 0) {
    if (GState* settings = command->GetSettings()) {
      const int32_t kindId = GFeatureIds::kDisplayMessageKind;
      const int32_t textId = GFeatureIds::kDisplayMessageText;
      settings->AddChild(new GValueAttribute(1, &kindId));
      settings->AddChild(new GStringAttribute(RWCString("test"), &textId));
    }
  }
  AppendToHolder(command);
  ForgetInstance();
  Pages().clear();
  inDocument_ = 0;
  return 0;
}

int16_t GManualDuplexFilter::JobAbort(GJobAbort*) {
  // An abort drops the spool and leaves the document, so later composites are sent whole.
  Reset();
  savedSettings_ = GCountedPtr();
  inDocument_ = 0;
  return 0;
}

// ---- Whole-job composites ----

int GManualDuplexFilter::UnpackNested(GCommand* whole, GCommand*, GCountedPtr& result) {
  // Outside a document the composite is sent on whole and reported handled. Inside one it is
  // unpacked page by page.
  if (inDocument_ != 0) return 0;
  result = SendComposite(whole);
  return 1;
}

int GManualDuplexFilter::PrepareUnpackedStart(GCommand* pageStart) {
  if (inDocument_ == 0 || pageStart == nullptr) return 0;
  // Unpacked page starts get the same tray and turn that PageStart gives.
  PreparePage(pageStart->GetSettings(), pageCount_);
  return 1;
}

void GManualDuplexFilter::TakeUnpackedPage(const GCountedPtr& page, int) {
  AppendEntry(page);
  ++pageCount_;
}
