// The current message of the message window: the speaker's name and the text
// typed out character by character (two text sprites), and the message's
// voice. The window drives it: SetMessage lays the texts out hidden,
// ShowTyped shows the name at once and starts the typing, ShowAtOnce
// completes both, Erase hides the name at once and runs the text's disappear
// effect, Clear hides both at once. Erase and Clear also forget the record.
//
// Voice: a voice of type t (the system data's voice type of its file name)
// is audible when the file name is not empty, ConfigData[10] (voice volume)
// is not 0 and ConfigData[100 + t] is not 0. It plays once from the start at
// volume ConfigData[100 + record type] x (ConfigData[10] x record volume /
// 100) / 100 (each division truncating) x 10 on the sound's 0..1000 scale,
// pan record pan x 10. A type whose ConfigData entry does not exist is read as
// type 0 with a log line. A voice that does not open plays nothing (the sound
// object logs it). Window thread only.
#pragma once

#include <cstdint>
#include <string>

#include "adv/message_window_part.h"
#include "app/stage_object.h"
#include "files/script_player_save_state.h"
#include "sound/sound_object.h"
#include "ui/text_sprite.h"

class CSystemData;

// What the window hands to each of its four text sprites.
struct CMessageTextStyle {
  int32_t fontQuality = 0;  // the sprite's text image quality
  int32_t fontType = 0;     // the sprite's decoration kind
  int32_t fontSize = 0;     // font height (width 0)
  uint32_t colour = 0xFF000000u;
  int32_t shadowX = 1, shadowY = 1;
  uint32_t edgeColour = 0xFF000000u;
  int32_t edgeAlpha = 255;
  int32_t charSpacing = 0;
  int32_t lineSpacing = 0;
  int32_t lineLength = 0;  // bytes; a two-byte character counts 2
  int32_t lineCount = 0;
  int32_t x = 0, y = 0;
};

void ApplyMessageTextStyle(CTextSprite* sprite, const CMessageTextStyle& style);

// ConfigData[index], or 0 with a log line when there is no such entry.
int32_t ReadConfigValue(const CSystemData* systemData, int32_t index, const char* where);
// The audibility rule above; false without system data.
bool IsMessageVoiceAudible(const CSystemData* systemData, const CMessageRecord& record);
// Opens the record's voice on the sound and plays it once with the record's
// volume and pan; nothing when the voice is not audible or does not open.
bool PlayMessageVoice(CSoundObject* sound, const CSystemData* systemData, const CMessageRecord& record);

class CMessageText : public CStageObject, public CMessageWindowPart {
 public:
  CMessageText() = default;
  ~CMessageText() override = default;
  CMessageText(const CMessageText&) = delete;
  CMessageText& operator=(const CMessageText&) = delete;

  // Not owned; read for the voice volumes.
  void SetSystemData(CSystemData* systemData) { m_pSystemData = systemData; }

  void Start() override {}
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Pause() override;
  void Resume() override;
  void End() override {}

  void SetNameStyle(const CMessageTextStyle& style) { ApplyMessageTextStyle(&m_Name, style); }
  void SetTextStyle(const CMessageTextStyle& style) { ApplyMessageTextStyle(&m_Text, style); }

  // Lays name and text out; nothing becomes visible.
  void SetMessage(const CMessageRecord& record);
  void ShowTyped();
  void ShowAtOnce();
  void Erase();
  void Clear();
  bool IsTextVisible() { return m_Text.IsVisible(); }
  bool IsTextAppearing() { return m_Text.IsAppearing(); }
  bool IsTextDisappearing() { return m_Text.IsDisappearing(); }

  void PlayVoice();
  void StopVoice();
  bool IsVoicePlaying();
  bool IsVoicePlayable() const;

  // Frames between two characters while typing / erasing.
  void SetTextWait(int32_t frames) { m_Text.SetAppearWait(frames); }
  void SetEraseWait(int32_t frames) { m_Text.SetDisappearWait(frames); }
  void SetTextAppear(int32_t kind, int32_t duration);
  void SetTextDisappear(int32_t kind, int32_t duration);

  const CMessageRecord& GetRecord() const { return m_Record; }
  CTextSprite& GetNameSprite() { return m_Name; }
  CTextSprite& GetTextSprite() { return m_Text; }
  CSoundObject& GetVoice() { return m_Voice; }

 private:
  CSystemData* m_pSystemData = nullptr;
  CTextSprite m_Name;
  CTextSprite m_Text;
  CMessageRecord m_Record;
  CSoundObject m_Voice;
};
