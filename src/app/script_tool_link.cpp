#include "app/script_tool_link.h"

#include <cstring>

#include "app/app_environment.h"
#include "foundation/singleton.h"

namespace {
const char kMappingName[] = "ScriptToolInterfaceShareMapping";
}

CScriptToolShare::CScriptToolShare() : m_pBlock(nullptr) {
  m_Memory.Create(kMappingName, ScriptToolBlock::kSize, 0);
  if (uint8_t* b = Map()) b[ScriptToolBlock::kGamePresent] = 1;
  Unmap();
}

CScriptToolShare::~CScriptToolShare() { m_Memory.Close(); }

uint8_t* CScriptToolShare::Map() {
  m_pBlock = static_cast<uint8_t*>(m_Memory.Map());
  return m_pBlock;
}

void CScriptToolShare::Unmap() {
  m_Memory.Unmap();
  m_pBlock = nullptr;
}

CScriptToolLink::CScriptToolLink() : m_ToolMode(false) {}

CScriptToolLink::~CScriptToolLink() {
  uint8_t* b = m_Share.Map();
  if (b) {
    if (m_ToolMode) {
      b[ScriptToolBlock::kEndFlagA] = 1;
      b[ScriptToolBlock::kEndFlagB] = 1;
    }
    b[ScriptToolBlock::kGamePresent] = 0;
  }
  m_Share.Unmap();
}

void CScriptToolLink::Detect() {
  m_ToolMode = false;
  if (GetArgument(1) != "SCRIPT_TOOL_EXECUTE") return;
  if (uint8_t* b = m_Share.Map()) {
    b[ScriptToolBlock::kToolModeAck] = 1;
    m_ToolMode = true;
  }
  m_Share.Unmap();
}

bool CScriptToolLink::HasToolArguments() { return GetArgumentCount() > 2; }

std::string CScriptToolLink::GetToolArgument(int index) {
  if (index < 0) return std::string();
  return GetArgument(index + 2);
}

int CScriptToolLink::GetToolArgumentCount() {
  if (GetArgumentCount() < 3) return 0;
  int n = 0;
  while (!GetArgument(2 + n).empty()) ++n;
  return n;
}

void CScriptToolLink::WriteMessage(const char* text) {
  if (!m_ToolMode) return;
  if (uint8_t* b = m_Share.Map()) {
    size_t n = text ? strnlen(text, ScriptToolBlock::kMessageSize - 1) : 0;
    memcpy(b + ScriptToolBlock::kMessage, text, n);
    b[ScriptToolBlock::kMessage + n] = 0;
  }
  m_Share.Unmap();
}

void CScriptToolLink::WriteValue(int32_t value) {
  if (!m_ToolMode) return;
  if (uint8_t* b = m_Share.Map()) {
    uint8_t* v = b + ScriptToolBlock::kValue;
    v[0] = (uint8_t)value;
    v[1] = (uint8_t)(value >> 8);
    v[2] = (uint8_t)(value >> 16);
    v[3] = (uint8_t)(value >> 24);
  }
  m_Share.Unmap();
}

std::string CScriptToolLink::ReadMessage() {
  if (!m_ToolMode) return std::string();
  std::string r;
  if (uint8_t* b = m_Share.Map()) {
    // The other process writes the field: never read past its 260 bytes.
    const char* m = reinterpret_cast<const char*>(b + ScriptToolBlock::kMessage);
    r.assign(m, strnlen(m, ScriptToolBlock::kMessageSize));
  }
  m_Share.Unmap();
  return r;
}

CScriptToolLink* GetScriptToolLink() { return CSingleton<CScriptToolLink>::GetInstance(); }
