/*
 * Carries out the script's music, sound-effect and voice commands. Each Execute passes a small
 * function to Run, which does the shared pre-step, fetches the player's sound channels and calls
 * the function with the record. The record's numbers then go to the channels with a kind that
 * selects music, effects or voice. Every command answers kCommandContinue, so the script goes on
 * in the same frame and does not wait for a sound to end.
 */
#include "adv/sound_commands.h"

#include "adv/adv_sound_channels.h"
#include "adv/prepare_command.h"
#include "files/system_data.h"

namespace {

// Script voice slots 0..28 are channel slots 1..29. Computed wide, so slot
// INT32_MAX wraps to a slot the channels refuse instead of overflowing.
int32_t VoiceSlot(const CScriptCommand& r) { return int32_t(int64_t(r.args[0]) + 1); }

void MarkHeard(IScriptPlayer* player, const std::string& file) {
  // Needs only the system data, so a file is marked even when the player has no channels.
  if (CSystemData* data = player->GetSystemData()) data->SetSoundHeard(file);
}

// Load, volume, pan and play of one channel.
void PlaySound(IAdvSoundChannels* channels, int32_t kind, int32_t slot, const CScriptCommand& r, int32_t count) {
  if (channels == nullptr) return;
  // The sound is loaded first and started last, so volume and pan are already set when it begins.
  // args[0] is the slot, args[1] the volume, args[2] the pan and args[3] goes on to Play; the
  // count comes from the caller because music does not read it from the record.
  channels->Load(kind, slot, r.sargs[0]);
  channels->SetVolume(kind, slot, r.args[1]);
  channels->SetPan(kind, slot, r.args[2]);
  channels->Play(kind, slot, count, r.args[3], 0.0);
}

// Runs the pre-step and hands the channels (null without a player or
// channels) to the command's own work, which runs only with a record and an
// owner; answers kCommandContinue.
template <class Fn>
int Run(const CScriptCommand* record, IScriptPlayer* player, Fn fn) {
  // The channels are looked up inside the callback, where the owner is known to exist. They may
  // still be null, so every command checks before using them.
  PrepareAndRun(record, player, [&](const CScriptCommand& r, IScriptPlayer* p) { fn(r, p, p->GetSoundChannels()); });
  // The same answer is given when the record or owner is missing, so such a command cannot stall
  // the script.
  return kCommandContinue;
}

}  // namespace

int CBgmPlayCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), [](const CScriptCommand& r, IScriptPlayer* p, IAdvSoundChannels* c) {
    MarkHeard(p, r.sargs[0]);
    // Music passes a fixed count of 0, where effects and voices take theirs from args[4].
    PlaySound(c, kSoundKindBgm, r.args[0], r, 0);
    MarkHeard(p, r.sargs[0]);
  });
}

int CBgmStopCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), [](const CScriptCommand& r, IScriptPlayer*, IAdvSoundChannels* c) {
    if (c) c->Stop(kSoundKindBgm, r.args[0], r.args[1]);
  });
}

int CBgmStopAllCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), [](const CScriptCommand& r, IScriptPlayer*, IAdvSoundChannels* c) {
    // The value is read from args[1], the same place as in the single-slot stop, although no slot
    // is used here.
    if (c) c->StopAll(kSoundKindBgm, r.args[1]);
  });
}

int CBgmVolumeCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), [](const CScriptCommand& r, IScriptPlayer*, IAdvSoundChannels* c) {
    // Reads its arguments in the order slot, target volume, then the value that shapes the fade;
    // the pan commands use the same layout.
    if (c) c->FadeVolume(kSoundKindBgm, r.args[0], r.args[1], r.args[2]);
  });
}

int CBgmPanCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), [](const CScriptCommand& r, IScriptPlayer*, IAdvSoundChannels* c) {
    if (c) c->FadePan(kSoundKindBgm, r.args[0], r.args[1], r.args[2]);
  });
}

int CSePlayCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), [](const CScriptCommand& r, IScriptPlayer* p, IAdvSoundChannels* c) {
    MarkHeard(p, r.sargs[0]);
    // The slot is passed on as written in the script; only voices shift theirs by one.
    PlaySound(c, kSoundKindSe, r.args[0], r, r.args[4]);
  });
}

int CSeStopCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), [](const CScriptCommand& r, IScriptPlayer*, IAdvSoundChannels* c) {
    if (c) c->Stop(kSoundKindSe, r.args[0], r.args[1]);
  });
}

int CSeStopAllCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), [](const CScriptCommand& r, IScriptPlayer*, IAdvSoundChannels* c) {
    if (c) c->StopAll(kSoundKindSe, r.args[1]);
  });
}

int CSeVolumeCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), [](const CScriptCommand& r, IScriptPlayer*, IAdvSoundChannels* c) {
    if (c) c->FadeVolume(kSoundKindSe, r.args[0], r.args[1], r.args[2]);
  });
}

int CSePanCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), [](const CScriptCommand& r, IScriptPlayer*, IAdvSoundChannels* c) {
    if (c) c->FadePan(kSoundKindSe, r.args[0], r.args[1], r.args[2]);
  });
}

// Applies one args[1] to all three kinds. Unlike the voice stop commands, it does not call
// StopVoiceList.
int CSoundStopAllCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), [](const CScriptCommand& r, IScriptPlayer*, IAdvSoundChannels* c) {
    if (c == nullptr) return;
    c->StopAll(kSoundKindBgm, r.args[1]);
    c->StopAll(kSoundKindSe, r.args[1]);
    c->StopAll(kSoundKindVoice, r.args[1]);
  });
}

int CVoicePlayCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), [](const CScriptCommand& r, IScriptPlayer* p, IAdvSoundChannels* c) {
    // Ends the voice-list sound before the new voice starts, so the two do not overlap. This
    // happens even when there are no channels.
    p->StopVoiceList();
    MarkHeard(p, r.sargs[0]);
    // Script slot 0 plays on channel slot 1. The stop, volume and pan commands shift in the same
    // way, and they must agree or they would act on a different voice.
    PlaySound(c, kSoundKindVoice, VoiceSlot(r), r, r.args[4]);
  });
}

int CVoiceStopCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), [](const CScriptCommand& r, IScriptPlayer* p, IAdvSoundChannels* c) {
    // Stops the voice list whichever slot the record names.
    p->StopVoiceList();
    if (c) c->Stop(kSoundKindVoice, VoiceSlot(r), r.args[1]);
  });
}

int CVoiceStopAllCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), [](const CScriptCommand& r, IScriptPlayer* p, IAdvSoundChannels* c) {
    // The list is stopped through the player as well, which also clears its playing flag and
    // position; stopping the channels alone would not go through that step.
    p->StopVoiceList();
    if (c) c->StopAll(kSoundKindVoice, r.args[1]);
  });
}

// Changes one voice slot and leaves the voice list alone, as does the pan command below.
int CVoiceVolumeCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), [](const CScriptCommand& r, IScriptPlayer*, IAdvSoundChannels* c) {
    if (c) c->FadeVolume(kSoundKindVoice, VoiceSlot(r), r.args[1], r.args[2]);
  });
}

int CVoicePanCommand::Execute(const CScriptCommand* record) {
  return Run(record, GetOwner(), [](const CScriptCommand& r, IScriptPlayer*, IAdvSoundChannels* c) {
    if (c) c->FadePan(kSoundKindVoice, VoiceSlot(r), r.args[1], r.args[2]);
  });
}
