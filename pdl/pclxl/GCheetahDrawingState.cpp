/*
 * Sends the PCL XL drawing settings: each receiver takes a graphics-state object, clears its
 * changed flag, maps its value onto an XL enumeration and calls a sender. Each sender compares the
 * value with the sent record and writes the operator only when the printer does not already hold
 * it, then stores the value sent. Dash lengths, dash phase, whether the pen is dashed, and the pen
 * and brush tiles are kept on the state beside the record. Because the record is updated as each
 * operator goes out, every write must pass through these senders or reset the matching record
 * field.
 */
#include "pdl/pclxl/GCheetahDrawingState.h"

#include <algorithm>

#include "graphics/GBrush.h"
#include "graphics/GCap.h"
#include "graphics/GClip.h"
#include "graphics/GFillMode.h"
#include "graphics/GPaint.h"
#include "graphics/GPen.h"
#include "model/GColorAttributes.h"
#include "model/GConfiguration.h"
#include "pdl/pclxl/GCheetahContext.h"
#include "pdl/pclxl/GCheetahOutput.h"
#include "pdl/GDashPattern.h"
#include "pdl/pclxl/XLOperators.h"

namespace {

// VendorUnique extensions of the colour map and the halftone.
constexpr uint32_t kVUColorMap = 0x71761001;
constexpr uint32_t kVUHalftone = 0x71761002;
constexpr uint8_t kDrawOpVendorUnique = 0x46;
constexpr uint8_t kDrawAttrVUExtension = 0x91;
constexpr uint8_t kDrawAttrVUAttr1 = 0x93;

// Writes a drawing setting only when the printer does not hold its value
// (held, -1 where unknown), and remembers the value sent.
template <typename Held, typename Value>
void SendChanged(XLStream* stream, Held& held, Value value, void (*write)(XLStream*, Value)) {
  // The record is updated only after the write, so the held value always names what the stream
  // last carried for this setting.
  if (held == value) return;
  write(stream, value);
  held = value;
}

// VendorUnique with the extension and VUAttr1 only.
void VendorByte(XLStream* s, uint32_t extension, uint8_t value) {
  // Attribute values precede their attribute id and the operator comes last, as the XL stream
  // requires.
  XLWriteUInt32(s, extension);
  XLWriteAttributeId(s, kDrawAttrVUExtension);
  XLWriteUByte(s, value);
  XLWriteAttributeId(s, kDrawAttrVUAttr1);
  XLWriteOperator(s, kDrawOpVendorUnique);
}

}  // namespace

// ---- Operators ----

void GCheetahDrawingState::SendPenWidth(uint16_t width) {
  SendChanged(context_.output.S(), sent_.drawing.penWidth, width, XLSetPenWidth);
}

void GCheetahDrawingState::SendSolidLine() {
  // The solid line is a flag, not a value, so SetDashedPen clears it after sending dashes and the
  // next solid request writes again.
  if (sent_.drawing.solidLine) return;
  XLSetLineDashSolid(context_.output.S());
  sent_.drawing.solidLine = true;
}

void GCheetahDrawingState::SendLineCap(uint8_t cap) {
  SendChanged(context_.output.S(), sent_.drawing.lineCap, cap, XLSetLineCap);
}

void GCheetahDrawingState::SendLineJoin(uint8_t join) {
  SendChanged(context_.output.S(), sent_.drawing.lineJoin, join, XLSetLineJoin);
}

void GCheetahDrawingState::SendMiterLimit(uint16_t length) {
  SendChanged(context_.output.S(), sent_.drawing.miterLength, length, XLSetMiterLimit);
}

void GCheetahDrawingState::SendFillMode(uint8_t mode) {
  SendChanged(context_.output.S(), sent_.drawing.fillMode, mode, XLSetFillMode);
}

void GCheetahDrawingState::SendClipMode(uint8_t mode) {
  SendChanged(context_.output.S(), sent_.drawing.clipMode, mode, XLSetClipMode);
}

uint8_t GCheetahDrawingState::ClipModeAndRegion(int32_t rule, int32_t region) {
  // The rule numbering is swapped onto XL's clip mode: rule 0 sends mode 1 and rule 1 sends mode
  // 0, while any other rule leaves the mode held. Region 1 maps to 1 and every other region to 0.
  if (rule == 0) SendClipMode(1);
  else if (rule == 1) SendClipMode(0);
  return region == 1 ? 1 : 0;
}

void GCheetahDrawingState::SendClipRectangle(const GRect& box, uint8_t region) {
  GCheetahSentState::Drawing& drawn = sent_.drawing;
  const int16_t corners[4] = {box.left, box.top, box.right, box.bottom};
  // Skipped only when the held clip is a rectangle with the same region and all four corners
  // equal; after a page clip or a path clip (kUnknown) it is always resent.
  if (drawn.clip == Clip::kRectangle && drawn.clipRegion == region && std::equal(corners, corners + 4, drawn.clipBox))
    return;
  XLSetClipRectangleS16(context_.output.S(), box.left, box.top, box.right, box.bottom, region);
  drawn.clip = Clip::kRectangle;
  std::copy(corners, corners + 4, drawn.clipBox);
  drawn.clipRegion = region;
}

// ---- Receivers ----

void GCheetahDrawingState::SetBrush(GBrush* brush) {
  if (brush != nullptr) {
    // The flag is cleared even when the brush has no paint.
    brush->changed = 0;
    if (GPaint* paint = brush->GetPaint()) context_.output.Relatch(paint->ApplyAsBrush(&context_.base.Painter()));
  }
}

void GCheetahDrawingState::SetLineCap(GCap* cap) {
  if (cap != nullptr) {
    cap->changed = 0;
    // Cap codes map 0 to 1, 1 to 2 and 2 to 0; any other code sends nothing.
    switch (cap->GetCap()) {
      case 0: SendLineCap(1); break;
      case 1: SendLineCap(2); break;
      case 2: SendLineCap(0); break;
      default: break;
    }
  }
}

void GCheetahDrawingState::ClipToPage(GClipToPage* clip) {
  // The flag is cleared whether or not the page clip has to be written.
  if (clip != nullptr) clip->changed = 0;
  if (sent_.drawing.clip != Clip::kPage) {
    XLSetClipToPage(context_.output.S());
    sent_.drawing.clip = Clip::kPage;
  }
}

void GCheetahDrawingState::ClipToRectangles(GClipToRectangle* clip) {
  if (clip == nullptr) return;
  clip->changed = 0;
  // The clip mode goes out before the clip it governs.
  const uint8_t region = ClipModeAndRegion(clip->GetClipRule(), clip->GetClipRegion());
  const uint32_t count = clip->GetCount();
  // One rectangle passes through SendClipRectangle and can be skipped when held. Several are built
  // as a path and replace the clip; the record cannot compare a path, so the clip becomes kUnknown
  // and the next rectangle clip is resent. A count of 0 sends only the clip mode.
  if (count == 1) {
    GRect r;
    clip->GetRectangle(0, r);
    SendClipRectangle(r, region);
  } else if (count > 1) {
    XLStream* s = context_.output.S();
    XLNewPath(s);
    for (uint32_t i = 0; i < count; ++i) {
      GRect r;
      clip->GetRectangle(i, r);
      XLRectanglePathS16(s, r.left, r.top, r.right, r.bottom);
    }
    XLSetClipReplace(s, region);
    sent_.drawing.clip = Clip::kUnknown;
  }
}

void GCheetahDrawingState::ClipToRectangle(GClipToSingleRectangle* clip) {
  if (clip == nullptr) return;
  clip->changed = 0;
  const uint8_t region = ClipModeAndRegion(clip->GetClipRule(), clip->GetClipRegion());
  SendClipRectangle(clip->GetRectangle(), region);
}

void GCheetahDrawingState::SetColorMap(GColorMap* colorMap) {
  if (colorMap != nullptr) {
    colorMap->changed = 0;
    // The device value is narrowed to one byte, so only its low 8 bits are sent.
    VendorByte(context_.output.S(), kVUColorMap,
               static_cast<uint8_t>(colorMap->GetDeviceValue(GCountedPtr(context_.base.Configuration()))));
  }
}

void GCheetahDrawingState::SetHalftone(GHalftone* halftone) {
  if (halftone != nullptr) {
    halftone->changed = 0;
    VendorByte(context_.output.S(), kVUHalftone,
               static_cast<uint8_t>(halftone->GetDeviceValue(GCountedPtr(context_.base.Configuration()))));
  }
}

void GCheetahDrawingState::SetDashedPen(GDashedPen* pen) {
  if (pen == nullptr) return;
  pen->changed = 0;
  const GDashPattern pattern(pen);
  // The offset is an unsigned 16-bit attribute: a phase past it (a long
  // pattern run from a negative offset) is brought within it by starting
  // the lengths at a later dash.
  int32_t phase = 0;
  std::vector<uint16_t> dashes;
  for (int32_t length : pattern.LengthsWithPhaseAtMost(0xFFFF, &phase)) dashes.push_back(static_cast<uint16_t>(length));
  // Whether the pen is dashed follows the pattern's solidity, not the number of lengths.
  dashedPen_ = !pattern.Solid();
  dashLengths_.assign(dashes.begin(), dashes.end());
  dashPhase_ = phase;
  if (dashedPen_) {
    XLSetLineDashOffset(context_.output.S(), dashes.data(), static_cast<uint32_t>(dashes.size()),
                        static_cast<uint16_t>(phase));
    // The dash operator changed the printer's line, so the solid flag is cleared and a later
    // SendSolidLine writes again.
    sent_.drawing.solidLine = false;
  } else {
    SendSolidLine();
  }
  // The width is narrowed to 16 bits, and the paint is applied only after the dash and the width.
  SendPenWidth(static_cast<uint16_t>(pen->GetWidth()));
  if (GPaint* paint = pen->GetPaint()) context_.output.Relatch(paint->ApplyAsPen(&context_.base.Painter()));
}

void GCheetahDrawingState::SetFillMode(GFillMode* fillMode) {
  if (fillMode != nullptr) {
    fillMode->changed = 0;
    // Fill mode 0 sends 1 and mode 1 sends 0; any other mode sends nothing.
    if (fillMode->GetMode() == 0) SendFillMode(1);
    else if (fillMode->GetMode() == 1) SendFillMode(0);
  }
}

void GCheetahDrawingState::SetLineJoin(GJoint* joint) {
  if (joint != nullptr) {
    joint->changed = 0;
    const int32_t join = joint->GetJoin();
    // Joins 0 to 3 pass through unchanged; any other join is dropped.
    if (join >= 0 && join <= 3) SendLineJoin(static_cast<uint8_t>(join));
  }
}

void GCheetahDrawingState::SetMiterJoin(GMiterJoint* joint) {
  if (joint != nullptr) {
    joint->changed = 0;
    const float limit = joint->GetMiterLimit();
    // Truncated into the 16-bit range; a negative or unreadable limit is 0.
    const uint16_t length = !(limit > 0) ? 0 : limit >= 65535.0f ? 65535 : static_cast<uint16_t>(limit);
    SendMiterLimit(length);
    // A miter joint sends join 0 after its limit, whatever join was held.
    SendLineJoin(0);
  }
}

void GCheetahDrawingState::SetNoBrush(GNoBrush* brush) {
  if (brush != nullptr) brush->changed = 0;
  // The brush source is marked as none and its tile dropped before the null source goes out.
  sent_.brushSource = GCheetahSentState::kSourceNone;
  brushTile_.reset();
  SendSource(false, Source::Null());
}

void GCheetahDrawingState::SetNoPen(GNoPen* pen) {
  if (pen != nullptr) pen->changed = 0;
  sent_.penSource = GCheetahSentState::kSourceNone;
  penTile_.reset();
  SendSource(true, Source::Null());
}

void GCheetahDrawingState::SetPen(GPen* pen) {
  if (pen == nullptr) return;
  pen->changed = 0;
  // A plain pen ends any dash: the dashed flag falls and a solid line is sent unless already held.
  dashedPen_ = false;
  SendSolidLine();
  SendPenWidth(static_cast<uint16_t>(pen->GetWidth()));
  if (GPaint* paint = pen->GetPaint()) context_.output.Relatch(paint->ApplyAsPen(&context_.base.Painter()));
}

void GCheetahDrawingState::SetRasterOperation(GRasterOperation* operation) {
  if (operation == nullptr) return;
  operation->changed = 0;
  GCheetahSentState& sent = sent_;
  XLStream* s = context_.output.S();
  const uint16_t code = operation->GetCode();
  // Kind 0 is a plain ROP: the code's low byte is sent and extended mode is off, with the
  // transparencies left as held. The ROP is written on every call, not only on a change.
  if (operation->GetKind() == 0) {
    sent.rasterOperation = static_cast<uint8_t>(code);
    sent.extendedOperation = false;
    XLSetROP(s, sent.rasterOperation);
  } else if (operation->GetKind() == 1) {
    // Kind 1 takes transparency from the code's top four bits, 0xA giving 1 and any other value 0,
    // for pattern and source alike, and the ROP from its low byte. Example: 0xA0F0 sends
    // transparency 1 and ROP 0xF0. Any other kind sends nothing.
    sent.extendedOperation = true;
    sent.transparency = (code >> 12) == 0xA ? 1 : 0;
    XLSetPatternTxMode(s, static_cast<uint8_t>(sent.transparency));
    XLSetSourceTxMode(s, static_cast<uint8_t>(sent.transparency));
    sent.rasterOperation = static_cast<uint8_t>(code & 0xFF);
    XLSetROP(s, sent.rasterOperation);
  }
}

GCheetahDrawingState::FontChanges GCheetahDrawingState::SelectFont(const FontSelection& s) {
  // Compares the requested selection with the held one group by group, then stores it whole. Each
  // call's changes are therefore relative to the previous call, and the caller must send what
  // changed, since the record already claims it.
  FontSelection& t = sent_.font;
  FontChanges changes;
  changes.bold = s.bold != t.bold;
  changes.transform =
      s.shearX != t.shearX || s.shearY != t.shearY || s.scaleX != t.scaleX || s.scaleY != t.scaleY || s.angle != t.angle;
  changes.subMode = s.subMode != t.subMode;
  changes.writingMode = s.writingMode != t.writingMode;
  // Name, size and symbol set together decide whether a new font must be selected; a difference in
  // any one of them sets the flag.
  changes.font = !(s.name == t.name && s.size == t.size && s.symbolSet == t.symbolSet);
  t = s;
  return changes;
}
