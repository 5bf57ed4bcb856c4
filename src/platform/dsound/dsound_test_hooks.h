// Test hooks of the DirectSound layer: mixing without an audio device, buffer
// loss, refusals, and the capabilities a device reports. Hooks apply process-
// wide; ResetTestHooks returns everything to the defaults.
#pragma once

#include <cstdint>

#include "platform/dsound/dsound.h"

namespace dsound {

void ResetTestHooks();

// While on, devices initialised from then on open no SDL audio device: their
// mixer runs only when PullFrames asks for frames.
void SetManualMixing(bool on);
// While on, devices initialised from then on open no SDL audio device either:
// their mix follows the process clock. Before a buffer's state is changed or
// read, the device mixes (and drops) the frames for the time the clock has
// moved since, at the output's rate. On a manual clock a sound then lasts its
// length in the clock's time, however slowly the clock moves. Manual mixing
// takes precedence.
void SetClockPacedMixing(bool on);
// Mixes `frames` frames of the device's output (interleaved signed 16-bit at
// the output's channel count) into out, moving every playing buffer's cursor.
// False for a device that has no manual mixer.
bool PullFrames(IDirectSound* device, int16_t* out, uint32_t frames);
// The output's rate and channel count (0 for an unknown device).
uint32_t GetOutputRate(IDirectSound* device);
uint32_t GetOutputChannels(IDirectSound* device);
// The frames the device has mixed so far (manually or for SDL).
uint64_t GetMixedFrames(IDirectSound* device);

// The largest magnitude of a 16-bit sample written to any output (the SDL
// stream or a manual pull) since the last call, which starts the next count.
int TakeOutputPeak();

// Makes every secondary buffer of the device lost (stopped, memory gone).
void LoseBuffers(IDirectSound* device);
// While on, Restore of a lost buffer answers DSERR_BUFFERLOST.
void SetRestoreRefused(bool on);
// The buffers of the device (secondary ones, still referenced).
int GetBufferCount(IDirectSound* device);

// GetCaps answers this record instead of the mixer's (null: the mixer's).
void SetCapsOverride(const DSCAPS* caps);
// SetCooperativeLevel refuses this level with DSERR_ALLOCATED (0: none).
void RefuseCooperativeLevel(DWORD level);
// Initialize fails with DSERR_NODRIVER.
void SetInitializeFails(bool on);
// CreateSoundBuffer fails with DSERR_OUTOFMEMORY after this many more
// successful creations (-1: never).
void FailBufferCreationAfter(int creations);

// The flags of the description a buffer was created with.
DWORD GetBufferFlags(IDirectSoundBuffer* buffer);
// Successful Lock calls of the buffer so far.
int GetLockCount(IDirectSoundBuffer* buffer);

}  // namespace dsound
