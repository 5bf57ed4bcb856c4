// The Ogg Vorbis reader: vorbisfile over the file layer (read, seek, tell and
// close callbacks on the reader's own CFileHandle), decoding to 16-bit signed
// little-endian PCM. Only seekable streams open.
//
// A chained file (links one after the other) plays as one sound while its
// links keep the first link's rate and channels; the sound ends before the
// first link that differs (logged at open), since a buffer made for the first
// format would play it at the wrong speed. Length and reads cover the links
// before it.
#pragma once

#include <cstdint>

#include "files/file_handle.h"
#include "sound/wave_source.h"

class COggReader : public IWaveSource {
 public:
  COggReader();
  ~COggReader() override;
  COggReader(const COggReader&) = delete;
  COggReader& operator=(const COggReader&) = delete;

  bool Open(const char* path) override;
  void Close() override;
  double GetLength() override;
  const WAVEFORMATEX* GetFormat() override { return &m_Format; }
  double GetPosition() override;
  bool SetPosition(double seconds) override;
  // Stops early, without the end flag, at damaged data.
  uint32_t Read(void* buffer, uint32_t bytes, bool loop, int* reachedEnd) override;
  uint32_t GetFileSize() override { return m_pFile ? m_pFile->GetSize() : 0; }
  bool IsOpen() override { return m_pFile != nullptr; }
  int GetType() override { return 2; }

  // The file the decoder reads through (null when closed); for the callbacks.
  CFileHandle* GetFile() { return m_pFile; }

 private:
  struct Decoder;  // vorbisfile's state, kept out of this header

  CFileHandle* m_pFile;
  Decoder* m_pDecoder;
  WAVEFORMATEX m_Format;
  int m_Links;  // the leading links of the first link's format
};
