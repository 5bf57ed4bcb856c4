// Labels drawn with a Japanese outline font (found through fontconfig,
// rendered by FreeType) into a canvas. One instance per run.
#pragma once

#include <string>

#include "demogen/canvas.h"

class TextPainter {
 public:
  TextPainter();
  ~TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  // False (with a message) when no font can be found or opened.
  bool Open(const std::string& family, std::string* error);
  // Width in pixels of a UTF-8 text at a pixel size.
  int Measure(const std::string& utf8, int size);
  // Draws the text with its left end at x (or centred on x when `centre`) and
  // its baseline at y. A non-zero outline draws a rim of that colour first.
  void Draw(Canvas& canvas, const std::string& utf8, float x, float y, int size, const Rgba& colour,
            bool centre = false, float outline = 0, Rgba outlineColour = {});

 private:
  struct Impl;
  Impl* m_impl;
};
