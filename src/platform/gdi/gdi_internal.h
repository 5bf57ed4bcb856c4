// Shared by the parts of the GDI layer: the object table, bitmaps and the
// realised fonts that text is measured and drawn with.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"

namespace gdi {

enum class Kind { Font, Bitmap, Dc };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  bool stock = false;
};

// One glyph as drawn: coverage rows (0..255) and its place against the pen
// position on the baseline.
struct Glyph {
  int advance = 0;
  int left = 0;  // first column, from the pen
  int top = 0;   // first row, above the baseline
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;
};

// A face at one size, shared by every font handle that asks for it. Its
// FreeType objects are used only under FontLock().
class RealFont {
 public:
  virtual ~RealFont() = default;
  int cell = 0;    // cell height in pixels
  int ascent = 0;  // baseline below the cell top
  std::string file;
  int faceIndex = 0;
  // Advance of one character (code point), in pixels.
  virtual int Advance(uint32_t codePoint) = 0;
  // The glyph of one character; binary selects the two-level rendering. The
  // reference stays valid until the font is destroyed.
  virtual const Glyph& GetGlyph(uint32_t codePoint, bool binary) = 0;
};

struct Font : Object {
  Font() : Object(Kind::Font) {}
  int quality = DEFAULT_QUALITY;
  std::shared_ptr<RealFont> real;
};

// A bitmap selectable into a memory context. The stock 1 x 1 bitmap has no bits.
struct Bitmap : Object {
  Bitmap() : Object(Kind::Bitmap) {}
  ~Bitmap() override {
    if (ownsBits) delete[] bits;
  }
  bool ownsBits = true;  // false over another layer's pixels (CreateMemoryDc)
  int width = 1;
  int height = 1;
  int bitCount = 1;
  bool topDown = true;
  int pitch = 0;
  uint32_t masks[3] = {0, 0, 0};  // red, green, blue
  uint8_t* bits = nullptr;
  uintptr_t selectedInto = 0;  // the memory context holding it, 0 when none

  int shifts[3] = {0, 0, 0};
  int widths[3] = {0, 0, 0};

  uint8_t* Row(int y) const { return bits + size_t(topDown ? y : height - 1 - y) * size_t(pitch); }
  int Bytes() const { return bitCount / 8; }
  uint32_t Load(const uint8_t* p) const {
    uint32_t v = 0;
    for (int i = Bytes() - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
  }
  void Store(uint8_t* p, uint32_t v) const {
    for (int i = 0; i < Bytes(); ++i, v >>= 8) p[i] = uint8_t(v);
  }
  // Channels widen by shifting to the top of the byte, low bits zero, and
  // narrow by keeping their top bits.
  void Unpack(uint32_t v, int rgb[3]) const {
    for (int c = 0; c < 3; ++c) rgb[c] = int(((v & masks[c]) >> shifts[c]) << (8 - widths[c]));
  }
  uint32_t Pack(const int rgb[3]) const {
    uint32_t v = 0;
    for (int c = 0; c < 3; ++c) v |= (uint32_t(rgb[c]) >> (8 - widths[c])) << shifts[c];
    return v;
  }
};

struct Dc : Object {
  Dc() : Object(Kind::Dc) {}
  bool screen = false;  // from GetDC: given back with ReleaseDC
  bool external = false;  // over another layer's pixels (CreateMemoryDc)
  HWND window = nullptr;  // the window a GetDC context paints on
  HGDIOBJ brush = nullptr;  // the selected brush (only the stock black one exists)
  std::shared_ptr<Bitmap> bitmap;
  uintptr_t bitmapHandle = 0;
  std::shared_ptr<Font> font;
  uintptr_t fontHandle = 0;
  COLORREF textColour = 0x000000;
  COLORREF backColour = 0xFFFFFF;
  int backMode = OPAQUE;
};

// The object table. Handles are never reused.
std::recursive_mutex& TableLock();
uintptr_t AddObject(std::shared_ptr<Object> object);
std::shared_ptr<Object> FindObject(uintptr_t handle);
template <class T>
std::shared_ptr<T> Find(const void* handle, Kind kind) {
  auto o = FindObject(uintptr_t(handle));
  if (!o || o->kind != kind) return nullptr;
  return std::static_pointer_cast<T>(o);
}
uintptr_t StockFont();  // 0 when no font file can be found
// A new context takes the stock font when text first needs one, so contexts
// that never draw text (window paint contexts) never start fontconfig.
void EnsureFont(Dc& dc);
uintptr_t StockBitmap();

// The lock around FreeType and fontconfig.
std::recursive_mutex& FontLock();

// Resolves and sizes a face (fonts part); null when no file is found.
std::shared_ptr<RealFont> Realise(int height, int width, int weight, bool italic, const std::string& face);

// Sets a bitmap's masks with their shifts and widths; false unless each mask is
// one run of 1 to 8 bits inside the pixel, none overlapping.
bool SetMasks(Bitmap& b, const uint32_t masks[3]);

// Code points of a Shift-JIS string.
std::vector<uint32_t> DecodeCp932(const char* text, int length);

}  // namespace gdi
