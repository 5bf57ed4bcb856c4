// The movie renderer: media types, the texture set-up and the frame copy.
#include "sound/texture_renderer.h"

#include <cstdint>
#include <cstdlib>

#include "foundation/logger.h"

const CLSID CLSID_TextureRenderer = {0x71c3a9e2, 0x5b1d, 0x4f60, {0x9a, 0x21, 0x3c, 0x47, 0xd8, 0x0e, 0x6b, 0x15}};

namespace {

// One row of B, G, R bytes into A8R8G8B8, four pixels (twelve bytes) a step.
void CopyRowArgb(const BYTE* src, uint32_t* dst, int width) {
  int x = 0;
  for (; x + 4 <= width; x += 4, src += 12) {
    dst[x] = 0xFF000000u | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
    dst[x + 1] = 0xFF000000u | uint32_t(src[5]) << 16 | uint32_t(src[4]) << 8 | src[3];
    dst[x + 2] = 0xFF000000u | uint32_t(src[8]) << 16 | uint32_t(src[7]) << 8 | src[6];
    dst[x + 3] = 0xFF000000u | uint32_t(src[11]) << 16 | uint32_t(src[10]) << 8 | src[9];
  }
  for (; x < width; ++x, src += 3) dst[x] = 0xFF000000u | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
}

void CopyRow1555(const BYTE* src, uint16_t* dst, int width) {
  for (int x = 0; x < width; ++x, src += 3)
    dst[x] = uint16_t(0x8000 | (src[2] >> 3) << 10 | (src[1] >> 3) << 5 | (src[0] >> 3));
}

}  // namespace

CTextureRenderer::CTextureRenderer(HRESULT* result)
    : CBaseVideoRenderer(CLSID_TextureRenderer, nullptr, nullptr, result) {}

CTextureRenderer::~CTextureRenderer() {
  m_Textures[0].Release();
  m_Textures[1].Release();
}

HRESULT CTextureRenderer::CheckMediaType(const CMediaType* type) {
  if (!type || !IsEqualGUID(*type->FormatType(), FORMAT_VideoInfo)) return E_INVALIDARG;
  if (!IsEqualGUID(*type->Type(), MEDIATYPE_Video)) return E_FAIL;
  if (!IsEqualGUID(*type->Subtype(), MEDIASUBTYPE_RGB24)) return E_FAIL;
  return S_OK;
}

HRESULT CTextureRenderer::SetMediaType(const CMediaType* type) {
  if (!type || !type->Format() || type->FormatLength() < sizeof(VIDEOINFOHEADER)) {
    LogPrintf("CTextureRenderer::SetMediaType() 映像の形式がありません");
    return E_FAIL;
  }
  const VIDEOINFOHEADER* info = reinterpret_cast<const VIDEOINFOHEADER*>(type->Format());
  const int64_t width = info->bmiHeader.biWidth;
  const int64_t height = std::llabs(int64_t(info->bmiHeader.biHeight));
  // The pitch x height bytes of every sample are read with these: a size from
  // the stream is taken only within bounds.
  if (width <= 0 || height <= 0 || width > kMaxMovieSide || height > kMaxMovieSide) {
    LogPrintf("CTextureRenderer::SetMediaType() 映像のサイズが不正です[width:%d][height:%d]", int(info->bmiHeader.biWidth),
              int(info->bmiHeader.biHeight));
    return E_FAIL;
  }
  m_VideoWidth = int(width);
  m_VideoHeight = int(height);
  m_SourcePitch = DibPitch(m_VideoWidth, 24);
  // A frame is drawn as one texture: a movie wider or taller than 1024 takes
  // the device's largest.
  m_Textures[0].CreateUpToDeviceMaximum(m_VideoWidth, m_VideoHeight, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  m_Textures[1].CreateUpToDeviceMaximum(m_VideoWidth, m_VideoHeight, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  return S_OK;
}

HRESULT CTextureRenderer::DoRenderSample(IMediaSample* sample) {
  if (!sample || m_VideoWidth <= 0) return E_FAIL;
  BYTE* src = nullptr;
  if (FAILED(sample->GetPointer(&src)) || !src) return E_FAIL;
  const int64_t need = int64_t(m_SourcePitch) * m_VideoHeight;
  const LONG length = sample->GetActualDataLength();
  if (length < need) {
    LogPrintf("CTextureRenderer::DoRenderSample() サンプルが短すぎます[length:%d][need:%d]", int(length), int(need));
    return E_FAIL;
  }
  CD3DTexture* texture;
  {
    CCriticalLock lock(&m_Section);
    m_WriteIndex = 1 - m_WriteIndex;
    texture = m_WriteIndex == 1 ? &m_Textures[0] : &m_Textures[1];
  }
  if (!texture->Lock()) return E_FAIL;
  BYTE* dstRow = texture->GetBits();
  if (!dstRow) {
    texture->Unlock();
    return E_FAIL;
  }
  const int dstPitch = texture->GetPitch();
  const int format = texture->GetFormat();
  // Bottom-up: the sample's first row is the picture's last.
  dstRow += int64_t(dstPitch) * (m_VideoHeight - 1);
  for (int r = 0; r < m_VideoHeight; ++r, src += m_SourcePitch, dstRow -= dstPitch) {
    if (format == D3DFMT_A8R8G8B8) {
      CopyRowArgb(src, reinterpret_cast<uint32_t*>(dstRow), m_VideoWidth);
    } else if (format == D3DFMT_A1R5G5B5) {
      CopyRow1555(src, reinterpret_cast<uint16_t*>(dstRow), m_VideoWidth);
    }
  }
  texture->Unlock();
  return S_OK;
}

CD3DTexture* CTextureRenderer::GetTexture() {
  CCriticalLock lock(&m_Section);
  return m_WriteIndex == 0 ? &m_Textures[0] : &m_Textures[1];
}

CD3DTexture* CTextureRenderer::LockTexture() {
  m_Section.Enter();
  return GetTexture();
}

void CTextureRenderer::UnlockTexture() { m_Section.Leave(); }
