#include "platform/win32/x11_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace win32 {

void FitFullScreenWindow(SDL_Window* window) {
  if (!window) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const ::Window xwindow = info.info.x11.window;
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  XWindowAttributes attributes{};
  if (width <= 0 || height <= 0 || !XGetWindowAttributes(display, xwindow, &attributes)) return;
  if (attributes.x == 0 && attributes.y == 0 && attributes.width == width && attributes.height == height) return;
  XMoveResizeWindow(display, xwindow, 0, 0, unsigned(width), unsigned(height));
  XFlush(display);
}

}  // namespace win32
