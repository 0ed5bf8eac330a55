/*
 * Builds the groups of lines of a job's PJL header from a GPjlJob: comments, job attributes,
 * device settings, output bin and finishing, job retention, resolution and a device-information
 * request. Each group method reads the job settings and, where it needs them, the PJL
 * configuration and the driver instance reached through the document start. It then appends to a
 * GPjlLineWriter, except AppendJobRetention, which writes into a block of its own. A missing
 * attribute makes a group write nothing or fall back to a default. Some groups write back into the
 * settings or the printer configuration (stapling mode, binder choice, pending manual duplex, the
 * line switch), so a second call for the same job can write different lines.
 */
#include "pdl/GPjlLineGroups.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/GDriverInstance.h"
#include "driver/osfactry.h"
#include "model/GConfiguration.h"
#include "model/GMedia.h"
#include "model/GPaperIds.h"
#include "model/GSettingQuery.h"
#include "model/MAssociationList.h"
#include "model/MPersistentAssociation.h"
#include "model/GOSVersionInfo.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GState.h"
#include "model/GStringConversion.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentIterator.h"
#include "pdl/GPjlLineWriter.h"
#include "printpath/GDocumentCommand.h"

using namespace GFeatureIds;

namespace {

// References to the shared readers, so that the group methods can call them unqualified.
constexpr auto& FindValue = GPjlJob::FindValue;
constexpr auto& FindText = GPjlJob::FindText;

// The platform text of the operating-system line.
const char* PlatformText(const GOSVersionInfo& version) {
  // The platform code picks the text. For code 5 the high 16 bits of the build decide: a build of
  // 0x00080000 gives 8, which is above 7, so the text is WinMe.
  switch (version.GetPlatformCode()) {
    case 0: return " (n/a);";
    case 1: return "DOS;";
    case 2:
    case 4: return "Win3x;";
    case 3: return "WFW;";
    case 5: return (version.GetBuild() >> 16) > 7 ? "WinMe;" : "Win9x;";
    case 9: return "WinNT;";
    case 10: return "WinNTAS;";
    case 11: return "WinNT Kernel;";
    case 12: return "OS2;";
    case 13: return "Win2k;";
    default: return "(n/a);";
  }
}

// The printer family's models as the usage line reports them: a model
// number found in the ProductModelNumber text, and its code.
struct UsageModel {
  const char* number;
  const char* code;
};
// Rows are tried in order and the first match wins, so a model text holding two numbers gets the
// code of the earlier row.
constexpr UsageModel kUsageModels[] = {
    {"4700", "QR47"},
    {"4710", "QR4A"},
    {"4750", "QR4F"},
    {"4790", "QR4X"},
};

// Whether the text holds the pattern, ignoring the case of ASCII letters.
bool ContainsIgnoringCase(const RWCString& text, const char* pattern) {
  // Tries each start position at which the whole pattern still fits. An empty pattern matches at
  // position 0, even in empty text, and a pattern longer than the text matches nothing.
  const size_t n = std::strlen(pattern);
  for (size_t i = 0; i + n <= text.Length(); ++i) {
    size_t k = 0;
    // toupper gets unsigned char values, because a negative char is outside the range it is
    // defined for.
    while (k < n && std::toupper(static_cast<unsigned char>(text.Data()[i + k])) ==
                        std::toupper(static_cast<unsigned char>(pattern[k])))
      ++k;
    if (k == n) return true;
  }
  return false;
}

// The platform's clock; false when there is no factory or it cannot tell.
bool ReadClock(GDateTime& local, GDateTime& shifted, int16_t& offset) {
  GOSFactory* factory = GOSFactory::GetInstance();
  // GetDateTime fills the local time, a shifted time and an offset in minutes. A zero result means
  // the clock could not be read.
  return factory != nullptr && factory->GetDateTime(&local, &shifted, &offset) != 0;
}

// Replaces the first occurrence of the tag in the text.
void ReplaceFirst(std::string& text, const char* tag, const std::string& with) {
  // A missing tag leaves the text unchanged. A tag that appears twice keeps its second occurrence:
  // with day 5, "#D/#D" becomes "05/#D".
  const size_t at = text.find(tag);
  if (at != std::string::npos) text.replace(at, std::strlen(tag), with);
}

// The entry of a value table, or null when the value has none.
const char* TableText(const char* const* table, int count, int16_t value) {
  // A negative value, or one at or past count, gives null, so callers skip the line instead of
  // indexing outside the table.
  return value >= 0 && value < count ? table[value] : nullptr;
}

// Sets a value attribute of the job settings that the header consumed.
void SetJobValue(const GPjlJob& job, int32_t id, int16_t value) {
  // Nothing happens when the id is missing or is not a value attribute. job.settings must not be
  // null.
  if (auto* attribute = dynamic_cast<GValueAttribute*>(job.settings->FindById(id))) attribute->SetValue(value);
}

}  // namespace

// ---- Comments and attributes ----

int GPjlLineGroups::AppendCommentLines(GPjlLineWriter& out, const GPjlJob& job) {
  // The model number comes from the device model, but it is written
  // between quotes all the same, so it must be quotable too.
  if (const RWCString* model = FindText(job.settings, GFeatureIds::kProductModelNumber))
    out.AppendQuotedLine(PjlStringTable[kPjlComment], *model);
  // The job comment takes the place of the operating-system line: the OS Info comment is written
  // only when no job comment is set.
  if (const RWCString* comment = FindText(job.settings, GFeatureIds::kJobCommentText)) {
    out.AppendQuotedLine(PjlStringTable[kPjlComment], *comment);
  } else {
    AppendOsInfo(out);
  }
  // The second comment follows whether or not the first one existed.
  if (const RWCString* comment = FindText(job.settings, GFeatureIds::kSecondJobCommentText))
    out.AppendQuotedLine(PjlStringTable[kPjlComment], *comment);
  // The result is always 0, so callers cannot tell from it whether any line was written.
  return 0;
}

void GPjlLineGroups::AppendOsInfo(GPjlLineWriter& out) {
  GOSVersionInfo version;
  version.Query();
  char numbers[64];
  // Version and build are each split into a high and a low 16-bit half. Version 0x00050001 and
  // build 0x00010A28 give "5.1;1.2600;".
  std::snprintf(numbers, sizeof numbers, "%u.%u;%u.%u;", version.GetVersion() >> 16, version.GetVersion() & 0xFFFF,
                version.GetBuild() >> 16, version.GetBuild() & 0xFFFF);
  RWCString text("OS Info:");
  // The writer appends into text, so the platform and the numbers follow the "OS Info:" label
  // before text is written as one quoted comment.
  GPjlLineWriter line(text);
  line.Append(PlatformText(version));
  line.Append(numbers);
  out.AppendQuotedLine(PjlStringTable[kPjlComment], text);
}

void GPjlLineGroups::AppendUserComment(GPjlLineWriter& out, const GPjlJob& job) {
  const RWCString* user = FindText(job.settings, GFeatureIds::kPjlJobUserName);
  // Without a user name, no Username comment is written at all.
  if (user == nullptr) return;
  // The label counts against the bound of the quoted text as well.
  RWCString text("Username: ");
  GPjlLineWriter(text).Append(GPjlLineWriter::QuotedValue(*user));
  out.AppendQuotedLine(PjlStringTable[kPjlComment], text);
}

void GPjlLineGroups::AppendJobAttributes(GPjlLineWriter& out, const GPjlJob& job) {
  // JobAcct1 carries the same user name as the Username comment. Each accounting field is written
  // only when its text exists.
  if (const RWCString* text = FindText(job.settings, GFeatureIds::kPjlJobUserName)) out.AppendJobAttribute("JobAcct1=", *text);
  if (const RWCString* text = FindText(job.settings, kJobAccountingField2)) out.AppendJobAttribute("JobAcct2=", *text);
  if (const RWCString* text = FindText(job.settings, kJobAccountingField3)) out.AppendJobAttribute("JobAcct3=", *text);
  GDateTime local;
  GDateTime shifted;
  int16_t offset = 0;
  // JobAcct4 is the local time as a four-digit year, then two-digit month, day, hour, minute and
  // second, with leading zeros (month 3 becomes 03). Without a readable clock it is left out, and
  // JobAcct5 still follows.
  if (ReadClock(local, shifted, offset)) {
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%4.4d%2.2d%2.2d%2.2d%2.2d%2.2d", local.year, local.month, local.day, local.hour,
                  local.minute, local.second);
    out.AppendJobAttribute("JobAcct4=", RWCString(stamp));
  }
  if (const RWCString* text = FindText(job.settings, kJobAccountingField5)) out.AppendJobAttribute("JobAcct5=", *text);
}

void GPjlLineGroups::AppendDisplayMessage(GPjlLineWriter& out, const GPjlJob& job) {
  const RWCString* message = FindText(job.settings, GFeatureIds::kDisplayMessageText);
  if (message == nullptr) return;
  int16_t kind = 0;
  // Only a present, nonzero kind selects the operator message. A missing kind, or 0, gives the
  // ready message.
  const bool operatorMessage = FindValue(job.settings, GFeatureIds::kDisplayMessageKind, kind) && kind != 0;
  out.AppendQuotedLine(operatorMessage ? "@PJL OPMSG DISPLAY = " : "@PJL RDYMSG DISPLAY = ", *message);
}

void GPjlLineGroups::AppendRawHeaderText(GPjlLineWriter& out, const GPjlJob& job) {
  // The custom text is appended as it is stored, without the quoting or the SET framing that the
  // other groups use.
  if (const RWCString* raw = FindText(job.settings, GFeatureIds::kCustomPJLCommands)) out.Append(*raw);
}

// ---- Device settings ----

void GPjlLineGroups::AppendDuplex(GPjlLineWriter& out, const GPjlJob& job) {
  int16_t value = 0;
  if (!FindValue(job.settings, kDuplex, value)) return;
  int16_t unit = 0;
  GDriverInstance* instance = job.command != nullptr ? job.command->GetDriverInstance() : nullptr;
  if (instance != nullptr) FindValue(instance->GetPrinterConfiguration(), kDiscoveredDuplexUnit, unit);
  // Duplex is switched off when the printer configuration reports no duplex unit or the setting is
  // 0; a missing driver instance or attribute leaves unit at 0. Value 1 gives short-edge binding
  // and 2 long-edge binding. Any other value writes no duplex line at all.
  if (unit == 0 || value == 0) {
    out.AppendSetLine("DUPLEX=OFF");
  } else if (value == 1 || value == 2) {
    out.AppendSetLine("DUPLEX=ON");
    out.AppendSetLine(value == 1 ? "BINDING=SHORTEDGE" : "BINDING=LONGEDGE");
  }
}

void GPjlLineGroups::AppendManualDuplexLine(GPjlLineWriter& out, const GPjlJob& job) {
  GDriverInstance* instance = job.command != nullptr ? job.command->GetDriverInstance() : nullptr;
  GConfiguration* printerConfiguration = instance != nullptr ? instance->GetPrinterConfiguration() : nullptr;
  if (printerConfiguration == nullptr) return;
  int16_t unit = 0;
  // A missing discovered-unit attribute leaves unit at 0, so AppendManualDuplex never checks the
  // unit's paper list.
  FindValue(printerConfiguration, kDiscoveredDuplexUnit, unit);
  auto* lineSwitch = dynamic_cast<GValueAttribute*>(printerConfiguration->FindById(kDriverDecidesSheet));
  if (lineSwitch == nullptr) return;
  // The manual-duplex lines are written only when the switch already holds 1. The switch is then
  // set to 1 whatever it held, so a first call with another value writes nothing and later calls
  // write.
  if (lineSwitch->GetValue() == 1) AppendManualDuplex(out, job.settings, printerConfiguration, unit);
  lineSwitch->SetValue(1);
}

void GPjlLineGroups::AppendManualDuplex(GPjlLineWriter& out, GState* settings, MPersistentObject* printerConfiguration,
                                        int16_t duplexUnit) {
  int16_t manual = 0;
  int16_t duplex = 0;
  // Nothing is written unless the configuration enables manual duplex and the job has a duplex
  // setting.
  if (!FindValue(printerConfiguration, kManualDuplex, manual) || manual == 0) return;
  if (!FindValue(settings, kDuplex, duplex)) return;
  // With duplex on, MANUALDUPLEX=ON is written unless the unit is present (1) and the page's paper
  // is a custom paper or appears in the unit's paper list.
  if (duplex != 0) {
    MPersistentObject* unitPapers =
        printerConfiguration != nullptr ? printerConfiguration->FindById(kDuplexUnitPaperSizes) : nullptr;
    if (duplexUnit == 1 && unitPapers != nullptr) {
      auto* medium = dynamic_cast<GMedia*>(settings->FindById(kPageMedia));
      // A missing medium gives paper 0, which is then looked up in the list like any other id.
      const int16_t paper = medium != nullptr ? medium->GetPaperId() : 0;
      // The duplex unit prints these papers itself.
      if (paper >= GPaperIds::kFirstCustomPaper) return;
      bool listed = false;
      // The callback returns false once the paper is found; entries that do not read as a short
      // never match.
      GSettingQuery::ForEachChild(unitPapers, [&](MPersistentObject* entry) {
        int16_t id = 0;
        if (GSettingQuery::Short(entry, &id) && id == paper) listed = true;
        return !listed;
      });
      if (listed) return;
    }
    out.AppendSetLine("MANUALDUPLEX=ON");
    return;
  }
  // With duplex off, a pending value of 1 is consumed: it is reset to 0, so only the next header
  // written after the request carries MANUALDUPLEX=ON.
  auto* pending = dynamic_cast<GValueAttribute*>(settings->FindById(kManualDuplexPending));
  if (pending == nullptr || pending->GetValue() != 1) return;
  pending->SetValue(0);
  out.AppendSetLine("MANUALDUPLEX=ON");
}

// Looks for the first association whose key reads as a short equal to value, and reads that
// association's value as text. found is false when no key matches or when the matching value is
// not text. A later entry with the same key is never tried.
bool GPjlLineGroups::MappedText(MPersistentObject* list, int16_t value, RWCString& text) {
  bool found = false;
  GSettingQuery::ForEachChild(list, [&](MPersistentObject* entry) {
    auto* association = dynamic_cast<MPersistentAssociation*>(entry);
    int16_t key = 0;
    if (association == nullptr || !GSettingQuery::Short(association->GetKey(), &key) || key != value) return true;
    found = GSettingQuery::Text(association->GetValue(), &text);
    return false;
  });
  return found;
}

void GPjlLineGroups::AppendPaper(GPjlLineWriter& out, const GPjlJob& job) {
  auto* medium = dynamic_cast<GMedia*>(job.settings->FindById(kPageMedia));
  // Both the medium and the PJL configuration are required, because the PAPER name comes from the
  // configuration's paper list.
  if (medium == nullptr || job.configuration == nullptr) return;
  int16_t paper = medium->GetPaperId();
  GDriverInstance* instance = job.command != nullptr ? job.command->GetDriverInstance() : nullptr;
  // A custom paper id is replaced by the driver instance's default paper id before the lookup.
  // Without an instance, the custom id itself is looked up.
  if (paper >= GPaperIds::kFirstCustomPaper && paper <= GPaperIds::kLastCustomPaper && instance != nullptr)
    paper = instance->GetDefaultPaperId();
  RWCString name;
  // A paper id missing from the list writes no PAPER line.
  if (!MappedText(job.configuration->FindById(kPaperList), paper, name)) return;
  out.AppendSetLine((std::string("PAPER=") + name.Data()).c_str());
}

void GPjlLineGroups::AppendTemperature(GPjlLineWriter& out, const GPjlJob& job) {
  int16_t index = 0;
  RWCString qualifier;
  // The copy qualifier index maps through the configuration's qualifier list to the value text.
  // Without that text, no temperature line is written.
  if (!FindValue(job.settings, kCopyQualifierIndex, index) || job.configuration == nullptr ||
      !MappedText(job.configuration->FindById(kCopyQualifierList), index, qualifier))
    return;
  int16_t tray = 0;
  RWCString names;
  MPersistentObject* variables = job.configuration->FindById(kTray1Temp);
  // When the configuration's map and the job's tray setting give a comma-separated list of
  // variable names, each name gets the qualifier. Otherwise the single TRAY1TEMP variable gets it.
  if (variables != nullptr && FindValue(job.settings, kTray1Temp2, tray) && MappedText(variables, tray, names)) {
    // The names after the last comma first, going backwards.
    std::string list = names.Data();
    while (true) {
      // With names "A,B,C" and qualifier Q, the lines are C=Q, then B=Q, then A=Q. Names without a
      // comma write one line.
      const size_t comma = list.rfind(',');
      const std::string name = comma == std::string::npos ? list : list.substr(comma + 1);
      out.AppendSetLine((name + "=" + qualifier.Data()).c_str());
      if (comma == std::string::npos) break;
      list.resize(comma);
    }
    return;
  }
  out.AppendSetLine((std::string("TRAY1TEMP=") + qualifier.Data()).c_str());
}

void GPjlLineGroups::AppendUsageLine(GPjlLineWriter& out, const GPjlJob& job) {
  GState* settings = job.settings;
  // The usage line is written only when the switch attribute exists; its value is never read.
  if (settings->FindById(kUsageLineSwitch) == nullptr) return;
  char number[16];
  // The line holds six comma-separated fields after the usage keyword. A field with nothing to
  // report stays empty but keeps its comma, so the positions stay fixed.
  out.Append(PjlStringTable[kPjlUsage]);
  // 1: the model's code.
  out.Append("=");
  if (const RWCString* model = FindText(settings, GFeatureIds::kProductModelNumber)) {
    // Only the first 99 characters of the model text are searched.
    const RWCString head(model->Data(), model->Length() < 99 ? model->Length() : 99);
    for (const UsageModel& row : kUsageModels) {
      if (ContainsIgnoringCase(head, row.number)) {
        out.Append(row.code);
        break;
      }
    }
  }
  out.Append(",");
  // 2 and 3: checksums of the accounting field and of the usage text.
  if (const RWCString* field = FindText(settings, kJobAccountingField2)) {
    // %02x prints at least two lowercase hex digits: 0x5 gives 05 and 0x1A2B gives 1a2b.
    std::snprintf(number, sizeof number, "%02x", GPjlLineWriter::Crc16(*field));
    out.Append(number);
  }
  out.Append(",");
  if (const RWCString* usage = FindText(settings, kUsageText)) {
    // The usage text is upper-cased first, so its checksum does not depend on letter case.
    std::snprintf(number, sizeof number, "%02x", GPjlLineWriter::Crc16(RWCString::ToUpperCopy(*usage)));
    out.Append(number);
  }
  out.Append(",");
  // 4: the page layout.
  unsigned flags = 0;
  int16_t scale = 100;
  int16_t fit = 0;
  const bool hasScale = FindValue(settings, kScaleChoice, scale);
  const bool hasFit = FindValue(settings, kFitToOtherSizeChoice, fit);
  // Bit 1 marks scaling, that is a scale other than 100 or a nonzero fit; missing values keep 100
  // and 0. Bit 2 marks N-up other than 1. With duplex, 0x10 (booklet) or 0x08 is set, never both.
  // Scale 80, 2-up and plain duplex give 1|2|8, written as 0b.
  if ((hasScale || hasFit) && (scale != 100 || fit != 0)) flags |= 1;
  int16_t value = 0;
  if (FindValue(settings, kNUpChoice, value) && value != 1) flags |= 2;
  if (FindValue(settings, kDuplex, value) && value != 0) {
    int16_t booklet = 0;
    flags |= FindValue(settings, kBookletPrintingChoice, booklet) && booklet != 0 ? 0x10 : 0x08;
  }
  std::snprintf(number, sizeof number, "%02x", flags);
  out.Append(number);
  out.Append(",");
  // 5: the operating system.
  GOSVersionInfo version;
  version.Query();
  int os = -1;
  // Platform codes without a bit leave os at -1, and the field reads (n/a).
  switch (version.GetPlatformCode()) {
    case 5:
    case 7: os = 0x02; break;
    case 6: os = 0x01; break;
    case 8: os = 0x10; break;
    case 9:
    case 11: os = 0x04; break;
    case 13: os = 0x08; break;
    case 14: os = 0x20; break;
    default: break;
  }
  if (os >= 0) {
    std::snprintf(number, sizeof number, "%02x", static_cast<unsigned>(os));
    out.Append(number);
  } else {
    out.Append("(n/a)");
  }
  out.Append(",");
  // 6: where the job goes.
  if (GDriverInstance* instance = job.command != nullptr ? job.command->GetDriverInstance() : nullptr) {
    RWCString port;
    ToNarrowStringReplacing(instance->GetPortName(), port);
    // Port names are matched without regard to case. FILE is tested before LPT1, so a name holding
    // both reports 4, and any other port reports 2. Without a driver instance the field stays
    // empty.
    const unsigned kind = ContainsIgnoringCase(port, "FILE") ? 4 : ContainsIgnoringCase(port, "LPT1") ? 1 : 2;
    std::snprintf(number, sizeof number, "%02x", kind);
    out.Append(number);
  }
  out.Append(PjlStringTable[kPjlNewLine]);
}

void GPjlLineGroups::AppendDateTimeLines(GPjlLineWriter& out, const GPjlJob& job) {
  const RWCString* stored = FindText(job.settings, kJobTimeStampTemplate);
  GDateTime local;
  GDateTime shifted;
  int16_t offset = 0;
  // Both the template and a readable clock are needed; otherwise no time lines are written.
  if (stored == nullptr || !ReadClock(local, shifted, offset)) return;
  char field[16];
  const auto format = [&field](const char* pattern, int value) {
    std::snprintf(field, sizeof field, pattern, value);
    return std::string(field);
  };
  const std::string day = format("%2.2d", local.day);
  const std::string month = format("%2.2d", local.month);
  const std::string year = format("%4.4d", local.year);
  const std::string hour = format("%2.2d", local.hour);
  const std::string minute = format("%2.2d", local.minute);
  const std::string second = format("%2.2d", local.second);
  // The zone is the sign, hours and minutes of the offset: 90 gives +01:30 and -300 gives -05:00.
  // An offset of 0 gets a minus sign, -00:00.
  const int minutes = offset > 0 ? offset : -static_cast<int>(offset);
  std::snprintf(field, sizeof field, "%c%2.2d:%2.2d", offset > 0 ? '+' : '-', minutes / 60, minutes % 60);
  const std::string zone = field;
  // The segments after each '@', the last one first.
  std::string text(stored->Data(), stored->Length());
  // Each pass cuts the text at its last '@' and handles the part after it. Segments therefore come
  // out in reverse order, and text before the first '@' is never written. "x@A=#H@B=#MN" writes
  // the B line first, then the A line.
  for (size_t at = text.rfind('@'); at != std::string::npos; at = text.rfind('@')) {
    std::string segment = text.substr(at + 1);
    text.erase(at);
    ReplaceFirst(segment, "#D", day);
    ReplaceFirst(segment, "#MO", month);
    ReplaceFirst(segment, "#Y", year);
    ReplaceFirst(segment, "#H", hour);
    ReplaceFirst(segment, "#MN", minute);
    ReplaceFirst(segment, "#S", second);
    ReplaceFirst(segment, "#G", zone);
    // The template comes with the job: a segment that would not stay one
    // line of the SET command is left out.
    const RWCString line(segment.data(), segment.size());
    if (GPjlLineWriter::IsPrintableLine(line)) out.AppendSetLine(line.Data());
  }
}

void GPjlLineGroups::AppendGrayscale(GPjlLineWriter& out, const GPjlJob& job) {
  int16_t gray = 0;
  int16_t options = 0;
  if (!FindValue(job.settings, kPrintColorAsGray, gray) || !FindValue(job.settings, kPrintColorAsGrayOptions, options))
    return;
  // Both attributes must exist. Gray 1 with options 1 gives BLACKONLY, gray 1 with any other
  // option COMPOSITE, and any gray other than 1 OFF.
  out.AppendSetLine(gray != 1 ? "GRAYSCALE=OFF" : options == 1 ? "GRAYSCALE=BLACKONLY" : "GRAYSCALE=COMPOSITE");
}

// ---- Output bin and finishing ----

void GPjlLineGroups::AppendOutputLines(GPjlLineWriter& out, const GPjlJob& job) {
  int16_t bin = 0;
  // A missing bin leaves 0, which selects no special range and falls through to
  // AppendOutputBinLines.
  FindValue(job.settings, kOutputBin, bin);
  bool written = false;
  // Bins 9 to 12 take the stacker lines and 13 to 15 the stapler bin, where 15 means no stapling.
  // With finishing off, bin 3 also takes the stacker lines.
  if (bin >= 9 && bin <= 12) {
    AppendStackerLines(out, job, bin);
    written = true;
  } else if (bin == 13 || bin == 14 || bin == 15) {
    AppendStaplerBinLines(out, bin != 15, bin);
    written = true;
  }
  int16_t noFinishing = 0;
  if (FindValue(job.settings, kNoFinishing, noFinishing) && noFinishing == 1 && bin == 3) {
    AppendStackerLines(out, job, 3);
    written = true;
  }
  // The general bin and finishing lines are written only when no special group ran, so the binder
  // setting is read only on this path.
  if (!written) AppendOutputBinLines(out, job);
}

void GPjlLineGroups::AppendStackerLines(GPjlLineWriter& out, const GPjlJob& job, int16_t bin) {
  // Bins 3 and 10 go to the second optional bin, and 9, 11 and 12 to the first. Bins 11 and 12
  // also choose face-up or face-down output.
  const char* outbin = bin == 3 || bin == 10 ? "OUTBIN=OPTIONALOUTBIN2"
                       : bin == 9 || bin == 11 || bin == 12 ? "OUTBIN=OPTIONALOUTBIN1"
                                                            : "OUTBIN=";
  out.AppendSetLine(outbin);
  if (bin == 11 || bin == 12) {
    const char* face = bin == 11 ? "FACE_UP" : "FACE_DOWN";
    out.AppendSetWord("PROCESSINGTYPE=", face);
    out.AppendSetWord("PROCESSINGOPTION=", face);
  }
  int16_t value = 0;
  // A stapling mode of 1 asks for the booklet maker. Any other value that is present is reset to 0
  // in the job settings.
  if (FindValue(job.settings, kStaplingMode, value)) {
    if (value == 1) {
      out.AppendSetWord("PROCESSINGTYPE=", "BOOKLET_MAKER");
      out.AppendSetWord("PROCESSINGOPTION=", "BOOKLET_MAKER");
    } else {
      SetJobValue(job, kStaplingMode, 0);
    }
  }
  // A nonzero stapler choice adds STAPLING. Stapling values 1 and 8 share ONE_STAPLE and 3 and 9
  // share TWO_STAPLES; unlisted values write no PROCESSINGOPTION.
  if (FindValue(job.settings, kStaplerChoice, value) && value != 0) {
    out.AppendSetWord("PROCESSINGTYPE=", "STAPLING");
    if (FindValue(job.settings, kStapling, value)) {
      const char* option = nullptr;
      switch (value) {
        case 1:
        case 8: option = "ONE_STAPLE"; break;
        case 2: option = "ANGLED_STAPLE"; break;
        case 3:
        case 9: option = "TWO_STAPLES"; break;
        case 4: option = "THREE_STAPLES"; break;
        case 5: option = "SIX_STAPLES"; break;
        default: break;
      }
      if (option != nullptr) out.AppendSetWord("PROCESSINGOPTION=", option);
    }
  }
  // The boundary line is written for every stacker bin, even when no processing type or option was
  // written.
  out.AppendSetLine("PROCESSINGBOUNDARY=PLUX");
}

void GPjlLineGroups::AppendStaplerBinLines(GPjlLineWriter& out, bool stapling, int16_t bin) {
  out.AppendSetLine("OUTBIN=OPTIONALOUTBIN1");
  // Without stapling, only PROCESSINGTYPE=NONE follows the bin line, and no boundary line is
  // written.
  if (!stapling) {
    out.AppendSetWord("PROCESSINGTYPE=", "NONE");
    return;
  }
  out.AppendSetWord("PROCESSINGTYPE=", "STAPLING");
  // Bin 13 staples with option NONE and bin 14 with one staple.
  out.AppendSetWord("PROCESSINGOPTION=", bin == 13 ? "NONE" : "ONE_STAPLE");
  out.AppendSetLine("PROCESSINGBOUNDARY=PLUX");
}

void GPjlLineGroups::AppendOutputBinLines(GPjlLineWriter& out, const GPjlJob& job) {
  GState* settings = job.settings;
  int16_t noFinishing = 0;
  FindValue(settings, kNoFinishing, noFinishing);
  int16_t bin = 0;
  if (FindValue(settings, kOutputBin, bin)) {
    // The kind of output device installed: its selected option.
    int16_t kind = 2;
    bool alternate = false;
    GConfiguration* configuration = job.configuration;
    MPersistentObject* devices = configuration != nullptr ? configuration->FindById(kPaperHandlingDevices) : nullptr;
    if (MPersistentIterator* it = devices != nullptr ? devices->CreateIterator() : nullptr) {
      while (it->Advance()) {
        auto* device = dynamic_cast<GPaperHandlingDevice*>(it->Current());
        if (device == nullptr || device->IsInstallable() == 0 || device->IsInstalled() == 0 ||
            device->GetKind() != GPaperHandlingDevice::kOutputDevice)
          continue;
        kind = device->GetSelectedOption();
        // alternate holds when the device's option is 2, or when finishing is off and the option
        // is anything but 1. Only the first matching device counts.
        alternate = kind == 2 || (noFinishing == 1 && kind != 1);
        break;
      }
      // The iterator comes from CreateIterator and is deleted here once the walk ends.
      delete it;
    }
    char line[48];
    switch (bin) {
      case 1: out.AppendSetLine("OUTBIN=UPPER"); break;
      // Bin 2 goes to the first optional bin when alternate holds. Bin 3 goes to the seventh when
      // kind is 2, which includes the case where no device was found.
      case 2: out.AppendSetLine(alternate ? "OUTBIN=OPTIONALOUTBIN1" : "OUTBIN=LOWER"); break;
      case 3: out.AppendSetLine(kind == 2 ? "OUTBIN=OPTIONALOUTBIN7" : "OUTBIN=OPTIONALOUTBIN2"); break;
      case 4: out.AppendSetLine("OUTBIN=OPTIONALOUTBIN2"); break;
      case 5: out.AppendSetLine("OUTBIN=HCO-D"); break;
      case 6: out.AppendSetLine("OUTBIN=HCO-U"); break;
      default:
        if (bin >= 30 && bin <= 59) {
          // An extension bin is named by the configuration's bin map;
          // without an entry the line names no bin.
          RWCString name;
          if (configuration != nullptr) MappedText(configuration->FindById(kPjlBinMap), bin, name);
          out.AppendSetLine((std::string("OUTBIN=") + name.Data()).c_str());
        } else {
          // Other bins are numbered from the bin minus 14: bin 16 gives OPTIONALOUTBIN2 and bin 20
          // gives OPTIONALOUTBIN6.
          std::snprintf(line, sizeof line, "OUTBIN=OPTIONALOUTBIN%d", bin - 14);
          out.AppendSetLine(line);
        }
        break;
    }
  }
  int16_t stapler = 0;
  int16_t value = 0;
  // With a stapler chosen, the stapling value indexes kOptions, so 3 gives STAPLEOPTION=TWO.
  // Values outside 0 to 6 write no option line.
  if (FindValue(settings, kStaplerChoice, stapler)) {
    if (stapler != 0) {
      out.AppendSetLine("FINISH=STAPLE");
      static const char* const kOptions[] = {"STAPLEOPTION=DEFAULT", "STAPLEOPTION=ONE",  "STAPLEOPTION=ONEANGLED",
                                             "STAPLEOPTION=TWO",     "STAPLEOPTION=THREE", "STAPLEOPTION=SIX",
                                             "STAPLEOPTION=CUSTOM"};
      if (FindValue(settings, kStapling, value)) {
        if (const char* text = TableText(kOptions, 7, value)) out.AppendSetLine(text);
      }
    } else if (noFinishing == 1) {
      out.AppendSetWord("PROCESSINGTYPE=", "NONE");
      return;
    } else {
      out.AppendSetLine("FINISH=NONE");
      // A stapling value of 7 suppresses the STAPLEOPTION=NONE line.
      if (FindValue(settings, kStapling, value) && value != 7) out.AppendSetLine("STAPLEOPTION=NONE");
    }
  }
  // Binder 1 writes the thermal-binder lines. Binder 3 writes FINISH=NONE once and resets the
  // setting to 0, so later headers write nothing for it. Other values write nothing.
  if (FindValue(settings, kBinderChoice, value)) {
    if (value == 1) {
      out.AppendSetLine("FINISH=ON");
      out.AppendSetLine("FINISHERTYPE=THERMALBINDER");
      out.AppendSetLine("FINISHEROPTION=REGULARBIND");
    } else if (value == 3) {
      out.AppendSetLine("FINISH=NONE");
      SetJobValue(job, kBinderChoice, 0);
    }
  }
}

// ---- Job retention ----

int GPjlLineGroups::AppendJobRetention(RWCString& block, const GPjlJob& job) {
  GState* settings = job.settings;
  int16_t mode = 0;
  // Returns 0 with nothing written when there is no retention mode or the mode is negative.
  // Otherwise it returns 1, even for mode 0, which writes only HOLD=OFF.
  if (!FindValue(settings, kJobRetentionModeChoice, mode) || mode < 0) return 0;
  // The lines go into block through a writer of their own, not into a shared output.
  GPjlLineWriter out(block);
  int16_t utf8 = 0;
  FindValue(settings, kUserNameByMap, utf8);
  RWCString user;
  int16_t source = 1;
  const RWCString* jobUser = FindText(settings, GFeatureIds::kPjlJobUserName);
  // The job user name is used only when the source setting exists and is 0; otherwise the
  // alternative name is used, if there is one. UTF-8 conversion applies only to the job user name.
  if (FindValue(settings, kUserNameSource, source) && source == 0 && jobUser != nullptr) {
    user = utf8 != 0 ? GPjlLineWriter::ToUtf8(*jobUser) : *jobUser;
  } else if (const RWCString* alternative = FindText(settings, kAlternativeUserName)) {
    user = *alternative;
  }
  // The code-set line comes before the hold lines only when names are converted and a hold mode is
  // set. Mode 0 writes HOLD=OFF without it.
  if (utf8 != 0 && mode != 0) {
    out.Append(PjlStringTable[kPjlSetStringCodeSet]);
    out.Append(PjlStringTable[kPjlUtf8]);
    out.Append(PjlStringTable[kPjlNewLine]);
  }
  // UTF-8 bytes of a name are quotable as long as the name had no control
  // character or quote; such a name is not taken either way.
  if (user.Length() == 0 || !GPjlLineWriter::IsQuotable(user)) user = RWCString("?");
  RWCString jobName;
  // A job name is set only when a held job name exists. The document's job text replaces it when
  // the name source is 0 and that text is not empty. Without a held name the job name stays empty,
  // even when there is job text.
  if (const RWCString* held = FindText(settings, kHoldJobName)) {
    jobName = *held;
    int16_t nameSource = 1;
    if (FindValue(settings, kJobNameSource, nameSource) && nameSource == 0 && job.command != nullptr &&
        job.command->GetJobText().Length() != 0)
      jobName = job.command->GetJobText();
  }
  RWCString pin;
  if (const RWCString* held = FindText(settings, kHoldPin)) pin = *held;
  if (pin.Length() == 0 || !GPjlLineWriter::IsQuotable(pin)) user = RWCString();
  // names runs after each mode's own lines, so USERNAME and JOBNAME follow HOLDTYPE and HOLDKEY.
  const auto names = [&]() {
    out.AppendSetQuoted("USERNAME=", user);
    // The job name comes from the application: it is quoted like every
    // other text, so that it cannot end its line.
    out.AppendSetQuoted("JOBNAME=", jobName);
  };
  int16_t privateStore = 0;
  // Mode 1 is a public hold, 2 proof, 3 store (private with a key only when the private-store flag
  // is nonzero) and 4 a private hold with a key. Any other mode writes HOLD=OFF without names.
  switch (mode) {
    case 1:
      out.AppendSetLine("HOLD=ON");
      out.AppendSetLine("HOLDTYPE=PUBLIC");
      names();
      break;
    case 2:
      out.AppendSetLine("HOLD=PROOF");
      names();
      break;
    case 3:
      out.AppendSetLine("HOLD=STORE");
      if (FindValue(settings, kPrivateStore, privateStore) && privateStore != 0) {
        out.AppendSetLine("HOLDTYPE=PRIVATE");
        out.AppendSetQuoted("HOLDKEY=", pin);
      }
      names();
      break;
    case 4:
      out.AppendSetLine("HOLD=ON");
      out.AppendSetLine("HOLDTYPE=PRIVATE");
      out.AppendSetQuoted("HOLDKEY=", pin);
      names();
      break;
    default:
      out.AppendSetLine("HOLD=OFF");
      break;
  }
  return 1;
}

// ---- After the retention block ----

void GPjlLineGroups::AppendResolutionLines(GPjlLineWriter& out, const GPjlJob& job) {
  // Without a resolution entry, the defaults of 600 dpi and 1 bit per pixel apply.
  int16_t resolution = 600;
  int16_t bits = 1;
  if (MPersistentObject* entry = job.settings->FindById(GFeatureIds::kResolution)) {
    FindValue(entry, GFeatureIds::kXResolution, resolution);
    FindValue(entry, kBitsPerPixel, bits);
  }
  bool twoBit = false;
  GConfiguration* configuration = job.configuration;
  MPersistentObject* list = configuration != nullptr ? configuration->FindById(kResolutionList) : nullptr;
  if (MPersistentIterator* it = list != nullptr ? list->CreateIterator() : nullptr) {
    // BITSPERPIXEL is enabled when any resolution in the configuration's list has 2 bits per
    // pixel; the walk stops at the first such entry.
    while (!twoBit && it->Advance()) {
      int16_t entryBits = 0;
      twoBit = FindValue(it->Current(), kBitsPerPixel, entryBits) && entryBits == 2;
    }
    delete it;
  }
  char line[48];
  // The value is printed as an unsigned 16-bit number, so -1 would print as 65535.
  std::snprintf(line, sizeof line, "RESOLUTION=%u", static_cast<unsigned>(static_cast<uint16_t>(resolution)));
  out.AppendSetLine(line);
  int16_t pjlBits = 0;
  // For a 1-bit job, the PJL bits mask can also enable the line: bit 1 at 300 dpi, bit 2 at 600
  // dpi. Mask 2 at 600 dpi writes BITSPERPIXEL=1.
  if (FindValue(job.settings, kPjlBitsPerPixel, pjlBits) && bits == 1) {
    if (((pjlBits & 1) != 0 && resolution == 300) || ((pjlBits & 2) != 0 && resolution == 600)) twoBit = true;
  }
  // Once enabled, the line carries the job's own bits, not 2.
  if (twoBit) {
    std::snprintf(line, sizeof line, "BITSPERPIXEL=%u", static_cast<unsigned>(static_cast<uint16_t>(bits)));
    out.AppendSetLine(line);
  }
}

void GPjlLineGroups::AppendDeviceInfoRequest(GPjlLineWriter& out, const GPjlJob& job) {
  int16_t value = 0;
  GDateTime local;
  GDateTime shifted;
  int16_t offset = 0;
  // Only a request value of 1 with a readable clock writes the line.
  if (!FindValue(job.settings, kDeviceInfoRequest, value) || value != 1 || !ReadClock(local, shifted, offset)) return;
  char stamp[48];
  // Unlike JobAcct4, this stamp uses the shifted time rather than the local time.
  std::snprintf(stamp, sizeof stamp, "%4.4d%2.2d%2.2d%2.2d%2.2d%2.2d", shifted.year, shifted.month, shifted.day,
                shifted.hour, shifted.minute, shifted.second);
  out.Append(PjlStringTable[kPjlPrefix]);
  out.Append(PjlStringTable[kPjlDmInfo]);
  out.Append(PjlStringTable[kPjlQuote]);
  out.Append(PjlStringTable[kPjlDmInfoPrefix]);
  // The stamp goes out through HexDigits after the info prefix and between the quote entries of
  // the string table, on one line ended by the table's newline.
  out.Append(GPjlLineWriter::HexDigits(RWCString(stamp)));
  out.Append(PjlStringTable[kPjlQuote]);
  out.Append(PjlStringTable[kPjlNewLine]);
}

void GPjlLineGroups::AppendImageShift(GPjlLineWriter& out, const GPjlJob& job) {
  int16_t value = 0;
  // The setting only has to exist: 1 writes ON, any other value writes NONE, and the boundary line
  // follows either way.
  if (!FindValue(job.settings, kImageShift, value)) return;
  out.AppendSetWord("PROCESSINGTYPE=", "IMAGE_SHIFT");
  out.AppendSetWord("PROCESSINGOPTION=", value == 1 ? "ON" : "NONE");
  out.AppendSetLine("PROCESSINGBOUNDARY=PLUX");
}
