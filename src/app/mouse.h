// The mouse as the game reads it: buttons sampled once per frame from the
// window's button messages (a click between two frames still shows as down
// for one frame), the cursor in client pixels and the wheel in notches.
//
// Two things silence the buttons, each on its own: the lock (LockForTime,
// LockForFrames; the main loop's while the window is inactive; it also zeroes
// the position and the wheel) and the guard (SetGuard; the scene scripts'),
// so ending one never ends the other.
#pragma once

#include <cstdint>

#include "app/input_lock.h"

#include "app/message_listener.h"
#include "platform/win32/win_types.h"

class CWindowBase;

class IMouse {
 public:
  virtual bool Update() = 0;
  // Buttons: 1 left, 2 right, 4 middle; any other code answers false.
  virtual bool IsDown(int button) = 0;
  virtual bool IsPushed(int button) = 0;
  virtual bool IsReleased(int button) = 0;
  virtual bool SetPosition(const POINT& point) = 0;
  virtual bool SetPosition(int x, int y) = 0;
  virtual bool GetPosition(POINT* point) = 0;
  virtual bool GetPosition(int* x, int* y) = 0;
  virtual bool IsLeftDown() = 0;
  virtual bool IsRightDown() = 0;
  virtual bool IsMiddleDown() = 0;
  virtual bool IsLeftPushed() = 0;
  virtual bool IsRightPushed() = 0;
  virtual bool IsMiddlePushed() = 0;
  virtual bool IsLeftReleased() = 0;
  virtual bool IsRightReleased() = 0;
  virtual bool IsMiddleReleased() = 0;
  // Notches of the last update, positive towards the user.
  virtual int GetWheel() = 0;
  virtual void LockForTime(uint32_t ms) = 0;
  virtual void LockForFrames(uint32_t frames) = 0;
  virtual bool IsLocked() = 0;
  virtual bool IsAvailable() = 0;
  // 0 ends the guard; any other n forgets every button state and answers
  // every button query false until the (n + 1)-th Update after the call.
  virtual void SetGuard(int frames) = 0;
  virtual bool IsGuard() = 0;
  virtual ~IMouse() = default;
};

class CMouseImpl : public IMouse, public IWindowMessageListener {
 public:
  // Binds to the application window of the calling thread and listens to it.
  CMouseImpl();
  ~CMouseImpl() override;

  bool Update() override;
  bool IsDown(int button) override;
  bool IsPushed(int button) override;
  bool IsReleased(int button) override;
  bool SetPosition(const POINT& point) override { return SetPosition(point.x, point.y); }
  bool SetPosition(int x, int y) override;
  bool GetPosition(POINT* point) override;
  bool GetPosition(int* x, int* y) override;
  bool IsLeftDown() override { return Down(0); }
  bool IsRightDown() override { return Down(1); }
  bool IsMiddleDown() override { return Down(2); }
  bool IsLeftPushed() override { return Pushed(0); }
  bool IsRightPushed() override { return Pushed(1); }
  bool IsMiddlePushed() override { return Pushed(2); }
  bool IsLeftReleased() override { return Released(0); }
  bool IsRightReleased() override { return Released(1); }
  bool IsMiddleReleased() override { return Released(2); }
  int GetWheel() override { return IsLocked() ? 0 : m_Wheel; }
  void LockForTime(uint32_t ms) override;
  void LockForFrames(uint32_t frames) override;
  bool IsLocked() override { return m_Lock.IsLocked(); }
  bool IsAvailable() override { return true; }
  void SetGuard(int frames) override;
  bool IsGuard() override { return m_Guard.IsLocked(); }

  int32_t OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  bool Down(int b);
  bool Pushed(int b);
  bool Released(int b);
  bool Silent() { return m_Lock.IsLocked() || m_Guard.IsLocked(); }
  void ClearState();
  void ClearButtons();
  bool UseClientCoordinates();

  HWND m_hWnd;
  CWindowBase* m_pWindow;
  int32_t m_Current;
  uint8_t m_Samples[3][2];  // left, right, middle; two samples each
  int32_t m_Wheel;
  CInputLock m_Lock;
  CInputLock m_Guard;  // counts frames only
  uint8_t m_Held[3];
  uint8_t m_WentDown[3];
  int32_t m_WheelSum;
};

class CMouse : public IMouse {
 public:
  CMouse();
  ~CMouse() override;
  CMouse(const CMouse&) = delete;
  CMouse& operator=(const CMouse&) = delete;

  bool Update() override { return IsAvailable() && m_pDevice->Update(); }
  bool IsDown(int b) override { return IsAvailable() && m_pDevice->IsDown(b); }
  bool IsPushed(int b) override { return IsAvailable() && m_pDevice->IsPushed(b); }
  bool IsReleased(int b) override { return IsAvailable() && m_pDevice->IsReleased(b); }
  bool SetPosition(const POINT& p) override { return IsAvailable() && m_pDevice->SetPosition(p); }
  bool SetPosition(int x, int y) override { return IsAvailable() && m_pDevice->SetPosition(x, y); }
  bool GetPosition(POINT* p) override;
  bool GetPosition(int* x, int* y) override;
  bool IsLeftDown() override { return IsAvailable() && m_pDevice->IsLeftDown(); }
  bool IsRightDown() override { return IsAvailable() && m_pDevice->IsRightDown(); }
  bool IsMiddleDown() override { return IsAvailable() && m_pDevice->IsMiddleDown(); }
  bool IsLeftPushed() override { return IsAvailable() && m_pDevice->IsLeftPushed(); }
  bool IsRightPushed() override { return IsAvailable() && m_pDevice->IsRightPushed(); }
  bool IsMiddlePushed() override { return IsAvailable() && m_pDevice->IsMiddlePushed(); }
  bool IsLeftReleased() override { return IsAvailable() && m_pDevice->IsLeftReleased(); }
  bool IsRightReleased() override { return IsAvailable() && m_pDevice->IsRightReleased(); }
  bool IsMiddleReleased() override { return IsAvailable() && m_pDevice->IsMiddleReleased(); }
  int GetWheel() override { return IsAvailable() ? m_pDevice->GetWheel() : 0; }
  void LockForTime(uint32_t ms) override {
    if (IsAvailable()) m_pDevice->LockForTime(ms);
  }
  void LockForFrames(uint32_t frames) override {
    if (IsAvailable()) m_pDevice->LockForFrames(frames);
  }
  bool IsLocked() override { return IsAvailable() && m_pDevice->IsLocked(); }
  bool IsAvailable() override { return m_pDevice && m_pDevice->IsAvailable(); }
  void SetGuard(int frames) override {
    if (IsAvailable()) m_pDevice->SetGuard(frames);
  }
  bool IsGuard() override { return IsAvailable() && m_pDevice->IsGuard(); }

 private:
  IMouse* m_pDevice;
};
