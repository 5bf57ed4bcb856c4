// Feeds arbitrary text to the motion parser of a display object and plays
// what it parsed. Properties: a non-looping motion that ends within the step
// budget leaves the object as FinishMotion leaves a second object with the
// same motion (finishing is stepping to the end without the steps); a looping
// motion keeps playing; clearing leaves no record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "stage/props_object.h"
#include "support/fuzz_input.h"

namespace {

constexpr int kStepBudget = 600;  // frames played of one input

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);

  PropsObject stepped;
  MotionResult result;
  stepped.SetMotion(text, &result);
  const size_t records = stepped.GetMotions().size();
  stepped.StartMotion(false);
  int steps = 0;
  while (stepped.IsMotionPlaying() && steps < kStepBudget) {
    stepped.Update();
    ++steps;
  }
  if (!stepped.IsMotionPlaying()) {
    PropsObject finished;
    finished.SetMotion(text, nullptr);
    if (finished.GetMotions().size() != records) __builtin_trap();  // parsing is deterministic
    finished.StartMotion(false);
    finished.FinishMotion();
    if (finished.IsMotionPlaying() || !(finished.p == stepped.p)) __builtin_trap();
  }

  PropsObject looped;
  looped.SetMotion(text, nullptr);
  looped.StartMotion(true);
  for (int i = 0; i < 64; ++i) looped.Update();
  if (records != 0 && !looped.IsMotionPlaying()) __builtin_trap();
  looped.ClearMotions();
  if (!looped.GetMotions().empty() || looped.IsMotionPlaying()) __builtin_trap();
  return 0;
}
