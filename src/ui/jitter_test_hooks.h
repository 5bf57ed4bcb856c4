// Hooks only tests use: the jitter effects' offsets come from one random
// generator per kind, seeded from the clock at its first draw; a test seeds
// both so the shimmer it measures is the same every run.
#pragma once

#include <cstdint>

void SeedJitterOffsetsForTest(uint32_t seed);
