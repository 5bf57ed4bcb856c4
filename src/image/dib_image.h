// CDibImage: an image whose pixels live in a GDI DIB section, so GDI can draw
// into them (the text canvas renders its strings through one). A CSoftImage
// whose pixel rows are the section's memory, top-down; the optional alpha
// plane, the remembered file name and Restore are CSoftImage's.
//
// Formats: R8G8B8 (24 bits, BI_RGB) and A8R8G8B8, X8R8G8B8, R5G6B5,
// X1R5G5B5, A1R5G5B5 (BI_BITFIELDS with the format's colour masks); 103 is
// the desktop's format. Create refuses any other format (GDI would be handed
// a section without masks), a width or height <= 0, a section GDI refuses
// and a plane that cannot be allocated: false, the image left empty.
//
// The rows are addressable at any time. Lock and Unlock order the CPU's
// access against GDI's drawing (GdiFlush), as GetDC and ReleaseDC do; every
// Lock is granted. The memory device context exists from GetDC to ReleaseDC
// (a second GetDC gives the first back). Release gives back the context and
// the section. One thread uses an image at a time. Nothing here logs.
#pragma once

#include "image/soft_image.h"
#include "platform/gdi/gdi.h"

class CDibImage : public CSoftImage {
 public:
  CDibImage() = default;
  ~CDibImage() override;

  // Unregisters, unlocks, gives the context back, deletes the section and
  // frees the plane.
  void Release() override;
  bool IsValid() override { return m_hSection != nullptr; }
  HBITMAP GetBitmapHandle() override { return m_hSection; }
  int GetKind() override { return kImageKindDib; }
  // A memory context with the section selected into it; null when not valid.
  HDC GetDC() override;
  void ReleaseDC() override;
  bool Lock() override;
  void Unlock() override;

  bool Create(int width, int height, bool withAlpha, bool colourKeyed, int format, int extra) override;
  // CSoftImage's load into a section of this class.
  bool LoadFromFile(const std::string& path, bool colourKeyed, int format, int extra) override;

 private:
  HBITMAP m_hSection = nullptr;
  HGDIOBJ m_hPreviousBitmap = nullptr;
  bool m_GdiSynchronised = false;
  HDC m_hMemoryDC = nullptr;
};
