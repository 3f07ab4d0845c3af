/*
 * Matches the running CPU's features to a kernel table, falling back from AVX-512 to AVX2 to
 * portable code.
 */
#include "nam/a2/a2_fast_kernels.h"

namespace nam::wavenet::a2_fast
{
bool cpu_has_avx2_fma()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
}

bool cpu_has_avx512_fma()
{
    __builtin_cpu_init();
    return cpu_has_avx2_fma() && __builtin_cpu_supports ("avx512f");
}

const Kernels& selected_kernels()
{
    // The AVX-512 test includes the AVX2 one, so asking for AVX2 first would never reach the
    // AVX-512 kernels.
    static const Kernels& kernels = cpu_has_avx512_fma() ? avx512_kernels() : cpu_has_avx2_fma() ? avx2_kernels() : portable_kernels();
    return kernels;
}
} // namespace nam::wavenet::a2_fast
