/*
 * Queries the running processor through the compiler's built-ins on x86; under any other compiler
 * or architecture both functions answer false, and a true AVX-512 answer also requires AVX2 and
 * FMA.
 */
#include "InstructionSets.h"

namespace zarvek::pre
{
bool processorHasAvx2AndFma() noexcept
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}

bool processorHasAvx512vl() noexcept
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __builtin_cpu_init();
    return processorHasAvx2AndFma() && __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512vl");
#else
    return false;
#endif
}
} // namespace zarvek::pre
