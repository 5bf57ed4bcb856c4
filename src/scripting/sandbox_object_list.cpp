/*
 * Runs the per-frame passes over a list of entries that the objects themselves may change during a
 * pass. m_Busy counts the running passes: while it is above 0, Insert puts new entries in
 * m_Pending, RemoveEntry only marks, and Flush returns at once. When the count is back at 0, Flush
 * merges the pending entries, destroys the marked ones and sorts. Lookups search both lists and
 * skip marked entries, so an add or a removal shows in them at once, even in mid-pass.
 */
#include "scripting/sandbox_object_list.h"

#include <algorithm>

CSandboxObjectList::~CSandboxObjectList() {
  // Virtual dispatch stops at this class in a destructor, so an override of Clear in a derived
  // class does not run here.
  Clear();
}

// ---- passes ------------------------------------------------------------------------

void CSandboxObjectList::Update() {
  // Takes in entries still pending, such as those added during PauseAll, which does not flush, so
  // that this pass visits them.
  Flush();
  ++m_Busy;
  // Nothing is unlinked while busy, so indices stay valid through the pass.
  for (size_t i = 0; i < m_Current.size(); ++i) {
    Entry& e = *m_Current[i];
    // The flags are read just before each call, so an Update can still remove, stop or pause an
    // object later in the same pass.
    if (!e.removed && e.object && !e.stopped && e.pauseCount == 0) e.object->Update();
  }
  --m_Busy;
  // In a nested pass the count is still above 0 here and this does nothing; the outermost pass
  // does the work.
  Flush();
}

void CSandboxObjectList::Draw() {
  Flush();
  ++m_Busy;
  // Counts down through the descending ids: 9, 5, 2 are drawn as 2, 5, 9. An empty list fails the
  // test before the index is used.
  for (size_t i = m_Current.size(); i-- > 0;) {
    Entry& e = *m_Current[i];
    if (!e.removed && e.object && !e.hidden && e.pauseCount == 0) e.object->Draw();
  }
  --m_Busy;
  Flush();
}

void CSandboxObjectList::DrawDefault() {
  Flush();
  ++m_Busy;
  for (size_t i = m_Current.size(); i-- > 0;) {
    Entry& e = *m_Current[i];
    // The stopped flag is not tested, so a stopped object is still drawn, while a paused one is
    // not.
    if (!e.removed && e.object && !e.hidden && e.pauseCount == 0) e.object->DrawDefault();
  }
  --m_Busy;
  Flush();
}

template <class F>
void CSandboxObjectList::ForEachLive(F f) {
  ++m_Busy;
  for (size_t i = 0; i < m_Current.size(); ++i)
    if (!m_Current[i]->removed && m_Current[i]->object) f(*m_Current[i]);
  // Entries added by the pass itself are not visited.
  const size_t pending = m_Pending.size();
  // An add by f may reallocate m_Pending, but the entries are held by pointer, so the one f works
  // on stays in place.
  for (size_t i = 0; i < pending; ++i)
    if (!m_Pending[i]->removed && m_Pending[i]->object) f(*m_Pending[i]);
  --m_Busy;
}

void CSandboxObjectList::Restore() {
  ForEachLive([](Entry& e) { e.object->Restore(); });
  Flush();
}

bool CSandboxObjectList::PauseAll() {
  ForEachLive([](Entry& e) {
    // An object already paused by id goes from 1 to 2 without a second Pause call; ResumeAll takes
    // it back to 1 and it stays paused.
    if (++e.pauseCount == 1) e.object->Pause();
  });
  return true;
}

bool CSandboxObjectList::ResumeAll() {
  ForEachLive([](Entry& e) {
    // An object added after PauseAll has count 0 and is skipped, so the count does not go
    // negative.
    if (e.pauseCount > 0 && --e.pauseCount == 0) e.object->Resume();
  });
  return true;
}

bool CSandboxObjectList::SetStopUpdateAll(bool flag) {
  // Reaches only the entries listed now; an object added later starts with the flag false.
  ForEachLive([flag](Entry& e) { e.stopped = flag; });
  return true;
}

bool CSandboxObjectList::SetHideAll(bool flag) {
  ForEachLive([flag](Entry& e) { e.hidden = flag; });
  return true;
}

// ---- adding and removing -----------------------------------------------------------

void CSandboxObjectList::Clear() {
  Flush();
  if (m_Busy != 0) {
    // The outer pass is still indexing m_Current, so nothing may be unlinked; the flush that ends
    // it destroys the marked entries.
    ++m_Busy;
    for (size_t i = 0; i < m_Current.size(); ++i) {
      Entry& e = *m_Current[i];
      if (!e.removed && e.object) e.object->End();
      e.removed = true;
    }
    --m_Busy;
    return;
  }
  m_Busy = 1;
  // An End that adds or removes sees the list busy: its adds wait in pending,
  // its removals only mark.
  for (size_t i = 0; i < m_Current.size(); ++i) {
    Entry& e = *m_Current[i];
    // End runs before the mark, so an object can still find itself by id in its own End, unlike in
    // RemoveEntry.
    if (!e.removed && e.object) e.object->End();
    e.removed = true;
    Destroy(e);
  }
  m_Current.clear();
  m_Busy = 0;
}

bool CSandboxObjectList::AddCreated(int argument, int id, ISceneFactory* factory) {
  if (factory == nullptr || Exists(id)) return false;
  CStageObject* object = factory->Create(argument);
  if (object == nullptr) return false;
  auto entry = std::make_unique<Entry>();
  entry->object = object;
  entry->factory = factory;
  entry->id = id;
  entry->owned = true;
  // Listed before Start, so that Start can already look the object up.
  Insert(std::move(entry));
  object->Start();
  return true;
}

bool CSandboxObjectList::Add(CStageObject* object, int id, bool owned) {
  // On false the object is left untouched even when owned is true; it stays with the caller.
  if (object == nullptr || Exists(id)) return false;
  auto entry = std::make_unique<Entry>();
  entry->object = object;
  entry->id = id;
  entry->owned = owned;
  Insert(std::move(entry));
  object->Start();
  return true;
}

void CSandboxObjectList::Insert(std::unique_ptr<Entry> entry) {
  if (m_Busy != 0) {
    m_Pending.push_back(std::move(entry));
  } else {
    m_Current.push_back(std::move(entry));
    Sort();
  }
}

void CSandboxObjectList::RemoveObject(CStageObject* object) {
  // When idle, this moves pending entries into m_Current, the only list RemoveEntry searches when
  // it unlinks.
  Flush();
  if (Entry* e = FindObject(object)) RemoveEntry(e);
}

void CSandboxObjectList::Remove(int id) {
  Flush();
  if (Entry* e = Find(id)) RemoveEntry(e);
}

void CSandboxObjectList::RemoveEntry(Entry* entry) {
  if (m_Busy != 0) {
    // Marked before End, so a second Remove from within End finds nothing and End does not run
    // twice.
    entry->removed = true;
    if (entry->object) entry->object->End();
    return;
  }
  // Marked first: an End that looks the list up no longer finds the entry.
  entry->removed = true;
  if (entry->object) entry->object->End();
  // The End may have changed the list; the entry is found again by address.
  auto it = std::find_if(m_Current.begin(), m_Current.end(), [entry](const auto& p) { return p.get() == entry; });
  // A flush started from End has already destroyed the entry; the pointer was only compared, not
  // followed.
  if (it == m_Current.end()) return;
  std::unique_ptr<Entry> gone = std::move(*it);
  m_Current.erase(it);
  Destroy(*gone);
}

void CSandboxObjectList::Destroy(Entry& entry) {
  if (!entry.owned || entry.object == nullptr) return;
  CStageObject* object = entry.object;
  entry.object = nullptr;
  if (entry.factory)
    entry.factory->Destroy(object);
  else
    delete object;
}

void CSandboxObjectList::Flush() {
  if (m_Busy != 0) return;
  // Keeps the list busy while objects die, so what a destructor adds waits in m_Pending for the
  // next flush.
  m_Busy = 1;
  for (auto& e : m_Pending) m_Current.push_back(std::move(e));
  m_Pending.clear();
  // Destroyed objects may call back: the removed entries are taken out first.
  Entries gone;
  Entries kept;
  for (auto& e : m_Current) (e->removed ? gone : kept).push_back(std::move(e));
  m_Current = std::move(kept);
  for (auto& e : gone) Destroy(*e);
  m_Busy = 0;
  Sort();
}

void CSandboxObjectList::Sort() {
  std::stable_sort(m_Current.begin(), m_Current.end(), [](const auto& a, const auto& b) { return a->id > b->id; });
}

// ---- lookups -----------------------------------------------------------------------

CSandboxObjectList::Entry* CSandboxObjectList::Find(int id) {
  // Pending entries count as live, so an id is taken as soon as it is added.
  for (Entries* list : {&m_Current, &m_Pending})
    for (auto& e : *list)
      if (!e->removed && e->id == id) return e.get();
  return nullptr;
}

CSandboxObjectList::Entry* CSandboxObjectList::FindObject(CStageObject* object) {
  if (object == nullptr) return nullptr;
  for (Entries* list : {&m_Current, &m_Pending})
    for (auto& e : *list)
      if (!e->removed && e->object == object) return e.get();
  return nullptr;
}

bool CSandboxObjectList::ExistsObject(CStageObject* object) { return FindObject(object) != nullptr; }
bool CSandboxObjectList::Exists(int id) { return Find(id) != nullptr; }

CStageObject* CSandboxObjectList::GetObject(int id) {
  Entry* e = Find(id);
  return e ? e->object : nullptr;
}

bool CSandboxObjectList::ChangeIdOfObject(CStageObject* object, int newId) {
  Entry* e = FindObject(object);
  return e && ChangeId(e->id, newId);
}

bool CSandboxObjectList::ChangeId(int id, int newId) {
  // Also refuses newId equal to id, since the entry itself holds it.
  if (Exists(newId)) return false;
  Entry* e = Find(id);
  if (e == nullptr) return false;
  e->id = newId;
  // During a pass the old order stays, so no entry is skipped or visited twice; the closing flush
  // sorts.
  if (m_Busy == 0) Sort();
  return true;
}

int CSandboxObjectList::GetId(CStageObject* object) {
  Entry* e = FindObject(object);
  // 0 may also be a real id; ExistsObject tells the two apart.
  return e ? e->id : 0;
}

bool CSandboxObjectList::PauseObject(CStageObject* object) {
  Entry* e = FindObject(object);
  return e && Pause(e->id);
}

bool CSandboxObjectList::Pause(int id) {
  Entry* e = Find(id);
  if (e == nullptr || e->object == nullptr) return false;
  // The count goes up before the call, so IsPaused is already true inside the object's Pause.
  if (e->pauseCount++ == 0) e->object->Pause();
  return true;
}

bool CSandboxObjectList::ResumeObject(CStageObject* object) {
  Entry* e = FindObject(object);
  return e && Resume(e->id);
}

bool CSandboxObjectList::Resume(int id) {
  Entry* e = Find(id);
  if (e == nullptr || e->object == nullptr || e->pauseCount <= 0) return false;
  if (--e->pauseCount == 0) e->object->Resume();
  return true;
}

bool CSandboxObjectList::IsPausedObject(CStageObject* object) {
  Entry* e = FindObject(object);
  return e && e->pauseCount != 0;
}

bool CSandboxObjectList::IsPaused(int id) {
  Entry* e = Find(id);
  return e && e->pauseCount != 0;
}

bool CSandboxObjectList::SetStopUpdateObject(CStageObject* object, bool flag) {
  Entry* e = FindObject(object);
  return e && SetStopUpdate(e->id, flag);
}

bool CSandboxObjectList::SetStopUpdate(int id, bool flag) {
  Entry* e = Find(id);
  if (e == nullptr) return false;
  e->stopped = flag;
  return true;
}

bool CSandboxObjectList::SetHideObject(CStageObject* object, bool flag) {
  Entry* e = FindObject(object);
  return e && SetHide(e->id, flag);
}

bool CSandboxObjectList::SetHide(int id, bool flag) {
  Entry* e = Find(id);
  if (e == nullptr) return false;
  e->hidden = flag;
  return true;
}

bool CSandboxObjectList::IsStopUpdateObject(CStageObject* object) {
  Entry* e = FindObject(object);
  return e && e->stopped;
}

bool CSandboxObjectList::IsStopUpdate(int id) {
  Entry* e = Find(id);
  return e && e->stopped;
}

bool CSandboxObjectList::IsHideObject(CStageObject* object) {
  Entry* e = FindObject(object);
  return e && e->hidden;
}

bool CSandboxObjectList::IsHide(int id) {
  Entry* e = Find(id);
  return e && e->hidden;
}

// Marked entries do not count, so the list can be empty while it still holds some until the flush.
bool CSandboxObjectList::IsEmpty() { return GetCount() == 0; }

int CSandboxObjectList::GetCount() {
  int n = 0;
  for (Entries* list : {&m_Current, &m_Pending})
    for (auto& e : *list) n += !e->removed;
  return n;
}

int CSandboxObjectList::GetIdAt(int index) {
  if (index < 0) return kNoId;
  // Marked entries do not use up the index: with 9, 5 (marked), 2 and pending 7, index 1 gives 2,
  // index 2 gives 7 and index 3 kNoId.
  for (Entries* list : {&m_Current, &m_Pending})
    for (auto& e : *list)
      if (!e->removed && index-- == 0) return e->id;
  return kNoId;
}

bool CSandboxObjectList::DisownObject(CStageObject* object) {
  Entry* e = FindObject(object);
  return e && Disown(e->id);
}

bool CSandboxObjectList::Disown(int id) {
  Entry* e = Find(id);
  if (e == nullptr) return false;
  // The object stays listed and still gets its calls, End included, but Destroy now passes it
  // over, so freeing it falls to the caller.
  e->owned = false;
  return true;
}

bool CSandboxObjectList::IsOwnedObject(CStageObject* object) {
  Entry* e = FindObject(object);
  return e && e->owned;
}

bool CSandboxObjectList::IsOwned(int id) {
  Entry* e = Find(id);
  return e && e->owned;
}
