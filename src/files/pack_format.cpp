#include "files/pack_format.h"

#include <cstring>

#include "files/pack_keys.h"
#include "foundation/logger.h"
#include "foundation/sjis_string.h"

namespace {

uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// The blob of an entry must lie inside the file and hold a byte.
bool CheckPackEntryRange(const PackEntryLocation& location, uint64_t fileSize, const char* archivePath) {
  if (static_cast<uint64_t>(location.offset) + location.size > fileSize || location.size == 0) {
    LogPrintf("LocatePackEntry() アーカイブのエントリが範囲外です。[%s][offset:%u][size:%u]", archivePath, location.offset,
              location.size);
    return false;
  }
  return true;
}

// Removes the key from a stored offset and size.
PackEntryLocation UnkeyPackEntry(const char* name, size_t nameLength, uint32_t storedOffset, uint32_t storedSize) {
  const uint32_t key = ComputeEntryKey(name, nameLength);
  return PackEntryLocation{storedOffset ^ key, storedSize ^ key};
}

}  // namespace

bool ParsePackHeader(const uint8_t* bytes, uint32_t count, PackHeader& header) {
  header = PackHeader{};
  if (count < kPackHeaderSize) return false;
  if (std::memcmp(bytes, kPackMagic, 8) != 0) return false;
  if (bytes[8] == '4' && bytes[9] == 'A') {
    header.kind = kPackKindDirectory;
  } else if (bytes[8] == '4' && bytes[9] == 'S') {
    header.kind = kPackKindSingle;
  } else {
    return false;
  }
  header.length = ReadU32(bytes + 10);
  return true;
}

bool CheckPackHeader(const PackHeader& header, uint64_t fileSize, const char* archivePath) {
  const uint64_t needed = kPackHeaderSize + static_cast<uint64_t>(header.length) +
                          (header.kind == kPackKindSingle ? 8 : 0);
  if (header.length == 0 || needed > fileSize) {
    LogPrintf("CheckPackHeader() アーカイブのヘッダが不正です。[%s][length:%u][file:%lu]", archivePath, header.length,
              static_cast<unsigned long>(fileSize));
    return false;
  }
  return true;
}

void ParsePackIndex(const uint8_t* index, uint32_t count, PackIndex& parsed) {
  parsed = PackIndex{};
  uint64_t pos = 0;
  while (true) {
    if (pos + 4 > count) {
      parsed.fault = kPackIndexCut;
      return;
    }
    const uint32_t length = ReadU32(index + pos);
    pos += 4;
    if (length == 0) return;
    // The name, its stored offset and size and the next length must fit the index.
    if (pos + length + 8 > count) {
      parsed.fault = kPackIndexBadLength;
      parsed.faultLength = length;
      return;
    }
    const char* name = reinterpret_cast<const char*>(index + pos);
    const size_t nameLength = strnlen(name, length);
    if (nameLength == length) {
      parsed.fault = kPackIndexNoNul;
      return;
    }
    const uint32_t storedOffset = ReadU32(index + pos + length);
    const uint32_t storedSize = ReadU32(index + pos + length + 4);
    pos += static_cast<uint64_t>(length) + 8;
    parsed.firstByName.emplace(StringToLower(std::string(name, nameLength)),
                               static_cast<uint32_t>(parsed.entries.size()));
    parsed.entries.push_back(UnkeyPackEntry(name, nameLength, storedOffset, storedSize));
  }
}

PackFindResult FindPackIndexEntry(const PackIndex& index, uint64_t fileSize, const std::string& wanted,
                                  const std::string& wantedSlash, PackEntryLocation& location,
                                  const char* archivePath) {
  uint32_t first = 0xFFFFFFFFu;
  for (const std::string* name : {&wanted, &wantedSlash}) {
    const auto it = index.firstByName.find(*name);
    if (it != index.firstByName.end() && it->second < first) first = it->second;
  }
  if (first != 0xFFFFFFFFu) {
    location = index.entries[first];
    return CheckPackEntryRange(location, fileSize, archivePath) ? kPackEntryFound : kPackIndexDamaged;
  }
  switch (index.fault) {
    case kPackIndexWhole:
      return kPackEntryMissing;
    case kPackIndexCut:
      LogPrintf("FindPackIndexEntry() アーカイブの目録が途中で切れています。[%s]", archivePath);
      break;
    case kPackIndexBadLength:
      LogPrintf("FindPackIndexEntry() アーカイブの目録が不正です。[%s][name length:%u]", archivePath, index.faultLength);
      break;
    case kPackIndexNoNul:
      LogPrintf("FindPackIndexEntry() アーカイブの目録の名前に終端がありません。[%s]", archivePath);
      break;
  }
  return kPackIndexDamaged;
}

PackFindResult FindPackIndexEntry(const uint8_t* index, uint32_t count, uint64_t fileSize,
                                  const std::string& wanted, const std::string& wantedSlash,
                                  PackEntryLocation& location, const char* archivePath) {
  PackIndex parsed;
  ParsePackIndex(index, count, parsed);
  return FindPackIndexEntry(parsed, fileSize, wanted, wantedSlash, location, archivePath);
}

bool ParseSingleEntry(const uint8_t* bytes, uint32_t count, uint32_t nameLength, uint64_t fileSize,
                      std::string& name, PackEntryLocation& location, const char* archivePath) {
  if (static_cast<uint64_t>(nameLength) + 8 > count) return false;
  const char* p = reinterpret_cast<const char*>(bytes);
  const size_t length = strnlen(p, nameLength);
  name.assign(p, length);
  const uint32_t storedOffset = ReadU32(bytes + nameLength);
  const uint32_t storedSize = ReadU32(bytes + nameLength + 4);
  location = UnkeyPackEntry(p, length, storedOffset, storedSize);
  return CheckPackEntryRange(location, fileSize, archivePath);
}
