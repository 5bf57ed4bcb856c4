#include "app/stage.h"

#include <algorithm>

namespace {

IStageEffectProvider* g_effectProvider = nullptr;

bool HigherIdFirst(const CStageEntry* a, const CStageEntry* b) { return a->id > b->id; }

int32_t TweenValue(int32_t step, int32_t duration) {
  return duration > 0 ? (int32_t)(1024 * step / duration) : 0;
}

}  // namespace

void SetStageEffectProvider(IStageEffectProvider* provider) { g_effectProvider = provider; }
IStageEffectProvider* GetStageEffectProvider() { return g_effectProvider; }

CStage::CStage()
    : m_pTransiter(nullptr),
      m_InTransition(false),
      m_TweenStep(0),
      m_TweenDuration(1),
      m_pMotionBlur(nullptr),
      m_WalkDepth(0) {
  if (IStageEffectProvider* p = GetStageEffectProvider()) {
    m_pTransiter = p->CreateTransiter();
    m_pMotionBlur = p->CreateMotionBlur();
  }
}

CStage::~CStage() {
  m_WalkDepth = 0;
  Clear();
  delete m_pMotionBlur;
  delete m_pTransiter;
}

// ---- lists ----------------------------------------------------------------------

void CStage::Unlist(std::vector<CStageEntry*>& list, CStageEntry* e, uint8_t CStageEntry::*flag) {
  if (!(e->*flag)) return;
  list.erase(std::remove(list.begin(), list.end(), e), list.end());
  e->*flag = 0;
}

std::vector<CStageEntry*> CStage::LiveEntries() {
  std::vector<CStageEntry*> r;
  for (CStageEntry* e : m_CurrentSet)
    if (IsLive(e)) r.push_back(e);
  for (CStageEntry* e : m_PendingAdds)
    if (IsLive(e) && !e->inCurrent) r.push_back(e);
  return r;
}

CStageEntry* CStage::LiveByObject(CStageObject* object) {
  if (!object) return nullptr;
  for (CStageEntry* e : LiveEntries())
    if (e->object == object) return e;
  return nullptr;
}

// Two live entries share an id only when the older one was put away paused
// (see HoldsId); a lookup by id then means the newest.
CStageEntry* CStage::LiveById(int id) {
  for (auto it = m_AllEntries.rbegin(); it != m_AllEntries.rend(); ++it)
    if ((*it)->id == id && IsLive(*it)) return *it;
  return nullptr;
}

// A live entry that is paused, or that a pause waiting for the next
// transition will pause, no longer holds its id against an add: a scene kept
// paused under a call of a scene of its own id (a script scene over a script
// scene) lets that scene be made. A running entry keeps its id to itself.
bool CStage::HoldsId(int id) {
  for (CStageEntry* e : LiveEntries())
    if (e->id == id && !IsPaused(e->object)) return true;
  return false;
}

CStage::ChangeRecord& CStage::ChangeFor(CStageEntry* e) {
  for (ChangeRecord& c : m_PendingChanges)
    if (c.entry == e) return c;
  m_PendingChanges.push_back(ChangeRecord{e, 0, 0, 0});
  return m_PendingChanges.back();
}

const CStage::ChangeRecord* CStage::HeldFor(const CStageEntry* e) const {
  for (const ChangeRecord& c : m_HeldChanges)
    if (c.entry == e) return &c;
  return nullptr;
}

const CStage::ChangeRecord* CStage::PendingFor(const CStageEntry* e) const {
  for (const ChangeRecord& c : m_PendingChanges)
    if (c.entry == e) return &c;
  return nullptr;
}

void CStage::Destroy(CStageEntry* e) {
  auto drop = [e](std::vector<ChangeRecord>& v) {
    v.erase(std::remove_if(v.begin(), v.end(), [e](const ChangeRecord& c) { return c.entry == e; }),
            v.end());
  };
  drop(m_PendingChanges);
  drop(m_HeldChanges);
  m_AllEntries.erase(std::remove(m_AllEntries.begin(), m_AllEntries.end(), e), m_AllEntries.end());
  if (e->object) {
    e->object->End();
    if (e->owned) {
      if (e->creator)
        e->creator->Destroy(e->object);
      else
        delete e->object;
    }
  }
  delete e;
}

void CStage::Collect() {
  if (m_WalkDepth > 0) return;
  // An End() may change the stage again; collect until nothing is left over.
  for (;;) {
    CStageEntry* gone = nullptr;
    for (CStageEntry* e : m_AllEntries)
      if (e->References() == 0) {
        gone = e;
        break;
      }
    if (!gone) return;
    Destroy(gone);
  }
}

void CStage::SortSets() {
  std::stable_sort(m_OldSet.begin(), m_OldSet.end(), HigherIdFirst);
  std::stable_sort(m_CurrentSet.begin(), m_CurrentSet.end(), HigherIdFirst);
}

// ---- setup ----------------------------------------------------------------------

void CStage::SetTransitionFactory(ITransitionFactory* factory) {
  if (m_pTransiter) m_pTransiter->SetTransitionFactory(factory);
}

void CStage::Clear() {
  ReleaseMotionBlur();
  EndTransition();
  for (CStageEntry* e : m_AllEntries) e->inOld = e->inCurrent = e->inAdds = e->inRemovals = 0;
  m_OldSet.clear();
  m_CurrentSet.clear();
  m_PendingAdds.clear();
  m_PendingRemovals.clear();
  m_PendingChanges.clear();
  m_HeldChanges.clear();
  Collect();
}

// ---- add and remove -------------------------------------------------------------

bool CStage::AddEntry(CStageObject* object, ISceneFactory* creator, int id, bool owned, bool now) {
  auto* e = new CStageEntry;
  e->object = object;
  e->creator = creator;
  e->id = id;
  e->owned = owned ? 1 : 0;
  m_AllEntries.push_back(e);
  // The entry is in no list until Start returns: a Start that removes other
  // objects at once (RemoveNow) must not have it collected as unreferenced.
  ++m_WalkDepth;
  object->Start();
  --m_WalkDepth;
  if (now) {
    m_CurrentSet.push_back(e);
    e->inCurrent = 1;
  } else {
    m_PendingAdds.push_back(e);
    e->inAdds = 1;
  }
  Collect();
  return true;
}

bool CStage::Add(int createId, int id, ISceneFactory* factory) {
  if (HoldsId(id) || !factory) return false;
  CStageObject* o = factory->Create(createId);
  if (!o) return false;
  return AddEntry(o, factory, id, true, false);
}

bool CStage::Add(CStageObject* object, int id, bool owned) {
  if (!object || HoldsId(id)) return false;
  return AddEntry(object, nullptr, id, owned, false);
}

bool CStage::AddNow(int createId, int id, ISceneFactory* factory) {
  if (HoldsId(id) || !factory) return false;
  CStageObject* o = factory->Create(createId);
  if (!o) return false;
  return AddEntry(o, factory, id, true, true);
}

bool CStage::AddNow(CStageObject* object, int id, bool owned) {
  if (!object || HoldsId(id)) return false;
  return AddEntry(object, nullptr, id, owned, true);
}

void CStage::MarkRemoval(CStageEntry* e) {
  if (!e || e->inRemovals) return;
  m_PendingRemovals.push_back(e);
  e->inRemovals = 1;
}

void CStage::Remove(CStageObject* object) { MarkRemoval(LiveByObject(object)); }
void CStage::Remove(int id) { MarkRemoval(LiveById(id)); }

void CStage::DoRemoveNow(CStageEntry* e) {
  if (!e) return;
  Unlist(m_CurrentSet, e, &CStageEntry::inCurrent);
  Unlist(m_PendingAdds, e, &CStageEntry::inAdds);
  Unlist(m_PendingRemovals, e, &CStageEntry::inRemovals);
  Collect();
}

void CStage::RemoveNow(CStageObject* object) { DoRemoveNow(LiveByObject(object)); }

void CStage::RemoveNow(int id) { DoRemoveNow(LiveById(id)); }

void CStage::RemoveAll() {
  for (CStageEntry* e : LiveEntries()) MarkRemoval(e);
}

void CStage::DropAll() {
  for (CStageEntry* e : m_CurrentSet) e->inCurrent = 0;
  for (CStageEntry* e : m_PendingAdds) e->inAdds = 0;
  m_CurrentSet.clear();
  m_PendingAdds.clear();
  for (CStageEntry* e : m_PendingRemovals) e->inRemovals = 0;
  m_PendingRemovals.clear();
  Collect();
}

// ---- find and ids ---------------------------------------------------------------

bool CStage::Contains(CStageObject* object) { return LiveByObject(object) != nullptr; }
bool CStage::Contains(int id) { return LiveById(id) != nullptr; }

CStageObject* CStage::Find(int id) {
  CStageEntry* e = LiveById(id);
  return e ? e->object : nullptr;
}

void CStage::ChangeId(CStageObject* object, int newId) {
  if (CStageEntry* e = LiveByObject(object)) {
    ChangeRecord& c = ChangeFor(e);
    c.hasNewId = 1;
    c.newId = newId;
  }
}

void CStage::ChangeId(int id, int newId) {
  if (CStageEntry* e = LiveById(id)) {
    ChangeRecord& c = ChangeFor(e);
    c.hasNewId = 1;
    c.newId = newId;
  }
}

void CStage::SetId(CStageObject* object, int newId) {
  if (CStageEntry* e = LiveByObject(object)) e->id = newId;
}

void CStage::SetId(int id, int newId) {
  if (CStageEntry* e = LiveById(id)) e->id = newId;
}

int CStage::GetId(CStageObject* object) {
  CStageEntry* e = LiveByObject(object);
  return e ? e->id : 0;
}

// ---- pause and resume -----------------------------------------------------------

void CStage::Pause(CStageObject* object) {
  if (CStageEntry* e = LiveByObject(object)) ChangeFor(e).pauseDelta += 1;
}
void CStage::Pause(int id) {
  if (CStageEntry* e = LiveById(id)) ChangeFor(e).pauseDelta += 1;
}
void CStage::PauseAll() {
  for (CStageEntry* e : LiveEntries()) ChangeFor(e).pauseDelta += 1;
}

void CStage::DoPauseNow(CStageEntry* e) {
  if (!e) return;
  if (++e->pauseCount == 1) e->object->Pause();
}

void CStage::DoResumeNow(CStageEntry* e) {
  if (!e || e->pauseCount <= 0) return;
  if (--e->pauseCount == 0) e->object->Resume();
}

void CStage::PauseNow(CStageObject* object) { DoPauseNow(LiveByObject(object)); }
void CStage::PauseNow(int id) { DoPauseNow(LiveById(id)); }
void CStage::PauseAllNow() {
  for (CStageEntry* e : LiveEntries()) DoPauseNow(e);
}

void CStage::Resume(CStageObject* object) {
  if (CStageEntry* e = LiveByObject(object)) ChangeFor(e).pauseDelta -= 1;
}
void CStage::Resume(int id) {
  if (CStageEntry* e = LiveById(id)) ChangeFor(e).pauseDelta -= 1;
}
void CStage::ResumeAll() {
  for (CStageEntry* e : LiveEntries()) ChangeFor(e).pauseDelta -= 1;
}
void CStage::ResumeNow(CStageObject* object) { DoResumeNow(LiveByObject(object)); }
void CStage::ResumeNow(int id) { DoResumeNow(LiveById(id)); }
void CStage::ResumeAllNow() {
  for (CStageEntry* e : LiveEntries()) DoResumeNow(e);
}

bool CStage::IsPaused(CStageObject* object) {
  CStageEntry* e = LiveByObject(object);
  if (!e) return false;
  int n = e->pauseCount;
  if (const ChangeRecord* c = PendingFor(e)) n += c->pauseDelta;
  if (const ChangeRecord* c = HeldFor(e)) n += c->pauseDelta;
  return n > 0;
}

bool CStage::IsPaused(int id) {
  CStageEntry* e = LiveById(id);
  return e ? IsPaused(e->object) : false;
}

// ---- flags ----------------------------------------------------------------------

void CStage::SetUpdateDisabled(CStageObject* object, bool disabled) {
  if (CStageEntry* e = LiveByObject(object)) e->updateDisabled = disabled;
}
void CStage::SetUpdateDisabled(int id, bool disabled) {
  if (CStageEntry* e = LiveById(id)) e->updateDisabled = disabled;
}
void CStage::SetUpdateDisabledAll(bool disabled) {
  for (CStageEntry* e : LiveEntries()) e->updateDisabled = disabled;
}
void CStage::SetHidden(CStageObject* object, bool hidden) {
  if (CStageEntry* e = LiveByObject(object)) e->hidden = hidden;
}
void CStage::SetHidden(int id, bool hidden) {
  if (CStageEntry* e = LiveById(id)) e->hidden = hidden;
}
void CStage::SetHiddenAll(bool hidden) {
  for (CStageEntry* e : LiveEntries()) e->hidden = hidden;
}
bool CStage::IsUpdateDisabled(CStageObject* object) {
  CStageEntry* e = LiveByObject(object);
  return e && e->updateDisabled;
}
bool CStage::IsUpdateDisabled(int id) {
  CStageEntry* e = LiveById(id);
  return e && e->updateDisabled;
}
bool CStage::IsHidden(CStageObject* object) {
  CStageEntry* e = LiveByObject(object);
  return e && e->hidden;
}
bool CStage::IsHidden(int id) {
  CStageEntry* e = LiveById(id);
  return e && e->hidden;
}

// ---- counting -------------------------------------------------------------------

bool CStage::IsEmpty() { return Count() == 0; }

int CStage::Count() {
  int n = 0;
  for (CStageEntry* e : m_CurrentSet) n += !e->inRemovals;
  return n;
}

int CStage::IdAt(int index) {
  if (index < 0) return 0;
  SortSets();
  for (CStageEntry* e : m_CurrentSet) {
    if (e->inRemovals) continue;
    if (index-- == 0) return e->id;
  }
  return 0;
}

// ---- transitions ----------------------------------------------------------------

bool CStage::StartTransition(int transitionId, int frames) {
  if (m_InTransition) EndTransition();
  for (CStageEntry* e : m_OldSet) e->inOld = 0;
  m_OldSet = m_CurrentSet;
  for (CStageEntry* e : m_OldSet) e->inOld = 1;

  std::vector<CStageEntry*> next;
  for (CStageEntry* e : m_CurrentSet)
    if (!e->inRemovals) next.push_back(e);
  for (CStageEntry* e : m_PendingAdds)
    if (!e->inRemovals && !e->inCurrent) next.push_back(e);
  for (CStageEntry* e : m_CurrentSet) e->inCurrent = 0;
  for (CStageEntry* e : m_PendingAdds) e->inAdds = 0;
  for (CStageEntry* e : m_PendingRemovals) e->inRemovals = 0;
  m_PendingAdds.clear();
  m_PendingRemovals.clear();
  m_CurrentSet = next;
  for (CStageEntry* e : m_CurrentSet) e->inCurrent = 1;

  m_HeldChanges = m_PendingChanges;
  m_PendingChanges.clear();
  // Changes for entries that left the stage are dropped.
  m_HeldChanges.erase(std::remove_if(m_HeldChanges.begin(), m_HeldChanges.end(),
                                     [](const ChangeRecord& c) { return !c.entry->inCurrent; }),
                      m_HeldChanges.end());
  for (const ChangeRecord& c : m_HeldChanges) {
    CStageEntry* e = c.entry;
    if (c.pauseDelta != 0 && e->pauseCount > 0 && e->pauseCount + c.pauseDelta <= 0)
      e->object->Resume();  // it runs during the transition that resumes it
  }

  m_InTransition = true;
  m_TweenStep = 0;
  m_TweenDuration = frames < 0 ? -frames : (frames == 0 ? 1 : frames);
  if (!m_pTransiter || !m_pTransiter->Create(transitionId)) {
    EndTransition();
    return false;
  }
  return true;
}

void CStage::EndTransition() {
  if (!m_InTransition) return;
  m_InTransition = false;
  if (m_pTransiter) m_pTransiter->Release();
  for (CStageEntry* e : m_OldSet) e->inOld = 0;
  m_OldSet.clear();
  std::vector<ChangeRecord> held;
  held.swap(m_HeldChanges);
  for (const ChangeRecord& c : held) {
    CStageEntry* e = c.entry;
    if (!e->inCurrent) continue;
    if (c.hasNewId) e->id = c.newId;
    int before = e->pauseCount;
    // A resume of an entry that is not paused leaves the count at 0.
    e->pauseCount = std::max(0, before + c.pauseDelta);
    if (before <= 0 && e->pauseCount >= 1) e->object->Pause();
  }
  Collect();
}

bool CStage::IsInTransition() { return m_InTransition; }

// ---- update and draw ------------------------------------------------------------

void CStage::Update() {
  SortSets();
  Collect();
  if (m_pMotionBlur) m_pMotionBlur->Update();
  ++m_WalkDepth;
  if (!m_InTransition) {
    std::vector<CStageEntry*> walk = m_CurrentSet;
    for (CStageEntry* e : walk)
      if (e->inCurrent && e->pauseCount == 0 && !e->updateDisabled) e->object->Update();
  } else {
    std::vector<CStageEntry*> walk = m_CurrentSet;
    for (CStageEntry* e : m_OldSet)
      if (!e->inCurrent) walk.push_back(e);
    std::stable_sort(walk.begin(), walk.end(), HigherIdFirst);
    for (CStageEntry* e : walk) {
      if (!e->inCurrent && !e->inOld) continue;  // left the stage during this walk
      if (e->updateDisabled) continue;
      const ChangeRecord* c = HeldFor(e);
      bool run = (c && c->pauseDelta < 0) ? e->pauseCount == -c->pauseDelta : e->pauseCount == 0;
      if (run) e->object->Update();
    }
  }
  --m_WalkDepth;
  if (m_InTransition) {
    if (m_TweenStep < m_TweenDuration) ++m_TweenStep;
    if (m_TweenStep >= m_TweenDuration) EndTransition();
  }
  SortSets();
  Collect();
}

void CStage::DrawSet(const std::vector<CStageEntry*>& set, uint8_t CStageEntry::*member) {
  std::vector<CStageEntry*> walk = set;
  for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
    CStageEntry* e = *it;
    if (!(e->*member)) continue;
    if (e->pauseCount == 0 && !e->hidden) e->object->Draw();
  }
}

void CStage::Draw() {
  SortSets();
  Collect();
  ++m_WalkDepth;
  if (!m_InTransition) {
    DrawSet(m_CurrentSet, &CStageEntry::inCurrent);
  } else {
    IStageEffectProvider* p = GetStageEffectProvider();
    if (m_pTransiter) m_pTransiter->BeginOutgoing();
    if (p) p->ClearTarget(0xff000000);
    DrawSet(m_OldSet, &CStageEntry::inOld);
    if (m_pTransiter) m_pTransiter->EndOutgoing();
    if (m_pTransiter) m_pTransiter->BeginIncoming();
    if (p) p->ClearTarget(0xff000000);
    // The new picture shows the held changes; they are undone afterwards.
    struct Saved {
      CStageEntry* e;
      int32_t id, pause;
    };
    std::vector<Saved> saved;
    for (const ChangeRecord& c : m_HeldChanges) {
      saved.push_back(Saved{c.entry, c.entry->id, c.entry->pauseCount});
      if (c.hasNewId) c.entry->id = c.newId;
      c.entry->pauseCount = std::max(0, c.entry->pauseCount + c.pauseDelta);
    }
    std::vector<CStageEntry*> incoming = m_CurrentSet;
    std::stable_sort(incoming.begin(), incoming.end(), HigherIdFirst);
    DrawSet(incoming, &CStageEntry::inCurrent);
    for (const Saved& s : saved) {
      s.e->id = s.id;
      s.e->pauseCount = s.pause;
    }
    if (m_pTransiter) m_pTransiter->EndIncoming();
    if (m_pTransiter) m_pTransiter->Run(TweenValue(m_TweenStep, m_TweenDuration));
  }
  --m_WalkDepth;
  if (m_pMotionBlur) m_pMotionBlur->Draw();
  SortSets();
  Collect();
}

void CStage::DrawDefault() {
  SortSets();
  Collect();
  ++m_WalkDepth;
  std::vector<CStageEntry*> walk = m_CurrentSet;
  for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
    CStageEntry* e = *it;
    if (e->inCurrent && e->pauseCount == 0 && !e->hidden) e->object->DrawDefault();
  }
  --m_WalkDepth;
  SortSets();
  Collect();
}

void CStage::Restore() {
  ++m_WalkDepth;
  std::vector<CStageEntry*> walk = m_AllEntries;
  for (CStageEntry* e : walk) e->object->Restore();
  --m_WalkDepth;
  Collect();
}

// ---- motion blur ----------------------------------------------------------------

bool CStage::StartMotionBlur(int alpha) {
  if (m_pMotionBlur) m_pMotionBlur->Start(alpha);
  return true;
}

void CStage::StopMotionBlur(int frames) {
  if (!m_pMotionBlur) return;
  if (frames > 0)
    m_pMotionBlur->FadeOut(frames);
  else
    m_pMotionBlur->Release();
}

void CStage::ReleaseMotionBlur() {
  if (m_pMotionBlur) m_pMotionBlur->Release();
}

bool CStage::IsMotionBlurActive() { return m_pMotionBlur && m_pMotionBlur->IsActive(); }
