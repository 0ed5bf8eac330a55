/*
 * Keeps the graphics state of a print-side job: the line values and colour the front end sets, a
 * clip with a stack of saved records, nested paths, a graphic bundle made when first asked for,
 * and the job's font database. Save pushes a record holding a cloned clip. Restore pops it into a
 * fresh bundle, giving cap and join only when they differ from those last given, and always giving
 * a clip, which is the page when the clip is null. ClipToPath turns the open path into the clip
 * and drops the path and its stack. BeginPath, the header's EndPath and JoinOuterPath share
 * pathDepth_ and pathStack_, so nested paths wait on the stack until they close.
 */
#include "printpath/GRenderGraphicsState.h"

#include <new>

#include "graphics/GCap.h"
#include "graphics/GClip.h"
#include "graphics/GPathGraphic.h"
#include "model/GFeatureIds.h"
#include "model/GGraphicBundle.h"

namespace {

// The feature id of the clips the state makes.
const int32_t kClipId = GFeatureIds::kClip;

}  // namespace

// Same values as the field initialisers, so a reused state starts each job like a new one.
void GRenderGraphicsState::ResetValues() {
  lineCap_ = 0;
  lineJoin_ = 1;
  miterLimit_ = 10.0f;
  graphicsWord_ = 1;
  SetColour(255, 255, 255, 255);
}

void GRenderGraphicsState::DropObjects() {
  clip_ = GCountedPtr();
  saved_.clear();
  path_ = GCountedPtr();
  pathStack_.clear();
  pathDepth_ = 0;
  // The -1 markers clear what was last given, so the next Restore compares cap, join and limit
  // against nothing already given.
  lastCapGiven_ = -1;
  lastJoinGiven_ = -1;
  lastMiterGiven_ = -1.0f;
}

void GRenderGraphicsState::SetColour(uint8_t red, uint8_t green, uint8_t blue, uint8_t fourth) {
  colour_[0] = red;
  colour_[1] = green;
  colour_[2] = blue;
  colour_[3] = fourth;
}

GAttribute* GRenderGraphicsState::GetClip() const { return static_cast<GAttribute*>(clip_.Pointee()); }

GCommand* GRenderGraphicsState::GetOpenPath() const { return static_cast<GCommand*>(path_.Pointee()); }

GGraphicBundle* GRenderGraphicsState::GetGraphicBundle() {
  if (bundle_.IsEmpty()) bundle_ = GCountedPtr(new GGraphicBundle);
  return static_cast<GGraphicBundle*>(bundle_.Pointee());
}

void GRenderGraphicsState::GiveClip(GGraphicBundle* bundle, const GCountedPtr& clip) {
  // The bundle gets a clone rather than the state's own clip; an empty clip gives a page clip
  // instead.
  if (!clip.IsEmpty()) {
    bundle->SetClip(static_cast<GAttribute*>(clip->Clone()));
    return;
  }
  bundle->SetClip(new GClipToPage(&kClipId));
}

void GRenderGraphicsState::Save() {
  GCountedPtr clip;
  if (!clip_.IsEmpty()) clip = GCountedPtr(clip_->Clone());
  saved_.push_back({lineCap_, lineJoin_, miterLimit_, graphicsWord_, clip});
}

void GRenderGraphicsState::Restore() {
  // Each Restore starts from a new bundle, so nothing set on the old one carries over. An empty
  // stack resets the clip to the page and leaves the line values as they are.
  bundle_ = GCountedPtr(new GGraphicBundle);
  GGraphicBundle* bundle = GetGraphicBundle();
  if (saved_.empty()) {
    clip_ = GCountedPtr();
    GiveClip(bundle, clip_);
    return;
  }
  Saved saved = saved_.back();
  saved_.pop_back();
  lineCap_ = saved.lineCap;
  lineJoin_ = saved.lineJoin;
  miterLimit_ = saved.miterLimit;
  graphicsWord_ = saved.graphicsWord;
  clip_ = saved.clip;
  if (lineCap_ != lastCapGiven_) {
    bundle->SetLineCap(new GCap(lineCap_, nullptr));
    lastCapGiven_ = lineCap_;
  }
  // A non-zero join is a joint of that style; join 0 is a miter joint with
  // the limit.
  if (lineJoin_ != lastJoinGiven_ || (lineJoin_ == 0 && miterLimit_ != lastMiterGiven_)) {
    if (lineJoin_ != 0) bundle->SetLineJoin(new GJoint(lineJoin_, nullptr));
    else bundle->SetLineJoin(new GMiterJoint(miterLimit_, nullptr));
    // Join and limit are both recorded even for a non-miter join. For example, join 2 followed by
    // join 0 with limit 10 compares 10 with the limit stored at the join-2 restore.
    lastJoinGiven_ = lineJoin_;
    lastMiterGiven_ = miterLimit_;
  }
  GiveClip(bundle, clip_);
}

void GRenderGraphicsState::ClipToPath(int fillRule, bool inside) {
  if (path_.IsEmpty()) {
    clip_ = GCountedPtr();
  } else {
    // Inside with non-zero winding (even-odd for fill rule 1), or outside
    // with even-odd.
    const int32_t region = inside ? 0 : 1;
    // Traced: inside with fill rule 0 gives region 0 and rule 1; inside with fill rule 1 gives
    // region 0 and rule 0; outside always gives region 1 and rule 0.
    const int32_t rule = inside && fillRule != 1 ? 1 : 0;
    auto* shape = dynamic_cast<GPathGraphic*>(GetOpenPath());
    // An open path that is not a GPathGraphic leaves the clip at the page, yet the path and its
    // stack are still dropped below.
    clip_ = shape != nullptr ? GCountedPtr(new GClipToPath(shape, region, rule, &kClipId)) : GCountedPtr();
    path_ = GCountedPtr();
    pathStack_.clear();
  }
  GiveClip(GetGraphicBundle(), clip_);
}

int GRenderGraphicsState::BeginPath() {
  // A path still open at depth 0 is opened again as it is, with no new path and nothing pushed:
  // depth 0 becomes 1 on the same path.
  if (!path_.IsEmpty() && pathDepth_ == 0) return ++pathDepth_;
  // At a deeper level the open path waits on the stack, and the new empty path becomes the one
  // being built.
  if (!path_.IsEmpty()) pathStack_.push_back(path_);
  path_ = GCountedPtr(new GPathGraphic(nullptr, nullptr));
  return ++pathDepth_;
}

void GRenderGraphicsState::JoinOuterPath() {
  if (pathStack_.empty()) return;
  GCountedPtr outer = pathStack_.back();
  pathStack_.pop_back();
  outer->AddChild(path_.Pointee());
  path_ = outer;
}

void GRenderGraphicsState::NewFontDatabase() {
  DeleteFontDatabase();
  // Because the allocation uses nothrow, a failure leaves fontDatabase_ null, which
  // KeyFontDatabase and ClearFontDatabase check before use.
  fontDatabase_.reset(new (std::nothrow) GFontDatabase(0));
}

void GRenderGraphicsState::DeleteFontDatabase() { fontDatabase_.reset(); }

void GRenderGraphicsState::KeyFontDatabase(uint32_t handle) {
  // The handle is set only when it differs from the one the database already has.
  if (fontDatabase_ != nullptr && fontDatabase_->GetInstance() != handle) fontDatabase_->SetInstance(handle);
}

void GRenderGraphicsState::ClearFontDatabase() {
  if (fontDatabase_ != nullptr) fontDatabase_->Clear();
}
