// What the command pre-step asks of the layer manager and of the sound channels
// when it looks ahead: to build a display object or open a sound in the
// background, so that the later command finds it ready. The layer manager and
// the sound channels implement these; every call is made on the window thread
// and only queues a request (the owners' worker threads do the work under their
// own locks).
#pragma once

#include <cstdint>
#include <string>

class IAdvLayerPrefetch {
 public:
  virtual ~IAdvLayerPrefetch() = default;
  // Each takes the layer and the show mode (0 with the next transition, 1 at
  // once) first, as the matching show command passes them; the parts and rain
  // requests take a trailing flag too. Always true: an equal request is queued
  // once.
  virtual bool PrefetchImage(int32_t layer, int32_t showMode, const std::string& file) = 0;
  virtual bool PrefetchFrameAnim(int32_t layer, int32_t showMode, const std::string& file, int32_t frameCount,
                                 int32_t speed, bool crossFade) = 0;
  virtual bool PrefetchNoise(int32_t layer, int32_t showMode, int32_t width, int32_t height) = 0;
  virtual bool PrefetchParts(int32_t layer, int32_t showMode, int32_t speed, int32_t rotation, int32_t maximum,
                             bool flag) = 0;
  virtual bool PrefetchRain(int32_t layer, int32_t showMode, int32_t speed, int32_t rotation, int32_t maximum,
                            bool flag) = 0;
  virtual bool PrefetchRainEx(int32_t layer, int32_t showMode, int32_t speed, int32_t second, int32_t maximum,
                              int32_t x, int32_t y, bool flag) = 0;
  virtual bool PrefetchAura(int32_t layer, int32_t showMode, const std::string& file, int32_t colourMode) = 0;
  virtual bool PrefetchEffect(int32_t layer, int32_t showMode, int32_t sequence, int32_t a, int32_t b) = 0;
};

class IAdvSoundPrefetch {
 public:
  virtual ~IAdvSoundPrefetch() = default;
  // Kind 0 music, 1 sound effect, 2 voice; an equal request (file, kind, slot)
  // is queued once.
  virtual void Prefetch(int32_t kind, int32_t slot, const std::string& file) = 0;
};
