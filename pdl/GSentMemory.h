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

  // ---- What a job's start and the generator's own resets write ----
  // A job starts: its duplex mode counts as sent, and it has printed no
  // side.
  void StartJob(int16_t duplex) {
    duplex_ = duplex;
    sides_ = 0;
  }
  // The generator is rebuilt outside a job: the duplex mode and the sides
  // are as before a job (-1); the rest stays.
  void LeaveJob() {
    duplex_ = -1;
    sides_ = -1;
  }
  // Everything as a new memory's (none sent, before a job); the attached
  // record stays attached and forgets nothing.
  void Clear() { *this = GSentMemory(); }
  // The duplex mode and the sides counted of another memory: a copy of a
  // generator goes on on the same side of the same job.
  void TakeSideFrom(const GSentMemory& other) {
    duplex_ = other.duplex_;
    sides_ = other.sides_;
  }
  // As Clear, but the sides counted stay (until a job's start counts
  // afresh) and the printer is taken to hold the tray: PCL 5e's reset of
  // its job memories.
  void ClearButSides(int16_t tray) {
    const int16_t sides = sides_;
    Clear();
    tray_ = tray;
    sides_ = sides;
  }

  // ---- Questions ----
  // The duplex mode last sent (-1 before a job).
  int16_t Duplex() const { return duplex_; }
  // The sides the job has printed (-1 before a job).
  int16_t Sides() const { return sides_; }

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

  // The page's set-up (GPageSetUp) decides the page's tray, media type,
  // copies, duplex and sides against these, and writes what it decides.
  friend class GPageSetUp;
  // The tray (input bin value), the media type and the copies the last
  // page selected; -1, empty and 0 when none has been sent in this job.
  int16_t tray_ = -1;
  RWCString mediaType_;
  int16_t copies_ = 0;
  // The duplex mode last sent and the sides the job has printed (-1 before
  // a job): a duplex change waits for a front side. A job's start sets them
  // from its settings; Forget leaves them.
  int16_t duplex_ = -1;
  int16_t sides_ = -1;
};
