// PSLIBPageDevice: the page-device part of the PostScript writer. Each
// setter records its feature's value and marks it; the
// block writes the marked ones in a fixed order as one setpagedevice inside
// "stopped" (so a printer that lacks a feature goes on with the job), in
// the job's setup and in every page setup that changes one. It also keeps
// the page-device settings the block does not write: keep-portrait, which
// lays a landscape drawing on a portrait page, and the custom halftone
// screen. It writes through the writer's stream and touches nothing else.
#pragma once

#include <cstdint>
#include <string>

#include "rw/RWCString.h"

class PSLIBStream;

class PSLIBPageDevice {
 public:
  // The stream outlives the part.
  explicit PSLIBPageDevice(PSLIBStream& out) : out_(out) {}
  PSLIBPageDevice(const PSLIBPageDevice&) = delete;
  PSLIBPageDevice& operator=(const PSLIBPageDevice&) = delete;

  void SetDeferredMediaSelection(int32_t on);
  void SetResolution(int16_t x, int16_t y);
  void SetPreRenderingEnhance(int16_t level);
  // Stores the pair in the orientation's order and marks it when it changed.
  void SetPageSize(int16_t width, int16_t height);
  void SetMediaType(const RWCString& name);
  void SetManualFeed(int32_t on);
  // Positions 254 and 255 are stored but not marked.
  void SetMediaPosition(int16_t position);
  void SetOutputBin(int16_t bin, int16_t kind);
  // Counts below 1 are ignored.
  void SetCopyCount(int16_t count);
  void SetCollate(int32_t on);
  void SetDuplex(int16_t duplex);
  void SetPostRenderingEnhance(int16_t level);
  void SetSparetone(int16_t on);
  void SetExtendedPrintArea(int32_t on);
  // 0 portrait, 1 landscape, 2 portrait turned, 3 landscape turned; a new
  // code turns the stored page size and marks it.
  void SetOrientation(uint8_t code);
  void SetKeepPortrait(int32_t on) { keepPortrait_ = on; }
  void SetTumbleFlag() { features_.tumbleFlag = 1; }
  // Arms the halftone block: the printer's own screen (custom 0) or the
  // screen of the frequency and angle (tenths).
  void SetHalftone(int32_t custom);
  void SetScreenFrequency(uint16_t tenths) { screenFrequency_ = tenths; }
  void SetScreenAngle(uint16_t tenths) { screenAngle_ = tenths; }
  // The changed features as one setpagedevice block; clears their marks.
  void WritePageDeviceBlock();
  // The custom screen block, when armed with a custom screen.
  void WriteHalftoneBlock();
  // A job's start: no halftone block armed, the default screen.
  void ResetHalftone();
  // What the printer forgets at a job's start or abort: no feature marked,
  // no page size and the portrait orientation in force, no tumble. The
  // other features keep their values: only marked ones are written.
  void ForgetJob();

  int32_t GetFeaturesPending() const { return features_.featuresPending; }
  int32_t HalftoneArmed() const { return halftoneArmed_; }
  int32_t GetKeepPortrait() const { return keepPortrait_; }
  uint8_t GetOrientation() const { return features_.orientation; }
  int16_t GetPageWidth() const { return features_.pageWidth; }
  int16_t GetPageHeight() const { return features_.pageHeight; }
  int16_t GetXResolution() const { return features_.xResolution; }
  int16_t GetYResolution() const { return features_.yResolution; }

 private:
  // The page-device features in the order of the block.
  enum Feature : int {
    kDeferredMediaSelection,
    kResolution,
    kPreRenderingEnhance,
    kPageSize,
    kMediaType,
    kManualFeed,
    kMediaPosition,
    kOutputBin,
    kNumCopies,
    kCollate,
    kDuplex,
    kPostRenderingEnhance,
    kSparetone,
    kExtendedPrintArea,
    kFeatureCount
  };
  void Mark(Feature feature);
  // Stores the value and marks its feature.
  template <typename T, typename V>
  void Record(T& field, V value, Feature feature);
  // The duplex entry for the current orientation and tumble flag.
  std::string DuplexText() const;
  // The block's entry of the feature, empty for one only recorded.
  std::string FeatureEntry(Feature feature) const;
  std::string MediaTypeEntry() const;

  // The features as last set; a feature's bit in `changed` says it is
  // still to be written, and `featuresPending` that one is.
  struct Features {
    uint32_t changed = 0;
    int32_t featuresPending = 0;
    int32_t deferredMediaSelection = 0;
    int16_t xResolution = 0;
    int16_t yResolution = 0;
    int16_t preRenderingEnhance = 0;
    int16_t pageWidth = 0;
    int16_t pageHeight = 0;
    RWCString mediaType;
    int32_t manualFeed = 0;
    int16_t mediaPosition = 0;
    int16_t outputBin = 0;
    int16_t outputBinKind = 0;
    int16_t copyCount = 1;
    int32_t collate = 0;
    int16_t duplex = 0;
    int16_t postRenderingEnhance = 0;
    int16_t sparetone = 0;
    int32_t extendedPrintArea = 0;
    uint8_t orientation = 0;
    int32_t tumbleFlag = 0;
  };

  PSLIBStream& out_;  // not owned
  Features features_;
  int32_t keepPortrait_ = 0;
  int32_t halftoneArmed_ = 0;
  int32_t customScreen_ = 0;
  uint16_t screenFrequency_ = 1060;
  uint16_t screenAngle_ = 450;
};
