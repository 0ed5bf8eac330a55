#include "resources/AboutPictures.h"

#include "resources/MaskedPicture.h"
#include "resources/PictureIds.h"

namespace {

constexpr COLORREF kAboutOutside = RGB(255, 0, 255);
constexpr COLORREF kAboutLetters = RGB(255, 255, 255);
constexpr COLORREF kAboutPaper = RGB(255, 255, 255);
constexpr COLORREF kAboutPaperEdge = RGB(90, 90, 90);
constexpr COLORREF kAboutPrint = RGB(150, 160, 175);
constexpr COLORREF kAboutBodyEdge = RGB(30, 40, 60);
constexpr COLORREF kAboutSlot = RGB(20, 24, 32);
constexpr COLORREF kAboutTray = RGB(170, 176, 186);
constexpr COLORREF kAboutLight = RGB(40, 200, 70);

// The initials in a 5 x 7 pixel lettering.
constexpr const char* kAboutLetterQ[7] = {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"};
constexpr const char* kAboutLetterV[7] = {"#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."};

// Blue from deep at the top to lighter at the bottom of a span of rows.
COLORREF AboutBlue(int row, int rows) {
  auto mix = [&](int from, int to) { return from + (to - from) * row / (rows > 1 ? rows - 1 : 1); };
  return RGB(mix(28, 70), mix(70, 120), mix(140, 200));
}

// "QV" with its top-left corner at (x, y), each lettering pixel a square of
// that many pixels, the letters one square apart: 11 squares wide, 7 high.
void PaintInitials(MaskedPicture* p, int x, int y, int scale) {
  const char* const* letters[2] = {kAboutLetterQ, kAboutLetterV};
  for (int letter = 0; letter < 2; ++letter) {
    const int left = x + letter * 6 * scale;
    for (int row = 0; row < 7; ++row) {
      for (int column = 0; column < 5; ++column) {
        if (letters[letter][row][column] != '#') continue;
        const int px = left + column * scale;
        const int py = y + row * scale;
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx) p->Retouch(px + dx, py + dy, kAboutLetters);
      }
    }
  }
}

// The button: a badge with rounded corners filling the picture, shaded top
// to bottom, the initials centred on it.
void PaintAboutButton(MaskedPicture* p) {
  const int w = p->Width();
  const int h = p->Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (InRoundedRect(x, y, 0, 0, w - 1, h - 1, 6.0)) p->Paint(x, y, AboutBlue(y, h));
  PaintInitials(p, (w - 22) / 2, (h - 14) / 2, 2);
}

// The logo: a sheet standing out of the printer's top, the printer's body
// with rounded corners and its slot, the initials and a green light on its
// front, and the output tray below.
void PaintAboutLogo(MaskedPicture* p) {
  // The sheet, with lines of print, its foot inside the body.
  p->PaintRect(16, 3, 43, 24, kAboutPaperEdge);
  p->PaintRect(17, 4, 42, 24, kAboutPaper);
  for (int y = 8; y <= 18; y += 4) p->PaintRect(20, y, y == 16 ? 32 : 39, y + 1, kAboutPrint);
  // The body.
  const int top = 20;
  const int bottom = 47;
  for (int y = top; y <= bottom; ++y) {
    for (int x = 3; x <= 56; ++x) {
      if (!InRoundedRect(x, y, 3, top, 56, bottom, 5.0)) continue;
      const bool edge = !InRoundedRect(x, y, 4, top + 1, 55, bottom - 1, 4.0);
      p->Paint(x, y, edge ? kAboutBodyEdge : AboutBlue(y - top, bottom - top + 1));
    }
  }
  // The slot the sheet comes out of, the sheet in front of it.
  p->PaintRect(10, 24, 49, 25, kAboutSlot);
  p->PaintRect(16, 20, 43, 23, kAboutPaper);
  p->PaintRect(16, 20, 16, 23, kAboutPaperEdge);
  p->PaintRect(43, 20, 43, 23, kAboutPaperEdge);
  PaintInitials(p, 10, 30, 2);
  p->PaintRect(45, 35, 48, 38, kAboutLight);
  // The tray, wider at its front.
  for (int y = 48; y <= 55; ++y) {
    const int inset = (55 - y) / 2;
    p->PaintRect(6 + inset, y, 53 - inset, y, y == 55 ? kAboutBodyEdge : kAboutTray);
  }
}

struct AboutPictureStore {
  MaskedPicture button{kAboutButtonPictureWidth, kAboutButtonPictureHeight, kAboutOutside};
  MaskedPicture logo{kAboutLogoPictureSize, kAboutLogoPictureSize, kAboutOutside};
  IMAGE_RESOURCE_BITMAP entries[4];
};

const AboutPictureStore& AllAboutPictures() {
  static const AboutPictureStore* store = [] {
    auto* p = new AboutPictureStore;
    PaintAboutButton(&p->button);
    PaintAboutLogo(&p->logo);
    p->entries[0] = p->button.PictureEntry(PictureIds::kAboutButton);
    p->entries[1] = p->button.MaskEntry(PictureIds::kAboutButtonMask);
    p->entries[2] = p->logo.PictureEntry(PictureIds::kAboutLogo);
    p->entries[3] = p->logo.MaskEntry(PictureIds::kAboutLogoMask);
    return p;
  }();
  return *store;
}

}  // namespace

const IMAGE_RESOURCE_BITMAP* AboutPictureEntries(size_t* count) {
  const AboutPictureStore& p = AllAboutPictures();
  if (count != nullptr) *count = 4;
  return p.entries;
}
