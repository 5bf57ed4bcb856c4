// The reader of every text configuration and layout file: loads a whole file and
// hands it out line by line, raw or split into fields. Shift-JIS pairs are never
// taken for a separator, a line end or a comment sign.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// What the reader needs of an open file.
class ITextReaderFile {
 public:
  virtual ~ITextReaderFile() = default;
  // The size in bytes; 0xFFFFFFFF on failure.
  virtual uint32_t GetSize() = 0;
  // Whole elements read.
  virtual uint32_t Read(void* buffer, uint32_t size, uint32_t count) = 0;
};

// Opens a file for reading, or answers null. The default opens disk files; the
// file layer installs one that also finds files in pack archives.
typedef std::unique_ptr<ITextReaderFile> (*TextReaderFileOpener)(const std::string& path);
// Null restores the disk opener.
void SetTextReaderFileOpener(TextReaderFileOpener opener);
std::unique_ptr<ITextReaderFile> OpenDiskTextFile(const std::string& path);

class CTextReader {
 public:
  CTextReader() = default;
  virtual ~CTextReader();
  CTextReader(const CTextReader&) = delete;
  CTextReader& operator=(const CTextReader&) = delete;

  // False (the reader then holds no text) when the file cannot be opened, its size
  // cannot be read, or fewer bytes than its size could be read.
  bool Load(const std::string& path);
  bool LoadFromMemory(const void* data, uint32_t size);
  void Clear();
  // Runs of blanks collapse into one (on by default).
  void SetSpaceSeparator(bool on) { m_CollapseBlanks = on; }

  // The next non-empty logical line ("//" comments cut) split into count fields;
  // false at the end of the text. The first count strings are emptied first.
  bool ReadFields(int count, std::string* fields);
  // The next raw line (carriage returns dropped); false at the end of the text.
  bool ReadLine(std::string& line);
  // Back to the start, then n logical lines read; true when all n were there.
  bool SeekLine(int n);

  int32_t GetLineCount() const { return m_LineCount; }

 private:
  bool ReadRawLine(std::string& line);
  bool Allocate(uint32_t size);

  char* m_Buffer = nullptr;
  uint32_t m_Cursor = 0;  // index into the buffer
  int32_t m_Size = 0;
  int32_t m_LineCount = 0;
  bool m_BlankSeparator = true;
  bool m_CommaSeparator = true;
  bool m_CollapseBlanks = true;
  bool m_Reserved = false;
};
