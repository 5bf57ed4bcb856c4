#include "files/packed_buffer.h"

#include <libdeflate.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "files/pack_keys.h"
#include "foundation/logger.h"

namespace {

// One decompressor a thread, kept between blobs: opening many entries then
// allocates no decoder state per entry. Set once the thread's decompressor is gone
// (a blob unpacked by a later thread-exit or static destructor gets one of its own).
thread_local bool t_InflaterGone = false;

struct ThreadInflater {
  libdeflate_decompressor* decompressor = nullptr;
  ~ThreadInflater() {
    libdeflate_free_decompressor(decompressor);
    decompressor = nullptr;
    t_InflaterGone = true;
  }
};

// The whole zlib stream in into out (capacity *outLength), with uncompress()'s
// results: Z_OK when the stream ends (*outLength then says how many bytes it gave),
// Z_DATA_ERROR for a damaged or cut stream, Z_BUF_ERROR when it does not fit the
// output, Z_MEM_ERROR when no decoder can be had. Bytes after the stream's end are
// ignored, as uncompress() ignores them.
int Inflate(uint8_t* out, uLongf* outLength, const uint8_t* in, uint32_t inLength) {
  libdeflate_decompressor* own = nullptr;
  libdeflate_decompressor* d;
  if (t_InflaterGone) {
    d = own = libdeflate_alloc_decompressor();
  } else {
    thread_local ThreadInflater inflater;
    if (inflater.decompressor == nullptr) inflater.decompressor = libdeflate_alloc_decompressor();
    d = inflater.decompressor;
  }
  if (d == nullptr) return Z_MEM_ERROR;
  size_t produced = 0;
  const libdeflate_result r = libdeflate_zlib_decompress(d, in, inLength, out, *outLength, &produced);
  libdeflate_free_decompressor(own);
  switch (r) {
    case LIBDEFLATE_SUCCESS:
      *outLength = static_cast<uLongf>(produced);
      return Z_OK;
    case LIBDEFLATE_INSUFFICIENT_SPACE:
      return Z_BUF_ERROR;
    default:
      *outLength = 0;
      return Z_DATA_ERROR;
  }
}

}  // namespace

CPackedBuffer::~CPackedBuffer() {
  FreePacked();
  std::free(m_UnpackedOut);
  m_UnpackedOut = nullptr;
}

bool CPackedBuffer::SetPlain(const void* data, uint32_t size) {
  FreePacked();
  m_PlainIn = static_cast<const uint8_t*>(data);
  m_PlainInSize = size;
  return true;
}

bool CPackedBuffer::Pack(int level) {
  if (m_PlainIn == nullptr || m_PlainInSize == 0) return false;
  const uLong bound = compressBound(m_PlainInSize);
  FreePacked();
  const uint64_t capacity = static_cast<uint64_t>(bound) + 4;
  if (capacity > 0xFFFFFFFFu) return false;
  m_PackedOut = static_cast<uint8_t*>(std::malloc(capacity + 1));
  if (m_PackedOut == nullptr) return false;
  uLongf streamLength = bound;
  if (compress2(m_PackedOut, &streamLength, m_PlainIn, m_PlainInSize, level) != Z_OK) {
    FreePacked();
    return false;
  }
  const uint32_t n = m_PlainInSize;
  uint8_t* trailer = m_PackedOut + streamLength;
  trailer[0] = static_cast<uint8_t>(n);
  trailer[1] = static_cast<uint8_t>(n >> 8);
  trailer[2] = static_cast<uint8_t>(n >> 16);
  trailer[3] = static_cast<uint8_t>(n >> 24);
  m_PackedOutSize = static_cast<uint32_t>(streamLength + 4);
  ScrambleBlob(m_PackedOut, m_PackedOutSize);
  return true;
}

bool CPackedBuffer::SetPacked(void* data, uint32_t size) {
  std::free(m_UnpackedOut);
  m_UnpackedOut = nullptr;
  m_UnpackedOutSize = 0;
  m_PackedIn = static_cast<uint8_t*>(data);
  m_PackedInSize = size;
  return true;
}

bool CPackedBuffer::Unpack() {
  if (m_PackedIn == nullptr || m_PackedInSize == 0) return false;
  if (m_PackedInSize < kMinPackedSize) {
    LogPrintf("CPackedBuffer::Unpack() 圧縮データが短すぎます。[size:%u]", m_PackedInSize);
    return false;
  }
  ScrambleBlob(m_PackedIn, m_PackedInSize);
  const uint8_t* t = m_PackedIn + m_PackedInSize - 4;
  const uint32_t length = static_cast<uint32_t>(t[0]) | (static_cast<uint32_t>(t[1]) << 8) |
                          (static_cast<uint32_t>(t[2]) << 16) | (static_cast<uint32_t>(t[3]) << 24);
  std::free(m_UnpackedOut);
  m_UnpackedOut = nullptr;
  m_UnpackedOutSize = 0;
  // The trailer decides the allocation: it may not promise more than deflate can
  // expand the stream to.
  const uint32_t streamLength = m_PackedInSize - 4;
  if (length == 0 || static_cast<uint64_t>(length) > static_cast<uint64_t>(streamLength) * kMaxRatio ||
      length == 0xFFFFFFFFu) {
    LogPrintf("CPackedBuffer::Unpack() 展開サイズが不正です。[packed:%u][unpacked:%u]", m_PackedInSize,
              length);
    return false;
  }
  m_UnpackedOut = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length) + 1));
  if (m_UnpackedOut == nullptr) return false;
  uLongf produced = length;
  const int r = Inflate(m_UnpackedOut, &produced, m_PackedIn, streamLength);
  if (r != Z_OK || produced != length) {
    LogPrintf("CPackedBuffer::Unpack() uncompress()に失敗[result:%d][size:%lu/%u]", r,
              static_cast<unsigned long>(produced), length);
    std::free(m_UnpackedOut);
    m_UnpackedOut = nullptr;
    return false;
  }
  m_UnpackedOut[length] = 0;
  m_UnpackedOutSize = length;
  return true;
}

void CPackedBuffer::FreePacked() {
  std::free(m_PackedOut);
  m_PackedOut = nullptr;
  m_PackedOutSize = 0;
}

void CPackedBuffer::FreeUnpacked() {
  std::free(m_UnpackedOut);
  m_UnpackedOut = nullptr;
  m_UnpackedOutSize = 0;
  m_PackedIn = nullptr;
  m_PackedInSize = 0;
}
