// Assembler for vs.1.0/1.1 and ps.1.0-1.4 program texts: one instruction a
// line, operands separated by commas, ';' or "//" starting a comment. Covers
// the instructions, registers and modifiers the engine's programs use; anything
// else is reported with its line number.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/d3d8/shader_tokens.h"
#include "platform/d3dx/d3dx8.h"
#include "platform/d3dx/d3dx_buffer.h"
#include "platform/d3dx/d3dx_shader_backend.h"

namespace {

// Program kinds and versions, one bit each, for the instruction table.
enum : unsigned {
  kVs10 = 1u << 0,
  kVs11 = 1u << 1,
  kPs10 = 1u << 2,
  kPs11 = 1u << 3,
  kPs12 = 1u << 4,
  kPs13 = 1u << 5,
  kPs14 = 1u << 6,
  kVsAll = kVs10 | kVs11,
  kPs1x = kPs10 | kPs11 | kPs12 | kPs13,
  kPsAll = kPs1x | kPs14,
  kAll = kVsAll | kPsAll,
};

struct OpInfo {
  const char* name;
  DWORD opcode;
  int sources;    // source operands after the destination
  bool dest;      // has a destination operand
  unsigned versions;
};

constexpr OpInfo kOps[] = {
    {"mov", D3DSIO_MOV, 1, true, kAll},
    {"add", D3DSIO_ADD, 2, true, kAll},
    {"sub", D3DSIO_SUB, 2, true, kAll},
    {"mul", D3DSIO_MUL, 2, true, kAll},
    {"mad", D3DSIO_MAD, 3, true, kAll},
    {"min", D3DSIO_MIN, 2, true, kVsAll},
    {"max", D3DSIO_MAX, 2, true, kVsAll},
    {"cmp", D3DSIO_CMP, 3, true, kPs12 | kPs13 | kPs14},
    {"tex", D3DSIO_TEX, 0, true, kPs1x},
    {"texld", D3DSIO_TEX, 1, true, kPs14},
    {"texcrd", D3DSIO_TEXCOORD, 1, true, kPs14},
    {"phase", D3DSIO_PHASE, 0, false, kPs14},
};

struct RegLimits {
  int temps, inputs, consts, textures, texOutputs;
};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

int ComponentIndex(char c) {
  switch (c) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'w': case 'a': return 3;
    default: return -1;
  }
}

class CAssembler {
 public:
  CAssembler(const char* text, size_t length) : m_text(text, length) {}

  bool Run() {
    size_t pos = 0;
    int line = 0;
    while (pos <= m_text.size()) {
      size_t end = m_text.find('\n', pos);
      if (end == std::string_view::npos) end = m_text.size();
      ++line;
      m_line = line;
      Line(m_text.substr(pos, end - pos));
      pos = end + 1;
    }
    m_line = line;
    if (!m_haveVersion && m_errors.empty()) Error("missing version (vs.1.x or ps.1.x)");
    m_tokens.push_back(D3DSHADER_END_TOKEN);
    return m_errors.empty();
  }

  const std::vector<DWORD>& Tokens() const { return m_tokens; }
  const std::string& Errors() const { return m_errors; }

 private:
  void Error(const std::string& message) {
    m_errors += "(" + std::to_string(m_line) + "): error: " + message + "\n";
  }

  void Line(std::string_view raw) {
    size_t cut = raw.find(';');
    size_t slashes = raw.find("//");
    if (slashes < cut) cut = slashes;
    if (cut != std::string_view::npos) raw = raw.substr(0, cut);
    std::string_view line = Trim(raw);
    if (line.empty()) return;
    if (!m_haveVersion) {
      Version(line);
      return;
    }
    Instruction(line);
  }

  void Version(std::string_view line) {
    std::string v = Lower(line);
    static const struct {
      const char* text;
      unsigned bit;
      DWORD token;
    } kVersions[] = {
        {"vs.1.0", kVs10, D3DVS_VERSION(1, 0)}, {"vs.1.1", kVs11, D3DVS_VERSION(1, 1)},
        {"ps.1.0", kPs10, D3DPS_VERSION(1, 0)}, {"ps.1.1", kPs11, D3DPS_VERSION(1, 1)},
        {"ps.1.2", kPs12, D3DPS_VERSION(1, 2)}, {"ps.1.3", kPs13, D3DPS_VERSION(1, 3)},
        {"ps.1.4", kPs14, D3DPS_VERSION(1, 4)},
    };
    m_haveVersion = true;  // one attempt: the first line decides
    for (const auto& ver : kVersions) {
      if (v == ver.text) {
        m_version = ver.bit;
        m_tokens.push_back(ver.token);
        if (m_version & kVsAll) {
          m_limits = {12, 16, 96, 0, 8};
        } else if (m_version & kPs14) {
          m_limits = {6, 2, 8, 6, 0};
        } else {
          m_limits = {2, 2, 8, 4, 0};
        }
        return;
      }
    }
    Error("unknown shader version '" + std::string(line) + "'");
    m_version = 0;
  }

  bool IsPixel() const { return (m_version & kPsAll) != 0; }

  const char* VersionName() const {
    switch (m_version) {
      case kVs10: return "vs.1.0";
      case kVs11: return "vs.1.1";
      case kPs10: return "ps.1.0";
      case kPs11: return "ps.1.1";
      case kPs12: return "ps.1.2";
      case kPs13: return "ps.1.3";
      case kPs14: return "ps.1.4";
      default: return "?";
    }
  }

  void Instruction(std::string_view line) {
    if (m_version == 0) return;  // bad version line: already reported
    bool coissue = false;
    if (line.front() == '+') {
      coissue = true;
      line = Trim(line.substr(1));
      if (line.empty()) {
        Error("missing instruction after '+'");
        return;
      }
    }
    size_t nameEnd = 0;
    while (nameEnd < line.size() && !std::isspace(static_cast<unsigned char>(line[nameEnd]))) ++nameEnd;
    std::string mnemonic = Lower(line.substr(0, nameEnd));
    std::string_view rest = Trim(line.substr(nameEnd));

    // Instruction modifiers follow the name: "add_sat".
    std::string name = mnemonic;
    bool saturate = false;
    size_t underscore = mnemonic.find('_');
    if (underscore != std::string::npos) {
      name = mnemonic.substr(0, underscore);
      std::string mod = mnemonic.substr(underscore);
      if (mod == "_sat") {
        saturate = true;
      } else {
        if (FindOp(name) == nullptr) {
          Error("unknown instruction '" + mnemonic + "'");
        } else {
          Error("unknown instruction modifier '" + mod + "'");
        }
        return;
      }
    }
    const OpInfo* op = FindOp(name);
    if (op == nullptr) {
      Error("unknown instruction '" + mnemonic + "'");
      return;
    }
    if ((op->versions & m_version) == 0) {
      Error("instruction '" + name + "' is not supported in " + VersionName());
      return;
    }
    if (saturate && (!op->dest || op->opcode == D3DSIO_TEX || op->opcode == D3DSIO_TEXCOORD || !IsPixel())) {
      Error("'_sat' is not allowed on '" + name + "'");
      return;
    }

    std::vector<std::string_view> operands;
    if (!rest.empty()) {
      size_t p = 0;
      while (true) {
        size_t comma = rest.find(',', p);
        std::string_view part = Trim(rest.substr(p, comma == std::string_view::npos ? std::string_view::npos : comma - p));
        operands.push_back(part);
        if (comma == std::string_view::npos) break;
        p = comma + 1;
      }
    }
    int wanted = (op->dest ? 1 : 0) + op->sources;
    if (static_cast<int>(operands.size()) != wanted) {
      Error("'" + name + "' takes " + std::to_string(wanted) + " operand" + (wanted == 1 ? "" : "s") + ", " +
            std::to_string(operands.size()) + " given");
      return;
    }
    for (auto o : operands) {
      if (o.empty()) {
        Error("empty operand");
        return;
      }
    }

    if (op->opcode == D3DSIO_PHASE) {
      if (coissue) {
        Error("'phase' cannot be co-issued");
        return;
      }
      if (m_phaseSeen) {
        Error("second 'phase'");
        return;
      }
      m_phaseSeen = true;
      m_lastInstruction = -1;
      m_tokens.push_back(D3DSHADER_PHASE_TOKEN);
      return;
    }

    std::vector<DWORD> params;
    DWORD dstMask = 0;
    Reg dst;
    if (op->dest) {
      if (!Destination(operands[0], *op, saturate, &dst, &dstMask)) return;
      params.push_back(dst.token);
    }
    for (int i = 0; i < op->sources; ++i) {
      DWORD token = 0;
      if (!Source(operands[1 + i], *op, &token)) return;
      params.push_back(token);
    }

    DWORD instruction = op->opcode;
    if (coissue) {
      if (!IsPixel()) {
        Error("co-issue '+' is only allowed in pixel shaders");
        return;
      }
      if (m_lastInstruction < 0 || m_lastCoissued) {
        Error("co-issued instruction must follow a single instruction");
        return;
      }
      DWORD a = m_lastMask, b = dstMask;
      bool split = (a == D3DSP_WRITEMASK_3 && (b & D3DSP_WRITEMASK_3) == 0 && b != 0) ||
                   (b == D3DSP_WRITEMASK_3 && (a & D3DSP_WRITEMASK_3) == 0 && a != 0);
      if (!split) {
        Error("co-issued instructions must write colour and alpha separately");
        return;
      }
      instruction |= D3DSI_COISSUE;
    }
    m_lastInstruction = static_cast<int>(m_tokens.size());
    m_lastCoissued = coissue;
    m_lastMask = dstMask;
    m_tokens.push_back(instruction);
    m_tokens.insert(m_tokens.end(), params.begin(), params.end());
  }

  static const OpInfo* FindOp(const std::string& name) {
    for (const auto& op : kOps) {
      if (name == op.name) return &op;
    }
    return nullptr;
  }

  struct Reg {
    DWORD type = 0;
    int number = 0;
    char letter = 0;  // 'r', 'v', 'c', 't', 'p' (oPos), 'o' (oT#)
    DWORD token = 0;
  };

  // Parses a register name ("r0", "oT3", "oPos"); false after reporting.
  bool Register(std::string_view text, Reg* reg) {
    std::string name = Lower(text);
    std::string shown(text);
    if (name == "opos") {
      if (IsPixel()) return UnknownRegister(shown);
      reg->type = D3DSPR_RASTOUT;
      reg->number = D3DSRO_POSITION;
      reg->letter = 'p';
      return true;
    }
    size_t digits = 0;
    while (digits < name.size() && std::isalpha(static_cast<unsigned char>(name[digits]))) ++digits;
    std::string prefix = name.substr(0, digits);
    std::string number = name.substr(digits);
    if (number.empty() || number.size() > 3 ||
        number.find_first_not_of("0123456789") != std::string::npos) {
      return UnknownRegister(shown);
    }
    int n = std::stoi(number);
    int limit = 0;
    if (prefix == "r") {
      reg->type = D3DSPR_TEMP;
      reg->letter = 'r';
      limit = m_limits.temps;
    } else if (prefix == "v") {
      reg->type = D3DSPR_INPUT;
      reg->letter = 'v';
      limit = m_limits.inputs;
    } else if (prefix == "c") {
      reg->type = D3DSPR_CONST;
      reg->letter = 'c';
      limit = m_limits.consts;
    } else if (prefix == "t" && IsPixel()) {
      reg->type = D3DSPR_TEXTURE;
      reg->letter = 't';
      limit = m_limits.textures;
    } else if (prefix == "ot" && !IsPixel()) {
      reg->type = D3DSPR_TEXCRDOUT;
      reg->letter = 'o';
      limit = m_limits.texOutputs;
    } else {
      return UnknownRegister(shown);
    }
    if (n >= limit) {
      Error("register '" + shown + "' is out of range in " + VersionName());
      return false;
    }
    reg->number = n;
    return true;
  }

  bool UnknownRegister(const std::string& shown) {
    Error(std::string("unknown register '") + shown + "' in " + VersionName());
    return false;
  }

  bool Destination(std::string_view text, const OpInfo& op, bool saturate, Reg* reg, DWORD* maskOut) {
    std::string_view name = text;
    std::string_view comps;
    size_t dot = text.find('.');
    if (dot != std::string_view::npos) {
      name = text.substr(0, dot);
      comps = text.substr(dot + 1);
    }
    size_t underscore = name.find('_');
    if (underscore != std::string_view::npos) {
      Error("unknown destination modifier '" + std::string(name.substr(underscore)) + "'");
      return false;
    }
    if (!name.empty() && (name.front() == '-' || name.front() == '1')) {
      Error("source modifier on destination '" + std::string(text) + "'");
      return false;
    }
    if (!Register(name, reg)) return false;

    // Which registers may be written.
    bool ok = false;
    if (op.opcode == D3DSIO_TEX && !(m_version & kPs14)) {
      ok = reg->letter == 't';  // ps.1.0-1.3 "tex tN"
    } else if (op.opcode == D3DSIO_TEX || op.opcode == D3DSIO_TEXCOORD) {
      ok = reg->letter == 'r';
    } else if (IsPixel()) {
      ok = reg->letter == 'r' || (reg->letter == 't' && !(m_version & kPs14));
    } else {
      ok = reg->letter == 'r' || reg->letter == 'p' || reg->letter == 'o';
    }
    if (!ok) {
      Error("register '" + std::string(name) + "' cannot be written by '" + op.name + "'");
      return false;
    }

    DWORD mask = D3DSP_WRITEMASK_ALL;
    if (dot != std::string_view::npos) {
      mask = 0;
      int last = -1;
      if (comps.empty() || comps.size() > 4) return BadMask(text);
      for (char c : Lower(comps)) {
        int i = ComponentIndex(c);
        if (i < 0 || i <= last) return BadMask(text);
        last = i;
        mask |= D3DSP_WRITEMASK_0 << i;
      }
      if (IsPixel() && mask != D3DSP_WRITEMASK_ALL &&
          mask != (D3DSP_WRITEMASK_0 | D3DSP_WRITEMASK_1 | D3DSP_WRITEMASK_2) && mask != D3DSP_WRITEMASK_3 &&
          !(m_version & kPs14)) {
        Error("write mask '." + std::string(comps) + "' is not allowed in " + VersionName());
        return false;
      }
    }
    if (op.opcode == D3DSIO_TEX && mask != D3DSP_WRITEMASK_ALL) {
      Error("'" + std::string(op.name) + "' writes all components");
      return false;
    }
    *maskOut = mask;
    reg->token = D3DSP_PARAM_BIT | (reg->type << D3DSP_REGTYPE_SHIFT) | static_cast<DWORD>(reg->number) | mask |
                 (saturate ? D3DSPDM_SATURATE : 0);
    return true;
  }

  bool BadMask(std::string_view text) {
    Error("invalid write mask in '" + std::string(text) + "'");
    return false;
  }

  bool Source(std::string_view text, const OpInfo& op, DWORD* token) {
    DWORD mod = D3DSPSM_NONE;
    std::string_view body = text;
    if (body.size() >= 2 && body[0] == '1' && body[1] == '-') {
      mod = D3DSPSM_COMP;
      body = Trim(body.substr(2));
    }
    std::string_view comps;
    bool haveSwizzle = false;
    size_t dot = body.find('.');
    if (dot != std::string_view::npos) {
      comps = body.substr(dot + 1);
      body = body.substr(0, dot);
      haveSwizzle = true;
    }
    size_t underscore = body.find('_');
    if (underscore != std::string_view::npos) {
      std::string suffix = Lower(body.substr(underscore));
      body = body.substr(0, underscore);
      if (suffix == "_bx2" && mod == D3DSPSM_NONE && IsPixel()) {
        mod = D3DSPSM_SIGN;
      } else {
        Error("unknown source modifier '" + suffix + "' in '" + std::string(text) + "'");
        return false;
      }
    }
    if (body.empty() || !(std::isalpha(static_cast<unsigned char>(body.front())))) {
      Error("unknown source modifier in '" + std::string(text) + "'");
      return false;
    }
    Reg reg;
    if (!Register(body, &reg)) return false;

    bool ok = false;
    if (op.opcode == D3DSIO_TEXCOORD) {
      ok = reg.letter == 't';
    } else if (op.opcode == D3DSIO_TEX) {
      ok = reg.letter == 't' || (reg.letter == 'r' && m_phaseSeen);
    } else if (IsPixel()) {
      ok = reg.letter == 'r' || reg.letter == 'c' || reg.letter == 'v' || (reg.letter == 't' && !(m_version & kPs14));
    } else {
      ok = reg.letter == 'r' || reg.letter == 'c' || reg.letter == 'v';
    }
    if (!ok) {
      Error("register '" + std::string(body) + "' cannot be read by '" + op.name + "'");
      return false;
    }
    if ((op.opcode == D3DSIO_TEX || op.opcode == D3DSIO_TEXCOORD) && mod != D3DSPSM_NONE) {
      Error("source modifier not allowed on '" + std::string(op.name) + "'");
      return false;
    }

    DWORD swizzle = D3DSP_NOSWIZZLE;
    if (haveSwizzle) {
      std::string c = Lower(comps);
      if (c.empty() || c.size() > 4) {
        Error("invalid swizzle in '" + std::string(text) + "'");
        return false;
      }
      int idx[4];
      for (size_t i = 0; i < 4; ++i) {
        int k = ComponentIndex(c[i < c.size() ? i : c.size() - 1]);
        if (k < 0) {
          Error("invalid swizzle in '" + std::string(text) + "'");
          return false;
        }
        idx[i] = k;
      }
      if ((op.opcode == D3DSIO_TEX || op.opcode == D3DSIO_TEXCOORD) &&
          !(idx[0] == 0 && idx[1] == 1 && idx[2] == 2 && (c.size() == 3 || idx[3] == 3))) {
        Error("invalid selector in '" + std::string(text) + "'");
        return false;
      }
      swizzle = static_cast<DWORD>(idx[0] | idx[1] << 2 | idx[2] << 4 | idx[3] << 6) << D3DSP_SWIZZLE_SHIFT;
    }
    *token = D3DSP_PARAM_BIT | (reg.type << D3DSP_REGTYPE_SHIFT) | static_cast<DWORD>(reg.number) | swizzle | mod;
    return true;
  }

  std::string_view m_text;
  std::vector<DWORD> m_tokens;
  std::string m_errors;
  int m_line = 0;
  bool m_haveVersion = false;
  unsigned m_version = 0;
  RegLimits m_limits{};
  bool m_phaseSeen = false;
  int m_lastInstruction = -1;
  bool m_lastCoissued = false;
  DWORD m_lastMask = 0;
};

}  // namespace

HRESULT D3DXAssembleShader(LPCVOID srcData, UINT srcDataLen, DWORD /*flags*/, LPD3DXBUFFER* constants,
                           LPD3DXBUFFER* compiledShader, LPD3DXBUFFER* compilationErrors) {
  if (constants != nullptr) *constants = nullptr;
  if (compilationErrors != nullptr) *compilationErrors = nullptr;
  if (compiledShader != nullptr) *compiledShader = nullptr;
  if (srcData == nullptr || compiledShader == nullptr) return D3DERR_INVALIDCALL;

  d3dx::InstallShaderBackend();
  CAssembler assembler(static_cast<const char*>(srcData), srcDataLen);
  if (!assembler.Run()) {
    if (compilationErrors != nullptr) {
      const std::string& text = assembler.Errors();
      *compilationErrors = d3dx::CreateBuffer(text.c_str(), text.size() + 1);
    }
    return D3DXERR_INVALIDDATA;
  }
  const auto& tokens = assembler.Tokens();
  *compiledShader = d3dx::CreateBuffer(tokens.data(), tokens.size() * sizeof(DWORD));
  return S_OK;
}
