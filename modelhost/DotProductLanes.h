// The sixteen-lane dot product, compiled once per instruction set by the including file
// (with fused multiply-adds) into its own unnamed namespace.
#pragma once

namespace zarvek::resampling
{
namespace
{
    typedef float Lanes16 __attribute__ ((vector_size (64)));
    typedef float Lanes8 __attribute__ ((vector_size (32)));

    template <typename Vec>
    inline __attribute__ ((always_inline)) Vec load (const float* p) noexcept
    {
        Vec v;
        __builtin_memcpy (&v, p, sizeof (v));
        return v;
    }

    /** Two sums of sixteen lanes hide the multiply-add's latency over the longest phases
        (160 taps and more converting down); an eight-lane step and single products take
        the rest of the phase, so no read passes its end. */
    float dotProductLanes (const float* a, const float* b, int count) noexcept
    {
        constexpr int lanes = 16;
        Lanes16 sum0 {}, sum1 {};
        int i = 0;
        for (; i + 2 * lanes <= count; i += 2 * lanes)
        {
            sum0 += load<Lanes16> (a + i) * load<Lanes16> (b + i);
            sum1 += load<Lanes16> (a + i + lanes) * load<Lanes16> (b + i + lanes);
        }
        if (i + lanes <= count)
        {
            sum0 += load<Lanes16> (a + i) * load<Lanes16> (b + i);
            i += lanes;
        }
        const Lanes16 sum = sum0 + sum1;
        Lanes8 half = __builtin_shufflevector (sum, sum, 0, 1, 2, 3, 4, 5, 6, 7) + __builtin_shufflevector (sum, sum, 8, 9, 10, 11, 12, 13, 14, 15);
        if (i + lanes / 2 <= count)
        {
            half += load<Lanes8> (a + i) * load<Lanes8> (b + i);
            i += lanes / 2;
        }
        float total = ((half[0] + half[4]) + (half[1] + half[5])) + ((half[2] + half[6]) + (half[3] + half[7]));
        // Fused by name: left to contraction, the compiler may vectorise these products
        // unfused in one build and not in the other.
        for (; i < count; ++i)
            total = __builtin_fmaf (a[i], b[i], total);
        return total;
    }
} // namespace
} // namespace zarvek::resampling
