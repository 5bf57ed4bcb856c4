// Matrix helpers of the emitters and weather objects: translations,
// scalings and turns in 512 steps a turn from the fixed sine table
// (c = FixedSin(a + 128) / 65536, s = FixedSin(a) / 65536, rows (c, s),
// (-s, c): a positive angle turns +x toward +y, down the screen), chained in
// row-vector order (MatrixThen(a, b) applies a first).
#pragma once

#include "foundation/matrix.h"
#include "foundation/sine_table.h"

inline D3DMATRIX FixedTranslation(float x, float y) {
  D3DMATRIX m;
  MatrixTranslation(&m, x, y, 0);
  return m;
}

inline D3DMATRIX FixedScaling(float sx, float sy, float sz) {
  D3DMATRIX m;
  MatrixScaling(&m, sx, sy, sz);
  return m;
}

inline D3DMATRIX FixedRotation(int angle) {
  const float c = float(FixedSin(((angle & 511) + 128) & 511)) / 65536.0f;
  const float s = float(FixedSin(angle & 511)) / 65536.0f;
  D3DMATRIX m;
  MatrixIdentity(&m);
  m._11 = c;
  m._12 = s;
  m._21 = -s;
  m._22 = c;
  return m;
}

inline D3DMATRIX MatrixThen(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX m;
  MultiplyMatrix(&m, &a, &b);
  return m;
}
