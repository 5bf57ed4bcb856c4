/*
 * Shows the current message through a name sprite and a text sprite and plays its voice.
 * SetMessage fills both sprites and stores the record, which the voice methods read later, so it
 * has to come before showing or playing. The voice rules are free functions taking sound, settings
 * and record, which lets another view apply them to its own entries. Text and voice are controlled
 * separately: showing, erasing or clearing the text neither starts nor stops the sound.
 */
#include "adv/message_text.h"

#include <algorithm>

#include "files/system_data.h"
#include "foundation/logger.h"

namespace {
constexpr int32_t kVoiceVolume = 10;
constexpr int32_t kVoiceTypeVolumes = 100;
}  // namespace

void ApplyMessageTextStyle(CTextSprite* sprite, const CMessageTextStyle& s) {
  sprite->SetQuality(s.fontQuality);
  sprite->SetDecorationKind(s.fontType);
  sprite->GetFont().SetSize(s.fontSize, 0);
  sprite->SetTextColour(s.colour);
  sprite->SetShadowOffset(s.shadowX, s.shadowY);
  sprite->SetEdgeColour(s.edgeColour);
  sprite->SetEdgeOpacity(s.edgeAlpha);
  sprite->SetCharInterval(s.charSpacing);
  sprite->SetLineInterval(s.lineSpacing);
  sprite->SetMaxLineBytes(s.lineLength);
  sprite->SetMaxLines(s.lineCount);
  sprite->SetPosition(s.x, s.y);
}

int32_t ReadConfigValue(const CSystemData* systemData, int32_t index, const char* where) {
  if (!systemData) return 0;
  // An index out of range is logged but still goes to GetConfig, which supplies the value
  // returned.
  if (!systemData->IsConfigIndex(index)) LogPrintf("%s 設定番号が範囲外です[Index:%d]", where, index);
  return systemData->GetConfig(index);
}

namespace {

// The volume entry of a voice type; the voice type table is game data, so a
// type without an entry reads type 0's.
int32_t TypeVolume(const CSystemData* systemData, int32_t type) {
  // Added in 64 bits because 100 plus a type near the int32_t maximum would overflow. The lower
  // bound catches negative types: -90 would otherwise land on entry 10, the overall voice volume.
  const int64_t index = int64_t(kVoiceTypeVolumes) + type;
  if (index < kVoiceTypeVolumes || !systemData->IsConfigIndex(index)) {
    LogPrintf("CMessageText::PlayVoice() ボイスタイプが範囲外のため0とします[Type:%d]", type);
    return systemData->GetConfig(kVoiceTypeVolumes);
  }
  return systemData->GetConfig(index);
}

}  // namespace

bool IsMessageVoiceAudible(const CSystemData* systemData, const CMessageRecord& record) {
  if (!systemData || record.m_VoiceFile.empty()) return false;
  if (ReadConfigValue(systemData, kVoiceVolume, "IsMessageVoiceAudible()") == 0) return false;
  // The type comes from the file name here, while PlayMessageVoice takes the volume from the type
  // stored in the record.
  return TypeVolume(systemData, systemData->GetVoiceType(record.m_VoiceFile)) != 0;
}

bool PlayMessageVoice(CSoundObject* sound, const CSystemData* systemData, const CMessageRecord& record) {
  if (!IsMessageVoiceAudible(systemData, record)) return false;
  // Tested after audibility, so a muted voice leaves whatever the sound object holds untouched.
  if (!sound->Open(record.m_VoiceFile.c_str())) return false;
  // The script's volume kept to 0..100 and its pan to -100..100, the
  // products in 64 bits and the result to 0..100: a huge value never wraps
  // into silence.
  const int64_t volume = std::clamp<int64_t>(record.m_VoiceVolume, 0, 100);
  // With a setting of 50 and a record volume of 80, level is 40; a type volume of 90 then gives
  // 36, and the sound is set to 360. Truncation can reach silence: 5 x 15 / 100 is 0.
  const int64_t level = systemData->ConfigData[kVoiceVolume] * volume / 100;
  const int64_t final = std::clamp<int64_t>(TypeVolume(systemData, record.m_VoiceType) * level / 100, 0, 100);
  sound->SetVolume(int(final) * 10);
  // A pan of -150 is held at -100 and passed on as -1000.
  sound->SetPan(std::clamp(record.m_VoicePan, -100, 100) * 10);
  return sound->Play(1, 0.0);
}

// ---- CMessageText ---------------------------------------------------------------

void CMessageText::Update() {
  m_Name.Update();
  m_Text.Update();
}

void CMessageText::Draw() {
  m_Name.Draw();
  m_Text.Draw();
}

void CMessageText::Restore() {
  m_Name.Restore();
  m_Text.Restore();
}

void CMessageText::Pause() {
  m_Name.Pause();
  m_Text.Pause();
}

void CMessageText::Resume() {
  m_Name.Resume();
  m_Text.Resume();
}

void CMessageText::SetMessage(const CMessageRecord& record) {
  m_Name.SetText(record.m_Name);
  m_Text.SetText(record.m_Text);
  // Kept whole because PlayVoice and IsVoicePlayable work from this copy, not from the sprites.
  m_Record = record;
}

void CMessageText::ShowTyped() {
  m_Name.ShowAll();
  m_Text.StartAppear();
}

void CMessageText::ShowAtOnce() {
  m_Name.ShowAll();
  m_Text.ShowAll();
}

void CMessageText::Erase() {
  // The record goes at once although the text is still fading, so GetRecord no longer gives the
  // message during the disappear effect.
  m_Record.Reset();
  m_Name.HideAll();
  m_Text.StartDisappear();
}

void CMessageText::Clear() {
  m_Record.Reset();
  m_Name.HideAll();
  m_Text.HideAll();
}

// The result is dropped, so a caller cannot tell from here whether the voice started;
// IsVoicePlaying asks the sound itself.
void CMessageText::PlayVoice() { PlayMessageVoice(&m_Voice, m_pSystemData, m_Record); }

void CMessageText::StopVoice() { m_Voice.Stop(); }

bool CMessageText::IsVoicePlaying() { return m_Voice.IsPlay(); }

bool CMessageText::IsVoicePlayable() const { return IsMessageVoiceAudible(m_pSystemData, m_Record); }

// Effects are set on the text alone, as the name is shown and hidden without one.
void CMessageText::SetTextAppear(int32_t kind, int32_t duration) {
  m_Text.SetAppearEffect(kind);
  m_Text.SetAppearDuration(duration);
}

void CMessageText::SetTextDisappear(int32_t kind, int32_t duration) {
  m_Text.SetDisappearEffect(kind);
  m_Text.SetDisappearDuration(duration);
}
