// GRenderInstance: the print-side driver instance, through which a
// rendering front end prints one job on one printer. It turns the job's
// life (begin job, document start, pages, drawing commands, pass-through
// data, end, abort) into commands, builds their settings from the document
// settings (the job state of the document start, the page settings of each
// page start: copies, trays, media, watermark, job name), sends them into
// the device model's printer peripheral and turns error commands that come
// back into a job abort. At job start it decides how the job is rendered
// (raster mode, pass-through, colour mode, scaling, grey conversion) and
// answers the generators' questions about it: it is the job context
// (GJobContext) it hands the stages with each document start.
//
// The class is abstract: the front end (a subclass) supplies the check that
// starts the document before a command is sent, and the driver-instance
// operations that have no base version (the document settings, the
// printer key, ...). The platform factories of this module create no such
// instance; a host that plays the spooler's render side has its own. The
// instance reads the job's settings through GetDocumentSettings many times
// a job and borrows what it answers: the front end keeps one set of
// settings for the job.
#pragma once

#include <cstdint>
#include <vector>

#include "driver/GDriverInstance.h"
#include "graphics/GGrayConversion.h"
#include "model/GCountedPtr.h"
#include "model/GGeneratorClassIds.h"
#include "model/GRealPair.h"
#include "model/GShortPoint.h"
#include "printpath/GJobContext.h"
#include "printpath/GJobGate.h"
#include "printpath/GPageMediaRules.h"
#include "printpath/GPageRequest.h"
#include "printpath/GRenderGraphicsState.h"
#include "printpath/GWatermarkDescription.h"
#include "rw/RWCString.h"
#include "rw/RWWString.h"

class GAttribute;
class GAttributeComposite;
class GCommand;
class GDocumentEnd;
class GDocumentStart;
class GGraphicBundle;
class GMedia;
class GPageEnd;
class GPageStart;
class GPrintJob;
class GState;

class GRenderInstance : public virtual GDriverInstance, public GJobContext, public GPageMediaSource {
 public:
  // Status of a document start asked for with no document pending.
  static constexpr int16_t kNoDocumentPending = 403;
  // Job status after a failure.
  static constexpr int kJobFailed = 3;
  // Class ids of the generators (the generator base until BeginJob).
  static constexpr uint16_t kGeneratorBase = GGeneratorClassIds::kGenerator;
  static constexpr uint16_t kPclXlGenerator = GGeneratorClassIds::kPclXl;
  static constexpr uint16_t kPostScriptGenerator = GGeneratorClassIds::kPostScript;
  static constexpr uint16_t kPcl5eGenerator = GGeneratorClassIds::kPcl5e;

  GRenderInstance();
  ~GRenderInstance() override;
  GRenderInstance(const GRenderInstance&) = delete;
  GRenderInstance& operator=(const GRenderInstance&) = delete;

  // ---- GDriverInstance ----
  void* GetRenderObject() override { return this; }
  void* GetDriverObject() override { return nullptr; }
  // The driver-instance rebind, then the job is forgotten: host flag and
  // first-page override cleared, the printer's states rebuilt when a
  // document ran, BeginJob, names emptied, scaling cleared, job state
  // dropped.
  void Rebind(GPrinterKey* key) override;
  // Document and page progress forgotten, the job state and the graphics
  // state's clip, line attributes and paths dropped, the font database
  // deleted.
  void Release() override;

  // ---- The job ----
  // Decides how the job is rendered (from the document settings, the
  // printer configuration and the host-application flags); 0.
  virtual int16_t BeginJob();
  // The grey conversion for the job, one of the graphics library's: 2
  // WeightedGray (weights from 971), 1 TableGray (tables from 972), else
  // LuminanceGray; the data come from the printer configuration's 970 and
  // are loaded into the library; a missing or short entry gives luminance.
  virtual void SelectGrayConversion(uint8_t mode);
  // Sends a document start for the pending document (GPrintJob makes one
  // pending): 403 (and the job failed) when none is pending; otherwise the
  // status of the send.
  virtual int16_t StartDocument();
  // The front end's check before a command is sent: it starts the document
  // when one is pending. Non-zero stops the send.
  virtual int16_t EnsureDocumentStarted() = 0;
  // A page start when a page is pending; 0 when none.
  virtual int16_t EnsurePageStarted();
  // The document check, the page check, then SendToPrinter. A non-zero
  // status of a check deletes the command and is returned.
  virtual int16_t Send(GCommand* command);
  // Into the device model's printer; an error command in the result makes
  // the first error's status the answer, sends one job abort and fails the
  // job. The command is taken over.
  virtual int16_t SendToPrinter(GCommand* command);
  // Pass-through bytes for the generator of class targetClassId (borrowed
  // until the command is sent); with settings the command carries a bundle
  // holding value 1 under 601; keep makes the command the job gate's token,
  // so that the gate lets it through. PostScript with direct set goes to
  // the printer at once, anything else through Send.
  virtual int16_t SendPassThrough(const uint8_t* bytes, uint16_t length, uint16_t targetClassId, int withSettings,
                                  int keep, int direct);
  // A page start for a page that draws nothing, when scaling is supported
  // and the scale does not yet belong to the current page.
  virtual int16_t ForcePageStart();

  // ---- Commands and their settings ----
  // Resets the page number and the scaled page; a document start with the
  // document name, the job text, the destination and BuildJobState.
  virtual GDocumentStart* CreateDocumentStart(const RWWString& documentName, const RWWString& destinationName);
  virtual GDocumentEnd* CreateDocumentEnd();
  // The next page's start: the page settings with the job's orientation,
  // paper, resolution and duplex (the paper and orientation as the page
  // asked for them), its paper source and medium.
  virtual GPageStart* CreatePageStart();
  virtual GPageEnd* CreatePageEnd();
  // The job's settings for a document start (a GState stamped 246), with
  // the paper and orientation the pages asked for so far.
  virtual GState* BuildJobState();
  // Copies requested, bounded by 1 and by the printer's copies limit; the
  // value goes to out and to the options, then DistributeCopies. The
  // copies before the call.
  virtual int16_t SetCopies(int16_t requested, int16_t* out);
  // Splits the copies between the printer (247 in the job group) and the
  // driver (257 in the page group).
  virtual void DistributeCopies(MPersistentObject* options, MPersistentObject* job, MPersistentObject* page,
                                MPersistentObject* installable);
  // A new medium for the paper (the caller owns it), or null; the rules
  // are GPageMediaRules'.
  GMedia* CreateMediaForPaper(int16_t paperId) override;
  GMedia* CreateMediaForPaperSize(int16_t paperId, uint16_t xResolution, uint16_t yResolution,
                                  int32_t orientation) override;
  // Edge-to-edge margins from the configuration's 501 and 502.
  void AdjustMediaMargins(GMedia* medium) override;
  // The watermark settings of the job (379): the selected pool record, or
  // one that prints on no page.
  virtual GAttributeComposite* GetWatermarkSettings();
  virtual GAttributeComposite* FindWatermark();
  virtual int HasWatermark();
  // The front end's watermark drawing, which the watermark filter calls:
  // a face for the description on a page of that size (a handle, 0 when
  // none can be made), its release (the handle may be cleared), and a new
  // command (owned by the caller) that draws the text on the current page
  // with the face in the colour, or null. This instance draws none.
  uint32_t CreateWatermarkFace(const GWatermarkDescription& description, GShortPoint pageSize) override;
  void ReleaseWatermarkFace(uint32_t* face) override;
  GCommand* CreateWatermarkCommand(RWWString text, uint32_t face, GShortPoint pageSize, const GWatermarkColour& colour,
                                   GMedia* medium, int32_t characterSet) override;
  // The blank back of a letterhead page printed alone; 0 when none.
  virtual int16_t FinishLetterheadPage();
  int SendingBlankBack() const override { return sendingBlankBack_; }

  // ---- The job name ----
  // Builds the job name and the job text from the document name (see
  // GJobName); returns the job text.
  RWCString BuildJobName();
  // The job group's 1031 receives BuildJobName; without it the job name
  // is emptied.
  void StoreJobName();

  // ---- Services for filters and generators ----
  // The job's grey function (see graphics/GGrayConversion.h).
  GGrayFunction GetGrayConversion() const override { return grayConversion_; }
  // The 8-bit gray of a colour under the job's function: the one gray every
  // generator gives the colour, as a fill, a pen, a palette entry or an
  // image pixel.
  uint8_t GrayOf(uint8_t red, uint8_t green, uint8_t blue) const {
    return GrayByte(grayConversion_, red, green, blue);
  }
  // The job's font database (borrowed); null after the release.
  GFontDatabase* GetFontDatabase() const override { return graphics_.GetFontDatabase(); }
  // Its records dropped and the font files it saved deleted.
  virtual void ClearFontDatabase();
  // Raster mode 3, or 2 when flag is 0.
  int IsRasterized(int flag) const;
  // The same test: a job rendered as raster does not use adaptive
  // compression.
  int UsesAdaptiveCompression(int flag) const override { return IsRasterized(flag); }
  // Several pages on a sheet or a booklet; set by BeginJob.
  int IsImpositionActive() const { return impositionActive_; }
  int GetTextAsBlack() const override { return textAsBlack_; }
  int GetTrueTypeAsBitmap() const { return ttAsBitmap_; }
  // PostScript's TrueType download mode (-1 when unset) and second font
  // option, set by BeginJob for the front end.
  int16_t GetTrueTypeDownloadMode() const { return ttDownloadMode_; }
  int16_t GetSecondFontOption() const { return secondFontOption_; }
  int GetPostScriptNupOrBooklet() const override { return psNupOrBooklet_; }
  // Turns the medium to the orientation in place when it differs.
  void OrientMedium(GMedia* medium, int32_t orientation) override;
  void OrientPrinterMedium(GMedia* medium, int32_t orientation) override;

  // ---- Graphics state and paths ----
  // Opens a path: an open path of a nested level waits on the path stack
  // and a new empty path becomes the open one; an open path at depth 0 is
  // opened again. The new depth.
  virtual int BeginPath();
  // Closes a level (not below 0): a nested path goes through the front
  // end's first hook and joins the path it was nested in; the outermost
  // through the second hook. The depth left.
  virtual int EndPath(int value);
  // Mode 0 saves and mode 1 restores the graphics state; mode 2 clips to
  // the open path (inside; non-zero winding unless fillRule is 1) and mode
  // 3 outside it (even-odd); without an open path the clip is the page.
  // The open path goes with the clip. 1 done, 0 for any other mode.
  virtual int SelectClip(int fillRule, int mode);
  // Pushes line cap, line join, miter limit, the graphics word and a copy
  // of the clip.
  virtual void SaveGraphicsState();
  // Pops them (when there is a record) into a fresh graphic bundle: the cap
  // and join when they differ from those last given, and the clip (the
  // page when there is none).
  virtual void RestoreGraphicsState();

  // The graphics state itself, and its values by name.
  GRenderGraphicsState& GetGraphicsState() { return graphics_; }
  int GetLineCap() const { return graphics_.GetLineCap(); }
  void SetLineCap(int cap) { graphics_.SetLineCap(cap); }
  int GetLineJoin() const { return graphics_.GetLineJoin(); }
  void SetLineJoin(int join) { graphics_.SetLineJoin(join); }
  float GetMiterLimit() const { return graphics_.GetMiterLimit(); }
  void SetMiterLimit(float limit) { graphics_.SetMiterLimit(limit); }
  int GetGraphicsWord() const { return graphics_.GetGraphicsWord(); }
  void SetGraphicsWord(int word) { graphics_.SetGraphicsWord(word); }
  const uint8_t* GetColour() const { return graphics_.GetColour(); }
  void SetColour(uint8_t red, uint8_t green, uint8_t blue, uint8_t fourth) {
    graphics_.SetColour(red, green, blue, fourth);
  }
  // The current clip (borrowed); null means the page.
  GAttribute* GetClip() const { return graphics_.GetClip(); }
  // The path being built (borrowed), null when none; its nesting depth.
  GCommand* GetOpenPath() const { return graphics_.GetOpenPath(); }
  int GetPathDepth() const { return graphics_.GetPathDepth(); }
  size_t GetSavedStateCount() const { return graphics_.GetSavedStateCount(); }
  // The settings given to graphics commands (borrowed; made when needed).
  GGraphicBundle* GetGraphicBundle() { return graphics_.GetGraphicBundle(); }

  // ---- State the front end reads and sets ----
  const RWWString& GetDestinationName() const { return destinationName_; }
  void SetDestinationName(const RWWString& name) { destinationName_ = name; }
  const RWWString& GetDocumentName() const { return documentName_; }
  void SetDocumentName(const RWWString& name) { documentName_ = name; }
  const RWWString& GetJobName() const { return jobName_; }
  const RWCString& GetJobText() const { return jobText_; }
  int IsDocumentStarted() const { return documentStarted_; }
  int IsInPage() const { return inPage_; }
  // The paper and orientation the job's pages asked for so far (what a
  // request names replaces what the one before it named); empty at the
  // job's start.
  const GPageRequest& GetPageRequest() const { return pageRequest_; }
  // The paper (kPaperSize) or orientation (kOrientation) of the job's
  // settings group as the pages asked for it: the job's value (the entry
  // GSettingQuery::Find answers), replaced by the request when that entry
  // is a value the request could name. False when the group has none.
  bool PageNumber(MPersistentObject* job, int32_t id, int32_t* out) const override;
  int GetJobStatus() const { return jobStatus_; }
  // The job's page whose spooled file or fonts did not come back, which
  // failed the job (status GStatusSpooledPageLost or
  // GStatusSpooledFontsLost); 0 when none.
  uint32_t GetLostPage() const { return lostPage_; }
  int GetPageNumber() const { return pageNumber_; }
  int GetHostFlag() const { return hostFlag_; }
  void SetHostFlag() { hostFlag_ = 1; }
  void SetFirstPageOverride(int value) { firstPageOverride_ = value; }
  uint16_t GetGeneratorClassId() const { return generatorClassId_; }
  int IsPostScript() const { return postScript_; }
  int IsPassThrough() const { return passThrough_; }
  int GetRasterMode() const { return rasterMode_; }
  int GetColourMode() const { return colourMode_; }
  int IsScalingSupported() const { return scalingSupported_; }
  const GRealPair& GetScale() const { return scale_; }
  int PageNeedsScaling() const { return pageNeedsScaling_; }
  int GetCapabilityOption(int which) const { return which == 0 ? capabilityOptions_[0] : capabilityOptions_[1]; }
  // The job state kept for scaling, borrowed; null when none.
  GState* GetJobState() const;
  // Documents started in this job (the next document start carries it).
  int GetDocumentCount() const { return documentCount_; }
  // The gate every command passes before it is sent.
  GJobGate& GetJobGate() { return jobGate_; }
  // The document settings' group by id (borrowed), null when absent.
  MPersistentObject* Group(int32_t id) override;
  // One of the job's options (borrowed), wherever the document settings keep
  // it: the options group, else the job group (GSettingQuery::FindJobOption);
  // null when absent.
  MPersistentObject* JobOption(int32_t id);
  // Its number, or fallback when there is none.
  int32_t JobOptionOr(int32_t id, int32_t fallback);

 protected:
  // The front end's path hooks, called by EndPath with its value: the first
  // when a nested path closes (before it joins the path it was nested in),
  // the second when the outermost path closes.
  virtual void EndNestedPath(GCommand* path, int value) = 0;
  virtual void EndOutermostPath(GCommand* path, int value) = 0;
  // 1 when the port name names a local port (LPT, USB, DOT4 at its start).
  int IsLocalPort() const;

 private:
  // The job's protocol, which keeps the order of a job's calls: GPrintJob
  // alone makes the document pending, asks for a page and ends it.
  friend class GPrintJob;
  void SetDocumentPending(int pending) { documentPending_ = pending; }
  // A new page pending, on the paper and in the orientation requested.
  void RequestPage(const GPageRequest& request) {
    pageRequest_ = request.Over(pageRequest_);
    pagePending_ = 1;
  }
  void SetInPage(int inPage) { inPage_ = inPage; }
  // The paper and orientation asked for, laid over a copy of the job's
  // settings' entry (the one GSettingQuery::Find answers) with that id.
  void LayPageRequest(MPersistentObject* entry, int32_t id) const;
  // The job's direct entry with the id copied into the page start, with
  // the request laid over it when it is the job's value of the paper or
  // orientation.
  void CopyAsRequested(GState* target, MPersistentObject* job, int32_t id) const;

  void ResetJobFlags();
  // Where commands are sent: the device model's root peripheral, whose
  // children are the page filters and the printer.
  GPeripheral* PeripheralTree() const;
  int DocumentHasRun() const { return documentRan_; }
  // The font database moves to the instance's driver-server handle.
  void KeyFontDatabase();

  RWWString documentName_;
  RWWString destinationName_;
  RWWString jobName_;
  RWCString jobText_;
  int documentPending_ = 0;
  int documentStarted_ = 0;
  int pagePending_ = 0;
  GPageRequest pageRequest_;
  int inPage_ = 0;
  int jobStatus_ = 0;
  uint32_t lostPage_ = 0;
  int documentCount_ = 0;
  int frontEndCounter_ = 0;
  int pageNumber_ = 0;
  int documentRan_ = 0;
  GGrayFunction grayConversion_;
  GCountedPtr jobState_;
  GRealPair scale_{1.0f, 1.0f};
  int scaledPage_ = 0;
  int pageNeedsScaling_ = 0;
  int letterheadBackPending_ = 0;
  int sendingBlankBack_ = 0;  // FinishLetterheadPage is sending the blank back
  int firstPageOverride_ = 0;
  int ttAsBitmap_ = 0;
  int textAsBlack_ = 0;
  uint16_t generatorClassId_ = kGeneratorBase;
  int postScript_ = 0;
  int passThrough_ = 0;
  int16_t rasterMode_ = 0;
  int16_t ttDownloadMode_ = -1;
  int16_t secondFontOption_ = 0;
  int scalingSupported_ = 0;
  int colourMode_ = 0;
  int capabilityOptions_[2] = {0, 0};
  int psNupOrBooklet_ = 0;
  int impositionActive_ = 0;
  int hostFlag_ = 0;
  GJobGate jobGate_;

  GRenderGraphicsState graphics_;
};
