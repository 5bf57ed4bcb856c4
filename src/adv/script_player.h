// CScriptPlayer: the ADV script player. It owns one compiled script (through
// its command control and translator factory), the layer manager, the message
// window, the sound channels and the select window of that script, and runs
// the script frame by frame: each Update runs the commands from the cursor
// while no wait runs, the windows are shown, the backlog is closed and no text
// stands; Draw draws the layers, then the choice and message windows.
//
// The hosting scene feeds it the frame's input (HandleInput: choice window,
// message-window buttons, hiding the windows, waits, backlog, text advance),
// starts scripts (PlayScript), asks IsScriptEnded and keeps its state in save
// slots (CaptureState, RestoreState). The commands call the operations under
// "used by the commands"; most pass their arguments unchanged to the layer
// manager or the sound channels.
//
// Update, in order: the message window; the voice list's next name once one
// has ended; (S - 50) / 5 extra typing steps at text speeds S of 51 to 99;
// layers and choice window unless the backlog is open; the wait countdown
// (ended at once while skipping, or with ConfigData[2] = 0 unless forced);
// the commands when the backlog is closed, the windows shown, no wait runs and
// no text is visible; the record at the cursor marked read; the hold ends.
//
// HandleInput, in order: skip mode ends with a cancel, then the choice window
// and the message window's buttons take the mouse; the windows show again on
// any press while hidden, or hide on a cancel with ConfigData[11] = 0; a click
// or cancel ends a wait that asks for it; a press closes the backlog, the
// wheel and the page keys open and scroll it; a click completes a typing text,
// and a click, the wheel towards the user, page-down, skipping or auto advance
// erase a complete one. A step that uses the input consumes it: the later
// steps see (-1, -1) and no press.
//
// Speed-scaled frames: f = (200 - ConfigData[12]) x 0.01 and n x f are each
// rounded to single precision, then truncated toward zero (f is 1 at the
// default effect speed 100, 0.5 at 150, 0 at 200).
//
// Skipping (IsSkipping): never while the frame is held; with ConfigData[7] = 1
// only while the record after the cursor was read before (at the script's end:
// while the script was finished before); then while skip mode is on, GK_SKIP
// is held, or ConfigData[11] = 2 and GK_NO is held.
//
// Auto advance (CanAutoAdvance): ConfigData[3] on, the frame not held, the
// countdown (set by ShowMessage: 0 at auto speed 100, else (100 - speed) x
// text bytes / 16 + 25 frames) run out, the text complete, and no voice
// pending unless the voice volume or the speaker's volume is 0.
//
// A script that cannot be loaded leaves the command control empty: the next
// Update ends the script. Construction registers with the system data (which,
// like the image cache, action map and mouse, is not owned and must outlive
// the player). Window thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "adv/adv_prefetch.h"
#include "adv/script_player_part.h"
#include "adv/script_translator_table.h"
#include "app/stage_object.h"
#include "files/script_player_save_state.h"
#include "files/system_data.h"
#include "platform/win32/win_types.h"

class CAdvLayerManager;
class CAdvSoundChannels;
class CImageCache;
class CInputActionMap;
class CMessageWindow;
class IMouse;
class CScriptCommandControl;
class CSettingMap;
class CSelectWindow;
class CSoundObject;
struct D3DMATRIX;

class CScriptPlayer : public CStageObject, public ISystemDataListener, public IScriptPlayer {
 public:
  // Fixed layers the player itself uses.
  static constexpr int32_t kBackdropLayer = 100;
  static constexpr int32_t kEffectLayer = 100001;
  // Game actions read from the action map.
  static constexpr int kActionNo = 1;
  static constexpr int kActionPageUp = 2;
  static constexpr int kActionPageDown = 3;
  static constexpr int kActionSkip = 4;

  // The windows read their settings from the process's settings map unless a
  // map is given (not owned; it must outlive the player).
  CScriptPlayer(CSystemData& systemData, CImageCache& imageCache, CInputActionMap& actionMap, IMouse& mouse,
                bool replay, const CSettingMap* settings = nullptr);
  ~CScriptPlayer() override;
  CScriptPlayer(const CScriptPlayer&) = delete;
  CScriptPlayer& operator=(const CScriptPlayer&) = delete;

  // ---- lifecycle and frame ----
  void Start() override {}
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Pause() override {}
  void Resume() override {}
  void End() override {}
  // The layers' small pictures, then the choice and message windows.
  void DrawDefault() override;

  // Loads the script and puts the cursor on id 1 (or the given id); layers,
  // sounds and windows stay as the previous script left them. False (logged)
  // when the script cannot be loaded.
  bool PlayScript(const std::string& name);
  bool PlayScriptAt(const std::string& name, uint32_t id);
  // No script; every layer, window and channel back to the start (black
  // backdrop on layer 100).
  void Reset();
  // True once the script ran past its last command; cleared by PlayScript.
  bool IsScriptEnded() const { return m_ScriptEnded; }
  CScriptPlayerSaveState CaptureState();
  // Reset, the saved script at the saved command, every part restored, skip
  // mode and the open backlog taken over; waits are not.
  void RestoreState(const CScriptPlayerSaveState& state);
  void OnSystemDataChanged(CSystemData& systemData) override;

  // ---- IScriptPlayer (the command pre-step and the sound commands) ----
  std::string GetScriptName() override;
  CSystemData* GetSystemData() override { return m_pSystemData; }
  CScriptCommandControl* GetCommandControl() override { return m_pCommandControl; }
  IAdvLayerPrefetch* GetLayerPrefetch() override { return &m_LayerPrefetch; }
  IAdvSoundPrefetch* GetSoundPrefetch() override;
  IAdvSoundChannels* GetSoundChannels() override;
  // Stops the voice-list sound; the list is not playing, its position 0.
  void StopVoiceList() override;

  // ---- used by the commands ----
  // Frames are speed-scaled unless forced; the flags are kept in the state.
  void Wait(int32_t frames, bool forced, bool untilClick, bool clickEnds, bool cancelEnds);
  // From now until Reset, waits last while the effect host on layer 100001
  // runs its sequence.
  void WaitForEffect();
  bool IsWaiting();
  void ShowMessage(const CMessageRecord& record);
  void ShowWindow();
  void HideWindow();
  void ShowMessageText();
  void ShowMessageTextAtOnce();
  void AddLogEntry(const CMessageRecord& record);
  // Stops the voice list and replaces it with the first count names.
  void SetVoiceList(int32_t count, const std::string* names);
  void PlayVoiceList();
  // Stops the quake at once, then starts the mode (modes 4 to 6 not while
  // skipping).
  bool StartScreenEffect(int32_t mode);
  bool IsReplay() const { return m_Replay; }
  bool IsSkipping() override;
  bool CanAutoAdvance();

  // Layer forwarders (the layer manager's operations, unchanged). The shows
  // answer false when the object cannot be made.
  bool ShowImage(int32_t layer, bool now, const std::string& file);
  bool ShowFrameAnim(int32_t layer, bool now, const std::string& file, int32_t frameCount, int32_t speed,
                     bool crossFade);
  bool ShowTextAnim(int32_t layer, bool now, const std::string& file, int32_t speed, bool loop);
  bool ShowColorRect(int32_t layer, bool now, int32_t width, int32_t height, uint32_t colour);
  bool ShowNoise(int32_t layer, bool now, int32_t width, int32_t height);
  bool ShowTextureNoise(int32_t layer, bool now, const std::string& file, int32_t width, int32_t height);
  bool ShowHScroll(int32_t layer, bool now, const std::string& file, float speed);
  bool ShowVScroll(int32_t layer, bool now, const std::string& file, float speed);
  bool ShowParts(int32_t layer, bool now, int32_t speed, int32_t rotation, int32_t maximum);
  bool ShowRain(int32_t layer, bool now, int32_t speed, int32_t rotation, int32_t maximum);
  bool ShowRainEx(int32_t layer, bool now, int32_t speed, int32_t second, int32_t maximum, int32_t x, int32_t y);
  bool ShowAura(int32_t layer, bool now, const std::string& file, int32_t colourMode);
  bool ShowEffect(int32_t layer, bool now, int32_t sequence, int32_t a, int32_t b);
  bool ShowText(int32_t layer, bool now, const std::string& text, uint32_t textColour, uint32_t decorationColour,
                int32_t decorationKind, int32_t faceIndex, int32_t fontWidth, int32_t fontHeight);
  bool ShowParticles(int32_t layer, bool now, int32_t pattern, const CParticleParams& params);
  void RemoveLayer(int32_t layer, bool now);
  void RemoveAllLayers(bool now);
  void SetPos(int32_t layer, int32_t x, int32_t y);
  void SetScale(int32_t layer, float sx, float sy, int32_t cx, int32_t cy);
  void SetRotate(int32_t layer, int32_t angle, int32_t cx, int32_t cy);
  void SetMatrix(int32_t layer, const D3DMATRIX& m);
  void SetBright(int32_t layer, int32_t v);
  void SetBlur(int32_t layer, int32_t v);
  void SetBlendMode(int32_t layer, int32_t mode);
  SIZE GetSize(int32_t layer);
  void SetWave(int32_t layer, bool on);
  void SetWaveSpeed(int32_t layer, int32_t v);
  void SetWavePitch(int32_t layer, int32_t v);
  void SetWaveAmplitude(int32_t layer, int32_t v);
  void SetAppearEffect(int32_t layer, int32_t kind, int32_t frames);
  void SetDisappearEffect(int32_t layer, int32_t kind, int32_t frames);
  void ShowNow(int32_t layer);
  void HideNow(int32_t layer);
  void SetMotionText(int32_t layer, const std::string& text);
  void FinishMotion(int32_t layer);
  bool StartMotionBlur(int32_t strength);
  void StopMotionBlur(int32_t frames);
  void StopQuake(bool gradual);
  // The forwarders with a rule of their own: the appear, disappear and motion
  // complete at once with screen effects off; the transition's frames are
  // speed-scaled.
  void StartAppear(int32_t layer);
  void StartDisappear(int32_t layer);
  void StartMotion(int32_t layer, bool loop);
  bool StartTransition(int32_t number, int32_t frames);

  // Sound-channel forwarders; Load first marks the file heard.
  bool Load(int32_t kind, int32_t slot, const std::string& file);
  bool SetVolume(int32_t kind, int32_t slot, int32_t volume);
  bool SetPan(int32_t kind, int32_t slot, int32_t pan);
  bool Play(int32_t kind, int32_t slot, int32_t count, int32_t fadeMs, double start);
  bool Stop(int32_t kind, int32_t slot, int32_t fadeMs);
  bool StopAll(int32_t kind, int32_t fadeMs);
  bool FadeVolume(int32_t kind, int32_t slot, int32_t volume, int32_t ms);
  bool FadePan(int32_t kind, int32_t slot, int32_t pan, int32_t ms);

  // ---- used by the hosting scenes ----
  // The frame's input: mouse position, GK_OK and GK_NO pushed this frame.
  // True when the input ends consumed (also when it was empty).
  bool HandleInput(int x, int y, bool click, bool cancel);
  void SetSkipMode(bool on);
  bool GetSkipMode() const { return m_State.m_SkipMode; }
  // For the rest of this frame: no skip, no auto advance, no countdown, no
  // page keys.
  void HoldThisFrame() { m_Hold = true; }
  bool IsWindowShown() const { return m_Shown; }
  // True shows the windows; false hides them only when the message window is
  // visible and not appearing.
  void SetWindowShown(bool shown);
  void UpdateMessageButtons();
  // The role buttons of the message window (role numbers of the message
  // window's buttons, 0 "Save" .. 11 "Voice"); false or nothing when no button
  // has the role. The menu scenes' names for the first three and the fifth are
  // IsMessageButtonActive, IsMessageButtonClicked, IsMessageButtonUnchecked and
  // ResetMessageButton.
  bool IsMessageButtonIntersectMouseFirst(int32_t role);
  bool IsMessageButtonPushDown(int32_t role);
  bool IsMessageButtonPushUp(int32_t role);
  bool IsMessageButtonDisable(int32_t role);
  void PushUpMessageButton(int32_t role);
  void DisableMessageButton(int32_t role);
  bool IsMessageWindowVisible();
  int32_t GetMessageWindowAlpha();
  // The message window's decoration (button plate) picture and its place;
  // the menu scenes call these SetButtonPlate and GetButtonPlateFile.
  void SetDecoration(const std::string& file, int32_t x, int32_t y);
  std::string GetDecorationFile();
  void ScrollLogNewer();
  void ScrollLogOlder();
  // The backlog entry's voice while the backlog is open, else the message's.
  void ReplayVoice();
  // The current message's voice and the backlog's voice.
  void StopMessageVoices();
  // kind 0 music, 1 sound effects, 2 voices; ms 0 stops at once.
  void StopAllSounds(int32_t kind, int32_t ms);
  // Every channel's sound to volume 0 and back to its own volume, still playing.
  void FadeOutAllSounds(uint32_t ms);
  void FadeInAllSounds(uint32_t ms);
  // The layers' small pictures, then the choice window.
  void DrawThumbnail();
  void DrawMessageWindow();
  void DrawMessageWindowIfShown();

  // ---- parts, for the hosting scenes and tests ----
  CAdvLayerManager* GetLayerManager() { return m_pLayerManager; }
  CMessageWindow* GetMessageWindow() { return m_pMessageWindow; }
  CAdvSoundChannels* GetChannels() { return m_pSoundChannels; }
  CSelectWindow* GetSelectWindow() { return m_pSelectWindow; }
  CSoundObject* GetVoiceListSound() { return m_pVoiceListSound.get(); }
  const CScriptPlayerSaveState& GetState() const { return m_State; }
  int32_t GetAutoCountdown() const { return m_AutoCountdown; }

 private:
  // The layer manager's prefetch as the command pre-step asks for it.
  class CLayerPrefetch : public IAdvLayerPrefetch {
   public:
    explicit CLayerPrefetch(CScriptPlayer* owner) : m_pOwner(owner) {}
    bool PrefetchImage(int32_t layer, int32_t showMode, const std::string& file) override;
    bool PrefetchFrameAnim(int32_t layer, int32_t showMode, const std::string& file, int32_t frameCount,
                           int32_t speed, bool crossFade) override;
    bool PrefetchNoise(int32_t layer, int32_t showMode, int32_t width, int32_t height) override;
    bool PrefetchParts(int32_t layer, int32_t showMode, int32_t speed, int32_t rotation, int32_t maximum,
                       bool flag) override;
    bool PrefetchRain(int32_t layer, int32_t showMode, int32_t speed, int32_t rotation, int32_t maximum,
                      bool flag) override;
    bool PrefetchRainEx(int32_t layer, int32_t showMode, int32_t speed, int32_t second, int32_t maximum,
                        int32_t x, int32_t y, bool flag) override;
    bool PrefetchAura(int32_t layer, int32_t showMode, const std::string& file, int32_t colourMode) override;
    bool PrefetchEffect(int32_t layer, int32_t showMode, int32_t sequence, int32_t a, int32_t b) override;

   private:
    CScriptPlayer* m_pOwner;
  };

  int32_t ConfigValue(size_t index) const;
  bool IsEffectsOn() const;
  int32_t SpeedScaled(int32_t frames) const;
  void EndWait();
  void ShowBackdrop();
  void DropPrefetches();
  bool ShowKind(int32_t layer, bool now, int32_t kind, const CLayerRecord& params);
  void PlayVoiceListAt(size_t position);
  // The frame's input as HandleInput's steps pass it on; Consume leaves the
  // later steps the position (-1, -1) and neither click nor cancel.
  struct FrameInput {
    int x;
    int y;
    bool click;
    bool cancel;
    void Consume() { *this = FrameInput{-1, -1, false, false}; }
    bool IsConsumed() const { return x == -1 && y == -1 && !click && !cancel; }
  };
  void RouteToWindows(FrameInput& in);
  void ToggleWindowsByInput(FrameInput& in);
  void CancelWaitByInput(FrameInput& in);
  void AdvanceByInput(FrameInput& in);
  void TickAutoCountdown();
  bool IsBacklogOpen() const;

  std::vector<std::string> m_VoiceList;
  size_t m_VoicePosition = 0;
  bool m_VoiceListPlaying = false;
  std::unique_ptr<CSoundObject> m_pVoiceListSound;
  bool m_Hold = false;
  bool m_Replay;
  int32_t m_AutoCountdown = 0;
  CAdvLayerManager* m_pLayerManager = nullptr;    // owned
  CMessageWindow* m_pMessageWindow = nullptr;     // owned
  CAdvSoundChannels* m_pSoundChannels = nullptr;  // owned
  CSelectWindow* m_pSelectWindow = nullptr;       // owned
  CImageCache* m_pImageCache;
  CSystemData* m_pSystemData;
  CInputActionMap* m_pActionMap;
  IMouse* m_pMouse;
  CScriptCommandControl* m_pCommandControl = nullptr;  // owned
  CScriptTranslatorFactory m_Factory;
  bool m_ScriptEnded = false;
  CScriptPlayerSaveState m_State;
  bool m_Shown = true;
  CLayerPrefetch m_LayerPrefetch{this};
};
