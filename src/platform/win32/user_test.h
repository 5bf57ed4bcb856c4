// Test hooks of the user layer: input as it would come from the desktop. For a
// window with an SDL window the input travels as an SDL event and is turned into
// messages by the window's thread when it next looks at its queue; for other
// windows the messages are posted directly. Coordinates are client pixels.
#pragma once

#include "platform/win32/win_types.h"

namespace win32::test {

bool HasSdlWindow(HWND hwnd);
void InjectKey(HWND hwnd, int virtualKey, bool down);
void InjectMouseMove(HWND hwnd, int x, int y);
// button: 1 left, 2 right, 4 middle.
void InjectMouseButton(HWND hwnd, int button, bool down);
// notches > 0: turned away from the user (Windows delta +120 each).
void InjectMouseWheel(HWND hwnd, int notches);
// The window's close box.
void InjectCloseBox(HWND hwnd);
// The desktop gives the window input focus or takes it away.
void InjectFocus(HWND hwnd, bool gained);
// The desktop minimises or restores the window.
void InjectMinimize(HWND hwnd);
void InjectRestore(HWND hwnd);
// Clears key, button and cursor state.
void ResetInput();
// Makes every following full-screen display change fail (tests of the
// fall-back path).
void SetDisplayChangeFails(bool fails);

}  // namespace win32::test
