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

void GPostScript::AttachSentState() {
  sentState_.downloads = &base_;
  sent_.Attach(&sentState_);
}

GPostScript::GPostScript(const GPostScript& other)
    : GPdlGenerator(other),
      reservedSetting_(other.reservedSetting_),
      sinkStatus_(other.sinkStatus_),
      sinkEnabled_(other.sinkEnabled_),
      xResolution_(other.xResolution_),
      yResolution_(other.yResolution_),
      colourMode_(other.colourMode_) {
  document_.fontOption571 = other.document_.fontOption571;
  document_.ditherMatrix = other.document_.ditherMatrix;
  // The copy's own record; of the other's only the current point.
  sentState_.currentX = other.sentState_.currentX;
  sentState_.currentY = other.sentState_.currentY;
  AttachSentState();
}

GPostScript& GPostScript::operator=(const GPostScript& other) {
  if (&other == this || !other.DiffersFrom(this)) return *this;
  GPdlGenerator::operator=(other);
  reservedSetting_ = other.reservedSetting_;
  sinkEnabled_ = other.sinkEnabled_;
  xResolution_ = other.xResolution_;
  yResolution_ = other.yResolution_;
  colourMode_ = other.colourMode_;
  sentState_.currentX = other.sentState_.currentX;
  sentState_.currentY = other.sentState_.currentY;
  document_.ditherMatrix = other.document_.ditherMatrix;
  // A fresh writer: nothing of the other's job carries over, nor of what
  // this one's writer wrote.
  sentState_.pageDevice = GPostScriptSentState::PageDevice();
  sentState_.ForgetJob();
  // The download state the base dropped took the mappings defined with it.
  sentState_.glyphMappings.Clear();
  output_.NewWriter();
  return *this;
}

GPostScript::~GPostScript() = default;

QV_PERSISTENT_KIND_DEFINE(GPostScript, GPdlGenerator, GPostScriptClassId)

int GPostScript::Matches(const MPersistentObject* other) const {
  if (other == this) return 1;
  if (other == nullptr || other->ClassId() != ClassId()) return 0;
  auto* generator = dynamic_cast<const GPostScript*>(other);
  return generator != nullptr && GPdlGenerator::Matches(other) && reservedSetting_ == generator->reservedSetting_ &&
         colourMode_ == generator->colourMode_ && sentState_.currentX == generator->sentState_.currentX &&
         sentState_.currentY == generator->sentState_.currentY;
}

int16_t GPostScript::ApplyTo(GPeripheral* target) {
  return target != nullptr ? target->UsePostScriptGenerator(this) : 0;
}

// The output block.
template <typename Archive>
void GPostScript::Members(Archive& archive) {
  MStored::RestoreScope<Archive> scope(this);
  OutputBlock block = Output();
  if (!OutputBlockMembers(archive, ClassVersion(), block)) return;
  if constexpr (Archive::kReading) TakeOutput(block);
}

QV_PERIPHERAL_MEMBERS_DEFINE(GPostScript, GPdlGenerator)

GPdlGenerator::OutputBlock GPostScript::Output() const {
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

void GPostScript::RebuildCurrentState() {
  GPdlGenerator::RebuildCurrentState();
  job_.RebuildCurrentState();
}

// ---- The base's services granted to the parts ----

void GPostScript::Base::ForgetDownloads() {
  owner_.DropDownloadState();
  owner_.fontCounter_ = 0;
}

void GPostScript::Base::LeaveDocument(bool aborted) {
  owner_.inDocument_ = 0;
  if (!aborted) return;
  owner_.pathDepth_ = 0;
  owner_.clipPath_ = 0;
  owner_.useStampCounter_ = 0;
}

// ---- Job and page ----

int16_t GPostScript::DocumentStart(GDocumentStart* command) { return job_.DocumentStart(command); }
int16_t GPostScript::DocumentEnd(GDocumentEnd* command) { return job_.DocumentEnd(command); }
int16_t GPostScript::JobAbort(GJobAbort* command) { return job_.JobAbort(command); }
int16_t GPostScript::PassThrough(GPassThroughCommand* command) { return job_.PassThrough(command); }
int16_t GPostScript::DownloadHeader(GDownloadHeaderCommand* command) { return job_.DownloadHeader(command); }
int16_t GPostScript::SetValue(GValueAttribute* value) { return job_.SetValue(value); }
int16_t GPostScript::PageStart(GPageStart* command) { return pageWriter_.PageStart(command); }
int16_t GPostScript::PageEnd(GPageEnd* command) { return pageWriter_.PageEnd(command); }

// ---- Output ----

void GPostScript::EnsureStreamStarted(int32_t mode) { output_.EnsureStreamStarted(mode); }

// ---- Paths ----

int16_t GPostScript::DrawArc(GGraphic* graphic) { return paths_.DrawArc(graphic); }
int16_t GPostScript::DrawChord(GGraphic* graphic) { return paths_.DrawChord(graphic); }
int16_t GPostScript::DrawPie(GGraphic* graphic) { return paths_.DrawPie(graphic); }
int16_t GPostScript::DrawEllipse(GGraphic* graphic) { return paths_.DrawEllipse(graphic); }
int16_t GPostScript::DrawRectangle(GGraphic* graphic) { return paths_.DrawRectangle(graphic); }
int16_t GPostScript::DrawRoundRectangle(GGraphic* graphic) { return paths_.DrawRoundRectangle(graphic); }
int16_t GPostScript::DrawPolygon(GGraphic* graphic) { return paths_.DrawPolygon(graphic); }
int16_t GPostScript::DrawPolyline(GGraphic* graphic) { return paths_.DrawPolyline(graphic); }
int16_t GPostScript::DrawPolylineTo(GGraphic* graphic) { return paths_.DrawPolylineTo(graphic); }
int16_t GPostScript::DrawPolyBezier(GGraphic* graphic) { return paths_.DrawPolyBezier(graphic); }
int16_t GPostScript::DrawPolyBezierTo(GGraphic* graphic) { return paths_.DrawPolyBezierTo(graphic); }
int16_t GPostScript::DrawPath(GGraphic* graphic) { return paths_.DrawPath(graphic); }
int16_t GPostScript::BeginScanLines(GGraphic* graphic) { return paths_.BeginScanLines(graphic); }
int16_t GPostScript::ScanLines(GGraphic* graphic) { return paths_.ScanLines(graphic); }
int16_t GPostScript::EndScanLines(GGraphic* graphic) { return paths_.EndScanLines(graphic); }
int16_t GPostScript::ClipToPath(GClipToPath* clip) { return paths_.ClipToPath(clip); }
int16_t GPostScript::SetTransform(GTransformAttribute* transform) { return paths_.SetTransform(transform); }

// ---- Drawing state ----

int16_t GPostScript::SetBrush(GBrush* brush) { return drawing_.SetBrush(brush); }
int16_t GPostScript::SetNoBrush(GNoBrush* brush) { return drawing_.SetNoBrush(brush); }
int16_t GPostScript::SetBrushColor(GColorPaint* paint) { return drawing_.SetBrushColor(paint); }
int16_t GPostScript::SetBrushPattern(GPaint* pattern) { return drawing_.SetBrushPattern(pattern); }
int16_t GPostScript::SetPen(GPen* pen) { return drawing_.SetPen(pen); }
int16_t GPostScript::SetNoPen(GNoPen* pen) { return drawing_.SetNoPen(pen); }
int16_t GPostScript::SetDashedPen(GDashedPen* pen) { return drawing_.SetDashedPen(pen); }
int16_t GPostScript::SetPenColor(GColorPaint* paint) { return drawing_.SetPenColor(paint); }
int16_t GPostScript::SetPenPattern(GPaint* pattern) { return drawing_.SetPenPattern(pattern); }
int16_t GPostScript::SetLineCap(GCap* cap) { return drawing_.SetLineCap(cap); }
int16_t GPostScript::SetLineJoin(GJoint* joint) { return drawing_.SetLineJoin(joint); }
int16_t GPostScript::SetMiterJoin(GMiterJoint* joint) { return drawing_.SetMiterJoin(joint); }
int16_t GPostScript::SetFillMode(GFillMode* fillMode) { return drawing_.SetFillMode(fillMode); }
int16_t GPostScript::ClipToPage(GClipToPage* clip) { return drawing_.ClipToPage(clip); }
int16_t GPostScript::ClipToRectangles(GClipToRectangle* clip) { return drawing_.ClipToRectangles(clip); }
int16_t GPostScript::ClipToRectangle(GClipToSingleRectangle* clip) { return drawing_.ClipToRectangle(clip); }
int16_t GPostScript::SetRasterOperation(GRasterOperation* operation) { return drawing_.SetRasterOperation(operation); }
uint8_t GPostScript::GrayOf(uint8_t red, uint8_t green, uint8_t blue) const {
  return drawing_.GrayOf(red, green, blue);
}
int16_t GPostScript::SetColorMap(GColorMap* colorMap) { return output_.ClearChangedMark(colorMap); }
int16_t GPostScript::SetHalftone(GHalftone* halftone) { return output_.ClearChangedMark(halftone); }
int16_t GPostScript::SetString(GStringAttribute* text) { return output_.ClearChangedMark(text); }
int16_t GPostScript::SetEnum(GEnumAttribute* enumeration) { return output_.ClearChangedMark(enumeration); }
int16_t GPostScript::SetRange(GRangeAttribute* range) { return output_.ClearChangedMark(range); }

// ---- Images ----

int16_t GPostScript::DrawRaster(GGraphic* graphic) { return raster_.DrawRaster(graphic); }
void GPostScript::DrawImage(const GBitmap& bitmap, GRect source, GRect destination, bool pattern,
                            int32_t transparent, int32_t) {
  raster_.DrawImage(bitmap, source, destination, pattern, transparent);
}
int32_t GPostScript::DefinePattern(GPaint* pattern, int32_t kind) { return raster_.DefinePattern(pattern, kind); }
int32_t GPostScript::DefinePatternBitmap(const GBitmap& bitmap, int32_t transparent, int32_t deviceScaling,
                                         int32_t kind) {
  return raster_.DefinePatternBitmap(bitmap, transparent, deviceScaling, kind);
}

// ---- Text and fonts ----

int16_t GPostScript::DrawText(GGraphic* graphic) { return text_.DrawText(graphic); }
int32_t GPostScript::QueryFontHandling(GFontFace* face) { return text_.QueryFontHandling(face); }
int32_t GPostScript::QueryTextHandling(const GFontMetrics* metrics, int32_t kind, int32_t selector,
                                       const char** outText, int32_t, int32_t,
                                       GDeviceFontDescription** outDescription) {
  return text_.QueryTextHandling(metrics, kind, selector, outText, outDescription);
}
int16_t GPostScript::DownloadFace(GDownloadFace* command) { return fonts_.DownloadFace(command); }
void GPostScript::RemoveFromPrinter(const GDownloadRecord& record) {
  fonts_.DeleteDownloadedFont(GPostScriptFonts::FontNumberOf(record.GetName()), record.GetKind());
}

RWCollectable* GPostScriptCreate() { return new GPostScript; }
