/*
 * Turns each job, page, path, drawing, image and text command into work for one of the generator's
 * member parts, then answers with the status the output latched. Each constructor first attaches
 * the sent-state record to the sent memory and then starts a new output stream. Copying and
 * assignment carry over the stored settings but start a stream and font download state of their
 * own. Persistence goes through the shared output block: StoredOutput packs the fields that are
 * written, and TakeOutput unpacks them after a read, once a fresh stream has been started.
 */
#include "pdl/pclxl/cheetah.h"

#include "graphics/GDitherMatrix.h"
#include "model/GEnumAttribute.h"
#include "model/GMedia.h"
#include "model/GRangeAttribute.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "model/MStoredMembers.h"
#include "rw/RWBinaryFile.h"
#include "rw/RWVirtualStream.h"

// ---- Construction ----

GCheetah::GCheetah() {
  // The sent memory is bound to sentState_ before the stream is started, so anything that records
  // what was sent has a record to write to.
  AttachSentState();
  output_.NewStream();
}

GCheetah::GCheetah(const int32_t* id) : GPdlGenerator(id) {
  AttachSentState();
  output_.NewStream();
}

GCheetah::GCheetah(const RWCString& name, GState* defaultState, GConfiguration* configuration, const int32_t* id,
                   int32_t addOnListId, int32_t addOnKind, int32_t addOnMode)
    : GPdlGenerator(name, defaultState, configuration, id, addOnListId, addOnKind, addOnMode) {
  AttachSentState();
  output_.NewStream();
  // Only this constructor resets the font download state; the default and id constructors keep
  // what the member's initializer made.
  fonts_.NewDownloadState();
}

void GCheetah::AttachSentState() { sent_.Attach(&sentState_); }

// Copies the stored output settings, the current point and the own colour flag. The copy keeps the
// page's copies count but gets no medium of its own.
void GCheetah::CopyValues(const GCheetah& other) {
  reservedSetting_ = other.reservedSetting_;
  writeStatus_ = other.writeStatus_;
  writeEnabled_ = other.writeEnabled_;
  xResolution_ = other.xResolution_;
  yResolution_ = other.yResolution_;
  colourOutput_ = other.colourOutput_;
  currentX_ = other.currentX_;
  currentY_ = other.currentY_;
  ownColourOutput_ = other.ownColourOutput_;
  page_.copies = other.page_.copies;
  // An empty pointer, so the copy does not share the other generator's medium and picks one up on
  // its next page.
  page_.media = GCountedPtr();
  // A copy sends tray and media type again, on the same side of the job.
  sent_.Clear();
  // Taken after Clear, because Clear would otherwise wipe the side just taken.
  sent_.TakeSideFrom(other.sent_);
}

// The base is copied first, then the sent state is attached, so CopyValues can write into sent_.
// The new stream and download state then make sure the copy never writes into the other's stream.
GCheetah::GCheetah(const GCheetah& other) : GPdlGenerator(other) {
  AttachSentState();
  CopyValues(other);
  output_.NewStream();
  fonts_.NewDownloadState();
}

GCheetah& GCheetah::operator=(const GCheetah& other) {
  // Self-assignment, or another generator that does not differ from this one, returns at once and
  // keeps this generator's stream, fonts and channel untouched.
  if (&other == this || !other.DiffersFrom(this)) return *this;
  GPdlGenerator::operator=(other);
  output_.NewStream();
  fonts_.NewDownloadState();
  CopyValues(other);
  // Runs after the settings are copied, so an owned channel is dropped only once the new stream
  // has been started.
  if (OwnsOutputChannel()) DropOutputChannel();
  return *this;
}

GCheetah::~GCheetah() = default;

QV_PERSISTENT_KIND_DEFINE(GCheetah, GPdlGenerator, GCheetahClassId)

int GCheetah::Matches(const MPersistentObject* other) const {
  // Example: the same object gives 1; null or another class id gives 0. Otherwise the base match
  // must hold along with equal reserved setting, colour output and current point. Resolution and
  // write status are not compared.
  if (other == this) return 1;
  if (other == nullptr || other->ClassId() != ClassId()) return 0;
  auto* generator = dynamic_cast<const GCheetah*>(other);
  return generator != nullptr && GPdlGenerator::Matches(other) && reservedSetting_ == generator->reservedSetting_ &&
         colourOutput_ == generator->colourOutput_ && currentX_ == generator->currentX_ &&
         currentY_ == generator->currentY_;
}

int16_t GCheetah::ApplyTo(GPeripheral* target) {
  // A null target answers 0 without being asked.
  return target != nullptr ? target->UsePclXlGenerator(this) : 0;
}

// The output block.
template <typename Archive>
void GCheetah::Members(Archive& archive) {
  MStored::RestoreScope<Archive> scope(this);
  // Filled from the current fields before the pass. When writing, this is what goes out; when
  // reading, OutputBlockMembers overwrites it.
  OutputBlock block = StoredOutput();
  // A false result returns before anything is taken, so on a failed read the fields and the stream
  // stay as they were.
  if (!OutputBlockMembers(archive, ClassVersion(), block)) return;
  if constexpr (Archive::kReading) {
    // The stream and downloads are reset before the restored settings are taken, so nothing from
    // before the restore is written under them.
    output_.NewStream();
    fonts_.NewDownloadState();
    TakeOutput(block);
  }
}

QV_PERIPHERAL_MEMBERS_DEFINE(GCheetah, GPdlGenerator)

GPdlGenerator::OutputBlock GCheetah::StoredOutput() const {
  // The order must match the OutputBlock fields (setting, sinkStatus, sinkEnabled, xResolution,
  // yResolution, colour), since the block is built positionally.
  return {reservedSetting_, writeStatus_, writeEnabled_, xResolution_, yResolution_, colourOutput_};
}

void GCheetah::TakeOutput(const OutputBlock& block) {
  reservedSetting_ = block.setting;
  writeStatus_ = block.sinkStatus;
  writeEnabled_ = block.sinkEnabled;
  xResolution_ = block.xResolution;
  yResolution_ = block.yResolution;
  colourOutput_ = block.colour;
  // The own colour flag follows the restored colour flag; job_ holds ownColourOutput_ by
  // reference.
  ownColourOutput_ = block.colour;
}

// ---- Passing commands ----

GCountedPtr GCheetah::Send(GCommand* command) { return SendThroughChildren(command); }

void GCheetah::RebuildCurrentState() {
  // The base rebuilds first, then the font download state and the job's sent memory are forgotten,
  // so the next document sends them afresh.
  GPdlGenerator::RebuildCurrentState();
  fonts_.NewDownloadState();
  sent_.LeaveJob();
}

// ---- The base's services granted to the parts ----

void GCheetah::Base::LeaveDocument(bool aborted) {
  // Every document exit clears inDocument_. Only an aborted one also zeroes the second-job flag
  // and the font and stamp counters; a normal end keeps them for the next document.
  owner_.inDocument_ = 0;
  if (!aborted) return;
  owner_.secondJob_ = 0;
  owner_.fontCounter_ = 0;
  owner_.useStampCounter_ = 0;
}

// ---- Job and page ----

int16_t GCheetah::DocumentStart(GDocumentStart* command) { job_.DocumentStart(command); return Answer(); }
// As in every handler here, Answer runs after the part has finished, so the status returned is the
// one this command latched, and the latch is empty for the next command.
int16_t GCheetah::DocumentEnd(GDocumentEnd* command) { job_.DocumentEnd(command); return Answer(); }
int16_t GCheetah::DocumentBreak(GCommand* command) { job_.DocumentBreak(command); return Answer(); }
int16_t GCheetah::JobAbort(GJobAbort* command) { job_.JobAbort(command); return Answer(); }
int16_t GCheetah::PassThrough(GPassThroughCommand* command) { job_.PassThrough(command); return Answer(); }
int16_t GCheetah::PageStart(GPageStart* command) { pageWriter_.PageStart(command); return Answer(); }
int16_t GCheetah::PageEnd(GPageEnd* command) { pageWriter_.PageEnd(command); return Answer(); }
// These four return ClearChangedMark's result directly instead of Answer, so a status already
// latched is neither returned nor cleared here.
int16_t GCheetah::SetValue(GValueAttribute* value) { return output_.ClearChangedMark(value); }
int16_t GCheetah::SetString(GStringAttribute* text) { return output_.ClearChangedMark(text); }
int16_t GCheetah::SetEnum(GEnumAttribute* enumeration) { return output_.ClearChangedMark(enumeration); }
int16_t GCheetah::SetRange(GRangeAttribute* range) { return output_.ClearChangedMark(range); }

// ---- Paths ----

int16_t GCheetah::DrawArc(GGraphic* graphic) { paths_.DrawArc(graphic); return Answer(); }
// Each path handler only forwards to paths_. The shape's translation, and any clip or pattern it
// needs, happen there.
int16_t GCheetah::DrawChord(GGraphic* graphic) { paths_.DrawChord(graphic); return Answer(); }
int16_t GCheetah::DrawEllipse(GGraphic* graphic) { paths_.DrawEllipse(graphic); return Answer(); }
int16_t GCheetah::EndScanLines(GGraphic* graphic) { paths_.EndScanLines(graphic); return Answer(); }
int16_t GCheetah::DrawPath(GGraphic* graphic) { paths_.DrawPath(graphic); return Answer(); }
int16_t GCheetah::DrawPie(GGraphic* graphic) { paths_.DrawPie(graphic); return Answer(); }
int16_t GCheetah::DrawPolyBezier(GGraphic* graphic) { paths_.DrawPolyBezier(graphic); return Answer(); }
int16_t GCheetah::DrawPolyBezierTo(GGraphic* graphic) { paths_.DrawPolyBezierTo(graphic); return Answer(); }
int16_t GCheetah::DrawPolyline(GGraphic* graphic) { paths_.DrawPolyline(graphic); return Answer(); }
int16_t GCheetah::DrawPolylineTo(GGraphic* graphic) { paths_.DrawPolylineTo(graphic); return Answer(); }
int16_t GCheetah::DrawPolygon(GGraphic* graphic) { paths_.DrawPolygon(graphic); return Answer(); }
int16_t GCheetah::DrawRectangle(GGraphic* graphic) { paths_.DrawRectangle(graphic); return Answer(); }
int16_t GCheetah::DrawRoundRectangle(GGraphic* graphic) { paths_.DrawRoundRectangle(graphic); return Answer(); }
int16_t GCheetah::ScanLines(GGraphic* graphic) { paths_.ScanLines(graphic); return Answer(); }
int16_t GCheetah::BeginScanLines(GGraphic* graphic) { paths_.BeginScanLines(graphic); return Answer(); }
int16_t GCheetah::ClipToPath(GClipToPath* clip) { paths_.ClipToPath(clip); return Answer(); }
int16_t GCheetah::SetTransform(GTransformAttribute* transform) { paths_.SetTransform(transform); return Answer(); }

// ---- Drawing state ----

int16_t GCheetah::SetPen(GPen* pen) { drawing_.SetPen(pen); return Answer(); }
// Each drawing-state handler forwards to drawing_, which compares with what was last sent before
// writing anything.
int16_t GCheetah::SetDashedPen(GDashedPen* pen) { drawing_.SetDashedPen(pen); return Answer(); }
int16_t GCheetah::SetNoPen(GNoPen* pen) { drawing_.SetNoPen(pen); return Answer(); }
int16_t GCheetah::SetBrush(GBrush* brush) { drawing_.SetBrush(brush); return Answer(); }
int16_t GCheetah::SetNoBrush(GNoBrush* brush) { drawing_.SetNoBrush(brush); return Answer(); }
int16_t GCheetah::SetLineCap(GCap* cap) { drawing_.SetLineCap(cap); return Answer(); }
int16_t GCheetah::SetLineJoin(GJoint* joint) { drawing_.SetLineJoin(joint); return Answer(); }
int16_t GCheetah::SetMiterJoin(GMiterJoint* joint) { drawing_.SetMiterJoin(joint); return Answer(); }
int16_t GCheetah::SetFillMode(GFillMode* fillMode) { drawing_.SetFillMode(fillMode); return Answer(); }
int16_t GCheetah::ClipToPage(GClipToPage* clip) { drawing_.ClipToPage(clip); return Answer(); }
int16_t GCheetah::ClipToRectangles(GClipToRectangle* clip) { drawing_.ClipToRectangles(clip); return Answer(); }
int16_t GCheetah::ClipToRectangle(GClipToSingleRectangle* clip) { drawing_.ClipToRectangle(clip); return Answer(); }
int16_t GCheetah::SetColorMap(GColorMap* colorMap) { drawing_.SetColorMap(colorMap); return Answer(); }
int16_t GCheetah::SetHalftone(GHalftone* halftone) { drawing_.SetHalftone(halftone); return Answer(); }
int16_t GCheetah::SetRasterOperation(GRasterOperation* operation) {
  drawing_.SetRasterOperation(operation);
  return Answer();
}
// The flag selects the pen (true) or the brush (false); the pattern setters below use the same
// convention.
int16_t GCheetah::SetPenColor(GColorPaint* paint) { drawing_.SetColorSource(paint, true); return Answer(); }
int16_t GCheetah::SetBrushColor(GColorPaint* paint) { drawing_.SetColorSource(paint, false); return Answer(); }
int16_t GCheetah::SetPenPattern(GPaint* pattern) { drawing_.SetPatternSource(pattern, true); return Answer(); }
int16_t GCheetah::SetBrushPattern(GPaint* pattern) { drawing_.SetPatternSource(pattern, false); return Answer(); }

// ---- Images ----

int16_t GCheetah::DrawRaster(GGraphic* graphic) { raster_.DrawRaster(graphic); return Answer(); }

// ---- Text and fonts ----

int16_t GCheetah::DrawText(GGraphic* graphic) {
  // The text part chooses and downloads the font through fonts_ before writing the characters.
  text_.DrawText(graphic);
  return Answer();
}
// Called in the middle of other operations (a font released to make room):
// the write status stays latched for the operation that runs.
int16_t GCheetah::RemoveDownloadedFont(const RWCString& fontName) {
  text_.RemoveDownloadedFont(fontName);
  return static_cast<int16_t>(output_.WriteStatus());
}
int32_t GCheetah::QueryFontHandling(GFontFace* face) { return text_.QueryFontHandling(face); }
int32_t GCheetah::QueryTextHandling(const GFontMetrics* metrics, int32_t kind, int32_t selector, const char** outText,
                                    int32_t, int32_t, GDeviceFontDescription** outDescription) {
  // The italic and weight arguments are accepted but not passed to the text part.
  return text_.QueryTextHandling(metrics, kind, selector, outText, outDescription);
}
// A static lookup on GCheetahText, so it reads no state of this generator.
int16_t GCheetah::LookupStyleCode(int16_t n) { return GCheetahText::LookupStyleCode(n); }
int32_t GCheetah::CheckEscapeText(const RWCString& text) { return text_.CheckEscapeText(text); }

// A default-constructed generator, with the member initializers' defaults (600 by 600 dpi, no
// colour output).
RWCollectable* GCheetahCreate() { return new GCheetah; }
