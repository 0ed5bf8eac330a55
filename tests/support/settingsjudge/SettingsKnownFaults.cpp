#include "support/settingsjudge/SettingsKnownFaults.h"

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
      // The compact codec, and a watermark (any, "None" too) the library
      // chose at the set-up: the printer's stored DEVMODE is no fixed
      // point, its settings come back shorter from both exports.
      {"library-watermark-compact-not-fixed", "the printer's DEVMODE after a library watermark does not convert to itself",
       [](const SettingsFinding& f) {
         return f.kind == "not-fixed" && f.codec == 1 && f.after.count("library") != 0 &&
                Has(f.detail, "printer after set-up") && Has(f.detail, "(private area)");
       }},
      // A watermark source other than the document's own (381 not 0) in the
      // driver's own settings: the Effects page shows the watermark, the
      // job draws none.
      {"watermark-of-another-source-not-printed", "a watermark of another source is shown but not printed",
       [](const SettingsFinding& f) {
         return f.kind == "job" && Ends(f.subject, " watermark") && f.after.count("private") != 0 &&
                Has(f.detail, "and the job's first side draws none");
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
