/*
 * Holds the job header's setting rows as one constant table and turns them into PJL SET lines.
 * AppendLines walks kRows in order and hands each row to AppendRow. A row with a writer delegates
 * wholly to it; a value row looks up its feature in the job's settings, checks its conditions and
 * maps the value to text through its GPjlValueMap. The row order is the order of the lines in the
 * header, so moving a row moves its lines.
 */
#include "pdl/GPjlSettingsTable.h"

#include <string>

#include "model/GState.h"
#include "pdl/GPjlLineGroups.h"
#include "pdl/GPjlLineWriter.h"
#include "rw/RWCString.h"

using namespace GFeatureIds;

namespace {

// ---- The values' texts ----

constexpr const char* kOff[] = {"OFF"};
constexpr const char* kNo[] = {"NO"};
constexpr const char* kOffOn[] = {"OFF", "ON"};
constexpr const char* kOn[] = {"ON"};
constexpr const char* kOne[] = {"1"};
// Indexed from the row's first value: ZepChoice maps 0 to OFF and 4 to ON.
constexpr const char* kZep[] = {"OFF", "LIGHT", "MEDIUM", "DARK", "ON"};
// PrintQuality's first is -2, so -2 writes DRAFT and 1 writes BEST.
constexpr const char* kQuality[] = {"DRAFT", "FASTNORMAL", "NORMAL", "BEST"};
constexpr const char* kProtect[] = {"ON", "AUTO", "OFF", "LETTER", "LEGAL", "A4"};
// DryTime's first is 1, so 1 writes -15 and 4 writes 0.
constexpr const char* kDryTimes[] = {"-15", "-10", "-5", "0", "5", "10", "15", "20", "25", "30"};
constexpr const char* kInterleave[] = {"BLANK", "PRINTED"};

// Values from first on pick their texts; other values write no line.
constexpr GPjlValueMap Listed(std::span<const char* const> texts, int16_t first = 0) {
  // unlisted stays kNoLine, so a value outside the texts drops the line: Sparetone (first 1)
  // writes ON for 1 and nothing for 0 or 2.
  return {.kind = GPjlValueMap::kTexts, .first = first, .texts = texts};
}

// The same, with a text for the values that have none.
constexpr GPjlValueMap ListedOr(std::span<const char* const> texts, int16_t first, const char* fallback) {
  // Example: PrintOnBackSide maps 0 to OFF and every other value to the fallback ON.
  return {.kind = GPjlValueMap::kTexts, .first = first, .texts = texts, .unlisted = GPjlUnlisted::kFallback,
          .fallback = fallback};
}

// The job retention block goes into the header whole or not at all.
void AppendRetentionBlock(GPjlLineWriter& out, const GPjlJob& job) {
  RWCString block;
  // A return of 0 means the job has no retention mode, and the scratch block is then dropped.
  if (GPjlLineGroups::AppendJobRetention(block, job) != 0) out.Append(block);
}

// The header's setting lines in header order. A setting whose value picks
// one SET line is a row of data: its feature, its variable, the texts of its
// values and the conditions of the line. A group of lines is a row with its
// writer.
const GPjlSettingRow kRows[] = {
    {.name = "Comments", .feature = GFeatureIds::kProductModelNumber, .variable = "COMMENT",
     .writer = [](GPjlLineWriter& out, const GPjlJob& job) { GPjlLineGroups::AppendCommentLines(out, job); }},
    {.name = "User", .feature = GFeatureIds::kPjlJobUserName, .variable = "COMMENT",
     .writer = &GPjlLineGroups::AppendUserComment},
    {.name = "JobAttributes", .feature = GFeatureIds::kPjlJobUserName, .variable = "JOBATTR=",
     .writer = &GPjlLineGroups::AppendJobAttributes},
    {.name = "DisplayMessage", .feature = GFeatureIds::kDisplayMessageText, .variable = "RDYMSG DISPLAY",
     .writer = &GPjlLineGroups::AppendDisplayMessage},
    // Copies, unless the manual-duplex filter makes them.
    {.name = "PrinterCopies", .feature = kPrinterCopies, .variable = "QTY=",
     .map = {.kind = GPjlValueMap::kDecimal},
     .when = {.minimum = 2, .blockingId = kManualDuplexPending, .blockingValue = 1}},
    {.name = "RawHeaderText", .feature = GFeatureIds::kCustomPJLCommands, .variable = "",
     .writer = &GPjlLineGroups::AppendRawHeaderText},
    {.name = "ZepChoice", .feature = kZepChoice, .variable = "ZEP=", .map = ListedOr(kZep, 0, ""),
     .when = {.minimum = 0}},
    {.name = "ManualDuplex", .feature = kDriverDecidesSheet, .variable = "MANUALDUPLEX=",
     .writer = &GPjlLineGroups::AppendManualDuplexLine},
    {.name = "Duplex", .feature = kDuplex, .variable = "DUPLEX=", .writer = &GPjlLineGroups::AppendDuplex},
    {.name = "PrintOnBackSide", .feature = kPrintOnBackSide, .variable = "PRINTONBACKSIDE=",
     .map = ListedOr(kOff, 0, "ON")},
    {.name = "Usage", .feature = kUsageLineSwitch, .variable = "USAGE=",
     .writer = &GPjlLineGroups::AppendUsageLine},
    {.name = "PrintQuality", .feature = kPrintQuality, .variable = "PRINTQUALITY=",
     .map = ListedOr(kQuality, -2, "")},
    {.name = "JobTimeStampTemplate", .feature = kJobTimeStampTemplate, .variable = "",
     .writer = &GPjlLineGroups::AppendDateTimeLines},
    {.name = "Cleaning", .feature = kCleaning, .variable = "CLEANING=", .map = ListedOr(kOff, 0, "ON")},
    {.name = "Sparetone", .feature = kSparetone, .variable = "SPARETONE=", .map = Listed(kOn, 1)},
    {.name = "TurboMode", .feature = kTurboMode, .variable = "TURBOMODE=",
     .map = {.kind = GPjlValueMap::kTexts, .texts = kOffOn, .unlisted = GPjlUnlisted::kBareSetLine}},
    {.name = "PlanesInUse", .feature = kPlanesInUseFlag, .variable = "PLANESINUSE=", .map = Listed(kOne, 1),
     .when = {.requiredId = kPrintColorAsGray, .requiredValue = 1}},
    {.name = "Grayscale", .feature = kPrintColorAsGray, .variable = "GRAYSCALE=",
     .writer = &GPjlLineGroups::AppendGrayscale},
    {.name = "OutputBin", .feature = kOutputBin, .variable = "OUTBIN=",
     .writer = &GPjlLineGroups::AppendOutputLines},
    {.name = "KivChoice", .feature = kKivChoice, .variable = "PAGEPROTECT=", .map = ListedOr(kProtect, 0, "AUTO"),
     .when = {.minimum = 0}},
    {.name = "Paper", .feature = kPageMedia, .variable = "PAPER=", .writer = &GPjlLineGroups::AppendPaper},
    {.name = "Temperature", .feature = GFeatureIds::kCopyQualifierIndex, .variable = "TRAY1TEMP=",
     .writer = &GPjlLineGroups::AppendTemperature},
    {.name = "JobRetention", .feature = kJobRetentionModeChoice, .variable = "HOLD=", .writer = &AppendRetentionBlock},
    {.name = "Resolution", .feature = GFeatureIds::kResolution, .variable = "RESOLUTION=",
     .writer = &GPjlLineGroups::AppendResolutionLines},
    {.name = "EdgeToEdge", .feature = kEdgeToEdge, .variable = "EDGETOEDGE=", .map = ListedOr(kNo, 0, "YES"),
     .when = {.minimum = 0}},
    {.name = "DeviceInfoRequest", .feature = kDeviceInfoRequest, .variable = "DMINFO",
     .writer = &GPjlLineGroups::AppendDeviceInfoRequest},
    {.name = "DryTime", .feature = kDryTime, .variable = "KWEEXTRADRYTIME=", .map = ListedOr(kDryTimes, 1, "0")},
    {.name = "TransparencyInterleave", .feature = kTransparencyInterleave, .variable = "OHPINTERLEAVE=",
     .map = Listed(kInterleave, 1)},
    {.name = "ImageShift", .feature = kImageShift, .variable = "PROCESSINGTYPE=",
     .writer = &GPjlLineGroups::AppendImageShift},
};

}  // namespace

// A span over the whole constant array, so callers see the rows in header order and cannot change
// them.
std::span<const GPjlSettingRow> GPjlSettingsTable::Rows() { return kRows; }

void GPjlSettingsTable::AppendLines(GPjlLineWriter& out, const GPjlJob& job) {
  // Each row appends after the one before, so the header carries the lines in kRows order.
  for (const GPjlSettingRow& row : kRows) AppendRow(out, row, job);
}

void GPjlSettingsTable::AppendRow(GPjlLineWriter& out, const GPjlSettingRow& row, const GPjlJob& job) {
  // A group row's map and conditions are not read here, because its writer alone decides what to
  // write. The Comments row needs a lambda because its writer returns int while GPjlGroupWriter
  // returns void.
  if (row.writer != nullptr) {
    row.writer(out, job);
    return;
  }
  int16_t value = 0;
  // A missing setting writes no line. minimum defaults to INT16_MIN, so only rows that set it drop
  // values: PrinterCopies, with minimum 2, writes nothing for 1 copy and QTY=3 for 3.
  if (!GPjlJob::FindValue(job.settings, row.feature, value) || value < row.when.minimum) return;
  int16_t other = 0;
  // A missing required setting counts as failing: PlanesInUse writes only when the job holds
  // kPrintColorAsGray at 1.
  if (row.when.requiredId != 0 &&
      !(GPjlJob::FindValue(job.settings, row.when.requiredId, other) && other == row.when.requiredValue))
    return;
  // A missing blocking setting lets the line through; PrinterCopies stops only when
  // kManualDuplexPending is present and 1.
  if (row.when.blockingId != 0 && GPjlJob::FindValue(job.settings, row.when.blockingId, other) &&
      other == row.when.blockingValue)
    return;
  std::string text = row.variable;
  if (row.map.kind == GPjlValueMap::kDecimal) {
    text += std::to_string(value);
  } else {
    // Computed in 32 bits so that value minus first cannot overflow for any int16 pair;
    // PrintQuality's -2 minus first -2 gives index 0.
    const int32_t index = static_cast<int32_t>(value) - row.map.first;
    if (index >= 0 && static_cast<size_t>(index) < row.map.texts.size()) {
      text += row.map.texts[static_cast<size_t>(index)];
    } else if (row.map.unlisted == GPjlUnlisted::kFallback) {
      text += row.map.fallback;
    } else if (row.map.unlisted == GPjlUnlisted::kBareSetLine) {
      // The variable is cleared too, leaving "@PJL SET " and CR LF, which TurboMode writes for any
      // value but 0 or 1.
      text.clear();
    } else {
      return;
    }
  }
  // Passed unchecked; the text is built only from the table's strings and a decimal number.
  out.AppendSetLine(text.c_str());
}

