// The file side of the memory archive: packed blobs on disk.
#include <cstring>

#include "files/archive.h"
#include "files/packed_buffer.h"
#include "files/save_file.h"

bool CMemoryArchive::SaveToFile(const std::string& path) {
  MakeParentDirectories(path);
  // Pack first: a failure leaves the previous file untouched.
  if (m_Bytes.empty() || m_Bytes.size() > 0xFFFFFFFFu) return false;
  CPackedBuffer blob;
  blob.SetPlain(m_Bytes.data(), static_cast<uint32_t>(m_Bytes.size()));
  if (!blob.Pack(9)) return false;
  return WriteDiskFileReplacing(path, blob.GetPackedData(), blob.GetPackedSize());
}

bool CMemoryArchive::LoadFromFile(const std::string& path) {
  const bool mode = m_Storing;
  Clear();
  std::vector<uint8_t> packed;
  if (!ReadDiskFile(path, packed)) return false;
  // LoadFromPacked keeps the mode it finds, the caller's.
  SetStoring(mode);
  return LoadFromPacked(packed);
}
