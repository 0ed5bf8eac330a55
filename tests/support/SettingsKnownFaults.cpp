#include "support/SettingsKnownFaults.h"

namespace qvtest {

namespace {

bool Ends(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<SettingsKnownFault> MakeFaults() {
  // A fault the judge finds is marked here, with its cause as far as it is
  // known, until its mend is in.
  return {
      // The driver keeps the DEVMODE it loaded last and, given the same
      // bytes again, hands back what it computed under the installed
      // options of before the device sheet's change: DrvDocumentProperties
      // then disagrees with DrvConvertDevMode, and what it hands back
      // holds what is no longer offered.
      {"devmode-of-old-options", "a DEVMODE taken again after the device sheet is computed under the old options",
       [](const SettingsFinding& f) {
         if (f.after.count("device") == 0) return false;
         if (f.kind == "paths-disagree") return true;
         return (f.kind == "unoffered-kept" || f.kind == "not-fixed") && f.detail.compare(0, 21, "DrvDocumentProperties") == 0;
       }},
      // A media type set on the Paper page, then forms assigned to trays:
      // the page shows "Auto Select", the settings and the job keep the
      // type.
      {"type-kept-under-forms", "a media type the Paper page no longer shows is kept and printed",
       [](const SettingsFinding& f) {
         return f.kind == "job" && Ends(f.subject, " media type") && f.after.count("forms") != 0 && Has(f.detail, "\"Auto Select\"");
       }},
      // An output bin of an accessory taken away (on the device sheet, or
      // a DEVMODE of a printer with the accessory) is kept and printed
      // while the Destination page shows the top bin.
      {"bin-of-an-accessory-taken-away", "an output bin of an accessory no longer installed is printed",
       [](const SettingsFinding& f) {
         return f.kind == "job" && Ends(f.subject, " output bin") && Has(f.detail, "\"Top Bin (Face-Down)\"") &&
                Has(f.detail, "OUTBIN=OPTIONALOUTBIN");
       }},
      // A booklet kept after the duplex unit is taken away: the sheet
      // shows booklet "Off", the job prints a booklet.
      {"booklet-without-duplex-unit", "a booklet is printed after the duplex unit is taken away",
       [](const SettingsFinding& f) {
         return f.kind == "job" && f.after.count("device") != 0 &&
                (Ends(f.subject, " booklet") || Ends(f.subject, " duplex") || Ends(f.subject, " orientation")) &&
                (Has(f.detail, "booklet is \"Off\"") || Has(f.detail, "duplex 0,") || Has(f.detail, "is portrait"));
       }},
      // A paper named by its form name alone (no paper number): the
      // DEVMODE keeps the paper of before, and a form the printer does not
      // offer passes DevQueryPrintEx (any spooler form is taken).
      {"form-name-alone", "a paper named by its form name alone is not taken, nor refused when not offered",
       [](const SettingsFinding& f) { return f.kind == "form-name"; }},
      // For a landscape DEVMODE, DC_MINEXTENT and DC_MAXEXTENT give the
      // length where the width belongs (the greatest custom size 3556 wide
      // and 2159 long), while dmPaperWidth and dmPaperLength, and what
      // DrvDocumentProperties keeps of them, are the paper's whatever the
      // orientation: width up to 2159, length up to 3556.
      {"extents-turned", "the custom-size extents give the length as the width",
       [](const SettingsFinding& f) { return f.kind == "custom-size" && f.subject == "outside the extents"; }},
      // The configuration library answering that no stapling accessory is
      // installed: the Configure page shows none, DC_STAPLE stays 1 (the
      // import never clears the stapler the device sheet clears).
      {"stapler-kept-by-the-library", "a library that installs no stapling accessory leaves DC_STAPLE 1",
       [](const SettingsFinding& f) { return f.kind == "config-unseen" && f.subject == "physical/AccessoryOutputBins staple"; }},
      // The configuration library's output bin "Left" is kept in the
      // printer's settings and printed (OUTBIN=LOWER), and the Destination
      // page opened on the printer's DEVMODE shows the top bin.
      {"library-bin-not-shown", "the library's output bin is printed but not shown on the Destination page",
       [](const SettingsFinding& f) {
         if (f.kind == "config-unseen") return f.subject == "printing/OutputBin" && Has(f.detail, "\"Top Bin (Face-Down)\"");
         return f.kind == "job" && Ends(f.subject, " output bin") && Has(f.detail, "\"Top Bin (Face-Down)\"") &&
                Has(f.detail, "OUTBIN=LOWER");
       }},
  };
}

}  // namespace

const std::vector<SettingsKnownFault>& SettingsKnownFaults() {
  static const std::vector<SettingsKnownFault> faults = MakeFaults();
  return faults;
}

const SettingsKnownFault* ExplainingFault(const SettingsFinding& finding) {
  for (const SettingsKnownFault& fault : SettingsKnownFaults())
    if (fault.explains(finding)) return &fault;
  return nullptr;
}

}  // namespace qvtest
