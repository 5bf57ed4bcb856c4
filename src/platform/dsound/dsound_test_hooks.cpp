/*
 * Stores the process-wide test switches and looks into devices and buffers through their interface
 * pointers. The setters only change the shared HookState; a Device consults it when it
 * initialises, reports its capabilities, takes a level or creates a buffer. Functions given an
 * interface pointer first cast it to this layer's class, and answer 0 or false, or do nothing,
 * when the cast fails.
 */
#include "platform/dsound/dsound_test_hooks.h"

#include "platform/dsound/dsound_internal.h"

namespace dsound {

void ResetTestHooks() {
  HookState& h = Hooks();
  // Devices already initialised keep the mixing mode they copied.
  h.manualMixing = false;
  h.clockPacedMixing = false;
  h.restoreRefused = false;
  h.initializeFails = false;
  h.refusedLevel = 0;
  h.creationsBeforeFailure = -1;
  h.outputPeak = 0;
  std::lock_guard<std::mutex> lock(h.capsMutex);
  h.capsOverridden = false;
}

void SetManualMixing(bool on) { Hooks().manualMixing = on; }

void SetClockPacedMixing(bool on) { Hooks().clockPacedMixing = on; }

bool PullFrames(IDirectSound* device, int16_t* out, uint32_t frames) {
  Device* d = Device::From(device);
  // Other devices are refused because the output's callback or the clock already moves their
  // buffers.
  if (!d || !d->IsManual() || !out) return false;
  d->Mix(out, frames);
  return true;
}

uint32_t GetOutputRate(IDirectSound* device) {
  Device* d = Device::From(device);
  return d ? d->OutputRate() : 0;
}

uint32_t GetOutputChannels(IDirectSound* device) {
  Device* d = Device::From(device);
  return d ? d->OutputChannels() : 0;
}

uint64_t GetMixedFrames(IDirectSound* device) {
  Device* d = Device::From(device);
  return d ? d->MixedFrames() : 0;
}

int TakeOutputPeak() { return Hooks().outputPeak.exchange(0); }

void LoseBuffers(IDirectSound* device) {
  if (Device* d = Device::From(device)) d->LoseBuffers();
}

void SetRestoreRefused(bool on) { Hooks().restoreRefused = on; }

int GetBufferCount(IDirectSound* device) {
  Device* d = Device::From(device);
  return d ? d->BufferCount() : 0;
}

void SetCapsOverride(const DSCAPS* caps) {
  HookState& h = Hooks();
  std::lock_guard<std::mutex> lock(h.capsMutex);
  h.capsOverridden = caps != nullptr;
  // The record is copied under the lock, so the caller's own need not outlive the call.
  if (caps) h.caps = *caps;
}

void RefuseCooperativeLevel(DWORD level) { Hooks().refusedLevel = level; }

void SetInitializeFails(bool on) { Hooks().initializeFails = on; }

void FailBufferCreationAfter(int creations) { Hooks().creationsBeforeFailure = creations; }

DWORD GetBufferFlags(IDirectSoundBuffer* buffer) {
  auto* b = dynamic_cast<Buffer*>(buffer);
  return b ? b->GetFlags() : 0;
}

int GetLockCount(IDirectSoundBuffer* buffer) {
  auto* b = dynamic_cast<Buffer*>(buffer);
  return b ? b->GetLockCount() : 0;
}

}  // namespace dsound
