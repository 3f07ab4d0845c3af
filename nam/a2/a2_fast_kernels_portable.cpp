/*
 * Builds the portable kernel table at compile time and shares one instance.
 */
#include "nam/a2/a2_fast_kernels_impl.h"

namespace nam::wavenet::a2_fast
{
const Kernels& portable_kernels()
{
    static constexpr Kernels kernels = make_kernels ("portable");
    return kernels;
}
} // namespace nam::wavenet::a2_fast
