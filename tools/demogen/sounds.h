// The sound synthesisers (music loops, vowel-like voices, effects) and the
// writers: Ogg Vorbis through libvorbisenc (fixed stream serial, so the file
// is the same on every run) and 16-bit PCM RIFF WAV.
#pragma once

#include <string>
#include <vector>

#include "demogen/recipe.h"

struct Pcm {
  int rate = 44100;
  int channels = 2;
  std::vector<float> samples;  // interleaved, -1..1
  size_t Frames() const { return samples.size() / size_t(channels); }
};

bool IsSoundKind(const std::string& kind);
// Synthesises the recipe; false (with a message) for bad keys.
bool SynthesiseSound(const Recipe& recipe, Pcm* out, std::string* error);
// By the path's extension: ".ogg" Vorbis, ".wav" RIFF WAV.
bool WriteSound(const Pcm& pcm, const std::string& path, float quality, int serial, std::string* error);
// Note name ("C4", "F#5", "Bb3") to Hz; 0 when it is not a note.
double NoteHz(const std::string& name);
