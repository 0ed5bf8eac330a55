// The NT Forms page run as a dialog: its lists offer the installed trays and
// what each tray takes, the user's choices become the tray's entry in the
// settings' form-to-tray database, and "Clear All" empties it.
#include "ui/pages/GFormToTrayLinkWrapper.h"
#include "ui/pages/GFormToTrayAccessor.h"

#include "support/shared/PageFixture.h"
#include "model/GFormToTrayDatabase.h"

namespace {

using namespace GFeatureIds;
using pagetest::AddOption;
using pagetest::Tray;
using w32test::DialogAction;

// Control ids on the dialog that Run opens from template 12000: the tray list, the size list, the
// type list and the Clear All button. Select takes an index into these lists.
constexpr int kTrays = 12003;
constexpr int kSizes = 12006;
constexpr int kTypes = 12008;
constexpr int kClearAll = 12009;

class FormToTrayTest : public pagetest::PageFixture {
 protected:
  void SetUp() override {
    pagetest::PageFixture::SetUp();
    // Of the trays added here, the tests expect the tray list to show Tray 1, Upper Tray, Lower
    // Tray and Envelope Feeder. They expect pruning to count ids 6, 1, 3, 19 and 5 as installed.
    // Tray 4 (id 13) of K5202 is in neither, which the fallback and pruning tests rely on.
    auto* trays = pagetest::Device("Trays", GPaperHandlingDevice::kInputDevice, 0, 1);
    AddOption(trays, 1, {Tray("Tray 1", 6), Tray("Upper Tray", 1), Tray("Lower Tray", 3), Tray("Automatic", 19)});
    devices_->AddChild(trays);
    auto* feeder = pagetest::Device("K5209", GPaperHandlingDevice::kInputDevice, 1, 1);
    AddOption(feeder, 1, {Tray("Envelope Feeder", 5)});
    devices_->AddChild(feeder);
    auto* unit = pagetest::Device("K5202", GPaperHandlingDevice::kInputDevice, 1, 0);
    AddOption(unit, 1, {Tray("Tray 4", 13)});
    devices_->AddChild(unit);
    // These are the paper ids and names the host reports. A tray that takes every paper lists all
    // four after Unspecified, which gives the five items the fallback test counts.
    host_.papers = {{1, "Letter"}, {5, "Legal"}, {21, "11x17"}, {8, "Env #10"}};

    // The database starts with no assignments and the Upper Tray (id 1) selected, so the size list
    // opens on Letter. The reported name Glossy shows at the end of the type list.
    settings_->AddChild(new GFormToTrayDatabase(&kFormToTrayDatabase));
    SetSetting(kFormToTraySelectedTray, 1);
    SetSetting(kScaleFromLargePaper, 1);
    SetText(kOptionalPaperSources, "");
    auto* reported = qvtest::Group(kDiscoveredMediaNames);
    reported->AddChild(qvtest::Text(0, "Glossy"));
    settings_->AddChild(reported);
    Open(4);
  }
  // Looks the database up by id on each call. dynamic_cast gives null if that id holds some other
  // attribute type.
  GFormToTrayDatabase* Database() {
    return dynamic_cast<GFormToTrayDatabase*>(settings_->FindById(kFormToTrayDatabase));
  }
};

TEST_F(FormToTrayTest, TheListsOfferTheInstalledTraysAndWhatTheChosenTrayTakes) {
  std::vector<std::u16string> trays, sizes, types, envelopeSizes;
  // Index 3 of the tray list is Envelope Feeder. Selecting it stores that tray's id, 5, as the
  // selected tray, and the size list becomes Unspecified and Env #10.
  Run(12000, {DialogAction::Inspect([&](HWND d) {
                trays = Items(d, kTrays);
                sizes = Items(d, kSizes);
                types = Items(d, kTypes);
              }),
              DialogAction::Select(kTrays, 3),
              DialogAction::Inspect([&](HWND d) { envelopeSizes = Items(d, kSizes); }), DialogAction::Close(IDOK)});
  EXPECT_EQ(trays, (std::vector<std::u16string>{u"Tray 1", u"Upper Tray", u"Lower Tray", u"Envelope Feeder"}));
  EXPECT_EQ(sizes, (std::vector<std::u16string>{u"Unspecified", u"Letter"})) << "the upper tray takes Letter only";
  EXPECT_EQ(types, (std::vector<std::u16string>{u"Unspecified", u"Plain", u"Preprinted", u"Letterhead", u"Prepunched",
                                                u"Bond", u"Recycled", u"Color", u"Cardstock", u"Rough", u"Glossy"}))
      << "no transparencies or labels in the upper tray";
  EXPECT_EQ(envelopeSizes, (std::vector<std::u16string>{u"Unspecified", u"Env #10"}));
  EXPECT_EQ(Setting(kFormToTraySelectedTray), 5);
}

TEST_F(FormToTrayTest, ATrayNoLongerInstalledGivesWayToTheTrayThatShowsEverything) {
  // Id 13 belongs to Tray 4, which is not offered. Opening the page moves the selection to Tray 1
  // (id 6), whose list holds Unspecified plus all four papers.
  SetSetting(kFormToTraySelectedTray, 13);
  std::vector<std::u16string> sizes;
  Run(12000, {DialogAction::Inspect([&](HWND d) { sizes = Items(d, kSizes); }), DialogAction::Close(IDOK)});
  EXPECT_EQ(Setting(kFormToTraySelectedTray), 6);
  EXPECT_EQ(sizes.size(), 5u);
}

TEST_F(FormToTrayTest, ATypeWithoutASizeTakesTheDefaultPaperAndUnspecifiedSizeResetsTheType) {
  // Choosing Plain (type index 1) with no size picked stores the tray's default paper: Letter (1)
  // for the upper tray, and Env #10 (8) for the envelope feeder in the next run.
  Run(12000, {DialogAction::Select(kTypes, 1), DialogAction::Close(IDOK)});
  ASSERT_NE(Database()->FindByTray(1), nullptr);
  EXPECT_EQ(Database()->GetPaperSizeForTray(1), 1);
  EXPECT_EQ(Database()->GetMediaTypeForTray(1), 11102);

  Run(12000, {DialogAction::Select(kTrays, 3), DialogAction::Select(kTypes, 1), DialogAction::Close(IDOK)});
  EXPECT_EQ(Database()->GetPaperSizeForTray(5), 8) << "the envelope feeder defaults to Env #10";

  int type = -1;
  // Picking the Unspecified size on the upper tray also sets the type list back to index 0, and
  // both the stored size and the stored type change.
  Run(12000, {DialogAction::Select(kTrays, 1), DialogAction::Select(kSizes, 0),
              DialogAction::Inspect([&](HWND d) { type = Selected(d, kTypes); }), DialogAction::Close(IDOK)});
  EXPECT_EQ(type, 0);
  EXPECT_EQ(Database()->GetPaperSizeForTray(1), 0);
  EXPECT_EQ(Database()->GetMediaTypeForTray(1), 11913);
}

TEST_F(FormToTrayTest, ClearAllEmptiesTheDatabaseAndTheChangeIsLogged) {
  Database()->AssignTray(1, 1, 11102);
  Database()->AssignTray(3, 5, 11104);
  int sizeShown = -1;
  // The first inspect runs before the click, so it sees the upper tray's Letter. The second checks
  // that clearing resets the size list and logs a change against the database id.
  Run(12000, {DialogAction::Inspect([&](HWND d) { sizeShown = Selected(d, kSizes); }),
              DialogAction::Click(kClearAll),
              DialogAction::Inspect([&](HWND d) {
                EXPECT_EQ(Selected(d, kSizes), 0);
                auto* session = UIProviderSession(&data_);
                EXPECT_NE(session->IsChangeLogged(&kFormToTrayDatabase, nullptr), 0);
              }),
              DialogAction::Close(IDOK)});
  EXPECT_EQ(sizeShown, 1) << "the upper tray's Letter shows when the page opens";
  EXPECT_EQ(Database()->HasAssignments(), 0);
  EXPECT_EQ(Database()->FindByTray(3), nullptr);
}

TEST_F(FormToTrayTest, PruningDropsTheEntriesOfTraysNoLongerInstalled) {
  Database()->AssignTray(13, 1, 11102);
  Database()->AssignTray(3, 5, 11104);
  // Pruning fills in the installed tray ids in device order. It removes the entry for tray 13 and
  // keeps the one for tray 3.
  GFormToTrayAccessor forms(UIProviderSession(&data_));
  std::vector<int16_t> installed;
  forms.PruneAssignments(&installed);
  EXPECT_EQ(installed, (std::vector<int16_t>{6, 1, 3, 19, 5}));
  EXPECT_EQ(Database()->FindByTray(13), nullptr);
  EXPECT_NE(Database()->FindByTray(3), nullptr);
}

}  // namespace
