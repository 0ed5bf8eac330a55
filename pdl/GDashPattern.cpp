#include "pdl/GDashPattern.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "graphics/GPen.h"

GDashPattern::GDashPattern(const GDashedPen* pen) {
  if (pen == nullptr || pen->GetDashes() == nullptr) return;
  const int16_t* dashes = pen->GetDashes();
  // A pen read from a damaged spool file may hold as many lengths as the
  // file had room for: the sum is taken in 64 bits, and what is given out
  // is held within 32.
  int64_t sum = 0;
  for (uint32_t i = 0; i < pen->GetDashCount(); ++i) {
    lengths_.push_back(std::min(std::abs(static_cast<int32_t>(dashes[i])), 32767));
    sum += lengths_.back();
  }
  if (sum == 0) {
    lengths_.clear();
    return;
  }
  total_ = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
  // An odd pattern runs twice over (dashes and gaps swapped the second
  // time) before it repeats.
  const int64_t period = lengths_.size() % 2 != 0 ? 2 * sum : sum;
  const int64_t phase = ((pen->GetDashOffset() + int64_t{1}) % period + period) % period;
  phase_ = static_cast<int32_t>(std::min<int64_t>(phase, INT32_MAX));
}

std::vector<int32_t> GDashPattern::LengthsFromPhase() const {
  if (lengths_.empty()) return {};
  // An odd pattern's period holds it twice, dashes and gaps swapped.
  std::vector<int32_t> period = lengths_;
  if (period.size() % 2 != 0) period.insert(period.end(), lengths_.begin(), lengths_.end());
  const size_t n = period.size();
  // The length the phase falls in, and how much of it lies before it (the
  // phase is less than the period, so the walk ends within one period).
  size_t at = 0;
  int64_t before = phase_;
  for (size_t step = 0; step < n && before > 0 && before >= period[at]; ++step) {
    before -= period[at];
    at = (at + 1) % n;
  }
  const auto cut = static_cast<int32_t>(std::min<int64_t>(before, period[at]));
  std::vector<int32_t> out;
  if (at % 2 != 0) out.push_back(0);
  out.push_back(period[at] - cut);
  for (size_t k = 1; k < n; ++k) out.push_back(period[(at + k) % n]);
  if (cut > 0) out.push_back(cut);
  // A dash the phase cuts ends the period with its first part, the count
  // odd: the pattern runs it on into its first length, the same dash's
  // rest, as one dash. A gap of no length between them would end the dash
  // there, each part with its own cap (a round or square cap juts out
  // where the line turns back within the pen's reach of that point).
  if (out.size() % 2 != 0 && !(cut > 0 && at % 2 == 0)) out.push_back(0);
  return out;
}

std::vector<int32_t> GDashPattern::LengthsWithPhaseAtMost(int32_t most, int32_t* phase) const {
  *phase = phase_;
  if (phase_ <= most || lengths_.empty()) return lengths_;
  std::vector<int32_t> period = lengths_;
  if (period.size() % 2 != 0) period.insert(period.end(), lengths_.begin(), lengths_.end());
  // A dash and its gap span at most 65534 units, no more than `most`: the
  // walk stops within the period (the phase is less than it) with at most
  // `most` left.
  size_t at = 0;
  int64_t left = phase_;
  while (left > most && at + 1 < period.size()) {
    left -= static_cast<int64_t>(period[at]) + period[at + 1];
    at += 2;
  }
  std::rotate(period.begin(), period.begin() + static_cast<std::ptrdiff_t>(at), period.end());
  *phase = static_cast<int32_t>(left);
  return period;
}
