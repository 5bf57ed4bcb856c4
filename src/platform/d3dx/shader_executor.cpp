#include "platform/d3dx/shader_executor.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/d3d8/shader_tokens.h"

namespace shader {
namespace {

// Clamps written so that they compile to vector min/max.
inline float ClampTo(float x, float lo, float hi) {
  x = x < lo ? lo : x;
  return x > hi ? hi : x;
}

// Pixel constants broadcast over the lanes, kept per thread: the constants of
// a draw are the same for all its spans, so they are spread out once.
struct ConstantLanes {
  float values[kPsConstants][4];
  bool valid[kPsConstants] = {};
  Lanes lanes[kPsConstants];
};
thread_local ConstantLanes t_pixelConstants;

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

// r[i] = the arithmetic opcode applied to a[i], b[i], d[i] for i < n (b and
// d only where the opcode has them).
inline __attribute__((always_inline)) void Compute(DWORD opcode, const float* a, const float* b, const float* d,
                                                   float* r, int n) {
  switch (opcode) {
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

// Computes an arithmetic instruction into `result` (the components of the
// destination mask), reading every source before anything is written.
void Evaluate(const Instruction& in, const SpanRegisters& regs, int n, Lanes* result) {
  alignas(32) float sa[kSpan], sb[kSpan], sc[kSpan];
  for (int c = 0; c < 4; ++c) {
    if ((in.dst.mask & (1u << c)) == 0) continue;
    const float* a = Fetch(in.src[0], c, regs, sa, n);
    const float* b = in.sourceCount > 1 ? Fetch(in.src[1], c, regs, sb, n) : nullptr;
    const float* d = in.sourceCount > 2 ? Fetch(in.src[2], c, regs, sc, n) : nullptr;
    Compute(in.opcode, a, b, d, result->c[c], n);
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
      for (int i = 0; i < n; ++i) w[i] = ClampTo(r[i], lo, hi);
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

}  // namespace

// ---- Vertex programs --------------------------------------------------------

// Vertex batches up to this many (a quad's four corners) run a vertex at a
// time: the lane-wide steps cost more there to set up than to compute.
constexpr int kEachVertex = 8;

// The program on each vertex in turn, a register as its four components;
// each component computed as the lane-wide steps compute it. Vertex programs
// have no texture instructions, co-issued pairs or phases.
void RunEachVertex(const CShaderProgram& program, const float (*constants)[4],
                   const d3d8::VertexShaderInput* inputs, d3d8::VertexShaderOutput* outputs, int count) {
  // Cleared once, so that a component left out by a write mask and read by
  // no instruction still holds a value.
  float reg[kVsSlots][4] = {};
  const unsigned inputMask = program.InputMask();
  const unsigned texMask = program.TexCoordMask();
  for (int i = 0; i < count; ++i) {
    for (int slot : program.SlotsReadFirst()) std::memset(reg[slot], 0, sizeof reg[slot]);
    for (int r = 0; r < 16; ++r)
      if (inputMask & (1u << r)) std::memcpy(reg[kVsInput + r], inputs[i].v[r], sizeof reg[0]);
    d3d8::VertexShaderOutput& o = outputs[i];
    std::memcpy(reg[kVsPosition], o.oPos, sizeof reg[0]);
    for (int t = 0; t < 8; ++t)
      if (texMask & (1u << t)) std::memcpy(reg[kVsTexOut + t], o.oT[t], sizeof reg[0]);
    for (const Instruction& in : program.Instructions()) {
      float source[3][4], result[4] = {};
      for (int k = 0; k < in.sourceCount; ++k) {
        const Operand& s = in.src[k];
        const float* from = s.constant ? constants[s.index] : reg[s.index];
        for (int c = 0; c < 4; ++c) {
          const float x = from[s.swizzle[c]];
          source[k][c] = s.modifier == D3DSPSM_SIGN ? 2.0f * x - 1.0f : s.modifier == D3DSPSM_COMP ? 1.0f - x : x;
        }
      }
      Compute(in.opcode, source[0], source[1], source[2], result, 4);
      float* to = reg[in.dst.index];
      for (int c = 0; c < 4; ++c)
        if (in.dst.mask & (1u << c)) to[c] = in.dst.saturate ? ClampTo(result[c], 0.0f, 1.0f) : result[c];
    }
    std::memcpy(o.oPos, reg[kVsPosition], sizeof reg[0]);
    for (int t = 0; t < 8; ++t)
      if (texMask & (1u << t)) std::memcpy(o.oT[t], reg[kVsTexOut + t], sizeof reg[0]);
  }
}

void RunVertexProgram(const CShaderProgram& program, const float (*constants)[4],
                      const d3d8::VertexShaderInput* inputs, d3d8::VertexShaderOutput* outputs, int count) {
  if (count <= kEachVertex) {
    RunEachVertex(program, constants, inputs, outputs, count);
    return;
  }
  const auto& used = program.ConstantsUsed();
  // The registers, kept per thread: made and zeroed for each call (about
  // 40 KB) they cost more than a batch's arithmetic. A register is read only
  // where this call wrote it first (the slots read first are cleared below,
  // the inputs and outputs filled), so what an earlier call left is never seen.
  static thread_local std::vector<Lanes> t_lanes;
  if (t_lanes.size() < kVsSlots + used.size()) t_lanes.resize(kVsSlots + used.size());
  Lanes* slots = t_lanes.data();
  const Lanes* constantTable[kVsConstants] = {};
  const int widest = std::min(kSpan, count);
  for (size_t k = 0; k < used.size(); ++k) {
    Lanes& l = slots[kVsSlots + k];
    for (int c = 0; c < 4; ++c) std::fill(l.c[c], l.c[c] + widest, constants[used[k]][c]);
    constantTable[used[k]] = &l;
  }
  SpanRegisters regs{slots, constantTable};
  const unsigned inputMask = program.InputMask();
  const unsigned texMask = program.TexCoordMask();

  for (int start = 0; start < count; start += kSpan) {
    const int n = std::min(kSpan, count - start);
    for (int slot : program.SlotsReadFirst()) std::memset(&slots[slot], 0, sizeof(Lanes));
    for (int r = 0; r < 16; ++r) {
      if ((inputMask & (1u << r)) == 0) continue;
      Lanes& l = slots[kVsInput + r];
      for (int i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c) l.c[c][i] = inputs[start + i].v[r][c];
    }
    // Outputs start from what the caller cleared, so unwritten components stay.
    for (int i = 0; i < n; ++i) {
      const d3d8::VertexShaderOutput& o = outputs[start + i];
      for (int c = 0; c < 4; ++c) {
        slots[kVsPosition].c[c][i] = o.oPos[c];
        for (int t = 0; t < 8; ++t) {
          if (texMask & (1u << t)) slots[kVsTexOut + t].c[c][i] = o.oT[t][c];
        }
      }
    }
    Execute(program, regs, n, false, 0.0f, 0.0f, [](const Instruction&) {});
    for (int i = 0; i < n; ++i) {
      d3d8::VertexShaderOutput& o = outputs[start + i];
      for (int c = 0; c < 4; ++c) {
        o.oPos[c] = slots[kVsPosition].c[c][i];
        for (int t = 0; t < 8; ++t) {
          if (texMask & (1u << t)) o.oT[t][c] = slots[kVsTexOut + t].c[c][i];
        }
      }
    }
  }
}

// ---- Pixel programs ---------------------------------------------------------

void RunPixelProgram(const CShaderProgram& program, const float (*constants)[4], int constantCount,
                     const PixelShaderInput& input, IShaderSampler& sampler, float* const out[4]) {
  const bool ps14 = program.Minor() >= 4;
  const float lo = ps14 ? -8.0f : -1.0f, hi = -lo;
  Lanes slots[kPsSlots];
  const Lanes* constantTable[kPsConstants] = {};
  ConstantLanes& cache = t_pixelConstants;
  for (int r : program.ConstantsUsed()) {
    float v[4];
    for (int c = 0; c < 4; ++c) v[c] = r < constantCount ? ClampTo(constants[r][c], -1.0f, 1.0f) : 0.0f;
    if (!cache.valid[r] || std::memcmp(cache.values[r], v, sizeof v) != 0) {
      for (int c = 0; c < 4; ++c) std::fill(cache.lanes[r].c[c], cache.lanes[r].c[c] + kSpan, v[c]);
      std::memcpy(cache.values[r], v, sizeof v);
      cache.valid[r] = true;
    }
    constantTable[r] = &cache.lanes[r];
  }
  SpanRegisters regs{slots, constantTable};
  alignas(32) static const float kZeros[kSpan] = {};

  for (int start = 0; start < input.count; start += kSpan) {
    const int n = std::min(kSpan, input.count - start);
    for (int slot : program.SlotsReadFirst()) std::memset(&slots[slot], 0, sizeof(Lanes));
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
          for (int i = 0; i < n; ++i) w[i] = ClampTo(p[start + i], 0.0f, 1.0f);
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
          for (int i = 0; i < n; ++i) rgba[c][i] = ClampTo(p[i], lo, hi);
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
      for (int i = 0; i < n; ++i) w[i] = ClampTo(r0.c[c][i], 0.0f, 1.0f);
    }
  }
}

}  // namespace shader
