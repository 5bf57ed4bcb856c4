// The "KIVOPACK" archive layout, read from bytes already in memory: the 14-byte
// header, the index of a directory archive ("4A") and the single entry of a
// single-file archive ("4S"). Every field is checked against the archive's size,
// so a damaged archive is refused and never read out of bounds.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

constexpr uint32_t kPackHeaderSize = 14;
constexpr char kPackMagic[8] = {'K', 'I', 'V', 'O', 'P', 'A', 'C', 'K'};

enum PackKind {
  kPackKindNone = 0,
  kPackKindDirectory = 1,  // "4A"
  kPackKindSingle = 2,     // "4S"
};

struct PackHeader {
  PackKind kind = kPackKindNone;
  // "4A": the index size; "4S": the stored name's length with its NUL.
  uint32_t length = 0;
};

struct PackEntryLocation {
  uint32_t offset = 0;
  uint32_t size = 0;
};

// Reads the header; false when the bytes are short, the magic is wrong or the kind
// is unknown.
bool ParsePackHeader(const uint8_t* bytes, uint32_t count, PackHeader& header);

// Checks a header against the archive's size: the index ("4A") or the name with
// offset and size ("4S") must lie inside the file. Logs and answers false when not.
bool CheckPackHeader(const PackHeader& header, uint64_t fileSize, const char* archivePath);

enum PackFindResult {
  kPackEntryFound = 1,
  kPackEntryMissing = -1,
  kPackIndexDamaged = -2,
};

enum PackIndexFault {
  kPackIndexWhole = 0,     // the chain ends with a name length of 0
  kPackIndexCut = 1,       // the index ends where a name length should be
  kPackIndexBadLength = 2, // a name with its offset and size runs past the index
  kPackIndexNoNul = 3,     // a name without its NUL
};

// A directory archive's index read once: the entries in file order up to the end
// of the chain or to its first fault, each with the key already removed from its
// offset and size (not yet checked against the file), and the first entry of each
// lower-cased (StringToLower) name.
struct PackIndex {
  std::vector<PackEntryLocation> entries;
  std::unordered_map<std::string, uint32_t> firstByName;
  PackIndexFault fault = kPackIndexWhole;
  uint32_t faultLength = 0;  // the name length of a kPackIndexBadLength
};

// Reads the index (the count bytes after the header). Logs nothing: the fault is
// kept, and logged by each lookup that reaches it.
void ParsePackIndex(const uint8_t* index, uint32_t count, PackIndex& parsed);

// The first entry, in file order, whose lower-cased name equals wanted or
// wantedSlash. A lookup that finds none before a fault logs the fault and answers
// kPackIndexDamaged; an entry found whose blob does not lie inside the file is
// logged and answers kPackIndexDamaged as well.
PackFindResult FindPackIndexEntry(const PackIndex& index, uint64_t fileSize, const std::string& wanted,
                                  const std::string& wantedSlash, PackEntryLocation& location,
                                  const char* archivePath);
// The same over the index bytes.
PackFindResult FindPackIndexEntry(const uint8_t* index, uint32_t count, uint64_t fileSize,
                                  const std::string& wanted, const std::string& wantedSlash,
                                  PackEntryLocation& location, const char* archivePath);

// Reads the single entry of a single-file archive (the count bytes that follow
// the header: name, stored offset, stored size). name receives the stored name up
// to its NUL.
bool ParseSingleEntry(const uint8_t* bytes, uint32_t count, uint32_t nameLength, uint64_t fileSize,
                      std::string& name, PackEntryLocation& location, const char* archivePath);
