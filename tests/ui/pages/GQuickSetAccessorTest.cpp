// The quick-set accessor on a session over the sample device: the pool a
// new printer starts with, the default quick set, snapshots and their
// comparison with the settings, save / apply / rename / delete and their
// undo, the limit of the pool, which quick sets the printer can take, and
// the pool's way through the module's storage hooks (shared and per-user).
#include "ui/pages/GQuickSetAccessor.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/GUIServices.h"
#include "model/GAttributeComposite.h"
#include "model/GConfiguration.h"
#include "model/GCustomMediaSize.h"
#include "model/GEnumAttribute.h"
#include "model/GFeatureIds.h"
#include "model/GFormToTrayDatabase.h"
#include "model/GSettingQuery.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "model/MPersistentIterator.h"
#include "resources/StringTable.h"
#include "support/shared/AttributeBuilders.h"
#include "support/shared/NT40DriverFixture.h"
#include "model/GMediaTypeNames.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GQuickSetStore.h"
#include "w32test/Testing.h"

namespace quick_set_accessor_test {

using namespace GFeatureIds;
using qvtest::Group;
using qvtest::Text;
using qvtest::Value;

// Module name installed with ModuleStringTable() in SetUp and then loaded as the UI resource
// library. The message-box caption and text checked in the pool-limit test are compared against
// exact strings.
constexpr char16_t kUILibrary[] = u"QVQSUI.DLL";
// Name the tests give the default quick set. It is compared verbatim, leading space included, so
// any copy of it must keep that space.
const RWCString kDefaultName(" Default Print Settings");
// The only quick set the sample model puts into a new pool. It has no owner mark and carries
// Duplex 2, as the first test shows.
const RWCString kModelSetName("Two-Sided Printing");
// Kept at namespace scope so the address handed to GCustomMediaSize stays valid after the
// constructor returns.
constexpr int32_t kNoSetting = 0;

// Copies by Data() and Length() rather than as a C string, so gtest compares and prints the whole
// text.
std::string Str(const RWCString& text) { return std::string(text.Data(), text.Length()); }

// Name -> owner mark (-1 for none) of every quick set of a pool.
std::map<std::string, int> Names(MPersistentObject* pool) {
  // Because the map is keyed by name, two quick sets with one name would collapse into a single
  // entry. Tests that must rule out duplicates therefore check GetEntryCount as well.
  std::map<std::string, int> out;
  GSettingQuery::ForEachChild(pool, [&](MPersistentObject* quickSet) {
    RWCString name;
    GSettingQuery::TextAt(quickSet, kModelEntryName, &name, GSettingQuery::kString);
    // Owner mark read from kQuickSetValue. Shared saves show 0, per-user saves show 1, and the
    // model's sets have none, so they report the -1 fallback.
    out[Str(name)] = GSettingQuery::ShortOr(quickSet, kQuickSetValue, -1);
  });
  return out;
}

class QuickSetAccessorTest : public qvtest::NT40DriverTest {
 protected:
  // Order matters here. The module must be installed before it is loaded, and the storage hooks
  // must be set before OpenSession, because the session's pool is loaded and stored through them.
  // The no-hooks test relies on this by clearing the hooks and opening a new session.
  void SetUp() override {
    NT40DriverTest::SetUp();
    if (HasFatalFailure()) return;
    w32test::ModuleSpec spec;
    spec.name = kUILibrary;
    spec.strings = ModuleStringTable();
    w32test::InstallModule(spec);
    // 1 is the success value the loader returns here. Anything else means later message-box texts
    // could not be found, so the test stops.
    ASSERT_EQ(LoadUIResourceLibrary(RWWString(kUILibrary)), 1);
    services_.Change([](GUpwardServices& s) {
      s.uiSession.loadQuickSetPool = &GQuickSetAccessor::LoadSessionPool;
      s.uiSession.saveQuickSetPool = &GQuickSetStore::SaveQuickSetPool;
    });
    OpenSession(GUIAccess::kChangesAllowed);
  }
  void TearDown() override {
    // The session goes first: it points at data_, which points at settings_, and closing it stores
    // the pool. The resource library is then freed as many times as it was loaded.
    session_.reset();
    settings_.reset();
    while (GetUIResourceInstance() != nullptr) FreeUIResourceLibrary();
    NT40DriverTest::TearDown();
  }

  // A new sheet's session on fresh settings; the last one is closed first
  // (which stores its pool).
  void OpenSession(int accessFlags) {
    // Reset before settings_ is replaced, because the old session still reads data_.settings while
    // it closes and stores its pool.
    session_.reset();
    settings_.reset(driver_->CreateDefaultSettings());
    // data_ is rebuilt from scratch each time so no field of the previous sheet leaks into the new
    // session.
    data_ = GUIData();
    data_.size = sizeof(GUIData);
    data_.host = driver_;
    data_.settings = settings_.get();
    data_.printer = driver_->GetDeviceModel();
    data_.accessFlags = accessFlags;
    // The session keeps &data_, so data_ must outlive session_. The member order below makes
    // session_ destroyed first.
    session_ = std::make_unique<GUISession>(&data_);
  }

  // A fresh view is fetched on every call, so it always reflects the current session.
  GSettingsView Settings() { return session_->GetSettingsView(); }
  // Returns -1 if GetInt leaves the value untouched. The id is passed by address, so a local copy
  // is used.
  int Setting(int32_t id) {
    int value = -1;
    Settings().GetInt(&id, &value);
    return value;
  }
  // A failed ASSERT in a void helper only leaves the helper, not the test. The id is streamed into
  // the failure message to show which setting was refused.
  void Set(int32_t id, int16_t value) { ASSERT_EQ(Settings().SetInt(&id, value), 1) << id; }
  void SetText(int32_t id, const char* text) { ASSERT_EQ(Settings().SetNarrowString(&id, RWCString(text)), 1) << id; }
  // A setting the sample's document settings lack.
  void Add(GAttribute* attribute) { settings_->AddChild(attribute); }
  // Takes ownership and deletes the values once stored under "DMCQuickset". The tests treat that
  // stored object as the administrator's values. StoreObject returns nonzero on success.
  void StoreAdmin(GAttributeComposite* values) {
    std::unique_ptr<GAttributeComposite> owned(values);
    ASSERT_NE(factory_->StoreObject(driver_, RWWString(u"DMCQuickset"), owned.get()), 0);
  }
  // The caller owns whatever LoadObject returns for the given storage name.
  std::unique_ptr<MPersistentObject> Stored(const RWWString& name) {
    return std::unique_ptr<MPersistentObject>(factory_->LoadObject(driver_, name, 0));
  }

  // Declared in this order so destruction runs session_, data_, settings_, matching the
  // dependencies described in TearDown.
  std::unique_ptr<GAttributeComposite> settings_;
  GUIData data_;
  std::unique_ptr<GUISession> session_;
};

TEST_F(QuickSetAccessorTest, ANewPrinterStartsWithTheModelsQuickSets) {
  GQuickSetAccessor accessor(session_.get());
  GAttributeComposite* pool = accessor.GetPool();
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->FeatureId(), kQuickSetPool);
  EXPECT_EQ(Names(pool), (std::map<std::string, int>{{Str(kModelSetName), -1}}));
  GAttributeComposite* quickSet = accessor.Find(kModelSetName, pool);
  ASSERT_NE(quickSet, nullptr);
  // Each quick set in the pool has feature id 0; it is told apart only by its kModelEntryName
  // text.
  EXPECT_EQ(quickSet->FeatureId(), 0);
  EXPECT_EQ(quickSet->FindById(kModelQuickSetName), nullptr);  // the string id is gone
  EXPECT_EQ(GSettingQuery::ShortOr(quickSet, kDuplex, -1), 2);
  // Values the model set does not name take the printer's defaults, here the driver's default
  // paper.
  EXPECT_EQ(GSettingQuery::ShortOr(quickSet, kPaperSize, -1), driver_->GetDefaultPaperId());
  // A second look at the pool finds it loaded: the model's sets come once.
  EXPECT_EQ(accessor.GetPool()->GetEntryCount(), 1);
  EXPECT_EQ(accessor.IsApplicable(kModelSetName), 1);
  // It restores the same settings a saved quick set does.
  EXPECT_EQ(accessor.Matches(kModelSetName), 0);
  accessor.Apply(kModelSetName);
  EXPECT_EQ(Setting(kDuplex), 2);
  // Applying also selects the set, so the live settings equal the selection and nothing counts as
  // modified.
  EXPECT_EQ(accessor.IsModified(), 0);
}

TEST_F(QuickSetAccessorTest, TheDefaultQuickSetMatchesFreshSettingsAndIsNeverStored) {
  {
    GQuickSetAccessor accessor(session_.get());
    // Built from the current, still fresh settings, so it matches them at once.
    accessor.CreateDefaultQuickSet(kDefaultName);
    EXPECT_EQ(Str(accessor.GetDefaultName()), Str(kDefaultName));
    EXPECT_EQ(accessor.Matches(kDefaultName), 1);
    EXPECT_EQ(accessor.IsModified(), 1);  // nothing selected yet
    accessor.SetSelectedName(kDefaultName);
    EXPECT_EQ(accessor.IsModified(), 0);
    // Built again at the next sheet start, never twice in the pool.
    accessor.CreateDefaultQuickSet(kDefaultName);
    // Two entries: the model set plus the default. The second CreateDefaultQuickSet replaced
    // rather than added.
    EXPECT_EQ(accessor.GetPool()->GetEntryCount(), 2);

    // IsModified compares the live settings with the selected set rather than keeping a dirty
    // flag. Setting Duplex back to 0 clears it again.
    Set(kDuplex, 1);
    EXPECT_EQ(accessor.Matches(kDefaultName), 0);
    EXPECT_EQ(accessor.IsModified(), 1);
    Set(kDuplex, 0);
    EXPECT_EQ(accessor.IsModified(), 0);
  }
  // The last accessor took the default quick set out; the session stores
  // the rest when it ends.
  OpenSession(GUIAccess::kChangesAllowed);
  std::unique_ptr<MPersistentObject> stored = Stored(RWWString(u"QuicksetPool"));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(Names(stored.get()), (std::map<std::string, int>{{Str(kModelSetName), -1}}));
}

TEST_F(QuickSetAccessorTest, SaveApplyRenameAndDeleteAreUndoneWithTheDialog) {
  GQuickSetAccessor accessor(session_.get());
  Set(kDuplex, 2);
  Set(kOrientation, 90);
  // Save snapshots the current settings, Duplex 2 and Orientation 90, under the new name. In a
  // shared session its owner mark is 0.
  ASSERT_EQ(accessor.Save(RWCString("Draft")), 1);
  EXPECT_EQ(Names(accessor.GetPool())["Draft"], 0);
  EXPECT_EQ(accessor.PoolChanged(), 1);
  Set(kDuplex, 0);
  Set(kOrientation, 0);
  // Duplex and Orientation were both set back to 0, so the live settings no longer equal the saved
  // set.
  EXPECT_EQ(accessor.Matches(RWCString("Draft")), 0);

  // Applying writes every value in one step, each a logged change.
  accessor.Apply(RWCString("Draft"));
  EXPECT_EQ(Setting(kDuplex), 2);
  EXPECT_EQ(Setting(kOrientation), 90);
  EXPECT_EQ(Str(accessor.GetSelectedName()), "Draft");
  EXPECT_EQ(accessor.GetTypedNotSaved(), 0);
  EXPECT_EQ(accessor.IsModified(), 0);
  // The applied value is logged as a change, which is what lets UndoChanges below take it back.
  EXPECT_EQ(Settings().HasChanged(&kDuplex), 1);

  // A modal dialog renames, replaces and deletes; its cancel puts the pool
  // back whole.
  session_->PushUndoLevel();
  ASSERT_EQ(accessor.Rename(RWCString("Final")), 1);
  EXPECT_EQ(Str(accessor.GetSelectedName()), "Final");
  ASSERT_EQ(accessor.Save(RWCString("Other")), 1);
  ASSERT_EQ(accessor.DeleteByName(RWCString(kModelSetName)), 1);
  // Deleting an unknown name returns 0 and leaves the pool as it was.
  EXPECT_EQ(accessor.DeleteByName(RWCString("Nothing")), 0);
  EXPECT_EQ(Names(accessor.GetPool()), (std::map<std::string, int>{{"Final", 0}, {"Other", 0}}));
  session_->PopUndoLevel(1);
  EXPECT_EQ(Names(accessor.GetPool()), (std::map<std::string, int>{{Str(kModelSetName), -1}, {"Draft", 0}}));
  EXPECT_EQ(Str(accessor.GetSelectedName()), "Draft");

  // Undoing the update cycle takes the saved quick set and the applied
  // values back.
  session_->UndoChanges();
  EXPECT_EQ(Names(accessor.GetPool()), (std::map<std::string, int>{{Str(kModelSetName), -1}}));
  EXPECT_EQ(Setting(kDuplex), 0);
  EXPECT_EQ(Setting(kOrientation), 0);
}

TEST_F(QuickSetAccessorTest, RenamingOntoAnotherNameReplacesThatQuickSet) {
  GQuickSetAccessor accessor(session_.get());
  // "A" holds the fresh settings (Duplex 0); "B" is saved after Duplex becomes 1.
  ASSERT_EQ(accessor.Save(RWCString("A")), 1);
  Set(kDuplex, 1);
  ASSERT_EQ(accessor.Save(RWCString("B")), 1);
  accessor.SetSelectedName(RWCString("B"));
  // Renaming the selected "B" onto "A" drops the old "A" and keeps B's contents, so the remaining
  // "A" has Duplex 1.
  ASSERT_EQ(accessor.Rename(RWCString("A")), 1);
  EXPECT_EQ(Names(accessor.GetPool()), (std::map<std::string, int>{{Str(kModelSetName), -1}, {"A", 0}}));
  EXPECT_EQ(GSettingQuery::ShortOr(accessor.Find(RWCString("A"), accessor.GetPool()), kDuplex, -1), 1);
  // Nothing selected: nothing to rename.
  accessor.SetSelectedName(RWCString("gone"));
  EXPECT_EQ(accessor.Rename(RWCString("C")), 0);
}

TEST_F(QuickSetAccessorTest, APoolOfTwentySixRefusesANewNameButReplacesAnOldOne) {
  GQuickSetAccessor accessor(session_.get());
  // The loop condition checks the pool's size, not i. The model set already fills one slot, so 25
  // saves, "Set 1" to "Set 25", bring it to 26.
  for (int i = 1; accessor.GetPool()->GetEntryCount() < 26; ++i)
    ASSERT_EQ(accessor.Save(RWCString(("Set " + std::to_string(i)).c_str())), 1);
  // A new name at 26 entries is refused with 0 and exactly one informational box, and the name is
  // not added.
  EXPECT_EQ(accessor.Save(RWCString("One too many")), 0);
  ASSERT_EQ(w32test::MessageBoxes().size(), 1u);
  const w32test::MessageBoxRecord& box = w32test::MessageBoxes()[0];
  EXPECT_EQ(box.text, "There are too many Quick Sets defined.  Please delete some before adding new ones.");
  EXPECT_EQ(box.caption, "Print Task Quick Sets");
  EXPECT_EQ(box.type, static_cast<UINT>(MB_ICONINFORMATION));
  EXPECT_EQ(accessor.Exists(RWCString("One too many")), 0);

  Set(kDuplex, 1);
  // Saving over an existing name is still allowed at the limit: the count stays 26 and no second
  // box appears.
  EXPECT_EQ(accessor.Save(RWCString("Set 3")), 1);
  EXPECT_EQ(accessor.GetPool()->GetEntryCount(), 26);
  EXPECT_EQ(accessor.Matches(RWCString("Set 3")), 1);
  EXPECT_EQ(w32test::MessageBoxes().size(), 1u);
}

TEST_F(QuickSetAccessorTest, ASnapshotNamesItsCustomPaperOrFallsBackToLetter) {
  // The sample's default settings already hold a custom paper list; the test appends one entry to
  // it.
  auto* papers = dynamic_cast<GAttributeComposite*>(settings_->FindById(kCustomPaperList));
  ASSERT_NE(papers, nullptr);
  // Id 17000 with 100000 by 50000 micrometres, which is 100 by 50 mm, the size its name gives.
  papers->AddChild(new GCustomMediaSize(17000, RWCString("Label 100 x 50"), GCustomMediaSize::kMicrometre, 100000,
                                        50000, &kNoSetting));
  GQuickSetAccessor accessor(session_.get());
  Set(kPaperSize, 17000);
  // The caller owns the snapshot, hence the unique_ptr. It is an unnamed quick set (feature id 0,
  // no kModelEntryName) until it is saved.
  std::unique_ptr<GAttributeComposite> snapshot(accessor.Snapshot());
  EXPECT_EQ(snapshot->FeatureId(), 0);
  EXPECT_EQ(GSettingQuery::ShortOr(snapshot.get(), kPaperSize, -1), 17000);
  RWCString name;
  // Besides the paper id, the snapshot records the custom paper's name.
  ASSERT_TRUE(GSettingQuery::TextAt(snapshot.get(), kQuickSetCustomPaperName, &name));
  EXPECT_EQ(Str(name), "Label 100 x 50");
  EXPECT_EQ(snapshot->FindById(kModelEntryName), nullptr);

  // Saved on the custom paper; the paper is deleted; applying the quick set
  // gives Letter and saves the quick set again.
  ASSERT_EQ(accessor.Save(RWCString("Labels")), 1);
  Set(kPaperSize, 1);
  // Removes and frees the last child of the list, the custom paper added above.
  delete papers->RemoveChild(papers->ChildAt(papers->GetEntryCount() - 1));
  accessor.Apply(RWCString("Labels"));
  EXPECT_EQ(Setting(kPaperSize), 1);
  // Applying found the paper gone, so it wrote paper 1 into the settings and saved the quick set
  // with paper 1. The saved set therefore matches again.
  EXPECT_EQ(GSettingQuery::ShortOr(accessor.Find(RWCString("Labels"), accessor.GetPool()), kPaperSize, -1), 1);
  EXPECT_EQ(accessor.Matches(RWCString("Labels")), 1);

  // A custom paper unknown to the list is Letter in the snapshot; standard
  // papers stay as they are.
  Set(kPaperSize, 17001);
  snapshot.reset(accessor.Snapshot());
  EXPECT_EQ(GSettingQuery::ShortOr(snapshot.get(), kPaperSize, -1), 1);
  EXPECT_EQ(snapshot->FindById(kQuickSetCustomPaperName), nullptr);
  // Paper 9 is not looked up in the custom list and is kept unchanged.
  Set(kPaperSize, 9);
  snapshot.reset(accessor.Snapshot());
  EXPECT_EQ(GSettingQuery::ShortOr(snapshot.get(), kPaperSize, -1), 9);
}

TEST_F(QuickSetAccessorTest, ASnapshotHasNoDuplexWithoutAUnitOrManualDuplex) {
  GQuickSetAccessor accessor(session_.get());
  Set(kDuplex, 2);
  std::unique_ptr<GAttributeComposite> snapshot(accessor.Snapshot());
  EXPECT_EQ(GSettingQuery::ShortOr(snapshot.get(), kDuplex, -1), 2);
  // With the duplex unit off, the snapshot records Duplex 0 whatever the setting holds. Manual
  // duplex lifts that, giving 2 again.
  Set(kDuplexUnit, 0);
  snapshot.reset(accessor.Snapshot());
  EXPECT_EQ(GSettingQuery::ShortOr(snapshot.get(), kDuplex, -1), 0);
  Set(kManualDuplex, 1);
  snapshot.reset(accessor.Snapshot());
  EXPECT_EQ(GSettingQuery::ShortOr(snapshot.get(), kDuplex, -1), 2);
}

TEST_F(QuickSetAccessorTest, TheDefaultOutputBinFollowsTheAdministratorAndTheScanner) {
  // Added because the sample's settings lack this choice. With it at 0 and no administrator
  // values, the default bin is 1.
  Add(Value(GQuickSetAccessor::kDefaultOutputBinChoice, 0));
  GQuickSetAccessor accessor(session_.get());
  EXPECT_EQ(accessor.DefaultOutputBin(), 1);
  StoreAdmin(Group(0, {Value(kOutputBin, 5)}));
  EXPECT_EQ(accessor.DefaultOutputBin(), 5);
  // Once the scanner is on, the administrator's bin 5 is no longer used and the choice decides.
  // Choices 1 and 2 give 4, choice 3 gives 12, and 0 or the unlisted 7 give 2.
  Set(kScannerChoice, 1);
  const struct {
    int16_t choice, bin;
  } cases[] = {{1, 4}, {2, 4}, {3, 12}, {0, 2}, {7, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    Set(GQuickSetAccessor::kDefaultOutputBinChoice, c.choice);
    EXPECT_EQ(accessor.DefaultOutputBin(), c.bin);
  }
}

TEST_F(QuickSetAccessorTest, TheAdministratorsValuesReplaceOnlyWhatAQuickSetHas) {
  // The administrator's Duplex and media type override the template's values in the default set.
  // The output bin does not, because the template has no such entry.
  StoreAdmin(Group(0, {Value(kDuplex, 1), Value(kOutputBin, 5), Text(kMediaType, "Bond")}));
  GQuickSetAccessor accessor(session_.get());
  accessor.CreateDefaultQuickSet(kDefaultName);
  GAttributeComposite* quickSet = accessor.Find(kDefaultName, accessor.GetPool());
  ASSERT_NE(quickSet, nullptr);
  EXPECT_EQ(GSettingQuery::ShortOr(quickSet, kDuplex, -1), 1);
  RWCString media;
  GSettingQuery::TextAt(quickSet, kMediaType, &media);
  EXPECT_EQ(Str(media), "Bond");
  EXPECT_EQ(quickSet->FindById(kOutputBin), nullptr);  // the template has none
  // With Duplex 1 taken from the administrator while the live setting is 0, even the freshly built
  // default set does not match.
  EXPECT_EQ(accessor.Matches(kDefaultName), 0);
}

// One quick set against one printer set-up: the settings changed before
// the question, the quick set's values, and the answer.
struct ApplicableCase {
  // Label for SCOPED_TRACE. A null accessory leaves kAccessoryOutputBins as the session has it,
  // and a null media becomes an empty type.
  const char* what;
  std::vector<std::pair<int32_t, int16_t>> settings;
  std::vector<std::pair<int32_t, int16_t>> quickSet;
  const char* accessory;
  const char* media;
  int applicable;
};

TEST_F(QuickSetAccessorTest, OnlyQuickSetsThePrinterCanTakeAreApplicable) {
  // Each case changes some printer settings, builds one quick set and checks IsApplicable. The
  // cases cover duplex against the unit, manual duplex and labels; retention against a hard disk;
  // staple counts against the named accessory; output bin 1 against the scanner; and paper 999
  // against kScaleFromLargePaper.
  const ApplicableCase cases[] = {
      {"duplex with the unit", {}, {{kDuplex, 2}}, nullptr, nullptr, 1},
      {"duplex without unit", {{kDuplexUnit, 0}}, {{kDuplex, 2}}, nullptr, nullptr, 0},
      {"duplex by hand", {{kDuplexUnit, 0}, {kManualDuplex, 1}}, {{kDuplex, 2}}, nullptr, nullptr, 1},
      {"duplex on labels", {}, {{kDuplex, 2}}, nullptr, "Labels", 0},
      {"labels by hand", {{kManualDuplex, 1}}, {{kDuplex, 2}}, nullptr, "Labels", 1},
      {"retention without retention", {}, {{kJobRetentionModeChoice, 2}}, nullptr, nullptr, 0},
      {"retention", {{kJobRetention, 1}}, {{kJobRetentionModeChoice, 2}}, nullptr, nullptr, 1},
      {"stored job without disk", {{kJobRetention, 1}}, {{kJobRetentionModeChoice, 1}}, nullptr, nullptr, 0},
      {"stored job with disk",
       {{kJobRetention, 1}, {kPrinterHardDisk, 1}},
       {{kJobRetentionModeChoice, 3}},
       nullptr,
       nullptr,
       1},
      {"stapled", {}, {{kStaplerChoice, 1}, {kStapling, 1}}, nullptr, nullptr, 1},
      {"seven staples without the K5206", {}, {{kStaplerChoice, 1}, {kStapling, 7}}, nullptr, nullptr, 0},
      {"seven staples on the K5206", {}, {{kStaplerChoice, 1}, {kStapling, 7}}, "K5206", nullptr, 1},
      {"one staple on the K5206", {}, {{kStaplerChoice, 1}, {kStapling, 1}}, "K5206", nullptr, 0},
      {"top bin with the scanner", {{kScannerChoice, 1}}, {{kOutputBin, 1}}, nullptr, nullptr, 0},
      {"other bin with the scanner", {{kScannerChoice, 1}}, {{kOutputBin, 2}}, nullptr, nullptr, 1},
      {"unmeasurable paper", {{kScaleFromLargePaper, 0}}, {{kPaperSize, 999}}, nullptr, nullptr, 0},
      {"unmeasurable paper scaled", {}, {{kPaperSize, 999}}, nullptr, nullptr, 1},
  };
  for (const ApplicableCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh session per case so no setting from the previous case carries over. Closing the old
    // session stores its pool, including that case's "Case".
    OpenSession(GUIAccess::kChangesAllowed);
    for (const auto& [id, value] : c.settings) Set(id, value);
    if (c.accessory != nullptr) SetText(kAccessoryOutputBins, c.accessory);
    GQuickSetAccessor accessor(session_.get());
    // Finds nothing in the first case; the result is not checked.
    accessor.DeleteByName(RWCString("Case"));  // the last case's, stored with its session
    // Base quick set with paper 1 and a media type. Entries from c.quickSet replace same-id
    // entries, so paper 999 takes the place of 1 rather than sitting beside it.
    GAttributeComposite* quickSet = Group(0, {Value(kPaperSize, 1), Text(kMediaType, c.media ? c.media : ""),
                                              Text(kModelEntryName, "Case")});
    for (const auto& [id, value] : c.quickSet) {
      if (quickSet->FindById(id) != nullptr) delete quickSet->RemoveChildById(id);
      quickSet->AddChild(Value(id, value));
    }
    // Added straight to the pool, not through Save, so no snapshot rule such as dropping Duplex
    // without a unit touches the values.
    accessor.GetPool()->AddChild(quickSet);
    EXPECT_EQ(accessor.IsApplicable(RWCString("Case")), c.applicable);
  }
}

TEST_F(QuickSetAccessorTest, TwoSidedQuickSetsKeepToThePapersOfTheDuplexUnit) {
  GQuickSetAccessor accessor(session_.get());
  const struct {
    const char* name;
    int16_t paper, fitTo, target;
  } sets[] = {{"Letter", 1, 0, 1}, {"Legal", 6, 0, 1}, {"Legal on A4", 6, 1, 23}, {"Unknown", 999, 0, 1}};
  for (const auto& q : sets) {
    accessor.GetPool()->AddChild(Group(0, {Value(kPaperSize, q.paper), Value(kFitToOtherSizeChoice, q.fitTo),
                                           Value(kTargetSizeChoice, q.target), Value(kDuplex, 1),
                                           Text(kModelEntryName, q.name)}));
  }
  // Without a list the unit takes every paper.
  for (const auto& q : sets) EXPECT_EQ(accessor.IsApplicable(RWCString(q.name)), 1) << q.name;
  // A unit paper list of 1 and 23. Judged by the printed size: 6 is not in it, 6 fitted to 23 is,
  // and 999 passes for lack of a medium.
  driver_->GetPrinterConfiguration()->AddChild(Group(kDuplexUnitPaperSizes, {Value(0, 1), Value(0, 23)}));
  EXPECT_EQ(accessor.IsApplicable(RWCString("Letter")), 1);
  EXPECT_EQ(accessor.IsApplicable(RWCString("Legal")), 0);
  EXPECT_EQ(accessor.IsApplicable(RWCString("Legal on A4")), 1);  // printed on A4
  EXPECT_EQ(accessor.IsApplicable(RWCString("Unknown")), 1);      // no medium to judge
  // By hand every paper goes.
  Set(kManualDuplex, 1);
  EXPECT_EQ(accessor.IsApplicable(RWCString("Legal")), 1);
}

TEST_F(QuickSetAccessorTest, FormsInTraysAndLockedValuesLimitTheQuickSets) {
  GQuickSetAccessor accessor(session_.get());
  // Each set has an input bin, a paper, an empty media type and a duplex flag. Sets with bin 19
  // are the ones the test names as leaving the tray to the printer.
  auto quickSet = [&](const char* name, int16_t bin, int16_t paper, int16_t duplex) {
    accessor.GetPool()->AddChild(Group(0, {Value(kPaperSize, paper), Value(kInputBin, bin), Text(kMediaType, ""),
                                           Value(kDuplex, duplex), Text(kModelEntryName, name)}));
  };
  quickSet("Tray", 6, 1, 0);
  quickSet("Printer picks Letter", 19, 1, 0);
  quickSet("Printer picks A4", 19, 9, 0);
  quickSet("Two-sided", 19, 1, 1);
  EXPECT_EQ(accessor.IsApplicable(RWCString("Tray")), 1);

  // The sample printer's own form-to-tray table, empty until now.
  auto* forms = dynamic_cast<GFormToTrayDatabase*>(
      session_->GetSettingsView().FindOfClass(&kFormToTrayDatabase, GSettingsView::kFormToTrayClass));
  ASSERT_NE(forms, nullptr);
  // Once a form is assigned, the explicit bin 6 no longer qualifies. Of the bin 19 sets, paper 1
  // still passes and paper 9 does not.
  forms->AssignTray(3, 1, kAutoSelectMediaId);
  EXPECT_EQ(accessor.IsApplicable(RWCString("Tray")), 0);
  EXPECT_EQ(accessor.IsApplicable(RWCString("Printer picks Letter")), 1);
  EXPECT_EQ(accessor.IsApplicable(RWCString("Printer picks A4")), 0);
  // The tray holds Letter of a named type (Plain): a quick set that leaves
  // the type to the printer, as one saved while forms are assigned does,
  // still prints on it.
  forms->AssignTray(3, 1, 11102);
  EXPECT_EQ(accessor.IsApplicable(RWCString("Printer picks Letter")), 1);
  EXPECT_EQ(accessor.IsApplicable(RWCString("Printer picks A4")), 0);

  // The administrator pinned Duplex off and locked it: a marker on the
  // sample printer's locked-features list.
  StoreAdmin(Group(0, {Value(kDuplex, 0)}));
  GAttributeComposite* locked = session_->GetSettingsView().FindComposite(&kLockedFeatures);
  ASSERT_NE(locked, nullptr) << "the sample printer keeps the list";
  locked->AddChild(Value(0, kDuplex));
  EXPECT_EQ(accessor.IsApplicable(RWCString("Printer picks Letter")), 1);
  // The two-sided set asks for Duplex 1 against the locked 0. "Printer picks Letter" asks for 0
  // and passes. An unknown name answers 0.
  EXPECT_EQ(accessor.IsApplicable(RWCString("Two-sided")), 0);
  EXPECT_EQ(accessor.IsApplicable(RWCString("Missing")), 0);
}

TEST_F(QuickSetAccessorTest, AccessorsOfASessionShareOneState) {
  auto first = std::make_unique<GQuickSetAccessor>(session_.get());
  first->CreateDefaultQuickSet(kDefaultName);
  {
    GQuickSetAccessor second(session_.get());
    // Both accessors of one session count into a single shared state, which holds the default
    // name, the pool contents and the custom paper accessor.
    EXPECT_EQ(second.GetShareCount(), 2);
    EXPECT_EQ(Str(second.GetDefaultName()), Str(kDefaultName));
    EXPECT_EQ(second.GetCustomPaperAccessor(), first->GetCustomPaperAccessor());
    EXPECT_EQ(second.Exists(kDefaultName), 1);
  }
  EXPECT_EQ(first->GetShareCount(), 1);
  EXPECT_EQ(first->Exists(kDefaultName), 1);
  first.reset();
  GQuickSetAccessor fresh(session_.get());
  EXPECT_EQ(fresh.GetShareCount(), 1);
  // After the last accessor is gone the shared state is rebuilt: the default name is empty and the
  // default set is no longer in the pool.
  EXPECT_EQ(Str(fresh.GetDefaultName()), "");
  EXPECT_EQ(fresh.Exists(kDefaultName), 0);
}

TEST_F(QuickSetAccessorTest, TheWalkGivesEveryNameAndWhoseItIs) {
  OpenSession(GUIAccess::kChangesAllowed | GUIAccess::kPerUser);
  GQuickSetAccessor accessor(session_.get());
  ASSERT_EQ(accessor.Save(RWCString("Mine")), 1);
  // A save in a per-user session belongs to the user.
  EXPECT_EQ(accessor.IsUsersOwn(RWCString("Mine")), 1);
  accessor.ResetIterator(accessor.GetPool());
  std::vector<std::pair<std::string, int>> walked;
  RWCString name;
  int shared = -1;
  while (accessor.NextQuickSet(&name, &shared) != 0) walked.emplace_back(Str(name), shared);
  EXPECT_EQ(walked, (std::vector<std::pair<std::string, int>>{{Str(kModelSetName), 1}, {"Mine", 0}}));
  // Past the end it keeps returning 0 until ResetIterator starts the walk again from the first
  // set.
  EXPECT_EQ(accessor.NextQuickSet(&name, &shared), 0);
  accessor.ResetIterator(accessor.GetPool());
  EXPECT_EQ(accessor.NextQuickSet(&name, &shared), 1);
  EXPECT_EQ(Str(name), Str(kModelSetName));
}

TEST_F(QuickSetAccessorTest, TheGroupIsEditableUnlessLockedOutsidePerUserMode) {
  const struct {
    int flags;
    int16_t locked;
    int canEdit;
  } cases[] = {{GUIAccess::kChangesAllowed, 0, 1},
               {GUIAccess::kChangesAllowed, 1, 0},
               {GUIAccess::kChangesAllowed | GUIAccess::kPerUser, 1, 1}};
  for (const auto& c : cases) {
    // One number per case for the failure trace, combining the flags with the locked value.
    SCOPED_TRACE(c.flags * 10 + c.locked);
    OpenSession(c.flags | GUIAccess::kNoPrinterChanges);
    // A locked group value of 1 stops editing unless the session is per-user.
    session_->GetUIStateView().SetInt(&GQuickSetAccessor::kGroupAvailability, c.locked);
    GQuickSetAccessor accessor(session_.get());
    EXPECT_EQ(accessor.CanEdit(), c.canEdit);
    // Per-user mode lifts the printer-wide restriction.
    EXPECT_EQ(accessor.GetAccess() & GUIAccess::kNoPrinterChanges,
              (c.flags & GUIAccess::kPerUser) != 0 ? 0 : GUIAccess::kNoPrinterChanges);
  }
}

TEST_F(QuickSetAccessorTest, DuplexAccessoryNamesNeedTheUnit) {
  const struct {
    int16_t unit;
    const char* accessory;
    int expected;
  } cases[] = {{1, "K5210A", 1}, {1, "K5210", 1}, {0, "K5210", 0}, {1, "K5203", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accessory);
    // No new session between cases; both values are set every time, so a case does not inherit the
    // last one's accessory.
    Set(kDuplexUnit, c.unit);
    SetText(kAccessoryOutputBins, c.accessory);
    EXPECT_EQ(GQuickSetAccessor(session_.get()).HasDuplexAccessoryNames(), c.expected);
  }
}

TEST_F(QuickSetAccessorTest, ThePoolSurvivesTheSessionThroughTheHooks) {
  {
    GQuickSetAccessor accessor(session_.get());
    accessor.CreateDefaultQuickSet(kDefaultName);
    Set(kDuplex, 1);
    ASSERT_EQ(accessor.Save(RWCString("Draft")), 1);
    // The explicit store returns 1 when the hook is installed. The next session's load goes
    // through the loading hook.
    EXPECT_EQ(session_->SaveQuickSetPool(), 1);
  }
  OpenSession(GUIAccess::kChangesAllowed);
  GQuickSetAccessor accessor(session_.get());
  // Loaded, so the model's quick sets are not added a second time.
  EXPECT_EQ(Names(accessor.GetPool()), (std::map<std::string, int>{{Str(kModelSetName), -1}, {"Draft", 0}}));
  EXPECT_EQ(GSettingQuery::ShortOr(accessor.Find(RWCString("Draft"), accessor.GetPool()), kDuplex, -1), 1);
}

TEST_F(QuickSetAccessorTest, PerUserQuickSetsGoToTheUsersKeyAndLeaveTheSharedValue) {
  UseWindows2000();
  PutPrinterString(u"PrinterUUID", u"{5A}");
  {
    GQuickSetAccessor accessor(session_.get());
    ASSERT_EQ(accessor.Save(RWCString("Office")), 1);
  }
  const int perUser = GUIAccess::kChangesAllowed | GUIAccess::kPerUser | GUIAccess::kPerUserNT5;
  // The first session was not per-user, so closing it stored "Office" in the shared pool with
  // owner mark 0.
  OpenSession(perUser);  // the first session stored the shared pool
  {
    GQuickSetAccessor accessor(session_.get());
    EXPECT_EQ(Names(accessor.GetPool()), (std::map<std::string, int>{{Str(kModelSetName), -1}, {"Office", 0}}));
    Set(kDuplex, 1);
    ASSERT_EQ(accessor.Save(RWCString("Mine")), 1);
  }
  // Closing the per-user session put only the user's own set, marked 1, under the user's location.
  // The shared pool was left as it was.
  OpenSession(perUser);
  std::unique_ptr<MPersistentObject> user = Stored(GQuickSetStore::UserPoolLocation(driver_));
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(Names(user.get()), (std::map<std::string, int>{{"Mine", 1}}));
  std::unique_ptr<MPersistentObject> shared = Stored(RWWString(u"QuicksetPool"));
  EXPECT_EQ(Names(shared.get()), (std::map<std::string, int>{{Str(kModelSetName), -1}, {"Office", 0}}));
  // The user's next sheet sees both.
  GQuickSetAccessor accessor(session_.get());
  EXPECT_EQ(Names(accessor.GetPool()),
            (std::map<std::string, int>{{Str(kModelSetName), -1}, {"Office", 0}, {"Mine", 1}}));
}

// A printer that was never given a UUID still keeps the user's quick sets,
// under its name.
TEST_F(QuickSetAccessorTest, PerUserQuickSetsOfAPrinterWithoutUuidAreKept) {
  UseWindows2000();
  const int perUser = GUIAccess::kChangesAllowed | GUIAccess::kPerUser | GUIAccess::kPerUserNT5;
  OpenSession(perUser);
  {
    GQuickSetAccessor accessor(session_.get());
    ASSERT_EQ(accessor.Save(RWCString("Mine")), 1);
    EXPECT_EQ(session_->SaveQuickSetPool(), 1);
  }
  // The user's location is built from the printer's name when no PrinterUUID string is stored. The
  // full expected path is compared as written.
  EXPECT_EQ(std::u16string(GQuickSetStore::UserPoolLocation(driver_).Data()),
            u"???\\-2147483647\\Software\\Quorvale\\QVMonolithicPrinters\\Front Desk"
            u"\\QuicksetPoolData\\QuicksetPool");
  OpenSession(perUser);
  GQuickSetAccessor accessor(session_.get());
  EXPECT_EQ(accessor.IsUsersOwn(RWCString("Mine")), 1);
}

// A pool stored by an older driver is re-encoded at the upgrade: each quick
// set is rebuilt over the model's template, whose named model variants stay
// out of it.
TEST_F(QuickSetAccessorTest, AnUpgradedPoolTakesTheTemplateWithoutTheModelVariants) {
  std::unique_ptr<GAttributeComposite> old(
      Group(kQuickSetPool, {Group(0, {Value(kDuplex, 1), Value(kOrientation, 90), Text(kModelEntryName, "Old"),
                                      Value(kQuickSetValue, 0)})}));
  // The pool is handed over through release(); 1 means the stored form was rewritten.
  ASSERT_EQ(driver_->ReencodeObject(old.release(), RWWString(u"QuicksetPool")), 1);
  std::unique_ptr<MPersistentObject> stored = Stored(RWWString(u"QuicksetPool"));
  ASSERT_NE(stored, nullptr);
  ASSERT_EQ(stored->GetEntryCount(), 1);
  MPersistentObject* quickSet = stored->FindById(0);
  ASSERT_NE(quickSet, nullptr);
  std::vector<int32_t> ids;
  GSettingQuery::ForEachChild(quickSet, [&](MPersistentObject* child) { ids.push_back(child->FeatureId()); });
  std::vector<int32_t> expected;
  std::unique_ptr<MPersistentObject> templ(GSettingQuery::QuickSetTemplateCopy(driver_->GetPrinterConfiguration()));
  GSettingQuery::ForEachChild(templ.get(), [&](MPersistentObject* child) { expected.push_back(child->FeatureId()); });
  expected.push_back(kModelEntryName);
  expected.push_back(kQuickSetValue);
  // Child ids come in the template's order, then the entry name and owner mark at the end. Nothing
  // else from the old set survives except the values it shared with the template, such as Duplex
  // and Orientation.
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(GSettingQuery::ShortOr(quickSet, kDuplex, -1), 1);
  EXPECT_EQ(GSettingQuery::ShortOr(quickSet, kOrientation, -1), 90);

  GQuickSetAccessor accessor(session_.get());
  // A stored pool exists, so the model's set is not added: only "Old" is there.
  EXPECT_EQ(Names(accessor.GetPool()), (std::map<std::string, int>{{"Old", 0}}));
  Set(kDuplex, 1);
  Set(kOrientation, 90);
  EXPECT_EQ(accessor.Matches(RWCString("Old")), 1);
}

// Without the storage hooks (a host that has not installed them) there is
// no pool: every operation answers "nothing" and nothing breaks.
TEST_F(QuickSetAccessorTest, WithoutStorageHooksThereIsNoPoolAndNothingBreaks) {
  // A default-constructed hook set leaves both storage hooks empty. It takes effect only for
  // sessions opened afterwards, hence the new session.
  services_.Change([](GUpwardServices& s) { s.uiSession = GUISessionHooks(); });
  OpenSession(GUIAccess::kChangesAllowed);
  GQuickSetAccessor accessor(session_.get());
  EXPECT_EQ(accessor.GetPool(), nullptr);
  accessor.CreateDefaultQuickSet(kDefaultName);
  // The default name is still recorded even though there is no pool to hold the set.
  EXPECT_EQ(Str(accessor.GetDefaultName()), Str(kDefaultName));
  EXPECT_EQ(accessor.Save(RWCString("Draft")), 0);
  // Applying an unknown name with no pool does nothing; there is no return value to check.
  accessor.Apply(RWCString("Draft"));
  EXPECT_EQ(accessor.Matches(kDefaultName), 0);
  EXPECT_EQ(accessor.IsApplicable(RWCString("Draft")), 0);
  EXPECT_EQ(accessor.Rename(RWCString("Other")), 0);
  EXPECT_EQ(accessor.DeleteByName(RWCString("Draft")), 0);
  RWCString name;
  int shared = 0;
  EXPECT_EQ(accessor.NextQuickSet(&name, &shared), 0);
  EXPECT_EQ(session_->SaveQuickSetPool(), 0);
}

// A quick set without a measurement system takes the user's: inches for
// "iMeasure" 1, millimetres otherwise; one that has its own keeps it.
TEST_F(QuickSetAccessorTest, TheWalkGivesAQuickSetTheUsersMeasurementSystem) {
  GQuickSetAccessor accessor(session_.get());
  // Leaves the pool with only the sets this test adds.
  accessor.DeleteByName(kModelSetName);
  const struct {
    const char* name;
    int16_t own;
    const char16_t* iMeasure;
    int16_t expected;
  } cases[] = {{"Inches", 0, u"1", 1}, {"Metric", 0, u"0", 2}, {"Own", 1, u"0", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Changed before the set is added and walked, so the walk reads the value for this case.
    w32test::SetRegistryString(HKEY_CURRENT_USER, u"Control Panel\\International", u"iMeasure", c.iMeasure);
    accessor.GetPool()->AddChild(Group(0, {Value(kMeasurementSystem, c.own), Text(kModelEntryName, c.name)}));
    RWCString name;
    int shared = 0;
    accessor.ResetIterator(accessor.GetPool());
    // The walk itself fills in the measurement system. Only its effect on the named set is checked
    // after the loop.
    while (accessor.NextQuickSet(&name, &shared) != 0) {
    }
    EXPECT_EQ(GSettingQuery::ShortOr(accessor.Find(RWCString(c.name), accessor.GetPool()), kMeasurementSystem, -1),
              c.expected);
  }
}

}  // namespace quick_set_accessor_test
