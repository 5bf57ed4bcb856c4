#include "sound/wav_reader.h"

#include <cstring>

#include "foundation/logger.h"

namespace {
constexpr uint32_t kFormatOffset = 20;
constexpr uint32_t kFormatBytes = 16;
constexpr uint32_t kFirstChunkWord = 36;
// A matching word needs its size field and at least 4 more bytes after it.
constexpr uint32_t kMinChunkSpan = 12;
// The format record's own size, which the reader puts into cbSize.
constexpr uint16_t kRecordSize = 18;

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Formats no buffer can play and no length can be measured from.
bool IsImpossible(const WAVEFORMATEX& f) {
  if (f.nChannels == 0 || f.nBlockAlign == 0) return true;
  return f.wFormatTag == WAVE_FORMAT_PCM && f.wBitsPerSample != 8 && f.wBitsPerSample != 16;
}
}  // namespace

CWavReader::CWavReader() : m_Format{}, m_DataSize(0), m_DataStart(0) {}

CWavReader::~CWavReader() { Close(); }

bool CWavReader::Open(const char* path) {
  Close();
  if (!m_File.Open(path)) {
    Close();
    return false;
  }
  uint8_t magic[4];
  if (m_File.Read(magic, 1, 4) != 4 || std::memcmp(magic, "RIFF", 4) != 0) {
    Close();
    return false;
  }
  uint8_t fmt[kFormatBytes];
  if (!m_File.Seek(kFormatOffset, 0) || m_File.Read(fmt, 1, kFormatBytes) != kFormatBytes) {
    Close();
    return false;
  }
  m_Format.wFormatTag = Le16(fmt);
  m_Format.nChannels = Le16(fmt + 2);
  m_Format.nSamplesPerSec = Le32(fmt + 4);
  m_Format.nAvgBytesPerSec = Le32(fmt + 8);
  m_Format.nBlockAlign = Le16(fmt + 12);
  m_Format.wBitsPerSample = Le16(fmt + 14);
  m_Format.cbSize = kRecordSize;
  if (IsImpossible(m_Format)) {
    Close();
    return false;
  }
  if (m_Format.wFormatTag == WAVE_FORMAT_PCM && !_CheckRate()) {
    Close();
    return false;
  }
  if (!_FindData()) Close();  // no data: closed, yet the open "succeeds"
  return true;
}

bool CWavReader::_CheckRate() {
  uint64_t rate = uint64_t(m_Format.nSamplesPerSec) * m_Format.nBlockAlign;
  if (rate > UINT32_MAX) {
    LogPrintf("CWavReader::Open() サンプリングレートが大きすぎます[rate:%u][block:%u]",
              unsigned(m_Format.nSamplesPerSec), unsigned(m_Format.nBlockAlign));
    return false;
  }
  if (m_Format.nAvgBytesPerSec != rate) {
    LogPrintf("CWavReader::Open() 1秒あたりのバイト数を訂正しました[header:%u][rate x block:%u]",
              unsigned(m_Format.nAvgBytesPerSec), unsigned(rate));
    m_Format.nAvgBytesPerSec = uint32_t(rate);
  }
  return true;
}

bool CWavReader::_FindData() {
  uint32_t fileSize = m_File.GetSize();
  for (uint32_t at = kFirstChunkWord; uint64_t(at) + kMinChunkSpan <= fileSize; at += 4) {
    uint8_t word[8];
    if (!m_File.Seek(int32_t(at), 0) || m_File.Read(word, 1, 8) != 8) break;
    if (std::memcmp(word, "data", 4) != 0) continue;
    m_DataStart = at + 8;
    // The size field is not trusted beyond the file's end.
    uint32_t size = Le32(word + 4);
    uint32_t available = fileSize - m_DataStart;
    m_DataSize = size < available ? size : available;
    // Whole frames only: a loop after a partial frame would start its next
    // pass a few bytes into a frame (the block size is never 0 here).
    m_DataSize -= m_DataSize % m_Format.nBlockAlign;
    return true;
  }
  m_DataStart = 0;
  m_DataSize = 0;
  return false;
}

void CWavReader::Close() {
  m_File.Close();
  m_Format = {};
  m_DataSize = 0;
  m_DataStart = 0;
}

double CWavReader::GetLength() {
  if (!IsOpen() || m_Format.nAvgBytesPerSec == 0) return 0.0;
  uint64_t ms = uint64_t(m_DataSize) * 1000 / m_Format.nAvgBytesPerSec;
  return double(ms) * 0.001;
}

double CWavReader::GetPosition() {
  if (m_Format.nAvgBytesPerSec == 0) return 0.0;
  uint32_t p = m_File.Tell();
  if (p < m_DataStart) return 0.0;
  uint64_t ms = uint64_t(p - m_DataStart) * 1000 / m_Format.nAvgBytesPerSec;
  return double(ms) * 0.001;
}

bool CWavReader::SetPosition(double seconds) {
  m_File.Seek(int32_t(m_DataStart), 0);
  if (m_Format.nAvgBytesPerSec == 0) return m_File.Seek(0, 1);
  int32_t ms = int32_t(seconds * 1000.0);
  uint64_t offset = uint64_t(int64_t(ms)) * m_Format.nAvgBytesPerSec / 1000;
  if (m_Format.nBlockAlign) offset -= offset % m_Format.nBlockAlign;
  if (offset > m_DataSize) offset = m_DataSize;
  return m_File.Seek(int32_t(offset), 1);
}

uint32_t CWavReader::Read(void* buffer, uint32_t bytes, bool loop, int* reachedEnd) {
  if (reachedEnd) *reachedEnd = 0;
  if (!buffer || bytes == 0) return 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  uint32_t total = 0;
  bool passFromStart = false;  // the current pass began at the data start
  uint32_t passBytes = 0;
  while (total < bytes) {
    uint32_t end = m_DataStart + m_DataSize;
    if (end == 0) return total;  // closed
    uint32_t p = m_File.Tell();
    uint32_t remain = p < end ? end - p : 0;
    uint32_t want = bytes - total;
    uint32_t ask = want < remain ? want : remain;
    uint32_t got = ask ? m_File.Read(out + total, 1, ask) : 0;
    total += got;
    passBytes += got;
    if (got == want) return total;
    // The data end, or a short read (taken as the end).
    m_File.Seek(int32_t(m_DataStart), 0);
    if (!loop) {
      if (reachedEnd) *reachedEnd = 1;
      return total;
    }
    if (passFromStart && passBytes == 0) return total;  // nothing to loop over
    passFromStart = true;
    passBytes = 0;
  }
  return total;
}
