#include "app/app_environment.h"

#include <cstdio>
#include <cstring>

#include "app/debug_log_window_app.h"
#include "files/text_file_opener.h"
#include "foundation/com_init.h"
#include "foundation/logger.h"
#include "foundation/path_utils.h"
#include "foundation/singleton.h"
#include "foundation/text_reader.h"
#include "foundation/thread_manager.h"
#include "pixel/core/alpha_mul_table.h"
#include "platform/win32/window.h"
#include "platform/win32/file_api.h"

namespace {

CAppEnvironment* g_pEnvironment = nullptr;

const CSettingMap& EmptySettings() {
  static const CSettingMap* empty = new CSettingMap(nullptr);
  return *empty;
}

std::string ReadSetting(const char* key) { return GetSettings().GetString(key); }

}  // namespace

// ---- settings -------------------------------------------------------------------

CSettingMap::CSettingMap(const char* path) {
  if (!path) return;
  CTextReader reader;
  if (!reader.Load(path)) return;
  m_Loaded = true;
  reader.SetSpaceSeparator(true);
  std::string fields[2];
  while (reader.ReadFields(2, fields)) m_Entries.emplace_back(fields[0], fields[1]);
}

std::string CSettingMap::GetString(const char* key) const {
  if (!key) return std::string();
  for (const auto& [k, v] : m_Entries)
    if (k == key) return v;
  return std::string();
}

int CSettingMap::GetInt(const char* key) const {
  std::string v = GetString(key);
  int n = 0;
  if (v.empty() || sscanf(v.c_str(), "%d", &n) != 1) return 0;
  return n;
}

float CSettingMap::GetFloat(const char* key) const {
  std::string v = GetString(key);
  float f = 0.0f;
  if (v.empty() || sscanf(v.c_str(), "%f", &f) != 1) return 0.0f;
  return f;
}

// ---- counters --------------------------------------------------------------------

int32_t CPerfCounterStub::AddCounter(const char*, const char*, int, const char*) { return -1; }
int64_t CPerfCounterStub::GetValue(int32_t) { return 0; }
int32_t CPerfCounterStub::GetValue32(int32_t) { return 0; }

std::string CPerfCounterStub::MakeCounterPath(int* instanceIndex) {
  if (instanceIndex) *instanceIndex = 0;
  return std::string();
}

// ---- command line ------------------------------------------------------------------

std::vector<std::string> SplitCommandLine(const char* text) {
  std::vector<std::string> args;
  if (!text) return args;
  size_t n = strlen(text);
  size_t i = 0;
  while (i < n) {
    if (text[i] == '"') {
      size_t j = i + 1;
      bool closed = false;
      while (j < n) {
        if (text[j] == '"') {
          if (j + 1 == n || text[j + 1] == ' ') {
            closed = true;
            break;
          }
          j += 2;  // a quote inside the argument; the character after it is passed over
          continue;
        }
        ++j;
      }
      if (closed) {
        args.emplace_back(text + i + 1, j - i - 1);
        i = j + 1;
        if (i < n && text[i] == ' ') ++i;
      } else {
        args.emplace_back(text + i);
        i = n;
      }
    } else {
      const char* sp = strchr(text + i, ' ');
      size_t j = sp ? (size_t)(sp - text) : n;
      args.emplace_back(text + i, j - i);
      i = j < n ? j + 1 : n;
    }
  }
  return args;
}

// ---- environment -------------------------------------------------------------------

CAppEnvironment::CAppEnvironment(HINSTANCE instance, HINSTANCE previous, const char* commandLine,
                                 int showCommand)
    : m_hInstance(instance),
      m_hPrevInstance(previous),
      m_CommandLine(commandLine),
      m_ShowCommand(showCommand),
      m_pSettings(nullptr),
      m_pCounters(nullptr),
      m_Counters{} {
  // The settings file is relative to the program's directory: make it current
  // before reading, so a start from another directory still finds it.
  SetCurrentDir(GetModuleDirectory());
  // Text files, init.ini first, may sit in pack archives.
  InstallTextReaderFileOpener();
  m_pSettings = new CSettingMap("cfg\\init.ini");
  m_pCounters = new CPerfCounterStub;
  m_Arguments = SplitCommandLine(GetCommandLineA());

  int index = 0;
  std::string own = m_pCounters->MakeCounterPath(&index);
  static const char* const kProcessCounters[] = {"% Processor Time", "Handle Count",     "Thread Count",
                                                 "Working Set",      "Working Set Peak", "Private Bytes",
                                                 "Virtual Bytes",    "Virtual Bytes Peak"};
  m_Counters[0] = m_pCounters->AddCounter("Processor", "_total", 0, "% Processor Time");
  m_Counters[1] = m_pCounters->AddCounter("Memory", "", 0, "Available Bytes");
  for (int i = 0; i < 8; ++i)
    m_Counters[2 + i] = m_pCounters->AddCounter("Process", own.c_str(), index, kProcessCounters[i]);

  g_pEnvironment = this;
  SetSettingStringReader(&ReadSetting);
  InitCommonControls();
  // The COM counter registry lives below the application layer, so its
  // start-up hook (detach the counters present now) is registered here.
  CAppHookRegistry::GetInstance()->AddStartupHook(
      make_callback(CPerThreadCounterRegistry::GetInstance(), &CPerThreadCounterRegistry::OnStartup));
  CAppHookRegistry::GetInstance()->RunStartupHooks();
  BuildPixelTables();
  // The log window object exists from now on, so its shutdown hook is
  // registered; while the window sink is off nothing is shown.
  CDebugLogWindowApp::GetInstance();
  ClearLogWindow();
  SetCurrentDir(GetModuleDirectory());
}

CAppEnvironment::~CAppEnvironment() {
  GetThreadManager()->StopAll();
  CAppHookRegistry::GetInstance()->RunShutdownHooks();
  SetSettingStringReader(nullptr);
  g_pEnvironment = nullptr;
  m_pCounters->Close();
  delete m_pCounters;
  delete m_pSettings;
}

const CSettingMap& GetSettings() {
  return g_pEnvironment && g_pEnvironment->m_pSettings ? *g_pEnvironment->m_pSettings : EmptySettings();
}

HINSTANCE GetAppInstance() { return g_pEnvironment ? g_pEnvironment->m_hInstance : nullptr; }

int GetArgumentCount() { return g_pEnvironment ? (int)g_pEnvironment->m_Arguments.size() : 0; }

std::string GetArgument(int index) {
  if (!g_pEnvironment || index < 0 || index >= (int)g_pEnvironment->m_Arguments.size()) return std::string();
  return g_pEnvironment->m_Arguments[index];
}

void UpdatePerfCounters() {
  if (g_pEnvironment) g_pEnvironment->m_pCounters->Collect();
}

namespace {
int64_t Counter(int i) {
  return g_pEnvironment ? g_pEnvironment->m_pCounters->GetValue(g_pEnvironment->m_Counters[i]) : 0;
}
uint32_t Counter32(int i) {
  return g_pEnvironment ? (uint32_t)g_pEnvironment->m_pCounters->GetValue32(g_pEnvironment->m_Counters[i]) : 0;
}
}  // namespace

uint32_t GetTotalProcessorTime() { return Counter32(0); }
uint64_t GetAvailableMemory() { return (uint64_t)Counter(1); }
uint32_t GetProcessProcessorTime() { return Counter32(2); }
uint32_t GetHandleCount() { return Counter32(3); }
uint32_t GetThreadCount() { return Counter32(4); }
uint64_t GetWorkingSet() { return (uint64_t)Counter(5); }
uint64_t GetPeakWorkingSet() { return (uint64_t)Counter(6); }
uint64_t GetPrivateBytes() { return (uint64_t)Counter(7); }
uint64_t GetVirtualBytes() { return (uint64_t)Counter(8); }
uint64_t GetPeakVirtualBytes() { return (uint64_t)Counter(9); }
// The layer keeps no GDI or user object counts.
uint32_t GetGdiObjectCount() { return 0; }
uint32_t GetUserObjectCount() { return 0; }

// ---- hooks -----------------------------------------------------------------------

CAppHookRegistry* CAppHookRegistry::GetInstance() { return CSingleton<CAppHookRegistry>::GetInstance(); }

CAppHookRegistry::~CAppHookRegistry() = default;

void CAppHookRegistry::AddStartupHook(function_callback* callback) {
  if (callback) m_Startup.emplace_back(callback);
}

void CAppHookRegistry::AddShutdownHook(function_callback* callback) {
  if (callback) m_Shutdown.emplace_back(callback);
}

void CAppHookRegistry::Run(std::vector<CCallbackPtr>& list) {
  std::vector<CCallbackPtr> hooks;
  hooks.swap(list);
  for (const CCallbackPtr& h : hooks) h.Invoke();
}

void CAppHookRegistry::RunStartupHooks() { Run(m_Startup); }
void CAppHookRegistry::RunShutdownHooks() { Run(m_Shutdown); }
