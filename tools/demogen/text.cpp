/*
 * Finds a font file by family name and draws UTF-8 labels with it. Open must succeed before
 * Measure or Draw, since both work on the face it stores. Both also set the pixel size on that
 * shared face, so each call chooses its own. Draw collects the glyphs in a coverage map the size
 * of the canvas, then blends the outline and finally the fill.
 */
#include "demogen/text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <vector>

struct TextPainter::Impl {
  // Both handles stay null until Open sets them, and the destructor tests each, so a failed or
  // skipped Open still cleans up.
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

namespace {

std::vector<char32_t> Decode(const std::string& s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length, and each following byte adds six bits: E3 81 82
    // becomes U+3042. A sequence cut off by the end of the text uses the bytes it has.
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t v = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < n && i + size_t(k) < s.size(); ++k) v = v << 6 | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
    out.push_back(v);
    i += size_t(n);
  }
  return out;
}

}  // namespace

TextPainter::TextPainter() : m_impl(new Impl) {}

TextPainter::~TextPainter() {
  // The face belongs to the library, so it goes first.
  if (m_impl->face) FT_Done_Face(m_impl->face);
  if (m_impl->library) FT_Done_FreeType(m_impl->library);
  delete m_impl;
}

bool TextPainter::Open(const std::string& family, std::string* error) {
  FcInit();
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* file = nullptr;
  std::string path;
  // The string belongs to match and must be copied before match is destroyed.
  if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) path = reinterpret_cast<char*>(file);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  FcFini();  // only the path is kept: release fontconfig's caches now
  // FreeType returns non-zero on failure, and the tests run in order, so the face is opened only
  // with a path and a working library.
  if (path.empty() || FT_Init_FreeType(&m_impl->library) || FT_New_Face(m_impl->library, path.c_str(), 0, &m_impl->face)) {
    *error = "no font for " + family + " (" + path + ")";
    return false;
  }
  return true;
}

int TextPainter::Measure(const std::string& utf8, int size) {
  FT_Set_Pixel_Sizes(m_impl->face, 0, FT_UInt(size));
  long advance = 0;
  for (char32_t c : Decode(utf8)) {
    if (FT_Load_Char(m_impl->face, c, FT_LOAD_DEFAULT)) continue;
    advance += m_impl->face->glyph->advance.x;
  }
  // Advances are in 1/64 pixel; summing before the shift keeps the fractions until the end.
  return int(advance >> 6);
}

void TextPainter::Draw(Canvas& canvas, const std::string& utf8, float x, float y, int size, const Rgba& colour,
                       bool centre, float outline, Rgba outlineColour) {
  if (centre) x -= float(Measure(utf8, size)) / 2;
  FT_Set_Pixel_Sizes(m_impl->face, 0, FT_UInt(size));
  // Coverage first, so an outline can be grown from it before the fill.
  const int pad = int(std::ceil(outline)) + 1;
  const int w = canvas.Width(), h = canvas.Height();
  std::vector<float> cover(size_t(w) * size_t(h), 0.0f);
  float pen = x;
  for (char32_t c : Decode(utf8)) {
    if (FT_Load_Char(m_impl->face, c, FT_LOAD_RENDER)) continue;
    const FT_GlyphSlot g = m_impl->face->glyph;
    // bitmap_top counts upwards from the baseline while canvas rows count downwards, hence the
    // subtraction.
    const int left = int(std::lround(pen)) + g->bitmap_left, top = int(std::lround(y)) - g->bitmap_top;
    for (unsigned row = 0; row < g->bitmap.rows; ++row)
      for (unsigned col = 0; col < g->bitmap.width; ++col) {
        const int px = left + int(col), py = top + int(row);
        if (px < 0 || py < 0 || px >= w || py >= h) continue;
        float& v = cover[size_t(py) * size_t(w) + size_t(px)];
        // The maximum keeps overlapping glyphs from adding up past full coverage.
        v = std::max(v, float(g->bitmap.buffer[row * unsigned(g->bitmap.pitch) + col]) / 255.0f);
      }
    pen += float(g->advance.x) / 64.0f;
  }
  if (outline > 0) {
    for (int py = 0; py < h; ++py)
      for (int px = 0; px < w; ++px) {
        float best = 0;
        for (int dy = -pad; dy <= pad && best < 1; ++dy)
          for (int dx = -pad; dx <= pad; ++dx) {
            const int sx = px + dx, sy = py + dy;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
            const float c = cover[size_t(sy) * size_t(w) + size_t(sx)];
            if (c <= 0) continue;
            const float d = std::hypot(float(dx), float(dy));
            // Coverage fades over one pixel at the rim: an outline of 2 is full up to distance
            // 1.5, half at 2 and gone at 2.5.
            best = std::max(best, c * std::clamp(outline + 0.5f - d, 0.0f, 1.0f));
          }
        if (best > 0) canvas.Blend(px, py, outlineColour, best);
      }
  }
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px) {
      const float c = cover[size_t(py) * size_t(w) + size_t(px)];
      if (c > 0) canvas.Blend(px, py, colour, c);
    }
}
