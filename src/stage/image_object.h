// CImageObject (kind 0): the ordinary picture of a layer, a picture taken
// from the owner's image cache (Load) or an own tiled image (CreateEmpty),
// with every property of CScriptObject, a horizontal wave, the quake offset,
// an appear and a disappear effect and a display state: 0 hidden,
// 1 appearing, 2 shown, 3 disappearing.
//
// Draw, nothing unless loaded: M = T(-rc) R(angle) T(rc) T(-sc) S(sx, sy)
// T(sc) X T(p) in row-vector order, p = position (+ quake offset with the
// effects setting on), R with c = FixedSin(angle + 128) / 65536 and
// s = FixedSin(angle) / 65536 in rows (c, s), (-s, c); colour bright << 24 |
// 0xFFFFFF. With the wave on (and a device, and effects on) the picture is
// drawn instead in strips two rows high from the screen origin, strip y
// shifted by amplitude * FixedSin((pitch * y + phase) & 511) / 65536; each
// Update adds the speed to the phase and wraps it once by 512 (a negative
// phase up, one above 512 down), and a phase still more than a turn away
// from 0 is reduced to phase & 511 (what the strips read). A blur
// > 0 on a device with four stages and pixel shader 1.0 blurs the picture
// into two half-size pool textures (strength blur * 0.1875) and draws the
// second through S(2, 2) M in the shown state; without them no blur. State 1
// and 3 draw through the effect (SetAlpha(bright), DrawByState(M)); state 2
// by blend mode 0 normal, 1 additive, 2 subtractive, other nothing. A
// non-identity M draws with linear filtering; the filter is left at point.
//
// The picture from the cache is given back by Release; the effects keep the
// picture they were given when they were set. Failures answer false and
// leave the object released; nothing logs.
#pragma once

#include "image/tiled_texture_image.h"
#include "stage/object_transform.h"
#include "stage/script_object.h"
#include "ui/appear_effect.h"
#include "ui/appear_effect_kinds.h"

class CImageObject : public CScriptObject {
 public:
  enum DisplayState { DisplayHidden = 0, DisplayAppearing = 1, DisplayShown = 2, DisplayDisappearing = 3 };

  // Both effects of kind 0, duration 0.
  CImageObject();
  // Release, ClearMotions, both effects destroyed.
  ~CImageObject() override;

  void Update() override;
  void Draw() override;
  int GetKind() override { return kImage; }

  void SetPos(int x, int y) override { m_Transform.SetPos(x, y); }
  void SetScale(float sx, float sy, int cx, int cy) override { m_Transform.SetScale(sx, sy, cx, cy); }
  void SetRotate(int angle, int cx, int cy) override { m_Transform.SetRotate(angle, cx, cy); }
  void SetMatrix(const D3DMATRIX& m) override { m_Transform.matrix = m; }
  void SetBright(int v) override { m_Transform.SetBright(v); }
  void SetBlur(int v) override { m_Transform.SetBlur(v); }
  void SetBlendMode(int mode) override { m_Transform.blendMode = mode; }
  POINT GetPos() override { return POINT{m_Transform.x, m_Transform.y}; }
  void GetScale(float* sx, float* sy, POINT* centre) override { m_Transform.GetScale(sx, sy, centre); }
  void GetRotate(int* angle, POINT* centre) override { m_Transform.GetRotate(angle, centre); }
  D3DMATRIX GetMatrix() override { return m_Transform.matrix; }
  int GetBright() override { return m_Transform.bright; }
  int GetBlur() override { return m_Transform.blur; }
  int GetBlendMode() override { return m_Transform.blendMode; }
  SIZE GetSize() override;
  void SetWave(bool on) override {
    m_WaveOn = on;
    m_WavePhase = 0;
  }
  void SetWaveSpeed(int v) override { m_WaveSpeed = v; }
  void SetWavePitch(int v) override { m_WavePitch = v; }
  void SetWaveAmplitude(int v) override { m_WaveAmplitude = v; }
  bool IsWave() override { return m_WaveOn; }
  int GetWaveSpeed() override { return m_WaveSpeed; }
  int GetWavePitch() override { return m_WavePitch; }
  int GetWaveAmplitude() override { return m_WaveAmplitude; }
  int GetWavePhase() const { return m_WavePhase; }
  void SetQuakeOffset(int dx, int dy) override { m_Transform.SetQuakeOffset(dx, dy); }
  POINT GetQuakeOffset() override { return POINT{m_Transform.quakeX, m_Transform.quakeY}; }
  // The old effect destroyed, a new one of the kind on the current picture.
  void SetAppearEffect(int kind, int frames) override;
  void SetDisappearEffect(int kind, int frames) override;
  // HideNow, appearing, the appear effect's Show.
  void StartAppear() override;
  // Shown; both effects SetShown.
  void ShowNow() override;
  // ShowNow, disappearing, the disappear effect's Hide.
  void StartDisappear() override;
  // Hidden; both effects SetHidden.
  void HideNow() override;
  // The picture "obj\small\" + file name scaled to the picture's size, or
  // Draw when it does not open; true.
  bool DrawSmall() override;

  // Releases, resets the properties and takes the file from the owner's
  // cache (not colour-keyed, key 0xff00ff00); false (released) when it does
  // not load or there is no cache.
  virtual bool Load(const std::string& fileName);
  // An own empty A8R8G8B8 picture; the colour is not used. False (released)
  // when it cannot be made.
  virtual bool CreateEmpty(int width, int height, uint32_t colour);
  virtual void Release();
  // A picture that reports itself valid.
  virtual bool IsLoaded();

  CTextureImage* GetPicture() { return m_pPicture; }
  int GetDisplayState() const { return m_DisplayState; }
  const std::string& GetFileName() const { return m_FileName; }
  CAppearEffect* GetAppearEffect() { return m_pAppear; }
  CAppearEffect* GetDisappearEffect() { return m_pDisappear; }
  // The draw matrix described above (the quake offset with effects on).
  D3DMATRIX BuildMatrix();

 protected:
  void ResetProperties();
  // Draws image (or its blur when blur > 0 can be made) through pre x M, by
  // the state (effects only with useEffects) and blend mode.
  void DrawPicture(CTextureImage* image, const D3DMATRIX& pre, bool usePre, bool useEffects);

  CTextureImage* m_pPicture = nullptr;
  bool m_OwnPicture = false;
  CTiledTextureImage m_OwnImage;
  CAppearEffect* m_pAppear = nullptr;
  CAppearEffect* m_pDisappear = nullptr;
  CAppearEffectFactory m_Factory;
  int32_t m_DisplayState = DisplayHidden;
  std::string m_FileName;
  ObjectTransform m_Transform;
  bool m_WaveOn = false;
  int32_t m_WaveSpeed = 0, m_WavePitch = 0, m_WaveAmplitude = 0, m_WavePhase = 0;
};
