// Compiled with AVX-512F and FMA enabled (see nam/sources.cmake), on 512-bit vectors;
// reached only through selected_kernels() on a CPU that has them.
#include "nam/a2/a2_fast_kernels_impl.h"

namespace nam::wavenet::a2_fast
{
const Kernels& avx512_kernels()
{
    static constexpr Kernels kernels = make_kernels ("avx512f+fma");
    return kernels;
}
} // namespace nam::wavenet::a2_fast
