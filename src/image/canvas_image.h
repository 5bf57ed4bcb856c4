// CImageCanvas: an image that owns one backing image, chosen anew at every
// Create and LoadFromFile, and forwards the image queries to it: a
// CDirectDrawImage on the owner window's DirectDraw object when use-DirectDraw
// is set and the window has one, else a CDibImage when the creation's extra
// argument (use-DIB) is non-zero, else a CSoftImage. The backing image takes
// the canvas's owner window and register flag (so it is the backing image
// that enters CImageRegistry), not its colour key: the canvas keeps its own
// colour key, owner and register flag.
//
// Without a backing image every query answers null, 0, false or (0, 0), and
// ReleaseDC, Unlock do nothing. A creation that fails leaves no backing
// image. One thread uses a canvas at a time; nothing here logs.
#pragma once

#include <memory>

#include "image/soft_image.h"

class CImageCanvas : public CImage {
 public:
  CImageCanvas() = default;
  ~CImageCanvas() override;

  // Releases and deletes the backing image.
  void Release() override;
  bool IsValid() override { return m_pImage && m_pImage->IsValid(); }
  bool IsColourKeyed() override { return m_pImage && m_pImage->IsColourKeyed(); }
  bool HasAlphaPlane() override { return m_pImage && m_pImage->HasAlphaPlane(); }
  SIZE GetSize() override { return m_pImage ? m_pImage->GetSize() : SIZE{0, 0}; }
  int GetFormat() override { return m_pImage ? m_pImage->GetFormat() : 0; }
  HBITMAP GetBitmapHandle() override { return m_pImage ? m_pImage->GetBitmapHandle() : nullptr; }
  int GetKind() override { return kImageKindCanvas; }
  HDC GetDC() override { return m_pImage ? m_pImage->GetDC() : nullptr; }
  void ReleaseDC() override {
    if (m_pImage) m_pImage->ReleaseDC();
  }
  bool Lock() override { return m_pImage && m_pImage->Lock(); }
  void Unlock() override {
    if (m_pImage) m_pImage->Unlock();
  }
  BYTE* GetBits() override { return m_pImage ? m_pImage->GetBits() : nullptr; }
  BYTE* GetAlphaBits() override { return m_pImage ? m_pImage->GetAlphaBits() : nullptr; }
  int GetPitch() override { return m_pImage ? m_pImage->GetPitch() : 0; }
  int GetAlphaPitch() override { return m_pImage ? m_pImage->GetAlphaPitch() : 0; }
  bool Restore() override { return m_pImage && m_pImage->Restore(); }

  // The backing image's Create with all six arguments; useDib chooses it.
  virtual bool Create(int width, int height, bool withAlpha, bool colourKeyed, int format, int useDib);
  virtual bool LoadFromFile(const std::string& path, bool colourKeyed, int format, int useDib);

  // Takes effect at the next creation.
  void SetUseDirectDraw(bool use) { m_UseDirectDraw = use; }
  // The backing image; null before the first creation and after Release.
  CImage* GetImage() { return m_pImage.get(); }

 private:
  // Replaces the backing image by a new, empty one of the kind chosen above.
  void Recreate(int useDib);

  std::unique_ptr<CSoftImage> m_pImage;
  bool m_UseDirectDraw = false;
};
