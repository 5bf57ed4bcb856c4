// The two keys of the pack formats: the entry key that hides the offset and size
// of each archive entry, and the scramble that covers the first bytes of every
// packed blob. Both are settings with defaults; the archive writer and the reader
// must use the same values (docs/data-formats.md describes the rules).
#pragma once

#include <cstdint>
#include <string>

struct PackKeySettings {
  // Entry key: FNV-1a over the stored name's bytes, started from this value.
  uint32_t entrySeed = 0x811C9DC5u;
  // Entry key: the multiplier of each FNV-1a step.
  uint32_t entryPrime = 0x01000193u;
  // Scramble: XORed into the byte sum of the blob length to give the first mask byte.
  uint8_t scrambleSeed = 0xA7u;
  // Scramble: how far each following mask byte is shifted left.
  uint32_t scrambleShift = 1;
  // Scramble: how many leading bytes of a blob the mask covers.
  uint32_t scrambleLength = 8;
};

// The settings in force (the defaults until SetPackKeySettings changes them).
const PackKeySettings& GetPackKeySettings();
void SetPackKeySettings(const PackKeySettings& settings);

// The entry key of a stored name: its bytes up to the first NUL (or all of them).
uint32_t ComputeEntryKey(const char* name, size_t length);
inline uint32_t ComputeEntryKey(const std::string& name) {
  return ComputeEntryKey(name.data(), name.size());
}

// XORs the scramble mask over the first bytes of a blob of total length size.
// Applying it twice restores the bytes.
void ScrambleBlob(uint8_t* data, uint32_t size);
