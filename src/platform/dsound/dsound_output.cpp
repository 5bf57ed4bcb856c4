// The process's one SDL audio output: every device that is not mixed by hand
// adds its buffers into it. SDL's "dummy" driver (and some real ones) opens a
// single output device only, so a second DirectSound device (a movie's beside
// the game's) shares this one instead of opening its own.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/dsound/dsound_internal.h"

namespace dsound {

namespace {
// The output frames one SDL callback asks for.
constexpr uint16_t kCallbackFrames = 1024;
}  // namespace

Output& Output::Get() {
  static Output* output = new Output;  // never destroyed: devices may close at exit
  return *output;
}

bool Output::Attach(Device* device) {
  std::lock_guard<std::mutex> state(m_StateMutex);
  if (m_Devices.empty()) {
    if (!OpenLocked(device->OutputRate(), device->OutputChannels())) return false;
  } else {
    device->AdoptFormat(m_Rate, m_Channels);
  }
  std::lock_guard<std::mutex> mix(m_MixMutex);
  m_Devices.push_back(device);
  return true;
}

void Output::Detach(Device* device) {
  std::lock_guard<std::mutex> state(m_StateMutex);
  {
    // Once the device is off the list, no callback mixes it again.
    std::lock_guard<std::mutex> mix(m_MixMutex);
    auto it = std::find(m_Devices.begin(), m_Devices.end(), device);
    if (it == m_Devices.end()) return;
    m_Devices.erase(it);
  }
  if (m_Devices.empty()) CloseLocked();
}

bool Output::Reformat(uint32_t rate, uint32_t channels) {
  std::lock_guard<std::mutex> state(m_StateMutex);
  if (rate == m_Rate && channels == m_Channels && m_AudioDevice != 0) return true;
  CloseLocked();
  {
    std::lock_guard<std::mutex> mix(m_MixMutex);
    for (Device* d : m_Devices) d->AdoptFormat(rate, channels);
  }
  return OpenLocked(rate, channels);
}

bool Output::OpenLocked(uint32_t rate, uint32_t channels) {
  // SDL's audio starts its event subsystem, which would take SIGINT and SIGTERM
  // and turn them into a quit event nobody reads: the layer leaves signals to
  // SetConsoleCtrlHandler (console_ctrl.h), as the window layer does.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  m_Rate = rate;
  m_Channels = channels;
  SDL_AudioSpec want{};
  want.freq = int(rate);
  want.format = AUDIO_S16SYS;
  want.channels = uint8_t(channels);
  want.samples = kCallbackFrames;
  want.callback = &Output::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts our format to the hardware's.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  m_AudioDevice = id;
  SDL_PauseAudioDevice(id, 0);
  return true;
}

void Output::CloseLocked() {
  if (m_AudioDevice == 0) return;
  SDL_CloseAudioDevice(m_AudioDevice);  // returns once the callback has ended
  m_AudioDevice = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Output::Callback(void* self, uint8_t* stream, int len) {
  Output* o = static_cast<Output*>(self);
  std::lock_guard<std::mutex> mix(o->m_MixMutex);
  const uint32_t channels = o->m_Channels;
  const uint32_t frames = uint32_t(len) / (2 * channels);
  const size_t n = size_t(frames) * channels;
  if (o->m_Accumulator.size() < n) o->m_Accumulator.resize(n);
  float* acc = o->m_Accumulator.data();
  std::fill(acc, acc + n, 0.0f);
  for (Device* d : o->m_Devices) d->MixInto(acc, frames, channels, o->m_Rate);
  ClampInto(acc, reinterpret_cast<int16_t*>(stream), n);
}

void ClampInto(const float* acc, int16_t* out, size_t samples) {
  for (size_t i = 0; i < samples; ++i) {
    float v = acc[i];
    v = v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v);
    out[i] = int16_t(std::lrintf(v));  // to nearest: truncation lost half a step of every quiet sample
  }
}

}  // namespace dsound
