// A sequence of the settings judge: what an administrator set up (the
// DEVMODE codec of the printer's data file and the features a
// configuration library offers at the printer's set-up), then what
// applications and users do, one step at a time. It reads and writes as one
// line of text, the form of a fixed row:
//
//   codec 1; library printing/Copies=3 locked; device configure.plurex off ok; app collate=1
//
// Before the steps, besides the codec and the library: "printer NAME" names
// the printer (the world's own name when absent), and "other NAME
// CONTROL=VALUE..." adds a second printer of the driver, set up as the
// first and then changed on its device sheet's Configure page (each
// control set to the value, the sheet ended with OK), for the "hand" step.
//
// Steps are separated by "; ", words by blanks; a word with blanks or a
// semicolon is written in double quotes. A value "#N" names the N-th
// (counted from 0, wrapping) of what the module offers at the time: the
// N-th bin of DC_BINS, the N-th item of a list box. The verbs:
//
//   new                         an application starts from the printer's DEVMODE
//   app [via=convert|convert-short|update] [size=N] [extra=N] [version=X] [fields=X] [form=alone] FIELD=VALUE...
//                               the application's DEVMODE with public fields
//                               set, taken by DrvDocumentProperties (with
//                               DM_UPDATE too for update) or DrvConvertDevMode
//                               (first into short output buffers for
//                               convert-short); size, extra and version
//                               make it an earlier one, fields sets dmFields,
//                               form=alone names the paper by dmFormName only
//   private ID=VALUE            the driver's own setting ID changed in it
//   doc CONTROL VALUE ok|cancel a control of the document sheet set
//   device CONTROL VALUE ok|cancel  a control of the device sheet set
//   store KIND N                a damaged DEVMODE stored for the printer
//   print                       a job printed with the DEVMODE in the three languages
//   look                        both sheets opened and read against the DEVMODE
//                               and the capabilities
//   reload                      the module let go and loaded again
//   hand                        the application's DEVMODE handed to the second
//                               printer: DrvDocumentProperties,
//                               DrvConvertDevMode, DevQueryPrintEx and a
//                               job there
//   upgrade [from=framing] [groups=portable]
//                               a driver upgrade: the printer's DEVMODE stored
//                               with its settings in the framing's layout,
//                               its stored groups in the portable form, as
//                               the earlier driver left them; then
//                               DrvUpgradePrinter and the module loaded again
//   relibrary PATH=OPTION [locked]
//                               the configuration library's feature changed
//                               after the set-up (the library installed
//                               first where there was none), and the printer
//                               set up again
#pragma once

#include <string>
#include <vector>

#include "support/settingsjudge/SettingsWorld.h"

namespace qvtest {

struct SettingsStep {
  std::string verb;
  std::vector<std::string> words;

  // "KEY=VALUE" words: the value of key, or fallback.
  std::string Get(const std::string& key, const std::string& fallback = "") const;
  std::string Text() const;
  bool operator==(const SettingsStep& other) const { return verb == other.verb && words == other.words; }
};

struct SettingsSequence {
  int codec = 0;
  std::string printer;  // the printer's name (UTF-8); empty: the world's own
  std::string other;    // the second printer's name; empty: none
  std::vector<std::string> otherConfig;  // its Configure page: "CONTROL=VALUE"
  std::vector<LibraryFeature> library;
  std::vector<SettingsStep> steps;

  std::string Text() const;
  // Reads the text form; false with a message for a text it cannot read.
  static bool Parse(const std::string& text, SettingsSequence* out, std::string* why);
};

// Splits a step's text into words, quotes removed.
std::vector<std::string> SettingsWords(const std::string& text);
// A word as the text form writes it (quoted when it must be).
std::string SettingsWord(const std::string& word);

}  // namespace qvtest
