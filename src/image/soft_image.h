// CSoftImage: an image whose rows and optional alpha plane are memory of its
// own, always addressable, created empty at a size and format or loaded from
// an image file, and able to rebuild itself (Restore) from the file it was
// loaded from or its creation parameters. The base of the DIB and DirectDraw
// images.
//
// The format code 103 is the desktop's format: a screen depth of 15 or 16
// bits gives R5G6B5, 24 bits R8G8B8, 32 bits X8R8G8B8; another depth keeps
// 103 (and an image without pixel size, which every operation refuses). Such
// an image remembers it, and Restore follows a changed desktop depth.
//
// Pitch = width x bytes per pixel rounded up to 4; the plane is width bytes a
// row. Buffers come from AllocBuffer, their contents not cleared. A registered
// image (register flag set) is in CImageRegistry from a successful creation
// to its next Release. Lock always succeeds. Nothing here logs. One thread
// uses an image at a time.
#pragma once

#include <string>

#include "image/image.h"

class CSoftImage : public CImage {
 public:
  CSoftImage() = default;
  ~CSoftImage() override;

  // Unregisters, unlocks, gives the device context back (both virtual, so
  // derived images release theirs first) and frees the buffers.
  void Release() override;
  bool IsValid() override { return m_pBits != nullptr; }
  bool IsColourKeyed() override { return m_ColourKeyed; }
  bool HasAlphaPlane() override { return m_pAlpha != nullptr; }
  SIZE GetSize() override { return SIZE{m_Width, m_Height}; }
  int GetFormat() override { return m_Format; }
  HBITMAP GetBitmapHandle() override { return nullptr; }
  int GetKind() override { return kImageKindSoft; }
  HDC GetDC() override { return nullptr; }
  void ReleaseDC() override {}
  bool Lock() override { return true; }
  void Unlock() override {}
  BYTE* GetBits() override { return m_pBits; }
  BYTE* GetAlphaBits() override { return m_pAlpha; }
  int GetPitch() override { return m_Pitch; }
  int GetAlphaPitch() override { return m_AlphaPitch; }
  // Creates again (empty, same size, format or 103, plane and key flag) or
  // loads the remembered file again; false for an invalid image.
  bool Restore() override;

  // False, leaving the image empty, for a width or height <= 0, a size
  // whose buffers overflow or whose allocation fails. extra is not read.
  virtual bool Create(int width, int height, bool withAlpha, bool colourKeyed, int format, int extra);
  // Loads an image file converted into format (the file's plane, if any,
  // copied as it is); false, leaving the image empty, when the file does not
  // open or the creation fails. A file depth the uploads do not know leaves
  // the rows as allocated.
  virtual bool LoadFromFile(const std::string& path, bool colourKeyed, int format, int extra);

  bool IsDefaultFormat() const { return m_DefaultFormat; }
  const std::string& GetFileName() const { return m_FileName; }

  // Frees the plane and allocates size bytes; false when that fails.
  bool AllocAlphaPlane(int size);
  void FreeAlphaPlane();
  // Converts decoded rows (bottom row first) into top-down rows of dstFormat
  // (UploadBitmapNoPlane); false for a format outside the ten.
  static bool UploadDecodedRows(BYTE* dstBits, const BYTE* srcBits, int dstFormat, int srcFormat, int dstPitch,
                                int srcPitch, int width, int height);
  // The format 103 stands for on this desktop (103 when its depth has none).
  static int DesktopFormat();

 protected:
  BYTE* m_pBits = nullptr;
  BYTE* m_pAlpha = nullptr;
  int m_Width = 0;
  int m_Height = 0;
  int m_Format = 0;
  bool m_DefaultFormat = false;
  int m_Pitch = 0;
  int m_AlphaPitch = 0;
  bool m_ColourKeyed = false;
  std::string m_FileName;
};
