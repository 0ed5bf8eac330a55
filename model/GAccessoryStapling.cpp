/*
 * Answers, for an output accessory given by its code string, whether it staples a paper and
 * whether its bins take it. Both answers come first from fixed lists of driver paper ids, and for
 * papers not on a list from the side lengths the caller's measure callback supplies. BinsTakePaper
 * does not map custom papers itself: SizeForBins turns a custom paper whose name equals one of the
 * Asian size names into that size's id. Nothing is kept between calls.
 */
#include "model/GAccessoryStapling.h"

#include <algorithm>
#include <initializer_list>

#include "model/GCustomMediaSize.h"
#include "model/GPaperIds.h"
#include "model/GSettingQuery.h"
#include "resources/StringIds.h"

namespace GAccessoryStapling {

namespace {

// A linear search of a short brace list; for example, In(kA4, {kLetter, kA4}) is true.
bool In(int16_t value, std::initializer_list<int16_t> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// Both bounds are inclusive, so a side of exactly 8.5 lies within 8.5 to 11.0.
bool Within(double value, double low, double high) { return value >= low && value <= high; }

}  // namespace

bool Staples(const RWCString& accessory) {
  return accessory == RWCString(kStapler20) || accessory == RWCString(kStapler50) ||
         accessory == RWCString(kBookletMaker);
}

bool IsEnvelope(int paperId) {
  return (paperId >= 8 && paperId <= 16) || paperId == 50 || paperId == 52 || paperId == 59 || paperId == 60 ||
         paperId == 73;
}

// The name lists are checked before anything is measured, so a listed paper never calls the
// measure callback.
bool StaplesPaper(const RWCString& accessory, int16_t paperId, const PaperMeasure& measure) {
  using namespace GPaperIds;
  double shortSide = 0;
  double longSide = 0;
  // Measured only when asked for. A null callback or a false answer refuses the paper, and the
  // sides then stay 0.
  const auto measured = [&] { return measure != nullptr && measure(paperId, &shortSide, &longSide); };
  // The 20-sheet stapler takes Letter and A4 only, with no measuring.
  if (accessory == RWCString(kStapler20)) return In(paperId, {kLetter, kA4});
  if (accessory == RWCString(kStapler50)) {
    // Envelopes and the double postcard are refused before the list, so no measurement can let
    // them through.
    if (IsEnvelope(paperId) || paperId == kDoublePostcard) return false;
    if (In(paperId, {kLetter, kLegal, kExecutive, k11x17, kA3, kA4, kA5, kB4Jis, kB5Jis, kExecutiveJis, k16K, k8K}))
      return true;
    // For example, a paper measured at 6 by 9 inches is stapled, while 5 by 9 is not, since 5 is
    // below 5.83.
    return measured() && Within(shortSide, 5.83, 11.69) && Within(longSide, 7.48, 18.11);
  }
  if (accessory == RWCString(kBookletMaker)) {
    if (IsEnvelope(paperId) || paperId == kDoublePostcard) return false;
    if (In(paperId, {kLetter, kLegal, k11x17, kA3, kA4, kB4Jis})) return true;
    return measured() && Within(shortSide, 8.5, 11.0) && Within(longSide, 11.0, 17.0);
  }
  // Any other accessory, an empty string included, holds no paper back.
  return true;
}

namespace {

constexpr const char* kMailbox = "K5204";
constexpr const char* kMailbox2 = "K5205";
constexpr const char* kStacker = "K5207";

// Exact string equality against each name. The first name that matches ends the search.
bool IsOneOf(const RWCString& text, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* name) { return text == RWCString(name); });
}

}  // namespace

// Any accessory not on this list, an empty one included, answers false.
bool LimitsBins(const RWCString& accessory) {
  return IsOneOf(accessory, {kStapler20, kMailbox, kMailbox2, kBookletMaker, kStapler50, kStacker});
}

// The first group that holds the paper id decides. Letter, Legal and A4 are taken by every
// accessory without looking at it.
bool BinsTakePaper(const RWCString& accessory, int16_t paperId, const PaperMeasure& measure) {
  using namespace GPaperIds;
  if (In(paperId, {kLetter, kLegal, kA4})) return true;
  // Of the accessories named in this file, the 20-sheet stapler and kMailbox2 are the ones that
  // still take these two papers.
  if (In(paperId, {kExecutive, kB5Jis})) return !IsOneOf(accessory, {kBookletMaker, kStapler50, kStacker, kMailbox});
  if (In(paperId, {k11x17, kA3, kB4Jis})) return accessory != RWCString(kMailbox);
  if (paperId == kDoublePostcard) return false;
  // Only the two mailboxes take these three sizes.
  if (In(paperId, {kExecutiveJis, k16K, k8K})) return IsOneOf(accessory, {kMailbox2, kMailbox});
  // Past the listed ids, only the booklet maker can take a paper, and only a non-envelope whose
  // sides pass. For example, 9 by 12 inches passes, while 8 by 12 fails the short side.
  if (accessory == RWCString(kBookletMaker) && !IsEnvelope(paperId)) {
    double shortSide = 0;
    double longSide = 0;
    if (measure == nullptr || !measure(paperId, &shortSide, &longSide)) return false;
    return Within(shortSide, 8.5, 11.0) && Within(longSide, 11.0, 17.0);
  }
  // Everything else ends here, including envelopes and any unlisted paper for an accessory other
  // than the booklet maker.
  return false;
}

int16_t SizeForBins(int16_t paperId, MPersistentObject* customPapers, const std::function<RWCString(int)>& nameOf) {
  // Ids below the first custom id are returned as they are, without searching the list.
  if (paperId < GPaperIds::kFirstCustomPaper) return paperId;
  RWCString name;
  // The callback answers true to go on past children that are not a custom size with this id, and
  // false once the name is taken.
  GSettingQuery::ForEachChild(customPapers, [&](MPersistentObject* child) {
    auto* size = dynamic_cast<GCustomMediaSize*>(child);
    if (size == nullptr || size->GetPaperId() != paperId) return true;
    name = size->GetName();
    return false;
  });
  // A custom paper that was not found, or that has an empty name, stays itself.
  if (name.IsEmpty()) return paperId;
  const std::pair<int, int16_t> sizes[] = {{StringIds::kExecutiveJisName, GPaperIds::kExecutiveJis},
                                           {StringIds::k8KName, GPaperIds::k8K},
                                           {StringIds::k16KName, GPaperIds::k16K}};
  // Each name is compared with the text nameOf gives for the string id. For example, a custom
  // paper whose name equals nameOf(StringIds::k8KName) becomes GPaperIds::k8K.
  for (const auto& [id, size] : sizes)
    if (name == nameOf(id)) return size;
  return paperId;
}

}  // namespace GAccessoryStapling
