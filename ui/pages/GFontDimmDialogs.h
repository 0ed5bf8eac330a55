// The font DIMM dialogs: "Configure Font DIMMs" (7100) lists the font DIMMs
// registered for the printer and the fonts on the selected ones, enables
// and disables single fonts, removes DIMMs and adds one through "Add Font
// DIMM" (7200), whose problems "Error Configuring DIMM Fonts" (7300) lists.
// All three run without an undo level: the device registry is edited
// directly, OK makes removals final and writes the font switches, Cancel
// takes back what was added and removed since the dialog opened.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "resources/DialogIds.h"
#include "resources/HelpIds.h"
#include "rw/RWWString.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GListBox.h"
#include "ui/framework/GWrapper.h"

class GDriverInstance;
class GFontDimmInstaller;
class GUISession;

// One installed DIMM: its name, its descriptor and its fonts (names with
// their style suffixes) with the enabled flag of each.
class GFontDeviceEntry {
 public:
  GFontDeviceEntry(const RWWString& name, const RWWString& path, int deviceIndex);
  virtual ~GFontDeviceEntry();
  // Ignored when the name is listed; else the font goes in front and the
  // entry is modified.
  virtual void AddFont(const RWWString& name, int enabled);
  // 1 when found (the entry is then modified).
  virtual int SetFontEnabled(const RWWString& name, int enabled);
  // The flag; 1 for a name not listed.
  virtual int IsFontEnabled(const RWWString& name) const;
  virtual void SetModified(int modified) { modified_ = modified; }

  int HasFont(const RWWString& name) const;
  int GetModified() const { return modified_; }
  int GetDeviceKind() const { return deviceIndex_; }
  // The enabled flag of font i (its name into *name); 0 outside the list.
  int GetFontAt(int index, RWWString* name) const;
  int GetFontCount() const { return static_cast<int>(fonts_.size()); }
  const RWWString& GetName() const { return name_; }
  const RWWString& GetFileName() const { return path_; }

 private:
  struct Font {
    RWWString name;
    int enabled;
  };
  RWWString name_;
  RWWString path_;
  int modified_ = 0;
  int deviceIndex_;
  std::vector<Font> fonts_;  // the front first
};

class GFontDimmListAccessor : public GFeatureAccessor {
 public:
  explicit GFontDimmListAccessor(GUISession* session);
  ~GFontDimmListAccessor() override;

  // Lists the entry, or removes its descriptor when a listed DIMM has the
  // same name (the entry is deleted then).
  virtual void AddDimm(GFontDeviceEntry* entry);
  // Disables the listed DIMM of that name and moves it to the removed ones.
  virtual void RemoveDimm(const RWWString& name);
  // Makes removals final, writes the fonts switched on modified DIMMs and
  // remembers the names listed.
  virtual void ApplyDimms();
  // Disables the DIMMs listed since the last apply and enables the removed
  // ones again.
  virtual void RevertDimms();

  // Lists the enabled DIMM devices with their fonts. Font switches not yet
  // applied on a DIMM that is listed again are kept.
  void LoadDimms();
  int GetDimmCount() const { return static_cast<int>(dimms_.size()); }
  GFontDeviceEntry* GetDimm(int index) const;
  GFontDeviceEntry* FindDimm(const RWWString& name) const;
  int GetFreeDevice();
  // Sets (1) or clears the hidden attribute of the enabled DIMMs' files.
  void HideDimmFiles(int flag);

 private:
  GDriverInstance* Instance() const;
  RWWString ProtectedPart() const;

  std::list<GFontDeviceEntry*> dimms_;
  std::list<GFontDeviceEntry*> removed_;
  std::vector<RWWString> applied_;
};

// Dialog 7100. Rows: 0 the DIMMs, 1 "&Enable Font", 2 the fonts, 3
// "&Remove", 4 "&Add", 5 OK, 6 Cancel.
class GFontDimmsDialogWrapper : public GWrapper {
 public:
  static constexpr int16_t kDialog = DialogIds::kFontDimmsDialog;
  static constexpr int16_t kDialogHelp = HelpIds::kFontDimmsDialogHelp;
  // The add and error dialogs have no help context of their own.
  static constexpr int16_t kNoHelpContext = -1;
  static constexpr int kFontsExtent = 300;

  GFontDimmsDialogWrapper(GFontDimmListAccessor* accessor, const GControlRow* table);
  ~GFontDimmsDialogWrapper() override;

  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

  // Runs "Configure Font DIMMs" for the session: the button that ended it.
  static int RunDialog(GUISession* session, HWND owner);

 private:
  GFontDimmListAccessor* Dimms() const;
  void FillDimmList(int reload);
  void OnDimmSelection();
  void OnFontSelection();
  void OnSwitchFont();
  void OnRemove();
  void OnAdd();
  // The selected DIMMs, the last selected first.
  std::vector<GFontDeviceEntry*> SelectedDimms();
  RWWString StripState(const RWWString& line) const;

  GMultiSelectListBox dimmList_;
  GMultiSelectListBox fontList_;
  int mode_ = 1;
  RWWString enableText_;
  RWWString disableText_;
  RWWString enabledSuffix_;
  RWWString disabledSuffix_;
};

// Dialog 7200. Rows: 0 the name edit, 1 the location, 2 "&Browse...", 3 OK.
class GAddFontDimmWrapper : public GWrapper {
 public:
  static constexpr int16_t kDialog = DialogIds::kAddFontDimmDialog;
  static constexpr int kNameLimit = 255;
  static constexpr int kNameReadLimit = 511;
  static constexpr int kFileBufferSize = 1024;

  GAddFontDimmWrapper(GFontDimmInstaller* installer, const GControlRow* table);
  ~GAddFontDimmWrapper() override;

  int OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

  const RWWString& GetLocation() const { return location_; }
  const RWWString& GetFileType() const { return type_; }

 private:
  GFontDimmInstaller* Installer() const;
  void OnBrowse();
  void OnOk();

  RWWString location_;
  RWWString type_;
};

// Dialog 7300. Rows: 0 invalid files, 1 unsupported files, 2 fonts not
// installed, 3 OK.
class GFontErrorsWrapper : public GWrapper {
 public:
  static constexpr int16_t kDialog = DialogIds::kFontErrorsDialog;

  GFontErrorsWrapper(GFeatureAccessor* accessor, const GControlRow* table, GFontDimmInstaller* installer);
  ~GFontErrorsWrapper() override;

  void OnAttach() override;
  void SetControlFromFeature(int force) override;
  void ReadControlIntoFeature() override;
  void RefreshAvailability() override;

 private:
  GFontDimmInstaller* installer_;
};
