// Decoded Direct3D 8 shader programs and vertex stream declarations, as the
// software device keeps them after CreateVertexShader / CreatePixelShader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/win_types.h"

namespace shader {

// Register slots of the span executor. Vertex programs: r0-r11, v0-v15, oPos,
// oT0-oT7. Pixel programs: r0-r5, t0-t5, v0-v1. Constants are addressed apart.
enum : int {
  kVsTemp = 0,
  kVsInput = 12,
  kVsPosition = 28,
  kVsTexOut = 29,
  kVsSlots = 37,
  kPsTemp = 0,
  kPsTexture = 6,
  kPsColor = 12,
  kPsSlots = 14,
};
constexpr int kVsConstants = 96;
constexpr int kPsConstants = 8;

struct Operand {
  bool constant = false;  // a c# register: `index` is the constant number
  int index = 0;          // slot, or constant number
  int number = 0;         // register number as written (stage or texture set for t#)
  DWORD type = 0;         // D3DSPR_*
  unsigned mask = 0xF;    // destination write mask, bit 0 = x
  uint8_t swizzle[4] = {0, 1, 2, 3};
  DWORD modifier = 0;     // D3DSPSM_* (source)
  bool saturate = false;  // destination
};

struct Instruction {
  DWORD opcode = 0;
  bool coissue = false;  // runs together with the instruction before it
  Operand dst;
  int sourceCount = 0;
  Operand src[3];
};

class CShaderProgram {
 public:
  // Decodes tokens from the version token through the end token. False, with a
  // message, for a stream that is malformed or uses what the executor lacks.
  bool Decode(const DWORD* tokens, std::string* error);

  bool IsPixelShader() const { return m_pixel; }
  int Major() const { return m_major; }
  int Minor() const { return m_minor; }
  const std::vector<DWORD>& Tokens() const { return m_tokens; }
  const std::vector<Instruction>& Instructions() const { return m_instructions; }

  // Bit k: texture coordinate set k (pixel) / oTk (vertex) is read / written.
  unsigned TexCoordMask() const { return m_texCoordMask; }
  // Bit k: colour input vk of a pixel program is read.
  unsigned ColorMask() const { return m_colorMask; }
  // Interpolated inputs a pixel program reads: bit t texture coordinate set t
  // (u, v), bit 8 + t its w and q, bit 16 the diffuse and bit 17 the specular
  // colour.
  uint32_t SpanInputMask() const { return m_spanInputs; }
  // Bit k: input register vk of a vertex program is read.
  unsigned InputMask() const { return m_inputMask; }
  // Constant registers read, ascending.
  const std::vector<int>& ConstantsUsed() const { return m_constants; }
  // Temporary and texture register slots read before anything writes them;
  // they start at zero.
  const std::vector<int>& SlotsReadFirst() const { return m_readFirst; }

 private:
  bool Fail(std::string* error, const std::string& message);
  bool DecodeOperand(DWORD token, bool dest, Operand* op, std::string* why) const;

  bool m_pixel = false;
  int m_major = 0, m_minor = 0;
  std::vector<DWORD> m_tokens;
  std::vector<Instruction> m_instructions;
  unsigned m_texCoordMask = 0;
  unsigned m_colorMask = 0;
  unsigned m_inputMask = 0;
  uint32_t m_spanInputs = 0;
  std::vector<int> m_constants;
  std::vector<int> m_readFirst;
};

// One input register fed from a vertex stream.
struct VertexElement {
  int stream = 0;
  int reg = 0;
  DWORD type = 0;  // D3DVSDT_*
  UINT offset = 0;  // bytes from the start of the vertex in its stream
};

class CVertexDeclaration {
 public:
  // Parses stream declaration tokens through the end token 0xFFFFFFFF. False,
  // with a message, for tokens it does not handle.
  bool Parse(const DWORD* tokens, std::string* error);

  const std::vector<VertexElement>& Elements() const { return m_elements; }
  // The declaration's tokens including the end token.
  const std::vector<DWORD>& Tokens() const { return m_tokens; }
  // Bytes of one vertex in the stream as declared (elements and skips).
  UINT StreamSize(int stream) const { return stream >= 0 && stream < 16 ? m_streamSize[stream] : 0; }

 private:
  std::vector<VertexElement> m_elements;
  std::vector<DWORD> m_tokens;
  UINT m_streamSize[16] = {};
};

}  // namespace shader
