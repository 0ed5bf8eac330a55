#include "pdl/pclxl/GCheetahOutput.h"

#include <cstdio>
#include <string>

#include "driver/GDriverInstance.h"
#include "model/GAttribute.h"
#include "model/GConfiguration.h"
#include "model/GDriverVersion.h"
#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "pdl/GJobSetUp.h"
#include "pdl/pclxl/XLOperators.h"

namespace {

namespace Q = GSettingQuery;

// The notice at the start of the header comment.
constexpr const char kHeaderNotice[] = " QV PCL XL generator";

}  // namespace

GCheetahOutput::GCheetahOutput(const GCheetahOutputHost& host, uint16_t& writeStatus, int32_t& writeEnabled)
    : host_(host), writeStatus_(writeStatus), writeEnabled_(writeEnabled) {}

// ---- Header and protocol ----

void GCheetahOutput::GetProtocolVersion(uint16_t* protocolClass, uint16_t* revision) {
  uint16_t c = 2;
  uint16_t r = 0;
  int32_t configuredClass = 0;
  int32_t configuredRevision = 0;
  GDriverInstance* instance = host_.DriverInstance();
  const bool basic = instance != nullptr && (instance->GetAppFlags() & 0x2000u) != 0;
  if (!basic && Q::NumberAt(host_.Configuration(), GFeatureIds::kXLProtocolClass, &configuredClass) &&
      Q::NumberAt(host_.Configuration(), GFeatureIds::kXLProtocolRevision, &configuredRevision)) {
    c = static_cast<uint16_t>(configuredClass);
    r = static_cast<uint16_t>(configuredRevision);
  }
  if (protocolClass != nullptr) *protocolClass = c;
  if (revision != nullptr) *revision = r;
}

bool GCheetahOutput::SupportsProtocol(uint16_t protocolClass, uint16_t revision) {
  uint16_t c = 0;
  uint16_t r = 0;
  GetProtocolVersion(&c, &r);
  return c > protocolClass || (c == protocolClass && r >= revision);
}

void GCheetahOutput::EnsureStreamStarted(int32_t flag) {
  uint16_t protocolClass = 2;
  uint16_t revision = 0;
  GetProtocolVersion(&protocolClass, &revision);
  std::string comment;
  if (flag == 0) {
    comment = kHeaderNotice;
    const GJobSetUp& job = host_.JobSetUp();
    if (job.hasModelNumber) {
      const std::string text(job.modelNumber.Data(), job.modelNumber.Length());
      const size_t semicolon = text.rfind(';');
      if (semicolon != std::string::npos) comment += " " + text.substr(semicolon);
    } else {
      int high = 0;
      int low = 0;
      GetDriverVersion(high, low);
      char version[64];
      std::snprintf(version, sizeof version, " Version %d.%d.%d.%d", (high >> 16) & 0xFFFF, high & 0xFFFF,
                    (low >> 16) & 0xFFFF, low & 0xFFFF);
      comment += version;
    }
  }
  // The header is one line: a control character from the job's text (a line
  // feed above all) would end it early and put text where the binary
  // stream begins.
  std::string line;
  for (char c : comment)
    if (static_cast<unsigned char>(c) >= 0x20) line += c;
  XLWriteStreamHeader(S(), protocolClass, revision, line.data(), static_cast<uint32_t>(line.size()));
}

// ---- Stream ----

void GCheetahOutput::NewStream() { stream_.reset(XLStreamCreate(kStreamBufferSize, &sink_, 0)); }

int16_t GCheetahOutput::StreamSink::Flush(void* stream, uint32_t, const uint8_t* data, int32_t length) {
  if (length <= 0) return 0;
  // The rule begins a document on a channel that is open outside one (one
  // the generator opened itself, or one whose document a break ended), and
  // latches its failure as a refused write.
  GOutputSink::Deliver(owner_.host_.OutputChannel(), owner_.host_.ProgressFlag(),
                       {owner_.writeEnabled_, owner_.writeStatus_, owner_.lastTick_}, data,
                       static_cast<uint32_t>(length));
  auto* s = static_cast<XLStream*>(stream);
  if (s != nullptr) {
    s->room = s->size;
    s->writePointer = s->buffer;
  }
  return static_cast<int16_t>(owner_.writeStatus_);
}

void GCheetahOutput::Flush() {
  if (S() != nullptr) XLStreamFlush(S());
}

void GCheetahOutput::WriteToChannel(const uint8_t* data, uint32_t length) {
  sink_.Flush(nullptr, 0, data, static_cast<int32_t>(length));
}

int16_t GCheetahOutput::TakeWriteStatus() {
  const int16_t status = static_cast<int16_t>(writeStatus_);
  writeStatus_ = 0;
  return status;
}

int16_t GCheetahOutput::ClearChangedMark(GAttribute* attribute) {
  if (attribute != nullptr) attribute->changed = 0;
  return TakeWriteStatus();
}
