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
#include "pdl/GPageSetUp.h"
#include "pdl/pcl5e/GPcl5eContext.h"
#include "pdl/pcl5e/GPcl5eJob.h"
#include "pdl/pcl5e/GPcl5eMode.h"
#include "pdl/pcl5e/GPcl5eOutput.h"
#include "pdl/pcl5e/GPcl5eSentState.h"
#include "pdl/GPdlGenerator.h"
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

int16_t GPcl5eJob::DocumentStart(GDocumentStart* command) {
  const int16_t status = context_.generator.GPdlGenerator::DocumentStart(command);
  if (status != 0) return status;
  GState* job = context_.generator.GetStateSection(kJobSettings);
  context_.xResolution = context_.yResolution = 600;
  MPersistentObject* resolution = job->FindById(kResolution);
  GValueAttribute* x = GPcl5eJobSettings::Value(resolution, kXResolution);
  GValueAttribute* y = GPcl5eJobSettings::Value(resolution, kYResolution);
  if (x != nullptr && y != nullptr && x->GetValue() > 0 && y->GetValue() > 0) {
    context_.xResolution = static_cast<uint16_t>(x->GetValue());
    context_.yResolution = static_cast<uint16_t>(y->GetValue());
  }
  GValueAttribute* value = GPcl5eJobSettings::Value(job, kPatternScalingChoice);
  context_.job.patternScaling = value != nullptr && value->GetValue() == 1;
  value = GPcl5eJobSettings::Value(job, kBitsPerPixel);
  context_.job.twoBits = value != nullptr && value->GetValue() == 2;
  // What the document's settings leave out is the generator's own, not
  // what the document before chose.
  context_.job.imageMode = 1;
  context_.colourMode = context_.startColourMode;
  if ((value = GPcl5eJobSettings::Value(job, kXLRenderMode)) != nullptr) context_.job.imageMode = value->GetValue();
  value = GPcl5eJobSettings::Value(job, kDuplex);
  context_.base.SentMemory().duplex = static_cast<int16_t>(value != nullptr ? value->GetValue() : 0);
  ChooseDitherMatrix(job);
  value = GPcl5eJobSettings::Value(job, kEdgeToEdge);
  context_.job.edgeToEdge = value != nullptr && value->GetValue() == 1;

  if ((context_.job.capabilities & GPcl5eJobSettings::kCapPixelPlacement) != 0)
    context_.output.Emit("#1BE#1B*l1R#1B&u%fA%A0D#1B*t%fA%A0R", context_.yResolution);
  else
    context_.output.Emit("#1BE#1B&u%fA%A0D#1B*t%fA%A0R", context_.yResolution);
  if ((value = GPcl5eJobSettings::Value(job, kPrintQuality)) != nullptr)
    context_.output.Emit("#1B*o%fA%A0M", value->GetValue());
  if ((value = GPcl5eJobSettings::Value(job, kPclPrintQuality)) != nullptr)
    context_.output.Emit("#1B&b%fA%A0F", value->GetValue());
  context_.generator.GetMemoryBudget().SetOverheadKB(GMemoryBudget::kDefaultOverheadKB);
  if ((value = GPcl5eJobSettings::Value(job, kDownloadOverheadKB)) != nullptr)
    context_.generator.GetMemoryBudget().SetOverheadKB(
        static_cast<uint16_t>(value->GetValue() > 0 ? value->GetValue() : 0));

  // The reset starts the printer from its defaults.
  context_.base.ForgetSent(GSentMemory::Point::kDocumentStart);
  context_.base.SentMemory().sides = 0;
  context_.mode.ColourSetup();
  context_.generator.EnterDocument();
  WriteJobStrings(job);
  return context_.output.TakeStatus();
}

int16_t GPcl5eJob::DocumentEnd(GDocumentEnd* command) {
  GState* job = context_.generator.GetStateSection(kJobSettings);
  WriteJobStrings(job);
  static_cast<void>(command);
  context_.generator.EnterIdle();
  context_.output.Flush();
  context_.base.LeaveDocument(false);
  // The printer forgets the job's soft fonts; so do the records.
  context_.generator.DropDownloadState();
  context_.sent.ForgetFont();
  const int16_t status = context_.output.TakeStatus();
  if (context_.generator.OwnsOutputChannel() != 0 && context_.generator.GetOutputChannel() != nullptr) {
    const int16_t closed = context_.generator.GetOutputChannel()->Close();
    if (closed != 0) return closed;
  }
  return status;
}

int16_t GPcl5eJob::DocumentBreak(GCommand*) {
  static const uint8_t kZeros[200] = {};
  context_.output.EmitRaw(kZeros, sizeof kZeros);
  context_.output.Flush();
  const int16_t status = context_.output.TakeStatus();
  if (status != 0) return status;
  return context_.generator.GetOutputChannel() != nullptr ? context_.generator.GetOutputChannel()->EndDocument() : 0;
}

int16_t GPcl5eJob::JobAbort(GJobAbort* command) {
  context_.generator.EnterIdle();
  if (context_.generator.GetInDocumentFlag() != 0) {
    context_.output.Flush();
    context_.base.LeaveDocument(true);
  }
  context_.generator.DropDownloadState();
  context_.base.ForgetSent(GSentMemory::Point::kJobAbort);
  // The channel's own abort is its owner's to report: the generator
  // answers what its writes met.
  static_cast<void>(context_.generator.GPdlGenerator::JobAbort(command));
  return context_.output.TakeStatus();
}

int16_t GPcl5eJob::PassThrough(GPassThroughCommand* command) {
  if (command == nullptr || command->GetTargetClassId() != GGeneratorClassIds::kPcl5e) return 0;
  context_.output.Flush();
  if (command->GetLength() > 0 && command->GetData() != nullptr)
    context_.output.Deliver(command->GetData(), command->GetLength());
  // The data may have changed whatever the printer was sent.
  context_.base.ForgetSent(GSentMemory::Point::kPassThrough);
  return context_.output.TakeStatus();
}

void GPcl5eJob::WriteJobStrings(GState* job) {
  const GCountedPtrVector* strings = GPcl5eJobSettings::Members(job->FindById(kExtensionPdlData));
  if (strings == nullptr) return;
  context_.output.Flush();
  GOutputChannel* channel = context_.generator.GetOutputChannel();
  for (size_t i = 0; channel != nullptr && i < strings->Count(); ++i) {
    if (auto* text = dynamic_cast<GStringAttribute*>(strings->Data()[i].Pointee())) {
      const RWCString& bytes = text->GetString();
      // Each string is written with a 16-bit length.
      const uint32_t length = bytes.Length() > 0xFFFF ? 0xFFFF : static_cast<uint32_t>(bytes.Length());
      context_.output.Deliver(reinterpret_cast<const uint8_t*>(bytes.Data()), length);
    }
  }
}

void GPcl5eJob::ChooseDitherMatrix(GState* job) {
  GCountedPtr found;
  GConfiguration* configuration = context_.generator.GetConfiguration();
  const GCountedPtrVector* matrices =
      configuration != nullptr ? GPcl5eJobSettings::Members(configuration->FindById(kDitherMatrixList)) : nullptr;
  if (matrices != nullptr) {
    GValueAttribute* kind = GPcl5eJobSettings::Value(job, kQualitySetting910);
    GValueAttribute* depth = GPcl5eJobSettings::Value(job, kBitsPerPixel);
    GValueAttribute* id = GPcl5eJobSettings::Value(job, kQualitySetting911);
    GValueAttribute* alternative = GPcl5eJobSettings::Value(job, kDeviceDitherAvailable);
    GValueAttribute* sparetone = GPcl5eJobSettings::Value(job, kSparetone);
    const int deviceOnly = alternative != nullptr && sparetone != nullptr && alternative->GetValue() == 1 &&
                           sparetone->GetValue() == 1;
    found = FindDitherMatrix(context_.xResolution, context_.yResolution, depth != nullptr ? depth->GetValue() : 0,
                             kind != nullptr ? kind->GetValue() : 0, id != nullptr ? id->GetValue() : 0,
                             *matrices, -1, deviceOnly);
  }
  auto* chosen = dynamic_cast<GDitherMatrix*>(found.Pointee());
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
  GValueAttribute* asGray = GPcl5eJobSettings::Value(job, kPrintColorAsGray);
  if (asGray != nullptr && asGray->GetValue() == 3) {
    for (uint8_t row = 0; row < matrix->GetHeight(); ++row)
      for (uint8_t column = 0; column < matrix->GetWidth(); ++column)
        matrix->SetThreshold(row, column, static_cast<uint8_t>(-matrix->GetThreshold(row, column)));
  }
  context_.job.ditherMatrix = GCountedPtr(matrix);
}
