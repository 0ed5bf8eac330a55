// GOutputBinChoice: which output bin a job keeps. The Destination page's
// output bin rule and the validation of a DEVMODE both ask it, so that the
// page, the DEVMODE an application is handed back and the job leave by
// the same bin: the printer's two built-in bins always hold; an automatic
// bin or an output accessory's bin gives way to the top bin where the
// accessory's bins do not take the paper or its type, or where the
// printer needs the PJL job commands to choose the bin and they are off.
#pragma once

#include "model/GAccessoryStapling.h"
#include "rw/RWCString.h"

namespace GOutputBinChoice {

// The top bin (face down), which takes every job.
inline constexpr int kTopBin = 1;
// The printer's second built-in bin.
inline constexpr int kSecondBin = 2;

// What the bin is weighed against, each as the settings hold it.
struct BinAsked {
  int bin = kTopBin;  // OutputBin
  RWCString accessory;  // AccessoryOutputBins, the installed output accessory
  // The paper printed ("Print Document On" the target, else the paper
  // size), as the accessory's bins weigh it (GAccessoryStapling::SizeForBins).
  int paper = 0;
  RWCString mediaType;  // MediaType as the Paper page shows it
  // The printer needs the PJL job commands to choose a bin
  // (PJLJobCommandsNeeded) and "Send PJL - Job Commands" is off.
  bool pjlJobCommandsOff = false;
};

// Whether the bin is one of the printer's two built-in bins, which the
// accessory, the paper and the PJL job commands leave alone.
bool IsBuiltIn(int bin);
// Whether the accessory's bins refuse the paper type (the types no
// finishing takes); false for an accessory whose bins take every job.
bool RefusesType(const BinAsked& asked);
// Whether the accessory's bins refuse the paper; false for an accessory
// whose bins take every job.
bool RefusesPaper(const BinAsked& asked, const GAccessoryStapling::PaperMeasure& measure);
// The bin the job keeps: the bin asked for, or the top bin when it is not
// a built-in bin and the accessory refuses the paper type or the paper, or
// the PJL job commands are off where the printer needs them.
int BinHeld(const BinAsked& asked, const GAccessoryStapling::PaperMeasure& measure);

// Why the Configure page turns the PJL job commands on for a printer that
// needs them (a reason string id: Sparetone on, Zep off, job retention on,
// a bin other than the top one, weighed in that order); 0 for none. Each
// value as the settings hold it, a missing one read as 0.
int JobCommandsReason(int sparetone, int zep, int retention, int bin);

}  // namespace GOutputBinChoice
