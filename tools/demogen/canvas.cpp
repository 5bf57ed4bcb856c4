/*
 * Draws soft-edged shapes in memory and saves them as BMP or PNG pictures. A Distance tells how
 * far a point lies from a shape's edge, negative inside; Fill samples it at pixel centres, turns
 * it into coverage and passes the paint to Blend, which composites it over what is there. Draw
 * goes through Blend too, so the order of calls decides what lies on top. Pixels are floats with
 * straight alpha, the colour not multiplied by it, and become bytes only when a file is written.
 */
#include "demogen/canvas.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// Clamping comes first so that values outside 0..1 cannot wrap in the cast; 0.5 gives 127.5 and
// rounds to 128.
uint8_t ToByte(float v) { return uint8_t(std::lround(Clamp01(v) * 255.0f)); }

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A failed open leaves the stream in a failed state, the write then does nothing, and the result
// is false.
bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

}  // namespace

// Takes #RRGGBB, with alpha 1, or #RRGGBBAA. #ff8000 gives about (1, 0.5, 0, 1). Text of another
// length or without the '#' gives opaque magenta.
Rgba ParseColour(const std::string& text) {
  unsigned v = 0;
  if (text.size() == 7 && text[0] == '#' && std::sscanf(text.c_str() + 1, "%6x", &v) == 1)
    return {float((v >> 16) & 255) / 255, float((v >> 8) & 255) / 255, float(v & 255) / 255, 1};
  if (text.size() == 9 && text[0] == '#' && std::sscanf(text.c_str() + 1, "%8x", &v) == 1)
    return {float((v >> 24) & 255) / 255, float((v >> 16) & 255) / 255, float((v >> 8) & 255) / 255,
            float(v & 255) / 255};
  return {1, 0, 1, 1};
}

Rgba Mix(const Rgba& x, const Rgba& y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Rgba WithAlpha(Rgba c, float a) {
  c.a = a;
  return c;
}

Distance Circle(float cx, float cy, float r) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

Distance Ellipse(float cx, float cy, float rx, float ry) {
  // Scaled-circle distance: exact on the axes, close enough elsewhere for soft edges.
  return [=](float x, float y) {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return (std::sqrt(dx * dx + dy * dy) - 1.0f) * std::min(rx, ry);
  };
}

// Works on the rectangle shrunk by radius and grows it back at the end, which rounds the corners.
// For 0,0..10,10 with radius 2, the centre has qx = qy = -3 and gives -3 - 2 = -5, the depth below
// the edge.
Distance RoundRect(float x0, float y0, float x1, float y1, float radius) {
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
  return [=](float x, float y) {
    const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
  };
}

Distance Segment(float x0, float y0, float x1, float y1, float halfWidth) {
  return [=](float x, float y) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / len2 : 0;
    // Clamping keeps the nearest point between the two ends, which gives the line round caps. With
    // equal ends t is 0 and the shape is a disc.
    t = Clamp01(t);
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) - halfWidth;
  };
}

// xy is a flat list of x, y pairs that the returned function owns. The outline closes itself,
// since j starts at the last corner and then trails i.
Distance Polygon(std::vector<float> xy) {
  return [xy = std::move(xy)](float x, float y) {
    const size_t n = xy.size() / 2;
    float best = 1e30f;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
      // Even-odd test: each edge crossed by a ray to the right flips inside. The first condition
      // is false for level edges, so yj - yi is not zero in the division.
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
      const float dx = xj - xi, dy = yj - yi;
      const float len2 = dx * dx + dy * dy;
      const float t = len2 > 0 ? Clamp01(((x - xi) * dx + (y - yi) * dy) / len2) : 0;
      best = std::min(best, std::hypot(x - (xi + t * dx), y - (yi + t * dy)));
    }
    return inside ? -best : best;
  };
}

Canvas::Canvas(int width, int height, Rgba fill)
    : m_width(width), m_height(height), m_pixels(size_t(width) * size_t(height), fill) {}

void Canvas::Blend(int x, int y, const Rgba& c, float coverage) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  const float sa = Clamp01(c.a * coverage);
  // Leaving here keeps oa above zero for the divisions below.
  if (sa <= 0) return;
  Rgba& d = At(x, y);
  const float da = d.a * (1 - sa);
  const float oa = sa + da;
  // Dividing by oa turns the weighted sum back into straight colour. White at 0.5 over opaque
  // black gives 0.5 grey with alpha 1; over a fully transparent pixel da is 0 and the new colour
  // stays unmixed.
  d.r = (c.r * sa + d.r * da) / oa;
  d.g = (c.g * sa + d.g * da) / oa;
  d.b = (c.b * sa + d.b * da) / oa;
  d.a = oa;
}

void Canvas::Fill(const Distance& shape, const Paint& paint, float soft, float x0, float y0, float x1, float y1,
                  float opacity) {
  // Only pixels in the given box, widened by soft and cut to the canvas, are visited, so the box
  // must enclose the shape or it is clipped.
  const int ix0 = std::max(0, int(std::floor(x0 - soft))), iy0 = std::max(0, int(std::floor(y0 - soft)));
  const int ix1 = std::min(m_width, int(std::ceil(x1 + soft)) + 1);
  const int iy1 = std::min(m_height, int(std::ceil(y1 + soft)) + 1);
  // The minimum keeps the division below away from zero and leaves hard shapes a narrow smoothed
  // edge.
  soft = std::max(soft, 0.75f);
  for (int y = iy0; y < iy1; ++y) {
    for (int x = ix0; x < ix1; ++x) {
      const float px = float(x) + 0.5f, py = float(y) + 0.5f;
      // The ramp is soft wide and centred on the edge: with soft 2, distances -1, 0 and 1 give
      // coverage 1, 0.5 and 0.
      const float coverage = Clamp01(0.5f - shape(px, py) / soft);
      if (coverage > 0) Blend(x, y, paint(px, py), coverage * opacity);
    }
  }
}

void Canvas::Fill(const Distance& shape, const Rgba& colour, float soft, float x0, float y0, float x1, float y1,
                  float opacity) {
  Fill(shape, [&](float, float) { return colour; }, soft, x0, y0, x1, y1, opacity);
}

// Blend skips targets outside the canvas, so x and y may be negative or let the source hang over
// an edge.
void Canvas::Draw(const Canvas& source, int x, int y, float opacity) {
  for (int sy = 0; sy < source.Height(); ++sy)
    for (int sx = 0; sx < source.Width(); ++sx) Blend(x + sx, y + sy, source.At(sx, sy), opacity);
}

Canvas Canvas::Scaled(int width, int height) const {
  Canvas out(width, height);
  for (int y = 0; y < height; ++y) {
    // The source rows averaged for this output row, at least one so that enlarging repeats pixels.
    // Shrinking 100 rows to 30, row 1 covers source rows 3 to 5.
    const int sy0 = y * m_height / height, sy1 = std::max(sy0 + 1, (y + 1) * m_height / height);
    for (int x = 0; x < width; ++x) {
      const int sx0 = x * m_width / width, sx1 = std::max(sx0 + 1, (x + 1) * m_width / width);
      // Alpha-weighted average, so transparent pixels lend no colour.
      float r = 0, g = 0, b = 0, a = 0;
      for (int j = sy0; j < sy1; ++j)
        for (int i = sx0; i < sx1; ++i) {
          const Rgba& p = At(i, j);
          r += p.r * p.a, g += p.g * p.a, b += p.b * p.a, a += p.a;
        }
      const float n = float((sy1 - sy0) * (sx1 - sx0));
      // Colour is divided by the alpha sum but alpha by the pixel count: one opaque red and one
      // clear pixel give pure red at alpha 0.5.
      out.At(x, y) = a > 0 ? Rgba{r / a, g / a, b / a, a / n} : Rgba{};
    }
  }
  return out;
}

bool WriteBmp(const Canvas& canvas, const std::string& path, bool withAlpha, bool grey8) {
  const int w = canvas.Width(), h = canvas.Height();
  const int bytesPerPixel = grey8 ? 1 : 3;
  // BMP rows are padded to a multiple of four bytes: five 24-bit pixels take 15 bytes and a pitch
  // of 16.
  const uint32_t pitch = uint32_t(w * bytesPerPixel + 3) & ~3u;
  const uint32_t offset = 54 + (grey8 ? 1024 : 0);
  std::vector<uint8_t> out;
  out.reserve(offset + pitch * uint32_t(h));
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + pitch * uint32_t(h));
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, uint32_t(w));
  Put32(out, uint32_t(h));
  Put16(out, 1);
  Put16(out, uint16_t(bytesPerPixel * 8));
  Put32(out, 0);
  Put32(out, pitch * uint32_t(h));
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, grey8 ? 256 : 0);
  Put32(out, 0);
  // The palette maps each index to the grey of the same value, so the pixel bytes below, taken
  // from red alone, are the brightness.
  if (grey8)
    for (uint32_t i = 0; i < 256; ++i) Put32(out, i | i << 8 | i << 16);
  // A positive height in the header means the bottom row is stored first.
  for (int y = h - 1; y >= 0; --y) {
    const size_t start = out.size();
    for (int x = 0; x < w; ++x) {
      const Rgba& p = canvas.At(x, y);
      if (grey8) {
        out.push_back(ToByte(p.r));
      } else {
        out.push_back(ToByte(p.b));
        out.push_back(ToByte(p.g));
        out.push_back(ToByte(p.r));
      }
    }
    while (out.size() - start < pitch) out.push_back(0);
  }
  if (!WriteAll(path, out)) return false;
  if (!withAlpha) return true;
  std::vector<uint8_t> plane;
  plane.reserve(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) plane.push_back(ToByte(canvas.At(x, y).a));
  // The alpha plane has no header or padding and runs top row first, unlike the BMP. path must end
  // in a dot and three letters: face.bmp gives face.alp.
  return WriteAll(path.substr(0, path.size() - 4) + ".alp", plane);
}

bool WritePng(const Canvas& canvas, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler given, libpng reports a failure by jumping back here, where both the
  // structures and the file are released.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, uint32_t(canvas.Width()), uint32_t(canvas.Height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(size_t(canvas.Width()) * 3);
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const Rgba& p = canvas.At(x, y);
      // Alpha is dropped, so a transparent pixel shows its stored colour.
      row[size_t(x) * 3] = ToByte(p.r);
      row[size_t(x) * 3 + 1] = ToByte(p.g);
      row[size_t(x) * 3 + 2] = ToByte(p.b);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
  return true;
}
