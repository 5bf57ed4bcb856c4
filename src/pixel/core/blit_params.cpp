#include "pixel/core/blit_params.h"

#include <algorithm>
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

// One left (or top) edge of a stretch: g* the given edges, k and i the scale
// and its inverse. The destination edge is the tighter of two bounds, computed
// once from the given edges: the clip edge (never below 0) and, when the
// source edge lies left of the source image, the place where the source's
// column 0 lands, trunc(gd - gs x i). The source edge follows the bound that
// holds: 0 where the source's edge holds, else the clip edge mapped back,
// trunc((d - gd) x k + gs), which then lies inside the source (it is held at
// 0 against rounding).
void NearEdge(int64_t gd, int64_t gs, int64_t clip, double k, double i, int64_t& d, int64_t& s) {
  int64_t byClip = gd > clip ? gd : clip;
  if (byClip < 0) byClip = 0;
  const int64_t bySource = gs < 0 ? Trunc(double(gd) - double(gs) * i) : gd;
  if (gs < 0 && bySource >= byClip) {
    d = bySource;
    s = 0;
  } else if (byClip != gd) {
    d = byClip;
    s = Trunc(double(byClip - gd) * k + double(gs));
    if (s < 0) s = 0;
  }
}

// The right (or bottom) edge likewise: the clip edge held to the destination
// size (`limit`), and the place where the source's far edge lands when the
// given source edge lies beyond `size`, trunc((size - gs) x i + gd).
void FarEdge(int64_t gd, int64_t gs, int64_t limit, int64_t size, double k, double i, int64_t& d, int64_t& s) {
  const int64_t byClip = gd < limit ? gd : limit;
  const int64_t bySource = gs > size ? Trunc(double(size - gs) * i + double(gd)) : gd;
  if (gs > size && bySource <= byClip) {
    d = bySource;
    s = size;
  } else if (byClip != gd) {
    d = byClip;
    s = Trunc(double(byClip - gd) * k + double(gs));
    if (s > size) s = size;
  }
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
  NearEdge(gdl, gsl, int64_t(clipLeft), kx, ix, dl, sl);
  NearEdge(gdt, gst, int64_t(clipTop), ky, iy, dt, st);
  FarEdge(gdr, gsr, std::min<int64_t>(clipRight, dstWidth), srcWidth, kx, ix, dr, sr);
  FarEdge(gdb, gsb, std::min<int64_t>(clipBottom, dstHeight), srcHeight, ky, iy, db, sb);

  if (!(sr > 0 && sb > 0 && sl < srcWidth && st < srcHeight && sr > sl && sb > st)) return false;
  if (!(dr > 0 && db > 0 && dl < dstWidth && dt < dstHeight && dr > dl && db > dt)) return false;
  dstRect = {LONG(dl), LONG(dt), LONG(dr), LONG(db)};
  srcRect = {LONG(sl), LONG(st), LONG(sr), LONG(sb)};
  return true;
}
