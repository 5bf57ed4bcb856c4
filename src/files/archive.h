// The symmetric binary archive behind every saved record. A record's Serialize
// makes the same calls for saving and loading; the archive's mode decides the
// direction. Scalars are stored in memory order (little-endian) without padding;
// a string is a uint32 byte count followed by its bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/win_types.h"

class CArchive;

class ISerializable {
 public:
  virtual ~ISerializable() = default;
  virtual void Serialize(CArchive& archive) = 0;
};

class CArchive {
 public:
  virtual ~CArchive() = default;

  // Empties the bytes; storing mode; read position 0.
  virtual void Clear() = 0;
  // Replaces the bytes with the unpacked contents of a disk file.
  virtual bool LoadFromFile(const std::string& path) = 0;
  // Packs the bytes and writes them to a disk file. The previous file is replaced
  // only once the new one is completely written.
  virtual bool SaveToFile(const std::string& path) = 0;
  virtual CArchive& SetStoring(bool storing) = 0;
  virtual bool IsStoring() const = 0;
  bool IsLoading() const { return !IsStoring(); }

  // Each operation writes the value when storing and reads it back when loading.
  virtual CArchive& Transfer(std::string& value) = 0;
  virtual CArchive& Transfer(RECT& value) = 0;
  virtual CArchive& Transfer(double& value) = 0;
  virtual CArchive& Transfer(int64_t& value) = 0;
  virtual CArchive& Transfer(uint64_t& value) = 0;
  virtual CArchive& Transfer(POINT& value) = 0;
  virtual CArchive& Transfer(bool& value) = 0;
  virtual CArchive& Transfer(uint32_t& value) = 0;
  virtual CArchive& Transfer(char& value) = 0;
  virtual CArchive& Transfer(int16_t& value) = 0;
  virtual CArchive& Transfer(int32_t& value) = 0;
  virtual CArchive& Transfer(float& value) = 0;
  virtual CArchive& Transfer(uint16_t& value) = 0;
  virtual CArchive& Transfer(uint8_t& value) = 0;
  // Calls the object's own Serialize.
  virtual CArchive& Transfer(ISerializable& object) = 0;
  // Another archive's bytes: a uint32 count and the bytes.
  virtual CArchive& Transfer(CArchive& nested) = 0;
  // The primitive of every scalar: loading past the end fills zeros and leaves
  // the read position where it was.
  virtual CArchive& Bytes(void* data, uint32_t count) = 0;

  virtual void CopyFrom(const CArchive& other) = 0;
  virtual const std::vector<uint8_t>& GetBuffer() const = 0;
  virtual std::vector<uint8_t>& GetBuffer() = 0;
  virtual uint32_t GetPosition() const = 0;
  // Bytes left to read from the read position (0 when storing).
  virtual uint32_t GetRemaining() const = 0;
  // Loading: no byte is left, or a read did not fit. Counted loops of the
  // loaders stop here, whatever the count read from the file says.
  virtual bool IsAtEnd() const = 0;
};

class CMemoryArchive : public CArchive {
 public:
  explicit CMemoryArchive(bool storing);

  void Clear() override;
  bool LoadFromFile(const std::string& path) override;
  bool SaveToFile(const std::string& path) override;
  CArchive& SetStoring(bool storing) override;
  bool IsStoring() const override { return m_Storing; }

  CArchive& Transfer(std::string& value) override;
  CArchive& Transfer(RECT& value) override { return Bytes(&value, sizeof value); }
  CArchive& Transfer(double& value) override { return Bytes(&value, sizeof value); }
  CArchive& Transfer(int64_t& value) override { return Bytes(&value, sizeof value); }
  CArchive& Transfer(uint64_t& value) override { return Bytes(&value, sizeof value); }
  CArchive& Transfer(POINT& value) override { return Bytes(&value, sizeof value); }
  CArchive& Transfer(bool& value) override;
  CArchive& Transfer(uint32_t& value) override { return Bytes(&value, sizeof value); }
  CArchive& Transfer(char& value) override { return Bytes(&value, sizeof value); }
  CArchive& Transfer(int16_t& value) override { return Bytes(&value, sizeof value); }
  CArchive& Transfer(int32_t& value) override { return Bytes(&value, sizeof value); }
  CArchive& Transfer(float& value) override { return Bytes(&value, sizeof value); }
  CArchive& Transfer(uint16_t& value) override { return Bytes(&value, sizeof value); }
  CArchive& Transfer(uint8_t& value) override { return Bytes(&value, sizeof value); }
  CArchive& Transfer(ISerializable& object) override;
  CArchive& Transfer(CArchive& nested) override;
  CArchive& Bytes(void* data, uint32_t count) override;

  void CopyFrom(const CArchive& other) override;
  const std::vector<uint8_t>& GetBuffer() const override { return m_Bytes; }
  std::vector<uint8_t>& GetBuffer() override { return m_Bytes; }
  uint32_t GetPosition() const override { return m_Position; }
  uint32_t GetRemaining() const override;
  bool IsAtEnd() const override { return m_ReadShort || GetRemaining() == 0; }

  // Replaces the bytes with the unpacked contents of a packed blob held in memory
  // (the blob is unscrambled in place). The mode is kept.
  bool LoadFromPacked(std::vector<uint8_t>& packed);

 private:
  bool m_Storing;
  bool m_ReadShort = false;
  uint32_t m_Position = 0;
  std::vector<uint8_t> m_Bytes;
};

// A list count read from a file: a negative count reads as 0. Callers also stop
// their loop at IsAtEnd().
int32_t ClampListCount(int32_t count);
