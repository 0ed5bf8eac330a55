// What the settings judge checks of every DEVMODE the module hands out, by
// any path: that it is valid (every public field whose dmFields bit is set
// within its range, the private header the driver's own, the settings
// whole), that it is a fixed point of the module (taken again by
// DrvConvertDevMode and DrvDocumentProperties it comes back byte for byte,
// and nothing stale lies past its settings), and that it holds only what
// the capability queries offer for it, which DevQueryPrintEx lets print;
// and of an application's own DEVMODE, that a choice not offered makes
// DevQueryPrintEx refuse it with that choice's reason. The findings name
// the field, the capability or the control they are about, for the known
// faults' table.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/settingsjudge/SettingsJobReading.h"
#include "support/settingsjudge/SettingsWorld.h"

namespace qvtest {

struct SettingsFinding {
  std::string kind;     // "invalid", "not-fixed", "stale-bytes", "offered-replaced", ...
  std::string subject;  // the field, capability, control or feature
  int value = 0;        // the value concerned
  std::string detail;   // for a person
  std::string typed;    // sheet findings: the text the user typed
  // What came before in the sequence that may bear on the finding:
  // "damaged" (a damaged DEVMODE was stored for the printer), "private"
  // (the driver's own settings were changed in an application's DEVMODE),
  // "forms" (forms were assigned to trays), "device" (the device sheet
  // changed the printer while the application ran), "library" (a
  // configuration library set the printer up), "relibrary" (the library
  // changed after the set-up), "handed" (a DEVMODE was handed to the
  // second printer), "upgrade" (the driver was upgraded).
  std::set<std::string> after;
  int codec = 0;             // the DEVMODE codec of the printer's data file
  std::string offered;       // what the capabilities offered, for a choice ("DC_BINS: 6 1 3")
  int step = -1;             // the step (-1: the set-up)

  std::string Text() const;
};

// Where two DEVMODEs first differ (the shorter one's size when one is the
// other's start), and the same for a person: "byte 94 (dmDuplex) 2 became 1".
size_t FirstDifferenceAt(const SettingsBytes& a, const SettingsBytes& b);
std::string FirstDifference(const SettingsBytes& a, const SettingsBytes& b);

// The name of the public field at offset ("dmCopies").
std::string PublicFieldName(size_t offset);

// What the capability queries offer for a DEVMODE.
struct SettingsOffers {
  std::vector<int> bins, papers;
  std::vector<std::pair<int, int>> resolutions;
  bool duplex = false, collate = false, landscape = false;
  int copies = 0;
};
SettingsOffers OffersFor(SettingsWorld& world, SettingsBytes* dm);

// A choice of a public field (the resolution is dmPrintQuality with
// dmYResolution), as the checks and the steps read and write them.
struct PublicChoice {
  std::string field;  // "dmDefaultSource"
  int value = 0;
  int second = 0;     // dmYResolution for the resolution
};
// The choices of the fields the capabilities describe, of a DEVMODE, for
// the fields whose dmFields bits are set.
std::vector<PublicChoice> ChoicesOf(const SettingsBytes& dm);
// Whether the capabilities offer the choice; a field they say nothing of
// counts as offered.
bool IsOffered(const SettingsOffers& offers, const PublicChoice& choice);
// A choice ("dmDefaultSource 7", "the resolution 600x300") and what the
// capabilities offer for its field ("DC_BINS: 6 1 3"), for messages.
std::string ChoiceText(const PublicChoice& choice);
std::string OfferedText(const SettingsOffers& offers, const std::string& field);
// The field a DevQueryPrintEx reason names ("dmDefaultSource" for the tray
// message); "DEVMODE" for the general one.
std::string ReasonField(const std::u16string& reason);

// Checks one handed-out DEVMODE (each of the three kinds of findings).
void CheckValid(const HandedOut& h, std::vector<SettingsFinding>* findings);
void CheckFixedPoint(SettingsWorld& world, const HandedOut& h, std::vector<SettingsFinding>* findings);
void CheckOffersAgree(SettingsWorld& world, const HandedOut& h, std::vector<SettingsFinding>* findings);
// An application's own DEVMODE, handed to a job as it is: each choice it
// asked for that is not offered makes DevQueryPrintEx refuse it, with that
// choice's reason (any reason where reasonCounts is false: the DEVMODE it
// was made from was refused already).
void CheckRefusedAsNotOffered(SettingsWorld& world, const SettingsBytes& dm, const SettingsOffers& offers,
                              const std::vector<PublicChoice>& asked, bool reasonCounts,
                              std::vector<SettingsFinding>* findings);

// The watermark the Effects page shows ("" or "(none)" for none) against
// the sides of a one-page document's job. The judge's page draws no text,
// so text on a side is the watermark, and the side that draws it is the
// document's page: the print path adds blank sides that carry none (a
// booklet's padding, the blank back of a sheet printed two-sided back to
// front, which then comes first), so the page need not be the first side.
// PostScript shows a watermark of plain letters by its letters. Empty when
// the job agrees, else what a person reads.
std::string WatermarkDisagreement(const std::string& mark, const std::vector<SettingsJobSide>& sides, bool byLetters);

}  // namespace qvtest
