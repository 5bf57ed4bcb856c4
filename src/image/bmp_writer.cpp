// CImage::SaveBitmapFile: any image as an uncompressed 24-bit bottom-up BMP.
#include <cstring>

#include "files/file_handle.h"
#include "foundation/allocator.h"
#include "image/image.h"
#include "pixel/copy/blt_convert.h"
#include "platform/win32/file_api.h"

namespace {

constexpr uint32_t kHeadersSize = 54;  // 14-byte file header + 40-byte information header

void PutU16(BYTE* p, uint16_t v) {
  p[0] = BYTE(v);
  p[1] = BYTE(v >> 8);
}
void PutU32(BYTE* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = BYTE(v >> (8 * i));
}

}  // namespace

bool CImage::SaveBitmapFile(const std::string& path) {
  if (!IsValid()) return false;
  const SIZE size = GetSize();
  if (size.cx <= 0 || size.cy <= 0 || PixelFormatIndex(GetFormat()) < 0) return false;
  const uint64_t rowSize = (uint64_t(size.cx) * 3 + 3) & ~uint64_t(3);
  const uint64_t imageSize = rowSize * uint64_t(size.cy);
  if (imageSize > 0x7FFFFFFFu - kHeadersSize) return false;

  // The rows first, so that a refused lock or conversion leaves no file;
  // the padding of each row is zero.
  BYTE* rows = static_cast<BYTE*>(AllocBuffer(size_t(imageSize)));
  if (!rows) return false;
  std::memset(rows, 0, size_t(imageSize));
  bool converted;
  {
    CImageLock lock(this);
    BlitParams p;
    p.dstBits = rows;
    p.dstFormat = 20;
    p.dstWidth = size.cx;
    p.dstHeight = size.cy;
    p.dstPitch = ptrdiff_t(rowSize);
    p.srcBits = GetBits();
    p.srcFormat = GetFormat();
    p.srcWidth = size.cx;
    p.srcHeight = size.cy;
    p.srcPitch = GetPitch();
    p.srcRect = p.clipRect = RECT{0, 0, size.cx, size.cy};
    p.opacity = 255;
    converted = lock.IsLocked() && p.srcBits != nullptr && BltConvertFlipped(p);
  }
  if (!converted) {
    FreeBuffer(rows);
    return false;
  }

  BYTE headers[kHeadersSize] = {};
  PutU16(headers, 0x4D42);  // "BM"
  PutU32(headers + 2, kHeadersSize + uint32_t(imageSize));
  PutU32(headers + 10, kHeadersSize);
  PutU32(headers + 14, 40);
  PutU32(headers + 18, uint32_t(size.cx));
  PutU32(headers + 22, uint32_t(size.cy));
  PutU16(headers + 26, 1);
  PutU16(headers + 28, 24);
  PutU32(headers + 34, uint32_t(imageSize));

  CFileHandle file;
  if (!file.Create(path.c_str(), true)) {
    FreeBuffer(rows);
    return false;
  }
  const bool written = file.Write(headers, sizeof headers, 1) == 1 && file.Write(rows, uint32_t(imageSize), 1) == 1;
  FreeBuffer(rows);
  file.Close();
  // A short write (a full disk) leaves no truncated picture behind.
  if (!written) DeleteFileA(path.c_str());
  return written;
}
