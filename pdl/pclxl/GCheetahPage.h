// GCheetahPage: the page descriptions of a PCL XL job: at a page's start
// its orientation, duplex, media source, media type and size (BeginPage's
// attributes, each as the page's settings and the sent memory decide it),
// its colour controls, halftone and the page's initial clip mode, fill
// rule and origin; at its end EndPage with its copies. It writes through
// the context's output, keeps the context's page medium, sets drawing
// state through the drawing state part, and asks the generator base to
// forget the last page's drawing state; the base's page steps come
// through GCheetahJobBase.
#pragma once

#include <cstdint>

class GPageEnd;
class GPageSetUp;
class GPageStart;
class GState;
class GCheetahDrawingState;
class GCheetahJobBase;
struct GCheetahContext;

class GCheetahPage {
 public:
  GCheetahPage(GCheetahContext& context, GCheetahJobBase& base, GCheetahDrawingState& drawing)
      : context_(context), base_(base), drawing_(drawing) {}

  // A failure, a write's or an earlier step's, stays latched in the
  // output for the shell to answer.
  void PageStart(GPageStart* command);
  void PageEnd(GPageEnd* command);

 private:
  void WriteDuplex(int16_t value);
  void WriteMedia(GPageSetUp& setUp, int16_t orientation);
  void WriteColourTreatment(GState* page);
  // The device's value of a colour-control code for this generator.
  template <class Setting>
  uint8_t DeviceValueOf(uint8_t code);

  GCheetahContext& context_;
  GCheetahJobBase& base_;
  GCheetahDrawingState& drawing_;
};
