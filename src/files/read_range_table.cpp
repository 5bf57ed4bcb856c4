#include "files/read_range_table.h"

#include "files/archive.h"

const CReadRangeTable::Entry* CReadRangeTable::Find(const std::string& name) const {
  for (const Entry& e : m_Entries) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

CReadRangeTable::Entry* CReadRangeTable::Find(const std::string& name) {
  for (Entry& e : m_Entries) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

bool CReadRangeTable::IsRead(const std::string& scriptName, uint32_t commandId) const {
  const Entry* e = Find(scriptName);
  if (e == nullptr) return false;
  for (const Range& r : e->ranges) {
    if (r.first <= commandId && commandId <= r.last) return true;
  }
  return false;
}

void CReadRangeTable::SetRead(const std::string& scriptName, uint32_t id, bool on) {
  Entry* e = Find(scriptName);
  if (e == nullptr) {
    if (!on) return;
    m_Entries.push_back(Entry{scriptName, {}});
    e = &m_Entries.back();
  }
  std::list<Range>& ranges = e->ranges;
  if (on) {
    for (auto it = ranges.begin(); it != ranges.end(); ++it) {
      Range& r = *it;
      if (r.first <= id && id <= r.last) return;
      if (id != 0xFFFFFFFFu && r.first == id + 1) {
        // Extended downwards: join a range that ends just below.
        r.first = id;
        for (auto g = ranges.begin(); g != ranges.end(); ++g) {
          if (g == it) continue;
          if (g->last == id || (id != 0 && g->last + 1 == id)) {
            g->last = r.last;
            ranges.erase(it);
            return;
          }
        }
        return;
      }
      if (r.last != 0xFFFFFFFFu && r.last + 1 == id) {
        // Extended upwards: join a range that starts just above.
        r.last = id;
        for (auto g = ranges.begin(); g != ranges.end(); ++g) {
          if (g == it) continue;
          if (g->first == id || (id != 0xFFFFFFFFu && g->first == id + 1)) {
            g->first = r.first;
            ranges.erase(it);
            return;
          }
        }
        return;
      }
    }
    ranges.push_back(Range{id, id});
    return;
  }
  for (auto it = ranges.begin(); it != ranges.end(); ++it) {
    Range& r = *it;
    if (!(r.first <= id && id <= r.last)) continue;
    if (r.first == id && r.last == id) {
      ranges.erase(it);
    } else if (id == r.first) {
      r.first = id + 1;
    } else if (id == r.last) {
      r.last = id - 1;
    } else {
      ranges.push_back(Range{id + 1, r.last});
      r.last = id - 1;
    }
    return;
  }
}

void CReadRangeTable::Store(CArchive& archive) const {
  uint32_t count = static_cast<uint32_t>(m_Entries.size());
  archive.Transfer(count);
  for (const Entry& e : m_Entries) {
    std::string name = e.name;
    archive.Transfer(name);
    uint32_t n = static_cast<uint32_t>(e.ranges.size());
    archive.Transfer(n);
    for (const Range& r : e.ranges) {
      uint32_t first = r.first;
      uint32_t last = r.last;
      archive.Transfer(first).Transfer(last);
    }
  }
}

void CReadRangeTable::Read(CArchive& archive) {
  Clear();
  uint32_t count = 0;
  archive.Transfer(count);
  // Counts come from the file: every loop stops once the data is used up.
  for (uint32_t i = 0; i < count && !archive.IsAtEnd(); ++i) {
    Entry e;
    archive.Transfer(e.name);
    uint32_t n = 0;
    archive.Transfer(n);
    for (uint32_t k = 0; k < n && !archive.IsAtEnd(); ++k) {
      Range r{0, 0};
      archive.Transfer(r.first).Transfer(r.last);
      e.ranges.push_back(r);
    }
    m_Entries.push_back(std::move(e));
  }
}

bool CReadRangeTable::Save(const std::string& path) const {
  CMemoryArchive archive(true);
  Store(archive);
  return archive.SaveToFile(path);
}

bool CReadRangeTable::Load(const std::string& path) {
  Clear();
  CMemoryArchive archive(false);
  if (!archive.LoadFromFile(path)) return false;
  Read(archive);
  return true;
}
