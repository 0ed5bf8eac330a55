// The Configure page's own controls and those of its "More Configuration
// Options" dialog: "&Duplexing Unit", "&Update Now" (fetches the printer's
// options and records them as a named bundle), "M&ore..." (the dialog, with
// an undo level), the printer hard disk with job retention, the driver work
// space (shown in units with two decimals), "&Ignore Application
// Collation", "&Alternative letterhead mode" and "I&nclude Types in
// Application\nSource List", and the font DIMM switch with its
// "&Configure..." button.
#pragma once

#include <cstdint>

#include "model/GFeatureIds.h"
#include "resources/DialogIds.h"
#include "resources/HelpIds.h"
#include "resources/StringIds.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GWrapper.h"
#include "win32/Types.h"

// A check box over one keyed setting: checked when the value is 1.
class GConfigureCheckWrapper : public GWrapper {
 public:
  GConfigureCheckWrapper(GKeyedFeatureAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

 protected:
  GKeyedFeatureAccessor* Keyed() const { return static_cast<GKeyedFeatureAccessor*>(accessor_); }
  int IsBoxChecked() const;
};

class GDuplexUnitAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GDuplexUnitAccessor(GUISession* session);
  // Without the unit (and without manual two-sided printing) the job is
  // printed one-sided.
  int SetValue(int16_t value) override;
};

class GDuplexUnitWrapper : public GConfigureCheckWrapper {
 public:
  GDuplexUnitWrapper(GDuplexUnitAccessor* accessor, const GControlRow* table);
};

class GUpdateNowAccessor : public GFeatureAccessor {
 public:
  // The bundle an update names.
  static constexpr int kUpdateBundle = StringIds::kAutomaticUpdate;
  static constexpr int kBundleA = StringIds::kUpdateKindUser;
  static constexpr int kBundleB = StringIds::kUpdateKindAdmin;

  explicit GUpdateNowAccessor(GUISession* session);
  // Asks the printer for its options with the wait cursor shown: 0 on
  // success, else the auto-configuration's result. On success the update's
  // bundle is recorded.
  int16_t RunUpdate(HWND dialog);
  // Names the first bundle of that id (when it has no name yet) and takes
  // the snapshot of the options when the id and the state ask for it. 1
  // when the bundle was named now; 0 without a bundle of that id.
  int RecordBundle(int id, int* recorded);
  int16_t GetAutoConfigurationState();
  int16_t GetBidiUpdateAvailable();
};

class GUpdateNowWrapper : public GWrapper {
 public:
  static constexpr int kModelMismatch = 8;
  GUpdateNowWrapper(GUpdateNowAccessor* accessor, const GControlRow* table);
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetControlFromFeature(int) override {}
  void ReadControlIntoFeature() override {}
  void RefreshAvailability() override;

 private:
  GUpdateNowAccessor* Update() const { return static_cast<GUpdateNowAccessor*>(accessor_); }
};

// "M&ore...": the "More Configuration Options" dialog.
class GMoreOptionsWrapper : public GWrapper {
 public:
  static constexpr int16_t kDialog = DialogIds::kMoreConfigurationDialog;
  static constexpr int16_t kDialogHelp = HelpIds::kMoreConfigurationDialogHelp;
  GMoreOptionsWrapper(GFeatureAccessor* accessor, const GControlRow* table);
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetControlFromFeature(int) override {}
  void ReadControlIntoFeature() override {}
  void RefreshAvailability() override { ApplyAvailability(kShownEnabled); }
  // Runs the dialog with an undo level; the button that ended it.
  int RunDialog();
};

class GHardDiskAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GHardDiskAccessor(GUISession* session);
  // The work space and (when the disk collates) collation follow the disk.
  int SetValue(int16_t disk) override;
  int HasChanged() override;
  int16_t GetJobRetention();
  void SetJobRetention(int16_t value);
  int16_t GetNeedsDisk();
  int16_t GetRetentionAvailable();
  int16_t GetMemory();
  int16_t GetAutoJobRetention();
};

class GHardDiskWrapper : public GWrapper {
 public:
  static constexpr int16_t kEnoughMemory = 32;
  // Rows: 0 "&Printer Hard Disk", 1 "Job Retention Enabled".
  GHardDiskWrapper(GHardDiskAccessor* accessor, const GControlRow* table);
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override {}
  void RefreshAvailability() override { ApplyAvailability(kShownEnabled); }

 private:
  GHardDiskAccessor* Disk() const { return static_cast<GHardDiskAccessor*>(accessor_); }
};

// "&Font DIMM(s)": whether the printer has font DIMMs. Switching it on
// enables the DIMM devices that have a descriptor.
class GFontDimmOptionAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GFontDimmOptionAccessor(GUISession* session);
  // The model's printer takes font DIMMs.
  int IsSupported();
  // The model shows the Fonts group.
  int IsOptionShown();
  int SetValue(int16_t value) override;
  int16_t GetAvailability() override { return 0; }
};

class GFontDimmOptionWrapper : public GWrapper {
 public:
  // Rows: 0 the "Fonts" group, 1 "&Font DIMM(s)", 2 "&Configure...".
  GFontDimmOptionWrapper(GFontDimmOptionAccessor* accessor, const GControlRow* table);
  void OnAttach() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

 private:
  GFontDimmOptionAccessor* Dimms() const { return static_cast<GFontDimmOptionAccessor*>(accessor_); }
  void RunConfigureDialog();
  // The first check opens the Configure Font DIMMs dialog.
  int configureAtFirstCheck_ = 0;
};

class GDriverWorkSpaceAccessor : public GRangeFeatureAccessor {
 public:
  static constexpr int16_t kDefaultWorkSpace = 414;
  static constexpr int16_t kDefaultWithDisk = 1157;
  explicit GDriverWorkSpaceAccessor(GUISession* session);
  int16_t GetDefaultWorkSpace();
  int HardDiskChanged();
};

class GDriverWorkSpaceWrapper : public GWrapper {
 public:
  static constexpr int kEditChars = 7;
  // Rows: 0 the edit, 1 the up-down.
  GDriverWorkSpaceWrapper(GDriverWorkSpaceAccessor* accessor, const GControlRow* table);
  void OnAttach() override;
  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override { ApplyAvailability(kShownEnabled); }

 private:
  GDriverWorkSpaceAccessor* Space() const { return static_cast<GDriverWorkSpaceAccessor*>(accessor_); }
  void Show();
  int16_t maximum_;
  int16_t minimum_;
  int16_t step_;
};

class GIgnoreCollationAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GIgnoreCollationAccessor(GUISession* session);
  int HasChanged() override;
  int IsCollationUnitOn();
};

class GIgnoreCollationWrapper : public GConfigureCheckWrapper {
 public:
  GIgnoreCollationWrapper(GIgnoreCollationAccessor* accessor, const GControlRow* table);
  void SetControlFromFeature(int force) override;
};

class GAltLetterheadAccessor : public GKeyedFeatureAccessor {
 public:
  static constexpr int32_t kTipAvailability = GFeatureIds::kConfigureTipAvailability;
  static constexpr int32_t kTipReason = GFeatureIds::kConfigureTipReason;
  static constexpr int kExplanation = StringIds::kAltLetterheadExplanation;
  explicit GAltLetterheadAccessor(GUISession* session);
  // Puts the mode's explanation into the tip; 0.
  int16_t GetAvailability() override;
};

class GTypesInSourceListAccessor : public GKeyedFeatureAccessor {
 public:
  explicit GTypesInSourceListAccessor(GUISession* session);
  int16_t GetAvailability() override;
};

// "&Alternative letterhead mode" and "I&nclude Types in Application\nSource
// List": a read that leaves the value other than the box shows puts the box
// right.
class GSettledCheckWrapper : public GConfigureCheckWrapper {
 public:
  GSettledCheckWrapper(GKeyedFeatureAccessor* accessor, const GControlRow* table);
  void ReadControlIntoFeature() override;
};

class GAltLetterheadWrapper : public GSettledCheckWrapper {
 public:
  GAltLetterheadWrapper(GAltLetterheadAccessor* accessor, const GControlRow* table);
};

class GTypesInSourceListWrapper : public GSettledCheckWrapper {
 public:
  GTypesInSourceListWrapper(GTypesInSourceListAccessor* accessor, const GControlRow* table);
};
