// Feeds arbitrary bytes to the archive reader as a whole archive file: header,
// index walk, single-file entry and the blob of any entry found.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files/pack_format.h"
#include "files/packed_buffer.h"
#include "platform/win32/debug_output.h"

namespace {

void TryBlob(const uint8_t* data, size_t size, const PackEntryLocation& location) {
  if (static_cast<uint64_t>(location.offset) + location.size > size) __builtin_trap();
  std::vector<uint8_t> blob(data + location.offset, data + location.offset + location.size);
  CPackedBuffer b;
  b.SetPacked(blob.data(), static_cast<uint32_t>(blob.size()));
  if (b.Unpack() && b.GetUnpackedSize() != 0 && b.GetData() == nullptr) __builtin_trap();
}

}  // namespace

// Damaged input is logged line by line; the run keeps its output to itself.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  win32::SetDebugOutputSink([](const char*) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  PackHeader header;
  if (!ParsePackHeader(data, static_cast<uint32_t>(size), header)) return 0;
  if (!CheckPackHeader(header, size, "fuzz")) return 0;
  const uint8_t* body = data + kPackHeaderSize;
  const uint32_t left = static_cast<uint32_t>(size - kPackHeaderSize);
  PackEntryLocation location;
  if (header.kind == kPackKindDirectory) {
    for (const char* wanted : {"a", "bg\\x.bmp", "scr\\a.txt"}) {
      const std::string w = wanted;
      std::string slash = w;
      for (char& c : slash) c = c == '\\' ? '/' : c;
      if (FindPackIndexEntry(body, header.length, size, w, slash, location, "fuzz") == kPackEntryFound) {
        TryBlob(data, size, location);
      }
    }
  } else {
    std::string name;
    if (ParseSingleEntry(body, left, header.length, size, name, location, "fuzz")) TryBlob(data, size, location);
  }
  return 0;
}
