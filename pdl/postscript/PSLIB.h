// PSLIB: the PostScript writer that the PostScript generator owns. It is
// the writer's byte stream (PSLIBStream) with the fixed parts of a DSC job
// written on it: header comments, prolog with the procsets and the
// dictionaries begun, setup, page frames and trailer, and the settings that
// go into them. Its two other parts hang on it: the page device
// (PSLIBPageDevice), whose changed features become one setpagedevice block
// in the setup and in every page setup that changes one, and the drawing
// writer (PSLIBDraw) of numbers, operators, the device transform, text and
// images. What it wrote of the job's frame (the procsets and dictionaries
// begun here, the page-device features with the marks of those still to be
// written in PSLIBPageDevice) it keeps itself, and forgets at a job's start
// (Reset) or abort (ForgetJob).
#pragma once

#include <cstdint>

#include "pdl/postscript/PSLIBDraw.h"
#include "pdl/postscript/PSLIBPageDevice.h"
#include "pdl/postscript/PSLIBStream.h"
#include "rw/RWCString.h"

class GOutputSink;

class PSLIB : public PSLIBStream {
 public:
  // The procsets the prolog carries; the forced standard procset is the
  // standard one, written again even when it was.
  enum ProcSet : int { kStandardProcSet = 0, kWin35ProcSet = 1, kForcedStandardProcSet = 2 };

  // The sink outlives the writer.
  explicit PSLIB(GOutputSink& sink);

  PSLIBPageDevice& PageDevice() { return pageDevice_; }
  const PSLIBPageDevice& PageDevice() const { return pageDevice_; }
  PSLIBDraw& Draw() { return draw_; }
  const PSLIBDraw& Draw() const { return draw_; }

  // ---- Job structure ----
  // The header comments, the prolog (error handler and the two procsets)
  // and the setup, preceded by a control-D when asked and by the switch to
  // the tagged binary protocol when binary transfer is on. Page numbers
  // restart here.
  void WriteJobHeader(int controlD);
  // A procset's DSC resource, once a job (the forced standard procset:
  // again, even when written).
  void WriteProcSet(ProcSet procSet);
  // Writes the procset when needed and begins its dictionary once.
  void BeginProcSet(ProcSet procSet);
  // Ends the procset's dictionary when it is the one begun last.
  void EndProcSet(ProcSet procSet);
  // The procset's name (none for the forced standard procset).
  static void GetProcSetName(ProcSet procSet, RWCString& out);
  void WritePageSetup();
  void WritePageEnd();
  void WriteTrailer(int controlD);
  // Drops the buffered text and clears the job's settings (see the .cpp).
  void Reset();
  // What the printer forgets of the job's frame at the job's start or
  // abort: no procset defined or begun, no page-device feature marked, no
  // page size and the portrait orientation in force, no tumble.
  void ForgetJob();
  // Clears the settings Reset keeps that a document sets for itself: the
  // error handler, the two setup strings and keep-portrait.
  void ForgetDocumentSettings();

  // ---- Setup settings (recorded; written by the structure operations) ----
  // The document name for the title comment. Bytes below 32 (line ends,
  // control-D and the like) are replaced by blanks, so a name can neither
  // end the comment nor the job.
  void SetTitle(const RWCString& title);
  // Also arms the language-level check.
  void SetErrorHandler(int32_t on);
  void SetCmykProcessColour(int32_t on) { cmykProcessColour_ = on; }
  void SetSetupString1(const RWCString& text);
  void SetSetupString2(const RWCString& text);
  void SetNegative(int32_t on) { negative_ = on; }
  void SetColourStrings(const RWCString strings[6]);
  void SetJobTimeout(int16_t seconds);
  void SetWaitTimeout(int16_t seconds);

  // ---- State read by the generator and the tests ----
  int32_t GetPageNumber() const { return pageNumber_; }
  int32_t GetNegative() const { return negative_; }
  const RWCString& GetTitle() const { return title_; }

 private:
  // The header's comments up to the prolog's beginning; the setup, from
  // its comment to its end.
  void WriteHeaderComments();
  void WriteSetup();

  // The procsets written (a bit per procset), the dictionaries begun (a
  // bit each) and their stack, innermost last.
  uint32_t procsetsWritten_ = 0;
  uint32_t procsetsActive_ = 0;
  int procsetStack_[3] = {};
  int procsetCount_ = 0;
  PSLIBPageDevice pageDevice_;
  PSLIBDraw draw_;

  int32_t pageNumber_ = 0;
  RWCString title_;

  int32_t errorHandler_ = 0;
  int32_t levelCheckPending_ = 0;
  int32_t jobTimeoutPending_ = 0;
  int16_t jobTimeout_ = 0;
  int32_t waitTimeoutPending_ = 0;
  int16_t waitTimeout_ = 0;
  int32_t setupString1Set_ = 0;
  RWCString setupString1_;
  int32_t setupString2Set_ = 0;
  RWCString setupString2_;
  int32_t cmykProcessColour_ = 0;
  int32_t negative_ = 0;
  int32_t colourStringsSet_ = 0;
  RWCString colourStrings_[6];
};
