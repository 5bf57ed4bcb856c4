#include "platform/d3dx/shader_executor.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d8/shader_tokens.h"

namespace shader {
namespace {

// Register access for one span: slots by index, constants through a table.
struct SpanRegisters {
  Lanes* slots;
  const Lanes* const* constants;
};

const float* Fetch(const Operand& s, int comp, const SpanRegisters& regs, float* scratch, int n) {
  const Lanes* reg = s.constant ? regs.constants[s.index] : &regs.slots[s.index];
  const float* base = reg->c[s.swizzle[comp]];
  switch (s.modifier) {
    case D3DSPSM_SIGN:
      for (int i = 0; i < n; ++i) scratch[i] = 2.0f * base[i] - 1.0f;
      return scratch;
    case D3DSPSM_COMP:
      for (int i = 0; i < n; ++i) scratch[i] = 1.0f - base[i];
      return scratch;
    default:
      return base;
  }
}

// Computes an arithmetic instruction into `result` (the components of the
// destination mask), reading every source before anything is written.
void Evaluate(const Instruction& in, const SpanRegisters& regs, int n, Lanes* result) {
  alignas(32) float sa[kSpan], sb[kSpan], sc[kSpan];
  for (int c = 0; c < 4; ++c) {
    if ((in.dst.mask & (1u << c)) == 0) continue;
    const float* a = Fetch(in.src[0], c, regs, sa, n);
    const float* b = in.sourceCount > 1 ? Fetch(in.src[1], c, regs, sb, n) : nullptr;
    const float* d = in.sourceCount > 2 ? Fetch(in.src[2], c, regs, sc, n) : nullptr;
    float* r = result->c[c];
    switch (in.opcode) {
      case D3DSIO_MOV:
        for (int i = 0; i < n; ++i) r[i] = a[i];
        break;
      case D3DSIO_ADD:
        for (int i = 0; i < n; ++i) r[i] = a[i] + b[i];
        break;
      case D3DSIO_SUB:
        for (int i = 0; i < n; ++i) r[i] = a[i] - b[i];
        break;
      case D3DSIO_MUL:
        for (int i = 0; i < n; ++i) r[i] = a[i] * b[i];
        break;
      case D3DSIO_MAD:
        for (int i = 0; i < n; ++i) r[i] = a[i] * b[i] + d[i];
        break;
      case D3DSIO_MIN:
        for (int i = 0; i < n; ++i) r[i] = a[i] < b[i] ? a[i] : b[i];
        break;
      case D3DSIO_MAX:
        for (int i = 0; i < n; ++i) r[i] = a[i] >= b[i] ? a[i] : b[i];
        break;
      case D3DSIO_CMP:
        for (int i = 0; i < n; ++i) r[i] = a[i] >= 0.0f ? b[i] : d[i];
        break;
      default:
        break;
    }
  }
}

// Writes a computed result to its destination with saturation and, for pixel
// programs, the register range.
void Commit(const Instruction& in, const Lanes& result, const SpanRegisters& regs, int n, bool clamp, float lo,
            float hi) {
  Lanes& dst = regs.slots[in.dst.index];
  if (in.dst.saturate) {
    lo = 0.0f;
    hi = 1.0f;
    clamp = true;
  }
  for (int c = 0; c < 4; ++c) {
    if ((in.dst.mask & (1u << c)) == 0) continue;
    const float* r = result.c[c];
    float* w = dst.c[c];
    if (clamp) {
      for (int i = 0; i < n; ++i) w[i] = std::min(std::max(r[i], lo), hi);
    } else {
      std::memcpy(w, r, sizeof(float) * n);
    }
  }
}

bool IsTextureOp(DWORD opcode) { return opcode == D3DSIO_TEX || opcode == D3DSIO_TEXCOORD; }

// Runs the arithmetic of a program; texture instructions go to `texture`.
// A co-issued pair reads its sources before either writes.
template <typename TextureOp>
void Execute(const CShaderProgram& program, const SpanRegisters& regs, int n, bool clamp, float lo, float hi,
             TextureOp&& texture) {
  const auto& code = program.Instructions();
  Lanes first, second;
  for (size_t k = 0; k < code.size(); ++k) {
    const Instruction& in = code[k];
    if (in.opcode == D3DSIO_PHASE) continue;
    if (IsTextureOp(in.opcode)) {
      texture(in);
      continue;
    }
    bool pair = k + 1 < code.size() && code[k + 1].coissue;
    Evaluate(in, regs, n, &first);
    if (pair) {
      const Instruction& next = code[k + 1];
      Evaluate(next, regs, n, &second);
      Commit(in, first, regs, n, clamp, lo, hi);
      Commit(next, second, regs, n, clamp, lo, hi);
      ++k;
    } else {
      Commit(in, first, regs, n, clamp, lo, hi);
    }
  }
}

void Broadcast(Lanes* lanes, const float* value) {
  for (int c = 0; c < 4; ++c) std::fill(lanes->c[c], lanes->c[c] + kSpan, value[c]);
}

}  // namespace

// ---- Vertex programs --------------------------------------------------------

void CVertexShaderExecutor::Bind(const CShaderProgram* program, const CVertexDeclaration* declaration,
                                 const float (*constants)[4]) {
  m_program = program;
  m_declaration = declaration;
  m_constants.clear();
  m_constantSlot.assign(kVsConstants, -1);
  if (program == nullptr) return;
  const auto& used = program->ConstantsUsed();
  m_constants.resize(used.size());
  for (size_t k = 0; k < used.size(); ++k) {
    Broadcast(&m_constants[k], constants[used[k]]);
    m_constantSlot[used[k]] = static_cast<int>(k);
  }
}

void CVertexShaderExecutor::Run(const VertexStreamSource streams[16], UINT first, UINT count,
                                ShaderVertexOutput* out) const {
  if (m_program == nullptr || m_declaration == nullptr) return;
  const Lanes* constantTable[kVsConstants] = {};
  for (int c = 0; c < kVsConstants; ++c) {
    if (m_constantSlot[c] >= 0) constantTable[c] = &m_constants[m_constantSlot[c]];
  }
  static const float kDefault[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  static const float kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  std::vector<Lanes> slots(kVsSlots);
  SpanRegisters regs{slots.data(), constantTable};

  for (UINT start = 0; start < count; start += kSpan) {
    int n = static_cast<int>(std::min<UINT>(kSpan, count - start));
    for (int s = 0; s < kVsSlots; ++s) Broadcast(&slots[s], s < kVsInput ? kZero : kDefault);
    for (const VertexElement& e : m_declaration->Elements()) {
      const VertexStreamSource& src = streams[e.stream];
      Lanes& reg = slots[kVsInput + e.reg];
      if (src.data == nullptr) continue;
      for (int i = 0; i < n; ++i) {
        const BYTE* p = src.data + static_cast<size_t>(first + start + i) * src.stride + e.offset;
        if (e.type == D3DVSDT_D3DCOLOR) {
          DWORD argb;
          std::memcpy(&argb, p, 4);
          reg.c[0][i] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
          reg.c[1][i] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
          reg.c[2][i] = static_cast<float>(argb & 0xFF) / 255.0f;
          reg.c[3][i] = static_cast<float>(argb >> 24) / 255.0f;
        } else {
          int comps = static_cast<int>(e.type - D3DVSDT_FLOAT1) + 1;
          float v[4];
          std::memcpy(v, p, sizeof(float) * comps);
          for (int c = 0; c < comps; ++c) reg.c[c][i] = v[c];
        }
      }
    }
    Execute(*m_program, regs, n, false, 0.0f, 0.0f, [](const Instruction&) {});
    for (int i = 0; i < n; ++i) {
      ShaderVertexOutput& o = out[start + i];
      for (int c = 0; c < 4; ++c) {
        o.position[c] = slots[kVsPosition].c[c][i];
        for (int t = 0; t < 8; ++t) o.texcoord[t][c] = slots[kVsTexOut + t].c[c][i];
      }
    }
  }
}

// ---- Pixel programs ---------------------------------------------------------

void CPixelShaderExecutor::Bind(const CShaderProgram* program, const float (*constants)[4]) {
  m_program = program;
  if (program == nullptr) return;
  // ps.1.4 registers hold [-8, 8]; earlier versions [-1, 1]. Constants are
  // [-1, 1] in every version.
  m_rangeLow = program->Minor() >= 4 ? -8.0f : -1.0f;
  m_rangeHigh = -m_rangeLow;
  for (int r = 0; r < kPsConstants; ++r) {
    float v[4];
    for (int c = 0; c < 4; ++c) v[c] = std::min(std::max(constants[r][c], -1.0f), 1.0f);
    Broadcast(&m_constants[r], v);
  }
}

void CPixelShaderExecutor::Run(const PixelShaderInput& input, IShaderSampler& sampler, float* const out[4]) const {
  if (m_program == nullptr) return;
  const CShaderProgram& program = *m_program;
  const bool ps14 = program.Minor() >= 4;
  const Lanes* constantTable[kPsConstants];
  for (int r = 0; r < kPsConstants; ++r) constantTable[r] = &m_constants[r];
  Lanes slots[kPsSlots];
  std::memset(slots, 0, sizeof slots);
  SpanRegisters regs{slots, constantTable};
  alignas(32) static const float kZeros[kSpan] = {};
  const float lo = m_rangeLow, hi = m_rangeHigh;

  for (int start = 0; start < input.count; start += kSpan) {
    const int n = std::min(kSpan, input.count - start);
    auto coord = [&](int set, int comp) -> const float* {
      const float* p = input.texcoord[set][comp];
      return p != nullptr ? p + start : kZeros;
    };
    for (int k = 0; k < 2; ++k) {
      if ((program.ColorMask() & (1u << k)) == 0) continue;
      for (int c = 0; c < 4; ++c) {
        const float* p = input.color[k][c];
        float* w = slots[kPsColor + k].c[c];
        if (p == nullptr) {
          std::fill(w, w + n, 0.0f);
        } else {
          for (int i = 0; i < n; ++i) w[i] = std::min(std::max(p[start + i], 0.0f), 1.0f);
        }
      }
    }

    auto texture = [&](const Instruction& in) {
      Lanes& dst = slots[in.dst.index];
      float* rgba[4] = {dst.c[0], dst.c[1], dst.c[2], dst.c[3]};
      const int stage = in.dst.number;
      if (!ps14) {
        // tex tN: stage N at coordinate set N.
        sampler.Sample(stage, n, coord(stage, 0), coord(stage, 1), rgba);
        return;
      }
      const Operand& s = in.src[0];
      if (in.opcode == D3DSIO_TEXCOORD) {
        for (int c = 0; c < 4; ++c) {
          if ((in.dst.mask & (1u << c)) == 0) continue;
          const float* p = coord(s.number, s.swizzle[c]);
          for (int i = 0; i < n; ++i) rgba[c][i] = std::min(std::max(p[i], lo), hi);
        }
        return;
      }
      if (s.type == D3DSPR_TEXTURE) {
        sampler.Sample(stage, n, coord(s.number, 0), coord(s.number, 1), rgba);
      } else {
        // Dependent read: the coordinate is a register computed in phase 1.
        alignas(32) float u[kSpan], v[kSpan];
        std::memcpy(u, slots[s.index].c[0], sizeof(float) * n);
        std::memcpy(v, slots[s.index].c[1], sizeof(float) * n);
        sampler.Sample(stage, n, u, v, rgba);
      }
    };
    Execute(program, regs, n, true, lo, hi, texture);

    const Lanes& r0 = slots[kPsTemp];
    for (int c = 0; c < 4; ++c) {
      float* w = out[c] + start;
      for (int i = 0; i < n; ++i) w[i] = std::min(std::max(r0.c[c][i], 0.0f), 1.0f);
    }
  }
}

}  // namespace shader
