// CQuadBatch: many textured quads drawn with few device calls. Quads are
// queued in draw order and go to the device as triangle lists through their
// texture's DrawVertices (normal blending) or DrawVerticesAdd (additive),
// each quad as the two triangles its strip would give (v0 v1 v2, v2 v1 v3),
// so the pixels are those of one strip draw per quad:
//   kNormal: draw order matters; a run of quads on one texture is one list,
//     a quad on another texture ends the run.
//   kAdd: additive blending adds each quad on its own, so order does not
//     matter; every quad of a texture, wherever it was queued, goes into
//     that texture's one list, the textures drawn in the order of their
//     first quad.
// A list longer than kMaxDrawQuads goes out in parts of that many quads.
// Used by the emitters and the particle system, which draw one image per
// particle.
//
// The caller sets filtering around the batch; Flush (also on destruction)
// draws what is queued. Window thread.
#pragma once

#include <cstddef>
#include <vector>

#include "image/texture_image.h"

class CQuadBatch {
 public:
  enum Blend { kNormal, kAdd };
  static constexpr size_t kMaxDrawQuads = 4096;

  explicit CQuadBatch(Blend blend = kNormal) : m_Blend(blend) {}
  ~CQuadBatch() { Flush(); }
  CQuadBatch(const CQuadBatch&) = delete;
  CQuadBatch& operator=(const CQuadBatch&) = delete;

  // The quads image.DrawTransformedImage(&m, 0, 0, colour) (the Add form for
  // kAdd) would draw; nothing for an empty image.
  void AddTransformedImage(CTextureImage& image, const D3DMATRIX& m, D3DCOLOR colour);
  // One quad of a texture, vertices in strip order; nothing for null.
  void AddQuad(CD3DTexture* texture, const CTexturedVertex v[4]);
  void Flush();
  // Device draws made so far; for tests and benchmarks.
  int GetDrawCount() const { return m_Draws; }

 private:
  // The quads queued for one texture.
  struct Group {
    CD3DTexture* texture;
    std::vector<CTexturedVertex> vertices;
  };
  Group& GroupOf(CD3DTexture* texture);

  Blend m_Blend;
  std::vector<Group> m_Groups;
  size_t m_Used = 0;  // groups holding quads; the rest keep their storage
  std::vector<CTileQuad> m_Quads;
  int m_Draws = 0;
};
