// GRenderGraphicsState: what the print-side instance keeps of the graphics
// model for its job. The line attributes, the graphics word and the colour
// the front end sets; the clip (null is the page) and a stack of saved
// states; the path being built, with the paths it is nested in; the graphic
// bundle handed to graphics commands; and the job's font database, found
// under the instance's driver-server handle once it has one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/GFontDatabase.h"
#include "model/GCountedPtr.h"

class GAttribute;
class GCommand;
class GGraphicBundle;

class GRenderGraphicsState {
 public:
  GRenderGraphicsState() = default;
  GRenderGraphicsState(const GRenderGraphicsState&) = delete;
  GRenderGraphicsState& operator=(const GRenderGraphicsState&) = delete;

  // ---- Values ----
  // The defaults of a new job: cap 0, join 1, miter limit 10, word 1,
  // colour white.
  void ResetValues();
  // Forgets the clip, the saved states, the paths and the line attributes
  // last given.
  void DropObjects();

  int GetLineCap() const { return lineCap_; }
  void SetLineCap(int cap) { lineCap_ = cap; }
  int GetLineJoin() const { return lineJoin_; }
  void SetLineJoin(int join) { lineJoin_ = join; }
  float GetMiterLimit() const { return miterLimit_; }
  void SetMiterLimit(float limit) { miterLimit_ = limit; }
  int GetGraphicsWord() const { return graphicsWord_; }
  void SetGraphicsWord(int word) { graphicsWord_ = word; }
  const uint8_t* GetColour() const { return colour_; }
  void SetColour(uint8_t red, uint8_t green, uint8_t blue, uint8_t fourth);

  // ---- Clips and saved states ----
  // Pushes line cap, line join, miter limit, the graphics word and a copy
  // of the clip.
  void Save();
  // Pops them (when there is a record) into a fresh graphic bundle: the cap
  // and join when they differ from those last given, and the clip (the
  // page when there is none).
  void Restore();
  // Clips to the open path, inside (non-zero winding unless fillRule is 1)
  // or outside (even-odd); without an open path the clip is the page. The
  // open path goes with the clip.
  void ClipToPath(int fillRule, bool inside);
  // The current clip (borrowed); null means the page.
  GAttribute* GetClip() const;
  size_t GetSavedStateCount() const { return saved_.size(); }
  // The settings given to graphics commands (borrowed; made when needed).
  GGraphicBundle* GetGraphicBundle();

  // ---- Paths ----
  // Opens a path: an open path of a nested level waits on the path stack
  // and a new empty path becomes the open one; an open path at depth 0 is
  // opened again. The new depth.
  int BeginPath();
  // Closes a level (not below 0). A nested path is handed to closed(path,
  // true) and joins the path it was nested in; the outermost is handed to
  // closed(path, false). The depth left.
  template <typename Closed>
  int EndPath(Closed closed) {
    if (pathDepth_ > 0) --pathDepth_;
    if (path_.IsEmpty()) return pathDepth_;
    closed(GetOpenPath(), pathDepth_ > 0);
    if (pathDepth_ > 0) JoinOuterPath();
    return pathDepth_;
  }
  // The path being built (borrowed), null when none; its nesting depth.
  GCommand* GetOpenPath() const;
  int GetPathDepth() const { return pathDepth_; }

  // ---- The job's font database ----
  // A new database (the old one deleted), under key 0 until KeyFontDatabase
  // gives it the instance's handle.
  void NewFontDatabase();
  void DeleteFontDatabase();
  void KeyFontDatabase(uint32_t handle);
  // Its records dropped and the font files it saved deleted.
  void ClearFontDatabase();
  GFontDatabase* GetFontDatabase() const { return fontDatabase_.get(); }

 private:
  // The nested path just closed joins the path it was nested in, which
  // holds it from now on.
  void JoinOuterPath();
  // The clip (a copy of clip, or the page) given to the bundle.
  void GiveClip(GGraphicBundle* bundle, const GCountedPtr& clip);

  struct Saved {
    int lineCap;
    int lineJoin;
    float miterLimit;
    int graphicsWord;
    GCountedPtr clip;
  };

  int lineCap_ = 0;
  int lineJoin_ = 1;
  float miterLimit_ = 10.0f;
  int graphicsWord_ = 1;
  uint8_t colour_[4] = {255, 255, 255, 255};
  GCountedPtr clip_;
  std::vector<Saved> saved_;
  GCountedPtr path_;
  std::vector<GCountedPtr> pathStack_;
  int pathDepth_ = 0;
  GCountedPtr bundle_;
  // The line attributes last given to a bundle (-1: none yet).
  int lastCapGiven_ = -1;
  int lastJoinGiven_ = -1;
  float lastMiterGiven_ = -1.0f;
  std::unique_ptr<GFontDatabase> fontDatabase_;
};
