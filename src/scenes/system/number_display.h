// CNumberDisplay: a table of 200 glyph pictures from which the menu scenes
// draw decimal numbers one glyph at a time. Each glyph is one cell of a
// picture cut into a grid, held as a reference of the image cache
// (colour-keyed, key 0xFF00FF00). The owning scene decides which glyph goes
// where; glyphs 0..9 are the digits by convention.
//
// SetGlyph only stores; Reload gives back every held picture and then loads
// the named ones again, so a picture is never held twice. A slot whose file
// is empty or does not load draws nothing, and so does an index outside
// 0..199 (indices come from data: picture counts, saved phase numbers).
// The cache must outlive the display. Window thread only.
#pragma once

#include <string>

#include "image/single_texture_image.h"

class CImageCache;
class CTiledTextureImage;

class CNumberDisplay {
 public:
  static constexpr int kGlyphCount = 200;
  static constexpr uint32_t kColourKey = 0xff00ff00u;

  explicit CNumberDisplay(CImageCache* cache) : m_pCache(cache) {}
  // Clear.
  virtual ~CNumberDisplay();
  CNumberDisplay(const CNumberDisplay&) = delete;
  CNumberDisplay& operator=(const CNumberDisplay&) = delete;

  // Stores the slot's file, grid and cell; loads nothing. Ignored outside 0..199.
  void SetGlyph(int i, const std::string& file, int cols, int rows, int col, int row);
  // Clear, then every named slot acquired and cut into its grid.
  void Reload();
  // Every picture back to the cache; the names and numbers stay.
  void Clear();
  // The slot's cell at (x, y) in white with this alpha (0..255), normal
  // blending; nothing without a picture or outside 0..199.
  void DrawGlyph(int i, int x, int y, int alpha);

  // For tests: whether slot i holds a picture.
  bool IsLoaded(int i) const;

 private:
  struct Glyph {
    std::string file;
    int32_t cols = 0, rows = 0;
    int32_t col = 0, row = 0;
    CTiledTextureImage* image = nullptr;
    CCellImage cells;
  };

  CImageCache* m_pCache;
  Glyph m_Glyphs[kGlyphCount];
};
