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
  fonts_.NewDownloadState();
}

void GCheetah::AttachSentState() { sent_.Attach(&sentState_); }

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
  page_.media = GCountedPtr();
  // A copy sends tray and media type again, on the same side of the job.
  sent_ = GSentMemory();
  sent_.duplex = other.sent_.duplex;
  sent_.sides = other.sent_.sides;
}

GCheetah::GCheetah(const GCheetah& other) : GPdlGenerator(other) {
  AttachSentState();
  CopyValues(other);
  output_.NewStream();
  fonts_.NewDownloadState();
}

GCheetah& GCheetah::operator=(const GCheetah& other) {
  if (&other == this || !other.DiffersFrom(this)) return *this;
  GPdlGenerator::operator=(other);
  output_.NewStream();
  fonts_.NewDownloadState();
  CopyValues(other);
  if (OwnsOutputChannel()) DropOutputChannel();
  return *this;
}

GCheetah::~GCheetah() = default;

QV_PERSISTENT_KIND_DEFINE(GCheetah, GPdlGenerator, GCheetahClassId)

int GCheetah::Matches(const MPersistentObject* other) const {
  if (other == this) return 1;
  if (other == nullptr || other->ClassId() != ClassId()) return 0;
  auto* generator = dynamic_cast<const GCheetah*>(other);
  return generator != nullptr && GPdlGenerator::Matches(other) && reservedSetting_ == generator->reservedSetting_ &&
         colourOutput_ == generator->colourOutput_ && currentX_ == generator->currentX_ &&
         currentY_ == generator->currentY_;
}

int16_t GCheetah::ApplyTo(GPeripheral* target) {
  return target != nullptr ? target->UsePclXlGenerator(this) : 0;
}

// The output block.
template <typename Archive>
void GCheetah::Members(Archive& archive) {
  MStored::RestoreScope<Archive> scope(this);
  OutputBlock block = Output();
  if (!OutputBlockMembers(archive, ClassVersion(), block)) return;
  if constexpr (Archive::kReading) {
    output_.NewStream();
    fonts_.NewDownloadState();
    TakeOutput(block);
  }
}

QV_PERIPHERAL_MEMBERS_DEFINE(GCheetah, GPdlGenerator)

GPdlGenerator::OutputBlock GCheetah::Output() const {
  return {reservedSetting_, writeStatus_, writeEnabled_, xResolution_, yResolution_, colourOutput_};
}

void GCheetah::TakeOutput(const OutputBlock& block) {
  reservedSetting_ = block.setting;
  writeStatus_ = block.sinkStatus;
  writeEnabled_ = block.sinkEnabled;
  xResolution_ = block.xResolution;
  yResolution_ = block.yResolution;
  colourOutput_ = block.colour;
  ownColourOutput_ = block.colour;
}

// ---- Passing commands ----

GCountedPtr GCheetah::Send(GCommand* command) { return SendThroughChildren(command); }

void GCheetah::RebuildCurrentState() {
  GPdlGenerator::RebuildCurrentState();
  fonts_.NewDownloadState();
  sent_.sides = -1;
  sent_.duplex = -1;
}

// ---- The base's services granted to the parts ----

void GCheetah::Base::LeaveDocument(bool aborted) {
  owner_.inDocument_ = 0;
  if (!aborted) return;
  owner_.secondJob_ = 0;
  owner_.fontCounter_ = 0;
  owner_.useStampCounter_ = 0;
}

// ---- Job and page ----

int16_t GCheetah::DocumentStart(GDocumentStart* command) { return job_.DocumentStart(command); }
int16_t GCheetah::DocumentEnd(GDocumentEnd* command) { return job_.DocumentEnd(command); }
int16_t GCheetah::DocumentBreak(GCommand* command) { return job_.DocumentBreak(command); }
int16_t GCheetah::JobAbort(GJobAbort* command) { return job_.JobAbort(command); }
int16_t GCheetah::PassThrough(GPassThroughCommand* command) { return job_.PassThrough(command); }
int16_t GCheetah::PageStart(GPageStart* command) { return pageWriter_.PageStart(command); }
int16_t GCheetah::PageEnd(GPageEnd* command) { return pageWriter_.PageEnd(command); }
int16_t GCheetah::SetValue(GValueAttribute* value) { return output_.ClearChangedMark(value); }
int16_t GCheetah::SetString(GStringAttribute* text) { return output_.ClearChangedMark(text); }
int16_t GCheetah::SetEnum(GEnumAttribute* enumeration) { return output_.ClearChangedMark(enumeration); }
int16_t GCheetah::SetRange(GRangeAttribute* range) { return output_.ClearChangedMark(range); }

// ---- Stream header and protocol ----

void GCheetah::EnsureStreamStarted(int32_t flag) { output_.EnsureStreamStarted(flag); }
void GCheetah::GetProtocolVersion(uint16_t* protocolClass, uint16_t* revision) {
  output_.GetProtocolVersion(protocolClass, revision);
}
bool GCheetah::SupportsProtocol(uint16_t protocolClass, uint16_t revision) {
  return output_.SupportsProtocol(protocolClass, revision);
}

// ---- Paths ----

int16_t GCheetah::DrawArc(GGraphic* graphic) { return paths_.DrawArc(graphic); }
int16_t GCheetah::DrawChord(GGraphic* graphic) { return paths_.DrawChord(graphic); }
int16_t GCheetah::DrawEllipse(GGraphic* graphic) { return paths_.DrawEllipse(graphic); }
int16_t GCheetah::EndScanLines(GGraphic* graphic) { return paths_.EndScanLines(graphic); }
int16_t GCheetah::DrawPath(GGraphic* graphic) { return paths_.DrawPath(graphic); }
int16_t GCheetah::DrawPie(GGraphic* graphic) { return paths_.DrawPie(graphic); }
int16_t GCheetah::DrawPolyBezier(GGraphic* graphic) { return paths_.DrawPolyBezier(graphic); }
int16_t GCheetah::DrawPolyBezierTo(GGraphic* graphic) { return paths_.DrawPolyBezierTo(graphic); }
int16_t GCheetah::DrawPolyline(GGraphic* graphic) { return paths_.DrawPolyline(graphic); }
int16_t GCheetah::DrawPolylineTo(GGraphic* graphic) { return paths_.DrawPolylineTo(graphic); }
int16_t GCheetah::DrawPolygon(GGraphic* graphic) { return paths_.DrawPolygon(graphic); }
int16_t GCheetah::DrawRectangle(GGraphic* graphic) { return paths_.DrawRectangle(graphic); }
int16_t GCheetah::DrawRoundRectangle(GGraphic* graphic) { return paths_.DrawRoundRectangle(graphic); }
int16_t GCheetah::ScanLines(GGraphic* graphic) { return paths_.ScanLines(graphic); }
int16_t GCheetah::BeginScanLines(GGraphic* graphic) { return paths_.BeginScanLines(graphic); }
int16_t GCheetah::ClipToPath(GClipToPath* clip) { return paths_.ClipToPath(clip); }
int16_t GCheetah::SetTransform(GTransformAttribute* transform) { return paths_.SetTransform(transform); }

// ---- Drawing state ----

int16_t GCheetah::SetPen(GPen* pen) { return drawing_.SetPen(pen); }
int16_t GCheetah::SetDashedPen(GDashedPen* pen) { return drawing_.SetDashedPen(pen); }
int16_t GCheetah::SetNoPen(GNoPen* pen) { return drawing_.SetNoPen(pen); }
int16_t GCheetah::SetBrush(GBrush* brush) { return drawing_.SetBrush(brush); }
int16_t GCheetah::SetNoBrush(GNoBrush* brush) { return drawing_.SetNoBrush(brush); }
int16_t GCheetah::SetLineCap(GCap* cap) { return drawing_.SetLineCap(cap); }
int16_t GCheetah::SetLineJoin(GJoint* joint) { return drawing_.SetLineJoin(joint); }
int16_t GCheetah::SetMiterJoin(GMiterJoint* joint) { return drawing_.SetMiterJoin(joint); }
int16_t GCheetah::SetFillMode(GFillMode* fillMode) { return drawing_.SetFillMode(fillMode); }
int16_t GCheetah::ClipToPage(GClipToPage* clip) { return drawing_.ClipToPage(clip); }
int16_t GCheetah::ClipToRectangles(GClipToRectangle* clip) { return drawing_.ClipToRectangles(clip); }
int16_t GCheetah::ClipToRectangle(GClipToSingleRectangle* clip) { return drawing_.ClipToRectangle(clip); }
int16_t GCheetah::SetColorMap(GColorMap* colorMap) { return drawing_.SetColorMap(colorMap); }
int16_t GCheetah::SetHalftone(GHalftone* halftone) { return drawing_.SetHalftone(halftone); }
int16_t GCheetah::SetRasterOperation(GRasterOperation* operation) { return drawing_.SetRasterOperation(operation); }
int16_t GCheetah::SetPenColor(GColorPaint* paint) { return drawing_.SetColorSource(paint, true); }
int16_t GCheetah::SetBrushColor(GColorPaint* paint) { return drawing_.SetColorSource(paint, false); }
int16_t GCheetah::SetPenPattern(GPaint* pattern) { return drawing_.SetPatternSource(pattern, true); }
int16_t GCheetah::SetBrushPattern(GPaint* pattern) { return drawing_.SetPatternSource(pattern, false); }
bool GCheetah::SendRGBPalette(const GPaletteTable* palette, uint32_t bitsPerPixel) {
  return drawing_.SendRGBPalette(palette, bitsPerPixel);
}
bool GCheetah::SendGrayPalette(const GPaletteTable* palette, uint32_t bitsPerPixel) {
  return drawing_.SendGrayPalette(palette, bitsPerPixel);
}
void GCheetah::SendPaletteBytes(bool rgb, const std::vector<uint8_t>& bytes) { drawing_.SendPaletteBytes(rgb, bytes); }

// ---- Images ----

int16_t GCheetah::DrawRaster(GGraphic* graphic) { return raster_.DrawRaster(graphic); }
bool GCheetah::DefinePattern(GPaint* paint, int16_t patternId) { return raster_.DefinePattern(paint, patternId); }
bool GCheetah::DrawImage(const GBitmap& bitmap, const GRect& sourceRect, const GRect& destination, int32_t pattern,
                         int16_t patternId) {
  return raster_.DrawImage(bitmap, sourceRect, destination, pattern, patternId);
}
bool GCheetah::IsPhotographic(const GBitmap& bitmap, const GRect& sourceRect) {
  return raster_.IsPhotographic(bitmap, sourceRect);
}

// ---- Text and fonts ----

int16_t GCheetah::DrawText(GGraphic* graphic) { return text_.DrawText(graphic); }
int16_t GCheetah::RemoveDownloadedFont(const RWCString& fontName) { return text_.RemoveDownloadedFont(fontName); }
int32_t GCheetah::QueryFontHandling(GFontFace* face) { return text_.QueryFontHandling(face); }
int32_t GCheetah::QueryTextHandling(const GFontMetrics* metrics, int32_t kind, int32_t selector, const char** outText,
                                    int32_t, int32_t, GDeviceFontDescription** outDescription) {
  return text_.QueryTextHandling(metrics, kind, selector, outText, outDescription);
}
int16_t GCheetah::LookupStyleCode(int16_t n) { return GCheetahText::LookupStyleCode(n); }
int32_t GCheetah::CheckEscapeText(const RWCString& text) { return text_.CheckEscapeText(text); }
void GCheetah::WriteFontHeaderData(const uint8_t* bytes, uint32_t length, bool pad) {
  fonts_.WriteFontHeaderData(bytes, length, pad);
}

RWCollectable* GCheetahCreate() { return new GCheetah; }
