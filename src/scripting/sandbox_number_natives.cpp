// Counters (integer tweens read by step), random numbers, sine and cosine on
// the fixed-point table, and the message box.
#include <climits>

#include "foundation/logger.h"
#include "foundation/sine_table.h"
#include "foundation/thread_registry.h"
#include "platform/win32/message_box.h"
#include "scripting/script_sandbox.h"

namespace {

std::unique_ptr<IInterpolator> MakeTween(int type) {
  switch (type) {
    case 0:
      return std::make_unique<CLinearInterpolator>();
    case 1:
      return std::make_unique<CQuadraticInterpolator>();
    case 2:
      return std::make_unique<CLogInterpolator>();
    case 3:
      return std::make_unique<CSineInterpolator>();
  }
  return nullptr;
}

// The duration of a counter of that many steps: the first step shows the
// start value and the last the end value, so there is one step less between.
int DurationOfSteps(int steps) {
  if (steps > 1) return steps - 1;
  if (steps < -1) return steps + 1;
  return steps;
}

}  // namespace

CRandom& GetScriptRandom() {
  static CRandom random;
  return random;
}

CScriptSandbox::Counter* CScriptSandbox::FindCounter(int id) {
  for (Counter& c : m_Counters)
    if (c.id == id) return &c;
  return nullptr;
}

int CScriptSandbox::NativeCreateCounter(CSquirrelVM& vm) {
  const int id = vm.GetInt(0);
  const int type = vm.GetInt(1);
  std::unique_ptr<IInterpolator> tween = MakeTween(type);
  if (!tween) {
    LogPrintf("CScriptSandbox::CreateCounter() カウンタの種類が不正です。[id:%d][type:%d]", id, type);
    vm.ReturnBool(false);
    return 1;
  }
  for (auto it = m_Counters.begin(); it != m_Counters.end(); ++it)
    if (it->id == id) {
      m_Counters.erase(it);
      break;
    }
  m_Counters.push_back(Counter{id, std::move(tween)});
  vm.ReturnBool(true);
  return 1;
}

int CScriptSandbox::NativeReleaseCounter(CSquirrelVM& vm) {
  const int id = vm.GetInt(0);
  for (auto it = m_Counters.begin(); it != m_Counters.end(); ++it)
    if (it->id == id) {
      m_Counters.erase(it);
      break;
    }
  return 0;
}

int CScriptSandbox::NativeSetCounter(CSquirrelVM& vm) {
  if (Counter* c = FindCounter(vm.GetInt(0))) c->tween->Set(vm.GetInt(1), vm.GetInt(2), DurationOfSteps(vm.GetInt(3)));
  return 0;
}

int CScriptSandbox::NativeGetCounterValue(CSquirrelVM& vm) {
  Counter* c = FindCounter(vm.GetInt(0));
  int step = vm.GetInt(1);
  // The tween takes the step's magnitude, which INT_MIN does not have in 32
  // bits; any step past the end reads the end value alike.
  if (step == INT_MIN) step = INT_MAX;
  vm.ReturnInt(c ? c->tween->Seek(step) : 0);
  return 1;
}

int CScriptSandbox::NativeGetRandom(CSquirrelVM& vm) {
  vm.ReturnInt(int(GetScriptRandom().Random(uint32_t(vm.GetInt(0)))));
  return 1;
}

int CScriptSandbox::NativeGetSin(CSquirrelVM& vm) {
  vm.ReturnFloat(float(FixedSin(vm.GetInt(0) & 511)) / 65536.0f);
  return 1;
}

int CScriptSandbox::NativeGetCos(CSquirrelVM& vm) {
  const int angle = int(uint32_t(vm.GetInt(0)) + 128u);
  vm.ReturnFloat(float(FixedSin(angle & 511)) / 65536.0f);
  return 1;
}

int CScriptSandbox::NativeMessageBox(CSquirrelVM& vm) {
  const std::string text = vm.GetString(0);
  const std::string caption = vm.GetString(1);
  const int buttons = vm.GetInt(2);
  const int icon = vm.GetInt(3);
  const UINT style = icon == 1 ? MB_ICONINFORMATION : icon == 2 ? MB_ICONERROR : 0;
  if (buttons == 0) {
    MessageBoxA(GetCurrentThreadHWnd(), text.c_str(), caption.c_str(), MB_OK | style);
    vm.ReturnBool(true);
    return 1;
  }
  if (buttons == 1) {
    const int answer = MessageBoxA(GetCurrentThreadHWnd(), text.c_str(), caption.c_str(), MB_YESNO | style);
    vm.ReturnBool(answer == IDYES);
    return 1;
  }
  LogPrintf("CScriptSandbox::MessageBox() ボタンの種類が不正です。[buttons:%d]", buttons);
  return 0;
}
