// GPcl5eLineCell: the line cell of the PCL 5e drawing state: the pen's
// line as the printer draws it: whether the pen edges, its width, its line
// type of dashes, its ends and its joins with the mitre limit (with round
// joins held for the curves of a figure). It owns that slice of the sent
// record and alone writes its instructions ("PW", "LT", "UL", "LA"), each
// where the printer holds another value; the pen's paint goes to the
// base's painter as the pen is set. The drawers ask it what the pen is.
#pragma once

#include <cstdint>
#include <vector>

class GCap;
class GDashedPen;
class GJoint;
class GMiterJoint;
class GNoPen;
class GPen;
class GPcl5eBase;
class GPcl5eMode;
struct GPcl5eContext;
struct GPcl5eSentValues;

class GPcl5eLineCell {
 public:
  GPcl5eLineCell(GPcl5eContext& context, GPcl5eBase& base, GPcl5eSentValues& sent, GPcl5eMode& mode);

  // ---- The receivers of the pen ----
  // Each latches a failure in the output, for the generator to answer.
  void SetPen(GPen* pen);
  void SetNoPen(GNoPen* pen);
  void SetDashedPen(GDashedPen* pen);
  void SetLineCap(GCap* cap);
  void SetLineJoin(GJoint* joint);
  void SetMiterJoin(GMiterJoint* joint);

  // ---- Verbs ----
  // Round joins for the curves of the figure under way, unless the pen's
  // join is round already; and the pen's own join again once the figure is
  // stroked.
  void JoinCurvesRound();
  void RestoreJoin();
  // The pen's width, written where the printer holds another (a palette
  // selected since holds widths of its own); with always, written in any
  // case.
  void SendWidth(bool always = false);

  // ---- What is in force ----
  // Whether the pen edges; its width in dots, its join and mitre limit as
  // sent (GL/2 joins), whether its corners go mitred as it asks (an
  // edging pen with mitre joins, no round joins held for curves), whether
  // its line type is dashed and the gap its figures start with (drawing
  // units; 0 when they start in a dash).
  bool Edges() const;
  int PenWidth() const;
  int32_t Join() const;
  int32_t MiterLimit() const;
  // The line ends it asks for (GL/2 ends: 1 flat, 2 square, 4 round).
  int32_t Cap() const;
  bool MitresCorners() const;
  bool Dashed() const;
  int32_t DashLeadIn() const;
  // The line type's lengths in force as sent (drawing units, from a dash;
  // the figures start with the gap DashLeadIn): empty for a solid pen.
  const std::vector<int32_t>& DashLengths() const { return dashLengths_; }

 private:
  void ApplyPaintAndWidth(GPen* pen);
  void SetWidth(int width);

  GPcl5eContext& context_;
  GPcl5eBase& base_;
  GPcl5eSentValues& sent_;
  GPcl5eMode& mode_;
  std::vector<int32_t> dashLengths_;
};
