// The processor's identification and time-stamp instructions (CPUID, RDTSC).
// On x86 they are the real instructions; elsewhere the processor reports no
// CPUID and the time-stamp counter is the monotonic clock in nanoseconds.
#pragma once

#include <cstdint>

namespace win32 {

// True when the processor has the CPUID instruction (on 32-bit x86: when
// bit 21 of EFLAGS can be toggled; always on x86-64; never elsewhere).
bool HasCpuId();

// Runs CPUID for leaf (sub-leaf 0): regs = EAX, EBX, ECX, EDX. All zero when
// the processor has no CPUID.
void CpuId(uint32_t leaf, uint32_t regs[4]);

// The time-stamp counter.
uint64_t ReadTimeStampCounter();

}  // namespace win32
