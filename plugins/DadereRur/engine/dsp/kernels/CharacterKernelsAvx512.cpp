// Compiled for AVX-512 (see the plug-in's CMakeLists.txt): sixteen lanes, table lookups
// by gather; reached only through processCharacterKernel on a processor that has it.
#include "CharacterKernelsImpl.h"

namespace zarvek::pre::kernels
{
const PassSet& avx512Passes() noexcept
{
    static constexpr PassSet passes { run, "avx512vl" };
    return passes;
}
} // namespace zarvek::pre::kernels
