#include "app/keyboard.h"

#include <cstring>

#include "app/app_base.h"
#include "foundation/thread_registry.h"
#include "platform/win32/clock.h"
#include "platform/win32/input.h"

namespace {
CWindowBase* ThreadWindow() {
  IApp* app = GetThreadApp(nullptr);
  return app ? app->GetWindow() : nullptr;
}
}  // namespace

CKeyboardImpl::CKeyboardImpl()
    : m_pWindow(ThreadWindow()), m_Current(0), m_State{} {}

void CKeyboardImpl::ClearState() {
  memset(m_State, 0, sizeof m_State);
  m_Current = 0;
}

int CKeyboardImpl::Map(int key) {
  if (key < 0 || key > 255) return -1;
  if (GetSystemMetrics(SM_SWAPBUTTON)) {
    if (key == VK_LBUTTON) return VK_RBUTTON;
    if (key == VK_RBUTTON) return VK_LBUTTON;
  }
  return key;
}

bool CKeyboardImpl::Update() {
  m_Lock.Tick();
  if (m_pWindow && !m_pWindow->IsActive()) {
    ClearState();
    return true;
  }
  m_Current ^= 1;
  if (!GetKeyboardState(m_State[m_Current])) {
    ClearState();
    return false;
  }
  return true;
}

bool CKeyboardImpl::IsDown(int key) {
  if (IsLocked()) return false;
  key = Map(key);
  return key >= 0 && (m_State[m_Current][key] & 0x80);
}

bool CKeyboardImpl::IsPushed(int key) {
  if (IsLocked()) return false;
  key = Map(key);
  return key >= 0 && !(m_State[m_Current ^ 1][key] & 0x80) && (m_State[m_Current][key] & 0x80);
}

bool CKeyboardImpl::IsReleased(int key) {
  if (IsLocked()) return false;
  key = Map(key);
  return key >= 0 && (m_State[m_Current ^ 1][key] & 0x80) && !(m_State[m_Current][key] & 0x80);
}

int CKeyboardImpl::GetState(int key) {
  bool down = IsDown(key);
  if (down) return IsPushed(key) ? 1 : 2;
  return IsReleased(key) ? 3 : 0;
}

void CKeyboardImpl::LockForTime(uint32_t ms) { m_Lock.LockForTime(ms); }

void CKeyboardImpl::LockForFrames(uint32_t frames) { m_Lock.LockForFrames(frames); }

CKeyboard::CKeyboard() : m_pDevice(new CKeyboardImpl) {}

CKeyboard::~CKeyboard() { delete m_pDevice; }
