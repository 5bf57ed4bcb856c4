// The face of an image that the software blits work on, and the copy front end.
//
// CBlitImage holds the queries a blit front end reads into BlitParams (size,
// format, pixel rows and alpha plane while locked, the colour key and whether
// copies from the image are keyed), the lock that makes the rows
// addressable, and the hook a front end calls after its dispatch. The image
// interface CImage derives from it and adds its other operations; the blit
// families take images through this face only, so they need nothing above
// the pixel library. Rows are top row first, GetPitch bytes apart; the alpha
// plane is one byte per pixel, top row first, 255 opaque.
#pragma once

#include <cstdint>

#include "pixel/core/blit_params.h"
#include "platform/win32/win_types.h"

// The operation tag that the full front-end forms take first. It carries no
// content; the convenience forms pass a default one.
struct BlitTag {};

class CBlitImage {
 public:
  virtual ~CBlitImage() = default;

  virtual bool IsValid() = 0;
  // Whether copies from this image leave out the pixels of its colour key.
  virtual bool IsColourKeyed() = 0;
  virtual SIZE GetSize() = 0;
  virtual int GetFormat() = 0;
  // True only when this call took the lock.
  virtual bool Lock() = 0;
  virtual void Unlock() = 0;
  virtual BYTE* GetBits() = 0;
  virtual BYTE* GetAlphaBits() = 0;
  virtual int GetPitch() = 0;
  virtual int GetAlphaPitch() = 0;
  // The key in the image's own precision (ReduceColourKey of the stored key).
  virtual uint32_t GetColourKey() = 0;
  // Called by the copy front end after its dispatch with the rectangle the
  // blit touched (all zero when nothing was touched). Empty here.
  virtual void OnBlt(CBlitImage* src, int dx, int dy, RECT srcRect, RECT clipRect, int opacity, int level,
                     RECT affected) {
    (void)src, (void)dx, (void)dy, (void)srcRect, (void)clipRect, (void)opacity, (void)level, (void)affected;
  }

  // Copies srcRect of src to (dx, dy) of this image, converting between the
  // two formats and carrying alpha between pixels and planes (BltConvert),
  // clipped to this image.
  bool Blt(CBlitImage* src, int dx, int dy, int srcLeft, int srcTop, int srcRight, int srcBottom, int opacity);
  // The same, clipped to the clip rectangle (destination coordinates) and to this image.
  bool Blt(CBlitImage* src, int dx, int dy, int srcLeft, int srcTop, int srcRight, int srcBottom, int clipLeft,
           int clipTop, int clipRight, int clipBottom, int opacity);
  // The full form. False for a null or invalid image, an empty rectangle, a
  // lock not taken, or a format outside the ten; true when the copy ran,
  // also when clipping left nothing.
  bool Blt(BlitTag tag, CBlitImage* src, int dx, int dy, RECT srcRect, RECT clipRect, int opacity, int level);

  // The destination rectangle that Blt with these arguments touches, or
  // (0, 0, 0, 0) when it touches nothing or would refuse. Takes its own locks.
  RECT GetBltAffectedRect(BlitTag tag, CBlitImage* src, int dx, int dy, RECT srcRect, RECT clipRect, int opacity,
                          int level);

  // The BlitParams record of a copy from src into this image, filled from
  // both images' queries (colour key through ColourKeyForBlit). Both images
  // must be locked (or always addressable).
  BlitParams MakeBlitParams(CBlitImage* src, int dx, int dy, RECT srcRect, RECT clipRect, int opacity, int level);
};

// Keeps an image locked for a scope: locks at construction (when the image
// is not null) and unlocks at destruction only when that lock was taken.
class CImageLock {
 public:
  explicit CImageLock(CBlitImage* image) : m_Image(image), m_Locked(image != nullptr && image->Lock()) {}
  virtual ~CImageLock() {
    if (m_Locked) m_Image->Unlock();
  }
  CImageLock(const CImageLock&) = delete;
  CImageLock& operator=(const CImageLock&) = delete;

  bool IsLocked() const { return m_Locked; }

 private:
  CBlitImage* m_Image;
  bool m_Locked;
};
