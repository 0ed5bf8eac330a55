#include "support/SettingsKnownFaults.h"

namespace qvtest {

namespace {

// The output bins and media types a bin list may offer (system codes from
// 16680).
constexpr int kFirstOutputBin = 16680;
// DMPAPER_USER, a custom size.
constexpr int kCustomSize = 256;
// DMBIN_AUTO, the automatic selection.
constexpr int kAutoSelect = 7;
// The bin list while forms are assigned to trays.
constexpr const char* kFormSourceOnly = "DC_BINS: 15";
// DMBIN_FORMSOURCE.
constexpr int kFormSource = 15;

bool Offered(const SettingsFinding& f) {
  return f.kind == "offered-replaced" || f.kind == "offered-refused" || f.kind == "refused-reason";
}

std::vector<SettingsKnownFault> MakeFaults() {
  return {
      {"collation-follows-constant",
       "DC_COLLATE reads the model's constant, not the installed Plurex unit, so a collation it offers is replaced or "
       "held",
       [](const SettingsFinding& f) {
         return (Offered(f) && f.subject == "dmCollate") || (f.kind == "disagree" && f.subject == "collate");
       }},
      {"output-bins-as-sources",
       "DC_BINS offers the output bins (and keeps those of an accessory taken away), but an application's choice of "
       "one is replaced by a tray or held",
       [](const SettingsFinding& f) {
         return (Offered(f) && f.subject == "dmDefaultSource" && f.value >= kFirstOutputBin) ||
                (f.kind == "disagree" && f.subject == "output bins");
       }},
      {"trays-not-installed-kept",
       "a tray that is not installed and not in DC_BINS is kept and prints",
       [](const SettingsFinding& f) {
         return (f.kind == "unoffered-kept" || f.kind == "unoffered-accepted") && f.subject == "dmDefaultSource" &&
                f.value < kFirstOutputBin && f.offered != kFormSourceOnly;
       }},
      {"stored-devmode-handed-out-unsound",
       "the printer's stored DEVMODE is handed out with what the driver ignores (fields out of range, junk past names "
       "and settings, fields whose bit is clear), and a DEVMODE written over a longer one keeps its stale bytes",
       [](const SettingsFinding& f) {
         return f.kind == "stale-bytes" || f.kind == "ignored-bytes" ||
                (f.kind == "not-fixed" && f.subject == "past the settings") ||
                (f.after.count("damaged") != 0 && (f.kind == "invalid" || f.kind == "not-fixed" || f.kind == "unoffered-kept" ||
                                                   f.kind == "offered-replaced" || f.kind == "offered-refused"));
       }},
      {"compact-codec-settings-lost",
       "with the compact codec, the extension registry group (368) the module stores does not read back, so the "
       "document settings are rebuilt from the model's defaults: what the sheets, the configuration library and "
       "the installed options set is lost",
       [](const SettingsFinding& f) {
         return f.codec == 1 && (f.kind == "sheet-lost" || f.kind == "config-ignored" || f.kind == "lock-dropped" ||
                                 f.kind == "config-not-exported" || f.kind == "disagree" || f.kind == "offered-refused" ||
                                 f.kind == "job");
       }},
      {"duplex-unit-not-followed",
       "with the duplex unit taken away DC_DUPLEX is 0 and the Finishing page greys two-sided printing, but an "
       "application's duplex is kept and DevQueryPrintEx lets it print",
       [](const SettingsFinding& f) {
         return (f.kind == "unoffered-kept" || f.kind == "unoffered-accepted") && f.subject == "dmDuplex";
       }},
      {"papers-of-assigned-forms",
       "with forms assigned to trays DC_PAPERS offers only the assigned forms, but a DEVMODE asking for another paper "
       "is kept and DevQueryPrintEx lets it print",
       [](const SettingsFinding& f) {
         return (f.kind == "unoffered-kept" || f.kind == "unoffered-accepted") && f.subject == "dmPaperSize";
       }},
      {"form-source-not-followed",
       "with forms assigned to trays DC_BINS offers the form source alone, but the printer's DEVMODE and an "
       "application's keep asking for a tray; the sheets still make custom sizes and quick sets the document cannot "
       "keep, and lose them",
       [](const SettingsFinding& f) {
         return ((f.kind == "unoffered-kept" || f.kind == "unoffered-accepted") && f.subject == "dmDefaultSource" &&
                 f.offered == kFormSourceOnly) ||
                (f.after.count("forms") != 0 && f.kind == "sheet-lost") ||
                (f.kind == "offered-replaced" && f.subject == "dmDefaultSource" && f.value == kFormSource);
       }},
      {"auto-select-refused",
       "DC_BINS offers Auto Select (DMBIN_AUTO), but DevQueryPrintEx refuses it as a tray not installed; with the "
       "2000-sheet input tray installed the printer's own DEVMODE asks for it, so every job is held",
       [](const SettingsFinding& f) {
         return f.kind == "offered-refused" && f.subject == "dmDefaultSource" && f.value == kAutoSelect;
       }},
      {"collation-policy-follows-model",
       "the collation policy of some paths reads the model's Plurex unit, not the installed one: with the unit taken "
       "away (on the device sheet or by the configuration library) the printer's DEVMODE and its conversions "
       "disagree on DM_COLLATE",
       [](const SettingsFinding& f) {
         return f.kind == "not-fixed" &&
                (f.detail.find("(dmFields)") != std::string::npos || f.detail.find("(dmCollate)") != std::string::npos);
       }},
      {"own-settings-unchecked",
       "the driver's own settings in an application's DEVMODE are taken unchecked: a resolution of 0 is handed out "
       "as dmYResolution 0",
       [](const SettingsFinding& f) {
         return f.after.count("private") != 0 &&
                (f.kind == "invalid" || f.kind == "not-fixed" || f.kind == "unoffered-kept" || f.kind == "job" ||
                 f.kind == "disagree" || f.kind == "offered-replaced" || f.kind == "offered-refused");
       }},
      {"custom-size-rules-not-in-devmode",
       "for a custom paper size the sheets take two-sided printing away and feed the paper from Tray 1, while the "
       "DEVMODE keeps its duplex and its tray, and the job prints them",
       [](const SettingsFinding& f) {
         return f.kind == "disagree" && (f.subject == "duplex" || f.subject == "source") && f.value == kCustomSize;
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
