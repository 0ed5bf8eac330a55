// GPcl5eJob: the job around the pages of a PCL 5e stream: the document
// start (the reset, the job's settings, the colour set-up), the document
// end and break, the abort and raw data passed through.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "driver/GDriverInstance.h"
#include "graphics/GDitherMatrix.h"
#include "graphics/GTransformAttribute.h"
#include "model/GAttributeComposite.h"
#include "model/GCapabilities.h"
#include "model/GColorSettingGetters.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GGeneratorClassIds.h"
#include "model/GMedia.h"
#include "model/GOutputChannel.h"
#include "model/GPassThroughCommand.h"
#include "model/GRangeAttribute.h"
#include "model/GSelectionString.h"
#include "model/GState.h"
#include "model/GStringAttribute.h"
#include "model/GTintwrightAttribute.h"
#include "model/GValueAttribute.h"
#include "model/MAssociationList.h"
#include "model/MStoredMembers.h"
#include "pdl/GMemoryBudget.h"
#include "pdl/GPageSetUp.h"
#include "pdl/pcl5e/GPcl5eContext.h"
#include "pdl/pcl5e/GPcl5eDrawingState.h"
#include "pdl/pcl5e/GPcl5eJob.h"
#include "pdl/pcl5e/GPcl5eMode.h"
#include "pdl/pcl5e/GPcl5eOutput.h"
#include "printpath/GJobContext.h"
#include "rw/RWBinaryFile.h"
#include "rw/RWVirtualStream.h"

namespace {

using namespace GFeatureIds;

// The default ordered-dither matrix of a job whose configuration has none:
// an 8 x 8 Bayer matrix spread over 0 to 255.
const uint8_t kPcl5eBayer8[64] = {
    0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26, 12, 44, 4,  36, 14, 46,
    6,  38, 60, 28, 52, 20, 62, 30, 54, 22, 3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27,
    49, 17, 57, 25, 15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};

}  // namespace

void GPcl5eJob::DocumentStart(GDocumentStart* command) {
  context_.output.Relatch(base_.BaseDocumentStart(command));
  if (context_.output.Status() != 0) return;
  const GJobSetUp& job = context_.job;
  context_.xResolution = job.xResolution;
  context_.yResolution = job.yResolution;
  // What the document's settings leave out is the generator's own, not
  // what the document before chose.
  context_.colourMode = GPcl5eContext::kOwnColourMode;
  ChooseDitherMatrix();

  if ((context_.capabilities & GPcl5eCapability::kCapPixelPlacement) != 0)
    context_.output.Emit("#1BE#1B*l1R#1B&u%fA%A0D#1B*t%fA%A0R", context_.yResolution);
  else
    context_.output.Emit("#1BE#1B&u%fA%A0D#1B*t%fA%A0R", context_.yResolution);
  if (job.printQuality.set) context_.output.Emit("#1B*o%fA%A0M", job.printQuality.Short());
  if (job.pclPrintQuality.set) context_.output.Emit("#1B&b%fA%A0F", job.pclPrintQuality.Short());
  // A negative overhead counts as none.
  base_.MemoryBudget().SetOverheadKB(
      job.downloadOverheadKB.set
          ? static_cast<uint16_t>(job.downloadOverheadKB.Short() > 0 ? job.downloadOverheadKB.Short() : 0)
          : GMemoryBudget::kDefaultOverheadKB);

  // The reset starts the printer from its defaults.
  base_.ForgetSent(GSentMemory::Point::kDocumentStart);
  // The job's duplex counts as sent, and it has printed no side.
  base_.StartSentJob(job.duplex.ShortOr(0));
  drawing_.Mode().ColourSetup();
  base_.EnterDocument();
  WriteJobStrings();
}

void GPcl5eJob::DocumentEnd(GDocumentEnd* command) {
  WriteJobStrings();
  static_cast<void>(command);
  base_.EnterIdle();
  context_.output.Flush();
  base_.LeaveDocument(false);
  // The printer forgets the job's soft fonts; so do the records.
  base_.DropDownloadState();
  drawing_.Font().Forget();
  // A channel the generator owns is closed; a failure to close it is the
  // job's answer.
  if (base_.OwnsOutputChannel() && base_.OutputChannel() != nullptr)
    context_.output.Relatch(base_.OutputChannel()->Close());
}

void GPcl5eJob::DocumentBreak(GCommand*) {
  static const uint8_t kZeros[200] = {};
  context_.output.EmitRaw(kZeros, sizeof kZeros);
  context_.output.Flush();
  if (context_.output.Status() != 0 || base_.OutputChannel() == nullptr) return;
  context_.output.Relatch(base_.OutputChannel()->EndDocument());
}

void GPcl5eJob::JobAbort(GJobAbort* command) {
  base_.EnterIdle();
  if (base_.InDocument()) {
    context_.output.Flush();
    base_.LeaveDocument(true);
  }
  base_.DropDownloadState();
  base_.ForgetSent(GSentMemory::Point::kJobAbort);
  // The channel's own abort is its owner's to report: the generator
  // answers what its writes met.
  static_cast<void>(base_.BaseJobAbort(command));
}

void GPcl5eJob::PassThrough(GPassThroughCommand* command) {
  if (command == nullptr || command->GetTargetClassId() != GGeneratorClassIds::kPcl5e) return;
  context_.output.Flush();
  if (command->GetLength() > 0 && command->GetData() != nullptr)
    context_.output.Deliver(command->GetData(), command->GetLength());
  // The data may have changed whatever the printer was sent.
  base_.ForgetSent(GSentMemory::Point::kPassThrough);
}

void GPcl5eJob::WriteJobStrings() {
  const std::vector<RWCString>& strings = context_.job.pdlStrings;
  if (strings.empty()) return;
  context_.output.Flush();
  if (base_.OutputChannel() == nullptr) return;
  for (const RWCString& bytes : strings) {
    // Each string is written with a 16-bit length.
    const uint32_t length = bytes.Length() > 0xFFFF ? 0xFFFF : static_cast<uint32_t>(bytes.Length());
    context_.output.Deliver(reinterpret_cast<const uint8_t*>(bytes.Data()), length);
  }
}

void GPcl5eJob::ChooseDitherMatrix() {
  auto* chosen = context_.job.DitherMatrix();
  // A job's own copy: the inversion below must not change the configuration.
  auto* matrix = chosen != nullptr
                     ? new GDitherMatrix(*chosen)
                     : new GDitherMatrix(8, 8, kPcl5eBayer8, static_cast<int16_t>(context_.xResolution), nullptr);
  if (chosen == nullptr) {
    // Spread the 64 levels over 0 to 255.
    for (uint8_t row = 0; row < 8; ++row)
      for (uint8_t column = 0; column < 8; ++column)
        matrix->SetThreshold(row, column, static_cast<uint8_t>(kPcl5eBayer8[row * 8 + column] * 4 + 2));
  }
  if (context_.job.printColorAsGray.Is(3)) {
    for (uint8_t row = 0; row < matrix->GetHeight(); ++row)
      for (uint8_t column = 0; column < matrix->GetWidth(); ++column)
        matrix->SetThreshold(row, column, static_cast<uint8_t>(-matrix->GetThreshold(row, column)));
  }
  context_.ditherMatrix = GCountedPtr(matrix);
}
