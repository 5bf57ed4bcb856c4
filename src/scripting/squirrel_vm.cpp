#include "scripting/squirrel_vm.h"

#include <cstdarg>
#include <cstdio>

#include <string>

#include "foundation/failure_once.h"
#include "foundation/logger.h"
#include "foundation/sjis_string.h"
#include "scripting/script_preprocessor.h"

namespace {

// Native arguments start above the call's environment object.
constexpr SQInteger kFirstArgumentSlot = 2;
// The print function's line buffer.
constexpr size_t kPrintBufferSize = 2048;

// The last compile error on this thread, for CompileFile's log line.
thread_local std::string t_CompileError;

// Keeps the error, then prints it as the standard handler does (to the log
// window, while it is on).
void KeepCompileError(HSQUIRRELVM v, const SQChar* desc, const SQChar* source, SQInteger line, SQInteger column) {
  t_CompileError = FormatString("%s[line:%d][column:%d]", desc ? desc : "", int(line), int(column));
  SQPRINTFUNCTION pf = sq_getprintfunc(v);
  if (pf) pf(v, "%s line = (%d) column = (%d) : error %s\n", source, line, column, desc);
}

}  // namespace

CSquirrelVM::~CSquirrelVM() {
  Close();
}

bool CSquirrelVM::Open(int stackSize) {
  Close();
  m_VM = sq_open(stackSize);
  sqstd_seterrorhandlers(m_VM);
  sq_setcompilererrorhandler(m_VM, &KeepCompileError);
  sq_setprintfunc(m_VM, &CSquirrelVM::PrintToLog);
  return true;
}

void CSquirrelVM::Close() {
  if (m_VM != nullptr) sq_close(m_VM);
  m_VM = nullptr;
  m_Binders.clear();
}

void CSquirrelVM::AddBinder(const char* name, std::unique_ptr<CBinder> binder) {
  sq_pushroottable(m_VM);
  sq_pushstring(m_VM, name, -1);
  sq_pushuserpointer(m_VM, binder.get());
  sq_newclosure(m_VM, &CSquirrelVM::CallThunk, 1);
  sq_newslot(m_VM, -3, SQFalse);
  sq_pop(m_VM, 1);
  m_Binders.push_back(std::move(binder));
}

SQInteger CSquirrelVM::CallThunk(HSQUIRRELVM v) {
  // The binder is the closure's free variable, above the arguments.
  const SQInteger top = sq_gettop(v);
  if (sq_gettype(v, top) != OT_USERPOINTER) return sq_throwerror(v, "invalid this pointer");
  SQUserPointer binder = nullptr;
  if (SQ_FAILED(sq_getuserpointer(v, top, &binder))) return sq_throwerror(v, "invalid get this pointer");
  return static_cast<CBinder*>(binder)->Invoke();
}

void CSquirrelVM::PrintToLog(HSQUIRRELVM, const SQChar* format, ...) {
  if (!IsLogWindowEnabled()) return;
  // Formatted here with the C library's rules: the error printers pass floats
  // ("%.14g"), which the log's own formatter does not know. The finished text is
  // handed over unchanged (WriteLog drops one trailing line feed).
  char buffer[kPrintBufferSize] = {};
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  WriteLog(buffer);
}

SQInteger CSquirrelVM::ArgumentSlot(int i, SQObjectType type) {
  if (m_VM == nullptr || i < 0) return 0;
  const SQInteger slot = SQInteger(i) + kFirstArgumentSlot;
  return sq_gettype(m_VM, slot) == type ? slot : 0;
}

bool CSquirrelVM::GetBool(int i) {
  const SQInteger slot = ArgumentSlot(i, OT_BOOL);
  SQBool b = SQFalse;
  if (slot != 0) sq_getbool(m_VM, slot, &b);
  return b != SQFalse;
}

int CSquirrelVM::GetInt(int i) {
  const SQInteger slot = ArgumentSlot(i, OT_INTEGER);
  SQInteger n = 0;
  if (slot != 0) sq_getinteger(m_VM, slot, &n);
  return n;
}

float CSquirrelVM::GetFloat(int i) {
  const SQInteger slot = ArgumentSlot(i, OT_FLOAT);
  SQFloat x = 0.0f;
  if (slot != 0) sq_getfloat(m_VM, slot, &x);
  return x;
}

std::string CSquirrelVM::GetString(int i) {
  const SQInteger slot = ArgumentSlot(i, OT_STRING);
  const SQChar* text = nullptr;
  if (slot == 0 || SQ_FAILED(sq_getstring(m_VM, slot, &text)) || text == nullptr) return std::string();
  return std::string(text, size_t(sq_getsize(m_VM, slot)));
}

void CSquirrelVM::ReturnBool(bool b) {
  if (m_VM != nullptr) sq_pushbool(m_VM, b ? SQTrue : SQFalse);
}

void CSquirrelVM::ReturnInt(int n) {
  if (m_VM != nullptr) sq_pushinteger(m_VM, n);
}

void CSquirrelVM::ReturnFloat(float x) {
  if (m_VM != nullptr) sq_pushfloat(m_VM, x);
}

void CSquirrelVM::ReturnString(const std::string& text) {
  if (m_VM != nullptr) sq_pushstring(m_VM, text.c_str(), SQInteger(text.size()));
}

bool CSquirrelVM::IsSuspended() {
  return m_VM != nullptr && sq_getvmstate(m_VM) == SQ_VMSTATE_SUSPENDED;
}

int CSquirrelVM::Suspend() {
  if (m_VM == nullptr) return -1;
  if (IsSuspended()) return 0;
  return sq_suspendvm(m_VM);
}

int CSquirrelVM::WakeUp() {
  if (m_VM == nullptr) return -1;
  if (!IsSuspended()) return 0;
  // The host pushes no value for the suspended call (the script's Suspend() reads
  // null) and keeps none of the function's result: nothing to pop afterwards.
  return sq_wakeupvm(m_VM, SQFalse, SQFalse, SQTrue);
}

bool CSquirrelVM::CallFunction(const char* name) {
  if (m_VM == nullptr || name == nullptr) return false;
  if (IsSuspended()) {
    LogPrintf("CSquirrelVM::CallFunction() スクリプトの中断中は関数を呼び出せません。[function:%s]", name);
    return false;
  }
  const SQInteger top = sq_gettop(m_VM);
  sq_pushroottable(m_VM);
  sq_pushstring(m_VM, name, -1);
  if (SQ_SUCCEEDED(sq_get(m_VM, -2))) {
    sq_pushroottable(m_VM);
    sq_call(m_VM, 1, SQFalse, SQTrue);
    // A suspended call keeps the table and the function below the script's frames;
    // the machine drops them when the script ends.
    if (IsSuspended()) return true;
  }
  sq_settop(m_VM, top);
  return true;
}

bool CSquirrelVM::CompileFile(const char* path) {
  if (m_VM == nullptr || path == nullptr) return false;
  if (IsSuspended()) {
    LogPrintf("CSquirrelVM::CompileFile() スクリプトの中断中はコンパイルできません。[file:%s]", path);
    return false;
  }
  std::vector<char> text;
  CScriptPreprocessor preprocessor;
  if (!preprocessor.Process(path, text)) {
    if (IsFirstFailureOf("script", path))
      LogPrintf("CSquirrelVM::CompileFile() スクリプトを読み込めません[file:%s]", path);
    return false;
  }
  const SQInteger top = sq_gettop(m_VM);
  t_CompileError.clear();
  if (SQ_FAILED(sq_compilebuffer(m_VM, text.empty() ? "" : text.data(), SQInteger(text.size()), path, SQTrue))) {
    if (IsFirstFailureOf("script", path))
      LogPrintf("CSquirrelVM::CompileFile() スクリプトをコンパイルできません[file:%s][error:%s]", path,
                t_CompileError.c_str());
    return false;
  }
  sq_pushroottable(m_VM);
  const bool ran = SQ_SUCCEEDED(sq_call(m_VM, 1, SQFalse, SQTrue));
  // A top level that suspended runs on at the next wake-up, as a function would.
  if (IsSuspended()) return true;
  sq_settop(m_VM, top);
  return ran;
}
