// DIB sections and the copy of packed rows into them.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gdi/gdi_internal.h"

namespace gdi {
namespace {

constexpr int64_t kMaxSectionBytes = int64_t(1) << 30;

// A colour mask: one run of 1 to 8 set bits.
bool SplitMask(uint32_t mask, int* shift, int* width) {
  // Tested first because the search for the lowest set bit needs one to stop at.
  if (mask == 0) return false;
  int s = 0;
  while (!((mask >> s) & 1)) ++s;
  int w = 0;
  while (s + w < 32 && ((mask >> (s + w)) & 1)) ++w;
  // More than 8 bits would make the shift by 8 - width in Pack negative, and bits left above the
  // run mean a gap. 0x7E0 gives shift 5 and width 6; 0xF0F ends its run after 4 bits with 0xF00
  // left over and is refused.
  if (w > 8 || (s + w < 32 && (mask >> (s + w)) != 0)) return false;
  *shift = s;
  *width = w;
  return true;
}

}  // namespace

// bitCount must be set before the call. A failure can leave some channels already written, so
// callers drop the bitmap.
bool SetMasks(Bitmap& b, const uint32_t masks[3]) {
  uint32_t seen = 0;
  for (int c = 0; c < 3; ++c) {
    if (!SplitMask(masks[c], &b.shifts[c], &b.widths[c]) || (masks[c] & seen)) return false;
    // A 32-bit value must not be shifted by 32, so the depth is tested first.
    if (b.bitCount < 32 && (masks[c] >> b.bitCount) != 0) return false;
    seen |= masks[c];
    b.masks[c] = masks[c];
  }
  return true;
}

}  // namespace gdi

using namespace gdi;

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT, void** bits, HANDLE section, DWORD) {
  if (bits) *bits = nullptr;
  if (!info || section || (hdc && !Find<Dc>(hdc, Kind::Dc))) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1)
    return nullptr;
  auto b = std::make_shared<Bitmap>();
  b->bitCount = h.biBitCount;
  b->width = h.biWidth;
  b->topDown = h.biHeight < 0;
  // Widened before the sign change, because the lowest LONG has no positive counterpart; it
  // becomes 2^31 rows and is refused below.
  int64_t rows = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
  if (rows > 0x7FFFFFFF) return nullptr;
  b->height = int(rows);
  static const uint32_t k888[3] = {0xFF0000, 0xFF00, 0xFF};
  static const uint32_t k555[3] = {0x7C00, 0x3E0, 0x1F};
  bool ok = false;
  if (h.biBitCount == 24 && h.biCompression == BI_RGB) ok = SetMasks(*b, k888);
  if (h.biBitCount == 32 || h.biBitCount == 16) {
    if (h.biCompression == BI_RGB) ok = SetMasks(*b, h.biBitCount == 32 ? k888 : k555);
    if (h.biCompression == BI_BITFIELDS) {
      uint32_t masks[3];
      // The masks are read 40 bytes in, whatever biSize says, so the caller must supply 12 bytes
      // there, more than bmiColors holds.
      memcpy(masks, reinterpret_cast<const uint8_t*>(info) + sizeof(BITMAPINFOHEADER), sizeof masks);
      ok = SetMasks(*b, masks);
    }
  }
  if (!ok) return nullptr;
  int64_t pitch = (int64_t(b->width) * b->bitCount + 31) / 32 * 4;
  if (pitch * b->height > kMaxSectionBytes) return nullptr;
  b->pitch = int(pitch);
  b->bits = new (std::nothrow) uint8_t[size_t(pitch * b->height)]();
  if (!b->bits) return nullptr;
  if (bits) *bits = b->bits;
  return (HBITMAP)AddObject(b);
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT) {
  if (!bits || !info || lines == 0) return 0;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biWidth <= 0 || h.biHeight <= 0 ||
      h.biCompression != BI_RGB || (h.biBitCount != 24 && h.biBitCount != 32) ||
      width > 0x7FFFFFFF || height > 0x7FFFFFFF || startScan > 0x7FFFFFFF || lines > 0x7FFFFFFF)
    return 0;
  std::shared_ptr<Bitmap> dst;
  {
    std::lock_guard<std::recursive_mutex> l(TableLock());
    auto dc = Find<Dc>(hdc, Kind::Dc);
    if (!dc || !dc->bitmap || !dc->bitmap->bits) return 0;
    // This reference keeps the pixels alive after the lock is released, even if another thread
    // deletes the context and the bitmap during the copy.
    dst = dc->bitmap;
  }
  int srcBytes = h.biBitCount / 8;
  int64_t srcPitch = (int64_t(h.biWidth) * h.biBitCount + 31) / 32 * 4;
  // Source rows r (from the bottom) of the rectangle: ySrc .. ySrc + height - 1;
  // row r lands at yDest + (ySrc + height - 1 - r).
  int64_t firstRow = std::max<int64_t>({ySrc, int64_t(startScan), 0});
  // With ySrc 10, height 20, startScan 16 and 8 lines of a 100-row picture, rows 16 to 23 are
  // copied; row 16 lands at yDest + 13 and row 23 at yDest + 6.
  int64_t endRow = std::min<int64_t>({int64_t(ySrc) + height, int64_t(startScan) + lines, h.biHeight});
  for (int64_t r = firstRow; r < endRow; ++r) {
    int64_t y = int64_t(yDest) + (int64_t(ySrc) + height - 1 - r);
    if (y < 0 || y >= dst->height) continue;
    // bits begins at row startScan, not at the picture's bottom row.
    const uint8_t* srcRow = static_cast<const uint8_t*>(bits) + (r - startScan) * srcPitch;
    uint8_t* dstRow = dst->Row(int(y));
    // Skips columns left of either picture: xSrc -2 and xDest -5 start at i = 5, which is source
    // column 3 and destination column 0.
    int64_t first = std::max<int64_t>({0, -int64_t(xSrc), -int64_t(xDest)});
    int64_t end = std::min<int64_t>({int64_t(width), int64_t(h.biWidth) - xSrc, int64_t(dst->width) - xDest});
    for (int64_t i = first; i < end; ++i) {
      int64_t sx = int64_t(xSrc) + i, dx = int64_t(xDest) + i;
      const uint8_t* s = srcRow + sx * srcBytes;
      int rgb[3] = {s[2], s[1], s[0]};
      dst->Store(dstRow + dx * dst->Bytes(), dst->Pack(rgb));
    }
  }
  return int(lines);
}
