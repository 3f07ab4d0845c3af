// Compiled for AVX-512 on 128-bit vectors (see the plug-in's CMakeLists.txt): its
// three-operand forms and thirty-two registers; reached only through the
// oversampler on a processor that has it.
#include "KernelOversamplerPassesImpl.h"

namespace zarvek::pre::oversampling
{
const PassSet& avx512Passes() noexcept
{
    static constexpr PassSet passes { up, down, downBoth, "avx512vl" };
    return passes;
}
} // namespace zarvek::pre::oversampling
