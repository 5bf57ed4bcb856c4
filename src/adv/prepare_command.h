// The pre-step every translator runs first with its record and its owner:
//  1. reports the record's id to the script-tool link (stored in tool mode only);
//  2. marks the record read in the system data's read record, under the player's
//     script name;
//  3. at a wait (code 2) or a message (code 5) only, looks ahead along the next
//     ids, from the record this one links to, up to the first wait or message or
//     the end of the chain, and asks for what the commands passed will show:
//     the first transition mask (code 9, sargs[0] not empty) through the preload
//     thread; images, animations, noise, parts, rain, aura and effects through
//     the layer manager's prefetch; music, sound effects and voices (voice slot
//     args[0] + 1) through the sound channels' prefetch, with exactly the
//     arguments the later command shows them with.
// Links that form a cycle with no wait or message would keep the look-ahead
// going for ever: it passes at most as many records as the script holds, then
// stops with a log line. Nothing happens for a null record or player; a player
// without a command control, layer manager or sound channels skips what needs
// them. Window thread only.
#pragma once

#include <cstdint>

#include "adv/script_command.h"
#include "adv/script_player_part.h"

void PrepareCommand(const CScriptCommand* record, IScriptPlayer* player);

// The pre-step, then fn(*record, player) when both are there: the run of
// every translator.
template <class Fn>
void PrepareAndRun(const CScriptCommand* record, IScriptPlayer* player, Fn fn) {
  PrepareCommand(record, player);
  if (record != nullptr && player != nullptr) fn(*record, player);
}

// The fixed layers of the commands (the look-ahead prefetches their objects).
enum : int32_t {
  kBackgroundLayer = 100,
  kCentreLayer = 200,
  kRightLayer = 300,
  kLeftLayer = 400,
  kRainExLayer = 9996,
  kRainLayer = 9997,
  kPartsLayer = 9998,
  kSpecialLayer = 9999,
  kNoiseLayer = 10000,
  kEffectLayer = 100001,
};
