// The placement properties the image and text-animation kinds keep alike,
// and the draw matrix of the image kinds: M = T(-rc) R(angle) T(rc) T(-sc)
// S(sx, sy) T(sc) X T(p) in row-vector order, R from the fixed sine table
// (fixed_matrix.h), X the extra matrix. Plain data; no lock, no log.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8_types.h"

// The draw matrix of the image kinds from their properties.
D3DMATRIX BuildObjectMatrix(float px, float py, float sx, float sy, int scx, int scy, int angle, int rcx, int rcy,
                            const D3DMATRIX& extra);

// The properties the image and text-animation kinds keep alike: position,
// quake offset, scale and rotation about their centres, the extra matrix
// (the identity at first), bright and blur (clamped to 0..255) and blend mode.
struct ObjectTransform {
  int32_t x = 0, y = 0;
  int32_t quakeX = 0, quakeY = 0;
  float scaleX = 1.0f, scaleY = 1.0f;
  int32_t scaleCX = 0, scaleCY = 0;
  int32_t angle = 0, rotateCX = 0, rotateCY = 0;
  D3DMATRIX matrix;
  int32_t bright = 255, blur = 0, blendMode = 0;

  ObjectTransform();
  void SetPos(int px, int py) { x = px, y = py; }
  void SetQuakeOffset(int dx, int dy) { quakeX = dx, quakeY = dy; }
  void SetScale(float sx, float sy, int cx, int cy);
  void GetScale(float* sx, float* sy, POINT* centre) const;
  void SetRotate(int a, int cx, int cy);
  void GetRotate(int* a, POINT* centre) const;
  void SetBright(int v);
  void SetBlur(int v);
  // BuildObjectMatrix at the position + (dx, dy), + the quake offset when
  // quake is set.
  D3DMATRIX Matrix(int dx, int dy, bool quake) const;
};
