// GPdlGeneratorServices: the generator base's protected services that the
// parts of a language's generator call (each generator is a shell over
// parts, GCheetahContext.h, GPcl5eContext.h, GPostScriptContext.h). The
// generator grants them through this interface and nothing more; each
// language's own interface adds what only it grants. GPdlGenerator::
// ServicesOf implements them once for every language.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>

#include "graphics/GRect.h"
#include "model/GShortPoint.h"
#include "pdl/GPageSetUp.h"
#include "pdl/GSentMemory.h"

class GState;
class GTransformAttribute;

class GPdlGeneratorServices {
 public:
  // The depth of the nested paths being drawn.
  virtual int16_t& PathDepth() = 0;
  // What the printer was sent that every language shares (tray, media
  // type, copies, duplex, sides) is written by the page's set-up, weighed
  // against that memory (the page state given), and by a job's start,
  // whose duplex mode counts as sent with no side printed yet.
  virtual GPageSetUp SetUpPage(GState* page) = 0;
  virtual void StartSentJob(int16_t duplex) = 0;
  // The sides the job has printed and the duplex mode last sent (-1
  // before a job).
  virtual int16_t SidesPrinted() const = 0;
  virtual int16_t DuplexSent() const = 0;
  // Forgets what the printer forgets at the point (the sent memory, the
  // language's record attached to it, and the generator's graphics state).
  virtual void ForgetSent(GSentMemory::Point point) = 0;
  // The page's drawing state forgotten and the page's transform put in.
  virtual void ResetPageGraphics() = 0;
  // The page transform the language last applied on this page.
  virtual void NotePageTransform(const GTransformAttribute& transform) = 0;
  // The page's imageable area in drawing units.
  virtual GRect ImageableInDrawing(const GShortPoint& origin, const GShortPoint& extent) const = 0;
  // The device dots a drawing unit covers on the page (an n-up cell, a
  // page fitted to another paper: less or more than one), from its
  // imageable area on the sheet and in drawing units; 1 where that area is
  // empty.
  double DotsPerDrawingUnit(const GShortPoint& origin, const GShortPoint& extent) const {
    const GRect drawn = ImageableInDrawing(origin, extent);
    const double area = static_cast<double>(drawn.Width()) * drawn.Height();
    return area > 0 ? std::sqrt(static_cast<double>(extent.x) * extent.y / area) : 1;
  }
  // The curves from `from` (three points each) in runs of straight curves
  // and runs of true ones: run(straight, first, end) for each in order
  // (GPdlGenerator::ForEachCurveRun).
  virtual void ForEachCurveRun(GShortPoint from, const GShortPoint* points, uint32_t curves,
                               const std::function<void(bool straight, uint32_t first, uint32_t end)>& run) const = 0;
  // The font counter, then one more.
  virtual int32_t NextFontNumber() = 0;

 protected:
  ~GPdlGeneratorServices() = default;
};
