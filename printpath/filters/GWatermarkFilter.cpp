#include "printpath/filters/GWatermarkFilter.h"

#include "model/GCommandComposite.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GSettingQuery.h"
#include "model/GState.h"
#include "model/MStoredMembers.h"
#include "printpath/GAnsiText.h"
#include "printpath/GDocumentCommand.h"
#include "printpath/GJobAbort.h"
#include "printpath/GPageCommand.h"
#include "printpath/GJobContext.h"

namespace {

// A page start of another class than GPageStart: no class of this module
// carries it, but a stage an add-on puts before the filter may send one,
// and it starts a page as GPageStart does.
constexpr RWClassID kOtherPageStartClassId = 711;

}  // namespace

GWatermarkFilter::GWatermarkFilter(const int32_t* id) : GPeripheral(id) {}
GWatermarkFilter::GWatermarkFilter(const GWatermarkFilter& other) : GPeripheral(other) {}
GWatermarkFilter& GWatermarkFilter::operator=(const GWatermarkFilter& other) {
  if (this != &other) {
    GPeripheral::operator=(other);
    EndJob();
    ResetJob();
    context_ = nullptr;
    description_ = GWatermarkDescription();
  }
  return *this;
}
GWatermarkFilter::~GWatermarkFilter() {
  DropPending();
  delete pageMedium_;
  delete nextPageMedium_;
}

QV_PERSISTENT_KIND_DEFINE(GWatermarkFilter, GPeripheral, GWatermarkFilterClassId)

template <typename Archive>
void GWatermarkFilter::Members(Archive& archive) {
  archive.AnyVersion(ClassVersion());
  if constexpr (Archive::kReading) {
    DropPending();
    ResetJob();
  }
}

RW_STORED_MEMBERS_DEFINE(GWatermarkFilter, GPeripheral)

RWCollectable* GWatermarkFilterCreate() { return new GWatermarkFilter; }

int GWatermarkFilter::Matches(const MPersistentObject* other) const {
  return other != nullptr && other->ClassId() == ClassId() && GPeripheral::Matches(other);
}

void GWatermarkFilter::ResetJob() {
  pageCounter_ = 0;
  blankBack_ = 0;
  mode_ = kNoPages;
  drawing_ = 0;
  face_ = 0;
}

void GWatermarkFilter::DropPending() {
  delete pending_;
  pending_ = nullptr;
}

bool GWatermarkFilter::PageCarriesWatermark(bool atPageStart) const {
  if (mode_ == kEveryPage) return true;
  // The first page: its start sees the counter still at 0, its end at 1.
  return mode_ == kFirstPageOnly && pageCounter_ == (atPageStart ? 0 : 1);
}

GCountedPtr GWatermarkFilter::Filter(GCommand* command) {
  GCountedPtr held(command);
  if (command == nullptr) return held;
  const RWClassID id = command->ClassId();
  // A job abort releases what the job held, as a document end does.
  if (id == GDocumentStartClassId || id == GDocumentEndClassId || id == GDocumentBreakClassId ||
      id == GJobAbortClassId)
    return GPeripheral::Filter(command);
  if (id == GPageStartClassId || id == kOtherPageStartClassId) {
    // The empty back the job adds to a letterhead page is no page of the
    // document: it stays clean and is not counted.
    blankBack_ = context_ != nullptr && context_->SendingBlankBack() != 0 ? 1 : 0;
    if (blankBack_ != 0) return held;
    const bool carries = PageCarriesWatermark(true);
    ++pageCounter_;
    GState* settings = command->GetSettings();
    if (carries && settings != nullptr) {
      delete nextPageMedium_;
      auto* medium = dynamic_cast<GMedia*>(GSettingQuery::Find(settings, GFeatureIds::kPageMedia));
      nextPageMedium_ = medium != nullptr ? static_cast<GMedia*>(medium->Clone()) : nullptr;
      if (pageMedium_ == nullptr && medium != nullptr) pageMedium_ = static_cast<GMedia*>(medium->Clone());
    }
    return held;
  }
  if (id == GPageEndClassId && blankBack_ != 0) {
    blankBack_ = 0;
    return held;
  }
  if (id == GPageEndClassId && PageCarriesWatermark(false)) {
    delete pageMedium_;
    pageMedium_ = nextPageMedium_;
    nextPageMedium_ = nullptr;
    if (pending_ == nullptr) BuildWatermarkCommand();
    if (pending_ == nullptr) return held;
    auto* composite = new GCommandComposite;
    GCountedPtr result(composite);
    composite->AddChild(pending_);
    pending_ = nullptr;
    command->PinResources();
    composite->AddChild(command);
    return result;
  }
  return held;
}

int16_t GWatermarkFilter::DocumentStart(GDocumentStart* command) {
  pageCounter_ = 0;
  context_ = nullptr;
  // Only a job with a context (its print-side instance) makes watermarks.
  if (command != nullptr) context_ = command->GetJobContext();
  GState* settings = command != nullptr ? command->GetSettings() : nullptr;
  Configure(GSettingQuery::Find(settings, GFeatureIds::kWatermarks));
  if (mode_ == kNoPages) Deactivate();
  return 0;
}

int16_t GWatermarkFilter::DocumentEnd(GDocumentEnd*) { return EndJob(); }

// The page count runs on across a break: the first page stays the first.
int16_t GWatermarkFilter::DocumentBreak(GCommand*) { return 0; }

int16_t GWatermarkFilter::JobAbort(GJobAbort*) { return EndJob(); }

int16_t GWatermarkFilter::Configure(MPersistentObject* group) {
  mode_ = kNoPages;
  drawing_ = 0;
  DropPending();
  if (context_ == nullptr) return 0;
  int32_t firstPageOnly = 0;
  if (group != nullptr && GSettingQuery::NumberAt(group, GFeatureIds::kWMFirstPageOnly, &firstPageOnly))
    mode_ = firstPageOnly == 0 ? kEveryPage : firstPageOnly == 1 ? kFirstPageOnly : kNoPages;
  if (mode_ == kNoPages) return 0;
  int32_t source = -1;
  if (GSettingQuery::NumberAt(group, GFeatureIds::kWatermarkSource, &source) && source == 0) {
    drawing_ = 1;
    ReadWatermark(group);
  } else {
    mode_ = kNoPages;
  }
  return 0;
}

int GWatermarkFilter::ReadWatermark(MPersistentObject* group) {
  GWatermarkDescription& d = description_;
  d.height = 0;
  d.width = 0;
  d.clipPrecision = d.quality = d.pitchAndFamily = 0;
  d.characterSet = 1;
  d.outputPrecision = 4;
  RWCString text;
  GSettingQuery::TextAt(group, GFeatureIds::kWatermarkText, &text);
  // The record keeps its texts in the ANSI code page.
  d.text = GAnsiText::Widen(text);
  d.textLength = static_cast<int32_t>(d.text.Length());
  RWCString face;
  GSettingQuery::TextAt(group, GFeatureIds::kWMFont, &face);
  d.faceName = GAnsiText::Widen(face);
  // Each member is a 16-bit value in the record; a missing one leaves the
  // field as it was.
  const auto read = [group](int32_t id, int32_t* field) {
    int16_t value = 0;
    if (GSettingQuery::ShortAt(group, id, &value)) *field = value;
  };
  read(GFeatureIds::kWMFontCharSet, &d.characterSet);
  int32_t style = 0;
  read(GFeatureIds::kWMFontStyle, &style);
  style &= 0xF;
  d.weight = (style & 1) != 0 ? 700 : 400;
  d.italic = (style >> 1) & 1;
  d.underline = (style >> 2) & 1;
  d.strikeout = (style >> 3) & 1;
  read(GFeatureIds::kWMFontWidth, &d.width);
  int32_t size = d.size;
  read(GFeatureIds::kWMFontSize, &size);
  d.size = static_cast<int16_t>(size);
  read(GFeatureIds::kWMFontEscapement, &d.escapement);
  read(GFeatureIds::kWMCustomAngle, &d.angle);
  read(GFeatureIds::kWMExtraValueFirst, &d.value396);
  read(GFeatureIds::kWMExtraValueSecond, &d.value397);
  int32_t red = 0, green = 0, blue = 0;
  read(GFeatureIds::kWMRed, &red);
  read(GFeatureIds::kWMGreen, &green);
  read(GFeatureIds::kWMBlue, &blue);
  read(GFeatureIds::kWMShadeLevel, &d.shade);
  auto r = static_cast<uint16_t>(red), g = static_cast<uint16_t>(green), b = static_cast<uint16_t>(blue);
  ShadeColor(d.shade, &r, &g, &b);
  d.colour = GWatermarkColour{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255};
  return 1;
}

int GWatermarkFilter::ShadeColor(int32_t shade, uint16_t* red, uint16_t* green, uint16_t* blue) {
  const auto s = static_cast<uint16_t>(shade == 255 ? 232 : shade);
  if (context_ != nullptr) {
    if (const int black = context_->GetTextAsBlack(); black != 0) {
      *red = *green = *blue = s;
      return black;
    }
  }
  const bool r = *red != 0, g = *green != 0, b = *blue != 0;
  // A single full channel or two keep them full; none or all three give
  // the grey of the shade.
  if (r == g && g == b) {
    *red = *green = *blue = s;
  } else {
    *red = r ? 255 : s;
    *green = g ? 255 : s;
    *blue = b ? 255 : s;
  }
  return 0;
}

void GWatermarkFilter::BuildWatermarkCommand() {
  DropPending();
  // A page that came without a medium has no resolution or size for the
  // watermark: it goes without one.
  if (drawing_ != 1 || context_ == nullptr || pageMedium_ == nullptr) return;
  if (face_ == 0) {
    description_.height = static_cast<int32_t>(pageMedium_->GetXResolution()) * description_.size / -72;
    pageSize_ = *pageMedium_->GetSize();
    face_ = context_->CreateWatermarkFace(description_, pageSize_);
  }
  if (face_ == 0) return;
  pending_ = context_->CreateWatermarkCommand(description_.text, face_, pageSize_, description_.colour, pageMedium_,
                                               description_.characterSet);
  context_->ReleaseWatermarkFace(&face_);
}

void GWatermarkFilter::ReleaseWatermark() {
  DropPending();
  if (drawing_ == 1 && context_ != nullptr) context_->ReleaseWatermarkFace(&face_);
}

int16_t GWatermarkFilter::EndJob() {
  ReleaseWatermark();
  delete pageMedium_;
  pageMedium_ = nullptr;
  delete nextPageMedium_;
  nextPageMedium_ = nullptr;
  return 0;
}
