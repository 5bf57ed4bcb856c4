// advscript: compiles the text form of a scenario script (UTF-8) into the
// compiled script file the game loads (Shift-JIS text).
//   advscript <script.txt> <compiled file>
#include <cstdio>
#include <string>

#include "advscript/script_writer.h"
#include "pack/pack_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: advscript <script.txt> <compiled file>\n");
    return 2;
  }
  pack::Bytes source;
  if (!pack::ReadFile(argv[1], source)) {
    std::fprintf(stderr, "advscript: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string text;
  if (!pack::Utf8ToSjis(std::string(source.begin(), source.end()), text)) {
    std::fprintf(stderr, "advscript: %s is not UTF-8 text that Shift-JIS can hold\n", argv[1]);
    return 1;
  }
  advscript::Bytes file;
  std::string error;
  if (!advscript::CompileScript(text, file, error)) {
    std::fprintf(stderr, "advscript: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!pack::WriteFile(argv[2], file)) {
    std::fprintf(stderr, "advscript: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
