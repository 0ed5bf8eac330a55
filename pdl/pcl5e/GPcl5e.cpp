/*
 * Implements the PCL 5e generator shell: construction, copying and assignment, matching, the
 * stored body, the capability read, and handing each command to the part that owns it. Every
 * constructor first attaches the sent-state record to the sent memory, then reads capabilities, so
 * the mode's raster-operation flag always follows the flags held. Copying and restoring take over
 * only plain values and the output latch, so each generator keeps its own stream and parts.
 * Commands run through Answer, which calls a part's operation and then takes the latched output
 * status. Shapes run through Shape, which adds the raster-operation pen and brush gate when no
 * path or clip path is under way.
 */
#include "pdl/pcl5e/GPcl5e.h"

#include "model/GCapabilities.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/MStoredMembers.h"
#include "pdl/pcl5e/GPcl5eMode.h"
#include "rw/RWBinaryFile.h"
#include "rw/RWVirtualStream.h"

namespace {

using namespace GFeatureIds;

}  // namespace

// ---- Construction ----

GPcl5e::GPcl5e() {
  // The record is attached before anything can write to it. ReadCapabilities then sets the mode's
  // raster-operation flag, from the configuration's set or from the default flags of 0.
  AttachSentState();
  ReadCapabilities();
}

GPcl5e::GPcl5e(const int32_t* id) : GPdlGenerator(id) {
  AttachSentState();
  ReadCapabilities();
}

GPcl5e::GPcl5e(const RWCString& name, GState* defaultState, GConfiguration* configuration, const int32_t* id,
               int32_t addOnListId, int32_t addOnKind, int32_t addOnMode)
    : GPdlGenerator(name, defaultState, configuration, id, addOnListId, addOnKind, addOnMode) {
  AttachSentState();
  // Only this constructor renews the mode's pattern table before the capability read; the others
  // leave the table as the drawing state made it.
  drawing_.Mode().RenewPatternTable();
  ReadCapabilities();
}

void GPcl5e::AttachSentState() { sent_.Attach(&sentState_); }

void GPcl5e::CopyValues(const GPcl5e& other) {
  // Only the latched status and ok flag are copied, not the output, so the copy's stream stays its
  // own.
  output_.SetLatch(other.output_.Status(), other.output_.Ok());
  xResolution_ = other.xResolution_;
  yResolution_ = other.yResolution_;
  colourMode_ = other.colourMode_;
  colourTreatmentMode_ = other.colourTreatmentMode_;
  // The sent memory is assigned before the mode takes the other's sent values.
  sent_ = other.sent_;
  // The copy takes what the other was sent, with its own drawing state
  // (GPcl5eMode::TakeSentFrom).
  drawing_.Mode().TakeSentFrom(other.drawing_.Mode());
  ditherMatrix_ = other.ditherMatrix_;
  // Of the page medium, only the copy count is taken.
  page_.copies = other.page_.copies;
}

GPcl5e::GPcl5e(const GPcl5e& other) : GPdlGenerator(other) {
  AttachSentState();
  CopyValues(other);
  // capabilities_ is never copied; it is re-read from this generator's configuration and keeps its
  // default 0 when there is no capability set.
  ReadCapabilities();
}

GPcl5e& GPcl5e::operator=(const GPcl5e& other) {
  // When the base reports no difference, nothing is copied and capabilities are not re-read.
  if (&other == this || !other.DiffersFrom(this)) return *this;
  GPdlGenerator::operator=(other);
  CopyValues(other);
  ReadCapabilities();
  return *this;
}

GPcl5e::~GPcl5e() = default;

QV_PERSISTENT_KIND_DEFINE(GPcl5e, GPdlGenerator, GPcl5eClassId)

int GPcl5e::Matches(const MPersistentObject* other) const {
  // The checks run cheapest first: the same object gives 1; null, another class id or a failed
  // cast gives 0; otherwise the base match and the colour modes must agree, along with the mode's
  // stored values.
  if (other == this) return 1;
  if (other == nullptr || other->ClassId() != ClassId()) return 0;
  auto* generator = dynamic_cast<const GPcl5e*>(other);
  if (generator == nullptr) return 0;
  return GPdlGenerator::Matches(other) && colourMode_ == generator->colourMode_ &&
         colourTreatmentMode_ == generator->colourTreatmentMode_ &&
         drawing_.Mode().StoresAsThe(generator->drawing_.Mode());
}

// A null target answers 0 without any call.
int16_t GPcl5e::ApplyTo(GPeripheral* target) { return target != nullptr ? target->UsePcl5eGenerator(this) : 0; }

GCountedPtr GPcl5e::Send(GCommand* command) { return SendThroughChildren(command); }

void GPcl5e::ResetJobMemories() {
  // The latch goes back to status 0 and output ok, the cursor to (0, 0), and the sent record to
  // what the printer holds at a document's start.
  output_.SetLatch(0, 1);
  // The sides counted stay until a job's start counts afresh.
  sent_.ClearButSides(0);
  drawing_.Mode().TakeCursor(0, 0);
  sentState_.Forget(GSentMemory::Point::kDocumentStart);
}

void GPcl5e::RebuildCurrentState() {
  GPdlGenerator::RebuildCurrentState();
  // The job memories are reset after the base rebuild, and the memory overhead after both.
  ResetJobMemories();
  budget_.SetOverheadKB(GMemoryBudget::kDefaultOverheadKB);
}

// ---- Stored body ----

// The output block and, after it, the colour treatment mode.
template <typename Archive>
void GPcl5e::Members(Archive& archive) {
  // The block is built from the current values, so a write stores them. A read overwrites the
  // block, and its values are taken only when OutputBlockMembers succeeds; on failure the
  // generator keeps its current values.
  MStored::RestoreScope<Archive> scope(this);
  OutputBlock block = Output();
  int32_t treatment = colourTreatmentMode_;
  if (!OutputBlockMembers(archive, ClassVersion(), block, &treatment)) return;
  if constexpr (Archive::kReading) {
    TakeOutput(block);
    colourTreatmentMode_ = treatment;
    // A restored generator starts its output afresh.
    output_.Restart();
    drawing_.Mode().RenewPatternTable();
    ReadCapabilities();
  }
}

QV_PERIPHERAL_MEMBERS_DEFINE(GPcl5e, GPdlGenerator)

GPdlGenerator::OutputBlock GPcl5e::Output() const {
  // The field order must stay as the stored body lists it: pattern id, status, ok flag, x and y
  // resolution, colour mode.
  return {drawing_.Mode().PatternId(), output_.Status(), output_.Ok(), xResolution_, yResolution_, colourMode_};
}

void GPcl5e::TakeOutput(const OutputBlock& block) {
  drawing_.Mode().RestorePatternId(block.setting);
  output_.SetLatch(block.sinkStatus, block.sinkEnabled);
  xResolution_ = block.xResolution;
  yResolution_ = block.yResolution;
  colourMode_ = block.colour;
}

void GPcl5e::ReadCapabilities() {
  GConfiguration* configuration = GetConfiguration();
  // If the configuration, the group or the capability set is missing, or the set is not a
  // GCapabilities, capabilities_ keeps its earlier flags.
  MPersistentObject* group = configuration != nullptr ? configuration->FindById(kPrinterCapabilityGroup) : nullptr;
  auto* set = group != nullptr ? dynamic_cast<GCapabilities*>(group->FindById(kGeneratorCapabilities)) : nullptr;
  if (set != nullptr) {
    uint32_t flags = 0;
    // Only bits 0 to 11 are read, and the result replaces every earlier flag. For example, a set
    // holding bits 0 and 3 gives flags 9.
    for (uint32_t bit : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u}) {
      if (set->Has(bit)) flags |= 1u << bit;
    }
    capabilities_ = flags;
  }
  // This runs even without a set, so the mode always matches the flags held.
  drawing_.Mode().SetTakesRasterOperations((capabilities_ & kCapRasterOperations) != 0);
}

// ---- The base's services granted to the parts ----

void GPcl5e::Base::LeaveDocument(bool aborted) {
  // The in-document flag is cleared on every leave; the font and use-stamp counters are reset only
  // when the document was aborted.
  owner_.inDocument_ = 0;
  if (!aborted) return;
  owner_.fontCounter_ = 0;
  owner_.useStampCounter_ = 0;
}

// ---- Job and page ----

int16_t GPcl5e::DocumentStart(GDocumentStart* command) { return Answer(job_, &GPcl5eJob::DocumentStart, command); }
int16_t GPcl5e::DocumentEnd(GDocumentEnd* command) { return Answer(job_, &GPcl5eJob::DocumentEnd, command); }
int16_t GPcl5e::DocumentBreak(GCommand* command) { return Answer(job_, &GPcl5eJob::DocumentBreak, command); }
int16_t GPcl5e::JobAbort(GJobAbort* command) { return Answer(job_, &GPcl5eJob::JobAbort, command); }
int16_t GPcl5e::PassThrough(GPassThroughCommand* command) { return Answer(job_, &GPcl5eJob::PassThrough, command); }
int16_t GPcl5e::PageStart(GPageStart* command) { return Answer(pageWriter_, &GPcl5ePage::PageStart, command); }
int16_t GPcl5e::PageEnd(GPageEnd* command) { return Answer(pageWriter_, &GPcl5ePage::PageEnd, command); }

// ---- Graphics state ----

int16_t GPcl5e::SetBrush(GBrush* brush) { return Answer(drawing_, &GPcl5eDrawingState::SetBrush, brush); }
int16_t GPcl5e::SetNoBrush(GNoBrush* brush) { return Answer(drawing_, &GPcl5eDrawingState::SetNoBrush, brush); }
int16_t GPcl5e::SetPen(GPen* pen) { return Answer(drawing_.Line(), &GPcl5eLineCell::SetPen, pen); }
int16_t GPcl5e::SetNoPen(GNoPen* pen) { return Answer(drawing_.Line(), &GPcl5eLineCell::SetNoPen, pen); }
int16_t GPcl5e::SetDashedPen(GDashedPen* pen) { return Answer(drawing_.Line(), &GPcl5eLineCell::SetDashedPen, pen); }
int16_t GPcl5e::SetLineCap(GCap* cap) { return Answer(drawing_.Line(), &GPcl5eLineCell::SetLineCap, cap); }
int16_t GPcl5e::SetLineJoin(GJoint* joint) { return Answer(drawing_.Line(), &GPcl5eLineCell::SetLineJoin, joint); }
int16_t GPcl5e::SetMiterJoin(GMiterJoint* joint) { return Answer(drawing_.Line(), &GPcl5eLineCell::SetMiterJoin, joint); }
int16_t GPcl5e::SetFillMode(GFillMode* fillMode) { return Answer(drawing_, &GPcl5eDrawingState::SetFillMode, fillMode); }
int16_t GPcl5e::ClipToPage(GClipToPage* clip) { return Answer(drawing_.Clip(), &GPcl5eClipCell::ClipToPage, clip); }
int16_t GPcl5e::ClipToPath(GClipToPath* clip) { return Answer(drawing_.Clip(), &GPcl5eClipCell::ClipToPath, clip); }
int16_t GPcl5e::ClipToRectangles(GClipToRectangle* clip) {
  return Answer(drawing_.Clip(), &GPcl5eClipCell::ClipToRectangles, clip);
}
int16_t GPcl5e::ClipToRectangle(GClipToSingleRectangle* clip) {
  return Answer(drawing_.Clip(), &GPcl5eClipCell::ClipToRectangle, clip);
}
int16_t GPcl5e::SetRasterOperation(GRasterOperation* operation) {
  return Answer(drawing_.Operation(), &GPcl5eOperationCell::SetRasterOperation, operation);
}
int16_t GPcl5e::SetPenPattern(GPaint* paint) { return Answer(drawing_, &GPcl5eDrawingState::SetPenPattern, paint); }
int16_t GPcl5e::SetBrushPattern(GPaint* paint) { return Answer(drawing_, &GPcl5eDrawingState::SetBrushPattern, paint); }
int16_t GPcl5e::SetPenColor(GColorPaint* paint) { return Answer(drawing_, &GPcl5eDrawingState::SetPenColor, paint); }
int16_t GPcl5e::SetBrushColor(GColorPaint* paint) { return Answer(drawing_, &GPcl5eDrawingState::SetBrushColor, paint); }

// ---- Drawing ----

int16_t GPcl5e::DrawArc(GGraphic* graphic) { return Shape(paths_, &GPcl5ePaths::DrawArc, graphic); }
int16_t GPcl5e::DrawChord(GGraphic* graphic) { return Shape(paths_, &GPcl5ePaths::DrawChord, graphic); }
int16_t GPcl5e::DrawEllipse(GGraphic* graphic) { return Shape(paths_, &GPcl5ePaths::DrawEllipse, graphic); }
int16_t GPcl5e::DrawPath(GGraphic* graphic) {
  // The tile cover gets the paths operation to run, so it can lay a pattern tile the printer
  // cannot lay itself.
  return Shape(tileCover_, &GPcl5eTileCover::Draw, graphic, &GPcl5ePaths::DrawPath);
}
int16_t GPcl5e::DrawPie(GGraphic* graphic) { return Shape(paths_, &GPcl5ePaths::DrawPie, graphic); }
int16_t GPcl5e::DrawPolyBezier(GGraphic* graphic) {
  return Shape(tileCover_, &GPcl5eTileCover::Draw, graphic, &GPcl5ePaths::DrawPolyBezier);
}
// The "To" forms use Answer and not Shape, so they skip the raster-operation gate.
int16_t GPcl5e::DrawPolyBezierTo(GGraphic* graphic) { return Answer(paths_, &GPcl5ePaths::DrawPolyBezierTo, graphic); }
int16_t GPcl5e::DrawPolyline(GGraphic* graphic) { return Shape(paths_, &GPcl5ePaths::DrawPolyline, graphic); }
int16_t GPcl5e::DrawPolylineTo(GGraphic* graphic) { return Answer(paths_, &GPcl5ePaths::DrawPolylineTo, graphic); }
int16_t GPcl5e::DrawPolygon(GGraphic* graphic) {
  return Shape(tileCover_, &GPcl5eTileCover::Draw, graphic, &GPcl5ePaths::DrawPolygon);
}
int16_t GPcl5e::DrawRectangle(GGraphic* graphic) {
  return Shape(tileCover_, &GPcl5eTileCover::Draw, graphic, &GPcl5ePaths::DrawRectangle);
}
int16_t GPcl5e::DrawRoundRectangle(GGraphic* graphic) {
  return Shape(paths_, &GPcl5ePaths::DrawRoundRectangle, graphic);
}
int16_t GPcl5e::BeginScanLines(GGraphic* graphic) { return Answer(paths_, &GPcl5ePaths::BeginScanLines, graphic); }
int16_t GPcl5e::ScanLines(GGraphic* graphic) { return Answer(paths_, &GPcl5ePaths::ScanLines, graphic); }
int16_t GPcl5e::EndScanLines(GGraphic* graphic) { return Answer(paths_, &GPcl5ePaths::EndScanLines, graphic); }
int16_t GPcl5e::SetTransform(GTransformAttribute* transform) {
  return Answer(paths_, &GPcl5ePaths::SetTransform, transform);
}

// ---- Text and fonts ----

int16_t GPcl5e::DrawText(GGraphic* graphic) { return Answer(text_, &GPcl5eText::DrawText, graphic); }
// The query functions return the text part's value directly and take no output status.
int32_t GPcl5e::QueryFontHandling(GFontFace* face) { return text_.QueryFontHandling(face); }
int32_t GPcl5e::QueryTextHandling(const GFontMetrics* metrics, int32_t kind, int32_t selector, const char** outText,
                                  int32_t italic, int32_t weight, GDeviceFontDescription** outDescription) {
  return text_.QueryTextHandling(metrics, kind, selector, outText, italic, weight, outDescription);
}
int32_t GPcl5e::CheckEscapeText(const RWCString& text) { return GPcl5eText::CheckEscapeText(text); }
// Called in the middle of other operations (a font released to make room):
// the write status stays latched for the operation that runs (taking it
// here would lose a failure that operation met before).
int16_t GPcl5e::RemoveDownloadedFont(const RWCString& fontName) {
  fonts_.RemoveDownloadedFont(fontName);
  return static_cast<int16_t>(output_.Status());
}

// ---- Images ----

int16_t GPcl5e::DrawRaster(GGraphic* graphic) { return Answer(raster_, &GPcl5eRaster::DrawRaster, graphic); }

// Heap-allocates a default-constructed generator, returned as its collectable base.
RWCollectable* GPcl5eCreate() { return new GPcl5e; }
