// The settings judge: runs a sequence (support/settingsjudge/SettingsSequence.h) in its
// world (support/settingsjudge/SettingsWorld.h) and checks after every step:
//  1. every DEVMODE the module handed out in the step, by any path, is
//     valid and a fixed point (support/settingsjudge/SettingsChecks.h);
//  2. a value a capability query offers, chosen by the application, is
//     kept, and DevQueryPrintEx lets the DEVMODE print; a value not offered
//     is replaced, or refused with its reason;
//  3. the sheets show what the DEVMODE holds and offer what the
//     capabilities offer ("look");
//  4. each configuration-library feature offered at the set-up changed the
//     setting where the module keeps it, its lock reached the locked
//     features, and the device sheet's OK writes it back;
//  5. a control set and accepted shows on the sheet opened again (or the
//     user was told why not), and a job printed with the DEVMODE asks the
//     printer for its copies and duplex in each language ("print").
// A finding of the same kind about the same subject is kept once; the run
// stops after the first step with a finding that no known fault explains
// (support/settingsjudge/SettingsKnownFaults.h).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "support/settingsjudge/SettingsChecks.h"
#include "support/settingsjudge/SettingsJobReading.h"
#include "support/settingsjudge/SettingsLibraryFeatures.h"
#include "support/settingsjudge/SettingsSequence.h"
#include "support/settingsjudge/SettingsWorld.h"

namespace qvtest {

// What the sheets show, read while they are open: the controls the judge
// holds the DEVMODE and the jobs to.
struct SettingsSheetLook {
  std::u16string paper, source, copies, bin, mediaType, booklet, pagesPerSheet, watermark, fitPaper;
  std::vector<std::u16string> papers, sources, bins, mediaTypes, bookletItems;
  bool landscape = false, rotated = false, duplex = false, duplexEnabled = false, stapleEnabled = false;
  bool staple = false, fit = false;
  bool plurex = false, duplexUnit = false, seen = false, deviceSeen = false;
  bool altLetterhead = false;  // the Configure page's "More" dialog: "&Alternative letterhead mode"
  std::u16string outputAccessory, inputAccessory;
};

struct SettingsVerdict {
  std::vector<SettingsFinding> findings;
  // The sequence as it ran, each value named by its place ("#N") given as
  // what it stood for where that is a number the module offered.
  std::string resolved;
  std::string error;  // the world could not be made
  int stepsRun = 0;
};

class SettingsJudge {
 public:
  SettingsVerdict Judge(const SettingsSequence& sequence);

 private:
  void Step(SettingsStep& step);
  void New();
  void App(SettingsStep& step);
  void Private(SettingsStep& step);
  // DrvConvertDevMode into output buffers shorter than the driver's DEVMODE.
  void ShortConversion(const SettingsBytes& in);
  // A paper asked for by its form name alone: a form the printer offers is
  // that paper, one it does not offer is refused by DevQueryPrintEx.
  void CheckFormAlone(const SettingsBytes& in, const SettingsBytes& out, const std::vector<std::u16string>& paperNames);
  // An application's custom size against DC_MINEXTENT and DC_MAXEXTENT:
  // one within them prints, one outside is neither kept nor printed.
  void CheckCustomSize(const SettingsBytes& in, const SettingsBytes& out, const SettingsOffers& offers,
                       const std::vector<std::u16string>& paperNames);
  void Sheet(SettingsStep& step, bool device);
  // The second printer's Configure page changed as the sequence says.
  void ConfigureOther(std::vector<std::string>& config);
  // The application's DEVMODE handed to the second printer: taken there by
  // DrvDocumentProperties and DrvConvertDevMode, which agree, keeping what
  // that printer offers of its choices and dropping the rest, which
  // DevQueryPrintEx refuses with the dropped choice's reason; the sheets
  // opened there show what it takes and a job prints it.
  void Hand();
  // A driver upgrade over state in the earlier driver's forms, then the
  // application's DEVMODE used (see SettingsSequence.h).
  void Upgrade(SettingsStep& step);
  // The configuration library changed after the set-up, and the printer
  // set up again: the library as it is now is judged as at the set-up.
  void Relibrary(SettingsStep& step);
  void Store(SettingsStep& step);
  // A job printed with the application's DEVMODE in the languages given
  // (all three when empty).
  void Print(std::vector<std::string> languages = {});
  void Look();
  // Both sheets opened on the DEVMODE (the document sheet as the
  // application opens it) and read, then cancelled.
  SettingsSheetLook LookAtSheets(const SettingsBytes& raw);
  // A job's settings, read from its bytes, against what the DEVMODE the
  // driver takes now (dm) and the sheets (look) say.
  void CheckJob(const std::string& language, const SettingsJob& job, const SettingsBytes& dm,
                const SettingsSheetLook& look);
  // What a running application does after the device sheet changed the
  // printer, with the module as it is (no reload): its unchanged DEVMODE
  // taken by DrvDocumentProperties and by DrvConvertDevMode, which agree
  // to the byte, checked by DevQueryPrintEx and printed.
  void CarryOn();
  // Whether the sheets take the application's choice back as the DEVMODE
  // handed out (out) did: on the document sheet opened on out, the same
  // choice is not offered, greyed, or refused or undone with a message (the
  // sheets' paper rules: a tray that does not take the paper, two-sided
  // printing on a paper that cannot take it). name is the choice's name as
  // the capabilities give it (a paper or a bin).
  bool SheetsTakeBack(const SettingsBytes& out, const PublicChoice& choice, const std::u16string& name);
  // The DEVMODE as the driver takes it now (DrvDocumentProperties). The
  // application's DEVMODE was handed out before the steps since; one handed
  // out before an installable option was taken away on the device sheet
  // asks for what the printer no longer has (two-sided printing without
  // the duplex unit, a tray taken away): the driver, the sheets and the
  // job take it away, and DevQueryPrintEx, which holds such a DEVMODE's
  // job, must say so (a finding otherwise).
  SettingsBytes TakenNow(const SettingsBytes& dm);
  // The capabilities the sheets do not show, for the DEVMODE the driver
  // takes now: DC_FIELDS, DC_PAPERSIZE, DC_MINEXTENT and DC_MAXEXTENT,
  // DC_MEDIAREADY, DC_NUP, DC_TRUETYPE, DC_COLORDEVICE, DC_PRINTERMEM.
  void CheckCapabilities(const SettingsBytes& taken);
  void CheckLibrary(const std::vector<LibraryFeature>& library);
  // The library's features read where the user meets them: the sheets'
  // controls opened on the printer's DEVMODE, and DC_STAPLE.
  void CheckLibraryWhereMet(const std::vector<LibraryFeature>& library);
  // What the control of the sheets named name shows, on the sheet opened on
  // the printer's DEVMODE.
  std::u16string LibraryControlShows(const std::string& name, const SettingsBytes& printer);
  // The option the printer takes for the library's option: the option
  // itself, or what takes its place on this printer (the top bin for the
  // printer's own second bin beside an output accessory's bins, no
  // retention without the hard disk).
  const LibraryOption* AsTaken(const LibraryFeatureKind& kind, const LibraryOption* option) const;
  void CheckHandedOut();
  void Add(SettingsFinding finding);
  // The application's DEVMODE, the printer's when it has none yet.
  SettingsBytes& Current();

  SettingsWorld world_;
  std::vector<LibraryFeature> library_;  // the library's features as they are now
  bool outputAccessory_ = true;          // the printer has an output accessory installed
  bool hardDisk_ = true;                 // the printer has its hard disk installed
  bool retentionTakenBack_ = false;      // the Configure page holds no job retention (no disk, little memory)
  bool bookletAsked_ = false;            // the library asks for a booklet
  // The forms-to-trays rule as the NT Forms page's assignments give it:
  // what becomes of the job's paper, the paper a media type is checked on,
  // "Print Document On" and whether each media name has a tray with that
  // paper (empty: no assignments).
  struct FormsRule {
    bool assigned = false;
    bool known = true;  // the papers read are ones the judge can name
    std::string paper;  // the paper a media type must have a tray with
    std::string paperTaken;  // the job's paper after the rule ("" when it stays)
    bool fitTakenBack = false;
    std::set<std::string> typesWithPaper;  // the media types of trays holding that paper
    std::vector<std::string> papers;       // the papers the trays hold
  } forms_;
  FormsRule ReadFormsRule(const std::vector<LibraryFeature>& library, MPersistentObject* settings);
  SettingsBytes current_;
  std::set<SettingsBytes> checked_;
  std::set<std::string> after_;  // what came before (SettingsFinding::after)
  bool stop_ = false;  // a finding no known fault explains
  int step_ = -1;
  std::string failure_;  // a step that could not be taken
  std::vector<SettingsFinding> findings_;
};

}  // namespace qvtest
