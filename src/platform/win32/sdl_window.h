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

// Window events the Direct3D device follows: a device loses itself when its
// full-screen window loses the focus or when the display mode changes, and
// may be reset once the window has the focus again. The window layer calls
// NotifyWindowEvent; the device layer installs the listener.
enum class WindowEvent { kFocusLost, kFocusGained, kDisplayModeChanged };
typedef void (*WindowEventListener)(HWND window, WindowEvent event);
void SetWindowEventListener(WindowEventListener listener);
void NotifyWindowEvent(HWND window, WindowEvent event);

}  // namespace win32
