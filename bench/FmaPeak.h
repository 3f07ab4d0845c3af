#pragma once

namespace zarvek::bench
{
/** Multiply-adds per second one core sustains with independent accumulators: eight-lane
    fused multiply-adds where the CPU has AVX2 and FMA, four-lane multiply then add
    otherwise. Runs for about `seconds`. */
double measurePeakMultiplyAdds (double seconds);

/** The AVX2 + FMA form; call only where the CPU has both. */
double measurePeakMultiplyAddsAvx2 (double seconds);
} // namespace zarvek::bench
