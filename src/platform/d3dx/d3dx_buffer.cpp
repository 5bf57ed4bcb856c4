#include "platform/d3dx/d3dx_buffer.h"

#include <atomic>
#include <cstring>
#include <vector>

namespace d3dx {
namespace {

class CBuffer final : public ID3DXBuffer {
 public:
  CBuffer(const void* data, size_t size) : m_bytes(size) {
    if (data != nullptr && size != 0) std::memcpy(m_bytes.data(), data, size);
  }
  HRESULT QueryInterface(REFIID, void** object) override {
    if (object != nullptr) *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }
  LPVOID GetBufferPointer() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
  DWORD GetBufferSize() override { return static_cast<DWORD>(m_bytes.size()); }

 private:
  ~CBuffer() = default;
  std::atomic<ULONG> m_refs{1};
  std::vector<BYTE> m_bytes;
};

}  // namespace

ID3DXBuffer* CreateBuffer(const void* data, size_t size) { return new CBuffer(data, size); }

}  // namespace d3dx
