// Feeds arbitrary bytes to the text reader as a whole file: raw lines, fields of
// several counts, rewinding, and the settings map built on it. Log lines are
// silenced. Properties: reading is deterministic (a rewind reads the same
// fields again), no line holds a line feed outside a two-byte character, and
// the settings map answers each key (without a NUL) with its first entry.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/app_environment.h"
#include "foundation/text_reader.h"
#include "platform/win32/debug_output.h"

namespace {

const uint8_t* g_data = nullptr;
size_t g_size = 0;

// Serves the fuzz input under every path.
class InputFile : public ITextReaderFile {
 public:
  uint32_t GetSize() override { return static_cast<uint32_t>(g_size); }
  uint32_t Read(void* buffer, uint32_t size, uint32_t count) override {
    const size_t n = std::min<size_t>(g_size, static_cast<size_t>(size) * count);
    if (n) std::memcpy(buffer, g_data, n);
    return size ? static_cast<uint32_t>(n / size) : 0;
  }
};

bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// A line feed that is not the second byte of a pair.
bool HasLooseLineFeed(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (IsLead(static_cast<unsigned char>(s[i]))) {
      ++i;
    } else if (s[i] == '\n') {
      return true;
    }
  }
  return false;
}

std::vector<std::string> ReadAllFields(CTextReader& reader, int count) {
  std::vector<std::string> all;
  std::vector<std::string> fields(static_cast<size_t>(count));
  while (reader.ReadFields(count, fields.data())) {
    for (const std::string& f : fields) {
      if (HasLooseLineFeed(f)) __builtin_trap();
      all.push_back(f);
    }
  }
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  win32::SetDebugOutputSink([](const char*) {});
  SetTextReaderFileOpener([](const std::string&) -> std::unique_ptr<ITextReaderFile> {
    return std::make_unique<InputFile>();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  g_data = data;
  g_size = size;
  CTextReader reader;
  if (!reader.Load("any.txt")) __builtin_trap();  // the whole input is always there
  std::string line;
  size_t lineBytes = 0;
  while (reader.ReadLine(line)) {
    if (HasLooseLineFeed(line)) __builtin_trap();
    lineBytes += line.size();
  }
  if (lineBytes > size + 1) __builtin_trap();
  for (int count : {1, 2, 4, 15}) {
    reader.SetSpaceSeparator(count % 2 == 0);
    if (!reader.SeekLine(0)) __builtin_trap();
    const std::vector<std::string> first = ReadAllFields(reader, count);
    const int lines = reader.GetLineCount();
    reader.SeekLine(0);
    if (ReadAllFields(reader, count) != first || reader.GetLineCount() != lines) __builtin_trap();
    if (reader.SeekLine(lines + 1)) __builtin_trap();  // only that many lines are there
  }
  CSettingMap settings("cfg\\init.ini");
  for (const auto& [key, value] : settings.Entries()) {
    if (key.find('\0') != std::string::npos) continue;  // keys are asked for as C strings
    const std::string answer = settings.GetString(key.c_str());
    bool firstFound = false;
    for (const auto& [k, v] : settings.Entries()) {
      if (k == key) {
        if (answer != v) __builtin_trap();
        firstFound = true;
        break;
      }
    }
    if (!firstFound) __builtin_trap();
    settings.GetInt(key.c_str());
    settings.GetFloat(key.c_str());
  }
  return 0;
}
