/*
 * Implements a font face's comparison, width lookup, pending-character download and stored form,
 * plus metrics equality and the width source's stored body. Widths come from the face's counted
 * width source, queried under the face's source value. Codes the source cannot size, or that lie
 * outside the face's character range, get the width of the default character. Characters collected
 * by AddCharacters are later walked by DownloadPendingCharacters, which hands each one to the
 * concrete face's DownloadCharacter. Members serves both writing and reading, so any field added
 * must be added in the same place for both directions.
 */
#include "graphics/GFontFace.h"

#include <cmath>

#include "driver/osfactry.h"
#include "graphics/GFontFaceKeys.h"
#include "graphics/GTextString.h"
#include "model/MStoredMembers.h"

// Every field takes part, the name and font number included, so Matches treats two faces that
// differ only in font number as different.
bool GFontMetrics::operator==(const GFontMetrics& o) const {
  return verticalResolution == o.verticalResolution && horizontalResolution == o.horizontalResolution &&
         baseline == o.baseline && descent == o.descent && verticalMetric3 == o.verticalMetric3 &&
         metricInt1 == o.metricInt1 && metricInt2 == o.metricInt2 && metricInt3 == o.metricInt3 &&
         weight == o.weight && metricInt4 == o.metricInt4 && metricReal1 == o.metricReal1 &&
         metricReal2 == o.metricReal2 && height == o.height && metricInt5 == o.metricInt5 &&
         metricInt6 == o.metricInt6 && horizontalMetric1 == o.horizontalMetric1 && cellWidth == o.cellWidth &&
         firstChar == o.firstChar && lastChar == o.lastChar && defaultChar == o.defaultChar &&
         metricWord == o.metricWord && name == o.name && metricInt7 == o.metricInt7 && fontNumber == o.fontNumber;
}

// ---- GCharWidthSource ----

GCharWidthSource::GCharWidthSource() = default;
GCharWidthSource::GCharWidthSource(const GCharWidthSource& other) = default;
GCharWidthSource::~GCharWidthSource() = default;

QV_PERSISTENT_ID_DEFINE(GCharWidthSource, MPersistentObject, GCharWidthSourceClassId)

template <typename Archive>
void GCharWidthSource::Members(Archive& archive) {
  // Only the version is stored at this level.
  archive.Version(ClassVersion());
}

RW_STORED_MEMBERS_DEFINE(GCharWidthSource, MPersistentObject)

GFaceDownloadInfo::~GFaceDownloadInfo() = default;

// ---- GFontFace ----

namespace {

// The platform's width source for a new face: the factory's font source is
// a GCharWidthSource; the platform factories of this module offer none.
GCharWidthSource* NewFaceWidthSource() {
  GOSFactory* factory = GOSFactory::GetInstance();
  // With no factory instance the face simply has no width source, and every width query then
  // answers 0.
  return factory != nullptr ? static_cast<GCharWidthSource*>(factory->CreateFontSource()) : nullptr;
}

// Angles are stored in whole degrees; the fraction is dropped.
int32_t FaceAngleToStored(const GAngle& angle) { return static_cast<int32_t>(angle.GetDegrees()); }

}  // namespace

// Even an empty face takes a fresh key here; a restore later overwrites it with the stored key at
// the end of Members.
GFontFace::GFontFace() : key_(GNextFontFaceKey()) {}

// Every face built this way draws a new key, so two faces from equal descriptions have distinct
// keys; Matches ignores keys, so they still match.
GFontFace::GFontFace(int32_t sourceValue, const GFontMetrics& metrics, const GFontDownloadExtras& extras)
    : sourceValue_(sourceValue),
      key_(GNextFontFaceKey()),
      metrics_(metrics),
      extras_(extras),
      widthSource_(NewFaceWidthSource()) {}

GCharWidthSource* GFontFace::GetWidthSource() const {
  // Null both when nothing is held and when the held object is not a width source; every width
  // method treats either case as having no source.
  return dynamic_cast<GCharWidthSource*>(widthSource_.Pointee());
}

// The key is copied rather than drawn from the counter, so the copy answers to the same key as the
// original, while the width source is cloned and not shared.
GFontFace::GFontFace(const GFontFace& other)
    : MPersistentObject(other),
      sourceValue_(other.sourceValue_),
      stamp_(other.stamp_),
      key_(other.key_),
      metrics_(other.metrics_),
      extras_(other.extras_),
      widthSource_(other.GetWidthSource() != nullptr ? other.GetWidthSource()->Clone() : nullptr),
      generatorShort_(other.generatorShort_),
      generatorLong_(other.generatorLong_) {}

// The width source is released by its counted reference; the download record is owned outright, so
// a record handed to SetDownloadInfo is deleted here.
GFontFace::~GFontFace() { delete downloadInfo_; }

QV_PERSISTENT_ID_DEFINE(GFontFace, MPersistentObject, GFontFaceClassId)

int GFontFace::Matches(const MPersistentObject* other) const {
  if (other == this) return 1;
  auto* face = dynamic_cast<const GFontFace*>(other);
  // Objects of other classes fail before any field is compared.
  if (face == nullptr || !MPersistentObject::Matches(other)) return 0;
  const GFontDownloadExtras& a = extras_;
  const GFontDownloadExtras& b = face->extras_;
  if (!(metrics_ == face->metrics_) || a.angle1.GetDegrees() != b.angle1.GetDegrees() ||
      a.angle2.GetDegrees() != b.angle2.GetDegrees() || a.extrasShort != b.extrasShort ||
      a.extrasInt1 != b.extrasInt1 || a.extrasInt2 != b.extrasInt2 || a.extrasInt3 != b.extrasInt3 ||
      a.encoding != b.encoding || a.extrasWord != b.extrasWord)
    return 0;
  const GCharWidthSource* mine = GetWidthSource();
  const GCharWidthSource* theirs = face->GetWidthSource();
  // Two faces without a width source, or sharing one, match; a face with a source never matches
  // one without.
  if (mine == theirs) return 1;
  return mine != nullptr && theirs != nullptr && mine->Matches(theirs) ? 1 : 0;
}

void GFontFace::IncrementStamp() {
  // Saturates instead of wrapping: 0xFFFFFFFE becomes 0xFFFFFFFF, and further calls leave it
  // there, so the stamp never returns to 0.
  if (stamp_ != 0xFFFFFFFFu) ++stamp_;
}

void GFontFace::MarkForSave() { saveFlag_ = 1; }

void GFontFace::AssignFrom(const GFontFace&) {}

int GFontFace::IsReadyForDownload() const { return 1; }

void GFontFace::SetWidthSource(GCharWidthSource* source) {
  // Passing the source already held changes nothing.
  if (source != GetWidthSource()) widthSource_ = GCountedRef(source);
}

bool GFontFace::DefaultWidth(int16_t* out) {
  GCharWidthSource* source = GetWidthSource();
  // The default width is that of metrics' default character, so false also covers a source that
  // has no width for that code.
  return source != nullptr && source->GetCharWidth(sourceValue_, metrics_.defaultChar, out) != 0;
}

// Every position written lies in out[0 .. last - first]: the part of the
// range outside the face's characters gets the default width, the part
// inside is asked of the width source at its own offset.
int GFontFace::GetWidthRange(uint16_t first, uint16_t last, int16_t* out) {
  GCharWidthSource* source = GetWidthSource();
  // When first > last the call fails before anything is written to out.
  if (source == nullptr || out == nullptr || first > last) return 0;
  const uint16_t lo = metrics_.firstChar;
  const uint16_t hi = metrics_.lastChar;
  // The counters are 32-bit so that loops ending at code 65535 terminate; a 16-bit counter would
  // wrap to 0 and never exceed last.
  uint32_t start = first;
  uint32_t end = last;
  int16_t fallback = 0;
  bool haveFallback = false;
  // Example: range 32..126, request 20..130; out[0..11] (codes 20..31) and out[107..110] (codes
  // 127..130) get the default, and the source is asked for 32..126 into out + 12.
  if (first < lo || last > hi) {
    if (!DefaultWidth(&fallback)) return 0;
    haveFallback = true;
    // Entirely outside the face's characters (below or above): defaults.
    if (last < lo || first > hi || lo > hi) {
      for (uint32_t c = first; c <= last; ++c) out[c - first] = fallback;
      return 1;
    }
    for (; start < lo; ++start) out[start - first] = fallback;
    for (; end > hi; --end) out[end - first] = fallback;
  }
  // One bulk request is tried first; only when it fails are the codes asked one at a time.
  if (source->GetWidthRange(sourceValue_, static_cast<uint16_t>(start), static_cast<uint16_t>(end),
                                  out + (start - first)) != 0)
    return 1;
  // A failure here returns 0 with the out-of-range ends already written.
  if (!haveFallback && !DefaultWidth(&fallback)) return 0;
  for (uint32_t c = start; c <= end; ++c) {
    int16_t width = 0;
    out[c - first] = source->GetCharWidth(sourceValue_, static_cast<uint16_t>(c), &width) != 0 ? width : fallback;
  }
  return 1;
}

int GFontFace::GetWidthsForText(const GTextString* text, int16_t* out) {
  GCharWidthSource* source = GetWidthSource();
  if (source == nullptr || text == nullptr || (out == nullptr && text->GetLength() != 0)) return 0;
  int16_t fallback = 0;
  bool haveFallback = false;
  for (uint32_t i = 0; i < text->GetLength(); ++i) {
    int16_t width = 0;
    if (source->GetCharWidth(sourceValue_, text->GetChar(i), &width) == 0) {
      if (!haveFallback) {
        if (!DefaultWidth(&fallback)) return 0;
        haveFallback = true;
      }
      width = fallback;
    }
    out[i] = width;
  }
  return 1;
}

// The source receives the cell height as height + descent narrowed to 16 bits, for example 40 + 10
// = 50.
int32_t GFontFace::WidthQuery1(int32_t a, int32_t b) {
  GCharWidthSource* source = GetWidthSource();
  if (source == nullptr) return 0;
  return source->WidthQuery1(sourceValue_, static_cast<int16_t>(metrics_.height + metrics_.descent), a, b);
}

int32_t GFontFace::WidthQuery2(int32_t a, int32_t b) {
  GCharWidthSource* source = GetWidthSource();
  if (source == nullptr) return 0;
  return source->WidthQuery2(sourceValue_, static_cast<int16_t>(metrics_.height + metrics_.descent), a, b);
}

uint32_t GFontFace::AddCharacters(const GTextString* text) {
  if (text == nullptr) return 0;
  // The answer is the text's length, repeated codes included, whatever the set already held.
  for (uint32_t i = 0; i < text->GetLength(); ++i) downloaded_.Add(text->GetChar(i));
  return text->GetLength();
}

namespace {
// Carries the face and the download value through ForEach's untyped callback argument.
struct FacePendingWalk {
  GFontFace* face;
  int32_t value;
};
int FaceDownloadOne(uint32_t code, void* data) {
  auto* walk = static_cast<FacePendingWalk*>(data);
  return walk->face->DownloadCharacter(static_cast<uint16_t>(code), walk->value);
}
}  // namespace

int GFontFace::DownloadPendingCharacters() {
  // Every DownloadCharacter call of the walk receives the metrics' metricInt4 as its value.
  FacePendingWalk walk{this, metrics_.metricInt4};
  // A copy, so that a concrete face that adds characters while it
  // downloads does not change the walk under it.
  GCodeSet pending(downloaded_);
  if (pending.ForEach(&FaceDownloadOne, &walk) == 0) return 0;
  return IsReadyForDownload();
}

template <typename Archive>
void GFontFace::Members(Archive& archive) {
  archive.Version(ClassVersion());
  GFontMetrics& m = metrics_;
  archive(m.verticalResolution, m.horizontalResolution, m.baseline, m.descent, m.verticalMetric3, m.metricInt1,
          m.metricInt2, m.metricInt3, m.weight, m.metricInt4, m.metricReal1, m.metricReal2, m.height, m.metricInt5,
          m.metricInt6, m.horizontalMetric1, m.cellWidth, m.firstChar, m.lastChar, m.defaultChar, m.metricWord,
          m.name, m.metricInt7, m.fontNumber);
  GFontDownloadExtras& e = extras_;
  // The conversion truncates toward zero: 12.7 degrees is stored as 12 and -12.7 as -12.
  int32_t angle1 = FaceAngleToStored(e.angle1);
  int32_t angle2 = FaceAngleToStored(e.angle2);
  int32_t angle3 = FaceAngleToStored(e.angle3);
  archive(angle1, angle2, e.extrasShort, e.extrasInt1, e.extrasInt2, e.extrasInt3, e.flags, angle3, e.encoding,
          e.extrasWord);
  if constexpr (Archive::kReading) {
    // A failed read leaves the angles and source value as they were, instead of setting them from
    // partly read integers.
    if (!archive.Ok()) return;
    e.angle1.SetDegrees(static_cast<float>(angle1));
    e.angle2.SetDegrees(static_cast<float>(angle2));
    e.angle3.SetDegrees(static_cast<float>(angle3));
    // The source value is not part of the stored body, so a restored face starts at 0 until
    // SetSourceValue is called.
    sourceValue_ = 0;
  }
  MStored::TypedRef<GCharWidthSource>(archive, widthSource_);
  // The restored key replaces the one the constructor drew from the counter.
  archive(key_, stamp_);
}

RW_STORED_MEMBERS_DEFINE(GFontFace, MPersistentObject)
