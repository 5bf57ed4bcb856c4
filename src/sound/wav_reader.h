// The RIFF WAV reader: format from bytes 20-35 of the file, the "data" chunk
// found by a scan of 4-byte words from byte 36, PCM delivered as stored.
//
// Checks made at open (a failed check closes the reader and answers false):
// the file starts with "RIFF"; the format has channels, a block size, and for
// PCM (tag 1) 8 or 16 bits a sample and a rate x block size within 32 bits.
// For PCM the bytes per second are rate x block size: a header field that
// says otherwise is corrected (logged), so lengths, positions and stream rings
// follow the real data. Other tags pass through untouched. A file
// whose scan finds no "data" word leaves the reader closed but answers true
// (its length is then 0). The data size is clamped to what the file holds.
#pragma once

#include <cstdint>

#include "files/file_handle.h"
#include "sound/wave_source.h"

class CWavReader : public IWaveSource {
 public:
  CWavReader();
  ~CWavReader() override;

  bool Open(const char* path) override;
  void Close() override;
  // dataSize x 1000 / nAvgBytesPerSec whole ms, in seconds; 0.0 without a rate.
  double GetLength() override;
  const WAVEFORMATEX* GetFormat() override { return &m_Format; }
  // Whole ms from the data start; 0.0 without a rate.
  double GetPosition() override;
  // To the whole sample frame at or before the time, within the data.
  bool SetPosition(double seconds) override;
  // A read that meets the data end (or a short read of the file, taken as the
  // end) returns the bytes really read; not looping it sets the end flag and
  // leaves the reader at the data start, looping it goes on from the start.
  uint32_t Read(void* buffer, uint32_t bytes, bool loop, int* reachedEnd) override;
  uint32_t GetFileSize() override { return m_File.GetSize(); }
  bool IsOpen() override { return m_File.IsOpen(); }
  int GetType() override { return 1; }

 private:
  // Seeks to the data start; false (and size and start 0) when the scan finds
  // no "data" word.
  bool _FindData();
  // Sets the PCM bytes per second from rate x block size (logged when the
  // header disagrees); false (logged) when that exceeds 32 bits.
  bool _CheckRate();

  CFileHandle m_File;
  WAVEFORMATEX m_Format;
  uint32_t m_DataSize;
  uint32_t m_DataStart;
};
