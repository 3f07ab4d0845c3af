/*
 * Chooses the multiply-add loop by what the CPU reports at run time, so that one program runs on
 * CPUs with and without the wider vectors.
 */
#include "FmaPeak.h"
#include "FmaPeakLoop.h"

#include "nam/a2/a2_fast_kernels.h"

namespace zarvek::bench
{
namespace
{
    /** What the 512-bit loop needs. */
    bool cpuHasAvx512f()
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx512f");
    }

    double measure256 (double seconds)
    {
        if (nam::wavenet::a2_fast::cpu_has_avx2_fma())
            return measurePeakMultiplyAddsAvx2 (seconds);
        // Counts 4 lanes x 12 chains = 48 multiply-adds per step, against 96 in the eight-lane
        // loop.
        return peakLoop<Vec4, 12> (seconds);
    }
} // namespace

double measureWidestPeak (double seconds)
{
    if (cpuHasAvx512f())
        return measurePeakMultiplyAddsAvx512 (seconds);
    return measure256 (seconds);
}

FmaPeaks measureFmaPeaks (double seconds)
{
    FmaPeaks peaks;
    peaks.bits256 = measure256 (seconds);
    // Stands unless the 512-bit loop runs, so both figures then come from one measurement.
    peaks.widest = peaks.bits256;
    if (cpuHasAvx512f())
    {
        // A second timed loop: the call then takes about twice `seconds`.
        peaks.widest = measurePeakMultiplyAddsAvx512 (seconds);
        peaks.widestBits = 512;
    }
    return peaks;
}
} // namespace zarvek::bench
