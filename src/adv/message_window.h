// The message window of one script player: the panel (window plate,
// decoration, button plate and up to 40 buttons), the current message (speaker
// name and typed text, with its voice), the wait mark shown when the text is
// complete, and the backlog view of past messages.
//
// The player puts messages in, makes requests (show, hide, erase, show at once)
// and polls the state every frame; the window never advances a script. A
// request is only recorded by the Request* calls and carried out by Update, in
// this order each frame:
//   1. the wait mark is shown once the text stands complete (shown, neither
//      appearing nor disappearing);
//   2. window show requests;
//   3. text erase and clear requests (the wait mark hides, the voice stops);
//   4. window hide requests, only once the text sprite is no longer visible;
//   5. text show requests, only once the panel reports the window shown or
//      disappearing and no hide is pending; the voice starts in this frame;
//   6. the panel; the wait mark and the text unless the backlog view is open
//      (so a typing text waits there); the backlog view.
// The text's own update in step 6 runs in the frame that starts the typing,
// so the second character comes one update before the text wait has passed.
// Draw: the panel, the wait mark and the text (not while the backlog view is
// open), the backlog view, then the button plate with its buttons and the
// captions on top.
//
// Requests: window 0 none, 1 show, 2 show at once, 3 hide, 4 hide at once;
// text 0 none, 1 show typed, 2 show at once, 3 erase, 4 clear at once.
//
// Settings are read once at construction from "cfg\init.ini" (the Msg* keys;
// absent keys read 0 or ""), the button layout from "cfg\msg_button.ini", or
// "cfg\msg_button_playview.ini" for the replay player. Missing pictures or a
// missing layout file leave the parts without them: the window works on, and
// every role query answers false.
//
// The window owns its four parts. The system data is not owned and must
// outlive the window; the owning player (set with SetOwner right after
// construction) is asked only whether it is skipping (a backlog voice replay is
// refused while it is). Window thread only.
#pragma once

#include <cstdint>
#include <string>

#include "adv/script_player_part.h"
#include "app/stage_object.h"
#include "files/script_player_save_state.h"

class CMessageLogView;
class CMessageText;
class CMessageWindowPanel;
class CSettingMap;
class CSystemData;
class CWaitMark;

// The roles a button of the layout file may play; the hosting scene decides
// what a click on each does.
enum MessageButtonRole : int32_t {
  kMessageButtonSave = 0,
  kMessageButtonLoad = 1,
  kMessageButtonBackSelection = 2,
  kMessageButtonSkip = 3,
  kMessageButtonAuto = 4,
  kMessageButtonHideWin = 5,
  kMessageButtonConfig = 6,
  kMessageButtonTitle = 7,
  kMessageButtonExit = 8,
  kMessageButtonBackText = 9,
  kMessageButtonNextText = 10,
  kMessageButtonVoice = 11,
};
constexpr int32_t kMessageButtonRoleCount = 12;

// The role of a layout-file role name ("Save" .. "Voice", matched exactly);
// -1 for any other name.
int32_t FindMessageButtonRole(const std::string& name);

class CMessageWindow : public CStageObject, public CScriptPlayerPart {
 public:
  static constexpr int32_t kRoleTableSize = 100;
  static constexpr int32_t kDefaultBacklogLimit = CMessageWindowSaveState::kDefaultBacklogLimit;

  // Settings come from the process's settings map unless a map is given.
  CMessageWindow(CSystemData* systemData, bool replay, const CSettingMap* settings = nullptr);
  ~CMessageWindow() override;
  CMessageWindow(const CMessageWindow&) = delete;
  CMessageWindow& operator=(const CMessageWindow&) = delete;

  void Start() override;
  void Update() override;
  void Draw() override;
  void Restore() override;
  // Release and rebuild the parts' device textures.
  void Pause() override;
  void Resume() override;
  void End() override;
  void DrawDefault() override;

  // Window requests. Show: only when hidden or disappearing (a pending
  // show-at-once stays). Show at once: only when hidden or appearing. Hide:
  // erases a visible text first, then hides a visible window. Hide at once:
  // clears the text and hides the window without animation.
  void RequestShowWindow();
  void RequestShowWindowAtOnce();
  void RequestHideWindow();
  void RequestHideWindowAtOnce();
  // The panel's state or a pending request says so.
  bool IsWindowVisible() const;
  bool IsWindowAnimating() const;
  bool IsWindowAppearing() const;
  bool IsWindowDisappearing() const;
  // The panel's window alpha, 0..255.
  int32_t GetWindowAlpha() const;

  // Text requests; the two show requests also ask for the window.
  void RequestShowText();
  void RequestShowTextAtOnce();
  void RequestEraseText();
  bool IsTextVisible() const;
  bool IsTextAppearing() const;
  bool IsTextDisappearing() const;
  // One extra typing step of the current text.
  void UpdateText();

  // Takes the message for the next show request and adds it to the backlog.
  void ShowMessage(const CMessageRecord& record);
  // Adds to the backlog only.
  void AddLogEntry(const CMessageRecord& record);
  // Frames between two characters while typing.
  void SetTextWait(int32_t frames);
  // Appear effect kind and duration (frames) of each character.
  void SetTextAppear(int32_t kind, int32_t duration);
  void SetDecoration(const std::string& file, int32_t x, int32_t y);
  // Empty when none was set.
  std::string GetDecorationFile() const;

  // The current message's voice.
  void PlayVoice();
  void StopVoice();
  // A voice file is named and the voice volumes let it be heard.
  bool IsVoicePlayable() const;
  // Playing, or not yet started and playable.
  bool IsVoicePending() const;
  // The voice type of the current voice file.
  int32_t GetVoiceType() const;

  // Backlog view; index 0 is the newest entry. Opening stops the current voice
  // and keeps it from starting again.
  void OpenLog();
  void OpenLogAt(int32_t index);
  void CloseLog();
  void ScrollLogOlder();
  void ScrollLogNewer();
  // Refused while the owning player is skipping.
  void ReplayLogVoice();
  void StopLogVoice();
  bool IsLogVoicePlayable() const;
  bool IsLogOpen() const;
  bool CanScrollLogOlder() const;
  // The entry in view; 0 while closed.
  int32_t GetLogIndex() const;

  // Role buttons (MessageButtonRole): a role without a button answers false
  // and ignores commands.
  bool IsButtonIntersectMouseFirst(int32_t role) const;
  bool IsButtonPush(int32_t role) const;
  bool IsButtonPushDown(int32_t role) const;
  bool IsButtonPushUp(int32_t role) const;
  bool IsButtonDisable(int32_t role) const;
  void PushButtonDown(int32_t role);
  void PushButtonUp(int32_t role);
  void DisableButton(int32_t role);
  // The panel button index that plays the role; -1 when none does.
  int32_t GetRoleButton(int32_t role) const;

  // Feeds the panel the mouse; true when the mouse is on the panel (a button,
  // the shown button plate), so the caller treats the click as used.
  bool HandleInput(int32_t x, int32_t y, bool click);

  CMessageWindowSaveState CaptureState() const;
  // Rebuilds the window in one frame: no appear animation, no voice.
  void RestoreState(const CMessageWindowSaveState& saved);
  // Every part hidden and empty, requests and voices stopped.
  void Reset();

  // The parts, for the hosting scenes and tests.
  CMessageWindowPanel* GetPanel() const { return m_pPanel; }
  CMessageText* GetMessageText() const { return m_pText; }
  CMessageLogView* GetLogView() const { return m_pLogView; }
  CWaitMark* GetWaitMark() const { return m_pWaitMark; }
  CSystemData* GetSystemData() const { return m_pSystemData; }
  int32_t GetWindowRequest() const { return m_WindowRequest; }
  int32_t GetTextRequest() const { return m_TextRequest; }

 private:
  void _ReadSettings(const CSettingMap& settings);
  void _LoadButtonLayout();
  void _StopAllVoices();
  void _AddToStateBacklog(const CMessageRecord& record);

  CSystemData* m_pSystemData;
  bool m_Replay;
  CMessageText* m_pText = nullptr;
  CMessageLogView* m_pLogView = nullptr;
  CMessageWindowPanel* m_pPanel = nullptr;
  CWaitMark* m_pWaitMark = nullptr;
  bool m_VoicePlayed = false;
  int32_t m_WindowRequest = 0;
  int32_t m_TextRequest = 0;
  CMessageWindowSaveState m_State;
  int32_t m_RoleTable[kRoleTableSize];
};
