// A plain in-memory image for the copy tests: pixel rows with spare bytes at
// the end of each row, an optional alpha plane, and a lock that can be made
// to fail or to refuse a second lock.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "pixel/copy/blit_image.h"
#include "pixel/core/color_key.h"
#include "pixel/core/pixel_format.h"

class CTestImage : public CBlitImage {
 public:
  // `spare` bytes follow each pixel row; `plane` adds an alpha plane.
  CTestImage(int width, int height, int format, bool plane = false, int spare = 3)
      : m_Width(width), m_Height(height), m_Format(format) {
    const int bytes = PixelFormatBytes(format) ? PixelFormatBytes(format) : 4;
    m_Pitch = width * bytes + spare;
    m_Pixels.assign(size_t(m_Pitch) * height, 0xCD);
    if (plane) {
      m_AlphaPitch = width + 1;
      m_Plane.assign(size_t(m_AlphaPitch) * height, 0xCD);
    }
  }

  // Lock behaviour: every Lock fails; or a Lock while locked is refused.
  bool m_FailLock = false;
  bool m_RefuseSecondLock = false;
  bool m_Valid = true;
  bool m_NullBits = false;
  bool m_Keyed = false;
  uint32_t m_StoredKey = 0xFF00FF00u;
  int m_LockDepth = 0;
  int m_OnBltCalls = 0;
  RECT m_LastAffected = {-1, -1, -1, -1};

  bool IsValid() override { return m_Valid; }
  bool IsColourKeyed() override { return m_Keyed; }
  SIZE GetSize() override { return {m_Width, m_Height}; }
  int GetFormat() override { return m_Format; }
  bool Lock() override {
    if (m_FailLock || (m_RefuseSecondLock && m_LockDepth > 0)) return false;
    ++m_LockDepth;
    return true;
  }
  void Unlock() override { --m_LockDepth; }
  BYTE* GetBits() override { return m_NullBits ? nullptr : m_Pixels.data(); }
  BYTE* GetAlphaBits() override { return m_Plane.empty() ? nullptr : m_Plane.data(); }
  int GetPitch() override { return m_Pitch; }
  int GetAlphaPitch() override { return m_Plane.empty() ? 0 : m_AlphaPitch; }
  uint32_t GetColourKey() override { return ReduceColourKey(m_StoredKey, m_Format); }
  void OnBlt(CBlitImage*, int, int, RECT, RECT, int, int, RECT affected) override {
    ++m_OnBltCalls;
    m_LastAffected = affected;
  }

  int Bytes() const { return PixelFormatBytes(m_Format); }
  uint32_t Pixel(int x, int y) const {
    const BYTE* p = m_Pixels.data() + size_t(y) * m_Pitch + size_t(x) * Bytes();
    uint32_t v = 0;
    for (int i = 0; i < Bytes(); ++i) v |= uint32_t(p[i]) << (8 * i);
    return v;
  }
  void SetPixel(int x, int y, uint32_t v) {
    BYTE* p = m_Pixels.data() + size_t(y) * m_Pitch + size_t(x) * Bytes();
    for (int i = 0; i < Bytes(); ++i) p[i] = BYTE(v >> (8 * i));
  }
  BYTE& Plane(int x, int y) { return m_Plane[size_t(y) * m_AlphaPitch + x]; }
  void Randomize(std::mt19937& rng) {
    for (auto& b : m_Pixels) b = BYTE(rng());
    for (auto& b : m_Plane) b = BYTE(rng());
  }

  std::vector<BYTE> m_Pixels;
  std::vector<BYTE> m_Plane;
  int m_Width, m_Height, m_Format;
  int m_Pitch = 0, m_AlphaPitch = 0;
};

// Every format code of the ten, in list order.
inline const std::vector<int>& AllFormats() {
  static const std::vector<int> kCodes(std::begin(kPixelFormatCodes), std::end(kPixelFormatCodes));
  return kCodes;
}
inline const char* FormatName(int code) { return kPixelFormatNames[PixelFormatIndex(code)]; }
