// Feeds arbitrary text to the command-line splitter. Properties: arguments hold
// no more bytes than the line, and a line of arguments joined back with blanks
// (none of them empty, quoted or holding a blank) splits into the same list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/app_environment.h"
#include "platform/win32/debug_output.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  win32::SetDebugOutputSink([](const char*) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string line = text.substr(0, text.find('\0'));
  const std::vector<std::string> args = SplitCommandLine(line.c_str());
  size_t total = 0;
  for (const std::string& a : args) total += a.size();
  if (total > line.size()) __builtin_trap();
  // Plain words: no quote, no blank, not empty.
  std::vector<std::string> words;
  for (const std::string& a : args) {
    if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) words.push_back(a);
  }
  std::string joined;
  for (size_t i = 0; i < words.size(); ++i) joined += (i ? " " : "") + words[i];
  if (SplitCommandLine(joined.c_str()) != words) __builtin_trap();
  return 0;
}
