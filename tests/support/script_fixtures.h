// Compiled scenario scripts for tests, written from the text form of
// tools/advscript (docs/data-formats.md) into a game folder.
#pragma once

#include <string>

#include "advscript/script_writer.h"
#include "support/game_folder.h"

// Compiles text and writes it as a loose file of the game folder; the error
// (empty on success) says what did not compile or could not be written.
inline std::string WriteScriptFile(const GameFolder& game, const std::string& relative, const std::string& text) {
  advscript::Bytes file;
  std::string error;
  if (!advscript::CompileScript(text, file, error)) return error;
  if (!game.WriteBytes(relative, file)) return "cannot write " + relative;
  return std::string();
}
