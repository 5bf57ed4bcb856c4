// Wave sources: one sound file turned into PCM bytes on demand, read through
// the file layer (loose files and archives alike). CWaveSource picks the
// reader by the file's extension: "ogg" in any letter case is Ogg Vorbis
// (decoded to 16-bit signed little-endian PCM), anything else RIFF WAV (PCM
// delivered as stored).
//
// A source has no lock: one thread uses it at a time (the opening thread, then
// a stream's refill thread under the stream's lock). Open failures leave the
// source closed; CWaveSource logs the first failure of each file (not found,
// refused by its reader, a WAV without data), and the Ogg reader the first
// damaged stretch of each file it decodes (what came before it plays).
#pragma once

#include <cstdint>

#include "platform/dsound/dsound.h"

class IWaveSource {
 public:
  // Closes whatever was open, then opens the path.
  virtual bool Open(const char* path) = 0;
  virtual void Close() = 0;
  // Seconds; 0.0 when closed.
  virtual double GetLength() = 0;
  // The reader's format record (all zero when closed); null only from a
  // CWaveSource without a reader.
  virtual const WAVEFORMATEX* GetFormat() = 0;
  // The decode position in seconds; 0.0 when closed.
  virtual double GetPosition() = 0;
  virtual bool SetPosition(double seconds) = 0;
  // Writes up to `bytes` bytes of PCM and returns how many. reachedEnd (may be
  // null) is set to 0, then to 1 when a non-looping read ran into the end. A
  // looping read wraps to the start; it stops short when a whole pass from the
  // start gives no bytes. A null buffer or a count of 0 returns 0.
  virtual uint32_t Read(void* buffer, uint32_t bytes, bool loop, int* reachedEnd) = 0;
  // Size of the underlying file in bytes.
  virtual uint32_t GetFileSize() = 0;
  virtual bool IsOpen() = 0;
  // 1 WAV reader, 2 Ogg reader, 0 a CWaveSource without reader.
  virtual int GetType() = 0;
  virtual ~IWaveSource() = default;
};

// Holds the reader chosen at open and forwards every operation to it.
class CWaveSource : public IWaveSource {
 public:
  CWaveSource() = default;
  ~CWaveSource() override;
  CWaveSource(const CWaveSource&) = delete;
  CWaveSource& operator=(const CWaveSource&) = delete;

  bool Open(const char* path) override;
  void Close() override;
  double GetLength() override;
  const WAVEFORMATEX* GetFormat() override;
  double GetPosition() override;
  bool SetPosition(double seconds) override;
  uint32_t Read(void* buffer, uint32_t bytes, bool loop, int* reachedEnd) override;
  uint32_t GetFileSize() override;
  bool IsOpen() override;
  int GetType() override;

 private:
  IWaveSource* m_pReader = nullptr;
};
