/*
 * Implements drawing-context, font, bitmap, brush and pen calls in the style of the Win32 GDI,
 * using in-process tables keyed by handles taken from one growing counter and guarded by one mutex
 * in a lazily built global state. A registered reset empties those tables. Window and memory
 * contexts paint into pixel Surfaces: a window's contexts share one surface, and a bitmap shares
 * its surface with the memory context it is selected into. Any context may also log text, shape,
 * blit and escape events; recording contexts have no surface, so they only log and answer
 * GetDeviceCaps from their setup. Each painted point goes from logical coordinates through
 * toDevice, then the device clip and the surface bounds, and text is rasterised with FreeType
 * under a second lock taken while the state lock is held. The w32test functions create recording
 * contexts, script escape replies and read back events, pixels and live object counts, while font
 * families for enumeration live in their own resettable list.
 */
#include <ft2build.h>
#include FT_FREETYPE_H

#include "win32/Gdi.h"
#include "w32detail/Gdi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "win32/Dialog.h"
#include "w32test/Dialog.h"
#include "win32/Kernel.h"
#include "w32detail/Kernel.h"
#include "win32/Module.h"
#include "w32detail/Module.h"
#include "w32detail/Platform.h"
#include "win32/Window.h"
#include "w32test/Window.h"
#include "w32test/Gdi.h"

namespace {

// Contexts refer to a font by the address of its Font (DcState::font), and SelectObject and
// DeleteObject compare those addresses, so each Font is held by unique_ptr in the table and keeps
// its address while it lives.
struct Font {
  LOGFONTW log{};
};

// The state that SaveDC keeps and RestoreDC brings back.
struct DcState {
  int graphicsMode = GM_COMPATIBLE;
  POINT viewportOrg{0, 0};
  POINT windowOrg{0, 0};
  UINT textAlign = TA_LEFT | TA_TOP;
  int mapMode = MM_TEXT;
  COLORREF textColour = 0;
  COLORREF bkColour = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int charExtra = 0;
  // The logical clip, narrowed by IntersectClipRect and copied into text records; painting never
  // reads it and uses deviceClip instead.
  RECT clip{};
  // The clip in device pixels once IntersectClipRect narrowed it; painting
  // stays inside it.
  bool clipped = false;
  // Read only when clipped is set; after two rectangles that do not overlap its left is at or past
  // its right, and then insideClip rejects every pixel.
  RECT deviceClip{};
  // Null means the device's own font; otherwise it points at GdiState::guiFont or at an entry of
  // GdiState::fonts.
  Font* font = nullptr;
  // Used only under MM_ANISOTROPIC by toDevice, paintText and penOf; starting at 1 x 1 makes that
  // mapping scale nothing until extents are set.
  SIZE windowExt{1, 1};
  SIZE viewportExt{1, 1};
  // The logical current position that MoveToEx sets and LineTo draws from; SaveDC and RestoreDC
  // save and bring it back with the rest of the state.
  POINT current{0, 0};
};

// The pixels of a bitmap or of a window's client area. Monochrome pixels
// are 0 (black) or 0xFFFFFF (white).
struct Surface {
  int width = 0;
  int height = 0;
  bool mono = false;
  std::vector<COLORREF> pixels;
  // Pixels are row-major (index y * width + x) and start as 0, that is black; the size is
  // multiplied in size_t, so the product itself does not overflow int.
  Surface(int w, int h, bool m) : width(w), height(h), mono(m), pixels(static_cast<size_t>(w) * h, 0) {}
};

struct Bitmap {
  // The same surface becomes Dc::surface while the bitmap is selected, so painting through the
  // memory context changes the bitmap.
  std::shared_ptr<Surface> surface;
};

struct Brush {
  // Stored with only the low 24 bits (CreateSolidBrush masks it).
  COLORREF colour = 0;
};

struct Pen {
  int style = PS_SOLID;
  // A logical width; penOf scales it under MM_ANISOTROPIC and clamps it to 1..64, so 0 paints one
  // pixel wide.
  int width = 0;
  COLORREF colour = 0;
};

struct Dc {
  // kRecording contexts never get a surface and only log; kWindow contexts come from GetDC and go
  // back through ReleaseDC; kMemory contexts come from CreateCompatibleDC and go through DeleteDC.
  enum Kind { kRecording, kWindow, kMemory } kind = kRecording;
  HWND window = nullptr;
  std::shared_ptr<Surface> surface;  // window and memory contexts
  HGDIOBJ bitmap = nullptr;          // selected into a memory context; null: the stock one
  HGDIOBJ brush = nullptr;           // null: the stock white brush
  HGDIOBJ pen = nullptr;             // null: the stock black pen
  // Read only by GetDeviceCaps and set only by CreateRecordingDC, so window and memory contexts
  // report its default values.
  w32test::DcSetup setup;
  DcState state;
  // The SaveDC stack, oldest first; its size is the save depth that SaveDC returns and RestoreDC
  // counts from.
  std::vector<DcState> saved;
  // Every text, shape, blit and escape call on the context, in call order, for the w32test
  // readers.
  std::vector<w32test::DcEvent> events;
  // Escape code to the result and output bytes that ExtEscape hands back, filled by ScriptEscape.
  std::map<int, std::pair<int, std::string>> script;
};

struct GdiState {
  std::mutex mutex;
  // The stock dialog font (DEFAULT_GUI_FONT): outside the font table, so
  // that no reset or DeleteObject removes it.
  Font guiFont;
  // Every live context of every kind; erasing an entry ends its Dc, and a window's surface
  // survives in windowSurfaces.
  std::map<HDC, std::unique_ptr<Dc>> dcs;
  std::map<HGDIOBJ, std::unique_ptr<Font>> fonts;
  std::map<HGDIOBJ, Bitmap> bitmaps;
  std::map<HGDIOBJ, Brush> brushes;
  std::map<HGDIOBJ, Pen> pens;
  // One surface per window, kept after ReleaseDC so WindowPixels can read what was painted; GetDC
  // replaces it when the client size changes.
  std::map<HWND, std::shared_ptr<Surface>> windowSurfaces;
  // The one counter for every context and object handle; it only grows by 0x10 and the reset
  // leaves it alone, so no handle repeats after a reset. The fixed stock handles below all lie
  // under its start, so they never clash with a made handle.
  uintptr_t next = 0x1000;
};

// Built once on first use (a function-local static, so the first call is thread-safe) and never
// deleted. The reset it registers clears every table but keeps guiFont and next.
GdiState& gdiState() {
  static GdiState* s = [] {
    auto* st = new GdiState;
    // The font the dialog manager gives its dialogs.
    st->guiFont.log.lfHeight = -11;
    st->guiFont.log.lfWeight = 400;
    const char16_t face[] = u"MS Shell Dlg";
    // std::end of the array covers its terminating zero, so the face name is copied with its
    // terminator.
    std::copy(std::begin(face), std::end(face), st->guiFont.log.lfFaceName);
    w32detail::RegisterReset([st] {
      std::lock_guard<std::mutex> g(st->mutex);
      // Clearing dcs ends every context, so handles and DcEvents references obtained before a
      // reset must not be used after it.
      st->dcs.clear();
      st->fonts.clear();
      st->bitmaps.clear();
      st->brushes.clear();
      st->pens.clear();
      st->windowSurfaces.clear();
    });
    return st;
  }();
  return *s;
}

// Looks the context up under the lock; null with ERROR_INVALID_HANDLE.
Dc* find(GdiState& s, HDC dc) {
  // Callers hold s.mutex; the returned pointer stays valid only until the context is erased.
  auto it = s.dcs.find(dc);
  if (it == s.dcs.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second.get();
}

Dc* findOrDie(GdiState& s, HDC dc) {
  Dc* d = find(s, dc);
  // Used by the w32test readers, where an unknown handle ends the process instead of returning an
  // error.
  if (!d) std::abort();  // a test asked about a context it never made
  return d;
}

// The device's own font has no object; SelectObject hands out this stand-in
// for it, which selects it again.
HGDIOBJ const kDeviceFont = reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0xF0));
// The stock 1 x 1 monochrome bitmap of a memory context and the stock white
// brush, handed out by SelectObject for what they replace.
HGDIOBJ const kStockBitmap = reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0xF8));
HGDIOBJ const kStockBrush = reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0xFC));
// The other stock objects of GetStockObject.
HGDIOBJ const kNullBrush = reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0xE0));
HGDIOBJ const kWhitePen = reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0xE4));
HGDIOBJ const kBlackPen = reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0xE8));
HGDIOBJ const kNullPen = reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0xEC));
HGDIOBJ const kGuiFont = reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0xF4));

HGDIOBJ newHandle(GdiState& s) {
  // Takes the next value of the shared counter; the same sequence serves addDc and
  // CreateFontObject.
  HGDIOBJ h = reinterpret_cast<HGDIOBJ>(s.next);
  s.next += 0x10;
  return h;
}

HDC addDc(GdiState& s, std::unique_ptr<Dc> d) {
  // Shares the counter with newHandle, so a context handle can never equal a GDI object handle.
  HDC h = reinterpret_cast<HDC>(s.next);
  s.next += 0x10;
  s.dcs[h] = std::move(d);
  return h;
}

// Keeps the low 24 bits, the red, green and blue bytes; for example 0x02FF0000 becomes 0xFF0000.
COLORREF rgbOnly(COLORREF c) { return c & 0xFFFFFF; }

// A colour as a pixel of the surface.
COLORREF toSurface(const Surface& surface, COLORREF colour) {
  // On a monochrome surface only exact white stays white; 0xFEFEFE becomes 0 (black).
  if (!surface.mono) return rgbOnly(colour);
  return rgbOnly(colour) == 0xFFFFFF ? 0xFFFFFF : 0;
}

// Logical to device coordinates under the context's mapping.
POINT toDevice(const Dc& d, int x, int y) {
  // Outside MM_ANISOTROPIC only the origins count: with windowOrg (5, 0) and viewportOrg (10, 0),
  // x = 20 maps to 25. Under MM_ANISOTROPIC the offset is also scaled: window extent 1000,
  // viewport extent 100, viewportOrg 10 and x = 500 give 500 * 100 / 1000 + 10 = 60.
  if (d.state.mapMode != MM_ANISOTROPIC) {
    return POINT{x - d.state.windowOrg.x + d.state.viewportOrg.x, y - d.state.windowOrg.y + d.state.viewportOrg.y};
  }
  // A zero window extent counts as 1, so the division below cannot divide by zero.
  const long long wx = d.state.windowExt.cx != 0 ? d.state.windowExt.cx : 1;
  const long long wy = d.state.windowExt.cy != 0 ? d.state.windowExt.cy : 1;
  // The products are done in long long so large coordinates times extents do not overflow int; the
  // division truncates toward zero, so -5 * 1 / 2 gives -2.
  return POINT{static_cast<LONG>((x - d.state.windowOrg.x) * static_cast<long long>(d.state.viewportExt.cx) / wx +
                                 d.state.viewportOrg.x),
               static_cast<LONG>((y - d.state.windowOrg.y) * static_cast<long long>(d.state.viewportExt.cy) / wy +
                                 d.state.viewportOrg.y)};
}

COLORREF* pixelAt(Surface& surface, long x, long y) {
  // Null for any point off the surface; every painter relies on this as its bounds check.
  if (x < 0 || y < 0 || x >= surface.width || y >= surface.height) return nullptr;
  return &surface.pixels[static_cast<size_t>(y) * surface.width + static_cast<size_t>(x)];
}

bool insideClip(const Dc& d, long x, long y) {
  const RECT& c = d.state.deviceClip;
  // The clip is half-open: right and bottom are outside it.
  return !d.state.clipped || (x >= c.left && x < c.right && y >= c.top && y < c.bottom);
}

COLORREF brushColour(GdiState& s, const Dc& d) {
  // A null brush field means the stock white brush. Handles not in the brush table also give
  // white, so callers that treat the null brush as no fill test for kNullBrush before calling
  // this.
  if (!d.brush) return 0xFFFFFF;
  auto it = s.brushes.find(d.brush);
  return it != s.brushes.end() ? rgbOnly(it->second.colour) : 0xFFFFFF;
}

LONG heightOf(const Dc& d) {
  // With the device font, or a height of 0, text counts as 100 pixels high; otherwise the sign is
  // dropped, so -11 and 11 both give 11.
  if (!d.state.font || d.state.font->log.lfHeight == 0) return 100;
  return std::labs(d.state.font->log.lfHeight);
}

}  // namespace

// Rounds half away from zero: MulDiv(7, 3, 2) is (21 + 1) / 2 = 11 and MulDiv(-7, 3, 2) is -11. A
// zero divisor or a quotient above INT_MAX returns -1; the product is taken in 64 bits, so a * b
// itself cannot overflow.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long product = static_cast<long long>(a) * b;
  long long half = std::llabs(static_cast<long long>(c)) / 2;
  bool negative = (product < 0) != (c < 0);
  long long q = (std::llabs(product) + half) / std::llabs(static_cast<long long>(c));
  if (q > 0x7FFFFFFFLL) return -1;
  return static_cast<int>(negative ? -q : q);
}

// Every call is logged before the script is consulted, so unscripted escapes are recorded too and
// return 0. A scripted escape copies at most outSize bytes of its output and returns the scripted
// result.
int ExtEscape(HDC dc, int escape, int inSize, LPCSTR in, int outSize, LPSTR out) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  if (!d) return -1;
  w32test::DcEvent e;
  e.kind = w32test::DcEvent::kEscape;
  e.escape.code = escape;
  if (in && inSize > 0) e.escape.input.assign(in, static_cast<size_t>(inSize));
  e.escape.outSize = outSize;
  d->events.push_back(e);
  auto it = d->script.find(escape);
  if (it == d->script.end()) return 0;
  if (out && outSize > 0) {
    size_t n = std::min(static_cast<size_t>(outSize), it->second.second.size());
    std::memcpy(out, it->second.second.data(), n);
  }
  return it->second.first;
}

// Answers from the context's setup. HORZSIZE and VERTSIZE convert pixels to millimetres: 2480
// pixels at 300 per inch give 2480 * 254 / 3000 = 209. A zero resolution gives 0 instead of
// dividing.
int GetDeviceCaps(HDC dc, int index) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  if (!d) return 0;
  const w32test::DcSetup& u = d->setup;
  switch (index) {
    case HORZRES: return u.horzRes;
    case VERTRES: return u.vertRes;
    case LOGPIXELSX: return u.logPixelsX;
    case LOGPIXELSY: return u.logPixelsY;
    case PHYSICALWIDTH: return u.horzRes;
    case PHYSICALHEIGHT: return u.vertRes;
    // A zero resolution is reported as 0 millimetres rather than divided by.
    case HORZSIZE: return u.logPixelsX ? u.horzRes * 254 / (u.logPixelsX * 10) : 0;
    case VERTSIZE: return u.logPixelsY ? u.vertRes * 254 / (u.logPixelsY * 10) : 0;
    case BITSPIXEL: return u.bitsPerPixel;
    default: return 0;
  }
}

// The injected failure is checked before the handle, so it fails even for a valid context. On
// success the new stack depth is returned, and RestoreDC with that number brings this state back.
int SaveDC(HDC dc) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  if (w32detail::ShouldFail("SaveDC")) return 0;
  Dc* d = find(s, dc);
  if (!d) return 0;
  d->saved.push_back(d->state);
  return static_cast<int>(d->saved.size());
}

BOOL RestoreDC(HDC dc, int level) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  if (!d) return FALSE;
  int depth = static_cast<int>(d->saved.size());
  // A negative level counts back from the top: with three saved states, -1 targets 3 and -3
  // targets 1. A positive level is taken as it is.
  int target = level < 0 ? depth + level + 1 : level;  // the saved state to bring back, 1-based
  if (level == 0 || target < 1 || target > depth) return FALSE;
  // Restoring level 2 of 3 brings back saved[1] and leaves one saved state; the restored entry and
  // all above it are dropped.
  d->state = d->saved[static_cast<size_t>(target - 1)];
  d->saved.resize(static_cast<size_t>(target - 1));
  return TRUE;
}

int SetGraphicsMode(HDC dc, int mode) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  // An unknown mode fails with 0 and leaves the mode as it was.
  if (!d || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) return 0;
  int old = d->state.graphicsMode;
  d->state.graphicsMode = mode;
  return old;
}

// Shared by SetViewportOrgEx and SetWindowOrgEx; the previous origin is reported before it is
// overwritten.
static BOOL setOrg(HDC dc, int x, int y, POINT* previous, bool viewport) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  if (!d) return FALSE;
  POINT& p = viewport ? d->state.viewportOrg : d->state.windowOrg;
  if (previous) *previous = p;
  p = POINT{x, y};
  return TRUE;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous) { return setOrg(dc, x, y, previous, true); }
BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous) { return setOrg(dc, x, y, previous, false); }

UINT SetTextAlign(HDC dc, UINT align) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  // Any value is accepted and stored; SaveDC and RestoreDC carry it with the rest of the state.
  if (!d) return GDI_ERROR;
  UINT old = d->state.textAlign;
  d->state.textAlign = align;
  return old;
}

int SetMapMode(HDC dc, int mode) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  // Modes 1 to 8 are accepted; only MM_ANISOTROPIC changes how toDevice, paintText and penOf
  // scale, and every other mode maps by origins alone.
  if (!d || mode < 1 || mode > 8) return 0;
  int old = d->state.mapMode;
  d->state.mapMode = mode;
  return old;
}

int GetMapMode(HDC dc) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  return d ? d->state.mapMode : 0;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  if (!d) return CLR_INVALID;
  COLORREF old = d->state.textColour;
  // Stored as given; painting masks it to 24 bits through toSurface, and BitBlt masks it when
  // expanding monochrome pixels.
  d->state.textColour = colour;
  return old;
}

COLORREF GetTextColor(HDC dc) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  return d ? d->state.textColour : CLR_INVALID;
}

int SetBkMode(HDC dc, int mode) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  // Only TRANSPARENT and OPAQUE are accepted. The mode goes into text records; paintText does not
  // read it.
  if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  int old = d->state.bkMode;
  d->state.bkMode = mode;
  return old;
}

int GetBkMode(HDC dc) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  return d ? d->state.bkMode : 0;
}

int SetTextCharacterExtra(HDC dc, int extra) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  if (!d) return static_cast<int>(0x80000000u);
  int old = d->state.charExtra;
  // The extra spacing is added per character by GetTextExtentPoint32W and copied into text
  // records.
  d->state.charExtra = extra;
  return old;
}

int GetTextCharacterExtra(HDC dc) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  return d ? d->state.charExtra : static_cast<int>(0x80000000u);
}

// Narrows two clips: the logical one that text records report, and the device one that painting
// obeys. The device rectangle is mapped under the mapping in force at the time of the call, so
// later origin changes do not move it.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  if (!d) return ERROR_REGION;
  RECT& c = d->state.clip;
  c.left = std::max(c.left, static_cast<LONG>(left));
  c.top = std::max(c.top, static_cast<LONG>(top));
  c.right = std::min(c.right, static_cast<LONG>(right));
  c.bottom = std::min(c.bottom, static_cast<LONG>(bottom));
  const POINT a = toDevice(*d, left, top);
  const POINT b = toDevice(*d, right, bottom);
  // The corners are put in order because a mapping with a negative extent can swap them.
  const RECT r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  RECT& dc2 = d->state.deviceClip;
  // The first call replaces the unclipped state, where the whole surface counts as inside; later
  // calls intersect with what is already there.
  if (!d->state.clipped) {
    dc2 = r;
    d->state.clipped = true;
  } else {
    dc2 = RECT{std::max(dc2.left, r.left), std::max(dc2.top, r.top), std::min(dc2.right, r.right),
               std::min(dc2.bottom, r.bottom)};
  }
  return SIMPLEREGION;
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  // The injected failure and a null description both return null before any handle is used;
  // CreateFontObject takes the lock itself.
  if (!font || w32detail::ShouldFail("CreateFontIndirectW")) return nullptr;
  return w32detail::CreateFontObject(*font);
}

// Bitmaps are looked up first, then the stock GUI font, then created fonts; brushes, pens and
// unknown handles fail with ERROR_INVALID_HANDLE. A null buffer asks only for the size, and a
// buffer smaller than the structure gives 0 without writing.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  auto bitmap = s.bitmaps.find(object);
  if (bitmap != s.bitmaps.end()) {
    if (!buffer) return static_cast<int>(sizeof(BITMAP));
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    const Surface& surface = *bitmap->second.surface;
    BITMAP info{};
    info.bmWidth = surface.width;
    info.bmHeight = surface.height;
    info.bmPlanes = 1;
    info.bmBitsPixel = surface.mono ? 1 : 32;
    // Monochrome rows are counted in whole 16-bit words: width 17 gives (17 + 15) / 16 * 2 = 4
    // bytes. Colour rows are 4 bytes per pixel.
    info.bmWidthBytes = surface.mono ? ((surface.width + 15) / 16) * 2 : surface.width * 4;
    std::memcpy(buffer, &info, sizeof info);
    return static_cast<int>(sizeof(BITMAP));
  }
  const Font* font = object == kGuiFont ? &s.guiFont : nullptr;
  if (font == nullptr) {
    auto it = s.fonts.find(object);
    if (it == s.fonts.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    font = it->second.get();
  }
  if (!buffer) return static_cast<int>(sizeof(LOGFONTW));
  if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
  std::memcpy(buffer, &font->log, sizeof(LOGFONTW));
  return static_cast<int>(sizeof(LOGFONTW));
}

// The handle's kind is found by checking, in this order, bitmaps, brushes, pens and fonts, and
// each kind swaps only its own slot in the context. The previous object of that kind is returned,
// with the fixed stock handle when the slot held the default. An unknown or null handle returns
// null and changes nothing.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  if (!d) return nullptr;
  Font* next = nullptr;
  if (!object) return nullptr;
  if (object == kStockBitmap || s.bitmaps.count(object)) {
    // Bitmaps go into memory contexts only, and into one at a time.
    if (d->kind != Dc::kMemory) return nullptr;
    if (object != kStockBitmap) {
      // Refuses a bitmap already selected into another context, so one surface is never shared by
      // two memory contexts.
      for (auto& [h, other] : s.dcs)
        if (other.get() != d && other->bitmap == object) return nullptr;
    }
    // A null slot means the stock bitmap, so that handle is what the caller gets back to select
    // again later.
    HGDIOBJ old = d->bitmap ? d->bitmap : kStockBitmap;
    d->bitmap = object == kStockBitmap ? nullptr : object;
    // Selecting the stock bitmap gives a fresh blank 1 x 1 monochrome surface; what was painted on
    // an earlier stock surface is not kept.
    d->surface = object == kStockBitmap ? std::make_shared<Surface>(1, 1, true) : s.bitmaps[object].surface;
    return old;
  }
  if (object == kStockBrush || object == kNullBrush || s.brushes.count(object)) {
    // kNullBrush is stored in the slot as it is, while the stock white brush is stored as null;
    // brushColour and fillOf rely on this.
    HGDIOBJ old = d->brush ? d->brush : kStockBrush;
    d->brush = object == kStockBrush ? nullptr : object;
    return old;
  }
  if (object == kBlackPen || object == kWhitePen || object == kNullPen || s.pens.count(object)) {
    // The black pen is stored as null, the default that penOf paints as black.
    HGDIOBJ old = d->pen ? d->pen : kBlackPen;
    d->pen = object == kBlackPen ? nullptr : object;
    return old;
  }
  // kDeviceFont leaves next null, which selects the device's own font.
  if (object == kGuiFont) {
    next = &s.guiFont;
  } else if (object != kDeviceFont) {
    auto it = s.fonts.find(object);
    if (it == s.fonts.end()) return nullptr;
    next = it->second.get();
  }
  // Finds the current font's handle by address: guiFont first, then a scan of the table. When
  // neither matches, the device font was selected and kDeviceFont is returned.
  HGDIOBJ old = d->state.font == &s.guiFont ? kGuiFont : nullptr;
  for (auto& [h, f] : s.fonts)
    if (f.get() == d->state.font) old = h;
  d->state.font = next;
  return old ? old : kDeviceFont;
}

// Bitmaps, brushes and pens selected into any context, and fonts selected into any context, are
// refused. Deleting or releasing the context first frees them.
BOOL DeleteObject(HGDIOBJ object) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  if (s.bitmaps.count(object)) {
    // A bitmap still selected into a context cannot be deleted.
    for (auto& [h, d] : s.dcs)
      if (d->bitmap == object) return FALSE;
    s.bitmaps.erase(object);
    return TRUE;
  }
  if (s.brushes.count(object)) {
    for (auto& [h, d] : s.dcs)
      if (d->brush == object) return FALSE;
    s.brushes.erase(object);
    return TRUE;
  }
  if (s.pens.count(object)) {
    for (auto& [h, d] : s.dcs)
      if (d->pen == object) return FALSE;
    s.pens.erase(object);
    return TRUE;
  }
  // These stock handles report success and nothing is removed. kStockBrush, kStockBitmap and
  // kDeviceFont are not listed, so they fall through to the font lookup and fail.
  if (object == kNullBrush || object == kNullPen || object == kWhitePen || object == kBlackPen || object == kGuiFont)
    return TRUE;
  auto it = s.fonts.find(object);
  if (it == s.fonts.end()) return FALSE;
  // A font still selected into a context cannot be deleted.
  for (auto& [h, d] : s.dcs)
    if (d->state.font == it->second.get()) return FALSE;
  s.fonts.erase(it);
  return TRUE;
}

// Measures without FreeType: each character is the font's lfWidth, or 60% of its height, plus the
// character extra. A height of 20, no width and extra 1 give 5 characters as 5 * 12 + 5 = 65 by
// 20. No font gives 60 by 100 per character. Neither value is mapped by the context's mapping.
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  if (!d || count < 0 || !size || (count > 0 && !text)) return FALSE;
  LONG h = heightOf(*d);
  LONG w = (d->state.font && d->state.font->log.lfWidth) ? std::labs(d->state.font->log.lfWidth) : h * 6 / 10;
  size->cx = w * count + d->state.charExtra * count;
  size->cy = h;
  return TRUE;
}

namespace {

// The face texts are painted with on screen and memory contexts: DejaVu
// Sans through FreeType, whatever face was asked for; none when the font
// file cannot be read.
struct TextPaintFace {
  // Built on first use and never deleted; every caller shares the one face and serialises on its
  // mutex.
  static TextPaintFace& Instance() {
    static TextPaintFace* face = new TextPaintFace;
    return *face;
  }
  std::mutex mutex;
  FT_Face face = nullptr;

 private:
  TextPaintFace() {
    // The library handle is kept for the object's life. A failed init or load leaves face null,
    // and paintText then paints nothing.
    if (FT_Init_FreeType(&library_) != 0) return;
    if (FT_New_Face(library_, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face) != 0) face = nullptr;
  }
  FT_Library library_ = nullptr;
};

// Paints the text from its top-left reference point at the font's height
// and escapement in the text colour (glyph pixels covered by half or more),
// inside the clip.
void paintText(Dc& d, int x, int y, const char16_t* text, UINT count) {
  // Nothing is painted on recording contexts (no surface) or for empty text.
  if (!d.surface || count == 0) return;
  long long height = heightOf(d);
  // Under MM_ANISOTROPIC the height is scaled by the vertical extents: a 100 high font with window
  // extent 1000 and viewport extent 100 paints 10 pixels high.
  if (d.state.mapMode == MM_ANISOTROPIC && d.state.windowExt.cy != 0)
    height = height * std::llabs(d.state.viewportExt.cy) / std::llabs(d.state.windowExt.cy);
  // Heights below 3 or above 2000 pixels paint nothing.
  if (height < 3 || height > 2000) return;
  TextPaintFace& paint = TextPaintFace::Instance();
  std::lock_guard<std::mutex> lock(paint.mutex);
  FT_Face face = paint.face;
  // When the size cannot be set, nothing is painted.
  if (face == nullptr || FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(height)) != 0) return;
  // Escapement is in tenths of a degree, so 900 turns the text a quarter turn.
  const double angle = (d.state.font ? d.state.font->log.lfEscapement : 0) / 10.0 * 3.14159265358979 / 180.0;
  const double c = std::cos(angle), sn = std::sin(angle);
  // A 16.16 fixed-point rotation. FreeType's y axis points up, so a positive escapement turns the
  // text counterclockwise on the y-down surface.
  FT_Matrix matrix{static_cast<FT_Fixed>(c * 0x10000), static_cast<FT_Fixed>(-sn * 0x10000),
                   static_cast<FT_Fixed>(sn * 0x10000), static_cast<FT_Fixed>(c * 0x10000)};
  const POINT origin = toDevice(d, x, y);
  // The ascender is in 26.6 fixed point; shifting by 6 gives whole pixels.
  const double ascender = static_cast<double>(face->size->metrics.ascender >> 6);
  // The baseline's start lies the ascender below the reference point.
  const double bx = origin.x + ascender * sn;
  // With escapement 0 this puts the baseline start at (x, y + ascender); the sine terms move it
  // sideways when the text is rotated.
  const double by = origin.y + ascender * c;
  const COLORREF colour = toSurface(*d.surface, d.state.textColour);
  // The pen is in 26.6 units and gathers each glyph's rotated advance. Passing it as the
  // transform's delta places every glyph along the rotated baseline, and bitmap_left and
  // bitmap_top are relative to that pen.
  FT_Vector pen{0, 0};
  for (UINT i = 0; i < count; ++i) {
    FT_Set_Transform(face, &matrix, &pen);
    if (FT_Load_Char(face, text[i], FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot glyph = face->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      for (unsigned col = 0; col < bitmap.width; ++col) {
        // Coverage runs 0 to 255, so 128 or more marks a pixel as at least half covered.
        if (bitmap.buffer[row * static_cast<unsigned>(std::abs(bitmap.pitch)) + col] < 128) continue;
        const long px = static_cast<long>(bx) + glyph->bitmap_left + static_cast<long>(col);
        // bitmap_top counts upward from the baseline, so rows go down from by minus it.
        const long py = static_cast<long>(by) - glyph->bitmap_top + static_cast<long>(row);
        if (COLORREF* pixel = pixelAt(*d.surface, px, py); pixel && insideClip(d, px, py)) *pixel = colour;
      }
    }
    pen.x += glyph->advance.x;
    pen.y += glyph->advance.y;
  }
  // Resets the shared face to the identity transform so the next call starts clean.
  FT_Set_Transform(face, nullptr, nullptr);
}

}  // namespace

// Logs a record of the text and a snapshot of the context's state, then paints it. The options,
// the rectangle and the spacing array are not read.
BOOL ExtTextOutW(HDC dc, int x, int y, UINT, const RECT*, LPCWSTR text, UINT count, const INT*) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  if (!d || (count > 0 && !text)) return FALSE;
  w32test::DcEvent e;
  e.kind = w32test::DcEvent::kText;
  w32test::TextOutRecord& t = e.text;
  t.x = x;
  t.y = y;
  // count 0 records an empty text and paints nothing; text may then be null.
  if (count) t.text.assign(text, count);
  if (d->state.font) t.font = d->state.font->log;
  t.colour = d->state.textColour;
  t.bkMode = d->state.bkMode;
  t.mapMode = d->state.mapMode;
  t.graphicsMode = d->state.graphicsMode;
  t.charExtra = d->state.charExtra;
  t.clip = d->state.clip;
  // The save depth at the time of the call, so tests can check text was drawn inside a SaveDC
  // pair.
  t.saveDepth = static_cast<int>(d->saved.size());
  d->events.push_back(e);
  paintText(*d, x, y, text, count);
  return TRUE;
}

// Each call makes a new context handle. Every context of one window shares that window's surface,
// so painting through one is seen through the others and by WindowPixels.
HDC GetDC(HWND window) {
  if (w32detail::ShouldFail("GetDC")) return nullptr;
  RECT client{};
  // GetClientRect is called before the lock is taken; a failure or a null window returns null.
  if (!window || !GetClientRect(window, &client)) return nullptr;
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  std::shared_ptr<Surface>& surface = s.windowSurfaces[window];
  // A resized client area gets a fresh black surface, so earlier pixels are lost; the same size
  // keeps them.
  if (!surface || surface->width != client.right || surface->height != client.bottom)
    surface = std::make_shared<Surface>(client.right, client.bottom, false);
  auto d = std::make_unique<Dc>();
  d->kind = Dc::kWindow;
  d->window = window;
  d->surface = surface;
  // The logical clip starts as the whole client area; the device clip starts unclipped.
  d->state.clip = RECT{0, 0, client.right, client.bottom};
  return addDc(s, std::move(d));
}

// Only a window context, given back with the window it was made for, is released. Its surface
// stays in windowSurfaces.
int ReleaseDC(HWND window, HDC dc) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  auto it = s.dcs.find(dc);
  if (it == s.dcs.end() || it->second->kind != Dc::kWindow || it->second->window != window) return 0;
  s.dcs.erase(it);
  return 1;
}

// A null context is allowed; a non-null handle must be a live context. The new context starts with
// a blank 1 x 1 monochrome surface and the stock bitmap.
HDC CreateCompatibleDC(HDC dc) {
  if (w32detail::ShouldFail("CreateCompatibleDC")) return nullptr;
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  if (dc && !find(s, dc)) return nullptr;
  auto d = std::make_unique<Dc>();
  d->kind = Dc::kMemory;
  d->surface = std::make_shared<Surface>(1, 1, true);
  return addDc(s, std::move(d));
}

BOOL DeleteDC(HDC dc) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  auto it = s.dcs.find(dc);
  // Window contexts are refused, since they go back through ReleaseDC. Deleting a memory context
  // frees its selected bitmap for DeleteObject.
  if (it == s.dcs.end() || it->second->kind == Dc::kWindow) return FALSE;
  s.dcs.erase(it);
  return TRUE;
}

// The bitmap starts black and is monochrome only when the context is a memory context whose
// current surface is monochrome (the stock bitmap or a monochrome bitmap); window and recording
// contexts give 32-bit bitmaps.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  if (w32detail::ShouldFail("CreateCompatibleBitmap")) return nullptr;
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  // Sizes above 1 << 26 pixels (67108864) are refused. A zero width or height is allowed and gives
  // an empty surface.
  if (!d || width < 0 || height < 0 || static_cast<long long>(width) * height > (1 << 26)) return nullptr;
  const bool mono = d->kind == Dc::kMemory && d->surface && d->surface->mono;
  HGDIOBJ h = newHandle(s);
  s.bitmaps[h].surface = std::make_shared<Surface>(width, height, mono);
  return static_cast<HBITMAP>(h);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (w32detail::ShouldFail("CreateBitmap")) return nullptr;
  // Only single-plane 1- or 32-bit bitmaps are accepted; anything else sets
  // ERROR_INVALID_PARAMETER. Without bits the bitmap starts black.
  if (width < 0 || height < 0 || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32) ||
      static_cast<long long>(width) * height > (1 << 26)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto surface = std::make_shared<Surface>(width, height, bitsPerPixel == 1);
  if (bits) {
    const auto* b = static_cast<const BYTE*>(bits);
    // Monochrome rows are padded to 16-bit words and colour rows are 4 bytes per pixel; a 10 pixel
    // monochrome row takes (10 + 15) / 16 * 2 = 2 bytes.
    const size_t stride = bitsPerPixel == 1 ? ((static_cast<size_t>(width) + 15) / 16) * 2 : static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        COLORREF& p = surface->pixels[static_cast<size_t>(y) * width + x];
        if (bitsPerPixel == 1) {
          // The leftmost pixel is the high bit: x = 9 reads bit 6 of byte 1, and a set bit is
          // white.
          p = (b[y * stride + x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0;
        } else {
          const BYTE* q = b + y * stride + static_cast<size_t>(x) * 4;  // blue, green, red, unused
          p = RGB(q[2], q[1], q[0]);
        }
      }
    }
  }
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  HGDIOBJ h = newHandle(s);
  s.bitmaps[h].surface = std::move(surface);
  return static_cast<HBITMAP>(h);
}

// Only integer resource identifiers are looked up. A resource whose pixel count is not width times
// height, or whose size is not positive, fails with ERROR_RESOURCE_DATA_NOT_FOUND; a missing one
// returns null without setting an error here.
HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name) {
  if (w32detail::ShouldFail("LoadBitmapW")) return nullptr;
  if (!IS_INTRESOURCE(name)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  auto spec = w32detail::FindBitmapResource(module, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
  if (!spec || spec->width <= 0 || spec->height <= 0 ||
      spec->pixels.size() != static_cast<size_t>(spec->width) * static_cast<size_t>(spec->height)) {
    if (spec) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  auto surface = std::make_shared<Surface>(spec->width, spec->height, false);
  // Resource pixels lose their top byte so every surface pixel stays 24-bit.
  for (size_t i = 0; i < spec->pixels.size(); ++i) surface->pixels[i] = rgbOnly(spec->pixels[i]);
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  HGDIOBJ h = newHandle(s);
  s.bitmaps[h].surface = std::move(surface);
  return static_cast<HBITMAP>(h);
}

// The top byte is dropped, so brushes that differ only there paint alike.
HBRUSH CreateSolidBrush(COLORREF colour) {
  if (w32detail::ShouldFail("CreateSolidBrush")) return nullptr;
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  HGDIOBJ h = newHandle(s);
  s.brushes[h].colour = rgbOnly(colour);
  return static_cast<HBRUSH>(h);
}

// Fills with the brush passed in, not the selected one, and only a brush from CreateSolidBrush is
// accepted (the stock handles fail). Right and bottom are excluded and the rectangle is cut to the
// surface and the clip. Recording contexts have no surface and get 0, and nothing is logged.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  auto b = s.brushes.find(static_cast<HGDIOBJ>(brush));
  if (!d || !rect || b == s.brushes.end() || !d->surface) return 0;
  const POINT from = toDevice(*d, rect->left, rect->top);
  const POINT to = toDevice(*d, rect->right, rect->bottom);
  const COLORREF colour = toSurface(*d->surface, b->second.colour);
  for (long y = std::max(0L, static_cast<long>(from.y)); y < std::min<long>(to.y, d->surface->height); ++y)
    for (long x = std::max(0L, static_cast<long>(from.x)); x < std::min<long>(to.x, d->surface->width); ++x)
      if (insideClip(*d, x, y)) *pixelAt(*d->surface, x, y) = colour;
  return 1;
}

// Works on any context with a surface and logs nothing; the rectangle is mapped, then cut to the
// surface.
BOOL DrawFocusRect(HDC dc, const RECT* rect) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  if (!d || !rect || !d->surface) return FALSE;
  const POINT from = toDevice(*d, rect->left, rect->top);
  const POINT to = toDevice(*d, rect->right, rect->bottom);
  for (long y = std::max(0L, static_cast<long>(from.y)); y < std::min<long>(to.y, d->surface->height); ++y) {
    for (long x = std::max(0L, static_cast<long>(from.x)); x < std::min<long>(to.x, d->surface->width); ++x) {
      // The border only, each pixel once; every other one along it.
      const bool border = y == from.y || y == to.y - 1 || x == from.x || x == to.x - 1;
      // Only border pixels whose offset sum from the corner is even are inverted. Inverting twice
      // gives back the original colour (on monochrome white and black swap), so a second call with
      // the same rectangle erases the first.
      if (!border || ((x - from.x) + (y - from.y)) % 2 != 0) continue;
      if (COLORREF* pixel = pixelAt(*d->surface, x, y)) *pixel = toSurface(*d->surface, ~*pixel);
    }
  }
  return TRUE;
}

namespace {

// A blit on the context's record: its logical corners.
void recordBlit(Dc& d, int x, int y, int width, int height, DWORD rop, COLORREF brush) {
  // Logged before painting, with no pen, so recording contexts keep blits just like surfaces do.
  w32test::DcEvent e;
  e.kind = w32test::DcEvent::kShape;
  e.shape.kind = w32test::ShapeRecord::kBlit;
  e.shape.points = {POINT{x, y}, POINT{x + width, y + height}};
  for (const POINT& p : e.shape.points) e.shape.devicePoints.push_back(toDevice(d, p.x, p.y));
  e.shape.pen = CLR_INVALID;
  e.shape.brush = brush;
  e.shape.rop = rop;
  d.events.push_back(std::move(e));
}

}  // namespace

// Only PATCOPY and PATINVERT are accepted. The selected brush is used; the null brush logs the
// blit and paints nothing. Negative width or height paint the mirrored area, since the corners are
// ordered below.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  if (!d) return FALSE;
  if (rop != PATCOPY && rop != PATINVERT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // CLR_INVALID marks the null brush, both in the record and as the reason to skip painting.
  const COLORREF brush = d->brush == kNullBrush ? CLR_INVALID : brushColour(s, *d);
  recordBlit(*d, x, y, width, height, rop, brush);
  if (!d->surface || brush == CLR_INVALID) return TRUE;
  const POINT a = toDevice(*d, x, y);
  const POINT b = toDevice(*d, x + width, y + height);
  for (long py = std::min(a.y, b.y); py < std::max(a.y, b.y); ++py) {
    for (long px = std::min(a.x, b.x); px < std::max(a.x, b.x); ++px) {
      COLORREF* pixel = pixelAt(*d->surface, px, py);
      if (!pixel || !insideClip(*d, px, py)) continue;
      *pixel = toSurface(*d->surface, rop == PATCOPY ? brush : (*pixel ^ brush));
    }
  }
  return TRUE;
}

// Copies width by height pixels from the source's mapped point to the destination's. The source
// must have a surface, so a recording context can be a destination but not a source. Pixels off
// either surface or outside the destination clip are skipped.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* dd = find(s, dest);
  Dc* sd = find(s, source);
  if (!dd || !sd || !sd->surface || width < 0 || height < 0) return FALSE;
  if (rop != SRCCOPY && rop != SRCAND && rop != SRCINVERT && rop != SRCPAINT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  recordBlit(*dd, x, y, width, height, rop, CLR_INVALID);
  // A recording destination keeps only the record and reports success; another kind without a
  // surface fails.
  if (!dd->surface) return dd->kind == Dc::kRecording ? TRUE : FALSE;
  Surface& to = *dd->surface;
  // A copy of the source first: source and destination may be one surface.
  const Surface from = *sd->surface;
  const POINT dp = toDevice(*dd, x, y);
  const POINT sp = toDevice(*sd, sourceX, sourceY);
  for (int j = 0; j < height; ++j) {
    for (int i = 0; i < width; ++i) {
      COLORREF* target = pixelAt(to, dp.x + i, dp.y + j);
      if (!target || !insideClip(*dd, dp.x + i, dp.y + j)) continue;
      const long fx = sp.x + i, fy = sp.y + j;
      if (fx < 0 || fy < 0 || fx >= from.width || fy >= from.height) continue;
      COLORREF pixel = from.pixels[static_cast<size_t>(fy) * from.width + static_cast<size_t>(fx)];
      // Monochrome to colour turns white into the destination's background colour and black into
      // its text colour; colour to monochrome turns pixels equal to the source's background colour
      // white and all others black.
      if (from.mono && !to.mono) {
        pixel = pixel ? rgbOnly(dd->state.bkColour) : rgbOnly(dd->state.textColour);
      } else if (!from.mono && to.mono) {
        pixel = pixel == rgbOnly(sd->state.bkColour) ? 0xFFFFFF : 0;
      }
      switch (rop) {
        case SRCCOPY: *target = pixel; break;
        case SRCAND: *target &= pixel; break;
        case SRCINVERT: *target ^= pixel; break;
        case SRCPAINT: *target |= pixel; break;
      }
      *target = rgbOnly(*target);
    }
  }
  return TRUE;
}

// FLOODFILLSURFACE spreads over pixels equal to the key colour, FLOODFILLBORDER over pixels that
// differ from it. The selected brush colour fills, and the clip is not applied. A start point off
// the surface or not inside fails.
BOOL ExtFloodFill(HDC dc, int x, int y, COLORREF colour, UINT type) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  if (!d || !d->surface || (type != FLOODFILLSURFACE && type != FLOODFILLBORDER)) return FALSE;
  Surface& surface = *d->surface;
  const POINT start = toDevice(*d, x, y);
  const COLORREF key = toSurface(surface, colour);
  const COLORREF fill = toSurface(surface, brushColour(s, *d));
  // Both the key and the pixels are in surface form, so on monochrome any non-white key matches
  // black.
  auto inside = [&](COLORREF p) { return type == FLOODFILLSURFACE ? p == key : p != key; };
  COLORREF* first = pixelAt(surface, start.x, start.y);
  if (!first || !inside(*first)) return FALSE;
  // Four-way fill with an explicit stack; visited marks keep it finite when
  // the fill colour is itself inside.
  std::vector<bool> seen(surface.pixels.size(), false);
  std::vector<POINT> stack{start};
  while (!stack.empty()) {
    const POINT p = stack.back();
    stack.pop_back();
    COLORREF* pixel = pixelAt(surface, p.x, p.y);
    if (!pixel) continue;
    const size_t index = static_cast<size_t>(p.y) * surface.width + static_cast<size_t>(p.x);
    if (seen[index] || !inside(*pixel)) continue;
    seen[index] = true;
    *pixel = fill;
    stack.push_back(POINT{p.x + 1, p.y});
    stack.push_back(POINT{p.x - 1, p.y});
    stack.push_back(POINT{p.x, p.y + 1});
    stack.push_back(POINT{p.x, p.y - 1});
  }
  return TRUE;
}

// Returns the stored pixel at the mapped point; off the surface, or on a recording context, it
// gives CLR_INVALID.
COLORREF GetPixel(HDC dc, int x, int y) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  if (!d || !d->surface) return CLR_INVALID;
  const POINT p = toDevice(*d, x, y);
  COLORREF* pixel = pixelAt(*d->surface, p.x, p.y);
  return pixel ? *pixel : CLR_INVALID;
}

// The colour is stored as 24 bits; BitBlt uses it when it converts between monochrome and colour.
COLORREF SetBkColor(HDC dc, COLORREF colour) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  if (!d) return CLR_INVALID;
  COLORREF old = d->state.bkColour;
  d->state.bkColour = rgbOnly(colour);
  return old;
}

// Maps back by the origins alone: with viewportOrg (10, 0) and windowOrg (0, 0) the device point
// (60, 0) becomes (50, 0).
BOOL DPtoLP(HDC dc, POINT* points, int count) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  if (!d || (!points && count > 0) || count < 0) return FALSE;
  for (int i = 0; i < count; ++i) {
    points[i].x = points[i].x - d->state.viewportOrg.x + d->state.windowOrg.x;
    points[i].y = points[i].y - d->state.viewportOrg.y + d->state.windowOrg.y;
  }
  return TRUE;
}

// ---- Shapes ----

namespace {

// The pen as it will be painted; a colour of CLR_INVALID makes strokeLine draw nothing.
struct PenInk {
  COLORREF colour = CLR_INVALID;  // CLR_INVALID: nothing drawn
  int style = PS_SOLID;
  int width = 1;
};

// The null slot paints black and kWhitePen white. kNullPen, a PS_NULL pen or a handle not in the
// table leave the colour invalid.
PenInk penOf(GdiState& s, const Dc& d) {
  PenInk ink;
  if (d.pen == nullptr) {
    ink.colour = 0;
  } else if (d.pen == kWhitePen) {
    ink.colour = 0xFFFFFF;
  } else if (d.pen != kNullPen) {
    auto it = s.pens.find(d.pen);
    if (it != s.pens.end() && it->second.style != PS_NULL) {
      ink.colour = it->second.colour;
      ink.style = it->second.style;
      // The width is logical, like the coordinates.
      long long width = it->second.width;
      if (d.state.mapMode == MM_ANISOTROPIC && d.state.windowExt.cx != 0)
        width = width * d.state.viewportExt.cx / d.state.windowExt.cx;
      // Clamped to 1..64 pixels: a width of 10 with window extent 1000 and viewport extent 100
      // scales to 1, and 0 or negative results become 1.
      ink.width = static_cast<int>(std::max(1LL, std::min(width, 64LL)));
    }
  }
  return ink;
}

// CLR_INVALID for the null brush, so shapes are then outlined but not filled.
COLORREF fillOf(GdiState& s, const Dc& d) { return d.brush == kNullBrush ? CLR_INVALID : brushColour(s, d); }

void plot(Dc& d, long x, long y, COLORREF colour) {
  // Every shape pixel goes through here: it is dropped when there is no surface, no colour, it
  // lies outside the clip or off the surface, and it is converted to monochrome when needed.
  if (!d.surface || colour == CLR_INVALID || !insideClip(d, x, y)) return;
  if (COLORREF* pixel = pixelAt(*d.surface, x, y)) *pixel = toSurface(*d.surface, colour);
}

// A line between device points, the pen's width as a square around each
// point; a dotted pen paints every other pixel.
void strokeLine(Dc& d, POINT a, POINT b, const PenInk& ink, bool last) {
  // Bresenham's line walk from a to b. last decides whether the end point is painted; LineTo
  // leaves it out and the closed shapes include it.
  if (!d.surface || ink.colour == CLR_INVALID) return;
  long x = a.x, y = a.y;
  const long dx = std::labs(b.x - a.x), dy = -std::labs(b.y - a.y);
  const long sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  // err tracks the distance to the ideal line; dy is negative, so one test per axis decides each
  // step.
  long err = dx + dy;
  long step = 0;
  // The square runs from -half to width - half - 1: width 3 covers -1..1 and width 4 covers -1..2.
  const int half = (ink.width - 1) / 2;
  while (true) {
    const bool atEnd = x == b.x && y == b.y;
    // PS_DOT paints every other step counting from the start; every other style is drawn solid.
    if ((!atEnd || last) && (ink.style != PS_DOT || step % 2 == 0)) {
      for (int oy = -half; oy < ink.width - half; ++oy)
        for (int ox = -half; ox < ink.width - half; ++ox) plot(d, x + ox, y + oy, ink.colour);
    }
    if (atEnd) break;
    ++step;
    const long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// The logical points are mapped before they are moved into the record, so each record holds both
// forms.
void record(Dc& d, w32test::ShapeRecord::Kind kind, std::vector<POINT> logical, const PenInk& ink, COLORREF fill) {
  w32test::DcEvent e;
  e.kind = w32test::DcEvent::kShape;
  e.shape.kind = kind;
  for (const POINT& p : logical) e.shape.devicePoints.push_back(toDevice(d, p.x, p.y));
  e.shape.points = std::move(logical);
  e.shape.pen = ink.colour;
  e.shape.penStyle = ink.style;
  e.shape.penWidth = ink.width;
  e.shape.brush = fill;
  d.events.push_back(std::move(e));
}

// Zero extents fail. Outside MM_ANISOTROPIC the call still succeeds and reports the previous
// extent but stores nothing, so SetMapMode(MM_ANISOTROPIC) must come before the extents are set.
BOOL setExt(HDC dc, int x, int y, SIZE* previous, bool viewport) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  if (!d || x == 0 || y == 0) return FALSE;
  SIZE& e = viewport ? d->state.viewportExt : d->state.windowExt;
  if (previous) *previous = e;
  // Extents only count under MM_ANISOTROPIC, as on the platform.
  if (d->state.mapMode == MM_ANISOTROPIC) e = SIZE{x, y};
  return TRUE;
}

}  // namespace

BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous) { return setExt(dc, x, y, previous, false); }
BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous) { return setExt(dc, x, y, previous, true); }

// Style and width are stored as given and the colour as 24 bits; penOf interprets them when
// something is drawn.
HPEN CreatePen(int style, int width, COLORREF colour) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  HGDIOBJ h = newHandle(s);
  s.pens[h] = Pen{style, width, rgbOnly(colour)};
  return static_cast<HPEN>(h);
}

// Only six stock objects exist here; any other index, for example BLACK_BRUSH, gives null.
HGDIOBJ GetStockObject(int index) {
  switch (index) {
    case WHITE_BRUSH: return kStockBrush;
    case NULL_BRUSH: return kNullBrush;
    case WHITE_PEN: return kWhitePen;
    case BLACK_PEN: return kBlackPen;
    case NULL_PEN: return kNullPen;
    case DEFAULT_GUI_FONT: return kGuiFont;
    default: return nullptr;
  }
}

// Logged first, then filled over [left, right) by [top, bottom) in device pixels, then outlined
// along the fill's own edge pixels. For (0, 0, 4, 3) the fill is 4 by 3 and the outline runs over
// x 0..3 and y 0..2.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  if (!d) return FALSE;
  const PenInk ink = penOf(s, *d);
  const COLORREF fill = fillOf(s, *d);
  record(*d, w32test::ShapeRecord::kRectangle, {POINT{left, top}, POINT{right, bottom}}, ink, fill);
  if (!d->surface) return TRUE;
  const POINT a = toDevice(*d, left, top);
  const POINT b = toDevice(*d, right, bottom);
  const LONG x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  for (long y = y0; y < y1; ++y)
    for (long x = x0; x < x1; ++x) plot(*d, x, y, fill);
  // A rectangle empty in device pixels gets no outline; the null pen gives none either.
  if (ink.colour != CLR_INVALID && x1 > x0 && y1 > y0) {
    strokeLine(*d, POINT{x0, y0}, POINT{x1 - 1, y0}, ink, true);
    strokeLine(*d, POINT{x1 - 1, y0}, POINT{x1 - 1, y1 - 1}, ink, true);
    strokeLine(*d, POINT{x1 - 1, y1 - 1}, POINT{x0, y1 - 1}, ink, true);
    strokeLine(*d, POINT{x0, y1 - 1}, POINT{x0, y0}, ink, true);
  }
  return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  if (!d) return FALSE;
  if (previous) *previous = d->state.current;
  // Only the position is set; nothing is logged or drawn.
  d->state.current = POINT{x, y};
  return TRUE;
}

// Logs the line, then strokes it without its end point, so a chain of LineTo calls paints each
// shared vertex once. The current position moves to the end even when nothing is drawn.
BOOL LineTo(HDC dc, int x, int y) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  if (!d) return FALSE;
  const PenInk ink = penOf(s, *d);
  const POINT from = d->state.current;
  record(*d, w32test::ShapeRecord::kLine, {from, POINT{x, y}}, ink, CLR_INVALID);
  // The end point itself is not drawn, as on the platform.
  strokeLine(*d, toDevice(*d, from.x, from.y), toDevice(*d, x, y), ink, false);
  d->state.current = POINT{x, y};
  return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  // At least two points are needed; the last point is always joined back to the first.
  if (!d || !points || count < 2) return FALSE;
  const PenInk ink = penOf(s, *d);
  const COLORREF fill = fillOf(s, *d);
  std::vector<POINT> logical(points, points + count);
  record(*d, w32test::ShapeRecord::kPolygon, logical, ink, fill);
  if (!d->surface) return TRUE;
  std::vector<POINT> dev;
  for (const POINT& p : logical) dev.push_back(toDevice(*d, p.x, p.y));
  long top = dev[0].y, bottom = dev[0].y;
  for (const POINT& p : dev) {
    top = std::min<long>(top, p.y);
    bottom = std::max<long>(bottom, p.y);
  }
  // Even-odd scanlines through pixel centres.
  for (long y = top; y < bottom && fill != CLR_INVALID; ++y) {
    std::vector<double> xs;
    for (size_t i = 0; i < dev.size(); ++i) {
      const POINT a = dev[i], b = dev[(i + 1) % dev.size()];
      // Each row is sampled at its pixel centre, y + 0.5.
      const double cy = y + 0.5;
      // A half-open test per edge: an edge counts when the centre lies at or past one end and
      // before the other, so horizontal edges never count and a shared vertex is counted once.
      if ((a.y <= cy && b.y > cy) || (b.y <= cy && a.y > cy))
        xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    // Crossings pair up even-odd and each span runs from one rounded crossing to the next,
    // exclusive; the square (0,0),(4,0),(4,4),(0,4) fills rows 0..3, columns 0..3.
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      for (long x = static_cast<long>(xs[i] + 0.5); x < static_cast<long>(xs[i + 1] + 0.5); ++x) plot(*d, x, y, fill);
  }
  // The outline is stroked after the fill, with end points, so it lies on top of it.
  for (size_t i = 0; i < dev.size(); ++i) strokeLine(*d, dev[i], dev[(i + 1) % dev.size()], ink, true);
  return TRUE;
}

// Logged as a one-point shape with the colour as its pen. The requested colour is returned as 24
// bits even when nothing is painted, as on a recording context.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  Dc* d = find(s, dc);
  if (!d) return CLR_INVALID;
  PenInk ink;
  ink.colour = rgbOnly(colour);
  record(*d, w32test::ShapeRecord::kPixel, {POINT{x, y}}, ink, CLR_INVALID);
  const POINT p = toDevice(*d, x, y);
  plot(*d, p.x, p.y, colour);
  return rgbOnly(colour);
}

namespace w32test {

// A recording context has no surface: it logs calls and answers GetDeviceCaps from setup, and its
// logical clip starts as the setup's resolution.
HDC CreateRecordingDC(const DcSetup& setup) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  auto d = std::make_unique<Dc>();
  d->setup = setup;
  d->state.clip = RECT{0, 0, setup.horzRes, setup.vertRes};
  return addDc(s, std::move(d));
}

// Returns the context's own event list, which later calls keep appending to; deleting the context
// or a reset ends it.
const std::vector<DcEvent>& DcEvents(HDC dc) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  return findOrDie(s, dc)->events;
}

// DcShapes, DcEscapes and DcTexts copy out the events of one kind each, in call order.
std::vector<ShapeRecord> DcShapes(HDC dc) {
  std::vector<ShapeRecord> out;
  for (const DcEvent& e : DcEvents(dc))
    if (e.kind == DcEvent::kShape) out.push_back(e.shape);
  return out;
}

std::vector<EscapeRecord> DcEscapes(HDC dc) {
  std::vector<EscapeRecord> out;
  for (const DcEvent& e : DcEvents(dc))
    if (e.kind == DcEvent::kEscape) out.push_back(e.escape);
  return out;
}

std::vector<TextOutRecord> DcTexts(HDC dc) {
  std::vector<TextOutRecord> out;
  for (const DcEvent& e : DcEvents(dc))
    if (e.kind == DcEvent::kText) out.push_back(e.text);
  return out;
}

// A later call for the same code replaces the earlier reply.
void ScriptEscape(HDC dc, int code, int result, const std::string& output) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  findOrDie(s, dc)->script[code] = {result, output};
}

int DcSaveDepth(HDC dc) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  return static_cast<int>(findOrDie(s, dc)->saved.size());
}

int LiveFontCount() {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  return static_cast<int>(s.fonts.size());
}

// A window that never had a context gives an empty vector; the pixels are copied under the lock.
std::vector<COLORREF> WindowPixels(HWND window) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  auto it = s.windowSurfaces.find(window);
  return it != s.windowSurfaces.end() ? it->second->pixels : std::vector<COLORREF>();
}

int LiveBitmapCount() {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  return static_cast<int>(s.bitmaps.size());
}

int LiveBrushCount() {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  return static_cast<int>(s.brushes.size());
}

// Counts window and memory contexts, that is every context that is not recording.
int OpenScreenDcCount() {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  int count = 0;
  for (auto& [h, d] : s.dcs)
    if (d->kind != Dc::kRecording) ++count;
  return count;
}

// Unknown handles give 0, the value GetBkMode uses for failure.
int DcBkMode(HDC dc) { return GetBkMode(dc); }

}  // namespace w32test

namespace {

// The face list that EnumFontFamiliesW walks, kept apart from GdiState with its own lock.
struct FontFamilies {
  std::mutex mutex;
  std::vector<w32test::FontFamilySpec> list;
};

// The list that the reset brings back and that is used until SetFontFamilies is called.
std::vector<w32test::FontFamilySpec> DefaultFontFamilies() {
  return {{u"Arial", 0, TRUETYPE_FONTTYPE},
          {u"Courier New", 0, TRUETYPE_FONTTYPE},
          {u"Times New Roman", 0, TRUETYPE_FONTTYPE},
          {u"System", 0, RASTER_FONTTYPE}};
}

FontFamilies& fontFamilies() {
  static FontFamilies* f = [] {
    auto* st = new FontFamilies;
    st->list = DefaultFontFamilies();
    w32detail::RegisterReset([st] {
      std::lock_guard<std::mutex> g(st->mutex);
      st->list = DefaultFontFamilies();
    });
    return st;
  }();
  return *f;
}

}  // namespace

// Calls the procedure once per matching family, each with a face name, a 16 pixel height and the
// family's char set. Enumeration stops at the first zero result; the last result is returned,
// which is 1 when nothing matched. A null context or procedure returns 0, and the context is not
// otherwise checked.
int EnumFontFamiliesW(HDC dc, LPCWSTR family, FONTENUMPROCW procedure, LPARAM lParam) {
  if (dc == nullptr || procedure == nullptr) return 0;
  std::vector<w32test::FontFamilySpec> list;
  {
    FontFamilies& f = fontFamilies();
    std::lock_guard<std::mutex> g(f.mutex);
    // The list is copied and the lock released before any callback runs, so a callback may call
    // SetFontFamilies without blocking on the mutex.
    list = f.list;
  }
  int result = 1;
  for (const w32test::FontFamilySpec& face : list) {
    // A null family lists all entries; otherwise the face must match exactly, case included.
    if (family != nullptr && face.face != std::u16string(family)) continue;
    LOGFONTW font{};
    // Longer names are cut to LF_FACESIZE - 1 characters; the zeroed structure supplies the
    // terminator.
    const size_t n = face.face.size() < LF_FACESIZE - 1 ? face.face.size() : LF_FACESIZE - 1;
    for (size_t i = 0; i < n; ++i) font.lfFaceName[i] = face.face[i];
    font.lfCharSet = face.charSet;
    font.lfHeight = 16;
    TEXTMETRICW metrics{};
    metrics.tmHeight = 16;
    metrics.tmCharSet = face.charSet;
    result = procedure(&font, &metrics, face.fontType, lParam);
    if (result == 0) break;
  }
  return result;
}

namespace w32test {

// Replaces the whole list until the next call or the reset.
void SetFontFamilies(std::vector<FontFamilySpec> families) {
  FontFamilies& f = fontFamilies();
  std::lock_guard<std::mutex> g(f.mutex);
  f.list = std::move(families);
}

}  // namespace w32test

namespace w32detail {

// Takes its handle from the same counter as every other object. The copied description is what
// GetObjectW, SelectObject and FontDescription later read.
HFONT CreateFontObject(const LOGFONTW& font) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  auto f = std::make_unique<Font>();
  f->log = font;
  HGDIOBJ h = reinterpret_cast<HGDIOBJ>(s.next);
  s.next += 0x10;
  s.fonts[h] = std::move(f);
  return static_cast<HFONT>(h);
}

// Answers for the stock GUI font and created fonts only; out may be null to test whether a handle
// is a known font.
bool FontDescription(HGDIOBJ font, LOGFONTW* out) {
  GdiState& s = gdiState();
  std::lock_guard<std::mutex> g(s.mutex);
  if (font == kGuiFont) {
    if (out) *out = s.guiFont.log;
    return true;
  }
  auto it = s.fonts.find(font);
  if (it == s.fonts.end()) return false;
  if (out) *out = it->second->log;
  return true;
}

}  // namespace w32detail
