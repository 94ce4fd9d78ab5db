#pragma once
// Whether the upper halves of the vector registers are in use (the processor's extended state
// in-use bits), for tests of code that must leave them clear.
#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>

namespace vectorstate {

// The processor has four-wide vectors and tells whether their upper halves are in use.
inline bool Tells()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __builtin_cpu_supports("avx2") && __get_cpuid_count(0xD, 1, &a, &b, &c, &d) && (a & 4) != 0;
}

__attribute__((target("xsave"))) inline bool UpperHalvesInUse() { return (_xgetbv(1) & 4) != 0; }

__attribute__((target("avx"))) inline void ClearUpperHalves() { _mm256_zeroupper(); }

// Leaves them in use, as four-wide code does (out of the compiler's sight, which would clear them).
inline void UseUpperHalves() { asm volatile("vpcmpeqd %%ymm15, %%ymm15, %%ymm15" ::: "xmm15"); }

}  // namespace vectorstate
#endif
