/*
 * Holds one image drawing: a bitmap, the span of it to use, the rectangle it fills on the page and
 * a second bitmap, on top of the settings and id kept by GGraphic. Drawing is handed to a
 * peripheral's DrawRaster, and ClipRects crops the source and destination spans to a clip's bounds
 * for whoever draws it. Members writes and reads the fields in one fixed order: version, image,
 * eight rectangle coordinates, second bitmap. GPreScaledRasterGraphic shares all of this and
 * differs only in its class id, and the create functions give empty objects for the reading path
 * to fill.
 */
#include "graphics/GRasterGraphic.h"

#include "graphics/GClip.h"
#include "model/GPeripheral.h"
#include "rw/RWMembers.h"

// ---- GRasterGraphic ----

GRasterGraphic::GRasterGraphic() : GGraphic(nullptr, nullptr) {}

// Takes settings before the rectangles and passes no id, delegating to the full constructor below.
GRasterGraphic::GRasterGraphic(const GBitmap& image, GState* settings, const GRect& source, const GRect& destination,
                               const GBitmap& second)
    : GRasterGraphic(image, source, destination, second, settings, nullptr) {}

GRasterGraphic::GRasterGraphic(const GBitmap& image, const GRect& source, const GRect& destination,
                               const GBitmap& second, GState* settings, const int32_t* id)
    : GGraphic(settings, id), image_(image), source_(source), destination_(destination), second_(second) {}

GRasterGraphic::GRasterGraphic(const GRasterGraphic& other)
    : GGraphic(other),
      image_(other.image_),
      source_(other.source_),
      destination_(other.destination_),
      second_(other.second_) {}

GRasterGraphic::~GRasterGraphic() = default;

QV_PERSISTENT_KIND_DEFINE(GRasterGraphic, GGraphic, GRasterGraphicClassId)

int GRasterGraphic::Matches(const MPersistentObject* other) const {
  if (other == this) return 1;
  auto* raster = dynamic_cast<const GRasterGraphic*>(other);
  // The class-id test stops a GRasterGraphic and a GPreScaledRasterGraphic from matching each
  // other, since the subclass also passes the dynamic_cast.
  if (raster == nullptr || raster->ClassId() != ClassId() || !GGraphic::Matches(other)) return 0;
  return image_.Matches(&raster->image_) && source_.Equals(raster->source_) &&
                 destination_.Equals(raster->destination_) && second_.Matches(&raster->second_)
             ? 1
             : 0;
}

// Only image_ is made to own its data.
void GRasterGraphic::PinResources() { image_.MakeDataOwned(); }

int16_t GRasterGraphic::Dispatch(GPeripheral* peripheral) {
  // Without a peripheral nothing is drawn, and kNoReceiver is returned.
  return peripheral != nullptr ? peripheral->DrawRaster(this) : kNoReceiver;
}

// Returns 1 when the outputs cover exactly the visible part, or when there is nothing or
// everything to draw, and 0 when whole-pixel rounding makes the placed rectangle differ from the
// visible one.
int GRasterGraphic::ClipRects(const GClip* clip, GRect& sourceOut, GRect& destinationOut) const {
  // Cleared first so that every early return for an empty case leaves both outputs empty.
  sourceOut = GRect();
  destinationOut = GRect();
  if (source_.IsEmpty() || destination_.IsEmpty()) return 1;
  if (clip == nullptr) {
    sourceOut = source_;
    destinationOut = destination_;
    return 1;
  }
  GRect visible = destination_;
  GRect bounds;
  // A clip without bounds leaves the whole destination visible.
  if (clip->GetBounds(bounds) != 0) visible = bounds.Intersect(destination_);
  // When the clip does not cut the destination, or has a clip region, both rectangles pass on
  // whole.
  if (visible.Equals(destination_) || clip->GetClipRegion() != 0) {
    sourceOut = source_;
    destinationOut = destination_;
    return 1;
  }
  if (visible.IsEmpty()) return 1;

  // Widths and heights are 16-bit differences taken as unsigned; the
  // products are worked out in 64 bits so that no size can overflow them.
  const uint64_t sw = static_cast<uint16_t>(source_.right - source_.left);
  const uint64_t sh = static_cast<uint16_t>(source_.bottom - source_.top);
  const uint64_t dw = static_cast<uint16_t>(destination_.right - destination_.left);
  const uint64_t dh = static_cast<uint16_t>(destination_.bottom - destination_.top);
  auto offset = [](int16_t from, int16_t to) -> uint64_t { return static_cast<uint16_t>(to - from); };
  auto narrow = [](uint64_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value)); };

  // The source part that covers the visible part, in whole pixels
  // (rounded outwards), relative to the source's own corner.
  GRect cut(narrow(offset(destination_.left, visible.left) * sw / dw),
            narrow(offset(destination_.top, visible.top) * sh / dh),
            narrow((offset(destination_.left, visible.right) * sw + dw - 1) / dw),
            narrow((offset(destination_.top, visible.bottom) * sh + dh - 1) / dh));
  // Keeps the cut inside the source's own width and height after the outward rounding.
  cut = cut.Intersect(GRect(0, 0, narrow(sw), narrow(sh)));

  // Where that part lands on the page.
  const GRect placed(narrow(static_cast<uint64_t>(static_cast<uint16_t>(destination_.left)) +
                            static_cast<uint64_t>(static_cast<uint16_t>(cut.left)) * dw / sw),
                     narrow(static_cast<uint64_t>(static_cast<uint16_t>(destination_.top)) +
                            static_cast<uint64_t>(static_cast<uint16_t>(cut.top)) * dh / sh),
                     narrow(static_cast<uint64_t>(static_cast<uint16_t>(destination_.left)) +
                            static_cast<uint64_t>(static_cast<uint16_t>(cut.right)) * dw / sw),
                     narrow(static_cast<uint64_t>(static_cast<uint16_t>(destination_.top)) +
                            static_cast<uint64_t>(static_cast<uint16_t>(cut.bottom)) * dh / sh));
  // placed can reach beyond visible by up to one source pixel's width on each side.
  destinationOut = placed;
  // A mirrored image delivers the columns of its source right to left:
  // the part seen on the left is the source's right-hand end.
  GRect stored = cut;
  // Example: sw 100 and cut 0..30 give stored 70..100.
  if (image_.IsEmpty() == 0 && image_.IsMirrored() != 0) {
    stored.left = narrow(sw - static_cast<uint16_t>(cut.right));
    stored.right = narrow(sw - static_cast<uint16_t>(cut.left));
  }
  // Shifts the cut from the source's own corner back into image coordinates.
  sourceOut = GRect(static_cast<int16_t>(stored.left + source_.left), static_cast<int16_t>(stored.top + source_.top),
                    static_cast<int16_t>(stored.right + source_.left), static_cast<int16_t>(stored.bottom + source_.top));
  return placed.Equals(visible) ? 1 : 0;
}

// ---- Persistence ----

// The bitmaps are framed objects read into the members; the rectangles are
// taken only when both were read, so a cut body leaves them as they were.
template <typename Archive>
void GRasterGraphic::Members(Archive& archive) {
  // The version comes first in both directions, so it is in place before any member is read.
  archive.Version(ClassVersion());
  archive.Embedded(image_);
  if constexpr (Archive::kReading) {
    GRect source, destination;
    archive(source.left, source.top, source.right, source.bottom, destination.left, destination.top,
            destination.right, destination.bottom);
    if (!archive.Ok()) return;
    source_ = source;
    destination_ = destination;
  } else {
    archive(source_.left, source_.top, source_.right, source_.bottom, destination_.left, destination_.top,
            destination_.right, destination_.bottom);
  }
  // The second bitmap comes after the rectangles when both writing and reading; changing one order
  // without the other would misread stored objects.
  archive.Embedded(second_);
}

RW_STORED_MEMBERS_DEFINE(GRasterGraphic, GGraphic)

// ---- GPreScaledRasterGraphic ----

GPreScaledRasterGraphic::GPreScaledRasterGraphic() = default;

// Same data and checks as GRasterGraphic; only the class id registered below differs.
GPreScaledRasterGraphic::GPreScaledRasterGraphic(const GBitmap& image, const GRect& source, const GRect& destination,
                                                 const GBitmap& second, GState* settings, const int32_t* id)
    : GRasterGraphic(image, source, destination, second, settings, id) {}

GPreScaledRasterGraphic::GPreScaledRasterGraphic(const GPreScaledRasterGraphic& other) = default;
GPreScaledRasterGraphic::~GPreScaledRasterGraphic() = default;

QV_PERSISTENT_KIND_DEFINE(GPreScaledRasterGraphic, GRasterGraphic, GPreScaledRasterGraphicClassId)

RWCollectable* GRasterGraphicCreate() { return new GRasterGraphic; }
// Each returns a default-constructed object that reading then fills in.
RWCollectable* GPreScaledRasterGraphicCreate() { return new GPreScaledRasterGraphic; }
