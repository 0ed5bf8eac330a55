// The about box's pictures as the user sees them: the about button at the
// foot of a page and the logo of the about dialog show their bitmap where
// its mask is black and the control's background where it is white. The
// dialog is written as a PNG to look at.
#include <gtest/gtest.h>

#include <string>

#include "host/PngFile.h"
#include "resources/AboutPictures.h"
#include "support/shared/MaskedPictureCheck.h"
#include "support/shared/PageFixture.h"
#include "ui/framework/GAboutFeature.h"
#include "w32test/Testing.h"
#include "win32/Window.h"

namespace about_pictures_test {

using w32test::DialogAction;

constexpr int kBasicsPage = 1000;
constexpr int kAboutLink = 1050;

class AboutPicturesTest : public pagetest::PageFixture {
 protected:
  // The picture or mask of that id among the about pictures.
  static const IMAGE_RESOURCE_BITMAP& Entry(UINT id) {
    size_t count = 0;
    const IMAGE_RESOURCE_BITMAP* entries = AboutPictureEntries(&count);
    for (size_t i = 0; i < count; ++i) {
      if (entries[i].id == id) return entries[i];
    }
    static const IMAGE_RESOURCE_BITMAP none{};
    ADD_FAILURE() << "no about picture " << id;
    return none;
  }

  // Draws the dialog and checks the control shows the bitmap through its
  // mask, placed as the about box places it: at the control's left edge
  // (centred only across) or centred both ways.
  static void ExpectShownThroughMask(HWND dialog, int control, UINT bitmapId, UINT maskId, bool centredAcross,
                                     w32test::Picture* drawn) {
    *drawn = w32test::DrawDialog(dialog);
    POINT origin{};
    RECT client{};
    qvtest::ControlArea(dialog, control, &origin, &client);
    const IMAGE_RESOURCE_BITMAP& bitmap = Entry(bitmapId);
    const IMAGE_RESOURCE_BITMAP& mask = Entry(maskId);
    // Each picture is made at the size of its control.
    EXPECT_EQ(bitmap.width, client.right) << control;
    EXPECT_EQ(bitmap.height, client.bottom) << control;
    const int left = origin.x + (centredAcross ? (client.right - bitmap.width) / 2 : 0);
    const int top = origin.y + (client.bottom - bitmap.height) / 2;
    const COLORREF face = drawn->pixels[0];  // the dialog's corner, outside every control
    const qvtest::MaskedPictureSeen seen = qvtest::SeeMaskedPicture(*drawn, left, top, bitmap, mask, face);
    ASSERT_EQ(seen.total, bitmap.width * bitmap.height) << control;
    EXPECT_EQ(seen.shown, seen.opaque) << control;
    EXPECT_EQ(seen.through, seen.total - seen.opaque) << control;
    // Both masks cut a shape out of their picture: some of the control
    // shows through, most of the picture is drawn.
    EXPECT_GT(seen.opaque, seen.total / 2) << control;
    EXPECT_LT(seen.opaque, seen.total) << control;
  }
};

TEST_F(AboutPicturesTest, ThePagesAboutButtonShowsItsPictureThroughItsMask) {
  Open(1);
  w32test::Picture page;
  Run(kBasicsPage, {DialogAction::Inspect([&](HWND d) {
                      ExpectShownThroughMask(d, GAboutButtonWrapper::kButton, 11251, 11252, false, &page);
                    }),
                    DialogAction::Close(IDOK)});
  ASSERT_GT(page.width, 0);
}

TEST_F(AboutPicturesTest, TheAboutDialogShowsItsLogoThroughItsMask) {
  Open(1);
  w32test::Picture about;
  Run(kBasicsPage, {DialogAction::Click(kAboutLink), DialogAction::Close(IDOK)},
      {{DialogAction::Inspect([&](HWND d) {
          ExpectShownThroughMask(d, GAboutFeature::kLogo, 11255, 11256, true, &about);
        }),
        DialogAction::Close(IDOK)}});
  ASSERT_GT(about.width, 0) << "the about dialog did not open";
  std::string why;
  EXPECT_TRUE(WritePng(::testing::TempDir() + "qv_about_box.png", about, &why)) << why;
}

// The pictures come in pairs of the same size, each mask purely black and
// white, so that the drawing through the mask leaves no stray colour.
TEST(AboutPictures, EachMaskIsBlackAndWhiteAtItsPicturesSize) {
  size_t count = 0;
  const IMAGE_RESOURCE_BITMAP* entries = AboutPictureEntries(&count);
  ASSERT_EQ(count, 4u);
  const UINT ids[] = {11251, 11252, 11255, 11256};
  for (size_t i = 0; i < count; ++i) EXPECT_EQ(entries[i].id, ids[i]);
  for (size_t i = 0; i < count; i += 2) {
    const IMAGE_RESOURCE_BITMAP& picture = entries[i];
    const IMAGE_RESOURCE_BITMAP& mask = entries[i + 1];
    EXPECT_EQ(mask.width, picture.width);
    EXPECT_EQ(mask.height, picture.height);
    for (int k = 0; k < mask.width * mask.height; ++k) {
      const COLORREF m = mask.pixels[k];
      ASSERT_TRUE(m == RGB(0, 0, 0) || m == RGB(255, 255, 255)) << mask.id << " at " << k;
    }
  }
}

}  // namespace about_pictures_test
