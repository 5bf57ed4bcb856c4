// Registry of the SDL windows behind window handles. The window layer
// registers each SDL window it creates for an HWND; the Direct3D device
// presents into the window registered for its device window.
#pragma once

#include "platform/win32/win_types.h"

struct SDL_Window;

namespace win32 {

void RegisterSdlWindow(HWND window, SDL_Window* sdlWindow);
void UnregisterSdlWindow(HWND window);
// The SDL window registered for window, or null.
SDL_Window* SdlWindowFromHwnd(HWND window);

}  // namespace win32
