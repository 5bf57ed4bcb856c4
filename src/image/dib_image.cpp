/*
 * Keeps an image's pixel rows in a GDI DIB section, so the CPU writes the same memory that GDI
 * draws into through a memory context. Create makes the section and hands its address to the
 * inherited row pointer; Release takes both back. GDI may batch its drawing, so Lock, Unlock,
 * GetDC and ReleaseDC flush it where access passes between the two sides.
 */
#include "image/dib_image.h"

#include <cstring>

#include "d3d/viewport.h"

namespace {

// The colour masks (red, green, blue) of a format GDI can draw into; false
// for the formats it cannot.
bool DibMasks(int format, DWORD masks[3]) {
  switch (format) {
    case 20:
      masks[0] = masks[1] = masks[2] = 0;
      return true;
    case 21:
    case 22:
      // One set of masks serves both 32-bit formats, as it leaves the top byte out.
      masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
      return true;
    case 23:
      masks[0] = 0xF800, masks[1] = 0x7E0, masks[2] = 0x1F;
      return true;
    case 24:
    case 25:
      masks[0] = 0x7C00, masks[1] = 0x3E0, masks[2] = 0x1F;
      return true;
    default:
      return false;
  }
}

}  // namespace

CDibImage::~CDibImage() { CDibImage::Release(); }

void CDibImage::Release() {
  CImageRegistry::GetInstance().Unregister(this);
  Unlock();
  // Must come before DeleteObject: ReleaseDC needs the section handle still set, and GDI does not
  // delete a bitmap that is selected into a context.
  ReleaseDC();
  if (m_hSection) DeleteObject(m_hSection);
  m_hSection = nullptr;
  m_hPreviousBitmap = nullptr;
  m_GdiSynchronised = false;
  // The section owned the rows: CSoftImage must not free them.
  m_pBits = nullptr;
  CSoftImage::Release();
}

bool CDibImage::Create(int width, int height, bool withAlpha, bool colourKeyed, int format, int extra) {
  (void)extra;
  // The old image goes before the arguments are checked, so a refused call also leaves the object
  // empty.
  Release();
  bool defaultFormat = false;
  if (format == kDefaultImageFormat) {
    format = DesktopFormat();
    defaultFormat = true;
  }
  DWORD masks[3];
  if (width <= 0 || height <= 0 || !DibMasks(format, masks)) return false;
  const int bitsPerPixel = GetFormatBitsPerPixel(D3DFORMAT(format));
  // DIB rows are padded to 4 bytes: 3 pixels at 24 bits take 9 bytes, so the pitch is 12. The
  // 64-bit type keeps the size test below from overflowing.
  const int64_t pitch = ((int64_t(width) * bitsPerPixel / 8) + 3) & ~int64_t(3);
  if (pitch * height > 0x7FFFFFFF) return false;

  struct {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } info;
  std::memset(&info, 0, sizeof info);
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = -height;  // top-down: the first row is the top row
  info.header.biPlanes = 1;
  info.header.biBitCount = WORD(bitsPerPixel);
  info.header.biCompression = bitsPerPixel == 24 ? BI_RGB : BI_BITFIELDS;
  info.header.biSizeImage = DWORD(pitch * height);
  std::memcpy(info.masks, masks, sizeof info.masks);

  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HBITMAP section =
      CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  ::ReleaseDC(nullptr, screen);
  if (!section || !bits) {
    if (section) DeleteObject(section);
    Release();
    return false;
  }
  m_hSection = section;
  m_pBits = static_cast<BYTE*>(bits);
  m_Width = width;
  m_Height = height;
  m_Format = format;
  m_DefaultFormat = defaultFormat;
  m_ColourKeyed = colourKeyed;
  m_Pitch = int(pitch);
  // The section is already stored, so Release can delete it if the plane fails. The product fits
  // an int because each pixel takes at least two bytes of the size tested above.
  if (withAlpha) {
    m_AlphaPitch = width;
    if (!AllocAlphaPlane(width * height)) {
      Release();
      return false;
    }
  }
  RegisterLive();
  return true;
}

bool CDibImage::LoadFromFile(const std::string& path, bool colourKeyed, int format, int extra) {
  // CSoftImage's load creates through the virtual Create, so into a section.
  if (!CSoftImage::LoadFromFile(path, colourKeyed, format, extra)) return false;
  GdiFlush();
  return true;
}

HDC CDibImage::GetDC() {
  if (!IsValid()) return nullptr;
  ReleaseDC();
  GdiFlush();
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return nullptr;
  HGDIOBJ previous = SelectObject(dc, m_hSection);
  if (!previous) {
    DeleteDC(dc);
    return nullptr;
  }
  m_hMemoryDC = dc;
  m_hPreviousBitmap = previous;
  return dc;
}

void CDibImage::ReleaseDC() {
  if (IsValid() && m_hMemoryDC) {
    // The earlier bitmap goes back first, which frees the section from the context.
    SelectObject(m_hMemoryDC, m_hPreviousBitmap);
    DeleteDC(m_hMemoryDC);
    GdiFlush();
  }
  m_hMemoryDC = nullptr;
  m_hPreviousBitmap = nullptr;
}

bool CDibImage::Lock() {
  // A flag, not a count: repeated Locks flush once, and one Unlock ends them all.
  if (!m_GdiSynchronised) GdiFlush();
  m_GdiSynchronised = true;
  return true;
}

void CDibImage::Unlock() {
  if (m_GdiSynchronised) GdiFlush();
  m_GdiSynchronised = false;
}
