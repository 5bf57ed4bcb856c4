#include "platform/raster/pixel_format.h"

#include <cstring>

namespace raster {
namespace {

enum : uint32_t {
  kR8G8B8 = 20,
  kA8R8G8B8 = 21,
  kX8R8G8B8 = 22,
  kR5G6B5 = 23,
  kX1R5G5B5 = 24,
  kA1R5G5B5 = 25,
  kA4R4G4B4 = 26,
  kR3G3B2 = 27,
  kA8 = 28,
  kA8R3G3B2 = 29,
  kX4R4G4B4 = 30,
};

// Widen a bits-wide channel value to 8 bits by replicating its top bits.
inline uint32_t Widen(uint32_t v, int bits) {
  switch (bits) {
    case 1: return v ? 255 : 0;
    case 2: return v * 0x55;
    case 3: return (v << 5) | (v << 2) | (v >> 1);
    case 4: return v * 0x11;
    case 5: return (v << 3) | (v >> 2);
    case 6: return (v << 2) | (v >> 4);
    default: return v;
  }
}

// Narrow an 8-bit value to bits, rounding to the nearest level.
inline uint32_t Narrow(uint32_t v, int bits) {
  uint32_t max = (1u << bits) - 1;
  return (v * max + 127) / 255;
}

inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

inline uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

}  // namespace

int BytesPerPixel(uint32_t format) {
  switch (format) {
    case kR8G8B8: return 3;
    case kA8R8G8B8:
    case kX8R8G8B8: return 4;
    case kR5G6B5:
    case kX1R5G5B5:
    case kA1R5G5B5:
    case kA4R4G4B4:
    case kA8R3G3B2:
    case kX4R4G4B4: return 2;
    case kR3G3B2:
    case kA8: return 1;
    default: return 0;
  }
}

bool IsSupportedFormat(uint32_t format) { return BytesPerPixel(format) != 0; }

bool HasAlpha(uint32_t format) {
  return format == kA8R8G8B8 || format == kA1R5G5B5 || format == kA4R4G4B4 || format == kA8 || format == kA8R3G3B2;
}

uint32_t ReadPixelArgb(uint32_t format, const uint8_t* p) {
  switch (format) {
    case kR8G8B8: return Argb(255, p[2], p[1], p[0]);
    case kA8R8G8B8: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    case kX8R8G8B8: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v | 0xFF000000u;
    }
    case kR5G6B5: {
      uint32_t v = Load16(p);
      return Argb(255, Widen(v >> 11, 5), Widen((v >> 5) & 63, 6), Widen(v & 31, 5));
    }
    case kX1R5G5B5:
    case kA1R5G5B5: {
      uint32_t v = Load16(p);
      uint32_t a = format == kA1R5G5B5 ? Widen(v >> 15, 1) : 255;
      return Argb(a, Widen((v >> 10) & 31, 5), Widen((v >> 5) & 31, 5), Widen(v & 31, 5));
    }
    case kA4R4G4B4:
    case kX4R4G4B4: {
      uint32_t v = Load16(p);
      uint32_t a = format == kA4R4G4B4 ? Widen(v >> 12, 4) : 255;
      return Argb(a, Widen((v >> 8) & 15, 4), Widen((v >> 4) & 15, 4), Widen(v & 15, 4));
    }
    case kR3G3B2: {
      uint32_t v = p[0];
      return Argb(255, Widen(v >> 5, 3), Widen((v >> 2) & 7, 3), Widen(v & 3, 2));
    }
    case kA8R3G3B2: {
      uint32_t v = Load16(p);
      return Argb(v >> 8, Widen((v >> 5) & 7, 3), Widen((v >> 2) & 7, 3), Widen(v & 3, 2));
    }
    case kA8: return Argb(p[0], 0, 0, 0);
    default: return 0;
  }
}

void WritePixelArgb(uint32_t format, uint32_t c, uint8_t* p) {
  uint32_t a = c >> 24, r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
  switch (format) {
    case kR8G8B8:
      p[0] = (uint8_t)b;
      p[1] = (uint8_t)g;
      p[2] = (uint8_t)r;
      break;
    case kA8R8G8B8: std::memcpy(p, &c, 4); break;
    case kX8R8G8B8: {
      uint32_t v = c | 0xFF000000u;
      std::memcpy(p, &v, 4);
      break;
    }
    case kR5G6B5: Store16(p, (uint16_t)((Narrow(r, 5) << 11) | (Narrow(g, 6) << 5) | Narrow(b, 5))); break;
    case kX1R5G5B5:
    case kA1R5G5B5: {
      uint32_t av = format == kA1R5G5B5 ? (a >= 128 ? 1u : 0u) : 1u;
      Store16(p, (uint16_t)((av << 15) | (Narrow(r, 5) << 10) | (Narrow(g, 5) << 5) | Narrow(b, 5)));
      break;
    }
    case kA4R4G4B4:
    case kX4R4G4B4: {
      uint32_t av = format == kA4R4G4B4 ? Narrow(a, 4) : 15u;
      Store16(p, (uint16_t)((av << 12) | (Narrow(r, 4) << 8) | (Narrow(g, 4) << 4) | Narrow(b, 4)));
      break;
    }
    case kR3G3B2: p[0] = (uint8_t)((Narrow(r, 3) << 5) | (Narrow(g, 3) << 2) | Narrow(b, 2)); break;
    case kA8R3G3B2: Store16(p, (uint16_t)((a << 8) | (Narrow(r, 3) << 5) | (Narrow(g, 3) << 2) | Narrow(b, 2))); break;
    case kA8: p[0] = (uint8_t)a; break;
    default: break;
  }
}

void ReadRowArgb(uint32_t format, const uint8_t* src, uint32_t* dst, int count) {
  if (format == kA8R8G8B8) {
    std::memcpy(dst, src, (size_t)count * 4);
    return;
  }
  if (format == kX8R8G8B8) {
    std::memcpy(dst, src, (size_t)count * 4);
    for (int i = 0; i < count; ++i) dst[i] |= 0xFF000000u;
    return;
  }
  int bpp = BytesPerPixel(format);
  for (int i = 0; i < count; ++i) dst[i] = ReadPixelArgb(format, src + (size_t)i * bpp);
}

void WriteRowArgb(uint32_t format, const uint32_t* src, uint8_t* dst, int count) {
  if (format == kA8R8G8B8) {
    std::memcpy(dst, src, (size_t)count * 4);
    return;
  }
  int bpp = BytesPerPixel(format);
  for (int i = 0; i < count; ++i) WritePixelArgb(format, src[i], dst + (size_t)i * bpp);
}

}  // namespace raster
