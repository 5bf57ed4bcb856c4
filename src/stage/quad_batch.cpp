#include "stage/quad_batch.h"

void CQuadBatch::AddTransformedImage(CTextureImage& image, const D3DMATRIX& m, D3DCOLOR colour) {
  if (!image.IsValid()) return;
  const SIZE s = image.GetSize();
  m_Quads.clear();
  image.AppendTransformedQuads(&m, CFloatRect{0, 0, float(s.cx), float(s.cy)},
                               CFloatRect{0, 0, float(s.cx), float(s.cy)}, colour, &m_Quads);
  for (const CTileQuad& q : m_Quads) AddQuad(q.tile, q.v);
}

void CQuadBatch::AddQuad(CD3DTexture* texture, const CTexturedVertex v[4]) {
  if (!texture) return;
  if (texture != m_pTexture) Flush();
  m_pTexture = texture;
  for (int i : {0, 1, 2, 2, 1, 3}) m_Vertices.push_back(v[i]);
}

void CQuadBatch::Flush() {
  if (m_pTexture && !m_Vertices.empty()) {
    m_pTexture->DrawVertices(m_Vertices.data(), sizeof(CTexturedVertex), kTexturedVertexFormat, D3DPT_TRIANGLELIST,
                             unsigned(m_Vertices.size() / 3));
    ++m_Draws;
  }
  m_Vertices.clear();
  m_pTexture = nullptr;
}
