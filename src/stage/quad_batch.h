// CQuadBatch: many textured quads drawn with few device calls. Quads are
// queued in draw order; a run of quads on one texture goes to the device as
// one triangle list through that texture's normal-blend DrawVertices, each
// quad as the two triangles its strip would give (v0 v1 v2, v2 v1 v3), so
// the pixels are those of one strip draw per quad. A quad on another texture
// ends the run. Used by the emitters that draw one quad per particle.
//
// The caller sets filtering around the batch; Flush (also on destruction)
// draws what is queued. Window thread.
#pragma once

#include <vector>

#include "image/texture_image.h"

class CQuadBatch {
 public:
  CQuadBatch() = default;
  ~CQuadBatch() { Flush(); }
  CQuadBatch(const CQuadBatch&) = delete;
  CQuadBatch& operator=(const CQuadBatch&) = delete;

  // The quads image.DrawTransformedImage(&m, 0, 0, colour) would draw;
  // nothing for an empty image.
  void AddTransformedImage(CTextureImage& image, const D3DMATRIX& m, D3DCOLOR colour);
  // One quad of a texture, vertices in strip order.
  void AddQuad(CD3DTexture* texture, const CTexturedVertex v[4]);
  void Flush();
  // Device draws made so far; for tests and benchmarks.
  int GetDrawCount() const { return m_Draws; }

 private:
  CD3DTexture* m_pTexture = nullptr;
  std::vector<CTexturedVertex> m_Vertices;
  std::vector<CTileQuad> m_Quads;
  int m_Draws = 0;
};
