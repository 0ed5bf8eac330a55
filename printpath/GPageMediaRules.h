// GPageMediaRules: the rules by which the print-side instance turns the
// job's paper settings into media. The medium of a paper (a custom size
// from the job's list, else the media pool's, with edge-to-edge margins
// when asked for); the page-media rule (the paper size of a state becomes
// its medium, with the media type of the first sheet or of the rest); the
// large-paper rule (a paper larger than any the printer prints is printed
// scaled onto one it does); letterhead through the duplex unit (a
// letterhead page printed alone gets a blank back); and the pages of the
// first sheet for the tray and media-type choice.
//
// The rules read the instance's document settings, configuration and
// media pool, and make media through the instance's own (overridable)
// medium functions: the print-side instance (GRenderInstance) is, for
// them, the source of media below (GPageMediaSource) and a driver
// instance.
#pragma once

#include <cstdint>

class GDriverInstance;
class GMedia;
class GState;
class MPersistentObject;

// What the rules ask of the print-side instance beside what every driver
// instance answers: the groups of its document settings, the paper and
// orientation the job's pages asked for, and its own medium functions.
class GPageMediaSource {
 public:
  // The document settings' group by id (borrowed), null when absent.
  virtual MPersistentObject* Group(int32_t id) = 0;
  // The paper or orientation of the job's settings group as the pages
  // asked for it; false when the group has none.
  virtual bool PageNumber(MPersistentObject* job, int32_t id, int32_t* out) const = 0;
  // A new medium for the paper (the caller owns it), or null.
  virtual GMedia* CreateMediaForPaper(int16_t paperId) = 0;
  virtual GMedia* CreateMediaForPaperSize(int16_t paperId, uint16_t xResolution, uint16_t yResolution,
                                          int32_t orientation) = 0;
  // Edge-to-edge margins from the configuration's 501 and 502.
  virtual void AdjustMediaMargins(GMedia* medium) = 0;

 protected:
  ~GPageMediaSource() = default;
};

class GPageMediaRules {
 public:
  // The rules of the instance: its media source and, the same object, its
  // driver instance.
  GPageMediaRules(GPageMediaSource& instance, GDriverInstance& driver) : instance_(instance), driver_(driver) {}

  // A new medium for the paper at that resolution and orientation (the
  // caller owns it), or null.
  GMedia* MediumForPaperSize(int16_t paperId, uint16_t xResolution, uint16_t yResolution, int32_t orientation) const;
  // The same at the job's orientation and resolution (600 dpi, upright for
  // a custom paper when the job names none); null when unknown.
  GMedia* MediumForPaper(int16_t paperId) const;
  // Edge-to-edge margins from the configuration's 501 and 502.
  void AdjustMargins(GMedia* medium) const;
  // Turns the medium to the orientation in place when it differs.
  void Orient(GMedia* medium, int32_t orientation) const;
  // The same for a medium after the margin filter: under the job's own
  // margins (another line's, or symmetrical) the filter gave the page the
  // printer's own medium (GDriverInstance::CreatePrinterMedium), which
  // turns among the printer's own media; else as Orient.
  void OrientPrinterMedium(GMedia* medium, int32_t orientation) const;

  // The paper size of settings becomes its medium, carrying the media type
  // of the page (the first sheet's, or the rest's when the first page
  // differs and firstPageOverride is 0).
  void ApplyPageMedia(GState* settings, int pageNumber, int firstPageOverride) const;
  // A letterhead or preprinted page printed one-sided on one page a sheet
  // (no n-up, no booklet) goes through the duplex unit: true when its
  // blank back is to follow.
  bool ApplyLetterhead(GState* pageSettings) const;
  // A paper larger than the largest the printer prints is printed scaled
  // onto the paper that takes its place.
  void ApplyLargePaper(GState* jobState) const;
  // Pages of the first sheet for the tray choice (different first page).
  static int FirstSheetPages(MPersistentObject* job);

 private:
  GPageMediaSource& instance_;
  GDriverInstance& driver_;
};
