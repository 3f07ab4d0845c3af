#pragma once

/** The resampler's dot product of a filter phase with a window of input, in three
    builds chosen at run time as the model's kernels are. */
namespace zarvek::resampling
{
using DotProduct = float (*) (const float* a, const float* b, int count) noexcept;

/** Four sums, multiplications and additions apart: runs anywhere, and is the
    reference the vector builds are held to. */
float dotProductPortable (const float* a, const float* b, int count) noexcept;

/** Sixteen lanes with fused multiply-adds; the two builds take the same steps, so
    their results are the same to the bit. Each only where the processor has it. */
float dotProductAvx2 (const float* a, const float* b, int count) noexcept;
float dotProductAvx512 (const float* a, const float* b, int count) noexcept;

/** The widest build this processor runs. */
DotProduct selectedDotProduct() noexcept;
} // namespace zarvek::resampling
