// The script player's lifecycle, its frame, scripts, waits, messages, the
// voice list and the saved state.
#include "adv/script_player.h"

#include <algorithm>

#include "adv/adv_sound_channels.h"
#include "adv/message_window.h"
#include "adv/script_command_control.h"
#include "adv/select_window.h"
#include "app/script_tool_link.h"
#include "files/preload_thread.h"
#include "files/read_range_table.h"
#include "foundation/logger.h"
#include "sound/sound_object.h"
#include "stage/adv_layer_manager.h"
#include "stage/effect_object.h"
#include "transition/transition_factory.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000;
// The per-character appear effect of typed text.
constexpr int32_t kTextAppearFade = 1;
// The effects of the layers' transitions. It holds no data, so every
// player's layer stage shares it; without it the stage cuts every transition.
CTransitionFactory g_LayerTransitions;

}  // namespace

// Builds and owns the five parts it creates with new; system data, image cache, action map and
// mouse are borrowed and must outlive the player. The factory gets its owner before the command
// control receives it.
CScriptPlayer::CScriptPlayer(CSystemData& systemData, CImageCache& imageCache, CInputActionMap& actionMap,
                             IMouse& mouse, bool replay, const CSettingMap* settings)
    : m_pVoiceListSound(std::make_unique<CSoundObject>()),
      m_Replay(replay),
      m_pImageCache(&imageCache),
      m_pSystemData(&systemData),
      m_pActionMap(&actionMap),
      m_pMouse(&mouse) {
  m_State.Reset();
  m_Factory.SetOwner(this);
  m_pSystemData->AddListener(this);
  m_pCommandControl = new CScriptCommandControl(&m_Factory);
  m_pLayerManager = new CAdvLayerManager(m_pSystemData, m_pImageCache);
  m_pLayerManager->GetStage().SetTransitionFactory(&g_LayerTransitions);
  m_pMessageWindow = new CMessageWindow(m_pSystemData, m_Replay, settings);
  m_pMessageWindow->SetOwner(this);
  m_pSoundChannels = new CAdvSoundChannels(m_pSystemData);
  m_pSelectWindow = new CSelectWindow(m_pSystemData, settings);
  ShowBackdrop();
  // Registering as a listener does not apply the current settings here, so they are applied once
  // by hand. The message window must exist by then.
  OnSystemDataChanged(*m_pSystemData);
}

CScriptPlayer::~CScriptPlayer() {
  // Comes first because it uses the layer manager and the sound channels, which are deleted below.
  DropPrefetches();
  m_pSystemData->RemoveListener(this);
  delete m_pSelectWindow;
  delete m_pSoundChannels;
  delete m_pMessageWindow;
  delete m_pLayerManager;
  delete m_pCommandControl;
}

int32_t CScriptPlayer::ConfigValue(size_t index) const { return m_pSystemData->GetConfig(int64_t(index)); }

bool CScriptPlayer::IsEffectsOn() const { return ConfigValue(1) != 0; }

int32_t CScriptPlayer::SpeedScaled(int32_t frames) const {
  // A setting of 100 keeps the length, 150 halves it (60 frames become 30) and 50 makes it 90.
  // Above 200 the result turns negative, which IsWaiting treats as no wait.
  const float f = static_cast<float>(200 - ConfigValue(12)) * 0.01f;
  const float scaled = static_cast<float>(frames) * f;
  return static_cast<int32_t>(scaled);
}

void CScriptPlayer::ShowBackdrop() {
  m_pLayerManager->ShowColorRect(kBackdropLayer, false, m_pSystemData->m_WindowWidth, m_pSystemData->m_WindowHeight,
                                 kBlack);
  m_pLayerManager->ShowNow(kBackdropLayer);
  // The zero-length transition is started and ended in the same call, so showing the backdrop
  // leaves no transition of its own running.
  m_pLayerManager->StartTransition(0, 0);
  m_pLayerManager->EndTransition();
}

// Forgets requests made by the look-ahead in all three places that take them. Needed whenever the
// script changes, as the commands they were meant for may not come.
void CScriptPlayer::DropPrefetches() {
  GetPreloadThread()->DiscardUnused();
  m_pLayerManager->ClearRequests();
  m_pSoundChannels->ClearPrefetch();
}

std::string CScriptPlayer::GetScriptName() { return m_State.m_ScriptName; }

IAdvSoundPrefetch* CScriptPlayer::GetSoundPrefetch() { return m_pSoundChannels; }

IAdvSoundChannels* CScriptPlayer::GetSoundChannels() { return m_pSoundChannels; }

// ---- frame ----

void CScriptPlayer::Update() {
  m_pMessageWindow->Update();
  // A voice that has stopped hands over to the next name in the list; past the last name the list
  // ends.
  if (m_VoiceListPlaying && !m_pVoiceListSound->IsPlay()) {
    ++m_VoicePosition;
    if (m_VoicePosition < m_VoiceList.size())
      PlayVoiceListAt(m_VoicePosition);
    else
      m_VoiceListPlaying = false;
  }
  const int32_t textSpeed = ConfigValue(4);
  // Extra text steps on top of the regular update: speed 55 adds one a frame, 75 adds five, 99
  // adds nine. Speed 100 adds none.
  if (textSpeed > 50 && textSpeed != 100) {
    for (int32_t i = 0; i < (textSpeed - 50) / 5; ++i) m_pMessageWindow->UpdateText();
  }
  // Read once after the message window's update, so the rest of the frame works with one answer
  // even if a later step opens or closes the log.
  const bool backlogOpen = IsBacklogOpen();
  if (!backlogOpen) {
    m_pLayerManager->Update();
    m_pSelectWindow->Update();
  }
  if (!(backlogOpen && !m_Shown)) {
    // Skipping ends forced waits too, while the setting ends just the unforced ones. An effect
    // wait is not ended by either.
    if (IsSkipping() || (ConfigValue(2) == 0 && !m_State.m_WaitForced)) EndWait();
    // Counted down before the script step below: a 3-frame wait set in frame 10 reaches 0 in frame
    // 13, and the script goes on in that same frame.
    if (m_State.m_WaitFrames > 0) --m_State.m_WaitFrames;
  }
  if (!backlogOpen && m_Shown && !IsWaiting() && !m_pMessageWindow->IsTextVisible()) {
    CReadRangeTable& read = m_pSystemData->GetReadRangeTable();
    const std::string& name = m_State.m_ScriptName;
    // Execute still answers true in the frame that runs the last record, so the end is noticed at
    // the next script step. A script that failed to load ends up here as well, having no records.
    if (!m_pCommandControl->Execute()) {
      m_ScriptEnded = true;
      read.SetFinished(name, true);
      read.SetRead(name, m_pCommandControl->CurrentId(), true);
      read.SetFinished(name, true);
    }
    // This is the record due next, not the one just run. RestoreState hands it to PlayScriptAt, so
    // a saved game resumes without repeating the finished command.
    m_State.m_CommandId = m_pCommandControl->CurrentId();
    read.SetRead(name, m_State.m_CommandId, true);
  }
  m_Hold = false;
}

void CScriptPlayer::Draw() {
  m_pLayerManager->Draw();
  // The layers are drawn before this test, so pictures stay on screen while the selection and
  // message windows are withheld.
  if (!m_Shown) return;
  m_pSelectWindow->Draw();
  DrawMessageWindow();
}

void CScriptPlayer::DrawDefault() {
  m_pLayerManager->DrawSmallAll();
  m_pSelectWindow->Draw();
  DrawMessageWindow();
}

void CScriptPlayer::Restore() {
  m_pLayerManager->Restore();
  m_pSelectWindow->Restore();
  m_pMessageWindow->Restore();
}

// ---- scripts ----

bool CScriptPlayer::PlayScript(const std::string& name) { return PlayScriptAt(name, CScriptCommand::kStartId); }

// Changes the script but leaves layers, windows, sounds and waits as they are, so a new script
// starts over the old picture; Reset is what clears them. Name and id are recorded even when the
// load fails.
bool CScriptPlayer::PlayScriptAt(const std::string& name, uint32_t id) {
  PrintLog("スクリプト再生 : %s", name.c_str());
  DropPrefetches();
  m_ScriptEnded = false;
  m_State.m_ScriptName = name;
  m_State.m_CommandId = id;
  GetScriptToolLink()->WriteMessage(name.c_str());
  if (m_pCommandControl->Load(name)) {
    // Replaces the cursor Load put on the start marker. An id the script lacks clears the cursor,
    // and the next script step then ends the script.
    m_pCommandControl->JumpTo(id);
    return true;
  }
  LogPrintf("スクリプト再生失敗 : %s", name.c_str());
  return false;
}

void CScriptPlayer::Reset() {
  m_State.Reset();
  m_pCommandControl->Unload();
  DropPrefetches();
  m_pLayerManager->Reset();
  m_pMessageWindow->Reset();
  m_pSoundChannels->Reset();
  m_State.Reset();
  // Has to follow the layer manager's reset, or the fresh backdrop would be cleared along with the
  // old layers.
  ShowBackdrop();
  m_pSelectWindow->Reset();
  DropPrefetches();
  m_pLayerManager->Update();
  for (int i = 0; i < 3; ++i) m_pMessageWindow->Update();
}

CScriptPlayerSaveState CScriptPlayer::CaptureState() {
  // Each part's state is gathered into the player's own record, and the caller gets a copy of the
  // whole.
  m_State.m_Layers = m_pLayerManager->CaptureState();
  m_State.m_MessageWindow = m_pMessageWindow->CaptureState();
  m_State.m_SoundChannels = m_pSoundChannels->CaptureState();
  m_State.m_SelectWindow = m_pSelectWindow->CaptureState();
  if (m_pMessageWindow->IsLogOpen()) {
    m_State.m_Ints[0] = 1;
    // The index counts just when m_Ints[0] is 1; with the log closed an older value may remain in
    // it.
    m_State.m_Ints[1] = m_pMessageWindow->GetLogIndex();
  } else {
    m_State.m_Ints[0] = 0;
  }
  return m_State;
}

void CScriptPlayer::RestoreState(const CScriptPlayerSaveState& saved) {
  // A copy: Reset clears the player's own record, which the caller may pass.
  const CScriptPlayerSaveState state = saved;
  Reset();
  // Follows Reset, which would unload the script again, and precedes the parts' own states. An
  // empty name means no script was playing, and none is started.
  if (!state.m_ScriptName.empty()) PlayScriptAt(state.m_ScriptName, state.m_CommandId);
  m_pLayerManager->RestoreState(state.m_Layers);
  m_pMessageWindow->RestoreState(state.m_MessageWindow);
  m_pSoundChannels->RestoreState(state.m_SoundChannels);
  m_pSelectWindow->RestoreState(state.m_SelectWindow);
  // Of the player's own record, script name, command id and skip mode come back; the wait fields
  // keep the values Reset gave them.
  m_State.m_SkipMode = state.m_SkipMode;
  // Applies the text speed of the current settings again after the message window has taken its
  // saved state.
  OnSystemDataChanged(*m_pSystemData);
  if (state.m_Ints[0] != 0) m_pMessageWindow->OpenLogAt(state.m_Ints[1]);
}

void CScriptPlayer::OnSystemDataChanged(CSystemData&) {
  // Text speed S: above 50 one frame a character, fading in over
  // ((S - 50) / 5 x 5) / 2 frames; else (50 - S) / 5 + 1 frames a character.
  const int32_t speed = ConfigValue(4);
  // Speed 80 gives one frame a character and a fade of 30 / 2 = 15 frames; 53 gives a fade of 0,
  // since 3 / 5 truncates. Speed 20 gives 30 / 5 + 1 = 7 frames a character.
  if (speed > 50) {
    m_pMessageWindow->SetTextWait(1);
    m_pMessageWindow->SetTextAppear(kTextAppearFade, ((speed - 50) / 5 * 5) / 2);
  } else {
    m_pMessageWindow->SetTextWait((50 - speed) / 5 + 1);
    m_pMessageWindow->SetTextAppear(kTextAppearFade, 10);
  }
}

// ---- waits ----

void CScriptPlayer::EndWait() {
  // Clears the frame and click waits. The effect wait is left standing and ends in IsWaiting.
  m_State.m_WaitFrames = 0;
  m_State.m_WaitForced = false;
  m_State.m_WaitUntilClick = false;
}

// Replaces any earlier frame or click wait. With both frames and untilClick given, IsWaiting holds
// until both are over. A forced wait keeps its length whatever the speed setting.
void CScriptPlayer::Wait(int32_t frames, bool forced, bool untilClick, bool clickEnds, bool cancelEnds) {
  m_State.m_WaitFrames = forced ? frames : SpeedScaled(frames);
  m_State.m_WaitForced = forced;
  m_State.m_WaitUntilClick = untilClick;
  m_State.m_ClickEndsWait = clickEnds;
  m_State.m_CancelEndsWait = cancelEnds;
}

void CScriptPlayer::WaitForEffect() { m_State.m_WaitForEffect = true; }

// Not a plain query: it also drops a finished effect wait. Update goes on counting m_WaitFrames
// during the effect, so the two waits run side by side.
bool CScriptPlayer::IsWaiting() {
  if (m_State.m_WaitForEffect) {
    // The cast gives null for an empty layer and for an object of another class, and both count as
    // the effect being over.
    auto* effect = dynamic_cast<CEffectObject*>(m_pLayerManager->FindObject(kEffectLayer));
    if (effect != nullptr && !effect->IsSequenceFinished()) return true;
    // The effect has ended (or is gone): the later frame and click waits count
    // again, as they do after a load.
    m_State.m_WaitForEffect = false;
  }
  return m_State.m_WaitFrames > 0 || m_State.m_WaitUntilClick;
}

// ---- messages ----

void CScriptPlayer::ShowMessage(const CMessageRecord& record) {
  m_pMessageWindow->ShowMessage(record);
  const int32_t speed = ConfigValue(5);
  // Speed 60 with a text size of 64 gives 40 x 64 / 16 + 25 = 185. Multiplying first keeps short
  // texts from losing their share to truncation.
  m_AutoCountdown = speed == 100 ? 0 : (100 - speed) * static_cast<int32_t>(record.m_Text.size()) / 16 + 25;
}

void CScriptPlayer::ShowWindow() {
  if (!IsSkipping() && IsEffectsOn())
    m_pMessageWindow->RequestShowWindow();
  else
    m_pMessageWindow->RequestShowWindowAtOnce();
  // Opens the gate in Update, which runs no script commands while m_Shown is false.
  m_Shown = true;
}

void CScriptPlayer::HideWindow() {
  m_pMessageWindow->CloseLog();
  if (!IsSkipping() && IsEffectsOn())
    m_pMessageWindow->RequestHideWindow();
  else
    m_pMessageWindow->RequestHideWindowAtOnce();
}

void CScriptPlayer::ShowMessageText() {
  if (IsSkipping() || !IsEffectsOn()) m_pMessageWindow->RequestShowWindowAtOnce();
  m_pMessageWindow->RequestShowText();
  m_Shown = true;
}

void CScriptPlayer::ShowMessageTextAtOnce() {
  m_pMessageWindow->RequestShowTextAtOnce();
  m_Shown = true;
}

void CScriptPlayer::AddLogEntry(const CMessageRecord& record) { m_pMessageWindow->AddLogEntry(record); }

// ---- voice list ----

void CScriptPlayer::SetVoiceList(int32_t count, const std::string* names) {
  // Stopped before the names are replaced, so Update cannot advance through the new list from the
  // old position. A null names pointer leaves the list empty.
  StopVoiceList();
  m_VoiceList.clear();
  for (int32_t i = 0; i < count && names; ++i) m_VoiceList.push_back(names[i]);
  m_VoicePosition = 0;
  m_VoiceListPlaying = false;
}

void CScriptPlayer::PlayVoiceList() {
  m_VoiceListPlaying = true;
  m_VoicePosition = 0;
  if (m_VoiceList.empty()) {
    // Nothing to play: the list ends at once.
    m_VoiceListPlaying = false;
    return;
  }
  PlayVoiceListAt(0);
}

// The position must lie inside the list, which both callers check first.
void CScriptPlayer::PlayVoiceListAt(size_t position) {
  const std::string& name = m_VoiceList[position];
  const int32_t type = m_pSystemData->GetVoiceType(name);
  // The settings' product in 64 bits, kept to 0..100: a damaged setting
  // never wraps into silence.
  const int64_t level = int64_t(ConfigValue(10)) * ConfigValue(100 + static_cast<size_t>(type)) / 100;
  const int32_t volume = int32_t(std::clamp<int64_t>(level, 0, 100)) * 10;
  m_pVoiceListSound->Close();
  // On failure m_VoiceListPlaying stays set, which leaves moving on to the next name to Update.
  if (!m_pVoiceListSound->Open(name.c_str())) return;
  m_pVoiceListSound->SetVolume(volume);
  m_pVoiceListSound->SetPan(0);
  m_pVoiceListSound->Play(1, 0.0);
}

void CScriptPlayer::StopVoiceList() {
  // The names are kept, so PlayVoiceList can start the same list again from its first voice.
  m_pVoiceListSound->Stop();
  m_VoiceListPlaying = false;
  m_VoicePosition = 0;
}

bool CScriptPlayer::StartScreenEffect(int32_t mode) {
  // Any running quake is stopped first, even when the new one is then left out.
  m_pLayerManager->StopQuake(false);
  // While skipping, modes 4 to 6 are not started but still answer true, so the caller sees
  // success; other modes start as usual.
  if ((mode == 4 || mode == 5 || mode == 6) && IsSkipping()) return true;
  return m_pLayerManager->StartQuake(mode);
}
