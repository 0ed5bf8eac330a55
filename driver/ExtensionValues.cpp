/*
 * Answers a numeric value id with a code read from job settings. GetExtensionValue builds one
 * Request from the caller's settings, the info block and the job phase taken from the block's
 * command class, then hands it to one provider per id. Most providers pick a source with Source,
 * read a short or text attribute through GSettingQuery and pass it through a code map into *out.
 * Source prefers the given settings; otherwise a three-letter string indexed by the phase picks
 * the command's or the document settings. Without settings and outside the three job commands,
 * Source gives null, which the providers that check it answer with kMissing.
 */
#include "driver/ExtensionValues.h"

#include "driver/GExtensionInfoBlock.h"
#include "model/GAttributeComposite.h"
#include "model/GCommand.h"
#include "model/GEnumAttribute.h"
#include "model/GFeatureIds.h"
#include "model/GGeneratorClassIds.h"
#include "model/GMedia.h"
#include "model/GRangeAttribute.h"
#include "model/GSelectionString.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "model/GStringAttribute.h"
#include "model/GValue32Attribute.h"
#include "model/GValueAttribute.h"

using namespace GFeatureIds;

using namespace ExtensionValueAnswer;

namespace {

// Classes of the job commands, which choose the source at print time.
constexpr RWClassID kDocumentStartClass = 705;
constexpr RWClassID kPageStartClass = 709;
constexpr RWClassID kPageEndClass = 710;
// The two generator classes that GeneratorType can answer for.
constexpr RWClassID kPclXlGeneratorClass = GGeneratorClassIds::kPclXl;
constexpr RWClassID kPcl5eGeneratorClass = GGeneratorClassIds::kPcl5e;

// The non-negative phases double as indexes into the three-letter source strings of Source;
// kNoPhase is never used as an index because Source returns before reading the string.
enum Phase { kNoPhase = -1, kDocumentStart = 0, kPageStart = 1, kPageEnd = 2 };

// One query's context, built once in GetExtensionValue and passed by reference to every provider.
struct Request {
  GAttributeComposite* settings;
  GExtensionInfoBlock* block;
  Phase phase;
};

// A block without a command, or with a command of any other class, gets kNoPhase, so print-time
// reads need one of the three job commands.
Phase PhaseOf(const GExtensionInfoBlock* block) {
  if (block->command == nullptr) return kNoPhase;
  switch (block->command->ClassId()) {
    case kDocumentStartClass:
      return kDocumentStart;
    case kPageStartClass:
      return kPageStart;
    case kPageEndClass:
      return kPageEnd;
    default:
      return kNoPhase;
  }
}

// Where a value is read: the settings given, else by the job phase the
// command's settings ('c') or the document settings ('d'), as the three
// letters say for document start, page start and page end.
MPersistentObject* Source(const Request& request, const char* sources) {
  // Given settings win over any phase, so the letters only matter at print time.
  if (request.settings != nullptr) return request.settings;
  if (request.phase == kNoPhase) return nullptr;
  // For example, with "ccd" at page start (phase 1) the letter is 'c' and the command's settings
  // are read; at page end (phase 2) it is 'd' and the document settings are read.
  if (sources[request.phase] == 'c') return request.block->command->GetSettings();
  return request.block->documentSettings;
}

// The installable options of the settings given or of the document settings.
MPersistentObject* Options(const Request& request) {
  // Unlike Source, the phase only decides whether the document settings may be used; the command's
  // settings are never searched for options.
  MPersistentObject* base = request.settings;
  if (base == nullptr) {
    if (request.phase == kNoPhase) return nullptr;
    base = request.block->documentSettings;
  }
  return base != nullptr ? base->FindById(kInstallableOptions) : nullptr;
}

// ---- Code maps ----

int16_t Same(int16_t v) { return v; }
// Any value other than 1, such as 2 or -1, becomes 0.
int16_t OneOrZero(int16_t v) { return v == 1 ? 1 : 0; }

// The four right angles get their own codes; any other angle passes through, cast to 16 bits.
int16_t OrientationCode(int32_t degrees) {
  switch (degrees) {
    case 0:
      return 71;
    case 90:
      return 72;
    case 180:
      return 73;
    case 270:
      return 74;
    default:
      return static_cast<int16_t>(degrees);
  }
}

// 1 becomes 152 and 2 becomes 153; anything else, such as 0, passes through unchanged. BookletCode
// works the same way with 161 and 162.
int16_t DuplexCode(int16_t v) { return v == 1 ? 152 : v == 2 ? 153 : v; }
int16_t BookletCode(int16_t v) { return v == 1 ? 161 : v == 2 ? 162 : v; }

// One page per sheet becomes 0; counts not listed, such as 3, pass through unchanged.
int16_t NUpCode(int16_t v) {
  switch (v) {
    case 1:
      return 0;
    case 2:
      return 172;
    case 4:
      return 173;
    case 6:
      return 174;
    case 9:
      return 175;
    case 16:
      return 176;
    default:
      return v;
  }
}

// Orders 0 to 3 become 181 to 184, for example 2 becomes 183; values outside pass through.
int16_t NUpOrderCode(int16_t v) { return v >= 0 && v <= 3 ? static_cast<int16_t>(181 + v) : v; }
// Choices 0 to 7 become 192 to 199, for example 5 becomes 197; values outside pass through.
int16_t StaplingCode(int16_t v) { return v >= 0 && v <= 7 ? static_cast<int16_t>(192 + v) : v; }

// ---- Providers ----

typedef int16_t (*CodeMap)(int16_t);

// On a failed read *out is left untouched and kMissing is answered; the map only ever sees a value
// that was read.
int16_t Number(MPersistentObject* source, int32_t id, CodeMap map, int16_t* out) {
  int16_t value = 0;
  if (!GSettingQuery::ShortAt(source, id, &value, GSettingQuery::kChoice)) return kMissing;
  *out = map(value);
  return kStored;
}

// The attribute may be any text or an enumeration selection; names not in the media table get that
// table's default code 83.
int16_t Media(MPersistentObject* source, int32_t id, int16_t* out) {
  RWCString name;
  if (!GSettingQuery::TextAt(source, id, &name, GSettingQuery::kAnyText | GSettingQuery::kEnumSelection))
    return kMissing;
  *out = ExtensionMediaCode(name);
  return kStored;
}

// Null when the page-media attribute is absent or is not a GMedia.
GMedia* PageMedia(MPersistentObject* source) { return dynamic_cast<GMedia*>(GSettingQuery::Find(source, kPageMedia)); }

// True only at print time in the document-start or page-start command, where the media object is
// read instead of the single setting attributes; page end and given settings read the single
// attributes.
bool AtStartCommand(const Request& request) {
  return request.settings == nullptr && (request.phase == kDocumentStart || request.phase == kPageStart);
}

// Reads the block's generator, not any settings. Other generator classes, like a missing
// generator, answer kMissing with *out untouched.
int16_t GeneratorType(const Request& request, int16_t* out) {
  const MPersistentObject* generator = request.block->generator;
  if (generator == nullptr) return kMissing;
  if (generator->ClassId() == kPclXlGeneratorClass) {
    *out = 12;
  } else if (generator->ClassId() == kPcl5eGeneratorClass) {
    *out = 11;
  } else {
    return kMissing;
  }
  return kStored;
}

// At a start command the paper id comes from the page media; otherwise the paper-size setting is
// read. Both paths go through ExtensionPaperCode.
int16_t PaperValue(const Request& request, int16_t* out) {
  MPersistentObject* source = Source(request, "ccd");
  if (source == nullptr) return kMissing;
  if (AtStartCommand(request)) {
    GMedia* media = PageMedia(source);
    if (media == nullptr) return kMissing;
    *out = ExtensionPaperCode(media->GetPaperId());
    return kStored;
  }
  return Number(source, kPaperSize, ExtensionPaperCode, out);
}

int16_t Geometry(const Request& request, uint16_t valueId, int16_t* out) {
  // Geometry is only answered at print time; with a settings composite nothing is read and
  // kNoGeometry is answered.
  if (request.settings != nullptr) return kNoGeometry;
  GMedia* media = PageMedia(Source(request, "ccd"));
  if (media == nullptr) return kMissing;
  const GShortPoint* size = media->GetSize();
  const GShortPoint* extent = media->GetImageableExtent();
  const GShortPoint* origin = media->GetImageableOrigin();
  GShortPoint opposite;
  // The opposite margins are not returned as a pointer; they are filled into a local point.
  media->GetOppositeMargins(&opposite);
  switch (valueId) {
    case 60:
      *out = size->x;
      break;
    case 61:
      *out = size->y;
      break;
    case 62:
      *out = extent->x;
      break;
    case 63:
      *out = extent->y;
      break;
    case 64:
      *out = origin->y;
      break;
    case 65:
      *out = opposite.y;
      break;
    case 66:
      *out = origin->x;
      break;
    // The caller passes only ids 60 to 67, so only 67 reaches this branch.
    default:
      *out = opposite.x;
      break;
  }
  return kStored;
}

int16_t OrientationValue(const Request& request, int16_t* out) {
  MPersistentObject* source = Source(request, "ccd");
  if (source == nullptr) return kMissing;
  if (AtStartCommand(request)) {
    GMedia* media = PageMedia(source);
    if (media == nullptr) return kMissing;
    *out = OrientationCode(media->GetOrientation());
    return kStored;
  }
  // At page end or with given settings the orientation is read as degrees from the single setting.
  int16_t degrees = 0;
  if (!GSettingQuery::ShortAt(source, kOrientation, &degrees, GSettingQuery::kChoice)) return kMissing;
  *out = OrientationCode(degrees);
  return kStored;
}

// Same split as PaperValue: the media's type name at a start command, else the media-type setting,
// both mapped by ExtensionMediaCode.
int16_t MediaTypeValue(const Request& request, int16_t* out) {
  MPersistentObject* source = Source(request, "ccd");
  if (source == nullptr) return kMissing;
  if (AtStartCommand(request)) {
    GMedia* media = PageMedia(source);
    if (media == nullptr) return kMissing;
    *out = ExtensionMediaCode(media->GetMediaTypeName());
    return kStored;
  }
  return Media(source, kMediaType, out);
}

int16_t NUpValue(const Request& request, int32_t id, CodeMap map, int16_t* out) {
  // The n-up values are children of the n-up layout attribute, not of the source itself.
  return Number(GSettingQuery::Find(Source(request, "cdd"), kNUpLayout), id, map, out);
}

int16_t StaplingValue(const Request& request, int16_t* out) {
  MPersistentObject* source = Source(request, "cdd");
  // Without a stapler-choice attribute the answer is kMissing, even if a stapling setting exists.
  if (GSettingQuery::Find(source, kStaplerChoice) == nullptr) return kMissing;
  return Number(source, kStapling, StaplingCode, out);
}

int16_t ResolutionValue(const Request& request, int16_t* out) {
  MPersistentObject* resolution = GSettingQuery::Find(Source(request, "ccd"), kResolution);
  // An enumeration of resolutions: its selected option.
  if (auto* enumeration = dynamic_cast<GEnumAttribute*>(resolution)) resolution = enumeration->GetSelected();
  int16_t x = 0;
  int16_t y = 0;
  // Both axes are required; bits per pixel is optional and only refines the 300 and 600 cases.
  if (!GSettingQuery::ShortAt(resolution, kXResolution, &x, GSettingQuery::kChoice) ||
      !GSettingQuery::ShortAt(resolution, kYResolution, &y, GSettingQuery::kChoice))
    return kMissing;
  int16_t bits = 0;
  const bool withBits = GSettingQuery::ShortAt(resolution, kBitsPerPixel, &bits, GSettingQuery::kChoice);
  // For example, 600 by 600 with 2 bits gives 204, 1200 by 1200 gives 203 whatever the bits, and
  // 600 by 600 without a bits attribute falls to the last branch and gives 600.
  if (x == 300 && y == 300 && withBits && bits == 1) {
    *out = 201;
  } else if (x == 600 && y == 600 && withBits && bits == 1) {
    *out = 202;
  } else if (x == 600 && y == 600 && withBits && bits == 2) {
    *out = 204;
  } else if (x == 1200 && y == 1200) {
    *out = 203;
  } else {
    *out = x;
  }
  return kStored;
}

int16_t EdgeToEdgeValue(const Request& request, int16_t* out) {
  MPersistentObject* source = Source(request, "cdd");
  if (source == nullptr) return kMissing;
  int16_t capability = -1;
  // When the installable options lack the capability, or mark it -1, the answer is 211 and the
  // setting itself is not read.
  if (!GSettingQuery::ShortAt(Options(request), kEdgeToEdgeCapability, &capability, GSettingQuery::kChoice) ||
      capability == -1) {
    *out = 211;
    return kStored;
  }
  int16_t value = 0;
  if (!GSettingQuery::ShortAt(source, kEdgeToEdge, &value, GSettingQuery::kChoice)) return kMissing;
  *out = value == -1 ? 211 : value;
  return kStored;
}

int16_t CollateValue(const Request& request, int16_t* out) {
  MPersistentObject* source = Source(request, "ddd");
  if (source == nullptr) return kMissing;
  int16_t value = 0;
  // With given settings the collate flag decides; at print time collation is taken to be on when
  // the printer copies exceed 1, for example 3 copies give 1. A missing attribute gives 0, still
  // answered as kStored.
  if (request.settings != nullptr) {
    *out = GSettingQuery::ShortAt(source, kCollate, &value, GSettingQuery::kChoice) && value == 1 ? 1 : 0;
  } else {
    *out = GSettingQuery::ShortAt(source, kPrinterCopies, &value, GSettingQuery::kChoice) && value > 1 ? 1 : 0;
  }
  return kStored;
}

}  // namespace

// Paper ids not listed all collapse to 59. The same table maps paper ids from the media and the
// paper-size, booklet target size and target size settings.
int16_t ExtensionPaperCode(int16_t paperId) {
  switch (paperId) {
    case 1:
      return 31;
    case 6:
      return 32;
    case 8:
      return 40;
    case 13:
      return 42;
    case 14:
      return 43;
    case 15:
      return 41;
    case 16:
      return 44;
    case 17:
      return 34;
    case 21:
      return 35;
    case 22:
      return 36;
    case 23:
      return 33;
    case 27:
      return 37;
    case 39:
      return 38;
    case 40:
      return 39;
    case 41:
      return 47;
    case 42:
      return 48;
    case 43:
      return 50;
    case 44:
      return 49;
    case 55:
      return 46;
    default:
      return 59;
  }
}

// Names must match an entry exactly. Alias pairs share a code, for example "Gloss" and "Glossy"
// both give 97; any other name gives 83.
int16_t ExtensionMediaCode(const RWCString& name) {
  static const struct {
    const char* name;
    int16_t code;
  } kMedia[] = {
      {"Bond", 84},         {"Card Stock", 85},  {"Color", 86},        {"Labels", 87},       {"Letterhead", 88},
      {"Plain", 89},        {"Preprinted", 90},  {"Prepunched", 91},   {"Recycled", 92},     {"Rough", 93},
      {"Transparency", 94}, {"Vellum", 95},      {"Heavy", 96},        {"Glossy", 97},       {"Gloss", 97},
      {"28lb Type1", 98},   {"28 lb Type1", 98}, {"28lb Type2", 99},   {"28 lb Type2", 99},  {"Envelope", 100},
  };
  for (const auto& media : kMedia) {
    if (name == media.name) return media.code;
  }
  return 83;
}

// Trays 21 to 26 become 120 to 125, for example 23 becomes 122; other unlisted ids pass through
// unchanged.
int16_t ExtensionTrayCode(int16_t trayId) {
  switch (trayId) {
    case 1:
      return 116;
    case 2:
      return 126;
    case 3:
      return 117;
    case 4:
      return 127;
    case 5:
      return 128;
    case 6:
      return 115;
    case 13:
      return 118;
    case 18:
      return 114;
    case 19:
      return 113;
    case 20:
      return 119;
    default:
      if (trayId >= 21 && trayId <= 26) return static_cast<int16_t>(120 + trayId - 21);
      return trayId;
  }
}

// Bins 16 to 27 become 137 to 148, for example 20 becomes 141; other unlisted bins pass through
// unchanged.
int16_t ExtensionBinCode(int16_t outputBin) {
  switch (outputBin) {
    case 0:
      return 131;
    case 1:
      return 132;
    case 2:
      return 133;
    case 3:
      return 134;
    case 4:
      return 149;
    case 5:
      return 135;
    case 6:
      return 136;
    default:
      if (outputBin >= 16 && outputBin <= 27) return static_cast<int16_t>(137 + outputBin - 16);
      return outputBin;
  }
}

int16_t GetExtensionValue(uint16_t valueId, int16_t* out, GAttributeComposite* settings,
                          GExtensionInfoBlock* block) {
  // Checked before anything else: every provider dereferences the block and writes through out.
  if (block == nullptr || out == nullptr) return kMissing;
  const Request request{settings, block, PhaseOf(block)};

  // The eight geometry ids are taken as a range before the switch.
  if (valueId >= 60 && valueId <= 67) return Geometry(request, valueId, out);
  switch (valueId) {
    case 10:
      return GeneratorType(request, out);
    case 30:
      return PaperValue(request, out);
    case 70:
      return OrientationValue(request, out);
    case 80:
      return MediaTypeValue(request, out);
    case 81:
      // The rest and back-cover media are always read from the document settings at print time.
      return Media(Source(request, "ddd"), kMediaTypeRest, out);
    case 82:
      return Media(Source(request, "ddd"), kBackCoverMediaTypeSetting, out);
    case 110:
      // "dcd": the input bin comes from the command's settings only at page start, and from the
      // document settings at the other two phases.
      return Number(Source(request, "dcd"), kInputBin, ExtensionTrayCode, out);
    case 111:
      return Number(Source(request, "ddd"), kInputBinRest, ExtensionTrayCode, out);
    case 112:
      return Number(Source(request, "ddd"), kBackCoverTrayChoice, ExtensionTrayCode, out);
    case 130:
      return Number(Source(request, "cdd"), kOutputBin, ExtensionBinCode, out);
    case 150:
      return Number(Source(request, "ccd"), kDuplex, DuplexCode, out);
    case 160:
      return Number(Source(request, "cdd"), kBookletPrintingChoice, BookletCode, out);
    case 165:
      return Number(Source(request, "ddd"), kBookletTargetSize, ExtensionPaperCode, out);
    case 170:
      return NUpValue(request, kNUpChoice, NUpCode, out);
    case 180:
      return NUpValue(request, kNUpPageOrderChoice, NUpOrderCode, out);
    case 190:
      return Number(Source(request, "cdd"), kStaplerChoice, Same, out);
    case 191:
      return StaplingValue(request, out);
    case 200:
      return ResolutionValue(request, out);
    case 210:
      return EdgeToEdgeValue(request, out);
    case 220:
      return Number(Source(request, "cdd"), kFitToOtherSizeChoice, OneOrZero, out);
    case 224:
      return Number(Source(request, "cdd"), kScalePageChoice, OneOrZero, out);
    case 230:
      return Number(Source(request, "cdd"), kScaleChoice, Same, out);
    case 240:
      return Number(Source(request, "cdd"), kCopies, Same, out);
    case 245:
      return CollateValue(request, out);
    case 250:
      return Number(Source(request, "ddd"), kTargetSizeChoice, ExtensionPaperCode, out);
    case 260:
      // The hardware ids read installable options, from the given settings or from the document
      // settings.
      return Number(Options(request), kPrinterHardDisk, OneOrZero, out);
    case 261:
      return Number(Options(request), kDuplexUnit, OneOrZero, out);
    case 262:
      return Number(Options(request), kMemory, Same, out);
    case 263:
      return Number(Options(request), kDriverWorkSpace, Same, out);
    case 264:
      return Number(Options(request), kCollationUnit, OneOrZero, out);
    case 265:
      return Number(Source(request, "cdd"), kSparetone, Same, out);
    default:
      // *out is left untouched for unlisted ids.
      return kNotHandled;
  }
}
