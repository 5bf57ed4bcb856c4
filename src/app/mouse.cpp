#include "app/mouse.h"

#include <cstring>

#include "app/app_base.h"
#include "foundation/thread_registry.h"
#include "platform/win32/clock.h"
#include "platform/win32/input.h"

CMouseImpl::CMouseImpl()
    : m_hWnd(GetCurrentThreadHWnd()),
      m_pWindow(nullptr),
      m_Current(0),
      m_Samples{},
      m_Wheel(0),
      m_Held{},
      m_WentDown{},
      m_WheelSum(0) {
  IApp* app = GetThreadApp(nullptr);
  m_pWindow = app ? app->GetWindow() : nullptr;
  AddWindowListener(this, nullptr);
}

CMouseImpl::~CMouseImpl() { RemoveWindowListener(this, nullptr); }

void CMouseImpl::ClearButtons() {
  memset(m_Samples, 0, sizeof m_Samples);
  memset(m_Held, 0, sizeof m_Held);
  memset(m_WentDown, 0, sizeof m_WentDown);
}

void CMouseImpl::ClearState() {
  ClearButtons();
  m_Wheel = 0;
  m_WheelSum = 0;
  m_Current = 0;
}

bool CMouseImpl::Down(int b) { return !Silent() && m_Samples[b][m_Current]; }
bool CMouseImpl::Pushed(int b) { return !Silent() && !m_Samples[b][m_Current ^ 1] && m_Samples[b][m_Current]; }
bool CMouseImpl::Released(int b) { return !Silent() && m_Samples[b][m_Current ^ 1] && !m_Samples[b][m_Current]; }

namespace {
int ButtonIndex(int button) {
  switch (button) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
  }
  return -1;
}
}  // namespace

bool CMouseImpl::IsDown(int button) {
  int b = ButtonIndex(button);
  return b >= 0 && Down(b);
}
bool CMouseImpl::IsPushed(int button) {
  int b = ButtonIndex(button);
  return b >= 0 && Pushed(b);
}
bool CMouseImpl::IsReleased(int button) {
  int b = ButtonIndex(button);
  return b >= 0 && Released(b);
}

bool CMouseImpl::UseClientCoordinates() { return m_hWnd && !(m_pWindow && m_pWindow->IsFullScreen()); }

bool CMouseImpl::GetPosition(POINT* point) {
  if (!point) return false;
  if (!GetCursorPos(point)) return false;
  if (UseClientCoordinates()) ScreenToClient(m_hWnd, point);
  return true;
}

bool CMouseImpl::GetPosition(int* x, int* y) {
  POINT p{0, 0};
  bool ok = GetPosition(&p);
  if (x) *x = p.x;
  if (y) *y = p.y;
  return ok;
}

bool CMouseImpl::SetPosition(int x, int y) {
  POINT p{x, y};
  if (UseClientCoordinates()) ClientToScreen(m_hWnd, &p);
  return SetCursorPos(p.x, p.y) != FALSE;
}

// A lock also forgets the buttons held so far.
void CMouseImpl::LockForTime(uint32_t ms) {
  if (m_Lock.LockForTime(ms)) ClearState();
}

void CMouseImpl::LockForFrames(uint32_t frames) {
  if (m_Lock.LockForFrames(frames)) ClearState();
}

void CMouseImpl::SetGuard(int frames) {
  if (m_Guard.LockForFrames((uint32_t)frames)) ClearButtons();
}

bool CMouseImpl::Update() {
  m_Lock.Tick();
  m_Guard.Tick();
  if (!m_pWindow || m_pWindow->IsActive()) {
    m_Wheel = m_WheelSum;
    m_WheelSum = 0;
    m_Current ^= 1;
    for (int b = 0; b < 3; ++b) {
      m_Samples[b][m_Current] = (m_Held[b] || m_WentDown[b]) ? 1 : 0;
      m_WentDown[b] = 0;
    }
    if (!m_hWnd) return true;
    RECT r{};
    GetClientRect(m_hWnd, &r);
    POINT p{0, 0};
    GetPosition(&p);
    if (p.x >= 0 && p.y >= 0 && p.x < r.right && p.y < r.bottom) return true;
  }
  ClearState();
  return true;
}

int32_t CMouseImpl::OnMessage(HWND, UINT msg, WPARAM wParam, LPARAM) {
  int b = -1;
  bool down = false;
  switch (msg) {
    case WM_LBUTTONDOWN: b = 0; down = true; break;
    case WM_RBUTTONDOWN: b = 1; down = true; break;
    case WM_MBUTTONDOWN: b = 2; down = true; break;
    case WM_LBUTTONUP: case WM_NCLBUTTONUP: b = 0; break;
    case WM_RBUTTONUP: case WM_NCRBUTTONUP: b = 1; break;
    case WM_MBUTTONUP: case WM_NCMBUTTONUP: b = 2; break;
    case WM_MOUSEWHEEL:
      m_WheelSum += (int)GET_WHEEL_DELTA_WPARAM(wParam) / -120;
      return 0;
    default:
      return 0;
  }
  if (down) {
    if (!m_Held[b]) m_WentDown[b] = 1;
    m_Held[b] = 1;
  } else {
    m_Held[b] = 0;
  }
  return 0;
}

CMouse::CMouse() : m_pDevice(new CMouseImpl) {}
CMouse::~CMouse() { delete m_pDevice; }

bool CMouse::GetPosition(POINT* p) {
  if (!IsAvailable()) return false;
  if (IsLocked()) {
    if (p) *p = POINT{0, 0};
    return true;
  }
  return m_pDevice->GetPosition(p);
}

bool CMouse::GetPosition(int* x, int* y) {
  if (!IsAvailable()) return false;
  if (IsLocked()) {
    if (x) *x = 0;
    if (y) *y = 0;
    return true;
  }
  return m_pDevice->GetPosition(x, y);
}
