// The script player's input: routing a frame's clicks to the windows, hiding
// and showing them, ending waits, the backlog keys and the text advance; the
// skip and auto tests and the message window's role buttons.
#include "adv/script_command_control.h"
#include "adv/script_player.h"
#include "adv/select_window.h"
#include "app/input_action_map.h"
#include "app/mouse.h"
#include "files/read_range_table.h"

bool CScriptPlayer::IsBacklogOpen() { return false; }

bool CScriptPlayer::HandleInput(int x, int y, bool click, bool cancel) {
  bool consumed = RouteToWindows(x, y, click, cancel);
  if (!consumed) consumed = ToggleWindowsByInput(click, cancel);
  if (!consumed) consumed = CancelWaitByInput(click, cancel);
  if (!consumed) consumed = AdvanceByInput(click, cancel);
  return consumed || (!click && !cancel && x == -1 && y == -1);
}

bool CScriptPlayer::RouteToWindows(int& x, int& y, bool& click, bool& cancel) {
  if (m_Shown && !IsBacklogOpen()) {
    if (m_State.m_SkipMode && cancel) {
      m_State.m_SkipMode = false;
      return true;
    }
    if (m_pSelectWindow->HandleInput(x, y, click)) return true;
  } else {
    if (m_pSelectWindow->HandleInput(-1, -1, false)) return true;
  }
  return false;
}

bool CScriptPlayer::ToggleWindowsByInput(bool click, bool cancel) {
  if (!m_Shown && (click || cancel)) {
    m_Shown = true;
    return true;
  }
  return false;
}

bool CScriptPlayer::CancelWaitByInput(bool click, bool cancel) {
  if (IsBacklogOpen() && !m_Shown) return false;
  if ((m_State.m_ClickEndsWait && click) || (m_State.m_CancelEndsWait && cancel)) {
    EndWait();
    return true;
  }
  return false;
}

bool CScriptPlayer::AdvanceByInput(bool, bool) { return false; }

void CScriptPlayer::TickAutoCountdown() {
  if (!m_Hold && m_AutoCountdown > 0) --m_AutoCountdown;
}

bool CScriptPlayer::IsSkipping() {
  if (m_Hold) return false;
  if (ConfigValue(7) == 1) {
    const std::string& name = m_State.m_ScriptName;
    if (name.empty()) return false;
    const uint32_t next = m_pCommandControl->NextIdOf(m_pCommandControl->CurrentId());
    const CReadRangeTable& read = m_pSystemData->GetReadRangeTable();
    const bool seen = next == CScriptCommand::kNoId ? read.IsFinished(name) : read.IsRead(name, next);
    if (!seen) return false;
  }
  return m_State.m_SkipMode || m_pActionMap->IsDown(kActionSkip) ||
         (ConfigValue(11) == 2 && m_pActionMap->IsDown(kActionCancel));
}

bool CScriptPlayer::CanAutoAdvance() {
  if (m_Hold || ConfigValue(3) == 0) return false;
  return false;
}

void CScriptPlayer::SetSkipMode(bool on) { m_State.m_SkipMode = on; }

void CScriptPlayer::SetWindowShown(bool shown) { m_Shown = shown; }

void CScriptPlayer::UpdateMessageButtons() {}

bool CScriptPlayer::IsMessageButtonIntersectMouseFirst(int32_t) { return false; }
bool CScriptPlayer::IsMessageButtonPushDown(int32_t) { return false; }
bool CScriptPlayer::IsMessageButtonPushUp(int32_t) { return false; }
bool CScriptPlayer::IsMessageButtonDisable(int32_t) { return false; }
void CScriptPlayer::PushUpMessageButton(int32_t) {}
void CScriptPlayer::DisableMessageButton(int32_t) {}
bool CScriptPlayer::IsMessageWindowVisible() { return false; }
int32_t CScriptPlayer::GetMessageWindowAlpha() { return 0; }
void CScriptPlayer::SetDecoration(const std::string&, int32_t, int32_t) {}
std::string CScriptPlayer::GetDecorationFile() { return std::string(); }
void CScriptPlayer::ScrollLogNewer() {}
void CScriptPlayer::ScrollLogOlder() {}
void CScriptPlayer::ReplayVoice() {}
void CScriptPlayer::StopMessageVoices() {}
void CScriptPlayer::DrawMessageWindow() {}
void CScriptPlayer::DrawMessageWindowIfShown() {
  if (m_Shown) DrawMessageWindow();
}
