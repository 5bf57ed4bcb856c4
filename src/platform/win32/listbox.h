// The built-in "LISTBOX" window class: an in-process list of text lines. Every
// line added is also written to stderr (converted to UTF-8).
#pragma once

#include "platform/win32/window.h"

#define LB_ADDSTRING 0x0180
#define LB_INSERTSTRING 0x0181
#define LB_DELETESTRING 0x0182
#define LB_RESETCONTENT 0x0184
#define LB_SETCURSEL 0x0186
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LB_GETCOUNT 0x018B
#define LB_ERR (-1)

#define LBS_NOINTEGRALHEIGHT 0x0100L

namespace win32 {
// The class procedure of "LISTBOX".
LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
}  // namespace win32
