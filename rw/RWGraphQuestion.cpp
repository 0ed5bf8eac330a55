#include "rw/RWGraphQuestion.h"

namespace {

constexpr uint32_t kMaxOpenSteps = 64;
constexpr uint32_t kMaxChargedBelowTheOutermost = 1u << 16;

thread_local uint32_t t_openSteps = 0;
thread_local uint32_t t_charged = 0;

}  // namespace

RWGraphQuestion::RWGraphQuestion(uint32_t members) {
  // The outermost step starts a new question and is not charged: a question
  // about one large flat collection walks it whole.
  if (t_openSteps == 0) {
    t_charged = 0;
  } else {
    const uint32_t room = kMaxChargedBelowTheOutermost - t_charged;
    t_charged += members < room ? members + 1 : room;
  }
  ++t_openSteps;
}

RWGraphQuestion::~RWGraphQuestion() { --t_openSteps; }

bool RWGraphQuestion::Exhausted() {
  // With no step open a new question starts, whatever the last one spent.
  if (t_openSteps == 0) return false;
  return t_openSteps >= kMaxOpenSteps || t_charged >= kMaxChargedBelowTheOutermost;
}
