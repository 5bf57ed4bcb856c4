// Turns a scene script file into the one byte buffer the compiler reads: comments
// are removed, each "#include" directive is replaced by the text of the named file
// (every file at most once per compilation) and any other "#" is dropped. The text
// is Shift-JIS: a lead byte and the byte after it are always copied or skipped as
// one character, so a trail byte that looks like "/" or a quote starts nothing.
//
// Rules of the walk (c is the byte at d, next the byte after it or 0 at the end):
// - a lead byte emits itself and next (a lead byte in the last position emits itself
//   alone); "//" skips up to and including the next line feed (the following line
//   joins the text before the comment); "/*" skips up to and including the first
//   "*/" whose "*" lies after the opening "/" (so "/*/" is a whole comment; an
//   unclosed one runs to the end); any other "/" is emitted.
// - "#" followed by "include" and at least one more byte is a directive: from the
//   byte after "include" everything up to the first '"' or '<' is skipped, the name
//   runs to the next '"' or '>', and scanning goes on two bytes after that closing
//   character (the byte after it is dropped). A name that is absolute (two leading
//   backslashes or a colon) is taken as it is; any other is relative to the folder
//   of the including file. A directive without a closing '"' or '>' fails.
// - Comments and "#" are recognised inside string literals too: the walk knows no
//   strings.
//
// Files are read through the file layer (loose files, then pack archives). Every
// path is made full with GetFullPath and compared byte for byte with the files met
// so far. A file that cannot be opened, a path that does not lie inside the program
// directory (after its "." and ".." are resolved) or one of MAX_PATH bytes or more
// fails the whole compilation; the last two and an unterminated directive are
// logged. Used on the window thread; one preprocessor per compilation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CScriptPreprocessor {
 public:
  // Appends the preprocessed text of the file at path and of everything it includes
  // to output (no terminating zero byte). True also when the file was already taken
  // into this compilation (then nothing is appended).
  bool Process(const std::string& path, std::vector<char>& output);

  // The full paths taken into this compilation, in the order they were met.
  const std::vector<std::string>& GetIncludedFiles() const { return m_IncludedFiles; }

 private:
  bool Walk(const std::string& fullPath, const std::vector<uint8_t>& text, std::vector<char>& output);
  // Handles the directive whose "#" is at d; resume receives where scanning goes on.
  bool Include(const std::string& fullPath, const std::vector<uint8_t>& text, size_t d, size_t& resume,
               std::vector<char>& output);

  std::vector<std::string> m_IncludedFiles;
};

// Included files must lie inside the program directory: IsInsideProgramDirectory
// (foundation/path_utils.h).
