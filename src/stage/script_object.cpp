/*
 * Plays the motions of a display object: it turns motion time into property values and writes them
 * through the virtual setters, so a record for a property the kind does not override has no
 * effect. StepMotion is the frame-by-frame path and FinishMotion the shortcut to the end; both
 * write through ApplyMotion and share m_Playing, m_Loop and m_MotionTime. StartMotion and
 * ClearMotions call FinishMotion first, so a one-shot motion still playing settles on its final
 * values before it is restarted or destroyed.
 */
#include "stage/script_object.h"

#include <algorithm>

#include "files/system_data.h"
#include "foundation/matrix.h"

// The sum is made in 64 bits so a late start plus a long duration cannot overflow. Start 10 with
// duration -30 ends at 40, with duration 0 at 11.
int64_t MotionRecord::End() const {
  int64_t d = tween ? tween->GetDuration() : 1;
  if (d < 0) d = -d;
  if (d == 0) d = 1;
  return int64_t(start) + d;
}

// Virtual calls made from here stop at this class, so a motion still playing reaches only the
// do-nothing setters; a kind that wants the final values applied must clear its motions in its own
// destructor.
CScriptObject::~CScriptObject() { ClearMotions(); }

D3DMATRIX CScriptObject::GetMatrix() {
  D3DMATRIX m;
  MatrixIdentity(&m);
  return m;
}

CImageCache* CScriptObject::GetImageCache() { return m_pOwner ? m_pOwner->GetImageCache() : nullptr; }

bool CScriptObject::IsEffectsOn() {
  if (!m_pConfig || m_pConfig->ConfigData.size() < 2) return true;
  return m_pConfig->ConfigData[1] != 0;
}

void CScriptObject::ApplyMotion(const MotionRecord& r, int32_t value) {
  float sx = 0, sy = 0;
  POINT c{0, 0};
  switch (r.type) {
    case MotionPosX:
      SetPos(value, GetPos().y);
      break;
    case MotionPosY:
      SetPos(GetPos().x, value);
      break;
    case MotionScale:
      SetScale(float(value) * kMotionScaleUnit, float(value) * kMotionScaleUnit, r.centreX, r.centreY);
      break;
    case MotionScaleX:
      GetScale(&sx, &sy, &c);
      SetScale(float(value) * kMotionScaleUnit, sy, r.centreX, c.y);
      break;
    case MotionScaleY:
      GetScale(&sx, &sy, &c);
      SetScale(sx, float(value) * kMotionScaleUnit, c.x, r.centreY);
      break;
    case MotionRotate:
      SetRotate(value, r.centreX, r.centreY);
      break;
    case MotionBright:
      SetBright(value);
      break;
    case MotionBlur:
      SetBlur(value);
      break;
    default:
      break;
  }
}

void CScriptObject::StepMotion() {
  if (!m_Playing) return;
  for (;;) {
    bool allFinished = true;
    const int64_t t = m_MotionTime;
    for (const auto& r : m_Motions) {
      if (t < r->start) {
        allFinished = false;
      } else if (t <= r->End()) {
        ApplyMotion(*r, r->tween->Seek(int32_t(t - r->start)));
        allFinished = false;
      }
    }
    ++m_MotionTime;
    if (!allFinished) return;
    if (!m_Loop) {
      m_Playing = false;
      return;
    }
    // Read before StartMotion zeroes the clock. An empty list is finished at time 0 on every pass,
    // so without this test the loop would restart for ever.
    const bool ranMoreThanOne = m_MotionTime > 1;
    StartMotion(true);
    if (!(ranMoreThanOne && m_Playing)) return;
  }
}

void CScriptObject::StartMotion(bool loop) {
  FinishMotion();
  m_Playing = true;
  m_Loop = loop;
  m_MotionTime = 0;
}

void CScriptObject::FinishMotion() {
  if (!m_Playing) return;
  if (!m_Loop) {
    // Stepping to the end would take one frame per motion frame (a huge
    // duration would hang the window thread); the final values in order of
    // end time give the same state at once.
    const int64_t t = m_MotionTime;
    std::vector<const MotionRecord*> left;
    int64_t lastEnd = -1;
    for (const auto& r : m_Motions)
      if (r->End() >= t) {
        left.push_back(r.get());
        lastEnd = std::max(lastEnd, r->End());
      }
    std::stable_sort(left.begin(), left.end(),
                     [](const MotionRecord* a, const MotionRecord* b) { return a->End() < b->End(); });
    for (const MotionRecord* r : left) ApplyMotion(*r, r->tween->Seek(int32_t(r->End() - r->start)));
    // Where stepping leaves the clock: one past the step that found all done.
    const int64_t stop = std::max(t, lastEnd + 1) + 1;
    // Records ending at 10 and 25, finished at t = 5, leave 27: step 26 is the first to find
    // nothing active, and it still adds one.
    m_MotionTime = stop;
  }
  m_Playing = false;
}

void CScriptObject::ClearMotions() {
  FinishMotion();
  m_Motions.clear();
}
