// CTextureRenderer: the movie graph's video renderer of the program's own. It
// accepts RGB24 only (the graph converts other pictures to it) and copies
// every frame into one of two A8R8G8B8 textures in turn, each up to the
// device's own largest texture (a 1280 x 720 movie needs 2048 x 1024).
//
// Threads: the graph calls CheckMediaType and SetMediaType on the thread that
// builds it (which must have the window whose device makes the textures) and
// DoRenderSample on its streaming thread; the game thread reads the textures.
//
// Hand-over: the write index flips (under the section) before each copy, and
// GetTexture answers the texture the previous sample completed, so the newest
// frame becomes visible when the next one arrives. A drawer holds the section
// from GetTexture to the end of its draw (LockTexture / UnlockTexture): the
// next flip, and so the next copy into the texture being drawn, waits for it.
// A flip never waits for a copy, so the wait is one draw at most. Never stop
// or release the graph while holding the section: the stop joins the
// streaming thread, which may be waiting for it.
//
// Frame rule: sample row r (0 = the picture's bottom row) becomes texture row
// height - 1 - r; pixel bytes B, G, R become 0xFF << 24 | R << 16 | G << 8 | B
// (A8R8G8B8) or 0x8000 | R >> 3 << 10 | G >> 3 << 5 | B >> 3 (A1R5G5B5); any
// other texture format is left unwritten. Nothing outside width x height is
// written.
//
// Checks: a media type without a whole VIDEOINFOHEADER, or whose width or
// |height| is <= 0 or above kMaxMovieSide, is refused (logged), so the movie
// fails to open. A sample shorter than pitch x height is skipped (logged): no
// flip, nothing read. A texture that cannot be locked drops the frame.
#pragma once

#include "foundation/critical_section.h"
#include "image/d3d_texture.h"
#include "platform/dshow/dshow.h"

// The renderer's filter class id.
extern const CLSID CLSID_TextureRenderer;

class CTextureRenderer : public CBaseVideoRenderer {
 public:
  // The largest width or height taken from a stream.
  static constexpr int kMaxMovieSide = 4096;

  explicit CTextureRenderer(HRESULT* result);
  // Releases both textures.
  ~CTextureRenderer() override;

  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT SetMediaType(const CMediaType* type) override;
  HRESULT DoRenderSample(IMediaSample* sample) override;

  // The texture of the last complete frame (the one the previous sample
  // wrote); never the one being written.
  CD3DTexture* GetTexture();
  // Enters the section and answers GetTexture; the texture stays unwritten
  // until UnlockTexture. Pairs on one thread; may nest.
  CD3DTexture* LockTexture();
  void UnlockTexture();

  int GetVideoWidth() const { return m_VideoWidth; }
  int GetVideoHeight() const { return m_VideoHeight; }
  int GetSourcePitch() const { return m_SourcePitch; }

 private:
  int m_VideoWidth = 0;
  int m_VideoHeight = 0;
  int m_SourcePitch = 0;
  CD3DTexture m_Textures[2];
  int m_WriteIndex = 0;  // 1: the first texture is written next, 0: the second
  CCriticalSection m_Section;
};
