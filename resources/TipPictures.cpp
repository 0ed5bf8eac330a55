#include "resources/TipPictures.h"

#include "resources/MaskedPicture.h"
#include "resources/PictureIds.h"

namespace {

constexpr COLORREF kTipOutside = RGB(255, 0, 255);
constexpr COLORREF kBulbGlass = RGB(255, 214, 48);
constexpr COLORREF kBulbEdge = RGB(150, 110, 0);
constexpr COLORREF kBulbGlow = RGB(255, 246, 190);
constexpr COLORREF kBulbBase = RGB(150, 150, 150);
constexpr COLORREF kBulbThread = RGB(90, 90, 90);
constexpr COLORREF kNoteDisc = RGB(34, 96, 196);
constexpr COLORREF kNoteEdge = RGB(16, 48, 110);
constexpr COLORREF kNoteLetter = RGB(255, 255, 255);

bool InDisc(int x, int y, double cx, double cy, double radius) {
  const double dx = x - cx;
  const double dy = y - cy;
  return dx * dx + dy * dy <= radius * radius;
}

// A disc of that radius about (cx, cy), its outermost pixel's width in the
// rim's colour.
void PaintDisc(MaskedPicture* p, double cx, double cy, double radius, COLORREF fill, COLORREF rim) {
  for (int y = 0; y < kTipPictureSize; ++y) {
    for (int x = 0; x < kTipPictureSize; ++x) {
      if (InDisc(x, y, cx, cy, radius)) p->Paint(x, y, InDisc(x, y, cx, cy, radius - 1.0) ? fill : rim);
    }
  }
}

// The light bulb with its top-left corner moved by (dx, dy): the glass a
// disc with a darker rim and a glint, the base three rows of thread.
void PaintBulb(MaskedPicture* p, int dx, int dy) {
  PaintDisc(p, 7.0 + dx, 5.5 + dy, 5.2, kBulbGlass, kBulbEdge);
  p->Retouch(5 + dx, 3 + dy, kBulbGlow);
  p->Retouch(5 + dx, 4 + dy, kBulbGlow);
  p->Retouch(6 + dx, 3 + dy, kBulbGlow);
  for (int row = 0; row < 3; ++row)
    p->PaintRect(5 + dx, 11 + row + dy, 9 + dx, 11 + row + dy, row == 1 ? kBulbThread : kBulbBase);
  p->PaintRect(6 + dx, 14 + dy, 8 + dx, 14 + dy, kBulbThread);
}

// The note with its top-left corner moved by (dx, dy): a disc with a darker
// rim and the letter "i" in white.
void PaintNote(MaskedPicture* p, int dx, int dy) {
  PaintDisc(p, 7.0 + dx, 7.0 + dy, 7.0, kNoteDisc, kNoteEdge);
  p->PaintRect(6 + dx, 3 + dy, 7 + dx, 4 + dy, kNoteLetter);
  p->PaintRect(6 + dx, 6 + dy, 7 + dx, 10 + dy, kNoteLetter);
  p->PaintRect(5 + dx, 6 + dy, 5 + dx, 6 + dy, kNoteLetter);
  p->PaintRect(5 + dx, 11 + dy, 8 + dx, 11 + dy, kNoteLetter);
}

struct TipPictureStore {
  MaskedPicture tip{kTipPictureSize, kTipPictureSize, kTipOutside};
  MaskedPicture tipPressed{kTipPictureSize, kTipPictureSize, kTipOutside};
  MaskedPicture note{kTipPictureSize, kTipPictureSize, kTipOutside};
  MaskedPicture notePressed{kTipPictureSize, kTipPictureSize, kTipOutside};
  IMAGE_RESOURCE_BITMAP entries[4];
};

const TipPictureStore& AllTipPictures() {
  static const TipPictureStore* store = [] {
    auto* p = new TipPictureStore;
    PaintBulb(&p->tip, 0, 0);
    PaintBulb(&p->tipPressed, 1, 1);
    PaintNote(&p->note, 0, 0);
    PaintNote(&p->notePressed, 1, 1);
    p->entries[0] = p->tip.PictureEntry(PictureIds::kTip);
    p->entries[1] = p->tipPressed.PictureEntry(PictureIds::kTipPressed);
    p->entries[2] = p->note.PictureEntry(PictureIds::kSecondKindTip);
    p->entries[3] = p->notePressed.PictureEntry(PictureIds::kSecondKindTipPressed);
    return p;
  }();
  return *store;
}

}  // namespace

const IMAGE_RESOURCE_BITMAP* TipPictureEntries(size_t* count) {
  const TipPictureStore& p = AllTipPictures();
  if (count != nullptr) *count = 4;
  return p.entries;
}
