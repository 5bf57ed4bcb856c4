// For tests: a translator put into a code's slot in front of the table's own
// (null gives the slot back to the table). Not owned; the test removes it
// before it goes. Window thread only, like the table's use.
#pragma once

#include <cstdint>

class CScriptTranslator;

// False for a code outside 0..199.
bool SetTestTranslator(int32_t code, CScriptTranslator* translator);
