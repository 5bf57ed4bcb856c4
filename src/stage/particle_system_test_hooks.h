// Test hook of the particle patterns' shared generators.
#pragma once

// Drops every pattern's generator: the next spawn of each pattern makes a
// new one seeded from the clock (a test's manual clock then fixes it).
void ResetParticleRandoms();
