// RWGraphQuestion: bounds the work of one question about an object graph
// (the equality, order or hash of collections and associations, which ask
// the objects they hold in turn). A stored graph read from outside can nest
// collections in one another, in cycles, and name one collection from many
// places, so such a question could recurse without end, or take time that
// grows exponentially with the nesting: comparing two chains of lists that
// each hold the one before twice asks 2^depth questions.
//
// An object that asks what it holds checks Exhausted() and then opens one
// step for as long as it asks (an RWGraphQuestion on its stack), charged
// one for itself and one for each member it walks. Once 64 steps are open,
// or the steps opened below the outermost one have been charged 65,536 in
// all, Exhausted() is true, and the object answers by its own identity
// (equal only to itself, ordered and hashed by its address): every
// question ends, and soon. A question about graphs of ordinary size never
// comes near either bound.
#pragma once

#include <cstdint>

class RWGraphQuestion {
 public:
  explicit RWGraphQuestion(uint32_t members = 0);
  ~RWGraphQuestion();
  RWGraphQuestion(const RWGraphQuestion&) = delete;
  RWGraphQuestion& operator=(const RWGraphQuestion&) = delete;

  // True when no further step may open on this thread.
  static bool Exhausted();
};
