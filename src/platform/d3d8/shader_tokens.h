// Token encoding of Direct3D 8 vertex and pixel shader programs, and the field
// masks of vertex shader stream declarations (whose token builders
// D3DVSD_STREAM / D3DVSD_REG / D3DVSD_END are in d3d8_types.h): the binary form
// that the shader assembler writes and that CreateVertexShader /
// CreatePixelShader take.
#pragma once

#include "platform/d3d8/d3d8_types.h"

// ---- Program tokens -------------------------------------------------------

// Version tokens (D3DVS_VERSION, D3DPS_VERSION): the kind in the high word,
// major.minor in the low word.
#define D3DSHADER_VERSION_MAJOR(version) (((version) >> 8) & 0xFF)
#define D3DSHADER_VERSION_MINOR(version) (((version) >> 0) & 0xFF)
#define D3DSI_VERSION_TYPE_MASK 0xFFFF0000u
#define D3DSI_VERSION_TYPE_VS 0xFFFE0000u
#define D3DSI_VERSION_TYPE_PS 0xFFFF0000u

// Instruction token: opcode in the low 16 bits, co-issue flag in bit 30.
#define D3DSI_OPCODE_MASK 0x0000FFFFu
#define D3DSI_COISSUE 0x40000000u

enum D3DSHADER_INSTRUCTION_OPCODE_TYPE : DWORD {
  D3DSIO_NOP = 0,
  D3DSIO_MOV = 1,
  D3DSIO_ADD = 2,
  D3DSIO_SUB = 3,
  D3DSIO_MAD = 4,
  D3DSIO_MUL = 5,
  D3DSIO_RCP = 6,
  D3DSIO_RSQ = 7,
  D3DSIO_DP3 = 8,
  D3DSIO_DP4 = 9,
  D3DSIO_MIN = 10,
  D3DSIO_MAX = 11,
  D3DSIO_SLT = 12,
  D3DSIO_SGE = 13,
  D3DSIO_EXP = 14,
  D3DSIO_LOG = 15,
  D3DSIO_LIT = 16,
  D3DSIO_DST = 17,
  D3DSIO_LRP = 18,
  D3DSIO_FRC = 19,
  D3DSIO_TEXCOORD = 64,  // ps.1.4 "texcrd"
  D3DSIO_TEXKILL = 65,
  D3DSIO_TEX = 66,       // ps.1.0-1.3 "tex", ps.1.4 "texld"
  D3DSIO_CND = 80,
  D3DSIO_DEF = 81,
  D3DSIO_CMP = 88,
  D3DSIO_PHASE = 0xFFFD,
  D3DSIO_COMMENT = 0xFFFE,
  D3DSIO_END = 0xFFFF,
};

// Comment token: opcode D3DSIO_COMMENT, size in DWORDs in bits 16-30.
#define D3DSI_COMMENTSIZE_SHIFT 16
#define D3DSI_COMMENTSIZE_MASK 0x7FFF0000u

#define D3DSHADER_PHASE_TOKEN 0x0000FFFDu
#define D3DSHADER_END_TOKEN 0x0000FFFFu

// Parameter tokens (destination and source): bit 31 set, register number in
// the low bits, register type in bits 28-30.
#define D3DSP_PARAM_BIT 0x80000000u
#define D3DSP_REGNUM_MASK 0x00000FFFu
#define D3DSP_REGTYPE_SHIFT 28
#define D3DSP_REGTYPE_MASK 0x70000000u

enum D3DSHADER_PARAM_REGISTER_TYPE : DWORD {
  D3DSPR_TEMP = 0,       // r#
  D3DSPR_INPUT = 1,      // v#
  D3DSPR_CONST = 2,      // c#
  D3DSPR_ADDR = 3,       // a0 (vertex shaders)
  D3DSPR_TEXTURE = 3,    // t# (pixel shaders)
  D3DSPR_RASTOUT = 4,    // oPos, oFog, oPts
  D3DSPR_ATTROUT = 5,    // oD#
  D3DSPR_TEXCRDOUT = 6,  // oT#
};

enum D3DVS_RASTOUT_OFFSETS : DWORD {
  D3DSRO_POSITION = 0,
  D3DSRO_FOG = 1,
  D3DSRO_POINT_SIZE = 2,
};

// Destination: write mask in bits 16-19, result modifier in bits 20-23,
// result shift in bits 24-27.
#define D3DSP_WRITEMASK_0 0x00010000u
#define D3DSP_WRITEMASK_1 0x00020000u
#define D3DSP_WRITEMASK_2 0x00040000u
#define D3DSP_WRITEMASK_3 0x00080000u
#define D3DSP_WRITEMASK_ALL 0x000F0000u
#define D3DSP_WRITEMASK_SHIFT 16
#define D3DSP_DSTMOD_SHIFT 20
#define D3DSP_DSTMOD_MASK 0x00F00000u
#define D3DSPDM_NONE 0x00000000u
#define D3DSPDM_SATURATE 0x00100000u
#define D3DSP_DSTSHIFT_SHIFT 24
#define D3DSP_DSTSHIFT_MASK 0x0F000000u

// Source: swizzle in bits 16-23 (two bits per component, x first), source
// modifier in bits 24-27.
#define D3DSP_SWIZZLE_SHIFT 16
#define D3DSP_SWIZZLE_MASK 0x00FF0000u
#define D3DSP_NOSWIZZLE 0x00E40000u  // .xyzw
#define D3DSP_SRCMOD_SHIFT 24
#define D3DSP_SRCMOD_MASK 0x0F000000u

enum D3DSHADER_PARAM_SRCMOD_TYPE : DWORD {
  D3DSPSM_NONE = 0u << 24,
  D3DSPSM_NEG = 1u << 24,
  D3DSPSM_BIAS = 2u << 24,
  D3DSPSM_BIASNEG = 3u << 24,
  D3DSPSM_SIGN = 4u << 24,  // _bx2
  D3DSPSM_SIGNNEG = 5u << 24,
  D3DSPSM_COMP = 6u << 24,  // 1-
  D3DSPSM_X2 = 7u << 24,
  D3DSPSM_X2NEG = 8u << 24,
  D3DSPSM_DZ = 9u << 24,
  D3DSPSM_DW = 10u << 24,
};

// ---- Vertex shader stream declaration fields -------------------------------

// Token kind (D3DVSD_TOKEN_*) in bits 29-31.
#define D3DVSD_TOKENTYPEMASK 0xE0000000u

// Stream data tokens: bit 28 set for a skip; type in bits 16-19 and register
// in bits 0-4 for a register; skip count in bits 16-19.
#define D3DVSD_DATALOADTYPEMASK 0x10000000u
#define D3DVSD_DATATYPESHIFT 16
#define D3DVSD_DATATYPEMASK 0x000F0000u
#define D3DVSD_VERTEXREGMASK 0x0000001Fu
#define D3DVSD_SKIPCOUNTSHIFT 16
#define D3DVSD_SKIPCOUNTMASK 0x000F0000u
#define D3DVSD_STREAMNUMBERMASK 0x0000000Fu
