/*
 * Maps setting values to the string ids of their display names. Accessory model names go through a
 * linear search of a per-direction table of key/id pairs. Numeric choices index a fixed array, go
 * through a switch, or are added to a base id. Paper sources are handed to GPaperSourceAccessor
 * together with the session. Every lookup here except the paper-source one answers 0xFFFF for a
 * value it has no entry for, so callers can test one sentinel for all of them.
 */
#include "ui/pages/ValueNameIds.h"

#include <iterator>

#include "model/GSettingQuery.h"
#include "resources/StringIds.h"
#include "ui/framework/GPaperSourceAccessor.h"

namespace {

// Answered by LookUpName when no key matches; the numeric lookups below return the same value
// written literally.
constexpr uint16_t kNoAccessoryName = 0xFFFF;

struct AccessoryName {
  const char* key;
  uint16_t id;
};

// Scans in table order and returns the first key equal to the whole name. The empty key matches
// only an empty name, which maps to the "no accessory" string. A name that differs from every key
// in any character yields kNoAccessoryName.
uint16_t LookUpName(const AccessoryName* table, size_t count, const RWCString& name) {
  for (size_t i = 0; i < count; ++i) {
    if (name == RWCString(table[i].key)) return table[i].id;
  }
  return kNoAccessoryName;
}

}  // namespace

uint16_t OutputAccessoryNameId(const RWCString& name) {
  // Built once on the first call. A name not listed here, for example a lowercase spelling of a
  // listed key, yields 0xFFFF.
  static const AccessoryName kNames[] = {{"", StringIds::kNoAccessory},
                                         {"K5203", StringIds::kMailbox5BinStaplerName},
                                         {"K5206", StringIds::kStaplerStacker3000Name},
                                         {"K5207", StringIds::kStacker3000Name},
                                         {"K5204", StringIds::kMailbox7BinName},
                                         {"K5205", StringIds::kMailbox8BinName},
                                         {"VXN-62", StringIds::kBookletMakerVxn62Name},
                                         {"2500SHEET OUTPUT TRAY", StringIds::kHeapford2500Name},
                                         {"ZORVASTACKER 2000", StringIds::kZorvaStacker2000Name},
                                         {"ZORVASTACKER 3000", StringIds::kZorvaStacker3000Name}};
  return LookUpName(kNames, std::size(kNames), name);
}

uint16_t InputAccessoryNameId(const RWCString& name) {
  static const AccessoryName kNames[] = {{"", StringIds::kNoAccessory},
                                         {"K5201", StringIds::kInputTray2000Name},
                                         {"K5202", StringIds::kInputTray2x500Name},
                                         {"SILOTRAK 3-BIN", StringIds::kSilotrak33Name},
                                         {"SILOTRAK 4-BIN", StringIds::kSilotrak44Name},
                                         {"SILOTRAK 6-BIN", StringIds::kSilotrak66Name},
                                         {"SILOTRAK 7-BIN", StringIds::kSilotrak77Name}};
  return LookUpName(kNames, std::size(kNames), name);
}

// Nothing is looked up locally; the session tells GPaperSourceAccessor which printer's sources the
// code belongs to.
uint16_t LookupSourceNameId(int16_t code, GUISession* session) {
  return GPaperSourceAccessor::SourceNameId(code, session);
}

// Kind 1 has no case, so it falls to the default like any other unlisted kind and answers 0xFFFF.
uint16_t OutputDeviceKindNameId(int kind) {
  switch (kind) {
    case 0: return StringIds::kNoAccessory;
    case 2: return StringIds::kMailboxMode;
    case 3: return StringIds::kJobSeparatorMode;
    case 4: return StringIds::kStackerMode;
    case 5: return StringIds::kCollatorMode;
    default: return 0xFFFF;
  }
}

uint16_t ResolutionNameId(int choice) {
  static const uint16_t kIds[] = {StringIds::kRapidot1200Resolution,
                                  StringIds::kCrispa1200Resolution,
                                  StringIds::k600DpiResolution,
                                  StringIds::k300DpiResolution,
                                  StringIds::kResolution4Name,
                                  StringIds::kResolution5Name,
                                  StringIds::kResolution6Name};
  // The bound 7 equals the array length and negatives fail the first test. For example, choice 2
  // gives k600DpiResolution, while 7 or -1 gives 0xFFFF.
  return choice >= 0 && choice < 7 ? kIds[choice] : 0xFFFF;
}

uint16_t BookletNameId(int choice) {
  static const uint16_t kIds[] = {StringIds::kBookletOff,
                                  StringIds::kBookletLetterLeft,
                                  StringIds::kBooklet11x17Left,
                                  StringIds::kBookletA4Left,
                                  StringIds::kBookletA3Left,
                                  StringIds::kBookletLetterRight,
                                  StringIds::kBooklet11x17Right,
                                  StringIds::kBookletA4Right,
                                  StringIds::kBookletA3Right,
                                  StringIds::kBookletLegalLeft,
                                  StringIds::kBookletLegalRight,
                                  StringIds::kBookletChoice11Name,
                                  StringIds::kBookletChoice12Name,
                                  StringIds::kBookletChoice13Name,
                                  StringIds::kBookletChoice14Name};
  // The bound 15 equals the array length. For example, choice 3 gives kBookletA4Left and choice 15
  // gives 0xFFFF.
  return choice >= 0 && choice < 15 ? kIds[choice] : 0xFFFF;
}

// Counts on the four page-order string ids being consecutive from kRightThenDown: order 2 gives
// kRightThenDown + 2. Orders outside 0 to 3 give 0xFFFF.
uint16_t PageOrderNameId(int order) { return order >= 0 && order < 4 ? static_cast<uint16_t>(StringIds::kRightThenDown + order) : 0xFFFF; }
