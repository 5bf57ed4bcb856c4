/*
 * Keeps a picture's rows and optional alpha plane in heap buffers and rebuilds them on request.
 * Create() and LoadFromFile() both start with Release(), so a failure leaves an empty image and
 * not the earlier one. LoadFromFile() decodes through CImageFile, has Create() allocate the rows,
 * converts the decoded rows into them and copies the plane last. Restore() runs one of the two
 * again, depending on whether m_FileName is set, and takes the parameters from the image before
 * they are released.
 */
#include "image/soft_image.h"

#include "d3d/viewport.h"
#include "foundation/allocator.h"
#include "foundation/fast_mem_copy.h"
#include "image/image_file.h"
#include "image/image_format_internal.h"
#include "pixel/copy/bitmap_rows.h"
#include "pixel/copy/upload_bitmap_no_plane.h"
#include "platform/gdi/gdi.h"

namespace {
// Buffers above this are refused (the largest picture a file may hold, in
// the widest format, with its plane).
constexpr int64_t kMaxBufferBytes = int64_t(kMaxBitmapSide) * kMaxBitmapSide * 4;
}  // namespace

CSoftImage::~CSoftImage() {
  // Release is virtual; a derived image has released already in its own destructor.
  CSoftImage::Release();
}

int CSoftImage::DesktopFormat() {
  // The global qualifier is needed because the member GetDC() would hide the Windows call.
  HDC screen = ::GetDC(nullptr);
  const int depth = GetDeviceCaps(screen, BITSPIXEL);
  ::ReleaseDC(nullptr, screen);
  switch (depth) {
    case 15:
    case 16:
      return 23;
    case 24:
      return 20;
    case 32:
      return 22;
    default:
      return kDefaultImageFormat;
  }
}

void CSoftImage::Release() {
  // The image leaves the registry and gives up its lock and device context while its buffers still
  // exist.
  CImageRegistry::GetInstance().Unregister(this);
  Unlock();
  ReleaseDC();
  if (m_pBits) FreeBuffer(m_pBits);
  FreeAlphaPlane();
  m_pBits = nullptr;
  m_Width = m_Height = m_Format = m_Pitch = m_AlphaPitch = 0;
  m_DefaultFormat = m_ColourKeyed = false;
  m_FileName.clear();
}

bool CSoftImage::Create(int width, int height, bool withAlpha, bool colourKeyed, int format, int extra) {
  (void)extra;
  Release();
  bool defaultFormat = false;
  format = ResolveCreateFormat(format, &defaultFormat);
  // Refuse what cannot be allocated whole: the size comes from files and scripts.
  if (width <= 0 || height <= 0) return false;
  const int bytesPerPixel = GetFormatBitsPerPixel(D3DFORMAT(format)) / 8;
  // The row size is rounded up to 4: 5 pixels of 16 bits are 10 bytes, stored as 12.
  const int64_t pitch = (int64_t(width) * bytesPerPixel + 3) & ~int64_t(3);
  // The second test also bounds formats whose pitch is 0, so the int product width * height below
  // cannot overflow.
  if (pitch * height > kMaxBufferBytes || int64_t(width) * height > kMaxBufferBytes) return false;
  // A format without pixel size gives a 0-byte buffer: valid, and refused by every operation.
  BYTE* bits = static_cast<BYTE*>(AllocBuffer(pitch > 0 ? size_t(pitch * height) : 1));
  if (!bits) return false;
  m_pBits = bits;
  m_Width = width;
  m_Height = height;
  m_Format = format;
  m_DefaultFormat = defaultFormat;
  m_ColourKeyed = colourKeyed;
  m_Pitch = int(pitch);
  if (withAlpha) {
    m_AlphaPitch = width;
    if (!AllocAlphaPlane(width * height)) {
      Release();
      return false;
    }
  }
  // Registered last, so only a complete image is entered.
  RegisterLive();
  return true;
}

bool CSoftImage::LoadFromFile(const std::string& path, bool colourKeyed, int format, int extra) {
  Release();
  CImageFile file;
  if (!file.Open(path)) {
    Release();
    return false;
  }
  const SIZE size = file.GetSize();
  if (!Create(size.cx, size.cy, false, colourKeyed, format, extra)) {
    Release();
    return false;
  }
  // Create() releases first and so clears m_FileName; the path can be stored only after it.
  m_FileName = path;
  // Through the virtual accessors: a derived image's rows may need a lock.
  const bool locked = Lock();
  UploadDecodedRows(GetBits(), file.GetBits(), m_Format, BitmapSourceFormat(file.GetBitsPerPixel()), GetPitch(),
                    file.GetPitch(), size.cx, size.cy);
  if (locked) Unlock();
  if (const BYTE* plane = file.GetAlphaBits()) {
    m_AlphaPitch = file.GetAlphaPitch();
    if (!AllocAlphaPlane(m_AlphaPitch * size.cy)) {
      Release();
      return false;
    }
    FastMemCopy(m_pAlpha, plane, size_t(m_AlphaPitch) * size_t(size.cy));
  }
  return true;
}

bool CSoftImage::Restore() {
  if (!IsValid()) return false;
  const bool keyed = IsColourKeyed(), plane = HasAlphaPlane();
  const int format = m_DefaultFormat ? kDefaultImageFormat : GetFormat();
  if (m_FileName.empty()) return Create(m_Width, m_Height, plane, keyed, format, 0);
  // A copy is needed: LoadFromFile() takes a reference, and its Release() clears m_FileName before
  // the path is opened.
  const std::string path = m_FileName;
  return LoadFromFile(path, keyed, format, 0);
}

bool CSoftImage::AllocAlphaPlane(int size) {
  // The old plane goes even when size is then refused; m_AlphaPitch is left to the caller.
  FreeAlphaPlane();
  if (size <= 0) return false;
  m_pAlpha = static_cast<BYTE*>(AllocBuffer(size_t(size)));
  return m_pAlpha != nullptr;
}

void CSoftImage::FreeAlphaPlane() {
  if (m_pAlpha) FreeBuffer(m_pAlpha);
  m_pAlpha = nullptr;
}

bool CSoftImage::UploadDecodedRows(BYTE* dstBits, const BYTE* srcBits, int dstFormat, int srcFormat, int dstPitch,
                                   int srcPitch, int width, int height) {
  BlitParams p;
  p.dstBits = dstBits;
  p.srcBits = srcBits;
  p.dstFormat = dstFormat;
  p.srcFormat = srcFormat;
  p.dstWidth = p.srcWidth = width;
  p.dstHeight = p.srcHeight = height;
  p.dstPitch = dstPitch;
  p.srcPitch = srcPitch;
  // Source and clip both cover the whole picture and the two sizes match, so the rows are
  // converted without scaling or cropping.
  p.srcRect = p.clipRect = RECT{0, 0, width, height};
  p.opacity = 255;
  if (!dstBits || !srcBits) return false;
  return UploadBitmapNoPlane(p);
}
