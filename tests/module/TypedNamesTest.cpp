// Names and texts a user types on the sample printer's document sheet (a
// watermark's text, a quick set's name, a custom paper's name) and the font
// faces the watermark offers, with characters outside the code page of
// non-Unicode programs: what the settings can hold (that code page) is kept
// and shown as typed; what they cannot is refused with a message that says
// why, and the typed text is neither stored empty nor stored as another
// name. The sheets run through the module's exports on the host's resource
// library; the module converts under the stand-in's ANSI code page, which
// each case chooses before the module is loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/HostModule.h"
#include "host/PngFile.h"
#include "resources/ControlIds.h"
#include "resources/DialogIds.h"
#include "support/shared/ModuleSheetFixture.h"
#include "support/shared/SheetControlScript.h"
#include "w32test/Testing.h"
#include "win32/Dialog.h"
#include "win32/Gdi.h"
#include "win32/Window.h"

#ifdef QV_SAMPLE_MODEL_FILE

namespace {
namespace typed_names {

using namespace ControlIds;
using Action = w32test::DialogAction;

constexpr int kFinishing = DialogIds::kFinishingPage;
constexpr int kEffects = DialogIds::kEffectsPage;
constexpr int kPaper = DialogIds::kPaperPage;

constexpr const char16_t* kCyrillic = u"\u041A\u0430\u0440\u0442\u0430 1";  // "Карта 1"
constexpr const char16_t* kChinese = u"\u540D\u7247";                        // "名片"
constexpr const char16_t* kSecret = u"\u0421\u0435\u043A\u0440\u0435\u0442\u043D\u043E";  // "Секретно"

// The message that refuses a text the settings cannot keep.
constexpr const char* kNotKept = "not in the code page";

class TypedNamesTest : public qvtest::ModuleSheetFixture {
 protected:
  void InstallResourceLibrary() override {
    ASSERT_EQ(HostModule::AddResourceLibrary(HostModule::Resources::kWithPictures), std::u16string(kResourcePath));
  }

  // The module loaded again on a system whose non-Unicode programs use
  // codePage.
  void UseCodePage(UINT codePage) {
    w32test::SetAnsiCodePage(codePage);
    ASSERT_NO_FATAL_FAILURE(ReloadModule());
  }

  // How many message boxes said the text cannot be kept.
  static size_t NotKeptMessages() {
    return static_cast<size_t>(std::count_if(w32test::MessageBoxes().begin(), w32test::MessageBoxes().end(),
                                             [](const auto& box) { return box.text.find(kNotKept) != std::string::npos; }));
  }

  static std::vector<std::u16string> Items(HWND window, int id) {
    return w32test::ControlStateOf(GetDlgItem(window, id)).items;
  }
  static bool Has(const std::vector<std::u16string>& items, const std::u16string& text) {
    return std::find(items.begin(), items.end(), text) != items.end();
  }

  // For a person to look at: the running page or dialog as a PNG file in
  // the test's temporary directory.
  static Action Picture(const std::string& name) {
    return Action::Inspect([name](HWND window) {
      std::string why;
      EXPECT_TRUE(WritePng(::testing::TempDir() + "qv_typed_names_" + name + ".png", w32host::DrawDialog(window), &why))
          << why;
    });
  }

  // A page action that plays the dialog `button` opens with `script`.
  static std::vector<Action> InDialog(int button, std::vector<Action> script) {
    return {Action::Inspect([script](HWND) { w32test::QueueDialogScript(script); }), Action::Click(button)};
  }
};

// A text typed under a code page, and whether the settings can keep it.
struct TypedCase {
  UINT codePage;
  const char16_t* text;
  bool kept;
};

std::string CaseName(const ::testing::TestParamInfo<TypedCase>& info) {
  return "CodePage" + std::to_string(info.param.codePage) + (info.param.kept ? "Kept" : "Refused") +
         std::to_string(info.index);
}

// ---- The watermark's text ----

class WatermarkTextTest : public TypedNamesTest, public ::testing::WithParamInterface<TypedCase> {};

// A new watermark typed with the text: kept, it is the Effects page's
// watermark and the sheet opened again offers it; refused, a message says
// why, the text box shows the text the watermark keeps, and no watermark
// comes out without a name.
TEST_P(WatermarkTextTest, TheTextIsKeptOrRefusedWithAMessage) {
  const TypedCase c = GetParam();
  ASSERT_NO_FATAL_FAILURE(UseCodePage(c.codePage));
  std::u16string edited;
  std::u16string chosen;
  const std::vector<Action> details = {Action::Click(kWatermarkNewButton), Action::Focus(kWatermarkTextEdit),
                                       Action::Type(kWatermarkTextEdit, c.text), Action::Focus(kWatermarkList),
                                       Picture("watermark_" + std::to_string(c.codePage) + "_" +
                                               std::to_string(c.kept ? 1 : 0)),
                                       Action::Inspect([&](HWND dialog) {
                                         edited = w32test::ControlStateOf(GetDlgItem(dialog, kWatermarkTextEdit)).text;
                                       }),
                                       Action::Close(IDOK)};
  std::vector<Action> effects = InDialog(kWatermarkEditButton, details);
  effects.push_back(Action::Inspect([&](HWND page) { chosen = qvtest::ShownState(GetDlgItem(page, kWatermarksList)); }));
  std::vector<uint8_t> devmode = RunSheet({{kEffects, effects}});

  EXPECT_EQ(NotKeptMessages(), c.kept ? 0u : 1u);
  if (c.kept) {
    EXPECT_EQ(qvtest::Narrow(edited), qvtest::Narrow(c.text));
    EXPECT_EQ(chosen, c.text) << "the Effects page's watermark";
  } else {
    EXPECT_EQ(qvtest::Narrow(edited), "Untitled") << "the text box shows what the watermark keeps";
    EXPECT_NE(chosen, c.text);
  }
  std::vector<std::u16string> offered;
  RunSheet({{kEffects, {Action::Inspect([&](HWND page) { offered = Items(page, kWatermarksList); })}}}, &devmode);
  EXPECT_EQ(Has(offered, c.text), c.kept) << "the sheet opened again";
  for (const std::u16string& line : offered) EXPECT_FALSE(line.empty()) << "a watermark without a name";
}

INSTANTIATE_TEST_SUITE_P(CodePages, WatermarkTextTest,
                         ::testing::Values(TypedCase{1252, kSecret, false}, TypedCase{1251, kSecret, true},
                                           TypedCase{1251, kChinese, false}),
                         CaseName);

// The watermark's font list offers the faces whose names the watermark can
// keep: a face named outside the code page is left out (chosen, it came back
// as Arial), and offered where the code page holds its name.
TEST_F(TypedNamesTest, TheWatermarkOffersTheFacesItCanKeep) {
  const std::u16string face = u"\uFF2D\uFF33 \u660E\u671D";
  for (const UINT codePage : {1252u, 932u}) {
    SCOPED_TRACE(codePage);
    w32test::SetFontFamilies({{u"Arial", 0, TRUETYPE_FONTTYPE}, {face, 128, TRUETYPE_FONTTYPE}});
    ASSERT_NO_FATAL_FAILURE(UseCodePage(codePage));
    std::vector<std::u16string> faces;
    const std::vector<Action> details = {
        Action::Inspect([&](HWND dialog) { faces = Items(dialog, kWatermarkFontList); }), Action::Close(IDCANCEL)};
    RunSheet({{kEffects, InDialog(kWatermarkEditButton, details)}});
    EXPECT_TRUE(Has(faces, u"Arial"));
    EXPECT_EQ(Has(faces, face), codePage == 932u);
  }
}

// ---- A quick set's name ----

class QuickSetNameTest : public TypedNamesTest, public ::testing::WithParamInterface<TypedCase> {};

// Settings changed and saved under the typed name: kept, the quick set is
// listed and selected under that name; refused, a message says why, the
// name stays typed in the box for the user to change, and nothing is saved.
TEST_P(QuickSetNameTest, TheNameIsKeptOrRefusedWithAMessage) {
  const TypedCase c = GetParam();
  ASSERT_NO_FATAL_FAILURE(UseCodePage(c.codePage));
  std::vector<std::u16string> before, after;
  std::u16string shown;
  RunSheet({{kFinishing,
             {Action::Inspect([&](HWND page) { before = Items(page, kQuickSetsList); }), Action::Click(kDuplexCheck),
              Action::Focus(kQuickSetsList), Action::Type(kQuickSetsList, c.text), Action::Click(kQuickSetsSaveButton),
              Picture("quick_set_" + std::to_string(c.codePage) + "_" + std::to_string(c.kept ? 1 : 0)),
              Action::Inspect([&](HWND page) {
                after = Items(page, kQuickSetsList);
                shown = qvtest::ShownState(GetDlgItem(page, kQuickSetsList));
              })}}});
  EXPECT_EQ(NotKeptMessages(), c.kept ? 0u : 1u);
  EXPECT_EQ(qvtest::Narrow(shown), qvtest::Narrow(c.text)) << "the box shows the name as typed";
  EXPECT_EQ(Has(after, c.text), c.kept);
  if (!c.kept) {
    EXPECT_EQ(after, before) << "nothing saved";
  }
}

INSTANTIATE_TEST_SUITE_P(CodePages, QuickSetNameTest,
                         ::testing::Values(TypedCase{1252, kCyrillic, false}, TypedCase{1252, kChinese, false},
                                           TypedCase{1251, kCyrillic, true}, TypedCase{936, kChinese, true}),
                         CaseName);

// ---- A custom paper's name ----

// A custom size saved under a name typed in the Custom Paper Size dialog,
// then under another: a name kept is listed as typed; a name refused is
// refused with a message that says why, whether the size is new or saved
// (where the refused name leaves the saved one as it is), and no size is
// saved as "Untitled" (where the next one would be told its name exists).
class CustomPaperNameTest : public TypedNamesTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(CustomPaperNameTest, NamesAreKeptOrRefusedWithAMessage) {
  const UINT codePage = GetParam();
  ASSERT_NO_FATAL_FAILURE(UseCodePage(codePage));
  std::vector<std::u16string> listed;
  const std::vector<Action> dialog = {Action::Type(kCustomPaperNameList, kCyrillic),
                                      Action::Click(kCustomPaperSaveButton),
                                      Action::Type(kCustomPaperNameList, kChinese),
                                      Action::Click(kCustomPaperSaveButton),
                                      Picture("custom_paper_" + std::to_string(codePage)),
                                      Action::Inspect([&](HWND window) { listed = Items(window, kCustomPaperNameList); }),
                                      Action::Close(IDCLOSE)};
  RunSheet({{kPaper, InDialog(kCustomPaperButton, dialog)}});
  const bool cyrillic = codePage == 1251u;
  EXPECT_EQ(Has(listed, kCyrillic), cyrillic) << "kept, and kept when another name for it is refused";
  EXPECT_FALSE(Has(listed, kChinese));
  EXPECT_FALSE(Has(listed, u"Untitled")) << "no size saved under another name";
  std::vector<std::string> messages;
  for (const auto& box : w32test::MessageBoxes()) messages.push_back(box.text);
  ASSERT_EQ(messages.size(), cyrillic ? 1u : 2u) << "one message for each name refused, nothing else";
  for (const std::string& text : messages) EXPECT_NE(text.find(kNotKept), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(CodePages, CustomPaperNameTest, ::testing::Values(1252u, 1251u),
                         [](const ::testing::TestParamInfo<UINT>& info) {
                           return "CodePage" + std::to_string(info.param);
                         });

}  // namespace typed_names
}  // namespace

#endif  // QV_SAMPLE_MODEL_FILE
