// Compiled for AVX2 (see the plug-in's CMakeLists.txt): its three-operand forms;
// reached only through the oversampler on a processor that has it.
#include "KernelOversamplerPassesImpl.h"

namespace zarvek::pre::oversampling
{
const PassSet& avx2Passes() noexcept
{
    static constexpr PassSet passes { up, down, downBoth, "avx2" };
    return passes;
}
} // namespace zarvek::pre::oversampling
