// The compiled scenario script file ("KIVOSDK_ADVSCRIPT2"), read from bytes
// already in memory: a 19-byte magic with its NUL, a uint32 record count, then
// the records field by field (all integers 32-bit little-endian):
//   id, reserved1, reserved2, type, 32 args, next, 16 branch ids,
//   reservedText, 32 sargs
// A string is a uint32 byte count n and n bytes; the count includes a closing
// NUL, the last byte counts as NUL whatever it holds, and the text is the bytes
// before the first NUL (n = 0 is the empty string).
//
// Every count and length is checked against the bytes left: the record count
// must fit the smallest record (kScriptMinRecordSize bytes, all strings empty)
// into what follows it, a string's length must fit what is left, and a file
// that ends inside a record is refused. Each refusal writes one log line naming
// the path; bytes after the last record are ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "adv/script_command.h"

constexpr char kScriptMagic[] = "KIVOSDK_ADVSCRIPT2";
constexpr uint32_t kScriptMagicSize = 19;
// id, two reserved, type, args, next, branch ids and 33 empty strings.
constexpr uint32_t kScriptMinRecordSize =
    4 * (4 + CScriptCommand::kArgCount + 1 + CScriptCommand::kBranchCount + 1 + CScriptCommand::kStringCount);

enum ScriptReadResult {
  kScriptReadOk = 0,
  kScriptReadBadMagic,
  kScriptReadBadCount,
  kScriptReadTruncated,
  kScriptReadBadString,
};

// Reads every record in file order, ids and links exactly as stored. On any
// result but kScriptReadOk the records are left empty and the reason is logged.
ScriptReadResult ReadScriptFile(const uint8_t* data, size_t size, const char* path,
                                std::vector<CScriptCommand>& records);
