// MessageBoxA as an SDL message box with the buttons asked for. Without a
// display (SDL_VIDEODRIVER offscreen or dummy, or no X11/Wayland display), or
// while a test policy is set, no box is shown: the caption and text go to
// stderr and the answer is the policy's, by default the box's first button
// (IDOK for MB_OK and MB_OKCANCEL, IDYES for MB_YESNO and MB_YESNOCANCEL).
//
// The buttons are labelled in the user's language (Japanese when LC_ALL,
// LC_MESSAGES or LANG, the first one set, starts with "ja"; else English),
// left to right in Windows' order. Enter presses the first button (the
// default), Escape Cancel, else No, else the last button; closing the box
// answers as Escape. On a bare X server the box is given the keyboard focus.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/win_types.h"

#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONERROR 0x00000010u
#define MB_ICONHAND MB_ICONERROR
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONWARNING 0x00000030u
#define MB_ICONEXCLAMATION MB_ICONWARNING
#define MB_ICONINFORMATION 0x00000040u
#define MB_ICONASTERISK MB_ICONINFORMATION
#define MB_ICONMASK 0x000000F0u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_TOPMOST 0x00040000u

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// text and caption are Shift-JIS; "\n" breaks lines. Answers the button
// pressed (IDCANCEL when the box is closed without one).
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace win32 {

// Answers a message box instead of the user; text and caption are the
// caller's Shift-JIS. Null restores the default (a box when there is a
// display, else the first button).
typedef int (*MessageBoxPolicy)(HWND owner, const char* text, const char* caption, UINT type);
void SetMessageBoxPolicy(MessageBoxPolicy policy);

// The box's first button: the default answer without a display.
int DefaultMessageBoxAnswer(UINT type);

// A button as the box shows it: its answer, its label (UTF-8, in the user's
// language) and whether Enter or Escape presses it.
struct MessageBoxButton {
  int id;
  std::string label;
  bool enter = false;
  bool escape = false;
};
std::vector<MessageBoxButton> MessageBoxButtons(UINT type);

}  // namespace win32
