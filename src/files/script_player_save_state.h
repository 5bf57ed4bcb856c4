// The saved state of a script player: its script position, wait and skip state,
// and the states of its layer manager, message window, sound channels and select
// window. Every record serialises its fields in one fixed order (the save-file
// layout); lists are an int32 count followed by the records.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "files/archive.h"
#include "platform/win32/win_types.h"

class CParticleParams : public ISerializable {
 public:
  CParticleParams() { Reset(); }
  void Serialize(CArchive& archive) override;
  void Reset();

  std::string m_Images[5];
  float m_Float1;
  float m_Float2;
  int32_t m_Int1;
  int32_t m_Int2;
  int32_t m_Int3;
  float m_Float3;
  float m_Float4;
};

// One display object on a layer. Members are declared in the record's memory
// order; Serialize writes them in the file's order, which differs.
class CLayerRecord : public ISerializable {
 public:
  CLayerRecord() { Reset(); }
  void Serialize(CArchive& archive) override;
  void Reset();

  bool m_InUse;
  bool m_Shown;
  int32_t m_Kind;
  int32_t m_Layer;
  std::string m_Name;
  int32_t m_AnimParam1;
  int32_t m_AnimParam2;
  bool m_AnimFlag;
  int32_t m_BlendMode;
  uint32_t m_Color;
  POINT m_Size;
  uint32_t m_Color2;
  int32_t m_TextParam1;
  int32_t m_TextParam2;
  POINT m_ReservedPair;
  int32_t m_AuraParam;
  int32_t m_EffectParams[3];
  float m_ScrollSpeedX;
  float m_ScrollSpeedY;
  int32_t m_ParticlePattern;
  CParticleParams m_Particle;
  int32_t m_PartsParams[3];
  int32_t m_RainParams[3];
  int32_t m_RainExParams[3];
  POINT m_RainExPair;
  POINT m_Pos;
  int32_t m_Rotate;
  POINT m_RotateCenter;
  float m_ScaleX;
  float m_ScaleY;
  POINT m_ScaleCenter;
  int32_t m_Bright;
  float m_Matrix[16];
  bool m_BlurOn;
  int32_t m_Blur;
  int32_t m_AppearEffect;
  int32_t m_AppearFrames;
  int32_t m_DisappearEffect;
  int32_t m_DisappearFrames;
  bool m_WaveOn;
  int32_t m_WaveSpeed;
  int32_t m_WavePitch;
  int32_t m_WaveAmplitude;
  bool m_MotionOn;
  bool m_MotionLoop;
  std::string m_MotionText;
  int32_t m_MotionTime;
  POINT m_EndPos;
  int32_t m_EndBright;
  int32_t m_EndBlur;
  float m_EndScaleX;
  float m_EndScaleY;
  POINT m_EndScaleCenter;
  int32_t m_EndRotate;
  POINT m_EndRotateCenter;
  int32_t m_Reserved[10];
};

class CLayerSaveState : public ISerializable {
 public:
  CLayerSaveState() { Reset(); }
  void Serialize(CArchive& archive) override;
  void Reset();

  std::list<CLayerRecord> m_Records;
  bool m_QuakeOn;
  int32_t m_QuakeMode;
  bool m_MotionBlurOn;
  int32_t m_MotionBlurStrength;
};

// One message: voice type, speaker, text, voice file (empty for none), volume, pan.
class CMessageRecord : public ISerializable {
 public:
  CMessageRecord() { Reset(); }
  void Serialize(CArchive& archive) override;
  void Reset();

  int32_t m_VoiceType;
  std::string m_Name;
  std::string m_Text;
  std::string m_VoiceFile;
  int32_t m_VoiceVolume;
  int32_t m_VoicePan;
};

class CMessageWindowSaveState : public ISerializable {
 public:
  static constexpr int32_t kDefaultBacklogLimit = 60;

  CMessageWindowSaveState() { Reset(); }
  void Serialize(CArchive& archive) override;
  void Reset();

  bool m_WindowShown;
  bool m_TextShown;
  CMessageRecord m_Current;
  int32_t m_TextWait;
  int32_t m_EraseWait;
  int32_t m_AppearKind;
  int32_t m_AppearDuration;
  int32_t m_DisappearKind;
  int32_t m_DisappearDuration;
  int32_t m_BacklogLimit;
  // Newest first.
  std::list<CMessageRecord> m_Backlog;
};

class CSoundChannelRecord : public ISerializable {
 public:
  CSoundChannelRecord() { Reset(); }
  void Serialize(CArchive& archive) override;
  void Reset();

  bool m_Looping;
  std::string m_FileName;
  int32_t m_Volume;
  int32_t m_Pan;
  double m_Position;
};

// The 90 channels: kind 0 (BGM) slots 0-29, kind 1 (sound effects), kind 2 (voices).
class CSoundChannelSaveState : public ISerializable {
 public:
  static constexpr int kKinds = 3;
  static constexpr int kSlots = 30;
  static constexpr int kChannels = kKinds * kSlots;

  CSoundChannelSaveState() { Reset(); }
  void Serialize(CArchive& archive) override;
  void Reset();
  CSoundChannelRecord& Channel(int kind, int slot) { return m_Channels[kind * kSlots + slot]; }

  CSoundChannelRecord m_Channels[kChannels];
};

class CSelectWindowSaveState : public ISerializable {
 public:
  static constexpr int kChoices = 20;

  CSelectWindowSaveState() { Reset(); }
  void Serialize(CArchive& archive) override;
  void Reset();

  bool m_Shown;
  int32_t m_ChoiceCount;
  std::string m_Choices[kChoices];
};

class CScriptPlayerSaveState : public ISerializable {
 public:
  static constexpr int kInts = 200;

  CScriptPlayerSaveState() { Reset(); }
  void Serialize(CArchive& archive) override;
  void Reset();

  CLayerSaveState m_Layers;
  CMessageWindowSaveState m_MessageWindow;
  CSoundChannelSaveState m_SoundChannels;
  CSelectWindowSaveState m_SelectWindow;
  std::string m_ScriptName;
  uint32_t m_CommandId;
  bool m_WaitForced;
  bool m_WaitUntilClick;
  bool m_ClickEndsWait;
  bool m_CancelEndsWait;
  int32_t m_WaitFrames;
  bool m_WaitForEffect;
  bool m_SkipMode;
  // [0] 1 when the backlog view was open, [1] its entry index; the rest stay 0.
  int32_t m_Ints[kInts];
};
