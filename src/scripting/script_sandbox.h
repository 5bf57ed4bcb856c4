// The world one scene script lives in. The host binds the game's input
// devices, system data and image cache, opens the machine (OpenVM registers
// the natives), compiles the script and calls its entry function; the script
// creates sprites, divided, button and particle sprites, sounds and counters
// by integer ids of its choosing.
// The sandbox owns every object the script makes, lists them in its object
// list for updating and drawing (a higher id is drawn above a lower one), and
// wakes a suspended script once per Update.
//
// Objects live in one map per family (CSandboxHandleMap) under a key: the
// script's id for the picture families, which share one key space, and
// id + 100000 for sounds (SoundKey). A release ends the object and takes it off
// the object list at once; it is destroyed at the end of the frame's Update.
// Pictures come from the image cache; without one every picture load fails.
// Particle sprites take the system data's screen size as their area (0 x 0
// without system data).
//
// Update first feeds the live button sprites the mouse in load order: the
// first one whose hit rectangle holds the mouse takes it (position and the
// press of action 0), every later one sees (-9999, -9999) without a press.
// Released buttons are skipped, so a button released this frame cannot take
// the hover from the one under it. Without a mouse every button sees the
// far point.
// Natives read their arguments with fixed types (another type reads as 0, 0.0,
// false or ""), push one value when they have a result, never raise script
// errors, and answer an id without an object with false, 0 or 0.0 (setters do
// nothing). A mode, buttons or type argument outside its documented values
// makes the native push nothing and write one log line.
//
// Window thread only; nothing is locked. The devices are borrowed and must
// outlive the sandbox's machine (CloseVM or destruction); the image cache and
// the system data must outlive the sandbox (sprites give their pictures back
// when they die).
#pragma once

#include <memory>
#include <vector>

#include "app/stage_object.h"
#include "foundation/interpolator.h"
#include "foundation/random.h"
#include "scripting/sandbox_handle_map.h"
#include "scripting/sandbox_object_list.h"
#include "scripting/sandbox_sound.h"
#include "scripting/sandbox_sprite.h"
#include "scripting/squirrel_vm.h"
#include "ui/button_sprite.h"

class CImageCache;
class CInputActionMap;
class CSystemData;
class IKeyboard;
class IMouse;

class CScriptSandbox : public CStageObject {
 public:
  typedef int (CScriptSandbox::*Native)(CSquirrelVM& vm);
  // One registration: the name in the root table, the number of arguments the
  // native reads, and the native.
  struct NativeRow {
    const char* name;
    int argumentCount;
    Native native;
  };
  static constexpr int kNativeRowCount = 127;
  // The registrations in the order OpenVM makes them.
  static const NativeRow* GetNativeTable();

  static constexpr int kSoundKeyOffset = 100000;
  // id + 100000 with 32-bit wrap-around.
  static int SoundKey(int id);

  CScriptSandbox();
  // Closes the machine, ends every listed object, deletes the counters, then
  // the maps delete their objects (sounds stop and close).
  ~CScriptSandbox() override;
  CScriptSandbox(const CScriptSandbox&) = delete;
  CScriptSandbox& operator=(const CScriptSandbox&) = delete;

  void Start() override {}
  // Wakes a suspended script, updates the listed objects (highest id first),
  // then destroys the objects released during the frame.
  void Update() override;
  void Draw() override { m_ObjectList.Draw(); }
  void Restore() override { m_ObjectList.Restore(); }
  // The image cache gives up every picture's textures (entries kept), then
  // every listed object pauses.
  void Pause() override;
  // The image cache loads every picture again, then every listed object
  // resumes.
  void Resume() override;
  void End() override {}

  void SetKeyboard(IKeyboard* keyboard) { m_pKeyboard = keyboard; }
  void SetMouse(IMouse* mouse) { m_pMouse = mouse; }
  void SetActionMap(CInputActionMap* map) { m_pActionMap = map; }
  void SetSystemData(CSystemData* data) { m_pSystemData = data; }
  void SetImageCache(CImageCache* cache) { m_pImageCache = cache; }

  // Opens the machine (closing an open one) and registers the natives; false
  // only when the machine cannot be opened (nothing is registered then).
  bool OpenVM(int stackSize);
  void CloseVM() { m_VM.Close(); }
  bool CompileFile(const char* path) { return m_VM.CompileFile(path); }
  bool CallFunction(const char* name) { return m_VM.CallFunction(name); }

  // The master volume (0..1000) of every sound of type 0 (music), 1 (effects)
  // or 2 (voices) loaded so far, released ones included; later sounds start at
  // 1000 (the sandbox keeps no master volumes).
  void SetBgmVolume(int master) { SetMasterVolume(0, master); }
  void SetSeVolume(int master) { SetMasterVolume(1, master); }
  void SetVoiceVolume(int master) { SetMasterVolume(2, master); }

  CSquirrelVM& GetVM() { return m_VM; }
  CSandboxObjectList& GetObjectList() { return m_ObjectList; }
  // The live sound of a script id, or null.
  CSandboxSound* FindSound(int id) { return m_SoundMap.Find(SoundKey(id)); }
  // The live object of a script id in its family, or null.
  CSandboxSprite* FindSprite(int id) { return m_SpriteMap.Find(id); }
  CDivideSprite* FindDivideSprite(int id) { return m_DivideSpriteMap.Find(id); }
  CButtonSprite* FindButtonSprite(int id) { return m_ButtonSpriteMap.Find(id); }
  CSandboxParticleSprite* FindParticleSprite(int id) { return m_ParticleSpriteMap.Find(id); }

 protected:
  // The sound object of a new sound (a test records instead of playing).
  virtual std::unique_ptr<CSoundObject> CreateSoundObject();

 private:
  struct Counter {
    int id;
    std::unique_ptr<IInterpolator> tween;
  };

  // The picture families as template arguments of the shared natives.
  enum Family { kSprite, kDivideSprite, kButtonSprite, kParticleSprite };
  template <int F>
  auto& FamilyMap() {
    if constexpr (F == kSprite)
      return m_SpriteMap;
    else if constexpr (F == kDivideSprite)
      return m_DivideSpriteMap;
    else if constexpr (F == kButtonSprite)
      return m_ButtonSpriteMap;
    else
      return m_ParticleSpriteMap;
  }

  void RegisterNatives();
  void UpdateButtonHover();
  void SetMasterVolume(int type, int master);
  // Takes the key off the object list and marks it removed in every map.
  void ReleaseKey(int key);
  // A created object takes the key: the old one is released, the new one
  // mapped and listed (its Start runs).
  template <class T>
  void Place(CSandboxHandleMap<T>& map, int key, std::unique_ptr<T> object);
  Counter* FindCounter(int id);
  CSandboxSound* ArgumentSound(CSquirrelVM& vm) { return m_SoundMap.Find(SoundKey(vm.GetInt(0))); }

  // Shared and game-flow natives.
  int NativeSuspend(CSquirrelVM& vm);
  int NativeMessageBox(CSquirrelVM& vm);
  int NativeRelease(CSquirrelVM& vm);
  // Pictures (sandbox_sprite_natives.cpp). The members every transformable
  // family has are templates over the family.
  int NativeLoadSprite(CSquirrelVM& vm);
  int NativeLoadDivideSprite(CSquirrelVM& vm);
  int NativeLoadButtonSprite(CSquirrelVM& vm);
  int NativeLoadParticleSprite(CSquirrelVM& vm);
  template <int F>
  int NativeIsEnable(CSquirrelVM& vm);
  template <int F>
  int NativeSetPos(CSquirrelVM& vm);
  template <int F>
  int NativeSetBright(CSquirrelVM& vm);
  template <int F>
  int NativeSetScale(CSquirrelVM& vm);
  template <int F>
  int NativeSetRotate(CSquirrelVM& vm);
  template <int F>
  int NativeSetLinear(CSquirrelVM& vm);
  template <int F>
  int NativeIsLinear(CSquirrelVM& vm);
  template <int F>
  int NativeGetWidth(CSquirrelVM& vm);
  template <int F>
  int NativeGetHeight(CSquirrelVM& vm);
  template <int F>
  int NativeGetPosX(CSquirrelVM& vm);
  template <int F>
  int NativeGetPosY(CSquirrelVM& vm);
  template <int F>
  int NativeGetBright(CSquirrelVM& vm);
  template <int F>
  int NativeGetScaleX(CSquirrelVM& vm);
  template <int F>
  int NativeGetScaleY(CSquirrelVM& vm);
  template <int F>
  int NativeGetScaleCenterX(CSquirrelVM& vm);
  template <int F>
  int NativeGetScaleCenterY(CSquirrelVM& vm);
  template <int F>
  int NativeGetRotateX(CSquirrelVM& vm);
  template <int F>
  int NativeGetRotateY(CSquirrelVM& vm);
  template <int F>
  int NativeGetRotateZ(CSquirrelVM& vm);
  template <int F>
  int NativeGetRotateCenterX(CSquirrelVM& vm);
  template <int F>
  int NativeGetRotateCenterY(CSquirrelVM& vm);
  int NativeSetDivideSpriteNum(CSquirrelVM& vm);
  int NativeGetDivideSpriteNumX(CSquirrelVM& vm);
  int NativeGetDivideSpriteNumY(CSquirrelVM& vm);
  int NativeSetButtonSpriteEnableIntersect(CSquirrelVM& vm);
  int NativeGetButtonSpriteEnableIntersect(CSquirrelVM& vm);
  int NativePushDownButtonSprite(CSquirrelVM& vm);
  int NativePushUpButtonSprite(CSquirrelVM& vm);
  int NativeDisableButtonSprite(CSquirrelVM& vm);
  int NativeIsIntersectButtonSprite(CSquirrelVM& vm);
  int NativeIsIntersectMouseButtonSprite(CSquirrelVM& vm);
  int NativeIsIntersectMouseButtonSpriteFirst(CSquirrelVM& vm);
  int NativeIsPushButtonSprite(CSquirrelVM& vm);
  int NativeIsPushDownButtonSprite(CSquirrelVM& vm);
  int NativeIsPushUpButtonSprite(CSquirrelVM& vm);
  int NativeIsDisableButtonSprite(CSquirrelVM& vm);
  // Sounds.
  int NativeLoadSound(CSquirrelVM& vm);
  int NativeReleaseSound(CSquirrelVM& vm);
  int NativePlaySound(CSquirrelVM& vm);
  int NativeStopSound(CSquirrelVM& vm);
  int NativePauseSound(CSquirrelVM& vm);
  int NativeReplaySound(CSquirrelVM& vm);
  int NativeFadeInSound(CSquirrelVM& vm);
  int NativeFadeOutSound(CSquirrelVM& vm);
  int NativeFadeVolumeSound(CSquirrelVM& vm);
  int NativeFadePanSound(CSquirrelVM& vm);
  int NativeSetCurrentPosSound(CSquirrelVM& vm);
  int NativeGetCurrentPosSound(CSquirrelVM& vm);
  int NativeSetVolumeSound(CSquirrelVM& vm);
  int NativeGetVolumeSound(CSquirrelVM& vm);
  int NativeSetPanSound(CSquirrelVM& vm);
  int NativeGetPanSound(CSquirrelVM& vm);
  int NativeSetFrequencySound(CSquirrelVM& vm);
  int NativeGetFrequencySound(CSquirrelVM& vm);
  int NativeIsPlaySound(CSquirrelVM& vm);
  int NativeIsPauseSound(CSquirrelVM& vm);
  int NativeIsLoopSound(CSquirrelVM& vm);
  // Input.
  int NativeIsPushKey(CSquirrelVM& vm);
  int NativeIsPushLButton(CSquirrelVM& vm);
  int NativeIsPushRButton(CSquirrelVM& vm);
  int NativeIsPushMButton(CSquirrelVM& vm);
  int NativeGetMousePosX(CSquirrelVM& vm);
  int NativeGetMousePosY(CSquirrelVM& vm);
  int NativeIsPushGameKey(CSquirrelVM& vm);
  int NativeSetGuardMouse(CSquirrelVM& vm);
  int NativeIsGuardMouse(CSquirrelVM& vm);
  int PushMouseButton(CSquirrelVM& vm, const char* native, int button);
  // Numbers and counters.
  int NativeGetRandom(CSquirrelVM& vm);
  int NativeGetSin(CSquirrelVM& vm);
  int NativeGetCos(CSquirrelVM& vm);
  int NativeCreateCounter(CSquirrelVM& vm);
  int NativeReleaseCounter(CSquirrelVM& vm);
  int NativeSetCounter(CSquirrelVM& vm);
  int NativeGetCounterValue(CSquirrelVM& vm);

  CSquirrelVM m_VM;
  CSandboxObjectList m_ObjectList;
  IKeyboard* m_pKeyboard = nullptr;
  IMouse* m_pMouse = nullptr;
  CInputActionMap* m_pActionMap = nullptr;
  CSystemData* m_pSystemData = nullptr;
  CImageCache* m_pImageCache = nullptr;
  CSandboxHandleMap<CSandboxSprite> m_SpriteMap;
  CSandboxHandleMap<CDivideSprite> m_DivideSpriteMap;
  CSandboxHandleMap<CButtonSprite> m_ButtonSpriteMap;
  CSandboxHandleMap<CSandboxParticleSprite> m_ParticleSpriteMap;
  CSandboxHandleMap<CSandboxSound> m_SoundMap;
  // Every family's map, in the order Update flushes them (the picture families
  // come before the sounds).
  std::vector<CSandboxHandleMapBase*> m_Maps;
  std::vector<Counter> m_Counters;
};

template <class T>
inline void CScriptSandbox::Place(CSandboxHandleMap<T>& map, int key, std::unique_ptr<T> object) {
  ReleaseKey(key);
  T* placed = map.Add(key, std::move(object));
  m_ObjectList.Add(placed, key, false);
}

// The generator behind GetRandom: one MT19937 for every sandbox, made on first
// use and seeded from the millisecond clock.
CRandom& GetScriptRandom();
