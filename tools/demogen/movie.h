// The demo movie: an MPEG-1 program stream (MPEG-1 video, MP2 sound) written
// with FFmpeg's encoders, one thread and fixed settings, so the bytes repeat.
#pragma once

#include <string>

#include "demogen/recipe.h"
#include "demogen/text.h"

bool IsMovieKind(const std::string& kind);
bool WriteDemoMovie(const Recipe& recipe, TextPainter& text, const std::string& path, std::string* error);
