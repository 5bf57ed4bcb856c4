// Internal state of the user layer shared by its source files: the window
// table, the per-thread queues and the SDL side. Not for engine code.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/win32/window.h"

struct SDL_Window;
union SDL_Event;

namespace win32::user {

struct ThreadQueue;

// A message sent from one thread to a window of another.
struct SentMessage {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  bool done = false;
  std::shared_ptr<ThreadQueue> sender;
};

struct ThreadQueue {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  bool quit = false;
  int quitCode = 0;
  bool alive = true;
  std::thread::id thread;
  // Guarded by the window lock.
  HWND active = nullptr;
  HWND focus = nullptr;
};

// The calling thread's queue (made on first use).
std::shared_ptr<ThreadQueue> CurrentQueue();

struct ListBoxData {
  std::vector<std::string> lines;
  int selection = -1;
};

struct Window {
  HWND hwnd = nullptr;
  std::string className;
  bool systemClass = false;
  WNDPROC proc = nullptr;
  LONG_PTR userData = 0;
  DWORD style = 0;
  DWORD exStyle = 0;
  UINT_PTR id = 0;
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;
  HMENU menu = nullptr;
  RECT rect{};    // window rectangle, screen coordinates
  RECT client{};  // client rectangle, screen coordinates
  std::string text;
  bool iconic = false;
  bool zoomed = false;
  bool needsPaint = false;
  bool needsErase = false;  // the next BeginPaint sends WM_ERASEBKGND
  HBRUSH brush = nullptr;   // the class's background brush
  bool destroying = false;
  std::shared_ptr<ThreadQueue> queue;
  SDL_Window* sdl = nullptr;
  uint32_t sdlId = 0;
  // What was last applied to the SDL window.
  bool sdlFullScreen = false;
  bool sdlDirty = false;
  bool sdlShown = false;
  bool sdlMinimized = false;
  int sdlW = -1, sdlH = -1, sdlX = -1, sdlY = -1;
  std::string sdlTitle;
  std::unique_ptr<ListBoxData> listBox;
};

// The one lock of the window table; never held while a procedure runs.
std::recursive_mutex& Lock();
// Under Lock(): the live window, or null.
std::shared_ptr<Window> Find(HWND hwnd);
std::vector<std::shared_ptr<Window>> AllWindows();
// Removes a window from the table without messages.
void EraseWindow(HWND hwnd);

// Calls the window's current procedure on this thread.
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Frame insets of a style: left, top, right, bottom thickness.
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu);

// Activation on the owning thread: sends the activation and focus messages
// when the active window of the thread really changes.
void Activate(HWND hwnd);
void Deactivate(HWND hwnd);
// The game (its SDL window) gains or loses the desktop's input focus.
void SetAppFocus(HWND hwnd, bool gained);

// SDL side.
bool EnsureVideo();
HWND HwndFromSdlId(uint32_t id);
// Turns pending SDL events into messages; only on the SDL window's thread.
void PumpSdlEvents();
bool ThreadOwnsSdlWindow();
void TranslateSdlEvent(const SDL_Event& event);
// Keeps the SDL window's size, position, visibility and title in step.
void SyncSdlWindow(HWND hwnd);

// Display side: the mode now set and whether it is a changed (full-screen) one.
void CurrentDisplaySize(int* width, int* height);
bool DisplayChanged();

// Input side.
void SetKeyState(int vk, bool down);
void SetCursorScreen(int x, int y);
void ClearKeyStates();
DWORD MessageTime();

// Painting side: fills a rectangle of a window's client area (client pixels)
// with a brush; only the window that carries the SDL window shows it. False
// for a brush the layer does not know.
bool FillClientRect(HWND hwnd, const RECT& rect, HBRUSH brush);
// The window's paint context through the GDI layer's hooks (null without).
// Shared by the window files: the client rectangle from the window's
// rectangle and styles; WM_MOVE and WM_SIZE for a change of place; a repaint
// asked for (the queue woken); the desktop focus per SDL-backed window (no
// entry until the window is first shown). Under Lock() where they touch a
// window.
void ComputeClient(Window& w);
void SendSizeAndMove(HWND hwnd, const RECT& before, const RECT& after, bool zoomed);
void Invalidate(Window& w, bool erase = true);
std::unordered_map<uintptr_t, bool>& AppFocus();

HDC GetPaintDc(HWND hwnd);
void ReleasePaintDc(HWND hwnd, HDC dc);

}  // namespace win32::user
