/*
 * Implements the state and job steps that every page-description generator shares. Each
 * constructor, assignment and restore ends by binding the device-font list from the configuration,
 * so that pointer is always set. Assignment and a restore of the current version also destroy the
 * download cache and the glyph-code allocator. DocumentStart runs before any page: it marks the
 * document, takes the command's driver instance, job context and channel, starts the job settings,
 * reads the job set-up and re-arms the memory budget. PageStart clears the page transform that
 * NotePageTransform records and ImageableInDrawing reads; SendThroughChildren orders this
 * generator and its active children around a command, and IsStraightCurve serves ForEachCurveRun.
 */
#include "pdl/GPdlGenerator.h"

#include "driver/osfactry.h"
#include "graphics/GGlyphCodeAllocator.h"
#include "graphics/GTransformAttribute.h"
#include "model/GConfiguration.h"
#include "model/GDeviceFontListComposite.h"
#include "model/GRangeAttribute.h"
#include "model/MStoredMembers.h"
#include "pdl/GDownloadRecord.h"
#include "pdl/GImagePlan.h"
#include "model/GErrorCommand.h"
#include "model/GFeatureIds.h"
#include "model/GState.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GPageCommand.h"
#include "printpath/GOutputChannelSource.h"
#include "rw/RWBinaryFile.h"
#include "rw/RWVirtualStream.h"

namespace {

// DriverWorkSpaceSetting counts hundredths of a megabyte.
constexpr uint32_t kBytesPerWorkSpaceUnit = 10485;  // 1048576 / 100

// Sixteen entries, indexed by LookupStyleCode through the low four bits of its argument, so every
// int16_t value reaches one of them.
constexpr int16_t kStyleCodes[16] = {0, 5, 10, 15, 80, 85, 90, 95, 160, 165, 170, 175, 240, 245, 252, 255};

}  // namespace

GPdlGenerator::GPdlGenerator()
    : inDocument_(0),
      secondJob_(0),
      fontCounter_(0),
      useStampCounter_(0),
      pathDepth_(0),
      clipPath_(0),
      progress_(1),
      driverInstance_(nullptr) {
  // When the configuration has no GDeviceFontListComposite under that id, an empty one is made, so
  // GetDeviceFontList never returns null.
  BindDeviceFontList();
}

GPdlGenerator::GPdlGenerator(const int32_t* id)
    : GPeripheralComposite(id),
      inDocument_(0),
      secondJob_(0),
      fontCounter_(0),
      useStampCounter_(0),
      pathDepth_(0),
      clipPath_(0),
      progress_(1),
      driverInstance_(nullptr) {
  BindDeviceFontList();
}

GPdlGenerator::GPdlGenerator(const RWCString& name, GState* defaultState, GConfiguration* configuration,
                             const int32_t* id, int32_t addOnListId, int32_t addOnKind, int32_t addOnMode)
    : GPeripheralComposite(name, defaultState, configuration, id, addOnListId, addOnKind, addOnMode),
      inDocument_(0),
      secondJob_(0),
      fontCounter_(0),
      useStampCounter_(0),
      pathDepth_(0),
      clipPath_(0),
      progress_(1),
      driverInstance_(nullptr) {
  BindDeviceFontList();
}

// Font and use-stamp counters restart at 0, and the driver instance, job context, download cache
// and allocator start empty; budget_, sent_, the document settings and the page transform are
// default-constructed rather than copied.
GPdlGenerator::GPdlGenerator(const GPdlGenerator& other)
    : GPeripheralComposite(other),
      inDocument_(other.inDocument_),
      secondJob_(other.secondJob_),
      fontCounter_(0),
      useStampCounter_(0),
      pathDepth_(other.pathDepth_),
      clipPath_(other.clipPath_),
      progress_(other.progress_),
      driverInstance_(nullptr),
      jobSetUp_(other.jobSetUp_) {
  BindDeviceFontList();
}

GPdlGenerator& GPdlGenerator::operator=(const GPdlGenerator& other) {
  if (&other == this) return *this;
  GPeripheralComposite::operator=(other);
  inDocument_ = other.inDocument_;
  secondJob_ = other.secondJob_;
  pathDepth_ = other.pathDepth_;
  clipPath_ = other.clipPath_;
  progress_ = other.progress_;
  jobSetUp_ = other.jobSetUp_;
  fontCounter_ = 0;
  useStampCounter_ = 0;
  driverInstance_ = nullptr;
  jobContext_ = nullptr;
  // The other generator's cache and allocator are not taken; this one's are destroyed. budget_,
  // sent_, the document settings and the noted page transform stay this object's own.
  DropDownloadState();
  BindDeviceFontList();
  return *this;
}

GPdlGenerator::~GPdlGenerator() = default;

int GPdlGenerator::DerivesFrom(RWClassID classId) const {
  return classId == GPdlGeneratorClassId || GPeripheralComposite::DerivesFrom(classId);
}

int GPdlGenerator::Matches(const MPersistentObject* other) const {
  if (other == this) return 1;
  auto* generator = dynamic_cast<const GPdlGenerator*>(other);
  // progress_ takes part in the match even though Members neither stores nor restores it.
  return generator != nullptr && GPeripheralComposite::Matches(other) && inDocument_ == generator->inDocument_ &&
         secondJob_ == generator->secondJob_ && pathDepth_ == generator->pathDepth_ &&
         clipPath_ == generator->clipPath_ && progress_ == generator->progress_;
}

// The version, the document and second-job flags, the path depth and the
// clip path flag; taken only when all were read, and the device font list
// is bound again then.
template <typename Archive>
void GPdlGenerator::Members(Archive& archive) {
  MStored::RestoreScope<Archive> scope(this);
  [[maybe_unused]] const uint32_t version = archive.Version(ClassVersion());
  // A body of this version starts a new download state.
  if constexpr (Archive::kReading) {
    // Only a body whose version equals ClassVersion drops the cache and allocator; a body of
    // another version keeps them.
    if (version == ClassVersion()) DropDownloadState();
  }
  // The values are read into locals so that a failed read leaves every member as it was.
  int32_t inDocument = inDocument_;
  int32_t secondJob = secondJob_;
  int16_t pathDepth = pathDepth_;
  int32_t clipPath = clipPath_;
  archive(inDocument, secondJob, pathDepth, clipPath);
  if constexpr (Archive::kReading) {
    if (!archive.Ok()) return;
    inDocument_ = inDocument;
    secondJob_ = secondJob;
    pathDepth_ = pathDepth;
    clipPath_ = clipPath;
    // The list is looked up again in the configuration as it stands after the restore.
    BindDeviceFontList();
  }
}

QV_PERIPHERAL_MEMBERS_DEFINE(GPdlGenerator, GPeripheralComposite)

// ---- Downloaded-font cache and glyph-code allocator ----

void GPdlGenerator::SetDownloadCache(GDownloadCache* cache) {
  // The comparison is needed because resetting a unique_ptr to the pointer it already holds would
  // destroy the object being installed.
  if (cache != downloadCache_.get()) downloadCache_.reset(cache);
}

void GPdlGenerator::SetGlyphCodeAllocator(GGlyphCodeAllocator* allocator) {
  if (allocator != glyphCodes_.get()) glyphCodes_.reset(allocator);
}

void GPdlGenerator::DropDownloadState() {
  downloadCache_.reset();
  glyphCodes_.reset();
}

// ---- Device fonts ----

void GPdlGenerator::BindDeviceFontList() {
  MPersistentObject* found = nullptr;
  if (GConfiguration* configuration = GetConfiguration()) found = configuration->FindById(GDeviceFontListId);
  if (dynamic_cast<GDeviceFontListComposite*>(found) != nullptr) {
    deviceFontList_ = GCountedPtr(found);
  } else {
    deviceFontList_ = GCountedPtr(new GDeviceFontListComposite);
  }
}

GDeviceFontListComposite* GPdlGenerator::GetDeviceFontList() const {
  return static_cast<GDeviceFontListComposite*>(deviceFontList_.Pointee());
}

// ---- Job operations ----

GCountedPtr GPdlGenerator::Send(GCommand* command) { return GPeripheral::Send(command); }

GCountedPtr GPdlGenerator::SendThroughChildren(GCommand* command) {
  // The command is held for the whole walk, since each Send may return a different command.
  GCountedPtr held(command);
  if (command == nullptr || ChildCount() == 0) return GPdlGenerator::Send(command);
  auto isError = [](GCommand* c) { return c == nullptr || c->ClassId() == GErrorCommandClassId; };
  auto throughChildren = [this, &isError](GCountedPtr current) {
    for (size_t i = 0; i < ChildCount(); ++i) {
      GPeripheral* child = ChildAt(i);
      // An error (or null) result is checked before each child, so no child after the first error
      // sees a command. Example: children A (active) and B (inactive): this generator's Send, then
      // A's on its result, and B is skipped.
      if (isError(CommandOf(current))) break;
      if (child == nullptr || child->IsActive() == 0) continue;
      current = child->Send(CommandOf(current));
    }
    return current;
  };
  const RWClassID classId = command->ClassId();
  // Ends go through the children first so that they finish before this generator writes its own
  // end.
  if (classId == GDocumentEndClassId || classId == GPageEndClassId) {
    GCountedPtr passed = throughChildren(held);
    if (isError(CommandOf(passed))) return passed;
    return GPdlGenerator::Send(CommandOf(passed));
  }
  GCountedPtr result = GPdlGenerator::Send(command);
  if (isError(CommandOf(result))) return result;
  return throughChildren(result);
}

int16_t GPdlGenerator::DocumentStart(GDocumentStart* command) {
  inDocument_ = 1;
  if (GOSFactory* factory = GOSFactory::GetInstance()) {
    if (factory->SuppressesProgress() != 0) progress_ = 0;
  }
  // A null command leaves no driver instance and no job context, and no settings are merged below.
  driverInstance_ = command != nullptr ? command->GetDriverInstance() : nullptr;
  jobContext_ = command != nullptr ? command->GetJobContext() : nullptr;
  const int16_t status = TakeOrOpenJobChannel(this, command, driverInstance_);
  // When the channel fails, inDocument_ stays 1 and the settings and budget keep the previous
  // job's values.
  if (status != 0) return status;
  // The job section holds this document's settings and none that only the
  // one before brought, whether or not a wrapper in front has cleaned the
  // section it shares with this one.
  documentSettings_.Start(GetStateSection(GFeatureIds::kJobSettings),
                          command != nullptr ? command->GetSettings() : nullptr, GetDefaultState());
  // The job's options, read once for the document (the job before's
  // listed dither matrix stays where the list has none of the resolution).
  jobSetUp_ = GJobSetUp::Read(GetStateSection(GFeatureIds::kJobSettings), GetCurrentState(), GetConfiguration(),
                              driverInstance_, &jobSetUp_);
  // The budget is re-armed for every job.
  MPersistentObject* found = nullptr;
  if (GConfiguration* configuration = GetConfiguration()) found = configuration->FindById(GDriverWorkSpaceSettingId);
  if (auto* workSpace = dynamic_cast<GRangeAttribute*>(found)) {
    // A negative setting counts as none: no memory for downloads.
    const int16_t value = workSpace->GetValue();
    // Example: a setting of 50 gives 50 × 10485 = 524250 bytes. The largest int16_t, 32767, gives
    // 343561995, which still fits in uint32_t.
    budget_.Reset(value > 0 ? static_cast<uint32_t>(value) * kBytesPerWorkSpaceUnit : 0);
  } else {
    // Without the setting the limit stays as it was and only the usage is cleared.
    budget_.ResetUsage();
  }
  return 0;
}

int16_t GPdlGenerator::PageStart(GPageStart* command) {
  pageTransformed_ = false;
  // A page's transform is its own. Merging the page's settings keeps what
  // they leave out, so a page that brings no transform would be drawn
  // through the one of the page before: the page state loses it.
  GState* settings = command != nullptr ? command->GetSettings() : nullptr;
  // The loop removes every transform, not just the first; each one removed is deleted here.
  if (settings == nullptr || settings->FindByClass(GTransformAttributeClassId) == nullptr) {
    if (GState* page = GetStateSection(GFeatureIds::kPageState)) {
      // The page state is held so that removing and deleting its children cannot release it
      // mid-loop.
      GCountedPtr held(page);
      while (page->FindByClass(GTransformAttributeClassId) != nullptr)
        delete page->RemoveChildByClass(GTransformAttributeClassId);
    }
  }
  return 0;
}

int16_t GPdlGenerator::SetString(GStringAttribute*) { return 0; }

// ---- What the printer was sent ----

void GPdlGenerator::ForgetSent(GSentMemory::Point point) { sent_.Forget(*this, point); }

void GPdlGenerator::ResetPageGraphics() {
  // The forgetting comes first, so the transform merged below lands in the graphics state that is
  // left.
  ForgetSent(GSentMemory::Point::kPageStart);
  GState* page = GetStateSection(GFeatureIds::kPageState);
  auto* transform = page != nullptr ? dynamic_cast<GAttribute*>(page->FindByClass(GTransformAttributeClassId)) : nullptr;
  GState* graphics = GetStateSection(GFeatureIds::kGraphicsState);
  // With no page transform or no graphics section, only the forgetting happens.
  if (transform == nullptr || graphics == nullptr) return;
  auto* copy = static_cast<GAttribute*>(transform->Clone());
  // Marked as changed, so the merged transform counts as one still to be applied.
  copy->changed = 1;
  // Held across the merge: a state that already has an equal transform
  // keeps its own and lets go of the one offered.
  GCountedPtr held(copy);
  graphics->Merge(copy);
}

void GPdlGenerator::NotePageTransform(const GTransformAttribute& transform) {
  pageTransformed_ = true;
  pageTransform_ = transform;
}

GRect GPdlGenerator::ImageableInDrawing(const GShortPoint& origin, const GShortPoint& extent) const {
  // Without a noted transform the origin is ignored. Example: origin (100,50) and extent
  // (4800,6600) give (0,0,4800,6600).
  if (!pageTransformed_) return GRect(0, 0, extent.x, extent.y);
  return GImagePlan::SheetInDrawing(pageTransform_, GRect(origin.x, origin.y, static_cast<int16_t>(origin.x + extent.x),
                                                           static_cast<int16_t>(origin.y + extent.y)));
}

// ---- Generator section ----

uint32_t GPdlGenerator::ReleaseDeviceMemory(uint32_t bytes) { return budget_.Release(bytes); }
uint32_t GPdlGenerator::ReserveDeviceMemory(uint32_t bytes) { return budget_.Reserve(bytes); }
int32_t GPdlGenerator::QueryFontHandling(GFontFace*) { return 1; }

int32_t GPdlGenerator::QueryTextHandling(const GFontMetrics*, int32_t, int32_t, const char** outText, int32_t,
                                         int32_t, GDeviceFontDescription**) {
  if (outText != nullptr) *outText = nullptr;
  return 1;
}

// Example: n = 0 makes n - 1 = -1, which is 0xFFFF as uint16_t, so it gives index 15 (the last
// entry); n = 17 gives index 0.
int16_t GPdlGenerator::LookupStyleCode(int16_t n) {
  // The low four bits of n - 1: (n - 1) modulo 16 for negative n as well.
  return kStyleCodes[static_cast<uint16_t>(n - 1) & 0x0F];
}

int32_t GPdlGenerator::CheckEscapeText(const RWCString&) { return 0; }

bool GPdlGenerator::IsStraightCurve(GShortPoint from, GShortPoint a, GShortPoint b, GShortPoint to) {
  // Differences and products are taken in int64_t, since squares of int16_t differences overflow
  // int16_t.
  const int64_t dx = to.x - from.x, dy = to.y - from.y;
  const int64_t length = dx * dx + dy * dy;
  const auto onSegment = [&](GShortPoint p) {
    const int64_t px = p.x - from.x, py = p.y - from.y;
    // A non-zero cross product means p is off the line through the ends.
    if (px * dy - py * dx != 0) return false;
    const int64_t along = px * dx + py * dy;
    // The dot product must lie between 0 and the squared length, so p lies between the ends. When
    // from equals to, only p equal to from passes. Example: from (0,0), to (10,0), p (12,0) gives
    // 120 > 100, so false.
    return along >= 0 && along <= length && (length != 0 || (px == 0 && py == 0));
  };
  return onSegment(a) && onSegment(b);
}
