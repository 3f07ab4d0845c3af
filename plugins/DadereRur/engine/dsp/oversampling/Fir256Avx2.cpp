// Compiled for AVX2 and FMA (see the plug-in's CMakeLists.txt); Fir256 calls it
// only on a processor that has both. Plain pointers and vector types only, so
// no shared inline function is built here for AVX2.
#include "Fir256Avx2.h"

namespace zarvek::pre
{
namespace
{
    constexpr int numTaps = 256;
    typedef float Outputs __attribute__ ((vector_size (32)));

    /** 8 x Groups outputs side by side in registers. */
    template <int Groups>
    inline void convolveGroups (const float* coefficients, const float* history, float* out) noexcept
    {
        Outputs sums[Groups] {};
        for (int tap = 0; tap < numTaps; ++tap)
        {
            const float c = coefficients[tap];
            for (int g = 0; g < Groups; ++g)
            {
                Outputs window;
                __builtin_memcpy (&window, history + tap + 8 * g, sizeof (window));
                sums[g] += c * window;
            }
        }
        __builtin_memcpy (out, sums, sizeof (sums));
    }
} // namespace

void convolveFir256Avx2 (const float* coefficients, const float* history, float* out, int numOutputs) noexcept
{
    // Eight groups keep both multiply-add units busy despite their latency.
    int n = 0;
    for (; n + 64 <= numOutputs; n += 64)
        convolveGroups<8> (coefficients, history + n, out + n);
    for (; n + 8 <= numOutputs; n += 8)
        convolveGroups<1> (coefficients, history + n, out + n);
    for (; n < numOutputs; ++n)
    {
        float sum = 0.0f;
        for (int tap = 0; tap < numTaps; ++tap)
            sum += coefficients[tap] * history[n + tap];
        out[n] = sum;
    }
}
} // namespace zarvek::pre
