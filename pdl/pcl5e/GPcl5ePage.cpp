// GPcl5ePage: a page's start (orientation, duplex, tray, paper, media
// type, logical page and registration) and end (its copies).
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
#include "pdl/pcl5e/GPcl5eDrawingState.h"
#include "pdl/pcl5e/GPcl5eMode.h"
#include "pdl/pcl5e/GPcl5eOutput.h"
#include "pdl/pcl5e/GPcl5ePage.h"
#include "printpath/GJobContext.h"
#include "rw/RWBinaryFile.h"
#include "rw/RWVirtualStream.h"

namespace {

using namespace GFeatureIds;

// The paper id of the reference sheet of custom sizes, just past the
// custom ids.
constexpr int16_t kReferenceSheetId = GPageSetUp::kCustomPaperLast + 1;

}  // namespace

void GPcl5ePage::PageStart(GPageStart* command) {
  context_.output.Relatch(base_.BasePageStart(command));
  if (context_.output.Status() != 0) return;
  // The job is one document of the channel, whatever its pages: a spooler
  // channel makes each document a print job. A channel that is open but
  // outside a document (one a document break ended) begins one.
  if (GOutputChannel* channel = base_.OutputChannel()) {
    context_.output.Relatch(channel->BeginDocument());
    if (context_.output.Status() != 0) return;
  }
  drawing_.Mode().EnterPclMode(0, true);
  GState* page = base_.StateSection(kPageState);
  GPageSetUp setUp = base_.SetUpPage(page);
  setUp.Copies(&context_.page.copies);
  base_.ResetPageGraphics();

  // Orientation, always written on every page.
  Sheet sheet;
  sheet.turns = setUp.QuarterTurns();
  drawing_.Mode().SetOrientation(sheet.turns, true);

  const int16_t duplex = setUp.DuplexChange((context_.capabilities & GPcl5eCapability::kCapNoDuplex) == 0);
  if (duplex >= 0) context_.output.Emit("#1B&l%fA%A0S", duplex == 1 ? 2 : duplex == 2 ? 1 : 0);
  // A tray the printer's map lacks is the printer's automatic choice.
  if (const GPageSetUp::Tray tray = setUp.TrayChange(7); tray.send) context_.output.Emit("#1B&l%fA%A0H", tray.code);

  SelectMedium(setUp, sheet);
  setUp.CountSide();
  // Where the dither matrix starts on the sheet: the imageable origin of
  // the paper upright, from which an upright page lays it.
  context_.page.ditherAnchor =
      *GPageSetUp::Oriented(context_.page.Media(), 0, base_.JobContext())->GetImageableOrigin();
  drawing_.Mode().StartPrintDirection();

  const GMedia& media = context_.page.Media();
  sheet.xr = media.GetXResolution() != 0 ? media.GetXResolution() : context_.xResolution;
  sheet.yr = media.GetYResolution() != 0 ? media.GetYResolution() : context_.yResolution;
  sheet.size = *media.GetSize();
  sheet.extent = *media.GetImageableExtent();
  sheet.origin = *media.GetImageableOrigin();
  sheet.code101 = (context_.capabilities & GPcl5eCapability::kCapCustomCode101) != 0;
  sheet.decipoints = (context_.capabilities & GPcl5eCapability::kCapCustomDecipoints) != 0;
  const int registered = sheet.papers ? SendPaper(setUp, sheet) : 0;
  SendLogicalPage(sheet, registered);
  base_.EnterPage();
}

void GPcl5ePage::SelectMedium(GPageSetUp& setUp, Sheet& sheet) {
  // Every page has a medium: the page state's, else the default one.
  GMedia* media = setUp.Medium();
  context_.page.media = GCountedPtr(media != nullptr ? static_cast<MPersistentObject*>(new GMedia(*media))
                                            : static_cast<MPersistentObject*>(new GMedia(context_.page.Media())));
  sheet.papers = setUp.PaperList() != nullptr;
  sheet.paper = GPageSetUp::PaperKey(context_.page.Media().GetPaperId());
  if (!sheet.papers) return;
  sheet.entry = dynamic_cast<GSelectionString*>(setUp.PaperEntry(sheet.paper));
  sheet.custom = sheet.entry == nullptr || sheet.entry->GetValue() >= GPageSetUp::kCustomPaperFirst;
  if ((context_.capabilities & GPcl5eCapability::kCapCustomCode101) != 0 && sheet.custom && sheet.turns == 3) {
    sheet.turns = 1;
    drawing_.Mode().SetOrientation(sheet.turns, false);
  }
  // The page's frame is the sheet turned to the page. The turned medium is
  // the printer's, which names no paper type: the type is the page's own.
  const RWCString typeName = context_.page.Media().GetMediaTypeName();
  const int degrees = sheet.turns * 90;
  if (context_.page.Media().GetOrientation() != degrees)
    context_.page.media = GCountedPtr(
        GPageSetUp::Oriented(context_.page.Media(), degrees, base_.JobContext()).release());
  SendMediaType(setUp, typeName);
}

void GPcl5ePage::SendMediaType(GPageSetUp& setUp, const RWCString& typeName) {
  if (typeName.Length() == 0) drawing_.Mode().ColourSetup();
  if (!setUp.MediaTypeChange(typeName)) return;
  drawing_.Mode().ColourSetup();
  GConfiguration* configuration = base_.Configuration();
  if (auto* types = dynamic_cast<MAssociationList*>(configuration->FindById(kMediaTypeCodes))) {
    for (size_t i = 0; i < types->Children().Count(); ++i) {
      auto* association = dynamic_cast<MPersistentAssociation*>(types->Children().Data()[i].Pointee());
      MPersistentObject* key = association != nullptr ? association->GetKey() : nullptr;
      auto* name = dynamic_cast<GStringAttribute*>(key);
      auto* selection = dynamic_cast<GSelectionString*>(key);
      auto* code = association != nullptr ? dynamic_cast<GValueAttribute*>(association->GetValue()) : nullptr;
      const bool same = (name != nullptr && name->GetString() == typeName) ||
                        (selection != nullptr && selection->GetText() == typeName);
      if (same && code != nullptr) {
        context_.output.Emit("#1B&l%fA%A0M", code->GetValue());
        return;
      }
    }
  } else {
    // The name goes out as it is: "#" and "%" in it are its own bytes.
    const size_t length = typeName.Length() > 0xFFFE ? 0xFFFE : typeName.Length();
    context_.output.Emit("#1B&n%fA%A0Wd", static_cast<int32_t>(length + 1));
    context_.output.EmitRaw(typeName.Data(), static_cast<int32_t>(length));
  }
}

int GPcl5ePage::SendPaper(GPageSetUp& setUp, const Sheet& sheet) {
  const int m = sheet.turns;
  const bool customSize = sheet.custom && !sheet.code101;
  // The custom size's id goes out again whatever the printer holds.
  const bool always = sheet.paper == GPageSetUp::kCustomPaperFirst;
  const bool selected = drawing_.Mode().SelectPaper(sheet.paper, always, [&] {
    if (customSize && sheet.decipoints) {
      const bool turned = m == 1 || m == 3;
      context_.output.Emit("#1B&f%fA720*C+1-C/%A0i%fB720*D+1-D/%A0J", turned ? sheet.size.y : sheet.size.x,
                           turned ? sheet.size.x : sheet.size.y, sheet.xr, sheet.yr);
    }
    if (sheet.entry != nullptr)
      context_.output.Emit(sheet.entry->GetText().Data());
    else
      context_.output.Emit("#1B&l101A");
  });
  if (selected)
    setUp.StartSheet();  // a new paper size starts a new sheet
  else if (sheet.code101 && sheet.custom)
    context_.output.Emit("#1B&l101A");
  if (customSize && sheet.decipoints) {
    const int expected = (m == 1 || m == 3) ? sheet.xr / 5 : sheet.xr / 4;
    GShortPoint opposite;
    context_.page.Media().GetOppositeMargins(&opposite);
    if (!(sheet.origin.x == expected && opposite.x == expected)) {
      uint8_t frame[16] = {0x1B, '&', 'a', '1', '0', 'W'};
      const int left = sheet.origin.x * 720 / sheet.xr;
      const int width = sheet.extent.x * 720 / sheet.xr;
      const int height = sheet.size.y * 720 / sheet.yr;
      frame[6] = static_cast<uint8_t>(left >> 8);
      frame[7] = static_cast<uint8_t>(left);
      frame[10] = static_cast<uint8_t>(m);
      frame[12] = static_cast<uint8_t>(width >> 8);
      frame[13] = static_cast<uint8_t>(width);
      frame[14] = static_cast<uint8_t>(height >> 8);
      frame[15] = static_cast<uint8_t>(height);
      context_.output.EmitRaw(frame, sizeof frame);
    }
  }
  int registered = 0;
  if (customSize && !sheet.decipoints)
    registered = WriteCustomSizeRegistration(context_.page.Media(), m * 90, (setUp.Sides() & 1) != 0,
                                             setUp.ManualDuplex());
  if (!sheet.custom && !sheet.code101 && !sheet.decipoints) context_.output.Emit("#1B&l0u0Z");
  return registered;
}

void GPcl5ePage::SendLogicalPage(const Sheet& sheet, int registered) {
  const int m = sheet.turns;
  const GShortPoint& origin = sheet.origin;
  context_.output.Emit("#1B&l0E");
  const int w = context_.DitherWidth();
  drawing_.Mode().MoveCursor(static_cast<int16_t>(w - (((origin.x - 1) % w) + w) % w), 14, true, true);
  context_.output.Emit("#1B*pR");
  if (context_.job.EdgeToEdge()) {
    // Edge to edge, a printer that the job's PJL told so lays a portrait
    // logical page from the sheet's edge and takes no left offset from the
    // logical-page command, while one that was not told takes it. So the
    // portrait page is defined from the edge and moved onto the imageable
    // origin by the left offset registration, which both take (upside down
    // the page's left is the sheet's right): drawing coordinates start at
    // the imageable origin either way. A landscape page keeps its offset.
    const bool portrait = m == 0 || m == 2;
    context_.output.Emit("#1B&a10W%fF720*D/%I2%fG%I2%fA%I1#00%fB720*D/%I2%fC720*E/%I2#1B&l0E#1B&a0L", m,
                         sheet.extent.x, sheet.extent.y, sheet.xr, sheet.yr, portrait ? 0 : origin.x, 0);
    if (portrait) context_.output.Emit("#1B&l%fA%A0U", registered + (m == 0 ? 1 : -1) * origin.x * 720 / sheet.xr);
  }
  if (sheet.code101 && sheet.custom) {
    context_.output.Emit("#1B*c%fA720*C+1-C/%A0x%fB720*D+1-D/%A0Y", sheet.size.x - sheet.xr / 2,
                         sheet.size.y - sheet.yr / 2, sheet.xr, sheet.yr);
    if (m == 1) context_.output.Emit("#1B*c0T#1B&l1C#1B&l17E");
  } else {
    context_.output.Emit("#1B*c%fA720*C+1-C/%A0x%fB720*D+1-D/%A0Y", sheet.extent.x, sheet.extent.y, sheet.xr,
                         sheet.yr);
  }
  drawing_.Mode().MoveCursor(0, origin.y, true, true);
  context_.output.Emit("#1B*c0T");
  const bool landscape = m == 1 || m == 3;
  if ((landscape && (context_.capabilities & ((1u << 5) | (1u << 6))) != 0) ||
      (!landscape && (context_.capabilities & ((1u << 5) | (1u << 7))) != 0)) {
    GShortPoint opposite;
    context_.page.Media().GetOppositeMargins(&opposite);
    context_.output.Emit("#1B&l-%fA%A0Z", landscape ? opposite.x * 720 / sheet.xr : origin.y * 720 / sheet.yr);
  }
}

void GPcl5ePage::PageEnd(GPageEnd*) {
  drawing_.Mode().EnterPclMode(0, false);
  base_.EnterDocument();
  // One copy where the page names none.
  int16_t copies = 1;
  static_cast<void>(GPageSetUp::CopiesOf(base_.StateSection(kPageState), &copies));
  context_.page.copies = copies;
  context_.output.Emit("#1B&l%fA%A0X#0C", context_.page.copies);
  context_.output.Flush();
  context_.page.media = GCountedPtr();
}

int GPcl5ePage::WriteCustomSizeRegistration(const GMedia& media, int degrees, bool front, bool manual) {
  const int xr = media.GetXResolution() != 0 ? media.GetXResolution() : context_.xResolution;
  const int yr = media.GetYResolution() != 0 ? media.GetYResolution() : context_.yResolution;
  const int W = media.GetSize()->x, H = media.GetSize()->y;
  const int EW = media.GetImageableExtent()->x, EH = media.GetImageableExtent()->y;
  const int Pw = W * 720 / xr, Ph = H * 720 / yr, Pw6 = (W + xr / 6) * 720 / xr;
  const int Ew = EW * 720 / xr, Eh = EH * 720 / yr;
  int Rw = Pw, Rh = Ph;
  GConfiguration* configuration = base_.Configuration();
  if (const GCountedPtrVector* pool =
          configuration != nullptr ? Pcl5eMembers(configuration->FindById(kPrinterMediaPool)) : nullptr) {
    for (size_t i = 0; i < pool->Count(); ++i) {
      auto* sheet = dynamic_cast<GMedia*>(pool->Data()[i].Pointee());
      if (sheet != nullptr && sheet->GetPaperId() == kReferenceSheetId &&
          sheet->GetOrientation() == media.GetOrientation() && sheet->GetXResolution() == media.GetXResolution() &&
          sheet->GetYResolution() == media.GetYResolution()) {
        Rw = sheet->GetSize()->x * 720 / xr;
        Rh = sheet->GetSize()->y * 720 / yr;
        break;
      }
    }
  }
  int o = degrees;
  if ((context_.capabilities & GPcl5eCapability::kCapSwapRotatedSizes) != 0) o = o == 90 ? 270 : o == 270 ? 90 : o;
  const bool q = (context_.capabilities & GPcl5eCapability::kCapAlignToEdge) != 0;
  const bool t = manual && base_.DuplexSent() != 0;
  auto half = [](int v) { return static_cast<int16_t>(v) / 2; };
  int A = 0, B = 0, C = 0, D = 0;
  switch (o) {
    case 90:
      A = Ph; B = Ew;
      if (front) { C = q ? Ph - Rh : half(Ph - Rh); D = 0; }
      else { C = q ? 0 : t ? half(Ph - Rh) : half(Rh - Ph); D = t ? 0 : Rw - Pw; }
      break;
    case 180:
      A = Pw; B = Eh;
      if (front) { C = q ? Rw - Pw6 : half(Pw6 - Rw); D = Ph - Rh; }
      else { C = q ? 0 : t ? half(Pw6 - Rw) : half(Rw - Pw6); D = t ? Ph - Rh : 0; }
      break;
    case 270:
      A = Ph; B = Ew;
      if (front) { C = q ? 0 : half(Rh - Ph); D = Pw - Rw; }
      else { C = q ? Ph - Rh : t ? half(Rh - Ph) : half(Ph - Rh); D = t ? Pw - Rw : 0; }
      break;
    default:
      A = Pw; B = Eh;
      if (front) { C = q ? 0 : half(Rw - Pw6); D = 0; }
      else { C = q ? Pw6 - Rw : t ? half(Rw - Pw6) : half(Pw6 - Rw); D = t ? 0 : Rh - Ph; }
      break;
  }
  context_.output.Emit("#1B&f%fB%A0f%fA%A0G#1B&l%fC%A0u%fD%A0Z", A, B, C, D);
  return C;
}
