// The renderer front moved below the game into the device layer, so the scene
// system can draw through it too; this name stays for the game's own files.
#pragma once

#include "d3d/renderer_facade.h"
