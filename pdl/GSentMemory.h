// GSentMemory: what a generator remembers having sent to the printer, so
// that it need not send it again, and the points where that memory has to
// go because the printer no longer holds what was sent.
//
// Two layers remember. The generator's graphics state (its state section
// 244) takes each graphic's pen, brush, fill mode, clip and transform, and
// only what differs from what is there is applied, that is sent; and the
// printer state the language last wrote (the pen, palette or font
// selected, the tray and the media type of the last page) is kept here
// and, for what is the language's own, in one record of that language
// attached to this memory. The printer forgets its drawing state at every
// page start, and the rest at every job start; raw data passed through may
// have changed any of it, and after an abort nothing is known. The memory
// forgets at those points, the attached record with it, so that whatever
// the next page or job needs goes out again.
#pragma once

#include <cstdint>

#include "rw/RWCString.h"

class GPeripheral;
class GState;

class GSentMemory {
 public:
  // Where the printer forgets.
  enum class Point {
    kPageStart,      // its drawing state: pens, brushes, fill rule, clip, font
    kDocumentStart,  // everything: a job starts from the printer's defaults
    kPassThrough,    // raw data may have set anything
    kJobAbort,       // the job's end is unknown
  };

  // A language's record of the printer state its generator last wrote.
  // Forget resets it at every point; the record says what each point
  // takes from it.
  class LanguageState {
   public:
    virtual void Forget(Point point) = 0;

   protected:
    LanguageState() = default;
    LanguageState(const LanguageState&) = default;
    LanguageState& operator=(const LanguageState&) = default;
    ~LanguageState() = default;
  };

  // Attaches the language's record (null: none); the memory does not own
  // it. The record is its generator's: a copy of the memory takes the
  // values but no record, and assigning keeps the record attached here.
  void Attach(LanguageState* language) { language_.state = language; }

  // The tray (input bin value), the media type and the copies the last
  // page selected; -1, empty and 0 when none has been sent in this job.
  int16_t tray = -1;
  RWCString mediaType;
  int16_t copies = 0;
  // The duplex mode last sent and the sides the job has printed (-1 before
  // a job): a duplex change waits for a front side. A job's start sets them
  // from its settings; Forget leaves them.
  int16_t duplex = -1;
  int16_t sides = -1;

  // Forgets what the printer forgets at the point. The generator's graphics
  // state is emptied at a page start (back to the default state's graphics,
  // if it has any) and marked to go out again at the other points; the
  // tray, the media type and the copies go at every point but a page start;
  // the attached record forgets what it says the point takes.
  void Forget(GPeripheral& generator, Point point);

  // Marks every attribute of the state, and of the states it holds, as
  // changed, so that it is applied again.
  static void MarkAllChanged(GState& state);

 private:
  // The attached record; copying and assigning leave it.
  struct Attachment {
    LanguageState* state = nullptr;
    Attachment() = default;
    Attachment(const Attachment&) {}
    Attachment& operator=(const Attachment&) { return *this; }
  };
  Attachment language_;
};
