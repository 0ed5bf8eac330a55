// The about box: the version line, the extension lines gathered from the
// settings (texts cut to their fields), the update lines and the dialog's
// list boxes.
#include "ui/framework/GAboutFeature.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/GConfiguration.h"
#include "model/GDisplayStringAttribute.h"
#include "model/GFeatureIds.h"
#include "model/GPeripheral.h"
#include "support/shared/ModalDialogFixture.h"
#include "w32test/Testing.h"

namespace uisession {
namespace {

using w32test::ControlKind;

// A printer whose configuration is the device model a test builds.
class AboutModelPrinter : public GPeripheral {
 public:
  // GPeripheral takes the address of the id.
  explicit AboutModelPrinter(int32_t id) : GPeripheral(&id) {}
  // The same-kind copy is built with id 0; Clone keeps FeatureId.
  AboutModelPrinter* CreateSameKind() const override { return new AboutModelPrinter(0); }
  AboutModelPrinter* Clone() const override { return new AboutModelPrinter(FeatureId()); }
};

class GAboutFeatureTest : public ModalDialogTest {
 protected:
  void SetUp() override {
    ModalDialogTest::SetUp();
    // The template gives the dialog three static lines, two list boxes and OK, so each test can
    // read what the box wrote into its controls.
    LoadLibraryWith({{GAboutFeature::kTemplate,
                      w32test::DialogSpec{u"About This Driver",
                                          {{GAboutFeature::kVersionLine, ControlKind::kStatic, u""},
                                           {GAboutFeature::kProductLine1, ControlKind::kStatic, u""},
                                           {GAboutFeature::kProductLine2, ControlKind::kStatic, u""},
                                           {GAboutFeature::kExtensionList, ControlKind::kListBox, u""},
                                           {GAboutFeature::kUpdateList, ControlKind::kListBox, u""},
                                           {IDOK, ControlKind::kButton, u"OK"}}}}});
  }
  // Widens each char by value, which is only right for ASCII text like the test strings.
  static std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
};

TEST_F(GAboutFeatureTest, VersionLineAndOkEndTheDialog) {
  GAboutFeature feature(session_.get());
  w32test::QueueDialogScript({w32test::DialogAction::Click(IDOK)});
  EXPECT_EQ(feature.ShowAboutBox(nullptr, GAboutFeature::kTemplate), IDOK);
  const w32test::DialogRun run = LastRunOf(GAboutFeature::kTemplate);
  ASSERT_TRUE(run.finished);
  // The version line ends with a space even when no DEK mark follows.
  EXPECT_EQ(run.controls.at(GAboutFeature::kVersionLine).text, u"Version 4.2.1.8 ");
  EXPECT_TRUE(run.controls.at(GAboutFeature::kExtensionList).items.empty()) << "no extension loaded";
}

// The device model's DEKVersion2 of 1 marks the version line; the settings
// cannot claim it, and another value marks nothing.
TEST_F(GAboutFeatureTest, TheModelsDekVersion2MarksTheVersionLine) {
  struct Case {
    const char* what;
    // Attribute 984 is added to the settings only when inSettings is 0 or more.
    int inSettings;  // -1: absent
    int inModel;
    const char16_t* line;
  };
  // Only a value of 1 in the model's configuration appends "  (DEK 2.0)". The same value in the
  // settings alone changes nothing, and a model value of 0 wins over it.
  const Case cases[] = {
      {"model 1", -1, 1, u"Version 4.2.1.8  (DEK 2.0)"},
      {"model 2", -1, 2, u"Version 4.2.1.8 "},
      {"settings 1 only", 1, -1, u"Version 4.2.1.8 "},
      {"settings 1, model 0", 1, 0, u"Version 4.2.1.8 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case rebuilds the settings, printer and session, so no case sees another's attribute
    // 984.
    settings_.reset(MakeSettings());
    if (c.inSettings >= 0) settings_->AddChild(Value(984, static_cast<int16_t>(c.inSettings)));
    data_.settings = settings_.get();
    auto printer = std::make_unique<AboutModelPrinter>(GFeatureIds::kDeviceEntry);
    auto* configuration = new GConfiguration(GFeatureIds::kDeviceEntry);
    if (c.inModel >= 0) configuration->AddChild(Value(984, static_cast<int16_t>(c.inModel)));
    printer->SetConfiguration(configuration);
    data_.printer = printer.get();
    session_ = std::make_unique<GUISession>(&data_);
    GAboutFeature feature(session_.get());
    w32test::QueueDialogScript({w32test::DialogAction::Click(IDOK)});
    feature.ShowAboutBox(nullptr, GAboutFeature::kTemplate);
    EXPECT_EQ(LastRunOf(GAboutFeature::kTemplate).controls.at(GAboutFeature::kVersionLine).text, c.line);
    // The session is dropped before the printer it reads from goes out of scope at the end of the
    // iteration.
    session_.reset();
    data_.printer = nullptr;
  }
}

TEST_F(GAboutFeatureTest, ProductLinesShowDisplayStringsFromTheResourceLibrary) {
  // 515 names a string of the library, 516 has only its own text, 517 names
  // a string the library lacks and falls back to its text.
  const int32_t first = 515, second = 516, third = 517;
  settings_->AddChild(new GDisplayStringAttribute(&first, 1053, "unused", ""));
  settings_->AddChild(new GDisplayStringAttribute(&second, 0, " Kit", ""));
  settings_->AddChild(new GDisplayStringAttribute(&third, 31999, "Quarrin 4700", ""));
  GAboutFeature feature(session_.get());
  w32test::QueueDialogScript({w32test::DialogAction::Click(IDOK)});
  feature.ShowAboutBox(nullptr, GAboutFeature::kTemplate);
  const w32test::DialogRun run = LastRunOf(GAboutFeature::kTemplate);
  // Line one joins 515's library string with 516's own text " Kit".
  EXPECT_EQ(run.controls.at(GAboutFeature::kProductLine1).text, u"Paper Kit");
  EXPECT_EQ(run.controls.at(GAboutFeature::kProductLine2).text, u"Quarrin 4700");
}

TEST_F(GAboutFeatureTest, ExtensionLinesSkipUnnamedAndCutLongTexts) {
  const std::string longName(60, 'N');
  // Group 987 holds one subgroup per extension. In them, 989 is the name, 990 the version, 988 the
  // vendor, 993 the support level and 994 a note.
  settings_->AddChild(Group(987, {Group(1, {Text(989, "Stapler kit"), Text(990, "1.2"), Text(988, "Vendor"),
                                            Text(993, "full"), Text(994, "note")}),
                                  Group(2, {Text(990, "9.9")}),  // no name: skipped
                                  Group(3, {Text(989, longName.c_str()), Text(990, "2.0")})}));
  GAboutFeature feature(session_.get());
  w32test::QueueDialogScript({w32test::DialogAction::Click(IDOK)});
  feature.ShowAboutBox(nullptr, GAboutFeature::kTemplate);
  const auto items = LastRunOf(GAboutFeature::kTemplate).controls.at(GAboutFeature::kExtensionList).items;
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items[0], u"Stapler kit   1.2");
  EXPECT_EQ(items[1], u"   Vendor");
  EXPECT_EQ(items[2], u"   Extension support: full");
  EXPECT_EQ(items[3], u"   note");
  // The first extension's lines end with a separator of 70 dashes.
  EXPECT_EQ(items[4], std::u16string(70, u'-'));
  // The name field holds 39 characters.
  EXPECT_EQ(items[5], Wide(std::string(39, 'N') + "   2.0"));
  // Showing the box moves the collected lines into the list box, leaving the feature's list empty.
  EXPECT_TRUE(feature.GetExtensionLines().empty()) << "handed over to the list box";
}

TEST_F(GAboutFeatureTest, UpdateLinesWithoutPrinterDataShowFailed) {
  // Values 1025 and 1100 are both set to 1 before the update lines are collected.
  settings_->AddChild(Value(1025, 1));
  settings_->AddChild(Value(1100, 1));
  GAboutFeature feature(session_.get());
  feature.CollectUpdateLines();
  // 14111, 14114, 14116 and 14117 are not in the string table: empty texts.
  ASSERT_EQ(feature.GetUpdateLines().size(), 4u);
  EXPECT_EQ(feature.GetUpdateLines()[0].Length(), 0u);
  EXPECT_EQ(feature.GetUpdateLines()[1].Length(), 0u);
  // Only the third line has text: " FAILED", because no printer data is present.
  EXPECT_TRUE(feature.GetUpdateLines()[2] == RWWString(" FAILED"));
  EXPECT_EQ(feature.GetUpdateLines()[3].Length(), 0u);
}

TEST_F(GAboutFeatureTest, WithoutFeatureBothListsAreDisabled) {
  w32test::QueueDialogScript({w32test::DialogAction::Close(IDCANCEL)});
  // Running the dialog procedure directly with lParam 0 gives it no feature. It still writes the
  // version line but disables both list boxes.
  EXPECT_EQ(DialogBoxParamW(GetUIResourceInstance(), MAKEINTRESOURCEW(GAboutFeature::kTemplate), nullptr,
                            &GAboutFeature::AboutBoxProc, 0),
            IDCANCEL);
  const w32test::DialogRun run = LastRunOf(GAboutFeature::kTemplate);
  EXPECT_FALSE(run.controls.at(GAboutFeature::kExtensionList).enabled);
  EXPECT_FALSE(run.controls.at(GAboutFeature::kUpdateList).enabled);
  EXPECT_EQ(run.controls.at(GAboutFeature::kVersionLine).text, u"Version 4.2.1.8 ");
}

TEST_F(GAboutFeatureTest, ButtonClickOpensTheAboutBoxOverThePage) {
  // One row binds the about button; the {0, 0} row ends the table.
  const GControlRow table[] = {{GAboutButtonWrapper::kButton, -1}, {0, 0}};
  HWND page = nullptr;
  INT_PTR shown = 0;
  OwnerRun([&](HWND owner) {
    page = owner;
    GAboutButtonWrapper wrapper(new GAboutFeature(session_.get()), table);
    wrapper.Attach(owner);
    // A click from the next control id returns 0, and LastRunOf's templateId of 0 shows that no
    // box ran.
    EXPECT_EQ(wrapper.OnMessage(WM_COMMAND, MAKEWPARAM(GAboutButtonWrapper::kButton + 1, BN_CLICKED), 0), 0);
    EXPECT_EQ(LastRunOf(GAboutFeature::kTemplate).templateId, 0u)
        << "another control's click opens nothing";
    w32test::QueueDialogScript({w32test::DialogAction::Click(IDOK)});
    wrapper.OnMessage(WM_COMMAND, MAKEWPARAM(GAboutButtonWrapper::kButton, BN_CLICKED), 0);
    shown = LastRunOf(GAboutFeature::kTemplate).result;
  });
  const w32test::DialogRun run = LastRunOf(GAboutFeature::kTemplate);
  EXPECT_TRUE(run.finished);
  // The box ran with the page window as its owner.
  EXPECT_EQ(run.owner, page);
  EXPECT_EQ(shown, IDOK);
}

TEST_F(GAboutFeatureTest, TheBoxIsCentredOverItsParent) {
  // A library whose about box has a size of its own.
  while (GetUIResourceInstance() != nullptr) FreeUIResourceLibrary();
  LoadLibraryWith({{GAboutFeature::kTemplate,
                    w32test::DialogSpec{u"About This Driver", {{IDOK, ControlKind::kButton, u"OK"}}, 360, 330}}});
  GAboutFeature feature(session_.get());
  HWND parent = w32test::CreateTestWindow(u"#32770", u"Sheet");
  ASSERT_TRUE(w32test::SetWindowPosition(parent, 100, 50));
  ASSERT_TRUE(w32test::SetClientSize(parent, 600, 400));
  RECT shown{};
  w32test::QueueDialogScript({w32test::DialogAction::Inspect([&](HWND dialog) { GetWindowRect(dialog, &shown); }),
                              w32test::DialogAction::Click(IDOK)});
  feature.ShowAboutBox(parent, GAboutFeature::kTemplate);
  EXPECT_EQ((std::vector<LONG>{shown.left, shown.top, shown.right, shown.bottom}),
            (std::vector<LONG>{220, 85, 580, 415}));

  // Without a parent the box stays where the system put it.
  w32test::QueueDialogScript({w32test::DialogAction::Inspect([&](HWND dialog) { GetWindowRect(dialog, &shown); }),
                              w32test::DialogAction::Click(IDOK)});
  feature.ShowAboutBox(nullptr, GAboutFeature::kTemplate);
  // With a null parent, no centring moves the box from (0, 0).
  EXPECT_EQ(shown.left, 0);
  EXPECT_EQ(shown.top, 0);
}

}  // namespace
}  // namespace uisession
