// The PostScript generator's pages: the page's settings go into the
// writer's page device, and the page setup and page end frame each page.
#include "pdl/postscript/GPostScriptPage.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "graphics/GTransformAttribute.h"
#include "model/GColorSettingGetters.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GOutputChannel.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "model/GTintwrightAttribute.h"
#include "pdl/GPageSetUp.h"
#include "pdl/postscript/GPostScriptContext.h"
#include "pdl/postscript/GPostScriptDrawingState.h"
#include "pdl/postscript/GPostScriptOutput.h"
#include "pdl/postscript/GPostScriptPaths.h"
#include "printpath/GPageCommand.h"

namespace {

// Media positions of the input-bin map with a meaning of their own.
constexpr int16_t kPsManualFeedPosition = 253;
constexpr int16_t kPsManualFeedTray = 3;

// Without a medium a page is Letter.
constexpr int16_t kPsDefaultPageWidth = 612;
constexpr int16_t kPsDefaultPageHeight = 792;

// The colour modes (feature 304) in which a page takes the side's colour
// settings instead of the job's colour settings (feature 295).
constexpr int32_t kPsAlternateForLaterPages = 9;
constexpr int32_t kPsAlternateForFirstPage = 10;

// Pixels at a resolution as whole points, rounded; 0 for a size that is
// not positive, and at most the largest 16-bit value, however small the
// resolution a damaged medium gives.
int16_t PsPoints(int16_t pixels, uint16_t dpi) {
  if (pixels <= 0 || dpi == 0) return 0;
  const double points = std::floor(static_cast<double>(pixels) / dpi * 72.0 + 0.5);
  return points > 32767.0 ? int16_t{32767} : static_cast<int16_t>(points);
}

}  // namespace

void GPostScriptPage::TakeMedia(GPageSetUp& setUp) {
  PSLIBPageDevice& device = context_.output.Writer().PageDevice();
  const bool ownJob = context_.document.applicationMode == 0;
  GMedia* media = setUp.Medium();
  if (media == nullptr) media = dynamic_cast<GMedia*>(context_.job.medium.Pointee());
  // The page keeps its medium turned as its page device lies (the
  // orientation is set before the medium), margins and all: page
  // coordinates count from that imageable origin and images are cut to
  // that imageable area. A medium that comes upright for a turned page
  // would otherwise put the page's corner at the upright sheet's margins.
  // The page state's own medium is never changed.
  if (media != nullptr && ownJob) {
    const int32_t degrees = context_.output.Writer().PageDevice().GetOrientation() * 90;
    context_.page.media =
        GCountedPtr(GPageSetUp::Oriented(*media, degrees, base_.JobContext()).release());
  } else {
    context_.page.media = GCountedPtr(media);
  }
  int16_t width = kPsDefaultPageWidth;
  int16_t height = kPsDefaultPageHeight;
  if (media != nullptr) {
    const uint16_t xDpi = media->GetXResolution() != 0 ? media->GetXResolution() : context_.xResolution;
    const uint16_t yDpi = media->GetYResolution() != 0 ? media->GetYResolution() : context_.yResolution;
    const int16_t w = PsPoints(media->GetSize()->x, xDpi);
    const int16_t h = PsPoints(media->GetSize()->y, yDpi);
    // A medium without a size keeps the default page.
    if (w > 0 && h > 0) {
      width = w;
      height = h;
    }
    const RWCString& type = media->GetMediaTypeName();
    if (setUp.MediaTypeChange(type) && ownJob) device.SetMediaType(type);
  }
  if (!ownJob) return;
  // Each page keeps portrait or not by its own paper: a page the setting
  // does not cover is laid out by its orientation.
  int32_t keep = context_.job.keepPortrait.Or(0);
  if (keep != 0) {
    int32_t entry = 0;
    const bool listed = GSettingQuery::Number(setUp.PaperEntry(media != nullptr ? media->GetPaperId() : 0), &entry);
    if (!((!listed || entry >= GPageSetUp::kCustomPaperFirst) && context_.output.StreamMode() != 2)) keep = 0;
  }
  // A square page has no long side to lay across: a landscape page is
  // turned on it as on a portrait page, as the other languages turn it.
  if (width == height) keep = 1;
  device.SetKeepPortrait(keep);
  device.SetPageSize(width, height);
}

void GPostScriptPage::TakeColourControl() {
  const int32_t mode = context_.job.colourTreatment.value;
  const uint32_t pages = context_.page.count;
  const bool alternate = context_.job.colourTreatment.set &&
                         ((pages > 0 && mode == kPsAlternateForLaterPages) || (pages == 0 && mode == kPsAlternateForFirstPage));
  const GCountedPtr& settings = alternate ? context_.job.sideColourSettings : context_.job.colourSettings;
  const auto* control = dynamic_cast<const GTintwrightAttribute*>(settings.Pointee());
  if (control == nullptr) return;
  GCountedPtr configuration(base_.Configuration());
  RWCString texts[6];
  for (int kind = 0; kind < 3; ++kind) {
    for (int setting = 0; setting < 2; ++setting) {
      unsigned char code = 0;
      control->GetSetting(kind, setting, &code);
      const int32_t* list = setting == 0 ? &GFeatureIds::kColorMapCodes : &GFeatureIds::kHalftoneCodes;
      GetMappedFeatureString(&texts[kind * 2 + setting], list, configuration, code);
    }
  }
  context_.output.Writer().SetColourStrings(texts);
}

void GPostScriptPage::ReadPageSettings(GPageSetUp& setUp) {
  PSLIBPageDevice& w = context_.output.Writer().PageDevice();
  if (context_.document.applicationMode == 0) {
    // The page device keeps its copy count: a page of one copy after one
    // of more sets it back.
    int16_t copies = 0;
    if (setUp.CopiesChange(&copies)) {
      w.SetCopyCount(copies);
      if (copies > 1) w.SetCollate(0);
    }
    w.SetOrientation(static_cast<uint8_t>(setUp.QuarterTurns()));
    // The page device keeps its duplex mode from page to page: a page that
    // changes it sets it on its front side, as the PCL languages do.
    if (const int16_t duplex = setUp.DuplexChange(true); duplex >= 0) w.SetDuplex(duplex);
    // A tray the map lacks leaves the page device's position as it is.
    if (const GPageSetUp::Tray tray = setUp.TrayChange(0); tray.send && tray.mapped) {
      if (tray.code == kPsManualFeedPosition) {
        w.SetMediaPosition(kPsManualFeedTray);
        w.SetManualFeed(1);
      } else if (tray.code != 254 && tray.code != 255) {
        w.SetManualFeed(0);
        w.SetMediaPosition(static_cast<int16_t>(tray.code));
      }
    }
  }
  // The paper's sides, whichever way the page lies on it.
  const auto paper = [&w] {
    const int16_t width = w.GetPageWidth();
    const int16_t height = w.GetPageHeight();
    return std::pair<int16_t, int16_t>(std::min(width, height), std::max(width, height));
  };
  const auto before = paper();
  TakeMedia(setUp);
  setUp.CountSide();
  // Another paper starts a new sheet.
  if (paper() != before) setUp.StartSheet();
}

void GPostScriptPage::PageStart(GPageStart* command) {
  GPostScriptOutput& output = context_.output;
  int16_t status = base_.BasePageStart(command);
  if (status != 0) return output.Relatch(status);
  // The job is one document of the channel, whatever its pages: a spooler
  // channel makes each document a print job. A channel that is open but
  // outside a document (one a document break ended) begins one.
  if (GOutputChannel* channel = base_.OutputChannel()) {
    status = channel->BeginDocument();
    if (status != 0) return output.Relatch(status);
  }
  base_.ResetPageGraphics();
  GState* page = base_.StateSection(GFeatureIds::kPageState);
  GPageSetUp setUp = base_.SetUpPage(page);
  ReadPageSettings(setUp);
  if (context_.colourMode == 0 || context_.colourMode == 1) TakeColourControl();
  ++context_.page.count;
  const bool ownJob = context_.document.applicationMode == 0;
  PSLIB& writer = output.Writer();
  if (context_.page.firstPending != 0) {
    if (ownJob) {
      if (const GJobSetUp::Option& edge = context_.job.edgeToEdge; edge.set && edge.value >= 0)
        writer.PageDevice().SetExtendedPrintArea(edge.value != 0 ? 1 : 0);
      writer.WriteJobHeader(context_.job.leadingControlD.Is(1) ? 1 : 0);
      output.EnterStreamMode(1);
    } else {
      output.EnterStreamMode(2);
    }
    context_.page.firstPending = 0;
    drawing_.ForgetFontProcSets();
  }
  if (ownJob) writer.WritePageSetup();
  drawing_.StartPage(ownJob);
  GPostScriptContext::ClearChangedMarks(page);
  base_.EnterPage();
  if (ownJob) {
    auto* transform =
        page != nullptr ? dynamic_cast<GTransformAttribute*>(page->FindByClass(GTransformAttributeClassId)) : nullptr;
    if (transform != nullptr) {
      paths_.SetTransform(transform);
    } else {
      // The drawing is in device pixels from the top left corner: without a
      // page transform of its own the page still gets the device transform
      // before its first drawing, or every drawing would land in points,
      // far off the sheet.
      output.SetDeviceTransformPending(true);
    }
  }
}

void GPostScriptPage::PageEnd(GPageEnd*) {
  base_.EnterDocument();
  if (context_.document.applicationMode == 0) {
    context_.output.Writer().WritePageEnd();
    context_.output.Writer().Flush();
  }
  base_.PathDepth() = 0;
  base_.SetClipPathFlag(0);
  context_.page.media = GCountedPtr();
  context_.output.SetDeviceTransformPending(false);
}
