#include "platform/core/WideVectors.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

namespace {

__attribute__((target("avx"))) void ClearUpperHalves() { _mm256_zeroupper(); }

}  // namespace

void LeaveWideVectors()
{
    static const bool wide = __builtin_cpu_supports("avx");
    if (wide) ClearUpperHalves();
}
#else
void LeaveWideVectors() {}
#endif
