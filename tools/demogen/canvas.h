// An RGBA picture in floats that the painters draw into with soft-edged
// shapes, and its writers: 24-bit or 8-bit grey BMP (rows bottom-up, padded to
// 4 bytes) with an ".alp" plane beside it (width x height bytes, top row
// first, no padding), and PNG for the contact sheet. Single-threaded; every
// result depends only on the calls made, so output is byte-identical per run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;  // 0..1, straight (not premultiplied) alpha
};

// "#rrggbb" or "#rrggbbaa"; anything else is opaque magenta so a typo shows.
Rgba ParseColour(const std::string& text);
Rgba Mix(const Rgba& x, const Rgba& y, float t);
Rgba WithAlpha(Rgba c, float a);

// Signed distance of a point to a shape: negative inside, in pixels.
using Distance = std::function<float(float x, float y)>;
// Colour of a shape at a point (for gradients inside a shape).
using Paint = std::function<Rgba(float x, float y)>;

Distance Circle(float cx, float cy, float r);
Distance Ellipse(float cx, float cy, float rx, float ry);
Distance RoundRect(float x0, float y0, float x1, float y1, float radius);
Distance Segment(float x0, float y0, float x1, float y1, float halfWidth);
Distance Polygon(std::vector<float> xy);  // x0, y0, x1, y1 ... (any simple polygon)

class Canvas {
 public:
  Canvas(int width, int height, Rgba fill = {});
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  Rgba& At(int x, int y) { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }
  const Rgba& At(int x, int y) const { return m_pixels[size_t(y) * size_t(m_width) + size_t(x)]; }

  // Composites `paint` over the picture wherever the shape covers it; the
  // edge is a linear ramp `soft` pixels wide centred on the outline, and the
  // coverage is further scaled by `opacity`. Only the box (x0, y0, x1, y1)
  // is visited: callers give the shape's bounds.
  void Fill(const Distance& shape, const Paint& paint, float soft, float x0, float y0, float x1, float y1,
            float opacity = 1.0f);
  void Fill(const Distance& shape, const Rgba& colour, float soft, float x0, float y0, float x1, float y1,
            float opacity = 1.0f);
  // Composites a whole picture over this one at (x, y).
  void Draw(const Canvas& source, int x, int y, float opacity = 1.0f);
  // Composites one source pixel (straight alpha, scaled by coverage).
  void Blend(int x, int y, const Rgba& colour, float coverage);
  // Box-filtered copy at another size.
  Canvas Scaled(int width, int height) const;

 private:
  int m_width;
  int m_height;
  std::vector<Rgba> m_pixels;
};

// Writes path (".bmp") and, when withAlpha, the ".alp" beside it. grey8
// writes an 8-bit palette BMP of greys from the red channel. False when a
// file cannot be written.
bool WriteBmp(const Canvas& canvas, const std::string& path, bool withAlpha, bool grey8 = false);
bool WritePng(const Canvas& canvas, const std::string& path);
