// SetConsoleCtrlHandler over the POSIX signals by which a desktop ends a
// program: SIGINT (Ctrl+C) is CTRL_C_EVENT, SIGHUP (the terminal closed) is
// CTRL_CLOSE_EVENT, SIGTERM (logout, shutdown, kill) is CTRL_SHUTDOWN_EVENT.
//
// The first handler added installs the three signal actions and starts one
// thread of the layer, which lives for the rest of the process. The signal
// action only writes the signal to a pipe; that thread reads it and calls the
// handlers, the last added first, until one answers TRUE. When none does (or
// none is left), the signal's default action runs: the process ends as it
// would have without handlers. Handlers may be added and removed from any
// thread; a handler runs on the layer's thread, never inside the signal.
#pragma once

#include "platform/win32/win_types.h"

#define CTRL_C_EVENT 0u
#define CTRL_BREAK_EVENT 1u
#define CTRL_CLOSE_EVENT 2u
#define CTRL_LOGOFF_EVENT 5u
#define CTRL_SHUTDOWN_EVENT 6u

// TRUE: the event is handled (the process goes on); FALSE: the next handler.
typedef BOOL (*PHANDLER_ROUTINE)(DWORD ctrlType);

// Adds (add TRUE) or removes (add FALSE) the handler. FALSE when a null
// handler is given, when a removed one was not there, or when the signal
// actions could not be installed (logged).
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add);
