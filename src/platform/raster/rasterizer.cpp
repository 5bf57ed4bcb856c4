#include "platform/raster/rasterizer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include <emmintrin.h>
#include <immintrin.h>

#include "platform/raster/alpha_runs.h"
#include "platform/raster/fused_span.h"
#include "platform/raster/pixel_format.h"
#include "platform/raster/point_scale_span.h"
#include "platform/raster/short_span_sampler.h"
#include "platform/raster/texel_index.h"
#include "platform/raster/thread_pool.h"

namespace raster {
namespace {

// Direct3D constants used here (the raster layer does not include the API).
enum : uint32_t {
  kTopDisable = 1, kTopSelectArg1, kTopSelectArg2, kTopModulate, kTopModulate2x, kTopModulate4x, kTopAdd,
  kTopAddSigned, kTopAddSigned2x, kTopSubtract, kTopAddSmooth, kTopBlendDiffuseAlpha, kTopBlendTextureAlpha,
  kTopBlendFactorAlpha, kTopBlendTextureAlphaPm, kTopBlendCurrentAlpha
};
enum : uint32_t { kTaDiffuse = 0, kTaCurrent, kTaTexture, kTaTFactor, kTaSpecular, kTaTemp };
constexpr uint32_t kTaComplement = 0x10, kTaAlphaReplicate = 0x20;
enum : uint32_t {
  kBlendZero = 1, kBlendOne, kBlendSrcColor, kBlendInvSrcColor, kBlendSrcAlpha, kBlendInvSrcAlpha,
  kBlendDestAlpha, kBlendInvDestAlpha, kBlendDestColor, kBlendInvDestColor, kBlendSrcAlphaSat,
  kBlendBothSrcAlpha, kBlendBothInvSrcAlpha
};
constexpr uint32_t kCullNone = 1, kCullCw = 2, kCullCcw = 3;
constexpr uint32_t kShadeFlat = 1;
constexpr uint32_t kTexfLinear = 2;

constexpr int kSubBits = 8;
constexpr int64_t kSub = 1 << kSubBits;
constexpr float kMaxCoord = 1048576.0f;  // 2^20 pixels
constexpr int kVertexFloats = 4 + 8 + kMaxTexCoordSets * 4;
constexpr int kMaxAttr = 1 + 8 + kMaxTexCoordSets * 4;
constexpr int kBandRows = 16;
constexpr int kMinBandRows = 4;

// Work a thread of the pool must have before a run wakes it, in picoseconds
// of one core. A split costs more CPU time than it saves wall time for a
// frame's worth of draws: besides the wake (some microseconds on each side),
// every thread pulls the target rows the last frame left in other cores'
// caches, so two threads spend about a fifth more CPU time than one on a
// 4 ms frame and eight half as much again. Within a 60 Hz frame a few
// milliseconds on one core are not felt; so a queue is split only into
// shares of this size, and a frame of the usual scenes stays on the calling
// thread.
constexpr int64_t kWorkPerThread = 3000000000;  // 3 ms
// Estimated costs, measured on one core of the development machine: a fill
// stores; a fused span copies or blends texels one to one; the general
// pipeline interpolates, samples and combines, with a fixed cost per row of
// a triangle (thin triangles are mostly that). Pixels are half the
// triangle's bounding box. A pixel program costs what its instructions
// cost: a queue with one keeps at least the split it had by pixels (a
// thread for every kShadedPixelsPerThread pixels of its triangles' bounding
// boxes and its fills), which the blurs were measured with.
constexpr int64_t kFillPixelWork = 120;
constexpr int64_t kFusedPixelWork = 250, kFusedRowWork = 20000;
constexpr int64_t kPointPixelWork = 700;  // texels gathered, then a fused span
constexpr int64_t kSampledPixelWork = 2000, kSampledRowWork = 40000;  // the sampler, then a fused span
constexpr int64_t kGeneralPixelWork = 3500, kGeneralRowWork = 80000;
constexpr int64_t kShadedPixelsPerThread = 32768;

std::atomic<int64_t> g_workPerThread{kWorkPerThread};
std::atomic<int> g_lastFlushThreads{1};

int ThreadsFor(int64_t work, int64_t perThread) {
  return (int)std::min<int64_t>(GetWorkerCount(), std::max<int64_t>(1, work / perThread));
}
int ThreadsFor(int64_t work) { return ThreadsFor(work, g_workPerThread.load()); }

std::atomic<SpanKernels> g_kernels{SpanKernels::kBest};

inline uint16_t Mul8(uint32_t a, uint32_t b) {
  uint32_t t = a * b + 128;
  return (uint16_t)((t + (t >> 8)) >> 8);
}
// round(x / 255) for x in 0 .. 255 * 255, saturating above.
inline uint16_t Div255Sat(uint32_t x) {
  x = std::min(x, 65025u);
  return (uint16_t)((x + 128 + ((x + 128) >> 8)) >> 8);
}

// SRCCOLOR / ONE blending of a row, as the general pipeline's output gives
// it: each texel byte combined as the fused spans combine it (orMask, then
// mul), then every channel, alpha too, round((s s + 255 d) / 255) saturated
// over the target's (alpha 255 where the target has none, and written so).
void AddSourceColorRow(const FusedSpanParams& p, const uint32_t* src, uint32_t* dst, int n) {
  const uint32_t alphaOr = p.opaqueTarget ? 0xFF000000u : 0u;
  for (int i = 0; i < n; ++i) {
    const uint32_t t = src[i], d = dst[i] | alphaOr;
    uint32_t out = 0;
    for (int b = 0; b < 4; ++b) {
      const uint32_t c = Mul8(((t >> (8 * b)) & 255) | p.orMask[b], p.mul[b]);
      out |= (uint32_t)Div255Sat(c * c + ((d >> (8 * b)) & 255) * 255) << (8 * b);
    }
    dst[i] = out | alphaOr;
  }
}

inline int64_t FloorDiv(int64_t a, int64_t b) {  // b > 0
  int64_t q = a / b;
  if ((a % b) != 0 && a < 0) --q;
  return q;
}
inline int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// One attribute to interpolate: the float index in the vertex and the row of
// SpanInputs it goes to.
struct AttrSlot {
  int source;
};

struct DrawPlan {
  int attrCount = 0;
  AttrSlot attrs[kMaxAttr];
  bool needDiffuse = true;
  bool needSpecular = false;
  bool needTemp = false;
  int activeStages = 0;
  // Fused spans: the draw qualifies when its stages and blending are one of
  // the common setups (see FusedSetup); then fusedU and fusedV are the plane
  // indices of stage 0's u and v, and the channel sources are per pixel byte
  // (blue, green, red, alpha).
  bool fused = false;
  int fusedU = 0, fusedV = 0;
  enum Source : uint8_t { kModulate, kTexel, kDiffuse };
  Source fusedSource[4] = {};
  bool fusedBlend = false;
  // Stage 0 has no texture, so its texel reads white: a quad of one colour.
  bool fusedWhite = false;
  // SRCCOLOR / ONE blending (sparks and rain): every row is drawn by
  // AddSourceColorRow over the sampler's texels (or white ones), never
  // skipped.
  bool fusedColorAdd = false;
};

struct TriSetup {
  int64_t ex0[3], ey0[3], edx[3], edy[3];
  int bias[3];
  int minY, maxY, minX, maxX;
  bool perspective;
  // value(x, y) = c + a * x + b * y; index 0 of the planes is rhw when
  // perspective, attribute k at k + 1.
  double pa[kMaxAttr + 1], pb[kMaxAttr + 1], pc[kMaxAttr + 1];
  bool constant[kMaxAttr + 1];
  uint32_t filter[kMaxSamplers];
  bool bounded[kMaxSamplers];
  // Set when the triangle draws stage 0's texels one to one (texel
  // (x + texelDx, y + texelDy) at pixel (x, y), all inside the texture) with a
  // constant diffuse colour and the draw qualifies for fused spans.
  FusedRowFunc fusedRow;
  int texelDx, texelDy;
  FusedSpanParams fusedParams;
  // Set in place of fusedRow when the triangle filters stage 0's texture
  // bilinearly with v constant along its rows (fusedParams as above).
  LinearRunFunc linearRun;
  // Set in place of fusedRow when the triangle point-samples stage 0's
  // texture scaled, v constant along its rows: the row's texels are gathered
  // (raster/point_scale_span.h), then drawn by this kernel.
  FusedRowFunc pointRow;
  // Set in place of the above for the other draws that qualify (rotated or
  // sheared, bilinear or point): each span's texels come from the general
  // pipeline's own interpolation and sampler, then this kernel draws them.
  FusedRowFunc sampledRow;
  FusedRowsFunc sampledRows;  // the short rows of sampledRow, or null
  // With sampledRow, blended by the texels' alpha: along u and v (j = 0, 1)
  // the texel-space coordinate c = clipA x + clipB y + clipC, and the range
  // [clipLo, clipHi] of c outside which every texel a pixel reads has alpha
  // 0 (see SetupClearRows). A row outside it on either axis is not drawn.
  bool clipRows;
  double clipA[2], clipB[2], clipC[2], clipLo[2], clipHi[2];
  // Set in place of the above when the draw has no texture (fusedWhite):
  // this kernel draws white texels, so each pixel is the diffuse colour.
  FusedRowFunc colorRow;
};

float* SpanRow(SpanInputs& in, int source) {
  if (source < 8) return in.diffuse[source - 4];
  if (source < 12) return in.specular[source - 8];
  int t = source - 12;
  return in.tex[t / 4][t % 4];
}

bool StageUsesArg(const StageState& s, uint32_t arg) {
  auto uses = [&](uint32_t op, uint32_t a1, uint32_t a2) {
    if (op == kTopDisable) return false;
    bool one = (a1 & 15) == arg, two = (a2 & 15) == arg;
    if (op == kTopSelectArg1) return one;
    if (op == kTopSelectArg2) return two;
    return one || two;
  };
  return uses(s.colorOp, s.colorArg1, s.colorArg2) || uses(s.alphaOp, s.alphaArg1, s.alphaArg2) ||
         (arg == kTaTexture && (s.colorOp == kTopBlendTextureAlpha || s.colorOp == kTopBlendTextureAlphaPm ||
                                s.alphaOp == kTopBlendTextureAlpha || s.alphaOp == kTopBlendTextureAlphaPm));
}

// Where a stage-0 operation takes each channel from, when it is one the fused
// spans run: the texel times the diffuse colour, the texel, or the diffuse
// colour (the current colour at stage 0 is the diffuse colour).
bool FusedSource(uint32_t op, uint32_t arg1, uint32_t arg2, bool alpha, DrawPlan::Source& out) {
  auto diffuse = [](uint32_t a) { return a == kTaDiffuse || a == kTaCurrent; };
  if (alpha && op == kTopDisable) {
    out = DrawPlan::kDiffuse;
    return true;
  }
  if (op == kTopModulate && ((arg1 == kTaTexture && diffuse(arg2)) || (arg2 == kTaTexture && diffuse(arg1)))) {
    out = DrawPlan::kModulate;
    return true;
  }
  uint32_t arg = op == kTopSelectArg1 ? arg1 : (op == kTopSelectArg2 ? arg2 : 0xFFFFFFFFu);
  if (arg == kTaTexture) {
    out = DrawPlan::kTexel;
    return true;
  }
  if (arg != 0xFFFFFFFFu && diffuse(arg)) {
    out = DrawPlan::kDiffuse;
    return true;
  }
  return false;
}

void FusedSetup(const DrawState& st, DrawPlan& p) {
  const StageState& s0 = st.stages[0];
  const uint32_t target = st.target.format, texture = s0.texture.format;
  if (p.activeStages != 1 || p.needSpecular || p.needTemp || st.alphaTest || (s0.hasTexture && !s0.texture.bits))
    return;
  if (target != 21 && target != 22) return;
  p.fusedWhite = !s0.hasTexture;
  if (!p.fusedWhite && ((texture != 21 && texture != 22) || s0.texture.width <= 0 || s0.texture.height <= 0 ||
                        s0.texture.width > 16384 || s0.texture.height > 16384))
    return;
  if (st.alphaBlend) {
    // Only the normal pair skips spans that are transparent throughout, as
    // the fused spans do (the other spellings of it blend every pixel);
    // SRCCOLOR / ONE adds every pixel (AddSourceColorRow).
    const bool normal = st.srcBlend == kBlendSrcAlpha && st.destBlend == kBlendInvSrcAlpha;
    const bool replace = st.srcBlend == kBlendOne && st.destBlend == kBlendZero;
    p.fusedColorAdd = st.srcBlend == kBlendSrcColor && st.destBlend == kBlendOne;
    if (!normal && !replace && !p.fusedColorAdd) return;
    p.fusedBlend = normal;
  }
  DrawPlan::Source color, alpha;
  if (!FusedSource(s0.colorOp, s0.colorArg1, s0.colorArg2, false, color) ||
      !FusedSource(s0.alphaOp, s0.alphaArg1, s0.alphaArg2, true, alpha))
    return;
  const int set = s0.texCoordIndex & 7;
  for (int k = 0; k < p.attrCount; ++k) {
    if (p.attrs[k].source == 12 + set * 4) p.fusedU = k + 1;
    if (p.attrs[k].source == 12 + set * 4 + 1) p.fusedV = k + 1;
  }
  if (!p.fusedWhite && (p.fusedU == 0 || p.fusedV == 0)) return;
  p.fusedSource[0] = p.fusedSource[1] = p.fusedSource[2] = color;
  p.fusedSource[3] = alpha;
  p.fused = true;
}

// The fused spans' channel parameters of a triangle whose diffuse colour is
// constant.
void FusedParams(const DrawState& st, const DrawPlan& plan, const TriSetup& t, FusedSpanParams& fp) {
  uint16_t diffuse[4];  // blue, green, red, alpha
  for (int ch = 0; ch < 4; ++ch) {
    float f = std::min(std::max((float)t.pc[1 + ch], 0.0f), 1.0f);
    diffuse[ch == kA ? 3 : 2 - ch] = (uint16_t)(f * 255.0f + 0.5f);
  }
  fp.identity = true;
  for (int b = 0; b < 4; ++b) {
    const DrawPlan::Source src = plan.fusedSource[b];
    fp.orMask[b] = src == DrawPlan::kDiffuse ? 255 : 0;
    fp.mul[b] = src == DrawPlan::kTexel ? 255 : diffuse[b];
    // An X8R8G8B8 texel reads alpha 255.
    if (b == 3 && st.stages[0].texture.format == 22) fp.orMask[b] = 255;
    if (fp.orMask[b] != 0 || fp.mul[b] != 255) fp.identity = false;
  }
  fp.blend = plan.fusedBlend;
  fp.opaqueTarget = st.target.format == 22;
}

// True when the point-sampled triangle draws stage 0's texels one to one,
// texel (x + dx, y + dy) at pixel (x, y), all inside the texture (see below).
bool OneToOne(const DrawState& st, const DrawPlan& plan, const TriSetup& t, int& dx, int& dy) {
  const int u = plan.fusedU, v = plan.fusedV;
  const double w = st.stages[0].texture.width, h = st.stages[0].texture.height;
  const double eps = 1e-7;
  if (std::fabs(t.pa[u] * w - 1.0) > eps || std::fabs(t.pb[u] * w) > eps || std::fabs(t.pa[v] * h) > eps ||
      std::fabs(t.pb[v] * h - 1.0) > eps)
    return false;
  const double ox = (t.pc[u] + t.pa[u] * t.minX + t.pb[u] * t.minY) * w - t.minX;
  const double oy = (t.pc[v] + t.pa[v] * t.minX + t.pb[v] * t.minY) * h - t.minY;
  if (!(std::fabs(ox) < 65536.0 && std::fabs(oy) < 65536.0)) return false;
  const double fx = ox - std::floor(ox), fy = oy - std::floor(oy);
  if (fx < 0.25 || fx > 0.75 || fy < 0.25 || fy > 0.75) return false;
  dx = (int)std::floor(ox);
  dy = (int)std::floor(oy);
  return t.minX + dx >= 0 && t.maxX + dx < (int)w && t.minY + dy >= 0 && t.maxY + dy < (int)h;
}

// True when the bilinear triangle lies on the texel grid exactly: texel
// (x + dx, y + dy) at pixel (x, y), every pixel centre on a texel centre, so
// every weight is 0 and the filter gives the texel itself. Exact in the
// runs' float arithmetic too: with power-of-two sizes, one texel per pixel
// along x and y, centres at whole texels plus one half and texel indices
// below 4096, every product and sum the runs form is a float without
// rounding (they would find every run on the grid and copy it). All texels
// inside the texture, so the addressing never acts.
bool OnTexelGrid(const DrawState& st, const DrawPlan& plan, const TriSetup& t, int& dx, int& dy) {
  const int u = plan.fusedU, v = plan.fusedV;
  const int w = st.stages[0].texture.width, h = st.stages[0].texture.height;
  if (w <= 0 || h <= 0 || (w & (w - 1)) != 0 || (h & (h - 1)) != 0 || w > 4096 || h > 4096) return false;
  if (t.pa[u] * w != 1.0 || t.pb[u] != 0.0 || t.pa[v] != 0.0 || t.pb[v] * h != 1.0) return false;
  const double ox = t.pc[u] * w - 0.5, oy = t.pc[v] * h - 0.5;
  if (!(std::fabs(ox) < 16384.0 && std::fabs(oy) < 16384.0) || ox != std::floor(ox) || oy != std::floor(oy))
    return false;
  dx = (int)ox;
  dy = (int)oy;
  return t.minX + dx >= 0 && t.maxX + dx < w && t.minY + dy >= 0 && t.maxY + dy < h;
}

// For a sampled triangle blended by its texels' alpha, the band of texel
// coordinates whose pixels may read a texel of alpha other than 0: within
// 1.5 texels of the texture's visible box along each axis (a bilinear
// pixel at c weighs texels floor(c) and, unless c is whole, floor(c) + 1, a
// point-sampled one takes floor(c + 0.5), so a pixel reaches the box's
// texels from less than one texel away; the half texel more covers the
// rounding of c to 1/256 and the float rounding of the coordinates).
// Clamped coordinates below the texture read its first texel, so a box from
// the first texel has no lower bound (the same above); a wrapped axis has
// none. A row of pixels outside the band is skipped whole, as the row
// kernels skip a row whose source alpha is 0 everywhere: the same bytes.
void SetupClearRows(const DrawState& st, const DrawPlan& plan, TriSetup& t) {
  t.clipRows = false;
  const TextureView& tex = st.stages[0].texture;
  if (!t.fusedParams.blend || t.fusedParams.orMask[3] != 0 || !tex.runs || tex.runs->Empty()) return;
  int box[2][2];
  const bool visible = tex.runs->VisibleBox(box[0][0], box[1][0], box[0][1], box[1][1]);
  const int ks[2] = {plan.fusedU, plan.fusedV}, sizes[2] = {tex.width, tex.height};
  const uint32_t address[2] = {st.stages[0].addressU, st.stages[0].addressV};
  for (int j = 0; j < 2; ++j) {
    const double size = sizes[j];
    t.clipA[j] = t.pa[ks[j]] * size;
    t.clipB[j] = t.pb[ks[j]] * size;
    t.clipC[j] = t.pc[ks[j]] * size - 0.5;
    t.clipLo[j] = -INFINITY;
    t.clipHi[j] = INFINITY;
    if (!visible) {
      t.clipLo[j] = INFINITY;  // nothing to draw
    } else if (address[j] != kAddressWrap) {
      if (box[j][0] > 0) t.clipLo[j] = box[j][0] - 1.5;
      if (box[j][1] < sizes[j] - 1) t.clipHi[j] = box[j][1] + 1.5;
    }
    if (t.clipLo[j] != -INFINITY || t.clipHi[j] != INFINITY) t.clipRows = true;
  }
}

// Decides whether the triangle runs fused spans: stage 0's texture is drawn
// one texel per pixel, every texel read lies inside the texture and the
// diffuse colour is constant. Texel indices are the general sampler's
// floor(u * width) evaluated in float; the fused spans take them as
// x + texelDx, which is exact when the texel offset's fraction keeps well
// away from the integers (the float rounding stays below 0.01 texel).
void SetupFused(const DrawState& st, const DrawPlan& plan, TriSetup& t) {
  t.fusedRow = nullptr;
  t.linearRun = nullptr;
  t.pointRow = nullptr;
  t.sampledRow = nullptr;
  t.sampledRows = nullptr;
  t.clipRows = false;
  t.colorRow = nullptr;
  const SpanKernels kernels = g_kernels.load(std::memory_order_relaxed);
  if (!plan.fused || kernels == SpanKernels::kGeneral || t.perspective) return;
  for (int ch = 0; ch < 4; ++ch)
    if (!t.constant[1 + ch]) return;
  if (plan.fusedWhite) {
    FusedParams(st, plan, t, t.fusedParams);
    t.colorRow = plan.fusedColorAdd ? &AddSourceColorRow : ChooseFusedRow(t.fusedParams, kernels == SpanKernels::kBest);
    return;
  }
  if (plan.fusedColorAdd) {
    // Whatever the mapping, the sampler's texels, then the sum.
    FusedParams(st, plan, t, t.fusedParams);
    t.sampledRow = &AddSourceColorRow;
    t.sampledRows = ChooseColorAddRows(t.fusedParams, kernels == SpanKernels::kBest);
    return;
  }
  const bool upright = t.pa[plan.fusedV] == 0.0;
  if (t.filter[0] == kTexfLinear) {
    // Bilinear triangles with v constant along each row (pa of v zero: every
    // pixel of a run reads the same two rows of texels) and AVX2.
    FusedParams(st, plan, t, t.fusedParams);
    int dx, dy;
    if (OnTexelGrid(st, plan, t, dx, dy)) {
      // A picture drawn at its own size: the one-to-one rows.
      t.texelDx = dx;
      t.texelDy = dy;
      t.fusedRow = ChooseFusedRow(t.fusedParams, kernels == SpanKernels::kBest);
      return;
    }
    if (kernels == SpanKernels::kBest && upright && st.stages[0].texture.width >= 2)
      t.linearRun = ChooseLinearRun(t.fusedParams);
    if (!t.linearRun) {
      t.sampledRow = ChooseFusedRow(t.fusedParams, kernels == SpanKernels::kBest);
      t.sampledRows = ChooseFusedRows(t.fusedParams, kernels == SpanKernels::kBest);
      SetupClearRows(st, plan, t);
    }
    return;
  }
  int dx, dy;
  if (!OneToOne(st, plan, t, dx, dy)) {
    // Scaled, and upright: every pixel of a row reads one row of texels.
    FusedParams(st, plan, t, t.fusedParams);
    if (upright) {
      t.pointRow = ChooseFusedRow(t.fusedParams, kernels == SpanKernels::kBest);
    } else {
      t.sampledRow = ChooseFusedRow(t.fusedParams, kernels == SpanKernels::kBest);
      t.sampledRows = ChooseFusedRows(t.fusedParams, kernels == SpanKernels::kBest);
      SetupClearRows(st, plan, t);
    }
    return;
  }
  FusedParams(st, plan, t, t.fusedParams);
  t.texelDx = dx;
  t.texelDy = dy;
  t.fusedRow = ChooseFusedRow(t.fusedParams, kernels == SpanKernels::kBest);
}

DrawPlan MakePlan(const DrawState& st) {
  DrawPlan p;
  for (int c = 0; c < 4; ++c) p.attrs[p.attrCount++].source = 4 + c;
  if (st.pixelShader) {
    p.needDiffuse = (st.pixelInputs & (1u << 16)) != 0;
    p.needSpecular = (st.pixelInputs & (1u << 17)) != 0;
    if (p.needSpecular)
      for (int c = 0; c < 4; ++c) p.attrs[p.attrCount++].source = 8 + c;
    for (int t = 0; t < kMaxTexCoordSets; ++t)
      for (int c = 0; c < 4; ++c)
        if (st.pixelInputs & (1u << (c < 2 ? t : 8 + t))) p.attrs[p.attrCount++].source = 12 + t * 4 + c;
    return p;
  }
  bool texSet[kMaxTexCoordSets] = {};
  int n = std::min(st.stageCount, kMaxSamplers);
  for (int s = 0; s < n; ++s) {
    const StageState& ss = st.stages[s];
    if (ss.colorOp == kTopDisable) break;
    p.activeStages = s + 1;
    if (StageUsesArg(ss, kTaSpecular)) p.needSpecular = true;
    if (StageUsesArg(ss, kTaTemp)) p.needTemp = true;
    if (ss.hasTexture && StageUsesArg(ss, kTaTexture)) texSet[ss.texCoordIndex & 7] = true;
  }
  if (p.needSpecular)
    for (int c = 0; c < 4; ++c) p.attrs[p.attrCount++].source = 8 + c;
  for (int t = 0; t < kMaxTexCoordSets; ++t)
    if (texSet[t])
      for (int c = 0; c < 2; ++c) p.attrs[p.attrCount++].source = 12 + t * 4 + c;
  FusedSetup(st, p);
  return p;
}

// Every float of the vertex finite (its exponent bits not all set), tested
// without a branch a float so that the loop is vectorised.
bool Finite(const Vertex& v) {
  static_assert(sizeof(Vertex) == kVertexFloats * sizeof(float), "a vertex is its floats");
  uint32_t bits[kVertexFloats];
  std::memcpy(bits, &v, sizeof bits);
  uint32_t special = 0;
  for (int i = 0; i < kVertexFloats; ++i) special |= (uint32_t)((bits[i] & 0x7F800000u) == 0x7F800000u);
  return special == 0 && std::fabs(v.x) <= kMaxCoord && std::fabs(v.y) <= kMaxCoord;
}

bool Setup(const DrawState& st, const DrawPlan& plan, const Vertex* in[3], TriSetup& t) {
  for (int i = 0; i < 3; ++i)
    if (!Finite(*in[i])) return false;
  const Vertex* v[3] = {in[0], in[1], in[2]};
  int64_t X[3], Y[3];
  for (int i = 0; i < 3; ++i) {
    X[i] = (int64_t)std::llround((double)v[i]->x * kSub);
    Y[i] = (int64_t)std::llround((double)v[i]->y * kSub);
  }
  int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (area == 0) return false;
  // area > 0: clockwise on the screen (y down).
  if (st.cullMode == kCullCcw && area < 0) return false;
  if (st.cullMode == kCullCw && area > 0) return false;
  if (area < 0) {
    std::swap(v[1], v[2]);
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
    area = -area;
  }
  for (int e = 0; e < 3; ++e) {
    int a = e, b = (e + 1) % 3;
    t.ex0[e] = X[a];
    t.ey0[e] = Y[a];
    t.edx[e] = X[b] - X[a];
    t.edy[e] = Y[b] - Y[a];
    bool topLeft = t.edy[e] < 0 || (t.edy[e] == 0 && t.edx[e] > 0);
    t.bias[e] = topLeft ? 0 : -1;
  }
  int64_t minXf = std::min({X[0], X[1], X[2]}), maxXf = std::max({X[0], X[1], X[2]});
  int64_t minYf = std::min({Y[0], Y[1], Y[2]}), maxYf = std::max({Y[0], Y[1], Y[2]});
  t.minY = (int)std::max<int64_t>(CeilDiv(minYf, kSub), st.clipTop);
  t.maxY = (int)std::min<int64_t>(FloorDiv(maxYf, kSub), st.clipBottom - 1);
  t.minX = (int)std::max<int64_t>(CeilDiv(minXf, kSub), st.clipLeft);
  t.maxX = (int)std::min<int64_t>(FloorDiv(maxXf, kSub), st.clipRight - 1);
  if (t.minY > t.maxY || t.minX > t.maxX) return false;

  // Attribute planes from the snapped positions.
  double x0 = (double)X[0] / kSub, y0 = (double)Y[0] / kSub;
  double x1 = (double)X[1] / kSub - x0, y1 = (double)Y[1] / kSub - y0;
  double x2 = (double)X[2] / kSub - x0, y2 = (double)Y[2] / kSub - y0;
  double inv = 1.0 / (x1 * y2 - y1 * x2);
  t.perspective = !(v[0]->rhw == v[1]->rhw && v[1]->rhw == v[2]->rhw);
  auto plane = [&](int k, double f0, double f1, double f2) {
    double d1 = f1 - f0, d2 = f2 - f0;
    double a = (d1 * y2 - d2 * y1) * inv;
    double b = (d2 * x1 - d1 * x2) * inv;
    t.pa[k] = a;
    t.pb[k] = b;
    t.pc[k] = f0 - a * x0 - b * y0;
  };
  if (t.perspective) {
    plane(0, v[0]->rhw, v[1]->rhw, v[2]->rhw);
    t.constant[0] = false;
  }
  bool flat = st.shadeMode == kShadeFlat;
  for (int k = 0; k < plan.attrCount; ++k) {
    int s = plan.attrs[k].source;
    const float* f0 = &v[0]->x;
    const float* f1 = &v[1]->x;
    const float* f2 = &v[2]->x;
    if (s < 12 && flat) {  // flat shading: the first vertex's colour
      f0 = f1 = f2 = &in[0]->x;
    }
    bool constant = f0[s] == f1[s] && f1[s] == f2[s];
    t.constant[k + 1] = constant;
    if (constant) {
      t.pa[k + 1] = t.pb[k + 1] = 0;
      t.pc[k + 1] = f0[s];
    } else if (t.perspective) {
      plane(k + 1, (double)f0[s] * v[0]->rhw, (double)f1[s] * v[1]->rhw, (double)f2[s] * v[2]->rhw);
    } else {
      plane(k + 1, f0[s], f1[s], f2[s]);
    }
  }
  // Minification or magnification: texels covered per pixel of the triangle.
  double screenArea = (double)area / (kSub * kSub);
  for (int s = 0; s < kMaxSamplers; ++s) {
    const StageState& ss = st.stages[s];
    t.filter[s] = ss.magFilter;
    t.bounded[s] = false;
    if (!ss.hasTexture) continue;
    int set = ss.texCoordIndex & 7;
    const float* a = v[0]->tex[set];
    const float* b = v[1]->tex[set];
    const float* c = v[2]->tex[set];
    // Interpolated coordinates stay within the vertices' range.
    double lim = 30000.0;
    double mu = std::max({std::fabs(a[0]), std::fabs(b[0]), std::fabs(c[0])}) * ss.texture.width;
    double mv = std::max({std::fabs(a[1]), std::fabs(b[1]), std::fabs(c[1])}) * ss.texture.height;
    t.bounded[s] = mu < lim && mv < lim;
    double tu1 = b[0] - a[0], tv1 = b[1] - a[1], tu2 = c[0] - a[0], tv2 = c[1] - a[1];
    double texArea = std::fabs(tu1 * tv2 - tv1 * tu2) * ss.texture.width * ss.texture.height;
    if (texArea > screenArea * 1.0001) t.filter[s] = ss.minFilter;
  }
  SetupFused(st, plan, t);
  return true;
}

// Blend factor of one channel.
inline uint32_t Factor(uint32_t f, uint32_t s, uint32_t sa, uint32_t d, uint32_t da, bool alpha) {
  switch (f) {
    case kBlendZero: return 0;
    case kBlendOne: return 255;
    case kBlendSrcColor: return s;
    case kBlendInvSrcColor: return 255 - s;
    case kBlendSrcAlpha: return sa;
    case kBlendInvSrcAlpha: return 255 - sa;
    case kBlendDestAlpha: return da;
    case kBlendInvDestAlpha: return 255 - da;
    case kBlendDestColor: return d;
    case kBlendInvDestColor: return 255 - d;
    case kBlendSrcAlphaSat: return alpha ? 255 : std::min(sa, 255 - da);
    default: return 255;
  }
}

// The ONE / ONE sum of a span, eight pixels at a time: px[i] | alphaOr plus
// the colour, per byte, saturated (each channel first taken down to 255,
// which leaves min(255, d + s) as it is). Returns the pixels done.
int AddSaturated8(const SpanColor& s, uint32_t alphaOr, uint32_t* px, int n) {
  const __m128i alpha = _mm_set1_epi32((int)alphaOr), top = _mm_set1_epi16(255);
  auto channel = [&](int ch, int i) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.c[ch] + i));
    return _mm_sub_epi16(x, _mm_subs_epu16(x, top));
  };
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m128i bg = _mm_packus_epi16(channel(kB, i), channel(kG, i));
    const __m128i ra = _mm_packus_epi16(channel(kR, i), channel(kA, i));
    const __m128i bgPairs = _mm_unpacklo_epi8(bg, _mm_srli_si128(bg, 8));
    const __m128i raPairs = _mm_unpacklo_epi8(ra, _mm_srli_si128(ra, 8));
    __m128i* d = reinterpret_cast<__m128i*>(px + i);
    _mm_storeu_si128(d, _mm_adds_epu8(_mm_or_si128(_mm_loadu_si128(d), alpha), _mm_unpacklo_epi16(bgPairs, raPairs)));
    _mm_storeu_si128(d + 1,
                     _mm_adds_epu8(_mm_or_si128(_mm_loadu_si128(d + 1), alpha), _mm_unpackhi_epi16(bgPairs, raPairs)));
  }
  return i;
}

// The same over the whole span.
void AddSaturated(const SpanColor& s, uint32_t alphaOr, uint32_t* px, int n) {
  for (int i = AddSaturated8(s, alphaOr, px, n); i < n; ++i) {
    const uint32_t v = px[i] | alphaOr;
    const uint32_t b = std::min<uint32_t>(255u, (v & 255) + s.c[kB][i]);
    const uint32_t g = std::min<uint32_t>(255u, ((v >> 8) & 255) + s.c[kG][i]);
    const uint32_t r = std::min<uint32_t>(255u, ((v >> 16) & 255) + s.c[kR][i]);
    const uint32_t a = std::min<uint32_t>(255u, (v >> 24) + s.c[kA][i]);
    px[i] = a << 24 | r << 16 | g << 8 | b;
  }
}

class SpanRenderer {
 public:
  SpanRenderer(const DrawState& st, const DrawPlan& plan)
      : m_st(st), m_plan(plan), m_targetHasAlpha(HasAlpha(st.target.format)) {
    m_tf[kR] = (st.textureFactor >> 16) & 255;
    m_tf[kG] = (st.textureFactor >> 8) & 255;
    m_tf[kB] = st.textureFactor & 255;
    m_tf[kA] = st.textureFactor >> 24;
    for (int s = 0; s < kMaxSamplers; ++s) {
      const StageState& ss = st.stages[s];
      m_samplers[s].view = ss.texture;
      m_samplers[s].addressU = ss.addressU;
      m_samplers[s].addressV = ss.addressV;
      m_samplers[s].filter = ss.magFilter;
    }
  }

  // Draws the short rows still waiting (DrawSampled). RasterRows calls it
  // when a triangle's rows are done, before another's may cover them.
  void FinishRows() {
    if (!m_shortRowCount) return;
    const TriSetup& t = *m_shortTri;
    m_samplers[0].filter = t.filter[0];
    m_samplers[0].bounded = t.bounded[0];
    alignas(32) uint32_t texels[kShortBatch];
    SampleShort32(m_samplers[0], m_shortU, m_shortV, m_shortPixels, texels);
    if (t.sampledRows) {
      t.sampledRows(t.fusedParams, texels, m_shortRows, m_shortRowCount);
      m_shortRowCount = m_shortPixels = 0;
      return;
    }
    const uint32_t* src = texels;
    for (int r = 0; r < m_shortRowCount; ++r) {
      t.sampledRow(t.fusedParams, src, m_shortRows[r].dst, m_shortRows[r].n);
      src += m_shortRows[r].n;
    }
    m_shortRowCount = m_shortPixels = 0;
  }

  void Draw(const TriSetup& t, int y, int xl, int xr) {
    if (t.linearRun) {
      // The runs of the general pipeline's spans, each from its own first
      // coordinates as Interpolate finds them.
      const StageState& s0 = m_st.stages[0];
      const int u = m_plan.fusedU, v = m_plan.fusedV;
      LinearRun run{s0.texture.bits, s0.texture.pitch, s0.texture.width, s0.texture.height, s0.addressU,
                    s0.addressV, t.bounded[0], 0.0f, t.constant[u] ? 0.0f : (float)t.pa[u], 0.0f};
      uint32_t* row = reinterpret_cast<uint32_t*>(m_st.target.bits + (size_t)y * m_st.target.pitch);
      for (int x = xl; x <= xr; x += kSpanWidth) {
        run.u = (float)(t.pc[u] + t.pa[u] * x + t.pb[u] * y);
        run.v = (float)(t.pc[v] + t.pa[v] * x + t.pb[v] * y);
        t.linearRun(t.fusedParams, run, row + x, std::min(kSpanWidth, xr - x + 1));
      }
      return;
    }
    if (t.pointRow) {
      const StageState& s0 = m_st.stages[0];
      const int u = m_plan.fusedU, v = m_plan.fusedV;
      const PointScaleRow r{s0.texture.bits, s0.texture.pitch, s0.texture.width, s0.texture.height, s0.addressU,
                            s0.addressV, t.bounded[0], t.pc[u], t.pa[u], t.pb[u], t.pc[v], t.pa[v], t.pb[v],
                            t.constant[u], t.constant[v]};
      uint32_t* row = reinterpret_cast<uint32_t*>(m_st.target.bits + (size_t)y * m_st.target.pitch);
      constexpr int kChunk = 4 * kSpanWidth;  // whole spans, so the kernel's runs are the pipeline's
      alignas(32) uint32_t texels[kChunk];
      for (int x = xl; x <= xr; x += kChunk) {
        const int n = std::min(kChunk, xr - x + 1);
        PointScaleTexels(r, y, x, n, texels);
        t.pointRow(t.fusedParams, texels, row + x, n);
      }
      return;
    }
    if (t.sampledRow) {
      DrawSampled(t, y, xl, xr);
      return;
    }
    if (t.colorRow) {
      // Never destroyed: a device left at exit still flushes its queue.
      static constexpr std::array<uint32_t, kSpanWidth> kWhite = [] {
        std::array<uint32_t, kSpanWidth> white{};
        white.fill(0xFFFFFFFFu);
        return white;
      }();
      uint32_t* row = reinterpret_cast<uint32_t*>(m_st.target.bits + (size_t)y * m_st.target.pitch);
      for (int x = xl; x <= xr; x += kSpanWidth)
        t.colorRow(t.fusedParams, kWhite.data(), row + x, std::min(kSpanWidth, xr - x + 1));
      return;
    }
    if (t.fusedRow) {
      const TextureView& tex = m_st.stages[0].texture;
      const uint8_t* src = tex.bits + (size_t)(y + t.texelDy) * tex.pitch + (size_t)(xl + t.texelDx) * 4;
      uint8_t* dst = m_st.target.bits + (size_t)y * m_st.target.pitch + (size_t)xl * 4;
      // The texels of the row below are asked for while this row is drawn: a
      // row starts in another page, where the processor's own prefetch
      // starts cold. (A prefetch never faults, past the texture's end too.)
      const uintptr_t next = reinterpret_cast<uintptr_t>(src) + (uintptr_t)tex.pitch;
      for (uintptr_t b = 0; b < (uintptr_t)(xr - xl + 1) * 4; b += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(next + b));
      t.fusedRow(t.fusedParams, reinterpret_cast<const uint32_t*>(src), reinterpret_cast<uint32_t*>(dst),
                 xr - xl + 1);
      return;
    }
    for (int x = xl; x <= xr; x += kSpanWidth) {
      int n = std::min(kSpanWidth, xr - x + 1);
      Shade(t, x, y, n);
    }
  }

 private:
  // A row of a triangle with sampledRow: per span, stage 0's u and v as
  // Interpolate finds them, its texels as Texel samples them, then the fused
  // kernel's combination and blending (the sampler's channels are 0 .. 255,
  // so packing them as a texel loses nothing).
  void DrawSampled(const TriSetup& t, int y, int xl, int xr) {
    if (t.clipRows) {
      // c is affine along the row: its ends bound it.
      for (int j = 0; j < 2; ++j) {
        const double base = t.clipB[j] * y + t.clipC[j];
        const double a = t.clipA[j] * xl + base, b = t.clipA[j] * xr + base;
        if (std::max(a, b) < t.clipLo[j] || std::min(a, b) > t.clipHi[j]) return;
      }
    }
    const int set = m_st.stages[0].texCoordIndex & 7;
    uint32_t* row = reinterpret_cast<uint32_t*>(m_st.target.bits + (size_t)y * m_st.target.pitch);
    if (xr - xl < kShortSpan) {
      // A short row waits for the triangle's next rows (FinishRows), so that
      // their pixels are sampled in one call.
      const int n = xr - xl + 1;
      if (m_shortTri != &t || m_shortPixels + n > kShortBatch) FinishRows();
      m_shortTri = &t;
      // All kShortSpan coordinates: a loop of one length is cheaper than one
      // of the row's (the ones past n are written over or never read).
      ShortCoordinates(t, xl, y, m_shortU + m_shortPixels, m_shortV + m_shortPixels);
      m_shortRows[m_shortRowCount++] = {row + xl, n};
      m_shortPixels += n;
      return;
    }
    m_samplers[0].filter = t.filter[0];
    m_samplers[0].bounded = t.bounded[0];
    SpanColor& c = m_texel[0];
    alignas(32) uint32_t texels[kSpanWidth];
    for (int x = xl; x <= xr; x += kSpanWidth) {
      const int n = std::min(kSpanWidth, xr - x + 1);
      SampledCoordinates(t, x, y, n, m_in.tex[set][0], m_in.tex[set][1]);
      SampleSpan(m_samplers[0], m_in.tex[set][0], m_in.tex[set][1], n, c);
      for (int i = 0; i < n; ++i)
        texels[i] = (uint32_t)c.c[kA][i] << 24 | (uint32_t)c.c[kR][i] << 16 | (uint32_t)c.c[kG][i] << 8 | c.c[kB][i];
      t.sampledRow(t.fusedParams, texels, row + x, n);
    }
  }

  // Stage 0's u and v at the n pixels from (x, y) on, as Interpolate finds them.
  void SampledCoordinates(const TriSetup& t, int x, int y, int n, float* u, float* v) const {
    const int ks[2] = {m_plan.fusedU, m_plan.fusedV};
    float* outs[2] = {u, v};
    for (int j = 0; j < 2; ++j) {
      const int k = ks[j];
      float* out = outs[j];
      const float b = (float)(t.pc[k] + t.pa[k] * x + t.pb[k] * y), s = (float)t.pa[k];
      if (t.constant[k]) {
        for (int i = 0; i < n; ++i) out[i] = b;
      } else {
        for (int i = 0; i < n; ++i) out[i] = b + s * (float)i;
      }
    }
  }

  // The same for kShortSpan pixels, four a step (the same products and sums).
  void ShortCoordinates(const TriSetup& t, int x, int y, float* u, float* v) const {
    static_assert(kShortSpan % 4 == 0);
    const int ks[2] = {m_plan.fusedU, m_plan.fusedV};
    float* outs[2] = {u, v};
    for (int j = 0; j < 2; ++j) {
      const int k = ks[j];
      float* out = outs[j];
      const __m128 b = _mm_set1_ps((float)(t.pc[k] + t.pa[k] * x + t.pb[k] * y));
      if (t.constant[k]) {
        for (int i = 0; i < kShortSpan; i += 4) _mm_storeu_ps(out + i, b);
      } else {
        const __m128 s = _mm_set1_ps((float)t.pa[k]);
        for (int i = 0; i < kShortSpan; i += 4)
          _mm_storeu_ps(out + i, _mm_add_ps(b, _mm_mul_ps(s, _mm_setr_ps(i, i + 1, i + 2, i + 3))));
      }
    }
  }

  void Interpolate(const TriSetup& t, int x, int y, int n) {
    m_in.x = x;
    m_in.y = y;
    m_in.count = n;
    float w[kSpanWidth];
    if (t.perspective) {
      float b = (float)(t.pc[0] + t.pa[0] * x + t.pb[0] * y), s = (float)t.pa[0];
      for (int i = 0; i < n; ++i) w[i] = 1.0f / (b + s * (float)i);
    }
    const bool planes = m_st.pixelShader && (m_st.pixelInputs & DrawState::kInputTexPlanes) && !t.perspective;
    m_in.texPlanes = planes;
    for (int k = 0; k < m_plan.attrCount; ++k) {
      const int source = m_plan.attrs[k].source;
      // Constant colours of the texture stages go straight to 8 bits (Shade);
      // a pixel program that does not read the diffuse colour goes without.
      if (t.constant[k + 1] && source < 12 && !m_st.pixelShader) continue;
      if (source < 8 && !m_plan.needDiffuse) continue;
      float b = (float)(t.pc[k + 1] + t.pa[k + 1] * x + t.pb[k + 1] * y), s = (float)t.pa[k + 1];
      if (planes && source >= 12 && (source - 12) % 4 < 2) {
        m_in.texBase[(source - 12) / 4][(source - 12) % 4] = b;
        // base + -0 * i is the base itself for every base (a constant row).
        m_in.texStep[(source - 12) / 4][(source - 12) % 4] = t.constant[k + 1] ? -0.0f : s;
        continue;
      }
      float* row = SpanRow(m_in, source);
      if (t.constant[k + 1]) {
        for (int i = 0; i < n; ++i) row[i] = b;
      } else if (t.perspective) {
        for (int i = 0; i < n; ++i) row[i] = (b + s * (float)i) * w[i];
      } else {
        for (int i = 0; i < n; ++i) row[i] = b + s * (float)i;
      }
    }
  }

  // The 8-bit colour of the span from its interpolated rows, or directly from
  // the plane of a channel that is constant over the triangle. first: the
  // attribute index of the colour's red (0 diffuse, 4 specular).
  void ColorFromPlanes(const TriSetup& t, int first, int n, const float (*rows)[kSpanWidth], SpanColor& out) {
    for (int ch = 0; ch < 4; ++ch) {
      int k = 1 + first + ch;
      if (first == 0) m_diffuseWhite[ch] = false;
      if (t.constant[k] && !m_st.pixelShader) {
        float f = std::min(std::max((float)t.pc[k], 0.0f), 1.0f);
        uint16_t c = (uint16_t)(f * 255.0f + 0.5f);
        for (int i = 0; i < n; ++i) out.c[ch][i] = c;
        if (first == 0) m_diffuseWhite[ch] = c == 255;
      } else {
        for (int i = 0; i < n; ++i) {
          float f = std::min(std::max(rows[ch][i], 0.0f), 1.0f);
          out.c[ch][i] = (uint16_t)(f * 255.0f + 0.5f);
        }
      }
    }
  }

  // The argument's colour for the span (modifiers applied into scratch).
  const SpanColor* Arg(uint32_t arg, int stage, int n, SpanColor& scratch) {
    const SpanColor* src;
    switch (arg & 15) {
      case kTaDiffuse: src = &m_diffuse; break;
      case kTaCurrent: src = stage == 0 ? &m_diffuse : &m_current; break;
      case kTaTexture: src = Texel(stage, n); break;
      case kTaTFactor:
        for (int ch = 0; ch < 4; ++ch)
          for (int i = 0; i < n; ++i) scratch.c[ch][i] = (uint16_t)m_tf[ch];
        src = &scratch;
        break;
      case kTaSpecular: src = &m_specular; break;
      case kTaTemp: src = &m_temp; break;
      default: src = stage == 0 ? &m_diffuse : &m_current; break;
    }
    if (arg & (kTaComplement | kTaAlphaReplicate)) {
      for (int ch = 0; ch < 4; ++ch) {
        const uint16_t* s = (arg & kTaAlphaReplicate) ? src->c[kA] : src->c[ch];
        for (int i = 0; i < n; ++i) scratch.c[ch][i] = (arg & kTaComplement) ? (uint16_t)(255 - s[i]) : s[i];
      }
      src = &scratch;
    }
    return src;
  }

  const SpanColor* Texel(int stage, int n) {
    if (m_texelReady[stage]) return &m_texel[stage];
    m_texelReady[stage] = true;
    const StageState& ss = m_st.stages[stage];
    SpanColor& out = m_texel[stage];
    if (!ss.hasTexture) {
      for (int ch = 0; ch < 4; ++ch)
        for (int i = 0; i < n; ++i) out.c[ch][i] = 255;
      return &out;
    }
    int set = ss.texCoordIndex & 7;
    m_samplers[stage].filter = m_filter[stage];
    m_samplers[stage].bounded = m_bounded[stage];
    SampleSpan(m_samplers[stage], m_in.tex[set][0], m_in.tex[set][1], n, out);
    return &out;
  }

  static void Op(uint32_t op, int c0, int c1, const SpanColor& a1, const SpanColor& a2, const uint16_t* blendAlpha,
                 int n, SpanColor& out) {
    for (int ch = c0; ch < c1; ++ch) {
      const uint16_t* x = a1.c[ch];
      const uint16_t* y = a2.c[ch];
      uint16_t* o = out.c[ch];
      switch (op) {
        case kTopSelectArg1: for (int i = 0; i < n; ++i) o[i] = x[i]; break;
        case kTopSelectArg2: for (int i = 0; i < n; ++i) o[i] = y[i]; break;
        case kTopModulate: for (int i = 0; i < n; ++i) o[i] = Mul8(x[i], y[i]); break;
        case kTopModulate2x:
          for (int i = 0; i < n; ++i) o[i] = Div255Sat(2u * x[i] * y[i]);
          break;
        case kTopModulate4x:
          for (int i = 0; i < n; ++i) o[i] = Div255Sat(4u * x[i] * y[i]);
          break;
        case kTopAdd: for (int i = 0; i < n; ++i) o[i] = (uint16_t)std::min(255, x[i] + y[i]); break;
        case kTopAddSigned:
          for (int i = 0; i < n; ++i) o[i] = (uint16_t)std::clamp(x[i] + y[i] - 128, 0, 255);
          break;
        case kTopAddSigned2x:
          for (int i = 0; i < n; ++i) o[i] = (uint16_t)std::clamp((x[i] + y[i] - 128) * 2, 0, 255);
          break;
        case kTopSubtract: for (int i = 0; i < n; ++i) o[i] = (uint16_t)std::max(0, x[i] - y[i]); break;
        case kTopAddSmooth:
          for (int i = 0; i < n; ++i) o[i] = (uint16_t)std::min(255, x[i] + y[i] - Mul8(x[i], y[i]));
          break;
        case kTopBlendDiffuseAlpha:
        case kTopBlendTextureAlpha:
        case kTopBlendFactorAlpha:
        case kTopBlendCurrentAlpha:
          for (int i = 0; i < n; ++i) o[i] = Div255Sat(x[i] * blendAlpha[i] + y[i] * (255u - blendAlpha[i]));
          break;
        case kTopBlendTextureAlphaPm:
          for (int i = 0; i < n; ++i) o[i] = (uint16_t)std::min(255, x[i] + Mul8(y[i], 255u - blendAlpha[i]));
          break;
        default:  // operations the device does not offer act as SELECTARG1
          for (int i = 0; i < n; ++i) o[i] = x[i];
          break;
      }
    }
  }

  const uint16_t* BlendAlpha(uint32_t op, int stage, int n, SpanColor& scratch) {
    switch (op) {
      case kTopBlendDiffuseAlpha: return m_diffuse.c[kA];
      case kTopBlendTextureAlpha:
      case kTopBlendTextureAlphaPm: return Texel(stage, n)->c[kA];
      case kTopBlendFactorAlpha:
        for (int i = 0; i < n; ++i) scratch.c[kA][i] = (uint16_t)m_tf[kA];
        return scratch.c[kA];
      case kTopBlendCurrentAlpha: return stage == 0 ? m_diffuse.c[kA] : m_current.c[kA];
      default: return nullptr;
    }
  }

  // MODULATE with an argument that is opaque white diffuse over the whole
  // triangle is a selection of the other argument (x * 255 / 255 = x).
  static uint32_t Simplified(uint32_t op, uint32_t arg1, uint32_t arg2, int stage, bool diffuseWhite) {
    if (op != kTopModulate || !diffuseWhite) return op;
    auto isDiffuse = [&](uint32_t a) { return a == kTaDiffuse || (a == kTaCurrent && stage == 0); };
    if (isDiffuse(arg2)) return kTopSelectArg1;
    if (isDiffuse(arg1)) return kTopSelectArg2;
    return op;
  }

  void Combine(int n) {
    for (int s = 0; s < m_plan.activeStages; ++s) {
      m_texelReady[s] = false;
    }
    for (int s = 0; s < m_plan.activeStages; ++s) {
      const StageState& ss = m_st.stages[s];
      // Each operation reads element i of its arguments before writing
      // element i, so the result goes straight into the current colour.
      SpanColor& result = m_current;
      SpanColor scratch1, scratch2, scratch3;
      const SpanColor* c1 = Arg(ss.colorArg1, s, n, scratch1);
      const SpanColor* c2 = Arg(ss.colorArg2, s, n, scratch2);
      bool white = m_diffuseWhite[kR] && m_diffuseWhite[kG] && m_diffuseWhite[kB];
      Op(Simplified(ss.colorOp, ss.colorArg1, ss.colorArg2, s, white), 0, 3, *c1, *c2,
         BlendAlpha(ss.colorOp, s, n, scratch3), n, result);
      if (ss.alphaOp != kTopDisable) {
        const SpanColor* a1 = Arg(ss.alphaArg1, s, n, scratch1);
        const SpanColor* a2 = Arg(ss.alphaArg2, s, n, scratch2);
        Op(Simplified(ss.alphaOp, ss.alphaArg1, ss.alphaArg2, s, m_diffuseWhite[kA]), 3, 4, *a1, *a2,
           BlendAlpha(ss.alphaOp, s, n, scratch3), n, result);
      }
    }
  }

  void Shade(const TriSetup& t, int x, int y, int n) {
    Interpolate(t, x, y, n);
    if (m_plan.needDiffuse) ColorFromPlanes(t, 0, n, m_in.diffuse, m_diffuse);
    if (m_plan.needSpecular) ColorFromPlanes(t, 4, n, m_in.specular, m_specular);
    for (int s = 0; s < kMaxSamplers; ++s) {
      m_filter[s] = t.filter[s];
      m_bounded[s] = t.bounded[s];
    }
    if (m_st.pixelShader) {
      PixelShaderContext ctx;
      for (int s = 0; s < kMaxSamplers; ++s) {
        m_samplers[s].filter = t.filter[s];
        ctx.samplers[s] = m_st.stages[s].hasTexture ? &m_samplers[s] : nullptr;
      }
      ctx.constants = m_st.pixelConstants;
      ctx.constantCount = m_st.pixelConstantCount;
      ctx.flush = m_st.flush;
      m_st.pixelShader(m_st.pixelProgram, ctx, m_in, m_current);
    } else {
      // Stage 0 reads the current colour from the diffuse colour itself; the
      // current colour starts as the diffuse only where no stage writes it.
      if (m_plan.activeStages == 0)
        for (int ch = 0; ch < 4; ++ch) CopyShort(m_current.c[ch], m_diffuse.c[ch], sizeof(uint16_t) * (size_t)n);
      else if (m_st.stages[0].alphaOp == kTopDisable)
        CopyShort(m_current.c[kA], m_diffuse.c[kA], sizeof(uint16_t) * (size_t)n);
      if (m_plan.needTemp)
        for (int ch = 0; ch < 4; ++ch)
          for (int i = 0; i < n; ++i) m_temp.c[ch][i] = 0;
      Combine(n);
    }
    Output(x, y, n);
  }

  bool AlphaPass(uint32_t a) const {
    uint32_t ref = m_st.alphaRef & 255;
    switch (m_st.alphaFunc) {
      case 1: return false;
      case 2: return a < ref;
      case 3: return a == ref;
      case 4: return a <= ref;
      case 5: return a > ref;
      case 6: return a != ref;
      case 7: return a >= ref;
      default: return true;
    }
  }

  void Output(int x, int y, int n) {
    const RenderTarget& rt = m_st.target;
    uint8_t* row = rt.bits + (size_t)y * rt.pitch;
    const int bpp = BytesPerPixel(rt.format);
    uint8_t* dst = row + (size_t)x * bpp;
    uint8_t mask[kSpanWidth];
    bool anyMasked = false;
    if (m_st.alphaTest) {
      for (int i = 0; i < n; ++i) {
        mask[i] = AlphaPass(m_current.c[kA][i]) ? 1 : 0;
        anyMasked |= !mask[i];
      }
    }
    uint32_t px[kSpanWidth];
    const bool fast32 = rt.format == 21 || rt.format == 22;
    const SpanColor& s = m_current;
    bool blend = m_st.alphaBlend;
    if (blend && m_st.srcBlend == kBlendSrcAlpha && m_st.destBlend == kBlendInvSrcAlpha) {
      // Spans wholly opaque replace the target; wholly transparent ones leave it.
      uint32_t all = 255, any = 0;
      for (int i = 0; i < n; ++i) {
        all &= s.c[kA][i];
        any |= s.c[kA][i];
      }
      if (any == 0) return;
      if (all == 255) blend = false;
    }
    bool summed = false;
    // ONE / ZERO is the source itself, and ONE / ONE a saturated sum (the
    // general formula gives the same: round(255 (s + d) / 255) = s + d).
    if (blend && m_st.srcBlend == kBlendOne && m_st.destBlend == kBlendZero) blend = false;
    if (blend && m_st.srcBlend == kBlendOne && m_st.destBlend == kBlendOne && fast32) {
      CopyShort(px, dst, (size_t)n * 4);
      blend = false;
      summed = true;
      AddSaturated(s, m_targetHasAlpha ? 0u : 0xFF000000u, px, n);
    }
    if (blend) {
      if (fast32)
        CopyShort(px, dst, (size_t)n * 4);
      else
        ReadRowArgb(rt.format, dst, px, n);
      SpanColor d;
      const uint32_t alphaOr = m_targetHasAlpha ? 0u : 0xFF000000u;
      for (int i = 0; i < n; ++i) {
        uint32_t v = px[i] | alphaOr;
        d.c[kB][i] = (uint16_t)(v & 255);
        d.c[kG][i] = (uint16_t)((v >> 8) & 255);
        d.c[kR][i] = (uint16_t)((v >> 16) & 255);
        d.c[kA][i] = (uint16_t)(v >> 24);
      }
      uint32_t sf = m_st.srcBlend, df = m_st.destBlend;
      if (sf == kBlendBothSrcAlpha) {
        sf = kBlendSrcAlpha;
        df = kBlendInvSrcAlpha;
      } else if (sf == kBlendBothInvSrcAlpha) {
        sf = kBlendInvSrcAlpha;
        df = kBlendSrcAlpha;
      }
      SpanColor out;
      if (sf == kBlendSrcAlpha && df == kBlendInvSrcAlpha) {
        // Channels are 0..255, so s a + d (255 - a) <= 255 * 255 and the
        // rounding below fit 16 bits: 16-bit lanes, twice as many a vector,
        // give Div255Sat's result.
        for (int ch = 0; ch < 4; ++ch)
          for (int i = 0; i < n; ++i) {
            const uint16_t a = s.c[kA][i];
            const uint16_t x = (uint16_t)(s.c[ch][i] * a + d.c[ch][i] * (uint16_t)(255 - a) + 128);
            out.c[ch][i] = (uint16_t)((uint16_t)(x + (x >> 8)) >> 8);
          }
      } else {
        for (int ch = 0; ch < 4; ++ch) {
          bool alpha = ch == kA;
          for (int i = 0; i < n; ++i) {
            uint32_t f1 = Factor(sf, s.c[ch][i], s.c[kA][i], d.c[ch][i], d.c[kA][i], alpha);
            uint32_t f2 = Factor(df, s.c[ch][i], s.c[kA][i], d.c[ch][i], d.c[kA][i], alpha);
            out.c[ch][i] = Div255Sat(s.c[ch][i] * f1 + d.c[ch][i] * f2);
          }
        }
      }
      Pack(out, px, n);
    } else if (!summed) {
      Pack(s, px, n);
    }
    if (anyMasked) {
      uint32_t old[kSpanWidth];
      if (fast32)
        CopyShort(old, dst, (size_t)n * 4);
      else
        ReadRowArgb(rt.format, dst, old, n);
      for (int i = 0; i < n; ++i)
        if (!mask[i]) px[i] = old[i];
    }
    if (fast32) {
      if (rt.format == 22)
        for (int i = 0; i < n; ++i) px[i] |= 0xFF000000u;
      CopyShort(dst, px, (size_t)n * 4);
    } else {
      WriteRowArgb(rt.format, px, dst, n);
    }
  }

  static void Pack(const SpanColor& c, uint32_t* px, int n) {
    for (int i = 0; i < n; ++i)
      px[i] = ((uint32_t)c.c[kA][i] << 24) | ((uint32_t)c.c[kR][i] << 16) | ((uint32_t)c.c[kG][i] << 8) | c.c[kB][i];
  }

  const DrawState& m_st;
  const DrawPlan& m_plan;
  const bool m_targetHasAlpha;
  uint32_t m_tf[4];
  Sampler m_samplers[kMaxSamplers];
  uint32_t m_filter[kMaxSamplers] = {};
  bool m_bounded[kMaxSamplers] = {};
  bool m_diffuseWhite[4] = {};
  SpanInputs m_in;
  SpanColor m_diffuse, m_specular, m_current, m_temp;
  SpanColor m_texel[kMaxSamplers];
  bool m_texelReady[kMaxSamplers] = {};
  // The short rows of m_shortTri not drawn yet, and their coordinates.
  static constexpr int kShortBatch = kShortRowBatch;
  static_assert(kShortSpan <= kShortRow);
  const TriSetup* m_shortTri = nullptr;
  int m_shortRowCount = 0, m_shortPixels = 0;
  FusedRow m_shortRows[kShortBatch];
  alignas(32) float m_shortU[kShortBatch + kShortSpan];
  alignas(32) float m_shortV[kShortBatch + kShortSpan];
};

// floor(n / d) for n stepping by a constant from row to row, kept as a
// quotient and a remainder so each step needs no division (d > 0).
struct FloorStepper {
  int64_t q, r, qs, rs, d;
  void Init(int64_t n, int64_t step, int64_t divisor) {
    d = divisor;
    q = FloorDiv(n, d);
    r = n - q * d;
    qs = FloorDiv(step, d);
    rs = step - qs * d;
  }
  void Next() {
    q += qs;
    r += rs;
    if (r >= d) {
      r -= d;
      ++q;
    }
  }
};

// The pixels [lo, hi] of row y of a triangle.
struct RowSpan {
  int y, lo, hi;
};

// The rows of a triangle from its first row in [y0, y1] on. Each sloped
// edge bounds the row's pixels from the left (edges going up) or the right
// (edges going down) at floor((K + bias) / (|dy| * kSub)), K the edge
// function's row term; a horizontal edge keeps or rejects the whole row.
class RowWalker {
 public:
  RowWalker(const TriSetup& t, int y0, int y1) : m_t(t), m_y(std::max(y0, t.minY)), m_last(std::min(y1, t.maxY)) {
    for (int e = 0; e < 3; ++e) {
      const int64_t dy = t.edy[e];
      if (dy == 0) continue;
      const int64_t K = t.edx[e] * ((int64_t)m_y * kSub - t.ey0[e]) + dy * t.ex0[e];
      m_bound[e].Init(K + t.bias[e], t.edx[e] * kSub, (dy < 0 ? -dy : dy) * kSub);
    }
  }
  int Y() const { return m_y; }
  bool Done() const { return m_y > m_last; }
  // The pixels [lo, hi] of the current row (lo > hi: none).
  void Span(int64_t& lo, int64_t& hi) const {
    lo = m_t.minX;
    hi = m_t.maxX;
    for (int e = 0; e < 3; ++e) {
      if (m_t.edy[e] < 0) {
        lo = std::max(lo, -m_bound[e].q);
      } else if (m_t.edy[e] > 0) {
        hi = std::min(hi, m_bound[e].q);
      } else if (m_t.edx[e] * ((int64_t)m_y * kSub - m_t.ey0[e]) + m_t.bias[e] < 0) {
        hi = lo - 1;  // the row lies outside a horizontal edge
      }
    }
  }
  void Next() {
    for (int e = 0; e < 3; ++e)
      if (m_t.edy[e] != 0) m_bound[e].Next();
    ++m_y;
  }

 private:
  const TriSetup& m_t;
  FloorStepper m_bound[3] = {};
  int m_y, m_last;
};

// Draws the rows [y0, y1] of a triangle.
void RasterRows(const TriSetup& t, int y0, int y1, SpanRenderer& r) {
  for (RowWalker w(t, y0, y1); !w.Done(); w.Next()) {
    int64_t lo, hi;
    w.Span(lo, hi);
    if (lo <= hi) r.Draw(t, w.Y(), (int)lo, (int)hi);
  }
  r.FinishRows();
}

// True when every pixel the triangle draws replaces the target's, whatever
// the target held: fused spans without blending, or blending a source whose
// alpha is 255 at every texel the triangle reads (the spans then copy).
bool ReplacesTarget(const DrawState& st, const TriSetup& t) {
  if (!t.fusedRow) return false;
  const FusedSpanParams& p = t.fusedParams;
  if (!p.blend) return true;
  // The source alpha is the texel's alpha (or 255) times the diffuse alpha.
  if (p.mul[3] != 255) return false;
  if (p.orMask[3] == 255) return true;
  const AlphaRuns* runs = st.stages[0].texture.runs;
  if (!runs) return false;
  for (int y = t.minY; y <= t.maxY; ++y)
    if (!runs->Opaque(t.minX + t.texelDx, y + t.texelDy, t.maxX - t.minX + 1)) return false;
  return true;
}

// True when two triangles of a draw run the same fused kernel on the same
// texels: a row's pixels of both then draw as one span where they meet.
bool SameFusedRows(const TriSetup& a, const TriSetup& b) {
  if (!a.fusedRow || a.fusedRow != b.fusedRow || a.texelDx != b.texelDx || a.texelDy != b.texelDy) return false;
  for (int c = 0; c < 4; ++c)
    if (a.fusedParams.orMask[c] != b.fusedParams.orMask[c] || a.fusedParams.mul[c] != b.fusedParams.mul[c])
      return false;
  return true;
}

// Draws the rows [y0, y1] of two such triangles (the two halves of a
// rectangle, mostly) row by row, a row's two spans as one where one ends
// next to the other: one kernel call in place of two, and no run cut at the
// diagonal. The bytes are those of drawing a and then b: the spans of a row
// meet without overlapping, and different rows touch different pixels.
//
// When the two are the halves of an upright rectangle (their corners two
// x and two y values, the shared corners a diagonal), a row's pixels are
// those whose centre lies in the rectangle, the left and top edges in and
// the right and bottom ones out, the same on every row: columns from a's
// first to the last centre before the right edge, rows likewise.
bool RectangleHalves(const TriSetup& a, const TriSetup& b, int& left, int& right, int& top, int& bottom) {
  int64_t xs[2] = {a.ex0[0], a.ex0[0]}, ys[2] = {a.ey0[0], a.ey0[0]};
  for (const TriSetup* t : {&a, &b})
    for (int e = 0; e < 3; ++e) {
      const int64_t x = t->ex0[e], y = t->ey0[e];
      if (x != xs[0] && x != xs[1]) {
        if (xs[0] != xs[1]) return false;
        xs[1] = x;
      }
      if (y != ys[0] && y != ys[1]) {
        if (ys[0] != ys[1]) return false;
        ys[1] = y;
      }
    }
  if (xs[0] == xs[1] || ys[0] == ys[1]) return false;
  // Two corners in common, across from each other.
  int shared = 0;
  int64_t sx[2] = {}, sy[2] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (a.ex0[i] == b.ex0[j] && a.ey0[i] == b.ey0[j]) {
        if (shared == 2) return false;
        sx[shared] = a.ex0[i];
        sy[shared] = a.ey0[i];
        ++shared;
      }
  if (shared != 2 || sx[0] == sx[1] || sy[0] == sy[1]) return false;
  left = a.minX;
  top = a.minY;
  right = (int)std::min<int64_t>(a.maxX, CeilDiv(std::max(xs[0], xs[1]), kSub) - 1);
  bottom = (int)std::min<int64_t>(a.maxY, CeilDiv(std::max(ys[0], ys[1]), kSub) - 1);
  return true;
}

void RasterRowPairs(const TriSetup& a, const TriSetup& b, int y0, int y1, SpanRenderer& r) {
  int left, right, top, bottom;
  if (RectangleHalves(a, b, left, right, top, bottom)) {
    if (left <= right)
      for (int y = std::max(y0, top); y <= std::min(y1, bottom); ++y) r.Draw(a, y, left, right);
    return;
  }
  RowWalker wa(a, y0, y1), wb(b, y0, y1);
  while (!wa.Done() || !wb.Done()) {
    const bool rowA = !wa.Done() && (wb.Done() || wa.Y() <= wb.Y());
    const bool rowB = !wb.Done() && (wa.Done() || wb.Y() <= wa.Y());
    int64_t la = 0, ha = -1, lb = 0, hb = -1;
    if (rowA) wa.Span(la, ha);
    if (rowB) wb.Span(lb, hb);
    const int y = rowA ? wa.Y() : wb.Y();
    if (la <= ha && lb <= hb && (ha + 1 == lb || hb + 1 == la)) {
      r.Draw(a, y, (int)std::min(la, lb), (int)std::max(ha, hb));
    } else {
      if (la <= ha) r.Draw(a, y, (int)la, (int)ha);
      if (lb <= hb) r.Draw(b, y, (int)lb, (int)hb);
    }
    if (rowA) wa.Next();
    if (rowB) wb.Next();
  }
}

// Draws the rows [y0, y1] of a draw's triangles tris[0 .. count) in their
// order, pairing neighbours that share a fused kernel.
void RasterTriangles(const TriSetup* tris, size_t count, int y0, int y1, SpanRenderer& r) {
  for (size_t k = 0; k < count; ++k) {
    if (k + 1 < count && SameFusedRows(tris[k], tris[k + 1])) {
      RasterRowPairs(tris[k], tris[k + 1], y0, y1, r);
      ++k;
    } else {
      RasterRows(tris[k], y0, y1, r);
    }
  }
}

}  // namespace

struct DrawQueue::Item {
  DrawState state;
  DrawPlan plan;
  std::vector<TriSetup> tris;
  float constants[8][4];
  bool fill = false;
  int left = 0, top = 0, right = 0, bottom = 0;
  uint32_t argb = 0;
};

DrawQueue::DrawQueue() = default;

DrawQueue::~DrawQueue() {
  m_run.Join();
  for (Item* i : m_items) delete i;
  for (Item* i : m_free) delete i;
}

DrawQueue::Item* DrawQueue::NewItem() {
  if (m_free.empty()) return new Item;
  Item* item = m_free.back();
  m_free.pop_back();
  item->tris.clear();
  item->fill = false;
  return item;
}

void DrawQueue::FreeItem(Item* item) {
  // Large triangle lists and items beyond a busy frame's worth are given back.
  if (m_free.size() >= 4096) {
    delete item;
    return;
  }
  if (item->tris.capacity() > 64) std::vector<TriSetup>().swap(item->tris);
  m_free.push_back(item);
}

bool DrawQueue::Empty() const { return m_items.empty(); }
size_t DrawQueue::TriangleCount() const { return m_triangles; }

void DrawQueue::AddTriangles(const DrawState& st, const std::vector<Vertex>& vertices) {
  if (!st.target.bits || !IsSupportedFormat(st.target.format)) return;
  Item* item = NewItem();
  DrawState& state = item->state;
  state = st;
  state.clipLeft = std::max(state.clipLeft, 0);
  state.clipTop = std::max(state.clipTop, 0);
  state.clipRight = std::min(state.clipRight, state.target.width);
  state.clipBottom = std::min(state.clipBottom, state.target.height);
  if (state.clipLeft >= state.clipRight || state.clipTop >= state.clipBottom) {
    FreeItem(item);
    return;
  }
  if (state.pixelConstants) {
    int n = std::min(state.pixelConstantCount, 8);
    std::memcpy(item->constants, state.pixelConstants, sizeof(float) * 4 * (size_t)n);
    state.pixelConstants = item->constants;
    state.pixelConstantCount = n;
  }
  item->plan = MakePlan(state);
  item->tris.reserve(vertices.size() / 3);
  for (size_t i = 0; i + 2 < vertices.size(); i += 3) {
    const Vertex* v[3] = {&vertices[i], &vertices[i + 1], &vertices[i + 2]};
    item->tris.emplace_back();
    if (!Setup(state, item->plan, v, item->tris.back())) {
      item->tris.pop_back();
      continue;
    }
    const TriSetup& t = item->tris.back();
    const int64_t rows = t.maxY - t.minY + 1, box = (int64_t)(t.maxX - t.minX + 1) * rows;
    m_pixels += box;
    if (t.fusedRow || t.colorRow)
      m_work += box / 2 * kFusedPixelWork + rows * kFusedRowWork;
    else if (t.pointRow)
      m_work += box / 2 * kPointPixelWork + rows * kFusedRowWork;
    else if (t.sampledRow)
      m_work += box / 2 * kSampledPixelWork + rows * kSampledRowWork;
    else
      m_work += box / 2 * kGeneralPixelWork + rows * kGeneralRowWork;
    if (m_minY > m_maxY) {
      m_minY = t.minY;
      m_maxY = t.maxY;
    } else {
      m_minY = std::min(m_minY, t.minY);
      m_maxY = std::max(m_maxY, t.maxY);
    }
  }
  if (item->tris.empty()) {
    FreeItem(item);
    return;
  }
  m_shaded = m_shaded || state.pixelShader;
  m_triangles += item->tris.size();
  if (!m_items.empty()) TrimCoveredFill(*item);
  m_items.push_back(item);
}

// A draw that writes every pixel of a rectangle whatever the target held
// there makes every fill queued before it dead within that rectangle: no draw
// reads pixels other than its own, so whatever a fill and the draws between
// wrote there is replaced. The fills queued lately (a clear, then a picture
// drawn in tiles) are cut to the parts outside the rectangle. Taken for
// draws of one or two fused triangles (a rectangle, or a tile of a picture)
// that copy their source: no blending, or a source alpha of 255 at every
// texel they read; the rectangle is the widest one inside the pixels of
// each of their rows.
void DrawQueue::TrimCoveredFill(const Item& draw) {
  constexpr size_t kLookBack = 64;
  if (draw.tris.size() > 2) return;
  for (const TriSetup& t : draw.tris)
    if (!ReplacesTarget(draw.state, t)) return;
  int top = draw.tris[0].minY, bottom = draw.tris[0].maxY;
  for (const TriSetup& t : draw.tris) {
    top = std::min(top, t.minY);
    bottom = std::max(bottom, t.maxY);
  }
  int64_t left = INT64_MIN, right = INT64_MAX;
  int rl, rr, rt, rb;
  if (draw.tris.size() == 2 && RectangleHalves(draw.tris[0], draw.tris[1], rl, rr, rt, rb)) {
    // The halves of an upright rectangle cover it row for row: no walk.
    left = rl;
    right = rr;
    top = rt;
    bottom = rb;
    if (top > bottom) return;
  } else {
    RowWalker* walkers[2] = {};
    alignas(RowWalker) unsigned char storage[2][sizeof(RowWalker)];
    for (size_t k = 0; k < draw.tris.size(); ++k)
      walkers[k] = new (storage[k]) RowWalker(draw.tris[k], top, bottom);
    for (int y = top; y <= bottom && left <= right; ++y) {
      int64_t lo[2] = {0, 0}, hi[2] = {-1, -1};
      for (size_t k = 0; k < draw.tris.size(); ++k) {
        RowWalker& w = *walkers[k];
        if (w.Done() || w.Y() != y) continue;
        w.Span(lo[k], hi[k]);
        w.Next();
      }
      // The union of the row's spans, when it is one run of pixels.
      int64_t l = lo[0], h = hi[0];
      if (l > h || (lo[1] <= hi[1] && lo[1] < l)) {
        std::swap(l, lo[1]);
        std::swap(h, hi[1]);
      }
      if (lo[1] <= hi[1] && lo[1] <= h + 1) h = std::max(h, hi[1]);
      // (A row without pixels has h = -1, below every left.)
      left = std::max(left, l);
      right = std::min(right, h);
    }
  }
  if (left > right) return;
  const int l = (int)left, r = (int)right + 1, t = top, b = bottom + 1;  // right and bottom exclusive
  const RenderTarget& target = draw.state.target;
  const size_t end = m_items.size(), begin = end > kLookBack ? end - kLookBack : 0;
  for (size_t i = end; i-- > begin;) {
    Item* fill = m_items[i];
    if (!fill->fill || fill->state.target.bits != target.bits || fill->state.target.pitch != target.pitch ||
        fill->state.target.format != target.format)
      continue;
    if (fill->right <= l || fill->left >= r || fill->bottom <= t || fill->top >= b) continue;
    // The parts of the fill above, below, left and right of the rectangle.
    const int parts[4][4] = {{fill->left, fill->top, fill->right, t},
                             {fill->left, b, fill->right, fill->bottom},
                             {fill->left, std::max(fill->top, t), l, std::min(fill->bottom, b)},
                             {r, std::max(fill->top, t), fill->right, std::min(fill->bottom, b)}};
    std::vector<Item*> kept;
    for (const int* p : parts) {
      if (p[0] >= p[2] || p[1] >= p[3]) continue;
      Item* part = NewItem();
      part->fill = true;
      part->state.target = fill->state.target;
      part->left = p[0];
      part->top = p[1];
      part->right = p[2];
      part->bottom = p[3];
      part->argb = fill->argb;
      kept.push_back(part);
    }
    FreeItem(fill);
    m_items.erase(m_items.begin() + (std::ptrdiff_t)i);
    m_items.insert(m_items.begin() + (std::ptrdiff_t)i, kept.begin(), kept.end());
  }
}

void DrawQueue::AddFill(const RenderTarget& target, int left, int top, int right, int bottom, uint32_t argb) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, target.width);
  bottom = std::min(bottom, target.height);
  if (left >= right || top >= bottom || !target.bits || BytesPerPixel(target.format) == 0) return;
  // A fill queued last that lies inside this one keeps none of its pixels:
  // it is dropped (a scene clears the target its parent scene has just
  // cleared).
  while (!m_items.empty()) {
    Item* last = m_items.back();
    const RenderTarget& t = last->state.target;
    if (!last->fill || t.bits != target.bits || t.pitch != target.pitch || t.format != target.format ||
        last->left < left || last->top < top || last->right > right || last->bottom > bottom)
      break;
    const int64_t area = (int64_t)(last->right - last->left) * (last->bottom - last->top);
    m_pixels -= area;
    m_work -= area * kFillPixelWork;
    FreeItem(last);
    m_items.pop_back();
  }
  Item* item = NewItem();
  item->fill = true;
  item->state.target = target;
  item->left = left;
  item->top = top;
  item->right = right;
  item->bottom = bottom;
  item->argb = argb;
  m_pixels += (int64_t)(right - left) * (bottom - top);
  m_work += (int64_t)(right - left) * (bottom - top) * kFillPixelWork;
  if (m_minY > m_maxY) {
    m_minY = top;
    m_maxY = bottom - 1;
  } else {
    m_minY = std::min(m_minY, top);
    m_maxY = std::max(m_maxY, bottom - 1);
  }
  m_items.push_back(item);
}

namespace {

// Numbers the flushes of pixel-shader draws (PixelShaderContext::flush); a
// draw that samples its own render target gets none.
std::atomic<uint64_t> g_flushes{0};

void NumberFlush(DrawState& st, uint64_t flush) {
  const uint8_t* t0 = st.target.bits;
  const uint8_t* t1 = t0 + (size_t)st.target.pitch * (size_t)st.target.height;
  for (const StageState& s : st.stages) {
    const uint8_t* b0 = s.texture.bits;
    if (!s.hasTexture || b0 == nullptr) continue;
    const uint8_t* b1 = b0 + (size_t)s.texture.pitch * (size_t)s.texture.height;
    if (b0 < t1 && t0 < b1) return;
  }
  st.flush = flush;
}

}  // namespace

void DrawQueue::Flush() {
  Start();
  Finish();
}

void DrawQueue::Prepare() {
  if (m_items.empty() || m_prepared) return;
  m_prepared = true;
  const uint64_t flush = g_flushes.fetch_add(1) + 1;
  for (Item* item : m_items)
    if (!item->fill && item->state.pixelShader) NumberFlush(item->state, flush);
  const int threads = std::max(ThreadsFor(m_work), m_shaded ? ThreadsFor(m_pixels, kShadedPixelsPerThread) : 1);
  m_threads = threads;
  // Bands are claimed by the threads one at a time; a target of few rows
  // (the blur's quarter-size textures, drawn many times over) gets thinner
  // bands so every thread has some to the end.
  m_bandRows = kBandRows;
  while (m_bandRows > kMinBandRows && (m_maxY - m_minY) / m_bandRows + 1 < 4 * threads) m_bandRows /= 2;
  m_bandTop.clear();
  // No bands: one pass over every row.
  if ((m_maxY - m_minY) / m_bandRows + 1 < 2 || threads < 2) return;
  // A queue with pixel programs (a band of a wide blur costs half a
  // millisecond) is cut into bands of a share of the rows left: the first
  // bands are the largest and the last ones thin, so the threads claiming
  // them run out of work at about the same time. The share is rounded up
  // to whole blocks of rows (the sums set each of their draws up once a
  // block, and a band's part-filled last block costs about as much), so the
  // last bands are one block.
  for (int top = m_minY; top <= m_maxY;) {
    m_bandTop.push_back(top);
    int rows = m_bandRows;
    if (m_shaded) {
      rows = std::max(1, (m_maxY + 1 - top) / (2 * threads));
      rows = (rows + kMaxBlockSpans - 1) / kMaxBlockSpans * kMaxBlockSpans;
    }
    top += rows;
  }
  m_bandTop.push_back(m_maxY + 1);
  SortIntoBands((int)m_bandTop.size() - 1);
}

void DrawQueue::Start() {
  if (m_items.empty() || Drawing()) return;
  Prepare();
  g_lastFlushThreads.store(m_threads);
  if (m_bandTop.empty()) {
    for (uint32_t i = 0; i < (uint32_t)m_items.size(); ++i) {
      Item* item = m_items[i];
      if (item->fill) {
        FillRect(item->state.target, item->left, item->top, item->right, item->bottom, item->argb);
        continue;
      }
      uint32_t count = item->state.pixelSum && SumsWith(i, i) ? 1 : 0;
      while (count > 0 && i + count < (uint32_t)m_items.size() && SumsWith(i, i + count)) ++count;
      if (count >= 2 && item->tris.size() <= 16) {
        uint32_t tris[16];
        for (uint32_t k = 0; k < (uint32_t)item->tris.size(); ++k) tris[k] = k;
        DrawSums(i, count, tris, item->tris.size(), m_minY, m_maxY);
        i += count - 1;
        continue;
      }
      SpanRenderer renderer(item->state, item->plan);
      RasterTriangles(item->tris.data(), item->tris.size(), m_minY, m_maxY, renderer);
    }
  } else {
    m_run = StartParallelFor(
        (int)m_bandTop.size() - 1,
        [this](int b) {
          DrawBand(m_bandEntries.data() + m_bandStart[b], m_bandEntries.data() + m_bandStart[b + 1],
                   m_bandTop[(size_t)b], m_bandTop[(size_t)b + 1] - 1);
        },
        m_threads);
    if (Drawing()) return;
  }
  Clear();
}

void DrawQueue::Finish() {
  if (!Drawing()) return;
  m_run.Join();
  Clear();
}

void DrawQueue::Clear() {
  m_prepared = false;
  for (Item* i : m_items) FreeItem(i);
  m_items.clear();
  m_triangles = 0;
  m_work = 0;
  m_pixels = 0;
  m_shaded = false;
  m_minY = 0;
  m_maxY = -1;
}

// Lists for every band the fills and triangles that reach into it, in the
// order they were queued, so a band visits only its own (a frame of many
// small triangles would otherwise have every band test every triangle).
void DrawQueue::SortIntoBands(int bands) {
  auto bandOf = [&](int y) {
    return (int)(std::upper_bound(m_bandTop.begin(), m_bandTop.end() - 1, y) - m_bandTop.begin()) - 1;
  };
  auto forEach = [&](auto&& add) {
    for (uint32_t i = 0; i < (uint32_t)m_items.size(); ++i) {
      const Item* item = m_items[i];
      if (item->fill) {
        add(BandEntry{i, kFillEntry}, bandOf(item->top), bandOf(item->bottom - 1));
        continue;
      }
      for (uint32_t k = 0; k < (uint32_t)item->tris.size(); ++k) {
        const TriSetup& t = item->tris[k];
        if (t.minY <= t.maxY) add(BandEntry{i, k}, bandOf(t.minY), bandOf(t.maxY));
      }
    }
  };
  m_bandStart.assign((size_t)bands + 1, 0);
  forEach([&](BandEntry, int first, int last) {
    for (int b = first; b <= last; ++b) ++m_bandStart[(size_t)b + 1];
  });
  for (int b = 0; b < bands; ++b) m_bandStart[(size_t)b + 1] += m_bandStart[(size_t)b];
  m_bandEntries.resize(m_bandStart[(size_t)bands]);
  m_bandFill.assign(m_bandStart.begin(), m_bandStart.end() - 1);
  forEach([&](BandEntry e, int first, int last) {
    for (int b = first; b <= last; ++b) m_bandEntries[m_bandFill[(size_t)b]++] = e;
  });
}

// Draws the rows [y0, y1] of the listed fills and triangles, one span
// renderer per run of one item's triangles.
void DrawQueue::DrawBand(const BandEntry* begin, const BandEntry* end, int y0, int y1) const {
  alignas(64) unsigned char storage[sizeof(SpanRenderer)];
  SpanRenderer* renderer = nullptr;
  uint32_t rendererItem = 0;
  for (const BandEntry* e = begin; e != end; ++e) {
    const Item* item = m_items[e->item];
    if (renderer && rendererItem != e->item) {
      renderer->~SpanRenderer();
      renderer = nullptr;
    }
    if (e->tri == kFillEntry) {
      int a = std::max(y0, item->top), b = std::min(y1 + 1, item->bottom);
      if (a < b) FillRect(item->state.target, item->left, a, item->right, b, item->argb);
      continue;
    }
    if (item->state.pixelSum && (!renderer || rendererItem != e->item)) {
      // Following items listing the same triangles here join its sum.
      const BandEntry* own = e;
      while (own != end && own->item == e->item) ++own;
      const size_t m = (size_t)(own - e);
      uint32_t count = SumsWith(e->item, e->item) ? 1 : 0;
      for (const BandEntry* g = own; count > 0 && (size_t)(end - g) >= m; g += m) {
        bool same = true;
        for (size_t k = 0; k < m && same; ++k) same = g[k].item == e->item + count && g[k].tri == e[k].tri;
        if (!same || !SumsWith(e->item, e->item + count)) break;
        ++count;
      }
      if (count >= 2) {
        if (renderer) {
          renderer->~SpanRenderer();
          renderer = nullptr;
        }
        uint32_t tris[16];
        if (m <= 16) {
          for (size_t k = 0; k < m; ++k) tris[k] = e[k].tri;
          DrawSums(e->item, count, tris, m, y0, y1);
          e += m * count - 1;
          continue;
        }
      }
    }
    if (!renderer) {
      renderer = new (storage) SpanRenderer(item->state, item->plan);
      rendererItem = e->item;
    }
    const TriSetup& t = item->tris[e->tri];
    if (e + 1 != end && e[1].item == e->item && e[1].tri == e->tri + 1 && SameFusedRows(t, item->tris[e->tri + 1])) {
      RasterRowPairs(t, item->tris[e->tri + 1], y0, y1, *renderer);
      ++e;
    } else {
      RasterRows(t, y0, y1, *renderer);
    }
  }
  if (renderer) renderer->~SpanRenderer();
}

namespace {

// A summed draw's blending: 1 adds (ONE / ONE), 0 replaces (ONE / ZERO or
// none), -1 neither.
int SumBlend(const DrawState& st) {
  if (st.alphaTest) return -1;
  if (!st.alphaBlend) return 0;
  if (st.srcBlend != kBlendOne) return -1;
  return st.destBlend == kBlendOne ? 1 : st.destBlend == kBlendZero ? 0 : -1;
}

// True when two affine triangles cover the same pixels.
bool SameCover(const TriSetup& a, const TriSetup& b) {
  if (a.perspective || b.perspective || a.minY != b.minY || a.maxY != b.maxY || a.minX != b.minX ||
      a.maxX != b.maxX)
    return false;
  for (int e = 0; e < 3; ++e)
    if (a.ex0[e] != b.ex0[e] || a.ey0[e] != b.ey0[e] || a.edx[e] != b.edx[e] || a.edy[e] != b.edy[e] ||
        a.bias[e] != b.bias[e])
      return false;
  return true;
}

// Planes at a span's first pixel, out[i] = float(c[i] + a[i] * x + b[i] * y)
// in double (no fused products), count a multiple of four.
void SpanPlanes(const double* c, const double* a, const double* b, size_t count, int x, int y, float* out) {
  for (size_t i = 0; i < count; ++i) out[i] = (float)(c[i] + a[i] * x + b[i] * y);
}
__attribute__((target("avx2"))) void SpanPlanesAvx2(const double* c, const double* a, const double* b, size_t count,
                                                    int x, int y, float* out) {
  const __m256d xd = _mm256_set1_pd((double)x), yd = _mm256_set1_pd((double)y);
  for (size_t i = 0; i < count; i += 4) {
    const __m256d v = _mm256_add_pd(_mm256_add_pd(_mm256_loadu_pd(c + i), _mm256_mul_pd(_mm256_loadu_pd(a + i), xd)),
                                    _mm256_mul_pd(_mm256_loadu_pd(b + i), yd));
    _mm_storeu_ps(out + i, _mm256_cvtpd_ps(v));
  }
}

}  // namespace

bool DrawQueue::SumsWith(uint32_t first, uint32_t other) const {
  const Item& a = *m_items[first];
  const Item& b = *m_items[other];
  if (a.fill || b.fill || !a.state.pixelSum || b.state.pixelSum != a.state.pixelSum || !b.state.pixelShader) return false;
  const DrawState& sa = a.state;
  const DrawState& sb = b.state;
  // A draw sampling its own target reads what the draws before it wrote.
  if (sa.flush == 0 || sb.flush == 0) return false;
  if (!(sb.pixelInputs & DrawState::kInputTexPlanes) || SumBlend(sa) < 0 || SumBlend(sb) < 0) return false;
  if (sb.target.bits != sa.target.bits || sb.target.pitch != sa.target.pitch || sb.target.format != sa.target.format ||
      (sa.target.format != 21 && sa.target.format != 22))
    return false;
  if (a.tris.size() != b.tris.size()) return false;
  for (size_t k = 0; k < a.tris.size(); ++k)
    if (!SameCover(a.tris[k], b.tris[k])) return false;
  return true;
}

// Each span's sum of the draws' colours, written once: the sum saturated
// over the target (no draw replacing) or alone (from the last that replaces
// on), as drawing them one after another leaves it.
void DrawQueue::DrawSums(uint32_t first, uint32_t count, const uint32_t* tris, size_t triCount, int y0, int y1) const {
  uint32_t from = first;
  bool replace = false;
  for (uint32_t i = first; i < first + count; ++i)
    if (SumBlend(m_items[i]->state) == 0) {
      from = i;
      replace = true;
    }
  const size_t draws = first + count - from;
  // Kept per thread: a blur's bands call this some hundred times a frame.
  static thread_local std::vector<SpanDraw> sums;
  static thread_local std::vector<Sampler> samplers;
  // Per draw the attributes that are texture u and v: their plane index and
  // where they go (set * 2 + axis), at most two a set.
  static thread_local std::vector<uint8_t> planes, planeCount;
  if (sums.size() < draws) {
    sums.resize(draws);
    samplers.resize(draws * kMaxSamplers);
    planes.resize(draws * kMaxTexCoordSets * 4);
    planeCount.resize(draws);
  }
  for (size_t d = 0; d < draws; ++d) {
    const DrawPlan& plan = m_items[from + d]->plan;
    uint8_t count = 0;
    for (int k = 0; k < plan.attrCount && count < kMaxTexCoordSets * 2; ++k) {
      const int source = plan.attrs[k].source;
      if (source < 12 || (source - 12) % 4 >= 2) continue;
      planes[d * kMaxTexCoordSets * 4 + count * 2] = (uint8_t)k;
      planes[d * kMaxTexCoordSets * 4 + count * 2 + 1] = (uint8_t)((source - 12) / 4 * 2 + (source - 12) % 4);
      ++count;
    }
    planeCount[d] = count;
  }
  // The planes of one triangle's draws, value(x, y) = c + a * x + b * y, one
  // for each of a span's coordinates: draw d's texBase[set][axis] is at
  // (d * kMaxTexCoordSets + set) * 2 + axis; coordinates no draw reads have
  // the plane 0 (their value +0).
  static thread_local std::vector<double> planeC, planeA, planeB;
  // A block's spans: the texture coordinates of each draw at each span's
  // first pixel (SpanBlock::base), where and how long each span is, its sum.
  static thread_local std::vector<float> base;
  const size_t spanFloats = draws * kMaxTexCoordSets * 2;  // a multiple of four
  static_assert(kMaxTexCoordSets * 2 % 4 == 0, "four planes at a time");
  if (base.size() < kMaxBlockSpans * spanFloats) {
    base.resize(kMaxBlockSpans * spanFloats);
    planeC.resize(spanFloats);
    planeA.resize(spanFloats);
    planeB.resize(spanFloats);
  }
  const auto spanPlanes = CpuHasAvx2() ? SpanPlanesAvx2 : SpanPlanes;
  struct Pending {
    int x, y;
  } pending[kMaxBlockSpans];
  int pendingN[kMaxBlockSpans];
  SpanColor blockSums[kMaxBlockSpans];
  const DrawState& st = m_items[first]->state;
  const RenderTarget& rt = st.target;
  const uint32_t alphaOr = HasAlpha(rt.format) ? 0u : 0xFF000000u;
  for (size_t r = 0; r < triCount; ++r) {
    for (size_t d = 0; d < draws; ++d) {
      const Item& item = *m_items[from + d];
      const TriSetup& t = item.tris[tris[r]];
      SpanDraw& sd = sums[d];
      // A triangle sampled as the one before keeps its context and what the
      // sum function prepared of it.
      bool same = r > 0;
      for (int s = 0; s < kMaxSamplers && same; ++s) same = samplers[d * kMaxSamplers + (size_t)s].filter == t.filter[s];
      if (!same) {
        sd.program = item.state.pixelProgram;
        sd.replace = replace && d == 0;
        sd.prepared = false;
        sd.context = PixelShaderContext();
        for (int s = 0; s < kMaxSamplers; ++s) {
          const StageState& ss = item.state.stages[s];
          Sampler& sm = samplers[d * kMaxSamplers + (size_t)s];
          sm = Sampler();
          sm.view = ss.texture;
          sm.addressU = ss.addressU;
          sm.addressV = ss.addressV;
          sm.filter = t.filter[s];
          sd.context.samplers[s] = ss.hasTexture ? &sm : nullptr;
        }
        sd.context.constants = item.state.pixelConstants;
        sd.context.constantCount = item.state.pixelConstantCount;
        sd.context.flush = item.state.flush;
      }
      for (int c = 0; c < kMaxTexCoordSets; ++c) sd.texStep[c][0] = sd.texStep[c][1] = 0.0f;
    }
    std::fill(planeC.begin(), planeC.begin() + (ptrdiff_t)spanFloats, 0.0);
    std::fill(planeA.begin(), planeA.begin() + (ptrdiff_t)spanFloats, 0.0);
    std::fill(planeB.begin(), planeB.begin() + (ptrdiff_t)spanFloats, 0.0);
    for (size_t d = 0; d < draws; ++d) {
      const TriSetup& t = m_items[from + d]->tris[tris[r]];
      const uint8_t* plane = &planes[d * kMaxTexCoordSets * 4];
      for (int p = 0; p < planeCount[d]; ++p) {
        const int k = plane[2 * p], to = plane[2 * p + 1];
        const size_t at = d * kMaxTexCoordSets * 2 + (size_t)to;
        planeC[at] = t.pc[k + 1];
        planeA[at] = t.pa[k + 1];
        planeB[at] = t.pb[k + 1];
        sums[d].texStep[to / 2][to % 2] = t.constant[k + 1] ? -0.0f : (float)t.pa[k + 1];
      }
    }
    // The triangle's rows, then their spans a column of spans at a time
    // (the j-th span of every row, then the next): a pass along the columns
    // reads the same rows for neighbouring rows of the target, which stay
    // in the cache for a column of spans, not for a row of them.
    static thread_local std::vector<RowSpan> rows;
    rows.clear();
    int widest = 0;
    for (RowWalker w(m_items[first]->tris[tris[r]], y0, y1); !w.Done(); w.Next()) {
      int64_t lo, hi;
      w.Span(lo, hi);
      if (lo > hi) continue;
      rows.push_back(RowSpan{w.Y(), (int)lo, (int)hi});
      widest = std::max(widest, (int)(hi - lo) + 1);
    }
    // Spans are summed kMaxBlockSpans at a time, then written.
    int pendingCount = 0;
    auto sumBlock = [&]() {
      SpanBlock block;
      block.count = pendingCount;
      block.n = pendingN;
      block.sums = blockSums;
      block.base = reinterpret_cast<const float(*)[kMaxTexCoordSets][2]>(base.data());
      for (int s = 0; s < pendingCount; ++s)
        if (!replace)
          for (int c = 0; c < 4; ++c) std::memset(blockSums[s].c[c], 0, sizeof blockSums[s].c[c]);
      st.pixelSum(sums.data(), (int)draws, block);
      for (int s = 0; s < pendingCount; ++s) {
        const SpanColor& sum = blockSums[s];
        const int n = pendingN[s];
        uint8_t* dst = rt.bits + (size_t)pending[s].y * rt.pitch + (size_t)pending[s].x * 4;
        uint32_t px[kSpanWidth];
        if (replace) {
          for (int i = 0; i < n; ++i) {
            const uint32_t cr = std::min<uint32_t>(sum.c[kR][i], 255u), cg = std::min<uint32_t>(sum.c[kG][i], 255u);
            const uint32_t cb = std::min<uint32_t>(sum.c[kB][i], 255u), ca = std::min<uint32_t>(sum.c[kA][i], 255u);
            px[i] = ca << 24 | cr << 16 | cg << 8 | cb;
          }
        } else {
          CopyShort(px, dst, (size_t)n * 4);
          AddSaturated(sum, alphaOr, px, n);
        }
        if (rt.format == 22)
          for (int i = 0; i < n; ++i) px[i] |= 0xFF000000u;
        CopyShort(dst, px, (size_t)n * 4);
      }
      pendingCount = 0;
    };
    for (int j = 0; j * kSpanWidth < widest; ++j) {
      for (const RowSpan& row : rows) {
        const int y = row.y, x = row.lo + j * kSpanWidth, hi = row.hi;
        if (x > hi) continue;
        // The planes at the span as SpanRenderer::Interpolate gives them.
        float* at = base.data() + (size_t)pendingCount * spanFloats;
        spanPlanes(planeC.data(), planeA.data(), planeB.data(), spanFloats, x, y, at);
        pending[pendingCount] = Pending{x, y};
        pendingN[pendingCount] = std::min(kSpanWidth, hi - x + 1);
        if (++pendingCount == kMaxBlockSpans) sumBlock();
      }
    }
    if (pendingCount > 0) sumBlock();
  }
}

void SetWorkPerThread(int64_t picoseconds) { g_workPerThread.store(picoseconds > 0 ? picoseconds : kWorkPerThread); }
int LastFlushThreads() { return g_lastFlushThreads.load(); }

void SetSpanKernels(SpanKernels kernels) { g_kernels.store(kernels); }
SpanKernels GetSpanKernels() { return g_kernels.load(); }

void DrawTriangles(const DrawState& st, const std::vector<Vertex>& vertices) {
  DrawQueue queue;
  queue.AddTriangles(st, vertices);
  queue.Flush();
}

void FillRect(const RenderTarget& target, int left, int top, int right, int bottom, uint32_t argb) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, target.width);
  bottom = std::min(bottom, target.height);
  if (left >= right || top >= bottom || !target.bits) return;
  int bpp = BytesPerPixel(target.format);
  if (bpp == 0) return;
  uint8_t pixel[4];
  WritePixelArgb(target.format, argb, pixel);
  int n = right - left;
  auto rows = [&](int r0, int r1) {
    for (int y = r0; y < r1; ++y) {
      uint8_t* p = target.bits + (size_t)y * target.pitch + (size_t)left * bpp;
      if (bpp == 4) {
        uint32_t v;
        std::memcpy(&v, pixel, 4);
        uint32_t* q = reinterpret_cast<uint32_t*>(p);
        std::fill(q, q + n, v);
      } else {
        for (int x = 0; x < n; ++x) std::memcpy(p + (size_t)x * bpp, pixel, bpp);
      }
    }
  };
  const int threads = ThreadsFor((int64_t)n * (bottom - top) * kFillPixelWork);
  if (threads < 2) {
    rows(top, bottom);
    return;
  }
  int bands = (bottom - top + 31) / 32;
  ParallelFor(
      bands, [&](int b) { rows(top + b * 32, std::min(bottom, top + b * 32 + 32)); }, threads);
}

}  // namespace raster
