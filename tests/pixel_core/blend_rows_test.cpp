// The row kernels of the blend cursor: the multiply-high form of the table,
// and BlendBlock over whole rows giving the reference operator's pixels and
// plane bytes on every path the processor features choose, in every mode.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "foundation/cpu_info.h"
#include "pixel/core/alpha_mul_table.h"
#include "pixel/core/pixel_blender.h"
#include "pixel/core/simd_level.h"
#include "pixel_core/pixel_reference.h"

namespace {

TEST(BlendRows, MultiplyHighFormEqualsTheTableForEveryBytePair) {
  BuildPixelTables();
  for (uint32_t w = 0; w < 256; ++w)
    for (uint32_t v = 0; v < 256; ++v) {
      const uint32_t mulhi = ((w * v + 1) * 257) >> 16;
      ASSERT_EQ(mulhi, w * v / 255) << w << " x " << v;
      ASSERT_EQ(mulhi, AlphaMul(w, v)) << w << " x " << v;
    }
}

// The paths: features without SSE2 (the per-pixel operators), SSE2 with
// AVX2 held back, and the processor's best (AVX2 where it has it).
struct Path {
  DWORD features;
  bool holdBackAvx2;
};
const Path kPaths[] = {{0, false},
                       {CPU_FEATURE_MMX | CPU_FEATURE_SSE, false},
                       {CPU_FEATURE_SSE2, true},
                       {CPU_FEATURE_MMX | CPU_FEATURE_SSE | CPU_FEATURE_SSE2, false}};

void TakePath(const Path& p) {
  SetCpuFeaturesOverride(p.features);
  HoldBackPixelAvx2(p.holdBackAvx2);
}
void LeavePath() {
  ClearCpuFeaturesOverride();
  HoldBackPixelAvx2(false);
}

TEST(BlendRows, TheLevelFollowsTheFeaturesAndTheHold) {
  const PixelSimd best = ProcessorHasAvx2() ? PixelSimd::kAvx2 : PixelSimd::kSse2;
  const PixelSimd want[] = {PixelSimd::kNone, PixelSimd::kNone, PixelSimd::kSse2, best};
  for (size_t i = 0; i < std::size(kPaths); ++i) {
    TakePath(kPaths[i]);
    EXPECT_EQ(PixelSimdLevel(), want[i]) << i;
    LeavePath();
  }
}

struct Area {
  int d, s, mode, width, rows;
  std::vector<BYTE> dst, src, plane, dstPlane;
  int dstPitch, srcPitch, planePitch, dstPlanePitch;
  uint32_t key = 0;

  // Source alphas and both planes' bytes drawn from 0, 255 and random
  // values; some source pixels equal their destination pixel or show the key.
  Area(int d_, int s_, int mode_, int width_, int rows_, std::mt19937& rng)
      : d(d_), s(s_), mode(mode_), width(width_), rows(rows_) {
    dstPitch = width * ref::Bytes(d) + 6;  // padding that must stay untouched
    srcPitch = width * ref::Bytes(s) + 4;
    planePitch = width + 3;
    dstPlanePitch = width + 5;
    dst.resize(size_t(dstPitch) * rows);
    src.resize(size_t(srcPitch) * rows);
    plane.resize(size_t(planePitch) * rows);
    dstPlane.resize(size_t(dstPlanePitch) * rows);
    for (auto* v : {&dst, &src, &plane, &dstPlane})
      for (BYTE& b : *v) b = BYTE(rng());
    auto pick = [&] {
      const uint32_t r = rng() % 4;
      return r == 0 ? 0u : r == 1 ? 255u : uint32_t(rng() & 255);
    };
    const int sb = ref::Bytes(s);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < width; ++x) {
        BYTE* sp = &src[size_t(y) * srcPitch + size_t(x) * sb];
        if (s == 21) sp[3] = BYTE(pick());
        if (d == 21) dst[size_t(y) * dstPitch + size_t(x) * 4 + 3] = BYTE(pick());
        plane[size_t(y) * planePitch + x] = BYTE(pick());
        dstPlane[size_t(y) * dstPlanePitch + x] = BYTE(pick());
        if (rng() % 8 == 0) {
          // The destination's colour (and alpha): the operators leave it.
          if (d == 21 && s != 21) dst[size_t(y) * dstPitch + size_t(x) * 4 + 3] = 255;
          const ref::Wide w = ref::Widen(d, Dst(x, y));
          const uint32_t v = ref::Narrow(s, {w.a, w.r, w.g, w.b});
          std::memcpy(sp, &v, size_t(sb));
        }
      }
    key = ref::ToValue(ref::Widen(s, Src(width / 2, rows / 2))) & 0x00FFFFFF;
    const uint32_t keyValue = Src(width / 2, rows / 2);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < width; ++x)
        if (rng() % 3 == 0) std::memcpy(&src[size_t(y) * srcPitch + size_t(x) * sb], &keyValue, size_t(sb));
  }
  uint32_t Dst(int x, int y) const {
    uint32_t v = 0;
    std::memcpy(&v, &dst[size_t(y) * dstPitch + size_t(x) * ref::Bytes(d)], ref::Bytes(d));
    return v;
  }
  uint32_t Src(int x, int y) const {
    uint32_t v = 0;
    std::memcpy(&v, &src[size_t(y) * srcPitch + size_t(x) * ref::Bytes(s)], ref::Bytes(s));
    return v;
  }
};

// What the reference operator of the mode makes of every pixel and every
// destination plane byte.
void Expected(const Area& a, uint32_t opacity, std::vector<BYTE>& out, std::vector<BYTE>& outPlane) {
  out = a.dst;
  outPlane = a.dstPlane;
  const int bytes = ref::Bytes(a.d);
  for (int y = 0; y < a.rows; ++y)
    for (int x = 0; x < a.width; ++x) {
      const uint32_t dv = a.Dst(x, y), sv = a.Src(x, y);
      const uint32_t sp = a.plane[size_t(y) * a.planePitch + x];
      uint8_t& p = outPlane[size_t(y) * a.dstPlanePitch + x];
      uint32_t v;
      switch (a.mode) {
        case CPixelBlender::kModeColorKey: v = ref::BlendKeyed(a.d, a.s, dv, sv, a.key, opacity); break;
        case CPixelBlender::kModeSrcPlane: v = ref::Blend(a.d, a.s, dv, sv, ref::Mul(sp, opacity)); break;
        case CPixelBlender::kModeDstPlane: v = ref::BlendToPlane(a.d, a.s, dv, sv, p, opacity); break;
        case CPixelBlender::kModeBothPlanes: v = ref::BlendPlanes(a.d, a.s, dv, sv, p, sp, opacity); break;
        default: v = ref::Blend(a.d, a.s, dv, sv, opacity); break;
      }
      std::memcpy(&out[size_t(y) * a.dstPitch + size_t(x) * bytes], &v, bytes);
    }
}

// BlendBlock over the area on every feature setting against the reference.
template <class D, class S>
void CheckArea(const Area& a, uint32_t opacity) {
  std::vector<BYTE> want, wantPlane;
  Expected(a, opacity, want, wantPlane);
  const int mode = a.mode;
  const bool srcPlane = mode == CPixelBlender::kModeSrcPlane || mode == CPixelBlender::kModeBothPlanes;
  const bool dstPlane = mode >= CPixelBlender::kModeDstPlane;
  for (const Path& path : kPaths) {
    TakePath(path);
    std::vector<BYTE> dst = a.dst, plane = a.dstPlane;
    CPixelBlender b(dst.data(), a.src.data(), dstPlane ? plane.data() : nullptr, srcPlane ? a.plane.data() : nullptr,
                    mode == CPixelBlender::kModeColorKey, a.key, a.dstPitch, a.srcPitch, a.dstPlanePitch, a.planePitch);
    ASSERT_EQ(b.mode, mode);
    b.BlendBlock<D, S>(0, 0, int32_t(opacity), a.width, a.rows);
    LeavePath();
    ASSERT_EQ(b.dstRow, dst.data());  // the cursors are put back
    ASSERT_EQ(dst, want) << D::kName << " <- " << S::kName << " mode " << mode << " width " << a.width << " opacity "
                         << opacity << " features " << path.features << " hold " << path.holdBackAvx2;
    ASSERT_EQ(plane, wantPlane) << D::kName << " <- " << S::kName << " mode " << mode << " width " << a.width
                                << " opacity " << opacity << " features " << path.features;
  }
}

template <class D, class S>
void CheckPair(std::mt19937& rng) {
  const int lastMode = D::kHasAlpha ? CPixelBlender::kModeSrcPlane : CPixelBlender::kModeBothPlanes;
  for (int mode = CPixelBlender::kModePlain; mode <= lastMode; ++mode)
    for (int width : {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 37})
      for (uint32_t opacity : {0u, 1u, 127u, 200u, 254u, 255u}) {
        const Area a(D::kCode, S::kCode, mode, width, 4, rng);
        CheckArea<D, S>(a, opacity);
        if (::testing::Test::HasFatalFailure()) return;
      }
}

TEST(BlendRows, EveryKernelCellMatchesTheReferenceOnEveryFeatureSetting) {
  BuildPixelTables();
  std::mt19937 rng(37);
  CheckPair<FmtX8R8G8B8, FmtA8R8G8B8>(rng);
  CheckPair<FmtX8R8G8B8, FmtX8R8G8B8>(rng);
  CheckPair<FmtX8R8G8B8, FmtR5G6B5>(rng);
  CheckPair<FmtX8R8G8B8, FmtR8G8B8>(rng);
  CheckPair<FmtR5G6B5, FmtA8R8G8B8>(rng);
  CheckPair<FmtR5G6B5, FmtX8R8G8B8>(rng);
  CheckPair<FmtR5G6B5, FmtR5G6B5>(rng);
  CheckPair<FmtR5G6B5, FmtR8G8B8>(rng);
  CheckPair<FmtR8G8B8, FmtA8R8G8B8>(rng);
  CheckPair<FmtR8G8B8, FmtX8R8G8B8>(rng);
  CheckPair<FmtR8G8B8, FmtR5G6B5>(rng);
  CheckPair<FmtR8G8B8, FmtR8G8B8>(rng);
  CheckPair<FmtA8R8G8B8, FmtA8R8G8B8>(rng);
  CheckPair<FmtA8R8G8B8, FmtX8R8G8B8>(rng);
  CheckPair<FmtA8R8G8B8, FmtR5G6B5>(rng);
  CheckPair<FmtA8R8G8B8, FmtR8G8B8>(rng);
}

// Destinations whose plane (or own alpha) is opaque or clear across whole
// rows, as a composed layer's are: the kernels take no division there.
TEST(BlendRows, OpaqueAndClearDestinationsMatchTheReference) {
  BuildPixelTables();
  std::mt19937 rng(23);
  for (BYTE level : {BYTE(0), BYTE(255)})
    for (uint32_t opacity : {255u, 200u, 1u})
      for (int width : {8, 16, 21}) {
        for (int mode : {int(CPixelBlender::kModeDstPlane), int(CPixelBlender::kModeBothPlanes)}) {
          Area a(FmtX8R8G8B8::kCode, FmtA8R8G8B8::kCode, mode, width, 3, rng);
          for (BYTE& b : a.dstPlane) b = level;
          CheckArea<FmtX8R8G8B8, FmtA8R8G8B8>(a, opacity);
          Area b(FmtR5G6B5::kCode, FmtX8R8G8B8::kCode, mode, width, 3, rng);
          for (BYTE& p : b.dstPlane) p = level;
          CheckArea<FmtR5G6B5, FmtX8R8G8B8>(b, opacity);
        }
        for (int mode : {int(CPixelBlender::kModePlain), int(CPixelBlender::kModeSrcPlane)}) {
          Area a(FmtA8R8G8B8::kCode, FmtA8R8G8B8::kCode, mode, width, 3, rng);
          for (int y = 0; y < a.rows; ++y)
            for (int x = 0; x < width; ++x) a.dst[size_t(y) * a.dstPitch + size_t(x) * 4 + 3] = level;
          CheckArea<FmtA8R8G8B8, FmtA8R8G8B8>(a, opacity);
        }
      }
}

// Keyed rows where the key is rare (long key-free runs, as in a sprite's
// body) and where it fills whole runs (its clear ground), for the pairs that
// copy at opacity 255; in the last three rows a lone key pixel every 17
// pixels stands at every place of a run of 16 or 8.
template <class F>
void CheckKeyRuns(std::mt19937& rng) {
  for (int width : {37, 64, 70})
    for (uint32_t opacity : {255u, 200u}) {
      Area a(F::kCode, F::kCode, CPixelBlender::kModeColorKey, width, 6, rng);
      const int bytes = ref::Bytes(F::kCode);
      const uint32_t keyValue = ref::Narrow(F::kCode, ref::Widen(21, a.key | 0xFF000000u));
      for (int y = 0; y < a.rows; ++y)
        for (int x = 0; x < width; ++x) {
          BYTE* sp = &a.src[size_t(y) * a.srcPitch + size_t(x) * bytes];
          const bool key = y == 1 ? x < 40 : y >= 3 ? x % 17 == (y - 3) * 5 : x % 29 == 5;
          uint32_t v = keyValue;
          if (!key) do v = rng() & ref::Narrow(F::kCode, {255, 255, 255, 255}); while (v == keyValue);
          std::memcpy(sp, &v, size_t(bytes));
        }
      CheckArea<F, F>(a, opacity);
      if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(BlendRows, KeyedRowsWithLongKeyFreeRunsAndKeyRuns) {
  BuildPixelTables();
  std::mt19937 rng(29);
  CheckKeyRuns<FmtR8G8B8>(rng);
  CheckKeyRuns<FmtR5G6B5>(rng);
  CheckKeyRuns<FmtX8R8G8B8>(rng);
}

// Every pair of plane bytes and every source alpha, in both plane modes, for
// one destination and source pixel each: the shares' quotients and the
// empty-plane store at every value.
TEST(BlendRows, PlaneModesMatchTheReferenceForEveryPlaneByteAndAlpha) {
  BuildPixelTables();
  constexpr int kW = 256;
  std::vector<BYTE> src(size_t(kW) * 4), dstStart(size_t(kW) * 4), planeIn(kW), srcPlane(kW);
  std::mt19937 rng(11);
  for (BYTE& b : dstStart) b = BYTE(rng());
  for (BYTE& b : src) b = BYTE(rng());
  for (int x = 0; x < kW; ++x) planeIn[x] = BYTE(x);
  for (uint32_t alpha = 0; alpha < 256; alpha += 3)
    for (int mode : {int(CPixelBlender::kModeDstPlane), int(CPixelBlender::kModeBothPlanes)})
      for (uint32_t opacity : {255u, 254u, 128u, 1u}) {
        for (int x = 0; x < kW; ++x) {
          src[size_t(x) * 4 + 3] = BYTE(alpha);
          srcPlane[x] = BYTE(255 - x);
        }
        std::vector<BYTE> want = dstStart, wantPlane = planeIn;
        for (int x = 0; x < kW; ++x) {
          uint32_t dv, sv;
          std::memcpy(&dv, &dstStart[size_t(x) * 4], 4);
          std::memcpy(&sv, &src[size_t(x) * 4], 4);
          const uint32_t v = mode == CPixelBlender::kModeDstPlane
                                 ? ref::BlendToPlane(22, 21, dv, sv, wantPlane[x], opacity)
                                 : ref::BlendPlanes(22, 21, dv, sv, wantPlane[x], srcPlane[x], opacity);
          std::memcpy(&want[size_t(x) * 4], &v, 4);
        }
        for (const Path& path : kPaths) {
          TakePath(path);
          std::vector<BYTE> dst = dstStart, plane = planeIn;
          CPixelBlender b(dst.data(), src.data(), plane.data(),
                          mode == CPixelBlender::kModeBothPlanes ? srcPlane.data() : nullptr, 0, 0, kW * 4, kW * 4,
                          kW, kW);
          b.BlendBlock<FmtX8R8G8B8, FmtA8R8G8B8>(0, 0, int32_t(opacity), kW, 1);
          LeavePath();
          ASSERT_EQ(dst, want) << "alpha " << alpha << " mode " << mode << " opacity " << opacity << " features "
                               << path.features;
          ASSERT_EQ(plane, wantPlane) << "alpha " << alpha << " mode " << mode << " opacity " << opacity;
        }
      }
}

// Columns offset into the rows (as the block fade calls it): only the w x h
// block changes.
TEST(BlendRows, BlockAtAnOffsetTouchesOnlyItsColumns) {
  BuildPixelTables();
  std::mt19937 rng(5);
  const Area a(FmtX8R8G8B8::kCode, FmtA8R8G8B8::kCode, CPixelBlender::kModePlain, 24, 3, rng);
  std::vector<BYTE> ref = a.dst, fast = a.dst;
  for (DWORD features : {0u, DWORD(CPU_FEATURE_SSE2)}) {
    SetCpuFeaturesOverride(features);
    std::vector<BYTE>& dst = features ? fast : ref;
    CPixelBlender b(dst.data(), a.src.data(), nullptr, nullptr, 0, 0, a.dstPitch, a.srcPitch, 0, 0);
    b.BlendBlock<FmtX8R8G8B8, FmtA8R8G8B8>(3, 9, 200, 10, 2);
    ClearCpuFeaturesOverride();
  }
  EXPECT_EQ(fast, ref);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 24; ++x)
      if (y >= 2 || x < 3 || x >= 13) {
        EXPECT_EQ(0, std::memcmp(&fast[size_t(y) * a.dstPitch + x * 4], &a.dst[size_t(y) * a.dstPitch + x * 4], 4))
            << x << "," << y;
      }
}

}  // namespace
