#include "pdl/GDashPattern.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/GPen.h"

GDashPattern::GDashPattern(const GDashedPen* pen) {
  if (pen == nullptr || pen->GetDashes() == nullptr) return;
  const int16_t* dashes = pen->GetDashes();
  for (uint32_t i = 0; i < pen->GetDashCount(); ++i) {
    lengths_.push_back(std::min(std::abs(static_cast<int32_t>(dashes[i])), 32767));
    total_ += lengths_.back();
  }
  if (total_ == 0) {
    lengths_.clear();
    return;
  }
  // An odd pattern runs twice over (dashes and gaps swapped the second
  // time) before it repeats.
  const int32_t period = lengths_.size() % 2 != 0 ? 2 * total_ : total_;
  phase_ = ((pen->GetDashOffset() + 1) % period + period) % period;
}
