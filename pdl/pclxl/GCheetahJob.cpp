#include "pdl/pclxl/GCheetahJob.h"

#include <cstring>

#include "model/GFeatureIds.h"
#include "model/GGeneratorClassIds.h"
#include "model/GOutputChannel.h"
#include "model/GPassThroughCommand.h"
#include "model/GState.h"
#include "pdl/pclxl/GCheetahContext.h"
#include "pdl/pclxl/GCheetahDrawingState.h"
#include "pdl/pclxl/GCheetahFonts.h"
#include "pdl/pclxl/GCheetahOutput.h"
#include "pdl/pclxl/GCheetahSentState.h"
#include "pdl/GPdlGenerator.h"
#include "pdl/pclxl/XLOperators.h"
#include "printpath/GDocumentCommand.h"

namespace {

using namespace GFeatureIds;

// The comment of a document break: 120 letters H.
constexpr uint32_t kBreakLetters = 120;

}  // namespace

void GCheetahJob::WriteRawInserts() {
  const std::vector<RWCString>& inserts = context_.job.pdlStrings;
  if (inserts.empty()) return;
  context_.output.Flush();
  for (const RWCString& text : inserts) {
    if (text.Length() > 0)
      context_.output.WriteToChannel(reinterpret_cast<const uint8_t*>(text.Data()),
                                     static_cast<uint32_t>(text.Length()));
  }
}

void GCheetahJob::DocumentStart(GDocumentStart* command) {
  const int16_t status = context_.generator.GPdlGenerator::DocumentStart(command);
  if (status != 0) {
    context_.output.Relatch(status);
    return;
  }
  context_.output.EnsureStreamStarted(0);

  const GJobSetUp& job = context_.job;
  // A document starts from its own settings: what they leave out is the
  // generator's own, not what the document before chose.
  context_.colourOutput = job.printColorAsGray.set ? (job.printColorAsGray.Short() == 0 ? 1 : 0)
                                                   : context_.ownColourOutput;
  context_.xResolution = job.xResolution;
  context_.yResolution = job.yResolution;

  XLBeginSession(context_.output.S(), context_.xResolution, context_.yResolution, 0, 3);
  XLOpenDataSource(context_.output.S(), 0, 1);
  // A session starts from the printer's defaults.
  context_.base.ForgetSent(GSentMemory::Point::kDocumentStart);
  if (job.pclPrintQuality.set) XLVendorUniqueByte(context_.output.S(), static_cast<uint8_t>(job.pclPrintQuality.Short()));
  context_.generator.GetMemoryBudget().SetOverheadKB(job.downloadOverheadKB.set
                                                         ? static_cast<uint16_t>(job.downloadOverheadKB.Short())
                                                         : GMemoryBudget::kDefaultOverheadKB);
  // The job's duplex counts as sent, and it has printed no side.
  context_.base.StartSentJob(job.duplex.ShortOr(0));
  if (GState* section = context_.generator.GetStateSection(kJobSettings)) section->MarkAllUnchanged();
  context_.generator.EnterDocument();
  WriteRawInserts();
}

void GCheetahJob::DocumentEnd(GDocumentEnd*) {
  WriteRawInserts();
  context_.generator.EnterIdle();
  context_.fonts.NewDownloadState();
  XLCloseDataSource(context_.output.S());
  XLEndSession(context_.output.S());
  context_.drawing.ForgetFont();
  context_.output.Flush();
  context_.base.LeaveDocument(false);
  // An owned channel is closed whatever the writes met; its failure is the
  // one answered.
  if (context_.generator.OwnsOutputChannel() && context_.generator.GetOutputChannel() != nullptr)
    context_.output.Relatch(context_.generator.GetOutputChannel()->Close());
}

void GCheetahJob::DocumentBreak(GCommand*) {
  uint8_t letters[kBreakLetters];
  std::memset(letters, 'H', sizeof letters);
  const uint8_t head[] = {0xC8, 0xC0, static_cast<uint8_t>(kBreakLetters)};
  const uint8_t tail[] = {0xF8, 0x81, 0x47};
  XLWriteRawBytes(context_.output.S(), head, sizeof head);
  XLWriteRawBytes(context_.output.S(), letters, sizeof letters);
  XLWriteRawBytes(context_.output.S(), tail, sizeof tail);
  context_.output.Flush();
  // The channel's document ends once every byte went out.
  if (context_.output.WriteStatus() == 0 && context_.generator.GetOutputChannel() != nullptr)
    context_.output.Relatch(context_.generator.GetOutputChannel()->EndDocument());
}

void GCheetahJob::JobAbort(GJobAbort* command) {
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
}

void GCheetahJob::PassThrough(GPassThroughCommand* command) {
  if (command == nullptr || command->GetTargetClassId() != GGeneratorClassIds::kPclXl) return;
  context_.output.Flush();
  XLPassThrough(context_.output.S(), command->GetData(), command->GetLength());
  // The data may have changed whatever the printer was sent.
  context_.base.ForgetSent(GSentMemory::Point::kPassThrough);
  // The flush above hands on what the drawing before left buffered: a
  // refusal there is this command's to answer.
}
