// GPdlGenerator: the common base of the page-description generators (PCL
// XL, PCL 5e with GL/2, PostScript). It is a peripheral composite that the
// printer holds as its child with feature id 101; it keeps what every
// generator needs across a job: the in-document and second job flags, the
// font counters, the depth of nested paths being drawn, the clip-path flag
// and the progress flag; the job's output channel, taken from the
// document-start command or opened by the generator; the device-font list
// of its configuration, the printer-memory budget of downloaded fonts and
// the memory of what was sent to the printer (GSentMemory).
// It adds the generator section of the peripheral interface: memory
// reservations, the paint receivers, the font and text queries. It is
// abstract and never made by the class factory; it answers the composite's
// class id, each generator its own.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/GRect.h"
#include "graphics/GShortPoint.h"
#include "graphics/GTransformAttribute.h"
#include "model/GCountedPtr.h"
#include "model/GFeatureIds.h"
#include "model/GGeneratorClassIds.h"
#include "model/GShortPoint.h"
#include "pdl/GDocumentSettings.h"
#include "pdl/GDownloadOwner.h"
#include "pdl/GJobSetUp.h"
#include "pdl/GMemoryBudget.h"
#include "pdl/GPdlGeneratorServices.h"
#include "pdl/GSentMemory.h"
#include "printpath/GPeripheralComposite.h"
#include "rw/RWCString.h"
#include "rw/RWMembers.h"

class GColorPaint;
class GDeviceFontDescription;
class GDeviceFontListComposite;
class GDownloadCache;
class GDriverInstance;
class GFontFace;
class GJobContext;
struct GFontMetrics;
class GGlyphCodeAllocator;
class GPaint;

constexpr RWClassID GPdlGeneratorClassId = GGeneratorClassIds::kGenerator;

// Feature ids the base reads in the generator's configuration.
constexpr int32_t GDriverWorkSpaceSettingId = GFeatureIds::kDriverWorkSpaceSetting;  // hundredths of a megabyte
constexpr int32_t GDeviceFontListId = GFeatureIds::kDeviceFontLists;

class GPdlGenerator : public GPeripheralComposite, public GDownloadOwner {
 public:
  // Flags 0, counters 0, path depth 0, progress flag 1, no driver instance,
  // a default memory budget; the generators bind the device-font list.
  GPdlGenerator();
  explicit GPdlGenerator(const int32_t* id);
  GPdlGenerator(const RWCString& name, GState* defaultState, GConfiguration* configuration, const int32_t* id,
                int32_t addOnListId, int32_t addOnKind, int32_t addOnMode);
  // Takes the in-document flag, the second job flag, the path depth, the
  // clip-path flag and the progress flag; the font counters start at 0, the
  // memory budget is a fresh one and there is no driver instance.
  GPdlGenerator(const GPdlGenerator& other);
  // As the copy, but the memory budget keeps its values.
  GPdlGenerator& operator=(const GPdlGenerator& other);
  ~GPdlGenerator() override;

  static RWClassID StaticClassId() { return GPdlGeneratorClassId; }
  static uint32_t ClassVersion() { return 1; }

  GPdlGenerator* CreateSameKind() const override = 0;
  GPdlGenerator* Clone() const override = 0;
  // Each generator hands itself to the target's operation for its class.
  int16_t ApplyTo(GPeripheral* target) override = 0;
  int DerivesFrom(RWClassID classId) const override;
  // A generator is the last stage of the chain and writes the commands
  // itself: it takes the peripheral's Send (settings merged and applied,
  // then its own Filter), not the composite's, which only hands commands on
  // to children.
  GCountedPtr Send(GCommand* command) override;
  // The composite's match, and equal in-document flag, second job flag,
  // path depth, clip-path flag and progress flag.
  int Matches(const MPersistentObject* other) const override;

  // Stored body after the composite's: version 1, in-document flag (32-bit),
  // second job flag (32-bit), path depth (16-bit), clip-path flag (32-bit).
  RW_STORED_MEMBERS();

  int IsInsidePath() const { return pathDepth_ > 0; }
  int32_t GetClipPathFlag() const { return clipPath_; }
  void SetClipPathFlag(int32_t value) { clipPath_ = value; }
  int32_t GetInDocumentFlag() const { return inDocument_; }
  int32_t GetSecondJobFlag() const { return secondJob_; }
  int16_t GetPathDepth() const { return pathDepth_; }
  int32_t GetProgressFlag() const { return progress_; }
  int32_t GetFontCounter() const { return fontCounter_; }
  int32_t GetUseStampCounter() const { return useStampCounter_; }
  GDriverInstance* GetDriverInstance() const { return driverInstance_; }
  // The current document's job context (borrowed), null when it came with none.
  GJobContext* GetJobContext() const { return jobContext_; }
  // The job's options as the document start read them, for every language.
  const GJobSetUp& GetJobSetUp() const { return jobSetUp_; }
  GMemoryBudget& GetMemoryBudget() { return budget_; }
  const GMemoryBudget& GetMemoryBudget() const { return budget_; }
  // The configuration's device-font lists (feature 414), or an empty
  // composite when it has none; set by BindDeviceFontList.
  GDeviceFontListComposite* GetDeviceFontList() const;
  // Every generator calls this after construction, copying, assignment and
  // restoring.
  void BindDeviceFontList();

  // ---- Downloaded-font cache and glyph-code allocator ----
  // Each generator makes its own variants; a copy has none, assignment and
  // restoring a body drop them (the generator makes new ones).
  GDownloadCache* GetDownloadCache() const { return downloadCache_.get(); }
  // Takes the cache over; the one held before is destroyed.
  void SetDownloadCache(GDownloadCache* cache);
  GGlyphCodeAllocator* GetGlyphCodeAllocator() const { return glyphCodes_.get(); }
  void SetGlyphCodeAllocator(GGlyphCodeAllocator* allocator);
  // Destroys both and leaves none.
  void DropDownloadState();
  // The next use stamp of the downloaded fonts: the counter, then one more.
  uint32_t NextUseStamp() { return static_cast<uint32_t>(useStampCounter_++); }

  // ---- Job operations ----
  // Run by every generator first in its own document start: in a document,
  // the progress flag cleared when the platform suppresses progress, the
  // command's driver instance, the channel taken from the command or opened
  // and owned (601 without one, Open's status when it fails), and the memory
  // budget re-armed: its limit from DriverWorkSpaceSetting (x 10485 bytes)
  // when the configuration has it, else only its usage cleared.
  int16_t DocumentStart(GDocumentStart* command) override;
  // Nothing; 0.
  int16_t PageStart(GPageStart* command) override;
  int16_t SetString(GStringAttribute* text) override;

  // ---- Generator section of the peripheral interface ----
  // The downloaded fonts' side (GDownloadOwner): give bytes back to / take
  // bytes from the memory budget; each returns the bytes still available.
  // Each generator removes its fonts itself.
  uint32_t ReleaseDeviceMemory(uint32_t bytes) override;
  uint32_t ReserveDeviceMemory(uint32_t bytes) override;
  [[nodiscard]] int16_t RemoveDownloadedFont(const RWCString& fontName) override = 0;
  // Pattern or colour paints as the pen's or the brush's paint.
  [[nodiscard]] virtual int16_t SetPenPattern(GPaint* pattern) = 0;
  int16_t SetPenColor(GColorPaint* color) override = 0;
  [[nodiscard]] virtual int16_t SetBrushPattern(GPaint* pattern) = 0;
  int16_t SetBrushColor(GColorPaint* color) override = 0;
  // How the generator handles a face's text; 1 here.
  virtual int32_t QueryFontHandling(GFontFace* face);
  // How the generator handles a text of the metrics: out text (a printer
  // font's selection text, or null) set to null here; 1 here.
  virtual int32_t QueryTextHandling(const GFontMetrics* metrics, int32_t kind, int32_t selector,
                                    const char** outText, int32_t italic, int32_t weight,
                                    GDeviceFontDescription** outDescription);
  // Entry (n - 1) modulo 16 of the generator's style-code table.
  virtual int16_t LookupStyleCode(int16_t n);
  // Non-zero when the printer language accepts the text as a font
  // selection command; 0 here.
  int32_t CheckEscapeText(const RWCString& text) override;

 protected:
  // Whether the curve from `from` through the control points a and b to
  // `to` is a straight line: both control points lie on the segment
  // between its ends (a polyline drawn as curves puts them on the ends).
  static bool IsStraightCurve(GShortPoint from, GShortPoint a, GShortPoint b, GShortPoint to);
  // The curves from `from` (three points each) in runs of straight curves
  // and runs of true ones: run(straight, first, end) for each in order.
  // The generators write a straight curve as a line, so that the corners
  // between lines get the join the pen asks for (an interpreter joins the
  // pieces of two curves with a join of its own).
  template <typename Run>
  static void ForEachCurveRun(GShortPoint from, const GShortPoint* points, uint32_t curves, Run run) {
    const auto straightAt = [&](uint32_t k, GShortPoint start) {
      return IsStraightCurve(start, points[k * 3], points[k * 3 + 1], points[k * 3 + 2]);
    };
    for (uint32_t i = 0; i < curves;) {
      const bool straight = straightAt(i, from);
      uint32_t end = i + 1;
      from = points[i * 3 + 2];
      while (end < curves && straightAt(end, from) == straight) from = points[end++ * 3 + 2];
      run(straight, i, end);
      i = end;
    }
  }

  // The services a language's parts call (GPdlGeneratorServices.h),
  // granted once for every language: Interface is the language's job-floor
  // interface (GPdlJobServices over its drawing one), which the language's
  // class derived from this one hands to the job and the page, and as its
  // drawing interface to the drawing state and the drawers; Hosts are the
  // language's other interfaces of the base that name some of the same
  // services (its output's), which these forwards serve too. The language's
  // class grants what only it adds.
  template <class Interface, class... Hosts>
  class ServicesOf : public Interface, public Hosts... {
   public:
    explicit ServicesOf(GPdlGenerator& generator) : generator_(generator) {}
    // The drawing floor.
    int16_t& PathDepth() override { return generator_.pathDepth_; }
    int16_t SidesPrinted() const override { return generator_.sent_.Sides(); }
    void NotePageTransform(const GTransformAttribute& transform) override { generator_.NotePageTransform(transform); }
    GRect ImageableInDrawing(const GShortPoint& origin, const GShortPoint& extent) const override {
      return generator_.ImageableInDrawing(origin, extent);
    }
    void ForEachCurveRun(GShortPoint from, const GShortPoint* points, uint32_t curves,
                         const std::function<void(bool, uint32_t, uint32_t)>& run) const override {
      GPdlGenerator::ForEachCurveRun(from, points, curves, run);
    }
    int32_t NextFontNumber() override { return generator_.fontCounter_++; }
    GConfiguration* Configuration() const override { return generator_.GetConfiguration(); }
    GJobContext* JobContext() const override { return generator_.GetJobContext(); }
    GDriverInstance* DriverInstance() const override { return generator_.GetDriverInstance(); }
    GState* StateSection(int32_t sectionId) override { return generator_.GetStateSection(sectionId); }
    bool InPage() const override { return generator_.IsInPage() != 0; }
    void SetClipPathFlag(int32_t value) override { generator_.SetClipPathFlag(value); }
    GPeripheral& Painter() override { return generator_; }
    GDownloadOwner& DownloadOwner() override { return generator_; }
    GDownloadCache* DownloadCache() const override { return generator_.GetDownloadCache(); }
    void SetDownloadCache(GDownloadCache* cache) override { generator_.SetDownloadCache(cache); }
    GGlyphCodeAllocator* GlyphCodes() const override { return generator_.GetGlyphCodeAllocator(); }
    void SetGlyphCodes(GGlyphCodeAllocator* allocator) override { generator_.SetGlyphCodeAllocator(allocator); }
    GMemoryBudget& MemoryBudget() override { return generator_.GetMemoryBudget(); }
    uint32_t NextUseStamp() override { return generator_.NextUseStamp(); }
    GDeviceFontListComposite* DeviceFontList() const override { return generator_.GetDeviceFontList(); }
    // The job floor.
    GPageSetUp SetUpPage(GState* page) override {
      return GPageSetUp(page, generator_.GetConfiguration(), generator_.GetDriverInstance(), generator_.sent_);
    }
    void StartSentJob(int16_t duplex) override { generator_.sent_.StartJob(duplex); }
    int16_t DuplexSent() const override { return generator_.sent_.Duplex(); }
    void ForgetSent(GSentMemory::Point point) override { generator_.ForgetSent(point); }
    void ResetPageGraphics() override { generator_.ResetPageGraphics(); }
    int16_t BaseDocumentStart(GDocumentStart* command) override { return generator_.GPdlGenerator::DocumentStart(command); }
    int16_t BasePageStart(GPageStart* command) override { return generator_.GPdlGenerator::PageStart(command); }
    int16_t BaseJobAbort(GJobAbort* command) override { return generator_.GPdlGenerator::JobAbort(command); }
    void EnterDocument() override { generator_.EnterDocument(); }
    void EnterPage() override { generator_.EnterPage(); }
    void EnterIdle() override { generator_.EnterIdle(); }
    bool InDocument() const override { return generator_.GetInDocumentFlag() != 0; }
    GOutputChannel* OutputChannel() const override { return generator_.GetOutputChannel(); }
    bool OwnsOutputChannel() const override { return generator_.OwnsOutputChannel() != 0; }
    void DropDownloadState() override { generator_.DropDownloadState(); }

   private:
    GPdlGenerator& generator_;
  };

  // ---- What the printer was sent ----
  // Forgets what the printer forgets at the point: GSentMemory, and with it
  // the language's record of what it sent, attached to it. Each generator
  // calls it at its document start, page start, pass-through and job abort.
  void ForgetSent(GSentMemory::Point point);
  // The page's drawing state: what the last page sent forgotten, and the
  // page's transform (the page state's, when it has one) put into the
  // graphics state, marked to be applied before the page's first drawing.
  void ResetPageGraphics();
  // The page transform a language last applied on this page (its
  // SetTransform notes it; a page start forgets it). Without one the
  // page's drawing units count from the imageable origin.
  void NotePageTransform(const GTransformAttribute& transform);
  // The page's imageable area (origin and extent in dots from the sheet's
  // corner, as the drawing lies on it) in drawing units: from 0 to the
  // extent, or, under the page transform noted (n-up cells, scaling,
  // fitting to another paper), the area taken back through it
  // (GImagePlan::SheetInDrawing). Images are cut to it.
  GRect ImageableInDrawing(const GShortPoint& origin, const GShortPoint& extent) const;

  // Routing through the generator's own children (a generator that has
  // any): the command dispatches itself to this generator first and then
  // goes through each active child in turn, each handing on what it
  // returns; a document or page end goes through the children first and
  // then to this generator. An error command ends the walk and is the
  // result.
  GCountedPtr SendThroughChildren(GCommand* command);

  // The output settings each generator stores after this base's body, in
  // this order: its class version (32-bit), a 16-bit setting, the output
  // sink's 16-bit status and 32-bit enabled flag, the x and y resolution
  // (16-bit each) and a 32-bit colour value. A generator may store one more
  // 32-bit value right after them.
  struct OutputBlock {
    int16_t setting = 0;
    uint16_t sinkStatus = 0;
    int32_t sinkEnabled = 0;
    uint16_t xResolution = 0;
    uint16_t yResolution = 0;
    int32_t colour = 0;
  };
  // The version and the block (and the trailing value, when given) as one
  // step of a generator's Members. A read fills block and trailing; true
  // when the version is the expected one and all was read, and the caller
  // takes the values only then.
  template <typename Archive>
  static bool OutputBlockMembers(Archive& archive, uint32_t version, OutputBlock& block,
                                 int32_t* trailing = nullptr) {
    archive.Version(version);
    archive(block.setting, block.sinkStatus, block.sinkEnabled, block.xResolution, block.yResolution, block.colour);
    if (trailing != nullptr) archive(*trailing);
    return archive.Ok();
  }

  // Set by the generators' job and drawing operations.
  int32_t inDocument_;
  int32_t secondJob_;
  int32_t fontCounter_;
  int32_t useStampCounter_;
  int16_t pathDepth_;
  int32_t clipPath_;
  int32_t progress_;
  GDriverInstance* driverInstance_;  // not owned; the current document's
  GJobContext* jobContext_ = nullptr;  // not owned; the current document's
  GMemoryBudget budget_;
  GSentMemory sent_;

 private:
  // What NotePageTransform noted, when pageTransformed_.
  bool pageTransformed_ = false;
  GTransformAttribute pageTransform_;
  // What each document start brought into the job section.
  GDocumentSettings documentSettings_;
  GJobSetUp jobSetUp_;
  GCountedPtr deviceFontList_;  // GDeviceFontListComposite
  std::unique_ptr<GDownloadCache> downloadCache_;
  std::unique_ptr<GGlyphCodeAllocator> glyphCodes_;
};
