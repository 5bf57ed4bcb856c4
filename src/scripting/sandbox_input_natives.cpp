// The input natives: keys by name, mouse buttons and position, game keys by
// name, and the scripts' mouse guard. Mode 0 asks for held now, 1 pressed
// this frame, 2 released this frame. Without its device a query answers false
// (or 0 for the position).
#include "app/input_action_map.h"
#include "app/keyboard.h"
#include "app/mouse.h"
#include "foundation/logger.h"
#include "scripting/sandbox_key_names.h"
#include "scripting/script_sandbox.h"

namespace {

// Has to pass before a mode is used: the natives below take whatever is neither 0 nor 1 as a
// release query, so mode 5 would otherwise answer like mode 2.
bool IsMode(int mode) { return mode >= 0 && mode <= 2; }

}  // namespace

int CScriptSandbox::NativeIsPushKey(CSquirrelVM& vm) {
  // A name without a row gives key 0, so a misspelt name answers false in each mode and logs
  // nothing.
  const int key = FindVirtualKey(vm.GetString(0));
  const int mode = vm.GetInt(1);
  if (!IsMode(mode)) {
    LogPrintf("CScriptSandbox::IsPushKey() モードが不正です。[mode:%d]", mode);
    // Leaves without ReturnBool: a bad mode gives the script no value, not false.
    return 0;
  }
  bool answer = false;
  if (m_pKeyboard)
    answer = mode == 0 ? m_pKeyboard->IsDown(key) : mode == 1 ? m_pKeyboard->IsPushed(key) : m_pKeyboard->IsReleased(key);
  vm.ReturnBool(answer);
  return 1;
}

int CScriptSandbox::NativeIsPushGameKey(CSquirrelVM& vm) {
  // Here 0 is a real action, so an unlisted name reads the state of GK_OK.
  const int action = FindGameKey(vm.GetString(0));
  const int mode = vm.GetInt(1);
  if (!IsMode(mode)) {
    LogPrintf("CScriptSandbox::IsPushGameKey() モードが不正です。[mode:%d]", mode);
    return 0;
  }
  bool answer = false;
  if (m_pActionMap)
    answer = mode == 0   ? m_pActionMap->IsDown(action)
             : mode == 1 ? m_pActionMap->IsPushed(action)
                         : m_pActionMap->IsReleased(action);
  vm.ReturnBool(answer);
  return 1;
}

// button: 1 left, 2 right, 4 middle (the mouse's codes).
int CScriptSandbox::PushMouseButton(CSquirrelVM& vm, const char* native, int button) {
  // There is no name argument, so the mode is argument 0, not 1 as for the keys.
  const int mode = vm.GetInt(0);
  if (!IsMode(mode)) {
    LogPrintf("CScriptSandbox::%s() モードが不正です。[mode:%d]", native, mode);
    return 0;
  }
  bool answer = false;
  if (m_pMouse)
    answer = mode == 0 ? m_pMouse->IsDown(button) : mode == 1 ? m_pMouse->IsPushed(button) : m_pMouse->IsReleased(button);
  vm.ReturnBool(answer);
  return 1;
}

int CScriptSandbox::NativeIsPushLButton(CSquirrelVM& vm) { return PushMouseButton(vm, "IsPushLButton", 1); }
int CScriptSandbox::NativeIsPushRButton(CSquirrelVM& vm) { return PushMouseButton(vm, "IsPushRButton", 2); }
int CScriptSandbox::NativeIsPushMButton(CSquirrelVM& vm) { return PushMouseButton(vm, "IsPushMButton", 4); }

int CScriptSandbox::NativeGetMousePosX(CSquirrelVM& vm) {
  int x = 0, y = 0;
  // The mouse gives both coordinates at once and one is dropped; x and y keep their 0 without a
  // mouse.
  if (m_pMouse) m_pMouse->GetPosition(&x, &y);
  vm.ReturnInt(x);
  return 1;
}

int CScriptSandbox::NativeGetMousePosY(CSquirrelVM& vm) {
  int x = 0, y = 0;
  if (m_pMouse) m_pMouse->GetPosition(&x, &y);
  vm.ReturnInt(y);
  return 1;
}

int CScriptSandbox::NativeSetGuardMouse(CSquirrelVM& vm) {
  // The guard is kept by the mouse, with no copy here; without a mouse the request is dropped and
  // IsGuardMouse answers false.
  if (m_pMouse) m_pMouse->SetGuard(vm.GetInt(0));
  return 0;
}

int CScriptSandbox::NativeIsGuardMouse(CSquirrelVM& vm) {
  vm.ReturnBool(m_pMouse && m_pMouse->IsGuard());
  return 1;
}
