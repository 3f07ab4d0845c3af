// Runs on any x86-64 processor.
#include "KernelOversamplerPassesImpl.h"

namespace zarvek::pre::oversampling
{
const PassSet& portablePasses() noexcept
{
    static constexpr PassSet passes { up, down, downBoth, "portable" };
    return passes;
}
} // namespace zarvek::pre::oversampling
