/*
 * Does the bookkeeping that precedes a script record's own work and, at a wait or message, walks
 * the records that follow to request what they will show. PrepareCommand fetches the player's
 * parts once and passes them to RequestAhead for each record on the way, which turns a command
 * code into the matching request or ignores it. A request has to carry the same layer, mode and
 * arguments as the later show, so a change in how a command reads its arguments needs the same
 * change here. The mask flag is the one state carried along a walk.
 */
#include "adv/prepare_command.h"

#include "adv/adv_prefetch.h"
#include "adv/script_command_control.h"
#include "app/script_tool_link.h"
#include "files/preload_thread.h"
#include "files/system_data.h"
#include "foundation/logger.h"

namespace {

// Command codes the look-ahead knows.
enum : int32_t {
  kWait = 2,
  kMessage = 5,
  kTransition = 9,
  kBgImage = 10,
  kBgImage2 = 11,
  kCharImage = 13,
  kLayerImage = 15,
  kLayerAnim = 16,
  kBgmPlay = 30,
  kSePlay = 35,
  kVoicePlay = 41,
  kNoiseShow = 51,
  kEffectShow = 71,
  kPartsShow = 82,
  kRainShow = 84,
  kRainExShow = 86,
  kAuraShow = 88,
};

constexpr int32_t kWithNextTransition = 0;
constexpr int32_t kSoundBgm = 0;
constexpr int32_t kSoundSe = 1;
constexpr int32_t kSoundVoice = 2;

bool IsShowMode(int32_t mode) { return mode == 0 || mode == 1; }

// Asks for what one command ahead will show; the masks flag keeps the first
// transition mask the only one preloaded.
void RequestAhead(const CScriptCommand& r, IAdvLayerPrefetch* layers, IAdvSoundPrefetch* sounds,
                  const CSystemData* systemData, bool& maskRequested) {
  const int32_t* a = r.args;
  switch (r.type) {
    case kTransition:
      if (!maskRequested && !r.sargs[0].empty()) {
        PreloadFile(r.sargs[0]);
        maskRequested = true;
      }
      return;
    case kBgmPlay:
      if (sounds) sounds->Prefetch(kSoundBgm, a[0], r.sargs[0]);
      return;
    case kSePlay:
      if (sounds) sounds->Prefetch(kSoundSe, a[0], r.sargs[0]);
      return;
    case kVoicePlay:
      // Script voice slots 0..28 are channel slots 1..29; computed wide, so
      // slot INT32_MAX wraps to one the channels refuse instead of overflowing.
      if (sounds) sounds->Prefetch(kSoundVoice, int32_t(int64_t(a[0]) + 1), r.sargs[0]);
      return;
    default:
      break;
  }
  // The sound and mask cases have returned by now, so a player without a layer manager still gets
  // those requests.
  if (layers == nullptr) return;
  switch (r.type) {
    case kBgImage:
    case kBgImage2:
      layers->PrefetchImage(kBackgroundLayer, kWithNextTransition, r.sargs[0]);
      break;
    case kCharImage: {
      // Indexed by args[0], which does not follow the order of the layer numbers: 1 gives layer
      // 400 and 2 gives layer 300.
      static const int32_t kCharLayers[3] = {kCentreLayer, kLeftLayer, kRightLayer};
      if (a[0] >= 0 && a[0] < 3) layers->PrefetchImage(kCharLayers[a[0]], kWithNextTransition, r.sargs[0]);
      break;
    }
    case kLayerImage:
      // Layer and mode come from the record here. A mode that creates nothing must not leave a
      // request behind.
      if (IsShowMode(a[4])) layers->PrefetchImage(a[3], a[4], r.sargs[0]);
      break;
    case kLayerAnim:
      if (IsShowMode(a[4])) layers->PrefetchFrameAnim(a[3], a[4], r.sargs[0], a[7], a[8], a[9] != 0);
      break;
    case kNoiseShow:
      layers->PrefetchNoise(kNoiseLayer, kWithNextTransition, systemData->m_WindowWidth, systemData->m_WindowHeight);
      break;
    case kEffectShow:
      layers->PrefetchEffect(kEffectLayer, kWithNextTransition, a[0], a[1], a[4]);
      break;
    case kPartsShow:
      // args[1] goes ahead of args[0] here and in both rain requests.
      layers->PrefetchParts(kPartsLayer, kWithNextTransition, a[1], a[0], a[2], a[3] != 0);
      break;
    case kRainShow:
      layers->PrefetchRain(kRainLayer, kWithNextTransition, a[1], a[0], a[2], a[3] != 0);
      break;
    case kRainExShow:
      layers->PrefetchRainEx(kRainExLayer, kWithNextTransition, a[1], a[0], a[2], a[3], a[4], a[5] != 0);
      break;
    case kAuraShow:
      if (IsShowMode(a[4])) layers->PrefetchAura(a[3], a[4], r.sargs[0], a[7]);
      break;
    default:
      break;
  }
}

}  // namespace

void PrepareCommand(const CScriptCommand* record, IScriptPlayer* player) {
  if (record == nullptr || player == nullptr) return;
  GetScriptToolLink()->WriteValue(static_cast<int32_t>(record->id));
  CSystemData* systemData = player->GetSystemData();
  if (systemData == nullptr) return;
  const std::string scriptName = player->GetScriptName();
  systemData->GetReadRangeTable().SetRead(scriptName, record->id, true);
  // Every record has been marked read by this point. The walk is left to the stops: each one
  // covers the stretch up to the next stop, which makes its own walk when it runs.
  if (record->type != kWait && record->type != kMessage) return;

  const CScriptCommandControl* control = player->GetCommandControl();
  if (control == nullptr) return;
  IAdvLayerPrefetch* layers = player->GetLayerPrefetch();
  IAdvSoundPrefetch* sounds = player->GetSoundPrefetch();
  bool maskRequested = false;
  const int32_t limit = control->GetCount();
  int32_t passed = 0;
  for (const CScriptCommand* r = control->FindById(record->next); r != nullptr; r = control->FindById(r->next)) {
    if (r->type == kWait || r->type == kMessage) break;
    // Tested after the stop check, so a chain that passes all of a script's records and then meets
    // a wait or message is not taken for a cycle.
    if (passed == limit) {
      LogPrintf("PrepareCommand() 先読みするコマンドの連結が循環しています。[%s][id:%u][count:%d]", scriptName.c_str(),
                record->id, limit);
      break;
    }
    ++passed;
    RequestAhead(*r, layers, sounds, systemData, maskRequested);
  }
}
