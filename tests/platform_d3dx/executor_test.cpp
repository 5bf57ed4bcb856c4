#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/d3dx/d3dx8.h"
#include "platform/d3dx/shader_executor.h"
#include "platform/d3dx/shader_program.h"
#include "platform_d3dx/shader_texts.h"

namespace {

using namespace shader_texts;

shader::CShaderProgram Program(const char* text, UINT length) {
  LPD3DXBUFFER code = nullptr;
  LPD3DXBUFFER errors = nullptr;
  HRESULT hr = D3DXAssembleShader(text, length, 0, nullptr, &code, &errors);
  EXPECT_EQ(hr, S_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
  if (errors) errors->Release();
  shader::CShaderProgram program;
  std::string why;
  if (code != nullptr) {
    EXPECT_TRUE(program.Decode(static_cast<const DWORD*>(code->GetBufferPointer()), &why)) << why;
    code->Release();
  }
  return program;
}

shader::CShaderProgram Program(const std::string& text) {
  return Program(text.c_str(), static_cast<UINT>(text.size()));
}

// A sampler whose texel is a function of (stage, u, v).
struct FunctionSampler : shader::IShaderSampler {
  std::function<void(int, float, float, float*)> texel;
  std::vector<int> stages;
  void Sample(int stage, int count, const float* u, const float* v, float* const rgba[4]) override {
    stages.push_back(stage);
    for (int i = 0; i < count; ++i) {
      float t[4];
      texel(stage, u[i], v[i], t);
      for (int c = 0; c < 4; ++c) rgba[c][i] = t[c];
    }
  }
};

// Structure-of-arrays inputs for a span of pixels.
struct Span {
  explicit Span(int n) : count(n) {
    for (auto& set : tex)
      for (auto& comp : set) comp.assign(n, 0.0f);
    for (auto& col : color)
      for (auto& comp : col) comp.assign(n, 0.0f);
    for (auto& comp : out) comp.assign(n, -99.0f);
  }
  shader::PixelShaderInput Input() {
    shader::PixelShaderInput in;
    in.count = count;
    for (int s = 0; s < 8; ++s)
      for (int c = 0; c < 4; ++c) in.texcoord[s][c] = tex[s][c].data();
    for (int k = 0; k < 2; ++k)
      for (int c = 0; c < 4; ++c) in.color[k][c] = color[k][c].data();
    return in;
  }
  void Run(const shader::CShaderProgram& program, const float (*constants)[4], shader::IShaderSampler& sampler) {
    float* o[4] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};
    shader::RunPixelProgram(program, constants, 8, Input(), sampler, o);
  }
  int count;
  std::vector<float> tex[8][4];
  std::vector<float> color[2][4];
  std::vector<float> out[4];
};

// Fills the input registers of count vertices from one stream as the device
// does for float elements, and runs the program with cleared outputs.
std::vector<d3d8::VertexShaderOutput> RunVertices(const shader::CShaderProgram& program,
                                                  const shader::CVertexDeclaration& decl, const void* stream,
                                                  UINT stride, int first, int count, const float (*constants)[4]) {
  std::vector<d3d8::VertexShaderInput> in(count);
  for (int i = 0; i < count; ++i) {
    for (auto& r : in[i].v) r[0] = r[1] = r[2] = 0.0f, r[3] = 1.0f;
    for (const auto& e : decl.Elements()) {
      const BYTE* p = static_cast<const BYTE*>(stream) + static_cast<size_t>(first + i) * stride + e.offset;
      std::memcpy(in[i].v[e.reg], p, sizeof(float) * (e.type - D3DVSDT_FLOAT1 + 1));
    }
  }
  std::vector<d3d8::VertexShaderOutput> out(count);
  for (auto& o : out) {
    std::memset(&o, 0, sizeof o);
    o.oPos[3] = 1.0f;
    for (auto& t : o.oT) t[3] = 1.0f;
  }
  shader::RunVertexProgram(program, constants, in.data(), out.data(), count);
  return out;
}

float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

TEST(VertexShader, FilterProgramOffsetsAndClampsFourCoordinates) {
  shader::CShaderProgram program = Program(kFilterVertex, Length(kFilterVertex));
  shader::CVertexDeclaration decl;
  std::string why;
  ASSERT_TRUE(decl.Parse(kFilterDeclaration, &why)) << why;
  EXPECT_EQ(decl.StreamSize(0), 20u);
  EXPECT_EQ(decl.Tokens().size(), 4u);
  EXPECT_EQ(program.TexCoordMask(), 0xFu);

  // Two vertices of (x, y, z, u, v).
  const float vertices[2][5] = {{-1.0f, 1.0f, 0.0f, 0.0f, 0.0f}, {1.0f, -1.0f, 0.5f, 0.75f, 0.5f}};
  float constants[96][4] = {};
  const float step = 1.0f / 256.0f;
  for (int k = 0; k < 4; ++k) constants[k][0] = static_cast<float>(k - 1) * step;  // c0-c3: (d * step, 0, 0, 0)
  constants[5][0] = 0.75f;  // c5: far edge
  constants[5][1] = 0.5f;
  auto out = RunVertices(program, decl, vertices, 20, 0, 2, constants);

  for (int v = 0; v < 2; ++v) {
    EXPECT_EQ(out[v].oPos[0], vertices[v][0]);
    EXPECT_EQ(out[v].oPos[1], vertices[v][1]);
    EXPECT_EQ(out[v].oPos[2], vertices[v][2]);
    EXPECT_EQ(out[v].oPos[3], 1.0f);  // FLOAT3 input reads w = 1
    for (int k = 0; k < 4; ++k) {
      float u = Clamp(vertices[v][3] + constants[k][0], 0.0f, 0.75f);
      float tv = Clamp(vertices[v][4], 0.0f, 0.5f);
      EXPECT_EQ(out[v].oT[k][0], u) << v << " " << k;
      EXPECT_EQ(out[v].oT[k][1], tv);
      EXPECT_EQ(out[v].oT[k][3], 0.0f);  // FLOAT2 w = 1, clamped by c5.w = 0
    }
  }
  // Vertex 0 at u = 0: the tap one texel to the left is clamped to the near edge.
  EXPECT_EQ(out[0].oT[0][0], 0.0f);
  EXPECT_EQ(out[1].oT[3][0], 0.75f);  // and the far edge on the right
}

TEST(VertexShader, StreamRangeAndSecondCoordinateSet) {
  shader::CShaderProgram program = Program(kNoiseVertex, Length(kNoiseVertex));
  shader::CVertexDeclaration decl;
  ASSERT_TRUE(decl.Parse(kNoiseDeclaration, nullptr));
  EXPECT_EQ(decl.StreamSize(0), 28u);
  // 100 vertices (more than one span), 28 bytes each.
  std::vector<float> data(100 * 7);
  for (int i = 0; i < 100; ++i)
    for (int c = 0; c < 7; ++c) data[i * 7 + c] = static_cast<float>(i * 10 + c);
  float constants[96][4] = {};
  auto out = RunVertices(program, decl, data.data(), 28, 10, 90, constants);
  for (int k = 0; k < 90; ++k) {
    float base = static_cast<float>((k + 10) * 10);
    EXPECT_EQ(out[k].oPos[0], base);
    EXPECT_EQ(out[k].oPos[2], base + 2);
    EXPECT_EQ(out[k].oT[0][1], base + 4);
    EXPECT_EQ(out[k].oT[1][0], base + 5);
    EXPECT_EQ(out[k].oT[1][2], 0.0f);
    EXPECT_EQ(out[k].oT[2][3], 1.0f);  // unwritten set: (0, 0, 0, 1)
  }
}

// A temporary read before the program writes it reads 0, whatever a program
// run before on the same thread left in it.
TEST(VertexShader, ARegisterReadBeforeItIsWrittenIsZeroAfterAnotherProgram) {
  shader::CShaderProgram filler = Program(std::string("vs.1.0\nmov r0, c1\nmov r1, c1\nmov oPos, v0\nmov oT0, r0\n"));
  shader::CShaderProgram reader =
      Program(std::string("vs.1.0\nmov r0.x, v0.x\nmov oPos, v0\nadd oT0, r0, c0\nadd oT1, r1, c0\n"));
  shader::CVertexDeclaration decl;
  ASSERT_TRUE(decl.Parse(kNoiseDeclaration, nullptr));
  // 70 vertices (more than one span), 28 bytes each.
  std::vector<float> data(70 * 7);
  for (int i = 0; i < 70 * 7; ++i) data[size_t(i)] = static_cast<float>(i);
  float constants[96][4] = {};
  for (int c = 0; c < 4; ++c) {
    constants[0][c] = 0.25f * float(c + 1);
    constants[1][c] = 100.0f + float(c);
  }
  RunVertices(filler, decl, data.data(), 28, 0, 70, constants);
  auto out = RunVertices(reader, decl, data.data(), 28, 0, 70, constants);
  for (int k = 0; k < 70; ++k) {
    EXPECT_EQ(out[k].oT[0][0], data[size_t(k) * 7] + 0.25f) << k;
    for (int c = 1; c < 4; ++c) EXPECT_EQ(out[k].oT[0][c], constants[0][c]) << k;
    for (int c = 0; c < 4; ++c) EXPECT_EQ(out[k].oT[1][c], constants[0][c]) << k;
  }
}

// A few vertices (a quad's corners) run a vertex at a time, more of them a
// span of lanes at a time: both give the same bits, over every arithmetic
// instruction, swizzle and write mask, a temporary read before it is written
// (for each vertex anew), and the source modifiers a token stream may carry.
TEST(VertexShader, FewVerticesGiveTheBitsOfManyVertices) {
  shader::CShaderProgram program = Program(std::string(
      "vs.1.0\n"
      "mov r0, v0\n"
      "mul r1, v0.yzwx, c2\n"
      "mad r2.xz, r1, c3.w, v1\n"
      "sub r3.y, r2.x, r0.w\n"
      "min r4, r1, r2.zyxw\n"
      "max oT0, r4, c4\n"
      "add oT1.xy, r3.y, c1\n"
      "mad oT2, r5, c1, r2.z\n"
      "mov oPos, r0.wzyx\n"
      "mov r5.y, v1.x\n"));
  // add r0, v0_bx2, c0; mad oT0, 1-v1, c1, r0; mov_sat oT1, r0; mov oPos, r0
  const DWORD modified[] = {0xFFFE0100,
                            0x00000002, 0x800F0000, 0x90E40000 | D3DSPSM_SIGN, 0xA0E40000,
                            0x00000004, 0xE00F0000, 0x90E40001 | D3DSPSM_COMP, 0xA0E40001, 0x80E40000,
                            0x00000001, 0xE01F0001, 0x80E40000,
                            0x00000001, 0xC00F0000, 0x80E40000,
                            0x0000FFFF};
  shader::CShaderProgram modifiers;
  std::string why;
  ASSERT_TRUE(modifiers.Decode(modified, &why)) << why;
  shader::CVertexDeclaration decl;
  ASSERT_TRUE(decl.Parse(kNoiseDeclaration, nullptr));
  // 40 vertices, 28 bytes each, of values of both signs and magnitudes.
  std::vector<float> data(40 * 7);
  for (int i = 0; i < 40 * 7; ++i) data[size_t(i)] = std::sin(float(i) * 0.7f) * float(1 + i % 5) * 3.1f;
  float constants[96][4] = {};
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 4; ++c) constants[r][c] = std::cos(float(r * 4 + c)) * 2.3f;
  for (const shader::CShaderProgram* p : {&program, &modifiers}) {
    auto all = RunVertices(*p, decl, data.data(), 28, 0, 40, constants);
    for (int batch = 1; batch <= 8; ++batch)
      for (int first = 0; first + batch <= 40; first += batch) {
        auto few = RunVertices(*p, decl, data.data(), 28, first, batch, constants);
        for (int k = 0; k < batch; ++k)
          ASSERT_EQ(std::memcmp(&few[size_t(k)], &all[size_t(first + k)], sizeof few[0]), 0)
              << (p == &program ? "assembled" : "modifiers") << ", batch " << batch << ", vertex " << first + k;
      }
    if (p != &program) {
      // v0_bx2 + c0, saturated, for one vertex.
      for (int c = 0; c < 3; ++c)
        EXPECT_EQ(all[3].oT[1][c], std::min(std::max(2.0f * data[21 + size_t(c)] - 1.0f + constants[0][c], 0.0f), 1.0f));
      continue;
    }
    // Some of the arithmetic: v0 is (x, y, z, 1) and v1 (u, v, 0, 1), so
    // oPos is v0 turned about and oT2 = 0 * c1 + r2.z = c2.z * c3.w (r5 is
    // read before it is written).
    for (int k = 0; k < 40; ++k) {
      const float* v0 = &data[size_t(k) * 7];
      EXPECT_EQ(all[size_t(k)].oPos[0], 1.0f);
      EXPECT_EQ(all[size_t(k)].oPos[1], v0[2]);
      EXPECT_EQ(all[size_t(k)].oPos[3], v0[0]);
      for (int c = 0; c < 4; ++c) EXPECT_EQ(all[size_t(k)].oT[2][c], constants[2][2] * constants[3][3]) << k;
    }
  }
}

TEST(VertexDeclaration, RejectsWhatItCannotFeed) {
  shader::CVertexDeclaration decl;
  std::string why;
  const DWORD noStream[] = {D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};
  EXPECT_FALSE(decl.Parse(noStream, &why));
  EXPECT_EQ(why, "stream data before a stream token");
  const DWORD shorts[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_SHORT2), D3DVSD_END()};
  EXPECT_FALSE(decl.Parse(shorts, &why));
  const DWORD skip[] = {D3DVSD_STREAM(1), D3DVSD_SKIP(2), D3DVSD_REG(3, D3DVSDT_D3DCOLOR), D3DVSD_END()};
  ASSERT_TRUE(decl.Parse(skip, &why));
  EXPECT_EQ(decl.Elements()[0].offset, 8u);
  EXPECT_EQ(decl.StreamSize(1), 12u);
}

TEST(PixelShader, FourTapFilterSumsWeightedTaps) {
  shader::CShaderProgram program = Program(kFilterPixel, Length(kFilterPixel));
  EXPECT_EQ(program.TexCoordMask(), 0xFu);
  const float weights[4] = {0.125f, 0.25f, 0.5f, 0.125f};
  float constants[8][4] = {};
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 4; ++c) constants[k][c] = weights[k];

  FunctionSampler sampler;
  // Texel of stage s at u: channel c = u + s * 0.1 + c * 0.05.
  sampler.texel = [](int s, float u, float, float* t) {
    for (int c = 0; c < 4; ++c) t[c] = u + static_cast<float>(s) * 0.1f + static_cast<float>(c) * 0.05f;
  };
  const int n = 150;  // three spans
  Span span(n);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 4; ++k) span.tex[k][0][i] = static_cast<float>(i) / 300.0f + static_cast<float>(k) * 0.01f;
  span.Run(program, constants, sampler);
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 4; ++c) {
      float tap[4];
      for (int k = 0; k < 4; ++k) {
        float t[4];
        sampler.texel(k, span.tex[k][0][i], 0.0f, t);
        tap[k] = t[c];
      }
      float r = tap[0] * weights[0];
      r = tap[1] * weights[1] + r;
      r = tap[2] * weights[2] + r;
      r = tap[3] * weights[3] + r;
      ASSERT_EQ(span.out[c][i], Clamp(r, 0.0f, 1.0f)) << i << " " << c;
    }
  }
  // One sampler call per tex instruction and span.
  EXPECT_EQ(sampler.stages, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}));
}

TEST(PixelShader, BitmapFadeRamp) {
  shader::CShaderProgram program = Program(kFadePixel, Length(kFadePixel));
  EXPECT_EQ(program.TexCoordMask(), 0x3u);
  FunctionSampler sampler;
  // Stage 0: the picture (fixed colour); stage 1: the mask, alpha = u.
  sampler.texel = [](int s, float u, float, float* t) {
    if (s == 0) {
      t[0] = 0.2f, t[1] = 0.4f, t[2] = 0.6f, t[3] = 0.9f;
    } else {
      t[0] = t[1] = t[2] = 0.0f;
      t[3] = u;
    }
  };
  const float masks[] = {0.0f, 0.25f, 0.5f, 1.0f};
  const int n = 4;
  for (int progress : {0, 128, 256, 512, 768, 1023}) {
    float f = static_cast<float>(progress) * 0.0009765625f;
    float constants[8][4] = {{f, f, f, f}};
    Span span(n);
    for (int i = 0; i < n; ++i) span.tex[1][0][i] = masks[i];
    span.Run(program, constants, sampler);
    for (int i = 0; i < n; ++i) {
      float m = masks[i];
      float expected = 1.0f - Clamp((f - m) + f, 0.0f, 1.0f);  // 1 - saturate(2f - m)
      EXPECT_FLOAT_EQ(span.out[3][i], expected) << progress << " " << m;
      EXPECT_FLOAT_EQ(span.out[0][i], 0.2f);
      EXPECT_FLOAT_EQ(span.out[2][i], 0.6f);
    }
  }
}

TEST(PixelShader, NoiseDependentReadMovesAndClampsTheCoordinate) {
  shader::CShaderProgram program = Program(kNoisePixel, Length(kNoisePixel));
  EXPECT_EQ(program.TexCoordMask(), 0x3u);
  const float k = 0.25f;
  float constants[8][4] = {{k, k, k, k}, {0.5f, 0.75f, 0, 0}, {0, 0, 0, 0}, {1.0f / 16, 1.0f / 16, 0, 0}};

  // Offsets per pixel (stage 1, red and green channels) and picture coordinates.
  struct Case {
    float u0, v0, red, green;
  } cases[] = {
      {0.10f, 0.20f, 1.0f, 0.5f},    // x moved right by k, inside
      {0.40f, 0.70f, 1.0f, 1.0f},    // moved past the far edge: c1 - c3
      {0.10f, 0.10f, 0.0f, 0.0f},    // moved below 0: c2
      {0.30f, 0.30f, 0.5f, 0.75f},   // neutral red (0.5 -> 0)
  };
  FunctionSampler sampler;
  sampler.texel = [&](int s, float u, float v, float* t) {
    if (s == 1) {
      const Case& c = cases[static_cast<int>(u)];
      t[0] = c.red, t[1] = c.green, t[2] = 0.5f, t[3] = 0.5f;
    } else {
      t[0] = u, t[1] = v, t[2] = 0.0f, t[3] = 1.0f;  // the picture shows where it was read
    }
  };
  const int n = 4;
  Span span(n);
  for (int i = 0; i < n; ++i) {
    span.tex[0][0][i] = cases[i].u0;
    span.tex[0][1][i] = cases[i].v0;
    span.tex[1][0][i] = static_cast<float>(i);  // selects the case in the sampler
  }
  span.Run(program, constants, sampler);
  for (int i = 0; i < n; ++i) {
    const Case& c = cases[i];
    float px = k * (2.0f * c.red - 1.0f) + c.u0;
    float py = k * (2.0f * c.green - 1.0f) + c.v0;
    px = 0.5f - px >= 0 ? px : 0.5f - 1.0f / 16;
    py = 0.75f - py >= 0 ? py : 0.75f - 1.0f / 16;
    px = px >= 0 ? px : 0.0f;
    py = py >= 0 ? py : 0.0f;
    EXPECT_FLOAT_EQ(span.out[0][i], px) << i;
    EXPECT_FLOAT_EQ(span.out[1][i], py) << i;
    EXPECT_EQ(span.out[3][i], 1.0f);
  }
  EXPECT_FLOAT_EQ(span.out[0][1], 0.4375f);
  EXPECT_EQ(span.out[0][2], 0.0f);
  EXPECT_EQ(sampler.stages, (std::vector<int>{1, 0}));  // phase 1 read, then the dependent read
}

TEST(PixelShader, RegisterRangesOfTheVersions) {
  // 0.75 + 0.75 = 1.5: clamped to 1 before the multiply in ps.1.1, kept in ps.1.4.
  const char* body = "add r0, c0, c0\nmul r0, r0, c1\n";
  float constants[8][4] = {{0.75f, 0.75f, 0.75f, 0.75f}, {0.5f, 0.5f, 0.5f, 0.5f}};
  FunctionSampler sampler;
  for (auto [version, expected] : {std::pair{"ps.1.1\n", 0.5f}, std::pair{"ps.1.4\n", 0.75f}}) {
    shader::CShaderProgram program = Program(std::string(version) + body);
    Span span(1);
    span.Run(program, constants, sampler);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(span.out[c][0], expected) << version;
  }
}

TEST(PixelShader, ConstantsAreClampedAndTheOutputSaturated) {
  shader::CShaderProgram program = Program("ps.1.4\nmul r0, c0, c1\nadd r0.a, r0, r0\n");
  float constants[8][4] = {{0.5f, 0.5f, 0.5f, 0.75f}, {2.0f, -3.0f, 0.25f, 1.0f}};
  FunctionSampler sampler;
  Span span(1);
  span.Run(program, constants, sampler);
  EXPECT_EQ(span.out[0][0], 0.5f);    // c1.x = 2 reads as 1
  EXPECT_EQ(span.out[1][0], 0.0f);    // -0.5 leaves as 0
  EXPECT_EQ(span.out[2][0], 0.125f);
  EXPECT_EQ(span.out[3][0], 1.0f);    // 1.5 held in r0.a, 1 at the output
}

TEST(PixelShader, CoissuedPairReadsBeforeItWrites) {
  shader::CShaderProgram program = Program("ps.1.1\nmov r0, c0\nmov r0.rgb, v0\n+ mov r0.a, r0.b\n");
  EXPECT_EQ(program.ColorMask(), 1u);
  float constants[8][4] = {{0.1f, 0.2f, 0.3f, 0.4f}};
  FunctionSampler sampler;
  Span span(1);
  span.color[0][0][0] = 0.7f, span.color[0][1][0] = 0.8f, span.color[0][2][0] = 0.9f;
  span.Run(program, constants, sampler);
  EXPECT_FLOAT_EQ(span.out[0][0], 0.7f);
  EXPECT_FLOAT_EQ(span.out[2][0], 0.9f);
  EXPECT_FLOAT_EQ(span.out[3][0], 0.3f);  // the old r0.b, not v0.b

  // Registers never written read 0: here r0.b before the pair writes it.
  shader::CShaderProgram fresh = Program("ps.1.1\nmov r0.rgb, c0\n+ mov r0.a, r0.b\n");
  Span again(1);
  again.Run(fresh, constants, sampler);
  EXPECT_FLOAT_EQ(again.out[2][0], 0.3f);
  EXPECT_EQ(again.out[3][0], 0.0f);
}

TEST(PixelShader, ThreadsRunOneProgramWithTheirOwnConstants) {
  shader::CShaderProgram program = Program("ps.1.1\nmul r0, v0, c0\n");
  std::vector<std::thread> threads;
  std::vector<int> bad(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      FunctionSampler sampler;
      for (int round = 0; round < 200; ++round) {
        // Each draw of each thread has its own constants.
        float w = static_cast<float>((t * 200 + round) % 97) / 96.0f;
        float constants[8][4] = {{w, w, w, w}};
        Span span(100);
        for (int i = 0; i < 100; ++i) span.color[0][0][i] = 1.0f;
        span.Run(program, constants, sampler);
        for (int i = 0; i < 100; ++i) bad[t] += span.out[0][i] != w;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad, (std::vector<int>{0, 0, 0, 0}));
}

TEST(ShaderProgram, SpanInputsOfThePixelPrograms) {
  EXPECT_EQ(Program(kFilterPixel, Length(kFilterPixel)).SpanInputMask(), 0x0Fu);  // sets 0-3, u and v
  EXPECT_EQ(Program(kFadePixel, Length(kFadePixel)).SpanInputMask(), 0x03u);
  EXPECT_EQ(Program(kNoisePixel, Length(kNoisePixel)).SpanInputMask(), 0x103u);   // texcrd reads t0.z
  EXPECT_EQ(Program("ps.1.1\nmov r0, v1\n").SpanInputMask(), 0x20000u);        // specular only
}

TEST(ShaderProgram, DecodeRejectsWhatTheExecutorLacks) {
  shader::CShaderProgram program;
  std::string why;
  const DWORD dp3[] = {0xFFFE0101, 0x00000008, 0x800F0000, 0x90E40000, 0x90E40001, 0x0000FFFF};
  EXPECT_FALSE(program.Decode(dp3, &why));
  EXPECT_EQ(why, "unsupported instruction token 0x00000008");
  const DWORD vs2[] = {0xFFFE0200, 0x0000FFFF};
  EXPECT_FALSE(program.Decode(vs2, &why));
  EXPECT_EQ(why, "unsupported version token 0xFFFE0200");
  const DWORD negate[] = {0xFFFF0101, 0x00000001, 0x800F0000, 0x91E40000, 0x0000FFFF};
  EXPECT_FALSE(program.Decode(negate, &why));
  EXPECT_EQ(why, "unsupported source modifier in 0x91E40000");
  const DWORD comment[] = {0xFFFF0101, 0x0002FFFE, 0x12345678, 0x9ABCDEF0, 0x00000001, 0x800F0000, 0x90E40000,
                           0x0000FFFF};
  ASSERT_TRUE(program.Decode(comment, &why)) << why;
  EXPECT_EQ(program.Instructions().size(), 1u);
  EXPECT_EQ(program.Tokens().size(), 8u);
}

}  // namespace
