#include "pixel/mask/mask_alpha.h"

#include <atomic>

namespace {

std::atomic<IMaskAlphaSource*> g_Source{nullptr};

// The installed mask as one call reads it.
struct MaskView {
  const BYTE* bits;
  ptrdiff_t pitch;
  int64_t width, height;
};

// The steps every worker takes before it writes. False when the worker is
// done, its answer in *answer.
bool Begin(const BlitParams& p, MaskView& mask, POINT& pt, RECT& r, BYTE (&ramp)[256], bool* answer) {
  IMaskAlphaSource* source = GetMaskAlphaSource();
  const BYTE* bits = source ? source->GetBits() : nullptr;
  if (p.dstBits == nullptr || bits == nullptr || source->GetWidth() <= 0 || source->GetHeight() <= 0) {
    *answer = false;
    return false;
  }
  pt = POINT{p.dstX, p.dstY};
  r = p.srcRect;
  *answer = true;
  if (!ClipBlt(pt, r, p.clipRect, p.dstWidth, p.dstHeight, p.srcWidth, p.srcHeight)) return false;
  BuildMaskAlphaRamp(p.level, p.opacity, source->GetSoftness(), ramp);
  mask = MaskView{bits, source->GetPitch(), source->GetWidth(), source->GetHeight()};
  return true;
}

// Writes alpha a into the pixel at px as the format keeps it: 8 bits as they
// are, 4 bits as the top nibble, 1 bit set when a is not 0.
template <class D>
inline void WriteAlpha(BYTE* px, BYTE a) {
  if constexpr (D::kABits == 8 && D::kAShift % 8 == 0) {
    px[D::kAShift / 8] = a;
  } else {
    constexpr uint32_t kMask = ((1u << D::kABits) - 1) << D::kAShift;
    const uint32_t field = D::kABits == 1 ? (a != 0 ? 1u : 0u) : uint32_t(a) >> (8 - D::kABits);
    StorePixelValue<D>(px, (LoadPixelValue<D>(px) & ~kMask) | field << D::kAShift);
  }
}

template <class D>
bool WriteMaskAlpha(const BlitParams& p) {
  MaskView mask;
  POINT pt;
  RECT r;
  BYTE ramp[256];
  bool answer;
  if (!Begin(p, mask, pt, r, ramp, &answer)) return answer;
  const int32_t cols = r.right - r.left, rows = r.bottom - r.top;
  // Mask coordinates of the first written pixel, wrapped (the clipped point
  // never lies before the given one; the differences can pass 32 bits).
  const int64_t mx0 = (2 * (int64_t(pt.x) - p.dstX)) % mask.width;
  int64_t my = (2 * (int64_t(pt.y) - p.dstY)) % mask.height;
  const int64_t stepX = 2 % mask.width, stepY = 2 % mask.height;
  const bool rowInside = mx0 + 2 * int64_t(cols - 1) < mask.width;
  BYTE* dstRow = p.dstBits + ptrdiff_t(pt.y) * p.dstPitch + ptrdiff_t(pt.x) * D::kBytes;
  for (int32_t y = 0; y < rows; ++y) {
    const BYTE* maskRow = mask.bits + ptrdiff_t(my) * mask.pitch;
    BYTE* px = dstRow;
    if (rowInside) {
      const BYTE* m = maskRow + mx0;
      for (int32_t x = 0; x < cols; ++x, px += D::kBytes, m += 2) WriteAlpha<D>(px, ramp[*m]);
    } else {
      int64_t mx = mx0;
      for (int32_t x = 0; x < cols; ++x, px += D::kBytes) {
        WriteAlpha<D>(px, ramp[maskRow[mx]]);
        mx += stepX;
        if (mx >= mask.width) mx -= mask.width;
      }
    }
    dstRow += p.dstPitch;
    my += stepY;
    if (my >= mask.height) my -= mask.height;
  }
  return true;
}

template <class D>
constexpr MaskAlphaWorker WorkerOf() {
  if constexpr (D::kHasAlpha)
    return &BltMaskAlphaCell<D>::Run;
  else
    return &BltMaskAlpha_NoAlpha;
}

template <class List>
struct WorkerTable;
template <class... D>
struct WorkerTable<PixelFormatList<D...>> {
  static constexpr MaskAlphaWorker kWorkers[sizeof...(D)] = {WorkerOf<D>()...};
};

}  // namespace

void SetMaskAlphaSource(IMaskAlphaSource* source) { g_Source.store(source, std::memory_order_release); }
IMaskAlphaSource* GetMaskAlphaSource() { return g_Source.load(std::memory_order_acquire); }

void BuildMaskAlphaRamp(int32_t level, int32_t opacity, int32_t softness, BYTE (&ramp)[256]) {
  const int32_t l = level < 0 ? 0 : level > 1024 ? 1024 : level;
  const int32_t o = ClampBlitOpacity(opacity);
  const int32_t s = softness < 0 ? 0 : softness > 255 ? 255 : softness;
  const int32_t b = ((l * (s + 256)) / 1024) * 256;
  for (int32_t i = 0; i < 256; ++i) {
    const int32_t v = 510 - (b - 256 * i) / (s + 1) - o;
    ramp[i] = BYTE(v < 0 ? 0 : v >= 255 ? 255 : v);
  }
}

template <class D>
bool BltMaskAlphaCell<D>::Run(const BlitParams& p) {
  return WriteMaskAlpha<D>(p);
}
template struct BltMaskAlphaCell<FmtA8R8G8B8>;
template struct BltMaskAlphaCell<FmtA1R5G5B5>;
template struct BltMaskAlphaCell<FmtA4R4G4B4>;
template struct BltMaskAlphaCell<FmtA8R3G3B2>;

bool BltMaskAlpha_NoAlpha(const BlitParams& p) {
  MaskView mask;
  POINT pt;
  RECT r;
  BYTE ramp[256];
  bool answer;
  Begin(p, mask, pt, r, ramp, &answer);
  return answer;
}

MaskAlphaWorker FindMaskAlphaWorker(int32_t dstFormat) {
  const int d = PixelFormatIndex(dstFormat);
  return d < 0 ? nullptr : WorkerTable<AllPixelFormats>::kWorkers[d];
}

bool BltMaskAlpha(BlitParams params) {
  const MaskAlphaWorker worker = FindMaskAlphaWorker(params.dstFormat);
  return worker != nullptr && PixelFormatIndex(params.srcFormat) >= 0 && worker(params);
}
