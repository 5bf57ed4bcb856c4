/*
 * Chooses a reader from the file's extension and passes later calls on to it. Open deletes the
 * previous reader before making the new one, and Close does nothing when there is none. While no
 * reader is held, the forwarding calls give 0, 0.0, false or null.
 */
#include "sound/wave_source.h"

#include <string>

#include "files/file_handle.h"
#include "foundation/failure_once.h"
#include "foundation/logger.h"
#include "foundation/path_utils.h"
#include "foundation/sjis_string.h"
#include "sound/ogg_reader.h"
#include "sound/wav_reader.h"

CWaveSource::~CWaveSource() { Close(); }

bool CWaveSource::Open(const char* path) {
  Close();
  std::string name, extension;
  SplitFileName(path ? path : "", name, extension);
  if (StringToLower(extension) == "ogg")
    m_pReader = new COggReader;
  else
    m_pReader = new CWavReader;
  const std::string file = path ? path : "";
  // The Close below deletes the refused reader, so afterwards GetType gives 0 and GetFormat null.
  if (!m_pReader->Open(path)) {
    Close();
    if (IsFirstFailureOf("sound", file)) {
      CFileHandle probe;
      // The reader only says that it failed; a plain open of the same path tells a missing file
      // from one the reader refused.
      if (!probe.Open(file.c_str()))
        LogPrintf("CWaveSource::Open() サウンドを開けません[file:%s][cause:ファイルがありません]", file.c_str());
      else
        LogPrintf("CWaveSource::Open() サウンドを開けません[file:%s][cause:壊れているか対応していない形式です]",
                  file.c_str());
    }
    return false;
  }
  // A WAV file without a data chunk opens closed: it plays nothing.
  if (!m_pReader->IsOpen() && IsFirstFailureOf("sound", file))
    LogPrintf("CWaveSource::Open() サウンドのデータがありません[file:%s]", file.c_str());
  return true;
}

void CWaveSource::Close() {
  if (!m_pReader) return;
  m_pReader->Close();
  delete m_pReader;
  m_pReader = nullptr;
}

double CWaveSource::GetLength() { return m_pReader ? m_pReader->GetLength() : 0.0; }
const WAVEFORMATEX* CWaveSource::GetFormat() { return m_pReader ? m_pReader->GetFormat() : nullptr; }
double CWaveSource::GetPosition() { return m_pReader ? m_pReader->GetPosition() : 0.0; }
bool CWaveSource::SetPosition(double seconds) { return m_pReader && m_pReader->SetPosition(seconds); }
uint32_t CWaveSource::Read(void* buffer, uint32_t bytes, bool loop, int* reachedEnd) {
  // Cleared here as well, so the caller gets a defined value when there is no reader to write it.
  if (reachedEnd) *reachedEnd = 0;
  return m_pReader ? m_pReader->Read(buffer, bytes, loop, reachedEnd) : 0;
}
uint32_t CWaveSource::GetFileSize() { return m_pReader ? m_pReader->GetFileSize() : 0; }
bool CWaveSource::IsOpen() { return m_pReader && m_pReader->IsOpen(); }
int CWaveSource::GetType() { return m_pReader ? m_pReader->GetType() : 0; }
