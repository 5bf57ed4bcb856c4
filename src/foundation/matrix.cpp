#include "foundation/matrix.h"

#include <cmath>
#include <cstring>

#include "platform/d3dx/d3dx8.h"

D3DMATRIX* MatrixSet(D3DMATRIX* out, float m11, float m12, float m13, float m14, float m21, float m22, float m23,
                     float m24, float m31, float m32, float m33, float m34, float m41, float m42, float m43,
                     float m44) {
  const float v[16] = {m11, m12, m13, m14, m21, m22, m23, m24, m31, m32, m33, m34, m41, m42, m43, m44};
  std::memcpy(out->m, v, sizeof v);
  return out;
}

D3DMATRIX* MatrixIdentity(D3DMATRIX* out) {
  return MatrixSet(out, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

D3DMATRIX* MatrixTranslation(D3DMATRIX* out, float x, float y, float z) {
  return MatrixSet(out, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
}

D3DMATRIX* MatrixScaling(D3DMATRIX* out, float sx, float sy, float sz) {
  return MatrixSet(out, sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
}

D3DMATRIX* MatrixCentreZoom(D3DMATRIX* out, int w, int h, float s) {
  D3DMATRIX toCentre, scale, back, step;
  MatrixTranslation(&toCentre, -float(w) / 2.0f, -float(h) / 2.0f, 0.0f);
  MatrixScaling(&scale, s, s, 0.0f);
  MatrixTranslation(&back, float(w) / 2.0f, float(h) / 2.0f, 0.0f);
  MultiplyMatrix(&step, &toCentre, &scale);
  return MultiplyMatrix(out, &step, &back);
}

D3DMATRIX* MatrixRotation(D3DMATRIX* out, float x, float y, float z) {
  D3DXMATRIX temp;
  D3DXMatrixRotationYawPitchRoll(&temp, y, x, z);
  return CopyMatrix(out, &temp);
}

D3DMATRIX* MultiplyMatrix(D3DMATRIX* out, const D3DMATRIX* a, const D3DMATRIX* b) {
  D3DMATRIX temp;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a->m[i][k] * b->m[k][j];
      temp.m[i][j] = sum;
    }
  }
  return CopyMatrix(out, &temp);
}

D3DMATRIX* CopyMatrix(D3DMATRIX* dst, const D3DMATRIX* src) {
  std::memcpy(dst->m, src->m, sizeof dst->m);
  return dst;
}

bool IsEqualMatrix(const D3DMATRIX* a, const D3DMATRIX* b) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (a->m[i][j] != b->m[i][j]) return false;
    }
  }
  return true;
}

D3DMATRIX* MatrixLookAtLH(D3DMATRIX* out, const D3DVECTOR* eye, const D3DVECTOR* at, const D3DVECTOR* up) {
  D3DVECTOR dir{at->x - eye->x, at->y - eye->y, at->z - eye->z};
  D3DVECTOR zaxis, xaxis, yaxis, cross;
  Vec3Normalize(&zaxis, &dir);
  Vec3Normalize(&xaxis, Vec3Cross(&cross, up, &zaxis));
  Vec3Cross(&yaxis, &zaxis, &xaxis);
  return MatrixSet(out, xaxis.x, yaxis.x, zaxis.x, 0, xaxis.y, yaxis.y, zaxis.y, 0, xaxis.z, yaxis.z, zaxis.z, 0,
                   -Vec3Dot(&xaxis, eye), -Vec3Dot(&yaxis, eye), -Vec3Dot(&zaxis, eye), 1);
}

float Vec3Dot(const D3DVECTOR* a, const D3DVECTOR* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

D3DVECTOR* Vec3Cross(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b) {
  D3DVECTOR r{a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
  *out = r;
  return out;
}

D3DVECTOR* Vec3Normalize(D3DVECTOR* out, const D3DVECTOR* v) {
  float squared = v->x * v->x + v->y * v->y + v->z * v->z;
  float length = std::sqrt(squared);
  if (squared == 0.0f || length == 0.0f) return Vec3Zero(out);
  float inverse = static_cast<float>(1.0 / length);
  D3DVECTOR r{v->x * inverse, v->y * inverse, v->z * inverse};
  *out = r;
  return out;
}

D3DVECTOR* Vec3Zero(D3DVECTOR* v) {
  v->x = v->y = v->z = 0.0f;
  return v;
}
