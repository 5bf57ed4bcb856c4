// The packed blob: a zlib stream whose first bytes are scrambled, followed by the
// plain length as a little-endian uint32. Pack entries and save files use it.
// Packing goes through zlib; unpacking through libdeflate's whole-buffer decoder,
// which reads a stream about half again as fast as zlib's uncompress() and takes
// and refuses the same streams (the length is known from the trailer, so the
// whole output buffer is there from the start).
#pragma once

#include <cstdint>

class CPackedBuffer {
 public:
  CPackedBuffer() = default;
  virtual ~CPackedBuffer();
  CPackedBuffer(const CPackedBuffer&) = delete;
  CPackedBuffer& operator=(const CPackedBuffer&) = delete;

  // Remembers plain input for Pack (not copied, not owned).
  bool SetPlain(const void* data, uint32_t size);
  // Packs the plain input; level is zlib's (0-9).
  bool Pack(int level);
  const uint8_t* GetPackedData() const { return m_PackedOut; }
  uint32_t GetPackedSize() const { return m_PackedOutSize; }

  // Remembers packed input for Unpack. Unpack unscrambles it in place, so the
  // caller's buffer is changed and cannot be unpacked a second time.
  bool SetPacked(void* data, uint32_t size);
  bool Unpack();
  uint8_t* GetData() const { return m_UnpackedOut; }
  uint32_t GetUnpackedSize() const { return m_UnpackedOutSize; }

  void FreePacked();
  void FreeUnpacked();

  // The smallest blob Unpack accepts: the trailer and a minimal zlib stream.
  static constexpr uint32_t kMinPackedSize = 4 + 8;
  // The largest expansion deflate can reach (a 258-byte match per two bits).
  static constexpr uint64_t kMaxRatio = 1032;

 private:
  const uint8_t* m_PlainIn = nullptr;
  uint8_t* m_PackedIn = nullptr;
  uint32_t m_PlainInSize = 0;
  uint32_t m_PackedInSize = 0;
  uint8_t* m_PackedOut = nullptr;
  uint8_t* m_UnpackedOut = nullptr;
  uint32_t m_PackedOutSize = 0;
  uint32_t m_UnpackedOutSize = 0;
};
