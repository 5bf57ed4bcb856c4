#include "foundation/text_reader.h"

#include <atomic>
#include <cstring>

#include "foundation/allocator.h"
#include "foundation/logger.h"
#include "foundation/path_utils.h"
#include "foundation/sjis_string.h"
#include "platform/win32/file_api.h"

namespace {

// Text files above this size are taken for a failed size query.
constexpr uint32_t kMaxTextSize = 0x7FFFFFFEu;

class DiskTextFile : public ITextReaderFile {
 public:
  explicit DiskTextFile(HANDLE h) : m_Handle(h) {}
  ~DiskTextFile() override { CloseHandle(m_Handle); }
  uint32_t GetSize() override { return GetFileSize(m_Handle, nullptr); }
  uint32_t Read(void* buffer, uint32_t size, uint32_t count) override {
    if (size == 0 || count == 0) return 0;
    uint64_t want = static_cast<uint64_t>(size) * count;
    if (want > 0xFFFFFFFFu) return 0;
    DWORD got = 0;
    if (!ReadFile(m_Handle, buffer, static_cast<DWORD>(want), &got, nullptr)) return 0;
    return got / size;
  }

 private:
  HANDLE m_Handle;
};

std::atomic<TextReaderFileOpener> g_opener{nullptr};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::unique_ptr<ITextReaderFile> OpenDiskTextFile(const std::string& path) {
  if (path.empty()) return nullptr;
  HANDLE h = CreateFileA(GetFullPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE || !h) return nullptr;
  return std::make_unique<DiskTextFile>(h);
}

void SetTextReaderFileOpener(TextReaderFileOpener opener) { g_opener = opener; }

CTextReader::~CTextReader() { Clear(); }

void CTextReader::Clear() {
  if (m_Buffer) FreeBuffer(m_Buffer);
  m_Buffer = nullptr;
  m_Cursor = 0;
  m_Size = 0;
  m_LineCount = 0;
}

bool CTextReader::Allocate(uint32_t size) {
  Clear();
  m_Buffer = static_cast<char*>(AllocBuffer(static_cast<size_t>(size) + 1));
  if (!m_Buffer) return false;
  m_Buffer[size] = '\n';  // the last line always ends with a newline
  m_Size = static_cast<int32_t>(size);
  return true;
}

bool CTextReader::Load(const std::string& path) {
  TextReaderFileOpener opener = g_opener;
  std::unique_ptr<ITextReaderFile> file = opener ? opener(path) : OpenDiskTextFile(path);
  if (!file) return false;
  uint32_t size = file->GetSize();
  // A failed size query answers 0xFFFFFFFF; it must not become a size of -1.
  if (size > kMaxTextSize) {
    LogPrintf("CTextReader::Load() GetSize()に失敗[APIReturnValue:%u] <%s>", size, path.c_str());
    Clear();
    return false;
  }
  if (!Allocate(size)) return false;
  // A short read would leave part of the buffer unread: the load fails.
  const uint32_t read = size ? file->Read(m_Buffer, 1, size) : 0;
  if (read != size) {
    LogPrintf("CTextReader::Load() Read()に失敗[size:%u][read:%u] <%s>", size, read, path.c_str());
    Clear();
    return false;
  }
  return true;
}

bool CTextReader::LoadFromMemory(const void* data, uint32_t size) {
  if (size > kMaxTextSize || (!data && size)) return false;
  if (!Allocate(size)) return false;
  if (size) std::memcpy(m_Buffer, data, size);
  return true;
}

bool CTextReader::ReadRawLine(std::string& line) {
  line.clear();
  uint32_t end = static_cast<uint32_t>(m_Size) + 1;  // one past the added newline
  if (!m_Buffer || m_Cursor >= end) return false;
  while (m_Cursor < end) {
    char c = m_Buffer[m_Cursor];
    if (IsSjisLeadByte(static_cast<unsigned char>(c))) {
      // A lead byte at the very end takes the added newline as its second byte.
      line += c;
      if (m_Cursor + 1 < end) line += m_Buffer[m_Cursor + 1];
      m_Cursor += 2;
      continue;
    }
    ++m_Cursor;
    if (c == '\n') return true;
    if (c == '\r') continue;
    line += c;
  }
  return true;
}

bool CTextReader::ReadLine(std::string& line) { return ReadRawLine(line); }

bool CTextReader::ReadFields(int count, std::string* fields) {
  for (int k = 0; k < count; ++k) fields[k].clear();
  std::string raw;
  std::string line;
  for (;;) {
    if (!ReadRawLine(raw)) return false;
    line.clear();
    bool previousBlank = false;
    for (size_t i = 0; i < raw.size(); ++i) {
      char c = raw[i];
      if (IsSjisLeadByte(static_cast<unsigned char>(c)) && i + 1 < raw.size()) {
        line += c;
        line += raw[++i];
        previousBlank = false;
        continue;
      }
      if (c == '/' && i + 1 < raw.size() && raw[i + 1] == '/') break;
      if (IsBlank(c)) {
        if (m_CollapseBlanks && previousBlank) continue;
        previousBlank = true;
      } else {
        previousBlank = false;
      }
      line += c;
    }
    if (!line.empty()) break;
  }
  size_t pos = (m_CollapseBlanks && line[0] == ' ') ? 1 : 0;
  for (int k = 0; k < count && pos < line.size(); ++k) {
    while (pos < line.size()) {
      char c = line[pos];
      if (IsSjisLeadByte(static_cast<unsigned char>(c)) && pos + 1 < line.size()) {
        fields[k] += c;
        fields[k] += line[pos + 1];
        pos += 2;
        continue;
      }
      ++pos;
      if (IsBlank(c) && m_BlankSeparator && m_CommaSeparator) break;
      if (c == ',' && m_CommaSeparator) break;
      fields[k] += c;
    }
  }
  ++m_LineCount;
  return true;
}

bool CTextReader::SeekLine(int n) {
  m_Cursor = 0;
  m_LineCount = 0;
  for (int i = 0; i < n; ++i) {
    if (!ReadFields(0, nullptr)) return false;
  }
  return true;
}
