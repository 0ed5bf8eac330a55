#include "winnt40/GNT40DevMode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "driver/GBookletOffer.h"
#include "driver/GDriverInstance.h"
#include "driver/GSettingValue.h"
#include "driver/GSpoolerFormServices.h"
#include "model/GAccessoryStapling.h"
#include "model/GAttributeComposite.h"
#include "model/GBin.h"
#include "model/GConfiguration.h"
#include "model/GCustomMediaSize.h"
#include "model/GFeatureIds.h"
#include "model/GFinishingChoices.h"
#include "model/GOutputBinChoice.h"
#include "model/GFormToTrayDatabase.h"
#include "model/GMedia.h"
#include "model/GMediaPool.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GRangeAttribute.h"
#include "model/GResourceMappingList.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentAssociation.h"
#include "model/MPersistentIterator.h"
#include "driver/osfactry.h"
#include "resources/StringIds.h"
#include "win32/Module.h"

namespace {

using PA = DevmodePrivateArea;
using SV = GSettingValue;

#define DM_OFFSET(field) offsetof(DEVMODEW, field)

uint8_t* Bytes(DEVMODEW* dm) { return reinterpret_cast<uint8_t*>(dm); }
const uint8_t* Bytes(const DEVMODEW* dm) { return reinterpret_cast<const uint8_t*>(dm); }

int16_t Short(const uint8_t* dm, size_t offset) { return PA::GetShort(dm, offset); }
void SetShort(uint8_t* dm, size_t offset, int32_t value) { PA::SetShort(dm, offset, static_cast<int16_t>(value)); }

// DEVMODE versions whose public record has the collation and form-name fields.
bool IsCurrentVersion(int version) { return version == 0x0400 || version == 0x0401; }

// The direct children of an object, borrowed.
std::vector<MPersistentObject*> Children(MPersistentObject* parent) {
  std::vector<MPersistentObject*> out;
  if (parent == nullptr) return out;
  std::unique_ptr<MPersistentIterator> it(parent->CreateIterator());
  if (!it) return out;
  while (it->Advance()) {
    if (it->Current() != nullptr) out.push_back(it->Current());
  }
  return out;
}

// Copies a table member's value into the settings attribute of the same id
// (a value attribute takes the value, a string attribute the text); missing
// or other attributes are left alone.
void CopyMemberIntoSettings(MPersistentObject* member, MPersistentObject* settings) {
  MPersistentObject* target = SV::Find(settings, member->FeatureId());
  int32_t value = 0;
  RWCString text;
  if (auto* v = dynamic_cast<GValueAttribute*>(target)) {
    if (SV::ValueOf(member, &value)) v->SetValue(static_cast<int16_t>(value));
  } else if (auto* s = dynamic_cast<GStringAttribute*>(target)) {
    if (SV::TextOf(member, &text)) s->SetString(text);
  }
}

// Whether a settings attribute (value or string) holds something else than
// the table member; other kinds and missing attributes never differ.
bool SettingDiffersFromMember(MPersistentObject* member, MPersistentObject* settings) {
  MPersistentObject* target = SV::Find(settings, member->FeatureId());
  if (auto* v = dynamic_cast<GValueAttribute*>(target)) {
    int32_t value = 0;
    return !SV::ValueOf(member, &value) || value != v->GetValue();
  }
  if (auto* s = dynamic_cast<GStringAttribute*>(target)) {
    RWCString text;
    return !SV::TextOf(member, &text) || !(text == s->GetString());
  }
  return false;
}

// The media names the printer reported (configuration 701) as mappings:
// system codes from 16690, device codes from 50, in order.
struct DiscoveredMedium {
  int16_t systemCode;
  int16_t deviceCode;
  RWCString name;
};
std::vector<DiscoveredMedium> DiscoveredMedia(MPersistentObject* configuration) {
  std::vector<DiscoveredMedium> out;
  int16_t n = 0;
  for (MPersistentObject* child : Children(SV::Find(configuration, GFeatureIds::kDiscoveredMediaNames))) {
    RWCString name;
    if (!SV::TextOf(child, &name)) continue;
    out.push_back({static_cast<int16_t>(16690 + n), static_cast<int16_t>(50 + n), name});
    ++n;
  }
  return out;
}

// The spooler's automatic bin (DMBIN_AUTO): the printer chooses the tray.
constexpr int16_t kAutomaticBin = 7;

// A media size in device dots converted to tenths of a millimetre.
int32_t DotsToTenthsMm(int32_t dots, int32_t resolution) { return resolution > 0 ? dots * 254 / resolution : 0; }

}  // namespace

GNT40DevMode::GNT40DevMode(GDriverInstance* instance) : GDevMode(instance) {}

GNT40DevMode::GNT40DevMode(const GNT40DevMode& other) = default;

GNT40DevMode::~GNT40DevMode() = default;

MPersistentObject* GNT40DevMode::Configuration() {
  return GetInstance() != nullptr ? GetInstance()->GetPrinterConfiguration() : nullptr;
}

MPersistentObject* GNT40DevMode::ResolutionScope(MPersistentObject* settings) {
  MPersistentObject* resolution = SV::Find(settings, GFeatureIds::kResolution);
  return resolution != nullptr ? resolution : settings;
}

bool GNT40DevMode::CustomLimit(int16_t paperId, int16_t x, int16_t y, int16_t* width, int16_t* length) {
  auto* pool = dynamic_cast<GMediaPool*>(SV::Find(Configuration(), GFeatureIds::kPrinterMediaPool));
  if (pool == nullptr || x <= 0 || y <= 0) return false;
  GMedia* medium = pool->FindMedia(paperId, 0, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
  if (medium == nullptr) return false;
  *width = static_cast<int16_t>(DotsToTenthsMm(medium->GetSize()->x, x));
  *length = static_cast<int16_t>(DotsToTenthsMm(medium->GetSize()->y, y));
  return true;
}

int GNT40DevMode::AttachInstance(GDriverInstance* instance) {
  GDevMode::AttachInstance(instance);
  if (instance != nullptr &&
      !PA::WideFieldEquals(Buffer(), DM_OFFSET(dmDeviceName), CCHDEVICENAME, instance->GetPrinterName()))
    PA::SetWideField(Buffer(), DM_OFFSET(dmDeviceName), CCHDEVICENAME, instance->GetPrinterName());
  return 1;
}

RWWString GNT40DevMode::GetDeviceName() { return PA::GetWideField(Buffer(), DM_OFFSET(dmDeviceName), CCHDEVICENAME); }

RWWString GNT40DevMode::GetDriverNameTag() {
  const uint8_t* tag = Buffer() + PA::kDriverTagOffset;
  WCHAR chars[PA::kDriverTagSize];
  size_t n = 0;
  while (n < PA::kDriverTagSize && tag[n] != 0) {
    chars[n] = tag[n];
    ++n;
  }
  return RWWString(chars, n);
}

// ---- The public fields ----
//
// One row per public field (or per group of fields that map together): its
// dmFields bits, the setting it stands for, how the settings give the field,
// how the field gives the settings, and how a field an application passes is
// checked. SettingsToPublic, PublicToSettings and Validate walk these rows.
//
// Each pass has its own order, given by the row's step in that pass:
// - settings to fields: the duplex reads the orientation the first row wrote;
// - fields to settings: the source goes before the resolution (a quality
//   mode may be chosen by the media type the source selects) and the
//   resolution before the paper (a custom size is limited at the new
//   resolution), and the duplex after the orientation (the binding edge is
//   taken relative to it);
// - checks: the table's order, which is the order in which the first
//   rejected field is reported when the check stops at it.

// What a row's mapping or check works on.
struct GNT40DevMode::FieldPass {
  GNT40DevMode& self;
  GDriverInstance* instance;
  MPersistentObject* configuration;
  GAttributeComposite* settings;
  // Settings to fields: the record written.
  uint8_t* out = nullptr;
  // Fields to settings and checks: the record read and its dmFields.
  const uint8_t* in = nullptr;
  uint32_t fields = 0;
  // Checks: whether the record has the collation field, whether it names a
  // form, the rejected bits, whether every field is checked, and the
  // verdict so far.
  bool hasFormFields = false;
  bool namesForm = false;
  uint32_t* bad = nullptr;
  bool checkAll = false;
  bool valid = true;

  int16_t In16(size_t offset) const { return Short(in, offset); }
  // Marks the bits rejected; true when the check stops here.
  bool Reject(uint32_t bits) {
    *bad |= bits;
    valid = false;
    return !checkAll;
  }
};

struct GNT40DevMode::FieldRow {
  static constexpr uint8_t kNoStep = 0xFF;
  uint32_t fields;
  // The setting the field stands for (the first of those it maps), 0 for none.
  int32_t feature;
  uint8_t toPublicStep;
  uint8_t toSettingsStep;
  void (*toPublic)(FieldPass&);
  void (*toSettings)(FieldPass&);
  // True when the check stops at a rejection.
  bool (*check)(FieldPass&);
};

// The mappings and checks of the rows.
struct GNT40DevMode::FieldRows {
  // ---- Orientation ----
  static void OrientationToPublic(FieldPass& p) {
    int32_t value = 0;
    if (!SV::Get(p.settings, GFeatureIds::kOrientation, &value)) {
      PA::ClearFieldBits(p.out, DM_ORIENTATION);
      return;
    }
    if (value == 0 || value == 180) SetShort(p.out, DM_OFFSET(dmOrientation), DMORIENT_PORTRAIT);
    if (value == 90 || value == 270) SetShort(p.out, DM_OFFSET(dmOrientation), DMORIENT_LANDSCAPE);
    PA::SetFieldBits(p.out, DM_ORIENTATION);
  }

  // A rotated orientation stays rotated (and a printer whose flip rule says
  // so turns to it), as far as the printer supports it.
  static void OrientationToSettings(FieldPass& p) {
    if ((p.fields & DM_ORIENTATION) == 0) return;
    const int32_t flipRule = SV::GetOr(p.configuration, GFeatureIds::kOrientationFlipRule, 0);
    const int32_t current = SV::GetOr(p.settings, GFeatureIds::kOrientation, 0);
    const int16_t requested = p.In16(DM_OFFSET(dmOrientation));
    int32_t preferred = 0;
    int32_t fallback = 0;
    const bool rotated = current == 180 || current == 270;
    if (requested == DMORIENT_PORTRAIT) {
      preferred = (rotated || (flipRule != 0 && current == 90)) ? 180 : 0;
      fallback = 0;
    } else if (requested == DMORIENT_LANDSCAPE) {
      preferred = (rotated || (flipRule != 0 && current == 0)) ? 270 : 90;
      fallback = 90;
    } else {
      return;
    }
    bool hasPreferred = false;
    bool hasFallback = false;
    for (MPersistentObject* entry : Children(SV::Find(p.configuration, GFeatureIds::kSupportedOrientations))) {
      int32_t degrees = 0;
      if (!SV::ValueOf(entry, &degrees)) continue;
      hasPreferred = hasPreferred || degrees == preferred;
      hasFallback = hasFallback || degrees == fallback;
    }
    if (hasPreferred)
      SV::Set(p.settings, GFeatureIds::kOrientation, static_cast<int16_t>(preferred));
    else if (hasFallback)
      SV::Set(p.settings, GFeatureIds::kOrientation, static_cast<int16_t>(fallback));
  }

  static bool OrientationCheck(FieldPass& p) {
    if ((p.fields & DM_ORIENTATION) == 0) return false;
    const int16_t orientation = p.In16(DM_OFFSET(dmOrientation));
    return orientation != DMORIENT_PORTRAIT && orientation != DMORIENT_LANDSCAPE && p.Reject(DM_ORIENTATION);
  }

  // ---- Resolution and print quality ----
  static void ResolutionToPublic(FieldPass& p) {
    MPersistentObject* scope = ResolutionScope(p.settings);
    int16_t x = 0;
    int16_t y = 0;
    if (!SV::Get16(scope, GFeatureIds::kXResolution, &x) || !SV::Get16(scope, GFeatureIds::kYResolution, &y)) {
      PA::ClearFieldBits(p.out, DM_PRINTQUALITY | DM_YRESOLUTION);
      return;
    }
    // A quality mode names the resolution where one does; otherwise its
    // dots do. The DEVMODE always names the resolution the settings hold,
    // so that validation checks it as an application's: one the printer
    // does not list (a private X resolution of 0, which also leaves the
    // quality member at 0) is refused and replaced, where it was left out
    // of dmFields, kept, and the job refused it.
    int32_t qualityMode = 0;
    int16_t quality = 0;
    if (SV::Get(scope, GFeatureIds::kPrintQualityMode, &qualityMode) && qualityMode <= 0 &&
        p.self.QualityForResolution(p.settings, x, y, &quality) != 0) {
      SetShort(p.out, DM_OFFSET(dmPrintQuality), quality);
      SetShort(p.out, DM_OFFSET(dmYResolution), y);
      PA::ClearFieldBits(p.out, DM_YRESOLUTION);
      PA::SetFieldBits(p.out, DM_PRINTQUALITY);
    } else {
      SetShort(p.out, DM_OFFSET(dmPrintQuality), x);
      SetShort(p.out, DM_OFFSET(dmYResolution), y);
      PA::SetFieldBits(p.out, DM_PRINTQUALITY | DM_YRESOLUTION);
    }
  }

  static bool OffersQualityModes(MPersistentObject* configuration) {
    if (SV::Find(configuration, GFeatureIds::kQualityModeTable) != nullptr) return true;
    for (MPersistentObject* entry : Children(SV::Find(configuration, GFeatureIds::kResolutionList)))
      if (SV::Find(entry, GFeatureIds::kPrintQualityMode) != nullptr) return true;
    return false;
  }

  // A resolution (quality and Y resolution) the printer supports, or the
  // resolution of a quality level (a negative quality); then the bits per
  // pixel and quality mode that go with it.
  static void ResolutionToSettings(FieldPass& p) {
    const int16_t requested = p.In16(DM_OFFSET(dmPrintQuality));
    if ((p.fields & DM_PRINTQUALITY) == 0 || ((p.fields & DM_YRESOLUTION) == 0 && requested >= 0)) return;
    MPersistentObject* scope = ResolutionScope(p.settings);
    MPersistentObject* qualityMember = SV::Find(scope, GFeatureIds::kPrintQualityMode);
    const int16_t currentX = static_cast<int16_t>(SV::GetOr(scope, GFeatureIds::kXResolution, 0));
    const int16_t currentY = static_cast<int16_t>(SV::GetOr(scope, GFeatureIds::kYResolution, 0));
    int16_t x = currentX;
    int16_t y = currentY;
    if (requested < 0) {
      int16_t bits = 0;
      if (p.self.ResolutionForQuality(p.settings, requested, &x, &y, &bits) == 0) {
        x = currentX;
        y = currentY;
      }
    } else {
      const int16_t requestedY = p.In16(DM_OFFSET(dmYResolution));
      if (p.instance != nullptr && p.instance->IsResolutionSupported(requested, requestedY) != 0) {
        x = requested;
        y = requestedY;
      }
      // A printer that names no quality modes (no quality table, no
      // resolution listed with one) has no quality to find for any
      // resolution: there a listed resolution is taken as it is, and the
      // quality member follows dmPrintQuality.
      if (qualityMember != nullptr && !OffersQualityModes(p.configuration)) {
        SV::SetObject(qualityMember, requested);
      } else if (qualityMember != nullptr) {
        int16_t quality = 0;
        if (p.self.QualityForResolution(p.settings, x, y, &quality) == 0) {
          x = currentX;
          y = currentY;
          if (p.self.QualityForResolution(p.settings, x, y, &quality) == 0) quality = requested;
        }
        SV::SetObject(qualityMember, quality);
      }
    }
    SV::Set(scope, GFeatureIds::kXResolution, x);
    SV::Set(scope, GFeatureIds::kYResolution, y);

    // The resolution list decides the bits per pixel and quality that go
    // with the new resolution, unless the current ones are offered with it.
    const int32_t currentBits = SV::GetOr(scope, GFeatureIds::kBitsPerPixel, 1);
    int32_t currentQuality = 0;
    const bool hasQualityMember = SV::ValueOf(qualityMember, &currentQuality);
    bool matched = false;
    bool matchedBits = false;
    bool matchedBitsAndQuality = false;
    bool listHasQualities = false;
    int32_t suppliedBits = 1;
    int32_t suppliedQuality = 0;
    for (MPersistentObject* entry : Children(SV::Find(p.configuration, GFeatureIds::kResolutionList))) {
      int32_t entryQuality = 0;
      const bool entryHasQuality = SV::Get(entry, GFeatureIds::kPrintQualityMode, &entryQuality);
      listHasQualities = listHasQualities || entryHasQuality;
      if (SV::GetOr(entry, GFeatureIds::kXResolution, -1) != x || SV::GetOr(entry, GFeatureIds::kYResolution, -1) != y)
        continue;
      const int32_t entryBits = SV::GetOr(entry, GFeatureIds::kBitsPerPixel, 1);
      matched = true;
      suppliedBits = entryBits;
      suppliedQuality = entryHasQuality ? entryQuality : 0;
      if (entryBits == currentBits) {
        matchedBits = true;
        if (entryHasQuality && entryQuality == currentQuality) matchedBitsAndQuality = true;
      }
    }
    if (!matchedBits) SV::Set(scope, GFeatureIds::kBitsPerPixel, static_cast<int16_t>(matched ? suppliedBits : 1));
    if (listHasQualities && hasQualityMember && !matchedBitsAndQuality)
      SV::SetObject(qualityMember, static_cast<int16_t>(matched ? suppliedQuality : 0));
  }

  static bool ResolutionCheck(FieldPass& p) {
    if ((p.fields & DM_PRINTQUALITY) == 0) return false;
    const int16_t quality = p.In16(DM_OFFSET(dmPrintQuality));
    if (quality > 0 && (p.fields & DM_YRESOLUTION) != 0) {
      const bool supported = p.instance != nullptr &&
                             p.instance->IsResolutionSupported(quality, p.In16(DM_OFFSET(dmYResolution))) != 0;
      return !supported && p.Reject(DM_PRINTQUALITY | DM_YRESOLUTION);
    }
    // The lookup may copy table values into the settings it is given; the
    // check must not change the job's settings, so it works on a copy.
    std::unique_ptr<MPersistentObject> copy(p.self.GetSettings() != nullptr ? p.self.GetSettings()->DeepCopy()
                                                                             : nullptr);
    int16_t x = 0;
    int16_t y = 0;
    int16_t bits = 0;
    const bool found =
        p.self.ResolutionForQuality(dynamic_cast<GAttributeComposite*>(copy.get()), quality, &x, &y, &bits) != 0;
    return !found && p.Reject(p.fields & (DM_PRINTQUALITY | DM_YRESOLUTION));
  }

  // ---- Paper: size, and the custom size's width and length ----
  // A paper the printer does not offer while papers are assigned to trays
  // stands as the paper assigned first (the settings then take it).
  static void PaperToPublic(FieldPass& p) {
    int16_t paperId = 0;
    if (!SV::Get16(p.settings, GFeatureIds::kPaperSize, &paperId)) {
      PA::ClearFieldBits(p.out, DM_PAPERSIZE);
      return;
    }
    GDriverInstance* instance = p.instance;
    int16_t spoolerPaper = 0;
    // A paper the printer does not have (no spooler paper stands for it: a
    // damaged or hand-made private area) is written as the printer's default
    // paper, which the settings then take back: every DEVMODE handed out
    // names a paper the sheets, the capabilities and the job all know, where
    // the unknown one was kept and each of them made its own of it.
    if (instance != nullptr && instance->PaperIdToDmPaper(paperId, &spoolerPaper) == 0)
      paperId = instance->GetDefaultPaperId();
    if (instance != nullptr && !instance->IsPaperAssigned(paperId)) paperId = instance->FirstAssignedPaper();
    if (instance != nullptr && instance->PaperIdToDmPaper(paperId, &spoolerPaper) != 0) {
      SetShort(p.out, DM_OFFSET(dmPaperSize), spoolerPaper);
      PA::SetFieldBits(p.out, DM_PAPERSIZE);
    } else {
      PA::ClearFieldBits(p.out, DM_PAPERSIZE);
    }
    int32_t value = 0;
    if (paperId != kCustomPaperId) {
      // A width and length left from an earlier custom size would override
      // this paper's size for whoever reads the DEVMODE: they go, unless
      // the paper's own size is written below.
      SetShort(p.out, DM_OFFSET(dmPaperWidth), 0);
      SetShort(p.out, DM_OFFSET(dmPaperLength), 0);
      PA::ClearFieldBits(p.out, DM_PAPERWIDTH | DM_PAPERLENGTH);
    }
    if (paperId == kCustomPaperId) {
      if (SV::Get(p.settings, GFeatureIds::kCustomPaperWidth, &value)) {
        SetShort(p.out, DM_OFFSET(dmPaperWidth), value);
        PA::SetFieldBits(p.out, DM_PAPERWIDTH);
      }
      if (SV::Get(p.settings, GFeatureIds::kCustomPaperLength, &value)) {
        SetShort(p.out, DM_OFFSET(dmPaperLength), value);
        PA::SetFieldBits(p.out, DM_PAPERLENGTH);
      }
    } else if (instance != nullptr && (instance->GetAppFlags() & kAppFlagPaperSizeAlways) != 0) {
      MPersistentObject* scope = ResolutionScope(p.settings);
      GMediaPool* pool = instance->GetMediaPool();
      const int32_t x = SV::GetOr(scope, GFeatureIds::kXResolution, 0);
      const int32_t y = SV::GetOr(scope, GFeatureIds::kYResolution, 0);
      GMedia* medium = nullptr;
      if (pool != nullptr && x > 0 && y > 0)
        medium = pool->FindMedia(instance->ResolvePaperId(p.settings, paperId), 0, static_cast<uint16_t>(x),
                                 static_cast<uint16_t>(y));
      if (medium != nullptr) {
        SetShort(p.out, DM_OFFSET(dmPaperWidth), DotsToTenthsMm(medium->GetSize()->x, x));
        SetShort(p.out, DM_OFFSET(dmPaperLength), DotsToTenthsMm(medium->GetSize()->y, y));
        PA::SetFieldBits(p.out, DM_PAPERWIDTH | DM_PAPERLENGTH);
      }
    }
  }

  // The spooler paper as the driver's paper id, the printer's default for
  // one it does not know; a custom size within the printer's limits. A
  // paper not assigned to a tray while others are leaves the settings'.
  static void PaperToSettings(FieldPass& p) {
    GDriverInstance* instance = p.instance;
    if ((p.fields & DM_PAPERSIZE) == 0 || instance == nullptr) return;
    GAttributeComposite* settings = p.settings;
    int16_t paperId = 0;
    if (instance->DmPaperToPaperId(p.In16(DM_OFFSET(dmPaperSize)), &paperId) == 0) {
      SV::Set(settings, GFeatureIds::kPaperSize, instance->GetDefaultPaperId());
      return;
    }
    if (!instance->IsPaperAssigned(paperId)) return;
    p.self.HoldTypesToPaperGivingWay(settings, paperId);
    SV::Set(settings, GFeatureIds::kPaperSize, paperId);
    if (paperId != kCustomPaperId) return;

    MPersistentObject* scope = ResolutionScope(settings);
    const int16_t x = static_cast<int16_t>(SV::GetOr(scope, GFeatureIds::kXResolution, 0));
    const int16_t y = static_cast<int16_t>(SV::GetOr(scope, GFeatureIds::kYResolution, 0));
    int32_t width = 0;
    int32_t length = 0;
    if ((p.fields & DM_PAPERWIDTH) != 0 && (p.fields & DM_PAPERLENGTH) != 0) {
      width = p.In16(DM_OFFSET(dmPaperWidth));
      length = p.In16(DM_OFFSET(dmPaperLength));
      int16_t limitWidth = 0;
      int16_t limitLength = 0;
      if (p.self.CustomLimit(kSmallestCustomPaperId, x, y, &limitWidth, &limitLength)) {
        width = std::max<int32_t>(width, limitWidth);
        length = std::max<int32_t>(length, limitLength);
      }
      if (p.self.CustomLimit(kLargestCustomPaperId, x, y, &limitWidth, &limitLength)) {
        width = std::min<int32_t>(width, limitWidth);
        length = std::min<int32_t>(length, limitLength);
      }
    } else {
      // The size of the default paper.
      GMediaPool* pool = instance->GetMediaPool();
      GMedia* medium = nullptr;
      if (pool != nullptr && x > 0 && y > 0)
        medium = pool->FindMedia(instance->ResolvePaperId(settings, instance->GetDefaultPaperId()),
                                 SV::GetOr(settings, GFeatureIds::kOrientation, 0), static_cast<uint16_t>(x),
                                 static_cast<uint16_t>(y));
      if (medium != nullptr) {
        width = DotsToTenthsMm(medium->GetSize()->x, x);
        length = DotsToTenthsMm(medium->GetSize()->y, y);
      }
    }
    // A custom size that no sheet can have (a side of 0 or less, left so by
    // a printer without custom-size limits or a size that cannot be worked
    // out) gives the default paper instead: no job names an impossible paper.
    if (width <= 0 || length <= 0) {
      SV::Set(settings, GFeatureIds::kPaperSize, instance->GetDefaultPaperId());
      return;
    }
    for (auto [id, size] : {std::pair<int32_t, int32_t>{GFeatureIds::kCustomPaperWidth, width},
                            std::pair<int32_t, int32_t>{GFeatureIds::kCustomPaperLength, length}}) {
      if (!SV::Set(settings, id, static_cast<int16_t>(size)))
        settings->AddChild(new GValueAttribute(static_cast<int16_t>(size), &id));
    }
  }

  // The custom size within the printer's limits at the settings'
  // resolution, then the paper itself.
  static bool PaperCheck(FieldPass& p) {
    if ((p.fields & (DM_PAPERWIDTH | DM_PAPERLENGTH)) != 0) {
      const int16_t x = p.self.GetXResolution();
      const int16_t y = p.self.GetYResolution();
      int16_t minWidth = 0;
      int16_t minLength = 0;
      int16_t maxWidth = 0x7FFF;
      int16_t maxLength = 0x7FFF;
      if (!p.self.CustomLimit(kSmallestCustomPaperId, x, y, &minWidth, &minLength)) minWidth = minLength = 0;
      if (!p.self.CustomLimit(kLargestCustomPaperId, x, y, &maxWidth, &maxLength)) maxWidth = maxLength = 0x7FFF;
      const int16_t width = p.In16(DM_OFFSET(dmPaperWidth));
      const int16_t length = p.In16(DM_OFFSET(dmPaperLength));
      if ((width < minWidth || width > maxWidth) && p.Reject(DM_PAPERWIDTH)) return true;
      if ((length < minLength || length > maxLength) && p.Reject(DM_PAPERLENGTH)) return true;
    }
    if ((p.fields & DM_PAPERSIZE) == 0) return false;
    return !SpoolerPaperSupported(p, p.In16(DM_OFFSET(dmPaperSize))) && p.Reject(DM_PAPERSIZE);
  }

  // Whether the printer offers the spooler paper for the record read, as
  // DC_PAPERS does: at the record's orientation and the object's
  // resolution, within the custom-size limits (or scaled from a larger
  // paper where the printer does that), and, while papers are assigned to
  // trays, only those.
  static bool SpoolerPaperSupported(FieldPass& p, int16_t spoolerPaper) {
    GPaperRequest request;
    request.orientation = p.In16(DM_OFFSET(dmOrientation)) == DMORIENT_PORTRAIT ? 0 : 90;
    request.resolution[0] = p.self.GetXResolution();
    request.resolution[1] = p.self.GetYResolution();
    request.customLimits = 1;
    request.spoolerPaper = spoolerPaper;
    // The custom size is a paper of every printer; its width and length are
    // checked against the printer's range above.
    bool supported = request.spoolerPaper == DMPAPER_USER ||
                     (p.instance != nullptr && p.instance->IsPaperSupported(&request) == 1);
    if (!supported && p.instance != nullptr &&
        SV::GetOr(p.configuration, GFeatureIds::kScaleFromLargePaper, 0) != 0) {
      request.customLimits = 0;
      supported = p.instance->IsPaperSupported(&request) == 1;
    }
    // While papers are assigned to trays, only those (the custom size too).
    int16_t paperId = 0;
    if (supported && p.instance->DmPaperToPaperId(request.spoolerPaper, &paperId) != 0 &&
        !p.instance->IsPaperAssigned(paperId))
      supported = false;
    return supported;
  }

  // ---- Paper source ----
  // The media type's source when the type has one the printer offers, else
  // the tray's spooler bin. A tray that is not installed stands as the
  // source the printer offers in its place (the settings then take it); a
  // tray without a spooler bin leaves the source unset.
  static void SourceToPublic(FieldPass& p) {
    PA::ClearFieldBits(p.out, DM_DEFAULTSOURCE);
    int16_t source = 0;
    // With forms assigned to trays the form chooses the tray: the source
    // is the form source.
    if (p.self.FormsAssigned()) source = DMBIN_FORMSOURCE;
    if (source != 0 || TypeSource(p, &source) || TraySource(p, &source)) {
      SetShort(p.out, DM_OFFSET(dmDefaultSource), source);
      PA::SetFieldBits(p.out, DM_DEFAULTSOURCE);
    }
  }

  static bool TypeSource(FieldPass& p, int16_t* source) {
    RWCString mediaType;
    return SV::GetText(p.settings, GFeatureIds::kMediaType, &mediaType) &&
           p.self.SourceForMediaType(p.configuration, mediaType, source) != 0 && p.self.IsTypeSourceOffered(*source);
  }

  static bool TraySource(FieldPass& p, int16_t* source) {
    int32_t value = 0;
    if (!SV::Get(p.settings, GFeatureIds::kInputBin, &value)) return false;
    GResourceMappingList* sources = p.instance != nullptr ? p.instance->GetSourceMappings() : nullptr;
    GResourceMapping* mapping = sources != nullptr ? sources->FindByDeviceCode(static_cast<int16_t>(value)) : nullptr;
    if (mapping == nullptr) return false;
    *source = mapping->GetSystemCode();
    if (p.instance->IsSourceSupported(*source) == 0) *source = p.self.FallbackSource();
    return *source != 0;
  }

  // A source the printer offers: a tray's bin selects the tray, a media
  // type's source the type. Any other source leaves the settings' own.
  static void SourceToSettings(FieldPass& p) {
    if ((p.fields & DM_DEFAULTSOURCE) == 0 || p.instance == nullptr) return;
    int16_t source = p.In16(DM_OFFSET(dmDefaultSource));
    // The form source (the only one offered while forms are assigned to
    // trays) lets the printer choose the tray, as the automatic source does.
    if (p.self.FormsAssigned()) {
      if (source != DMBIN_FORMSOURCE) return;
      source = kAutomaticBin;
    }
    GResourceMappingList* sources = p.instance->GetSourceMappings();
    GResourceMapping* mapping = sources != nullptr ? sources->FindBySystemCode(source) : nullptr;
    RWCString mediaType;
    if (mapping != nullptr && p.instance->IsSourceSupported(source) != 0) {
      SV::Set(p.settings, GFeatureIds::kInputBin, mapping->GetDeviceCode());
      // A media type whose source would stand in the field instead gives
      // way to the tray chosen.
      int16_t typeSource = 0;
      if (TypeSource(p, &typeSource)) SV::SetText(p.settings, GFeatureIds::kMediaType, RWCString());
    } else if (p.self.IsTypeSourceOffered(source) &&
               p.self.MediaTypeForSource(p.configuration, source, &mediaType) != 0) {
      SV::SetText(p.settings, GFeatureIds::kMediaType, mediaType);
    }
  }

  // The form source only when forms are assigned to trays, and then only it.
  static bool SourceCheck(FieldPass& p) {
    if ((p.fields & DM_DEFAULTSOURCE) == 0) return false;
    const int16_t source = p.In16(DM_OFFSET(dmDefaultSource));
    const bool ok = p.self.FormsAssigned() ? source == DMBIN_FORMSOURCE : p.self.IsSourceOffered(source);
    return !ok && p.Reject(DM_DEFAULTSOURCE);
  }

  // ---- Copies ----
  static void CopiesToPublic(FieldPass& p) {
    int32_t value = 0;
    if (SV::Get(p.settings, GFeatureIds::kCopies, &value)) {
      SetShort(p.out, DM_OFFSET(dmCopies), value);
      PA::SetFieldBits(p.out, DM_COPIES);
    } else {
      PA::ClearFieldBits(p.out, DM_COPIES);
    }
  }

  static void CopiesToSettings(FieldPass& p) {
    if ((p.fields & DM_COPIES) == 0) return;
    int16_t copies = p.In16(DM_OFFSET(dmCopies));
    if (copies <= 0) copies = 1;
    // More copies than the printer makes in one job (an application's or a
    // damaged DEVMODE) are taken as the most it makes, so that no job and
    // no DEVMODE handed out asks for a count outside the printer's range.
    auto* range = dynamic_cast<GRangeAttribute*>(SV::Find(p.configuration, GFeatureIds::kCopiesRange));
    if (range != nullptr && range->GetMax() > 0 && copies > range->GetMax()) copies = range->GetMax();
    SV::Set(p.settings, GFeatureIds::kCopies, copies);
  }

  static bool CopiesCheck(FieldPass& p) {
    if ((p.fields & DM_COPIES) == 0) return false;
    auto* range = dynamic_cast<GRangeAttribute*>(SV::Find(p.configuration, GFeatureIds::kCopiesRange));
    return (range == nullptr || range->Contains(p.In16(DM_OFFSET(dmCopies))) == 0) && p.Reject(DM_COPIES);
  }

  // ---- Colour ----
  static void ColorToPublic(FieldPass& p) {
    int32_t value = 0;
    if (SV::GetOr(p.settings, GFeatureIds::kColorMode, 0) == 0) {
      SetShort(p.out, DM_OFFSET(dmColor), DMCOLOR_COLOR);
      PA::SetFieldBits(p.out, DM_COLOR);
    } else if (!SV::Get(p.settings, GFeatureIds::kPrintColorAsGray, &value)) {
      PA::ClearFieldBits(p.out, DM_COLOR);
    } else {
      SetShort(p.out, DM_OFFSET(dmColor), (value == 1 || value == 3) ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR);
      const int capability = p.instance != nullptr ? p.instance->GetColorCapability() : 0;
      if (capability == 0 || capability == 1)
        PA::SetFieldBits(p.out, DM_COLOR);
      else
        PA::ClearFieldBits(p.out, DM_COLOR);
    }
  }

  static void ColorToSettings(FieldPass& p) {
    if ((p.fields & DM_COLOR) == 0 || SV::GetOr(p.settings, GFeatureIds::kColorMode, 0) != 1 ||
        SV::Find(p.settings, GFeatureIds::kPrintColorAsGray) == nullptr)
      return;
    const int capability = p.instance != nullptr ? p.instance->GetColorCapability() : 0;
    const int16_t color = p.In16(DM_OFFSET(dmColor));
    if (color == DMCOLOR_MONOCHROME) SV::Set(p.settings, GFeatureIds::kPrintColorAsGray, capability == 2 ? 3 : 1);
    if (color == DMCOLOR_COLOR)
      SV::Set(p.settings, GFeatureIds::kPrintColorAsGray, capability == 1 ? 0 : (capability == 0 ? 1 : 3));
  }

  static bool ColorCheck(FieldPass& p) {
    if ((p.fields & DM_COLOR) == 0) return false;
    const int16_t color = p.In16(DM_OFFSET(dmColor));
    return color != DMCOLOR_MONOCHROME && color != DMCOLOR_COLOR && p.Reject(DM_COLOR);
  }

  // ---- Image colour management: method and intent ----
  static void IcmToPublic(FieldPass& p) {
    int32_t value = 0;
    if (!SV::Get(p.settings, GFeatureIds::kIcmEnable, &value)) {
      PA::ClearFieldBits(p.out, DM_ICMMETHOD);
      return;
    }
    if (value != 1) {
      PA::SetFieldBits(p.out, DM_ICMMETHOD);
      PA::SetDword(p.out, DM_OFFSET(dmICMMethod), DMICMMETHOD_NONE);
    } else {
      const int32_t method = SV::GetOr(p.settings, GFeatureIds::kIcmMethod, 0);
      PA::SetFieldBits(p.out, DM_ICMMETHOD);
      if (method == 0) {
        PA::SetDword(p.out, DM_OFFSET(dmICMMethod), DMICMMETHOD_NONE);
      } else if (method >= 1 && method <= 3) {
        PA::SetDword(p.out, DM_OFFSET(dmICMMethod), DMICMMETHOD_SYSTEM);
        PA::SetDword(p.out, DM_OFFSET(dmICMIntent), DMICM_CONTRAST);
      } else {
        PA::ClearFieldBits(p.out, DM_ICMMETHOD);
      }
    }
    int32_t intent = 0;
    if (!SV::Get(p.settings, GFeatureIds::kIcmIntent, &intent)) {
      PA::ClearFieldBits(p.out, DM_ICMMETHOD);
    } else {
      PA::SetFieldBits(p.out, DM_ICMINTENT);
      static constexpr uint32_t kIntents[] = {DMICM_CONTRAST, DMICM_SATURATE, DMICM_COLORIMETRIC,
                                              DMICM_ABS_COLORIMETRIC};
      if (intent >= 0 && intent <= 3)
        PA::SetDword(p.out, DM_OFFSET(dmICMIntent), kIntents[intent]);
      else
        PA::ClearFieldBits(p.out, DM_ICMMETHOD);
    }
  }

  // Only where the settings manage colour and have the setting.
  static void IcmToSettings(FieldPass& p) {
    const bool icm = SV::GetOr(p.settings, GFeatureIds::kIcmEnable, 0) == 1;
    if ((p.fields & DM_ICMMETHOD) != 0 && icm && SV::Find(p.settings, GFeatureIds::kIcmMethod) != nullptr) {
      const uint32_t method = PA::GetDword(p.in, DM_OFFSET(dmICMMethod));
      SV::Set(p.settings, GFeatureIds::kIcmMethod, (method >= 2 && method <= 4) ? 1 : 0);
    }
    if ((p.fields & DM_ICMINTENT) != 0 && icm && SV::Find(p.settings, GFeatureIds::kIcmIntent) != nullptr) {
      const uint32_t intent = PA::GetDword(p.in, DM_OFFSET(dmICMIntent));
      int16_t mapped = 0;
      if (intent == DMICM_SATURATE) mapped = 1;
      if (intent == DMICM_COLORIMETRIC) mapped = 2;
      if (intent == DMICM_ABS_COLORIMETRIC) mapped = 3;
      SV::Set(p.settings, GFeatureIds::kIcmIntent, mapped);
    }
  }

  // ---- Duplex: the binding edge in terms of the page's orientation ----
  // A printer that prints one side only stands as simplex (the settings
  // then take it).
  static void DuplexToPublic(FieldPass& p) {
    int32_t value = 0;
    if (!SV::Get(p.settings, GFeatureIds::kDuplex, &value)) {
      PA::ClearFieldBits(p.out, DM_DUPLEX);
      return;
    }
    if (!PrintsBothSides(p.configuration)) value = 0;
    const int16_t orientation = Short(p.out, DM_OFFSET(dmOrientation));
    int32_t duplex = DMDUP_SIMPLEX;
    if (value == 1) duplex = orientation == DMORIENT_PORTRAIT ? DMDUP_HORIZONTAL : DMDUP_VERTICAL;
    if (value == 2) duplex = orientation == DMORIENT_LANDSCAPE ? DMDUP_HORIZONTAL : DMDUP_VERTICAL;
    SetShort(p.out, DM_OFFSET(dmDuplex), duplex);
    PA::SetFieldBits(p.out, DM_DUPLEX);
  }

  static void DuplexToSettings(FieldPass& p) {
    if ((p.fields & DM_DUPLEX) == 0) return;
    const int32_t orientation = SV::GetOr(p.settings, GFeatureIds::kOrientation, 0);
    const bool upright = orientation == 0 || orientation == 180;
    const bool turned = orientation == 90 || orientation == 270;
    int16_t duplex = p.In16(DM_OFFSET(dmDuplex));
    if (!PrintsBothSides(p.configuration)) duplex = DMDUP_SIMPLEX;
    int16_t edge = -1;  // -1: unchanged
    if (duplex == DMDUP_VERTICAL) {
      if (upright) edge = 2;
      if (turned) edge = 1;
    } else if (duplex == DMDUP_HORIZONTAL) {
      if (upright) edge = 1;
      if (turned) edge = 2;
    } else {
      edge = 0;
    }
    if (edge < 0) return;
    SV::Set(p.settings, GFeatureIds::kDuplex, edge);
    int32_t scaling = 0;
    if (edge != 0 && SV::Get(p.settings, GFeatureIds::kQVAutoDuplexScaling, &scaling))
      SV::Set(p.settings, GFeatureIds::kQVSymmetricalMargins, scaling == 1 ? 1 : 0);
  }

  // The edge the printer binds at, relative to this DEVMODE's orientation.
  static bool DuplexCheck(FieldPass& p) {
    if ((p.fields & DM_DUPLEX) == 0) return false;
    const int16_t duplex = p.In16(DM_OFFSET(dmDuplex));
    const int16_t ownOrientation = Short(p.self.Buffer(), DM_OFFSET(dmOrientation));
    int16_t edge = -1;
    if (duplex == DMDUP_SIMPLEX) edge = 0;
    if (duplex == DMDUP_VERTICAL) edge = ownOrientation == DMORIENT_PORTRAIT ? 2 : 1;
    if (duplex == DMDUP_HORIZONTAL) edge = ownOrientation == DMORIENT_LANDSCAPE ? 2 : 1;
    auto* range = dynamic_cast<GRangeAttribute*>(SV::Find(p.configuration, GFeatureIds::kDuplexRange));
    const bool ok = edge >= 0 && range != nullptr && range->GetMin() <= edge && edge <= range->GetMax() &&
                    (edge == 0 || PrintsBothSides(p.configuration));
    return !ok && p.Reject(DM_DUPLEX);
  }

  // ---- Collation, only on a printer that collates ----
  static void CollateToPublic(FieldPass& p) {
    int32_t value = 0;
    if (!CollatesCopies(p.configuration) || !SV::Get(p.settings, GFeatureIds::kCollate, &value)) {
      PA::ClearFieldBits(p.out, DM_COLLATE);
      SetShort(p.out, DM_OFFSET(dmCollate), DMCOLLATE_FALSE);
      return;
    }
    PA::SetFieldBits(p.out, DM_COLLATE);
    SetShort(p.out, DM_OFFSET(dmCollate), value == 1 ? DMCOLLATE_TRUE : DMCOLLATE_FALSE);
  }

  // A record without the collation field asks for none.
  static void CollateToSettings(FieldPass& p) {
    const int16_t collate = p.In16(DM_OFFSET(dmCollate));
    if ((p.fields & DM_COLLATE) != 0 && collate == DMCOLLATE_TRUE) {
      SV::Set(p.settings, GFeatureIds::kCollate, CollatesCopies(p.configuration) ? 1 : 0);
    } else if ((p.fields & DM_COLLATE) == 0 || collate == DMCOLLATE_FALSE) {
      SV::Set(p.settings, GFeatureIds::kCollate, 0);
    }
  }

  static bool CollateCheck(FieldPass& p) {
    if (!p.hasFormFields || (p.fields & DM_COLLATE) == 0) return false;
    const int16_t collate = p.In16(DM_OFFSET(dmCollate));
    if (collate == DMCOLLATE_FALSE) return false;
    const bool ok = collate == DMCOLLATE_TRUE && CollatesCopies(p.configuration);
    return !ok && p.Reject(DM_COLLATE);
  }

  // ---- Form name: checked only; the paper size carries the paper ----
  // A form name that names no form ends the check whatever else is asked.
  static bool FormNameCheck(FieldPass& p) {
    if (!p.namesForm) return false;
    int16_t index = 0;
    const RWWString formName = PA::GetWideField(p.in, DM_OFFSET(dmFormName), CCHFORMNAME);
    if (p.self.IsFormNameAccepted(formName, &index, p.In16(DM_OFFSET(dmPrintQuality)),
                                  p.In16(DM_OFFSET(dmYResolution)),
                                  p.In16(DM_OFFSET(dmOrientation)) == DMORIENT_PORTRAIT ? 0 : 90) == 0) {
      p.Reject(DM_FORMNAME);
      return true;
    }
    // A record that names its paper by the form's name alone (no paper
    // number, as NT applications choose papers) asks for the form's paper:
    // it is checked as the paper's number is, so that a form the printer
    // does not offer is refused for what it is.
    if ((p.fields & DM_PAPERSIZE) != 0) return false;
    auto* forms = dynamic_cast<GSpoolerFormServices*>(p.instance);
    int16_t spoolerPaper = forms != nullptr ? forms->SpoolerPaperForFormName(formName) : 0;
    if (spoolerPaper == 0 && index == kCustomPaperId) spoolerPaper = DMPAPER_USER;
    return spoolerPaper != 0 && !SpoolerPaperSupported(p, spoolerPaper) && p.Reject(DM_FORMNAME);
  }

  static constexpr uint8_t kNo = FieldRow::kNoStep;
  // In the order of the checks.
  static constexpr FieldRow kRows[] = {
      {DM_ORIENTATION, GFeatureIds::kOrientation, 0, 0, OrientationToPublic, OrientationToSettings,
       OrientationCheck},
      {DM_PRINTQUALITY | DM_YRESOLUTION, GFeatureIds::kXResolution, 4, 2, ResolutionToPublic,
       ResolutionToSettings, ResolutionCheck},
      {DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH, GFeatureIds::kPaperSize, 1, 3, PaperToPublic,
       PaperToSettings, PaperCheck},
      {DM_DEFAULTSOURCE, GFeatureIds::kInputBin, 3, 1, SourceToPublic, SourceToSettings, SourceCheck},
      {DM_COPIES, GFeatureIds::kCopies, 2, 4, CopiesToPublic, CopiesToSettings, CopiesCheck},
      {DM_COLOR, GFeatureIds::kPrintColorAsGray, 5, 5, ColorToPublic, ColorToSettings, ColorCheck},
      {DM_ICMMETHOD | DM_ICMINTENT, GFeatureIds::kIcmMethod, 6, 6, IcmToPublic, IcmToSettings, nullptr},
      {DM_DUPLEX, GFeatureIds::kDuplex, 7, 7, DuplexToPublic, DuplexToSettings, DuplexCheck},
      {DM_COLLATE, GFeatureIds::kCollate, 8, 8, CollateToPublic, CollateToSettings, CollateCheck},
      {DM_FORMNAME, 0, kNo, kNo, nullptr, nullptr, FormNameCheck},
  };
  static constexpr size_t kRowCount = sizeof(kRows) / sizeof(kRows[0]);

  // The rows in the order of one pass's steps; rows without the step left out.
  using Order = std::array<const FieldRow*, kRowCount>;
  static constexpr Order InStepOrder(uint8_t FieldRow::*step) {
    Order order{};
    for (size_t i = 0; i < kRowCount; ++i)
      if (kRows[i].*step != kNo && kRows[i].*step < kRowCount) order[kRows[i].*step] = &kRows[i];
    return order;
  }
  static const Order kToPublicOrder;
  static const Order kToSettingsOrder;

  static constexpr uint32_t AllFields() {
    uint32_t all = 0;
    for (const FieldRow& row : kRows) all |= row.fields;
    return all;
  }
  // Every step of a pass names one row, and every row with a mapping has a step.
  static constexpr bool StepsAreComplete(const Order& order, void (*FieldRow::*map)(FieldPass&)) {
    size_t mapped = 0;
    for (const FieldRow& row : kRows) mapped += row.*map != nullptr ? 1 : 0;
    for (size_t i = 0; i < kRowCount; ++i)
      if ((i < mapped) != (order[i] != nullptr) || (order[i] != nullptr && order[i]->*map == nullptr)) return false;
    return true;
  }
};

constexpr GNT40DevMode::FieldRows::Order GNT40DevMode::FieldRows::kToPublicOrder =
    InStepOrder(&FieldRow::toPublicStep);
constexpr GNT40DevMode::FieldRows::Order GNT40DevMode::FieldRows::kToSettingsOrder =
    InStepOrder(&FieldRow::toSettingsStep);

GNT40DevMode::FieldPass GNT40DevMode::MakeFieldPass(GAttributeComposite* settings) {
  static_assert(FieldRows::AllFields() == kHandledFields,
                "the field table covers exactly the fields the DEVMODE object handles");
  static_assert(FieldRows::StepsAreComplete(FieldRows::kToPublicOrder, &FieldRow::toPublic) &&
                    FieldRows::StepsAreComplete(FieldRows::kToSettingsOrder, &FieldRow::toSettings),
                "each pass walks every row that maps in it, once");
  return FieldPass{*this, GetInstance(), Configuration(), settings};
}

int GNT40DevMode::SettingsToPublic(GAttributeComposite* settings, DEVMODEW* out) {
  if (settings == nullptr || out == nullptr) return 0;
  FieldPass pass = MakeFieldPass(settings);
  pass.out = Bytes(out);
  for (const FieldRow* row : FieldRows::kToPublicOrder)
    if (row != nullptr) row->toPublic(pass);
  return 1;
}

int GNT40DevMode::PublicToSettings(const DEVMODEW* in, GAttributeComposite* settings) {
  if (in == nullptr || settings == nullptr) return 0;
  FieldPass pass = MakeFieldPass(settings);
  pass.in = Bytes(in);
  pass.fields = PA::GetFields(pass.in);
  for (const FieldRow* row : FieldRows::kToSettingsOrder)
    if (row != nullptr) row->toSettings(pass);
  return 1;
}

int GNT40DevMode::Validate(void* /*reserved*/, const DEVMODEW* in, int checkAll, uint32_t* badFields) {
  uint32_t scratch = 0;
  uint32_t* bad = badFields != nullptr ? badFields : &scratch;
  *bad = 0;
  if (in == nullptr) return 0;
  const int version = PA::GetWord(in, DM_OFFSET(dmSpecVersion));
  const size_t size = PA::GetWord(in, DM_OFFSET(dmSize));
  if (version < 778 || size < 68) return 0;
  // The checks read a bounded image of the caller's DEVMODE.
  std::vector<uint8_t> image(PA::kTotalSize);
  PA::MakeImage(in, image.data());
  FieldPass pass = MakeFieldPass(nullptr);
  pass.in = image.data();
  pass.fields = PA::GetFields(pass.in);
  pass.hasFormFields = size >= PA::kPublicSize && IsCurrentVersion(version);
  pass.namesForm = NamesForm(reinterpret_cast<const DEVMODEW*>(image.data()));
  pass.bad = bad;
  pass.checkAll = checkAll != 0;
  for (const FieldRow& row : FieldRows::kRows)
    if (row.check != nullptr && row.check(pass)) return 0;
  return pass.valid ? 1 : 0;
}

// ---- Quality lookups ----

int GNT40DevMode::ResolutionForQuality(GAttributeComposite* settings, int16_t quality, int16_t* x, int16_t* y,
                                       int16_t* bits) {
  MPersistentObject* configuration = Configuration();
  MPersistentObject* table = SV::Find(configuration, GFeatureIds::kQualityModeTable);
  if (table != nullptr) {
    for (MPersistentObject* entry : Children(table)) {
      int16_t ex = *x;
      int16_t ey = *y;
      int16_t eb = *bits;
      bool comparing = true;
      bool found = false;
      for (MPersistentObject* member : Children(entry)) {
        const int32_t id = member->FeatureId();
        int32_t value = 0;
        // The resolution members give the answer wherever they stand.
        if (id == GFeatureIds::kXResolution || id == GFeatureIds::kYResolution || id == GFeatureIds::kBitsPerPixel) {
          if (SV::ValueOf(member, &value)) {
            int16_t& slot = id == GFeatureIds::kXResolution ? ex : (id == GFeatureIds::kYResolution ? ey : eb);
            slot = static_cast<int16_t>(value);
          }
        } else if (!comparing) {
          CopyMemberIntoSettings(member, settings);
        } else if (id == GFeatureIds::kPrintQualityMode) {
          comparing = false;
          found = SV::ValueOf(member, &value) && value == quality;
          if (!found) break;
        } else {
          MPersistentObject* current = SV::Find(settings, id);
          if (current != nullptr && member->DiffersFrom(current)) break;
        }
      }
      if (found) {
        *x = ex;
        *y = ey;
        *bits = eb;
        return 1;
      }
    }
    return 0;
  }

  if (quality < DMRES_HIGH || quality > DMRES_DRAFT) return 0;
  const std::vector<MPersistentObject*> entries = Children(SV::Find(configuration, GFeatureIds::kResolutionList));
  if (entries.empty()) return 0;
  // DMRES_HIGH (-4) is the first entry, DMRES_DRAFT (-1) the fourth; a
  // shorter list gives its last.
  const size_t position = std::min<size_t>(static_cast<size_t>(quality - DMRES_HIGH), entries.size() - 1);
  MPersistentObject* entry = entries[position];
  SV::Get16(entry, GFeatureIds::kXResolution, x);
  SV::Get16(entry, GFeatureIds::kYResolution, y);
  SV::Get16(entry, GFeatureIds::kBitsPerPixel, bits);
  return 1;
}

int GNT40DevMode::QualityForResolution(GAttributeComposite* settings, int16_t x, int16_t y, int16_t* quality) {
  MPersistentObject* configuration = Configuration();
  MPersistentObject* table = SV::Find(configuration, GFeatureIds::kQualityModeTable);
  if (table != nullptr) {
    MPersistentObject* candidate = nullptr;
    for (MPersistentObject* entry : Children(table)) {
      bool comparing = true;
      bool marked = false;
      bool abandoned = false;
      int16_t entryQuality = 0;
      for (MPersistentObject* member : Children(entry)) {
        const int32_t id = member->FeatureId();
        int32_t value = 0;
        if (comparing) {
          if (id == GFeatureIds::kPrintQualityMode) {
            comparing = false;
            marked = true;
            if (SV::ValueOf(member, &value)) entryQuality = static_cast<int16_t>(value);
          } else if (id != GFeatureIds::kXResolution && id != GFeatureIds::kYResolution &&
                     id != GFeatureIds::kBitsPerPixel) {
            MPersistentObject* current = SV::Find(settings, id);
            if (current != nullptr && member->DiffersFrom(current)) {
              abandoned = true;
              break;
            }
          }
          continue;
        }
        if (!marked) break;
        if (id == GFeatureIds::kXResolution || id == GFeatureIds::kYResolution) {
          if (!SV::ValueOf(member, &value) || value != (id == GFeatureIds::kXResolution ? x : y)) marked = false;
        } else if (id != GFeatureIds::kBitsPerPixel && SettingDiffersFromMember(member, settings)) {
          marked = false;
          candidate = entry;
        }
      }
      if (!abandoned && marked) {
        *quality = entryQuality;
        return 1;
      }
    }
    if (candidate == nullptr) return 0;
    bool afterQuality = false;
    for (MPersistentObject* member : Children(candidate)) {
      const int32_t id = member->FeatureId();
      int32_t value = 0;
      if (id == GFeatureIds::kXResolution || id == GFeatureIds::kYResolution || id == GFeatureIds::kBitsPerPixel)
        continue;
      if (id == GFeatureIds::kPrintQualityMode) {
        afterQuality = true;
        if (SV::ValueOf(member, &value)) *quality = static_cast<int16_t>(value);
        continue;
      }
      if (afterQuality) CopyMemberIntoSettings(member, settings);
    }
    return 1;
  }

  for (MPersistentObject* entry : Children(SV::Find(configuration, GFeatureIds::kResolutionList))) {
    int32_t entryQuality = 0;
    if (SV::GetOr(entry, GFeatureIds::kXResolution, -1) == x && SV::GetOr(entry, GFeatureIds::kYResolution, -1) == y &&
        SV::Get(entry, GFeatureIds::kPrintQualityMode, &entryQuality)) {
      *quality = static_cast<int16_t>(entryQuality);
      return 1;
    }
  }
  return 0;
}

// ---- Media type lookups ----

int GNT40DevMode::SourceForMediaType(MPersistentObject* configuration, const RWCString& mediaType, int16_t* source) {
  for (MPersistentObject* child : Children(SV::Find(configuration, GFeatureIds::kMediaTypeTrayMap))) {
    auto* association = dynamic_cast<MPersistentAssociation*>(child);
    RWCString key;
    int32_t tray = 0;
    if (association == nullptr || !SV::TextOf(association->GetKey(), &key) || !(key == mediaType)) continue;
    if (!SV::ValueOf(association->GetValue(), &tray)) return 0;
    GResourceMappingList* capabilities = GetInstance() != nullptr ? GetInstance()->GetCapabilityMappings() : nullptr;
    GResourceMapping* mapping =
        capabilities != nullptr ? capabilities->FindByDeviceCode(static_cast<int16_t>(tray)) : nullptr;
    if (mapping != nullptr) {
      *source = mapping->GetSystemCode();
      return 1;
    }
    for (const DiscoveredMedium& medium : DiscoveredMedia(configuration)) {
      if (medium.deviceCode == tray) {
        *source = medium.systemCode;
        return 1;
      }
    }
    // The tray has no spooler bin: no source to give.
    return 0;
  }
  // A medium the printer reported that the map does not name is a source of
  // its own, the one MediaTypeForSource takes it from.
  for (const DiscoveredMedium& medium : DiscoveredMedia(configuration)) {
    if (medium.name == mediaType) {
      *source = medium.systemCode;
      return 1;
    }
  }
  return 0;
}

int GNT40DevMode::MediaTypeForSource(MPersistentObject* configuration, int16_t source, RWCString* mediaType) {
  GResourceMappingList* capabilities = GetInstance() != nullptr ? GetInstance()->GetCapabilityMappings() : nullptr;
  GResourceMapping* mapping = capabilities != nullptr ? capabilities->FindBySystemCode(source) : nullptr;
  if (mapping != nullptr) {
    for (MPersistentObject* child : Children(SV::Find(configuration, GFeatureIds::kMediaTypeTrayMap))) {
      auto* association = dynamic_cast<MPersistentAssociation*>(child);
      int32_t tray = 0;
      if (association != nullptr && SV::ValueOf(association->GetValue(), &tray) &&
          tray == mapping->GetDeviceCode() && SV::TextOf(association->GetKey(), mediaType))
        return 1;
    }
    return 0;
  }
  for (const DiscoveredMedium& medium : DiscoveredMedia(configuration)) {
    if (medium.systemCode == source) {
      *mediaType = medium.name;
      return 1;
    }
  }
  return 0;
}

// ---- What the printer offers ----

bool GNT40DevMode::CollatesCopies(MPersistentObject* configuration) {
  return SV::GetOr(configuration, GFeatureIds::kDiscoveredPlurexMode, 0) != 0;
}

bool GNT40DevMode::PrintsBothSides(MPersistentObject* configuration) {
  return SV::GetOr(configuration, GFeatureIds::kDiscoveredDuplexUnit, 0) != 0 ||
         SV::GetOr(configuration, GFeatureIds::kManualDuplex, 0) != 0;
}

bool GNT40DevMode::FormsAssigned() {
  GDriverInstance* instance = GetInstance();
  if (instance != nullptr && instance->GetFormAssignments() != nullptr) return instance->HasFormAssignments();
  auto* database = dynamic_cast<GFormToTrayDatabase*>(SV::Find(Configuration(), GFeatureIds::kFormToTrayDatabase));
  return database != nullptr && database->HasAssignments() == 1;
}

bool GNT40DevMode::IsSourceOffered(int16_t source) {
  GDriverInstance* instance = GetInstance();
  return instance != nullptr && (instance->IsSourceSupported(source) != 0 || IsTypeSourceOffered(source));
}

bool GNT40DevMode::IsTypeSourceOffered(int16_t source) {
  GDriverInstance* instance = GetInstance();
  if (instance == nullptr || instance->IsSourceMapped(source) == 0) return false;
  MPersistentObject* configuration = Configuration();
  RWCString mediaType;
  int16_t back = 0;
  return MediaTypeForSource(configuration, source, &mediaType) != 0 &&
         SourceForMediaType(configuration, mediaType, &back) != 0 && back == source;
}

int16_t GNT40DevMode::FallbackSource() {
  GDriverInstance* instance = GetInstance();
  if (instance == nullptr) return 0;
  if (instance->IsSourceSupported(kAutomaticBin) != 0) return kAutomaticBin;
  int16_t first = 0;
  auto firstTray = [](GTray*, GResourceMapping* mapping, int, void* context, int* found) -> int {
    if (mapping == nullptr) return 1;
    *static_cast<int16_t*>(context) = mapping->GetSystemCode();
    *found = 1;
    return 0;
  };
  instance->EnumerateInputTrays(firstTray, &first, 1, nullptr);
  return first;
}

// ---- Defaults and policies ----

void GNT40DevMode::SetDefaults() {
  uint8_t* dm = Buffer();
  GDriverInstance* instance = GetInstance();
  WriteDefaultPublicFields(dm);

  PA::SetWord(dm, PA::kPrivateSizeOffset, static_cast<uint16_t>(GetTotalSize()));
  PA::SetWord(dm, PA::kHeaderSizeOffset, static_cast<uint16_t>(GetPrivateHeaderSize()));
  PA::SetDword(dm, PA::kJobValueOffset, 0);
  PA::SetWord(dm, PA::kTimeBiasOffset, 0);
  const RWWString driverName = instance != nullptr ? instance->GetDriverName() : RWWString();
  for (size_t i = 0; i < PA::kDriverTagSize; ++i)
    dm[PA::kDriverTagOffset + i] = i < driverName.Length() ? static_cast<uint8_t>(driverName[i] & 0xFF) : 0;
  PA::SetWord(dm, PA::kFormatTagOffset, PA::kFormatTag);
  PA::SetWord(dm, PA::kVersionOffset, PA::kPrivateVersion);
  PA::SetWord(dm, PA::kSettingsCapacityOffset, static_cast<uint16_t>(PA::kSettingsCapacity));
  dm[PA::kSettingsOffset] = 0;

  ApplyColorPolicy();
}

// The public record of SetDefaults: every field the settings leave alone
// as the driver writes it, and the fields the settings write (orientation,
// copies, source, quality and Y resolution) cleared, so that no byte of
// whatever the buffer held before stays.
void GNT40DevMode::WriteDefaultPublicFields(uint8_t* dm) {
  GDriverInstance* instance = GetInstance();
  MPersistentObject* configuration = Configuration();
  std::memset(dm, 0, PA::kPublicSize);
  PA::SetWideField(dm, DM_OFFSET(dmDeviceName), CCHDEVICENAME,
                   instance != nullptr ? instance->GetPrinterName() : RWWString());
  PA::SetWord(dm, DM_OFFSET(dmSpecVersion), static_cast<uint16_t>(GetSpecVersion()));
  PA::SetWord(dm, DM_OFFSET(dmDriverVersion), static_cast<uint16_t>(GetDriverVersion()));
  PA::SetWord(dm, DM_OFFSET(dmSize), static_cast<uint16_t>(GetPublicSize()));
  PA::SetWord(dm, DM_OFFSET(dmDriverExtra), static_cast<uint16_t>(GetSettingsAreaSize() + GetPrivateHeaderSize()));
  PA::SetFields(dm, 0);

  SetShort(dm, DM_OFFSET(dmPaperSize), DMPAPER_LETTER);
  SetShort(dm, DM_OFFSET(dmPaperLength), 0);
  SetShort(dm, DM_OFFSET(dmPaperWidth), 0);
  PA::SetWideField(dm, DM_OFFSET(dmFormName), CCHFORMNAME, RWWString("Letter"));
  PA::SetFieldBits(dm, DM_FORMNAME);
  SetShort(dm, DM_OFFSET(dmCollate), DMCOLLATE_FALSE);

  PA::SetDword(dm, DM_OFFSET(dmICMMethod), 0);
  PA::SetDword(dm, DM_OFFSET(dmICMIntent), 0);
  if (SV::GetOr(configuration, GFeatureIds::kIcmEnable, 0) == 1) {
    const int32_t method = SV::GetOr(configuration, GFeatureIds::kIcmMethod, 0);
    PA::SetDword(dm, DM_OFFSET(dmICMMethod), (method >= 0 && method <= 3) ? static_cast<uint32_t>(method + 1) : 1);
    PA::SetFieldBits(dm, DM_ICMMETHOD);
    static constexpr uint32_t kIntents[] = {DMICM_CONTRAST, DMICM_SATURATE, DMICM_COLORIMETRIC,
                                            DMICM_ABS_COLORIMETRIC};
    const int32_t intent = SV::GetOr(configuration, GFeatureIds::kIcmIntent, 0);
    PA::SetDword(dm, DM_OFFSET(dmICMIntent), (intent >= 0 && intent <= 3) ? kIntents[intent] : DMICM_CONTRAST);
    PA::SetFieldBits(dm, DM_ICMINTENT);
  }

  SetShort(dm, DM_OFFSET(dmScale), 100);
  SetShort(dm, DM_OFFSET(dmTTOption), 0);
  PA::SetWord(dm, DM_OFFSET(dmLogPixels), 0);
  for (size_t offset : {DM_OFFSET(dmBitsPerPel), DM_OFFSET(dmPelsWidth), DM_OFFSET(dmPelsHeight),
                        DM_OFFSET(dmDisplayFlags), DM_OFFSET(dmDisplayFrequency), DM_OFFSET(dmMediaType),
                        DM_OFFSET(dmDitherType), DM_OFFSET(dmReserved1), DM_OFFSET(dmReserved2),
                        DM_OFFSET(dmPanningWidth), DM_OFFSET(dmPanningHeight)})
    PA::SetDword(dm, offset, 0);

  const int capability = instance != nullptr ? instance->GetColorCapability() : 0;
  if (SV::GetOr(configuration, GFeatureIds::kColorMode, 0) != 0 && capability != 1) {
    PA::ClearFieldBits(dm, DM_COLOR);
    SetShort(dm, DM_OFFSET(dmColor), DMCOLOR_MONOCHROME);
  } else {
    PA::SetFieldBits(dm, DM_COLOR);
    SetShort(dm, DM_OFFSET(dmColor), DMCOLOR_COLOR);
  }

  PA::SetFieldBits(dm, DM_DUPLEX);
  SetShort(dm, DM_OFFSET(dmDuplex), DMDUP_SIMPLEX);
}

void GNT40DevMode::ResetPublicFields() {
  WriteDefaultPublicFields(Buffer());
  ApplyColorPolicy();
}

// A field the check refuses stands for a setting no DEVMODE may name (a
// damaged private area can hold any value): the setting takes the driver's
// default for that field. A field that even the default cannot mend is
// left out of dmFields, so that the DEVMODE handed out names nothing the
// driver refuses; what the settings hold there then reaches no one.
void GNT40DevMode::MendRefusedFields() {
  MendRangedSettings();
  MendWatermarkPages();
  MendUninstalledChoices();
  // A paper the forms leave no tray for changes the public paper fields:
  // they are written from the settings again.
  if (MendUnderForms()) SettlePublicFields(nullptr);
  if (MendFinishingChoices()) SettlePublicFields(nullptr);
  MendOutputBin();
  MendPjlJobCommands();
  MendRefusedPublicFields();
  MendCustomSize();
}

// The custom size the settings keep while another paper is chosen is still
// the one DC_PAPERSIZE gives for the custom paper and the one the custom
// size starts from when it is chosen: it is held to the printer's limits as
// a custom size the DEVMODE names is (clamped into them), and a side of 0
// or less without limits to know takes the driver's default. The custom
// paper itself is held by the public fields' check.
void GNT40DevMode::MendCustomSize() {
  GAttributeComposite* settings = GetSettings();
  int32_t paper = 0;
  if (settings == nullptr || (SV::Get(settings, GFeatureIds::kPaperSize, &paper) && paper == kCustomPaperId)) return;
  const int16_t x = GetXResolution();
  const int16_t y = GetYResolution();
  int16_t least[2] = {0, 0};
  int16_t most[2] = {0, 0};
  const bool limited = CustomLimit(kSmallestCustomPaperId, x, y, &least[0], &least[1]) &&
                       CustomLimit(kLargestCustomPaperId, x, y, &most[0], &most[1]) && least[0] > 0 && least[1] > 0 &&
                       least[0] <= most[0] && least[1] <= most[1];
  std::unique_ptr<GAttributeComposite> defaults;
  const int32_t ids[2] = {GFeatureIds::kCustomPaperWidth, GFeatureIds::kCustomPaperLength};
  for (int side = 0; side < 2; ++side) {
    int32_t value = 0;
    if (!SV::Get(settings, ids[side], &value)) continue;
    int32_t mended = value;
    if (limited) {
      mended = std::clamp<int32_t>(value, least[side], most[side]);
    } else if (value <= 0) {
      if (defaults == nullptr && GetInstance() != nullptr) defaults.reset(GetInstance()->CreateDefaultSettings());
      if (!SV::Get(defaults.get(), ids[side], &mended) || mended <= 0) continue;
    }
    if (mended != value) SV::Set(settings, ids[side], mended);
  }
}

void GNT40DevMode::MendRefusedPublicFields() {
  uint32_t refused = 0;
  if (Validate(nullptr, GetBuffer(), 1, &refused) == 1 || refused == 0) return;
  // A custom size out of the printer's range gives way to the default paper.
  if ((refused & (DM_PAPERWIDTH | DM_PAPERLENGTH)) != 0) refused |= DM_PAPERSIZE;
  GDriverInstance* instance = GetInstance();
  GAttributeComposite* settings = GetSettings();
  std::unique_ptr<GAttributeComposite> defaults(instance != nullptr ? instance->CreateDefaultSettings() : nullptr);
  if (settings != nullptr && defaults != nullptr) {
    std::vector<uint8_t> fix(Buffer(), Buffer() + PA::kTotalSize);
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(fix.data());
    WriteDefaultPublicFields(fix.data());
    if (SettingsToPublic(defaults.get(), dm) == 1) {
      PA::SetFields(fix.data(), PA::GetFields(fix.data()) & refused);
      PublicToSettings(dm, settings);
      SettlePublicFields(nullptr);
      if (Validate(nullptr, GetBuffer(), 1, &refused) == 1) refused = 0;
    }
  }
  PA::ClearFieldBits(Buffer(), refused);
}

// The driver's own settings that no public field names, each with the
// values it may hold: a range the printer gives (the Effects page's "% of
// Normal Size") or the values its controls and the configuration library
// name. Copies have a range too, but dmCopies names them and the field
// check mends them.
struct GNT40DevMode::RangedSetting {
  int32_t id;
  int32_t rangeId;                 // a range attribute of the configuration, or 0
  std::vector<int16_t> values;  // else the values it may hold
};

const GNT40DevMode::RangedSetting GNT40DevMode::kRangedSettings[] = {
    {GFeatureIds::kScaleChoice, GFeatureIds::kScaleRange, {}},
    // The Finishing page's check box "Staple", and how it staples.
    {GFeatureIds::kStaplerChoice, 0, {0, 1}},
    {GFeatureIds::kStapling, 0, {0, 1, 2, 3, 4, 5, 7, 8, 9}},
    // A watermark on every page, the first page only, or none.
    {GFeatureIds::kWMFirstPageOnly, 0, {0, 1, 2}},
    // The watermark the document's own settings choose: the one source the
    // driver draws, and the one the Effects page shows.
    {GFeatureIds::kWatermarkSource, 0, {0}},
    // One side, or two along the short or the long edge.
    {GFeatureIds::kDuplex, 0, {0, 1, 2}},
    // No booklet, or one bound at the left or the right.
    {GFeatureIds::kBookletPrintingChoice, 0, {0, 1, 2}},
    // Pages per sheet, their borders and their order.
    {GFeatureIds::kNUpChoice, 0, {1, 2, 4, 6, 9, 16}},
    {GFeatureIds::kNUpBordersChoice, 0, {0, 1}},
    {GFeatureIds::kNUpPageOrderChoice, 0, {0, 1, 2, 3}},
};

bool GNT40DevMode::IsInRange(const RangedSetting& ranged, int32_t value) {
  if (ranged.rangeId == 0)
    return std::find(ranged.values.begin(), ranged.values.end(), value) != ranged.values.end();
  const auto* range = dynamic_cast<const GRangeAttribute*>(SV::Find(Configuration(), ranged.rangeId));
  // A range that names no values (a maximum below 1 or below the minimum)
  // says nothing about them.
  if (range == nullptr || range->GetMax() < 1 || range->GetMax() < range->GetMin()) return true;
  return value >= range->GetMin() && value <= range->GetMax();
}

// Validation holds these to their values as it holds the public fields to
// theirs: a value outside them (a damaged or hand-made private area) takes
// the driver's default, so that the sheets, DevQueryPrintEx and the job
// read one value. Kept, each reader made its own of it: a scale of 0
// printed every page as a point; a stapler choice of -1 stapled while the
// Finishing page showed no stapling; a first-page choice of 32767, or a
// watermark source other than the document's own, showed the watermark and
// printed none.
void GNT40DevMode::MendRangedSettings() {
  GAttributeComposite* settings = GetSettings();
  std::unique_ptr<GAttributeComposite> defaults;
  bool defaultsMade = false;
  for (const RangedSetting& ranged : kRangedSettings) {
    int32_t value = 0;
    if (!SV::Get(settings, ranged.id, &value) || IsInRange(ranged, value)) continue;
    if (!defaultsMade) {
      GDriverInstance* instance = GetInstance();
      defaults.reset(instance != nullptr ? instance->CreateDefaultSettings() : nullptr);
      defaultsMade = true;
    }
    int32_t mended = 0;
    if (ranged.rangeId != 0) {
      const auto* range = dynamic_cast<const GRangeAttribute*>(SV::Find(Configuration(), ranged.rangeId));
      mended = std::clamp(range->GetValue(), range->GetMin(), range->GetMax());
    } else if (!SV::Get(defaults.get(), ranged.id, &mended) || !IsInRange(ranged, mended)) {
      mended = ranged.values.front();
    }
    SV::Set(settings, ranged.id, mended);
  }
}

// "No pages" (2) is how the settings say that no watermark is chosen: the
// job draws none whatever name stands beside it. A private area that names
// one and says "no pages" would show the watermark on the Effects page and
// print none; the name gives way as the Effects page's " (none)" writes
// it (no name, built-in 0), so that the page shows what the job prints.
void GNT40DevMode::MendWatermarkPages() {
  MPersistentObject* selection = SV::Find(SV::Find(GetSettings(), GFeatureIds::kDocumentSettings2), GFeatureIds::kWatermarks);
  int32_t pages = 0;
  if (selection == nullptr || !SV::Get(selection, GFeatureIds::kWMFirstPageOnly, &pages) || pages != 2) return;
  RWCString name;
  if (!SV::GetText(selection, GFeatureIds::kSelectedWatermark, &name) || name.IsEmpty()) return;
  SV::SetText(selection, GFeatureIds::kSelectedWatermark, RWCString());
  SV::Set(selection, GFeatureIds::kWatermarkBuiltIn, 0);
}

// Validation holds the public fields to the units installed now (one side
// without the duplex unit, no collation without the Plurex unit, a tray
// that is installed); the driver's own choices that no public field names
// are held to the units as the capabilities and the sheets report them:
// stapling to the stapler (DC_STAPLE), booklet printing to the duplex unit
// (the Finishing page turns it off without one), the output bin to the
// output devices present (the Destination page lists no other) and job
// retention to the hard disk. A DEVMODE handed out before a unit was taken
// away on the device sheet, or handed over from a printer of the driver
// that has the unit, or the printer's own after the configuration library
// set it up, kept the choice, and its job asked the printer for a unit it
// does not have.
void GNT40DevMode::MendUninstalledChoices() {
  MPersistentObject* configuration = Configuration();
  GAttributeComposite* settings = GetSettings();
  int32_t stapler = 0;
  if (SV::Get(configuration, GFeatureIds::kStaplerInstalled, &stapler) && stapler != 1 &&
      SV::GetOr(settings, GFeatureIds::kStaplerChoice, 0) != 0)
    SV::Set(settings, GFeatureIds::kStaplerChoice, 0);

  int32_t duplexUnit = 0;
  if (SV::Get(configuration, GFeatureIds::kDiscoveredDuplexUnit, &duplexUnit) && duplexUnit != 1 &&
      SV::GetOr(settings, GFeatureIds::kBookletPrintingChoice, 0) != 0) {
    // As the Finishing page turns booklet printing off: two-sided printing
    // the booklet asked for stays, along the long edge.
    SV::Set(settings, GFeatureIds::kBookletPrintingChoice, 0);
    if (SV::GetOr(settings, GFeatureIds::kDuplex, 0) != 0) SV::Set(settings, GFeatureIds::kDuplex, 2);
  }

  int32_t bin = 0;
  const bool accessoryNamed = GetInstance() != nullptr && !GetInstance()->GetAppliedOutputAccessory().IsEmpty();
  if (SV::Get(settings, GFeatureIds::kOutputBin, &bin) && !OffersOutputBin(configuration, bin, accessoryNamed))
    SV::Set(settings, GFeatureIds::kOutputBin, kTopOutputBin);

  // Job retention is held to the hard disk as the sheets' rules hold it:
  // without a disk, quick copies and stored jobs go, and on a printer that
  // keeps held jobs on its disk only, every retention mode goes.
  int32_t disk = 0;
  const int32_t mode = SV::GetOr(settings, GFeatureIds::kJobRetentionModeChoice, 0);
  if (mode != 0 && SV::Get(configuration, GFeatureIds::kDiscoveredHardDisk, &disk) && disk == 0 &&
      (mode == 1 || mode == 3 || SV::GetOr(configuration, GFeatureIds::kJobRetentionNeedsDisk, 0) != 0))
    SV::Set(settings, GFeatureIds::kJobRetentionModeChoice, 0);
}

// While forms are assigned to trays the printer picks the tray by the paper
// and its type, and the sheets' form-to-tray rule holds the settings to
// what the trays hold: a printed paper no tray holds ("Print Document On"
// another paper, or the document's own) gives way to the first paper
// assigned, with the fit turned off; a document paper no tray holds under a
// printed one that is held, the same; and a paper type no tray holds with
// the printed paper is shown as "Auto Select". A DEVMODE reaches the job
// without a sheet (the print side has no sheet rules): validation holds it
// the same way, so that the job, DevQueryPrintEx and the sheets take one
// paper and type. True when the paper changed.
bool GNT40DevMode::MendUnderForms() {
  if (!FormsAssigned()) return false;
  GFormToTrayDatabase* forms = FormAssignments();
  GAttributeComposite* settings = GetSettings();
  if (forms == nullptr || settings == nullptr) return false;
  const bool fit = SV::GetOr(settings, GFeatureIds::kFitToOtherSizeChoice, 0) != 0;
  const int32_t paper = PrintedPaper();
  const int16_t document = static_cast<int16_t>(SV::GetOr(settings, GFeatureIds::kPaperSize, 0));
  bool paperChanged = false;
  if (forms->IsPaperSizeAssigned(static_cast<int16_t>(paper)) == 0 || forms->IsPaperSizeAssigned(document) == 0) {
    const int16_t first = forms->GetFirstAssignedPaperSize();
    if (forms->IsPaperSizeAssigned(static_cast<int16_t>(paper)) == 0 && fit)
      SV::Set(settings, GFeatureIds::kFitToOtherSizeChoice, 0);
    if (first != GFormToTrayDatabase::kNoPaperSize && first != document) SV::Set(settings, GFeatureIds::kPaperSize, first);
    paperChanged = true;
  }
  HoldTypesToPaper(settings, static_cast<int16_t>(paper));
  return paperChanged;
}

// The paper types the settings keep (the other pages' while they differ
// from the first) as the form-to-tray rule holds them to a paper: a type no
// tray holds with it is "Auto Select".
void GNT40DevMode::HoldTypesToPaper(GAttributeComposite* settings, int16_t paper) {
  GFormToTrayDatabase* forms = FormsAssigned() ? FormAssignments() : nullptr;
  if (forms == nullptr || settings == nullptr) return;
  auto keepAssigned = [&](int32_t feature) {
    RWCString name;
    if (!SV::GetText(settings, feature, &name)) return;
    if (forms->TypeAsShown(name, paper).IsEmpty() && !name.IsEmpty()) SV::SetText(settings, feature, RWCString());
  };
  keepAssigned(GFeatureIds::kMediaType);
  if (SV::GetOr(settings, GFeatureIds::kUseDiffFirstPageChoice, 0) != 0) keepAssigned(GFeatureIds::kMediaTypeRest);
}

// The public paper field names the paper assigned first where the settings'
// own is one no tray holds (the field pass writes it so), and the settings
// take it back before the forms' rule runs. The rule weighs the paper types
// against the paper before it gives way, so they are weighed here, before
// the settings lose it: a type a tray holds only with the paper put in its
// place is not kept on the way.
void GNT40DevMode::HoldTypesToPaperGivingWay(GAttributeComposite* settings, int16_t taken) {
  GFormToTrayDatabase* forms = FormsAssigned() ? FormAssignments() : nullptr;
  if (forms == nullptr || settings == nullptr || SV::GetOr(settings, GFeatureIds::kFitToOtherSizeChoice, 0) != 0) return;
  int16_t before = 0;
  if (!SV::Get16(settings, GFeatureIds::kPaperSize, &before) || before == taken ||
      forms->IsPaperSizeAssigned(before) != 0 || GetInstance() == nullptr ||
      taken != GetInstance()->FirstAssignedPaper())
    return;
  HoldTypesToPaper(settings, before);
}

// The Finishing page's duplex, booklet and staple rules take back what the
// other choices rule out, for the reasons model/GFinishingChoices.h gives,
// and validation takes back the same in the same order: two-sided printing
// on a paper type the duplex unit refuses (the rule's prompt answered OK,
// as the sheets' paper rules are run without a sheet, which the print side
// does not run), then the booklet,
// weighed against the stapling asked for (so that stapling a refused paper
// type takes both), then stapling. A booklet goes while two-sided printing
// is off, the page scaled, stapled (but by the booklet maker), several
// pages a sheet, TrueType sent as bitmaps, printed on another paper, or on
// a paper other than Letter, Legal and A4; two-sided printing it asked for
// stays, along the long edge. Stapling goes on a paper the output
// accessory does not staple and on a paper type no finishing takes (of the
// first page, or of the others where they differ); the output bin then
// follows stapling as on the page: the stapling bin for a stapled job, the
// top bin for one the stapler's bin holds unstapled.
// The driver's own settings reach the job without a sheet (an
// application's private area, the configuration library, the forms
// assigned to trays changing the paper): kept, the job printed the booklet
// or stapled while the Finishing page showed it off. True when two-sided
// printing changed.
bool GNT40DevMode::MendFinishingChoices() {
  using namespace GFeatureIds;
  GAttributeComposite* settings = GetSettings();
  if (settings == nullptr) return false;
  RWCString accessory;
  SV::GetText(Configuration(), kAccessoryOutputBins, &accessory);
  const int16_t paper = PrintedPaper();
  // Two-sided printing goes on a paper type the duplex unit refuses, as the
  // duplex rule takes it before the booklet is weighed.
  bool duplexChanged = false;
  if (SV::GetOr(settings, kDuplex, 0) != 0 && GFinishingChoices::RefusesTwoSided(MediaTypeAsShown(kMediaType, paper))) {
    SV::Set(settings, kDuplex, 0);
    duplexChanged = true;
  }
  if (SV::GetOr(settings, kBookletPrintingChoice, 0) != 0) {
    // Each read as the page reads it: a missing value as 0, pages per sheet as 1.
    GFinishingChoices::BookletAsked asked;
    asked.duplex = SV::GetOr(settings, kDuplex, 0);
    asked.scale = SV::GetOr(settings, kScaleChoice, 0);
    asked.accessory = accessory;
    asked.staplerChoice = SV::GetOr(settings, kStaplerChoice, 0);
    asked.pagesPerSheet = SV::GetOr(settings, kNUpChoice, 1);
    GDriverInstance* instance = GetInstance();
    asked.trueTypeBitmapsConflict = GFinishingChoices::TrueTypeBitmapsConflict(
        SV::GetOr(settings, kTTAsBitmapSetting, 0), instance != nullptr ? instance->GetCapabilitySet() : nullptr);
    asked.fitToOtherSize = SV::GetOr(settings, kFitToOtherSizeChoice, 0);
    asked.paperSize = SV::GetOr(settings, kPaperSize, 0);
    // Else the booklet is held to the items the page lists for the
    // document's paper: a binding and booklet paper it does not list (the
    // right-bound Legal booklet without the large papers, written into the
    // private area; a Letter booklet left on A4 after the forms assigned to
    // trays changed the paper) shows no booklet on the page.
    const auto binding = static_cast<int16_t>(SV::GetOr(settings, kBookletPrintingChoice, 0));
    const int16_t item = GBookletOffer::ItemOf(binding, static_cast<int16_t>(SV::GetOr(settings, kBookletTargetSize, 0)));
    const std::vector<int16_t> offered = GBookletOffer::Offered(
        Configuration(), static_cast<int16_t>(asked.paperSize), BookletBindings());
    if (GFinishingChoices::BookletReason(asked) != 0 || item == 0 ||
        std::find(offered.begin(), offered.end(), item) == offered.end()) {
      SV::Set(settings, kBookletPrintingChoice, 0);
      if (asked.duplex != 0 && asked.duplex != 2) {
        SV::Set(settings, kDuplex, 2);
        duplexChanged = true;
      }
    }
  }

  if (!GAccessoryStapling::Staples(accessory)) return duplexChanged;
  const bool booklets = accessory == RWCString(GAccessoryStapling::kBookletMaker);
  const auto measure = [this](int16_t paperId, double* shortSide, double* longSide) {
    return MeasurePaper(paperId, shortSide, longSide);
  };
  // The other pages' type counts while they differ from the first: else
  // the Paper page gives them the first page's type.
  const bool restDiffers = SV::GetOr(settings, kUseDiffFirstPageChoice, 0) != 0;
  if (SV::GetOr(settings, kStaplerChoice, 0) == 1 &&
      (!GAccessoryStapling::StaplesPaper(accessory, paper, measure) ||
       GFinishingChoices::RefusesFinishing(MediaTypeAsShown(kMediaType, paper)) ||
       (restDiffers && GFinishingChoices::RefusesFinishing(MediaTypeAsShown(kMediaTypeRest, paper))))) {
    SV::Set(settings, kStaplerChoice, 0);
    // The booklet maker is told in the job's header whether it staples.
    if (booklets) SV::SetText(settings, kCustomPJLCommands, RWCString("@PJL SET OUTBINPROCESS =1 \r\n"));
  }
  // The bin follows stapling: a stapled job leaves by the stapling bin (the
  // booklet maker's own with the booklet maker), and the stapler's bin
  // takes no job it does not staple.
  int32_t bin = 0;
  if (SV::GetOr(settings, kStaplerChoice, 0) == 1) {
    const int16_t staplingBin = booklets ? kBookletMakerBin : kStaplingOutputBin;
    if (SV::Get(settings, kOutputBin, &bin) && bin != staplingBin) SV::Set(settings, kOutputBin, staplingBin);
  } else if (SV::Get(settings, kOutputBin, &bin) && bin == kStaplingOutputBin) {
    SV::Set(settings, kOutputBin, kTopOutputBin);
  }
  return duplexChanged;
}

// The paper printed: the one "Print Document On" names, else the document's.
int16_t GNT40DevMode::PrintedPaper() {
  GAttributeComposite* settings = GetSettings();
  const bool fit = SV::GetOr(settings, GFeatureIds::kFitToOtherSizeChoice, 0) != 0;
  return static_cast<int16_t>(SV::GetOr(settings, fit ? GFeatureIds::kTargetSizeChoice : GFeatureIds::kPaperSize, 0));
}

// A paper type as the Paper page shows it: while forms are assigned to
// trays, one no tray holds with the paper printed shows as "Auto Select".
RWCString GNT40DevMode::MediaTypeAsShown(int32_t id, int16_t paper) {
  RWCString type;
  SV::GetText(GetSettings(), id, &type);
  if (!FormsAssigned()) return type;
  GFormToTrayDatabase* forms = FormAssignments();
  return forms != nullptr ? forms->TypeAsShown(type, paper) : type;
}

GFormToTrayDatabase* GNT40DevMode::FormAssignments() {
  GDriverInstance* instance = GetInstance();
  GFormToTrayDatabase* forms = instance != nullptr ? instance->GetFormAssignments() : nullptr;
  if (forms == nullptr)
    forms = dynamic_cast<GFormToTrayDatabase*>(SV::Find(Configuration(), GFeatureIds::kFormToTrayDatabase));
  return forms;
}

// The Destination page's output bin rule keeps a job in a bin that takes
// it (model/GOutputBinChoice.h): an automatic bin and the accessory's own
// bins give way to the top bin where the accessory's bins do not take the
// paper or its type (transparencies, card stock, labels), or where the
// printer needs the PJL job commands to choose a bin and they are off; the
// printer's two built-in bins stay. The settings reach the job without a
// sheet: an application's custom size or paper, with the accessory's bin
// chosen before, showed the top bin on the Destination page while the job
// was sent to the accessory's bin. Validation holds the bin by the same
// answer; stapling, which goes with the stapling bin, goes with it.
void GNT40DevMode::MendOutputBin() {
  GAttributeComposite* settings = GetSettings();
  if (settings == nullptr) return;
  GOutputBinChoice::BinAsked asked;
  asked.bin = SV::GetOr(settings, GFeatureIds::kOutputBin, kTopOutputBin);
  if (GOutputBinChoice::IsBuiltIn(asked.bin)) return;
  SV::GetText(Configuration(), GFeatureIds::kAccessoryOutputBins, &asked.accessory);
  const int16_t paper = PrintedPaper();
  asked.paper = GAccessoryStapling::SizeForBins(
      paper, SV::Find(settings, GFeatureIds::kCustomPaperList),
      [this](int id) { return ResourceString(GetInstance(), static_cast<UINT>(id)).ToMultibyte(); });
  asked.mediaType = MediaTypeAsShown(GFeatureIds::kMediaType, paper);
  // As the sheets read them: the model's need, and the settings' switch
  // (missing reads as off).
  asked.pjlJobCommandsOff = SV::GetOr(Configuration(), GFeatureIds::kPJLJobCommandsNeeded, 0) != 0 &&
                            SV::GetOr(settings, GFeatureIds::kPjlJobCommands, 0) == 0;
  const auto measure = [this](int16_t paperId, double* shortSide, double* longSide) {
    return MeasurePaper(paperId, shortSide, longSide);
  };
  const int held = GOutputBinChoice::BinHeld(asked, measure);
  if (held == asked.bin) return;
  SV::Set(settings, GFeatureIds::kOutputBin, held);
  if (asked.bin == kStaplingOutputBin ||
      (asked.bin == kBookletMakerBin && asked.accessory == RWCString(GAccessoryStapling::kBookletMaker)))
    SV::Set(settings, GFeatureIds::kStaplerChoice, 0);
}

void GNT40DevMode::MendPjlJobCommands() {
  GAttributeComposite* settings = GetSettings();
  if (settings == nullptr || SV::GetOr(Configuration(), GFeatureIds::kPJLJobCommandsNeeded, 0) == 0) return;
  if (SV::Find(settings, GFeatureIds::kPjlJobCommands) == nullptr || SV::GetOr(settings, GFeatureIds::kPjlJobCommands, 0) != 0)
    return;
  if (GOutputBinChoice::JobCommandsReason(
          SV::GetOr(settings, GFeatureIds::kSparetone, 0), SV::GetOr(settings, GFeatureIds::kZepChoice, 0),
          SV::GetOr(settings, GFeatureIds::kJobRetentionModeChoice, 0), SV::GetOr(settings, GFeatureIds::kOutputBin, 0)) != 0)
    SV::Set(settings, GFeatureIds::kPjlJobCommands, 1);
}

bool GNT40DevMode::MeasurePaper(int16_t paperId, double* shortSide, double* longSide) {
  GAttributeComposite* settings = GetSettings();
  MPersistentObject* scope = ResolutionScope(settings);
  const int32_t x = SV::GetOr(scope, GFeatureIds::kXResolution, 0);
  const int32_t y = SV::GetOr(scope, GFeatureIds::kYResolution, 0);
  if (x <= 0 || y <= 0) return false;
  const auto r = static_cast<uint16_t>(std::min(x, y));
  std::unique_ptr<GMedia> custom;
  const GMedia* medium = nullptr;
  if (paperId >= GPaperIds::kFirstCustomPaper && paperId <= GPaperIds::kLastCustomPaper) {
    // A custom paper of the settings' list, as the sheets make its medium.
    for (MPersistentObject* child : Children(SV::Find(settings, GFeatureIds::kCustomPaperList))) {
      auto* size = dynamic_cast<GCustomMediaSize*>(child);
      if (size == nullptr || size->GetPaperId() != paperId) continue;
      custom.reset(CreateMediaForCustomSize(*size, Configuration(), r, r, 0));
      break;
    }
    medium = custom.get();
  } else if (auto* pool = dynamic_cast<GMediaPool*>(SV::Find(Configuration(), GFeatureIds::kPrinterMediaPool))) {
    medium = pool->FindMedia(paperId, 0, r, r);
  }
  if (medium == nullptr || medium->GetSize() == nullptr) return false;
  const double width = static_cast<double>(medium->GetSize()->x) / x;
  const double height = static_cast<double>(medium->GetSize()->y) / y;
  *shortSide = std::min(width, height);
  *longSide = std::max(width, height);
  return true;
}

bool GNT40DevMode::OffersOutputBin(MPersistentObject* configuration, int32_t code, bool accessoryNamed) {
  MPersistentObject* pool = SV::Find(configuration, GFeatureIds::kPaperHandlingDevices);
  // A printer without a device list gives nothing to judge the bin by.
  if (pool == nullptr) return true;
  std::vector<GPaperHandlingDevice*> present;
  bool accessory = false;
  bool bookletMaker = false;
  for (MPersistentObject* child : Children(pool)) {
    auto* device = dynamic_cast<GPaperHandlingDevice*>(child);
    if (device == nullptr || device->GetKind() != GPaperHandlingDevice::kOutputDevice) continue;
    if (device->IsInstallable() != 0 && device->IsInstalled() == 0) continue;
    present.push_back(device);
    if (device->IsInstallable() != 0) {
      accessory = true;
      bookletMaker = bookletMaker || device->GetName() == RWCString(GBin::kBookletMakerName);
    }
  }
  if (present.empty()) return true;
  for (GPaperHandlingDevice* device : present) {
    for (MPersistentObject* item : Children(device)) {
      auto* bin = dynamic_cast<GBin*>(item);
      if (bin == nullptr) continue;
      const int16_t type = bin->GetBinType();
      // The built-in second bin gives way to an installed accessory's, and
      // is not listed beside an accessory text no device has either.
      if (device->IsInstallable() == 0 && type == 2 && (accessory || accessoryNamed)) continue;
      if (GBin::OutputBinCode(type, bookletMaker) == code) return true;
    }
  }
  return false;
}

void GNT40DevMode::ApplyColorPolicy() {
  GDriverInstance* instance = GetInstance();
  uint8_t* dm = Buffer();
  if (instance == nullptr || (instance->GetAppFlags() & kAppFlagMonochrome) == 0) return;
  if (Short(dm, DM_OFFSET(dmColor)) != DMCOLOR_COLOR) return;
  const int capability = instance->GetColorCapability();
  if (capability == 0 || capability == 2) {
    SetShort(dm, DM_OFFSET(dmColor), DMCOLOR_MONOCHROME);
    PA::SetFieldBits(dm, DM_COLOR);
  }
}

void GNT40DevMode::ApplyCollatePolicy() {
  uint8_t* dm = Buffer();
  const int version = PA::GetWord(dm, DM_OFFSET(dmSpecVersion));
  if (version < 778 || PA::GetWord(dm, DM_OFFSET(dmSize)) < PA::kPublicSize || !IsCurrentVersion(version)) return;
  const uint32_t fieldsBefore = PA::GetFields(dm) & DM_COLLATE;
  const int16_t collateBefore = Short(dm, DM_OFFSET(dmCollate));
  ApplyCollatePolicyToFields();
  if ((PA::GetFields(dm) & DM_COLLATE) == fieldsBefore && Short(dm, DM_OFFSET(dmCollate)) == collateBefore) return;
  // The settings follow the public record the policy changed, and the
  // DEVMODE is written from them: one handed out with a collation its
  // settings do not hold (settings whose collation entry was lost) would
  // not convert to itself.
  GAttributeComposite* settings = GetSettings();
  if (settings == nullptr) return;
  if (SV::Find(settings, GFeatureIds::kCollate) == nullptr) {
    MPersistentObject* job = SV::Find(settings, GFeatureIds::kDocumentSettings);
    const int32_t id = GFeatureIds::kCollate;
    (job != nullptr ? job : settings)->AddChild(new GValueAttribute(int16_t{0}, &id));
  }
  SV::Set(settings, GFeatureIds::kCollate,
          (PA::GetFields(dm) & DM_COLLATE) != 0 && Short(dm, DM_OFFSET(dmCollate)) == DMCOLLATE_TRUE ? 1 : 0);
  SetSettings(nullptr);
}

void GNT40DevMode::ApplyCollatePolicyToFields() {
  uint8_t* dm = Buffer();
  if (CollatesCopies(Configuration())) {
    if ((PA::GetFields(dm) & DM_COLLATE) != 0) {
      const int16_t collate = Short(dm, DM_OFFSET(dmCollate));
      if (collate != DMCOLLATE_FALSE && collate != DMCOLLATE_TRUE) SetShort(dm, DM_OFFSET(dmCollate), DMCOLLATE_TRUE);
    } else {
      PA::SetFieldBits(dm, DM_COLLATE);
      SetShort(dm, DM_OFFSET(dmCollate), DMCOLLATE_TRUE);
    }
  } else {
    PA::ClearFieldBits(dm, DM_COLLATE);
    SetShort(dm, DM_OFFSET(dmCollate), DMCOLLATE_FALSE);
  }
}

int GNT40DevMode::IsEqual(const DEVMODEW* in) {
  if (in == nullptr) return 0;
  const uint8_t* own = Buffer();
  const uint16_t size = PA::GetWord(own, DM_OFFSET(dmSize));
  const uint16_t extra = PA::GetWord(own, DM_OFFSET(dmDriverExtra));
  if (PA::GetWord(in, DM_OFFSET(dmSize)) != size || PA::GetWord(in, DM_OFFSET(dmDriverExtra)) != extra) return 0;
  // Both span size + extra bytes; the own buffer holds at most 1172.
  const size_t span = static_cast<size_t>(size) + extra;
  if (span > PA::kTotalSize) return 0;
  return std::memcmp(own, in, span) == 0 ? 1 : 0;
}

RWWString GNT40DevMode::ResourceString(GDriverInstance* instance, UINT id) {
  constexpr int kLength = 64;
  WCHAR text[kLength] = {};
  int length = 0;
  const RWWString path = instance != nullptr ? instance->GetResourceModulePath() : RWWString();
  if (path.Length() != 0) {
    if (HINSTANCE resources = LoadLibraryW(path.Data()); resources != nullptr) {
      length = LoadStringW(resources, id, text, kLength);
      FreeLibrary(resources);
    }
  }
  // Without a resource module that has it, the module's own table.
  if (length <= 0) {
    GOSFactory* factory = GOSFactory::GetInstance();
    HINSTANCE own = factory != nullptr ? factory->GetModuleHandle() : nullptr;
    if (own != nullptr) length = LoadStringW(own, id, text, kLength);
  }
  return length > 0 ? RWWString(text, static_cast<size_t>(length)) : RWWString();
}

RWWString GNT40DevMode::CustomSizeName(GDriverInstance* instance) {
  return ResourceString(instance, StringIds::kCustomSizeName);
}

// The number of booklet bindings a paper is offered with, as the Finishing
// page reads it from the resources.
int GNT40DevMode::BookletBindings() {
  return GBookletOffer::BindingsFrom(ResourceString(GetInstance(), StringIds::kPageOrderCount));
}

// A later layout keeps the form name where the current one has it: a
// record of a later version names its form as the current one does.
bool GNT40DevMode::NamesForm(const DEVMODEW* dm) {
  constexpr size_t kFormNameEnd = DM_OFFSET(dmFormName) + 2 * CCHFORMNAME;
  return dm != nullptr && PA::GetWord(dm, DM_OFFSET(dmSpecVersion)) >= 0x0400 &&
         PA::GetWord(dm, DM_OFFSET(dmSize)) >= kFormNameEnd && (PA::GetFields(dm) & DM_FORMNAME) != 0;
}

bool GNT40DevMode::NamesCustomSize(const RWWString& formName) {
  if (formName.IsEmpty()) return false;
  const RWWString custom = CustomSizeName(GetInstance());
  return !custom.IsEmpty() && formName == custom;
}

// A form name is accepted when it names a form of the printer's spooler
// (built-in, added by the driver or by the user), or the custom size by
// the name DC_PAPERNAMES gives it; *out receives the driver's paper id of
// that form, 0 when the form has none. An empty name names nothing and is
// passed over. Only a name that names no form is refused: applications and
// the spooler set the form name of every job.
int GNT40DevMode::IsFormNameAccepted(const RWWString& formName, int16_t* out, int16_t /*x*/, int16_t /*y*/,
                                     int16_t /*orientation*/) {
  if (out != nullptr) *out = 0;
  if (formName.IsEmpty()) return 1;
  if (NamesCustomSize(formName)) {
    if (out != nullptr) *out = kCustomPaperId;
    return 1;
  }
  auto* forms = dynamic_cast<GSpoolerFormServices*>(GetInstance());
  if (forms == nullptr) return 0;
  const int16_t spoolerPaper = forms->SpoolerPaperForFormName(formName);
  if (spoolerPaper == 0) return 0;
  int16_t paperId = 0;
  if (out != nullptr && forms->DmPaperToPaperId(spoolerPaper, &paperId) != 0) *out = paperId;
  return 1;
}

int GNT40DevMode::ReservedQuery(int /*a*/, int /*b*/) { return 0; }
