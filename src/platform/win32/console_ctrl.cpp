#include "platform/win32/console_ctrl.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const int kSignals[] = {SIGINT, SIGHUP, SIGTERM};

std::mutex g_Lock;
std::vector<PHANDLER_ROUTINE> g_Handlers;  // in the order added
bool g_Installed = false;
int g_Pipe[2] = {-1, -1};

DWORD CtrlTypeOf(int sig) {
  switch (sig) {
    case SIGINT: return CTRL_C_EVENT;
    case SIGHUP: return CTRL_CLOSE_EVENT;
    default: return CTRL_SHUTDOWN_EVENT;
  }
}

// Inside the signal: only the pipe's write, which is async-signal-safe.
void OnSignal(int sig) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(sig);
  ssize_t ignored = write(g_Pipe[1], &byte, 1);
  (void)ignored;
  errno = saved;
}

void RunDefaultAction(int sig) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  raise(sig);
}

void Dispatch() {
  for (;;) {
    unsigned char byte = 0;
    const ssize_t n = read(g_Pipe[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1) return;
    std::vector<PHANDLER_ROUTINE> handlers;
    {
      std::lock_guard<std::mutex> lock(g_Lock);
      handlers = g_Handlers;
    }
    bool handled = false;
    for (auto it = handlers.rbegin(); it != handlers.rend() && !handled; ++it) handled = (*it)(CtrlTypeOf(byte)) != 0;
    if (!handled) RunDefaultAction(byte);
  }
}

// Under g_Lock.
bool Install() {
  if (g_Installed) return true;
  if (pipe2(g_Pipe, O_CLOEXEC) != 0) {
    fprintf(stderr, "SetConsoleCtrlHandler: no pipe for the signals (errno %d)\n", errno);
    return false;
  }
  // The thread is the process's: it waits in read for the rest of the run.
  std::thread(Dispatch).detach();
  for (int sig : kSignals) {
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(sig, &action, nullptr);
  }
  g_Installed = true;
  return true;
}

}  // namespace

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
  if (!handler) return FALSE;
  std::lock_guard<std::mutex> lock(g_Lock);
  if (add) {
    if (!Install()) return FALSE;
    g_Handlers.push_back(handler);
    return TRUE;
  }
  auto it = std::find(g_Handlers.rbegin(), g_Handlers.rend(), handler);
  if (it == g_Handlers.rend()) return FALSE;
  g_Handlers.erase(std::next(it).base());
  return TRUE;
}
