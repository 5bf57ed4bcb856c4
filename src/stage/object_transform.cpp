/*
 * Stores the placement values of an object and composes them into one draw matrix. The matrix is
 * computed afresh on each call, so a setter only has to store its values.
 */
#include "stage/object_transform.h"

#include "stage/fixed_matrix.h"

namespace {

int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

}  // namespace

D3DMATRIX BuildObjectMatrix(float px, float py, float sx, float sy, int scx, int scy, int angle, int rcx, int rcy,
                            const D3DMATRIX& extra) {
  // Negated as floats: a centre of INT32_MIN from a record has no int negation.
  D3DMATRIX m = FixedTranslation(-float(rcx), -float(rcy));
  m = MatrixThen(m, FixedRotation(angle));
  m = MatrixThen(m, FixedTranslation(float(rcx), float(rcy)));
  // Row vectors meet the leftmost factor first, so scaling acts on the already rotated picture.
  // Moving the centre to the origin keeps it fixed: with scale 2 about x = 100, 100 becomes 0,
  // stays 0 and returns to 100.
  m = MatrixThen(m, FixedTranslation(-float(scx), -float(scy)));
  m = MatrixThen(m, FixedScaling(sx, sy, 1.0f));
  m = MatrixThen(m, FixedTranslation(float(scx), float(scy)));
  // Comes before the position, so that the extra matrix works in the object's own coordinates and
  // does not scale or turn its place on the screen.
  m = MatrixThen(m, extra);
  return MatrixThen(m, FixedTranslation(px, py));
}

// The matrix is the one member with no default in the struct, and would otherwise start with
// undefined contents.
ObjectTransform::ObjectTransform() { MatrixIdentity(&matrix); }

void ObjectTransform::SetScale(float sx, float sy, int cx, int cy) {
  scaleX = sx;
  scaleY = sy;
  scaleCX = cx;
  scaleCY = cy;
}

void ObjectTransform::GetScale(float* sx, float* sy, POINT* centre) const {
  *sx = scaleX;
  *sy = scaleY;
  *centre = POINT{scaleCX, scaleCY};
}

void ObjectTransform::SetRotate(int a, int cx, int cy) {
  angle = a;
  rotateCX = cx;
  rotateCY = cy;
}

void ObjectTransform::GetRotate(int* a, POINT* centre) const {
  *a = angle;
  *centre = POINT{rotateCX, rotateCY};
}

void ObjectTransform::SetBright(int v) { bright = Clamp255(v); }
void ObjectTransform::SetBlur(int v) { blur = Clamp255(v); }

D3DMATRIX ObjectTransform::Matrix(int dx, int dy, bool quake) const {
  // Summed in 64 bits (exact), then rounded once as the int sum would be.
  float px = float(int64_t(x) + dx), py = float(int64_t(y) + dy);
  if (quake) {
    px += float(quakeX);
    py += float(quakeY);
  }
  return BuildObjectMatrix(px, py, scaleX, scaleY, scaleCX, scaleCY, angle, rotateCX, rotateCY, matrix);
}
