// The instruction set the pixel kernels use on this call: none when
// GetCpuFeatures() (read on every call, a test's override included) lacks
// SSE2; AVX2 when the processor and the system support it and it is not held
// back; SSE2 otherwise.
#pragma once

enum class PixelSimd { kNone, kSse2, kAvx2 };

PixelSimd PixelSimdLevel();

// True when this processor runs AVX2 code (CPUID and the system's YMM state).
bool ProcessorHasAvx2();

// Keeps the kernels at SSE2 while set, so tests and benchmarks can run both.
void HoldBackPixelAvx2(bool hold);
