#include "sound/wave_sound.h"

#include "foundation/stopwatch.h"
#include "platform/win32/clock.h"
#include "sound/sound_buffer.h"

namespace {
constexpr uint32_t kRampMs = 20;
}

bool CWaveSound::RampStop(ISoundBuffer* buffer) {
  LONG v = GetVolumeRaw();
  LONG step = (v + 10000) / LONG(kRampMs);
  CStopwatch watch;
  watch.Start();
  uint32_t t = 0;
  do {
    SetVolumeRaw(v - step * LONG(t));
    Sleep(1);
    t = watch.GetTotal();
  } while (t < kRampMs);
  SetVolumeRaw(DSBVOLUME_MIN);
  bool stopped = buffer->Stop();
  SetVolumeRaw(v);
  return stopped;
}
