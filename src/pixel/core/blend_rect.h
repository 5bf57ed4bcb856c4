// Whole-rectangle blends for the four same-format alpha-blend cells
// (R8G8B8, X8R8G8B8, R5G6B5, X1R5G5B5 onto themselves) with one opacity,
// optionally weighted by a source alpha plane.
//
// Their arithmetic divides by 256 (not 255 as the per-pixel operators do) and
// the plane forms weight a pixel by max(0, plane + opacity - 255) (not
// AlphaMul(plane, opacity)), so their results are close to, not equal to, the
// per-pixel path's. The "Mmx" and "Sse" forms compute the same result; the
// Sse forms also prefetch the rows 96 bytes ahead. Groups of eight plane
// bytes that all give weight 0 are skipped; at PixelSimdLevel() kAvx2 the
// X8R8G8B8 plane form and the R8G8B8 and X8R8G8B8 plain forms run in AVX2
// (the same bytes).
//
// Each reads of the record: dstBits, srcBits, dstPitch, srcPitch, dstX, dstY,
// srcRect (already clipped) and opacity (already clamped to 0..255), and the
// plane forms srcAlpha and srcAlphaPitch. They blend the whole rectangle and
// report nothing.
#pragma once

#include "pixel/core/blit_params.h"
#include "pixel/core/pixel_format.h"

#define PIXEL_BLEND_RECT_FORMATS(X) X(R8G8B8) X(X8R8G8B8) X(R5G6B5) X(X1R5G5B5)

#define PIXEL_BLEND_RECT_DECLARE_(F)                \
  void BlendRectMmx_##F(const BlitParams& params);      \
  void BlendRectSse_##F(const BlitParams& params);      \
  void BlendRectPlaneMmx_##F(const BlitParams& params); \
  void BlendRectPlaneSse_##F(const BlitParams& params);
PIXEL_BLEND_RECT_FORMATS(PIXEL_BLEND_RECT_DECLARE_)
#undef PIXEL_BLEND_RECT_DECLARE_

// Which routine a same-format alpha-blend cell runs.
enum class BlendRectPath { kPerPixel, kMmx, kSse, kPlaneMmx, kPlaneSse };

// The choice of a same-format cell after clipping, in this order: a
// destination plane keeps the per-pixel path; a source plane takes the plane
// routine (MMX when the features are MMX without SSE, SSE when the SSE bit is
// set, else per-pixel); without planes a colour key (low byte) keeps the
// per-pixel path, otherwise the plain routine by the same feature rule.
BlendRectPath ChooseBlendRectPath(bool hasDstAlpha, bool hasSrcAlpha, uint32_t useColorKey, DWORD cpuFeatures);

// For the four same-format cells: runs the routine that ChooseBlendRectPath
// picks with GetCpuFeatures() (read on every call) and returns true, or
// returns false when the per-pixel path must run. `params` holds the clipped
// point and rectangle and the clamped opacity; F is the cell's format.
template <class F>
bool TryBlendRectFast(const BlitParams& params);
