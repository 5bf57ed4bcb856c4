#include "adv/script_format.h"

#include <cstring>

#include "foundation/logger.h"

namespace {

// A cursor over the file's bytes that never reads past the end.
class ScriptBytes {
 public:
  ScriptBytes(const uint8_t* data, size_t size) : m_Data(data), m_Left(size) {}

  size_t Left() const { return m_Left; }

  bool U32(uint32_t& v) {
    if (m_Left < 4) return false;
    v = static_cast<uint32_t>(m_Data[0]) | static_cast<uint32_t>(m_Data[1]) << 8 |
        static_cast<uint32_t>(m_Data[2]) << 16 | static_cast<uint32_t>(m_Data[3]) << 24;
    Skip(4);
    return true;
  }
  bool I32(int32_t& v) {
    uint32_t u;
    if (!U32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
  }
  // The length is read first; Str then fails with m_BadLength set when it
  // exceeds the bytes left.
  bool Str(std::string& s) {
    uint32_t n;
    if (!U32(n)) return false;
    if (n > m_Left) {
      m_BadLength = n;
      return false;
    }
    if (n > 0) {
      // The last byte is the terminator whatever it holds.
      const char* text = reinterpret_cast<const char*>(m_Data);
      s.assign(text, strnlen(text, n - 1));
    } else {
      s.clear();
    }
    Skip(n);
    return true;
  }
  void Skip(size_t n) {
    m_Data += n;
    m_Left -= n;
  }

  uint32_t m_BadLength = 0;

 private:
  const uint8_t* m_Data;
  size_t m_Left;
};

bool ReadRecord(ScriptBytes& in, CScriptCommand& r) {
  if (!in.U32(r.id) || !in.I32(r.reserved1) || !in.I32(r.reserved2) || !in.I32(r.type)) return false;
  for (int32_t& a : r.args) {
    if (!in.I32(a)) return false;
  }
  if (!in.U32(r.next)) return false;
  for (uint32_t& b : r.branch) {
    if (!in.U32(b)) return false;
  }
  if (!in.Str(r.reservedText)) return false;
  // Read into one string and stored only when not empty.
  std::string s;
  for (int i = 0; i < r.sargs.size(); ++i) {
    if (!in.Str(s)) return false;
    if (!s.empty()) r.sargs[i] = s;
  }
  return true;
}

}  // namespace

ScriptReadResult ReadScriptFile(const uint8_t* data, size_t size, const char* path,
                                std::vector<CScriptCommand>& records) {
  records.clear();
  if (path == nullptr) path = "";
  if (size < kScriptMagicSize || strncmp(reinterpret_cast<const char*>(data), kScriptMagic, kScriptMagicSize) != 0) {
    LogPrintf("CScriptCommandControl::Load() スクリプトファイルではありません。[%s]", path);
    return kScriptReadBadMagic;
  }
  ScriptBytes in(data + kScriptMagicSize, size - kScriptMagicSize);
  uint32_t count = 0;
  if (!in.U32(count)) {
    LogPrintf("CScriptCommandControl::Load() スクリプトファイルが途中で切れています。[%s][record:0]", path);
    return kScriptReadTruncated;
  }
  // Each record takes at least kScriptMinRecordSize bytes, so a larger count
  // cannot be right and would only make the list grow until the bytes run out.
  if (count > in.Left() / kScriptMinRecordSize) {
    LogPrintf("CScriptCommandControl::Load() スクリプトのレコード数が不正です。[%s][count:%u][size:%u]", path, count,
              static_cast<uint32_t>(size));
    return kScriptReadBadCount;
  }
  records.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (ReadRecord(in, records[i])) continue;
    const uint32_t badLength = in.m_BadLength;
    records.clear();
    if (badLength != 0) {
      LogPrintf("CScriptCommandControl::Load() スクリプトの文字列の長さが不正です。[%s][record:%u][length:%u]", path, i,
                badLength);
      return kScriptReadBadString;
    }
    LogPrintf("CScriptCommandControl::Load() スクリプトファイルが途中で切れています。[%s][record:%u]", path, i);
    return kScriptReadTruncated;
  }
  return kScriptReadOk;
}
