// The Direct3D 8 extension library calls the engine makes: the shader
// assembler with its result buffers, error names, and the vector and matrix
// helpers.
#pragma once

#include "platform/win32/win_types.h"

// A block of bytes handed out by the library (assembled shader tokens, error
// text). Reference counted; the last Release frees it.
struct ID3DXBuffer {
  virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual LPVOID GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;

 protected:
  virtual ~ID3DXBuffer() = default;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

// Result of the library for source text it cannot turn into a program.
#define D3DXERR_INVALIDDATA ((HRESULT)0x88760B59L)

// Assembles a vs.1.0/1.1 or ps.1.0-1.4 program text of srcDataLen bytes into
// shader tokens. On success *compiledShader holds the tokens (version token
// first, end token last). On failure the result is D3DXERR_INVALIDDATA and, when
// compilationErrors is given, it receives the messages, one line each
// ("(line): error: ..."), as a zero-terminated text. constants, when given,
// is set to null: the programs define no constants of their own.
HRESULT D3DXAssembleShader(LPCVOID srcData, UINT srcDataLen, DWORD flags, LPD3DXBUFFER* constants,
                           LPD3DXBUFFER* compiledShader, LPD3DXBUFFER* compilationErrors);
