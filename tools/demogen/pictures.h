// The picture painters: one per recipe kind (backgrounds, characters, window
// and menu parts, weather and particle pictures, masks, labels).
#pragma once

#include <map>
#include <string>

#include "demogen/canvas.h"
#include "demogen/recipe.h"
#include "demogen/text.h"

struct Picture {
  Canvas canvas{1, 1};
  bool alpha = true;  // write an ".alp" plane
  bool grey8 = false; // 8-bit grey palette BMP
};

// True when the recipe's kind is a picture kind.
bool IsPictureKind(const std::string& kind);
// Pictures painted so far, by the recipe's path; the "event" kind composes them.
using PaintedPictures = std::map<std::string, Canvas>;

// Paints the recipe; false (with a message) for unknown kinds, bad keys or an
// event naming a picture not painted before it.
bool PaintPicture(const Recipe& recipe, TextPainter& text, const PaintedPictures& earlier, Picture* out,
                  std::string* error);
