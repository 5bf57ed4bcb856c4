#include "files/script_player_save_state.h"

#include <cstring>

namespace {

template <typename T, size_t N>
void TransferArray(CArchive& archive, T (&values)[N]) {
  for (T& v : values) archive.Transfer(v);
}

// Stores a list as an int32 count and its records; loading replaces the list and
// stops when the data is used up, whatever the count says.
template <typename T>
void TransferList(CArchive& archive, std::list<T>& list) {
  if (archive.IsStoring()) {
    int32_t count = static_cast<int32_t>(list.size());
    archive.Transfer(count);
    for (T& record : list) archive.Transfer(record);
    return;
  }
  list.clear();
  int32_t count = 0;
  archive.Transfer(count);
  count = ClampListCount(count);
  for (int32_t i = 0; i < count && !archive.IsAtEnd(); ++i) {
    list.emplace_back();
    archive.Transfer(list.back());
  }
}

}  // namespace

void CParticleParams::Reset() {
  for (std::string& s : m_Images) s.clear();
  m_Float1 = 0.0f;
  m_Float2 = 0.0f;
  m_Int1 = 0;
  m_Int2 = 0;
  m_Int3 = 0;
  m_Float3 = 0.0f;
  m_Float4 = 0.0f;
}

void CParticleParams::Serialize(CArchive& archive) {
  TransferArray(archive, m_Images);
  archive.Transfer(m_Float1).Transfer(m_Float2);
  archive.Transfer(m_Int1).Transfer(m_Int2).Transfer(m_Int3);
  archive.Transfer(m_Float3).Transfer(m_Float4);
}

void CLayerRecord::Reset() {
  m_InUse = false;
  m_Shown = false;
  m_Kind = 0;
  m_Layer = 0;
  m_Name.clear();
  m_AnimParam1 = 0;
  m_AnimParam2 = 0;
  m_AnimFlag = false;
  m_BlendMode = 0;
  m_Color = 0;
  m_Size = POINT{0, 0};
  m_Color2 = 0;
  m_TextParam1 = 0;
  m_TextParam2 = 0;
  m_ReservedPair = POINT{0, 0};
  m_AuraParam = 0;
  std::memset(m_EffectParams, 0, sizeof m_EffectParams);
  m_ScrollSpeedX = 0.0f;
  m_ScrollSpeedY = 0.0f;
  m_ParticlePattern = 0;
  m_Particle.Reset();
  std::memset(m_PartsParams, 0, sizeof m_PartsParams);
  std::memset(m_RainParams, 0, sizeof m_RainParams);
  std::memset(m_RainExParams, 0, sizeof m_RainExParams);
  m_RainExPair = POINT{0, 0};
  m_Pos = POINT{0, 0};
  m_Rotate = 0;
  m_RotateCenter = POINT{0, 0};
  m_ScaleX = 1.0f;
  m_ScaleY = 1.0f;
  m_ScaleCenter = POINT{0, 0};
  m_Bright = 256;
  for (int i = 0; i < 16; ++i) m_Matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  m_BlurOn = false;
  m_Blur = 0;
  m_AppearEffect = 0;
  m_AppearFrames = 0;
  m_DisappearEffect = 0;
  m_DisappearFrames = 0;
  m_WaveOn = false;
  m_WaveSpeed = 0;
  m_WavePitch = 0;
  m_WaveAmplitude = 0;
  m_MotionOn = false;
  m_MotionLoop = false;
  m_MotionText.clear();
  m_MotionTime = 0;
  m_EndPos = POINT{0, 0};
  m_EndBright = 256;
  m_EndBlur = 0;
  m_EndScaleX = 1.0f;
  m_EndScaleY = 1.0f;
  m_EndScaleCenter = POINT{0, 0};
  m_EndRotate = 0;
  m_EndRotateCenter = POINT{0, 0};
  std::memset(m_Reserved, 0, sizeof m_Reserved);
}

void CLayerRecord::Serialize(CArchive& archive) {
  TransferArray(archive, m_Reserved);
  archive.Transfer(m_InUse).Transfer(m_Shown);
  archive.Transfer(m_Layer).Transfer(m_Kind);
  archive.Transfer(m_Name);
  archive.Transfer(m_AnimParam1).Transfer(m_AnimParam2).Transfer(m_AnimFlag);
  archive.Transfer(m_BlendMode);
  archive.Transfer(m_Color).Transfer(m_Size).Transfer(m_Color2);
  archive.Transfer(m_TextParam1).Transfer(m_TextParam2);
  archive.Transfer(m_ReservedPair);
  archive.Transfer(m_AuraParam);
  archive.Transfer(m_ScrollSpeedX).Transfer(m_ScrollSpeedY);
  archive.Transfer(m_ParticlePattern);
  archive.Transfer(m_Particle);
  // The matrix sits between the particle parameters and the parts parameters.
  TransferArray(archive, m_Matrix);
  TransferArray(archive, m_PartsParams);
  TransferArray(archive, m_RainParams);
  TransferArray(archive, m_RainExParams);
  archive.Transfer(m_RainExPair);
  archive.Transfer(m_Pos).Transfer(m_Rotate).Transfer(m_RotateCenter);
  archive.Transfer(m_ScaleX).Transfer(m_ScaleY).Transfer(m_ScaleCenter);
  archive.Transfer(m_Bright);
  archive.Transfer(m_BlurOn).Transfer(m_Blur);
  archive.Transfer(m_AppearEffect).Transfer(m_AppearFrames);
  archive.Transfer(m_DisappearEffect).Transfer(m_DisappearFrames);
  archive.Transfer(m_WaveOn).Transfer(m_WaveSpeed).Transfer(m_WavePitch).Transfer(m_WaveAmplitude);
  archive.Transfer(m_MotionOn).Transfer(m_MotionLoop).Transfer(m_MotionTime).Transfer(m_MotionText);
  archive.Transfer(m_EndPos).Transfer(m_EndBright).Transfer(m_EndBlur);
  archive.Transfer(m_EndScaleX).Transfer(m_EndScaleY).Transfer(m_EndScaleCenter);
  archive.Transfer(m_EndRotate).Transfer(m_EndRotateCenter);
  TransferArray(archive, m_EffectParams);
}

void CLayerSaveState::Reset() {
  m_Records.clear();
  m_QuakeOn = false;
  m_QuakeMode = 0;
  m_MotionBlurOn = false;
  m_MotionBlurStrength = 0;
}

void CLayerSaveState::Serialize(CArchive& archive) {
  TransferList(archive, m_Records);
  archive.Transfer(m_QuakeOn).Transfer(m_QuakeMode);
  archive.Transfer(m_MotionBlurOn).Transfer(m_MotionBlurStrength);
}

void CMessageRecord::Reset() {
  m_VoiceType = 0;
  m_Name.clear();
  m_Text.clear();
  m_VoiceFile.clear();
  m_VoiceVolume = 0;
  m_VoicePan = 0;
}

void CMessageRecord::Serialize(CArchive& archive) {
  archive.Transfer(m_VoiceType).Transfer(m_Name).Transfer(m_Text).Transfer(m_VoiceFile);
  archive.Transfer(m_VoiceVolume).Transfer(m_VoicePan);
}

void CMessageWindowSaveState::Reset() {
  m_WindowShown = false;
  m_TextShown = false;
  m_Current.Reset();
  m_TextWait = 0;
  m_EraseWait = 0;
  m_AppearKind = 0;
  m_AppearDuration = 0;
  m_DisappearKind = 0;
  m_DisappearDuration = 0;
  m_BacklogLimit = kDefaultBacklogLimit;
  m_Backlog.clear();
}

void CMessageWindowSaveState::Serialize(CArchive& archive) {
  archive.Transfer(m_WindowShown).Transfer(m_TextShown).Transfer(m_Current);
  archive.Transfer(m_TextWait).Transfer(m_EraseWait);
  archive.Transfer(m_AppearKind).Transfer(m_AppearDuration);
  archive.Transfer(m_DisappearKind).Transfer(m_DisappearDuration);
  archive.Transfer(m_BacklogLimit);
  TransferList(archive, m_Backlog);
}

void CSoundChannelRecord::Reset() {
  m_Looping = false;
  m_FileName.clear();
  m_Volume = 0;
  m_Pan = 0;
  m_Position = 0.0;
}

void CSoundChannelRecord::Serialize(CArchive& archive) {
  archive.Transfer(m_Looping).Transfer(m_FileName).Transfer(m_Volume).Transfer(m_Pan);
  archive.Transfer(m_Position);
}

void CSoundChannelSaveState::Reset() {
  for (CSoundChannelRecord& c : m_Channels) c.Reset();
}

void CSoundChannelSaveState::Serialize(CArchive& archive) {
  for (CSoundChannelRecord& c : m_Channels) archive.Transfer(c);
}

void CSelectWindowSaveState::Reset() {
  m_Shown = false;
  m_ChoiceCount = 0;
  for (std::string& s : m_Choices) s.clear();
}

void CSelectWindowSaveState::Serialize(CArchive& archive) {
  archive.Transfer(m_Shown).Transfer(m_ChoiceCount);
  TransferArray(archive, m_Choices);
}

void CScriptPlayerSaveState::Reset() {
  m_Layers.Reset();
  m_MessageWindow.Reset();
  m_SoundChannels.Reset();
  m_SelectWindow.Reset();
  m_ScriptName.clear();
  m_CommandId = 0;
  m_WaitForced = false;
  m_WaitUntilClick = false;
  m_ClickEndsWait = false;
  m_CancelEndsWait = false;
  m_WaitFrames = 0;
  m_WaitForEffect = false;
  m_SkipMode = false;
  std::memset(m_Ints, 0, sizeof m_Ints);
}

void CScriptPlayerSaveState::Serialize(CArchive& archive) {
  archive.Transfer(m_Layers).Transfer(m_MessageWindow).Transfer(m_SoundChannels).Transfer(m_SelectWindow);
  archive.Transfer(m_ScriptName).Transfer(m_CommandId);
  archive.Transfer(m_WaitForced).Transfer(m_WaitUntilClick);
  archive.Transfer(m_ClickEndsWait).Transfer(m_CancelEndsWait);
  archive.Transfer(m_WaitFrames);
  // The skip mode is written before the wait-for-effect flag.
  archive.Transfer(m_SkipMode).Transfer(m_WaitForEffect);
  TransferArray(archive, m_Ints);
}
