// The quick-set group of the document pages on the sample printer, driven as
// a user drives it: what the combo box, Save and Delete show in each state,
// choosing, typing, saving (trimmed names, the questions and refusals) and
// deleting, and one state shared by every page of the sheet.
#include "ui/pages/GQuickSetWrapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/GUIServices.h"
#include "host/PngFile.h"
#include "model/GAttributeComposite.h"
#include "model/GFeatureIds.h"
#include "model/GSettingQuery.h"
#include "resources/DialogTemplates.h"
#include "resources/PreviewPictures.h"
#include "resources/StringTable.h"
#include "support/shared/NT40DriverFixture.h"
#include "support/shared/PageFixture.h"
#include "ui/framework/GGetStringDialog.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GQuickSetAccessor.h"
#include "ui/pages/GQuickSetStore.h"
#include "ui/pages/UIProvider.h"
#include "w32test/Testing.h"
#include "win32/Dialog.h"
#include "win32/User.h"

namespace quick_set_wrapper_test {

using namespace GFeatureIds;
using w32test::DialogAction;

// Template ids of two pages of the sheet; Run finds a page record by this id.
constexpr int kBasics = 1000, kPaper = 2000;
constexpr int kList = 1011, kSave = 1012, kDelete = 1014;
constexpr int kPortrait = 1031, kLandscape = 1032;
// The combo box shows this name with its leading blank; a typed name can never match it.
const std::u16string kDefaultName = u" Default Print Settings";
const std::u16string kModelSet = u"Two-Sided Printing";
// The text the combo box shows when the settings match no quick set.
const std::u16string kPrompt = u"Type new Quick Set name here";

// What the group showed at one moment.
struct GroupView {
  std::vector<std::u16string> items;
  std::vector<LRESULT> data;  // 1 shared, 2 the user's own
  std::u16string text;
  bool save = false;
  bool remove = false;
  // Low word of DM_GETDEFID: IDOK normally, kSave while a name is typed in the focused box.
  LRESULT defaultButton = 0;
  // Save's style as recorded by w32test, compared with BS_DEFPUSHBUTTON and BS_PUSHBUTTON.
  DWORD saveStyle = 0;
};

std::vector<std::u16string> QuickSetItems(HWND page) {
  std::vector<std::u16string> items;
  // Items are read in list order, so tests can compare counts and look names up.
  const auto count = static_cast<int>(SendDlgItemMessageW(page, kList, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    WCHAR text[64] = {};
    SendDlgItemMessageW(page, kList, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    items.push_back(text);
  }
  return items;
}

GroupView Look(HWND page) {
  GroupView view;
  view.items = QuickSetItems(page);
  for (size_t i = 0; i < view.items.size(); ++i)
    view.data.push_back(SendDlgItemMessageW(page, kList, CB_GETITEMDATA, i, 0));
  WCHAR text[64] = {};
  // The edit part's text, which can differ from every item while a name is being typed.
  GetDlgItemTextW(page, kList, text, 64);
  view.text = text;
  view.save = IsWindowEnabled(GetDlgItem(page, kSave)) != FALSE;
  view.remove = IsWindowEnabled(GetDlgItem(page, kDelete)) != FALSE;
  // DM_GETDEFID puts a flag in the high word, so only the id in the low word is compared.
  view.defaultButton = LOWORD(SendMessageW(page, DM_GETDEFID, 0, 0));
  view.saveStyle = w32test::ControlStateOf(GetDlgItem(page, kSave)).style;
  return view;
}

bool Lists(const GroupView& view, const std::u16string& name) {
  for (const std::u16string& item : view.items)
    if (item == name) return true;
  return false;
}

class QuickSetGroupTest : public qvtest::NT40DriverTest {
 protected:
  void SetUp() override {
    NT40DriverTest::SetUp();
    // Stops here after a fatal failure of the base SetUp, since everything below needs its driver.
    if (HasFatalFailure()) return;
    // The resource module with the module's texts, templates and pictures.
    pagetest::InstallPageResources(kResourcePath);
    // The session loads and saves the pool through these two functions. That is why StoredNames,
    // which reads the factory directly, sees what the sheet saved.
    services_.Change([](GUpwardServices& s) {
      s.uiSession.loadQuickSetPool = &GQuickSetAccessor::LoadSessionPool;
      s.uiSession.saveQuickSetPool = &GQuickSetStore::SaveQuickSetPool;
    });
    // Every test starts with one open sheet, and TearDown closes it.
    OpenSheet();
  }
  void TearDown() override {
    CloseSheet();
    NT40DriverTest::TearDown();
  }

  void OpenSheet(int accessFlags = GUIAccess::kChangesAllowed) {
    // Fresh default settings for each sheet, so a reopened sheet starts from defaults rather than
    // from the last sheet's choices.
    settings_.reset(driver_->CreateDefaultSettings());
    // Cleared before filling so that no field of an earlier sheet carries over.
    data_ = GUIData();
    data_.size = sizeof(GUIData);
    data_.host = driver_;
    data_.settings = settings_.get();
    data_.printer = driver_->GetDeviceModel();
    data_.accessFlags = accessFlags;
    data_.sheetKind = 1;
    // UIInitialize returns the page count, and at least one page is needed.
    const int16_t pages = UIInitialize(&data_, 0);
    ASSERT_GT(pages, 0);
    // Every page must link and build, or the count differs.
    ASSERT_EQ(pagetest::LinkAndBuildPages(data_, pages, pages_, links_), pages);
    // CloseSheet checks this flag, so TearDown after a test that already closed and reopened the
    // sheet destroys each sheet once.
    open_ = true;
  }
  // Ends the sheet; its session stores the pool.
  void CloseSheet() {
    if (!open_) return;
    // Destroying the sheet stores the pool, so the next OpenSheet reads what this sheet left, as
    // DeleteAsksAndOnlyOkDeletes relies on.
    UIDestroy(&data_);
    pagetest::FreePageTitles(pages_);
    pages_.clear();
    open_ = false;
  }

  void Run(int dialogId, std::vector<DialogAction> script, std::vector<std::vector<DialogAction>> inner = {}) {
    const PROPSHEETPAGEW* record = nullptr;
    for (const PROPSHEETPAGEW& page : pages_)
      if (reinterpret_cast<uintptr_t>(page.pszTemplate) == static_cast<uintptr_t>(dialogId)) record = &page;
    ASSERT_NE(record, nullptr) << dialogId;
    // A copy is passed as lParam, the way a property sheet hands its page record to the page's
    // dialog procedure.
    PROPSHEETPAGEW copy = *record;
    // The page's script is queued first, then one script per inner dialog, such as the name
    // question, in the order they open.
    w32test::QueueDialogScript(std::move(script));
    for (auto& dialog : inner) w32test::QueueDialogScript(std::move(dialog));
    // The page runs modally and without an owner until its script closes it.
    DialogBoxParamW(copy.hInstance, copy.pszTemplate, nullptr, copy.pfnDlgProc, reinterpret_cast<LPARAM>(&copy));
  }
  static DialogAction Take(GroupView* view) {
    return DialogAction::Inspect([view](HWND page) { *view = Look(page); });
  }
  // The user types a name into the group's box and saves.
  static std::vector<DialogAction> TypeAndSave(const std::u16string& name) {
    // Focus first, because Enter goes to Save only while the box has the focus (see the typing and
    // renaming tests).
    return {DialogAction::Focus(kList), DialogAction::Type(kList, name), DialogAction::Click(kSave)};
  }

  std::string Text(int32_t id) {
    RWCString text;
    GSettingQuery::TextAt(settings_.get(), id, &text);
    return std::string(text.Data(), text.Length());
  }
  // Reads -1 when the setting is absent.
  int Value(int32_t id) { return GSettingQuery::ShortOr(settings_.get(), id, -1); }
  // The names of the stored shared pool.
  std::vector<std::string> StoredNames() {
    std::vector<std::string> names;
    // Read straight from the factory, not through the sheet, so a name found here proves it was
    // written.
    std::unique_ptr<MPersistentObject> pool(factory_->LoadObject(driver_, RWWString(u"QuicksetPool"), 0));
    GSettingQuery::ForEachChild(pool.get(), [&](MPersistentObject* quickSet) {
      RWCString name;
      GSettingQuery::TextAt(quickSet, kModelEntryName, &name, GSettingQuery::kString);
      names.emplace_back(name.Data(), name.Length());
    });
    return names;
  }
  static std::vector<std::string> Boxes() {
    std::vector<std::string> texts;
    // Each box as "caption: text", the form the expectations below use.
    for (const auto& box : w32test::MessageBoxes()) texts.push_back(box.caption + ": " + box.text);
    return texts;
  }

  // data_.settings points into this object, so it must outlive every sheet the fixture opens.
  std::unique_ptr<GAttributeComposite> settings_;
  GUIData data_{};
  std::vector<PROPSHEETPAGEW> pages_;
  std::vector<PageLink> links_;
  bool open_ = false;
};

TEST_F(QuickSetGroupTest, ChangingASettingOnOnePageShowsThePromptOnEveryPage) {
  GroupView fresh, changed, otherPage;
  // Landscape is clicked on Basics; the Paper page then runs on its own to show that the state
  // outlives one page.
  Run(kBasics, {Take(&fresh), DialogAction::Click(kLandscape), Take(&changed)});
  Run(kPaper, {Take(&otherPage)});
  // A new sheet: the default quick set, which matches, and the model's.
  EXPECT_TRUE(Lists(fresh, kDefaultName));
  EXPECT_TRUE(Lists(fresh, kModelSet));
  EXPECT_EQ(fresh.text, kDefaultName);
  EXPECT_FALSE(fresh.save);
  EXPECT_FALSE(fresh.remove);
  // With a matching set selected, Enter is OK.
  EXPECT_EQ(fresh.defaultButton, IDOK);
  // Landscape matches no quick set: the prompt, Save only.
  EXPECT_EQ(changed.text, kPrompt);
  EXPECT_TRUE(changed.save);
  EXPECT_FALSE(changed.remove);
  EXPECT_EQ(Value(377), 1);
  EXPECT_EQ(otherPage.text, kPrompt) << "the pages share one state";
  EXPECT_TRUE(otherPage.save);
  // Run 0 is the Basics page, and its combo box must carry the accessor's name limit.
  const w32test::DialogRun run = w32test::DialogRuns().front();
  EXPECT_EQ(run.controls.at(kList).limit, GQuickSetAccessor::kNameLimit);
}

TEST_F(QuickSetGroupTest, ATypedNameIsSavedWithoutItsBlanksSelectedAndStoredAtOnce) {
  GroupView typing, saved;
  std::vector<DialogAction> script{DialogAction::Click(kLandscape)};
  for (DialogAction& a : TypeAndSave(u"  Memo  ")) script.push_back(a);
  // Inserted before the final Click(kSave), so this snapshot sees the typed, untrimmed name.
  script.insert(script.end() - 1, Take(&typing));
  script.push_back(Take(&saved));
  w32test::Picture picture;
  // The picture is drawn after the save, as the last step of the script.
  script.push_back(DialogAction::Inspect([&picture](HWND page) { picture = w32test::DrawDialog(page); }));
  Run(kBasics, script);
  // The Basics page with the saved quick set selected, for a person to see.
  std::string why;
  // The PNG goes to gtest's temp directory, and why carries the writer's error text.
  EXPECT_TRUE(WritePng(::testing::TempDir() + "qv_quick_set_saved.png", picture, &why)) << why;
  EXPECT_EQ(picture.width, 360);
  // While the name is typed in the focused box, Enter saves it.
  EXPECT_EQ(typing.text, u"  Memo  ");
  EXPECT_TRUE(typing.save);
  EXPECT_FALSE(typing.remove);
  EXPECT_EQ(typing.defaultButton, kSave);
  EXPECT_EQ(typing.saveStyle, static_cast<DWORD>(BS_DEFPUSHBUTTON));
  // Saved: selected, Delete only, Enter is OK again.
  EXPECT_EQ(saved.text, u"Memo");
  EXPECT_TRUE(Lists(saved, u"Memo"));
  EXPECT_FALSE(saved.save);
  EXPECT_TRUE(saved.remove);
  EXPECT_EQ(saved.defaultButton, IDOK);
  EXPECT_EQ(saved.saveStyle, static_cast<DWORD>(BS_PUSHBUTTON));
  EXPECT_EQ(Text(kModelEntryName), "Memo");
  EXPECT_EQ(Value(377), 0);
  const std::vector<std::string> stored = StoredNames();
  // Found in the store while the sheet is still open, so the save is written at once, not when the
  // sheet ends.
  EXPECT_NE(std::find(stored.begin(), stored.end(), "Memo"), stored.end()) << "stored before the sheet ends";
  // Saving a new name asks no question.
  EXPECT_TRUE(w32test::MessageBoxes().empty());
}

TEST_F(QuickSetGroupTest, ChoosingAQuickSetAppliesItAndTypingOverItRenamesIt) {
  GroupView chosen, renaming, renamed;
  std::vector<DialogAction> script{DialogAction::Click(kLandscape)};
  for (DialogAction& a : TypeAndSave(u"Memo")) script.push_back(a);
  // Portrait makes the settings differ from Memo, so choosing Memo has something to restore.
  script.push_back(DialogAction::Click(kPortrait));
  script.push_back(DialogAction::SelectText(kList, u"Memo"));
  script.push_back(Take(&chosen));
  script.push_back(DialogAction::Focus(kList));
  script.push_back(DialogAction::Type(kList, u"Memo landscape"));
  script.push_back(DialogAction::Focus(kPortrait));  // the name box lets the focus go
  script.push_back(Take(&renaming));
  script.push_back(DialogAction::Click(kSave));
  script.push_back(Take(&renamed));
  Run(kBasics, script);
  EXPECT_EQ(chosen.text, u"Memo");
  EXPECT_TRUE(chosen.remove);
  EXPECT_FALSE(chosen.save);
  EXPECT_EQ(Value(kOrientation), 90) << "choosing the quick set put landscape back";
  EXPECT_TRUE(renaming.save);
  EXPECT_FALSE(renaming.remove);
  EXPECT_EQ(renaming.text, u"Memo landscape");
  EXPECT_EQ(renaming.defaultButton, IDOK) << "without the focus in the box Enter is OK";
  EXPECT_TRUE(Lists(renamed, u"Memo landscape"));
  // Saving under the new name while Memo was chosen renames Memo rather than adding a set.
  EXPECT_FALSE(Lists(renamed, u"Memo"));
  EXPECT_EQ(renamed.text, u"Memo landscape");
  EXPECT_TRUE(renamed.remove);
  EXPECT_EQ(Text(kModelEntryName), "Memo landscape");
}

TEST_F(QuickSetGroupTest, SavingWithoutANameAsksForOneAndCancelSavesNothing) {
  GroupView asked, cancelled;
  // The inner script answers the name question that Save opens when the box shows the prompt.
  Run(kBasics, {DialogAction::Click(kLandscape), DialogAction::Click(kSave), Take(&asked)},
      {{DialogAction::Type(GGetStringDialog::kEdit, u"Asked"), DialogAction::Click(IDOK)}});
  EXPECT_EQ(asked.text, u"Asked");
  EXPECT_TRUE(Lists(asked, u"Asked"));
  // Run 1 is the name question, opened from inside the page run at index 0.
  const w32test::DialogRun question = w32test::DialogRuns()[1];
  EXPECT_EQ(question.templateId, static_cast<UINT>(GGetStringDialog::kTemplate));
  EXPECT_EQ(question.controls.at(GGetStringDialog::kPrompt).text, u"Please type a name for the new Quick Set:");
  EXPECT_EQ(question.controls.at(GGetStringDialog::kEdit).limit, 40);

  // A second run of the page on the same sheet: Portrait again matches no set, so Save again asks
  // for a name.
  Run(kBasics, {DialogAction::Click(kPortrait), DialogAction::Click(kSave), Take(&cancelled)},
      {{DialogAction::Type(GGetStringDialog::kEdit, u"Never"), DialogAction::Close(IDCANCEL)}});
  // Cancel closes the question, and nothing named Never is added.
  EXPECT_FALSE(Lists(cancelled, u"Never"));
  EXPECT_TRUE(cancelled.save) << "still a name to type";
}

// Saving under a name the pool has: the default quick set's is refused, any
// other asks whether to replace it. A typed name loses its blanks, so the
// default quick set's name (which starts with one) comes through the dialog
// that asks for a name when none was typed.
struct ExistingNameCase {
  const char16_t* name;
  // The answer queued for the one message box.
  int answer;
  // The expected box, as "caption: text".
  const char* box;
  // Whether the model's quick set ends up holding the current settings.
  bool replaced;
  // Save with nothing typed, so the name comes in through the question dialog.
  bool asked;
};

class QuickSetExistingNameTest : public QuickSetGroupTest, public testing::WithParamInterface<ExistingNameCase> {};

TEST_P(QuickSetExistingNameTest, ReplacesOnlyWhenTheUserAgrees) {
  const ExistingNameCase& c = GetParam();
  // Queued before the run, and taken by the only box the page opens.
  w32test::QueueMessageBoxAnswer(c.answer);
  GroupView after;
  std::vector<DialogAction> script{DialogAction::Click(kLandscape)};
  if (c.asked) {
    script.push_back(DialogAction::Click(kSave));
  } else {
    for (DialogAction& a : TypeAndSave(c.name)) script.push_back(a);
  }
  script.push_back(Take(&after));
  // The inner script is queued in every case but is used only when a question opens, that is, in
  // the asked case.
  Run(kBasics, script, {{DialogAction::Type(GGetStringDialog::kEdit, c.name), DialogAction::Click(IDOK)}});
  // Exactly one box: the refusal or the replacement question.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes().front(), c.box);
  if (c.replaced) {
    EXPECT_EQ(after.text, c.name);
    EXPECT_TRUE(after.remove);
    // Replaced: the current settings now carry the model set's name.
    EXPECT_EQ(Text(kModelEntryName), "Two-Sided Printing");
  } else {
    EXPECT_NE(Text(kModelEntryName), "Two-Sided Printing");
    EXPECT_TRUE(after.save) << "the name can be changed and saved again";
    // Still the two items of a new sheet, the default and the model's set.
    EXPECT_EQ(after.items.size(), 2u) << "nothing added";
  }
}

// The default's name is refused even with IDOK; the model's name is kept on IDNO and replaced on
// IDYES.
INSTANTIATE_TEST_SUITE_P(
    Names, QuickSetExistingNameTest,
    testing::Values(
        ExistingNameCase{u" Default Print Settings", IDOK,
                         "Print Task Quick Sets: A Quick Set with that name already exists and cannot \nbe replaced.  "
                         "Please use another name.",
                         false, true},
        ExistingNameCase{u"Two-Sided Printing", IDNO,
                         "Print Task Quick Sets: A Quick Set with that name already exists.  \nDo you want to "
                         "replace it with the current settings?",
                         false, false},
        ExistingNameCase{u"Two-Sided Printing", IDYES,
                         "Print Task Quick Sets: A Quick Set with that name already exists.  \nDo you want to "
                         "replace it with the current settings?",
                         true, false}));

TEST_F(QuickSetGroupTest, DeleteAsksAndOnlyOkDeletes) {
  GroupView kept, deleted;
  // Answers are used in order: the first Delete is cancelled, the second confirmed.
  w32test::QueueMessageBoxAnswer(IDCANCEL);
  w32test::QueueMessageBoxAnswer(IDOK);
  Run(kBasics, {DialogAction::SelectText(kList, kModelSet), DialogAction::Click(kDelete), Take(&kept),
                DialogAction::Click(kDelete), Take(&deleted)});
  EXPECT_EQ(Boxes(), (std::vector<std::string>(2, "Warning: Are you sure you want to delete the selected item?")));
  ASSERT_EQ(w32test::MessageBoxes().size(), 2u);
  // An OK/Cancel box with the exclamation icon.
  EXPECT_EQ(w32test::MessageBoxes()[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
  EXPECT_TRUE(Lists(kept, kModelSet));
  EXPECT_EQ(kept.text, kModelSet);
  EXPECT_FALSE(Lists(deleted, kModelSet));
  // After the delete nothing is selected, so the box shows the prompt and Delete is off.
  EXPECT_EQ(deleted.text, kPrompt);
  EXPECT_FALSE(deleted.remove);
  // The next sheet of the printer lists it no more.
  CloseSheet();
  OpenSheet();
  GroupView next;
  Run(kPaper, {Take(&next)});
  EXPECT_FALSE(Lists(next, kModelSet));
  EXPECT_TRUE(Lists(next, kDefaultName));
}

TEST_F(QuickSetGroupTest, APoolOfTwentySixRefusesANewName) {
  // Two quick sets to begin with (the default and the model's), then 24.
  std::vector<DialogAction> script;
  // Rounds for Set A to Set Y, each from the default set. Two sets plus A to X make 26, so the
  // 25th round, Set Y, is refused.
  for (int i = 0; i < 25; ++i) {
    script.push_back(DialogAction::SelectText(kList, kDefaultName));
    for (DialogAction& a : TypeAndSave(u"Set " + std::u16string(1, static_cast<char16_t>(u'A' + i)))) script.push_back(a);
  }
  GroupView after;
  script.push_back(Take(&after));
  Run(kBasics, script);
  EXPECT_EQ(after.items.size(), 26u);
  EXPECT_FALSE(Lists(after, u"Set Y"));
  // The single box is the refusal of Set Y.
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Print Task Quick Sets: There are too many Quick Sets defined.  Please "
                                              "delete some before adding new ones."});
}

// In per-user mode the shared quick sets are the user's to apply, not to
// change: choosing one leaves Save and Delete off and typing over it names
// no rename; what the user saves is the user's own.
TEST_F(QuickSetGroupTest, AUserInPerUserModeChangesOnlyTheirOwnQuickSets) {
  // Access flags are given when a sheet opens, so the default sheet is closed and a per-user one
  // opened.
  CloseSheet();
  OpenSheet(GUIAccess::kChangesAllowed | GUIAccess::kPerUser);
  GroupView shared, typedOver, own;
  // Typing over the shared set with unchanged settings must not offer a rename; Landscape then
  // makes the settings new before Mine is saved.
  std::vector<DialogAction> script{DialogAction::SelectText(kList, kModelSet), Take(&shared),
                                   DialogAction::Type(kList, u"Mine"), Take(&typedOver),
                                   DialogAction::Click(kLandscape)};
  for (DialogAction& a : TypeAndSave(u"Mine")) script.push_back(a);
  script.push_back(Take(&own));
  Run(kBasics, script);
  EXPECT_EQ(shared.text, kModelSet);
  EXPECT_FALSE(shared.save);
  EXPECT_FALSE(shared.remove);
  // Before the user saves anything, every item is marked shared.
  EXPECT_EQ(shared.data, std::vector<LRESULT>(shared.items.size(), GQuickSetWrapper::kSharedItem));
  EXPECT_FALSE(typedOver.save) << "no rename of a shared quick set";
  EXPECT_FALSE(typedOver.remove);
  ASSERT_TRUE(Lists(own, u"Mine"));
  EXPECT_EQ(own.text, u"Mine");
  EXPECT_TRUE(own.remove);
  // After the save, only Mine carries the own-item mark.
  for (size_t i = 0; i < own.items.size(); ++i)
    EXPECT_EQ(own.data[i], own.items[i] == u"Mine" ? GQuickSetWrapper::kOwnItem : GQuickSetWrapper::kSharedItem)
        << std::string(own.items[i].begin(), own.items[i].end());
}

}  // namespace quick_set_wrapper_test
