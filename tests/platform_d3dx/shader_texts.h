// The engine's shader program texts, stored as the engine stores them (tab
// padding and line feeds included), with their stream declarations.
#pragma once

#include <cstring>

#include "platform/d3d8/shader_tokens.h"

namespace shader_texts {

// Four-tap filter: offset coordinates clamped to [c4, c5], taps weighted by c0-c3.
inline const char kFilterVertex[] =
    "vs.1.0\t\t\t\t\nmov oPos, v0\t\t\nadd r0, v1, c0\t\t\nadd r1, v1, c1\t\t\nadd r2, v1, c2\t\t\nadd r3, v1, c3\t\t\n"
    "max r0, r0 , c4\t\nmax r1, r1 , c4\t\nmax r2, r2 , c4\t\nmax r3, r3 , c4\t\nmin oT0, r0 , c5\t\n"
    "min oT1, r1 , c5\t\nmin oT2, r2 , c5\t\nmin oT3, r3 , c5\t\n\n";
inline const char kFilterPixel[] =
    "ps.1.0\t\t\t\t\t\ntex t0\t\t\t\t\t\ntex t1\t\t\t\t\t\ntex t2\t\t\t\t\t\ntex t3\t\t\t\t\t\nmul r0 , t0 , c0\t\t\n"
    "mad r0 , t1 , c1 , r0\t\nmad r0 , t2 , c2 , r0\t\nmad r0 , t3 , c3 , r0\t\n\n";
inline const DWORD kFilterDeclaration[] = {0x20000000, 0x40020000, 0x40010001, 0xFFFFFFFF};

// Jitter appear effect and noise transitions: pass-through vertex program and a
// ps.1.4 program reading a displaced coordinate (dependent read in phase 2).
inline const char kNoiseVertex[] = "vs.1.0\t\t\t\t\t\nmov\toPos, v0\t\t\nmov\toT0 , v1\t\t\nmov\toT1 , v2\t\t\n\n";
inline const char kNoisePixel[] =
    "ps.1.4\t\t\t\t\t\t\t\t\t\ntexcrd\t\tr0.rgb , t0.xyz\t\t\t\t\ntexld\t\tr1 , t1\t\t\t\t\t\t\n"
    "mad\t\tr1.rgb , c0 , r1_bx2 , r0\t\nsub\t\tr0.rgb , c1 , r1\t\t\t\nsub\t\tr2.rgb , c1 , c3\t\t\t\n"
    "cmp\t\tr1.rgb , r0 , r1 , r2\t\t\ncmp\t\tr1.rgb , r1 , r1 , c2\t\t\nphase\t\t\t\t\t\t\t\t\t\n"
    "texld\t\tr0 , r1\t\t\t\t\t\t\n\n";
inline const DWORD kNoiseDeclaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                          D3DVSD_REG(1, D3DVSDT_FLOAT2), D3DVSD_REG(2, D3DVSDT_FLOAT2),
                                          D3DVSD_END()};

// Bitmap fade: alpha = 1 - saturate(2 f - mask), colour from stage 0.
inline const char kFadeVertex[] = "vs.1.0\t\t\t\t\t\t\nmov\toPos, v0\t\t\t\nmov\toT0 , v1\t\t\t\nmov\toT1 , v1\t\t\t\n\n";
inline const char kFadePixel[] =
    "ps.1.0\t\t\t\t\t\t\ntex\t\tt0\t\t\t\t\t\ntex\t\tt1\t\t\t\t\t\nsub\t\tr1.a , c0 , t1\t\t\t\n"
    "add_sat\tr1.a , r1 , c0\t\t\nmov\t\tr0.rgb , t0\t\t\t\n+ mov\t\tr0.a , 1-r1\t\t\t\n\n";
inline const DWORD kFadeDeclaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                         D3DVSD_REG(1, D3DVSDT_FLOAT2), D3DVSD_END()};

template <size_t N>
constexpr UINT Length(const char (&)[N]) {
  return N - 1;
}

}  // namespace shader_texts
