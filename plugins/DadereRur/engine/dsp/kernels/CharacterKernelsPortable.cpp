/*
 * Offers the kernel pass built here as a shared, constant PassSet.
 */
#include "CharacterKernelsImpl.h"

namespace zarvek::pre::kernels
{
const PassSet& portablePasses() noexcept
{
    static constexpr PassSet passes { run, "portable" };
    return passes;
}
} // namespace zarvek::pre::kernels
