/*
 * Paints each layer of kLayers on a fresh 200 × 185 canvas filled with the background colour. The
 * pixels are then moved into a store built once on first use, and each is paired with a bitmap
 * entry carrying its id. The printer and each accessory are separate bitmaps, so layers never
 * overwrite one another; within a layer, later boxes paint over earlier ones. The store is never
 * freed, so the entries and their pixel pointers last until the program ends.
 */
#include "resources/PrinterPictures.h"

#include <vector>

#include "resources/PictureIds.h"

namespace {

using namespace PictureIds;

constexpr COLORREF kPictureBackground = RGB(255, 0, 255);
constexpr COLORREF kPictureOutline = RGB(40, 40, 40);
constexpr COLORREF kPictureBody = RGB(200, 200, 196);
constexpr COLORREF kPictureDark = RGB(120, 120, 124);
constexpr COLORREF kPictureTrayA = RGB(232, 232, 228);
constexpr COLORREF kPictureTrayB = RGB(214, 214, 210);
constexpr COLORREF kPictureSheet = RGB(250, 250, 250);
constexpr COLORREF kPictureAccessory = RGB(176, 184, 196);

class PictureCanvas {
 public:
  PictureCanvas() : pixels_(static_cast<size_t>(kPrinterPictureWidth) * kPrinterPictureHeight, kPictureBackground) {}
  // Fills (x1, y1)-(x2, y2), both corners inside.
  void Fill(int x1, int y1, int x2, int y2, COLORREF colour) {
    // Pixels outside the canvas are skipped, so a shape may run past an edge without writing out
    // of range.
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (x >= 0 && y >= 0 && x < kPrinterPictureWidth && y < kPrinterPictureHeight)
          pixels_[static_cast<size_t>(y) * kPrinterPictureWidth + x] = colour;
  }
  // A filled box with a one-pixel outline.
  void Box(int x1, int y1, int x2, int y2, COLORREF colour) {
    Fill(x1, y1, x2, y2, kPictureOutline);
    // The inner fill sits one pixel in from every side. A box only two pixels wide or high has an
    // empty inner range and stays all outline.
    Fill(x1 + 1, y1 + 1, x2 - 1, y2 - 1, colour);
  }
  // Rows of a bin stack: each row an outlined box of its own colour.
  void Rows(int x1, int y1, int x2, int pitch, int count) {
    // Row i runs from y1 + pitch × i to y1 + pitch × (i + 1), so neighbouring rows share one
    // outline line; even rows take TrayB and odd rows TrayA. Rows(26, 60, 59, 9, 9) gives nine
    // boxes covering y 60 to 141. In the five-bin mailbox, the rows start at 96 and overwrite the
    // bottom of the accessory box (63–99) that was painted before them.
    for (int i = 0; i < count; ++i) Box(x1, y1 + pitch * i, x2, y1 + pitch * (i + 1), i % 2 ? kPictureTrayA : kPictureTrayB);
  }
  // Moves the pixels out and leaves the canvas without them, so each layer uses its own canvas and
  // takes from it once.
  std::vector<COLORREF> Take() { return std::move(pixels_); }

 private:
  std::vector<COLORREF> pixels_;
};

struct PictureLayerPaint {
  UINT id;
  // A plain function pointer, which the captureless lambdas below convert to.
  void (*paint)(PictureCanvas&);
};

// These are in ascending id order, which the header promises for the entries. Ids 2105 and 2118
// have no layer.
const PictureLayerPaint kLayers[] = {
    {kPrinter,
     [](PictureCanvas& c) {
       c.Box(84, 20, 160, 108, kPictureBody);           // the printer
       c.Box(110, 28, 148, 38, kPictureSheet);          // the top bin
       // Trays 2 and 3 share row 94, where tray 3's outline paints over tray 2's bottom line.
       c.Box(87, 81, 153, 94, kPictureTrayA);           // tray 2
       c.Box(87, 94, 153, 107, kPictureTrayB);          // tray 3
       // The box starts on the printer's right outline column, x = 160, so the side tray meets the
       // body.
       c.Box(160, 50, 176, 66, kPictureTrayA);          // tray 1, at the side
       // Drawn with Fill, so it has no outline. It lies on the body between the top bin (rows
       // 28–38) and tray 2 (from row 81).
       c.Fill(92, 44, 150, 70, kPictureDark);           // the front panel
       // The rear bin lies left of the body (x 49–82, with the body starting at 84), so it carries
       // its own outline.
       c.Box(49, 44, 82, 67, kPictureSheet);            // the rear bin
     }},
    {kEnvelopeFeeder, [](PictureCanvas& c) { c.Box(162, 23, 193, 48, kPictureAccessory); }},
    {kTwoTrayUnit,
     [](PictureCanvas& c) {  // two-tray unit
       // The top row, y = 108, is the printer's bottom row, so the two outlines coincide when the
       // pictures are composed.
       c.Box(84, 108, 156, 142, kPictureAccessory);
       c.Box(87, 115, 153, 127, kPictureTrayA);
       c.Box(87, 128, 153, 140, kPictureTrayB);
     }},
    {kLargeTrayUnit,
     [](PictureCanvas& c) {  // large tray unit
       // One tall tray, 87–153 by 110–160, fills the unit where the two-tray unit has two.
       c.Box(84, 108, 156, 162, kPictureAccessory);
       c.Box(87, 110, 153, 160, kPictureTrayA);
     }},
    {kEightBinMailbox, [](PictureCanvas& c) { c.Rows(26, 60, 59, 9, 9); }},
    {kFiveBinMailbox, [](PictureCanvas& c) { c.Box(26, 36, 76, 59, kPictureSheet); c.Box(26, 63, 59, 99, kPictureAccessory); c.Rows(26, 96, 59, 9, 5); }},
    {kSevenBinMailbox, [](PictureCanvas& c) { c.Box(31, 38, 63, 58, kPictureSheet); c.Rows(40, 60, 55, 5, 7); }},
    {kSevenBinMailboxRaised, [](PictureCanvas& c) { c.Box(31, 38, 63, 58, kPictureSheet); c.Rows(40, 60, 55, 5, 7); c.Box(30, 96, 62, 170, kPictureDark); }},
    {kRaisedStand, [](PictureCanvas& c) { c.Box(80, 164, 162, 178, kPictureDark); }},
    {kFourBinTower,
     [](PictureCanvas& c) {  // four-bin tower
       // The four bins share boundary rows 117, 128 and 139 and alternate TrayA and TrayB. The end
       // bins are 17 rows high and the middle two are 12.
       c.Box(150, 100, 178, 160, kPictureAccessory);
       c.Box(164, 101, 176, 117, kPictureTrayA);
       c.Box(164, 117, 176, 128, kPictureTrayB);
       c.Box(164, 128, 176, 139, kPictureTrayA);
       c.Box(164, 139, 176, 155, kPictureTrayB);
     }},
    {kSixBinTower, [](PictureCanvas& c) { c.Box(150, 140, 178, 168, kPictureAccessory); c.Box(164, 140, 176, 150, kPictureTrayA); c.Box(164, 150, 176, 165, kPictureTrayB); }},
    {kSixBinTowerOutput, [](PictureCanvas& c) { c.Box(20, 165, 70, 180, kPictureDark); }},
    {kBookletMaker, [](PictureCanvas& c) { c.Box(28, 22, 71, 39, kPictureSheet); c.Box(0, 81, 49, 119, kPictureAccessory); }},
    {kLargeOutputTray, [](PictureCanvas& c) { c.Box(11, 27, 57, 41, kPictureSheet); c.Box(8, 42, 60, 108, kPictureAccessory); }},
    {kLargeOutputTrayRaised, [](PictureCanvas& c) { c.Box(11, 27, 57, 41, kPictureSheet); c.Box(8, 42, 60, 170, kPictureAccessory); }},
    {kStacker, [](PictureCanvas& c) { c.Box(13, 52, 80, 150, kPictureAccessory); c.Box(20, 100, 70, 130, kPictureSheet); }},
    {kLargeStacker, [](PictureCanvas& c) { c.Box(13, 52, 80, 150, kPictureAccessory); c.Box(20, 90, 70, 140, kPictureSheet); }},
    {kStapler, [](PictureCanvas& c) { c.Box(26, 36, 76, 59, kPictureSheet); c.Box(25, 102, 59, 129, kPictureTrayA); }},
    {kLoweredPrinter, [](PictureCanvas& c) { c.Box(84, 4, 160, 18, kPictureDark); }},
};

struct PictureStore {
  std::vector<std::vector<COLORREF>> pixels;
  std::vector<IMAGE_RESOURCE_BITMAP> entries;
};

const PictureStore& All() {
  // Built once and never deleted, as with the preview pictures; the returned entries stay valid
  // until the program ends.
  static const PictureStore* pictures = [] {
    auto* p = new PictureStore;
    for (const PictureLayerPaint& layer : kLayers) {
      PictureCanvas canvas;
      layer.paint(canvas);
      p->pixels.push_back(canvas.Take());
    }
    // Entries are made after all painting, and entry i pairs kLayers[i].id with the i-th pixel
    // array.
    for (size_t i = 0; i < std::size(kLayers); ++i)
      p->entries.push_back(
          IMAGE_RESOURCE_BITMAP{kLayers[i].id, kPrinterPictureWidth, kPrinterPictureHeight, p->pixels[i].data()});
    return p;
  }();
  return *pictures;
}

}  // namespace

const IMAGE_RESOURCE_BITMAP* PrinterPictureEntries(size_t* count) {
  const PictureStore& p = All();
  // count may be null when only the array is wanted.
  if (count != nullptr) *count = p.entries.size();
  return p.entries.data();
}
