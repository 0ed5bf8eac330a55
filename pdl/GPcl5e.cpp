#include "pdl/GPcl5e.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "driver/GDriverInstance.h"
#include "graphics/GDitherMatrix.h"
#include "graphics/GTransformAttribute.h"
#include "model/GAttributeComposite.h"
#include "model/GCapabilities.h"
#include "model/GColorSettingGetters.h"
#include "model/GConfiguration.h"
#include "model/GFeatureIds.h"
#include "model/GMedia.h"
#include "model/GOutputChannel.h"
#include "model/GPassThroughCommand.h"
#include "model/GRangeAttribute.h"
#include "model/GSelectionString.h"
#include "model/GState.h"
#include "model/GStringAttribute.h"
#include "model/GTintwrightAttribute.h"
#include "model/GValueAttribute.h"
#include "model/MAssociationList.h"
#include "model/MStoredMembers.h"
#include "pdl/GPageSetUp.h"
#include "printpath/GJobContext.h"
#include "rw/RWBinaryFile.h"
#include "rw/RWVirtualStream.h"

namespace {

using namespace GFeatureIds;

// The paper id of the reference sheet of custom sizes, just past the
// custom ids.
constexpr int16_t kReferenceSheetId = GPageSetUp::kCustomPaperLast + 1;

// A value setting of a section, or null.
GValueAttribute* Pcl5eValue(MPersistentObject* section, int32_t id) {
  return section != nullptr ? dynamic_cast<GValueAttribute*>(section->FindById(id)) : nullptr;
}

// The members of a list setting, whichever kind of composite holds them;
// null when the object is no composite.
const GCountedPtrVector* Pcl5eMembers(MPersistentObject* list) {
  if (auto* attributes = dynamic_cast<GAttributeComposite*>(list)) return &attributes->Children();
  if (auto* objects = dynamic_cast<MPersistentComposite*>(list)) return &objects->Children();
  return nullptr;
}

// The default ordered-dither matrix of a job whose configuration has none:
// an 8 x 8 Bayer matrix spread over 0 to 255.
const uint8_t kPcl5eBayer8[64] = {
    0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26, 12, 44, 4,  36, 14, 46,
    6,  38, 60, 28, 52, 20, 62, 30, 54, 22, 3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27,
    49, 17, 57, 25, 15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21};

}  // namespace

// ---- Construction ----

GPcl5e::GPcl5e() {
  AttachSentState();
  ReadCapabilities();
}

GPcl5e::GPcl5e(const int32_t* id) : GPdlGenerator(id) {
  AttachSentState();
  ReadCapabilities();
}

GPcl5e::GPcl5e(const RWCString& name, GState* defaultState, GConfiguration* configuration, const int32_t* id,
               int32_t addOnListId, int32_t addOnKind, int32_t addOnMode)
    : GPdlGenerator(name, defaultState, configuration, id, addOnListId, addOnKind, addOnMode) {
  AttachSentState();
  sentState_.patterns.palette.Renew();
  ReadCapabilities();
}

void GPcl5e::AttachSentState() { sent_.Attach(&sentState_); }

void GPcl5e::CopyValues(const GPcl5e& other) {
  output_.SetLatch(other.output_.Status(), other.output_.Ok());
  xResolution_ = other.xResolution_;
  yResolution_ = other.yResolution_;
  colourMode_ = other.colourMode_;
  startColourMode_ = other.startColourMode_;
  colourTreatmentMode_ = other.colourTreatmentMode_;
  patternScaling_ = other.patternScaling_;
  twoBits_ = other.twoBits_;
  imageMode_ = other.imageMode_;
  edgeToEdge_ = other.edgeToEdge_;
  sent_ = other.sent_;
  // The copy takes what the other was sent, but the pen and brush set,
  // the figure under way, the forced black, the colour set-up's rendering,
  // the text offset and the kinds of the tiles stay its own, and the
  // patterns downloaded start afresh.
  const GPcl5eSentState own = sentState_;
  sentState_ = other.sentState_;
  sentState_.drawing = own.drawing;
  sentState_.path = own.path;
  sentState_.forceBlack = own.forceBlack;
  sentState_.solidPrint = own.solidPrint;
  sentState_.transform.textOffsetX = own.transform.textOffsetX;
  sentState_.transform.textOffsetY = own.transform.textOffsetY;
  sentState_.patterns.halftonedTile = own.patterns.halftonedTile;
  sentState_.patterns.penOpaque = own.patterns.penOpaque;
  sentState_.patterns.brushOpaque = own.patterns.brushOpaque;
  ditherMatrix_ = other.ditherMatrix_;
  copies_ = other.copies_;
}

GPcl5e::GPcl5e(const GPcl5e& other) : GPdlGenerator(other) {
  AttachSentState();
  CopyValues(other);
  ReadCapabilities();
}

GPcl5e& GPcl5e::operator=(const GPcl5e& other) {
  if (&other == this || !other.DiffersFrom(this)) return *this;
  GPdlGenerator::operator=(other);
  CopyValues(other);
  ReadCapabilities();
  return *this;
}

GPcl5e::~GPcl5e() = default;

QV_PERSISTENT_KIND_DEFINE(GPcl5e, GPdlGenerator, GPcl5eClassId)

int GPcl5e::Matches(const MPersistentObject* other) const {
  if (other == this) return 1;
  if (other == nullptr || other->ClassId() != ClassId()) return 0;
  auto* generator = dynamic_cast<const GPcl5e*>(other);
  return generator != nullptr && GPdlGenerator::Matches(other) && sentState_.patterns.id == generator->sentState_.patterns.id &&
         colourMode_ == generator->colourMode_ && colourTreatmentMode_ == generator->colourTreatmentMode_ &&
         sentState_.cursorX == generator->sentState_.cursorX && sentState_.cursorY == generator->sentState_.cursorY &&
         sentState_.forceX == generator->sentState_.forceX && sentState_.forceY == generator->sentState_.forceY;
}

int16_t GPcl5e::ApplyTo(GPeripheral* target) { return target != nullptr ? target->UsePcl5eGenerator(this) : 0; }

GCountedPtr GPcl5e::Send(GCommand* command) { return SendThroughChildren(command); }

void GPcl5e::ResetJobMemories() {
  output_.SetLatch(0, 1);
  // The sides counted stay until a job's start counts afresh.
  const int16_t sides = sent_.sides;
  sent_ = GSentMemory();
  sent_.tray = 0;
  sent_.sides = sides;
  sentState_.cursorX = sentState_.cursorY = 0;
  sentState_.Forget(GSentMemory::Point::kDocumentStart);
}

void GPcl5e::RebuildCurrentState() {
  GPdlGenerator::RebuildCurrentState();
  ResetJobMemories();
  budget_.SetOverheadKB(GMemoryBudget::kDefaultOverheadKB);
}

// ---- Stored body ----

// The output block and, after it, the colour treatment mode.
template <typename Archive>
void GPcl5e::Members(Archive& archive) {
  MStored::RestoreScope<Archive> scope(this);
  OutputBlock block = Output();
  int32_t treatment = colourTreatmentMode_;
  if (!OutputBlockMembers(archive, ClassVersion(), block, &treatment)) return;
  if constexpr (Archive::kReading) {
    TakeOutput(block);
    colourTreatmentMode_ = treatment;
    // A restored generator starts its output afresh.
    output_.Restart();
    sentState_.patterns.palette.Renew();
    ReadCapabilities();
  }
}

QV_PERIPHERAL_MEMBERS_DEFINE(GPcl5e, GPdlGenerator)

GPdlGenerator::OutputBlock GPcl5e::Output() const {
  return {sentState_.patterns.id, output_.Status(), output_.Ok(), xResolution_, yResolution_, colourMode_};
}

void GPcl5e::TakeOutput(const OutputBlock& block) {
  sentState_.patterns.id = block.setting;
  output_.SetLatch(block.sinkStatus, block.sinkEnabled);
  xResolution_ = block.xResolution;
  yResolution_ = block.yResolution;
  colourMode_ = block.colour;
}

void GPcl5e::ReadCapabilities() {
  GConfiguration* configuration = GetConfiguration();
  MPersistentObject* group = configuration != nullptr ? configuration->FindById(kPrinterCapabilityGroup) : nullptr;
  auto* set = group != nullptr ? dynamic_cast<GCapabilities*>(group->FindById(kGeneratorCapabilities)) : nullptr;
  if (set != nullptr) {
    uint32_t flags = 0;
    for (uint32_t bit : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u}) {
      if (set->Has(bit)) flags |= 1u << bit;
    }
    capabilities_ = flags;
  }
  sentState_.takesRasterOperations = (capabilities_ & kCapRasterOperations) != 0;
}

// ---- Modes ----

void GPcl5e::EnterPclMode(uint32_t pending, bool reset) {
  if (reset) sentState_.gl2SetUp = 0;
  if (sentState_.inGl2 != 0) {
    output_.Emit("#1B%%0A");
    sentState_.inGl2 = 0;
    sentState_.forceX = sentState_.forceY = 1;
  }
  const uint32_t send = pending & sentState_.pendingPcl;
  if ((send & kPclRasterOperation) != 0 && (capabilities_ & kCapRasterOperations) != 0)
    output_.Emit("#1B*l%fA%A0O", sentState_.rasterOperation);
  if ((send & kPclSourceTransparency) != 0) output_.Emit("#1B*v%f1B-%A0N", 0, sentState_.sourceTransparency);
  if ((send & kPclPatternTransparency) != 0) output_.Emit("#1B*v%f1C-%A0O", 0, 0, sentState_.patternTransparency);
  sentState_.pendingPcl &= ~send;
}

void GPcl5e::EnterGl2Mode(uint32_t pending) {
  if ((pending & kGl2SourceTransparency) != 0) SetSourceTransparency(sentState_.sourceTransparency);
  if (sentState_.inGl2 == 0) {
    if (sentState_.gl2SetUp == 0) {
      sentState_.ForgetPath();
      SelectPalette(2);
    }
    output_.Emit("#1B%%B");
    sentState_.inGl2 = 1;
    if (sentState_.gl2SetUp == 0) {
      if (sentState_.scaling == 0) {
        output_.Emit("SC0,%f1016A/1 10000/+%F6,0,-%f1016B/1 10000/+%F6,2", xResolution_, yResolution_);
        sentState_.rotation = 0;
        output_.Emit("RO%fA%A0", 0);
        output_.Emit("IR0,100,0,100");
      }
      const int width = DitherWidth();
      const int x0 = PageMedia().GetImageableOrigin()->x;
      const int c = width - (((x0 - 4) % width) + width) % width;
      if ((capabilities_ & kCapPixelPlacement) != 0)
        output_.Emit("WUAC%fC%A0,%fD%A0SP1PP1PW0TD1IW", 0, 0, c, 4);
      else
        output_.Emit("WUAC%fC%A0,%fD%A0SP1PW0TD1IW", 0, 0, c, 4);
      // Each page starts with flat caps, mitred joins and the miter limit
      // 10, as a page of the other languages does: the line attributes of
      // the page before do not carry over, and a sharp corner is mitred
      // as far as theirs (the printer's own limit is 5).
      output_.Emit("LA1,1,2,1,3,10");
      sentState_.pen = 1;
      // "PW0" is no width the pens write: the next pen sends its own.
      sentState_.penWidth = -1;
      sentState_.fillType = 0;
      sentState_.fillGl2 = 0;
      sentState_.penPalette = 10;
      sentState_.gl2SetUp = 1;
    }
  }
  const uint32_t send = pending & sentState_.pendingGl2;
  if ((send & kGl2MergeControl) != 0 && (capabilities_ & kCapRasterOperations) != 0)
    output_.Emit("MC1,%fA%A0", sentState_.rasterOperation);
  if ((send & kGl2Transparency) != 0) output_.Emit("TR%fB%A0", 0, sentState_.patternTransparency);
  if ((send & kGl2InputWindow) != 0) SendClipWindow();
  sentState_.pendingGl2 &= ~send;
}

void GPcl5e::SendClipWindow() {
  if (sentState_.clip.kind == 1)
    SendInputWindow(GRect(sentState_.clip.left, sentState_.clip.top, sentState_.clip.right, sentState_.clip.bottom));
  else
    output_.Emit("IW");
  sentState_.clipKind = sentState_.clip.kind;
}

void GPcl5e::SendInputWindow(const GRect& window) {
  int16_t right = window.right;
  const GMedia& media = PageMedia();
  const int x0 = media.GetImageableOrigin()->x;
  const int e = media.GetImageableExtent()->x;
  if (edgeToEdge_ != 0 && e <= right && right <= x0 + e && x0 + e <= media.GetSize()->x - x0)
    right = static_cast<int16_t>(x0 + e);
  // The printer's window holds its corners and the dots that touch its
  // edges: one dot more on every side than the corners name. The clip
  // holds its left and top edges and stops before its right and bottom
  // ones, so the corners are its first dots plus one and its last dots
  // less one; otherwise figures and labels that the clip cuts would ink a
  // line of dots along each of its edges.
  const int32_t left = window.left + 1, top = window.top + 1;
  const int32_t last = std::max<int32_t>(left, right - 2), bottom = std::max<int32_t>(top, window.bottom - 2);
  output_.Emit("IW%fC%A0,%fD%A0,%fE%A0,%fF%A0", 0, 0, left, top, last, bottom);
}

void GPcl5e::SetMode(int gl2) {
  if (gl2 != 0 && sentState_.inGl2 == 0) EnterGl2Mode(0);
  if (gl2 == 0 && sentState_.inGl2 != 0) EnterPclMode(0, false);
}

void GPcl5e::SelectPalette(int id) {
  if ((colourMode_ != 0 && colourMode_ != 1) || id == sentState_.palette) return;
  const int wasGl2 = sentState_.inGl2;
  if (wasGl2 != 0) EnterPclMode(0, false);
  sentState_.palette = id;
  output_.Emit("#1B&p%fE%A0S", 0, 0, 0, 0, id);
  // The GL/2 pen widths are the palette's own: the next line sends its width.
  sentState_.penWidth = -1;
  if (wasGl2 != 0) EnterGl2Mode(0);
  if (id != 2) sentState_.pen = 10;
}

void GPcl5e::MoveCursor(int16_t x, int16_t y, bool forceX, bool forceY) {
  EnterPclMode(0, false);
  if (forceX || sentState_.forceX != 0) {
    sentState_.forceX = 0;
    sentState_.cursorX = static_cast<int16_t>(~x);
  }
  if (forceY || sentState_.forceY != 0) {
    sentState_.forceY = 0;
    sentState_.cursorY = static_cast<int16_t>(~y);
  }
  const bool changeX = x != sentState_.cursorX;
  const bool changeY = y != sentState_.cursorY;
  if (changeX && changeY)
    output_.Emit("#1B*p%fA%A0x%fB%A0Y", x, y);
  else if (changeX)
    output_.Emit("#1B*p%fA%A0X", x);
  else if (changeY)
    output_.Emit("#1B*p%fA%A0Y", 0, y);
  sentState_.cursorX = x;
  sentState_.cursorY = y;
}

void GPcl5e::SetOrientation(int code) {
  if (code == sentState_.orientation) return;
  output_.Emit("#1B&l%fA%A0O", code);
  sentState_.orientation = code;
}

const GMedia& GPcl5e::PageMedia() const {
  static const GMedia* const kDefault = new GMedia;  // 600 x 600 dpi
  auto* media = dynamic_cast<GMedia*>(pageMedia_.Pointee());
  return media != nullptr ? *media : *kDefault;
}

int GPcl5e::DitherWidth() const {
  auto* matrix = dynamic_cast<GDitherMatrix*>(ditherMatrix_.Pointee());
  return matrix != nullptr && matrix->GetWidth() > 0 ? matrix->GetWidth() : 8;
}

void GPcl5e::ChooseDitherMatrix(GState* job) {
  GCountedPtr found;
  GConfiguration* configuration = GetConfiguration();
  const GCountedPtrVector* matrices =
      configuration != nullptr ? Pcl5eMembers(configuration->FindById(kDitherMatrixList)) : nullptr;
  if (matrices != nullptr) {
    GValueAttribute* kind = Pcl5eValue(job, kQualitySetting910);
    GValueAttribute* depth = Pcl5eValue(job, kBitsPerPixel);
    GValueAttribute* id = Pcl5eValue(job, kQualitySetting911);
    GValueAttribute* alternative = Pcl5eValue(job, kDeviceDitherAvailable);
    GValueAttribute* sparetone = Pcl5eValue(job, kSparetone);
    const int deviceOnly = alternative != nullptr && sparetone != nullptr && alternative->GetValue() == 1 &&
                           sparetone->GetValue() == 1;
    found = FindDitherMatrix(xResolution_, yResolution_, depth != nullptr ? depth->GetValue() : 0,
                             kind != nullptr ? kind->GetValue() : 0, id != nullptr ? id->GetValue() : 0,
                             *matrices, -1, deviceOnly);
  }
  auto* chosen = dynamic_cast<GDitherMatrix*>(found.Pointee());
  // A job's own copy: the inversion below must not change the configuration.
  auto* matrix = chosen != nullptr ? new GDitherMatrix(*chosen)
                                   : new GDitherMatrix(8, 8, kPcl5eBayer8, static_cast<int16_t>(xResolution_), nullptr);
  if (chosen == nullptr) {
    // Spread the 64 levels over 0 to 255.
    for (uint8_t row = 0; row < 8; ++row)
      for (uint8_t column = 0; column < 8; ++column)
        matrix->SetThreshold(row, column, static_cast<uint8_t>(kPcl5eBayer8[row * 8 + column] * 4 + 2));
  }
  GValueAttribute* asGray = Pcl5eValue(job, kPrintColorAsGray);
  if (asGray != nullptr && asGray->GetValue() == 3) {
    for (uint8_t row = 0; row < matrix->GetHeight(); ++row)
      for (uint8_t column = 0; column < matrix->GetWidth(); ++column)
        matrix->SetThreshold(row, column, static_cast<uint8_t>(-matrix->GetThreshold(row, column)));
  }
  ditherMatrix_ = GCountedPtr(matrix);
}

// ---- Job ----

void GPcl5e::WriteJobStrings(GState* job) {
  const GCountedPtrVector* strings = Pcl5eMembers(job->FindById(kExtensionPdlData));
  if (strings == nullptr) return;
  output_.Flush();
  GOutputChannel* channel = GetOutputChannel();
  for (size_t i = 0; channel != nullptr && i < strings->Count(); ++i) {
    if (auto* text = dynamic_cast<GStringAttribute*>(strings->Data()[i].Pointee())) {
      const RWCString& bytes = text->GetString();
      // Each string is written with a 16-bit length.
      const uint32_t length = bytes.Length() > 0xFFFF ? 0xFFFF : static_cast<uint32_t>(bytes.Length());
      output_.Deliver(reinterpret_cast<const uint8_t*>(bytes.Data()), length);
    }
  }
}

int16_t GPcl5e::DocumentStart(GDocumentStart* command) {
  const int16_t status = GPdlGenerator::DocumentStart(command);
  if (status != 0) return status;
  GState* job = GetStateSection(kJobSettings);
  xResolution_ = yResolution_ = 600;
  MPersistentObject* resolution = job->FindById(kResolution);
  GValueAttribute* x = Pcl5eValue(resolution, kXResolution);
  GValueAttribute* y = Pcl5eValue(resolution, kYResolution);
  if (x != nullptr && y != nullptr && x->GetValue() > 0 && y->GetValue() > 0) {
    xResolution_ = static_cast<uint16_t>(x->GetValue());
    yResolution_ = static_cast<uint16_t>(y->GetValue());
  }
  GValueAttribute* value = Pcl5eValue(job, kPatternScalingChoice);
  patternScaling_ = value != nullptr && value->GetValue() == 1;
  value = Pcl5eValue(job, kBitsPerPixel);
  twoBits_ = value != nullptr && value->GetValue() == 2;
  // What the document's settings leave out is the generator's own, not
  // what the document before chose.
  imageMode_ = 1;
  colourMode_ = startColourMode_;
  if ((value = Pcl5eValue(job, kXLRenderMode)) != nullptr) imageMode_ = value->GetValue();
  value = Pcl5eValue(job, kDuplex);
  sent_.duplex = static_cast<int16_t>(value != nullptr ? value->GetValue() : 0);
  ChooseDitherMatrix(job);
  value = Pcl5eValue(job, kEdgeToEdge);
  edgeToEdge_ = value != nullptr && value->GetValue() == 1;

  if ((capabilities_ & kCapPixelPlacement) != 0)
    output_.Emit("#1BE#1B*l1R#1B&u%fA%A0D#1B*t%fA%A0R", yResolution_);
  else
    output_.Emit("#1BE#1B&u%fA%A0D#1B*t%fA%A0R", yResolution_);
  if ((value = Pcl5eValue(job, kPrintQuality)) != nullptr) output_.Emit("#1B*o%fA%A0M", value->GetValue());
  if ((value = Pcl5eValue(job, kPclPrintQuality)) != nullptr) output_.Emit("#1B&b%fA%A0F", value->GetValue());
  budget_.SetOverheadKB(GMemoryBudget::kDefaultOverheadKB);
  if ((value = Pcl5eValue(job, kDownloadOverheadKB)) != nullptr)
    budget_.SetOverheadKB(static_cast<uint16_t>(value->GetValue() > 0 ? value->GetValue() : 0));

  // The reset starts the printer from its defaults.
  ForgetSent(GSentMemory::Point::kDocumentStart);
  sent_.sides = 0;
  ColourSetup();
  EnterDocument();
  WriteJobStrings(job);
  return output_.TakeStatus();
}

int16_t GPcl5e::DocumentEnd(GDocumentEnd* command) {
  GState* job = GetStateSection(kJobSettings);
  WriteJobStrings(job);
  static_cast<void>(command);
  EnterIdle();
  output_.Flush();
  inDocument_ = 0;
  // The printer forgets the job's soft fonts; so do the records.
  DropDownloadState();
  sentState_.ForgetFont();
  const int16_t status = output_.TakeStatus();
  if (OwnsOutputChannel() != 0 && GetOutputChannel() != nullptr) {
    const int16_t closed = GetOutputChannel()->Close();
    if (closed != 0) return closed;
  }
  return status;
}

int16_t GPcl5e::DocumentBreak(GCommand*) {
  static const uint8_t kZeros[200] = {};
  output_.EmitRaw(kZeros, sizeof kZeros);
  output_.Flush();
  const int16_t status = output_.TakeStatus();
  if (status != 0) return status;
  return GetOutputChannel() != nullptr ? GetOutputChannel()->EndDocument() : 0;
}

int16_t GPcl5e::JobAbort(GJobAbort* command) {
  EnterIdle();
  if (inDocument_ != 0) {
    output_.Flush();
    inDocument_ = 0;
    fontCounter_ = 0;
    useStampCounter_ = 0;
  }
  DropDownloadState();
  ForgetSent(GSentMemory::Point::kJobAbort);
  // The channel's own abort is its owner's to report: the generator
  // answers what its writes met.
  static_cast<void>(GPdlGenerator::JobAbort(command));
  return output_.TakeStatus();
}

int16_t GPcl5e::PassThrough(GPassThroughCommand* command) {
  if (command == nullptr || command->GetTargetClassId() != GPcl5eClassId) return 0;
  output_.Flush();
  if (command->GetLength() > 0 && command->GetData() != nullptr)
    output_.Deliver(command->GetData(), command->GetLength());
  // The data may have changed whatever the printer was sent.
  ForgetSent(GSentMemory::Point::kPassThrough);
  return output_.TakeStatus();
}

// ---- Page ----

int16_t GPcl5e::PageStart(GPageStart* command) {
  int16_t status = GPdlGenerator::PageStart(command);
  if (status != 0) return status;
  // The job is one document of the channel, whatever its pages: a spooler
  // channel makes each document a print job. A channel that is open but
  // outside a document (one a document break ended) begins one.
  if (GOutputChannel* channel = GetOutputChannel()) {
    if ((status = channel->BeginDocument()) != 0) return status;
  }
  EnterPclMode(0, true);
  GState* page = GetStateSection(kPageState);
  GConfiguration* configuration = GetConfiguration();
  GPageSetUp setUp(page, configuration, GetDriverInstance(), sent_);
  setUp.Copies(&copies_);
  ResetPageGraphics();

  // Orientation, always written on every page.
  int m = setUp.QuarterTurns();
  sentState_.orientation = ~m;
  SetOrientation(m);

  const int16_t duplex = setUp.DuplexChange((capabilities_ & kCapNoDuplex) == 0);
  if (duplex >= 0) output_.Emit("#1B&l%fA%A0S", duplex == 1 ? 2 : duplex == 2 ? 1 : 0);
  // A tray the printer's map lacks is the printer's automatic choice.
  if (const GPageSetUp::Tray tray = setUp.TrayChange(7); tray.send) output_.Emit("#1B&l%fA%A0H", tray.code);

  // Every page has a medium: the page state's, else the default one.
  GMedia* media = setUp.Medium();
  pageMedia_ = GCountedPtr(media != nullptr ? static_cast<MPersistentObject*>(new GMedia(*media))
                                            : static_cast<MPersistentObject*>(new GMedia(PageMedia())));
  MAssociationList* papers = setUp.PaperList();
  bool custom = true;
  const int16_t paper = GPageSetUp::PaperKey(PageMedia().GetPaperId());
  GSelectionString* entry = nullptr;
  if (papers != nullptr) {
    entry = dynamic_cast<GSelectionString*>(setUp.PaperEntry(paper));
    custom = entry == nullptr || entry->GetValue() >= GPageSetUp::kCustomPaperFirst;
    if ((capabilities_ & kCapCustomCode101) != 0 && custom && m == 3) {
      m = 1;
      SetOrientation(m);
    }
    // The page's frame is the sheet turned to the page.
    const int degrees = m * 90;
    if (PageMedia().GetOrientation() != degrees)
      pageMedia_ = GCountedPtr(GPageSetUp::Oriented(PageMedia(), degrees, JobContext()).release());

    // Media type.
    const RWCString typeName = PageMedia().GetMediaTypeName();
    if (typeName.Length() == 0) ColourSetup();
    if (setUp.MediaTypeChange(typeName)) {
      ColourSetup();
      if (auto* types = dynamic_cast<MAssociationList*>(configuration->FindById(kMediaTypeCodes))) {
        for (size_t i = 0; i < types->Children().Count(); ++i) {
          auto* association = dynamic_cast<MPersistentAssociation*>(types->Children().Data()[i].Pointee());
          MPersistentObject* key = association != nullptr ? association->GetKey() : nullptr;
          auto* name = dynamic_cast<GStringAttribute*>(key);
          auto* selection = dynamic_cast<GSelectionString*>(key);
          auto* code = association != nullptr ? dynamic_cast<GValueAttribute*>(association->GetValue()) : nullptr;
          const bool same = (name != nullptr && name->GetString() == typeName) ||
                            (selection != nullptr && selection->GetText() == typeName);
          if (same && code != nullptr) {
            output_.Emit("#1B&l%fA%A0M", code->GetValue());
            break;
          }
        }
      } else {
        // The name goes out as it is: "#" and "%" in it are its own bytes.
        const size_t length = typeName.Length() > 0xFFFE ? 0xFFFE : typeName.Length();
        output_.Emit("#1B&n%fA%A0Wd", static_cast<int32_t>(length + 1));
        output_.EmitRaw(typeName.Data(), static_cast<int32_t>(length));
      }
    }
  }
  setUp.CountSide();
  // Where the dither matrix starts on the sheet: the imageable origin of
  // the paper upright, from which an upright page lays it.
  ditherAnchor_ = *GPageSetUp::Oriented(PageMedia(), 0, JobContext())->GetImageableOrigin();
  output_.Emit("#1B&a0P");
  sentState_.printDirection = 0;

  const uint16_t xr = PageMedia().GetXResolution() != 0 ? PageMedia().GetXResolution() : xResolution_;
  const uint16_t yr = PageMedia().GetYResolution() != 0 ? PageMedia().GetYResolution() : yResolution_;
  const GShortPoint size = *PageMedia().GetSize();
  const GShortPoint extent = *PageMedia().GetImageableExtent();
  const GShortPoint origin = *PageMedia().GetImageableOrigin();
  const bool code101 = (capabilities_ & kCapCustomCode101) != 0;
  const bool decipoints = (capabilities_ & kCapCustomDecipoints) != 0;
  int registered = 0;  // the left offset registration in force (decipoints)
  if (papers != nullptr) {
    if (paper == sentState_.paper && paper != GPageSetUp::kCustomPaperFirst) {
      if (code101 && custom) output_.Emit("#1B&l101A");
    } else {
      sentState_.paper = paper;
      if (custom && !code101 && decipoints) {
        const bool turned = m == 1 || m == 3;
        output_.Emit("#1B&f%fA720*C+1-C/%A0i%fB720*D+1-D/%A0J", turned ? size.y : size.x, turned ? size.x : size.y, xr,
             yr);
      }
      if (entry != nullptr)
        output_.Emit(entry->GetText().Data());
      else
        output_.Emit("#1B&l101A");
      // A new paper size starts a new sheet.
      setUp.StartSheet();
    }
    if (custom && !code101 && decipoints) {
      const int expected = (m == 1 || m == 3) ? xr / 5 : xr / 4;
      GShortPoint opposite;
      PageMedia().GetOppositeMargins(&opposite);
      if (!(origin.x == expected && opposite.x == expected)) {
        uint8_t frame[16] = {0x1B, '&', 'a', '1', '0', 'W'};
        const int left = origin.x * 720 / xr;
        const int width = extent.x * 720 / xr;
        const int height = size.y * 720 / yr;
        frame[6] = static_cast<uint8_t>(left >> 8);
        frame[7] = static_cast<uint8_t>(left);
        frame[10] = static_cast<uint8_t>(m);
        frame[12] = static_cast<uint8_t>(width >> 8);
        frame[13] = static_cast<uint8_t>(width);
        frame[14] = static_cast<uint8_t>(height >> 8);
        frame[15] = static_cast<uint8_t>(height);
        output_.EmitRaw(frame, sizeof frame);
      }
    }
    if (custom && !code101 && !decipoints)
      registered = WriteCustomSizeRegistration(PageMedia(), m * 90, (setUp.Sides() & 1) != 0, setUp.ManualDuplex());
    if (!custom && !code101 && !decipoints) output_.Emit("#1B&l0u0Z");
  }

  output_.Emit("#1B&l0E");
  const int w = DitherWidth();
  MoveCursor(static_cast<int16_t>(w - (((origin.x - 1) % w) + w) % w), 14, true, true);
  output_.Emit("#1B*pR");
  if (edgeToEdge_ != 0) {
    // Edge to edge, a printer that the job's PJL told so lays a portrait
    // logical page from the sheet's edge and takes no left offset from the
    // logical-page command, while one that was not told takes it. So the
    // portrait page is defined from the edge and moved onto the imageable
    // origin by the left offset registration, which both take (upside down
    // the page's left is the sheet's right): drawing coordinates start at
    // the imageable origin either way. A landscape page keeps its offset.
    const bool portrait = m == 0 || m == 2;
    output_.Emit("#1B&a10W%fF720*D/%I2%fG%I2%fA%I1#00%fB720*D/%I2%fC720*E/%I2#1B&l0E#1B&a0L", m, extent.x, extent.y, xr,
         yr, portrait ? 0 : origin.x, 0);
    if (portrait) output_.Emit("#1B&l%fA%A0U", registered + (m == 0 ? 1 : -1) * origin.x * 720 / xr);
  }
  if (code101 && custom) {
    output_.Emit("#1B*c%fA720*C+1-C/%A0x%fB720*D+1-D/%A0Y", size.x - xr / 2, size.y - yr / 2, xr, yr);
    if (m == 1) output_.Emit("#1B*c0T#1B&l1C#1B&l17E");
  } else {
    output_.Emit("#1B*c%fA720*C+1-C/%A0x%fB720*D+1-D/%A0Y", extent.x, extent.y, xr, yr);
  }
  MoveCursor(0, origin.y, true, true);
  output_.Emit("#1B*c0T");
  const bool landscape = m == 1 || m == 3;
  if ((landscape && (capabilities_ & ((1u << 5) | (1u << 6))) != 0) ||
      (!landscape && (capabilities_ & ((1u << 5) | (1u << 7))) != 0)) {
    GShortPoint opposite;
    PageMedia().GetOppositeMargins(&opposite);
    output_.Emit("#1B&l-%fA%A0Z", landscape ? opposite.x * 720 / xr : origin.y * 720 / yr);
  }
  EnterPage();
  return output_.TakeStatus();
}

int GPcl5e::WriteCustomSizeRegistration(const GMedia& media, int degrees, bool front, bool manual) {
  const int xr = media.GetXResolution() != 0 ? media.GetXResolution() : xResolution_;
  const int yr = media.GetYResolution() != 0 ? media.GetYResolution() : yResolution_;
  const int W = media.GetSize()->x, H = media.GetSize()->y;
  const int EW = media.GetImageableExtent()->x, EH = media.GetImageableExtent()->y;
  const int Pw = W * 720 / xr, Ph = H * 720 / yr, Pw6 = (W + xr / 6) * 720 / xr;
  const int Ew = EW * 720 / xr, Eh = EH * 720 / yr;
  int Rw = Pw, Rh = Ph;
  GConfiguration* configuration = GetConfiguration();
  if (const GCountedPtrVector* pool =
          configuration != nullptr ? Pcl5eMembers(configuration->FindById(kPrinterMediaPool)) : nullptr) {
    for (size_t i = 0; i < pool->Count(); ++i) {
      auto* sheet = dynamic_cast<GMedia*>(pool->Data()[i].Pointee());
      if (sheet != nullptr && sheet->GetPaperId() == kReferenceSheetId && sheet->GetOrientation() == media.GetOrientation() &&
          sheet->GetXResolution() == media.GetXResolution() && sheet->GetYResolution() == media.GetYResolution()) {
        Rw = sheet->GetSize()->x * 720 / xr;
        Rh = sheet->GetSize()->y * 720 / yr;
        break;
      }
    }
  }
  int o = degrees;
  if ((capabilities_ & kCapSwapRotatedSizes) != 0) o = o == 90 ? 270 : o == 270 ? 90 : o;
  const bool q = (capabilities_ & kCapAlignToEdge) != 0;
  const bool t = manual && sent_.duplex != 0;
  auto half = [](int v) { return static_cast<int16_t>(v) / 2; };
  int A = 0, B = 0, C = 0, D = 0;
  switch (o) {
    case 90:
      A = Ph; B = Ew;
      if (front) { C = q ? Ph - Rh : half(Ph - Rh); D = 0; }
      else { C = q ? 0 : t ? half(Ph - Rh) : half(Rh - Ph); D = t ? 0 : Rw - Pw; }
      break;
    case 180:
      A = Pw; B = Eh;
      if (front) { C = q ? Rw - Pw6 : half(Pw6 - Rw); D = Ph - Rh; }
      else { C = q ? 0 : t ? half(Pw6 - Rw) : half(Rw - Pw6); D = t ? Ph - Rh : 0; }
      break;
    case 270:
      A = Ph; B = Ew;
      if (front) { C = q ? 0 : half(Rh - Ph); D = Pw - Rw; }
      else { C = q ? Ph - Rh : t ? half(Rh - Ph) : half(Ph - Rh); D = t ? Pw - Rw : 0; }
      break;
    default:
      A = Pw; B = Eh;
      if (front) { C = q ? 0 : half(Rw - Pw6); D = 0; }
      else { C = q ? Pw6 - Rw : t ? half(Rw - Pw6) : half(Pw6 - Rw); D = t ? 0 : Rh - Ph; }
      break;
  }
  output_.Emit("#1B&f%fB%A0f%fA%A0G#1B&l%fC%A0u%fD%A0Z", A, B, C, D);
  return C;
}

int16_t GPcl5e::PageEnd(GPageEnd*) {
  EnterPclMode(0, false);
  EnterDocument();
  GValueAttribute* value = Pcl5eValue(GetStateSection(kPageState), kPageCopies);
  copies_ = value != nullptr ? value->GetValue() : 1;
  output_.Emit("#1B&l%fA%A0X#0C", copies_);
  output_.Flush();
  pageMedia_ = GCountedPtr();
  return output_.TakeStatus();
}

uint8_t GPcl5e::GrayOf(const uint8_t rgb[3]) const {
  return GrayByte(GJobContext::GrayFunctionOf(JobContext()), rgb[0], rgb[1], rgb[2]);
}

void GPcl5e::ColourSetup() {
  // The print side says how colour is treated (the printer configuration's
  // colour device value); without one the stored mode stands.
  if (GDriverInstance* instance = GetDriverInstance()) colourTreatmentMode_ = instance->GetColorCapability();
  GState* job = GetStateSection(kJobSettings);
  GValueAttribute* asGray = Pcl5eValue(job, kPrintColorAsGray);
  if (asGray != nullptr) {
    switch (asGray->GetValue()) {
      case 0: colourMode_ = 1; break;
      case 1:
        if (colourTreatmentMode_ == 1) {
          colourMode_ = 0;
          output_.Emit("#1B&b1M");
        } else {
          colourMode_ = colourTreatmentMode_ == 0 ? 0 : 2;
        }
        break;
      case 3: colourMode_ = 2; break;
      default: break;
    }
  }
  if (colourMode_ != 0 && colourMode_ != 1) return;

  // The colour-treatment attribute: the first of the three forms the job
  // holds, or the side's settings in its place.
  MPersistentObject* attribute = nullptr;
  int variant = 0;
  GValueAttribute* treatment = Pcl5eValue(job, kQVTintwright);
  if (treatment != nullptr && job != nullptr) {
    const RWClassID forms[3] = {GTintwrightAttributeClassId, GTintwrightEnhancedAttributeClassId,
                                GTintwrightEnhancedAttributeVer2ClassId};
    for (variant = 0; variant < 3; ++variant) {
      attribute = job->FindByClass(forms[variant]);
      if (attribute != nullptr) break;
    }
    if (attribute == nullptr) variant = 0;
    const int v = treatment->GetValue();
    if ((sent_.sides <= 0 && v == 10) || (sent_.sides > 0 && v == 9)) attribute = job->FindById(kTintwrightSideSettings);
  }
  // The settings' codes of an object type (0 text, 1 vector graphics, 2
  // raster images, 3 all objects) in the attribute's form; -1 when the
  // attribute is of another form or has no such code.
  auto code = [&](int type, int which) -> int16_t {
    unsigned char out = 0;
    int found = 0;
    if (variant == 0) {
      const auto* form = dynamic_cast<const GTintwrightAttribute*>(attribute);
      // The enhanced forms derive from the plain one: only the plain one
      // answers in variant 0.
      if (form != nullptr && form->ClassId() == GTintwrightAttributeClassId) found = form->GetSetting(type, which, &out);
    } else if (variant == 1) {
      if (const auto* form = dynamic_cast<const GTintwrightEnhancedAttribute*>(attribute))
        found = form->GetEnhancedSetting(type, which, &out);
    } else if (const auto* form = dynamic_cast<const GTintwrightEnhancedAttributeVer2*>(attribute)) {
      found = form->GetCode(type, which, &out);
    }
    return found != 0 ? static_cast<int16_t>(out) : static_cast<int16_t>(-1);
  };
  const GCountedPtr configuration(GetConfiguration());
  auto mapped = [&](int32_t list, int type, int which) -> int32_t {
    const int16_t value = code(type, which);
    return value < 0 ? 0 : MapFeatureValue(&list, configuration, value);
  };
  int32_t first[3] = {};
  int32_t second[3] = {};
  int32_t colour[4] = {};  // variant 2: per type; variant 1: [3], all objects
  int32_t all = 0;
  if (attribute != nullptr) {
    for (int type = 0; type < 3; ++type) {
      first[type] = mapped(variant == 0 ? kColorMapCodes : kNeutralGraysCodes, type, 0);
      second[type] = mapped(kHalftoneCodes, type, 1);
      if (variant == 2) colour[type] = mapped(kSRGBCodes, type, 3);
    }
    if (variant != 0) all = mapped(kEdgeControlCodes, 3, 2);
    if (variant == 1) colour[3] = mapped(kSRGBCodes, 3, 3);
    sentState_.solidPrint = first[0] == first[1] && second[0] == second[1] ? 1 : 0;
  } else {
    // Without a colour-treatment attribute every object prints alike.
    sentState_.solidPrint = 1;
  }

  static const char* const kDirect = "#1B&p%fA%A0i6c%fA%A0S#1B*v6W%fB%I1#03#08#08#08#08";
  static const char* const kIndexed[3] = {"#1B&p%fA%A0i6c%fA%A0S#1B*v6W%fB%I1#01#01#08#08#08",
                                          "#1B&p%fA%A0i6c%fA%A0S#1B*v6W%fB%I1#01#04#08#08#08",
                                          "#1B&p%fA%A0i6c%fA%A0S#1B*v6W%fB%I1#01#08#08#08#08"};
  static const char* const kRendering = "#1B*o3W#06#04%fC%I1#1B*t%fD%A0J";
  EnterPclMode(0, false);
  for (int id = 1; id <= 9; ++id) {
    output_.Emit(id <= 3 ? kDirect : kIndexed[(id - 4) % 3], id, 2);
    if (attribute == nullptr || variant != 0) continue;
    // Palettes 1 to 3 render text, vector graphics and raster images;
    // 4 to 6 raster images; 7 to 9 vector graphics.
    const int type = id <= 3 ? id - 1 : id <= 6 ? 2 : 1;
    output_.Emit(kRendering, 0, 0, first[type], second[type]);
  }
  if (attribute != nullptr && variant != 0) {
    static const char* const kAdjustment = "#1B*o4W#09%fC%I1%fD%I1%fE%I1";
    for (int type = 0; type < 3; ++type) {
      output_.Emit(kAdjustment, 0, 0, 4, type, first[type]);
      if (variant == 2) output_.Emit(kAdjustment, 0, 0, 1, type, colour[type]);
      output_.Emit(kAdjustment, 0, 0, 0, type, second[type]);
    }
    output_.Emit(kAdjustment, 0, 0, 2, 3, all != 0 ? 1 : 0);
    output_.Emit(kAdjustment, 0, 0, 3, 3, all);
    if (variant == 1) output_.Emit(kAdjustment, 0, 0, 1, 3, colour[3]);
  }
  sentState_.palette = 10;
  SelectPalette(1);
  sentState_.ForgetImagePalettes();
}

RWCollectable* GPcl5eCreate() { return new GPcl5e; }
