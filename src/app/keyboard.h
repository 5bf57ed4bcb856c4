// The keyboard as the game reads it: sampled once per frame; pushed and
// released answer true for exactly one frame. Keys are Windows virtual-key
// codes 0 to 255; 1 and 2 read the mouse buttons.
#pragma once

#include <cstdint>

#include "app/input_lock.h"

#include "platform/win32/win_types.h"

class CWindowBase;

class IKeyboard {
 public:
  virtual bool Update() = 0;
  virtual bool IsDown(int key) = 0;
  virtual bool IsPushed(int key) = 0;
  virtual bool IsReleased(int key) = 0;
  virtual int GetState(int key) = 0;
  virtual void LockForTime(uint32_t ms) = 0;
  virtual void LockForFrames(uint32_t frames) = 0;
  virtual bool IsLocked() = 0;
  virtual bool IsAvailable() = 0;
  virtual ~IKeyboard() = default;
};

class CKeyboardImpl : public IKeyboard {
 public:
  // Binds to the application window of the calling thread.
  CKeyboardImpl();
  bool Update() override;
  bool IsDown(int key) override;
  bool IsPushed(int key) override;
  bool IsReleased(int key) override;
  int GetState(int key) override;
  void LockForTime(uint32_t ms) override;
  void LockForFrames(uint32_t frames) override;
  bool IsLocked() override { return m_Lock.IsLocked(); }
  bool IsAvailable() override { return true; }

 private:
  // Keys outside 0..255 (scripts pass what they like) answer -1.
  int Map(int key);
  void ClearState();

  CWindowBase* m_pWindow;
  int32_t m_Current;
  BYTE m_State[2][260];
  CInputLock m_Lock;
};

// The front the game holds: forwards to its device while one is available.
class CKeyboard : public IKeyboard {
 public:
  CKeyboard();
  ~CKeyboard() override;
  CKeyboard(const CKeyboard&) = delete;
  CKeyboard& operator=(const CKeyboard&) = delete;

  bool Update() override { return IsAvailable() && m_pDevice->Update(); }
  bool IsDown(int key) override { return IsAvailable() && m_pDevice->IsDown(key); }
  bool IsPushed(int key) override { return IsAvailable() && m_pDevice->IsPushed(key); }
  bool IsReleased(int key) override { return IsAvailable() && m_pDevice->IsReleased(key); }
  int GetState(int key) override { return IsAvailable() ? m_pDevice->GetState(key) : 0; }
  void LockForTime(uint32_t ms) override {
    if (IsAvailable()) m_pDevice->LockForTime(ms);
  }
  void LockForFrames(uint32_t frames) override {
    if (IsAvailable()) m_pDevice->LockForFrames(frames);
  }
  bool IsLocked() override { return IsAvailable() && m_pDevice->IsLocked(); }
  bool IsAvailable() override { return m_pDevice && m_pDevice->IsAvailable(); }

 private:
  IKeyboard* m_pDevice;
};
