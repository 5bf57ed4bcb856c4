// Per-thread message queues. Posted messages wait in the queue of the thread
// that owns the window; SendMessageA to another thread's window waits until that
// thread handles it (and handles messages sent to the waiting thread meanwhile).
// The thread that owns the SDL window turns SDL events into window messages
// whenever it looks at its queue.
#pragma once

#include "platform/win32/window.h"

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
// Answers 0 for WM_QUIT, -1 on error, else non-zero.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL WaitMessage();
