// The owning lists of a script sandbox's objects, one per family, in
// insertion order. A release only marks entries: lookups no longer find them
// and the objects live on until the next Flush, which deletes them in list
// order. The destructor deletes every entry, removed or not. Window thread
// only.
#pragma once

#include <memory>
#include <vector>

// What the sandbox does with every family's map alike.
class CSandboxHandleMapBase {
 public:
  virtual ~CSandboxHandleMapBase() = default;
  // Marks every entry with the key removed.
  virtual void Release(int key) = 0;
  // Marks every entry removed.
  virtual void ReleaseAll() = 0;
  // Deletes the removed entries with their objects, in list order.
  virtual void Flush() = 0;
};

template <class T>
class CSandboxHandleMap : public CSandboxHandleMapBase {
 public:
  struct Entry {
    int key;
    std::unique_ptr<T> object;
    bool removed;
  };

  // The object of the first live entry with the key, else null.
  T* Find(int key) const {
    for (const auto& e : m_Entries)
      if (!e->removed && e->key == key) return e->object.get();
    return nullptr;
  }
  // Every entry with the same key is marked removed, then the new one appended.
  T* Add(int key, std::unique_ptr<T> object) {
    Release(key);
    T* added = object.get();
    m_Entries.push_back(std::make_unique<Entry>(Entry{key, std::move(object), false}));
    return added;
  }
  void Release(int key) override {
    for (auto& e : m_Entries)
      if (e->key == key) e->removed = true;
  }
  void ReleaseAll() override {
    for (auto& e : m_Entries) e->removed = true;
  }
  void Flush() override {
    // Taken out of the list before they die, so a destructor sees the map whole.
    std::vector<std::unique_ptr<Entry>> gone, kept;
    for (auto& e : m_Entries) (e->removed ? gone : kept).push_back(std::move(e));
    m_Entries = std::move(kept);
    gone.clear();
  }
  // Every entry in list order, removed ones included.
  template <class F>
  void ForEach(F f) {
    for (auto& e : m_Entries) f(*e);
  }
  size_t GetEntryCount() const { return m_Entries.size(); }

 private:
  std::vector<std::unique_ptr<Entry>> m_Entries;
};
