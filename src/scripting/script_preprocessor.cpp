/*
 * Expands a script and its includes into one buffer by recursion: Process resolves and loads a
 * file, Walk copies its bytes without comments, and Include turns a directive into another Process
 * call. All levels append to the same output, so an included file's text lands where its directive
 * stood. The list of full paths is shared by the whole recursion and decides whether a file is
 * read at all. A false from a deeper level travels straight up and leaves in output what was
 * appended before it.
 */
#include "scripting/script_preprocessor.h"

#include <cstring>

#include "files/file_handle.h"
#include "foundation/logger.h"
#include "foundation/path_utils.h"
#include "foundation/sjis_string.h"
#include "platform/win32/file_api.h"

namespace {

constexpr uint8_t kLineFeed = 0x0A;
constexpr char kDirectiveWord[] = "include";
constexpr size_t kDirectiveWordLength = sizeof kDirectiveWord - 1;
// A file that the file layer reports with this size could not be measured.
constexpr uint32_t kBadFileSize = 0xFFFFFFFFu;

bool IsLead(uint8_t b) { return IsSjisLeadByte(b); }

// Index after the line feed that ends a line comment whose text starts at k.
size_t SkipLineComment(const std::vector<uint8_t>& text, size_t k) {
  while (k < text.size()) {
    if (text[k] == kLineFeed) return k + 1;
    k += IsLead(text[k]) ? 2 : 1;
  }
  // Stepping over a two-byte character can carry k one past the end, so the size is returned
  // rather than k.
  return text.size();
}

// Index after the "*/" that closes a block comment; k is the index of its "*".
size_t SkipBlockComment(const std::vector<uint8_t>& text, size_t k) {
  while (k < text.size()) {
    const uint8_t b = text[k];
    if (IsLead(b)) {
      k += 2;
    } else if (b == '*' && k + 1 < text.size() && text[k + 1] == '/') {
      return k + 2;
    } else {
      ++k;
    }
  }
  return text.size();
}

}  // namespace


bool CScriptPreprocessor::Process(const std::string& path, std::vector<char>& output) {
  const std::string full = GetFullPath(path);
  for (const std::string& seen : m_IncludedFiles) {
    if (seen == full) return true;
  }
  // Recorded before the file is read: a file that includes itself, directly or through others,
  // then finds its own path above and adds nothing instead of recursing without end.
  m_IncludedFiles.push_back(full);
  // Longer names cannot be opened on the system the scripts are written for; the
  // limit also ends a chain of includes that names one file by ever longer paths.
  if (full.size() >= MAX_PATH) {
    LogPrintf("CScriptPreprocessor::Process() パスが長すぎます。[path:%s]", full.c_str());
    return false;
  }
  if (!IsInsideProgramDirectory(full)) {
    LogPrintf("CScriptPreprocessor::Process() プログラムのフォルダの外にあるファイルは読み込めません。[path:%s]",
              full.c_str());
    return false;
  }
  CFileHandle file;
  if (!file.Open(full.c_str())) return false;
  const uint32_t size = file.GetSize();
  if (size == kBadFileSize) return false;
  std::vector<uint8_t> text(size);
  const uint32_t read = size > 0 ? file.Read(text.data(), 1, size) : 0;
  file.Close();
  // After a short read the zero bytes left at the end of the buffer must not be walked as script
  // text.
  text.resize(read);
  return Walk(full, text, output);
}

bool CScriptPreprocessor::Walk(const std::string& fullPath, const std::vector<uint8_t>& text,
                               std::vector<char>& output) {
  const size_t size = text.size();
  size_t d = 0;
  while (d < size) {
    const uint8_t c = text[d];
    if (IsLead(c)) {
      output.push_back(char(c));
      if (d + 1 < size) output.push_back(char(text[d + 1]));
      d += 2;
      continue;
    }
    const uint8_t next = d + 1 < size ? text[d + 1] : 0;
    if (c == '/' && next == '/') {
      d = SkipLineComment(text, d + 2);
    } else if (c == '/' && next == '*') {
      d = SkipBlockComment(text, d + 1);
    } else if (c == '#') {
      // A text of exactly "#include" has size 8, and 0 + 7 + 1 < 8 fails: the "#" is dropped and
      // the word is copied as plain text.
      if (d + kDirectiveWordLength + 1 < size &&
          std::memcmp(&text[d + 1], kDirectiveWord, kDirectiveWordLength) == 0) {
        size_t resume = size;
        if (!Include(fullPath, text, d, resume, output)) return false;
        d = resume;
      } else {
        ++d;
      }
    } else {
      output.push_back(char(c));
      ++d;
    }
  }
  return true;
}

bool CScriptPreprocessor::Include(const std::string& fullPath, const std::vector<uint8_t>& text, size_t d,
                                  size_t& resume, std::vector<char>& output) {
  const size_t size = text.size();
  size_t k = d + 1 + kDirectiveWordLength;
  while (k < size && text[k] != '"' && text[k] != '<') ++k;
  std::string name;
  bool closed = false;
  if (k < size) {
    ++k;
    while (k < size) {
      const uint8_t b = text[k];
      if (b == '"' || b == '>') {
        closed = true;
        break;
      }
      if (IsLead(b)) {
        // A lead byte with nothing after it leaves the name unclosed, which fails the directive
        // below.
        if (k + 1 >= size) break;
        name += char(b);
        name += char(text[k + 1]);
        k += 2;
      } else {
        name += char(b);
        ++k;
      }
    }
  }
  if (!closed) {
    LogPrintf("CScriptPreprocessor::Process() includeのファイル名が閉じていません。[file:%s]", fullPath.c_str());
    return false;
  }
  std::string target;
  if (IsAbsolutePath(name)) {
    target = name;
  } else {
    std::string directory, fileName;
    SplitPath(fullPath, directory, fileName);
    target = CollapseBackslashes(directory + "\\" + name);
  }
  if (!Process(target, output)) return false;
  // For #include "a.nut" at d = 0 the closing quote is at k = 15, so scanning resumes at 17 and
  // the byte at 16 is dropped. The result may lie past the end of the text, which simply ends
  // Walk's loop.
  resume = k + 2;
  return true;
}
