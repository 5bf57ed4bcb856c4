// The script player as its parts see it, and the small base that ties a part
// (the translator factory, every translator, the message window) to its owning
// player. IScriptPlayer holds what the command pre-step and the sound commands
// need, and hands the other commands the whole player (GetScriptPlayer).
// Everything here is used on the window thread only.
#pragma once

#include <string>

class CScriptCommandControl;
class CScriptPlayer;
class CSystemData;
class IAdvLayerPrefetch;
class IAdvSoundChannels;
class IAdvSoundPrefetch;

class IScriptPlayer {
 public:
  virtual ~IScriptPlayer() = default;
  // The name of the script being played (empty when none).
  virtual std::string GetScriptName() = 0;
  // The player's system data: the read record and the window size. Not owned.
  virtual CSystemData* GetSystemData() = 0;
  // The player's own command control.
  virtual CScriptCommandControl* GetCommandControl() = 0;
  // The layer manager's and the sound channels' prefetch; null asks for nothing.
  virtual IAdvLayerPrefetch* GetLayerPrefetch() = 0;
  virtual IAdvSoundPrefetch* GetSoundPrefetch() = 0;
  // The player's music, sound-effect and voice channels; null when it has none
  // (the sound commands then only run the pre-step and mark files heard).
  virtual IAdvSoundChannels* GetSoundChannels() = 0;
  // Stops the voice-list sound and clears its playing flag and position.
  virtual void StopVoiceList() = 0;
  // Whether commands complete at once this frame (skip mode, the skip key).
  virtual bool IsSkipping() = 0;
  // The script player itself, whose operations the text, flow and picture
  // commands call; null for a stand-in (those commands then only run the
  // pre-step).
  virtual CScriptPlayer* GetScriptPlayer() { return nullptr; }
};

class CScriptPlayerPart {
 public:
  virtual ~CScriptPlayerPart() = default;

  void SetOwner(IScriptPlayer* owner) { m_pOwner = owner; }
  // Null until an owner is set.
  IScriptPlayer* GetOwner() const { return m_pOwner; }

 protected:
  IScriptPlayer* m_pOwner = nullptr;
};
