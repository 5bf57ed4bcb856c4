// The picture painters: one per recipe kind (backgrounds, characters, window
// and menu parts, weather and particle pictures, masks, labels).
#pragma once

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
// Paints the recipe; false (with a message) for unknown kinds or bad keys.
bool PaintPicture(const Recipe& recipe, TextPainter& text, Picture* out, std::string* error);
