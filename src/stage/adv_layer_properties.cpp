// The layer manager's per-layer operations with their record mirroring, the
// transitions, motion blur, the quake, and capture and restore of the
// layer records.
#include <algorithm>
#include <cstring>

#include "foundation/matrix.h"
#include "foundation/sine_table.h"
#include "stage/adv_layer_manager.h"
#include "stage/layer_lock.h"

namespace {

int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// The object's placement, bright and blur into the record's current values
// (what a restore sets before it plays the record's motion). Getters of
// kinds without scale or rotation leave the record's values as they were.
void TakeCurrentValues(CScriptObject& o, CLayerRecord& r) {
  // Only the current values are filled. The m_End values, the matrix, the blend mode and the wave
  // settings stay as they are, so a caller that needs end values has to write them itself, as
  // SetMotion does.
  r.m_Pos = o.GetPos();
  o.GetScale(&r.m_ScaleX, &r.m_ScaleY, &r.m_ScaleCenter);
  o.GetRotate(&r.m_Rotate, &r.m_RotateCenter);
  r.m_Bright = o.GetBright();
  r.m_Blur = o.GetBlur();
  r.m_BlurOn = r.m_Blur != 0;
}

}  // namespace

// Linear search; the first record with this number wins and m_InUse is not looked at. The pointer
// leads straight into m_LayerState, so what a setter writes through it is what CaptureState later
// returns. Null means the layer has no record, which the callers here treat as nothing to mirror.
CLayerRecord* CAdvLayerManager::FindRecord(int layer) {
  for (CLayerRecord& r : m_LayerState.m_Records)
    if (r.m_Layer == layer) return &r;
  return nullptr;
}

bool CAdvLayerManager::IsEffectsOn() {
  // Entry 1 switches the effects. With no system data, or fewer than two entries, the effects
  // count as on, and the size test must stay ahead of the index.
  return !m_pSystemData || m_pSystemData->ConfigData.size() < 2 || m_pSystemData->ConfigData[1] != 0;
}

void CAdvLayerManager::SetPos(int layer, int x, int y) {
  CLockScope lock(m_Lock);
  if (CScriptObject* o = FindObject(layer)) o->SetPos(x, y);
  // Must come before the record is written: with a motion recorded as on, FinishMotion refills the
  // record from the object and would overwrite a value stored earlier. The other placement setters
  // keep the same order. It also takes m_Lock again while this method holds it, so the lock has to
  // allow nested entry by one thread.
  FinishMotion(layer);
  if (CLayerRecord* r = FindRecord(layer)) r->m_Pos = r->m_EndPos = POINT{x, y};
}

void CAdvLayerManager::SetScale(int layer, float sx, float sy, int cx, int cy) {
  CLockScope lock(m_Lock);
  if (CScriptObject* o = FindObject(layer)) o->SetScale(sx, sy, cx, cy);
  FinishMotion(layer);
  if (CLayerRecord* r = FindRecord(layer)) {
    r->m_ScaleX = r->m_EndScaleX = sx;
    r->m_ScaleY = r->m_EndScaleY = sy;
    r->m_ScaleCenter = r->m_EndScaleCenter = POINT{cx, cy};
  }
}

void CAdvLayerManager::SetRotate(int layer, int angle, int cx, int cy) {
  CLockScope lock(m_Lock);
  if (CScriptObject* o = FindObject(layer)) o->SetRotate(angle, cx, cy);
  FinishMotion(layer);
  if (CLayerRecord* r = FindRecord(layer)) {
    r->m_Rotate = r->m_EndRotate = angle;
    r->m_RotateCenter = r->m_EndRotateCenter = POINT{cx, cy};
  }
}

void CAdvLayerManager::SetMatrix(int layer, const D3DMATRIX& m) {
  CLockScope lock(m_Lock);
  if (CScriptObject* o = FindObject(layer)) o->SetMatrix(m);
  FinishMotion(layer);
  // The copy is sized by the record's field here and by the D3DMATRIX in RestoreState, so the two
  // must stay the same size.
  if (CLayerRecord* r = FindRecord(layer)) std::memcpy(r->m_Matrix, &m, sizeof r->m_Matrix);
}

void CAdvLayerManager::SetBright(int layer, int v) {
  v = Clamp255(v);
  CLockScope lock(m_Lock);
  if (CScriptObject* o = FindObject(layer)) o->SetBright(v);
  FinishMotion(layer);
  if (CLayerRecord* r = FindRecord(layer)) r->m_Bright = r->m_EndBright = v;
}

void CAdvLayerManager::SetBlur(int layer, int v) {
  v = Clamp255(v);
  CLockScope lock(m_Lock);
  if (CScriptObject* o = FindObject(layer)) o->SetBlur(v);
  FinishMotion(layer);
  if (CLayerRecord* r = FindRecord(layer)) {
    r->m_BlurOn = v != 0;
    r->m_Blur = r->m_EndBlur = v;
  }
}

void CAdvLayerManager::SetBlendMode(int layer, int mode) {
  CLockScope lock(m_Lock);
  if (CScriptObject* o = FindObject(layer)) o->SetBlendMode(mode);
  FinishMotion(layer);
  if (CLayerRecord* r = FindRecord(layer)) r->m_BlendMode = mode;
}

POINT CAdvLayerManager::GetPos(int layer) {
  CLockScope lock(m_Lock);
  CScriptObject* o = FindObject(layer);
  return o ? o->GetPos() : POINT{0, 0};
}

void CAdvLayerManager::GetScale(int layer, float* sx, float* sy, POINT* centre) {
  CLockScope lock(m_Lock);
  // Without an object the outputs are not written, here and in GetRotate, so the caller must give
  // them starting values.
  if (CScriptObject* o = FindObject(layer)) o->GetScale(sx, sy, centre);
}

void CAdvLayerManager::GetRotate(int layer, int* angle, POINT* centre) {
  CLockScope lock(m_Lock);
  if (CScriptObject* o = FindObject(layer)) o->GetRotate(angle, centre);
}

D3DMATRIX CAdvLayerManager::GetMatrix(int layer) {
  CLockScope lock(m_Lock);
  if (CScriptObject* o = FindObject(layer)) return o->GetMatrix();
  D3DMATRIX m;
  MatrixIdentity(&m);
  return m;
}

// Builds a locked getter that forwards to the object's method of the same name and returns
// Fallback when the layer has no object. The SIZE fallback carries its own parentheses because the
// preprocessor would otherwise split the argument at the comma inside the braces.
#define LAYER_GETTER(Type, Name, Fallback)              \
  Type CAdvLayerManager::Name(int layer) {              \
    CLockScope lock(m_Lock);                            \
    CScriptObject* o = FindObject(layer);               \
    return o ? o->Name() : Fallback;                    \
  }
LAYER_GETTER(int, GetBright, 0)
LAYER_GETTER(int, GetBlur, 0)
LAYER_GETTER(int, GetBlendMode, 0)
LAYER_GETTER(SIZE, GetSize, (SIZE{0, 0}))
LAYER_GETTER(bool, IsWave, false)
LAYER_GETTER(int, GetWaveSpeed, 0)
LAYER_GETTER(int, GetWavePitch, 0)
LAYER_GETTER(int, GetWaveAmplitude, 0)
LAYER_GETTER(bool, IsMotionPlaying, false)
LAYER_GETTER(int, GetMotionTime, 0)
#undef LAYER_GETTER

void CAdvLayerManager::SetWave(int layer, bool on) {
  CLockScope lock(m_Lock);
  if (CScriptObject* o = FindObject(layer)) o->SetWave(on);
  if (CLayerRecord* r = FindRecord(layer)) r->m_WaveOn = on;
}

void CAdvLayerManager::SetWaveSpeed(int layer, int v) {
  CLockScope lock(m_Lock);
  if (CScriptObject* o = FindObject(layer)) o->SetWaveSpeed(v);
  if (CLayerRecord* r = FindRecord(layer)) r->m_WaveSpeed = v;
}

void CAdvLayerManager::SetWavePitch(int layer, int v) {
  CLockScope lock(m_Lock);
  if (CScriptObject* o = FindObject(layer)) o->SetWavePitch(v);
  if (CLayerRecord* r = FindRecord(layer)) r->m_WavePitch = v;
}

void CAdvLayerManager::SetWaveAmplitude(int layer, int v) {
  CLockScope lock(m_Lock);
  if (CScriptObject* o = FindObject(layer)) o->SetWaveAmplitude(v);
  if (CLayerRecord* r = FindRecord(layer)) r->m_WaveAmplitude = v;
}

void CAdvLayerManager::SetAppearEffect(int layer, int kind, int frames) {
  CLockScope lock(m_Lock);
  if (CScriptObject* o = FindObject(layer)) o->SetAppearEffect(kind, frames);
  if (CLayerRecord* r = FindRecord(layer)) {
    r->m_AppearEffect = kind;
    r->m_AppearFrames = frames;
  }
}

void CAdvLayerManager::SetDisappearEffect(int layer, int kind, int frames) {
  CLockScope lock(m_Lock);
  if (CScriptObject* o = FindObject(layer)) o->SetDisappearEffect(kind, frames);
  if (CLayerRecord* r = FindRecord(layer)) {
    r->m_DisappearEffect = kind;
    r->m_DisappearFrames = frames;
  }
}

void CAdvLayerManager::StartAppear(int layer) {
  CLockScope lock(m_Lock);
  if (CScriptObject* o = FindObject(layer)) o->StartAppear();
  // The record counts as shown from the start of the effect, so a state captured halfway through
  // restores the layer through ShowNow. StartDisappear clears the flag just as early.
  if (CLayerRecord* r = FindRecord(layer)) r->m_Shown = true;
}

void CAdvLayerManager::ShowNow(int layer) {
  CLockScope lock(m_Lock);
  if (CScriptObject* o = FindObject(layer)) o->ShowNow();
  if (CLayerRecord* r = FindRecord(layer)) r->m_Shown = true;
}

void CAdvLayerManager::StartDisappear(int layer) {
  CLockScope lock(m_Lock);
  if (CScriptObject* o = FindObject(layer)) o->StartDisappear();
  if (CLayerRecord* r = FindRecord(layer)) r->m_Shown = false;
}

void CAdvLayerManager::HideNow(int layer) {
  CLockScope lock(m_Lock);
  if (CScriptObject* o = FindObject(layer)) o->HideNow();
  if (CLayerRecord* r = FindRecord(layer)) r->m_Shown = false;
}

void CAdvLayerManager::ClearMotions(int layer) {
  CLockScope lock(m_Lock);
  CScriptObject* o = FindObject(layer);
  if (o) o->ClearMotions();
  if (CLayerRecord* r = FindRecord(layer)) {
    // Read after the object has dropped its motions, and only when the record had one on;
    // otherwise the record already mirrors the setters and stays as it is.
    if (o && r->m_MotionOn) TakeCurrentValues(*o, *r);
    r->m_MotionOn = false;
    r->m_MotionText.clear();
    r->m_MotionTime = 0;
  }
}

void CAdvLayerManager::SetMotion(int layer, const std::string& text, MotionResult* out) {
  CLockScope lock(m_Lock);
  MotionResult end;
  CScriptObject* o = FindObject(layer);
  // Through end the object reports where the motion will finish. When the layer has no object, out
  // is left untouched, but the text is still recorded if there is a record.
  if (o) o->SetMotion(text, &end);
  if (out && o) *out = end;
  if (CLayerRecord* r = FindRecord(layer)) {
    r->m_MotionText = text;
    r->m_MotionTime = 0;
    if (o) {
      // The motion is parsed from the object's values (a motion it was
      // playing has just been finished): a restore must set those again
      // before it parses the text, or relative lines and properties the
      // motion leaves alone start from another place.
      TakeCurrentValues(*o, *r);
      r->m_EndPos = end.position;
      r->m_EndBright = end.bright;
      r->m_EndBlur = end.blur;
      r->m_EndScaleX = end.sx;
      r->m_EndScaleY = end.sy;
      r->m_EndScaleCenter = end.scaleCentre;
      r->m_EndRotate = end.angle;
      r->m_EndRotateCenter = end.rotateCentre;
    }
  }
}

void CAdvLayerManager::StartMotion(int layer, bool loop) {
  CLockScope lock(m_Lock);
  if (CScriptObject* o = FindObject(layer)) o->StartMotion(loop);
  if (CLayerRecord* r = FindRecord(layer)) {
    r->m_MotionOn = true;
    r->m_MotionLoop = loop;
    // The recorded time starts again at 0, so a SetMotionTime meant to last has to come after
    // StartMotion; RestoreState relies on this order.
    r->m_MotionTime = 0;
  }
}

void CAdvLayerManager::FinishMotion(int layer) {
  CLockScope lock(m_Lock);
  CScriptObject* o = FindObject(layer);
  if (o) o->FinishMotion();
  if (CLayerRecord* r = FindRecord(layer)) {
    // Where the motion left the layer; a direct setter then writes its own
    // value over the one it sets.
    if (o && r->m_MotionOn) TakeCurrentValues(*o, *r);
    r->m_MotionOn = false;
    r->m_MotionLoop = false;
  }
}

void CAdvLayerManager::SetMotionTime(int layer, int t) {
  CLockScope lock(m_Lock);
  if (CScriptObject* o = FindObject(layer)) o->SetMotionTime(t);
  // The record's time does not advance while the motion plays. It holds the last time set until
  // CaptureState asks the object for the current one.
  if (CLayerRecord* r = FindRecord(layer)) r->m_MotionTime = t;
}

bool CAdvLayerManager::StartTransition(int id, int frames) {
  CLockScope lock(m_Lock);
  if (!IsEffectsOn()) id = frames = 0;
  return m_Stage.StartTransition(id, frames);
}

void CAdvLayerManager::EndTransition() {
  CLockScope lock(m_Lock);
  m_Stage.EndTransition();
}

bool CAdvLayerManager::StartMotionBlur(int strength) {
  CLockScope lock(m_Lock);
  // Recorded before the effects switch is tested: with effects off the call reports success
  // without starting anything, and OnSystemDataChanged starts the blur with this strength once
  // they are on.
  m_LayerState.m_MotionBlurOn = true;
  m_LayerState.m_MotionBlurStrength = strength;
  if (!IsEffectsOn()) return true;
  return m_Stage.StartMotionBlur(strength);
}

void CAdvLayerManager::StopMotionBlur(int frames) {
  CLockScope lock(m_Lock);
  m_LayerState.m_MotionBlurOn = false;
  if (frames <= 0)
    m_Stage.ReleaseMotionBlur();
  else
    m_Stage.StopMotionBlur(frames);
}

void CAdvLayerManager::StopMotionBlurNow() {
  CLockScope lock(m_Lock);
  m_LayerState.m_MotionBlurOn = false;
  m_Stage.ReleaseMotionBlur();
}

void CAdvLayerManager::OnSystemDataChanged(CSystemData&) {
  if (m_LayerState.m_MotionBlurOn && IsEffectsOn() && !m_Stage.IsMotionBlurActive())
    m_Stage.StartMotionBlur(m_LayerState.m_MotionBlurStrength);
  // m_MotionBlurOn stays set here, so switching the effects on again brings the blur back through
  // the test above.
  if (m_Stage.IsMotionBlurActive() && !IsEffectsOn()) m_Stage.ReleaseMotionBlur();
}

void CAdvLayerManager::BeginQuake(int mode) {
  m_QuakeRunning = true;
  m_QuakeStopping = false;
  m_QuakeMode = mode;
  m_QuakeCounter = 0;
}

void CAdvLayerManager::EndQuake(bool gradual) {
  if (gradual) {
    // The quake goes on until Quake finds its counter at 0. Modes 2 and 3 come round to 0 after 16
    // calls, modes 0 and 1 after 2, while modes 6 and 7 stay at 0 and stop on the next call. Modes
    // 4, 5 and 8 run out by themselves.
    m_QuakeStopping = true;
    return;
  }
  m_QuakeRunning = m_QuakeStopping = false;
  m_QuakeMode = m_QuakeCounter = 0;
}

bool CAdvLayerManager::StartQuake(int mode) {
  CLockScope lock(m_Lock);
  m_LayerState.m_QuakeOn = true;
  m_LayerState.m_QuakeMode = mode;
  BeginQuake(mode);
  return true;
}

void CAdvLayerManager::StopQuake(bool gradual) {
  CLockScope lock(m_Lock);
  m_LayerState.m_QuakeOn = false;
  m_LayerState.m_QuakeMode = 0;
  EndQuake(gradual);
}

void CAdvLayerManager::Quake() {
  if (!m_QuakeRunning) {
    ApplyQuakeOffset(0, 0);
    return;
  }
  if (m_QuakeStopping && m_QuakeCounter == 0) {
    EndQuake(false);
    ApplyQuakeOffset(0, 0);
    return;
  }
  // Right shifts of negative products are arithmetic (toward minus infinity).
  auto shift16 = [](int64_t v) { return int(v >> 16); };
  int dx = 0, dy = 0;
  int& c = m_QuakeCounter;
  switch (m_QuakeMode) {
    case 0:
    case 1: {
      const int v = c < 1 ? 2 : -2;
      (m_QuakeMode == 0 ? dx : dy) = v;
      if (++c >= 2) c = 0;
      break;
    }
    case 2:
    case 3: {
      const int v = shift16(int64_t(FixedSin(c)) * 32);
      (m_QuakeMode == 2 ? dx : dy) = v;
      c = (c + 32) & 511;
      break;
    }
    case 4:
    case 5: {
      // The swing shrinks with the count: 29 at 0, 27 at 1, 24 at 2, 3 at 9 and 0 at 10, where the
      // quake ends. The inner max only matters at count 0.
      const int a = std::max(30 - std::max(3 * c, 1), 0);
      const int v = shift16(int64_t(FixedSin((c + 1) * 128)) * a);
      // c refers to m_QuakeCounter, so it has to move on before StopQuake, which sets it to 0;
      // stepping afterwards would leave 1 behind. Breaking out with dx and dy at 0 puts the layers
      // back in place.
      ++c;
      if (a == 0) {
        StopQuake(false);
        break;
      }
      (m_QuakeMode == 4 ? dx : dy) = v;
      break;
    }
    case 6:
      dx = int(m_Random.Random(6)) - 3;
      dy = int(m_Random.Random(6)) - 3;
      c = 0;
      break;
    case 7:
      dx = int(m_Random.Random(60)) - 30;
      dy = int(m_Random.Random(60)) - 30;
      c = 0;
      break;
    case 8: {
      // The bound and half of it shrink together: 60 and 30 at count 0, 56 and 28 at 4, 4 and 2 at
      // 56. At 60 the bound is 0, and the quake ends before Random would be called with it.
      const int n = std::max(60 - c, 0);
      const int h = std::max(30 - c / 2, 0);
      c += 4;
      if (n == 0) {
        StopQuake(false);
        break;
      }
      dx = int(m_Random.Random(uint32_t(n))) - h;
      dy = int(m_Random.Random(uint32_t(n))) - h;
      break;
    }
    default:
      break;
  }
  ApplyQuakeOffset(dx, dy);
}

void CAdvLayerManager::ApplyQuakeOffset(int dx, int dy) {
  // The cast gives null for a stage entry that is not a CScriptObject, and such entries are
  // skipped.
  for (int i = 0; i < m_Stage.Count(); ++i)
    if (auto* o = dynamic_cast<CScriptObject*>(m_Stage.Find(m_Stage.IdAt(i)))) o->SetQuakeOffset(dx, dy);
}

CLayerSaveState CAdvLayerManager::CaptureState() {
  CLockScope lock(m_Lock);
  for (CLayerRecord& r : m_LayerState.m_Records) {
    if (!r.m_InUse) continue;
    CScriptObject* o = FindObject(r.m_Layer);
    if (!o) continue;
    if (o->IsMotionPlaying()) {
      // Only the time is refreshed. The placement in the record stays the one SetMotion took,
      // because a restore sets that first, parses the text from it and then jumps to this time.
      r.m_MotionTime = o->GetMotionTime();
    } else if (r.m_MotionOn) {
      // The motion ran out: the layer stays where it ended, and a restore
      // must not play it again.
      TakeCurrentValues(*o, r);
      r.m_MotionOn = false;
      r.m_MotionLoop = false;
    }
  }
  // Returned by value, so the copy is made while the lock is still held.
  return m_LayerState;
}

void CAdvLayerManager::RestoreState(const CLayerSaveState& state) {
  CLockScope lock(m_Lock);
  // state has to be separate from m_LayerState, which the calls below rewrite while the loop is
  // still reading state.
  Reset();
  for (const CLayerRecord& r : state.m_Records) {
    if (!r.m_InUse) continue;
    const int layer = r.m_Layer;
    if (!Show(layer, true, r.m_Kind, r)) continue;
    SetAppearEffect(layer, r.m_AppearEffect, r.m_AppearFrames);
    SetDisappearEffect(layer, r.m_DisappearEffect, r.m_DisappearFrames);
    if (r.m_Shown) ShowNow(layer);
    // The public setters fill both the new object and its record. They come before the motion
    // because they call FinishMotion, which would end one already started.
    SetPos(layer, r.m_Pos.x, r.m_Pos.y);
    SetRotate(layer, r.m_Rotate, r.m_RotateCenter.x, r.m_RotateCenter.y);
    D3DMATRIX m;
    std::memcpy(&m, r.m_Matrix, sizeof m);
    SetMatrix(layer, m);
    SetScale(layer, r.m_ScaleX, r.m_ScaleY, r.m_ScaleCenter.x, r.m_ScaleCenter.y);
    SetBright(layer, r.m_Bright);
    SetBlur(layer, r.m_Blur);
    SetBlendMode(layer, r.m_BlendMode);
    if (r.m_MotionOn) {
      SetMotionText(layer, r.m_MotionText);
      StartMotion(layer, r.m_MotionLoop);
      SetMotionTime(layer, r.m_MotionTime);
    }
  }
  if (state.m_QuakeOn && state.m_QuakeMode != 4 && state.m_QuakeMode != 5 && state.m_QuakeMode != 6)
    StartQuake(state.m_QuakeMode);
  if (state.m_MotionBlurOn) StartMotionBlur(state.m_MotionBlurStrength);
}
