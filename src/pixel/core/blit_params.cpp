#include "pixel/core/blit_params.h"

#include <cmath>

// All edge arithmetic is done in 64 bits: rectangles come from scripts and
// sizes from files, and dstX + width must not wrap.

bool ClipBlt(POINT& dstPoint, RECT& srcRect, LONG clipLeft, LONG clipTop, LONG clipRight, LONG clipBottom,
             LONG dstWidth, LONG dstHeight, LONG srcWidth, LONG srcHeight) {
  if (clipRight <= 0 || clipBottom <= 0 || dstWidth <= 0 || dstHeight <= 0 || srcWidth <= 0 || srcHeight <= 0)
    return false;
  if (clipRight <= clipLeft || clipBottom <= clipTop) return false;

  int64_t sl = srcRect.left, st = srcRect.top, sr = srcRect.right, sb = srcRect.bottom;
  int64_t dx = dstPoint.x, dy = dstPoint.y;
  int64_t dr = dx + (sr - sl), db = dy + (sb - st);

  // Clip rectangle.
  if (dx < clipLeft) { sl += clipLeft - dx; dx = clipLeft; }
  if (dy < clipTop) { st += clipTop - dy; dy = clipTop; }
  if (dr > clipRight) { sr -= dr - clipRight; dr = clipRight; }
  if (db > clipBottom) { sb -= db - clipBottom; db = clipBottom; }
  // Source bounds.
  if (sl < 0) { dx += -sl; sl = 0; }
  if (st < 0) { dy += -st; st = 0; }
  if (sr > srcWidth) { dr -= sr - srcWidth; sr = srcWidth; }
  if (sb > srcHeight) { db -= sb - srcHeight; sb = srcHeight; }
  // Destination bounds.
  if (dx < 0) { sl += -dx; dx = 0; }
  if (dy < 0) { st += -dy; dy = 0; }
  if (dr > dstWidth) { sr -= dr - dstWidth; dr = dstWidth; }
  if (db > dstHeight) { sb -= db - dstHeight; db = dstHeight; }

  if (!(sr > 0 && sb > 0 && sl < srcWidth && st < srcHeight && sr > sl && sb > st)) return false;
  if (!(dr > 0 && db > 0 && dx < dstWidth && dy < dstHeight && dr > dx && db > dy)) return false;
  // Every accepted value lies inside its image, so it fits the 32-bit fields.
  dstPoint.x = LONG(dx);
  dstPoint.y = LONG(dy);
  srcRect.left = LONG(sl);
  srcRect.top = LONG(st);
  srcRect.right = LONG(sr);
  srcRect.bottom = LONG(sb);
  return true;
}

namespace {

// Drops the fraction (towards zero). Values far outside any image are held to
// a range that cannot overflow the conversion; they fail the final tests all
// the same.
int64_t Trunc(double v) {
  constexpr double kLimit = 4.0e18;
  if (!(v > -kLimit)) return int64_t(-kLimit);  // also NaN
  if (v > kLimit) return int64_t(kLimit);
  return int64_t(v);
}

}  // namespace

bool ClipStretchBlt(RECT& dstRect, RECT& srcRect, LONG clipLeft, LONG clipTop, LONG clipRight, LONG clipBottom,
                    LONG dstWidth, LONG dstHeight, LONG srcWidth, LONG srcHeight) {
  if (clipRight <= 0 || clipBottom <= 0 || clipRight <= clipLeft || clipBottom <= clipTop) return false;

  const int64_t gdl = dstRect.left, gdt = dstRect.top, gdr = dstRect.right, gdb = dstRect.bottom;
  const int64_t gsl = srcRect.left, gst = srcRect.top, gsr = srcRect.right, gsb = srcRect.bottom;
  const int64_t dw = gdr - gdl, dh = gdb - gdt, sw = gsr - gsl, sh = gsb - gst;
  if (dw <= 1 || dh <= 1 || sw <= 1 || sh <= 1) return false;

  const double kx = double(sw - 1) / double(dw - 1);
  const double ky = double(sh - 1) / double(dh - 1);
  const double ix = double(dw - 1) / double(sw - 1);
  const double iy = double(dh - 1) / double(sh - 1);

  int64_t dl = gdl, dt = gdt, dr = gdr, db = gdb;
  int64_t sl = gsl, st = gst, sr = gsr, sb = gsb;

  // Destination cuts: clip rectangle and destination image.
  int64_t v = gdl > clipLeft ? gdl : clipLeft;
  if (v < 0) v = 0;
  if (v != gdl) { dl = v; sl = Trunc(double(v - gdl) * kx + double(gsl)); }
  v = gdt > clipTop ? gdt : clipTop;
  if (v < 0) v = 0;
  if (v != gdt) { dt = v; st = Trunc(double(v - gdt) * ky + double(gst)); }
  v = gdr < clipRight ? gdr : clipRight;
  if (v > dstWidth) v = dstWidth;
  if (v != gdr) { dr = v; sr = Trunc(double(v - gdr) * kx + double(gsr)); }
  v = gdb < clipBottom ? gdb : clipBottom;
  if (v > dstHeight) v = dstHeight;
  if (v != gdb) { db = v; sb = Trunc(double(v - gdb) * ky + double(gsb)); }

  // Source cuts. The destination edge moves by the given source overhang,
  // measured from its current place (whether or not the cut above moved it).
  if (sl < 0) { sl = 0; dl = Trunc(double(dl) - double(gsl) * ix); }
  if (st < 0) { st = 0; dt = Trunc(double(dt) - double(gst) * iy); }
  if (sr > srcWidth) { sr = srcWidth; dr = Trunc(double(srcWidth - gsr) * ix + double(dr)); }
  if (sb > srcHeight) { sb = srcHeight; db = Trunc(double(srcHeight - gsb) * iy + double(db)); }

  if (!(sr > 0 && sb > 0 && sl < srcWidth && st < srcHeight && sr > sl && sb > st)) return false;
  if (!(dr > 0 && db > 0 && dl < dstWidth && dt < dstHeight && dr > dl && db > dt)) return false;
  dstRect = {LONG(dl), LONG(dt), LONG(dr), LONG(db)};
  srcRect = {LONG(sl), LONG(st), LONG(sr), LONG(sb)};
  return true;
}
