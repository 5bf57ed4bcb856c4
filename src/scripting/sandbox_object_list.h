// The per-frame objects of one script sandbox, ordered by id: a stage without
// screen transitions. Update visits the highest id first; Draw and DrawDefault
// draw the lowest id first, so higher ids lie on top. Restore, Pause and
// Resume reach every listed object (paused, stopped and hidden ones too).
//
// Changes made while a pass runs (an object's Update adding or removing
// objects) are held back: an add goes to the pending list (its Start runs at
// once; it is not visited by the running pass), a removal runs the object's
// End at once and only marks the entry. Both take effect at the flush that
// ends the outermost pass, which also deletes removed entries (destroying
// owned objects) and sorts the list again (stable, by descending id).
// Outside a pass a removal ends, destroys (when owned) and unlinks at once.
//
// An owned object is destroyed through the factory that made it (AddCreated),
// else by delete; an object that is not owned is never destroyed here.
// Operations on an id or object that no live entry has answer false, 0, null
// or kNoId and change nothing. Window thread only; no lock.
#pragma once

#include <climits>
#include <memory>
#include <vector>

#include "app/stage_object.h"

class CSandboxObjectList : public CStageObject {
 public:
  static constexpr int kNoId = INT_MIN;

  CSandboxObjectList() = default;
  // Clear, then the lists are freed.
  ~CSandboxObjectList() override;
  CSandboxObjectList(const CSandboxObjectList&) = delete;
  CSandboxObjectList& operator=(const CSandboxObjectList&) = delete;

  void Start() override {}
  void Update() override;
  void Draw() override;
  void Restore() override;
  void Pause() override { PauseAll(); }
  void Resume() override { ResumeAll(); }
  void End() override {}
  void DrawDefault() override;

  // Every listed object's End (unless already removed). Idle: owned objects
  // are destroyed and the list emptied; in a pass the entries are only marked.
  virtual void Clear();
  // false when the id is in use or the factory makes no object.
  virtual bool AddCreated(int argument, int id, ISceneFactory* factory);
  // false for a null object or an id in use (Start then does not run).
  virtual bool Add(CStageObject* object, int id, bool owned);
  virtual void RemoveObject(CStageObject* object);
  virtual void Remove(int id);
  virtual bool ExistsObject(CStageObject* object);
  virtual bool Exists(int id);
  virtual CStageObject* GetObject(int id);
  virtual bool ChangeIdOfObject(CStageObject* object, int newId);
  // false when newId is in use or no entry has id; sorted again unless busy.
  virtual bool ChangeId(int id, int newId);
  // 0 without an entry.
  virtual int GetId(CStageObject* object);
  virtual bool PauseObject(CStageObject* object);
  // Counts up; the object's Pause runs when the count leaves 0.
  virtual bool Pause(int id);
  virtual bool PauseAll();
  virtual bool ResumeObject(CStageObject* object);
  // false unless paused; the object's Resume runs when the count reaches 0.
  virtual bool Resume(int id);
  virtual bool ResumeAll();
  virtual bool IsPausedObject(CStageObject* object);
  virtual bool IsPaused(int id);
  virtual bool SetStopUpdateObject(CStageObject* object, bool flag);
  virtual bool SetStopUpdate(int id, bool flag);
  virtual bool SetStopUpdateAll(bool flag);
  virtual bool SetHideObject(CStageObject* object, bool flag);
  virtual bool SetHide(int id, bool flag);
  virtual bool SetHideAll(bool flag);
  virtual bool IsStopUpdateObject(CStageObject* object);
  virtual bool IsStopUpdate(int id);
  virtual bool IsHideObject(CStageObject* object);
  virtual bool IsHide(int id);
  virtual bool IsEmpty();
  // Live entries of both lists.
  virtual int GetCount();
  // The id of the index-th live entry, current (in its order) then pending;
  // kNoId out of range.
  virtual int GetIdAt(int index);
  virtual bool DisownObject(CStageObject* object);
  virtual bool Disown(int id);
  virtual bool IsOwnedObject(CStageObject* object);
  virtual bool IsOwned(int id);

 private:
  struct Entry {
    CStageObject* object = nullptr;
    ISceneFactory* factory = nullptr;
    int id = 0;
    bool stopped = false;
    bool hidden = false;
    int pauseCount = 0;
    bool removed = false;
    bool owned = false;
  };
  typedef std::vector<std::unique_ptr<Entry>> Entries;

  // Runs f on every live entry of current, then of pending, as one pass.
  template <class F>
  void ForEachLive(F f);
  void Insert(std::unique_ptr<Entry> entry);
  void Flush();
  void Sort();
  void RemoveEntry(Entry* entry);
  void Destroy(Entry& entry);
  Entry* Find(int id);
  Entry* FindObject(CStageObject* object);

  Entries m_Current;  // descending id whenever idle
  Entries m_Pending;
  int m_Busy = 0;
};
