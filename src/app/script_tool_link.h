// The game's side of the link with an outside scenario-editing tool: a
// 544-byte shared block "ScriptToolInterfaceShareMapping" holding a short text
// and an integer, and the tool mode decided from the first argument.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/shared_memory.h"

// Offsets of the shared block.
struct ScriptToolBlock {
  static const uint32_t kSize = 544;
  static const uint32_t kGamePresent = 1;
  static const uint32_t kMessage = 4;
  static const uint32_t kMessageSize = 260;
  static const uint32_t kValue = 264;
  static const uint32_t kToolModeAck = 268;
  static const uint32_t kEndFlagA = 269;
  static const uint32_t kEndFlagB = 542;
};

class CScriptToolShare {
 public:
  // Creates the block (or opens the tool's) and marks the game present.
  CScriptToolShare();
  virtual ~CScriptToolShare();
  CScriptToolShare(const CScriptToolShare&) = delete;
  CScriptToolShare& operator=(const CScriptToolShare&) = delete;

  // One guarded access: maps the block (taking its mutex), returns it or null.
  uint8_t* Map();
  void Unmap();

 private:
  CSharedMemory m_Memory;
  uint8_t* m_pBlock;
};

class CScriptToolLink {
 public:
  CScriptToolLink();
  virtual ~CScriptToolLink();

  // Tool mode when argument 1 is exactly "SCRIPT_TOOL_EXECUTE" and the block
  // could be mapped.
  void Detect();
  bool IsToolMode() const { return m_ToolMode; }
  bool HasToolArguments();
  std::string GetToolArgument(int index);
  int GetToolArgumentCount();
  // Only in tool mode: at most 259 bytes and a zero byte.
  void WriteMessage(const char* text);
  void WriteValue(int32_t value);
  // In tool mode the message field up to its zero byte (never past the
  // field); otherwise empty without touching the block.
  std::string ReadMessage();

 private:
  CScriptToolShare m_Share;
  bool m_ToolMode;
};

CScriptToolLink* GetScriptToolLink();
