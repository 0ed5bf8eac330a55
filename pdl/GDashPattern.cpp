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
