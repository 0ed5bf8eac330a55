// PSLIBPageDevice: the page-device part of the PostScript writer. Each
// setter records its feature's value in the sent state and marks it; the
// block writes the marked ones in a fixed order as one setpagedevice inside
// "stopped" (so a printer that lacks a feature goes on with the job), in
// the job's setup and in every page setup that changes one. It also keeps
// the page-device settings the block does not write: keep-portrait, which
// lays a landscape drawing on a portrait page, and the custom halftone
// screen. It writes through the writer's stream and touches nothing else.
#pragma once

#include <cstdint>
#include <string>

#include "pdl/postscript/GPostScriptSentState.h"
#include "rw/RWCString.h"

class PSLIBStream;

class PSLIBPageDevice {
 public:
  // The stream and the sent state's features outlive the part.
  PSLIBPageDevice(PSLIBStream& out, GPostScriptSentState::PageDevice& sent) : out_(out), sent_(sent) {}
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
  void SetTumbleFlag() { sent_.tumbleFlag = 1; }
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

  int32_t GetFeaturesPending() const { return sent_.featuresPending; }
  int32_t HalftoneArmed() const { return halftoneArmed_; }
  int32_t GetKeepPortrait() const { return keepPortrait_; }
  uint8_t GetOrientation() const { return sent_.orientation; }
  int16_t GetPageWidth() const { return sent_.pageWidth; }
  int16_t GetPageHeight() const { return sent_.pageHeight; }
  int16_t GetXResolution() const { return sent_.xResolution; }
  int16_t GetYResolution() const { return sent_.yResolution; }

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

  PSLIBStream& out_;                      // not owned
  GPostScriptSentState::PageDevice& sent_;  // not owned
  int32_t keepPortrait_ = 0;
  int32_t halftoneArmed_ = 0;
  int32_t customScreen_ = 0;
  uint16_t screenFrequency_ = 1060;
  uint16_t screenAngle_ = 450;
};
