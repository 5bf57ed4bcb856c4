/*
 * Decodes Ogg Vorbis to PCM of a single format, with vorbisfile reading through callbacks that get
 * the reader and ask it for its file. Open takes the format from the first link and counts the
 * leading links that share it. m_Links holds that count, or 0 when no link differs, and it limits
 * GetLength, GetPosition and Read alike. The file object has to outlive the decoder's use of it,
 * so Close clears the decoder first.
 */
#include "sound/ogg_reader.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>

#include "foundation/logger.h"

struct COggReader::Decoder {
  OggVorbis_File file;
};

namespace {

size_t ReadCallback(void* ptr, size_t size, size_t count, void* source) {
  CFileHandle* f = static_cast<COggReader*>(source)->GetFile();
  if (!f) return 0;
  return f->Read(ptr, uint32_t(size), uint32_t(count));
}

int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  CFileHandle* f = static_cast<COggReader*>(source)->GetFile();
  if (!f) return -1;
  // vorbisfile expects fseek's answers, 0 for success and -1 for failure, while the file layer
  // answers true or false.
  return f->Seek(int32_t(offset), whence) ? 0 : -1;
}

// Runs from ov_clear. It closes the file but does not delete the object, which COggReader::Close
// still uses afterwards.
int CloseCallback(void* source) {
  if (CFileHandle* f = static_cast<COggReader*>(source)->GetFile()) f->Close();
  return 0;
}

long TellCallback(void* source) {
  CFileHandle* f = static_cast<COggReader*>(source)->GetFile();
  return f ? long(f->Tell()) : -1;
}

const ov_callbacks kCallbacks = {&ReadCallback, &SeekCallback, &CloseCallback, &TellCallback};

// ov_read's arguments: little-endian, 16-bit words, signed.
constexpr int kLittleEndian = 0;
constexpr int kWordBytes = 2;
constexpr int kSigned = 1;

}  // namespace

COggReader::COggReader() : m_pFile(nullptr), m_pDecoder(new Decoder), m_Format{}, m_Links(0) {}

COggReader::~COggReader() {
  Close();
  delete m_pDecoder;
}

bool COggReader::Open(const char* path) {
  Close();
  m_pFile = new CFileHandle;
  if (!m_pFile->Open(path)) {
    delete m_pFile;
    m_pFile = nullptr;
    return false;
  }
  // After a failed open the data source still belongs to the caller, so the file is closed by hand
  // here; Close would run ov_clear on a decoder that never opened.
  if (ov_open_callbacks(this, &m_pDecoder->file, nullptr, 0, kCallbacks) != 0) {
    m_pFile->Close();
    delete m_pFile;
    m_pFile = nullptr;
    return false;
  }
  // Rewinding for a loop and the total length both need a seekable stream.
  if (ov_seekable(&m_pDecoder->file) == 0) {
    Close();
    return false;
  }
  vorbis_info* info = ov_info(&m_pDecoder->file, -1);
  if (!info || info->channels <= 0 || info->rate <= 0) {
    Close();
    return false;
  }
  m_Format.wFormatTag = WAVE_FORMAT_PCM;
  m_Format.nChannels = WORD(info->channels);
  m_Format.nSamplesPerSec = DWORD(info->rate);
  m_Format.wBitsPerSample = 16;
  m_Format.nBlockAlign = WORD(info->channels * 2);
  m_Format.nAvgBytesPerSec = m_Format.nBlockAlign * m_Format.nSamplesPerSec;
  m_Format.cbSize = 0;
  const long links = ov_streams(&m_pDecoder->file);
  // Link 0 gave the format, so the count starts at 1. With three links of which the last differs,
  // m_Links ends at 2 and link index 2 is the first one refused.
  m_Links = 1;
  while (m_Links < links) {
    vorbis_info* next = ov_info(&m_pDecoder->file, m_Links);
    if (!next || next->rate != info->rate || next->channels != info->channels) {
      LogPrintf("COggReader::Open() 形式の違うリンクから先は再生しません[file:%s][link:%d][rate:%d][channels:%d]", path,
                m_Links, next ? int(next->rate) : 0, next ? next->channels : 0);
      break;
    }
    ++m_Links;
  }
  if (m_Links == links) m_Links = 0;  // every link: no limit
  SetPosition(0.0);
  return true;
}

void COggReader::Close() {
  if (m_pFile) {
    ov_clear(&m_pDecoder->file);
    m_pFile->Close();
    delete m_pFile;
    m_pFile = nullptr;
  }
  m_Format = {};
  m_Links = 0;
}

double COggReader::GetLength() {
  if (!m_pFile) return 0.0;
  double t = 0.0;
  if (m_Links == 0) {
    t = ov_time_total(&m_pDecoder->file, -1);
  } else {
    for (int i = 0; i < m_Links; ++i) t += ov_time_total(&m_pDecoder->file, i);
  }
  // ov_time_total answers a negative code on failure, which becomes 0.0 here.
  return t > 0.0 ? t : 0.0;
}

double COggReader::GetPosition() {
  if (!m_pFile) return 0.0;
  double t = ov_time_tell(&m_pDecoder->file);
  // Read may already have decoded a piece of the first differing link before turning it down,
  // which leaves the decoder past the playable end.
  if (m_Links != 0) t = std::min(t, GetLength());
  return t > 0.0 ? t : 0.0;
}

bool COggReader::SetPosition(double seconds) {
  if (!m_pFile) return false;
  return ov_time_seek(&m_pDecoder->file, seconds) == 0;
}

// ov_read usually gives less than asked, so the loop gathers pieces until the buffer is full. With
// loop set, the end rewinds and reading goes on into the same buffer, and *reachedEnd stays 0.
uint32_t COggReader::Read(void* buffer, uint32_t bytes, bool loop, int* reachedEnd) {
  if (reachedEnd) *reachedEnd = 0;
  if (!buffer || bytes == 0 || !m_pFile) return 0;
  char* out = static_cast<char*>(buffer);
  uint32_t total = 0;
  bool passFromStart = false;  // the current pass began at the start
  uint32_t passBytes = 0;
  while (total < bytes) {
    uint32_t want = bytes - total;
    // ov_read takes its length as an int, so a larger request is cut and the loop fetches the
    // rest.
    int ask = want > 0x7FFFFFFFu ? 0x7FFFFFFF : int(want);
    int link = 0;
    long r = ov_read(&m_pDecoder->file, out + total, ask, kLittleEndian, kWordBytes, kSigned, &link);
    if (r > 0 && m_Links != 0 && link >= m_Links) r = 0;  // a link of another format: the end
    if (r > 0) {
      total += uint32_t(r);
      passBytes += uint32_t(r);
      continue;
    }
    if (r < 0) break;  // a hole or damaged data: what was gathered
    if (!loop) {
      if (reachedEnd) *reachedEnd = 1;
      break;
    }
    // Stops a looping read of a stream without sound from running forever. A first pass that gives
    // nothing is allowed, since it may have begun at the very end.
    if (passFromStart && passBytes == 0) break;  // a pass from the start gave nothing
    if (!SetPosition(0.0)) break;
    passFromStart = true;
    passBytes = 0;
  }
  return total;
}
