// An ordered set of stage objects keyed by id. Adds, removals, pauses,
// resumes and id changes may be requested at any time; the set that is
// updated and drawn changes only at the next StartTransition, and the held
// changes become final when that transition ends. A running live entry
// keeps its id to itself (adding the id again fails); one that is paused, or
// about to be, lets a new entry share it, and lookups by id mean the newer.
#pragma once

#include <cstdint>
#include <vector>

#include "app/stage_effects.h"
#include "app/stage_object.h"

struct CStageEntry {
  CStageObject* object = nullptr;
  ISceneFactory* creator = nullptr;
  int32_t id = 0;
  uint8_t updateDisabled = 0;
  uint8_t hidden = 0;
  int32_t pauseCount = 0;
  uint8_t owned = 0;
  // Membership of the stage's lists; the entry is collected when it is in none.
  uint8_t inOld = 0, inCurrent = 0, inAdds = 0, inRemovals = 0;
  int32_t References() const { return inOld + inCurrent + inAdds + inRemovals; }
};

class CStage : public CStageObject {
 public:
  CStage();
  ~CStage() override;
  CStage(const CStage&) = delete;
  CStage& operator=(const CStage&) = delete;

  void Start() override {}
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Pause() override { PauseAllNow(); }
  void Resume() override { ResumeAllNow(); }
  void End() override {}
  void DrawDefault() override;

  virtual void SetTransitionFactory(ITransitionFactory* factory);
  virtual void Clear();

  virtual bool Add(int createId, int id, ISceneFactory* factory);
  virtual bool Add(CStageObject* object, int id, bool owned);
  virtual bool AddNow(int createId, int id, ISceneFactory* factory);
  virtual bool AddNow(CStageObject* object, int id, bool owned);

  virtual void Remove(CStageObject* object);
  virtual void Remove(int id);
  virtual void RemoveNow(CStageObject* object);
  virtual void RemoveNow(int id);
  virtual void RemoveAll();
  virtual void DropAll();

  virtual bool Contains(CStageObject* object);
  virtual bool Contains(int id);
  virtual CStageObject* Find(int id);

  virtual void ChangeId(CStageObject* object, int newId);
  virtual void ChangeId(int id, int newId);
  virtual void SetId(CStageObject* object, int newId);
  virtual void SetId(int id, int newId);
  virtual int GetId(CStageObject* object);

  virtual void Pause(CStageObject* object);
  virtual void Pause(int id);
  virtual void PauseAll();
  virtual void PauseNow(CStageObject* object);
  virtual void PauseNow(int id);
  virtual void PauseAllNow();

  virtual void Resume(CStageObject* object);
  virtual void Resume(int id);
  virtual void ResumeAll();
  virtual void ResumeNow(CStageObject* object);
  virtual void ResumeNow(int id);
  virtual void ResumeAllNow();

  virtual bool IsPaused(CStageObject* object);
  virtual bool IsPaused(int id);

  virtual void SetUpdateDisabled(CStageObject* object, bool disabled);
  virtual void SetUpdateDisabled(int id, bool disabled);
  virtual void SetUpdateDisabledAll(bool disabled);
  virtual void SetHidden(CStageObject* object, bool hidden);
  virtual void SetHidden(int id, bool hidden);
  virtual void SetHiddenAll(bool hidden);
  virtual bool IsUpdateDisabled(CStageObject* object);
  virtual bool IsUpdateDisabled(int id);
  virtual bool IsHidden(CStageObject* object);
  virtual bool IsHidden(int id);

  virtual bool IsEmpty();
  virtual int Count();
  virtual int IdAt(int index);

  virtual bool StartTransition(int transitionId, int frames);
  virtual void EndTransition();
  virtual bool IsInTransition();

  // (Re)starts the blur with that alpha; true.
  virtual bool StartMotionBlur(int alpha);
  virtual void StopMotionBlur(int frames);
  virtual void ReleaseMotionBlur();
  virtual bool IsMotionBlurActive();

 private:
  struct ChangeRecord {
    CStageEntry* entry;
    int32_t pauseDelta;
    uint8_t hasNewId;
    int32_t newId;
  };

  CStageEntry* LiveByObject(CStageObject* object);
  CStageEntry* LiveById(int id);
  bool HoldsId(int id);
  bool IsLive(const CStageEntry* e) const { return (e->inCurrent || e->inAdds) && !e->inRemovals; }
  std::vector<CStageEntry*> LiveEntries();
  bool AddEntry(CStageObject* object, ISceneFactory* creator, int id, bool owned, bool now);
  void Unlist(std::vector<CStageEntry*>& list, CStageEntry* e, uint8_t CStageEntry::*flag);
  void MarkRemoval(CStageEntry* e);
  void DoRemoveNow(CStageEntry* e);
  ChangeRecord& ChangeFor(CStageEntry* e);
  const ChangeRecord* HeldFor(const CStageEntry* e) const;
  const ChangeRecord* PendingFor(const CStageEntry* e) const;
  void DoPauseNow(CStageEntry* e);
  void DoResumeNow(CStageEntry* e);
  void Destroy(CStageEntry* e);
  void Collect();
  void SortSets();
  void DrawSet(const std::vector<CStageEntry*>& set, uint8_t CStageEntry::*member);

  std::vector<CStageEntry*> m_AllEntries;
  std::vector<CStageEntry*> m_OldSet;
  std::vector<CStageEntry*> m_CurrentSet;
  std::vector<CStageEntry*> m_PendingAdds;
  std::vector<CStageEntry*> m_PendingRemovals;
  std::vector<ChangeRecord> m_PendingChanges;
  std::vector<ChangeRecord> m_HeldChanges;
  ITransiter3D* m_pTransiter;
  bool m_InTransition;
  // Transition progress 0..1024 over a whole number of steps.
  int32_t m_TweenStep;
  int32_t m_TweenDuration;
  IMotionBlur3D* m_pMotionBlur;
  // Update and Draw walk a snapshot; while one runs, entries are only
  // collected at its end.
  int m_WalkDepth;
};
