// One record of a compiled scenario script as the command control holds it: the
// command code, its integer and string arguments, the id of the record that
// follows it and the ids of its alternative successors. Plain data, owned by the
// command control; a fresh record has every number 0 and every string empty.
#pragma once

#include <cstdint>
#include <string>

class CScriptCommand {
 public:
  static constexpr int kArgCount = 32;
  static constexpr int kStringCount = 32;
  static constexpr int kBranchCount = 16;
  // Id 0 names no record; 1 names the start marker; fresh ids are at least 3.
  static constexpr uint32_t kNoId = 0;
  static constexpr uint32_t kStartId = 1;
  static constexpr uint32_t kFirstFreshId = 3;

  int32_t type = 0;
  int32_t args[kArgCount] = {};
  std::string sargs[kStringCount];
  uint32_t next = 0;
  uint32_t branch[kBranchCount] = {};
  int32_t reserved1 = 0;
  int32_t reserved2 = 0;
  std::string reservedText;
  uint32_t id = 0;
};
