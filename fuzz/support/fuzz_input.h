// Helpers shared by the fuzz targets: the log silenced, the input served as a
// file on disk (in a private temporary folder made the current one) or as
// every text file the text reader opens. Header only; one input at a time.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/text_reader.h"
#include "platform/win32/debug_output.h"

namespace fuzz {

// Damaged input is logged line by line; the run keeps its output to itself.
inline void SilenceLog() { win32::SetDebugOutputSink([](const char*) {}); }

// A fresh temporary folder, made the current one (loose game files are
// looked up from there) and removed when the run ends normally (a crash
// leaves it). Traps when it cannot be made.
inline std::string EnterTempFolder(const char* name) {
  static std::string folder;
  folder = std::string("/tmp/") + name + "-XXXXXX";
  if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) __builtin_trap();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
  return folder;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) __builtin_trap();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// The bytes every text file opened through the text reader holds.
struct TextInput {
  const uint8_t* data = nullptr;
  size_t size = 0;
};
inline TextInput& CurrentText() {
  static TextInput input;
  return input;
}

class TextInputFile : public ITextReaderFile {
 public:
  uint32_t GetSize() override { return static_cast<uint32_t>(CurrentText().size); }
  uint32_t Read(void* buffer, uint32_t size, uint32_t count) override {
    const TextInput& in = CurrentText();
    const size_t n = std::min<size_t>(in.size, static_cast<size_t>(size) * count);
    if (n) std::memcpy(buffer, in.data, n);
    return size ? static_cast<uint32_t>(n / size) : 0;
  }
};

// From now on every path the text reader opens holds CurrentText().
inline void ServeTextInputEverywhere() {
  SetTextReaderFileOpener([](const std::string&) -> std::unique_ptr<ITextReaderFile> {
    return std::make_unique<TextInputFile>();
  });
}

}  // namespace fuzz
