/*
 * Judges a DEVMODE the driver hands out, byte by byte, and records each problem as a
 * SettingsFinding whose Text gives the message. CheckValid checks the layout: the public header
 * words, the device name, the private header, the zlib-packed settings, the public field ranges
 * and the bytes the driver ignores or leaves unused. CheckFixedPoint asks SettingsWorld to convert
 * the DEVMODE again and to take it through DrvDocumentProperties, and expects the same bytes back.
 * CheckOffersAgree and CheckRefusedAsNotOffered compare the public choices with what the
 * capability queries offer and with DevQueryPrintEx's verdict and reason. WatermarkDisagreement
 * compares the Effects page's watermark with the text the job's sides draw.
 */
#include "support/settingsjudge/SettingsChecks.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "host/Text.h"
#include "support/shared/ModuleExportTypes.h"
#include "win32/DevMode.h"

namespace qvtest {

using namespace exports;

namespace {

// The public part is 220 bytes and the driver's extra is 952 (dmDriverExtra is checked for it), so
// the whole is 1172. The packed settings start at 270 and their capacity of 902 runs exactly to
// byte 1172.
constexpr size_t kPublicSize = 220;
constexpr size_t kTotalSize = 1172;
constexpr size_t kSettingsOffset = 270;
constexpr size_t kSettingsCapacity = 902;
// The dmFields bits the driver handles.
constexpr uint32_t kHandledFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES |
                                    DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX | DM_YRESOLUTION |
                                    DM_COLLATE | DM_FORMNAME | DM_ICMMETHOD | DM_ICMINTENT;

// A 16-bit public field at offset, checked with valid only when bit is set in dmFields.
struct FieldRange {
  size_t offset;
  uint32_t bit;
  bool (*valid)(int16_t);
};
bool Positive(int16_t v) { return v > 0; }
// dmPrintQuality takes a positive dpi or one of the platform's negative levels down to -4, never
// 0. DM_SCALE and DM_TTOPTION are range-checked here but are not in kHandledFields, so CheckValid
// reports them as unhandled as well.
const FieldRange kRanges[] = {
    {76, DM_ORIENTATION, [](int16_t v) { return v == 1 || v == 2; }},
    {78, DM_PAPERSIZE, Positive},
    {80, DM_PAPERLENGTH, Positive},
    {82, DM_PAPERWIDTH, Positive},
    {84, DM_SCALE, Positive},
    {86, DM_COPIES, [](int16_t v) { return v >= 1 && v <= 999; }},
    {88, DM_DEFAULTSOURCE, Positive},
    {90, DM_PRINTQUALITY, [](int16_t v) { return v != 0 && v >= -4; }},
    {92, DM_COLOR, [](int16_t v) { return v == 1 || v == 2; }},
    {94, DM_DUPLEX, [](int16_t v) { return v >= 1 && v <= 3; }},
    {96, DM_YRESOLUTION, Positive},
    {98, DM_TTOPTION, [](int16_t v) { return v >= 1 && v <= 4; }},
    {100, DM_COLLATE, [](int16_t v) { return v == 0 || v == 1; }},
};
// The ICM fields are 32-bit: the platform's values 1 to 4, or a driver's
// own from 256.
bool IcmValid(uint32_t v) { return (v >= 1 && v <= 4) || (v >= 256 && v < 0x80000000u); }

// A name field is 32 UTF-16 units (64 bytes); a name that fills all 32 without a zero unit is
// unterminated.
bool NameTerminated(const SettingsBytes& dm, size_t field) {
  for (size_t c = 0; c < 32; ++c)
    if (Word(dm, field + 2 * c) == 0) return true;
  return false;
}

// The subject of a DEVMODE that does not come back as it was: the export,
// or the bytes past its settings where the first difference lies there.
std::string NotFixedSubject(const char* path, const SettingsBytes& a, const SettingsBytes& b) {
  // The settings end at 270 plus the length in the word at 266 of a. With a length of 120, a first
  // difference at 390 or later is "past the settings". A difference only in size, where i reaches
  // a size, keeps the export's path.
  const size_t i = FirstDifferenceAt(a, b);
  return i < a.size() && i < b.size() && i >= kSettingsOffset + Word(a, 266) ? "past the settings" : path;
}

// The detail is prefixed with the handed-out DEVMODE's path; every other field keeps
// SettingsFinding's defaults.
SettingsFinding Found(const HandedOut& h, const std::string& kind, const std::string& subject, int value,
                      const std::string& detail) {
  SettingsFinding f;
  f.kind = kind;
  f.subject = subject;
  f.value = value;
  f.detail = h.path + ": " + detail;
  return f;
}

}  // namespace

// Where two DEVMODEs of the driver's size first differ (its size when none).
size_t FirstDifferenceAt(const SettingsBytes& a, const SettingsBytes& b) {
  // Equal bytes give the common length, so equal DEVMODEs yield their size and a longer copy of
  // the same bytes yields the shorter one's size.
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) return i;
  return std::min(a.size(), b.size());
}

std::string FirstDifference(const SettingsBytes& a, const SettingsBytes& b) {
  const size_t i = FirstDifferenceAt(a, b);
  // Both ran out together means identical; otherwise one is a prefix of the other.
  if (i >= a.size() || i >= b.size()) return a.size() == b.size() ? "nothing" : "the size";
  // Below 220 the public field's name; from 220 to 270 plus the settings length read from a,
  // "private area"; beyond that, "past the settings". Example: byte 80, value 11 becoming 13,
  // reads "byte 80 (dmPaperLength) 11 became 13".
  return "byte " + std::to_string(i) + " (" +
         (i < kPublicSize ? PublicFieldName(i) : i < kSettingsOffset + Word(a, 266) ? std::string("private area")
                                                                                  : std::string("past the settings")) +
         ") " + std::to_string(a[i]) + " became " + std::to_string(b[i]);
}

// step counts from 0 and is shown from 1; a negative step leaves it out.
std::string SettingsFinding::Text() const {
  std::string text = kind + " " + subject;
  if (step >= 0) text += " at step " + std::to_string(step + 1);
  text += ": " + detail;
  if (!typed.empty()) text += " (typed \"" + typed + "\")";
  for (const std::string& a : after) text += " [after: " + a + "]";
  if (codec != 0) text += " [compact codec]";
  return text;
}

// Ranges are half-open byte offsets of the public part; offsets of 220 and more, outside every
// range, come back as "byte N".
std::string PublicFieldName(size_t offset) {
  struct Name {
    size_t from, to;
    const char* name;
  };
  static constexpr Name kNames[] = {
      {0, 64, "dmDeviceName"},     {64, 66, "dmSpecVersion"},     {66, 68, "dmDriverVersion"}, {68, 70, "dmSize"},
      {70, 72, "dmDriverExtra"},   {72, 76, "dmFields"},          {76, 78, "dmOrientation"},   {78, 80, "dmPaperSize"},
      {80, 82, "dmPaperLength"},   {82, 84, "dmPaperWidth"},      {84, 86, "dmScale"},         {86, 88, "dmCopies"},
      {88, 90, "dmDefaultSource"}, {90, 92, "dmPrintQuality"},    {92, 94, "dmColor"},         {94, 96, "dmDuplex"},
      {96, 98, "dmYResolution"},   {98, 100, "dmTTOption"},       {100, 102, "dmCollate"},     {102, 166, "dmFormName"},
      {166, 188, "display fields"}, {188, 192, "dmICMMethod"},    {192, 196, "dmICMIntent"},   {196, 200, "dmMediaType"},
      {200, 204, "dmDitherType"},  {204, 220, "reserved fields"},
  };
  for (const Name& n : kNames)
    if (offset >= n.from && offset < n.to) return n.name;
  return "byte " + std::to_string(offset);
}

// Every query passes dm, so the offers can depend on the DEVMODE given. Duplex and collate count
// only for an answer of exactly 1; landscape for any positive DC_ORIENTATION answer.
SettingsOffers OffersFor(SettingsWorld& world, SettingsBytes* dm) {
  SettingsOffers offers;
  offers.bins = world.Words(DC_BINS, dm);
  offers.papers = world.Words(DC_PAPERS, dm);
  offers.resolutions = world.Resolutions(dm);
  offers.duplex = world.Capability(DC_DUPLEX, dm) == 1;
  offers.collate = world.Capability(DC_COLLATE, dm) == 1;
  offers.landscape = world.Capability(DC_ORIENTATION, dm) > 0;
  offers.copies = world.Capability(DC_COPIES, dm);
  return offers;
}

// Nothing is chosen when the buffer or dmSize is shorter than the public part. Only fields whose
// dmFields bit is set count; the print quality counts only with DM_YRESOLUTION too and a positive
// dpi, paired with dmYResolution as its second value.
std::vector<PublicChoice> ChoicesOf(const SettingsBytes& dm) {
  std::vector<PublicChoice> choices;
  if (dm.size() < kPublicSize || Word(dm, 68) < kPublicSize) return choices;
  const uint32_t fields = Dword(dm, 72);
  if (fields & DM_ORIENTATION) choices.push_back({"dmOrientation", Short(dm, 76)});
  if (fields & DM_PAPERSIZE) choices.push_back({"dmPaperSize", Short(dm, 78)});
  if (fields & DM_COPIES) choices.push_back({"dmCopies", Short(dm, 86)});
  if (fields & DM_DEFAULTSOURCE) choices.push_back({"dmDefaultSource", Short(dm, 88)});
  if ((fields & DM_PRINTQUALITY) && (fields & DM_YRESOLUTION) && Short(dm, 90) > 0)
    choices.push_back({"dmPrintQuality", Short(dm, 90), Short(dm, 96)});
  if (fields & DM_DUPLEX) choices.push_back({"dmDuplex", Short(dm, 94)});
  if (fields & DM_COLLATE) choices.push_back({"dmCollate", Short(dm, 100)});
  return choices;
}

// Portrait, simplex and collate 0 are always offered, copies from 1 up to DC_COPIES; a resolution
// must match an enumerated x,y pair exactly; a field not listed is taken as offered.
bool IsOffered(const SettingsOffers& offers, const PublicChoice& c) {
  auto in = [](const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); };
  if (c.field == "dmOrientation") return c.value == 1 || (c.value == 2 && offers.landscape);
  if (c.field == "dmPaperSize") return in(offers.papers, c.value);
  if (c.field == "dmCopies") return c.value >= 1 && c.value <= offers.copies;
  if (c.field == "dmDefaultSource") return in(offers.bins, c.value);
  if (c.field == "dmPrintQuality")
    return std::find(offers.resolutions.begin(), offers.resolutions.end(), std::make_pair(c.value, c.second)) !=
           offers.resolutions.end();
  if (c.field == "dmDuplex") return c.value == 1 || ((c.value == 2 || c.value == 3) && offers.duplex);
  if (c.field == "dmCollate") return c.value == 0 || (c.value == 1 && offers.collate);
  return true;
}

// Maps DevQueryPrintEx's reason to the field it names by substrings, tried in this order, so a
// reason that mentions paper and a tray names dmPaperSize. "ollation" matches both
// capitalisations; any other reason is the general "DEVMODE".
std::string ReasonField(const std::u16string& reason) {
  const std::string text = ToUtf8(reason);
  if (text.find("Paper") != std::string::npos || text.find("paper") != std::string::npos) return "dmPaperSize";
  if (text.find("tray") != std::string::npos) return "dmDefaultSource";
  if (text.find("resolution") != std::string::npos) return "dmPrintQuality";
  if (text.find("duplex") != std::string::npos) return "dmDuplex";
  if (text.find("ollation") != std::string::npos) return "dmCollate";
  return "DEVMODE";
}

// Whether a public field whose dmFields bit is set is out of the range the
// platform gives it.
bool OutOfRange(const SettingsBytes& dm) {
  // Same ranges as CheckValid, stopping at the first field out of range.
  const uint32_t fields = Dword(dm, 72);
  for (const FieldRange& r : kRanges)
    if ((fields & r.bit) && !r.valid(Short(dm, r.offset))) return true;
  return false;
}

std::string ChoiceText(const PublicChoice& c) {
  if (c.field == "dmPrintQuality") return "the resolution " + std::to_string(c.value) + "x" + std::to_string(c.second);
  return c.field + " " + std::to_string(c.value);
}

// What the capabilities offer for a field, for messages.
std::string OfferedText(const SettingsOffers& offers, const std::string& field) {
  // An empty list gives just the capability name and colon.
  auto list = [](const char* name, const std::vector<int>& values) {
    std::string text = std::string(name) + ":";
    for (int v : values) text += " " + std::to_string(v);
    return text;
  };
  if (field == "dmPaperSize") return list("DC_PAPERS", offers.papers);
  if (field == "dmDefaultSource") return list("DC_BINS", offers.bins);
  if (field == "dmPrintQuality") {
    std::string text = "DC_ENUMRESOLUTIONS:";
    for (const auto& [x, y] : offers.resolutions) text += " " + std::to_string(x) + "x" + std::to_string(y);
    return text;
  }
  if (field == "dmDuplex") return std::string("DC_DUPLEX: ") + (offers.duplex ? "1" : "0");
  if (field == "dmCollate") return std::string("DC_COLLATE: ") + (offers.collate ? "1" : "0");
  if (field == "dmOrientation") return std::string("DC_ORIENTATION: ") + (offers.landscape ? "90 or 270" : "0");
  if (field == "dmCopies") return "DC_COPIES: " + std::to_string(offers.copies);
  return "";
}

// The structural checks return at the first failure, because each later one reads what the earlier
// ones vouch for. The dmFields and range checks go on and may add several findings. The
// ignored-bytes and stale-bytes checks each add at most one.
void CheckValid(const HandedOut& h, std::vector<SettingsFinding>* findings) {
  const SettingsBytes& dm = h.bytes;
  auto fail = [&](const std::string& subject, int value, const std::string& what) {
    findings->push_back(Found(h, "invalid", subject, value, what));
  };
  if (dm.size() < kTotalSize) return fail("size", static_cast<int>(dm.size()), "shorter than the driver's DEVMODE");
  struct Word16 {
    size_t at;
    uint16_t value;
    const char* name;
  } words[] = {{64, 0x0401, "dmSpecVersion"},  {66, 24, "dmDriverVersion"}, {68, kPublicSize, "dmSize"},
               {70, 952, "dmDriverExtra"},     {220, kTotalSize, "private size"}, {222, 46, "private header size"},
               {262, 4, "private format"},     {264, 50, "private version"},  {268, kSettingsCapacity, "settings capacity"}};
  // Header words in layout order; the first mismatch ends the check.
  for (const Word16& w : words) {
    if (Word(dm, w.at) != w.value)
      return fail(w.name, Word(dm, w.at), std::string(w.name) + " is " + std::to_string(Word(dm, w.at)));
  }
  std::u16string device;
  // The name as far as its first zero unit, at most 32 units.
  for (size_t c = 0; c < 32 && Word(dm, 2 * c) != 0; ++c) device.push_back(static_cast<char16_t>(Word(dm, 2 * c)));
  // The printer's name, as much of it as 31 characters hold.
  const std::u16string printer = (h.printer.empty() ? std::u16string(SettingsWorld::kPrinter) : h.printer).substr(0, 31);
  if (!NameTerminated(dm, 0) || device != printer)
    return fail("dmDeviceName", 0, "dmDeviceName is \"" + ToUtf8(device) + "\", not the printer's name \"" + ToUtf8(printer) + "\"");
  if (std::memcmp(&dm[224], "Quarrin 4700\0", 13) != 0) return fail("driver tag", 0, "the driver tag is not the driver's");
  // The packed length is the word at 266; 0 or more than the 902-byte capacity is refused before
  // unpacking.
  const size_t length = Word(dm, 266);
  if (length == 0 || length > kSettingsCapacity) return fail("settings length", static_cast<int>(length), "settings length " + std::to_string(length));
  // Unpacks into 64 KiB; settings that do not fit make uncompress fail and are reported as not
  // unpacking, and anything that fits but is over 4096 bytes is refused next.
  std::vector<uint8_t> plain(1 << 16);
  uLongf plainLength = plain.size();
  if (uncompress(plain.data(), &plainLength, dm.data() + kSettingsOffset, static_cast<uLong>(length)) != Z_OK)
    return fail("settings", 0, "the settings do not unpack");
  if (plainLength > 4096) return fail("settings", static_cast<int>(plainLength), "the settings unpack to more than 4096 bytes");

  const uint32_t fields = Dword(dm, 72);
  // Only the unhandled bits go into the message; the check goes on.
  if ((fields & ~kHandledFields) != 0)
    fail("dmFields", static_cast<int>(fields), "dmFields has bits the driver does not handle: " + std::to_string(fields & ~kHandledFields));
  for (const FieldRange& r : kRanges) {
    if ((fields & r.bit) && !r.valid(Short(dm, r.offset)))
      fail(PublicFieldName(r.offset), Short(dm, r.offset), PublicFieldName(r.offset) + " is " + std::to_string(Short(dm, r.offset)));
  }
  if ((fields & DM_ICMMETHOD) && !IcmValid(Dword(dm, 188)))
    fail("dmICMMethod", static_cast<int>(Dword(dm, 188)), "dmICMMethod is " + std::to_string(static_cast<int32_t>(Dword(dm, 188))));
  if ((fields & DM_ICMINTENT) && !IcmValid(Dword(dm, 192)))
    fail("dmICMIntent", static_cast<int>(Dword(dm, 192)), "dmICMIntent is " + std::to_string(static_cast<int32_t>(Dword(dm, 192))));
  if (!NameTerminated(dm, 102)) fail("dmFormName", 0, "dmFormName has no terminator");
  // What the driver ignores it writes as it does in its own DEVMODE, so
  // that the same settings give the same bytes whatever was there before:
  // names end in zeros, the display and reserved fields are 0, and the
  // ICM fields without their dmFields bits 0.
  auto ignored = [&](size_t offset, const std::string& what) {
    findings->push_back(Found(h, "ignored-bytes", PublicFieldName(offset), dm[offset], what));
  };
  // Device name at 0 and form name at 102: after the first zero unit every unit must stay zero.
  // The first one that does not is reported, once per name.
  for (size_t field : {size_t{0}, size_t{102}}) {
    bool ended = false;
    for (size_t c = 0; c < 32; ++c) {
      const uint16_t ch = Word(dm, field + 2 * c);
      if (ended && ch != 0) {
        ignored(field, PublicFieldName(field) + " holds " + std::to_string(ch) + " after its terminator");
        break;
      }
      ended = ended || ch == 0;
    }
  }
  // Bytes 166 to 219 must be zero, except the ICM method (188–191) or intent (192–195) when its
  // dmFields bit is set. Media and dither type are never handled, so they must be zero too. Only
  // the first offending byte is reported.
  for (size_t i = 166; i < kPublicSize; ++i) {
    const bool icm = i >= 188 && i < 196;
    if (dm[i] == 0 || (icm && (fields & (i < 192 ? DM_ICMMETHOD : DM_ICMINTENT)) != 0)) continue;
    ignored(i, PublicFieldName(i) + " holds " + std::to_string(dm[i]) + " at byte " + std::to_string(i) +
                   (icm ? " without its dmFields bit" : ""));
    break;
  }
  // What the settings do not fill is the driver's fresh buffer's: zeros,
  // so that the same settings give the same bytes whatever was there.
  for (size_t i = kSettingsOffset + length; i < kTotalSize; ++i) {
    if (dm[i] != 0) {
      findings->push_back(Found(h, "stale-bytes", "settings area", static_cast<int>(i),
                                "byte " + std::to_string(i) + " past the " + std::to_string(length) +
                                    " bytes of settings is " + std::to_string(dm[i])));
      break;
    }
  }
}

// Only the driver's 1172 bytes are judged; shorter DEVMODEs are CheckValid's to report. Both round
// trips are tried independently, and each must give back exactly these bytes.
void CheckFixedPoint(SettingsWorld& world, const HandedOut& h, std::vector<SettingsFinding>* findings) {
  if (h.bytes.size() < kTotalSize) return;
  const SettingsBytes own(h.bytes.begin(), h.bytes.begin() + static_cast<std::ptrdiff_t>(kTotalSize));
  SettingsBytes again;
  if (!world.Convert(own, &again)) {
    findings->push_back(Found(h, "not-fixed", "DrvConvertDevMode", 0, "DrvConvertDevMode refuses it"));
  } else if (again != own) {
    findings->push_back(Found(h, "not-fixed", NotFixedSubject("DrvConvertDevMode", own, again), 0,
                              "converted again, " + FirstDifference(own, again)));
  }
  SettingsBytes in = own;
  // DM_IN_BUFFER | DM_COPY merges the bytes in and copies the result out; any answer but 1 counts
  // as a refusal.
  if (world.DocumentProperties(&again, &in, DM_IN_BUFFER | DM_COPY) != 1) {
    findings->push_back(Found(h, "not-fixed", "DrvDocumentProperties", 0, "DrvDocumentProperties refuses it"));
  } else if (again != own) {
    findings->push_back(Found(h, "not-fixed", NotFixedSubject("DrvDocumentProperties", own, again), 0,
                              "taken by DrvDocumentProperties, " + FirstDifference(own, again)));
  }
}

// OffersFor takes a pointer, so a copy of the handed-out bytes is queried.
void CheckOffersAgree(SettingsWorld& world, const HandedOut& h, std::vector<SettingsFinding>* findings) {
  SettingsBytes dm = h.bytes;
  const SettingsOffers offers = OffersFor(world, &dm);
  std::vector<PublicChoice> unoffered;
  for (const PublicChoice& c : ChoicesOf(dm))
    if (!IsOffered(offers, c)) unoffered.push_back(c);
  std::u16string reason;
  const bool prints = world.Query(dm, &reason);
  // What the module hands out is what it takes: only what it offers.
  if (!unoffered.empty()) {
    // Only the first unoffered choice, in ChoicesOf's order, is reported.
    const PublicChoice& c = unoffered.front();
    SettingsFinding f = Found(h, "unoffered-kept", c.field, c.value,
                              ChoiceText(c) + " is not offered (" + OfferedText(offers, c.field) +
                                  "), and the DEVMODE handed out holds it; DevQueryPrintEx " +
                                  (prints ? std::string("lets it print") : "refuses it: \"" + ToUtf8(reason) + "\""));
    f.offered = OfferedText(offers, c.field);
    findings->push_back(f);
  } else if (!prints) {
    // The field is guessed from the reason; its value is the last matching choice, or 0 when the
    // reason is general or names no set field.
    const std::string field = ReasonField(reason);
    int value = 0;
    for (const PublicChoice& c : ChoicesOf(dm))
      if (c.field == field) value = c.value;
    SettingsFinding f = Found(h, "offered-refused", field, value,
                              "every choice is offered (" + field + " " + std::to_string(value) + ", " +
                                  OfferedText(offers, field) + "), and DevQueryPrintEx refuses it: \"" + ToUtf8(reason) + "\"");
    f.offered = OfferedText(offers, field);
    findings->push_back(f);
  }
}

// asked are the application's choices. Nothing is reported when all of them are offered. A refusal
// is not judged when reasonCounts is false.
void CheckRefusedAsNotOffered(SettingsWorld& world, const SettingsBytes& dm, const SettingsOffers& offers,
                              const std::vector<PublicChoice>& asked, bool reasonCounts,
                              std::vector<SettingsFinding>* findings) {
  std::vector<PublicChoice> unoffered;
  for (const PublicChoice& c : asked)
    if (!IsOffered(offers, c)) unoffered.push_back(c);
  if (unoffered.empty()) return;
  std::u16string reason;
  const bool prints = world.Query(dm, &reason);
  if (!prints && !reasonCounts) return;
  const std::string field = prints ? std::string() : ReasonField(reason);
  // DevQueryPrintEx names the first field it refuses: any of the
  // DEVMODE's that is not offered, or a custom size's dimensions.
  std::vector<PublicChoice> refusable = unoffered;
  for (const PublicChoice& c : ChoicesOf(dm))
    if (!IsOffered(offers, c)) refusable.push_back(c);
  if ((Dword(dm, 72) & (DM_PAPERLENGTH | DM_PAPERWIDTH)) != 0) refusable.push_back({"dmPaperSize", 0});
  // A field out of the platform's range gives the general message.
  if (OutOfRange(dm)) refusable.push_back({"dmCopies", 0});
  for (const PublicChoice& c : refusable) {
    // The copies and the orientation have no message of their own: the
    // general one is theirs.
    const bool general = c.field == "dmCopies" || c.field == "dmOrientation";
    // A refusal naming any refusable field settles it; "DEVMODE" settles it for copies,
    // orientation and the out-of-range entry.
    if (c.field == field || (general && field == "DEVMODE")) return;
  }
  // A reason that names a choice the capabilities offer: DevQueryPrintEx
  // refuses what is offered.
  for (const PublicChoice& o : ChoicesOf(dm)) {
    // A refused DEVMODE whose reason names a choice that is offered is reported as the query
    // refusing what is offered.
    if (prints || o.field != field || !IsOffered(offers, o)) continue;
    SettingsFinding f;
    f.kind = "offered-refused";
    f.subject = o.field;
    f.value = o.value;
    f.offered = OfferedText(offers, o.field);
    f.detail = "the application's DEVMODE: " + ChoiceText(o) + " is offered (" + f.offered +
               "), and DevQueryPrintEx refuses it: \"" + ToUtf8(reason) + "\"";
    findings->push_back(f);
    return;
  }
  // Otherwise the first unoffered asked choice is reported: accepted when the query lets it print,
  // or refused with a reason naming no refusable field.
  const PublicChoice& c = unoffered.front();
  SettingsFinding f;
  f.kind = prints ? "unoffered-accepted" : "refused-reason";
  f.subject = c.field;
  f.value = c.value;
  f.offered = OfferedText(offers, c.field);
  f.detail = "the application's DEVMODE: " + ChoiceText(c) + " is not offered (" + f.offered +
             "), and DevQueryPrintEx " +
             (prints ? std::string("lets it print") : "gives another reason: \"" + ToUtf8(reason) + "\"");
  findings->push_back(f);
}

std::string WatermarkDisagreement(const std::string& mark, const std::vector<SettingsJobSide>& sides, bool byLetters) {
  // "(none)" and "(None)" name no watermark; an empty result means the two agree.
  const bool marked = !mark.empty() && mark != "(none)" && mark != "(None)";
  // The first side that draws text.
  const auto page = std::find_if(sides.begin(), sides.end(), [](const SettingsJobSide& side) { return side.text; });
  const bool drawn = page != sides.end();
  if (marked != drawn)
    return "the Effects page's watermark is \"" + mark + "\", and " +
           (drawn ? "the job's side " + std::to_string(page - sides.begin() + 1) + " of " + std::to_string(sides.size()) + " draws text"
                  : "none of the job's " + std::to_string(sides.size()) + " sides draws text");
  // Only a watermark of printable ASCII (0x20–0x7E) is compared letter by letter.
  const bool plain = std::all_of(mark.begin(), mark.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
  // page is dereferenced only when marked, and marked equals drawn here, so a side with text was
  // found.
  if (marked && byLetters && plain && page->shown.find(mark) == std::string::npos)
    return "the Effects page's watermark is \"" + mark + "\", the job's side " + std::to_string(page - sides.begin() + 1) +
           " shows \"" + page->shown + "\"";
  return {};
}

}  // namespace qvtest
