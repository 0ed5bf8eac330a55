// The watermark pool and the accessor every watermark control goes
// through: default records for an empty pool, selection and its built-in
// index, unique names from texts, commit and delete of the working copy,
// the full-list limit, change detection, the shared edit state of a session
// and undo leaving the stored records alone.
#include "ui/pages/GWatermarkAccessor.h"

#include <gtest/gtest.h>

#include "resources/DialogTemplates.h"
#include "ui/pages/GWMAngleWrapper.h"
#include "ui/pages/GWatermarkEditButtonWrapper.h"

#include <memory>
#include <string>
#include <vector>

#include "driver/GUIServices.h"
#include "host/PngFile.h"
#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GRangeAttribute.h"
#include "model/GSettingQuery.h"
#include "model/GStringAttribute.h"
#include "model/GValueAttribute.h"
#include "resources/StringTable.h"
#include "support/shared/AttributeBuilders.h"
#include "support/shared/RecordingPeripheral.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "w32test/Testing.h"

namespace watermark_accessor_test {

using namespace GFeatureIds;
using qvtest::Group;
using qvtest::Text;
using qvtest::Value;

// Name under which the w32test module is installed and then loaded as the UI resource library.
constexpr char16_t kLibrary[] = u"QVWMUI.DLL";

// Keeps the low byte of each character, which is enough for the ASCII names these tests use.
std::string Narrow(const RWWString& text) {
  std::string out;
  for (size_t i = 0; i < text.Length(); ++i) out += static_cast<char>(text.Data()[i]);
  return out;
}

RWWString Wide(const char* text) { return RWWString(text); }

class WatermarkAccessorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears any w32test state left by an earlier test.
    w32test::Reset();
    w32test::ModuleSpec spec;
    spec.name = kLibrary;
    spec.strings = ModuleStringTable();
    size_t count = 0;
    const IMAGE_RESOURCE_DIALOG* templates = DialogTemplateEntries(&count);
    spec.dialogs = w32test::DialogTemplates(templates, count);
    w32test::InstallModule(spec);
    ASSERT_EQ(LoadUIResourceLibrary(RWWString(kLibrary)), 1);

    // The model group below holds printer_, so the raw pointer serves only to edit its
    // configuration later.
    printer_ = new qvtest::RecordingPeripheral;
    printer_->SetFeatureId(kDeviceEntry);
    printer_->GetConfiguration()->AddChild(Value(kColorDevice, 1));
    // The range whose ends GetSizeMinimum and GetSizeMaximum report, 10 and 300.
    printer_->GetConfiguration()->AddChild(new GRangeAttribute(10, 300, 1, 80, &kWMFontSizeRange));
    model_.reset(Group(900, {printer_}));

    // The job's selection first, then the preferences with the pool: the
    // records hold ids (WatermarkBuiltIn) the job's group holds as well.
    settings_.reset(Group(360, {Group(kDocumentSettings2, {Group(kWatermarks, {Text(kSelectedWatermark, ""),
                                                                               Value(kWatermarkBuiltIn, 0),
                                                                               Value(kWMFirstPageOnly, 2)})}),
                                Value(kWatermarkEditable, 0), Value(kWMDefaultShade, 200),
                                Group(kDriverPreferences, {Group(kWatermarkPool)})}));
    data_.size = sizeof(GUIData);
    data_.settings = settings_.get();
    data_.printer = model_.get();
    // Changes are allowed without any per-user flag; OwnRecordsAreMarkedOnlyWithAccessFlagEight
    // adds kPerUserNT5 later.
    data_.accessFlags = GUIAccess::kChangesAllowed;
    // The session keeps &data_, so later changes to data_.accessFlags reach it.
    session_ = std::make_unique<GUISession>(&data_);
  }
  void TearDown() override {
    // The session goes first, while the settings and model it refers to are still alive.
    session_.reset();
    settings_.reset();
    model_.reset();
    while (GetUIResourceInstance() != nullptr) FreeUIResourceLibrary();
    w32test::Reset();
  }

  // FindById finds the pool nested under the driver preferences.
  GAttributeComposite* Pool() { return dynamic_cast<GAttributeComposite*>(settings_->FindById(kWatermarkPool)); }
  std::vector<std::string> PoolNames() {
    std::vector<std::string> names;
    GAttributeComposite* pool = Pool();
    for (int i = 0; i < pool->GetEntryCount(); ++i) {
      RWCString name;
      GSettingQuery::TextAt(pool->ChildAt(static_cast<size_t>(i)), kWatermarkName, &name, GSettingQuery::kString);
      names.push_back(std::string(name.Data(), name.Length()));
    }
    return names;
  }
  int16_t Job(int32_t id) {
    // The value in the job's watermark group, or -1 when absent.
    return GSettingQuery::ShortOr(GSettingQuery::Find(settings_.get(), kWatermarks), id, -1);
  }
  std::string Selected() {
    RWWString name;
    // A temporary accessor is enough, because the selection lives in the session's settings.
    GWatermarkAccessor(session_.get()).GetSelectedName(&name);
    return Narrow(name);
  }
  // A new record with the text, committed.
  void AddRecord(GWatermarkAccessor& accessor, const char* text) {
    // The order every test uses to add a record: new-record state, text, a name made from the
    // text, then Commit.
    accessor.SetState(GWatermarkAccessor::kNewRecord);
    accessor.SetText(Wide(text));
    accessor.SetNameFromText();
    accessor.Commit();
  }

  qvtest::RecordingPeripheral* printer_ = nullptr;
  std::unique_ptr<GAttributeComposite> model_;
  std::unique_ptr<GAttributeComposite> settings_;
  GUIData data_;
  std::unique_ptr<GUISession> session_;
};

TEST_F(WatermarkAccessorTest, AnEmptyPoolGetsTheFourDefaultRecords) {
  GWatermarkAccessor accessor(session_.get());
  // SelectCurrent fills the empty pool and returns 1.
  ASSERT_EQ(accessor.SelectCurrent(), 1);
  // The none record's name is empty, while its text is " (none)".
  EXPECT_EQ(PoolNames(), (std::vector<std::string>{"", "Confidential", "SAMPLE", "Draft"}));
  struct Expected {
    const char* text;
    int16_t style, size, builtIn;
  };
  // Style, size and built-in index for each record. The indexes do not follow list order: SAMPLE
  // is 3 and Draft is 2.
  const Expected expected[] = {{" (none)", 0, 80, 0}, {"Confidential", 1, 90, 1}, {"SAMPLE", 1, 140, 3},
                               {"Draft", 1, 220, 2}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    MPersistentObject* record = Pool()->ChildAt(static_cast<size_t>(i));
    EXPECT_EQ(record->FeatureId(), kWatermarkEntry);
    RWCString text, face;
    GSettingQuery::TextAt(record, kWatermarkText, &text, GSettingQuery::kString);
    GSettingQuery::TextAt(record, kWMFont, &face, GSettingQuery::kString);
    EXPECT_EQ(std::string(text.Data(), text.Length()), expected[i].text);
    EXPECT_EQ(std::string(face.Data(), face.Length()), "Arial");
    EXPECT_EQ(GSettingQuery::ShortOr(record, kWMFontStyle, -1), expected[i].style);
    EXPECT_EQ(GSettingQuery::ShortOr(record, kWMFontSize, -1), expected[i].size);
    EXPECT_EQ(GSettingQuery::ShortOr(record, kWatermarkBuiltIn, -1), expected[i].builtIn);
    EXPECT_EQ(GSettingQuery::ShortOr(record, kWMFontEscapement, -1), 1);
    // Shade and all three colour parts take kWMDefaultShade, 200 here.
    for (int32_t id : {kWMShadeLevel, kWMRed, kWMGreen, kWMBlue}) EXPECT_EQ(GSettingQuery::ShortOr(record, id, -1), 200);
    // The records have no origin child, so ShortOr gives -1.
    EXPECT_EQ(GSettingQuery::ShortOr(record, kWatermarkOrigin, -1), -1);
  }
  // Nothing selected: the none record is the working copy.
  EXPECT_EQ(accessor.GetState(), GWatermarkAccessor::kNoneSelected);
  RWWString text;
  accessor.GetText(&text);
  EXPECT_EQ(Narrow(text), " (none)");
  // A second selection keeps the pool as it is.
  accessor.SelectCurrent();
  EXPECT_EQ(Pool()->GetEntryCount(), 4);
}

TEST_F(WatermarkAccessorTest, WithoutADefaultShadeTheDefaultRecordsAreLightGray) {
  // With kWMDefaultShade removed, every shade and colour part of the defaults is 224 instead of
  // 200.
  delete session_->GetSettings()->RemoveChildById(kWMDefaultShade);
  GWatermarkAccessor accessor(session_.get());
  ASSERT_EQ(accessor.SelectCurrent(), 1);
  ASSERT_EQ(Pool()->GetEntryCount(), 4);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    MPersistentObject* record = Pool()->ChildAt(static_cast<size_t>(i));
    for (int32_t id : {kWMShadeLevel, kWMRed, kWMGreen, kWMBlue}) EXPECT_EQ(GSettingQuery::ShortOr(record, id, -1), 224);
  }
}

TEST_F(WatermarkAccessorTest, SelectingANameStoresItsBuiltInIndex) {
  GWatermarkAccessor accessor(session_.get());
  const struct {
    const char* name;
    int16_t builtIn;
  } cases[] = {{" (none)", 0}, {"", 0}, {"Draft", 2}, {"Confidential", 1}, {"SAMPLE", 3}, {"draft", 999},
               {"Memo", 999}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    accessor.SelectByName(Wide(c.name));
    EXPECT_EQ(Job(kWatermarkBuiltIn), c.builtIn);
    // The job keeps the name as given, even one no record holds.
    EXPECT_EQ(Selected(), c.name);
  }
}

TEST_F(WatermarkAccessorTest, ASelectionThatNamesNoRecordFallsBackToNone) {
  GWatermarkAccessor accessor(session_.get());
  // A name no record holds stays selected until SelectCurrent, which clears it to none.
  accessor.SelectByName(Wide("Gone"));
  accessor.SelectCurrent();
  EXPECT_EQ(Selected(), "");
  EXPECT_EQ(Job(kWatermarkBuiltIn), 0);
  EXPECT_EQ(accessor.GetState(), GWatermarkAccessor::kNoneSelected);

  accessor.SelectByName(Wide("SAMPLE"));
  accessor.SelectCurrent();
  EXPECT_EQ(accessor.GetState(), GWatermarkAccessor::kStoredUnchanged);
  // SAMPLE's default size is 140.
  EXPECT_EQ(accessor.GetSize(), 140);
}

TEST_F(WatermarkAccessorTest, RecordsOfTheSameTextGetNumberedNames) {
  GWatermarkAccessor accessor(session_.get());
  accessor.SelectCurrent();
  AddRecord(accessor, "Draft");
  AddRecord(accessor, "Draft");
  // The first Draft is the built-in record, so the two new ones become Draft #2 and Draft #3.
  EXPECT_EQ(PoolNames(), (std::vector<std::string>{"", "Confidential", "SAMPLE", "Draft", "Draft #2", "Draft #3"}));
  EXPECT_EQ(Selected(), "Draft #3");
  // A committed new record is selected, with index 999 like any own name.
  EXPECT_EQ(Job(kWatermarkBuiltIn), 999);
  EXPECT_EQ(accessor.GetState(), GWatermarkAccessor::kStoredUnchanged);
  // An empty text gives an empty name, which is never committed.
  accessor.SetState(GWatermarkAccessor::kNewRecord);
  accessor.SetText(RWWString());
  accessor.SetNameFromText();
  accessor.Commit();
  // Still six: the record with an empty name was not added.
  EXPECT_EQ(Pool()->GetEntryCount(), 6);
}

TEST_F(WatermarkAccessorTest, ChangingAStoredRecordReplacesItOnCommit) {
  GWatermarkAccessor accessor(session_.get());
  accessor.SelectCurrent();
  accessor.SelectByName(Wide("SAMPLE"));
  accessor.SelectCurrent();
  // Any edit of a stored record turns its state into stored-changed.
  accessor.SetSize(150);
  EXPECT_EQ(accessor.GetState(), GWatermarkAccessor::kStoredChanged);
  // The setters take text ids and return them unchanged; the stored numbers below are what Commit
  // made of them.
  accessor.SetStyle(11064);
  accessor.SetShade(11091);
  accessor.SetColor(11086);
  EXPECT_EQ(accessor.GetStyleTextId(), 11064);
  EXPECT_EQ(accessor.GetShadeTextId(), 11091);
  EXPECT_EQ(accessor.GetColorTextId(), 11086);
  // The text is unchanged, so the name stays.
  accessor.SetNameFromText();
  accessor.Commit();
  // The replaced SAMPLE now comes after Draft.
  EXPECT_EQ(PoolNames(), (std::vector<std::string>{"", "Confidential", "Draft", "SAMPLE"}));
  GAttributeComposite* stored = accessor.FindByName(RWCString("SAMPLE"));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(GSettingQuery::ShortOr(stored, kWMFontSize, -1), 150);
  EXPECT_EQ(GSettingQuery::ShortOr(stored, kWMFontStyle, -1), 3);
  EXPECT_EQ(GSettingQuery::ShortOr(stored, kWMShadeLevel, -1), 192);
  EXPECT_EQ(GSettingQuery::ShortOr(stored, kWMRed, -1), 0);
  EXPECT_EQ(GSettingQuery::ShortOr(stored, kWMGreen, -1), 255);
  EXPECT_EQ(GSettingQuery::ShortOr(stored, kWMBlue, -1), 255);
  EXPECT_EQ(Selected(), "SAMPLE");
  // The working copy is a copy, not the stored record.
  EXPECT_NE(accessor.WorkingCopy(), stored);

  // Deleting the selected record also clears the selection to none.
  accessor.DeleteSelected();
  EXPECT_EQ(PoolNames(), (std::vector<std::string>{"", "Confidential", "Draft"}));
  EXPECT_EQ(Selected(), "");
}

TEST_F(WatermarkAccessorTest, TheListIsFullAtThirtyOneRecordsCountingAnUncommittedNewOne) {
  GWatermarkAccessor accessor(session_.get());
  accessor.SelectCurrent();
  // 26 new records on top of the four defaults make 30; their names are Memo, Memo #2 and onward.
  for (int i = 4; i < 30; ++i) AddRecord(accessor, "Memo");
  ASSERT_EQ(Pool()->GetEntryCount(), 30);
  // At 30 committed records the list is not yet full.
  EXPECT_EQ(accessor.IsListFull(), 0);
  EXPECT_EQ(accessor.ReadValue(&GWatermarkAccessor::kNewTipAvailability), 2);
  // An uncommitted new record counts, so 30 stored plus one being made fills the list.
  accessor.SetState(GWatermarkAccessor::kNewRecord);
  EXPECT_EQ(accessor.IsListFull(), 1);
  EXPECT_EQ(accessor.ReadValue(&GWatermarkAccessor::kNewTipAvailability), 1);
  EXPECT_EQ(accessor.ReadValue(&GWatermarkAccessor::kNewTipReason), GWatermarkAccessor::kListFullText);
  accessor.SetText(Wide("Memo"));
  accessor.SetNameFromText();
  accessor.Commit();
  // Being full does not stop this Commit: the pool reaches 31.
  EXPECT_EQ(Pool()->GetEntryCount(), 31);
  EXPECT_EQ(accessor.IsListFull(), 1);
}

TEST_F(WatermarkAccessorTest, AccessorsOfOneSessionShareTheEditStateUntilTheLastGoes) {
  // Held on the heap so the first accessor can be destroyed at a chosen point.
  auto first = std::make_unique<GWatermarkAccessor>(session_.get());
  first->SelectCurrent();
  first->SetState(GWatermarkAccessor::kNewTyped);
  {
    GWatermarkAccessor second(session_.get());
    // A second accessor of the same session sees the first's state and working copy.
    EXPECT_EQ(second.GetState(), GWatermarkAccessor::kNewTyped);
    EXPECT_EQ(second.WorkingCopy(), first->WorkingCopy());
    second.SetState(7);  // refused
    EXPECT_EQ(first->GetState(), GWatermarkAccessor::kNewTyped);
  }
  EXPECT_EQ(first->GetState(), GWatermarkAccessor::kNewTyped);
  // While an accessor lives, the state key read through its two halves is not zero.
  EXPECT_NE(first->ReadValue(&GWatermarkAccessor::kStateKeyLow) | first->ReadValue(&GWatermarkAccessor::kStateKeyHigh),
            0);
  // Once the last accessor is gone the shared state is released, and a new accessor starts in
  // none-selected with no working copy.
  first.reset();
  GWatermarkAccessor fresh(session_.get());
  EXPECT_EQ(fresh.GetState(), GWatermarkAccessor::kNoneSelected);
  EXPECT_EQ(fresh.WorkingCopy(), nullptr);
}

TEST_F(WatermarkAccessorTest, EditsAreSeenAsChangesButUndoLeavesTheStoredRecordsAlone) {
  GWatermarkAccessor accessor(session_.get());
  accessor.SelectCurrent();
  accessor.SelectByName(Wide("Confidential"));
  accessor.SelectCurrent();
  session_->UndoChanges();  // start a clean update cycle
  session_->BeginUpdate(nullptr);
  // Selecting a record is no change.
  EXPECT_EQ(accessor.HasChanged(), 0);
  accessor.SetSize(33);
  accessor.SetFont(Wide("Courier New"));
  EXPECT_EQ(accessor.HasChanged(), 1);
  // The edits touched only the working copy, so after the undo the pool records keep 80, 90 and
  // Arial.
  session_->UndoChanges();
  session_->EndUpdate();
  // Every record keeps its size; the first pool record above all.
  EXPECT_EQ(GSettingQuery::ShortOr(Pool()->ChildAt(0), kWMFontSize, -1), 80);
  EXPECT_EQ(GSettingQuery::ShortOr(Pool()->ChildAt(1), kWMFontSize, -1), 90);
  RWCString face;
  GSettingQuery::TextAt(Pool()->ChildAt(0), kWMFont, &face, GSettingQuery::kString);
  EXPECT_EQ(std::string(face.Data(), face.Length()), "Arial");
}

TEST_F(WatermarkAccessorTest, OwnRecordsAreMarkedOnlyWithAccessFlagEight) {
  GWatermarkAccessor accessor(session_.get());
  accessor.SelectCurrent();
  accessor.SelectByName(Wide("Draft"));
  accessor.SelectCurrent();
  // A default record is foreign, and marking it without the per-user NT 5 flag does nothing.
  EXPECT_EQ(accessor.IsForeign(), 1);
  accessor.MarkOwn();
  EXPECT_EQ(accessor.IsForeign(), 1);
  // data_ belongs to the session, so the new flag takes effect at once.
  data_.accessFlags |= GUIAccess::kPerUserNT5;
  accessor.MarkOwn();
  EXPECT_EQ(accessor.IsForeign(), 0);
  // Stored-changed, so that Commit writes the marked copy back into the pool.
  accessor.SetState(GWatermarkAccessor::kStoredChanged);
  accessor.Commit();
  accessor.StartWalk();
  RWWString name;
  int flag = -1;
  std::vector<std::pair<std::string, int>> walk;
  while (accessor.NextListEntry(&name, &flag) != 0) walk.emplace_back(Narrow(name), flag);
  // Draft moved last on its commit, as SAMPLE did above, and it alone carries 0.
  EXPECT_EQ(walk, (std::vector<std::pair<std::string, int>>{{"", 1}, {"Confidential", 1}, {"SAMPLE", 1}, {"Draft", 0}}));
}

TEST_F(WatermarkAccessorTest, FirstPageOnlyFollowsTheNameAndTheModelGivesRangeAndColour) {
  GWatermarkAccessor accessor(session_.get());
  int32_t firstPage = kWMFirstPageOnly;
  // The job starts at 2. A watermark name turns 2 into 0 but keeps a 1 already there, and the none
  // name gives 2.
  accessor.SetFirstPageByName(Wide("Draft"));
  EXPECT_EQ(Job(firstPage), 0);
  // Set through the session's settings view, not through the accessor.
  session_->GetSettingsView().SetInt(&firstPage, 1);
  accessor.SetFirstPageByName(Wide("Draft"));
  EXPECT_EQ(Job(firstPage), 1);
  accessor.SetFirstPageByName(Wide(" (none)"));
  EXPECT_EQ(Job(firstPage), 2);
  accessor.SetEditable(1);
  EXPECT_EQ(GSettingQuery::ShortOr(settings_.get(), kWatermarkEditable, -1), 1);
  // Colour and size limits come from the printer's configuration: kColorDevice 1 and the 10 to 300
  // range.
  EXPECT_EQ(accessor.IsColorDevice(), 1);
  EXPECT_EQ(accessor.GetSizeMinimum(), 10);
  EXPECT_EQ(accessor.GetSizeMaximum(), 300);
}

// ---- The Watermark Details dialog, run from the Effects page's button ----

using w32test::DialogAction;

// Control ids of the Watermark Details dialog.
constexpr int kList = 5002;
constexpr int kNew = 5003;
constexpr int kDelete = 5004;
constexpr int kMessage = 5006;
constexpr int kFontName = 5012;
constexpr int kSize = 5016;
constexpr int kSizeArrows = 5017;
constexpr int kColour = 5024;
constexpr int kHorizontal = 5009;
constexpr int kAngleChoice = 5021;
constexpr int kAngle = 5022;
constexpr int kDraftLine = 2;  // " (none)", "Confidential", "Draft", "SAMPLE"

class WatermarkDetailsTest : public WatermarkAccessorTest {
 protected:
  int Run(std::vector<DialogAction> script) {
    // A one-row control table, ended by the row of zeros.
    static const GControlRow kButton[] = {{6013, 502}, {0, 0}};
    GWatermarkEditButtonWrapper button(new GWatermarkAccessor(session_.get()), kButton);
    w32test::QueueDialogScript(std::move(script));
    // The queued script drives the details dialog; the result is the id the script closed it with.
    return button.RunDialog();
  }
  MPersistentObject* Record(const char* name) {
    GWatermarkAccessor accessor(session_.get());
    // The returned record lives in the pool and outlives the temporary accessor; it is null when
    // no record has the name.
    return accessor.FindByName(RWCString(name));
  }
  static std::string Text(HWND dialog, int id) {
    // The 300-character buffer bounds what is read; characters are narrowed as in Narrow.
    WCHAR buffer[300] = {};
    GetDlgItemTextW(dialog, id, buffer, 300);
    std::string out;
    for (const WCHAR* c = buffer; *c != 0; ++c) out += static_cast<char>(*c);
    return out;
  }
};

TEST_F(WatermarkDetailsTest, ANewWatermarkIsTypedAndKeptWithOk) {
  std::string shown;
  // New puts Untitled into the message field; typing replaces it, and OK (id 1) commits.
  EXPECT_EQ(Run({DialogAction::Click(kNew), DialogAction::Inspect([&](HWND d) { shown = Text(d, kMessage); }),
                 DialogAction::Type(kMessage, u"Top Secret  "), DialogAction::Close(1)}),
            1);
  EXPECT_EQ(shown, "Untitled");
  // Trailing blanks are dropped from the name.
  EXPECT_EQ(PoolNames(), (std::vector<std::string>{"", "Confidential", "SAMPLE", "Draft", "Top Secret"}));
  EXPECT_EQ(Selected(), "Top Secret");
  EXPECT_EQ(Job(kWatermarkBuiltIn), 999);
  // First-page-only goes from the initial 2 to 0, as for any watermark name.
  EXPECT_EQ(Job(kWMFirstPageOnly), 0);
}

TEST_F(WatermarkDetailsTest, CancelKeepsWhatASelectionChangeCommitted) {
  // Moving the list to Draft commits the typed Memo before Cancel (id 2) closes.
  Run({DialogAction::Click(kNew), DialogAction::Type(kMessage, u"Memo"), DialogAction::Select(kList, kDraftLine),
       DialogAction::Close(2)});
  EXPECT_NE(Record("Memo"), nullptr);
  // The selection before the dialog (none) comes back.
  EXPECT_EQ(Selected(), "");
}

TEST_F(WatermarkDetailsTest, SizeAndAngleOfAStoredWatermarkChangeItOnOk) {
  Run({DialogAction::Select(kList, kDraftLine), DialogAction::Type(kSize, u"500"),
       DialogAction::Message(WM_COMMAND, MAKEWPARAM(kSize, EN_KILLFOCUS), 0), DialogAction::Spin(kSizeArrows, 1),
       DialogAction::Click(kHorizontal), DialogAction::Close(1)});
  MPersistentObject* draft = Record("Draft");
  ASSERT_NE(draft, nullptr);
  // 500 is beyond the printer's 300 and ignored; the arrow adds one.
  EXPECT_EQ(GSettingQuery::ShortOr(draft, kWMFontSize, -1), 221);
  // Horizontal sets escapement 0, down from the default 1.
  EXPECT_EQ(GSettingQuery::ShortOr(draft, kWMFontEscapement, -1), 0);
  EXPECT_EQ(Selected(), "Draft");

  // With the angle choice on, 725 typed gives escapement 4 and a custom angle held at 360.
  Run({DialogAction::Select(kList, kDraftLine), DialogAction::Click(kAngleChoice), DialogAction::Type(kAngle, u"725"),
       DialogAction::Message(WM_COMMAND, MAKEWPARAM(kAngle, EN_KILLFOCUS), 0), DialogAction::Close(1)});
  draft = Record("Draft");
  EXPECT_EQ(GSettingQuery::ShortOr(draft, kWMFontEscapement, -1), 4);
  EXPECT_EQ(GSettingQuery::ShortOr(draft, kWMCustomAngle, -1), 360);
}

TEST_F(WatermarkDetailsTest, DeleteAsksFirstAndNoneCannotBeTyped) {
  // One answer is queued: the first box is cancelled, and the second Delete goes through.
  w32test::QueueMessageBoxAnswer(IDCANCEL);
  Run({DialogAction::Select(kList, kDraftLine), DialogAction::Click(kDelete), DialogAction::Close(1)});
  EXPECT_NE(Record("Draft"), nullptr);
  Run({DialogAction::Select(kList, kDraftLine), DialogAction::Click(kDelete), DialogAction::Close(1)});
  EXPECT_EQ(Record("Draft"), nullptr);
  EXPECT_EQ(Selected(), "");
  ASSERT_GE(w32test::MessageBoxes().size(), 2u);
  EXPECT_EQ(w32test::MessageBoxes()[0].text, "Are you sure you want to delete the selected item?");

  Run({DialogAction::Select(kList, 1), DialogAction::Type(kMessage, u" (none)"),
       DialogAction::Message(WM_COMMAND, MAKEWPARAM(kMessage, EN_KILLFOCUS), 0), DialogAction::Close(1)});
  GAttributeComposite* confidential = GWatermarkAccessor(session_.get()).FindByName(RWCString("Confidential"));
  ASSERT_NE(confidential, nullptr);
  RWCString text;
  GSettingQuery::TextAt(confidential, kWatermarkText, &text, GSettingQuery::kString);
  EXPECT_EQ(std::string(text.Data(), text.Length()), "Confidential");
  EXPECT_EQ(w32test::MessageBoxes().back().caption, "Warning");
}

TEST_F(WatermarkDetailsTest, AFaceTheSystemLacksBecomesArialAndOnlyTrueTypeFacesAreListed) {
  // Two TrueType faces, Arial with charset 238, and a raster face the list leaves out.
  w32test::SetFontFamilies({{u"Courier New", 0, TRUETYPE_FONTTYPE}, {u"Arial", 238, TRUETYPE_FONTTYPE},
                            {u"Fixedsys", 0, RASTER_FONTTYPE}});
  {
    GWatermarkAccessor accessor(session_.get());
    accessor.SelectCurrent();
    accessor.SelectByName(Wide("SAMPLE"));
    accessor.SelectCurrent();
    // A face the system lacks; the next dialog run replaces it.
    accessor.SetFont(Wide("Gone Sans"));
    accessor.SetState(GWatermarkAccessor::kStoredChanged);
    accessor.Commit();
  }
  int faces = 0;
  Run({DialogAction::Inspect([&](HWND d) { faces = static_cast<int>(SendDlgItemMessageW(d, kFontName, CB_GETCOUNT, 0, 0)); }),
       DialogAction::Close(1)});
  // Only the two TrueType faces are listed.
  EXPECT_EQ(faces, 2);
  GAttributeComposite* sample = GWatermarkAccessor(session_.get()).FindByName(RWCString("SAMPLE"));
  RWCString face;
  GSettingQuery::TextAt(sample, kWMFont, &face, GSettingQuery::kString);
  EXPECT_EQ(std::string(face.Data(), face.Length()), "Arial");
  // Arial's charset comes with the face.
  EXPECT_EQ(GSettingQuery::ShortOr(sample, kWMFontCharSet, -1), 238);
}

// A printer that gives no range of watermark sizes: nothing says which
// size it prints, so the size is shown greyed and neither typing nor the
// arrows change it (before, the maximum counted as 0 and an arrow set the
// size to 0).
TEST_F(WatermarkDetailsTest, WithoutTheModelsRangeTheSizeIsGreyedAndKept) {
  delete printer_->GetConfiguration()->RemoveChildById(kWMFontSizeRange);
  bool enabled = true;
  std::string shown;
  Run({DialogAction::Select(kList, kDraftLine),
       DialogAction::Inspect([&](HWND d) {
         // Both the field and its arrows must be off.
         enabled = IsWindowEnabled(GetDlgItem(d, kSize)) != FALSE ||
                   IsWindowEnabled(GetDlgItem(d, kSizeArrows)) != FALSE;
         // What arrives all the same: typed text leaving the field, an arrow.
         SetDlgItemTextW(d, kSize, u"100");
         SendMessageW(d, WM_COMMAND, MAKEWPARAM(kSize, EN_KILLFOCUS), 0);
         NMUPDOWN up{};
         up.hdr.hwndFrom = GetDlgItem(d, kSizeArrows);
         up.hdr.idFrom = kSizeArrows;
         up.hdr.code = UDN_DELTAPOS;
         up.iDelta = 1;
         SendMessageW(d, WM_NOTIFY, kSizeArrows, reinterpret_cast<LPARAM>(&up));
         SendMessageW(d, WM_VSCROLL, SB_LINEUP, reinterpret_cast<LPARAM>(GetDlgItem(d, kSizeArrows)));
         shown = Text(d, kSize);
       }),
       DialogAction::Close(1)});
  EXPECT_FALSE(enabled);
  // Neither the typed text, the UDN_DELTAPOS notice nor WM_VSCROLL changed Draft's 220.
  EXPECT_EQ(shown, "220");
  EXPECT_EQ(GSettingQuery::ShortOr(Record("Draft"), kWMFontSize, -1), 220);
}

// With no watermark selected the font, size and angle controls are greyed:
// the none record prints nothing and OK commits no change of it, so what
// they showed set was dropped without a word. A watermark chosen, or a
// text typed for a new one, gives them back. Each state is drawn as a PNG
// to look at.
TEST_F(WatermarkDetailsTest, WithNoWatermarkSelectedTheFontSizeAndAngleAreGreyed) {
  static constexpr int kDetails[] = {kFontName, 5014, 5019, kColour, kSize, kSizeArrows, 5008, kHorizontal, kAngleChoice};
  std::vector<std::vector<int>> enabled;  // the controls enabled, in each state
  int drawn = 0;
  auto look = DialogAction::Inspect([&](HWND d) {
    std::vector<int> ids;
    // Ids are collected in kDetails order, so the comparison below checks order as well as
    // membership.
    for (int id : kDetails)
      if (IsWindowEnabled(GetDlgItem(d, id)) != FALSE) ids.push_back(id);
    enabled.push_back(ids);
    std::string why;
    const std::string file = ::testing::TempDir() + "qv_watermark_details_" + std::to_string(drawn++) + ".png";
    EXPECT_TRUE(WritePng(file, w32test::DrawDialog(d), &why)) << why;
  });
  // States: nothing selected, Draft, back to none, then a new text typed.
  Run({look, DialogAction::Select(kList, kDraftLine), look, DialogAction::Select(kList, 0), look,
       DialogAction::Type(kMessage, u"Memo"), look, DialogAction::Close(1)});
  const std::vector<int> all(std::begin(kDetails), std::end(kDetails));
  // Greyed with nothing selected or none chosen, all enabled for Draft or for typed text.
  EXPECT_EQ(enabled, (std::vector<std::vector<int>>{{}, all, {}, all}));
  // Typing Memo with none selected made a new record, which OK kept.
  EXPECT_NE(Record("Memo"), nullptr);
}

// A printer without colours offers "Gray" alone: it is shown, greyed, for
// every watermark, and the record's colour stays as it is.
TEST_F(WatermarkDetailsTest, APrinterWithoutColoursShowsGrayGreyed) {
  // kColorDevice is set to 0 rather than removed.
  delete printer_->GetConfiguration()->RemoveChildById(kColorDevice);
  printer_->GetConfiguration()->AddChild(Value(kColorDevice, 0));
  std::vector<std::string> shown;
  bool enabled = true;
  auto read = DialogAction::Inspect([&](HWND d) {
    const w32test::ControlState colours = w32test::ControlStateOf(GetDlgItem(d, kColour));
    // A selection of -1 means nothing is selected and is shown as "(nothing)".
    const std::u16string item =
        colours.selection >= 0 ? colours.items[static_cast<size_t>(colours.selection)] : u"(nothing)";
    shown.push_back(std::string(item.begin(), item.end()));
    enabled = enabled && IsWindowEnabled(GetDlgItem(d, kColour)) != FALSE;
  });
  Run({read, DialogAction::Select(kList, kDraftLine), read, DialogAction::Close(1)});
  EXPECT_EQ(shown, (std::vector<std::string>{"Gray", "Gray"}));
  EXPECT_FALSE(enabled);
}

TEST(WatermarkDiagonalTest, TheDiagonalOfAPortraitAndALandscapePage) {
  // Swapping the two sides gives 52 and 37, which sum to 89 in whole degrees; a zero first side
  // gives 0.
  EXPECT_EQ(GWMAngleWrapper::DiagonalAngle(85, 110), 52);
  EXPECT_EQ(GWMAngleWrapper::DiagonalAngle(110, 85), 37);
  EXPECT_EQ(GWMAngleWrapper::DiagonalAngle(0, 110), 0);
}

}  // namespace watermark_accessor_test
