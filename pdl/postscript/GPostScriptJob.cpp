// The PostScript generator's job operations: the job settings go into the
// writer, which frames the job (header at the first page, a page setup and
// a page end per page, the trailer at the end); raw PostScript from the
// application goes through as it is.
#include "pdl/postscript/GPostScriptJob.h"

#include "graphics/GDitherMatrix.h"
#include "model/GColorSettingGetters.h"
#include "model/GConfiguration.h"
#include "model/GDownloadHeaderCommand.h"
#include "model/GFeatureIds.h"
#include "model/GGeneratorClassIds.h"
#include "model/GOutputChannel.h"
#include "model/GPassThroughCommand.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "model/GStringConversion.h"
#include "model/GValueAttribute.h"
#include "pdl/GJobSetUp.h"
#include "pdl/postscript/GPostScriptContext.h"
#include "pdl/postscript/GPostScriptFonts.h"
#include "pdl/postscript/GPostScriptOutput.h"
#include "pdl/postscript/GPostScriptDrawingState.h"
#include "printpath/GDocumentCommand.h"

namespace {

// The download header kind that asks for procset 0 again.
constexpr int32_t kPsForcedHeaderKind = 19;

}  // namespace

void GPostScriptJob::RebuildCurrentState() {
  // Nothing the generator sent is known to be in the printer any more (the
  // shell clears the shared memory first).
  drawing_.ForgetSent(GSentMemory::Point::kJobAbort);
  context_.output.EndStream();
  context_.output.Writer().Reset();
  context_.document.applicationMode = 0;
  context_.document.wrapApplicationData = 0;
  context_.document.forceBitmapFonts = 0;
}

// ---- Document start ----

void GPostScriptJob::DocumentStart(GDocumentStart* command) {
  GPostScriptDocumentState& document = context_.document;
  PSLIB& writer = context_.output.Writer();
  const int16_t status = base_.BaseDocumentStart(command);
  if (status != 0) return context_.output.Relatch(status);
  const GJobSetUp& job = context_.job;
  // Every document is a job of its own on the printer, which forgets the
  // procsets, fonts and settings of the one before: the writer starts
  // afresh (the generator base has read this document's set-up), and the
  // job's values that its settings may leave out start afresh too.
  writer.Reset();
  writer.ForgetDocumentSettings();
  base_.ForgetSent(GSentMemory::Point::kDocumentStart);
  context_.colourMode = 0;
  document.trueTypeDownloadKind = 1;
  document.fontOption571 = 2;
  // The document's first page is a first page, whatever the generator
  // printed before (the colour control may name another for it).
  context_.page.count = 0;
  document.wrapApplicationData = job.WrapsApplicationData() ? 1 : 0;
  document.forceBitmapFonts = job.ForcesBitmapFonts() ? 1 : 0;
  document.applicationMode = job.documentCount;
  if (document.applicationMode == 0) {
    RWCString title;
    // Characters outside the code page are marked '?', the rest kept.
    if (command != nullptr) ToNarrowStringReplacing(command->GetDocumentName(), title);
    writer.SetTitle(title);
    writer.PageDevice().SetDeferredMediaSelection(1);
  }
  FrameJobSetUp();
  // The job's duplex is in the setup's page device from the start; a page
  // that asks for another changes it on its front side.
  base_.StartSentJob(job.duplex.ShortOr(0));
  context_.page.firstPending = 1;
  GPostScriptContext::ClearChangedMarks(base_.StateSection(GFeatureIds::kJobSettings));
  base_.EnterDocument();
}

void GPostScriptJob::FrameJobSetUp() {
  PSLIB& w = context_.output.Writer();
  const GJobSetUp& job = context_.job;
  GPostScriptDocumentState& document = context_.document;
  if (job.errorHandler.set) w.SetErrorHandler(job.errorHandler.value == 1 ? 1 : 0);
  if (job.printColorAsGray.set) {
    context_.colourMode = job.printColorAsGray.value != 0 ? 0 : 1;
    w.SetCmykProcessColour(context_.colourMode);
  }
  GCountedPtr configuration(base_.Configuration());
  if (job.setupText1.set) {
    RWCString text;
    GetMappedFeatureString(&text, &GFeatureIds::kPsSetupText1Strings, configuration, job.setupText1.Short());
    w.SetSetupString1(text);
  }
  if (job.setupText2.set) {
    RWCString text;
    GetMappedFeatureString(&text, &GFeatureIds::kPsSetupText2Strings, configuration, job.setupText2.Short());
    w.SetSetupString2(text);
  }
  if (job.mirror.set) w.Draw().SetMirror(job.mirror.value == 1 ? 1 : 0);
  if (job.negative.set) {
    w.SetNegative(job.negative.value == 1 ? 1 : 0);
    if (job.negative.value == 1) {
      w.SetSetupString1("<< /CMYKInkSet 0 >> setpagedevice\r\n");
      w.SetSetupString2("<< /SpotColorMatching false >> setpagedevice\r\n");
      w.SetCmykProcessColour(0);
      context_.colourMode = 0;
    }
  }
  if (job.binaryTransferOff.set)
    w.SetBinaryTransfer(job.binaryTransferOff.value == 0 && document.applicationMode == 0 ? 1 : 0);
  if (job.ascii85.set) w.Draw().SetAscii85(job.ascii85.value == 1 ? 1 : 0);
  FrameFontsAndDevice();
}

void GPostScriptJob::FrameFontsAndDevice() {
  PSLIBPageDevice& device = context_.output.Writer().PageDevice();
  const GJobSetUp& job = context_.job;
  GPostScriptDocumentState& document = context_.document;
  if (job.halftone.set) {
    if (job.halftone.value == 1) {
      device.SetHalftone(0);  // the printer's own screen
    } else {
      device.SetHalftone(1);
      if (job.screenFrequency.set) device.SetScreenFrequency(static_cast<uint16_t>(job.screenFrequency.value));
      if (job.screenAngle.set) device.SetScreenAngle(static_cast<uint16_t>(job.screenAngle.value));
    }
  }
  if (document.forceBitmapFonts != 0) {
    document.trueTypeDownloadKind = 1;
  } else if (job.trueTypeDownload.set) {
    // 0 asks for outlines, unless the printer needs TrueType as bitmaps.
    const int32_t value = job.trueTypeDownload.value;
    document.trueTypeDownloadKind = value == 0 ? (job.trueTypeBitmapRequired ? 1 : 8) : value == 2 ? 2 : 1;
  }
  if (job.secondFontChoice.set) document.fontOption571 = job.secondFontChoice.Short();

  context_.xResolution = job.xResolution;
  context_.yResolution = job.yResolution;
  device.SetResolution(static_cast<int16_t>(context_.xResolution), static_cast<int16_t>(context_.yResolution));
  device.SetPreRenderingEnhance(job.TwoBitsPerPixel() ? 2 : 1);
  device.SetSparetone(job.sparetone.ShortOr(0));
  // No tumble flag for imposed jobs: the n-up filter (and the booklet
  // through it) already exchanges the long and short edge of every sheet it
  // turns against the pages, so the duplex reaching here is the sheet's, as
  // PCL 5e and PCL XL send it; the flag would turn it a second time (and,
  // on a sheet n-up does not turn, once too often).
  device.SetDuplex(job.duplex.ShortOr(0));
  device.SetOutputBin(job.outputBin.ShortOr(1), job.outputAccessoryMode.ShortOr(2));
  device.SetPostRenderingEnhance(job.zepChoice.ShortOr(4));
  // The job's collated copies are asked for once, by the job's PJL header
  // (QTY), as in the other languages: asked here as well, a printer that
  // honours both prints the square of them.
}

// ---- Document end and abort ----

void GPostScriptJob::DocumentEnd(GDocumentEnd*) {
  PSLIB& writer = context_.output.Writer();
  base_.EnterIdle();
  if (context_.document.applicationMode == 0) writer.WriteTrailer(context_.job.trailingControlD.Is(1) ? 1 : 0);
  // The printer forgets the job's fonts: the next job downloads anew.
  drawing_.ForgetFonts();
  writer.Flush();
  base_.LeaveDocument(false);
  // Whether application data came first is the document's own: the next
  // one starts with nothing of its stream.
  context_.output.EndStream();
  // A failing close is answered before what the writes met.
  if (base_.OwnsOutputChannel() && base_.OutputChannel() != nullptr)
    context_.output.Relatch(base_.OutputChannel()->Close());
}

void GPostScriptJob::JobAbort(GJobAbort* command) {
  base_.EnterIdle();
  if (base_.InDocument()) {
    context_.output.Writer().Flush();
    base_.LeaveDocument(true);
  }
  context_.output.EndStream();
  // The printer forgets the job's frame with the rest.
  context_.output.Writer().ForgetJob();
  base_.ForgetSent(GSentMemory::Point::kJobAbort);
  // The channel's own abort is its owner's to report: the generator
  // answers what its writes met.
  static_cast<void>(base_.BaseJobAbort(command));
}

// ---- Application data ----

void GPostScriptJob::SetValue(GValueAttribute* value) {
  if (value == nullptr) return;
  value->changed = 0;
  if (value->FeatureId() == GFeatureIds::kPassThroughSetting)
    context_.output.SetApplicationDataFirst(value->GetValue() != 0);
}

void GPostScriptJob::PassThrough(GPassThroughCommand* command) {
  if (command == nullptr || command->GetTargetClassId() != GGeneratorClassIds::kPostScript) return;
  GPostScriptOutput& output = context_.output;
  const bool ownJob = context_.document.applicationMode == 0;
  // The application's PostScript may use the font procedures.
  if (ownJob) fonts_.WriteFontProcSetsInStandardDictionary(false);
  output.EnsureStreamStarted(2);
  output.Writer().Flush();
  if (ownJob) {
    output.Writer().WritePassThrough(command->GetData(), command->GetLength());
  } else {
    // The application's own PostScript goes out at once, after what the
    // writer held, and through the sink like every other byte of the job:
    // a refusal is latched, and the rest of the job dropped.
    output.Write(command->GetData(), command->GetLength());
    // The application's PostScript has changed the device state.
    if (GState* graphics = base_.StateSection(GFeatureIds::kGraphicsState))
      graphics->RemoveAllChildren();
  }
  base_.ForgetSent(GSentMemory::Point::kPassThrough);
}

void GPostScriptJob::DownloadHeader(GDownloadHeaderCommand* command) {
  const bool forced = command != nullptr && command->GetHeaderKind() == kPsForcedHeaderKind;
  context_.output.Writer().WriteProcSet(forced ? PSLIB::kForcedStandardProcSet : PSLIB::kStandardProcSet);
  if (!forced && context_.document.applicationMode != 0) fonts_.WriteFontProcSetsInStandardDictionary(true);
}
