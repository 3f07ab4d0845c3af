#pragma once

namespace zarvek::bench
{
/** Multiply-adds per second one core sustains with independent accumulators, on the
    thread's processor clock, for about `seconds` each. */
struct FmaPeaks
{
    /** The widest vectors this CPU multiplies and adds: 512-bit fused multiply-adds where
        it has AVX-512F, else the 256-bit ones. */
    double widest = 0.0;
    /** Eight-lane fused multiply-adds where the CPU has AVX2 and FMA, four-lane multiply
        then add otherwise. */
    double bits256 = 0.0;
    int widestBits = 256;
};

FmaPeaks measureFmaPeaks (double seconds);

/** The widest peak alone, for sampling it beside other work. */
double measureWidestPeak (double seconds);

/** The forms for one instruction set; call each only where the CPU has it. */
double measurePeakMultiplyAddsAvx2 (double seconds);
double measurePeakMultiplyAddsAvx512 (double seconds);
} // namespace zarvek::bench
