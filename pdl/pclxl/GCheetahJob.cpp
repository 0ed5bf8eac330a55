#include "pdl/pclxl/GCheetahJob.h"

#include <cstring>

#include "driver/GDriverInstance.h"
#include "graphics/GDitherMatrix.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GGeneratorClassIds.h"
#include "model/GOutputChannel.h"
#include "model/GPassThroughCommand.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "pdl/pclxl/GCheetahContext.h"
#include "pdl/pclxl/GCheetahFonts.h"
#include "pdl/pclxl/GCheetahOutput.h"
#include "pdl/pclxl/GCheetahSentState.h"
#include "pdl/GPdlGenerator.h"
#include "pdl/pclxl/XLOperators.h"
#include "printpath/GDocumentCommand.h"

namespace {

using namespace GFeatureIds;
namespace Q = GSettingQuery;

// The comment of a document break: 120 letters H.
constexpr uint32_t kBreakLetters = 120;

}  // namespace

void GCheetahJob::WriteRawInserts() {
  MPersistentObject* inserts = Q::Find(context_.generator.GetStateSection(kJobSettings), kExtensionPdlData);
  if (inserts == nullptr) return;
  context_.output.Flush();
  auto write = [this](MPersistentObject* item) {
    RWCString text;
    if (Q::Text(item, &text) && text.Length() > 0)
      context_.output.WriteToChannel(reinterpret_cast<const uint8_t*>(text.Data()),
                                     static_cast<uint32_t>(text.Length()));
  };
  RWCString single;
  if (Q::Text(inserts, &single)) {
    write(inserts);
    return;
  }
  Q::ForEachChild(inserts, write);
}

int16_t GCheetahJob::DocumentStart(GDocumentStart* command) {
  const int16_t status = context_.generator.GPdlGenerator::DocumentStart(command);
  if (status != 0) return status;
  context_.output.EnsureStreamStarted(0);

  GState* job = context_.generator.GetStateSection(kJobSettings);
  GCheetahJobSettings& settings = context_.job;
  const auto ReadShort = GCheetahJobSettings::ReadShort;
  // A document starts from its own settings: what they leave out is the
  // generator's own, not what the document before chose.
  context_.colourOutput = settings.ownColourOutput;
  settings.edgeToEdge = 0;
  settings.renderMode = GCheetahJobSettings::kDefaultRenderMode;
  settings.qualityPreset = 0;
  context_.generator.GetMemoryBudget().SetOverheadKB(GMemoryBudget::kDefaultOverheadKB);
  int16_t value = 0;
  if (ReadShort(job, kPrintColorAsGray, &value)) context_.colourOutput = value == 0 ? 1 : 0;
  if (ReadShort(job, kEdgeToEdge, &value)) settings.edgeToEdge = value == 1 ? 1 : 0;
  context_.xResolution = 600;
  context_.yResolution = 600;
  if (MPersistentObject* resolution = Q::Find(job, kResolution)) {
    int16_t x = 0;
    int16_t y = 0;
    if (ReadShort(resolution, kXResolution, &x) && ReadShort(resolution, kYResolution, &y) && x > 0 && y > 0) {
      context_.xResolution = static_cast<uint16_t>(x);
      context_.yResolution = static_cast<uint16_t>(y);
    }
  }
  // Patterns are scaled where the document asks for it, as in the other
  // languages: not by a flag the generator was made with or a document
  // before set.
  settings.patternScaling = ReadShort(job, kPatternScalingChoice, &value) && value == 1 ? 1 : 0;
  int16_t bitsPerPixel = 0;
  const bool hasBits = ReadShort(job, kBitsPerPixel, &bitsPerPixel);
  settings.twoBitsPerPixel = hasBits && bitsPerPixel == 2 ? 1 : 0;
  if (ReadShort(job, kXLRenderMode, &value)) settings.renderMode = value;
  context_.base.SentMemory().duplex = ReadShort(job, kDuplex, &value) ? value : 0;

  int16_t preset = 0;
  if (ReadShort(job, kQualitySetting405, &preset)) {
    settings.qualityPreset = preset;
    int16_t mode = 3;
    ReadShort(job, kPortKind, &mode);
    if (preset == 1) {
      GConfiguration* printer = command != nullptr && command->GetDriverInstance() != nullptr
                                    ? command->GetDriverInstance()->GetPrinterConfiguration()
                                    : nullptr;
      settings.renderMode = Q::Find(printer, kQualityOverride1023) != nullptr ? 0 : 4;
    } else if (preset == 0) {
      if (mode == 1 || mode == 2) settings.renderMode = 512;
      else if (mode == 3) settings.renderMode = 4;
    } else if (preset == 2) {
      settings.renderMode = 512;
    }
  }

  // The dither matrix for the resolution and the halftone choice.
  settings.ditherMatrix = GCountedPtr();
  if (MPersistentObject* list = Q::Find(context_.generator.GetConfiguration(), kDitherMatrixList)) {
    GCountedPtrVector matrices;
    Q::ForEachChild(list, [&matrices](MPersistentObject* item) { matrices.Append(GCountedPtr(item)); });
    int16_t kind = 0;
    int16_t matrixId = 0;
    ReadShort(job, kQualitySetting910, &kind);
    ReadShort(job, kQualitySetting911, &matrixId);
    const int deviceOnly = Q::NumberOr(job, kDeviceDitherAvailable, 0) == 1 && Q::NumberOr(job, kSparetone, 0) == 1;
    settings.ditherMatrix =
        FindDitherMatrix(context_.xResolution, context_.yResolution, static_cast<uint8_t>(bitsPerPixel),
                         static_cast<uint8_t>(kind), matrixId, matrices, -1, deviceOnly);
  }

  XLBeginSession(context_.output.S(), context_.xResolution, context_.yResolution, 0, 3);
  XLOpenDataSource(context_.output.S(), 0, 1);
  // A session starts from the printer's defaults.
  context_.base.ForgetSent(GSentMemory::Point::kDocumentStart);
  if (ReadShort(job, kPclPrintQuality, &value)) {
    XLVendorUniqueByte(context_.output.S(), static_cast<uint8_t>(value));
  }
  if (ReadShort(job, kDownloadOverheadKB, &value))
    context_.generator.GetMemoryBudget().SetOverheadKB(static_cast<uint16_t>(value));
  context_.base.SentMemory().sides = 0;
  if (job != nullptr) job->MarkAllUnchanged();
  context_.generator.EnterDocument();
  WriteRawInserts();
  return context_.output.TakeWriteStatus();
}

int16_t GCheetahJob::DocumentEnd(GDocumentEnd*) {
  WriteRawInserts();
  context_.generator.EnterIdle();
  context_.fonts.NewDownloadState();
  XLCloseDataSource(context_.output.S());
  XLEndSession(context_.output.S());
  context_.sent.ForgetFont();
  context_.output.Flush();
  context_.base.LeaveDocument(false);
  const int16_t status = context_.output.TakeWriteStatus();
  if (context_.generator.OwnsOutputChannel() && context_.generator.GetOutputChannel() != nullptr) {
    const int16_t closed = context_.generator.GetOutputChannel()->Close();
    if (closed != 0) return closed;
  }
  return status;
}

int16_t GCheetahJob::DocumentBreak(GCommand*) {
  uint8_t letters[kBreakLetters];
  std::memset(letters, 'H', sizeof letters);
  const uint8_t head[] = {0xC8, 0xC0, static_cast<uint8_t>(kBreakLetters)};
  const uint8_t tail[] = {0xF8, 0x81, 0x47};
  XLWriteRawBytes(context_.output.S(), head, sizeof head);
  XLWriteRawBytes(context_.output.S(), letters, sizeof letters);
  XLWriteRawBytes(context_.output.S(), tail, sizeof tail);
  context_.output.Flush();
  const int16_t status = context_.output.TakeWriteStatus();
  if (status != 0) return status;
  return context_.generator.GetOutputChannel() != nullptr ? context_.generator.GetOutputChannel()->EndDocument() : 0;
}

int16_t GCheetahJob::JobAbort(GJobAbort* command) {
  context_.generator.EnterIdle();
  if (context_.generator.GetInDocumentFlag() != 0) {
    context_.fonts.NewDownloadState();
    XLCloseDataSource(context_.output.S());
    XLEndSession(context_.output.S());
    context_.output.Flush();
    context_.base.LeaveDocument(true);
  }
  context_.base.ForgetSent(GSentMemory::Point::kJobAbort);
  // The channel's own abort is its owner's to report: the generator
  // answers what its writes met.
  static_cast<void>(context_.generator.GPdlGenerator::JobAbort(command));
  return context_.output.TakeWriteStatus();
}

int16_t GCheetahJob::PassThrough(GPassThroughCommand* command) {
  if (command == nullptr || command->GetTargetClassId() != GGeneratorClassIds::kPclXl) return 0;
  context_.output.Flush();
  XLPassThrough(context_.output.S(), command->GetData(), command->GetLength());
  // The data may have changed whatever the printer was sent.
  context_.base.ForgetSent(GSentMemory::Point::kPassThrough);
  // The flush above hands on what the drawing before left buffered: a
  // refusal there is this command's to answer.
  return context_.output.TakeWriteStatus();
}
