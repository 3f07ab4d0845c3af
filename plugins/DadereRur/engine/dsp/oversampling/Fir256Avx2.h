#pragma once

namespace zarvek::pre
{
/** out[n] = sum over the 256 taps of coefficients[j] x history[n + j], for
    n below numOutputs: Fir256's convolution with AVX2 and fused
    multiply-adds. Only on a processor that has both. */
void convolveFir256Avx2 (const float* coefficients, const float* history, float* out, int numOutputs) noexcept;
} // namespace zarvek::pre
