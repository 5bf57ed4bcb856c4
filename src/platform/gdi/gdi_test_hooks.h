// Hooks for tests of the GDI layer.
#pragma once

#include <cstddef>
#include <string>

#include "platform/gdi/gdi.h"

namespace gdi::test {

// Fonts, bitmaps and device contexts alive in the table, stock objects not counted.
size_t LiveObjectCount();

// The font file and face index a font resolved to; false for a bad handle.
bool FontFile(HFONT font, std::string* path, int* faceIndex);

}  // namespace gdi::test
