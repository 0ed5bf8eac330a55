/*
 * Implements the PostScript generator shell: construction, copying and assignment, persistence of
 * its stored output settings, and command receivers that hand each command to the part owning its
 * concern. Most receivers run the part's step and then return Answer(), which takes and clears the
 * status the parts latched in the output. Each constructor binds the sent memory to this object's
 * own sent-state record, so no two generators share what was sent. Assignment, the state rebuild
 * and the Base services reset the writer, the sent record or the download bookkeeping, so the
 * parts restart from a known state.
 */
#include "pdl/postscript/GPostScript.h"

#include "model/GColorAttributes.h"
#include "model/GEnumAttribute.h"
#include "model/GRangeAttribute.h"
#include "model/GStringAttribute.h"
#include "model/MStoredMembers.h"
#include "pdl/GDownloadRecord.h"
#include "rw/RWBinaryFile.h"
#include "rw/RWVirtualStream.h"

// ---- Construction ----

GPostScript::GPostScript() { AttachSentState(); }

GPostScript::GPostScript(const int32_t* id) : GPdlGenerator(id) { AttachSentState(); }

GPostScript::GPostScript(const RWCString& name, GState* defaultState, GConfiguration* configuration,
                         const int32_t* id, int32_t addOnListId, int32_t addOnKind, int32_t addOnMode)
    : GPdlGenerator(name, defaultState, configuration, id, addOnListId, addOnKind, addOnMode) {
  AttachSentState();
}

// Called from every constructor: sentState_ is a member, so its address differs for each object
// and the binding cannot be copied.
void GPostScript::AttachSentState() { sent_.Attach(&sentState_); }

// The parts, document_ and page_ are not in the list, so they are built fresh from their member
// initializers and bound to this object's own fields. They are not copied from the other
// generator.
GPostScript::GPostScript(const GPostScript& other)
    : GPdlGenerator(other),
      reservedSetting_(other.reservedSetting_),
      sinkStatus_(other.sinkStatus_),
      sinkEnabled_(other.sinkEnabled_),
      xResolution_(other.xResolution_),
      yResolution_(other.yResolution_),
      colourMode_(other.colourMode_),
      currentX_(other.currentX_),
      currentY_(other.currentY_) {
  // Of the document state, only this font option is carried over; the other fields keep their
  // defaults.
  document_.fontOption571 = other.document_.fontOption571;
  // The copy's own record and writer: nothing of what the other sent.
  AttachSentState();
}

GPostScript& GPostScript::operator=(const GPostScript& other) {
  // When the other does not differ, nothing is assigned at all, not even the base. The writer is
  // not renewed either.
  if (&other == this || !other.DiffersFrom(this)) return *this;
  GPdlGenerator::operator=(other);
  // sinkStatus_ is not taken here, unlike in the copy constructor. document_ and page_ keep this
  // object's values.
  reservedSetting_ = other.reservedSetting_;
  sinkEnabled_ = other.sinkEnabled_;
  xResolution_ = other.xResolution_;
  yResolution_ = other.yResolution_;
  colourMode_ = other.colourMode_;
  currentX_ = other.currentX_;
  currentY_ = other.currentY_;
  // The download state the base dropped took the mappings defined with it.
  drawing_.ForgetGlyphMappingsDefined();
  // A fresh writer: nothing of the other's job carries over, nor of what
  // this one's writer wrote (its frame, its page device).
  output_.NewWriter();
  return *this;
}

GPostScript::~GPostScript() = default;

QV_PERSISTENT_KIND_DEFINE(GPostScript, GPdlGenerator, GPostScriptClassId)

int GPostScript::Matches(const MPersistentObject* other) const {
  // Identity answers 1 before any field is compared. A class-id mismatch answers 0 before the cast
  // is tried.
  if (other == this) return 1;
  if (other == nullptr || other->ClassId() != ClassId()) return 0;
  auto* generator = dynamic_cast<const GPostScript*>(other);
  // Resolution, sink status and sink enabled take no part in the match. So two generators at 600
  // and 300 dpi still match when the other fields agree.
  return generator != nullptr && GPdlGenerator::Matches(other) && reservedSetting_ == generator->reservedSetting_ &&
         colourMode_ == generator->colourMode_ && currentX_ == generator->currentX_ &&
         currentY_ == generator->currentY_;
}

int16_t GPostScript::ApplyTo(GPeripheral* target) {
  // A null target answers 0 and nothing is applied.
  return target != nullptr ? target->UsePostScriptGenerator(this) : 0;
}

// The output block.
template <typename Archive>
void GPostScript::Members(Archive& archive) {
  MStored::RestoreScope<Archive> scope(this);
  // When writing, the block carries the current fields. When reading, OutputBlockMembers
  // overwrites it and TakeOutput copies it back. If OutputBlockMembers fails, the fields stay as
  // they were.
  OutputBlock block = Output();
  if (!OutputBlockMembers(archive, ClassVersion(), block)) return;
  if constexpr (Archive::kReading) TakeOutput(block);
}

QV_PERIPHERAL_MEMBERS_DEFINE(GPostScript, GPdlGenerator)

GPdlGenerator::OutputBlock GPostScript::Output() const {
  // Aggregate order must follow OutputBlock's field order, the same order TakeOutput reads back.
  return {reservedSetting_, sinkStatus_, sinkEnabled_, xResolution_, yResolution_, colourMode_};
}

void GPostScript::TakeOutput(const OutputBlock& block) {
  reservedSetting_ = block.setting;
  sinkStatus_ = block.sinkStatus;
  sinkEnabled_ = block.sinkEnabled;
  xResolution_ = block.xResolution;
  yResolution_ = block.yResolution;
  colourMode_ = block.colour;
}

// ---- Passing commands ----

GCountedPtr GPostScript::Send(GCommand* command) { return SendThroughChildren(command); }

// The base rebuilds first. Then the sent record is cleared, so no attribute is assumed to be on
// the printer. Then the job's writer and application-data state are reset.
void GPostScript::RebuildCurrentState() {
  GPdlGenerator::RebuildCurrentState();
  sent_.Clear();
  job_.RebuildCurrentState();
}

// ---- The base's services granted to the parts ----

void GPostScript::Base::ForgetDownloads() {
  // The font counter restarts at 0 together with the dropped download state, so font numbering
  // begins again.
  owner_.DropDownloadState();
  owner_.fontCounter_ = 0;
}

// Leaving a document always clears inDocument_. The path depth, clip path and use-stamp counter
// are reset only when the job was aborted.
void GPostScript::Base::LeaveDocument(bool aborted) {
  owner_.inDocument_ = 0;
  if (!aborted) return;
  owner_.pathDepth_ = 0;
  owner_.clipPath_ = 0;
  owner_.useStampCounter_ = 0;
}

// ---- Job and page ----

int16_t GPostScript::DocumentStart(GDocumentStart* command) { job_.DocumentStart(command); return Answer(); }
int16_t GPostScript::DocumentEnd(GDocumentEnd* command) { job_.DocumentEnd(command); return Answer(); }
int16_t GPostScript::JobAbort(GJobAbort* command) { job_.JobAbort(command); return Answer(); }
int16_t GPostScript::PassThrough(GPassThroughCommand* command) { job_.PassThrough(command); return Answer(); }
int16_t GPostScript::DownloadHeader(GDownloadHeaderCommand* command) { job_.DownloadHeader(command); return Answer(); }
int16_t GPostScript::SetValue(GValueAttribute* value) { job_.SetValue(value); return Answer(); }
// Page commands go to pageWriter_; page_ is only the page state that the parts share.
int16_t GPostScript::PageStart(GPageStart* command) { pageWriter_.PageStart(command); return Answer(); }
int16_t GPostScript::PageEnd(GPageEnd* command) { pageWriter_.PageEnd(command); return Answer(); }

// ---- Paths ----

int16_t GPostScript::DrawArc(GGraphic* graphic) { paths_.DrawArc(graphic); return Answer(); }
int16_t GPostScript::DrawChord(GGraphic* graphic) { paths_.DrawChord(graphic); return Answer(); }
int16_t GPostScript::DrawPie(GGraphic* graphic) { paths_.DrawPie(graphic); return Answer(); }
int16_t GPostScript::DrawEllipse(GGraphic* graphic) { paths_.DrawEllipse(graphic); return Answer(); }
int16_t GPostScript::DrawRectangle(GGraphic* graphic) { paths_.DrawRectangle(graphic); return Answer(); }
int16_t GPostScript::DrawRoundRectangle(GGraphic* graphic) { paths_.DrawRoundRectangle(graphic); return Answer(); }
int16_t GPostScript::DrawPolygon(GGraphic* graphic) { paths_.DrawPolygon(graphic); return Answer(); }
int16_t GPostScript::DrawPolyline(GGraphic* graphic) { paths_.DrawPolyline(graphic); return Answer(); }
int16_t GPostScript::DrawPolylineTo(GGraphic* graphic) { paths_.DrawPolylineTo(graphic); return Answer(); }
int16_t GPostScript::DrawPolyBezier(GGraphic* graphic) { paths_.DrawPolyBezier(graphic); return Answer(); }
int16_t GPostScript::DrawPolyBezierTo(GGraphic* graphic) { paths_.DrawPolyBezierTo(graphic); return Answer(); }
int16_t GPostScript::DrawPath(GGraphic* graphic) { paths_.DrawPath(graphic); return Answer(); }
int16_t GPostScript::BeginScanLines(GGraphic* graphic) { paths_.BeginScanLines(graphic); return Answer(); }
int16_t GPostScript::ScanLines(GGraphic* graphic) { paths_.ScanLines(graphic); return Answer(); }
int16_t GPostScript::EndScanLines(GGraphic* graphic) { paths_.EndScanLines(graphic); return Answer(); }
int16_t GPostScript::ClipToPath(GClipToPath* clip) { paths_.ClipToPath(clip); return Answer(); }
int16_t GPostScript::SetTransform(GTransformAttribute* transform) { paths_.SetTransform(transform); return Answer(); }

// ---- Drawing state ----

int16_t GPostScript::SetBrush(GBrush* brush) { drawing_.SetBrush(brush); return Answer(); }
int16_t GPostScript::SetNoBrush(GNoBrush* brush) { drawing_.SetNoBrush(brush); return Answer(); }
int16_t GPostScript::SetBrushColor(GColorPaint* paint) { drawing_.SetBrushColor(paint); return Answer(); }
int16_t GPostScript::SetBrushPattern(GPaint* pattern) { drawing_.SetBrushPattern(pattern); return Answer(); }
int16_t GPostScript::SetPen(GPen* pen) { drawing_.SetPen(pen); return Answer(); }
int16_t GPostScript::SetNoPen(GNoPen* pen) { drawing_.SetNoPen(pen); return Answer(); }
int16_t GPostScript::SetDashedPen(GDashedPen* pen) { drawing_.SetDashedPen(pen); return Answer(); }
int16_t GPostScript::SetPenColor(GColorPaint* paint) { drawing_.SetPenColor(paint); return Answer(); }
int16_t GPostScript::SetPenPattern(GPaint* pattern) { drawing_.SetPenPattern(pattern); return Answer(); }
int16_t GPostScript::SetLineCap(GCap* cap) { drawing_.SetLineCap(cap); return Answer(); }
int16_t GPostScript::SetLineJoin(GJoint* joint) { drawing_.SetLineJoin(joint); return Answer(); }
int16_t GPostScript::SetMiterJoin(GMiterJoint* joint) { drawing_.SetMiterJoin(joint); return Answer(); }
int16_t GPostScript::SetFillMode(GFillMode* fillMode) { drawing_.SetFillMode(fillMode); return Answer(); }
int16_t GPostScript::ClipToPage(GClipToPage* clip) { drawing_.ClipToPage(clip); return Answer(); }
int16_t GPostScript::ClipToRectangles(GClipToRectangle* clip) { drawing_.ClipToRectangles(clip); return Answer(); }
int16_t GPostScript::ClipToRectangle(GClipToSingleRectangle* clip) { drawing_.ClipToRectangle(clip); return Answer(); }
int16_t GPostScript::SetRasterOperation(GRasterOperation* operation) {
  drawing_.SetRasterOperation(operation);
  return Answer();
}
// These answer the mark-clearing result directly, not Answer(), so a status latched earlier stays
// for the next command that answers.
int16_t GPostScript::SetColorMap(GColorMap* colorMap) { return output_.ClearChangedMark(colorMap); }
int16_t GPostScript::SetHalftone(GHalftone* halftone) { return output_.ClearChangedMark(halftone); }
int16_t GPostScript::SetString(GStringAttribute* text) { return output_.ClearChangedMark(text); }
int16_t GPostScript::SetEnum(GEnumAttribute* enumeration) { return output_.ClearChangedMark(enumeration); }
int16_t GPostScript::SetRange(GRangeAttribute* range) { return output_.ClearChangedMark(range); }

// ---- Images ----

int16_t GPostScript::DrawRaster(GGraphic* graphic) { raster_.DrawRaster(graphic); return Answer(); }

// ---- Text and fonts ----

int16_t GPostScript::DrawText(GGraphic* graphic) { text_.DrawText(graphic); return Answer(); }
int32_t GPostScript::QueryFontHandling(GFontFace* face) { return text_.QueryFontHandling(face); }
int32_t GPostScript::QueryTextHandling(const GFontMetrics* metrics, int32_t kind, int32_t selector,
                                       const char** outText, int32_t, int32_t,
                                       GDeviceFontDescription** outDescription) {
  // The italic and weight arguments are not passed on to the text part.
  return text_.QueryTextHandling(metrics, kind, selector, outText, outDescription);
}
int16_t GPostScript::DownloadFace(GDownloadFace* command) { fonts_.DownloadFace(command); return Answer(); }
void GPostScript::RemoveFromPrinter(const GDownloadRecord& record) {
  // The font number comes from the record's name, and the kind decides which sub-fonts are deleted
  // with it.
  fonts_.DeleteDownloadedFont(GPostScriptFonts::FontNumberOf(record.GetName()), record.GetKind());
}

// Factory for the class registry: a default generator (reserved setting 1, 600 by 600 dpi, gray)
// on the heap.
RWCollectable* GPostScriptCreate() { return new GPostScript; }
