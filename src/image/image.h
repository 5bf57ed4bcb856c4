// CImage: the interface through which the engine reaches pixels on the CPU,
// and CImageRegistry, the process-wide list of live registered images.
//
// An image has a size, one pixel format (one of the ten of the pixel library;
// any other code makes every software operation refuse), rows addressable
// while it is locked, an optional alpha plane (one byte a pixel, top row
// first, 255 opaque), a colour key (A8R8G8B8, default 0xFF00FF00) with a flag
// saying whether copies from the image are keyed, an owner window (the
// window of the constructing thread) and a register flag (true by default:
// a successful creation registers the image, in CImageRegistry or, for a
// texture, for device-loss notices).
//
// The queries the blit front ends read (size, format, rows, plane, lock,
// colour key) and the front ends themselves (Blt, BlendImage, StretchBlt ...)
// are the CBlitImage face (pixel/copy/blit_image.h). CImage adds the pixel
// operations implemented once for every image:
//   SetPixel writes one X8R8G8B8 colour, opaque (a plane byte becomes 255);
//   GetPixel reads A8R8G8B8, alpha = pixel alpha x plane byte / 255; 0 for a
//     point outside the image or an invalid image;
//   SetPixelAlpha / FillRectAlpha write only alpha: with a plane the plane
//     bytes take it and the pixels' own alpha bits are set to all ones (as
//     the fills do); without a plane the pixels' alpha field takes it, cut to
//     the format's precision; a format without alpha is left alone;
//   Clear zeroes pitch x height bytes of rows (spare row bytes included) and
//     the plane; false when the image is invalid or its lock is refused;
//   FillRect / FillRectColour fill a rectangle with a colour (alpha
//     included: a plane takes the colour's alpha) or only its colour
//     channels (alpha and plane kept); rectangles are clipped to the image.
// Every operation locks the image for its call with CImageLock. Nothing
// here logs; failures answer false, 0 or nothing. An image is used by one
// thread at a time; Lock grants pixel access, not mutual exclusion.
#pragma once

#include <list>
#include <string>

#include "foundation/critical_section.h"
#include "pixel/copy/blit_image.h"
#include "platform/win32/win_types.h"

// What GetKind answers for each implementation.
enum : int {
  kImageKindSoft = 0,
  kImageKindDib = 1,
  kImageKindDirectDraw = 2,
  kImageKindCanvas = 3,
  kImageKindD3DSurface = 5,
  kImageKindD3DTexture = 6,
  kImageKindTextCanvas = 7,
};

// The format code that asks for a default format (the back buffer's for
// Direct3D images, the desktop's for the others).
constexpr int kDefaultImageFormat = 103;
constexpr uint32_t kDefaultColourKey = 0xFF00FF00u;

class CImage : public CBlitImage {
 public:
  // Owner = the window of the constructing thread, register flag true,
  // colour key 0xFF00FF00.
  CImage();
  ~CImage() override = default;
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  // Frees pixels, plane, handles and surfaces; the object can be created
  // again. Owner, register flag and colour key stay.
  virtual void Release() = 0;
  virtual bool HasAlphaPlane() = 0;
  // The GDI bitmap of the pixels (DIB images); null for the others.
  virtual HBITMAP GetBitmapHandle() = 0;
  virtual int GetKind() = 0;
  // A GDI device context on the pixels, or null.
  virtual HDC GetDC() = 0;
  virtual void ReleaseDC() = 0;
  // Rebuilds lost pixels from what the image remembers; false when it cannot.
  virtual bool Restore() = 0;

  virtual void SetPixel(int x, int y, uint32_t colour);
  virtual uint32_t GetPixel(int x, int y);
  virtual void SetPixelAlpha(int x, int y, uint32_t alpha);
  virtual int GetPixelAlpha(int x, int y);
  virtual bool Clear();
  virtual bool Fill(uint32_t colour);
  virtual bool FillRect(uint32_t colour, RECT rect);
  virtual bool FillColour(uint32_t colour);
  virtual bool FillRectColour(uint32_t colour, RECT rect);
  virtual bool FillAlpha(uint32_t alpha);
  // True also when the rectangle lies outside the image; false for an
  // invalid image, null rows or a format outside the ten.
  virtual bool FillRectAlpha(uint32_t alpha, RECT rect);

  // Stores the key unchanged; GetColourKey reports it in the image's own
  // precision (ReduceColourKey).
  virtual void SetColorKey(uint32_t key) { m_ColourKey = key; }
  uint32_t GetColourKey() override;
  uint32_t GetStoredColourKey() const { return m_ColourKey; }
  virtual void SetOwner(HWND owner) { m_hOwner = owner; }
  virtual HWND GetOwner() { return m_hOwner; }
  virtual void SetRegisterFlag(bool flag) { m_RegisterFlag = flag; }
  virtual bool GetRegisterFlag() { return m_RegisterFlag; }
  // A hook no operation calls; empty.
  virtual void OnRectBlt(CImage* src, RECT dstRect, RECT srcRect, RECT clipRect, int opacity, int level,
                         RECT affected) {
    (void)src, (void)dstRect, (void)srcRect, (void)clipRect, (void)opacity, (void)level, (void)affected;
  }

  // Enters CImageRegistry with the owner window when the register flag is set.
  void RegisterLive();
  // Writes the image as an uncompressed 24-bit bottom-up BMP file (no alpha;
  // row padding zero). False, leaving no file, for an invalid image or a
  // format outside the ten; false when the file cannot be created, the image
  // cannot be locked or a write falls short (a partial file is removed).
  bool SaveBitmapFile(const std::string& path);

 private:
  HWND m_hOwner;
  bool m_RegisterFlag;
  uint32_t m_ColourKey;
};

// The process-wide list of live registered images with their owner windows,
// in registration order, under its own critical section (any thread).
class CImageRegistry {
 public:
  static CImageRegistry& GetInstance();
  virtual ~CImageRegistry() = default;

  // Appends; an image already listed is listed again.
  void Register(CImage* image, HWND owner);
  // Removes the first entry of the image; nothing when it is not listed.
  void Unregister(CImage* image);
  // How many entries name the image (for tests).
  size_t CountOf(CImage* image);

 private:
  struct Entry {
    CImage* image;
    HWND owner;
  };
  std::list<Entry> m_Entries;
  CCriticalSection m_Section;
};
