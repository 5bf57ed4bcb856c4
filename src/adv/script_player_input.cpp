// The script player's input: routing a frame's clicks to the windows, hiding
// and showing them, ending waits, the backlog keys and the text advance; the
// skip and auto tests and the message window's role buttons.
#include "adv/message_window.h"
#include "adv/script_command_control.h"
#include "adv/script_player.h"
#include "adv/select_window.h"
#include "app/input_action_map.h"
#include "app/mouse.h"
#include "files/read_range_table.h"

bool CScriptPlayer::IsBacklogOpen() const { return m_pMessageWindow->IsLogOpen(); }

// One FrameInput goes through the four steps in turn, and the answer tells the caller whether any
// of them used it. The order is a priority: the windows get the input first, then the show and
// hide toggle, then a running wait, and the text advance last.
bool CScriptPlayer::HandleInput(int x, int y, bool click, bool cancel) {
  FrameInput in{x, y, click, cancel};
  RouteToWindows(in);
  ToggleWindowsByInput(in);
  CancelWaitByInput(in);
  AdvanceByInput(in);
  return in.IsConsumed();
}

// Both windows are called in every branch. One that must not react gets position -1,-1 without a
// click, so its buttons still have their per-frame update but find no mouse over them.
void CScriptPlayer::RouteToWindows(FrameInput& in) {
  if (m_Shown && !IsBacklogOpen()) {
    // Cancel leaves skip mode here, ahead of ToggleWindowsByInput, which would take a cancel as a
    // wish to hide the windows.
    if (m_State.m_SkipMode && in.cancel) {
      m_State.m_SkipMode = false;
      in.Consume();
    }
    if (m_pSelectWindow->HandleInput(in.x, in.y, in.click)) in.Consume();
    // The message window is called even when the select window has just taken the input; it reads
    // in.click afresh after that Consume.
    if (m_pMessageWindow->HandleInput(in.x, in.y, in.click)) in.Consume();
  } else if (m_Shown) {
    if (m_pSelectWindow->HandleInput(-1, -1, false)) in.Consume();
    if (m_pMessageWindow->HandleInput(in.x, in.y, in.click)) in.Consume();
  } else {
    if (m_pSelectWindow->HandleInput(-1, -1, false)) in.Consume();
    if (m_pMessageWindow->HandleInput(-1, -1, false)) in.Consume();
  }
}

void CScriptPlayer::ToggleWindowsByInput(FrameInput& in) {
  // With the windows hidden, a click or cancel only brings them back. The return keeps the hide
  // test below from running on the same input.
  if (!m_Shown && (in.click || in.cancel)) {
    m_Shown = true;
    in.Consume();
    return;
  }
  if (!IsBacklogOpen() && m_Shown && ConfigValue(11) == 0 && in.cancel) {
    // Hiding keeps the input: the later steps still see the cancel.
    if (m_pMessageWindow->IsWindowVisible() && !m_pMessageWindow->IsWindowAppearing()) m_Shown = false;
  }
}

void CScriptPlayer::CancelWaitByInput(FrameInput& in) {
  if (IsBacklogOpen() && !m_Shown) return;
  // Each flag admits only its own input: a wait with just m_ClickEndsWait set ignores cancel.
  if ((m_State.m_ClickEndsWait && in.click) || (m_State.m_CancelEndsWait && in.cancel)) {
    EndWait();
    in.Consume();
  }
}

// Works in three stages: input that closes the log, keys and wheel that open or scroll it, then
// the text advance. The advance is reached only with the log closed and the windows shown.
void CScriptPlayer::AdvanceByInput(FrameInput& in) {
  CMessageWindow* w = m_pMessageWindow;
  if (IsBacklogOpen() && (in.click || in.cancel)) {
    w->CloseLog();
    in.Consume();
  }
  const int wheel = m_pMouse->GetWheel();
  // The log keys need a settled window: visible, neither appearing nor disappearing, shown, and no
  // hold in force.
  if (w->IsWindowVisible() && !w->IsWindowAppearing() && !w->IsWindowDisappearing() && m_Shown && !m_Hold) {
    const bool older = m_pActionMap->IsPushed(kActionPageUp) || wheel < 0;
    const bool newer = m_pActionMap->IsPushed(kActionPageDown) || wheel > 0;
    // With the log closed only the older direction acts here, by opening it. The newer direction
    // falls through and counts as a text advance further down.
    if (!IsBacklogOpen()) {
      if (older) {
        w->OpenLog();
        in.Consume();
      }
    } else if (newer) {
      w->ScrollLogNewer();
      in.Consume();
    } else if (older) {
      w->ScrollLogOlder();
      in.Consume();
    }
  }
  // Asked again, because the stages above may have opened or closed the log in this frame.
  if (IsBacklogOpen() || !m_Shown) return;
  // A hold blocks the wheel, the page key and skipping, but not a click. For example, wheel 1
  // advances without a hold and does nothing under one.
  bool advance = in.click || (wheel > 0 && !m_Hold) || (m_pActionMap->IsPushed(kActionPageDown) && !m_Hold) ||
                 IsSkipping();
  // This drops only the player's own advance and skipping; the auto advance below is still tested.
  if (w->IsWindowAnimating()) advance = false;
  if (!w->IsTextVisible() || w->IsTextDisappearing()) return;
  // Text still appearing is completed by the first advance, and a later one erases it. The return
  // also keeps the auto countdown from running until the text is fully out.
  if (w->IsTextAppearing()) {
    if (advance) {
      w->RequestShowTextAtOnce();
      in.Consume();
    }
    return;
  }
  // Ticking before the test lets a countdown of 1 reach 0 and advance in this same frame.
  TickAutoCountdown();
  // Skip and auto come through here too, so the frame's input is marked consumed even if nothing
  // was pressed.
  if (advance || CanAutoAdvance()) {
    w->RequestEraseText();
    w->StopVoice();
    in.Consume();
  }
}

void CScriptPlayer::TickAutoCountdown() {
  // Counts down one per call and rests at 0, the value CanAutoAdvance waits for: 3 gives 2, 1, 0
  // and then stays.
  if (!m_Hold && m_AutoCountdown > 0) --m_AutoCountdown;
}

bool CScriptPlayer::IsSkipping() {
  if (m_Hold) return false;
  // At 1, this setting limits skipping to records already read; at other values the read table is
  // not consulted.
  if (ConfigValue(7) == 1) {
    const std::string& name = m_State.m_ScriptName;
    if (name.empty()) return false;
    // The record at the cursor is marked read at the end of every frame's
    // run, so the test looks one record ahead.
    const uint32_t next = m_pCommandControl->NextIdOf(m_pCommandControl->CurrentId());
    const CReadRangeTable& read = m_pSystemData->GetReadRangeTable();
    // With no record after the next one there is no id to look up, so the whole script must be
    // recorded as finished.
    const bool seen = next == CScriptCommand::kNoId ? read.IsFinished(name) : read.IsRead(name, next);
    if (!seen) return false;
  }
  // Skipping comes from the stored mode, from the skip key while held, or from the "no" key while
  // held if setting 11 is 2.
  return m_State.m_SkipMode || m_pActionMap->IsDown(kActionSkip) ||
         (ConfigValue(11) == 2 && m_pActionMap->IsDown(kActionNo));
}

bool CScriptPlayer::CanAutoAdvance() {
  if (m_Hold || ConfigValue(3) == 0) return false;
  const CMessageWindow* w = m_pMessageWindow;
  const bool candidate = m_AutoCountdown == 0 && w->IsTextVisible() && !w->IsTextAppearing();
  // An unfinished voice holds the auto advance back only if setting 10 and the setting of its
  // voice type are both on; type 3 reads setting 103.
  if (w->IsVoicePending() && ConfigValue(10) != 0 && ConfigValue(100 + static_cast<size_t>(w->GetVoiceType())) != 0)
    return false;
  return candidate;
}

void CScriptPlayer::SetSkipMode(bool on) { m_State.m_SkipMode = on; }

// Starts from shown and hides only a visible window that is not appearing. A hide request at any
// other moment therefore leaves m_Shown true.
void CScriptPlayer::SetWindowShown(bool shown) {
  m_Shown = true;
  if (shown) return;
  if (m_pMessageWindow->IsWindowVisible() && !m_pMessageWindow->IsWindowAppearing()) m_Shown = false;
}

void CScriptPlayer::UpdateMessageButtons() {
  CMessageWindow* w = m_pMessageWindow;
  // Each role only when its button exists, and only when its state differs.
  auto setPushed = [w](int32_t role, bool down) {
    if (w->GetRoleButton(role) < 0) return;
    if (down && !w->IsButtonPush(role)) w->PushButtonDown(role);
    if (!down && w->IsButtonPush(role)) w->PushButtonUp(role);
  };
  auto setEnabled = [w](int32_t role, bool enabled) {
    if (w->GetRoleButton(role) < 0) return;
    // Raising a disabled button is what enables it again.
    if (enabled && w->IsButtonDisable(role)) w->PushButtonUp(role);
    if (!enabled && !w->IsButtonDisable(role)) w->DisableButton(role);
  };
  // Follows the stored mode, not IsSkipping, so holding the skip key does not press the button.
  setPushed(kMessageButtonSkip, m_State.m_SkipMode);
  setPushed(kMessageButtonAuto, ConfigValue(3) != 0);
  setEnabled(kMessageButtonBackText, w->CanScrollLogOlder());
  setEnabled(kMessageButtonNextText, w->IsLogOpen());
  // Chooses between log and current message the same way as ReplayVoice, so the button's state
  // matches the voice it would replay.
  setEnabled(kMessageButtonVoice, w->IsLogOpen() ? w->IsLogVoicePlayable() : w->IsVoicePlayable());
}

bool CScriptPlayer::IsMessageButtonIntersectMouseFirst(int32_t role) {
  return m_pMessageWindow->IsButtonIntersectMouseFirst(role);
}
bool CScriptPlayer::IsMessageButtonPushDown(int32_t role) { return m_pMessageWindow->IsButtonPushDown(role); }
bool CScriptPlayer::IsMessageButtonPushUp(int32_t role) { return m_pMessageWindow->IsButtonPushUp(role); }
bool CScriptPlayer::IsMessageButtonDisable(int32_t role) { return m_pMessageWindow->IsButtonDisable(role); }
void CScriptPlayer::PushUpMessageButton(int32_t role) { m_pMessageWindow->PushButtonUp(role); }
void CScriptPlayer::DisableMessageButton(int32_t role) { m_pMessageWindow->DisableButton(role); }
bool CScriptPlayer::IsMessageWindowVisible() { return m_pMessageWindow->IsWindowVisible(); }
int32_t CScriptPlayer::GetMessageWindowAlpha() { return m_pMessageWindow->GetWindowAlpha(); }
void CScriptPlayer::SetDecoration(const std::string& file, int32_t x, int32_t y) {
  m_pMessageWindow->SetDecoration(file, x, y);
}
std::string CScriptPlayer::GetDecorationFile() { return m_pMessageWindow->GetDecorationFile(); }
void CScriptPlayer::ScrollLogNewer() { m_pMessageWindow->ScrollLogNewer(); }
void CScriptPlayer::ScrollLogOlder() { m_pMessageWindow->ScrollLogOlder(); }

void CScriptPlayer::ReplayVoice() {
  if (m_pMessageWindow->IsLogOpen())
    m_pMessageWindow->ReplayLogVoice();
  else
    m_pMessageWindow->PlayVoice();
}

void CScriptPlayer::StopMessageVoices() {
  m_pMessageWindow->StopVoice();
  m_pMessageWindow->StopLogVoice();
}

void CScriptPlayer::DrawMessageWindow() { m_pMessageWindow->Draw(); }

// Respects m_Shown, whereas DrawMessageWindow draws regardless of it.
void CScriptPlayer::DrawMessageWindowIfShown() {
  if (m_Shown) DrawMessageWindow();
}
