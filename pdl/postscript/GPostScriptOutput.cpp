/*
 * Carries the PostScript generator's bytes from its writer to the output channel, and switches the
 * stream between driver drawing and the application's own data. Write hands each buffer to
 * GOutputSink::Deliver with the generator's stored enabled flag and status and this object's
 * progress mark. Each operation then takes and clears that status. EnsureStreamStarted changes
 * mode through SwitchStreamMode, and on a page's first driver drawing it writes the pending device
 * transform. Both read the frame's medium and resolution at each call, so they follow the current
 * page.
 */
#include "pdl/postscript/GPostScriptOutput.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "model/GAttribute.h"
#include "model/GMedia.h"
#include "model/GCountedPtr.h"

namespace {

// A number for the scale and translate operands: integers plain, others
// with up to six decimals.
std::string PsNumber(double value) {
  char text[48];
  // Whole numbers print without decimals; others keep six and lose trailing zeros, so 72.0/600
  // prints "0.120000" and returns "0.12".
  if (value == std::floor(value) && std::fabs(value) < 1e9) {
    std::snprintf(text, sizeof text, "%.0f", value);
  } else {
    std::snprintf(text, sizeof text, "%.6f", value);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    return s;
  }
  return text;
}

}  // namespace

GPostScriptOutput::GPostScriptOutput(const GPostScriptOutputHost& host, const GPostScriptOutputFrame& frame,
                                     uint16_t& sinkStatus, int32_t& sinkEnabled)
    : host_(host),
      frame_(frame),
      sinkStatus_(sinkStatus),
      sinkEnabled_(sinkEnabled),
      writer_(std::make_unique<PSLIB>(*this)) {}

GPostScriptOutput::~GPostScriptOutput() = default;

void GPostScriptOutput::NewWriter() { writer_ = std::make_unique<PSLIB>(*this); }

int16_t GPostScriptOutput::Write(const uint8_t* data, uint32_t length) {
  return static_cast<int16_t>(GOutputSink::Deliver(host_.OutputChannel(), host_.ProgressFlag(),
                                                   {sinkEnabled_, sinkStatus_, progressMark_}, data, length));
}

int16_t GPostScriptOutput::TakeWriteStatus() {
  const uint16_t status = sinkStatus_;
  // Cleared so the next operation answers only its own failures.
  sinkStatus_ = 0;
  return static_cast<int16_t>(status);
}

int16_t GPostScriptOutput::ClearChangedMark(GAttribute* attribute) {
  if (attribute != nullptr) attribute->changed = 0;
  return TakeWriteStatus();
}

// ---- Stream modes ----

void GPostScriptOutput::EndStream() {
  streamMode_ = 0;
  applicationDataFirst_ = 0;
}

void GPostScriptOutput::EnsureStreamStarted(int32_t mode) {
  if (mode != streamMode_) SwitchStreamMode(mode);
  // Runs once per page: PageStart sets the pending flag and this clears it.
  if (mode == 1 && deviceTransformPending_ != 0 && host_.InPage()) {
    deviceTransformPending_ = 0;
    PSLIBDraw& draw = writer_->Draw();
    draw.WriteDeviceTransform();
    // Page coordinates count from the imageable origin, as the page
    // filters and the other generators take them.
    const GMedia* media = dynamic_cast<const GMedia*>(frame_.pageMedia.Pointee());
    const GShortPoint origin = media != nullptr ? *media->GetImageableOrigin() : GShortPoint{};
    if (origin.x != 0 || origin.y != 0) {
      draw.WriteInteger(origin.x);
      draw.WriteInteger(origin.y);
      draw.WriteOperator("AE", true);
    }
  }
}

void GPostScriptOutput::SwitchStreamMode(int32_t mode) {
  PSLIB& w = *writer_;
  const GMedia* media = dynamic_cast<const GMedia*>(frame_.pageMedia.Pointee());
  const double originX = media != nullptr ? media->GetImageableOrigin()->x : 0;
  const double originY = media != nullptr ? media->GetImageableOrigin()->y : 0;
  const double pageHeight = media != nullptr ? media->GetSize()->y : 0;
  // A resolution of 0 counts as 600 dpi.
  const double xDpi = frame_.xResolution != 0 ? frame_.xResolution : 600;
  const double yDpi = frame_.yResolution != 0 ? frame_.yResolution : 600;
  // At 600 dpi, leaving application data writes the scale "0.12 -0.12 AC" and then a translate;
  // entering it writes the reverse translate, then the scale "8.333333 -8.333333 AC", so the two
  // undo each other.
  if (mode == 1 && streamMode_ == 2) {
    if (frame_.applicationMode != 0) w.BeginProcSet(PSLIB::kStandardProcSet);
    if (frame_.wrapApplicationData != 0) {
      w.WriteText("grestore\r");
    } else if (frame_.applicationMode != 2 && applicationDataFirst_ != 0) {
      w.WriteText(PsNumber(72.0 / xDpi) + " " + PsNumber(-72.0 / yDpi) + " AC\r\n");
      w.WriteText(PsNumber(originX) + " " + PsNumber(originY - pageHeight) + " AE\r\n");
    }
  } else if (mode == 2 && streamMode_ == 0) {
    // Application data before any driver drawing sets the mark that later switches test; EndStream
    // clears it.
    applicationDataFirst_ = 1;
  } else if (mode == 2 && streamMode_ == 1) {
    if (frame_.wrapApplicationData != 0) w.WriteText("gsave\rY\r\n");
    if (frame_.applicationMode != 2 && applicationDataFirst_ != 0) {
      w.WriteText(PsNumber(-originX) + " " + PsNumber(pageHeight - originY) + " AE\r\n");
      w.WriteText(PsNumber(xDpi / 72.0) + " " + PsNumber(-yDpi / 72.0) + " AC\r\n");
    }
    if (frame_.applicationMode != 0) w.EndProcSet(PSLIB::kStandardProcSet);
  }
  // Recorded even when the change writes nothing.
  streamMode_ = mode;
}
