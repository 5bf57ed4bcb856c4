#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/d3dx/d3dx8.h"

namespace {

std::string ErrorString(HRESULT hr, UINT length = 2048) {
  char buffer[2048];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(D3DXGetErrorString(hr, buffer, length), S_OK);
  return buffer;
}

TEST(ErrorString, NamesOfTheResults) {
  const struct {
    HRESULT hr;
    const char* name;
  } cases[] = {
      {0, "D3D_OK"},
      {static_cast<HRESULT>(0x8876086C), "D3DERR_INVALIDCALL"},
      {static_cast<HRESULT>(0x8876086A), "D3DERR_NOTAVAILABLE"},
      {static_cast<HRESULT>(0x8876017C), "D3DERR_OUTOFVIDEOMEMORY"},
      {static_cast<HRESULT>(0x88760868), "D3DERR_DEVICELOST"},
      {static_cast<HRESULT>(0x88760869), "D3DERR_DEVICENOTRESET"},
      {static_cast<HRESULT>(0x88760827), "D3DERR_DRIVERINTERNALERROR"},
      {static_cast<HRESULT>(0x88760818), "D3DERR_WRONGTEXTUREFORMAT"},
      {D3DERR_UNSUPPORTEDCOLOROPERATION, "D3DERR_UNSUPPORTEDCOLOROPERATION"},
      {D3DERR_UNSUPPORTEDCOLORARG, "D3DERR_UNSUPPORTEDCOLORARG"},
      {D3DERR_UNSUPPORTEDALPHAOPERATION, "D3DERR_UNSUPPORTEDALPHAOPERATION"},
      {D3DERR_UNSUPPORTEDALPHAARG, "D3DERR_UNSUPPORTEDALPHAARG"},
      {D3DERR_UNSUPPORTEDFACTORVALUE, "D3DERR_UNSUPPORTEDFACTORVALUE"},
      {D3DERR_UNSUPPORTEDTEXTUREFILTER, "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
      {D3DERR_CONFLICTINGTEXTUREFILTER, "D3DERR_CONFLICTINGTEXTUREFILTER"},
      {D3DERR_CONFLICTINGRENDERSTATE, "D3DERR_CONFLICTINGRENDERSTATE"},
      {D3DERR_CONFLICTINGTEXTUREPALETTE, "D3DERR_CONFLICTINGTEXTUREPALETTE"},
      {static_cast<HRESULT>(0x8876081D), "D3DERR_TOOMANYOPERATIONS"},
      {static_cast<HRESULT>(0x88760866), "D3DERR_NOTFOUND"},
      {static_cast<HRESULT>(0x88760867), "D3DERR_MOREDATA"},
      {static_cast<HRESULT>(0x8876086B), "D3DERR_INVALIDDEVICE"},
      {static_cast<HRESULT>(0x88760B59), "D3DXERR_INVALIDDATA"},
      {static_cast<HRESULT>(0x80004005), "E_FAIL"},
      {static_cast<HRESULT>(0x80070057), "E_INVALIDARG"},
      {static_cast<HRESULT>(0x8007000E), "E_OUTOFMEMORY"},
      {static_cast<HRESULT>(0x80004001), "E_NOTIMPL"},
      {static_cast<HRESULT>(0x88760001), "0x88760001"},
      {static_cast<HRESULT>(0x00000001), "0x00000001"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorString(c.hr), c.name);
}

TEST(ErrorString, BufferLimits) {
  EXPECT_EQ(ErrorString(D3DERR_INVALIDCALL, 5), "D3DE");  // at most length - 1 characters
  EXPECT_EQ(ErrorString(D3DERR_INVALIDCALL, 1), "");
  char buffer[4];
  EXPECT_EQ(D3DXGetErrorString(E_FAIL, nullptr, 10), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXGetErrorString(E_FAIL, buffer, 0), D3DERR_INVALIDCALL);
}

D3DXMATRIX Multiply(const D3DXMATRIX& a, const D3DXMATRIX& b) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      r.m[i][j] = 0.0f;
      for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    }
  return r;
}

D3DXMATRIX Rows(float a, float b, float c, float d, float e, float f, float g, float h, float i) {
  D3DXMATRIX m{};
  m._11 = a, m._12 = b, m._13 = c, m._21 = d, m._22 = e, m._23 = f, m._31 = g, m._32 = h, m._33 = i;
  m._44 = 1.0f;
  return m;
}

D3DXVECTOR3 Transform(const D3DXMATRIX& m, float x, float y, float z) {
  D3DXVECTOR3 v(x, y, z);
  D3DXVec3TransformCoord(&v, &v, &m);  // in place
  return v;
}

void ExpectVector(const D3DXVECTOR3& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-6f);
  EXPECT_NEAR(v.y, y, 1e-6f);
  EXPECT_NEAR(v.z, z, 1e-6f);
}

TEST(Matrix, YawPitchRollTurnsAboutYXAndZ) {
  const float q = 1.57079632679f;
  D3DXMATRIX m;
  EXPECT_EQ(D3DXMatrixRotationYawPitchRoll(&m, 0.0f, 0.0f, 0.0f), &m);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(m.m[i][j], i == j ? 1.0f : 0.0f);
  // Left-handed quarter turns of row vectors.
  D3DXMatrixRotationYawPitchRoll(&m, q, 0.0f, 0.0f);
  ExpectVector(Transform(m, 1, 0, 0), 0, 0, -1);
  ExpectVector(Transform(m, 0, 0, 1), 1, 0, 0);
  D3DXMatrixRotationYawPitchRoll(&m, 0.0f, q, 0.0f);
  ExpectVector(Transform(m, 0, 1, 0), 0, 0, 1);
  D3DXMatrixRotationYawPitchRoll(&m, 0.0f, 0.0f, q);
  ExpectVector(Transform(m, 1, 0, 0), 0, 1, 0);
  // Roll first, then pitch, then yaw.
  D3DXMatrixRotationYawPitchRoll(&m, q, q, q);
  ExpectVector(Transform(m, 1, 0, 0), 1, 0, 0);  // roll: x -> y; pitch: y -> z; yaw: z -> x
}

TEST(Matrix, YawPitchRollIsTheProductOfTheThreeTurns) {
  const float yaw = 0.7f, pitch = -0.4f, roll = 1.9f;
  D3DXMATRIX m;
  D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, roll);
  const float sy = std::sin(yaw), cy = std::cos(yaw), sp = std::sin(pitch), cp = std::cos(pitch);
  const float sr = std::sin(roll), cr = std::cos(roll);
  D3DXMATRIX rz = Rows(cr, sr, 0, -sr, cr, 0, 0, 0, 1);
  D3DXMATRIX rx = Rows(1, 0, 0, 0, cp, sp, 0, -sp, cp);
  D3DXMATRIX ry = Rows(cy, 0, -sy, 0, 1, 0, sy, 0, cy);
  D3DXMATRIX expected = Multiply(Multiply(rz, rx), ry);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.m[i][j], expected.m[i][j], 1e-6f) << i << j;
}

TEST(Matrix, Vec3TransformCoordDividesByW) {
  D3DXMATRIX m{};
  m._11 = 1, m._22 = 1, m._33 = 1, m._44 = 1;
  m._41 = 2;    // translation in x
  m._14 = 0.5f; // w = 0.5 x + 1
  D3DXVECTOR3 v(2, 3, 4), out;
  EXPECT_EQ(D3DXVec3TransformCoord(&out, &v, &m), &out);
  ExpectVector(out, 2.0f, 1.5f, 2.0f);  // (4, 3, 4) / 2
  ExpectVector(v, 2, 3, 4);
}

}  // namespace
