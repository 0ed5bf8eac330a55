// The configuration library's features the settings judge offers at the
// printer's set-up, with what each option means for the setting the driver
// keeps: the feature's path, the feature id of the setting and the value
// (or, for a media type, the name) each option text stands for. The judge
// looks for the setting wherever the module's settings keep it, so the
// table says nothing of the groups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvtest {

struct LibraryOption {
  std::string text;   // the library's option text
  int value = 0;      // the setting's value
  std::string name;   // for a text setting (a media type): its text
  std::string shown;  // what the control where the user meets it shows (empty: not read)
};

struct LibraryFeatureKind {
  std::string path;  // "printing/Copies"
  int32_t id = 0;    // the setting
  std::vector<LibraryOption> options;
  bool text = false;      // the setting is a text (a media name)
  bool lockable = false;  // a lock on it reaches the locked features
  // A sub-feature, read when its parent feature's option is the parent's
  // value 1 (the parent's path is the sub-feature's without its last part),
  // or any other value where the parent's `subsBesideOne` is set (pages per
  // sheet: the borders and the order of several pages a sheet).
  bool sub = false;
  // The path the feature is written back to, when not its own.
  std::string exportPath;
  bool subsBesideOne = false;
  // Where the user meets the feature, read by the judge on the sheets
  // opened on the printer's DEVMODE (and in DC_STAPLE): each option's
  // `shown` text is what that control shows.
  // kControl: the control of the sheets named `control` (a name of
  // support/settingsjudge/SettingsControls.h), read on the sheet opened on the printer's
  // DEVMODE; a check box shows "1" or "0".
  // kJobPjl: the job printed with the printer's DEVMODE, its PJL variable
  // named `control` (what no page shows).
  enum class Meets { kNowhere, kOutputAccessory, kInputAccessory, kOutputBin, kPagesPerSheet, kControl, kJobPjl } meets =
      Meets::kNowhere;
  // What the handler makes of an option text it does not list (another
  // text, or a known one in other letter case): the shown text then, empty
  // when the control keeps what it showed.
  std::string unknownShown;
  std::string control;  // kControl: the control that shows the feature
  // The control shows more than the option says (a booklet's binding after
  // its paper): its text ends with the option's `shown` text.
  bool shownEnds = false;
};

const std::vector<LibraryFeatureKind>& LibraryFeatureKinds();
const LibraryFeatureKind* FindLibraryFeature(const std::string& path);
// The option of a feature that stands for the option text, or null.
const LibraryOption* FindLibraryOption(const LibraryFeatureKind& kind, const std::string& text);

}  // namespace qvtest
