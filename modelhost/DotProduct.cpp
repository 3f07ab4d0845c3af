/*
 * Holds the scalar dot product and a one-time choice between it and the two vector builds.
 */
#include "DotProduct.h"

#include "nam/a2/a2_fast_kernels.h"

namespace zarvek::resampling
{
float dotProductPortable (const float* a, const float* b, int count) noexcept
{
    float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
    int i = 0;

    for (; i + 4 <= count; i += 4)
    {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
    }

    for (; i < count; ++i)
        s0 += a[i] * b[i];

    return (s0 + s1) + (s2 + s3);
}

DotProduct selectedDotProduct() noexcept
{
    namespace cpu = nam::wavenet::a2_fast;
    // Tests the widest build first, because a processor with AVX-512 normally has AVX2 too and
    // would otherwise stop there. Later calls return the stored pointer.
    static const DotProduct dotProduct = cpu::cpu_has_avx512_fma() ? dotProductAvx512 : cpu::cpu_has_avx2_fma() ? dotProductAvx2 : dotProductPortable;
    return dotProduct;
}
} // namespace zarvek::resampling
