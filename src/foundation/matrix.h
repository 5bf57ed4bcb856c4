// 4 x 4 float matrices (row-major, row vectors on the left, translation in the
// fourth row, left-handed) and 3-vectors, in the Direct3D layout. Each function
// writes caller-owned storage and returns its output pointer.
#pragma once

#include "platform/d3d8/d3d8_types.h"

D3DMATRIX* MatrixSet(D3DMATRIX* out, float m11, float m12, float m13, float m14, float m21, float m22, float m23,
                     float m24, float m31, float m32, float m33, float m34, float m41, float m42, float m43,
                     float m44);
D3DMATRIX* MatrixIdentity(D3DMATRIX* out);
D3DMATRIX* MatrixTranslation(D3DMATRIX* out, float x, float y, float z);
D3DMATRIX* MatrixScaling(D3DMATRIX* out, float sx, float sy, float sz);
// T(-w/2, -h/2) x scale(s, s, 0) x T(w/2, h/2): a zoom by s about the centre
// of a w x h screen.
D3DMATRIX* MatrixCentreZoom(D3DMATRIX* out, int w, int h, float s);
// Yaw y, pitch x, roll z (radians).
D3DMATRIX* MatrixRotation(D3DMATRIX* out, float x, float y, float z);
// out = a x b; out may be a or b.
D3DMATRIX* MultiplyMatrix(D3DMATRIX* out, const D3DMATRIX* a, const D3DMATRIX* b);
D3DMATRIX* CopyMatrix(D3DMATRIX* dst, const D3DMATRIX* src);
bool IsEqualMatrix(const D3DMATRIX* a, const D3DMATRIX* b);
D3DMATRIX* MatrixLookAtLH(D3DMATRIX* out, const D3DVECTOR* eye, const D3DVECTOR* at, const D3DVECTOR* up);

float Vec3Dot(const D3DVECTOR* a, const D3DVECTOR* b);
D3DVECTOR* Vec3Cross(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b);
// A zero vector gives (0, 0, 0).
D3DVECTOR* Vec3Normalize(D3DVECTOR* out, const D3DVECTOR* v);
D3DVECTOR* Vec3Zero(D3DVECTOR* v);
