// CDirectDrawImage: an image whose pixels live in an off-screen DirectDraw
// surface in system memory, made on the window's CDirectDraw. A CSoftImage
// whose own pixel buffer stays empty: the surface gives the rows and their
// pitch while it is locked (null and 0 otherwise), and a GDI device context
// on them while it is not. The optional alpha plane, the remembered file
// name and Restore are CSoftImage's.
//
// The surface refuses (and logs) a second Lock while locked, a Lock while its
// context is out and GetDC while locked, so this image is one whose Lock
// refuses a nested lock. Create refuses a width or height <= 0, a surface
// DirectDraw does not make (no DirectDraw object, a format outside 20-25 and
// 103) and a plane that cannot be allocated: false, the image left empty.
// The DirectDraw object is not owned and must outlive the image (when it is
// released first, its surfaces are released and the image reads as empty).
// One thread uses an image at a time.
#pragma once

#include <memory>

#include "image/soft_image.h"

class CDirectDraw;
class CDirectDrawSurface;

class CDirectDrawImage : public CSoftImage {
 public:
  // Makes the (empty) surface object for that DirectDraw object.
  explicit CDirectDrawImage(CDirectDraw* directDraw);
  ~CDirectDrawImage() override;

  // Unregisters, unlocks, gives the context back, releases the surface (the
  // object stays for the next Create) and frees the plane.
  void Release() override;
  bool IsValid() override;
  int GetKind() override { return kImageKindDirectDraw; }
  HDC GetDC() override;
  void ReleaseDC() override;
  bool Lock() override;
  void Unlock() override;
  BYTE* GetBits() override;
  int GetPitch() override;

  // An off-screen surface in system memory of that size and format.
  bool Create(int width, int height, bool withAlpha, bool colourKeyed, int format, int extra) override;
  // A BMP file converted into format, its rows uploaded into the locked
  // surface; the file's plane, if any, copied as it is. False, the image
  // left empty, when the file does not open or the creation fails.
  bool LoadFromFile(const std::string& path, bool colourKeyed, int format, int extra) override;

  CDirectDrawSurface* GetSurface() { return m_pSurface.get(); }

 private:
  CDirectDraw* m_pDirectDraw;
  std::unique_ptr<CDirectDrawSurface> m_pSurface;
};
