// GWatermarkFilter: puts the document's watermark (a message in a chosen
// font, size, style, angle and shade or colour) on every page of a job or
// on its first page only. It reads the watermark record the print-side
// instance put into the document start's settings, describes its font and
// colour, and at the end of each page that carries the watermark asks the
// print-side instance for a drawing command, which goes in front of the
// page end: the watermark is drawn on top of the page's contents.
#pragma once

#include <cstdint>

#include "model/GCountedPtr.h"
#include "model/GPeripheral.h"
#include "model/GShortPoint.h"
#include "printpath/GWatermarkDescription.h"
#include "rw/RWMembers.h"

class GMedia;
class GJobContext;

constexpr RWClassID GWatermarkFilterClassId = 1102;

class GWatermarkFilter : public GPeripheral {
 public:
  // Modes: no watermark, the first page only, every page.
  static constexpr int32_t kNoPages = 0;
  static constexpr int32_t kFirstPageOnly = 1;
  static constexpr int32_t kEveryPage = 2;

  explicit GWatermarkFilter(const int32_t* id = nullptr);
  // A copy has the peripheral part and the watermark state of a new filter.
  GWatermarkFilter(const GWatermarkFilter& other);
  GWatermarkFilter& operator=(const GWatermarkFilter& other);
  ~GWatermarkFilter() override;

  static RWClassID StaticClassId() { return GWatermarkFilterClassId; }
  static uint32_t ClassVersion() { return 1; }
  QV_PERSISTENT_KIND(GWatermarkFilter);
  // After the peripheral part: version 1. Reading it forgets the job.
  RW_STORED_MEMBERS();
  int Matches(const MPersistentObject* other) const override;

  // Document start, end and break go to their hooks; page starts keep the
  // medium of a page that carries the watermark; that page's end comes
  // back behind the watermark command in one composite.
  GCountedPtr Filter(GCommand* command) override;
  int16_t DocumentStart(GDocumentStart* command) override;
  int16_t DocumentEnd(GDocumentEnd* command) override;
  int16_t DocumentBreak(GCommand* command) override;
  int16_t JobAbort(GJobAbort* command) override;
  void MergeSettings(GState*) override {}
  int16_t ApplyChangedAttributes(int32_t) override { return 0; }
  int GetEffectFlags() override { return 0; }

  // The colour of a shade (255 taken as 232): with text printed as black
  // the grey of the shade (and the instance's non-zero answer); else the
  // record's full channels stay full and the others become the shade.
  virtual int ShadeColor(int32_t shade, uint16_t* red, uint16_t* green, uint16_t* blue);
  // Mode and drawing from the watermark group (or none); 0.
  virtual int16_t Configure(MPersistentObject* group);
  // The pending command for the page ending, from the instance.
  virtual void BuildWatermarkCommand();
  virtual void ReleaseWatermark();
  // Releases the command, the face and both media; 0.
  virtual int16_t EndJob();
  // The description from the record; 1.
  virtual int ReadWatermark(MPersistentObject* group);

  int32_t GetMode() const { return mode_; }
  int32_t GetDrawing() const { return drawing_; }
  int32_t GetPageCounter() const { return pageCounter_; }
  const GWatermarkDescription& GetDescription() const { return description_; }
  GJobContext* GetJobContext() const { return context_; }

 private:
  void ResetJob();
  void DropPending();
  bool PageCarriesWatermark(bool atPageStart) const;

  GJobContext* context_ = nullptr;
  int32_t pageCounter_ = 0;
  int blankBack_ = 0;  // the page passing is the job's empty letterhead back
  int32_t mode_ = kNoPages;
  int32_t drawing_ = 0;
  GCommand* pending_ = nullptr;
  GMedia* pageMedium_ = nullptr;
  GMedia* nextPageMedium_ = nullptr;
  GWatermarkDescription description_;
  uint32_t face_ = 0;
  GShortPoint pageSize_;
};

RWCollectable* GWatermarkFilterCreate();
