// A deliberately plain model of the pixel rules, written from the format
// tables one format at a time (switches on the code, direct a * b / 255), to
// check the generated pixel classes and operators against.
#pragma once

#include <cstdint>

namespace ref {

struct Wide {
  uint32_t a, r, g, b;
  bool operator==(const Wide&) const = default;
};

inline uint32_t Mul(uint32_t a, uint32_t b) { return (a & 255) * (b & 255) / 255; }

inline bool HasAlpha(int code) { return code == 21 || code == 25 || code == 26 || code == 29; }

inline int Bytes(int code) {
  switch (code) {
    case 20: return 3;
    case 21: case 22: return 4;
    case 27: return 1;
    default: return 2;
  }
}

inline Wide Widen(int code, uint32_t v) {
  switch (code) {
    case 20: return {255, (v >> 16) & 255, (v >> 8) & 255, v & 255};
    case 21: return {v >> 24, (v >> 16) & 255, (v >> 8) & 255, v & 255};
    case 22: return {255, (v >> 16) & 255, (v >> 8) & 255, v & 255};
    case 23: return {255, ((v >> 11) & 31) << 3, ((v >> 5) & 63) << 2, (v & 31) << 3};
    case 24: return {255, ((v >> 10) & 31) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3};
    case 25: return {(v & 0x8000) ? 255u : 0u, ((v >> 10) & 31) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3};
    case 26: {
      const uint32_t n = (v >> 12) & 15;
      return {n ? n * 16 + 15 : 0, ((v >> 8) & 15) << 4, ((v >> 4) & 15) << 4, (v & 15) << 4};
    }
    case 30: return {255, ((v >> 8) & 15) << 4, ((v >> 4) & 15) << 4, (v & 15) << 4};
    case 27: return {255, ((v >> 5) & 7) << 5, ((v >> 2) & 7) << 5, (v & 3) << 6};
    case 29: return {(v >> 8) & 255, ((v >> 5) & 7) << 5, ((v >> 2) & 7) << 5, (v & 3) << 6};
  }
  return {0, 0, 0, 0};
}

inline uint32_t ToValue(Wide w) { return w.a << 24 | w.r << 16 | w.g << 8 | w.b; }

// Packs a wide value; X bits written 0, 0 and 0xF.
inline uint32_t Narrow(int code, Wide w) {
  switch (code) {
    case 20: return w.r << 16 | w.g << 8 | w.b;
    case 21: return w.a << 24 | w.r << 16 | w.g << 8 | w.b;
    case 22: return w.r << 16 | w.g << 8 | w.b;
    case 23: return (w.r >> 3) << 11 | (w.g >> 2) << 5 | w.b >> 3;
    case 24: return (w.r >> 3) << 10 | (w.g >> 3) << 5 | w.b >> 3;
    case 25: return (w.a ? 0x8000u : 0u) | (w.r >> 3) << 10 | (w.g >> 3) << 5 | w.b >> 3;
    case 26: return (w.a >> 4) << 12 | (w.r >> 4) << 8 | (w.g >> 4) << 4 | w.b >> 4;
    case 30: return 0xF000u | (w.r >> 4) << 8 | (w.g >> 4) << 4 | w.b >> 4;
    case 27: return (w.r >> 5) << 5 | (w.g >> 5) << 2 | w.b >> 6;
    case 29: return w.a << 8 | (w.r >> 5) << 5 | (w.g >> 5) << 2 | w.b >> 6;
  }
  return 0;
}

inline uint32_t From(int d, int s, uint32_t sv) { return Narrow(d, Widen(s, sv)); }

// Blend of a wide value by its alpha into destination value dv.
inline uint32_t AlphaBlend(int d, uint32_t dv, Wide s) {
  if (s.a == 0) return dv;
  const Wide dw = Widen(d, dv);
  if (s.a == 255 || (HasAlpha(d) && dw.a == 0)) return Narrow(d, s);
  const uint32_t b = HasAlpha(d) ? dw.a : 255;
  const uint32_t e = Mul(b, 255 - s.a);
  const uint32_t n = s.a + e;
  const uint32_t wd = e * 255 / n, ws = s.a * 255 / n;
  Wide out{n, Mul(wd, dw.r) + Mul(ws, s.r), Mul(wd, dw.g) + Mul(ws, s.g), Mul(wd, dw.b) + Mul(ws, s.b)};
  uint32_t v = Narrow(d, out);
  if (d == 22) v = (v & 0x00FFFFFFu) | (dv & 0xFF000000u);  // X byte kept
  if (d == 30) v = (v & 0x0FFFu) | (dv & 0xF000u);          // X nibble kept
  return v;
}

// The store of a source without blending: same format without alpha copies
// the bits, otherwise the colour is converted with alpha a.
inline uint32_t Store(int d, int s, uint32_t sv, uint32_t a) {
  if (d == s && !HasAlpha(d)) return sv;
  Wide w = Widen(s, sv);
  w.a = a;
  return Narrow(d, w);
}

// An X8R8G8B8 source counts as R8G8B8 except on R8G8B8 and X8R8G8B8 destinations.
inline void MapSource(int d, int& s, uint32_t& sv) {
  if (s == 22 && d != 20 && d != 22) {
    s = 20;
    sv &= 0xFFFFFF;
  }
}

inline uint32_t Blend(int d, int s, uint32_t dv, uint32_t sv, uint32_t o) {
  MapSource(d, s, sv);
  o &= 255;
  if (o == 0) return dv;
  const Wide sw = Widen(s, sv);
  if (Widen(d, dv) == sw) return dv;
  if (o == 255) {
    if (!HasAlpha(s)) return Store(d, s, sv, 255);
    return AlphaBlend(d, dv, sw);
  }
  Wide t = sw;
  t.a = Mul(o, sw.a);
  return AlphaBlend(d, dv, t);
}

// The colour bits a format keeps, as 0x00RRGGBB: white packed and widened again.
inline uint32_t ColourBits(int code) { return ToValue(Widen(code, Narrow(code, {255, 255, 255, 255}))) & 0x00FFFFFF; }

// A source matches the key when its colour agrees with the key's at the
// precision both formats keep; alpha never counts.
inline uint32_t BlendKeyed(int d, int s, uint32_t dv, uint32_t sv, uint32_t key, uint32_t o) {
  const uint32_t m = ColourBits(d) & ColourBits(s);
  if ((ToValue(Widen(s, sv)) & m) == (key & m)) return dv;
  return Blend(d, s, dv, sv, o);
}

inline uint32_t BlendToPlane(int d, int s, uint32_t dv, uint32_t sv, uint8_t& p, uint32_t o) {
  MapSource(d, s, sv);
  o &= 255;
  if (o == 0) return dv;
  Wide sw = Widen(s, sv);
  if (HasAlpha(s) && sw.a == 0) return dv;
  const uint32_t sa = Mul(o, sw.a);
  Wide dw = Widen(d, dv);
  if (p == 0 || (HasAlpha(d) && dw.a == 0)) {
    p = uint8_t(sa);
    return Store(d, s, sv, 255);
  }
  dw.a = Mul(p, dw.a);
  sw.a = sa;
  const Wide res = Widen(21, AlphaBlend(21, ToValue(dw), sw));
  p = uint8_t(res.a);
  Wide out = res;
  out.a = 255;
  return Narrow(d, out);
}

inline uint32_t BlendPlanes(int d, int s, uint32_t dv, uint32_t sv, uint8_t& p, uint32_t sp, uint32_t o) {
  o &= 255;
  if (o == 0) return dv;
  const int o2 = int(sp & 255) + int(o) - 255;
  return BlendToPlane(d, s, dv, sv, p, uint32_t(o2 < 0 ? 0 : o2));
}

}  // namespace ref
