// The mix of one buffer into the output: gains from volume and pan,
// resampling by linear interpolation between frames (a buffer at the output's
// rate is copied sample for sample), looping and the end of a one-shot play.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/dsound/dsound_internal.h"

namespace dsound {

namespace {

// hundredths of a dB -> amplitude factor; the floor of the scale is silence.
float GainOf(LONG hundredthsDb) {
  if (hundredthsDb <= DSBVOLUME_MIN) return 0.0f;
  if (hundredthsDb >= 0) return 1.0f;
  return float(std::pow(10.0, double(hundredthsDb) / 2000.0));
}

constexpr uint64_t kOneFrame = uint64_t(1) << 32;

}  // namespace

void Buffer::Gains(float& left, float& right) const {
  float g = GainOf(m_Volume);
  left = g;
  right = g;
  if (m_Pan > 0) left *= GainOf(-m_Pan);
  if (m_Pan < 0) right *= GainOf(m_Pan);
}

float Buffer::SampleAt(DWORD frame, uint32_t channel) const {
  if (channel >= m_Format.nChannels) channel = m_Format.nChannels - 1;
  const uint8_t* p = m_Data.data() + size_t(frame) * m_Format.nBlockAlign;
  if (m_Format.wBitsPerSample == 8) return float(int(p[channel]) - 128) * 256.0f;
  int16_t s;
  std::memcpy(&s, p + 2 * channel, 2);
  return float(s);
}

void Buffer::MixInto(float* acc, uint32_t frames, uint32_t outChannels, uint32_t outRate) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (!m_Playing || m_Lost) return;
  const DWORD total = Frames();
  if (total == 0) {
    m_Playing = false;
    return;
  }
  float gl, gr;
  Gains(gl, gr);
  const uint32_t srcChannels = m_Format.nChannels;
  const DWORD rate = m_Frequency ? m_Frequency : m_Format.nSamplesPerSec;
  const uint64_t step = (uint64_t(rate) << 32) / outRate;
  const bool stereoOut = outChannels == 2;
  uint32_t done = 0;
  while (done < frames) {
    DWORD frame = DWORD(m_Position >> 32);
    if (frame >= total) {
      if (!m_Looping) {
        m_Playing = false;
        m_Position = 0;
        return;
      }
      m_Position -= uint64_t(total) << 32;
      continue;
    }
    float* out = acc + size_t(done) * outChannels;
    if (step == kOneFrame && (m_Position & 0xFFFFFFFFu) == 0 && m_Format.wBitsPerSample == 16) {
      // Same rate, on a frame: copy samples until the end or the wrap.
      uint32_t n = std::min<uint32_t>(frames - done, total - frame);
      const uint8_t* src = m_Data.data() + size_t(frame) * m_Format.nBlockAlign;
      if (srcChannels == 2 && stereoOut) {
        for (uint32_t i = 0; i < n; ++i) {
          int16_t l, r;
          std::memcpy(&l, src + 4 * i, 2);
          std::memcpy(&r, src + 4 * i + 2, 2);
          out[2 * i] += float(l) * gl;
          out[2 * i + 1] += float(r) * gr;
        }
      } else {
        for (uint32_t i = 0; i < n; ++i) {
          float l = SampleAt(frame + i, 0);
          float r = SampleAt(frame + i, 1);
          if (stereoOut) {
            out[2 * i] += l * gl;
            out[2 * i + 1] += r * gr;
          } else {
            out[i] += (l * gl + r * gr) * 0.5f;
          }
        }
      }
      done += n;
      m_Position += uint64_t(n) << 32;
      continue;
    }
    // Interpolated: one frame at a time.
    float frac = float(double(m_Position & 0xFFFFFFFFu) / 4294967296.0);
    DWORD next = frame + 1;
    if (next >= total) next = m_Looping ? 0 : frame;
    float l = SampleAt(frame, 0) + (SampleAt(next, 0) - SampleAt(frame, 0)) * frac;
    float r = SampleAt(frame, 1) + (SampleAt(next, 1) - SampleAt(frame, 1)) * frac;
    if (stereoOut) {
      out[0] += l * gl;
      out[1] += r * gr;
    } else {
      out[0] += (l * gl + r * gr) * 0.5f;
    }
    ++done;
    m_Position += step;
  }
}

}  // namespace dsound
