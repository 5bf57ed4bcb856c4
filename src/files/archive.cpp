#include "files/archive.h"

#include <cstring>

#include "files/packed_buffer.h"

CMemoryArchive::CMemoryArchive(bool storing) : m_Storing(storing) {}

void CMemoryArchive::Clear() {
  m_Bytes.clear();
  m_Storing = true;
  m_ReadShort = false;
  m_Position = 0;
}

CArchive& CMemoryArchive::SetStoring(bool storing) {
  m_Storing = storing;
  m_ReadShort = false;
  m_Position = storing ? static_cast<uint32_t>(m_Bytes.size()) : 0;
  return *this;
}

uint32_t CMemoryArchive::GetRemaining() const {
  if (m_Storing || m_Position >= m_Bytes.size()) return 0;
  return static_cast<uint32_t>(m_Bytes.size() - m_Position);
}

CArchive& CMemoryArchive::Bytes(void* data, uint32_t count) {
  if (m_Storing) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m_Bytes.insert(m_Bytes.end(), p, p + count);
    return *this;
  }
  if (static_cast<uint64_t>(m_Bytes.size()) < static_cast<uint64_t>(m_Position) + count) {
    if (count != 0) std::memset(data, 0, count);
    m_ReadShort = true;
    return *this;
  }
  if (count != 0) std::memcpy(data, m_Bytes.data() + m_Position, count);
  m_Position += count;
  return *this;
}

CArchive& CMemoryArchive::Transfer(bool& value) {
  uint8_t b = value ? 1 : 0;
  Bytes(&b, 1);
  if (!m_Storing) value = b != 0;
  return *this;
}

CArchive& CMemoryArchive::Transfer(std::string& value) {
  if (m_Storing) {
    uint32_t length = static_cast<uint32_t>(value.size());
    Bytes(&length, 4);
    if (length != 0) Bytes(value.data(), length);
    return *this;
  }
  uint32_t length = 0;
  Bytes(&length, 4);
  // A length beyond the bytes left reads as an empty string without allocating.
  if (length > GetRemaining()) m_ReadShort = true;
  if (length == 0 || length > GetRemaining()) {
    value.clear();
    return *this;
  }
  const char* p = reinterpret_cast<const char*>(m_Bytes.data() + m_Position);
  // The text stops at the first NUL among the bytes.
  value.assign(p, strnlen(p, length));
  m_Position += length;
  return *this;
}

CArchive& CMemoryArchive::Transfer(ISerializable& object) {
  object.Serialize(*this);
  return *this;
}

CArchive& CMemoryArchive::Transfer(CArchive& nested) {
  if (m_Storing) {
    const std::vector<uint8_t>& bytes = nested.GetBuffer();
    uint32_t count = static_cast<uint32_t>(bytes.size());
    Bytes(&count, 4);
    for (uint8_t b : bytes) Bytes(&b, 1);
    return *this;
  }
  const bool mode = nested.IsStoring();
  nested.Clear();
  nested.SetStoring(mode);
  uint32_t count = 0;
  Bytes(&count, 4);
  // Never more than the bytes left: the rest would read as zeros anyway.
  if (count > GetRemaining()) {
    count = GetRemaining();
    m_ReadShort = true;
  }
  std::vector<uint8_t>& bytes = nested.GetBuffer();
  bytes.assign(count, 0);
  for (uint32_t i = 0; i < count; ++i) Bytes(&bytes[i], 1);
  nested.SetStoring(mode);
  return *this;
}

void CMemoryArchive::CopyFrom(const CArchive& other) {
  if (&other == this) return;
  Clear();
  m_Bytes = other.GetBuffer();
  SetStoring(true);
  m_Position = other.GetPosition();
}

bool CMemoryArchive::LoadFromPacked(std::vector<uint8_t>& packed) {
  const bool mode = m_Storing;
  Clear();
  if (packed.size() > 0xFFFFFFFFu) {
    SetStoring(mode);
    return false;
  }
  CPackedBuffer blob;
  blob.SetPacked(packed.data(), static_cast<uint32_t>(packed.size()));
  if (!blob.Unpack()) {
    Clear();
    SetStoring(mode);
    return false;
  }
  m_Bytes.assign(blob.GetData(), blob.GetData() + blob.GetUnpackedSize());
  SetStoring(mode);
  return true;
}

int32_t ClampListCount(int32_t count) {
  return count < 0 ? 0 : count;
}
