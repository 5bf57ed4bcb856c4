// The script player's forwarders to its layer manager and sound channels, and
// the layer manager's prefetch as the command pre-step sees it.
#include "adv/adv_sound_channels.h"
#include "adv/script_player.h"
#include "adv/select_window.h"
#include "stage/adv_layer_manager.h"

// ---- shows: the kinds the layer manager has no show of their own for go
// through Show with their creation parameters in the record's fields of
// that kind ----

bool CScriptPlayer::ShowKind(int32_t layer, bool now, int32_t kind, const CLayerRecord& params) {
  // The shows below that come through here build the record as a local and hand it on by
  // reference. It is gone when the show returns, so nothing may hold on to that reference
  // afterwards. The kind and the filled fields must agree: the record itself does not say which
  // show filled it, only the kind beside it does.
  return m_pLayerManager->Show(layer, now, kind, params);
}

bool CScriptPlayer::ShowImage(int32_t layer, bool now, const std::string& file) {
  return m_pLayerManager->ShowImage(layer, now, file);
}

// Kinds with a show of their own in the layer manager pass their values straight on and need no
// record. Frame count and speed are both int32_t and stand side by side, so the compiler would not
// notice them swapped.
bool CScriptPlayer::ShowFrameAnim(int32_t layer, bool now, const std::string& file, int32_t frameCount,
                                  int32_t speed, bool crossFade) {
  return m_pLayerManager->ShowFrameAnim(layer, now, file, frameCount, speed, crossFade);
}

// The speed travels in m_AnimParam2 and the loop switch in m_AnimFlag. Fields not set here stay as
// a new CLayerRecord has them, so a change to its initial values reaches this show too.
bool CScriptPlayer::ShowTextAnim(int32_t layer, bool now, const std::string& file, int32_t speed, bool loop) {
  CLayerRecord r;
  r.m_Name = file;
  r.m_AnimParam2 = speed;
  r.m_AnimFlag = loop;
  return ShowKind(layer, now, CAdvLayerManager::kRequestTextAnim, r);
}

// The size travels as a POINT, width in x and height in y: a 640 by 480 rectangle becomes {640,
// 480}. The other shows that fill m_Size keep the same order.
bool CScriptPlayer::ShowColorRect(int32_t layer, bool now, int32_t width, int32_t height, uint32_t colour) {
  CLayerRecord r;
  r.m_Size = POINT{width, height};
  r.m_Color = colour;
  return ShowKind(layer, now, CAdvLayerManager::kRequestColorRect, r);
}

bool CScriptPlayer::ShowNoise(int32_t layer, bool now, int32_t width, int32_t height) {
  CLayerRecord r;
  r.m_Size = POINT{width, height};
  return ShowKind(layer, now, CAdvLayerManager::kRequestNoise, r);
}

// Fills the same m_Size as ShowNoise and adds the picture's name; the kind is what tells the two
// noises apart.
bool CScriptPlayer::ShowTextureNoise(int32_t layer, bool now, const std::string& file, int32_t width,
                                     int32_t height) {
  CLayerRecord r;
  r.m_Name = file;
  r.m_Size = POINT{width, height};
  return ShowKind(layer, now, CAdvLayerManager::kRequestTextureNoise, r);
}

// Sets only the horizontal speed; m_ScrollSpeedY keeps the record's initial value. ShowVScroll is
// the mirror image, so a change to one usually belongs in the other as well.
bool CScriptPlayer::ShowHScroll(int32_t layer, bool now, const std::string& file, float speed) {
  CLayerRecord r;
  r.m_Name = file;
  r.m_ScrollSpeedX = speed;
  return ShowKind(layer, now, CAdvLayerManager::kRequestHScroll, r);
}

bool CScriptPlayer::ShowVScroll(int32_t layer, bool now, const std::string& file, float speed) {
  CLayerRecord r;
  r.m_Name = file;
  r.m_ScrollSpeedY = speed;
  return ShowKind(layer, now, CAdvLayerManager::kRequestVScroll, r);
}

bool CScriptPlayer::ShowParts(int32_t layer, bool now, int32_t speed, int32_t rotation, int32_t maximum) {
  return m_pLayerManager->ShowParts(layer, now, speed, rotation, maximum);
}

bool CScriptPlayer::ShowRain(int32_t layer, bool now, int32_t speed, int32_t rotation, int32_t maximum) {
  return m_pLayerManager->ShowRain(layer, now, speed, rotation, maximum);
}

// Takes second in the place where ShowRain takes rotation, and adds a position. The two argument
// lists look alike but are not interchangeable.
bool CScriptPlayer::ShowRainEx(int32_t layer, bool now, int32_t speed, int32_t second, int32_t maximum, int32_t x,
                               int32_t y) {
  return m_pLayerManager->ShowRainEx(layer, now, speed, second, maximum, x, y);
}

bool CScriptPlayer::ShowAura(int32_t layer, bool now, const std::string& file, int32_t colourMode) {
  return m_pLayerManager->ShowAura(layer, now, file, colourMode);
}

bool CScriptPlayer::ShowEffect(int32_t layer, bool now, int32_t sequence, int32_t a, int32_t b) {
  return m_pLayerManager->ShowEffect(layer, now, sequence, a, b);
}

// Here m_Name holds the text to draw, not a file name, and m_Size holds the font's width and
// height, not the size of the layer. Code that handles records of several kinds must look at the
// kind before it reads either field.
bool CScriptPlayer::ShowText(int32_t layer, bool now, const std::string& text, uint32_t textColour,
                             uint32_t decorationColour, int32_t decorationKind, int32_t faceIndex, int32_t fontWidth,
                             int32_t fontHeight) {
  CLayerRecord r;
  r.m_Name = text;
  r.m_Color = textColour;
  r.m_Color2 = decorationColour;
  r.m_TextParam1 = decorationKind;
  r.m_TextParam2 = faceIndex;
  r.m_Size = POINT{fontWidth, fontHeight};
  return ShowKind(layer, now, CAdvLayerManager::kRequestText, r);
}

// The parameters are copied into the record by assignment, so the caller's struct is neither
// changed nor referred to by it.
bool CScriptPlayer::ShowParticles(int32_t layer, bool now, int32_t pattern, const CParticleParams& params) {
  CLayerRecord r;
  r.m_ParticlePattern = pattern;
  r.m_Particle = params;
  return ShowKind(layer, now, CAdvLayerManager::kRequestParticles, r);
}

// ---- layer operations ----

void CScriptPlayer::RemoveLayer(int32_t layer, bool now) { m_pLayerManager->RemoveLayer(layer, now); }
void CScriptPlayer::RemoveAllLayers(bool now) { m_pLayerManager->RemoveAllLayers(now); }
void CScriptPlayer::SetPos(int32_t layer, int32_t x, int32_t y) { m_pLayerManager->SetPos(layer, x, y); }
void CScriptPlayer::SetScale(int32_t layer, float sx, float sy, int32_t cx, int32_t cy) {
  m_pLayerManager->SetScale(layer, sx, sy, cx, cy);
}
void CScriptPlayer::SetRotate(int32_t layer, int32_t angle, int32_t cx, int32_t cy) {
  m_pLayerManager->SetRotate(layer, angle, cx, cy);
}
void CScriptPlayer::SetMatrix(int32_t layer, const D3DMATRIX& m) { m_pLayerManager->SetMatrix(layer, m); }
void CScriptPlayer::SetBright(int32_t layer, int32_t v) { m_pLayerManager->SetBright(layer, v); }
void CScriptPlayer::SetBlur(int32_t layer, int32_t v) { m_pLayerManager->SetBlur(layer, v); }
void CScriptPlayer::SetBlendMode(int32_t layer, int32_t mode) { m_pLayerManager->SetBlendMode(layer, mode); }
SIZE CScriptPlayer::GetSize(int32_t layer) { return m_pLayerManager->GetSize(layer); }
void CScriptPlayer::SetWave(int32_t layer, bool on) { m_pLayerManager->SetWave(layer, on); }
void CScriptPlayer::SetWaveSpeed(int32_t layer, int32_t v) { m_pLayerManager->SetWaveSpeed(layer, v); }
void CScriptPlayer::SetWavePitch(int32_t layer, int32_t v) { m_pLayerManager->SetWavePitch(layer, v); }
void CScriptPlayer::SetWaveAmplitude(int32_t layer, int32_t v) { m_pLayerManager->SetWaveAmplitude(layer, v); }
// The frames go on as given, without the speed scaling that StartTransition applies; the same
// holds for SetDisappearEffect and StopMotionBlur.
void CScriptPlayer::SetAppearEffect(int32_t layer, int32_t kind, int32_t frames) {
  m_pLayerManager->SetAppearEffect(layer, kind, frames);
}
void CScriptPlayer::SetDisappearEffect(int32_t layer, int32_t kind, int32_t frames) {
  m_pLayerManager->SetDisappearEffect(layer, kind, frames);
}
void CScriptPlayer::ShowNow(int32_t layer) { m_pLayerManager->ShowNow(layer); }
void CScriptPlayer::HideNow(int32_t layer) { m_pLayerManager->HideNow(layer); }
// StartMotion passes only the layer and the loop switch, so the text of a motion has to reach the
// layer manager through this call.
void CScriptPlayer::SetMotionText(int32_t layer, const std::string& text) {
  m_pLayerManager->SetMotionText(layer, text);
}
void CScriptPlayer::FinishMotion(int32_t layer) { m_pLayerManager->FinishMotion(layer); }
bool CScriptPlayer::StartMotionBlur(int32_t strength) { return m_pLayerManager->StartMotionBlur(strength); }
void CScriptPlayer::StopMotionBlur(int32_t frames) { m_pLayerManager->StopMotionBlur(frames); }
void CScriptPlayer::StopQuake(bool gradual) { m_pLayerManager->StopQuake(gradual); }

// The setting is looked at once, when the appear starts. This method does nothing to an appear
// that is already running when the setting changes.
void CScriptPlayer::StartAppear(int32_t layer) {
  if (IsEffectsOn())
    m_pLayerManager->StartAppear(layer);
  else
    m_pLayerManager->ShowNow(layer);
}

void CScriptPlayer::StartDisappear(int32_t layer) {
  if (IsEffectsOn())
    m_pLayerManager->StartDisappear(layer);
  else
    m_pLayerManager->HideNow(layer);
}

// Unlike the appear, the motion is started in both cases and then finished when effects are off.
// The order matters: finishing first would act on whatever motion the layer had before and leave
// the new one running.
void CScriptPlayer::StartMotion(int32_t layer, bool loop) {
  m_pLayerManager->StartMotion(layer, loop);
  if (!IsEffectsOn()) m_pLayerManager->FinishMotion(layer);
}

// Only the length depends on the settings; the on/off check of the three starts above is not made
// here. At effect speed 150 the factor is 0.5, so 45 frames give 22.5 and are cut to 22; at 200
// the layer manager is asked for 0 frames.
bool CScriptPlayer::StartTransition(int32_t number, int32_t frames) {
  return m_pLayerManager->StartTransition(number, SpeedScaled(frames));
}

// ---- sound channels ----

bool CScriptPlayer::Load(int32_t kind, int32_t slot, const std::string& file) {
  // The mark is set before the load and does not depend on its result, so a file that fails to
  // load counts as heard too.
  m_pSystemData->SetSoundHeard(file);
  return m_pSoundChannels->Load(kind, slot, file);
}
bool CScriptPlayer::SetVolume(int32_t kind, int32_t slot, int32_t volume) {
  return m_pSoundChannels->SetVolume(kind, slot, volume);
}
bool CScriptPlayer::SetPan(int32_t kind, int32_t slot, int32_t pan) {
  return m_pSoundChannels->SetPan(kind, slot, pan);
}
bool CScriptPlayer::Play(int32_t kind, int32_t slot, int32_t count, int32_t fadeMs, double start) {
  return m_pSoundChannels->Play(kind, slot, count, fadeMs, start);
}
bool CScriptPlayer::Stop(int32_t kind, int32_t slot, int32_t fadeMs) {
  return m_pSoundChannels->Stop(kind, slot, fadeMs);
}
bool CScriptPlayer::StopAll(int32_t kind, int32_t fadeMs) { return m_pSoundChannels->StopAll(kind, fadeMs); }
bool CScriptPlayer::FadeVolume(int32_t kind, int32_t slot, int32_t volume, int32_t ms) {
  return m_pSoundChannels->FadeVolume(kind, slot, volume, ms);
}
bool CScriptPlayer::FadePan(int32_t kind, int32_t slot, int32_t pan, int32_t ms) {
  return m_pSoundChannels->FadePan(kind, slot, pan, ms);
}

// Makes the same call as StopAll but drops its answer. The voice list's sound is held apart from
// the channels, in m_pVoiceListSound; StopVoiceList is the call for that one.
void CScriptPlayer::StopAllSounds(int32_t kind, int32_t ms) { m_pSoundChannels->StopAll(kind, ms); }
void CScriptPlayer::FadeOutAllSounds(uint32_t ms) { m_pSoundChannels->FadeOutAll(ms); }
void CScriptPlayer::FadeInAllSounds(uint32_t ms) { m_pSoundChannels->FadeInAll(ms); }

// The choice window is drawn second so that it lies over the layers. The message window is left
// out, which is the difference from DrawDefault.
void CScriptPlayer::DrawThumbnail() {
  m_pLayerManager->DrawSmallAll();
  m_pSelectWindow->Draw();
}

// ---- the pre-step's prefetch ----

bool CScriptPlayer::CLayerPrefetch::PrefetchImage(int32_t layer, int32_t showMode, const std::string& file) {
  // The layer manager is looked up through the owner at each call. This object stores only the
  // player's address, so it can be built before the manager exists and follows the player's
  // pointer if that changes.
  return m_pOwner->m_pLayerManager->PrefetchImage(layer, showMode, file);
}
bool CScriptPlayer::CLayerPrefetch::PrefetchFrameAnim(int32_t layer, int32_t showMode, const std::string& file,
                                                      int32_t frameCount, int32_t speed, bool crossFade) {
  return m_pOwner->m_pLayerManager->PrefetchFrameAnim(layer, showMode, file, frameCount, speed, crossFade);
}
// Noise is the one kind prefetched here whose show goes through ShowKind with a record; its
// prefetch still takes the plain width and height.
bool CScriptPlayer::CLayerPrefetch::PrefetchNoise(int32_t layer, int32_t showMode, int32_t width, int32_t height) {
  return m_pOwner->m_pLayerManager->PrefetchNoise(layer, showMode, width, height);
}
// The flag has no counterpart in ShowParts; it comes from the caller and is passed on untouched,
// as in both rain prefetches.
bool CScriptPlayer::CLayerPrefetch::PrefetchParts(int32_t layer, int32_t showMode, int32_t speed, int32_t rotation,
                                                  int32_t maximum, bool flag) {
  return m_pOwner->m_pLayerManager->PrefetchParts(layer, showMode, speed, rotation, maximum, flag);
}
bool CScriptPlayer::CLayerPrefetch::PrefetchRain(int32_t layer, int32_t showMode, int32_t speed, int32_t rotation,
                                                 int32_t maximum, bool flag) {
  return m_pOwner->m_pLayerManager->PrefetchRain(layer, showMode, speed, rotation, maximum, flag);
}
// Seven int32_t arguments stand in a row, so a swapped pair would compile without complaint. Keep
// the order the same in the interface, here and in the layer manager.
bool CScriptPlayer::CLayerPrefetch::PrefetchRainEx(int32_t layer, int32_t showMode, int32_t speed, int32_t second,
                                                   int32_t maximum, int32_t x, int32_t y, bool flag) {
  return m_pOwner->m_pLayerManager->PrefetchRainEx(layer, showMode, speed, second, maximum, x, y, flag);
}
bool CScriptPlayer::CLayerPrefetch::PrefetchAura(int32_t layer, int32_t showMode, const std::string& file,
                                                 int32_t colourMode) {
  return m_pOwner->m_pLayerManager->PrefetchAura(layer, showMode, file, colourMode);
}
bool CScriptPlayer::CLayerPrefetch::PrefetchEffect(int32_t layer, int32_t showMode, int32_t sequence, int32_t a,
                                                   int32_t b) {
  return m_pOwner->m_pLayerManager->PrefetchEffect(layer, showMode, sequence, a, b);
}
