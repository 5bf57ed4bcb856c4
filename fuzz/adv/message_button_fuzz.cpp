// Feeds arbitrary text to the message window's button layout reader (served
// under the layout's path). Properties: the sections come in file order with
// "#under" buttons numbered 0..19 and "#inner" buttons 20..39, at most twenty
// of each, no number twice, and every role a known one or none.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "adv/message_button_layout.h"
#include "adv/message_window.h"
#include "support/fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceLog();
  fuzz::ServeTextInputEverywhere();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  fuzz::CurrentText() = {data, size};
  std::vector<MessageButtonSection> sections;
  if (!ReadMessageButtonLayout("cfg\\msg_button.ini", &sections)) __builtin_trap();  // the text is always there
  std::set<int32_t> seen;
  int under = 0, inner = 0;
  for (const MessageButtonSection& s : sections) {
    if (s.index < 0 || s.index >= kMessageButtonCount || !seen.insert(s.index).second) __builtin_trap();
    if (s.index < kMessageButtonsPerKind ? s.index != under++ : s.index - kMessageButtonsPerKind != inner++) {
      __builtin_trap();
    }
    if (!s.role.empty()) FindMessageButtonRole(s.role);
  }
  if (under > kMessageButtonsPerKind || inner > kMessageButtonsPerKind) __builtin_trap();
  return 0;
}
