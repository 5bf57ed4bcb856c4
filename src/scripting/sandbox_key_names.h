// The key names scene scripts read input by: the Windows virtual-key names
// (166 rows, "VK_LBUTTON" ... "VK_OEM_CLEAR") and the five game keys, which
// name actions of the game's action map. Lookups compare byte for byte,
// length and case included; the first equal row wins.
#pragma once

#include <string>

struct SandboxKeyName {
  int code;  // virtual-key code, or action of the game-key table
  const char* name;
};

const int kVirtualKeyNameCount = 166;
const int kGameKeyNameCount = 5;

const SandboxKeyName* GetVirtualKeyNames();
const SandboxKeyName* GetGameKeyNames();

// The code of the name, or 0 (a key that is never down) when no row has it.
int FindVirtualKey(const std::string& name);
// The action of the name, or 0 ("GK_OK") when no row has it.
int FindGameKey(const std::string& name);
