// The already-read record: per scenario script, the ranges of command ids the
// player has seen. Stored in "\save\read.sav" beside the system data.
#pragma once

#include <cstdint>
#include <list>
#include <string>

class CArchive;

class CReadRangeTable {
 public:
  // The id that marks a script as played to its end.
  static constexpr uint32_t kEndId = 0xFFFFFFFEu;

  struct Range {
    uint32_t first;
    uint32_t last;
  };
  struct Entry {
    std::string name;
    std::list<Range> ranges;
  };

  CReadRangeTable() = default;
  virtual ~CReadRangeTable() = default;

  bool IsRead(const std::string& scriptName, uint32_t commandId) const;
  bool IsFinished(const std::string& scriptName) const { return IsRead(scriptName, kEndId); }
  void SetRead(const std::string& scriptName, uint32_t commandId, bool on);
  void SetFinished(const std::string& scriptName, bool on) { SetRead(scriptName, kEndId, on); }
  bool Save(const std::string& path) const;
  bool Load(const std::string& path);
  void Clear() { m_Entries.clear(); }

  // The record's contents in the file's order (used by Save and Load).
  void Store(CArchive& archive) const;
  void Read(CArchive& archive);

  const std::list<Entry>& GetEntries() const { return m_Entries; }

 private:
  Entry* Find(const std::string& name);
  const Entry* Find(const std::string& name) const;

  std::list<Entry> m_Entries;
};
