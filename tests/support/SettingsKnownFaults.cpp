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
      // The configuration library's output bin "Left" is kept in the
      // printer's settings and printed (OUTBIN=LOWER), and the Destination
      // page opened on the printer's DEVMODE shows the top bin.
      {"library-bin-not-shown", "the library's output bin is printed but not shown on the Destination page",
       [](const SettingsFinding& f) {
         if (f.kind == "config-unseen") return f.subject == "printing/OutputBin" && Has(f.detail, "\"Top Bin (Face-Down)\"");
         if (f.kind == "config-ignored") return f.subject == "printing/OutputBin" && Has(f.detail, "is 1, not 2");
         if (f.kind == "config-not-exported")
           return f.subject == "printing/OutputBin" && Has(f.detail, "=Left") && Has(f.detail, "printing/OutputBin=Top");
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
