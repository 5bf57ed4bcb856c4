// The log's sinks: the log file (and its copy to the debugger output) and the
// debug log window. One process-wide instance; tests make their own with a
// folder of their choosing.
//
// The window sink (a LISTBOX window titled "デバッグ表示" on a thread of its own)
// is an application base, which lives above this layer: the application layer
// attaches it with SetWindowSink. Until then turning the window on only sets
// the flag.
#pragma once

#include <string>

#include "foundation/critical_section.h"
#include "platform/win32/win_types.h"

// What the logger needs of the log window. Called with the log's lock held.
class ILogWindowSink {
 public:
  virtual ~ILogWindowSink() = default;
  // Opens the window when it has none (also after the user closed it).
  virtual void EnsureWindow() = 0;
  // Adds the line and selects it, so the newest line is in view.
  virtual void AddLine(const char* text) = 0;
  // Empties the list.
  virtual void Clear() = 0;
};

class CDebugLogWindow {
 public:
  static CDebugLogWindow* GetInstance();
  // Writes through the process-wide instance; after it died at exit, to the
  // debugger output only.
  static void WriteLine(const std::string& line);

  // The log lives in logDirectory; empty: the user data directory, read when
  // the file is first opened.
  explicit CDebugLogWindow(const std::string& logDirectory = std::string());
  // Ends the session in the file (end line and an empty line).
  virtual ~CDebugLogWindow();
  CDebugLogWindow(const CDebugLogWindow&) = delete;
  CDebugLogWindow& operator=(const CDebugLogWindow&) = delete;

  void Write(const std::string& line);
  void EnableWindow();
  void EnableFile();
  bool IsWindowOn() const { return m_WindowOn; }
  bool IsFileOn() const { return m_FileOn; }
  void ClearWindow();
  const std::string& GetLogPath() const { return m_LogPath; }
  // Null detaches the window sink.
  void SetWindowSink(ILogWindowSink* sink);

 private:
  void ResolvePaths();
  void OpenLogFile();
  // Appends one line, closes the file (so the line is on disk) and reopens it.
  void AppendLine(const std::string& line);
  void WriteEndOfProcess();
  void CloseFile();

  CCriticalSection m_Lock;
  ILogWindowSink* m_WindowSink = nullptr;
  HANDLE m_File = nullptr;
  bool m_WindowOn = false;
  bool m_FileOn = false;
  bool m_EverEnabled = false;
  std::string m_LogPath;
  std::string m_LogDirectory;
};
