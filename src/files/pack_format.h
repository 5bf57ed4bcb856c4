// The "KIVOPACK" archive layout, read from bytes already in memory: the 14-byte
// header, the index of a directory archive ("4A") and the single entry of a
// single-file archive ("4S"). Every field is checked against the archive's size,
// so a damaged archive is refused and never read out of bounds.
#pragma once

#include <cstdint>
#include <string>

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

// Walks a directory archive's index (the count bytes after the header) for the
// first entry whose name, lower-cased (StringToLower), equals wanted or wantedSlash. On a match the
// entry key is removed from the stored offset and size, and the blob must lie
// inside the file.
PackFindResult FindPackIndexEntry(const uint8_t* index, uint32_t count, uint64_t fileSize,
                                  const std::string& wanted, const std::string& wantedSlash,
                                  PackEntryLocation& location, const char* archivePath);

// Reads the single entry of a single-file archive (the count bytes that follow
// the header: name, stored offset, stored size). name receives the stored name up
// to its NUL.
bool ParseSingleEntry(const uint8_t* bytes, uint32_t count, uint32_t nameLength, uint64_t fileSize,
                      std::string& name, PackEntryLocation& location, const char* archivePath);
