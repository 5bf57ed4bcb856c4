// Compiles the text form of a scenario script into the compiled script file
// ("KIVOSDK_ADVSCRIPT2") that the command control loads. The text form is given
// in docs/data-formats.md: one record a line,
//     <id> <type> [next=<id>] [a<i>=<int>] [s<i>="text"] [b<i>=<id>] [r1=..] [r2=..] [rt=".."]
// lines starting with a blank continue the record above, '#' starts a comment.
// The writer takes text bytes as they are (Shift-JIS for the game); the tool
// converts its UTF-8 input first. Used by the advscript tool and by the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adv/script_command.h"

namespace advscript {

using Bytes = std::vector<uint8_t>;

// Parses the text form; false with "line N: reason" in error.
bool ParseScript(const std::string& text, std::vector<CScriptCommand>& records, std::string& error);

// The file bytes of the records in order. Every string is written with its
// closing NUL counted (count = length + 1).
Bytes WriteScript(const std::vector<CScriptCommand>& records);

// ParseScript and WriteScript in one.
bool CompileScript(const std::string& text, Bytes& file, std::string& error);

// The command code of a name of the text form ("message", "bgm_play" ...); false
// when the name is unknown. Names are the translators' class names in
// lower_snake_case without the C and the Command; a name shared by several codes
// gives the first.
bool CommandCodeOf(const std::string& name, int32_t& code);

}  // namespace advscript
