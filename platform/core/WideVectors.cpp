/*
 * Tests processor support at run time, keeping each answer in a static.
 */
#include "platform/core/WideVectors.h"

#if defined(__x86_64__) && defined(__GNUC__)

namespace {

// Compiled for AVX alone, so call it only after the check.
__attribute__((target("avx"))) void ClearUpperHalves() { _mm256_zeroupper(); }

}  // namespace

void LeaveWideVectors()
{
    static const bool wide = __builtin_cpu_supports("avx");
    if (wide) ClearUpperHalves();
}

int lanes::WidestLanes()
{
    // AVX without AVX2 gives 2, as QB_LANES_4 code needs AVX2.
    static const int widest = __builtin_cpu_supports("avx2") ? 4 : 2;
    return widest;
}
#else
void LeaveWideVectors() {}

int lanes::WidestLanes() { return kWidest; }
#endif
