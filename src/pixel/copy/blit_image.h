// The face of an image that the software blits work on, and the blits' image
// front ends (copy, alpha blend, stretch, dissolve fades, run pixelations)
// with their affected-rectangle queries.
//
// CBlitImage holds the queries a blit front end reads into BlitParams (size,
// format, pixel rows and alpha plane while locked, the colour key and whether
// copies from the image are keyed), the lock that makes the rows
// addressable, and the hooks a front end calls after its dispatch. The image
// interface CImage derives from it and adds its other operations; the blit
// families take images through this face only, so they need nothing above
// the pixel library. Rows are top row first, GetPitch bytes apart; the alpha
// plane is one byte per pixel, top row first, 255 opaque.
//
// Front ends. A family's front ends are members here, called on the
// destination; the families themselves (BltConvert here, BltAlphaBlend,
// BltStretch in pixel/blend, ...) work on records only, and pixel_copy links
// them. Every full form of a plain blit runs RunBlit: guard this image, then
// the source, with CImageLock; refuse (false, no hook) a null source, an
// image that is not valid, an empty source or clip rectangle, a lock this
// call did not take, in that order; fill the record with MakeBlitParams; run
// the family's dispatcher; then, whatever it answered, compute the affected
// rectangle (GetBltAffectedRect, which takes its own locks: an image that
// refuses a second lock yields (0, 0, 0, 0)) and hand it to OnBlt; release
// the source guard, then this image's. Front ends run on the caller's thread
// and log nothing; images must not be shared between threads during a blit.
// A new family's front ends are declared here and defined in
// blit_image_<family>.cpp beside this file (the alpha blend and the stretch:
// blit_image_blend.cpp; the dissolves: blit_image_fade.cpp; the run
// pixelations: blit_image_runs.cpp), and its library joins pixel_copy's PUBLIC_LIBS.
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
  // Called by the plain blit front ends after their dispatch with the
  // rectangle the blit touched (all zero when nothing was touched). Empty here.
  virtual void OnBlt(CBlitImage* src, int dx, int dy, RECT srcRect, RECT clipRect, int opacity, int level,
                     RECT affected) {
    (void)src, (void)dx, (void)dy, (void)srcRect, (void)clipRect, (void)opacity, (void)level, (void)affected;
  }
  // Called by the full StretchBlt after its dispatch, whatever it answered,
  // with the rectangle GetStretchBltAffectedRect gave. Empty here.
  virtual void OnStretchBlt(CBlitImage* src, RECT dstRect, RECT srcRect, RECT clipRect, int opacity, int level,
                            RECT affected) {
    (void)src, (void)dstRect, (void)srcRect, (void)clipRect, (void)opacity, (void)level, (void)affected;
  }

  // --- Copy (BltConvert) ---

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

  // --- Alpha blend (BltAlphaBlend) ---

  // Blends the whole of src at (x, y) with the opacity (0 leaves this image,
  // 255 full strength; others are clamped by the workers). A null source is
  // false before anything is locked or queried.
  bool BlendImage(CBlitImage* src, int x, int y, int opacity);
  // Blends a rectangle of src at (dx, dy), clipped to this image.
  bool BlendBlt(CBlitImage* src, int dx, int dy, int srcLeft, int srcTop, int srcRight, int srcBottom, int opacity);
  // The same, clipped to the clip rectangle (destination coordinates) too.
  bool BlendBlt(CBlitImage* src, int dx, int dy, int srcLeft, int srcTop, int srcRight, int srcBottom, int clipLeft,
                int clipTop, int clipRight, int clipBottom, int opacity);
  // The full form (RunBlit with BltAlphaBlend). False on the refusals above,
  // for a format outside the ten or null bits; true when the worker ran, also
  // when clipping left nothing. The level is not read.
  bool BlendBlt(BlitTag tag, CBlitImage* src, int dx, int dy, RECT srcRect, RECT clipRect, int opacity, int level);

  // --- Stretch (BltStretch) ---

  // Stretches srcRect of src into dstRect of this image, opacity 255.
  virtual bool StretchBlt(CBlitImage* src, RECT dstRect, RECT srcRect);
  // The same with an opacity, clipped to this image.
  bool StretchBlt(BlitTag tag, CBlitImage* src, RECT dstRect, RECT srcRect, int opacity, int level);
  // The full form: guards and refusals as RunBlit, the destination rectangle
  // tested for emptiness before the source and clip rectangles; then
  // BltStretch, GetStretchBltAffectedRect and OnStretchBlt. False on a
  // refusal, a format outside the ten or null bits; true when it drew or when
  // clipping left nothing (stretch_blit.h).
  bool StretchBlt(BlitTag tag, CBlitImage* src, RECT dstRect, RECT srcRect, RECT clipRect, int opacity, int level);
  // The clipped destination rectangle of that stretch, or (0, 0, 0, 0) on a
  // refusal or when nothing is left. Takes its own locks; draws nothing.
  RECT GetStretchBltAffectedRect(BlitTag tag, CBlitImage* src, RECT dstRect, RECT srcRect, RECT clipRect,
                                 int opacity, int level);

  // --- Dissolve fades (BltDitherFadeA, BltDitherFadeB, BltRandomBlockFade) ---

  // Four forms each. The whole-image form (source rectangle the whole of src)
  // is false for a null source before anything is locked or queried; the
  // four-integer form clips to this image; the eight-integer form takes the
  // clip rectangle too; the full form is RunBlit with the family's
  // dispatcher: false on the refusals above, for a format outside the ten or
  // null bits, true when the worker ran, also when clipping left nothing.
  // Opacity (0..255) and level (0..1024, more draws more) go to the workers
  // unclamped. The patterns of the two ordered fades are anchored at (dx, dy)
  // (dither_fade.h); the random blocks are random_block_fade.h's.
  bool DitherFadeBltA(BlitTag tag, CBlitImage* src, int dx, int dy, int opacity, int level);
  bool DitherFadeBltA(BlitTag tag, CBlitImage* src, int dx, int dy, int srcLeft, int srcTop, int srcRight,
                      int srcBottom, int opacity, int level);
  bool DitherFadeBltA(BlitTag tag, CBlitImage* src, int dx, int dy, int srcLeft, int srcTop, int srcRight,
                      int srcBottom, int clipLeft, int clipTop, int clipRight, int clipBottom, int opacity, int level);
  bool DitherFadeBltA(BlitTag tag, CBlitImage* src, int dx, int dy, RECT srcRect, RECT clipRect, int opacity,
                      int level);
  bool DitherFadeBltB(BlitTag tag, CBlitImage* src, int dx, int dy, int opacity, int level);
  bool DitherFadeBltB(BlitTag tag, CBlitImage* src, int dx, int dy, int srcLeft, int srcTop, int srcRight,
                      int srcBottom, int opacity, int level);
  bool DitherFadeBltB(BlitTag tag, CBlitImage* src, int dx, int dy, int srcLeft, int srcTop, int srcRight,
                      int srcBottom, int clipLeft, int clipTop, int clipRight, int clipBottom, int opacity, int level);
  bool DitherFadeBltB(BlitTag tag, CBlitImage* src, int dx, int dy, RECT srcRect, RECT clipRect, int opacity,
                      int level);
  bool RandomBlockFadeBlt(BlitTag tag, CBlitImage* src, int dx, int dy, int opacity, int level);
  bool RandomBlockFadeBlt(BlitTag tag, CBlitImage* src, int dx, int dy, int srcLeft, int srcTop, int srcRight,
                          int srcBottom, int opacity, int level);
  bool RandomBlockFadeBlt(BlitTag tag, CBlitImage* src, int dx, int dy, int srcLeft, int srcTop, int srcRight,
                          int srcBottom, int clipLeft, int clipTop, int clipRight, int clipBottom, int opacity,
                          int level);
  bool RandomBlockFadeBlt(BlitTag tag, CBlitImage* src, int dx, int dy, RECT srcRect, RECT clipRect, int opacity,
                          int level);

  // --- Run pixelations (BltRunPixelateRows, BltRunPixelateColumns) ---

  // The same four forms as the dissolves, with the run-pixelation
  // dispatchers (run_pixelate.h): rows cut into horizontal runs, columns into
  // vertical runs; runs may reach past the clipped area inside this image and
  // the clip rectangle, while OnBlt gets the clipped area.
  bool RunPixelateRowsBlt(BlitTag tag, CBlitImage* src, int dx, int dy, int opacity, int level);
  bool RunPixelateRowsBlt(BlitTag tag, CBlitImage* src, int dx, int dy, int srcLeft, int srcTop, int srcRight,
                          int srcBottom, int opacity, int level);
  bool RunPixelateRowsBlt(BlitTag tag, CBlitImage* src, int dx, int dy, int srcLeft, int srcTop, int srcRight,
                          int srcBottom, int clipLeft, int clipTop, int clipRight, int clipBottom, int opacity,
                          int level);
  bool RunPixelateRowsBlt(BlitTag tag, CBlitImage* src, int dx, int dy, RECT srcRect, RECT clipRect, int opacity,
                          int level);
  bool RunPixelateColumnsBlt(BlitTag tag, CBlitImage* src, int dx, int dy, int opacity, int level);
  bool RunPixelateColumnsBlt(BlitTag tag, CBlitImage* src, int dx, int dy, int srcLeft, int srcTop, int srcRight,
                             int srcBottom, int opacity, int level);
  bool RunPixelateColumnsBlt(BlitTag tag, CBlitImage* src, int dx, int dy, int srcLeft, int srcTop, int srcRight,
                             int srcBottom, int clipLeft, int clipTop, int clipRight, int clipBottom, int opacity,
                             int level);
  bool RunPixelateColumnsBlt(BlitTag tag, CBlitImage* src, int dx, int dy, RECT srcRect, RECT clipRect,
                             int opacity, int level);

  // --- Affected rectangle of a plain blit (affected_rect.h) ---

  // The destination rectangle that a plain blit with these arguments reports
  // (BltAffectedRect of the record), or (0, 0, 0, 0) when it touches nothing
  // or would refuse. Guards this image, then src, with its own CImageLock;
  // tests in this order: null source, this image not valid, src not valid,
  // source rectangle empty, clip rectangle empty, this image's guard not
  // locked, src's guard not locked. Draws nothing. The three names are one
  // query for the three groups of front ends (copy and alpha blend; dissolve
  // fades; run pixelations).
  RECT GetBltAffectedRect(BlitTag tag, CBlitImage* src, int dx, int dy, RECT srcRect, RECT clipRect, int opacity,
                          int level);
  RECT GetFadeBltAffectedRect(BlitTag tag, CBlitImage* src, int dx, int dy, RECT srcRect, RECT clipRect, int opacity,
                              int level) {
    return GetBltAffectedRect(tag, src, dx, dy, srcRect, clipRect, opacity, level);
  }
  RECT GetPixelateBltAffectedRect(BlitTag tag, CBlitImage* src, int dx, int dy, RECT srcRect, RECT clipRect,
                                  int opacity, int level) {
    return GetBltAffectedRect(tag, src, dx, dy, srcRect, clipRect, opacity, level);
  }

  // The BlitParams record of a copy from src into this image, filled from
  // both images' queries (colour key through ColourKeyForBlit). Both images
  // must be locked (or always addressable).
  BlitParams MakeBlitParams(CBlitImage* src, int dx, int dy, RECT srcRect, RECT clipRect, int opacity, int level);

 protected:
  // The dispatcher of a plain blit family over BlitParams.
  using BlitDispatcher = bool (*)(BlitParams);
  // The full form of a plain blit front end (see the top of this file) with
  // the family's dispatcher; returns the dispatcher's result, or false on a
  // refusal. For the front ends of every family: a new family's full form is
  // `return RunBlit(&BltMyFamily, tag, src, dx, dy, srcRect, clipRect,
  // opacity, level);`.
  bool RunBlit(BlitDispatcher dispatch, BlitTag tag, CBlitImage* src, int dx, int dy, RECT srcRect, RECT clipRect,
               int opacity, int level);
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
