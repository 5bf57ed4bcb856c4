// What the text, flow, picture and layer commands share: their run (pre-step,
// then the work on the whole player), the unit conversions of their arguments
// and the fixed layers. Window thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adv/prepare_command.h"
#include "adv/script_player.h"
#include "adv/script_translator.h"
#include "files/system_data.h"

namespace script_commands {

constexpr bool kNow = true;
constexpr bool kWithNextTransition = false;

// Runs the pre-step, then fn(record, player) when the owner is a whole script
// player (a stand-in gets the pre-step only); answers result either way.
template <class Fn>
int Run(const CScriptCommand* record, IScriptPlayer* owner, int result, Fn fn) {
  PrepareAndRun(record, owner, [&](const CScriptCommand& r, IScriptPlayer* o) {
    if (CScriptPlayer* player = o->GetScriptPlayer()) fn(r, *player);
  });
  return result;
}

// ConfigData[index], 0 past its end.
inline int32_t Config(CScriptPlayer& player, size_t index) {
  return player.GetSystemData()->GetConfig(int64_t(index));
}

inline bool IsEffectsOn(CScriptPlayer& player) { return Config(player, 1) != 0; }

// FPS x ms / 1000, truncated toward zero. Computed wide and kept inside int32
// (a 32-bit product overflows from about 36 million ms at 60 FPS).
inline int32_t MsToFrames(CScriptPlayer& player, int64_t ms) {
  const int64_t frames = int64_t(player.GetSystemData()->m_FrameRate) * ms / 1000;
  if (frames > INT32_MAX) return INT32_MAX;
  if (frames < INT32_MIN) return INT32_MIN;
  return int32_t(frames);
}

inline int32_t ScreenWidth(CScriptPlayer& player) { return player.GetSystemData()->m_WindowWidth; }
inline int32_t ScreenHeight(CScriptPlayer& player) { return player.GetSystemData()->m_WindowHeight; }

// ARGB(255, r, g, b) from the low bytes.
inline uint32_t OpaqueColour(int32_t r, int32_t g, int32_t b) {
  return 0xFF000000u | (uint32_t(r) & 0xFFu) << 16 | (uint32_t(g) & 0xFFu) << 8 | (uint32_t(b) & 0xFFu);
}

// a x 0.001 as a single-precision product.
inline float Thousandths(int32_t a) { return static_cast<float>(a) * 0.001f; }

inline void MarkCgSeen(CScriptPlayer& player, const std::string& file) {
  player.GetSystemData()->SetCgSeen(file);
}

}  // namespace script_commands
