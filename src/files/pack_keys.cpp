#include "files/pack_keys.h"

#include <mutex>

namespace {
std::mutex g_keyMutex;
PackKeySettings g_keys;
}  // namespace

const PackKeySettings& GetPackKeySettings() {
  return g_keys;
}

void SetPackKeySettings(const PackKeySettings& settings) {
  std::lock_guard<std::mutex> lock(g_keyMutex);
  g_keys = settings;
}

uint32_t ComputeEntryKey(const char* name, size_t length) {
  const PackKeySettings& keys = GetPackKeySettings();
  uint32_t key = keys.entrySeed;
  for (size_t i = 0; i < length && name[i] != '\0'; ++i) {
    key ^= static_cast<uint8_t>(name[i]);
    key *= keys.entryPrime;
  }
  return key;
}

void ScrambleBlob(uint8_t* data, uint32_t size) {
  const PackKeySettings& keys = GetPackKeySettings();
  // The first mask byte depends only on the blob's total length, so packing and
  // unpacking compute the same mask.
  uint8_t mask = static_cast<uint8_t>((size & 0xFF) + ((size >> 8) & 0xFF) + ((size >> 16) & 0xFF) +
                                      ((size >> 24) & 0xFF));
  mask ^= keys.scrambleSeed;
  const uint32_t shift = keys.scrambleShift & 7;
  for (uint32_t i = 0; i < keys.scrambleLength && i < size; ++i) {
    data[i] ^= mask;
    mask = static_cast<uint8_t>(mask << shift);
  }
}
