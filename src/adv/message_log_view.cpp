/*
 * Keeps past messages in a list with the newest in front and shows one through its own pair of
 * text sprites. Scrolling works out a neighbouring index and goes through Open, which looks the
 * entry up and refills the sprites. Voice replay looks the entry up again by the stored index.
 */
#include "adv/message_log_view.h"

#include "adv/message_window.h"

void CMessageLogView::Update() {
  m_Name.Update();
  m_Text.Update();
}

void CMessageLogView::Draw() {
  if (!m_Open) return;
  m_Name.Draw();
  m_Text.Draw();
}

void CMessageLogView::Restore() {
  m_Name.Restore();
  m_Text.Restore();
}

void CMessageLogView::Pause() {
  m_Name.Pause();
  m_Text.Pause();
}

void CMessageLogView::Resume() {
  m_Name.Resume();
  m_Text.Resume();
}

// The limit is applied here, so a lowered limit trims the list at the next Add. The empty test
// ends the loop when the limit is negative.
void CMessageLogView::Add(const CMessageRecord& record) {
  m_Entries.push_front(record);
  while (int32_t(m_Entries.size()) > m_Limit && !m_Entries.empty()) m_Entries.pop_back();
}

// Walks the list from the front. The pointer refers to the stored entry and holds until Add drops
// it or Clear runs.
const CMessageRecord* CMessageLogView::GetEntry(int32_t n) const {
  if (n < 0 || n >= int32_t(m_Entries.size())) return nullptr;
  auto it = m_Entries.begin();
  std::advance(it, n);
  return &*it;
}

void CMessageLogView::Open(int32_t n) {
  const CMessageRecord* entry = GetEntry(n);
  if (!entry) {
    Close();
    return;
  }
  m_Index = n;
  m_Open = true;
  m_Name.SetText(entry->m_Name);
  m_Text.SetText(entry->m_Text);
  m_Name.ShowAll();
  m_Text.ShowAll();
}

void CMessageLogView::Close() {
  // m_Index keeps its value, though GetIndex reports 0 while closed. A replay in progress is not
  // stopped here.
  m_Open = false;
  m_Name.HideAll();
  m_Text.HideAll();
}

bool CMessageLogView::CanScrollOlder() const { return GetEntry(m_Open ? m_Index + 1 : 0) != nullptr; }

// False at index 0, where ScrollNewer closes the view instead of moving.
bool CMessageLogView::CanScrollNewer() const { return m_Open && GetEntry(m_Index - 1) != nullptr; }

void CMessageLogView::ScrollOlder() {
  if (!m_Open) {
    Open(0);
  } else if (CanScrollOlder()) {
    Open(m_Index + 1);
  }
}

void CMessageLogView::ScrollNewer() {
  if (!m_Open) {
    Open(0);
  } else if (m_Index <= 0) {
    Close();
  } else if (CanScrollNewer()) {
    Open(m_Index - 1);
  }
}

bool CMessageLogView::IsVoicePlayable() const {
  if (!m_Open) return false;
  // Can be null while open, since Clear empties the list without closing the view.
  const CMessageRecord* entry = GetEntry(m_Index);
  return entry && IsMessageVoiceAudible(m_pSystemData, *entry);
}

void CMessageLogView::ReplayVoice() {
  if (!IsVoicePlayable()) return;
  IScriptPlayer* player = m_pOwner ? m_pOwner->GetOwner() : nullptr;
  if (player && player->IsSkipping()) return;
  // The entry exists here because IsVoicePlayable has just found it. A window without an owner
  // counts as not skipping.
  PlayMessageVoice(&m_Voice, m_pSystemData, *GetEntry(m_Index));
}

void CMessageLogView::StopVoice() { m_Voice.Stop(); }
