// The object table, device contexts, selection and deletion.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/gdi_test_hooks.h"
#include "platform/win32/display_mode.h"
#include "platform/win32/last_error.h"

namespace gdi {
namespace {

// One table owns every font, bitmap and device context, and a handle is just its key. Creation
// functions build an object and pass it to AddObject; the others look it up with Find, whose
// shared pointer keeps the object alive even if another thread erases the entry meanwhile. The
// mutex is recursive because calls such as SelectObject hold it while using helpers that lock it
// again.
struct Table {
  std::recursive_mutex mutex;
  std::unordered_map<uintptr_t, std::shared_ptr<Object>> objects;
  // Handles go up in steps of 4 (0x10000, 0x10004, ...), so 0 can stand for no object.
  uintptr_t next = 0x10000;
  uintptr_t stockFont = 0;
  bool stockFontTried = false;
  uintptr_t stockBitmap = 0;
};

// Never destroyed: worker threads may still release objects at exit.
Table& T() {
  static Table* t = new Table;
  return *t;
}

std::shared_ptr<Dc> NewDc(bool screen) {
  auto dc = std::make_shared<Dc>();
  dc->screen = screen;
  // A memory context starts with the stock bitmap, a screen context with none. The context has no
  // handle until the caller passes it to AddObject.
  if (!screen) {
    dc->bitmapHandle = StockBitmap();
    dc->bitmap = Find<Bitmap>((void*)dc->bitmapHandle, Kind::Bitmap);
  }
  return dc;
}

// Gives back what a context holds; under the table lock.
void Unselect(Dc& dc) {
  // Clearing the mark lets another context select the bitmap. The stock bitmap is shared by many
  // contexts and never carries one.
  if (dc.bitmap && !dc.bitmap->stock) dc.bitmap->selectedInto = 0;
  dc.bitmap.reset();
  dc.font.reset();
}

// Searches the whole table, so the caller must hold the table lock for the answer to stay true.
bool IsSelected(uintptr_t handle, Kind kind) {
  for (auto& [h, o] : T().objects) {
    if (o->kind != Kind::Dc) continue;
    auto& dc = static_cast<Dc&>(*o);
    if (kind == Kind::Font && dc.font && dc.fontHandle == handle) return true;
    if (kind == Kind::Bitmap && dc.bitmap && dc.bitmapHandle == handle) return true;
  }
  return false;
}

}  // namespace

std::recursive_mutex& TableLock() { return T().mutex; }

void EnsureFont(Dc& dc) {
  if (dc.fontHandle) return;
  uintptr_t font = StockFont();
  // Without any font file the context stays fontless, so callers must be ready for a null font.
  if (!font) return;
  dc.font = Find<Font>((void*)font, Kind::Font);
  dc.fontHandle = font;
}

uintptr_t AddObject(std::shared_ptr<Object> object) {
  std::lock_guard<std::recursive_mutex> l(T().mutex);
  uintptr_t h = T().next;
  T().next += 4;
  T().objects.emplace(h, std::move(object));
  return h;
}

std::shared_ptr<Object> FindObject(uintptr_t handle) {
  std::lock_guard<std::recursive_mutex> l(T().mutex);
  auto it = T().objects.find(handle);
  return it == T().objects.end() ? nullptr : it->second;
}

uintptr_t StockFont() {
  std::lock_guard<std::recursive_mutex> l(T().mutex);
  if (!T().stockFontTried) {
    // Set before the attempt, so a missing font file is not searched for on every call.
    T().stockFontTried = true;
    auto font = std::make_shared<Font>();
    font->stock = true;
    // Realise takes FontLock() while the table lock is held. The order is table first, then font;
    // taking the table lock under FontLock() could deadlock.
    font->real = Realise(0, 0, FW_NORMAL, false, "");
    if (font->real) T().stockFont = AddObject(font);
  }
  return T().stockFont;
}

uintptr_t StockBitmap() {
  std::lock_guard<std::recursive_mutex> l(T().mutex);
  if (!T().stockBitmap) {
    // A default Bitmap is already 1 x 1 with null bits, which is how drawing code recognises that
    // there is nothing to draw on.
    auto b = std::make_shared<Bitmap>();
    b->stock = true;
    T().stockBitmap = AddObject(b);
  }
  return T().stockBitmap;
}

namespace test {

size_t LiveObjectCount() {
  std::lock_guard<std::recursive_mutex> l(T().mutex);
  size_t n = 0;
  for (auto& [h, o] : T().objects) n += !o->stock;
  return n;
}

}  // namespace test
}  // namespace gdi

using namespace gdi;

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  std::lock_guard<std::recursive_mutex> l(TableLock());
  auto dc = Find<Dc>(hdc, Kind::Dc);
  // Brushes have no Kind and are not in the table, so the one brush is recognised by its handle
  // before the lookup.
  if (dc && object && object == (HGDIOBJ)win32::StockBlackBrush()) {
    HGDIOBJ previous = dc->brush;
    dc->brush = object;
    return previous;
  }
  auto o = FindObject(uintptr_t(object));
  if (!dc || !o) return nullptr;
  uintptr_t handle = uintptr_t(object);
  if (o->kind == Kind::Font) {
    // Gives a fresh context its stock font first, so the caller gets a handle back that it can
    // select again later.
    EnsureFont(*dc);
    uintptr_t previous = dc->fontHandle;
    dc->font = std::static_pointer_cast<Font>(o);
    dc->fontHandle = handle;
    return (HGDIOBJ)previous;
  }
  if (o->kind == Kind::Bitmap) {
    auto b = std::static_pointer_cast<Bitmap>(o);
    if (dc->screen || dc->external) return nullptr;
    // Selecting a bitmap again into the context that already holds it is allowed.
    if (!b->stock && b->selectedInto && b->selectedInto != uintptr_t(hdc)) return nullptr;
    uintptr_t previous = dc->bitmapHandle;
    // The old mark is cleared before the new one is set. In the reverse order, selecting the same
    // bitmap again would leave it unmarked.
    if (dc->bitmap && !dc->bitmap->stock) dc->bitmap->selectedInto = 0;
    dc->bitmap = b;
    dc->bitmapHandle = handle;
    if (!b->stock) b->selectedInto = uintptr_t(hdc);
    return (HGDIOBJ)previous;
  }
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
  std::lock_guard<std::recursive_mutex> l(TableLock());
  auto o = FindObject(uintptr_t(object));
  if (!o || o->kind == Kind::Dc) return FALSE;
  if (o->stock) return TRUE;
  if (IsSelected(uintptr_t(object), o->kind)) return FALSE;
  // Only the table's reference goes. A call still working with the object keeps it alive until it
  // finishes, and a font's RealFont stays cached for the next request.
  T().objects.erase(uintptr_t(object));
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  if (hwnd && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto dc = NewDc(true);
  dc->window = hwnd;
  return (HDC)AddObject(dc);
}

int ReleaseDC(HWND, HDC hdc) {
  std::lock_guard<std::recursive_mutex> l(TableLock());
  auto dc = Find<Dc>(hdc, Kind::Dc);
  // Memory contexts are refused here and end through DeleteDC.
  if (!dc || !dc->screen) return 0;
  Unselect(*dc);
  T().objects.erase(uintptr_t(hdc));
  return 1;
}

HDC CreateCompatibleDC(HDC hdc) {
  if (hdc && !Find<Dc>(hdc, Kind::Dc)) return nullptr;
  return (HDC)AddObject(NewDc(false));
}

BOOL DeleteDC(HDC hdc) {
  std::lock_guard<std::recursive_mutex> l(TableLock());
  auto dc = Find<Dc>(hdc, Kind::Dc);
  if (!dc) return FALSE;
  Unselect(*dc);
  T().objects.erase(uintptr_t(hdc));
  return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
  auto dc = Find<Dc>(hdc, Kind::Dc);
  if (!dc) return 0;
  if (index == PLANES) return 1;
  if (index != BITSPIXEL && index != VREFRESH) return 0;
  // An external context reports the depth of its own pixels, which need not match the display's.
  if (dc->external) return index == BITSPIXEL ? dc->bitmap->bitCount : 0;
  if (index == VREFRESH && !dc->screen) return 0;
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return index == BITSPIXEL ? 32 : 0;
  return index == BITSPIXEL ? int(mode.dmBitsPerPel) : int(mode.dmDisplayFrequency);
}

namespace gdi {

HDC CreateMemoryDc(const MemoryDcPixels& px) {
  if (!px.bits || px.width <= 0 || px.height <= 0) return nullptr;
  if (px.bitsPerPixel != 16 && px.bitsPerPixel != 24 && px.bitsPerPixel != 32) return nullptr;
  // Rows need only whole bytes here, not the 4-byte words of a DIB: 3 pixels at 24 bits need a
  // pitch of at least 9.
  if (int64_t(px.pitch) < (int64_t(px.width) * px.bitsPerPixel + 7) / 8) return nullptr;
  auto b = std::make_shared<Bitmap>();
  // The destructor must not free pixels that belong to the caller.
  b->ownsBits = false;
  b->bits = px.bits;
  b->width = int(px.width);
  b->height = int(px.height);
  b->bitCount = px.bitsPerPixel;
  b->pitch = int(px.pitch);
  const uint32_t masks[3] = {px.redMask, px.greenMask, px.blueMask};
  if (!SetMasks(*b, masks)) return nullptr;
  std::lock_guard<std::recursive_mutex> l(TableLock());
  auto dc = NewDc(false);
  dc->external = true;
  // Replaces the stock bitmap NewDc put in; that one carries no selection mark, so nothing has to
  // be given back.
  dc->bitmap = b;
  dc->bitmapHandle = 0;  // no handle: SelectObject cannot hand it out
  return (HDC)AddObject(dc);
}

bool GetMemoryDcPixels(HDC hdc, MemoryDcPixels* px) {
  std::lock_guard<std::recursive_mutex> l(TableLock());
  auto dc = Find<Dc>(hdc, Kind::Dc);
  if (!dc || !dc->external) return false;
  if (px) {
    const Bitmap& b = *dc->bitmap;
    *px = MemoryDcPixels{b.bits, b.width, b.height, b.pitch, b.bitCount, b.masks[0], b.masks[1], b.masks[2]};
  }
  return true;
}

void DeleteMemoryDc(HDC hdc) {
  // The query serves as a test, so contexts of other kinds are left alone.
  if (GetMemoryDcPixels(hdc, nullptr)) DeleteDC(hdc);
}

}  // namespace gdi

BOOL GdiFlush() { return TRUE; }

HGDIOBJ GetStockObject(int index) { return index == BLACK_BRUSH ? (HGDIOBJ)win32::StockBlackBrush() : nullptr; }

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  std::shared_ptr<Dc> dc;
  {
    // Held only for the lookup, so a window fill runs without the table lock; the memory path
    // takes it again below.
    std::lock_guard<std::recursive_mutex> l(TableLock());
    dc = Find<Dc>(hdc, Kind::Dc);
  }
  if (!dc || rop != PATCOPY || !dc->brush) return FALSE;
  if (dc->screen) {
    if (!dc->window) return FALSE;
    RECT r{x, y, x + width, y + height};
    return win32::FillWindowRect(dc->window, r, (HBRUSH)dc->brush) ? TRUE : FALSE;
  }
  std::lock_guard<std::recursive_mutex> l(TableLock());
  const Bitmap* b = dc->bitmap.get();
  if (!b || !b->bits) return FALSE;
  // Clips in 64 bits so x + width cannot overflow. x = -3 with width 10 fills columns 0 to 6; a
  // negative width fills nothing and still answers TRUE.
  int64_t left = std::max<int64_t>(0, x), top = std::max<int64_t>(0, y);
  int64_t right = std::min<int64_t>(b->width, int64_t(x) + width);
  int64_t bottom = std::min<int64_t>(b->height, int64_t(y) + height);
  // Black is the only brush, and black is all zero bits at any depth and with any masks, so
  // clearing bytes is enough.
  for (int64_t row = top; row < bottom; ++row)
    if (right > left) memset(b->Row(int(row)) + left * b->Bytes(), 0, size_t((right - left) * b->Bytes()));
  return TRUE;
}

namespace {

// BeginPaint's contexts are GetDC's.
const bool g_paintHooks = [] {
  // Runs once during static initialisation, as the initialiser of g_paintHooks.
  win32::SetPaintDcHooks(win32::PaintDcHooks{&GetDC, &ReleaseDC});
  return true;
}();

}  // namespace

BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // Built in a local first, so dst may be the same rectangle as a or b.
  RECT r{a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
         a->right < b->right ? a->right : b->right, a->bottom < b->bottom ? a->bottom : b->bottom};
  // Rectangles that only touch count as empty: 0..10 and 10..20 give left 10 and right 10.
  if (r.right <= r.left || r.bottom <= r.top) {
    *dst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}
