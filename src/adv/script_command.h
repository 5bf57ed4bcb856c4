// One record of a compiled scenario script as the command control holds it: the
// command code, its integer and string arguments, the id of the record that
// follows it and the ids of its alternative successors. Plain data, owned by the
// command control; a fresh record has every number 0 and every string empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The 32 string arguments of a record. Most are empty, so only those up to the
// last one written are stored: reading any other gives the empty string, and
// writing one (through the non-const operator[]) stores it and those before
// it. A reference from the non-const operator[] is good until the next call
// of it with a higher index.
class CScriptStrings {
 public:
  static constexpr int kCount = 32;
  const std::string& operator[](int i) const {
    static const std::string kEmpty;
    return i < int(m_Strings.size()) ? m_Strings[size_t(i)] : kEmpty;
  }
  std::string& operator[](int i) {
    if (i >= int(m_Strings.size())) m_Strings.resize(size_t(i) + 1);
    return m_Strings[size_t(i)];
  }
  int size() const { return kCount; }

 private:
  std::vector<std::string> m_Strings;
};

class CScriptCommand {
 public:
  static constexpr int kArgCount = 32;
  static constexpr int kStringCount = CScriptStrings::kCount;
  static constexpr int kBranchCount = 16;
  // Id 0 names no record; 1 names the start marker; fresh ids are at least 3.
  static constexpr uint32_t kNoId = 0;
  static constexpr uint32_t kStartId = 1;
  static constexpr uint32_t kFirstFreshId = 3;

  int32_t type = 0;
  int32_t args[kArgCount] = {};
  CScriptStrings sargs;
  uint32_t next = 0;
  uint32_t branch[kBranchCount] = {};
  int32_t reserved1 = 0;
  int32_t reserved2 = 0;
  std::string reservedText;
  uint32_t id = 0;
};
