// Compiled for AVX2 (see the plug-in's CMakeLists.txt); reached only through
// processCharacterKernel on a processor that has it.
#include "CharacterKernelsImpl.h"

namespace zarvek::pre::kernels
{
const PassSet& avx2Passes() noexcept
{
    static constexpr PassSet passes { run, "avx2" };
    return passes;
}
} // namespace zarvek::pre::kernels
