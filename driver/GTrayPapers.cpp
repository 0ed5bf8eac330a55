/*
 * Decides which paper ids a printer tray accepts, from the tray id and the name of the installed
 * accessory, and reads the paper ids of a configuration's paper list. Takes holds fixed paper sets
 * for each tray, and some trays also accept any paper the caller marks as unlisted. TakesSomePaper
 * checks a tray against the papers that ListedPapers returns.
 */
#include "driver/GTrayPapers.h"

#include <algorithm>
#include <initializer_list>

#include "model/GFeatureIds.h"
#include "model/GPaperIds.h"
#include "model/GSettingQuery.h"
#include "model/MPersistentAssociation.h"

namespace GTrayPapers {

namespace {

bool In(int16_t value, std::initializer_list<int16_t> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

bool Takes(int16_t tray, int16_t paperId, const RWCString& accessory, bool unlisted) {
  using namespace GPaperIds;
  // Letter, Legal, A4 and B4 (JIS) go everywhere a sheet tray takes them;
  // the larger trays add 11x17 and A3.
  const std::initializer_list<int16_t> basic = {kLetter, kLegal, kA4, kB4Jis};
  const std::initializer_list<int16_t> large = {kLetter, kLegal, k11x17, kA3, kA4, kB4Jis};
  // With unlisted set, a paper outside the set is accepted as well. TakesSomePaper passes true
  // only for the custom size.
  auto fitsOrUnlisted = [&](std::initializer_list<int16_t> papers) { return In(paperId, papers) || unlisted; };
  switch (tray) {
    case kUpperTray:
      return In(paperId, basic);
    case kLowerTray:
      return fitsOrUnlisted(large);
    case kEnvelopeFeeder:
      return In(paperId, {kEnvelope10, 13, 14, 15, kEnvelopeMonarch, kDoublePostcard});
    case kTray1:
    case kManualFeed:
    case kPrinterSelect:
      return true;
    default:
      break;
  }
  // Trays not matched by the switch depend on the accessory name, compared as a whole string.
  const bool k5201 = accessory == RWCString("K5201");
  const bool k5202 = accessory == RWCString("K5202");
  if (tray == kOptionalTray && k5201) return In(paperId, large);
  if (tray == kOptionalTray && k5202) return In(paperId, basic);
  if (tray == kSecondOptionalTray && k5202) return fitsOrUnlisted(large);
  if (accessory == RWCString("SILOTRAK 4-BIN") || accessory == RWCString("SILOTRAK 6-BIN"))
    return In(paperId, {kLetter, kLegal, k11x17, kA3, kA4});
  // Any other pairing of tray and accessory accepts every paper.
  return true;
}

bool TakesSomePaper(int16_t tray, const std::vector<int16_t>& listed, const RWCString& accessory) {
  // Without a paper list the printer's papers are not known: every tray
  // stands.
  if (listed.empty()) return true;
  for (int16_t paper : listed) {
    if (Takes(tray, paper, accessory, false)) return true;
  }
  // No listed paper fits, so the tray still stands only if it accepts the custom size as unlisted.
  // The lower tray always does.
  return Takes(tray, GPaperIds::kCustomSize, accessory, true);
}

std::vector<int16_t> ListedPapers(MPersistentObject* configuration) {
  std::vector<int16_t> papers;
  GSettingQuery::ForEachChild(GSettingQuery::Find(configuration, GFeatureIds::kPaperList), [&](MPersistentObject* entry) {
    int32_t key = 0;
    auto* association = dynamic_cast<MPersistentAssociation*>(entry);
    // An entry is either an association whose key holds the paper id, or the number itself.
    // Entries that give no number are skipped.
    const bool keyed = association != nullptr ? GSettingQuery::Number(association->GetKey(), &key)
                                              : GSettingQuery::Number(entry, &key);
    if (keyed) papers.push_back(static_cast<int16_t>(key));
    return true;
  });
  return papers;
}

}  // namespace GTrayPapers
