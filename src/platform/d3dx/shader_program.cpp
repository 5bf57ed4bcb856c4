#include "platform/d3dx/shader_program.h"

#include <algorithm>

#include "platform/d3d8/shader_tokens.h"

namespace shader {
namespace {

// Longest token stream accepted; a stream without an end token stops here.
constexpr size_t kMaxTokens = 8192;

std::string Hex(DWORD v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

}  // namespace

bool CShaderProgram::Fail(std::string* error, const std::string& message) {
  if (error != nullptr) *error = message;
  m_instructions.clear();
  m_tokens.clear();
  return false;
}

bool CShaderProgram::DecodeOperand(DWORD token, bool dest, Operand* op, std::string* why) const {
  if ((token & D3DSP_PARAM_BIT) == 0) {
    *why = "parameter token " + Hex(token) + " lacks its marker bit";
    return false;
  }
  op->type = (token & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT;
  op->number = static_cast<int>(token & D3DSP_REGNUM_MASK);
  int n = op->number;
  bool ok = false;
  if (m_pixel) {
    int temps = m_minor >= 4 ? 6 : 2;
    int textures = m_minor >= 4 ? 6 : 4;
    switch (op->type) {
      case D3DSPR_TEMP: ok = n < temps; op->index = kPsTemp + n; break;
      case D3DSPR_TEXTURE: ok = n < textures; op->index = kPsTexture + n; break;
      case D3DSPR_INPUT: ok = n < 2 && !dest; op->index = kPsColor + n; break;
      case D3DSPR_CONST: ok = n < kPsConstants && !dest; op->index = n; op->constant = true; break;
      default: break;
    }
  } else {
    switch (op->type) {
      case D3DSPR_TEMP: ok = n < 12; op->index = kVsTemp + n; break;
      case D3DSPR_INPUT: ok = n < 16 && !dest; op->index = kVsInput + n; break;
      case D3DSPR_CONST: ok = n < kVsConstants && !dest; op->index = n; op->constant = true; break;
      case D3DSPR_RASTOUT: ok = n == D3DSRO_POSITION && dest; op->index = kVsPosition; break;
      case D3DSPR_TEXCRDOUT: ok = n < 8 && dest; op->index = kVsTexOut + n; break;
      default: break;
    }
  }
  if (!ok) {
    *why = "unsupported register in " + Hex(token);
    return false;
  }
  if (dest) {
    op->mask = (token & D3DSP_WRITEMASK_ALL) >> D3DSP_WRITEMASK_SHIFT;
    DWORD mod = token & D3DSP_DSTMOD_MASK;
    if ((mod != D3DSPDM_NONE && mod != D3DSPDM_SATURATE) || (token & D3DSP_DSTSHIFT_MASK) != 0) {
      *why = "unsupported destination modifier in " + Hex(token);
      return false;
    }
    op->saturate = mod == D3DSPDM_SATURATE;
  } else {
    DWORD swz = (token & D3DSP_SWIZZLE_MASK) >> D3DSP_SWIZZLE_SHIFT;
    for (int i = 0; i < 4; ++i) op->swizzle[i] = static_cast<uint8_t>((swz >> (2 * i)) & 3);
    op->modifier = token & D3DSP_SRCMOD_MASK;
    if (op->modifier != D3DSPSM_NONE && op->modifier != D3DSPSM_SIGN && op->modifier != D3DSPSM_COMP) {
      *why = "unsupported source modifier in " + Hex(token);
      return false;
    }
  }
  return true;
}

bool CShaderProgram::Decode(const DWORD* tokens, std::string* error) {
  m_instructions.clear();
  m_tokens.clear();
  m_texCoordMask = 0;
  m_colorMask = 0;
  m_inputMask = 0;
  m_spanInputs = 0;
  m_constants.clear();
  m_readFirst.clear();
  if (tokens == nullptr) return Fail(error, "no program");
  DWORD version = tokens[0];
  DWORD kind = version & D3DSI_VERSION_TYPE_MASK;
  m_pixel = kind == D3DSI_VERSION_TYPE_PS;
  m_major = static_cast<int>(D3DSHADER_VERSION_MAJOR(version));
  m_minor = static_cast<int>(D3DSHADER_VERSION_MINOR(version));
  bool known = m_major == 1 && (kind == D3DSI_VERSION_TYPE_VS ? m_minor <= 1 : m_pixel && m_minor <= 4);
  if (!known) return Fail(error, "unsupported version token " + Hex(version));

  std::vector<bool> constants(kVsConstants, false);
  unsigned written[kVsSlots] = {};  // components written so far, per slot
  unsigned before[kVsSlots] = {};   // the same before the last instruction
  std::vector<bool> readFirst(kVsSlots, false);
  size_t i = 1;
  bool ended = false;
  bool lastCanPair = false;
  while (i < kMaxTokens) {
    DWORD t = tokens[i];
    DWORD opcode = t & D3DSI_OPCODE_MASK;
    if (t == D3DSHADER_END_TOKEN) {
      ended = true;
      ++i;
      break;
    }
    if (opcode == D3DSIO_COMMENT) {
      i += 1 + ((t & D3DSI_COMMENTSIZE_MASK) >> D3DSI_COMMENTSIZE_SHIFT);
      continue;
    }
    if (t == D3DSHADER_PHASE_TOKEN) {
      if (!m_pixel || m_minor < 4) return Fail(error, "phase outside ps.1.4");
      Instruction in;
      in.opcode = D3DSIO_PHASE;
      m_instructions.push_back(in);
      lastCanPair = false;
      ++i;
      continue;
    }
    Instruction in;
    in.opcode = opcode;
    in.coissue = (t & D3DSI_COISSUE) != 0;
    switch (opcode) {
      case D3DSIO_MOV: in.sourceCount = 1; break;
      case D3DSIO_ADD: case D3DSIO_SUB: case D3DSIO_MUL: in.sourceCount = 2; break;
      case D3DSIO_MIN: case D3DSIO_MAX:
        if (m_pixel) return Fail(error, "min/max in a pixel program");
        in.sourceCount = 2;
        break;
      case D3DSIO_MAD: in.sourceCount = 3; break;
      case D3DSIO_CMP:
        if (!m_pixel || m_minor < 2) return Fail(error, "cmp outside ps.1.2-1.4");
        in.sourceCount = 3;
        break;
      case D3DSIO_TEX:
        if (!m_pixel) return Fail(error, "tex in a vertex program");
        in.sourceCount = m_minor >= 4 ? 1 : 0;
        break;
      case D3DSIO_TEXCOORD:
        if (!m_pixel || m_minor < 4) return Fail(error, "texcrd outside ps.1.4");
        in.sourceCount = 1;
        break;
      default:
        return Fail(error, "unsupported instruction token " + Hex(t));
    }
    if (in.coissue && (!m_pixel || !lastCanPair)) return Fail(error, "misplaced co-issue in " + Hex(t));
    std::string why;
    if (!DecodeOperand(tokens[i + 1], true, &in.dst, &why)) return Fail(error, why);
    for (int s = 0; s < in.sourceCount; ++s) {
      if (!DecodeOperand(tokens[i + 2 + s], false, &in.src[s], &why)) return Fail(error, why);
    }
    const Operand& d = in.dst;
    if (opcode == D3DSIO_TEX && m_minor < 4 && d.type != D3DSPR_TEXTURE) return Fail(error, "tex needs t#");
    if ((opcode == D3DSIO_TEX || opcode == D3DSIO_TEXCOORD) && m_minor >= 4) {
      const Operand& s = in.src[0];
      if (d.type != D3DSPR_TEMP) return Fail(error, "texld/texcrd need r#");
      if (s.type != D3DSPR_TEXTURE && !(opcode == D3DSIO_TEX && s.type == D3DSPR_TEMP)) {
        return Fail(error, "texld/texcrd read t# (or r# for texld)");
      }
      if (s.type == D3DSPR_TEXTURE) {
        m_texCoordMask |= 1u << s.number;
        m_spanInputs |= 1u << s.number;
        for (int c = 0; c < 4; ++c) {
          bool read = opcode == D3DSIO_TEXCOORD ? (d.mask & (1u << c)) != 0 : c < 2;
          if (read && s.swizzle[c] >= 2) m_spanInputs |= 1u << (8 + s.number);
        }
      }
    } else if (opcode == D3DSIO_TEX) {
      m_texCoordMask |= 1u << d.number;
      m_spanInputs |= 1u << d.number;
    }
    if (!m_pixel && d.type == D3DSPR_TEXCRDOUT) m_texCoordMask |= 1u << d.number;
    // A co-issued instruction reads what was there before its partner wrote.
    const unsigned* seen = in.coissue ? before : written;
    for (int s = 0; s < in.sourceCount; ++s) {
      const Operand& o = in.src[s];
      if (o.constant) {
        constants[o.index] = true;
        continue;
      }
      if (o.type == D3DSPR_INPUT) {
        (m_pixel ? m_colorMask : m_inputMask) |= 1u << o.number;
        continue;
      }
      if (o.type == D3DSPR_TEXTURE && m_minor >= 4) continue;  // ps.1.4: a coordinate set, not a register
      unsigned needed = 0;
      for (int c = 0; c < 4; ++c) {
        if (in.dst.mask & (1u << c)) needed |= 1u << o.swizzle[c];
      }
      if (opcode == D3DSIO_TEX) needed = 0x3;  // a dependent read takes x and y
      if ((needed & ~seen[o.index]) != 0) readFirst[o.index] = true;
    }
    std::copy(std::begin(written), std::end(written), std::begin(before));
    written[d.index] |= opcode == D3DSIO_TEX ? 0xFu : d.mask;
    m_instructions.push_back(in);
    lastCanPair = !in.coissue;
    i += 2 + in.sourceCount;
  }
  if (!ended) return Fail(error, "no end token");
  for (int c = 0; c < kVsConstants; ++c) {
    if (constants[c]) m_constants.push_back(c);
  }
  if (m_pixel && written[kPsTemp] != 0xFu) readFirst[kPsTemp] = true;  // r0 is the result
  if (m_pixel) m_spanInputs |= m_colorMask << 16;
  for (int k = 0; k < kVsSlots; ++k) {
    if (readFirst[k]) m_readFirst.push_back(k);
  }
  m_tokens.assign(tokens, tokens + i);
  return true;
}

bool CVertexDeclaration::Parse(const DWORD* tokens, std::string* error) {
  m_elements.clear();
  m_tokens.clear();
  std::fill(std::begin(m_streamSize), std::end(m_streamSize), 0u);
  auto fail = [&](const std::string& message) {
    if (error != nullptr) *error = message;
    m_elements.clear();
    m_tokens.clear();
    return false;
  };
  if (tokens == nullptr) return fail("no declaration");
  int stream = -1;
  for (size_t i = 0; i < kMaxTokens; ++i) {
    DWORD t = tokens[i];
    if (t == D3DVSD_END()) {
      m_tokens.assign(tokens, tokens + i + 1);
      return true;
    }
    DWORD kind = (t & D3DVSD_TOKENTYPEMASK) >> D3DVSD_TOKENTYPESHIFT;
    switch (kind) {
      case D3DVSD_TOKEN_NOP:
        break;
      case D3DVSD_TOKEN_STREAM:
        stream = static_cast<int>(t & D3DVSD_STREAMNUMBERMASK);
        break;
      case D3DVSD_TOKEN_STREAMDATA: {
        if (stream < 0) return fail("stream data before a stream token");
        if (t & D3DVSD_DATALOADTYPEMASK) {
          m_streamSize[stream] += 4 * ((t & D3DVSD_SKIPCOUNTMASK) >> D3DVSD_SKIPCOUNTSHIFT);
          break;
        }
        VertexElement e;
        e.stream = stream;
        e.reg = static_cast<int>(t & D3DVSD_VERTEXREGMASK);
        e.type = (t & D3DVSD_DATATYPEMASK) >> D3DVSD_DATATYPESHIFT;
        e.offset = m_streamSize[stream];
        UINT size = 0;
        switch (e.type) {
          case D3DVSDT_FLOAT1: size = 4; break;
          case D3DVSDT_FLOAT2: size = 8; break;
          case D3DVSDT_FLOAT3: size = 12; break;
          case D3DVSDT_FLOAT4: size = 16; break;
          case D3DVSDT_D3DCOLOR: size = 4; break;
          default: return fail("unsupported element type in " + Hex(t));
        }
        if (e.reg >= 16) return fail("input register out of range in " + Hex(t));
        m_streamSize[stream] += size;
        m_elements.push_back(e);
        break;
      }
      default:
        return fail("unsupported declaration token " + Hex(t));
    }
  }
  return fail("no end token");
}

}  // namespace shader
