// An event with a signalled flag that follows Set and Reset.
#pragma once

#include <cstdint>

#include "foundation/critical_section.h"
#include "platform/win32/win_types.h"

class IEvent {
 public:
  virtual void Set() = 0;
  virtual void Reset() = 0;
  // WAIT_OBJECT_0, WAIT_TIMEOUT, ...; ms = INFINITE waits without limit.
  virtual DWORD Wait(DWORD ms) = 0;
  virtual bool IsSet() = 0;
  virtual ~IEvent() = default;
  virtual HANDLE GetHandle() = 0;
};

// An auto-reset event. IsSet reports the flag, which only Set and Reset
// change: after a wait consumed the signal it still answers true.
class CEvent : public IEvent {
 public:
  CEvent();
  ~CEvent() override;
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  void Set() override;
  void Reset() override;
  DWORD Wait(DWORD ms) override;
  bool IsSet() override;
  HANDLE GetHandle() override { return m_Handle; }
  // Replaces the handle with a new non-signalled event.
  virtual void Create();
  virtual void Close();

 protected:
  HANDLE m_Handle;
  uint8_t m_Signalled;
  CCriticalSection m_Section;  // guards the flag with the event call
};

// A manual-reset event: it stays signalled from Set until Reset.
class CManualResetEvent : public CEvent {
 public:
  CManualResetEvent();
  void Create() override;
};
