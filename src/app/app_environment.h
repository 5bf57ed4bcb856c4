// The first object the program builds: the settings of "cfg\init.ini", the
// command-line arguments, the performance counters and the process-wide
// start-up and shutdown hooks. A process-wide pointer refers to it while it
// lives; the accessors below read through it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/function_callback.h"
#include "platform/win32/win_types.h"

class CSettingMap {
 public:
  // Reads the settings file (a missing file leaves the map empty).
  explicit CSettingMap(const char* path = "cfg\\init.ini");
  virtual ~CSettingMap() = default;

  // The value of the first entry with exactly this key; empty when none.
  std::string GetString(const char* key) const;
  // "%d" of the value; 0 when empty or not a number.
  int GetInt(const char* key) const;
  float GetFloat(const char* key) const;

  const std::vector<std::pair<std::string, std::string>>& Entries() const { return m_Entries; }
  // The settings file was read (an empty one counts as read).
  bool IsLoaded() const { return m_Loaded; }

 private:
  std::vector<std::pair<std::string, std::string>> m_Entries;  // file order
  bool m_Loaded = false;
};

// The built-in counter back end: no counters, every value 0.
class CPerfCounterStub {
 public:
  virtual ~CPerfCounterStub() = default;
  int32_t AddCounter(const char* object, const char* instance, int instanceIndex, const char* counter);
  int64_t GetValue(int32_t handle);
  int32_t GetValue32(int32_t handle);
  void Collect() {}
  std::string MakeCounterPath(int* instanceIndex);
  void Close() {}
};

class CAppEnvironment {
 public:
  CAppEnvironment(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand);
  virtual ~CAppEnvironment();
  CAppEnvironment(const CAppEnvironment&) = delete;
  CAppEnvironment& operator=(const CAppEnvironment&) = delete;

  HINSTANCE m_hInstance;
  HINSTANCE m_hPrevInstance;
  const char* m_CommandLine;
  int m_ShowCommand;
  CSettingMap* m_pSettings;
  CPerfCounterStub* m_pCounters;
  int32_t m_Counters[10];
  std::vector<std::string> m_Arguments;
};

// Splits a command line as the program does: quoted arguments end at a quote
// followed by a blank or the end; one blank separates arguments.
std::vector<std::string> SplitCommandLine(const char* text);

const CSettingMap& GetSettings();
HINSTANCE GetAppInstance();
int GetArgumentCount();
std::string GetArgument(int index);
void UpdatePerfCounters();
uint32_t GetTotalProcessorTime();
uint64_t GetAvailableMemory();
uint32_t GetProcessProcessorTime();
uint32_t GetHandleCount();
uint32_t GetThreadCount();
uint64_t GetWorkingSet();
uint64_t GetPeakWorkingSet();
uint64_t GetPrivateBytes();
uint64_t GetVirtualBytes();
uint64_t GetPeakVirtualBytes();
uint32_t GetGdiObjectCount();
uint32_t GetUserObjectCount();

class CAppHookRegistry {
 public:
  static CAppHookRegistry* GetInstance();
  virtual ~CAppHookRegistry();
  // Ownership of the callback passes to the list; null is ignored.
  void AddStartupHook(function_callback* callback);
  void AddShutdownHook(function_callback* callback);
  // Invokes every hook in order, then empties the list.
  void RunStartupHooks();
  void RunShutdownHooks();

 private:
  void Run(std::vector<CCallbackPtr>& list);
  std::vector<CCallbackPtr> m_Startup;
  std::vector<CCallbackPtr> m_Shutdown;
};
