/*
 * Implements the PostScript generator's persistent object: construction, copying, comparison and
 * the stored output block. Every constructor makes its own PSLIB writer bound to this object and
 * its sentState_, and attaches sent_ to that same sentState_, so no object shares either with
 * another. Output and TakeOutput move the six output fields to and from an OutputBlock, which
 * Members reads or writes through OutputBlockMembers.
 */
#include "pdl/GPostScript.h"

#include "model/MStoredMembers.h"
#include "rw/RWBinaryFile.h"
#include "rw/RWVirtualStream.h"

GPostScript::GPostScript() : writer_(std::make_unique<PSLIB>(*this, sentState_)) { sent_.Attach(&sentState_); }

GPostScript::GPostScript(const int32_t* id)
    : GPdlGenerator(id), writer_(std::make_unique<PSLIB>(*this, sentState_)) {
  sent_.Attach(&sentState_);
}

GPostScript::GPostScript(const RWCString& name, GState* defaultState, GConfiguration* configuration,
                         const int32_t* id, int32_t addOnListId, int32_t addOnKind, int32_t addOnMode)
    : GPdlGenerator(name, defaultState, configuration, id, addOnListId, addOnKind, addOnMode),
      writer_(std::make_unique<PSLIB>(*this, sentState_)) {
  sent_.Attach(&sentState_);
}

GPostScript::GPostScript(const GPostScript& other)
    : GPdlGenerator(other),
      reservedSetting_(other.reservedSetting_),
      sinkStatus_(other.sinkStatus_),
      sinkEnabled_(other.sinkEnabled_),
      xResolution_(other.xResolution_),
      yResolution_(other.yResolution_),
      colourMode_(other.colourMode_),
      scalePatterns_(other.scalePatterns_),
      twoBitRaster_(other.twoBitRaster_),
      compressImages_(other.compressImages_),
      fontOption571_(other.fontOption571_),
      ditherMatrix_(other.ditherMatrix_),
      writer_(std::make_unique<PSLIB>(*this, sentState_)) {
  // The copy's own record; of the other's only the current point.
  sentState_.currentX = other.sentState_.currentX;
  sentState_.currentY = other.sentState_.currentY;
  // Attached here rather than copied, so sent_ points at this object's record and not at the
  // other's.
  sent_.Attach(&sentState_);
}

GPostScript& GPostScript::operator=(const GPostScript& other) {
  // When DiffersFrom reports no difference, nothing is copied and the current writer is kept along
  // with its sent record.
  if (&other == this || !other.DiffersFrom(this)) return *this;
  GPdlGenerator::operator=(other);
  reservedSetting_ = other.reservedSetting_;
  sinkEnabled_ = other.sinkEnabled_;
  xResolution_ = other.xResolution_;
  yResolution_ = other.yResolution_;
  colourMode_ = other.colourMode_;
  sentState_.currentX = other.sentState_.currentX;
  sentState_.currentY = other.sentState_.currentY;
  scalePatterns_ = other.scalePatterns_;
  twoBitRaster_ = other.twoBitRaster_;
  compressImages_ = other.compressImages_;
  ditherMatrix_ = other.ditherMatrix_;
  // A fresh writer: nothing of the other's job carries over, nor of what
  // this one's writer wrote.
  sentState_.pageDevice = GPostScriptSentState::PageDevice();
  sentState_.ForgetJob();
  // Replacing the unique_ptr destroys the previous writer; the new one is bound to the reset
  // record.
  writer_ = std::make_unique<PSLIB>(*this, sentState_);
  return *this;
}

GPostScript::~GPostScript() = default;

QV_PERSISTENT_KIND_DEFINE(GPostScript, GPdlGenerator, GPostScriptClassId)

int GPostScript::Matches(const MPersistentObject* other) const {
  if (other == this) return 1;
  // An object of another class never matches, even when it shares the base's values.
  if (other == nullptr || other->ClassId() != ClassId()) return 0;
  auto* generator = dynamic_cast<const GPostScript*>(other);
  // Besides the base's comparison, only reservedSetting_, colourMode_ and the current point are
  // compared, so the other copied fields may differ between matching objects.
  return generator != nullptr && GPdlGenerator::Matches(other) && reservedSetting_ == generator->reservedSetting_ &&
         colourMode_ == generator->colourMode_ && sentState_.currentX == generator->sentState_.currentX &&
         sentState_.currentY == generator->sentState_.currentY;
}

int16_t GPostScript::ApplyTo(GPeripheral* target) {
  // A null target gives 0; otherwise the result is the target's own answer.
  return target != nullptr ? target->UsePostScriptGenerator(this) : 0;
}

// The output block.
template <typename Archive>
void GPostScript::Members(Archive& archive) {
  MStored::RestoreScope<Archive> scope(this);
  // When writing, the block holds this object's current values; when reading, the archive
  // overwrites them.
  OutputBlock block = Output();
  // A failed exchange returns before TakeOutput, so the fields keep their values after a failed
  // read.
  if (!OutputBlockMembers(archive, ClassVersion(), block)) return;
  // Compiled only for reading archives; writing leaves the object untouched.
  if constexpr (Archive::kReading) TakeOutput(block);
}

QV_PERIPHERAL_MEMBERS_DEFINE(GPostScript, GPdlGenerator)

GPdlGenerator::OutputBlock GPostScript::Output() const {
  return {reservedSetting_, sinkStatus_, sinkEnabled_, xResolution_, yResolution_, colourMode_};
}

void GPostScript::TakeOutput(const OutputBlock& block) {
  reservedSetting_ = block.setting;
  sinkStatus_ = block.sinkStatus;
  sinkEnabled_ = block.sinkEnabled;
  xResolution_ = block.xResolution;
  yResolution_ = block.yResolution;
  colourMode_ = block.colour;
}

// A new default-built object on the heap; this function keeps no pointer to it.
RWCollectable* GPostScriptCreate() { return new GPostScript; }
