// CImageCache: the shared entries, the loads outside the section and the
// waits of callers that want a picture being loaded.
#include "image/image_cache.h"

#include "foundation/event.h"

// One load in progress. The fields waiters and finished change only under the cache's m_Lock; the
// loader deletes the record when nobody waits, otherwise the last waiter does.
struct CImageCache::Loading {
  std::string fileName;
  bool colourKeyed;
  uint32_t colourKey;
  CManualResetEvent done;
  int waiters = 0;
  bool finished = false;
};

CImageCache::~CImageCache() { Clear(); }

// Walks the list and expects the caller to hold m_Lock, as does FindLoading.
CImageCache::Entry* CImageCache::Find(const std::string& fileName, bool colourKeyed, uint32_t colourKey) {
  for (Entry* e : m_Entries)
    if (e->fileName == fileName && e->colourKeyed == colourKeyed && e->colourKey == colourKey) return e;
  return nullptr;
}

CImageCache::Loading* CImageCache::FindLoading(const std::string& fileName, bool colourKeyed, uint32_t colourKey) {
  for (Loading* l : m_Loading)
    if (l->fileName == fileName && l->colourKeyed == colourKeyed && l->colourKey == colourKey) return l;
  return nullptr;
}

CTiledTextureImage* CImageCache::Acquire(const std::string& fileName, bool colourKeyed, uint32_t colourKey) {
  CCriticalLock lock(&m_Lock);
  for (;;) {
    if (Entry* e = Find(fileName, colourKeyed, colourKey)) {
      ++e->refCount;
      return &e->image;
    }
    Loading* pending = FindLoading(fileName, colourKeyed, colourKey);
    if (!pending) break;
    // Another thread is loading this key: wait for it outside the section,
    // then look again (a failed load leaves nothing and this call loads).
    ++pending->waiters;
    // The waiter was counted before the section is left, so the loader sees it and does not delete
    // the record during the wait.
    lock.Leave();
    pending->done.Wait(INFINITE);
    lock.Enter();
    // Looping back repeats the search, because the picture may have failed to load, or been
    // released again, before this thread got the section back.
    if (--pending->waiters == 0 && pending->finished) delete pending;
  }

  Loading* loading = new Loading;
  loading->fileName = fileName;
  loading->colourKeyed = colourKeyed;
  loading->colourKey = colourKey;
  m_Loading.push_back(loading);
  lock.Leave();
  // The entry is built outside the section and is in no list yet, so no other thread can reach it.
  Entry* entry = new Entry;
  entry->fileName = fileName;
  entry->colourKeyed = colourKeyed;
  entry->colourKey = colourKey;
  entry->image.SetColorKey(colourKey);
  const bool loaded = entry->image.LoadFromFile(fileName, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, colourKeyed);
  lock.Enter();

  // From here to the return the section stays held, so a woken waiter finds either the finished
  // entry or no trace of the load.
  m_Loading.remove(loading);
  loading->finished = true;
  loading->done.Set();
  if (loading->waiters == 0) delete loading;
  if (!loaded) {
    delete entry;
    return nullptr;
  }
  // A new entry starts with a count of 1, which is this caller's own reference.
  m_Entries.push_back(entry);
  return &entry->image;
}

void CImageCache::Release(CTextureImage* image) {
  CCriticalLock lock(&m_Lock);
  for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
    Entry* e = *it;
    if (&e->image != image) continue;
    // After two Acquires of one key the count is 2: the first Release leaves 1, the second reaches
    // 0 and destroys the entry.
    if (--e->refCount <= 0) {
      e->image.Release();
      // The erase invalidates the iterator, so the loop must be left by the return below and not
      // continued.
      m_Entries.erase(it);
      delete e;
    }
    return;
  }
}

void CImageCache::ReleaseAll() {
  CCriticalLock lock(&m_Lock);
  for (Entry* e : m_Entries) e->image.Release();
}

void CImageCache::ReloadAll() {
  CCriticalLock lock(&m_Lock);
  // Images are reloaded in place, so pointers handed out earlier stay usable. The colour key is
  // not passed, since Acquire already set it on the image.
  for (Entry* e : m_Entries) e->image.LoadFromFile(e->fileName, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, e->colourKeyed);
}

void CImageCache::Clear() {
  CCriticalLock lock(&m_Lock);
  for (Entry* e : m_Entries) {
    // Counts are ignored, so pointers still held by users dangle after this.
    e->image.Release();
    delete e;
  }
  m_Entries.clear();
}

size_t CImageCache::GetCount() {
  CCriticalLock lock(&m_Lock);
  return m_Entries.size();
}

int32_t CImageCache::GetRefCount(CTextureImage* image) {
  CCriticalLock lock(&m_Lock);
  for (Entry* e : m_Entries)
    if (&e->image == image) return e->refCount;
  return 0;
}
