// The small base of the message window's panel, text display and backlog view:
// the window that holds the part (set by the window right after it builds the
// part; null before). Window thread only.
#pragma once

class CMessageWindow;

class CMessageWindowPart {
 public:
  virtual ~CMessageWindowPart() = default;

  void SetOwner(CMessageWindow* owner) { m_pOwner = owner; }
  CMessageWindow* GetOwner() const { return m_pOwner; }

 protected:
  CMessageWindow* m_pOwner = nullptr;
};
