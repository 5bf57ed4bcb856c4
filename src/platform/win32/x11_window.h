// What SDL leaves undone on an X server without a window manager. Window
// thread only (the thread that owns the SDL window).
#pragma once

struct SDL_Window;

namespace win32 {

// After a switch to full screen: SDL takes the window to be the display's
// size, but with no window manager to do it the X window keeps its old size,
// so the picture (scaled to SDL's size) is cut off and the mouse misses what
// it points at. Sizes the X window to SDL's size at the display's origin.
// Nothing happens for another video driver or when the sizes already agree.
void FitFullScreenWindow(SDL_Window* window);

}  // namespace win32
