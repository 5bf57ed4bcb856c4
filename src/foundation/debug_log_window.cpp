#include "foundation/debug_log_window.h"

#include <atomic>

#include "foundation/debug_log_window_test_hooks.h"
#include "foundation/os_info.h"
#include "foundation/path_utils.h"
#include "foundation/singleton.h"
#include "foundation/sjis_string.h"
#include "foundation/text_reader.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/file_api.h"
#include "platform/win32/wide_char.h"

namespace {

// Set while the process-wide instance lives.
std::atomic<CDebugLogWindow*> g_instance{nullptr};

constexpr int kKeptSessions = 10;

LogRotationHook g_rotationHook = nullptr;

HANDLE OpenForAppend(const std::string& path, bool truncate) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, truncate ? CREATE_ALWAYS : OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  if (!truncate) SetFilePointer(h, 0, nullptr, FILE_END);
  return h;
}

bool WriteText(HANDLE h, const std::string& text) {
  DWORD written = 0;
  return WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
}

// The log file is read on the host, whose text is UTF-8: each line leaves the
// engine's Shift-JIS at the file's boundary. A line that does not convert is
// written as it is.
std::string ToFileText(const std::string& line) {
  if (line.empty()) return line;
  const int units = MultiByteToWideChar(CP_ACP, 0, line.data(), static_cast<int>(line.size()), nullptr, 0);
  if (units <= 0) return line;
  std::wstring wide(size_t(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, line.data(), static_cast<int>(line.size()), wide.data(), units);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return line;
  std::string text(size_t(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, text.data(), bytes, nullptr, nullptr);
  return text;
}

// The process-wide instance, built on first use under the singleton lock.
class CProcessLog : public CDebugLogWindow {
 public:
  CProcessLog() { g_instance = this; }
  ~CProcessLog() override { g_instance = nullptr; }
};

}  // namespace

CDebugLogWindow* CDebugLogWindow::GetInstance() { return CSingleton<CProcessLog>::GetInstance(); }

void CDebugLogWindow::WriteLine(const std::string& line) {
  CDebugLogWindow* log = g_instance.load();
  if (!log) {
    // Built on first use; after exit destroyed it, only the debugger output is left.
    static std::atomic<bool> built{false};
    if (!built.exchange(true)) log = GetInstance();
  }
  if (log) {
    log->Write(line);
  } else {
    OutputDebugStringA((line + "\r\n").c_str());
  }
}

void SetLogRotationHook(LogRotationHook hook) { g_rotationHook = hook; }

CDebugLogWindow::CDebugLogWindow(const std::string& logDirectory) : m_LogDirectory(logDirectory) {
  if (!m_LogDirectory.empty()) ResolvePaths();
}

CDebugLogWindow::~CDebugLogWindow() {
  CCriticalLock lock(&m_Lock);
  if (m_File) WriteEndOfProcess();
}

void CDebugLogWindow::ResolvePaths() {
  if (m_LogDirectory.empty()) m_LogDirectory = GetUserDataDirectory();
  // No user data directory: no log path, and the file sink stays off.
  m_LogPath = m_LogDirectory.empty() ? std::string() : CollapseBackslashes(m_LogDirectory + "\\" + "log.txt");
}

void CDebugLogWindow::Write(const std::string& line) {
  CCriticalLock lock(&m_Lock);
  if (m_WindowOn && m_WindowSink) {
    m_WindowSink->EnsureWindow();
    m_WindowSink->AddLine(line.c_str());
  }
  if (m_FileOn) {
    OpenLogFile();
    OutputDebugStringA((line + "\r\n").c_str());
    AppendLine(line);
  } else if (!m_EverEnabled) {
    // Before start-up has chosen the sinks the lines still reach the debugger.
    OutputDebugStringA((line + "\r\n").c_str());
  }
}

void CDebugLogWindow::EnableWindow() {
  m_EverEnabled = true;
  m_WindowOn = true;
  CCriticalLock lock(&m_Lock);
  if (m_WindowSink) m_WindowSink->EnsureWindow();
}

void CDebugLogWindow::SetWindowSink(ILogWindowSink* sink) {
  CCriticalLock lock(&m_Lock);
  m_WindowSink = sink;
}

void CDebugLogWindow::EnableFile() {
  CCriticalLock lock(&m_Lock);
  m_EverEnabled = true;
  m_FileOn = true;
  OpenLogFile();
}

void CDebugLogWindow::ClearWindow() {
  if (!m_WindowOn) return;
  CCriticalLock lock(&m_Lock);
  if (!m_WindowSink) return;
  m_WindowSink->EnsureWindow();
  m_WindowSink->Clear();
}

void CDebugLogWindow::CloseFile() {
  if (m_File) CloseHandle(m_File);
  m_File = nullptr;
}

void CDebugLogWindow::OpenLogFile() {
  if (!m_FileOn || m_File) return;
  m_FileOn = false;
  if (m_LogPath.empty()) ResolvePaths();
  if (m_LogPath.empty()) return;
  CTextReader reader;
  if (reader.Load(m_LogPath)) {
    int sessions = 0;
    std::string field;
    while (reader.ReadFields(1, &field)) {
      if (field == "###") ++sessions;
    }
    if (sessions > kKeptSessions) {
      // Keep the lines from the (n - 9)-th start line on in a backup file,
      // which then replaces the log.
      std::string backupPath = CollapseBackslashes(m_LogDirectory + "\\" + "backup_log.txt");
      HANDLE backup = OpenForAppend(backupPath, true);
      if (backup) {
        bool written = true;
        reader.SeekLine(0);
        int counter = sessions + 1;
        std::string line;
        while (reader.ReadLine(line)) {
          if (line.size() > 5 && line.compare(0, 4, "### ") == 0) --counter;
          if (counter <= kKeptSessions) written = WriteText(backup, line + "\r\n") && written;
        }
        reader.Clear();
        CloseHandle(backup);
        if (g_rotationHook) g_rotationHook(backupPath);
        // The backup replaces the log in one step, so a failure keeps the whole
        // old log; a backup that could not be written completely replaces nothing.
        if (!written || !MoveFileExA(backupPath.c_str(), m_LogPath.c_str(), MOVEFILE_REPLACE_EXISTING)) {
          DeleteFileA(backupPath.c_str());
        }
      }
    }
    reader.Clear();
    m_File = OpenForAppend(m_LogPath, false);
    if (!m_File) return;
  } else {
    MakeDirectories(m_LogDirectory);
    m_File = OpenForAppend(m_LogPath, true);
    if (!m_File) return;
  }
  m_FileOn = true;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  GetLocalDateTime(year, month, day, hour, minute, second);
  AppendLine(FormatString("### --------------%04d/%02d/%02d %02d:%02d:%02d-------------- ###", year, month, day,
                          hour, minute, second));
}

void CDebugLogWindow::AppendLine(const std::string& line) {
  if (!m_File) return;
  WriteText(m_File, ToFileText(line) + "\r\n");
  CloseFile();
  MakeDirectories(m_LogDirectory);
  m_File = OpenForAppend(m_LogPath, false);
  // When reopening fails the file stays closed; the next line tries again.
}

void CDebugLogWindow::WriteEndOfProcess() {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  GetLocalDateTime(year, month, day, hour, minute, second);
  AppendLine(FormatString(" ---------end of process %04d/%02d/%02d %02d:%02d:%02d--------- ", year, month, day,
                          hour, minute, second));
  AppendLine("");
  CloseFile();
}
