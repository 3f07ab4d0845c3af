// Compiled for AVX2 and FMA (see CMakeLists.txt); reached only through selectedDotProduct.
#include "DotProduct.h"
#include "DotProductLanes.h"

namespace zarvek::resampling
{
float dotProductAvx2 (const float* a, const float* b, int count) noexcept { return dotProductLanes (a, b, count); }
} // namespace zarvek::resampling
