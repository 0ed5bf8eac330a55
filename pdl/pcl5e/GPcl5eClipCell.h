// GPcl5eClipCell: the clip cell of the PCL 5e drawing state: the clip in
// force (none, a rectangle inside or outside, several rectangles, or a
// path held as the bands its inside covers) and the GL/2 input window the
// printer holds for it. It owns that slice of the sent record and alone
// writes the input window ("IW"): the clip's own as the mode enters GL/2
// with the window pending, a piece's while a graphic is drawn under each
// visible piece in turn, and none where a drawer cuts its figure itself.
// The drawers ask it what the clip leaves visible.
#pragma once

#include <cstddef>
#include <vector>

class GClipToPage;
class GClipToPath;
class GClipToRectangle;
class GClipToSingleRectangle;
struct GPcl5eContext;
struct GPcl5eSentValues;
struct GRect;

class GPcl5eClipCell {
 public:
  // The most bands a clip to a path is cut into (the coarser the more a
  // path would need).
  static constexpr size_t kMostPathBands = 160;
  // The most pieces one graphic (a shape, or an image) is drawn under;
  // past it, once under the bounding rectangle of the pieces it meets.
  static constexpr size_t kMaxClipReplays = 16;

  GPcl5eClipCell(GPcl5eContext& context, GPcl5eSentValues& sent);

  // ---- The receivers of the clip ----
  // Each sets the clip in force; its window goes out before the next
  // drawing in GL/2.
  void ClipToPage(GClipToPage* clip);
  void ClipToPath(GClipToPath* clip);
  void ClipToRectangles(GClipToRectangle* clip);
  void ClipToRectangle(GClipToSingleRectangle* clip);

  // ---- What is in force ----
  // The part of the page that a clip of several rectangles or an outside
  // clip leaves visible, as disjoint rectangles in the page's units (GL/2
  // user units); false for no clip or an inside clip rectangle, which the
  // clip's own input window serves.
  bool ClipPieces(std::vector<GRect>& pieces) const;
  // The most pieces a graphic is drawn under, one at a time: past them it
  // goes once under the rectangle that bounds them. A clip to a path is
  // already cut into few enough bands.
  size_t MostClipReplays(size_t most) const;
  // The clip's rectangle (GL/2 user units) where the clip is one: any, or
  // an inside one only; false otherwise.
  bool ClipRectangle(GRect& rect, bool insideOnly) const;
  // Whether the clip's own input window is in force.
  bool WindowInForce() const;

  // ---- The input window (GL/2 mode entered) ----
  // The clip's own window (a clip rectangle's, else none), as the mode
  // sends it pending.
  void SendClipWindow();
  // A window of the given rectangle (GL/2 user units), for a graphic drawn
  // under one piece of the clip.
  void SetWindow(const GRect& window);
  // The clip's own window again, after a drawing under windows of its
  // own: nothing of it pending.
  void RestoreClipWindow();
  // Opens the window ("IW") where the clip's own is in force, for a
  // drawing cut here: a clip rectangle's goes again before the next
  // drawing; settlesNone: a clip that is no rectangle needs nothing more.
  void OpenWindow(bool settlesNone);

 private:
  GPcl5eContext& context_;
  GPcl5eSentValues& sent_;
};
