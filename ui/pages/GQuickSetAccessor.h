// GQuickSetAccessor: the model side of the quick-set group every document
// page carries. A quick set is a named snapshot of the document settings
// kept in the session's quick-set pool (a composite of quick sets, each a
// composite of setting copies, its name 376 and owner mark 1124). The
// accessor makes snapshots, compares them with the settings, saves, applies,
// renames and deletes quick sets, and tells which quick sets the printer as
// configured can take.
//
// All accessors of one UI session share one state (the name of the
// session's default quick set, the custom paper accessor and the slot the
// quick-set wrappers keep their own shared state in). It lives in a table of
// this module, found through two 16-bit UI-state values of the session; the
// last accessor to go removes the default quick set from the pool (so it is
// never stored) and deletes the state.
//
// Every change of the pool is logged under the pool's id, so cancelling a
// modal dialog or undoing an update cycle puts the pool back whole. The
// session then holds another pool object: the accessor never keeps a pool
// pointer across calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "model/GFeatureIds.h"
#include "resources/StringIds.h"
#include "rw/RWCString.h"
#include "ui/framework/GFeatureAccessor.h"
#include "ui/framework/GRuleCatalogue.h"

class GAttribute;
class GAttributeComposite;
class GCustomPaperAccessor;
class MPersistentObject;
class GStringAttribute;
class GWatermarkSelectAccessor;
struct GQuickSetAccessorState;
// Made and owned by the quick-set wrappers; the accessor state only keeps
// the pointer for them.
struct GQuickSetWrapperState;

class GQuickSetAccessor : public GFeatureAccessor {
 public:
  // A new name is refused once the pool holds more quick sets than this.
  static constexpr int16_t kMaximum = 25;
  // The longest name the group takes.
  static constexpr int kNameLimit = 40;

  // UI-state keys of the shared state (low and high half of its key).
  static constexpr int32_t kStateKeyLow = GFeatureIds::kQuickSetStateKeyLow;
  static constexpr int32_t kStateKeyHigh = GFeatureIds::kQuickSetStateKeyHigh;
  // UI key: availability of the quick-set group (the rules publish it).
  static constexpr int32_t kGroupAvailability = GRuleKeys::kQuickSets.availability;

  // Settings ids the quick sets use.
  static constexpr int32_t kSelectedName = GFeatureIds::kModelEntryName;
  static constexpr int32_t kTypedNotSaved = GFeatureIds::kQuickSetTypedNotSaved;
  static constexpr int32_t kAdminDefaultName = GFeatureIds::kAdminDefaultQuickSetName;
  static constexpr int32_t kDefaultOutputBinChoice = GFeatureIds::kDefaultOutputBinChoice;
  // Model ids: the template of the settings a quick set restores and the
  // model's own quick sets with the string id of their names.
  static constexpr int32_t kTemplate = GFeatureIds::kModelEntryList;
  static constexpr int32_t kModelList = GFeatureIds::kModelQuickSetList;
  static constexpr int32_t kNameStringId = GFeatureIds::kModelQuickSetName;

  // String ids.
  static constexpr int kTooManyText = StringIds::kTooManyQuickSets;
  static constexpr int kDefaultNameText = StringIds::kDefaultQuickSetName;
  static constexpr int kReplaceText = StringIds::kReplaceQuickSet;
  static constexpr int kCannotReplaceText = StringIds::kCannotReplaceQuickSet;
  static constexpr int kTitleText = StringIds::kQuickSetsTitle;
  static constexpr int kNamePromptText = StringIds::kQuickSetNamePrompt;
  static constexpr int kDeleteText = StringIds::kDeleteQuestion;
  static constexpr int kDeleteTitleText = StringIds::kWarningTitle;
  static constexpr int kTypePromptText = StringIds::kQuickSetTypePrompt;

  // Attaches to the session's shared state, making it when it is the first.
  explicit GQuickSetAccessor(GUISession* session);
  ~GQuickSetAccessor() override;

  // ---- Virtual operations ----
  int16_t GetAvailability() override;
  // The session's access flags; bit 0 cleared in per-user mode.
  int GetAccess() override;

  // ---- The pool ----
  // The session's pool (borrowed); a newly made one is filled from the
  // model's quick-set list first. Null without a session or pool.
  GAttributeComposite* GetPool();
  // Deep copies of the model's quick sets, named from their string ids.
  void AddModelQuickSets(GAttributeComposite* pool);
  // Replaces the quick set of that name by one made from the model's
  // template and the defaults, and makes the name the default name.
  void CreateDefaultQuickSet(const RWCString& name);
  // The administrator's "DMCQuickset" values over the quick set's own.
  void ApplyAdminValues(GAttributeComposite* quickSet);
  // OutputBin of a default quick set.
  int16_t DefaultOutputBin();
  // A new quick set (id 0, no name) from the current settings; the caller
  // owns it.
  GAttributeComposite* Snapshot();
  // 1 when the named quick set matches a fresh snapshot.
  int Matches(const RWCString& name);
  // 1 when no quick set is selected or the selected one does not match.
  int IsModified();
  int Exists(const RWCString& name);
  // The first quick set of the pool with exactly that name (borrowed).
  GAttributeComposite* Find(const RWCString& name, GAttributeComposite* pool);
  // Saves the settings under that name (logged); 0 when refused.
  int Save(const RWCString& name);
  // Writes the named quick set into the settings in one logged step.
  void Apply(const RWCString& name);
  // Falls back to Letter (and saves the quick set again) when the quick
  // set's custom paper is gone.
  void VerifyCustomPaper(GStringAttribute* paperName, const RWCString& name);
  // Renames the selected quick set (logged); 0 when none is selected.
  int Rename(const RWCString& newName);
  // Deletes the named quick set (logged); 0 when there is none.
  int DeleteByName(const RWCString& name);
  // The next quick set's name and shared = 0 for the user's own, else 1;
  // 0 after the last.
  int NextQuickSet(RWCString* name, int* shared);
  void ResetIterator(GAttributeComposite* pool);
  // 1 when the printer as configured can take the named quick set.
  int IsApplicable(const RWCString& name);
  // 0 when the administrator locked the group (outside per-user mode).
  int CanEdit();
  // 1 when the duplex unit is installed with the "K5210A"/"K5210" output
  // accessory.
  int HasDuplexAccessoryNames();

  // ---- What the wrappers need ----
  // A text of the UI resource library as the pool names quick sets (through
  // the code page); empty when it is missing.
  static RWCString LoadedText(int id);
  // The name of the session's default quick set.
  RWCString GetDefaultName() const;
  void SetDefaultName(const RWCString& name);
  // The administrator's default quick set's name (1003 of the settings).
  RWCString GetAdminDefaultName();
  // The selected quick set's name (376 of the settings).
  RWCString GetSelectedName();
  // 376 := name, 377 := typed (both logged changes of the settings).
  void SetSelectedName(const RWCString& name);
  void SetTypedNotSaved(int16_t typed);
  int16_t GetTypedNotSaved();
  // The named quick set's OutputBin := DefaultOutputBin(); 0 when none.
  int RefreshOutputBin(const RWCString& name);
  // 1 when the named quick set is the user's own (owner mark 1).
  int IsUsersOwn(const RWCString& name);
  // 1 when the pool was changed in the current update cycle.
  int PoolChanged();
  // 1 when ScannerChoice was changed in the current update cycle.
  int ScannerChoiceChanged();
  int IsPerUserMode();
  // The wrappers' shared state (borrowed; the wrappers make and free it).
  GQuickSetWrapperState* GetWrapperState() const;
  void SetWrapperState(GQuickSetWrapperState* state);
  GCustomPaperAccessor* GetCustomPaperAccessor() const;
  GWatermarkSelectAccessor* GetWatermarkAccessor() const;
  // The number of accessors sharing the state.
  int16_t GetShareCount() const;

  // The session's loading of its pool (the upward hook the module
  // installs): the printer's pool through the host, merged with the user's
  // own in per-user mode. *loaded 0 when nothing was stored.
  static GAttributeComposite* LoadSessionPool(GQuickSetAccessor* accessor, int* loaded);

 private:
  // The model's template without the named model variants (owned).
  std::unique_ptr<MPersistentObject> QuickSetTemplate();
  void LogPool();
  void FillMeasurementSystem(GAttributeComposite* quickSet);
  // A custom paper of the quick set gets its name beside it, or Letter when
  // the custom paper is gone.
  void SetCustomPaperOrLetter(GAttributeComposite* quickSet);
  int ReadSetting(int32_t id);
  RWCString ReadSettingText(int32_t id);
  // The rules of IsApplicable, each on the quick set.
  int LockedValuesAgree(GAttributeComposite* quickSet);
  int DuplexApplies(GAttributeComposite* quickSet);
  int JobRetentionApplies(GAttributeComposite* quickSet);
  int FormToTrayApplies(GAttributeComposite* quickSet);
  int PaperApplies(GAttributeComposite* quickSet);
  int BinsApply(GAttributeComposite* quickSet);
  int StaplingApplies(GAttributeComposite* quickSet);

  GQuickSetAccessorState* state_ = nullptr;
  uint32_t key_ = 0;
  size_t next_ = 0;
  std::unique_ptr<GWatermarkSelectAccessor> watermarks_;
};
