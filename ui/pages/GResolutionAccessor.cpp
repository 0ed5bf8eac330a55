/*
 * Maps the Print Quality Details resolution to small indexes and back. ClassifyResolution turns
 * X/Y dpi, bits per pixel and an optional variant into an index. GetValue, HasChanged and
 * ListResolutions read through it, while SetResolution and SetResolutionWithVariant write the
 * table entry for an index. Whether variants take part is fixed once, in the constructor.
 */
#include "ui/pages/GResolutionAccessor.h"

#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "model/MPersistentObject.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/PageControlHelpers.h"
#include "win32/Dialog.h"

using namespace GFeatureIds;

namespace {

// Written to the ZEP choice for the variants 141 and 180.
constexpr int16_t kDetailsZepUnsupported = -1;

struct DetailsResolutionEntry {
  int16_t x;
  int16_t bits;
  int16_t variant;
};

// By index: 600/2, 1200, 600/1, 300, 1200 variants 141, 180, 212.
constexpr DetailsResolutionEntry kDetailsResolutions[] = {{600, 2, 0},    {1200, 1, 0},   {600, 1, 0},  {300, 1, 0},
                                                          {1200, 1, 141}, {1200, 1, 180}, {1200, 1, 212}};

}  // namespace

GResolutionAccessor::GResolutionAccessor(GUISession* session) : GFeatureAccessor(session) {
  // Variants are in play only when the settings view holds the quality setting 910; later reads
  // and writes honour this flag.
  if (session_ != nullptr) withVariants_ = session_->GetSettingsView().Contains(&kQualitySetting910) != 0 ? 1 : 0;
}

// Example: 1200x1200 at 1 bit with variant 180 gives 5 when withVariants is nonzero and 1
// otherwise; 300x300 needs 1 bit to give 3; any other pair gives 2.
int16_t GResolutionAccessor::ClassifyResolution(int x, int y, int bits, int variant, int withVariants) {
  if (x == 300 && y == 300 && bits == 1) return 3;
  if (x == 600 && y == 600) return bits == 2 ? 0 : bits == 1 ? 2 : 2;
  if (x == 1200 && y == 1200) {
    if (withVariants == 0 || variant == 0) return 1;
    if (variant == 141) return 4;
    if (variant == 180) return 5;
    if (variant == 212) return 6;
    return 2;
  }
  return 2;
}

int16_t GResolutionAccessor::GetValue() {
  // Missing values default to 600x600 at 1 bit with no variant, which classifies as 2.
  const GSettingsView view = pages::DetailsResolutionView(session_);
  return ClassifyResolution(pages::DetailsReadIn(view, kXResolution, 600), pages::DetailsReadIn(view, kYResolution, 600),
                            pages::DetailsReadIn(view, kBitsPerPixel, 1), pages::DetailsReadIn(view, kQualitySetting911, 0),
                            withVariants_);
}

int GResolutionAccessor::HasChanged() {
  if (pages::SettingChanged(session_, kXResolution) || pages::SettingChanged(session_, kYResolution) ||
      pages::SettingChanged(session_, kBitsPerPixel)) {
    return 1;
  }
  // The variant setting counts as a change only while variants are in play.
  return withVariants_ != 0 && pages::SettingChanged(session_, kQualitySetting911) ? 1 : 0;
}

void GResolutionAccessor::Write(int16_t x, int16_t bits, int16_t variant) {
  GSettingsView view = pages::DetailsResolutionView(session_);
  view.SetInt(&kXResolution, x);
  // The Y resolution is written with the same x as the X resolution.
  view.SetInt(&kYResolution, x);
  view.SetInt(&kBitsPerPixel, bits);
  if (withVariants_ != 0) view.SetInt(&kQualitySetting911, variant);
}

void GResolutionAccessor::SetResolution(int16_t index) {
  if (session_ == nullptr) return;
  // Indexes 4 to 6, and any unknown index, are written as entry 2, and the variant is always 0
  // here.
  const int16_t known = index == 0 || index == 1 || index == 3 ? index : 2;
  Write(kDetailsResolutions[known].x, kDetailsResolutions[known].bits, 0);
  // Only the 1200 dpi entry also clears the ZEP choice; other entries leave it as it was.
  if (index == 1) session_->GetSettingsView().SetInt(&kZepChoice, 0);
}

void GResolutionAccessor::SetResolutionWithVariant(int16_t index) {
  if (session_ == nullptr) return;
  // Out-of-range indexes fall back to entry 2 so the table is never read past its seven entries.
  const int16_t known = index >= 0 && index <= 6 ? index : 2;
  Write(kDetailsResolutions[known].x, kDetailsResolutions[known].bits, kDetailsResolutions[known].variant);
  // ZEP is on by default, 0 for indexes 1 and 6, and -1 for the variants 141 and 180.
  int16_t zep = pages::kDetailsZepOn;
  if (index == 1 || index == 6) zep = 0;
  if (index == 4 || index == 5) zep = kDetailsZepUnsupported;
  session_->GetSettingsView().SetInt(&kZepChoice, zep);
}

std::vector<int16_t> GResolutionAccessor::ListResolutions() {
  std::vector<int16_t> indexes;
  if (session_ == nullptr) return indexes;
  GAttributeComposite* list = session_->GetModelView().FindComposite(&kResolutionList);
  GSettingQuery::ForEachChild(list, [&](MPersistentObject* entry) {
    const GSettingsView view(entry);
    // Entries are read with 0 defaults, so an entry without X or Y resolution classifies as 2.
    // Duplicate indexes are kept here.
    indexes.push_back(ClassifyResolution(pages::DetailsReadIn(view, kXResolution, 0), pages::DetailsReadIn(view, kYResolution, 0),
                                         pages::DetailsReadIn(view, kBitsPerPixel, 0),
                                         pages::DetailsReadIn(view, kQualitySetting911, 0), withVariants_));
    return true;
  });
  return indexes;
}
