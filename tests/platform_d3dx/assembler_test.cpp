#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/d3d8/shader_tokens.h"
#include "platform/d3dx/d3dx8.h"
#include "platform_d3dx/shader_texts.h"

namespace {

using namespace shader_texts;

struct Result {
  HRESULT hr = E_FAIL;
  std::vector<DWORD> tokens;
  std::string errors;
};

Result Assemble(const char* text, UINT length) {
  Result r;
  LPD3DXBUFFER code = nullptr;
  LPD3DXBUFFER errors = nullptr;
  r.hr = D3DXAssembleShader(text, length, 0, nullptr, &code, &errors);
  if (code != nullptr) {
    const DWORD* p = static_cast<const DWORD*>(code->GetBufferPointer());
    r.tokens.assign(p, p + code->GetBufferSize() / sizeof(DWORD));
    code->Release();
  }
  if (errors != nullptr) {
    r.errors = static_cast<const char*>(errors->GetBufferPointer());
    errors->Release();
  }
  return r;
}

Result Assemble(const std::string& text) { return Assemble(text.data(), static_cast<UINT>(text.size())); }

// True when `part` appears in `tokens` starting at `at`.
::testing::AssertionResult TokensAt(const std::vector<DWORD>& tokens, size_t at, std::vector<DWORD> part) {
  for (size_t i = 0; i < part.size(); ++i) {
    if (at + i >= tokens.size() || tokens[at + i] != part[i]) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "token %zu: got 0x%08X, want 0x%08X", at + i,
                    at + i < tokens.size() ? tokens[at + i] : 0u, part[i]);
      return ::testing::AssertionFailure() << buf;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(Assembler, TextLengthsAreTheStoredOnes) {
  EXPECT_EQ(Length(kFilterVertex), 235u);
  EXPECT_EQ(Length(kFilterPixel), 149u);
  EXPECT_EQ(Length(kNoiseVertex), 58u);
  EXPECT_EQ(Length(kNoisePixel), 242u);
  EXPECT_EQ(Length(kFadeVertex), 62u);
  EXPECT_EQ(Length(kFadePixel), 130u);
}

TEST(Assembler, FilterVertexProgram) {
  Result r = Assemble(kFilterVertex, Length(kFilterVertex));
  ASSERT_EQ(r.hr, S_OK) << r.errors;
  ASSERT_EQ(r.tokens.size(), 53u);
  EXPECT_EQ(r.tokens.front(), 0xFFFE0100u);
  EXPECT_EQ(r.tokens.back(), 0x0000FFFFu);
  EXPECT_TRUE(TokensAt(r.tokens, 1, {0x00000001, 0xC00F0000, 0x90E40000}));              // mov oPos, v0
  EXPECT_TRUE(TokensAt(r.tokens, 4, {0x00000002, 0x800F0000, 0x90E40001, 0xA0E40000}));  // add r0, v1, c0
  EXPECT_TRUE(TokensAt(r.tokens, 20, {0x0000000B, 0x800F0000, 0x80E40000, 0xA0E40004}));  // max r0, r0, c4
  EXPECT_TRUE(TokensAt(r.tokens, 48, {0x0000000A, 0xE00F0003, 0x80E40003, 0xA0E40005}));  // min oT3, r3, c5
}

TEST(Assembler, FilterPixelProgram) {
  Result r = Assemble(kFilterPixel, Length(kFilterPixel));
  ASSERT_EQ(r.hr, S_OK) << r.errors;
  ASSERT_EQ(r.tokens.size(), 29u);
  EXPECT_EQ(r.tokens.front(), 0xFFFF0100u);
  EXPECT_TRUE(TokensAt(r.tokens, 1, {0x00000042, 0xB00F0000, 0x00000042, 0xB00F0001}));  // tex t0; tex t1
  EXPECT_TRUE(TokensAt(r.tokens, 9, {0x00000005, 0x800F0000, 0xB0E40000, 0xA0E40000}));  // mul r0, t0, c0
  EXPECT_TRUE(TokensAt(r.tokens, 23, {0x00000004, 0x800F0000, 0xB0E40003, 0xA0E40003, 0x80E40000, 0x0000FFFF}));
}

TEST(Assembler, NoisePixelProgramWithPhaseAndDependentRead) {
  Result r = Assemble(kNoisePixel, Length(kNoisePixel));
  ASSERT_EQ(r.hr, S_OK) << r.errors;
  EXPECT_EQ(r.tokens.front(), 0xFFFF0104u);
  EXPECT_TRUE(TokensAt(r.tokens, 1, {0x00000040, 0x80070000, 0xB0A40000}));              // texcrd r0.rgb, t0.xyz
  EXPECT_TRUE(TokensAt(r.tokens, 4, {0x00000042, 0x800F0001, 0xB0E40001}));              // texld r1, t1
  EXPECT_TRUE(TokensAt(r.tokens, 7, {0x00000004, 0x80070001, 0xA0E40000, 0x84E40001, 0x80E40000}));  // mad _bx2
  EXPECT_TRUE(TokensAt(r.tokens, 25, {0x00000058, 0x80070001, 0x80E40001, 0x80E40001, 0xA0E40002}));  // cmp
  EXPECT_TRUE(TokensAt(r.tokens, 30, {0x0000FFFD, 0x00000042, 0x800F0000, 0x80E40001, 0x0000FFFF}));  // phase; texld
  EXPECT_EQ(r.tokens.size(), 35u);
}

TEST(Assembler, FadePixelProgramWithSaturateComplementAndCoissue) {
  Result r = Assemble(kFadePixel, Length(kFadePixel));
  ASSERT_EQ(r.hr, S_OK) << r.errors;
  EXPECT_TRUE(TokensAt(r.tokens, 5, {0x00000003, 0x80080001, 0xA0E40000, 0xB0E40001}));  // sub r1.a, c0, t1
  EXPECT_TRUE(TokensAt(r.tokens, 9, {0x00000002, 0x80180001, 0x80E40001, 0xA0E40000}));  // add_sat r1.a, r1, c0
  EXPECT_TRUE(TokensAt(r.tokens, 13, {0x00000001, 0x80070000, 0xB0E40000}));             // mov r0.rgb, t0
  EXPECT_TRUE(TokensAt(r.tokens, 16, {0x40000001, 0x80080000, 0x86E40001, 0x0000FFFF}));  // + mov r0.a, 1-r1
}

TEST(Assembler, PassThroughVertexPrograms) {
  for (auto [text, length, last] : {std::tuple{kNoiseVertex, Length(kNoiseVertex), 0x90E40002u},
                                    std::tuple{kFadeVertex, Length(kFadeVertex), 0x90E40001u}}) {
    Result r = Assemble(text, length);
    ASSERT_EQ(r.hr, S_OK) << r.errors;
    ASSERT_EQ(r.tokens.size(), 11u);
    EXPECT_TRUE(TokensAt(r.tokens, 7, {0x00000001, 0xE00F0001, last, 0x0000FFFF}));  // mov oT1, vN
  }
}

TEST(Assembler, SwizzlesMasksAndComments) {
  Result r = Assemble("vs.1.1 ; version\nmov r0.xz, v0.yyzw // keep\nmov oT0.xy, c95.w\n");
  ASSERT_EQ(r.hr, S_OK) << r.errors;
  EXPECT_TRUE(TokensAt(r.tokens, 0, {0xFFFE0101, 0x00000001, 0x80050000, 0x90E50000, 0x00000001, 0xE0030000,
                                     0xA0FF005F, 0x0000FFFF}));
}

TEST(Assembler, ErrorsNameTheLineAndFail) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"vs.1.0\ndp5 r0, v0\n", "(2): error: unknown instruction 'dp5'"},
      {"vs.1.0\nmov r0, x3\n", "(2): error: unknown register 'x3' in vs.1.0"},
      {"ps.1.0\ntex t0\nmov r0, t0_x9\n", "(3): error: unknown source modifier '_x9' in 't0_x9'"},
      {"ps.1.0\nmov_x2 r0, v0\n", "(2): error: unknown instruction modifier '_x2'"},
      {"ps.1.0\nmov r0, -v0\n", "(2): error: unknown source modifier in '-v0'"},
      {"ps.1.0\nmov r2, v0\n", "(2): error: register 'r2' is out of range in ps.1.0"},
      {"ps.1.0\nmax r0, v0, v1\n", "(2): error: instruction 'max' is not supported in ps.1.0"},
      {"ps.1.1\ncmp r0, v0, v1, c0\n", "(2): error: instruction 'cmp' is not supported in ps.1.1"},
      {"vs.1.0\nmov oPos, t0\n", "(2): error: unknown register 't0' in vs.1.0"},
      {"vs.1.0\nmov v0, r0\n", "(2): error: register 'v0' cannot be written by 'mov'"},
      {"vs.1.0\nadd r0, v0\n", "(2): error: 'add' takes 3 operands, 2 given"},
      {"vs.1.0\nmov r0.yx, v0\n", "(2): error: invalid write mask in 'r0.yx'"},
      {"vs.1.0\nmov r0, v0.xq\n", "(2): error: invalid swizzle in 'v0.xq'"},
      {"vs.2.0\nmov r0, v0\n", "(1): error: unknown shader version 'vs.2.0'"},
      {"mov r0, v0\n", "(1): error: unknown shader version 'mov r0, v0'"},
      {"\n\n", "(3): error: missing version (vs.1.x or ps.1.x)"},
      {"ps.1.4\ntexld r0, r1\n", "(2): error: register 'r1' cannot be read by 'texld'"},
      {"ps.1.0\n+ mov r0.a, v0\n", "(2): error: co-issued instruction must follow a single instruction"},
      {"ps.1.0\nmov r0.rgb, v0\n+ mov r0.rgb, v1\n",
       "(3): error: co-issued instructions must write colour and alpha separately"},
      {"ps.1.4\nphase\nphase\n", "(3): error: second 'phase'"},
  };
  for (const auto& c : cases) {
    Result r = Assemble(c.text);
    EXPECT_EQ(r.hr, D3DXERR_INVALIDDATA) << c.text;
    EXPECT_TRUE(r.tokens.empty()) << c.text;
    EXPECT_EQ(r.errors, std::string(c.message) + "\n") << c.text;
  }
}

TEST(Assembler, EveryBadLineIsReported) {
  Result r = Assemble("vs.1.0\nfoo r0, v0\nmov r0, v0\nmov r0, q1\n");
  EXPECT_EQ(r.hr, D3DXERR_INVALIDDATA);
  EXPECT_EQ(r.errors, "(2): error: unknown instruction 'foo'\n(4): error: unknown register 'q1' in vs.1.0\n");
}

TEST(Assembler, ArgumentsAndOutputs) {
  LPD3DXBUFFER code = reinterpret_cast<LPD3DXBUFFER>(1);
  LPD3DXBUFFER constants = reinterpret_cast<LPD3DXBUFFER>(1);
  EXPECT_EQ(D3DXAssembleShader(nullptr, 0, 0, nullptr, &code, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(code, nullptr);
  EXPECT_EQ(D3DXAssembleShader(kFilterPixel, Length(kFilterPixel), 0, nullptr, nullptr, nullptr),
            D3DERR_INVALIDCALL);
  // The text is read only up to the given length: "ps.1.0" alone is a program without instructions.
  Result versionOnly = Assemble(kFilterPixel, 6);
  EXPECT_EQ(versionOnly.hr, S_OK);
  EXPECT_EQ(versionOnly.tokens, (std::vector<DWORD>{0xFFFF0100, 0x0000FFFF}));
  ASSERT_EQ(D3DXAssembleShader(kFilterPixel, Length(kFilterPixel), 0, &constants, &code, nullptr), S_OK);
  EXPECT_EQ(constants, nullptr);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->GetBufferSize(), 29u * 4u);
  EXPECT_EQ(code->AddRef(), 2u);
  EXPECT_EQ(code->Release(), 1u);
  EXPECT_EQ(code->Release(), 0u);
}

}  // namespace
