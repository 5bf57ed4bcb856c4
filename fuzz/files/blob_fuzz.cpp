// Feeds arbitrary bytes to the blob unpacker.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/packed_buffer.h"
#include "platform/win32/debug_output.h"

// Damaged input is logged line by line; the run keeps its output to itself.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  win32::SetDebugOutputSink([](const char*) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  std::vector<uint8_t> blob(data, data + size);
  CPackedBuffer b;
  b.SetPacked(blob.data(), static_cast<uint32_t>(blob.size()));
  if (b.Unpack()) {
    // The unpacked size never exceeds deflate's largest expansion of the input.
    if (static_cast<uint64_t>(b.GetUnpackedSize()) > static_cast<uint64_t>(size) * CPackedBuffer::kMaxRatio) {
      __builtin_trap();
    }
    volatile uint8_t last = b.GetData()[b.GetUnpackedSize() - 1];
    (void)last;
  }
  return 0;
}
