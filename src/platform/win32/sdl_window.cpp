#include "platform/win32/sdl_window.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace win32 {
namespace {

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unordered_map<HWND, SDL_Window*>& Registry() {
  static std::unordered_map<HWND, SDL_Window*> registry;
  return registry;
}

}  // namespace

void RegisterSdlWindow(HWND window, SDL_Window* sdlWindow) {
  if (!window) return;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  if (sdlWindow)
    Registry()[window] = sdlWindow;
  else
    Registry().erase(window);
}

void UnregisterSdlWindow(HWND window) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  Registry().erase(window);
}

namespace {
std::atomic<WindowEventListener> g_listener{nullptr};
}

void SetWindowEventListener(WindowEventListener listener) { g_listener.store(listener); }

void NotifyWindowEvent(HWND window, WindowEvent event) {
  if (WindowEventListener listener = g_listener.load()) listener(window, event);
}

SDL_Window* SdlWindowFromHwnd(HWND window) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto it = Registry().find(window);
  return it == Registry().end() ? nullptr : it->second;
}

}  // namespace win32
