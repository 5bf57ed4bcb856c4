// Top-level windows of the program: the plain window, the window that can
// switch between windowed and full-screen display, and the game's main window
// that tells its application of display-mode changes.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "app/display_changer.h"
#include "app/message_listener.h"
#include "app/window_settings.h"
#include "foundation/critical_section.h"

class CFullScreenApp;

// Detaches the input-method context from a window while it lives.
class CImeDetachGuard {
 public:
  explicit CImeDetachGuard(HWND hwnd);
  virtual ~CImeDetachGuard();

 private:
  HWND m_hWnd;
  HIMC m_hOldContext;
};

class CWindowBase {
 public:
  CWindowBase();
  virtual ~CWindowBase();
  CWindowBase(const CWindowBase&) = delete;
  CWindowBase& operator=(const CWindowBase&) = delete;

  virtual bool Create(const CWindowSettings& settings);
  virtual void Destroy();
  virtual void AnimateShow(DWORD ms);
  virtual void Show();
  virtual void AnimateHide(DWORD ms);
  virtual void Hide();
  virtual bool SetStyle(DWORD style);
  virtual bool SetExStyle(DWORD style);
  virtual bool SetPosition(int x, int y);
  virtual bool SetClientSize(int width, int height);
  virtual bool SetWindowSize(int width, int height);
  virtual bool SetTitle(const char* text);
  virtual std::string GetTitle();
  virtual bool ApplyStyle();
  virtual bool ApplyExStyle();
  virtual bool ApplyPosition();
  virtual bool ApplyClientSize();
  virtual HWND GetHWnd() { return m_hWnd; }
  virtual bool GetClientSize(int* width, int* height);
  virtual bool IsActive();
  virtual bool IsMinimized();
  virtual bool HasMenu();
  virtual bool SetFocus();
  virtual CImeDetachGuard* GetImeGuard() { return m_pImeGuard; }
  virtual void AddListener(IWindowMessageListener* listener) { m_Listeners.Add(listener); }
  virtual void RemoveListener(IWindowMessageListener* listener) { m_Listeners.Remove(listener); }
  virtual LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  virtual bool SetDisplayMode(int depth);
  virtual bool CanFullScreen(int depth);
  virtual void SelectDisplayChanger(int kind) { CreateDisplayChanger(kind); }
  virtual bool IsFullScreen();
  virtual int GetDisplayDepth() { return m_DisplayDepth; }

  // The procedure registered for every window of the program.
  static LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // The system classes ("LISTBOX" ...) are not registered but subclassed.
  static bool IsSystemClass(const char* name);

  const CWindowSettings& GetSettings() const { return m_Settings; }
  CMessageListenerList& GetListeners() { return m_Listeners; }
  IChangeDisplay* GetDisplayChanger() { return m_pChangeDisplay; }

 protected:
  virtual int32_t OnMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }
  virtual void CreateDisplayChanger(int kind);
  virtual void DestroyDisplayChanger();
  // The window rectangle for the stored client size.
  void WindowSizeForClient(int* width, int* height);

  // Atomic: threads that log read the debug log window's handle while its
  // window thread creates or destroys the window.
  std::atomic<HWND> m_hWnd;
  HMENU m_hMenu;
  CWindowSettings m_Settings;
  CImeDetachGuard* m_pImeGuard;
  CMessageListenerList m_Listeners;
  WNDPROC m_PrevWndProc;
  IChangeDisplay* m_pChangeDisplay;
  int32_t m_DisplayDepth;
  CCriticalSection m_Lock;
};

class CFullScreenWindow : public CWindowBase {
 public:
  CFullScreenWindow();
  ~CFullScreenWindow() override;

  bool Create(const CWindowSettings& settings) override;
  void Destroy() override;
  bool IsActive() override;
  LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool SetDisplayMode(int depth) override;
  virtual void OnDisplayModeChanged(int /*depth*/) {}

  bool IsMenuPopupShown() const { return m_hMenuPopup != nullptr; }
  void SetMenuPopupDisabled(bool disabled) { m_MenuPopupDisabled = disabled; }

 private:
  int32_t FullScreenRules(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT PopupMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void ShowMenuPopup();
  void HideMenuPopup();
  void EnterRemembered();
  int DesktopDepth();
  void PaintBlack();

  uint8_t m_MinimizedFromFullScreen;
  int32_t m_ReturnDepth;
  uint8_t m_EraseOnce;
  HWND m_hMenuPopup;
  int32_t m_MenuPopupWidth;
  int32_t m_MenuPopupHeight;
  uint8_t m_Active;
  uint8_t m_PopupActive;
  uint8_t m_MenuPopupDisabled;
};

class CAppWindow : public CFullScreenWindow {
 public:
  explicit CAppWindow(CFullScreenApp* app) : m_pApp(app) {}
  void OnDisplayModeChanged(int depth) override;

 private:
  CFullScreenApp* m_pApp;
};
