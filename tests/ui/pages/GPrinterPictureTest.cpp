// The printer picture: it shows the installed accessories, a click on a tray
// chooses that source (only on an interactive picture and only where a tray
// is), and every picture of a sheet shares one drawing surface that lives
// beside the session until the last picture goes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "driver/GUIServices.h"
#include "model/GAttributeComposite.h"
#include "model/GCountedPtr.h"
#include "model/GFeatureIds.h"
#include "model/GPaperHandlingDevice.h"
#include "model/GTray.h"
#include "resources/PrinterPictures.h"
#include "resources/StringTable.h"
#include "support/shared/AttributeBuilders.h"
#include "support/shared/RecordingPeripheral.h"
#include "ui/framework/GRuleCatalogue.h"
#include "ui/framework/GSettingsView.h"
#include "ui/framework/GUISession.h"
#include "ui/framework/UIResources.h"
#include "ui/pages/GPrinterPictureWrapper.h"
#include "w32test/Testing.h"
#include "win32/Dialog.h"
#include "win32/Module.h"
#include "win32/Window.h"

namespace {

using namespace GFeatureIds;
using qvtest::Text;
using qvtest::Value;

constexpr char16_t kPictureLibrary[] = u"QVPICTURE.DLL";
constexpr UINT kPictureTemplate = 2000;
constexpr int kPictureControl = 2021;
constexpr int kControlX = 20;
constexpr int kControlY = 30;
const GControlRow kPictureTable[] = {{kPictureControl, 210}, {0, 0}};

// The wrapper the running dialog draws with.
GPrinterPictureWrapper* g_drawnPicture = nullptr;

INT_PTR PictureDialogProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM && g_drawnPicture != nullptr) g_drawnPicture->OnMessage(message, wParam, lParam);
  return 0;
}

class PrinterPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w32test::Reset();
    w32test::ModuleSpec spec;
    spec.name = kPictureLibrary;
    spec.strings = ModuleStringTable();
    w32test::DialogSpec dialog{u"Paper", {}, 300, 260};
    w32test::ControlSpec picture;
    picture.id = kPictureControl;
    picture.x = kControlX;
    picture.y = kControlY;
    picture.width = kPrinterPictureWidth;
    picture.height = kPrinterPictureHeight;
    dialog.controls.push_back(picture);
    spec.dialogs[kPictureTemplate] = dialog;
    size_t count = 0;
    const IMAGE_RESOURCE_BITMAP* bitmaps = PrinterPictureEntries(&count);
    for (size_t i = 0; i < count; ++i) {
      spec.bitmaps[bitmaps[i].id] = w32test::BitmapSpec{
          bitmaps[i].width, bitmaps[i].height,
          std::vector<DWORD>(bitmaps[i].pixels, bitmaps[i].pixels + bitmaps[i].width * bitmaps[i].height)};
    }
    spec.cursors.insert(GPrinterPictureWrapper::kHandCursor);
    w32test::InstallModule(spec);
    ASSERT_EQ(LoadUIResourceLibrary(RWWString(kPictureLibrary)), 1);
    const int32_t root = 360;
    settings_ = std::make_unique<GAttributeComposite>(&root);
    settings_->AddChild(Value(kInputBin, 6));
    settings_->AddChild(Value(kInputBinRest, 6));
    settings_->AddChild(Value(kUseDiffFirstPageChoice, 0));
    settings_->AddChild(Value(kEnvFeeder, 0));
    settings_->AddChild(Text(kOptionalPaperSources, ""));
    settings_->AddChild(Text(kAccessoryOutputBins, ""));
    settings_->AddChild(Value(kOutputBin, 1));
    settings_->AddChild(Value(kOutputAccessoryMode, 0));
    data_.size = sizeof(GUIData);
    data_.settings = settings_.get();
    data_.accessFlags = GUIAccess::kChangesAllowed;
    session_ = std::make_unique<GUISession>(&data_);
  }
  void TearDown() override {
    g_drawnPicture = nullptr;
    session_.reset();
    settings_.reset();
    while (GetUIResourceInstance() != nullptr) FreeUIResourceLibrary();
    w32test::Reset();
  }

  int16_t Read(int32_t id) {
    int value = 0;
    session_->GetSettingsView().GetInt(&id, &value);
    return static_cast<int16_t>(value);
  }
  void Install(int32_t id, int16_t value) { session_->GetSettingsView().SetInt(&id, value); }
  void InstallText(int32_t id, const char* text) {
    session_->GetSettingsView().SetNarrowString(&id, RWCString(text));
  }
  void SetUIValue(int32_t id, int16_t value) { session_->GetUIStateView().SetInt(&id, value); }

  // Runs the dialog with a picture wrapper attached and calls check.
  void WithPicture(int16_t interactive, std::function<void(GPrinterPictureWrapper&, HWND)> check,
                   bool destination = false) {
    HINSTANCE module = reinterpret_cast<HINSTANCE>(LoadLibraryW(kPictureLibrary));
    ASSERT_NE(module, nullptr);
    int ran = 0;
    w32test::QueueDialogScript({w32test::DialogAction::Inspect([&](HWND dialog) {
      ++ran;
      GPrinterPictureAccessor* accessor = destination
                                              ? static_cast<GPrinterPictureAccessor*>(
                                                    new GDestinationPictureAccessor(session_.get()))
                                              : new GSourcePictureAccessor(session_.get());
      GPrinterPictureWrapper wrapper(accessor, kPictureTable, interactive);
      wrapper.Attach(dialog);
      g_drawnPicture = &wrapper;
      check(wrapper, dialog);
      g_drawnPicture = nullptr;
    })});
    DialogBoxParamW(module, MAKEINTRESOURCEW(kPictureTemplate), nullptr, &PictureDialogProc, 0);
    FreeLibrary(module);
    EXPECT_EQ(ran, 1) << "the dialog did not run";
  }

  // The pixels of the picture control as the dialog shows it.
  static std::vector<COLORREF> Shown(HWND dialog) {
    const w32test::Picture all = w32test::DrawDialog(dialog);
    std::vector<COLORREF> pixels;
    for (int y = kControlY; y < kControlY + kPrinterPictureHeight && y < all.height; ++y)
      for (int x = kControlX; x < kControlX + kPrinterPictureWidth && x < all.width; ++x)
        pixels.push_back(all.pixels[static_cast<size_t>(y) * all.width + x]);
    return pixels;
  }
  // Clicks the picture at a point of the picture.
  static int Click(GPrinterPictureWrapper& wrapper, int x, int y) {
    w32test::SetCursorPosition(POINT{kControlX + x, kControlY + y});
    return wrapper.OnMessage(WM_COMMAND, MAKEWPARAM(kPictureControl, BN_CLICKED), 0);
  }

  std::unique_ptr<GAttributeComposite> settings_;
  GUIData data_;
  std::unique_ptr<GUISession> session_;
};

TEST_F(PrinterPictureTest, AccessoriesChangeThePictureAndTheSelectedTrayIsHighlighted) {
  WithPicture(1, [&](GPrinterPictureWrapper& wrapper, HWND dialog) {
    const std::vector<COLORREF> plain = Shown(dialog);
    ASSERT_EQ(plain.size(), static_cast<size_t>(kPrinterPictureWidth) * kPrinterPictureHeight);

    Install(kEnvFeeder, 1);
    wrapper.Refresh(0);
    EXPECT_EQ(wrapper.GetFlags(), GPrinterPictureAccessor::kEnvelopeFeeder);
    const std::vector<COLORREF> withFeeder = Shown(dialog);
    EXPECT_NE(withFeeder, plain);
    // The feeder sits at the right, above tray 1; the left of the picture
    // is the same.
    const auto at = [](const std::vector<COLORREF>& p, int x, int y) { return p[y * kPrinterPictureWidth + x]; };
    EXPECT_NE(at(withFeeder, 185, 30), at(plain, 185, 30));
    EXPECT_EQ(at(withFeeder, 10, 10), at(plain, 10, 10));

    // Tray 1 (source 6) is selected: its area is filled green.
    EXPECT_EQ(at(withFeeder, 168, 60) & 0xFFFFFF, RGB(0, 255, 0));
    // The automatic source shows no highlight.
    Install(kInputBin, GPrinterPictureWrapper::kAutomaticSource);
    wrapper.Refresh(1);
    EXPECT_NE(at(Shown(dialog), 168, 60) & 0xFFFFFF, RGB(0, 255, 0));
  });
}

TEST_F(PrinterPictureTest, AClickOnATrayChoosesItsSource) {
  WithPicture(1, [&](GPrinterPictureWrapper& wrapper, HWND) {
    // Without the envelope feeder nothing is there to click.
    EXPECT_EQ(Click(wrapper, 180, 30), 0);
    EXPECT_EQ(Read(kInputBin), 6);

    Install(kEnvFeeder, 1);
    wrapper.Refresh(0);
    EXPECT_EQ(Click(wrapper, 180, 30), 1);
    EXPECT_EQ(Read(kInputBin), 5);
    EXPECT_EQ(Read(kInputBinRest), 5) << "the other pages follow without a different first page";
    EXPECT_EQ(wrapper.GetSelection(), 5);

    EXPECT_EQ(Click(wrapper, 100, 100), 1);  // tray 3
    EXPECT_EQ(Read(kInputBin), 3);
  });
}

// The picture always draws the printer's own drawers; one the model's
// printer lacks (its tray 3 here) is no choice: a click there changes
// nothing and answers no change, while a tray it has is chosen.
TEST_F(PrinterPictureTest, AClickOnATrayThePrinterLacksChangesNothing) {
  std::unique_ptr<GAttributeComposite> model(qvtest::Group(900));
  auto* printer = new qvtest::RecordingPeripheral;
  printer->SetFeatureId(kDeviceEntry);
  model->AddChild(printer);
  const int32_t none = 0;
  auto* trays = new GPaperHandlingDevice(RWCString("Trays"), GPaperHandlingDevice::kInputDevice, 0, 1, 0, 0, &none);
  auto* option = qvtest::Group(0);
  option->AddChild(new GTray(0, "Tray 1", 6, 0, 0, 100, -1, nullptr, "Tray 1", nullptr, &none));
  option->AddChild(new GTray(0, "Tray 2", 1, 0, 0, 250, -1, nullptr, "Tray 2", nullptr, &none));
  trays->SetOption(1, GCountedPtr(option));
  trays->SelectOption(1);
  auto* devices = qvtest::Group(kPaperHandlingDevices);
  devices->AddChild(trays);
  printer->GetConfiguration()->AddChild(devices);
  session_.reset();
  data_.printer = model.get();
  session_ = std::make_unique<GUISession>(&data_);
  WithPicture(1, [&](GPrinterPictureWrapper& wrapper, HWND) {
    EXPECT_EQ(Click(wrapper, 100, 100), 0) << "tray 3's drawer";
    EXPECT_EQ(Read(kInputBin), 6);
    EXPECT_EQ(Click(wrapper, 100, 88), 1) << "tray 2's drawer";
    EXPECT_EQ(Read(kInputBin), 1);
  });
  session_.reset();
  data_.printer = nullptr;
}

TEST_F(PrinterPictureTest, HitsFollowTheSixBinTowerUpwards) {
  Install(kUseDiffFirstPageChoice, 1);
  settings_->AddChild(Value(GFeatureIds::kPaperPageTab, 0));
  session_->GetSettingsView().SetNarrowString(&kOptionalPaperSources, RWCString("SILOTRAK 6-BIN"));
  WithPicture(1, [&](GPrinterPictureWrapper& wrapper, HWND) {
    // Tray 13 of the tower is at (164,101)-(176,117) of the picture, shown
    // 15 pixels higher.
    EXPECT_EQ(Click(wrapper, 170, 110 - 15), 1);
    EXPECT_EQ(Read(kInputBin), 13);
    EXPECT_EQ(Read(kInputBinRest), 6) << "a different first page keeps the other pages' source";
  });
}

TEST_F(PrinterPictureTest, ADisplayOnlyPictureIgnoresClicks) {
  Install(kEnvFeeder, 1);
  WithPicture(0, [&](GPrinterPictureWrapper& wrapper, HWND) {
    EXPECT_EQ(Click(wrapper, 180, 30), 0);
    EXPECT_EQ(Read(kInputBin), 6);
  });
}

TEST_F(PrinterPictureTest, PicturesShareOneSurfaceThatUndoLeavesAloneAndTheLastPictureReleases) {
  GPictureSurface& surface = session_->GetPictureSurface();
  WithPicture(1, [&](GPrinterPictureWrapper&, HWND dialog) {
    GPrinterPictureWrapper second(new GSourcePictureAccessor(session_.get()), kPictureTable, 0);
    second.Attach(dialog);
    EXPECT_EQ(surface.wrappers, 2);
    Shown(dialog);
    ASSERT_NE(surface.dc, nullptr);
    const HDC dc = surface.dc;
    EXPECT_EQ(surface.composedFlags, 0);

    session_->BeginUpdate(dialog);
    Install(kInputBin, 3);
    session_->UndoChanges();
    session_->EndUpdate();
    EXPECT_EQ(surface.dc, dc);
    EXPECT_EQ(surface.composedFlags, 0);
  });
  EXPECT_EQ(surface.wrappers, 0);
  EXPECT_EQ(surface.dc, nullptr);
  EXPECT_EQ(surface.composed, nullptr);
}

}  // namespace

// ---- The destination picture (Destination page) ----

namespace {

constexpr int16_t kNoHit = GPrinterPictureAccessor::kNoHit;
constexpr uint32_t kGreen = RGB(0, 255, 0);

struct BinClick {
  const char* output;  // AccessoryOutputBins
  const char* input;   // OptionalPaperSources
  int16_t mode;        // OutputAccessoryMode (2: mailbox)
  int16_t stapleRule;  // availability of the stapling rule
  int16_t binRule;     // availability of the output-bin rule
  int x, y;            // where the user clicks, in picture pixels as shown
  int16_t bin;         // the bin chosen, kNoHit when the click chooses none
};

// Each click lands on a region the picture shows; the first region of the
// hit order that holds the point decides.
const BinClick kBinClicks[] = {
    // The printer alone: the top bin and the face-up bin 2.
    {"", "", 0, 0, 0, 130, 33, 1},
    {"", "", 0, 0, 0, 60, 50, 2},
    {"", "", 0, 0, 0, 30, 100, kNoHit},
    {"", "", 0, 0, 0, 5, 5, kNoHit},
    // The stapler: its bin is 4, bin 2 moves up to the left.
    {"K5206", "", 0, 0, 0, 40, 110, 4},
    {"K5207", "", 0, 0, 0, 26, 128, 4},
    {"K5206", "", 0, 0, 0, 30, 40, 2},
    {"K5206", "", 0, 0, 0, 80, 65, kNoHit},
    // The five-bin mailbox: bin 3 above its rows, unless stapling is
    // unavailable; the top 4 pixels of row 0 are bin 3's too, also where
    // row 0 is highlighted (28,98).
    {"K5203", "", 2, 0, 0, 40, 70, 3},
    {"K5203", "", 2, 1, 0, 40, 70, kNoHit},
    {"K5203", "", 2, 0, 0, 28, 98, 3},
    {"K5203", "", 2, 1, 0, 28, 98, kNoHit},
    {"K5203", "", 2, 0, 0, 40, 101, 16},
    {"K5203", "", 2, 0, 0, 40, 120, 18},
    {"K5203", "", 2, 0, 0, 40, 136, 20},
    {"K5203", "", 2, 0, 0, 40, 142, kNoHit},
    {"K5203", "", 2, 0, 0, 50, 50, 2},
    // Outside mailbox mode every row is bin 4; the output-bin rule can take
    // the rows away, but not bin 3.
    {"K5203", "", 0, 0, 0, 40, 120, 4},
    {"K5203", "", 2, 0, 1, 40, 120, kNoHit},
    {"K5203", "", 2, 0, 1, 40, 70, 3},
    {"K5203", "", 2, 0, 1, 130, 33, 1},
    // The seven-bin mailbox, beside the printer or raised above an input
    // unit: rows 5 pixels high, the shared edge belongs to the upper row.
    {"K5204", "", 2, 0, 0, 45, 62, 16},
    {"K5204", "", 2, 0, 0, 45, 90, 21},
    {"K5204", "", 2, 0, 0, 45, 93, 22},
    {"K5204", "K5202", 2, 0, 0, 45, 93, 22},
    {"K5204", "", 0, 0, 0, 45, 93, 4},
    {"K5204", "", 2, 0, 0, 35, 45, 2},
    {"K5204", "", 2, 0, 0, 35, 62, kNoHit},
    // The eight-bin mailbox: a tall row 0, then rows of 9.
    {"K5205", "", 2, 0, 0, 40, 65, 16},
    {"K5205", "", 2, 0, 0, 40, 78, 16},
    {"K5205", "", 2, 0, 0, 40, 80, 17},
    {"K5205", "", 2, 0, 0, 40, 140, 23},
    {"K5205", "", 2, 0, 1, 40, 140, kNoHit},
    {"K5205", "", 2, 0, 0, 40, 40, 2},
    // The booklet maker is bin 4 while the output-bin rule allows it.
    {"VXN-62", "", 0, 0, 0, 20, 100, 4},
    {"VXN-62", "", 0, 0, 1, 20, 100, kNoHit},
    {"VXN-62", "", 0, 0, 0, 40, 30, 2},
    // Stackers and the large output tray replace bin 2's region.
    {"ZORVASTACKER 2000", "", 0, 0, 0, 40, 140, 2},
    {"ZORVASTACKER 3000", "", 0, 0, 0, 15, 55, 2},
    {"2500SHEET OUTPUT TRAY", "", 0, 0, 0, 20, 30, 2},
    {"2500SHEET OUTPUT TRAY", "K5201", 0, 0, 0, 20, 30, 2},
    {"2500SHEET OUTPUT TRAY", "", 0, 0, 0, 60, 50, kNoHit},
    // The six-bin tower moves the whole picture up 15 pixels.
    {"", "SILOTRAK 6-BIN", 0, 0, 0, 130, 33 - 15, 1},
    {"", "SILOTRAK 6-BIN", 0, 0, 0, 130, 28 - 15 - 1, kNoHit},
    {"K5203", "SILOTRAK 6-BIN", 2, 0, 0, 40, 101 - 15, 16},
    {"K5203", "SILOTRAK 4-BIN", 2, 0, 0, 40, 101, 16},
};

TEST_F(PrinterPictureTest, AClickOnTheDestinationPictureChoosesTheBinUnderIt) {
  for (const BinClick& c : kBinClicks) {
    SCOPED_TRACE(::testing::Message() << '"' << c.output << "\" \"" << c.input << "\" mode " << c.mode << " rules "
                                      << c.stapleRule << '/' << c.binRule << " at (" << c.x << ',' << c.y << ')');
    InstallText(kAccessoryOutputBins, c.output);
    InstallText(kOptionalPaperSources, c.input);
    Install(kOutputAccessoryMode, c.mode);
    Install(kOutputBin, 99);
    SetUIValue(GRuleKeys::kStaple.availability, c.stapleRule);
    SetUIValue(GRuleKeys::kOutputBin.availability, c.binRule);
    WithPicture(
        1,
        [&](GPrinterPictureWrapper& wrapper, HWND) {
          EXPECT_EQ(Click(wrapper, c.x, c.y), c.bin == kNoHit ? 0 : 1);
          EXPECT_EQ(Read(kOutputBin), c.bin == kNoHit ? 99 : c.bin);
        },
        true);
  }
}

struct BinPoint {
  const char* output;
  const char* input;
  int16_t bin;
  int x, y;  // (0, 0): the bin has no point
};

const BinPoint kBinPoints[] = {
    {"", "", 1, 132, 32},
    {"", "", 2, 76, 57},
    {"K5203", "", 2, 50, 40},
    {"K5205", "", 2, 50, 40},
    {"K5207", "", 2, 50, 40},
    {"K5204", "", 2, 40, 50},
    {"K5204", "K5202", 2, 40, 50},
    {"VXN-62", "", 2, 40, 30},
    {"2500SHEET OUTPUT TRAY", "", 2, 40, 35},
    {"ZORVASTACKER 3000", "", 2, 50, 115},
    {"", "", 3, 40, 70},
    {"K5206", "", 3, 46, 106},
    {"K5207", "", 3, 40, 70},
    {"", "", 4, 25, 90},
    {"K5203", "", 4, 25, 90},
    {"K5207", "", 4, 46, 106},
    {"ZORVASTACKER 2000", "", 4, 50, 115},
    {"2500SHEET OUTPUT TRAY", "K5201", 4, 40, 35},
    {"K5203", "", 16, 28, 98},
    {"K5203", "", 20, 28, 134},
    {"K5203", "", 21, 0, 0},
    {"K5204", "", 22, 45, 92},
    {"K5204", "", 23, 0, 0},
    {"K5205", "", 23, 28, 134},
    {"K5205", "", 24, 0, 0},
    {"", "", 16, 0, 0},
    {"", "", 5, 0, 0},
    {"", "", 0, 0, 0},
    {"", "SILOTRAK 6-BIN", 1, 132, 32 - 15},
    {"K5203", "SILOTRAK 6-BIN", 16, 28, 98 - 15},
    {"K5203", "SILOTRAK 4-BIN", 16, 28, 98},
};

TEST_F(PrinterPictureTest, EachBinIsHighlightedAtItsPointAndTheOriginMovesThePoints) {
  for (const BinPoint& c : kBinPoints) {
    SCOPED_TRACE(::testing::Message() << '"' << c.output << "\" \"" << c.input << "\" bin " << c.bin);
    InstallText(kAccessoryOutputBins, c.output);
    InstallText(kOptionalPaperSources, c.input);
    GDestinationPictureAccessor accessor(session_.get());
    accessor.SetOrigin(7, 11);
    POINT point{-1, -1};
    const int has = accessor.GetHighlightPoint(c.bin, &point);
    if (c.x == 0 && c.y == 0) {
      EXPECT_EQ(has, 0);
      continue;
    }
    EXPECT_EQ(has, 1);
    EXPECT_EQ(point.x, c.x + 7);
    EXPECT_EQ(point.y, c.y + 11);
  }
}

TEST_F(PrinterPictureTest, TheDestinationPictureRefreshesForItsOwnSettingsOnly) {
  struct Case {
    int32_t id;
    bool refresh;
  };
  const Case cases[] = {{kOutputBin, true},
                        {kEnvFeeder, true},
                        {kOptionalPaperSources, true},
                        {kAccessoryOutputBins, true},
                        {kInputBin, false},
                        {kOutputAccessoryMode, false}};
  GDestinationPictureAccessor accessor(session_.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    session_->BeginUpdate(nullptr);
    if (c.id == kOptionalPaperSources || c.id == kAccessoryOutputBins)
      InstallText(c.id, "K5203");
    else
      Install(c.id, 2);
    EXPECT_EQ(accessor.NeedsRefresh(), c.refresh ? 1 : 0);
    session_->EndUpdate();
  }
}

TEST_F(PrinterPictureTest, AMailboxBinOutsideMailboxModeBecomesBinFourShownAsABracket) {
  InstallText(kAccessoryOutputBins, "K5203");
  Install(kOutputBin, 1);
  const auto at = [](const std::vector<COLORREF>& p, int x, int y) { return p[y * kPrinterPictureWidth + x]; };
  WithPicture(
      1,
      [&](GPrinterPictureWrapper& wrapper, HWND dialog) {
        const std::vector<COLORREF> topBin = Shown(dialog);
        EXPECT_EQ(at(topBin, 132, 32) & 0xFFFFFF, kGreen);
        EXPECT_NE(at(topBin, 21, 110) & 0xFFFFFF, kGreen);

        // In mailbox mode a row is its own bin and is filled.
        Install(kOutputAccessoryMode, 2);
        Install(kOutputBin, 17);
        wrapper.Refresh(1);
        const std::vector<COLORREF> row = Shown(dialog);
        EXPECT_EQ(Read(kOutputBin), 17);
        EXPECT_EQ(at(row, 28, 107) & 0xFFFFFF, kGreen);
        EXPECT_NE(at(row, 132, 32) & 0xFFFFFF, kGreen);
        EXPECT_NE(at(row, 21, 110) & 0xFFFFFF, kGreen);

        // Out of mailbox mode the row cannot be chosen: the bin becomes 4,
        // drawn as a bracket left of the five rows (x 19-24, y 96-137).
        Install(kOutputAccessoryMode, 0);
        wrapper.Refresh(1);
        const std::vector<COLORREF> bracket = Shown(dialog);
        EXPECT_EQ(Read(kOutputBin), 4);
        for (const POINT p : {POINT{19, 97}, POINT{24, 97}, POINT{21, 110}, POINT{19, 130}, POINT{24, 136}})
          EXPECT_EQ(at(bracket, p.x, p.y) & 0xFFFFFF, kGreen) << p.x << ',' << p.y;
        for (const POINT p : {POINT{26, 110}, POINT{21, 139}, POINT{21, 94}, POINT{28, 107}})
          EXPECT_NE(at(bracket, p.x, p.y) & 0xFFFFFF, kGreen) << p.x << ',' << p.y;
      },
      true);
}

}  // namespace
