#include "demogen/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "demogen/random.h"

namespace {

constexpr float kPi = 3.14159265f;

Rgba Col(const Recipe& r, const std::string& key, const std::string& fallback) {
  return ParseColour(r.Text(key, fallback));
}

Rgba Darker(Rgba c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
Rgba Lighter(Rgba c, float f) { return Mix(c, {1, 1, 1, c.a}, f); }

// A shape over the whole canvas (small pictures) or within a box.
void Fill(Canvas& c, const Distance& d, const Rgba& colour, float soft = 1.0f, float opacity = 1.0f) {
  c.Fill(d, colour, soft, 0, 0, float(c.Width()), float(c.Height()), opacity);
}
void FillP(Canvas& c, const Distance& d, const Paint& p, float soft = 1.0f) {
  c.Fill(d, p, soft, 0, 0, float(c.Width()), float(c.Height()));
}
// A shape with a dark rim `line` pixels wide, cel style.
void Outlined(Canvas& c, const Distance& d, const Paint& p, const Rgba& line, float width = 2.0f) {
  Fill(c, [&](float x, float y) { return d(x, y) - width; }, line, 1.2f);
  FillP(c, d, p, 1.0f);
}
Paint Flat(Rgba c) {
  return [c](float, float) { return c; };
}
Paint VerticalGradient(Rgba top, Rgba bottom, float y0, float y1) {
  return [=](float, float y) { return Mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f)); };
}

// Gradient through evenly spaced stops, from the top of the picture down.
void GradientBackground(Canvas& c, const std::vector<Rgba>& stops) {
  for (int y = 0; y < c.Height(); ++y) {
    const float t = float(y) / float(c.Height() - 1) * float(stops.size() - 1);
    const size_t i = std::min(size_t(t), stops.size() - 2);
    const Rgba row = Mix(stops[i], stops[i + 1], t - float(i));
    for (int x = 0; x < c.Width(); ++x) c.At(x, y) = WithAlpha(row, 1);
  }
}

std::vector<Rgba> Stops(const Recipe& r, const std::string& key, const std::string& fallback) {
  std::vector<Rgba> out;
  std::istringstream in(r.Text(key, fallback));
  for (std::string f; in >> f;) out.push_back(ParseColour(f));
  if (out.size() < 2) out.push_back(out.empty() ? Rgba{0, 0, 0, 1} : out[0]);
  return out;
}

// A cloud: a cluster of soft ellipses, lit from above.
void Cloud(Canvas& c, Random& rnd, float cx, float cy, float size, Rgba light, Rgba shade) {
  const int puffs = 7 + int(rnd.Next() % 5);
  for (int i = 0; i < puffs; ++i) {
    const float px = cx + rnd.Range(-1.2f, 1.2f) * size, py = cy + rnd.Range(-0.35f, 0.15f) * size;
    const float rx = size * rnd.Range(0.35f, 0.6f), ry = rx * rnd.Range(0.55f, 0.75f);
    c.Fill(Ellipse(px, py, rx, ry), VerticalGradient(light, shade, py - ry, py + ry), size * 0.25f, px - rx, py - ry,
           px + rx, py + ry, 0.9f);
  }
}

// Rolling hills: a band whose top follows a sum of sines.
void Hills(Canvas& c, Random& rnd, float base, float height, Rgba top, Rgba bottom) {
  const float p1 = rnd.Range(0, 6.28f), p2 = rnd.Range(0, 6.28f);
  for (int x = 0; x < c.Width(); ++x) {
    const float fx = float(x);
    const float ridge = base - height * (0.6f * std::sin(fx / 140.0f + p1) + 0.4f * std::sin(fx / 57.0f + p2) + 1) / 2;
    for (int y = std::max(0, int(ridge) - 1); y < c.Height(); ++y) {
      const float cover = std::clamp(float(y) + 0.5f - ridge, 0.0f, 1.0f);
      c.Blend(x, y, Mix(top, bottom, std::clamp((float(y) - ridge) / (float(c.Height()) - ridge), 0.0f, 1.0f)), cover);
    }
  }
}

void Glow(Canvas& c, float cx, float cy, float r, Rgba colour, float strength) {
  const int x0 = std::max(0, int(cx - r)), x1 = std::min(c.Width(), int(cx + r) + 1);
  const int y0 = std::max(0, int(cy - r)), y1 = std::min(c.Height(), int(cy + r) + 1);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) / r;
      if (d < 1) c.Blend(x, y, colour, strength * (1 - d) * (1 - d));
    }
}

// A four-pointed star of `size` pixels with a glow, as seen on a night sky.
void Star(Canvas& c, float cx, float cy, float size, Rgba colour) {
  Glow(c, cx, cy, size * 5, colour, 0.45f);
  for (const float a : {0.0f, kPi / 2})
    c.Fill(Segment(cx - size * std::cos(a), cy - size * std::sin(a), cx + size * std::cos(a), cy + size * std::sin(a), 0.7f),
           colour, 1.2f, cx - size - 2, cy - size - 2, cx + size + 2, cy + size + 2);
  c.Fill(Circle(cx, cy, size * 0.25f), colour, 1.2f, cx - size, cy - size, cx + size, cy + size);
}

// "wash = #rrggbbaa": a colour laid over the whole picture (dusk, night).
void Wash(const Recipe& r, Canvas& c) {
  if (r.Text("wash").empty()) return;
  const Rgba wash = Col(r, "wash", "#00000000");
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) c.Blend(x, y, wash, 1.0f);
}

// Shelves of books filling the box, `rows` rows, spines of random widths.
void Bookcase(Canvas& c, Random& rnd, float x0, float y0, float x1, float y1, int rows, Rgba wood) {
  c.Fill(RoundRect(x0, y0, x1, y1, 4), wood, 1.5f, x0 - 10, y0 - 10, x1 + 10, y1 + 10);
  c.Fill(RoundRect(x0 - 6, y0 - 12, x1 + 6, y0 + 4, 3), Lighter(wood, 0.1f), 1.5f, x0 - 16, y0 - 20, x1 + 16, y0 + 10);
  const float pitch = (y1 - y0 - 12) / float(rows);
  const char* const spines[] = {"#3f6fa8", "#b8483f", "#4f8a52", "#7a5a9e", "#c28a3a", "#2f4f6f"};
  for (int shelf = 0; shelf < rows; ++shelf) {
    const float top = y0 + 10 + float(shelf) * pitch, bottom = top + pitch - 8;
    c.Fill(RoundRect(x0 + 10, top, x1 - 10, bottom, 2), Darker(wood, 0.5f), 1, x0, top - 5, x1, bottom + 5);
    float x = x0 + 14;
    while (true) {
      const float w = rnd.Range(8, 18), h = rnd.Range(0.65f, 0.95f) * (bottom - top);
      if (x + w > x1 - 14) break;
      const Rgba book = Mix(ParseColour(spines[rnd.Next() % 6]), ParseColour("#e8d6a8"), rnd.Range(0, 0.35f));
      c.Fill(RoundRect(x, bottom - h, x + w, bottom, 1.5f), book, 1, x - 2, bottom - h - 2, x + w + 2, bottom + 2);
      c.Fill(RoundRect(x + 2, bottom - h + 6, x + w - 2, bottom - h + 9, 1), Lighter(book, 0.5f), 1, x, bottom - h, x + w,
             bottom);
      c.Fill(RoundRect(x + 2, bottom - 12, x + w - 2, bottom - 9, 1), Lighter(book, 0.4f), 1, x, bottom - 14, x + w, bottom);
      x += w + rnd.Range(0.5f, 2.5f);
    }
  }
}

// --- backgrounds ------------------------------------------------------------

void PaintSky(const Recipe& r, Canvas& c) {
  Random rnd(uint64_t(r.Number("seed", 1)));
  GradientBackground(c, Stops(r, "sky", "#3d7fd9 #8fc3f0 #e6f4ff"));
  if (r.Text("sun") != "none") {
    Glow(c, float(r.Number("sun_x", 620)), float(r.Number("sun_y", 110)), 260, Col(r, "sun", "#fff6d8"), 0.8f);
    c.Fill(Circle(float(r.Number("sun_x", 620)), float(r.Number("sun_y", 110)), 34), Col(r, "sun", "#fff6d8"), 6, 500, 0, 760,
           260);
  }
  const int clouds = int(r.Number("clouds", 8));
  for (int i = 0; i < clouds; ++i) {
    const float cx = rnd.Range(-40, 840), cy = rnd.Range(60, 330);
    Cloud(c, rnd, cx, cy, rnd.Range(40, 90) * (0.6f + cy / 400), Col(r, "cloud", "#ffffff"), Col(r, "cloud_shade", "#c9d9ee"));
  }
  Hills(c, rnd, 470, 90, Col(r, "far_hill", "#7fa6c9"), Col(r, "far_hill2", "#9dbcd6"));
  Hills(c, rnd, 540, 80, Col(r, "hill", "#5d9b5a"), Col(r, "hill2", "#3f7a45"));
  const std::vector<std::string> star = r.Fields("star");  // x y: one bright star
  if (star.size() == 2) Star(c, float(std::atof(star[0].c_str())), float(std::atof(star[1].c_str())), 9, {1, 0.98f, 0.88f, 1});
  Wash(r, c);
}

void PaintRoom(const Recipe& r, Canvas& c) {
  Random rnd(uint64_t(r.Number("seed", 2)));
  const Rgba wall = Col(r, "wall", "#efe0c8"), floor = Col(r, "floor", "#a8744a");
  GradientBackground(c, {Lighter(wall, 0.2f), wall, Darker(wall, 0.9f)});
  // Floor with planks.
  for (int y = 430; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const int plank = (y - 430) / 28;
      const float grain = 0.94f + 0.06f * std::sin(float(x) * 0.05f + float(plank) * 2.1f);
      Rgba p = Darker(floor, grain * (0.85f + 0.15f * float(y - 430) / 170));
      if ((y - 430) % 28 == 0) p = Darker(floor, 0.6f);
      c.At(x, y) = WithAlpha(p, 1);
    }
  c.Fill(RoundRect(-10, 420, 810, 434, 2), Darker(wall, 0.75f), 1.5f, 0, 410, 800, 440);  // skirting board
  // Window with the day sky, clouds and a frame.
  const float wx0 = 430, wy0 = 70, wx1 = 730, wy1 = 320;
  c.Fill(RoundRect(wx0 - 14, wy0 - 14, wx1 + 14, wy1 + 14, 6), Col(r, "frame", "#fbf7f0"), 1.5f, wx0 - 20, wy0 - 20,
         wx1 + 20, wy1 + 20);
  c.Fill(RoundRect(wx0, wy0, wx1, wy1, 2), VerticalGradient(Col(r, "sky_top", "#6aa8e8"), Col(r, "sky_bottom", "#d8ecff"), wy0, wy1),
         1, wx0, wy0, wx1, wy1);
  for (int i = 0; i < int(r.Number("window_clouds", 3)); ++i)
    Cloud(c, rnd, wx0 + 60 + 90 * float(i), wy0 + 60 + 40 * float(i % 2), 26, {1, 1, 1, 1}, {0.85f, 0.9f, 0.97f, 1});
  if (const int stars = int(r.Number("window_stars", 0)); stars > 0) {
    Random sky(uint64_t(r.Number("seed", 2)) + 100);
    for (int i = 0; i < stars; ++i) {
      const float x = sky.Range(wx0 + 4, wx1 - 4), y = sky.Range(wy0 + 4, wy1 - 4);
      c.Fill(Circle(x, y, sky.Range(0.6f, 1.3f)), {1, 1, 0.95f, 1}, 1, x - 3, y - 3, x + 3, y + 3, sky.Range(0.4f, 1.0f));
    }
    c.Fill(Circle(wx1 - 70, wy0 + 60, 22), ParseColour("#fff4cf"), 2, wx1 - 100, wy0 + 30, wx1 - 40, wy0 + 90);
  }
  c.Fill(RoundRect(wx0, (wy0 + wy1) / 2 - 5, wx1, (wy0 + wy1) / 2 + 5, 2), Col(r, "frame", "#fbf7f0"), 1, wx0, wy0, wx1, wy1);
  c.Fill(RoundRect((wx0 + wx1) / 2 - 5, wy0, (wx0 + wx1) / 2 + 5, wy1, 2), Col(r, "frame", "#fbf7f0"), 1, wx0, wy0, wx1, wy1);
  // Curtains.
  const Rgba curtain = Col(r, "curtain", "#d9826b");
  for (int side = 0; side < 2; ++side) {
    const float x = side ? wx1 + 4 : wx0 - 64;
    c.Fill(Polygon({x, wy0 - 30, x + 60, wy0 - 30, x + (side ? 50 : 70), wy1 + 60, x + (side ? -10 : 10), wy1 + 60}),
           [&](float px, float) { return Darker(curtain, 0.85f + 0.15f * std::sin((px - x) * 0.25f)); }, 1.5f, x - 20,
           wy0 - 40, x + 80, wy1 + 70);
  }
  c.Fill(RoundRect(wx0 - 90, wy0 - 40, wx1 + 90, wy0 - 30, 4), Darker(curtain, 0.6f), 1, wx0 - 100, wy0 - 50, wx1 + 100, wy0 - 20);
  // Sunlight on the floor.
  c.Fill(Polygon({wx0 - 40, 440, wx1 - 40, 440, wx1 + 120, 600, wx0 + 20, 600}), {1, 0.97f, 0.85f, 1}, 30, 300, 430, 900, 600,
         float(r.Number("sunlight", 0.25)));
  // Bookshelf on the left.
  const Rgba wood = Col(r, "wood", "#7a4f31");
  c.Fill(RoundRect(40, 140, 250, 430, 4), wood, 1.5f, 30, 130, 260, 440);
  for (int shelf = 0; shelf < 3; ++shelf) {
    const float top = 155 + float(shelf) * 92, bottom = top + 80;
    c.Fill(RoundRect(52, top, 238, bottom, 2), Darker(wood, 0.55f), 1, 40, top - 5, 250, bottom + 5);
    float x = 56;
    while (x < 226) {
      const float w = rnd.Range(10, 22), h = rnd.Range(50, 76);
      const Rgba book = Mix(ParseColour(rnd.Next() % 2 ? "#3f6fa8" : "#b8483f"), ParseColour("#e8c65a"), rnd.Range(0, 0.6f));
      if (x + w > 234) break;
      c.Fill(RoundRect(x, bottom - h, x + w, bottom, 1.5f), book, 1, x - 2, bottom - h - 2, x + w + 2, bottom + 2);
      c.Fill(RoundRect(x + 2, bottom - h + 8, x + w - 2, bottom - h + 12, 1), Lighter(book, 0.5f), 1, x, bottom - h, x + w, bottom);
      x += w + rnd.Range(1, 4);
    }
  }
  // Desk and a lamp.
  c.Fill(RoundRect(280, 360, 560, 378, 3), Lighter(wood, 0.15f), 1.5f, 270, 350, 570, 390);
  c.Fill(RoundRect(292, 378, 306, 470, 2), Darker(wood, 0.8f), 1, 280, 370, 320, 480);
  c.Fill(RoundRect(534, 378, 548, 470, 2), Darker(wood, 0.8f), 1, 520, 370, 560, 480);
  c.Fill(Polygon({310, 300, 350, 300, 362, 330, 298, 330}), Col(r, "lamp", "#f4d36b"), 1.5f, 290, 290, 370, 340);
  c.Fill(Segment(330, 330, 330, 358, 3), Darker(wood, 0.5f), 1, 320, 325, 340, 362);
  Glow(c, 330, 320, 120, {1, 0.93f, 0.7f, 1}, 0.35f);
  // A picture frame on the wall.
  c.Fill(RoundRect(300, 120, 390, 200, 3), wood, 1.2f, 290, 110, 400, 210);
  c.Fill(RoundRect(308, 128, 382, 192, 2), VerticalGradient(ParseColour("#f6c28b"), ParseColour("#7db36d"), 128, 192), 1, 300, 120, 390, 200);
  // Soft vignette.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const float d = std::hypot((float(x) - 400) / 520, (float(y) - 300) / 420);
      if (d > 0.7f) c.Blend(x, y, {0.2f, 0.12f, 0.08f, 1}, std::min(0.35f, (d - 0.7f) * 0.8f));
    }
  // At night: the room darkened, the desk lamp's light over it.
  Wash(r, c);
  if (const float light = float(r.Number("lamp_light", 0)); light > 0) {
    Glow(c, 330, 330, 260, {1, 0.88f, 0.6f, 1}, light);
    c.Fill(Polygon({310, 300, 350, 300, 362, 330, 298, 330}), Lighter(Col(r, "lamp", "#f4d36b"), 0.4f), 1.5f, 290, 290, 370, 340);
  }
}

void PaintStreet(const Recipe& r, Canvas& c) {
  Random rnd(uint64_t(r.Number("seed", 3)));
  GradientBackground(c, Stops(r, "sky", "#070b24 #1b2452 #4a3a6e"));
  for (int i = 0; i < int(r.Number("stars", 160)); ++i) {
    const float x = rnd.Range(0, 800), y = rnd.Range(0, 330), b = rnd.Range(0.3f, 1.0f);
    c.Fill(Circle(x, y, rnd.Range(0.5f, 1.4f)), {1, 1, 0.95f, 1}, 1, x - 3, y - 3, x + 3, y + 3, b);
  }
  const float mx = float(r.Number("moon_x", 150)), my = float(r.Number("moon_y", 100));
  if (r.Text("moon") != "none") {
    Glow(c, mx, my, 170, Col(r, "moon", "#fff4cf"), 0.35f);
    c.Fill(Circle(mx, my, 38), Col(r, "moon", "#fff4cf"), 2, mx - 45, my - 45, mx + 45, my + 45);
    c.Fill(Circle(mx - 12, my + 8, 7), Darker(Col(r, "moon", "#fff4cf"), 0.9f), 3, mx - 25, my - 5, mx, my + 20);
    c.Fill(Circle(mx + 10, my - 12, 5), Darker(Col(r, "moon", "#fff4cf"), 0.92f), 3, mx, my - 22, mx + 20, my);
  }
  // By day or at dusk: the sun (behind the buildings when low) and clouds.
  if (!r.Text("sun").empty()) {
    const float sx = float(r.Number("sun_x", 620)), sy = float(r.Number("sun_y", 100));
    Glow(c, sx, sy, 280, Col(r, "sun", "#fff6d8"), 0.8f);
    c.Fill(Circle(sx, sy, 36), Col(r, "sun", "#fff6d8"), 5, sx - 45, sy - 45, sx + 45, sy + 45);
  }
  if (const int clouds = int(r.Number("clouds", 0)); clouds > 0) {
    Random sky(uint64_t(r.Number("seed", 3)) + 100);
    for (int i = 0; i < clouds; ++i)
      Cloud(c, sky, sky.Range(-40, 840), sky.Range(40, 200), sky.Range(30, 60), Col(r, "cloud", "#ffffff"),
            Col(r, "cloud_shade", "#c9d9ee"));
  }
  const std::vector<Rgba> window = Stops(r, "window", "#ffd98a #fff3c4");
  const float lit = float(r.Number("lit", 1));
  // Buildings, far row then near row, with lit windows.
  for (int row = 0; row < 2; ++row) {
    float x = -20;
    const Rgba body = row ? Col(r, "near", "#1a1830") : Col(r, "far", "#2b2b4e");
    while (x < 820) {
      const float w = rnd.Range(70, 140), h = row ? rnd.Range(160, 300) : rnd.Range(200, 330);
      const float top = 440 - h + (row ? 20 : 0);
      c.Fill(RoundRect(x, top, x + w, 470, 2), body, 1, x - 2, top - 2, x + w + 2, 472);
      for (float wy = top + 14; wy < 440; wy += 26)
        for (float wx = x + 10; wx + 12 < x + w - 6; wx += 22) {
          if (rnd.Unit() < (row ? 0.45f : 0.3f) * lit) {
            const Rgba pane = Mix(window[0], window[1], rnd.Unit());
            c.Fill(RoundRect(wx, wy, wx + 12, wy + 14, 1), pane, 1, wx - 1, wy - 1, wx + 13, wy + 15, row ? 0.95f : 0.6f);
          }
        }
      x += w + rnd.Range(-10, 8);
    }
  }
  // Road and pavement.
  const std::vector<Rgba> road = Stops(r, "road", "#2a2838 #15141f");
  c.Fill(RoundRect(-10, 468, 810, 610, 0), VerticalGradient(road[0], road[1], 468, 600), 1, 0, 460, 800, 600);
  c.Fill(RoundRect(-10, 462, 810, 480, 0), Col(r, "pavement", "#3b3950"), 1, 0, 455, 800, 485);
  for (int i = 0; i < 6; ++i) {
    const float x = 40 + float(i) * 150;
    c.Fill(Polygon({x, 548, x + 70, 548, x + 78, 556, x + 8, 556}), ParseColour("#d8d6c0"), 1, x - 5, 540, x + 85, 562, 0.7f);
  }
  // Street lamps with warm glows and their reflections on the wet road.
  for (int i = 0; i < 3; ++i) {
    const float lx = 140 + float(i) * 260;
    c.Fill(Segment(lx, 470, lx, 300, 3.5f), ParseColour("#0d0c16"), 1, lx - 8, 295, lx + 8, 475);
    c.Fill(Segment(lx, 300, lx + 26, 292, 3), ParseColour("#0d0c16"), 1, lx - 5, 285, lx + 32, 305);
    c.Fill(Ellipse(lx + 30, 298, 10, 6), Col(r, "lamp", "#ffe3a0"), 1.5f, lx + 15, 288, lx + 45, 308);
    const float glow = float(r.Number("lamp_glow", 1));
    if (glow > 0) {
      Glow(c, lx + 30, 300, 110, Col(r, "lamp", "#ffe3a0"), 0.5f * glow);
      Glow(c, lx + 30, 540, 80, Col(r, "lamp", "#ffe3a0"), 0.18f * glow);
    }
  }
  // Puddles on the road after rain, mirroring the sky (its stops upside down).
  if (const int puddles = int(r.Number("puddles", 0)); puddles > 0) {
    Random wet(uint64_t(r.Number("seed", 3)) + 200);
    const std::vector<Rgba> sky = Stops(r, "sky", "#070b24 #1b2452 #4a3a6e");
    for (int i = 0; i < puddles; ++i) {
      const float px = wet.Range(60, 740), py = wet.Range(500, 585), rx = wet.Range(50, 110), ry = rx * wet.Range(0.14f, 0.2f);
      c.Fill(Ellipse(px, py, rx, ry), VerticalGradient(sky.back(), sky.front(), py - ry, py + ry), 2.5f, px - rx, py - ry,
             px + rx, py + ry, 0.85f);
      c.Fill(Ellipse(px - rx * 0.3f, py - ry * 0.2f, rx * 0.35f, ry * 0.25f), {1, 1, 1, 1}, 2, px - rx, py - ry, px + rx, py + ry,
             0.35f);
    }
  }
  Wash(r, c);
}

// The seaside: sky and sun above the horizon, an island on it, the sea with
// wave crests that grow toward the viewer and the sun's glitter, then a beach
// with foam along its wet edge.
void PaintSea(const Recipe& r, Canvas& c) {
  Random rnd(uint64_t(r.Number("seed", 6)));
  const float horizon = float(r.Number("horizon", 290)), shore = float(r.Number("shore", 470));
  const std::vector<Rgba> sky = Stops(r, "sky", "#3d7fd9 #8fc3f0 #e6f4ff");
  const std::vector<Rgba> sea = Stops(r, "sea", "#8cc4e6 #3a8fc8 #2a9ab8");
  for (int y = 0; y < c.Height(); ++y) {
    const bool above = float(y) < horizon;
    const std::vector<Rgba>& stops = above ? sky : sea;
    const float t = above ? float(y) / horizon : std::min(1.0f, (float(y) - horizon) / (shore - horizon));
    const float f = t * float(stops.size() - 1);
    const size_t i = std::min(size_t(f), stops.size() - 2);
    const Rgba row = Mix(stops[i], stops[i + 1], f - float(i));
    for (int x = 0; x < c.Width(); ++x) c.At(x, y) = WithAlpha(row, 1);
  }
  const float sx = float(r.Number("sun_x", 600)), sy = float(r.Number("sun_y", 100));
  const Rgba sun = Col(r, "sun", "#fff6d8");
  Glow(c, sx, sy, 260, sun, 0.8f);
  c.Fill(Circle(sx, sy, 32), sun, 5, sx - 40, sy - 40, sx + 40, sy + 40);
  for (int i = 0; i < int(r.Number("clouds", 5)); ++i) {
    const float cx = rnd.Range(-40, 840), cy = rnd.Range(50, horizon - 90);
    Cloud(c, rnd, cx, cy, rnd.Range(30, 60), Col(r, "cloud", "#ffffff"), Col(r, "cloud_shade", "#c9d9ee"));
  }
  // A far island: a low mound cut off by the horizon.
  const Rgba island = Col(r, "island", "#6f97b5");
  c.Fill(Ellipse(150, horizon + 4, 140, 26), island, 1.5f, 0, horizon - 40, 320, horizon);
  c.Fill(Ellipse(250, horizon + 2, 60, 14), Lighter(island, 0.15f), 1.5f, 180, horizon - 20, 320, horizon);
  Glow(c, 400, horizon, 420, {1, 1, 1, 1}, 0.25f);  // haze on the horizon
  // Wave crests: short pale strokes, longer and thicker nearer the shore.
  for (int i = 0; i < 300; ++i) {
    const float t = rnd.Unit(), y = horizon + 3 + (shore - horizon - 6) * t * t;
    const float x = rnd.Range(-20, 820), len = 4 + 40 * t * t, thick = 0.4f + 1.3f * t;
    c.Fill(Segment(x - len, y, x + len, y - 0.5f, thick), {1, 1, 1, 1}, 1.2f, x - len - 3, y - 4, x + len + 3, y + 4,
           0.2f + 0.3f * t);
  }
  // The sun's glitter, a band of bright flecks under it.
  for (int i = 0; i < 160; ++i) {
    const float t = rnd.Unit(), y = horizon + 2 + (shore - horizon) * 0.8f * t;
    const float x = sx + rnd.Range(-1, 1) * (12 + 110 * t), len = 2 + 10 * t;
    c.Fill(Segment(x - len, y, x + len, y, 0.6f + 0.8f * t), Lighter(sun, 0.5f), 1, x - len - 2, y - 3, x + len + 2, y + 3,
           0.5f + 0.4f * rnd.Unit());
  }
  // The beach: a wavy edge, dark wet sand, foam, then dry sand.
  const Rgba sand = Col(r, "sand", "#f2dfb0"), wet = Col(r, "wet_sand", "#c9ae7e");
  const float p1 = rnd.Range(0, 6.28f), p2 = rnd.Range(0, 6.28f);
  for (int x = 0; x < c.Width(); ++x) {
    const float fx = float(x);
    const float edge = shore + 10 * std::sin(fx / 90 + p1) + 5 * std::sin(fx / 37 + p2);
    for (int y = std::max(0, int(edge) - 1); y < c.Height(); ++y) {
      const float d = float(y) + 0.5f - edge;  // depth below the edge
      const float cover = std::clamp(d, 0.0f, 1.0f);
      const Rgba ground =
          Mix(wet, Darker(sand, 0.96f + 0.04f * float(y - int(edge)) / 130), std::clamp((d - 8) / 22, 0.0f, 1.0f));
      c.Blend(x, y, ground, cover);
      if (d < 9) c.Blend(x, y, {1, 1, 1, 1}, 0.85f * (1 - std::fabs(d - 3) / 6) * (d > -3 ? 1.0f : 0.0f));
    }
  }
  // Pebbles and shells on the dry sand.
  for (int i = 0; i < 40; ++i) {
    const float x = rnd.Range(0, 800), y = rnd.Range(shore + 40, 595), rx = rnd.Range(1.5f, 4);
    c.Fill(Ellipse(x, y, rx, rx * 0.6f), Darker(sand, rnd.Range(0.6f, 0.85f)), 1, x - 5, y - 4, x + 5, y + 4, 0.8f);
  }
}

// A reading room: bookcases along the wall, a tall window between them, a
// long table with reading lamps, and a carpet.
void PaintLibrary(const Recipe& r, Canvas& c) {
  Random rnd(uint64_t(r.Number("seed", 7)));
  const Rgba wall = Col(r, "wall", "#d8c3a0"), wood = Col(r, "wood", "#6a4228"), carpet = Col(r, "carpet", "#7a3038");
  GradientBackground(c, {Lighter(wall, 0.15f), wall, Darker(wall, 0.85f)});
  // Wall panelling below the shelves' tops.
  for (int i = 0; i < 9; ++i)
    c.Fill(Segment(float(i) * 100, 40, float(i) * 100, 440, 1), Darker(wall, 0.85f), 1, float(i) * 100 - 3, 30,
           float(i) * 100 + 3, 450, 0.5f);
  // The tall window in the middle, its sky and light.
  const float wx0 = 330, wy0 = 60, wx1 = 470, wy1 = 330;
  c.Fill(RoundRect(wx0 - 12, wy0 - 12, wx1 + 12, wy1 + 12, 60), Darker(wood, 1.2f), 1.5f, wx0 - 20, wy0 - 20, wx1 + 20, wy1 + 20);
  c.Fill(RoundRect(wx0, wy0, wx1, wy1, 52), VerticalGradient(ParseColour("#74aee8"), ParseColour("#dcefff"), wy0, wy1), 1, wx0,
         wy0, wx1, wy1);
  Cloud(c, rnd, wx0 + 60, wy0 + 120, 20, {1, 1, 1, 1}, {0.85f, 0.9f, 0.97f, 1});
  c.Fill(RoundRect((wx0 + wx1) / 2 - 4, wy0, (wx0 + wx1) / 2 + 4, wy1, 2), Darker(wood, 1.2f), 1, wx0, wy0, wx1, wy1);
  for (int i = 1; i < 4; ++i) {
    const float y = wy0 + 40 + float(i) * 60;
    c.Fill(RoundRect(wx0, y - 3, wx1, y + 3, 1), Darker(wood, 1.2f), 1, wx0, y - 5, wx1, y + 5);
  }
  // Bookcases, floor to near the ceiling, on both sides of the window.
  Bookcase(c, rnd, 20, 50, 300, 440, 5, wood);
  Bookcase(c, rnd, 500, 50, 780, 440, 5, wood);
  // Floor and carpet.
  for (int y = 440; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const float grain = 0.92f + 0.08f * std::sin(float(x) * 0.04f + float((y - 440) / 24) * 1.7f);
      c.At(x, y) = WithAlpha(Darker(Lighter(wood, 0.25f), grain * (0.8f + 0.2f * float(y - 440) / 160)), 1);
    }
  c.Fill(Polygon({120, 470, 680, 470, 760, 600, 40, 600}), VerticalGradient(carpet, Darker(carpet, 0.8f), 470, 600), 1.5f, 30,
         460, 770, 600);
  const Distance trim = Polygon({136, 478, 664, 478, 736, 594, 64, 594});
  c.Fill([&](float x, float y) { return std::fabs(trim(x, y)) - 1.5f; }, ParseColour("#d8b060"), 1, 50, 470, 750, 600, 0.8f);
  // The sunlight from the window across the floor.
  c.Fill(Polygon({wx0 + 10, 440, wx1 - 10, 440, wx1 + 80, 600, wx0 - 80, 600}), {1, 0.97f, 0.85f, 1}, 30, 200, 430, 600, 600,
         0.2f);
  // The long reading table, chairs' backs in front of it, two green lamps.
  c.Fill(RoundRect(150, 400, 650, 420, 3), Lighter(wood, 0.2f), 1.5f, 140, 390, 660, 430);
  c.Fill(RoundRect(150, 420, 650, 428, 2), Darker(wood, 0.7f), 1, 140, 415, 660, 432);
  for (const float lx : {170.0f, 630.0f})
    c.Fill(RoundRect(lx - 8, 428, lx + 8, 520, 2), Darker(wood, 0.7f), 1, lx - 12, 420, lx + 12, 525);
  for (const float lx : {260.0f, 540.0f}) {
    c.Fill(Segment(lx, 400, lx, 370, 2.5f), ParseColour("#c8a04a"), 1, lx - 5, 365, lx + 5, 402);
    c.Fill(Polygon({lx - 30, 372, lx + 30, 372, lx + 22, 352, lx - 22, 352}), ParseColour("#2f7a4a"), 1.5f, lx - 35, 345, lx + 35,
           378);
    Glow(c, lx, 385, 90, {1, 0.93f, 0.7f, 1}, 0.35f);
  }
  // A few books open on the table.
  for (const float bx : {330.0f, 470.0f}) {
    c.Fill(Polygon({bx - 34, 404, bx, 400, bx + 34, 404, bx + 30, 412, bx, 409, bx - 30, 412}), ParseColour("#f6f0e0"), 1,
           bx - 40, 395, bx + 40, 415);
  }
  for (const float cx : {250.0f, 400.0f, 550.0f}) {
    c.Fill(RoundRect(cx - 34, 440, cx + 34, 520, 10), Darker(wood, 0.85f), 1.5f, cx - 40, 432, cx + 40, 528);
    c.Fill(RoundRect(cx - 26, 448, cx + 26, 500, 8), Mix(carpet, wood, 0.4f), 1, cx - 30, 440, cx + 30, 505);
  }
  // Soft vignette.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const float d = std::hypot((float(x) - 400) / 520, (float(y) - 300) / 420);
      if (d > 0.7f) c.Blend(x, y, {0.15f, 0.08f, 0.05f, 1}, std::min(0.4f, (d - 0.7f) * 0.9f));
    }
}

// A station platform seen along the tracks: the sky and a low town on the
// horizon, the platform on the left under its roof and pillars, the rails
// running to the vanishing point, where a small train leaves.
void PaintStation(const Recipe& r, Canvas& c) {
  Random rnd(uint64_t(r.Number("seed", 8)));
  GradientBackground(c, Stops(r, "sky", "#3d7fd9 #8fc3f0 #e6f4ff"));
  const float vx = 660, vy = 300;  // the vanishing point
  if (!r.Text("sun").empty()) {
    const float sx = float(r.Number("sun_x", 680)), sy = float(r.Number("sun_y", 110));
    Glow(c, sx, sy, 260, Col(r, "sun", "#fff6d8"), 0.8f);
    c.Fill(Circle(sx, sy, 30), Col(r, "sun", "#fff6d8"), 5, sx - 40, sy - 40, sx + 40, sy + 40);
  }
  for (int i = 0; i < int(r.Number("clouds", 4)); ++i)
    Cloud(c, rnd, rnd.Range(300, 840), rnd.Range(50, 200), rnd.Range(25, 50), Col(r, "cloud", "#ffffff"),
          Col(r, "cloud_shade", "#c9d9ee"));
  // The town on the horizon.
  const Rgba town = Col(r, "town", "#8a9ab4");
  for (float x = 300; x < 820;) {
    const float w = rnd.Range(20, 50), h = rnd.Range(12, 45);
    c.Fill(RoundRect(x, vy - h, x + w, vy + 2, 1), town, 1, x - 2, vy - h - 2, x + w + 2, vy + 4);
    x += w + rnd.Range(-4, 6);
  }
  // Ground beside the tracks, then the ballast and the sleepers.
  const Rgba ground = Col(r, "ground", "#7d8f5a"), ballast = Col(r, "ballast", "#8a8478");
  c.Fill(Polygon({0, vy, 800, vy, 800, 600, 0, 600}), VerticalGradient(Lighter(ground, 0.2f), ground, vy, 600), 1, 0, vy, 800, 600);
  c.Fill(Polygon({vx - 4, vy, vx + 4, vy, 920, 600, 380, 600}), VerticalGradient(Lighter(ballast, 0.2f), ballast, vy, 600), 1.5f,
         370, vy, 800, 600);
  const auto along = [&](float fromX, float t) { return Rgba{vx + (fromX - vx) * t, vy + (600 - vy) * t, 0, 0}; };
  for (int i = 0; i < 40; ++i) {
    const float t0 = std::pow(float(i) / 40, 2.0f), t1 = t0 + 0.006f + 0.02f * t0;
    const Rgba a = along(450, t0), b = along(890, t0), cc = along(890, t1), d = along(450, t1);
    c.Fill(Polygon({a.r, a.g, b.r, b.g, cc.r, cc.g, d.r, d.g}), Darker(ballast, 0.6f), 1, 370, vy, 800, 600);
  }
  for (const float railX : {520.0f, 820.0f}) {
    const Rgba end = along(railX, 1);
    c.Fill(Segment(vx, vy, end.r, end.g, 2.2f), ParseColour("#c9ccd2"), 1, 370, vy - 4, 800, 600);
  }
  // The train far off, leaving.
  const Rgba train = Col(r, "train", "#e8ecf0");
  c.Fill(RoundRect(vx - 7, vy - 12, vx + 7, vy + 1, 2), train, 1, vx - 10, vy - 15, vx + 10, vy + 3);
  c.Fill(RoundRect(vx - 7, vy - 8, vx + 7, vy - 5, 0.5f), Col(r, "train_stripe", "#3f8f5f"), 0.8f, vx - 10, vy - 10, vx + 10, vy);
  // The platform: its top, the yellow line along the edge, the edge's face.
  const Rgba platform = Col(r, "platform", "#b8b4aa");
  c.Fill(Polygon({0, 330, vx - 6, vy, 360, 600, 0, 600}), VerticalGradient(platform, Darker(platform, 0.9f), vy, 600), 1.5f, 0, vy,
         vx, 600);
  c.Fill(Polygon({vx - 6, vy, 360, 600, 388, 600, vx - 5, vy + 1}), Darker(platform, 0.55f), 1, 350, vy, vx, 600);
  c.Fill(Polygon({vx - 8, vy, 310, 600, 332, 600, vx - 7, vy}), ParseColour("#e8c43a"), 1, 300, vy, vx, 600);
  // The roof over the platform, held by pillars that shrink into the distance.
  const Rgba roof = Col(r, "roof", "#4a5468");
  for (int i = 0; i < 6; ++i) {
    const float t = 1.0f - float(i) / 6.5f, x = vx - 6 - (vx - 6 - 100) * t, top = vy - 200 * t, bottom = vy + 230 * t;
    c.Fill(Segment(x, top, x, bottom, std::max(1.0f, 7 * t)), Darker(roof, 0.8f), 1, x - 9, top - 2, x + 9, bottom + 2);
  }
  c.Fill(Polygon({0, 0, 330, 0, vx - 6, vy - 20, vx - 6, vy - 14, 0, 110}), VerticalGradient(roof, Darker(roof, 0.7f), 0, 110), 1.5f,
         0, 0, vx, vy);
  // A station sign under the roof.
  c.Fill(RoundRect(150, 150, 290, 186, 3), ParseColour("#f6f6f2"), 1, 145, 145, 295, 190);
  c.Fill(RoundRect(150, 174, 290, 180, 1), ParseColour("#3f8f5f"), 1, 145, 170, 295, 184);
  c.Fill(RoundRect(190, 158, 250, 168, 2), ParseColour("#303440"), 1, 185, 154, 255, 172);
  c.Fill(Segment(220, 110, 220, 150, 1.5f), Darker(roof, 0.6f), 1, 215, 105, 225, 152);
  // Lamps under the roof, lit at dusk.
  if (const float glow = float(r.Number("lamp_glow", 0)); glow > 0)
    for (int i = 0; i < 3; ++i) {
      const float t = 1.0f - float(i) / 4.0f, x = 60 + (vx - 60) * (1 - t), y = 130 - 110 * (1 - t) * 0.9f;
      c.Fill(Ellipse(x, y, 10 * t, 4 * t), ParseColour("#fff0c0"), 1, x - 12, y - 6, x + 12, y + 6);
      Glow(c, x, y + 20 * t, 120 * t, ParseColour("#ffe0a0"), 0.5f * glow);
    }
  Wash(r, c);
}

// --- characters ---------------------------------------------------------------

void PaintCharacter(const Recipe& r, Canvas& c) {
  const Rgba skin = Col(r, "skin", "#fde3cf"), hair = Col(r, "hair", "#6b3b2a"), eye = Col(r, "eye", "#4a7bd0");
  const Rgba cloth = Col(r, "cloth", "#2e3f6e"), cloth2 = Col(r, "cloth2", "#4d63a3"), accent = Col(r, "accent", "#d9434f");
  const Rgba line = Darker(Mix(hair, {0.1f, 0.05f, 0.05f, 1}, 0.5f), 0.6f);
  const bool longHair = r.Text("hair_style", "long") == "long";
  const std::string face = r.Text("face", "normal");
  const float cx = float(c.Width()) / 2;
  const float hy = 128;  // head centre
  // Hair behind everything.
  if (longHair)
    Outlined(c, Polygon({cx - 62, hy - 30, cx + 62, hy - 30, cx + 82, hy + 180, cx + 70, hy + 250, cx - 70, hy + 250,
                         cx - 82, hy + 180}),
             VerticalGradient(hair, Darker(hair, 0.75f), hy - 30, hy + 250), line);
  else
    Outlined(c, Ellipse(cx, hy + 8, 64, 70), Flat(Darker(hair, 0.85f)), line);
  // Arms behind the body.
  for (int side = -1; side <= 1; side += 2) {
    const float s = float(side);
    Outlined(c, Segment(cx + s * 58, 222, cx + s * 74, 360, 15), VerticalGradient(cloth2, cloth, 222, 360), line);
    Outlined(c, Circle(cx + s * 76, 378, 13), Flat(skin), line);
  }
  // Neck, body, collar.
  Outlined(c, RoundRect(cx - 13, hy + 40, cx + 13, hy + 90, 6), Flat(Darker(skin, 0.92f)), line);
  Outlined(c, Polygon({cx - 58, 210, cx + 58, 210, cx + 48, 360, cx + 92, 550, cx - 92, 550, cx - 48, 360}),
           VerticalGradient(cloth2, cloth, 210, 550), line);
  Fill(c, Polygon({cx - 4, 215, cx + 4, 215, cx + 2, 550, cx - 2, 550}), Darker(cloth, 0.7f), 1.5f, 0.6f);
  Outlined(c, Polygon({cx - 30, 206, cx + 30, 206, cx, 250}), Flat(Col(r, "collar", "#f4f1ea")), line);
  Outlined(c, Polygon({cx - 18, 236, cx, 226, cx + 18, 236, cx + 10, 268, cx, 256, cx - 10, 268}), Flat(accent), line, 1.5f);
  // Belt, then the hem.
  Outlined(c, Polygon({cx - 49, 340, cx + 49, 340, cx + 51, 356, cx - 51, 356}), Flat(Darker(accent, 0.75f)), line, 1.5f);
  Outlined(c, RoundRect(cx - 9, 338, cx + 9, 358, 3), Flat(Lighter(accent, 0.3f)), line, 1.5f);
  Fill(c, Polygon({cx - 88, 528, cx + 88, 528, cx + 92, 550, cx - 92, 550}), Darker(cloth, 0.65f), 1.5f);
  // Head and ears.
  Outlined(c, Ellipse(cx - 50, hy + 6, 9, 14), Flat(skin), line);
  Outlined(c, Ellipse(cx + 50, hy + 6, 9, 14), Flat(skin), line);
  Outlined(c, Ellipse(cx, hy, 50, 56), VerticalGradient(skin, Darker(skin, 0.95f), hy - 56, hy + 56), line);
  // Eyes.
  for (int side = -1; side <= 1; side += 2) {
    const float ex = cx + float(side) * 20, ey = hy + 8;
    if (face == "smile") {
      Fill(c, [&](float x, float y) {
             const float d = std::hypot(x - ex, y - (ey + 6)) - 9;
             return y > ey + 4 ? 99.0f : std::fabs(d) - 1.8f;
           },
           line, 1.0f);
    } else {
      Fill(c, Ellipse(ex, ey, 10, 13), {1, 1, 1, 1}, 1.0f);
      FillP(c, Ellipse(ex, ey + 1, 7.5f, 11), VerticalGradient(Darker(eye, 0.55f), Lighter(eye, 0.25f), ey - 10, ey + 12));
      Fill(c, Ellipse(ex, ey + 2, 3.5f, 5), Darker(eye, 0.3f), 1.0f);
      Fill(c, Circle(ex - 3, ey - 4, 2.6f), {1, 1, 1, 1}, 1.0f);
      Fill(c, Segment(ex - 11, ey - 12, ex + 11, ey - 13, 1.8f), line, 1.0f);
    }
    Fill(c, Segment(ex - 9, ey - 24 - (face == "surprised" ? 5.0f : 0.0f), ex + 8, ey - 25 - (face == "surprised" ? 5.0f : 0.0f), 1.4f),
         Darker(hair, 0.8f), 1.0f);
    Fill(c, Ellipse(ex + float(side) * 6, ey + 20, 9, 4.5f), Col(r, "blush", "#f59a9a"), 4.0f, 0.45f);
  }
  // Mouth.
  const Rgba mouth = Col(r, "mouth", "#b5484a");
  if (face == "smile")
    Fill(c, [&](float x, float y) { return std::max(std::hypot(x - cx, y - (hy + 30)) - 8.0f, hy + 30 - y); },
         mouth, 1.0f);
  else if (face == "surprised")
    Fill(c, Ellipse(cx, hy + 36, 5, 6), mouth, 1.0f);
  else
    Fill(c, Segment(cx - 6, hy + 35, cx + 6, hy + 35, 1.3f), mouth, 1.0f);
  // Fringe: a row of points over the forehead, then a soft shine.
  std::vector<float> fringe = {cx - 56, hy - 10, cx - 52, hy - 48, cx - 20, hy - 66, cx + 20, hy - 66, cx + 52, hy - 48,
                               cx + 56, hy - 6};
  // Locks hang down to points between the temples; notches between them.
  const int points = 9;
  for (int i = 0; i <= points; ++i) {
    const float t = float(i) / float(points);
    const float x = cx + 54 - 108 * t;
    const bool tip = i % 2 == 1;
    const float y = tip ? hy - 14 + 8 * std::sin(t * kPi) : hy - 34 + 6 * std::sin(t * kPi);
    fringe.push_back(x);
    fringe.push_back(i == 0 || i == points ? hy - 6 : y);
  }
  Outlined(c, Polygon(fringe), VerticalGradient(Lighter(hair, 0.1f), hair, hy - 66, hy - 10), line);
  c.Fill([&](float x, float y) { return std::fabs(std::hypot(x - cx, y - (hy - 5)) - 50) - 2.5f; }, {1, 1, 1, 1}, 3,
         cx - 40, hy - 62, cx + 10, hy - 48, 0.35f);
  // Hair ornament.
  if (longHair) {
    Outlined(c, Circle(cx + 44, hy - 40, 9), Flat(accent), line, 1.5f);
    Fill(c, Circle(cx + 41, hy - 43, 3), Lighter(accent, 0.6f), 1.0f);
  } else {
    Outlined(c, RoundRect(cx - 58, hy - 36, cx - 40, hy - 28, 3), Flat(accent), line, 1.5f);
  }
}

// --- window and menu parts ---------------------------------------------------------

void Panel(Canvas& c, float x0, float y0, float x1, float y1, float radius, Rgba top, Rgba bottom, Rgba border,
           float borderWidth) {
  c.Fill(RoundRect(x0, y0, x1, y1, radius), border, 1.2f, x0 - 2, y0 - 2, x1 + 2, y1 + 2);
  c.Fill(RoundRect(x0 + borderWidth, y0 + borderWidth, x1 - borderWidth, y1 - borderWidth, std::max(1.0f, radius - borderWidth)),
         VerticalGradient(top, bottom, y0, y1), 1.2f, x0, y0, x1, y1);
}

void PaintWindow(const Recipe& r, Canvas& c, TextPainter&) {
  // The message window plate: a translucent panel with a name tab at the top left.
  const float w = float(c.Width()), h = float(c.Height());
  const Rgba top = Col(r, "top", "#1c2446b0"), bottom = Col(r, "bottom", "#0e1226c8"), border = Col(r, "border", "#e8eaffd8");
  const float tab = float(r.Number("tab", 0));
  Panel(c, 2, tab > 0 ? 30 : 2, w - 2, h - 2, 14, top, bottom, border, 2);
  // The tab sits on the window's top edge, drawn over it.
  if (tab > 0) Panel(c, 16, 0, 16 + tab, 34, 10, Lighter(top, 0.1f), top, border, 2);
  // A fine inner line and corner ornaments.
  const float y0 = tab > 0 ? 30 : 2;
  c.Fill([&](float x, float y) { return std::fabs(RoundRect(10, y0 + 8, w - 10, h - 10, 9)(x, y)) - 0.6f; },
         WithAlpha(border, 0.35f), 1, 0, 0, w, h);
  for (int i = 0; i < 2; ++i) {
    const float x = i ? w - 26 : 26;
    c.Fill(Polygon({x, y0 + 2, x + 6, y0 + 8, x, y0 + 14, x - 6, y0 + 8}), border, 1, x - 8, y0, x + 8, y0 + 16);
  }
}

// "captions = x y size text; x y size text; ...": texts with their left end
// at x and their baseline at y (row labels written into a screen's plate).
void DrawCaptions(const Recipe& r, Canvas& c, TextPainter& text) {
  std::stringstream list(r.Text("captions"));
  for (std::string entry; std::getline(list, entry, ';');) {
    std::istringstream in(entry);
    float x = 0, y = 0;
    int size = 0;
    std::string words;
    if (!(in >> x >> y >> size) || !std::getline(in >> std::ws, words) || words.empty()) continue;
    text.Draw(c, words, x, y, size, Col(r, "caption_ink", "#ffffff"), false, 2, Col(r, "rim", "#1c2340"));
  }
}

// A box "key = x0 y0 x1 y1" of the recipe; false when absent.
bool Box(const Recipe& r, const std::string& key, float box[4]) {
  const std::vector<std::string> f = r.Fields(key);
  if (f.size() != 4) return false;
  for (int i = 0; i < 4; ++i) box[i] = float(std::atof(f[size_t(i)].c_str()));
  return true;
}

// A plate over the whole picture, or with "body = x0 y0 x1 y1" over that box
// only (the rest stays clear: a picture the engine places by its corner).
// "handle = x0 y0 x1 y1" adds a tab behind the plate, with a left arrow
// "handle_arrow" pixels across in the part of it left of the plate (the strip
// of a sliding panel that stays on screen).
void PaintPlate(const Recipe& r, Canvas& c, TextPainter& text) {
  float body[4] = {1, 1, float(c.Width()) - 1, float(c.Height()) - 1};
  const bool boxed = Box(r, "body", body);
  if (boxed) body[0] += 1, body[1] += 1, body[2] -= 1, body[3] -= 1;
  const Rgba top = Col(r, "top", "#1c2340c0"), bottom = Col(r, "bottom", "#0c1024d0"), border = Col(r, "border", "#dfe4ffc0");
  const float radius = float(r.Number("radius", 10)), borderWidth = float(r.Number("border", 2));
  float handle[4];
  if (Box(r, "handle", handle)) {
    Panel(c, handle[0], handle[1], handle[2], handle[3], radius, Lighter(top, 0.12f), bottom, border, borderWidth);
    const float cx = (handle[0] + std::min(handle[2], body[0])) / 2, cy = (handle[1] + handle[3]) / 2;
    const float arrow = float(r.Number("handle_arrow", 0));
    if (arrow > 0)
      c.Fill(Polygon({cx - arrow * 0.45f, cy, cx + arrow * 0.45f, cy - arrow * 0.7f, cx + arrow * 0.45f, cy + arrow * 0.7f}),
             Col(r, "ink", "#ffffff"), 1.2f, cx - arrow, cy - arrow, cx + arrow, cy + arrow, 0.9f);
  }
  Panel(c, body[0], body[1], body[2], body[3], radius, top, bottom, border, borderWidth);
  const int size = int(r.Number("text_size", (boxed ? body[3] - body[1] + 2 : float(c.Height())) * 0.4f));
  if (!r.Text("text").empty())
    text.Draw(c, r.Text("text"), (body[0] + body[2]) / 2, (body[1] + body[3]) / 2 + float(size) * 0.36f, size,
              Col(r, "ink", "#ffffff"), true, 2, Col(r, "rim", "#1c2340"));
  DrawCaptions(r, c, text);
}

// An event picture: an earlier background with earlier pictures placed on it
// ("layers = path x y scale; ..."), scattered particles and a colour wash.
bool PaintEvent(const Recipe& r, Canvas& c, const PaintedPictures& earlier, std::string* error) {
  auto find = [&](const std::string& path) -> const Canvas* {
    auto it = earlier.find(path);
    if (it == earlier.end()) *error = r.source + ": " + path + " is not painted before this picture";
    return it == earlier.end() ? nullptr : &it->second;
  };
  const Canvas* base = find(r.Text("base"));
  if (!base) return false;
  c.Draw(base->Scaled(c.Width(), c.Height()), 0, 0);
  std::stringstream layers(r.Text("layers"));
  for (std::string layer; std::getline(layers, layer, ';');) {
    std::istringstream in(layer);
    std::string path;
    float x = 0, y = 0, scale = 1;
    if (!(in >> path >> x >> y >> scale)) continue;
    const Canvas* picture = find(path);
    if (!picture) return false;
    c.Draw(picture->Scaled(std::max(1, int(float(picture->Width()) * scale)), std::max(1, int(float(picture->Height()) * scale))),
           int(x), int(y));
  }
  const std::vector<std::string> particles = r.Fields("particles");  // path count
  if (particles.size() == 2) {
    const Canvas* p = find(particles[0]);
    if (!p) return false;
    Random rnd(uint64_t(r.Number("seed", 23)));
    for (int i = 0; i < std::atoi(particles[1].c_str()); ++i) {
      const float s = rnd.Range(0.5f, 1.1f);
      c.Draw(p->Scaled(std::max(1, int(float(p->Width()) * s)), std::max(1, int(float(p->Height()) * s))),
             int(rnd.Range(0, float(c.Width()))), int(rnd.Range(0, float(c.Height()))), rnd.Range(0.6f, 1.0f));
    }
  }
  if (!r.Text("wash").empty()) {
    const Rgba wash = Col(r, "wash", "#00000000");
    for (int y = 0; y < c.Height(); ++y)
      for (int x = 0; x < c.Width(); ++x) c.Blend(x, y, wash, 1.0f);
  }
  return true;
}

// A glow around an earlier picture's silhouette (an aura's outline, drawn
// additively over it): its alpha blurred `width` pixels wide, strongest just
// outside the edge and faint inside it.
bool PaintOutline(const Recipe& r, Canvas& c, const PaintedPictures& earlier, std::string* error) {
  auto it = earlier.find(r.Text("base"));
  if (it == earlier.end()) {
    *error = r.source + ": " + r.Text("base") + " is not painted before this picture";
    return false;
  }
  const Canvas base = it->second.Scaled(c.Width(), c.Height());
  const int w = c.Width(), h = c.Height(), radius = std::max(1, int(r.Number("width", 8)));
  std::vector<float> a(size_t(w) * size_t(h)), blur(a.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) a[size_t(y) * size_t(w) + size_t(x)] = base.At(x, y).a;
  // Two passes of a box blur along each axis.
  blur = a;
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<float> row(blur.size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float sum = 0;
        for (int d = -radius; d <= radius; ++d) sum += blur[size_t(y) * size_t(w) + size_t(std::clamp(x + d, 0, w - 1))];
        row[size_t(y) * size_t(w) + size_t(x)] = sum / float(2 * radius + 1);
      }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        float sum = 0;
        for (int d = -radius; d <= radius; ++d) sum += row[size_t(std::clamp(y + d, 0, h - 1)) * size_t(w) + size_t(x)];
        blur[size_t(y) * size_t(w) + size_t(x)] = sum / float(2 * radius + 1);
      }
  }
  const Rgba colour = Col(r, "colour", "#ffe9a0");
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y) * size_t(w) + size_t(x);
      const float glow = std::clamp(blur[i] * 2.0f, 0.0f, 1.0f) * (1 - 0.85f * a[i]);
      c.At(x, y) = WithAlpha(colour, glow);
    }
  return true;
}

// A sheet of buttons: one column per label, rows normal, over, held, disabled
// (or the first `rows` of them); five rows are normal, over, held, held and
// over (drawn as held), disabled.
void PaintButtons(const Recipe& r, Canvas& c, TextPainter& text) {
  const std::vector<std::string> labels = [&] {
    std::vector<std::string> out;
    std::string s = r.Text("labels");
    for (size_t p = 0; p <= s.size();) {
      size_t q = s.find('|', p);
      if (q == std::string::npos) q = s.size();
      out.push_back(s.substr(p, q - p));
      p = q + 1;
    }
    return out;
  }();
  const int rows = int(r.Number("rows", 4));
  // Sheets of five looks put the disabled one last (normal, over, held,
  // held-over, disabled); a row between held and it looks held.
  const int disabledRow = int(r.Number("disabled_row", rows == 5 ? 4 : 3));
  const float cw = float(c.Width()) / float(labels.size()), ch = float(c.Height()) / float(rows);
  const Rgba base = Col(r, "colour", "#3a4f8f"), ink = Col(r, "ink", "#ffffff"), glow = Col(r, "glow", "#ffd27a");
  const int size = int(r.Number("text_size", ch * 0.5f));
  const float radius = float(r.Number("radius", ch * 0.45f));
  for (size_t i = 0; i < labels.size(); ++i)
    for (int cell = 0; cell < rows; ++cell) {
      const float x0 = float(i) * cw + 2, y0 = float(cell) * ch + 2, x1 = x0 + cw - 4, y1 = y0 + ch - 4;
      Rgba a = Lighter(base, 0.25f), b = Darker(base, 0.8f), rim = Lighter(base, 0.6f), fg = ink;
      float shift = 0;
      const int look = cell == disabledRow ? 3 : std::min(cell, 2);
      if (look == 1) a = Lighter(base, 0.5f), b = base, rim = glow;
      if (look == 2) a = Darker(base, 0.6f), b = Darker(base, 0.75f), rim = glow, shift = 1;
      if (look == 3) a = b = {0.45f, 0.45f, 0.5f, 1}, rim = {0.6f, 0.6f, 0.65f, 1}, fg = {0.75f, 0.75f, 0.78f, 1};
      const float opacity = look == 3 ? 0.6f : 0.92f;
      c.Fill(RoundRect(x0, y0 + shift, x1, y1 + shift, radius), rim, 1.2f, x0 - 2, y0 - 2, x1 + 2, y1 + 3, opacity);
      c.Fill(RoundRect(x0 + 2, y0 + 2 + shift, x1 - 2, y1 - 2 + shift, radius - 2), VerticalGradient(a, b, y0, y1), 1.2f,
             x0, y0, x1, y1 + 2, opacity);
      if (look == 1) c.Fill(RoundRect(x0 + 6, y0 + 4, x1 - 6, (y0 + y1) / 2, radius - 4), {1, 1, 1, 1}, 2, x0, y0, x1, y1, 0.18f);
      text.Draw(c, labels[i], (x0 + x1) / 2, (y0 + y1) / 2 + float(size) * 0.36f + shift, size, fg, true, look == 3 ? 0 : 1.5f,
                Darker(base, 0.45f));
    }
}

// Save-slot frame: a border around the thumbnail hole, in the same rows.
void PaintSlotFrame(const Recipe& r, Canvas& c) {
  const int rows = int(r.Number("rows", 4));
  const float ch = float(c.Height()) / float(rows), w = float(c.Width());
  const float border = float(r.Number("border", 8));
  const Rgba base = Col(r, "colour", "#d9dcef"), glow = Col(r, "glow", "#ffd27a");
  for (int row = 0; row < rows; ++row) {
    const float y0 = float(row) * ch;
    const Rgba rim = row == 1 || row == 2 ? glow : row == 3 ? Rgba{0.5f, 0.5f, 0.55f, 1} : base;
    const Distance outer = RoundRect(1, y0 + 1, w - 1, y0 + ch - 1, 6);
    const Distance hole = RoundRect(border, y0 + border, w - border, y0 + ch - border, 1);
    c.Fill([&](float x, float y) { return std::max(outer(x, y), -hole(x, y)); }, VerticalGradient(Lighter(rim, 0.3f), Darker(rim, 0.75f), y0, y0 + ch),
           1.2f, 0, y0, w, y0 + ch, row == 3 ? 0.6f : 1.0f);
    c.Fill([&](float x, float y) { return std::fabs(hole(x, y) + 1.5f) - 0.7f; }, Darker(rim, 0.5f), 1, 0, y0, w, y0 + ch);
  }
}

// Glyph sheet: one cell per character in a row (digits and separators),
// the row repeated `rows` times. A cell per character, not per byte: the
// glyphs may be any UTF-8 text.
void PaintGlyphs(const Recipe& r, Canvas& c, TextPainter& text) {
  std::vector<std::string> glyphs;
  for (const char ch : r.Text("glyphs", "0123456789/:")) {
    // A UTF-8 continuation byte extends the character before it.
    if ((static_cast<unsigned char>(ch) & 0xC0) == 0x80 && !glyphs.empty()) glyphs.back() += ch;
    else glyphs.emplace_back(1, ch);
  }
  if (glyphs.empty()) return;
  const int rows = std::max(1, int(r.Number("rows", 1)));
  const float cw = float(c.Width()) / float(glyphs.size()), h = float(c.Height()) / float(rows);
  const int size = int(r.Number("text_size", h * 0.8f));
  for (int row = 0; row < rows; ++row)
    for (size_t i = 0; i < glyphs.size(); ++i)
      text.Draw(c, glyphs[i], float(i) * cw + cw / 2, float(row) * h + h * 0.78f, size,
                Col(r, "ink", "#ffffff"), true, 1.5f, Col(r, "rim", "#1c2340"));
}

// Arrow buttons: column 0 points left, column 1 right; rows normal, over,
// held, held (and over), disabled as in a button sheet. The arrow fills its
// cell, rimmed, so it stays legible in the small cells a slider's ends allow.
void PaintArrows(const Recipe& r, Canvas& c) {
  const int rows = int(r.Number("rows", 5));
  const int disabledRow = int(r.Number("disabled_row", rows == 5 ? 4 : 3));
  const float cw = float(c.Width()) / 2, ch = float(c.Height()) / float(rows);
  const Rgba base = Col(r, "colour", "#9fb4ff"), glow = Col(r, "glow", "#ffd27a"), line = Col(r, "rim", "#10183a");
  for (int col = 0; col < 2; ++col)
    for (int row = 0; row < rows; ++row) {
      const int look = row == disabledRow ? 3 : std::min(row, 2);
      const float x0 = float(col) * cw, y0 = float(row) * ch, shift = look == 2 ? 1.0f : 0.0f;
      const float tip = col == 0 ? x0 + 1.5f : x0 + cw - 1.5f, back = col == 0 ? x0 + cw - 2.0f : x0 + 2.0f;
      const float cy = y0 + ch / 2 + shift, half = std::min(ch / 2 - 1.5f, cw * 0.62f);
      Rgba fill = look == 1 ? glow : base;
      if (look == 2) fill = Darker(glow, 0.8f);
      if (look == 3) fill = {0.5f, 0.5f, 0.56f, 1};
      const Distance arrow = Polygon({tip, cy, back, cy - half, back, cy + half});
      c.Fill([&](float x, float y) { return arrow(x, y) - 1.2f; }, line, 1.0f, x0, y0, x0 + cw, y0 + ch, look == 3 ? 0.6f : 1.0f);
      c.Fill(arrow, VerticalGradient(Lighter(fill, 0.45f), fill, cy - half, cy + half), 1.0f, x0, y0, x0 + cw, y0 + ch,
             look == 3 ? 0.6f : 1.0f);
    }
}

// Gauge parts: the frame (a groove, "groove" its alpha), the fill (a bar) or
// the knob.
void PaintGauge(const Recipe& r, Canvas& c) {
  const float w = float(c.Width()), h = float(c.Height());
  const std::string part = r.Text("part", "frame");
  const Rgba colour = Col(r, "colour", "#6f8fe0");
  if (part == "frame") {
    const Distance outer = RoundRect(1, 1, w - 1, h - 1, h / 2 - 1), inner = RoundRect(4, 4, w - 4, h - 4, h / 2 - 4);
    Fill(c, outer, Col(r, "rim", "#e6e9ffe0"), 1.2f);
    // The fill is drawn under the frame: a see-through groove lets it show.
    Fill(c, inner, {0.05f, 0.06f, 0.12f, float(r.Number("groove", 0.75))}, 1.2f);
  } else if (part == "fill") {
    FillP(c, RoundRect(4, 4, w - 4, h - 4, h / 2 - 4), VerticalGradient(Lighter(colour, 0.45f), colour, 4, h - 4), 1.2f);
  } else {
    Fill(c, Circle(w / 2, h / 2, std::min(w, h) / 2 - 1), Darker(colour, 0.6f), 1.2f);
    FillP(c, Circle(w / 2, h / 2, std::min(w, h) / 2 - 3), VerticalGradient({1, 1, 1, 1}, Lighter(colour, 0.3f), 0, h), 1.2f);
  }
}

// A title or logo: large text with a rim and an optional underline. With
// "at = x y" the text instead has its left end at x and its baseline at y,
// over an optional rounded "band = x0 y0 x1 y1" of band_colour; the rest of
// the picture stays clear (hover pictures whose highlight lies at one row).
void PaintLabel(const Recipe& r, Canvas& c, TextPainter& text) {
  const float w = float(c.Width()), h = float(c.Height());
  const int size = int(r.Number("text_size", h * 0.5f));
  const std::vector<std::string> at = r.Fields("at");
  if (at.size() == 2) {
    const std::vector<std::string> band = r.Fields("band");
    if (band.size() == 4) {
      const float x0 = float(std::atof(band[0].c_str())), y0 = float(std::atof(band[1].c_str()));
      const float x1 = float(std::atof(band[2].c_str())), y1 = float(std::atof(band[3].c_str()));
      c.Fill(RoundRect(x0, y0, x1, y1, std::min(8.0f, (y1 - y0) / 2)), Col(r, "band_colour", "#ffd27a50"), 1.2f, x0 - 2,
             y0 - 2, x1 + 2, y1 + 2);
    }
    text.Draw(c, r.Text("text"), float(std::atof(at[0].c_str())), float(std::atof(at[1].c_str())), size,
              Col(r, "ink", "#ffffff"), false, float(r.Number("rim", 2)), Col(r, "rim_colour", "#2a3566"));
    return;
  }
  const std::string sub = r.Text("subtitle");
  const float baseline = sub.empty() ? h / 2 + float(size) * 0.36f : h * 0.55f;
  if (r.Number("ribbon", 0) > 0)
    c.Fill(RoundRect(w * 0.08f, baseline + 10, w * 0.92f, baseline + 14, 2), Col(r, "rim_colour", "#ffffff"), 2, 0, 0, w, h, 0.8f);
  text.Draw(c, r.Text("text"), w / 2, baseline, size, Col(r, "ink", "#ffffff"), true, float(r.Number("rim", 3)),
            Col(r, "rim_colour", "#2a3566"));
  if (!sub.empty())
    text.Draw(c, sub, w / 2, h * 0.88f, int(size * 0.38f), Col(r, "ink", "#ffffff"), true, 2, Col(r, "rim_colour", "#2a3566"));
}

// The wait mark: `frames` cells side by side, a diamond that turns and pulses.
void PaintWaitMark(const Recipe& r, Canvas& c) {
  const int frames = int(r.Number("frames", 8));
  const float cw = float(c.Width()) / float(frames), h = float(c.Height());
  for (int f = 0; f < frames; ++f) {
    const float phase = float(f) / float(frames) * 2 * kPi;
    const float cx = float(f) * cw + cw / 2, cy = h / 2 + 2 * std::sin(phase);
    const float sx = (h / 2 - 3) * std::fabs(std::cos(phase / 2)) + 1.5f, sy = h / 2 - 3;
    c.Fill(Polygon({cx, cy - sy, cx + sx, cy, cx, cy + sy, cx - sx, cy}), VerticalGradient(ParseColour("#fff7d6"), Col(r, "colour", "#f0b44c"), cy - sy, cy + sy),
           1.2f, cx - cw / 2, 0, cx + cw / 2, h);
  }
}

// --- effect pictures ------------------------------------------------------------

void PaintNoise(const Recipe& r, Canvas& c) {
  Random rnd(uint64_t(r.Number("seed", 5)));
  const float strength = float(r.Number("alpha", 0.22));
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) {
      const float v = rnd.Unit();
      c.At(x, y) = {v, v, v, strength * (0.4f + 0.6f * std::fabs(v - 0.5f) * 2)};
    }
  // A few vertical scratches, as on old film.
  for (int i = 0; i < 6; ++i) {
    const float x = rnd.Range(0, float(c.Width()));
    c.Fill(Segment(x, 0, x + rnd.Range(-8, 8), float(c.Height()), 0.6f), {0.9f, 0.9f, 0.9f, 1}, 1, x - 10, 0, x + 10,
           float(c.Height()), 0.5f);
  }
}

// A streak along the picture's longer side, clear at its start (the tail)
// and full at its end (the head): the rain draws a wide one moving right.
void PaintStreak(const Recipe& r, Canvas& c) {
  const float w = float(c.Width()), h = float(c.Height());
  const Rgba head = Col(r, "colour", "#cfe0ff"), tail = WithAlpha(head, 0);
  if (w > h) {
    const Paint along = [=](float x, float) { return Mix(tail, head, std::clamp(x / w, 0.0f, 1.0f)); };
    FillP(c, Segment(2, h / 2, w - 2, h / 2, h / 2 - 1), along, 1.5f);
    return;
  }
  FillP(c, Segment(w / 2, 2, w / 2, h - 2, w / 2 - 1), VerticalGradient(tail, head, 0, h), 1.5f);
}

void PaintParticle(const Recipe& r, Canvas& c) {
  // "paint_size = W H": drawn at that size, then box-filtered down to the
  // picture's size (pictures of a few pixels that the engine enlarges).
  const std::vector<std::string> paintSize = r.Fields("paint_size");
  if (paintSize.size() == 2) {
    const int pw = std::clamp(std::atoi(paintSize[0].c_str()), 1, 4096),
              ph = std::clamp(std::atoi(paintSize[1].c_str()), 1, 4096);
    Recipe big = r;
    big.keys.erase("paint_size");
    Canvas large(pw, ph);
    PaintParticle(big, large);
    c = large.Scaled(c.Width(), c.Height());
    return;
  }
  const float w = float(c.Width()), h = float(c.Height()), cx = w / 2, cy = h / 2;
  const Rgba colour = Col(r, "colour", "#ffffff");
  const std::string shape = r.Text("shape", "dot");
  if (shape == "dot") {
    Glow(c, cx, cy, w / 2, colour, 1.0f);
    Fill(c, Circle(cx, cy, w * 0.12f), {1, 1, 1, 1}, w * 0.1f);
  } else if (shape == "petal") {
    FillP(c, [&](float x, float y) {
            const float u = (x - cx) * 0.8f - (y - cy) * 0.6f, v = (x - cx) * 0.6f + (y - cy) * 0.8f;
            return Ellipse(0, 0, w * 0.42f, h * 0.26f)(u, v) + 3 * std::max(0.0f, -u / (w * 0.42f)) * std::fabs(v) / (h * 0.26f);
          },
          VerticalGradient(Lighter(colour, 0.5f), colour, 0, h), 1.5f);
  } else if (shape == "sparkle" || shape == "star") {
    const int points = shape == "star" ? 5 : 4;
    std::vector<float> xy;
    for (int i = 0; i < points * 2; ++i) {
      const float a = float(i) * kPi / float(points) - kPi / 2, rad = (i % 2 ? 0.18f : 0.48f) * w;
      xy.push_back(cx + rad * std::cos(a));
      xy.push_back(cy + rad * std::sin(a));
    }
    Glow(c, cx, cy, w * 0.45f, colour, 0.6f);
    Fill(c, Polygon(xy), Lighter(colour, 0.5f), 1.5f);
  } else if (shape == "leaf") {
    FillP(c, Ellipse(cx, cy, w * 0.2f, h * 0.45f), VerticalGradient(Lighter(colour, 0.3f), Darker(colour, 0.7f), 0, h), 1.5f);
    Fill(c, Segment(cx, cy - h * 0.4f, cx, cy + h * 0.45f, 0.6f), Darker(colour, 0.5f), 1.0f);
  }
}

// Transition masks (grey, no alpha): dark pixels change first. Every style
// is stretched to the full 0..1 range so the fade uses all of its time.
void PaintMask(const Recipe& r, Canvas& c) {
  Random rnd(uint64_t(r.Number("seed", 7)));
  const std::string style = r.Text("style", "diagonal");
  const float w = float(c.Width()), h = float(c.Height());
  std::vector<float> blobs;
  for (int i = 0; i < 24; ++i) blobs.insert(blobs.end(), {rnd.Range(0, w), rnd.Range(0, h), rnd.Range(60, 180)});
  std::vector<float> field(size_t(c.Width()) * size_t(c.Height()));
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) {
      float v = 0;
      if (style == "diagonal") {
        v = float(x) / w * 0.7f + float(y) / h * 0.3f;
      } else if (style == "radial") {
        v = std::hypot(float(x) - w / 2, float(y) - h / 2);
      } else {
        for (size_t b = 0; b < blobs.size(); b += 3) {
          const float d = std::hypot(float(x) - blobs[b], float(y) - blobs[b + 1]) / blobs[b + 2];
          v -= std::exp(-d * d);
        }
        v += 0.15f * std::sin(float(x) * 0.05f) * std::sin(float(y) * 0.043f);
      }
      field[size_t(y) * size_t(c.Width()) + size_t(x)] = v;
    }
  const auto [lo, hi] = std::minmax_element(field.begin(), field.end());
  const float low = *lo, span = std::max(1e-6f, *hi - *lo);
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) {
      const float v = (field[size_t(y) * size_t(c.Width()) + size_t(x)] - low) / span;
      c.At(x, y) = {v, v, v, 1};
    }
}

struct Kind {
  int defaultWidth, defaultHeight;
  bool alpha;
  bool grey8;
};

const std::map<std::string, Kind>& Kinds() {
  static const std::map<std::string, Kind> kinds = {
      {"sky", {800, 600, false, false}},      {"room", {800, 600, false, false}},    {"street", {800, 600, false, false}},
      {"character", {300, 550, true, false}}, {"window", {760, 170, true, false}},    {"plate", {400, 60, true, false}},
      {"buttons", {480, 160, true, false}},   {"slot_frame", {116, 364, true, false}}, {"glyphs", {192, 24, true, false}},
      {"gauge", {240, 20, true, false}},      {"label", {480, 160, true, false}},     {"wait_mark", {192, 24, true, false}},
      {"noise", {800, 600, true, true}},      {"streak", {404, 6, true, false}},       {"particle", {32, 32, true, false}},
      {"mask", {800, 600, false, true}},      {"event", {800, 600, false, false}},
      {"arrows", {24, 80, true, false}},
      {"sea", {800, 600, false, false}},      {"library", {800, 600, false, false}}, {"station", {800, 600, false, false}},
      {"outline", {300, 550, true, false}},
  };
  return kinds;
}

// Transparent pixels take the colour of their nearest painted neighbours, so
// filtered edges do not darken towards black.
void BleedEdges(Canvas& c) {
  for (int pass = 0; pass < 2; ++pass) {
    Canvas copy = c;
    for (int y = 0; y < c.Height(); ++y)
      for (int x = 0; x < c.Width(); ++x) {
        if (copy.At(x, y).a > 0) continue;
        float r = 0, g = 0, b = 0, n = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int sx = x + dx, sy = y + dy;
            if (sx < 0 || sy < 0 || sx >= c.Width() || sy >= c.Height()) continue;
            const Rgba& p = copy.At(sx, sy);
            if (p.a <= 0 && !(p.r > 0 || p.g > 0 || p.b > 0)) continue;
            r += p.r, g += p.g, b += p.b, n += 1;
          }
        if (n > 0) c.At(x, y) = {r / n, g / n, b / n, 0};
      }
  }
}

}  // namespace

bool IsPictureKind(const std::string& kind) { return Kinds().count(kind) != 0; }

bool PaintPicture(const Recipe& r, TextPainter& text, const PaintedPictures& earlier, Picture* out, std::string* error) {
  auto it = Kinds().find(r.kind);
  if (it == Kinds().end()) {
    *error = r.source + ": unknown picture kind " + r.kind;
    return false;
  }
  const std::vector<std::string> size = r.Fields("size");
  const int w = size.size() == 2 ? std::atoi(size[0].c_str()) : it->second.defaultWidth;
  const int h = size.size() == 2 ? std::atoi(size[1].c_str()) : it->second.defaultHeight;
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096) {
    *error = r.source + ": bad size";
    return false;
  }
  out->canvas = Canvas(w, h);
  out->alpha = it->second.alpha;
  out->grey8 = it->second.grey8;
  Canvas& c = out->canvas;
  const std::string& k = r.kind;
  if (k == "sky") PaintSky(r, c);
  else if (k == "room") PaintRoom(r, c);
  else if (k == "street") PaintStreet(r, c);
  else if (k == "sea") PaintSea(r, c);
  else if (k == "library") PaintLibrary(r, c);
  else if (k == "station") PaintStation(r, c);
  else if (k == "character") PaintCharacter(r, c);
  else if (k == "window") PaintWindow(r, c, text);
  else if (k == "plate") PaintPlate(r, c, text);
  else if (k == "buttons") PaintButtons(r, c, text);
  else if (k == "arrows") PaintArrows(r, c);
  else if (k == "slot_frame") PaintSlotFrame(r, c);
  else if (k == "glyphs") PaintGlyphs(r, c, text);
  else if (k == "gauge") PaintGauge(r, c);
  else if (k == "label") PaintLabel(r, c, text);
  else if (k == "wait_mark") PaintWaitMark(r, c);
  else if (k == "noise") PaintNoise(r, c);
  else if (k == "streak") PaintStreak(r, c);
  else if (k == "particle") PaintParticle(r, c);
  else if (k == "mask") PaintMask(r, c);
  else if (k == "event" && !PaintEvent(r, c, earlier, error)) return false;
  else if (k == "outline" && !PaintOutline(r, c, earlier, error)) return false;
  if (out->alpha && !out->grey8) BleedEdges(c);
  // Pictures drawn additively add their colour whatever its alpha: weight it
  // by the alpha beforehand, so the transparent rim adds nothing.
  if (r.Number("premultiplied", 0) > 0)
    for (int y = 0; y < c.Height(); ++y)
      for (int x = 0; x < c.Width(); ++x) {
        Rgba& p = c.At(x, y);
        p = {p.r * p.a, p.g * p.a, p.b * p.a, p.a};
      }
  return true;
}
