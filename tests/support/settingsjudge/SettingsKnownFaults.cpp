#include "support/settingsjudge/SettingsKnownFaults.h"

namespace qvtest {

namespace {

// What the explaining tests of the faults below read a finding with.
[[maybe_unused]] bool Ends(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
[[maybe_unused]] bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<SettingsKnownFault> MakeFaults() {
  // A fault the judge finds is marked here, with its cause as far as it is
  // known, until its mend is in.
  return {
      // A damaged entry of the printer's stored settings (a setting whose id
      // no feature has) is kept by the framing's reader and dropped by the
      // older forms' reader, which rebuilds over the defaults: an upgrade
      // from the LZW layout hands out other settings than before it.
      // Rebuilding the framing's reads over the defaults drops the
      // extensions' own settings, which the defaults do not name.
      {"damaged-entry-read-otherwise-by-layout", "a damaged stored entry is kept in the framing, dropped in the LZW layout",
       [](const SettingsFinding& f) {
         return f.kind == "upgrade" && f.after.count("damaged") != 0 && Has(f.detail, "lzw layout") &&
                Has(f.detail, "(private area)");
       }},
      // PCL 5e names the page's media type from the medium it turns to the
      // page's orientation, taken anew from the printer's media, which
      // carries no type name: a page turned after its medium was chosen (a
      // two-sided letterhead job, turned for the duplex path) goes out
      // without its type, which PCL XL and PostScript keep.
      {"pcl5e-media-type-lost-on-a-turned-page", "a turned PCL 5e page goes out without its media type",
       [](const SettingsFinding& f) {
         return f.kind == "job" && f.subject == "pcl5e media type" && Ends(f.detail.substr(0, f.detail.find(" [")), "the job's is \"\"");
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
