// Helpers of the UI tests: a drawable image that records its draws instead
// of drawing (no device needed), the corners a matrix puts a rectangle at,
// and the device fixture with pictures written as BMP files.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/matrix.h"
#include "image/draw_support.h"
#include "image/single_texture_image.h"
#include "image/tiled_texture_image.h"
#include "platform/raster/png_writer.h"

struct RecordedDraw {
  bool transformed;
  D3DMATRIX m;
  CFloatRect dst, src;
  D3DCOLOR colour;
};

// An image of a given size whose draws are recorded.
class RecordingImage : public CTextureImageRef {
 public:
  explicit RecordingImage(int w = 100, int h = 60) : size{w, h} {}
  using CTextureImage::GetSize;
  SIZE GetSize() override { return size; }
  bool DrawTransformedRect(const D3DMATRIX* m, CFloatRect dst, CFloatRect src, D3DCOLOR colour) override {
    draws.push_back({true, *m, dst, src, colour});
    return true;
  }
  bool DrawRect(CFloatRect dst, CFloatRect src, D3DCOLOR colour) override {
    D3DMATRIX id;
    MatrixIdentity(&id);
    draws.push_back({false, id, dst, src, colour});
    return true;
  }
  SIZE size;
  std::vector<RecordedDraw> draws;
};

struct Point2 {
  float x, y;
};

// (x, y) through m (row vector, w assumed 1).
inline Point2 Apply(const D3DMATRIX& m, float x, float y) {
  return {x * m._11 + y * m._21 + m._41, x * m._12 + y * m._22 + m._42};
}

// The four corners of a draw's destination rectangle on the screen:
// top-left, top-right, bottom-left, bottom-right.
inline std::vector<Point2> Corners(const RecordedDraw& d) {
  const CFloatRect& r = d.dst;
  return {Apply(d.m, r.left, r.top), Apply(d.m, r.right, r.top), Apply(d.m, r.left, r.bottom),
          Apply(d.m, r.right, r.bottom)};
}

inline ::testing::AssertionResult CornersNear(const std::vector<Point2>& got, const std::vector<Point2>& want,
                                              float tolerance) {
  for (size_t i = 0; i < 4; ++i)
    if (std::fabs(got[i].x - want[i].x) > tolerance || std::fabs(got[i].y - want[i].y) > tolerance)
      return ::testing::AssertionFailure() << "corner " << i << " at (" << got[i].x << ", " << got[i].y
                                           << ") wanted (" << want[i].x << ", " << want[i].y << ")";
  return ::testing::AssertionSuccess();
}

// The device fixture with a frame helper.
class UiOnDevice : public ImageOnDevice {
 protected:
  void SetUp() override {
    ImageOnDevice::SetUp();
    m_pDevice = MakeDevice();
    ASSERT_NE(m_pDevice, nullptr);
  }
  // A picture of w x h written as name.bmp with an alpha plane; pixel and
  // alpha come from the callbacks.
  template <class Pixel, class Alpha>
  void WritePicture(const std::string& name, int w, int h, Pixel pixel, Alpha alpha) {
    BmpFixture b;
    b.width = w;
    b.height = h;
    std::vector<uint8_t> plane;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        b.pixels.push_back(pixel(x, y));
        plane.push_back(uint8_t(alpha(x, y)));
      }
    WriteFileBytes(name + ".bmp", b.Bytes());
    WriteFileBytes(name + ".alp", plane);
  }
  std::vector<uint32_t> Frame(UINT* w, UINT* h) { return ReadBackBuffer(m_pDevice, w, h); }
  // Writes the frame where UI_FRAME_PNG says (a folder), if it is set.
  void SaveFrame(const std::string& name) {
    const char* folder = std::getenv("UI_FRAME_PNG");
    if (!folder) return;
    UINT w = 0, h = 0;
    std::vector<uint32_t> px = Frame(&w, &h);
    raster::WritePng(std::string(folder) + "/" + name + ".png", px.data(), int(w), int(h), int(w) * 4, false);
  }

  CD3DDevice* m_pDevice = nullptr;
};
