#include "pdl/pclxl/GCheetahPage.h"

#include <utility>
#include <vector>

#include "graphics/GDitherMatrix.h"
#include "model/GColorAttributes.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GOutputChannel.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "model/GTintwrightAttribute.h"
#include "model/MAssociationList.h"
#include "pdl/pclxl/GCheetahContext.h"
#include "pdl/pclxl/GCheetahDrawingState.h"
#include "pdl/pclxl/GCheetahOutput.h"
#include "pdl/GPageSetUp.h"
#include "pdl/pclxl/XLOperators.h"
#include "printpath/GPageCommand.h"

namespace {

using namespace GFeatureIds;
namespace Q = GSettingQuery;

// Vendor-unique settings of the job and the page.
constexpr uint32_t kVUDeviceHalftone18 = 0x71762008;
constexpr uint32_t kVUDeviceHalftone22 = 0x71762009;

// Class id of the transform attribute.
constexpr RWClassID kCheetahTransformClassId = 103;

// Feature id 0, for the keys of the device model's maps.
const int32_t kNoFeatureId = 0;

// BeginPage's attributes, written one by one ahead of the operator as the
// page's settings decide them.
enum : uint8_t {
  kAttrMediaSize = 0x25,
  kAttrMediaSource = 0x26,
  kAttrMediaType = 0x27,
  kAttrOrientation = 0x28,
  kAttrCustomMediaSize = 0x2F,
  kAttrCustomMediaSizeUnits = 0x30,
  kAttrSimplexPageMode = 0x34,
  kAttrDuplexPageMode = 0x35,
};
constexpr uint8_t kOpBeginPage = 0x43;

void PageByte(XLStream* s, uint8_t value, uint8_t attribute) {
  XLWriteUByte(s, value);
  XLWriteAttributeId(s, attribute);
}

void PageName(XLStream* s, const RWCString& name, uint8_t attribute) {
  XLWriteUByteArray(s, reinterpret_cast<const uint8_t*>(name.Data()), static_cast<uint32_t>(name.Length()));
  XLWriteAttributeId(s, attribute);
}

// CustomMediaSize as a real32 pair in inches, the type the interpreter
// reads for sizes such as 8.5 by 14.
void PageCustomSize(XLStream* s, float width, float height) {
  XLWriteReal32XY(s, width, height);
  XLWriteAttributeId(s, kAttrCustomMediaSize);
  PageByte(s, 0, kAttrCustomMediaSizeUnits);
}

// The medium a page keeps when its settings name none: Letter.
const char kDefaultMediaName[] = "LETTER";

}  // namespace

void GCheetahPage::WriteDuplex(int16_t value) {
  XLStream* const s = context_.output.S();
  if (value == 1) {
    PageByte(s, 0, kAttrDuplexPageMode);
  } else if (value == 2) {
    PageByte(s, 1, kAttrDuplexPageMode);
  } else {
    PageByte(s, 0, kAttrSimplexPageMode);
  }
}

void GCheetahPage::WriteMedia(GPageSetUp& setUp, int16_t orientation) {
  XLStream* const s = context_.output.S();
  GMedia* media = setUp.Medium();
  MAssociationList* sizes = setUp.PaperList();
  // The page keeps its medium turned to the page, margins and all: page
  // coordinates count from that imageable origin and images are cut to
  // that imageable area. The page state's own medium is never changed.
  context_.page.media =
      media != nullptr
          ? GCountedPtr(GPageSetUp::Oriented(*media, orientation * 90, base_.JobContext()).release())
          : GCountedPtr();
  if (media == nullptr || media->ClassId() != GMediaClassId || sizes == nullptr) {
    // A page always has a medium: Letter when the page names none or the
    // device model cannot name the medium's size.
    setUp.CountSide();
    if (media == nullptr) {
      PageName(s, RWCString(kDefaultMediaName), kAttrMediaSize);
      return;
    }
    const float width = media->GetXResolution() != 0 ? static_cast<float>(media->GetSize()->x) / media->GetXResolution() : 8.5f;
    const float height = media->GetYResolution() != 0 ? static_cast<float>(media->GetSize()->y) / media->GetYResolution() : 11.0f;
    const bool turned = orientation == 1 || orientation == 3;
    if (width > 0 && height > 0) {
      PageCustomSize(s, turned ? height : width, turned ? width : height);
    } else {
      PageName(s, RWCString(kDefaultMediaName), kAttrMediaSize);
    }
    return;
  }
  const RWCString& type = media->GetMediaTypeName();
  if (setUp.MediaTypeChange(type)) PageName(s, type, kAttrMediaType);
  setUp.CountSide();
  RWCString name;
  if (Q::Text(setUp.PaperEntry(media->GetPaperId()), &name) && name.Length() > 0) {
    PageName(s, name, kAttrMediaSize);
    return;
  }
  float width = media->GetXResolution() != 0 ? static_cast<float>(media->GetSize()->x) / media->GetXResolution() : 0;
  float height = media->GetYResolution() != 0 ? static_cast<float>(media->GetSize()->y) / media->GetYResolution() : 0;
  if (orientation == 1 || orientation == 3) std::swap(width, height);
  PageCustomSize(s, width, height);
  setUp.StartSheet();
}

template <class Setting>
uint8_t GCheetahPage::DeviceValueOf(uint8_t code) {
  Setting setting(code, &kNoFeatureId);
  return static_cast<uint8_t>(setting.GetDeviceValue(GCountedPtr(base_.Configuration())));
}

// The per-object colour controls of the page: neutral axis, halftone,
// adaptive halftoning and trapping, colour treatment, each code turned into
// the device's value through the device model's mapping lists.
void GCheetahPage::WriteColourTreatment(GState* page) {
  XLStream* const s = context_.output.S();
  if (page == nullptr) return;
  constexpr int kAllObjects = 3;
  // Both forms start with the neutral axis and the halftone of text,
  // vector and raster objects (kinds 0 and 1 in both).
  auto axisAndHalftone = [this, s](auto code) {
    XLSetNeutralAxisObjects(s, DeviceValueOf<GNeutralGrays>(code(0, 0)), DeviceValueOf<GNeutralGrays>(code(1, 0)),
                            DeviceValueOf<GNeutralGrays>(code(2, 0)));
    XLSetHalftoneMethodObjects(s, DeviceValueOf<GHalftoneEnhanced>(code(0, 1)),
                               DeviceValueOf<GHalftoneEnhanced>(code(1, 1)),
                               DeviceValueOf<GHalftoneEnhanced>(code(2, 1)));
  };
  auto* enhanced = dynamic_cast<GTintwrightEnhancedAttribute*>(page->FindByClass(GTintwrightEnhancedAttributeClassId));
  if (enhanced != nullptr && enhanced->ClassId() == GTintwrightEnhancedAttributeClassId) {
    auto code = [enhanced](int objectType, int selector) {
      unsigned char value = 0;
      enhanced->GetEnhancedSetting(objectType, selector, &value);
      return static_cast<uint8_t>(value);
    };
    using E = GTintwrightEnhancedAttribute;
    static_assert(E::kNeutralGrays == 0 && E::kHalftone == 1);
    axisAndHalftone(code);
    const uint8_t edge = DeviceValueOf<GEdgeControl>(code(kAllObjects, E::kEdgeControl));
    const uint8_t adaptive = edge != 0 ? 1 : 0;
    XLSetAdaptiveHalftoningObjects(s, adaptive, adaptive, adaptive);
    XLSetColorTrapping(s, edge);
    XLSetColorTreatment(s, DeviceValueOf<GSRGBColor>(code(kAllObjects, E::kRGBColor)));
  }
  auto* second = dynamic_cast<GTintwrightEnhancedAttributeVer2*>(
      page->FindByClass(GTintwrightEnhancedAttributeVer2ClassId));
  if (second != nullptr) {
    auto code = [second](int objectType, int kind) {
      unsigned char value = 0;
      second->GetCode(objectType, kind, &value);
      return static_cast<uint8_t>(value);
    };
    using V = GTintwrightEnhancedAttributeVer2;
    static_assert(V::kNeutralGrays == 0 && V::kHalftone == 1);
    axisAndHalftone(code);
    XLSetColorTreatmentObjects(s, DeviceValueOf<GSRGBExtension>(code(0, V::kSRGBColor)),
                               DeviceValueOf<GSRGBExtension>(code(1, V::kSRGBColor)),
                               DeviceValueOf<GSRGBExtension>(code(2, V::kSRGBColor)));
    const uint8_t edge = DeviceValueOf<GEdgeControl>(code(kAllObjects, V::kEdgeControl));
    XLSetAdaptiveHalftoningAll(s, edge != 0 ? 1 : 0);
    XLSetColorTrapping(s, edge);
  }
}

void GCheetahPage::PageStart(GPageStart* command) {
  XLStream* const s = context_.output.S();
  if (const int16_t status = base_.BasePageStart(command); status != 0) {
    context_.output.Relatch(status);
    return;
  }
  // The job is one document of the channel, whatever its pages: a spooler
  // channel makes each document a print job. A channel that is open but
  // outside a document (one a document break ended) begins one.
  if (GOutputChannel* channel = base_.OutputChannel()) {
    if (const int16_t begun = channel->BeginDocument(); begun != 0) {
      context_.output.Relatch(begun);
      return;
    }
  }
  base_.ResetPageGraphics();

  if (auto* matrix = context_.job.DitherMatrix()) {
    if (matrix->GetMatrixId() == -1 && matrix->GetDepth() == 2 && matrix->GetResolution() == 600) {
      if (matrix->GetKind() == 18) XLVendorUnique(s, kVUDeviceHalftone18);
      else if (matrix->GetKind() == 22) XLVendorUnique(s, kVUDeviceHalftone22);
    }
  }

  GState* page = base_.StateSection(kPageState);
  GPageSetUp setUp = base_.SetUpPage(page);
  setUp.Copies(&context_.page.copies);
  const auto orientation = static_cast<int16_t>(setUp.QuarterTurns());
  PageByte(s, static_cast<uint8_t>(orientation), kAttrOrientation);

  if (const int16_t duplex = setUp.DuplexChange(true); duplex >= 0) WriteDuplex(duplex);

  // A custom size selects its tray again.
  const GMedia* media = setUp.Medium();
  const bool custom = media != nullptr && GPageSetUp::IsCustomPaper(media->GetPaperId());
  if (const GPageSetUp::Tray tray = setUp.TrayChange(0, custom); tray.send)
    PageByte(s, static_cast<uint8_t>(tray.code), kAttrMediaSource);
  WriteMedia(setUp, orientation);
  XLWriteOperator(s, kOpBeginPage);
  WriteColourTreatment(page);

  if (auto* matrix = context_.job.DitherMatrix()) {
    if (matrix->GetMatrixId() != -1 && matrix->GetWidth() > 0 && matrix->GetHeight() > 0) {
      std::vector<uint8_t> thresholds(static_cast<size_t>(matrix->GetWidth()) * matrix->GetHeight());
      const uint32_t copied = matrix->CopyAll(thresholds.data(), matrix->GetWidth(), matrix->GetHeight());
      XLSetHalftoneMethodMatrix(s, matrix->GetWidth(), matrix->GetHeight(), 2, 0);
      XLWriteEmbeddedBytes(s, thresholds.data(), copied);
    }
  }
  drawing_.SendClipMode(0);
  // Figures fill by the even-odd rule unless a graphic asks for another,
  // as in the other languages; the printer's own default is non-zero
  // winding.
  drawing_.SendFillMode(1);
  // Page coordinates count from the imageable origin, as the page filters
  // and the other generators take them: a page without a transform of its
  // own gets its origin there. A transform starts from the default CTM and
  // so replaces this origin.
  const GMedia* medium = context_.page.Media();
  if (medium != nullptr && (page == nullptr || page->FindByClass(kCheetahTransformClassId) == nullptr)) {
    const GShortPoint origin = *medium->GetImageableOrigin();
    if (origin.x != 0 || origin.y != 0) XLSetPageOriginS16(s, origin.x, origin.y);
  }
  if (page != nullptr) page->MarkAllUnchanged();
  base_.EnterPage();
}

void GCheetahPage::PageEnd(GPageEnd*) {
  XLStream* const s = context_.output.S();
  base_.EnterDocument();
  // One copy where the page names none.
  int16_t copies = 1;
  static_cast<void>(GPageSetUp::CopiesOf(base_.StateSection(kPageState), &copies));
  XLEndPageCopies(s, static_cast<uint16_t>(copies));
  context_.output.Flush();
  base_.PathDepth() = 0;
  base_.SetClipPathFlag(0);
  context_.page.media = GCountedPtr();
}
