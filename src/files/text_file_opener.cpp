#include "files/text_file_opener.h"

#include <memory>
#include <string>

#include "files/file_handle.h"
#include "foundation/text_reader.h"

namespace {

class CHandleTextFile : public ITextReaderFile {
 public:
  bool Open(const std::string& path) { return m_File.Open(path.c_str()) != 0; }
  uint32_t GetSize() override { return m_File.GetSize(); }
  uint32_t Read(void* buffer, uint32_t size, uint32_t count) override { return m_File.Read(buffer, size, count); }

 private:
  CFileHandle m_File;
};

std::unique_ptr<ITextReaderFile> OpenThroughFileHandle(const std::string& path) {
  auto file = std::make_unique<CHandleTextFile>();
  if (!file->Open(path)) return nullptr;
  return file;
}

}  // namespace

void InstallTextReaderFileOpener() {
  SetTextReaderFileOpener(&OpenThroughFileHandle);
}
