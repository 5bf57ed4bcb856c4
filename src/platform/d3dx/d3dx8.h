// The Direct3D 8 extension library calls the engine makes: the shader
// assembler with its result buffers, error names, and the vector and matrix
// helpers.
#pragma once

#include "platform/d3d8/d3d8_types.h"
#include "platform/win32/win_types.h"

// A block of bytes handed out by the library (assembled shader tokens, error
// text). Reference counted; the last Release frees it.
struct ID3DXBuffer : IUnknown {
  virtual LPVOID GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;

 protected:
  ~ID3DXBuffer() = default;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

// Result of the library for source text it cannot turn into a program.
#define D3DXERR_INVALIDDATA MAKE_D3DHRESULT(2905)

// Assembles a vs.1.0/1.1 or ps.1.0-1.4 program text of srcDataLen bytes into
// shader tokens. On success *compiledShader holds the tokens (version token
// first, end token last). On failure the result is D3DXERR_INVALIDDATA and, when
// compilationErrors is given, it receives the messages, one line each
// ("(line): error: ..."), as a zero-terminated text. constants, when given,
// is set to null: the programs define no constants of their own. Null text or
// a null compiledShader: D3DERR_INVALIDCALL.
HRESULT D3DXAssembleShader(LPCVOID srcData, UINT srcDataLen, DWORD flags, LPD3DXBUFFER* constants,
                           LPD3DXBUFFER* compiledShader, LPD3DXBUFFER* compilationErrors);

// Writes the name of a result ("D3DERR_INVALIDCALL", "D3D_OK" ...) into buffer
// (at most bufferLen - 1 characters and a terminating zero); a value without a
// name is written in hex ("0x88760001"). D3DERR_INVALIDCALL for a null buffer
// or a zero length.
HRESULT D3DXGetErrorString(HRESULT hr, LPSTR buffer, UINT bufferLen);

struct D3DXVECTOR3 : D3DVECTOR {
  D3DXVECTOR3() = default;
  D3DXVECTOR3(float x_, float y_, float z_) : D3DVECTOR{x_, y_, z_} {}
};

struct D3DXMATRIX : D3DMATRIX {};

// (x, y, z, 1) times the matrix (row vector on the left), divided by the
// resulting w. out may be v.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);

// Rotation by roll about z, then pitch about x, then yaw about y (radians,
// left-handed, row vectors): Rz(roll) x Rx(pitch) x Ry(yaw).
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll);
