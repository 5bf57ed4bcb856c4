#include "adv/message_window.h"

#include <cstring>

namespace {
const char* const kRoleNames[kMessageButtonRoleCount] = {
    "Save", "Load", "BackSelection", "Skip", "Auto", "HideWin",
    "Config", "Title", "Exit", "BackText", "NextText", "Voice",
};
}  // namespace

int32_t FindMessageButtonRole(const std::string& name) {
  for (int32_t r = 0; r < kMessageButtonRoleCount; ++r) {
    if (name == kRoleNames[r]) return r;
  }
  return -1;
}

CMessageWindow::CMessageWindow(CSystemData* systemData, bool replay) : m_pSystemData(systemData), m_Replay(replay) {
  for (int32_t& r : m_RoleTable) r = -1;
}
CMessageWindow::~CMessageWindow() = default;

void CMessageWindow::Start() {}
void CMessageWindow::Update() {}
void CMessageWindow::Draw() {}
void CMessageWindow::Restore() {}
void CMessageWindow::Pause() {}
void CMessageWindow::Resume() {}
void CMessageWindow::End() {}
void CMessageWindow::DrawDefault() { Draw(); }

void CMessageWindow::RequestShowWindow() {}
void CMessageWindow::RequestShowWindowAtOnce() {}
void CMessageWindow::RequestHideWindow() {}
void CMessageWindow::RequestHideWindowAtOnce() {}
bool CMessageWindow::IsWindowVisible() const { return false; }
bool CMessageWindow::IsWindowAnimating() const { return false; }
bool CMessageWindow::IsWindowAppearing() const { return false; }
bool CMessageWindow::IsWindowDisappearing() const { return false; }
int32_t CMessageWindow::GetWindowAlpha() const { return 0; }
void CMessageWindow::RequestShowText() {}
void CMessageWindow::RequestShowTextAtOnce() {}
void CMessageWindow::RequestEraseText() {}
bool CMessageWindow::IsTextVisible() const { return false; }
bool CMessageWindow::IsTextAppearing() const { return false; }
bool CMessageWindow::IsTextDisappearing() const { return false; }
void CMessageWindow::UpdateText() {}
void CMessageWindow::ShowMessage(const CMessageRecord& record) { m_State.m_Current = record; }
void CMessageWindow::AddLogEntry(const CMessageRecord&) {}
void CMessageWindow::SetTextWait(int32_t frames) { m_State.m_TextWait = frames; }
void CMessageWindow::SetTextAppear(int32_t kind, int32_t duration) {
  m_State.m_AppearKind = kind;
  m_State.m_AppearDuration = duration;
}
void CMessageWindow::SetDecoration(const std::string&, int32_t, int32_t) {}
std::string CMessageWindow::GetDecorationFile() const { return {}; }
void CMessageWindow::PlayVoice() {}
void CMessageWindow::StopVoice() {}
bool CMessageWindow::IsVoicePlayable() const { return false; }
bool CMessageWindow::IsVoicePending() const { return false; }
int32_t CMessageWindow::GetVoiceType() const { return 0; }
void CMessageWindow::OpenLog() {}
void CMessageWindow::OpenLogAt(int32_t) {}
void CMessageWindow::CloseLog() {}
void CMessageWindow::ScrollLogOlder() {}
void CMessageWindow::ScrollLogNewer() {}
void CMessageWindow::ReplayLogVoice() {}
void CMessageWindow::StopLogVoice() {}
bool CMessageWindow::IsLogVoicePlayable() const { return false; }
bool CMessageWindow::IsLogOpen() const { return false; }
bool CMessageWindow::CanScrollLogOlder() const { return false; }
int32_t CMessageWindow::GetLogIndex() const { return 0; }
bool CMessageWindow::IsButtonIntersectMouseFirst(int32_t) const { return false; }
bool CMessageWindow::IsButtonPush(int32_t) const { return false; }
bool CMessageWindow::IsButtonPushDown(int32_t) const { return false; }
bool CMessageWindow::IsButtonPushUp(int32_t) const { return false; }
bool CMessageWindow::IsButtonDisable(int32_t) const { return false; }
void CMessageWindow::PushButtonDown(int32_t) {}
void CMessageWindow::PushButtonUp(int32_t) {}
void CMessageWindow::DisableButton(int32_t) {}
int32_t CMessageWindow::GetRoleButton(int32_t role) const {
  return role >= 0 && role < kRoleTableSize ? m_RoleTable[role] : -1;
}
bool CMessageWindow::HandleInput(int32_t, int32_t, bool) { return false; }
CMessageWindowSaveState CMessageWindow::CaptureState() const { return m_State; }
void CMessageWindow::RestoreState(const CMessageWindowSaveState& saved) { m_State = saved; }
void CMessageWindow::Reset() { m_State.Reset(); }
void CMessageWindow::_ReadSettings() {}
void CMessageWindow::_LoadButtonLayout() {}
void CMessageWindow::_StopAllVoices() {}
