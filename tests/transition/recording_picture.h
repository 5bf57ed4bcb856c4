// Pictures that write down what an effect asks of them before drawing it:
// the transformed draws (matrix, position, colour) and the triangle draws of
// their tiles (three vertices each, with the tile drawn through), and a grid
// of such tiles whose cells outside the grid answer null.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "image/single_texture_image.h"
#include "image/texture_draw.h"

struct RecordedTriangle {
  const CD3DTexture* tile;
  std::array<CTexturedVertex, 3> v;
};

// A tile that records every DrawVertices of three vertices, then draws.
class RecordingTile : public CD3DTexture {
 public:
  explicit RecordingTile(std::vector<RecordedTriangle>* log) : m_Log(log) {}
  bool DrawVertices(const void* vertices, unsigned stride, unsigned vertexShader, D3DPRIMITIVETYPE type,
                    unsigned primitiveCount) override {
    if (stride == sizeof(CTexturedVertex) && type == D3DPT_TRIANGLESTRIP && primitiveCount == 1) {
      RecordedTriangle t{this, {}};
      const auto* v = static_cast<const CTexturedVertex*>(vertices);
      for (int i = 0; i < 3; ++i) t.v[size_t(i)] = v[i];
      m_Log->push_back(t);
    }
    return CD3DTexture::DrawVertices(vertices, stride, vertexShader, type, primitiveCount);
  }

 private:
  std::vector<RecordedTriangle>* m_Log;
};

struct RecordedTransform {
  D3DMATRIX m;
  float x, y;
  D3DCOLOR colour;
};

// cols x rows tiles of tileW x tileH (the last ones may overhang), the whole
// picture w x h; a cell outside the grid is null. A 1 x 1 grid answers its
// tile for (0, 0) only.
class GridPicture : public CTextureImageRef {
 public:
  GridPicture(int w, int h, int cols, int rows, int tileW, int tileH, D3DFORMAT format) : m_W(w), m_H(h) {
    m_Cols = cols;
    m_Rows = rows;
    for (int i = 0; i < cols * rows; ++i) {
      m_Tiles.push_back(std::make_unique<RecordingTile>(&triangles));
      m_Tiles.back()->Create(tileW, tileH, format, D3DPOOL_MANAGED, false);
    }
    SetTexture(m_Tiles[0].get());
  }
  SIZE GetTileCount() override { return SIZE{m_Cols, m_Rows}; }
  SIZE GetTileSize(int col, int row) override {
    CD3DTexture* t = GetTile(col, row);
    return t ? t->GetSize() : SIZE{0, 0};
  }
  using CTextureImage::GetSize;
  SIZE GetSize() override { return SIZE{m_W, m_H}; }
  CD3DTexture* GetTile(int col, int row) override {
    if (col < 0 || row < 0 || col >= m_Cols || row >= m_Rows) return nullptr;
    return m_Tiles[size_t(row * m_Cols + col)].get();
  }
  bool DrawTransformedImage(const D3DMATRIX* m, float x, float y, D3DCOLOR colour) override {
    transforms.push_back({*m, x, y, colour});
    return CTextureImage::DrawTransformedImage(m, x, y, colour);
  }
  RecordingTile* Tile(int col, int row) { return static_cast<RecordingTile*>(GetTile(col, row)); }

  std::vector<RecordedTriangle> triangles;
  std::vector<RecordedTransform> transforms;

 private:
  int m_W, m_H;
  LONG m_Cols = 1, m_Rows = 1;
  std::vector<std::unique_ptr<RecordingTile>> m_Tiles;
};
