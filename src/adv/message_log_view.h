// The backlog view of the message window: the past messages, newest first
// (index 0 the newest), at most `limit` of them (60 unless set; adding past the
// limit drops the oldest), one shown at a time in place of the current
// message while the view is open, with a replay of its voice.
//
// Open (n) shows entry n at once, or closes the view when there is no entry n.
// Scrolling: ScrollOlder opens entry 0 when closed, else the next older entry
// when there is one; ScrollNewer opens entry 0 when closed, closes the view at
// index 0 or below, else opens the next newer entry. ReplayVoice plays the
// entry's voice with the current message's rules (message_text.h), and not
// while the script player that owns the window is skipping.
//
// The texts draw only while open; Update runs whether open or not. Window
// thread only.
#pragma once

#include <cstdint>
#include <list>

#include "adv/message_text.h"

class CMessageLogView : public CStageObject, public CMessageWindowPart {
 public:
  static constexpr int32_t kDefaultLimit = 60;

  CMessageLogView() = default;
  ~CMessageLogView() override = default;
  CMessageLogView(const CMessageLogView&) = delete;
  CMessageLogView& operator=(const CMessageLogView&) = delete;

  void SetSystemData(CSystemData* systemData) { m_pSystemData = systemData; }

  void Start() override {}
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Pause() override;
  void Resume() override;
  void End() override {}

  void SetNameStyle(const CMessageTextStyle& style) { ApplyMessageTextStyle(&m_Name, style); }
  void SetTextStyle(const CMessageTextStyle& style) { ApplyMessageTextStyle(&m_Text, style); }

  void SetLimit(int32_t limit) { m_Limit = limit; }
  int32_t GetLimit() const { return m_Limit; }
  void Add(const CMessageRecord& record);
  // Every entry goes; open and index stay.
  void Clear() { m_Entries.clear(); }
  // The entry n places from the newest; null when there is none.
  const CMessageRecord* GetEntry(int32_t n) const;
  int32_t GetCount() const { return int32_t(m_Entries.size()); }

  void Open(int32_t n);
  void Close();
  bool IsOpen() const { return m_Open; }
  int32_t GetIndex() const { return m_Open ? m_Index : 0; }
  bool CanScrollOlder() const;
  bool CanScrollNewer() const;
  void ScrollOlder();
  void ScrollNewer();

  bool IsVoicePlayable() const;
  void ReplayVoice();
  void StopVoice();

  CTextSprite& GetNameSprite() { return m_Name; }
  CTextSprite& GetTextSprite() { return m_Text; }
  CSoundObject& GetVoice() { return m_Voice; }

 private:
  CSystemData* m_pSystemData = nullptr;
  CTextSprite m_Name;
  CTextSprite m_Text;
  std::list<CMessageRecord> m_Entries;
  CSoundObject m_Voice;
  int32_t m_Limit = kDefaultLimit;
  bool m_Open = false;
  int32_t m_Index = 0;
};
