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
#include "pdl/pclxl/XLOperators.h"
#include "printpath/GDocumentCommand.h"
#include "pdl/GMemoryBudget.h"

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
  const int16_t status = base_.BaseDocumentStart(command);
  if (status != 0) {
    context_.output.Relatch(status);
    return;
  }
  context_.output.EnsureStreamStarted(0);

  const GJobSetUp& job = context_.job;
  // A document starts from its own settings: what they leave out is the
  // generator's own, not what the document before chose.
  context_.colourOutput = job.printColorAsGray.set ? (job.printColorAsGray.Short() == 0 ? 1 : 0)
                                                   : ownColourOutput_;
  context_.xResolution = job.xResolution;
  context_.yResolution = job.yResolution;

  XLBeginSession(context_.output.S(), context_.xResolution, context_.yResolution, 0, 3);
  XLOpenDataSource(context_.output.S(), 0, 1);
  // A session starts from the printer's defaults.
  base_.ForgetSent(GSentMemory::Point::kDocumentStart);
  if (job.pclPrintQuality.set) XLVendorUniqueByte(context_.output.S(), static_cast<uint8_t>(job.pclPrintQuality.Short()));
  base_.MemoryBudget().SetOverheadKB(job.downloadOverheadKB.set
                                                         ? static_cast<uint16_t>(job.downloadOverheadKB.Short())
                                                         : GMemoryBudget::kDefaultOverheadKB);
  // The job's duplex counts as sent, and it has printed no side.
  base_.StartSentJob(job.duplex.ShortOr(0));
  if (GState* section = base_.StateSection(kJobSettings)) section->MarkAllUnchanged();
  base_.EnterDocument();
  WriteRawInserts();
}

void GCheetahJob::DocumentEnd(GDocumentEnd*) {
  WriteRawInserts();
  base_.EnterIdle();
  fonts_.NewDownloadState();
  XLCloseDataSource(context_.output.S());
  XLEndSession(context_.output.S());
  drawing_.ForgetFont();
  context_.output.Flush();
  base_.LeaveDocument(false);
  // An owned channel is closed whatever the writes met; its failure is the
  // one answered.
  if (base_.OwnsOutputChannel() && base_.OutputChannel() != nullptr)
    context_.output.Relatch(base_.OutputChannel()->Close());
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
  if (context_.output.WriteStatus() == 0 && base_.OutputChannel() != nullptr)
    context_.output.Relatch(base_.OutputChannel()->EndDocument());
}

void GCheetahJob::JobAbort(GJobAbort* command) {
  base_.EnterIdle();
  if (base_.InDocument()) {
    fonts_.NewDownloadState();
    XLCloseDataSource(context_.output.S());
    XLEndSession(context_.output.S());
    context_.output.Flush();
    base_.LeaveDocument(true);
  }
  base_.ForgetSent(GSentMemory::Point::kJobAbort);
  // The channel's own abort is its owner's to report: the generator
  // answers what its writes met.
  static_cast<void>(base_.BaseJobAbort(command));
}

void GCheetahJob::PassThrough(GPassThroughCommand* command) {
  if (command == nullptr || command->GetTargetClassId() != GGeneratorClassIds::kPclXl) return;
  context_.output.Flush();
  XLPassThrough(context_.output.S(), command->GetData(), command->GetLength());
  // The data may have changed whatever the printer was sent.
  base_.ForgetSent(GSentMemory::Point::kPassThrough);
  // The flush above hands on what the drawing before left buffered: a
  // refusal there is this command's to answer.
}
