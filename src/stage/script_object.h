// CScriptObject: the base of every display object a scenario script puts on a
// numbered layer. It declares the per-layer operations the layer manager
// forwards (position, scale, rotation, extra matrix, bright, blur, blend
// mode, wave, quake offset, appear and disappear effects, motions, the
// thumbnail draw) and implements only the motions; every other operation is
// a do-nothing default here that a kind overrides when it has the property:
// setters ignore, getters answer 0 / false / (0, 0) / the identity, and
// GetScale / GetRotate leave their outputs as the caller set them.
//
// A motion is a list of MotionRecords parsed from a motion text (SetMotion,
// motion_text.cpp). A record is active while start <= t <= start + |D| (D 0
// counted as 1), t being the motion time; StepMotion applies every active
// record in list order (a later line wins on the same property), then t += 1;
// when a step finds every record finished the motion stops, or restarts at
// t = 0 when looping (the first frame of the new round applied in the same
// step when more than one frame had run).
//
// FinishMotion of a non-looping motion leaves the object as stepping to the
// end would, without stepping: each record still to run (end >= t) applies
// its final value once, in order of end time (list order for ties). Every
// record writes only its own fields (the "current" values it passes on are
// read back unchanged), so the latest application of each field decides, and
// that is the final value of the record ending last. A looping motion just
// stops where it is.
//
// The configuration link (the system data whose ConfigData[1] is the effects
// setting; no link counts as effects on) and the owner are set by the creator
// before loading. Window thread, or the layer manager's creation thread
// under its lock while loading; no lock of its own, no log.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/stage_object.h"
#include "foundation/interpolator.h"
#include "platform/d3d8/d3d8_types.h"

class CSystemData;
class CImageCache;

// What a display object needs of the layer manager that made it.
class IScriptObjectOwner {
 public:
  // The cache the objects load their pictures through; null for none.
  virtual CImageCache* GetImageCache() = 0;
  virtual ~IScriptObjectOwner() = default;
};

enum MotionType {
  MotionPosX = 0,
  MotionPosY = 1,
  MotionScale = 2,
  MotionScaleX = 3,
  MotionScaleY = 4,
  MotionRotate = 5,
  MotionBright = 6,
  MotionBlur = 7,
};

// One line of a motion text: a tween of one property from a motion time on.
// Scales are carried times 65535.
struct MotionRecord {
  int32_t type = MotionPosX;
  std::unique_ptr<IInterpolator> tween;
  int32_t centreX = 0, centreY = 0;
  int32_t start = 0;

  // The last motion time at which the record is applied: start + |D|.
  int64_t End() const;
};

// The values the properties have once a whole motion has run.
struct MotionResult {
  POINT position{0, 0};
  int32_t bright = 0, blur = 0;
  float sx = 0, sy = 0;
  POINT scaleCentre{0, 0};
  int32_t angle = 0;
  POINT rotateCentre{0, 0};
};

class CScriptObject : public CStageObject {
 public:
  // The numbers GetKind answers.
  enum Kind {
    kImage = 0,
    kFrameAnim = 1,
    kTextAnim = 2,
    kColorRect = 3,
    kAura = 4,
    kNoise = 5,
    kTextureNoise = 6,
    kRain = 7,
    kRainEx = 8,
    kHScroll = 9,
    kVScroll = 10,
    kParts = 11,
    kEffect = 12,
    kMovie = 13,
    kText = 14,
    kParticle = 15,
  };

  CScriptObject() = default;
  // ClearMotions.
  ~CScriptObject() override;
  CScriptObject(const CScriptObject&) = delete;
  CScriptObject& operator=(const CScriptObject&) = delete;

  void Start() override {}
  void Restore() override {}
  void Pause() override {}
  void Resume() override {}
  void End() override {}

  virtual int GetKind() = 0;
  virtual void SetPos(int, int) {}
  virtual void SetScale(float, float, int, int) {}
  virtual void SetRotate(int, int, int) {}
  virtual void SetMatrix(const D3DMATRIX&) {}
  // Clamped to 0..255 by the kinds that keep them.
  virtual void SetBright(int) {}
  virtual void SetBlur(int) {}
  virtual void SetBlendMode(int) {}
  virtual POINT GetPos() { return POINT{0, 0}; }
  virtual void GetScale(float*, float*, POINT*) {}
  virtual void GetRotate(int*, POINT*) {}
  virtual D3DMATRIX GetMatrix();
  virtual int GetBright() { return 0; }
  virtual int GetBlur() { return 0; }
  virtual int GetBlendMode() { return 0; }
  // (0, 0) when nothing is loaded.
  virtual SIZE GetSize() { return SIZE{0, 0}; }
  // Also resets the wave phase to 0.
  virtual void SetWave(bool) {}
  virtual void SetWaveSpeed(int) {}
  virtual void SetWavePitch(int) {}
  virtual void SetWaveAmplitude(int) {}
  virtual bool IsWave() { return false; }
  virtual int GetWaveSpeed() { return 0; }
  virtual int GetWavePitch() { return 0; }
  virtual int GetWaveAmplitude() { return 0; }
  virtual void SetQuakeOffset(int, int) {}
  virtual POINT GetQuakeOffset() { return POINT{0, 0}; }
  virtual void SetAppearEffect(int, int) {}
  virtual void SetDisappearEffect(int, int) {}
  virtual void StartAppear() {}
  virtual void ShowNow() {}
  virtual void StartDisappear() {}
  virtual void HideNow() {}

  // FinishMotion, then every record destroyed.
  virtual void ClearMotions();
  // ClearMotions, then the text parsed into the list (unknown keywords
  // skipped); out receives the values after the last line. Does not start.
  virtual void SetMotion(const std::string& text, MotionResult* out);
  virtual void SetMotion(const std::string& text) { SetMotion(text, nullptr); }
  // FinishMotion; playing from time 0.
  virtual void StartMotion(bool loop);
  virtual void FinishMotion();
  virtual bool IsMotionPlaying() { return m_Playing; }
  virtual void SetMotionTime(int t) { m_MotionTime = t; }
  // The clock runs on past INT32_MAX (a saved INT32_MAX goes on to the
  // records' ends and the loop's restart); it reads as at most INT32_MAX.
  virtual int GetMotionTime() { return int(m_MotionTime < INT32_MAX ? m_MotionTime : INT32_MAX); }
  // Draws into the save thumbnail; true when drawn.
  virtual bool DrawSmall() = 0;

  void SetConfig(CSystemData* config) { m_pConfig = config; }
  CSystemData* GetConfig() { return m_pConfig; }
  void SetOwner(IScriptObjectOwner* owner) { m_pOwner = owner; }
  IScriptObjectOwner* GetOwner() { return m_pOwner; }
  // The owner's cache, or null.
  CImageCache* GetImageCache();
  // ConfigData[1] != 0, or no link.
  bool IsEffectsOn();

  const std::vector<std::unique_ptr<MotionRecord>>& GetMotions() const { return m_Motions; }
  bool IsMotionLooping() const { return m_Loop; }

  // One frame of the motion; the kinds call it at the end of Update.
  void StepMotion();

 protected:
  // A record's tween value written into the object.
  void ApplyMotion(const MotionRecord& record, int32_t value);

  CSystemData* m_pConfig = nullptr;
  IScriptObjectOwner* m_pOwner = nullptr;
  std::vector<std::unique_ptr<MotionRecord>> m_Motions;
  bool m_Playing = false;
  bool m_Loop = false;
  int64_t m_MotionTime = 0;
};

// 1 / 65535 as the nearest float: the scale of a motion value.
constexpr float kMotionScaleUnit = 1.0f / 65535.0f;
