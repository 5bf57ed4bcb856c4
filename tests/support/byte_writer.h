// Builds expected byte layouts field by field (little-endian, no padding), for
// golden-byte tests and hand-made fixtures.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class ByteWriter {
 public:
  ByteWriter& U8(uint8_t v) {
    m_Bytes.push_back(v);
    return *this;
  }
  ByteWriter& Bool(bool v) { return U8(v ? 1 : 0); }
  ByteWriter& U16(uint16_t v) { return Raw(&v, 2); }
  ByteWriter& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) m_Bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  ByteWriter& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  ByteWriter& F32(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return U32(u);
  }
  ByteWriter& F64(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) m_Bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
    return *this;
  }
  ByteWriter& Pair(int32_t a, int32_t b) { return I32(a).I32(b); }
  // A saved string: uint32 byte count and the bytes, no terminator.
  ByteWriter& Str(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    return Raw(s.data(), s.size());
  }
  ByteWriter& Raw(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    m_Bytes.insert(m_Bytes.end(), b, b + n);
    return *this;
  }
  ByteWriter& Zeros(size_t n) {
    m_Bytes.insert(m_Bytes.end(), n, 0);
    return *this;
  }
  const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
  size_t Size() const { return m_Bytes.size(); }

 private:
  std::vector<uint8_t> m_Bytes;
};
