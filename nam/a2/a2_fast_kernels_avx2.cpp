// Compiled with AVX2 and FMA enabled (see nam/CMakeLists.txt); reached only through
// selected_kernels() on a CPU that has both.
#include "nam/a2/a2_fast_kernels_impl.h"

namespace nam::wavenet::a2_fast
{
const Kernels& avx2_kernels()
{
    static constexpr Kernels kernels = make_kernels ("avx2+fma");
    return kernels;
}
} // namespace nam::wavenet::a2_fast
