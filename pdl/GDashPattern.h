// GDashPattern: the dash lengths and the phase the generators send for a
// dashed pen, worked out once so that the languages draw the same dashes.
// A length is a length (a negative one counts by its size) and a pattern
// without any length is a solid line, which every language can take. The
// interpreters decide by their rounding whether a dash that starts or
// ends exactly on a corner of the outline runs round it, so that one
// mitres the corner where another leaves it open; the phase is therefore
// sent one unit ahead of the pen's offset: each dash covers the unit
// before its start and stops a unit short of its end, so that a dash that
// starts on a corner runs round it and one that ends on it stops short of
// it in every language, at every resolution.
#pragma once

#include <cstdint>
#include <vector>

class GDashedPen;

class GDashPattern {
 public:
  // A null pen, a pen without lengths or one whose lengths are all 0
  // gives no pattern: the line is drawn solid.
  explicit GDashPattern(const GDashedPen* pen);

  // The lengths in drawing units, a dash first and then a gap, in turn,
  // each at most 32767.
  const std::vector<int32_t>& Lengths() const { return lengths_; }
  bool Solid() const { return lengths_.empty(); }
  // Their sum, at most the largest 32-bit value.
  int32_t Total() const { return total_; }
  // Where along the pattern a line starts: the pen's offset and one unit,
  // within one period (at most the largest 32-bit value).
  int32_t Phase() const { return phase_; }
  // The lengths of one period as they run from the phase on, a dash first
  // (an empty one when the phase falls in a gap), for a language whose
  // line patterns have no phase, start with a dash and alternate dash and
  // gap by position. Their sum is the period (twice the total for an odd
  // count of lengths). The count is even, but for a phase within a dash:
  // there the period ends with that dash's first part, which runs on into
  // the first length (its rest) as one dash.
  std::vector<int32_t> LengthsFromPhase() const;
  // For a language whose phase has a smaller range: the lengths, or where
  // the phase lies past `most` (at least 65534, the most a dash and a gap
  // span) one period of them turned by whole dashes and gaps so that the
  // phase within it, set in *phase, is at most `most`.
  std::vector<int32_t> LengthsWithPhaseAtMost(int32_t most, int32_t* phase) const;

 private:
  std::vector<int32_t> lengths_;
  int32_t total_ = 0;
  int32_t phase_ = 0;
};
