/*
 * Collects quads into per-texture vertex lists and draws them late. An image is cut into tile
 * quads in a scratch list, each quad joins the group of its texture, and Flush empties the groups.
 * Textures are held as plain pointers, so they must live until the flush.
 */
#include "stage/quad_batch.h"

#include <algorithm>

void CQuadBatch::AddTransformedImage(CTextureImage& image, const D3DMATRIX& m, D3DCOLOR colour) {
  if (!image.IsValid()) return;
  const SIZE s = image.GetSize();
  m_Quads.clear();
  image.AppendTransformedQuads(&m, CFloatRect{0, 0, float(s.cx), float(s.cy)},
                               CFloatRect{0, 0, float(s.cx), float(s.cy)}, colour, &m_Quads);
  for (const CTileQuad& q : m_Quads) AddQuad(q.tile, q.v);
}

CQuadBatch::Group& CQuadBatch::GroupOf(CD3DTexture* texture) {
  if (m_Used > 0 && m_Groups[m_Used - 1].texture == texture) return m_Groups[m_Used - 1];
  if (m_Blend == kAdd) {
    for (size_t i = 0; i < m_Used; ++i)
      if (m_Groups[i].texture == texture) return m_Groups[i];
  } else if (m_Used > 0) {
    // Leaves m_Used at 0, so normal blending never holds more than one group.
    Flush();
  }
  // Groups past m_Used were emptied by a flush; taking one over reuses its vertex storage.
  if (m_Used == m_Groups.size()) m_Groups.push_back({nullptr, {}});
  Group& g = m_Groups[m_Used++];
  g.texture = texture;
  return g;
}

void CQuadBatch::AddQuad(CD3DTexture* texture, const CTexturedVertex v[4]) {
  if (!texture) return;
  std::vector<CTexturedVertex>& out = GroupOf(texture).vertices;
  for (int i : {0, 1, 2, 2, 1, 3}) out.push_back(v[i]);
}

void CQuadBatch::Flush() {
  for (size_t i = 0; i < m_Used; ++i) {
    Group& g = m_Groups[i];
    const size_t quads = g.vertices.size() / 6;
    // 10000 quads go out as 4096, 4096 and 1808.
    for (size_t first = 0; first < quads; first += kMaxDrawQuads) {
      const CTexturedVertex* v = g.vertices.data() + first * 6;
      const unsigned triangles = unsigned(std::min(kMaxDrawQuads, quads - first) * 2);
      if (m_Blend == kAdd)
        g.texture->DrawVerticesAdd(v, sizeof(CTexturedVertex), kTexturedVertexFormat, D3DPT_TRIANGLELIST, triangles);
      else
        g.texture->DrawVertices(v, sizeof(CTexturedVertex), kTexturedVertexFormat, D3DPT_TRIANGLELIST, triangles);
      ++m_Draws;
    }
    g.vertices.clear();
    g.texture = nullptr;
  }
  m_Used = 0;
}
